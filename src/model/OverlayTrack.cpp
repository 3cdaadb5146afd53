/*
 * Switches a media clip to picture without sound on both ways of adding it.
 */
#include "model/OverlayTrack.h"

#include "attr/MediaAttribute.h"
#include "model/MediaFileBlock.h"

OverlayTrack::OverlayTrack() {
    SetTypeName("OverlayTrack");
}

namespace {
void OverlayTrackSuitTrack(GraphicItem* item) {
    auto* block = dynamic_cast<MediaFileBlock*>(item);
    auto* media = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
    if (media != nullptr) {
        media->setAudioEnabled(false);
        media->setVideoEnabled(true);
    }
}
}  // namespace

bool OverlayTrack::AddBlock(BlockBase* block, double startMs) {
    // Done before the base call, so whatever reacts to the insertion already finds the final audio
    // and video state. Null and other kinds of block are left alone.
    OverlayTrackSuitTrack(block);
    return MainTrackBase::AddBlock(block, startMs);
}

void OverlayTrack::InsertChild(int index, GraphicItem* item) {
    OverlayTrackSuitTrack(item);
    MainTrackBase::InsertChild(index, item);
}
