/*
 * Collects dragged library items and gives effect and transition resources the shared default
 * durations as they are added. The defaults are kept in milliseconds in atomics, while resources
 * take seconds, so values are converted in both directions. The queries read the resources back
 * through the TempBlock children.
 */
#include "model/MainBlockArray.h"

#include <atomic>

#include "model/TempBlock.h"
#include "resource/MediaFileResource.h"
#include "resource/Resource.h"

namespace {
std::atomic<double> g_videoEffectDurationMs{5000.0};
std::atomic<double> g_transitionDurationMs{5000.0};

// A dragged item may be a TempBlock around a resource or the resource itself; for other classes
// the result is null.
Resource* ResourceOf(GraphicItem* item) {
    if (auto* block = dynamic_cast<TempBlock*>(item)) {
        return block->GetResource();
    }
    return dynamic_cast<Resource*>(item);
}
}  // namespace

MainBlockArray::MainBlockArray() {
    SetTypeName("MainBlockArray");
}

MainBlockArray::~MainBlockArray() {
    RemoveAllEventWatchers();
    // The children are silenced here, while the array still holds them; the base destructors run
    // afterwards.
    for (int i = 0; i < GetChildCount(); ++i) {
        GetChild(i)->RemoveAllEventWatchers();
    }
}

void MainBlockArray::SetDefaultDurationsMs(double videoEffectMs, double transitionMs) {
    // Zero (the preferences' "Default") is kept too: an entry added then takes its own default, as the
    // library's entries themselves do, so that every drop of one entry lasts as long.
    if (videoEffectMs >= 0.0) {
        g_videoEffectDurationMs.store(videoEffectMs);
    }
    if (transitionMs >= 0.0) {
        g_transitionDurationMs.store(transitionMs);
    }
}

bool MainBlockArray::AddChild(GraphicItem* item) {
    if (Resource* resource = ResourceOf(item)) {
        // The duration is written to the resource itself, before the base class takes the item:
        // 5000 ms becomes 5.0 s.
        if (resource->GetTypeName() == "VideoEffectResource") {
            resource->SetDefaultDuration(g_videoEffectDurationMs.load() / 1000.0);
        } else if (resource->GetTypeName() == "VideoTransiResource") {
            resource->SetDefaultDuration(g_transitionDurationMs.load() / 1000.0);
        }
    }
    return BlockArray::AddChild(item);
}

double MainBlockArray::GetTransitionDuration() const {
    if (GetChildCount() == 0 || GetResourceTypeName() != "VideoTransiResource") {
        return 0.0;
    }
    // The first entry answers for the whole array.
    const auto* first = dynamic_cast<const TempBlock*>(GetChild(0));
    if (first == nullptr || first->GetResource() == nullptr) {
        return 0.0;
    }
    return first->GetResource()->GetDuration() * 1000.0;
}

bool MainBlockArray::IsAllImages() const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const auto* block = dynamic_cast<const TempBlock*>(GetChild(i));
        const auto* media =
            block != nullptr ? dynamic_cast<const MediaFileResource*>(block->GetResource()) : nullptr;
        // One child without a media resource, or with one that is no picture, settles the answer.
        if (media == nullptr || !media->IsImage()) {
            return false;
        }
    }
    return true;
}

void MainBlockArray::SetJunction(AbleVideoTrackBlock* from, AbleVideoTrackBlock* to) {
    fromBlock_ = from;
    toBlock_ = to;
}
