#pragma once
// Real clips on the application delegate's timeline: generated media imported through the engine
// wrapper, dropped on a track as the table's drop does, and the engine blocks and their clip
// mirrors (the editor's own, with their selection) read back.

#include <memory>
#include <string>
#include <vector>

#include "SpineFixture.h"
#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "library/AppNodeFactory.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineObjectFactory.h"

class SpineClipsFixture : public SpineFixture {
protected:
    void SetUp() override {
        SpineFixture::SetUp();
        InstallLibraryNodeFactory();
        InstallTimelineObjectFactory();  // the clip mirrors the editor uses, with their selection
    }
    void TearDown() override {
        SpineFixture::TearDown();
        SetTimelineMirrorFactory(nullptr);
    }

    // Launches with `options` and opens the project "Demo".
    void Ready(AppDelegate::Options options) {
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 60000));
        Demo();
        ASSERT_TRUE(app()->hasProject());
    }
    // Generates a one-second clip with `make` and imports it through the wrapper; its library node.
    std::shared_ptr<ILibraryNode> Import(const std::string& name, bool (*make)(const std::string&, double)) {
        const std::string path = scratch / name;
        if (!make(path, 1.0)) {
            ADD_FAILURE() << "ffmpeg made no " << name;
            return nullptr;
        }
        bool ended = false;
        app()->loadMediaFiles({QString::fromStdString(path)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        EXPECT_TRUE(SpinUntil([&ended] { return ended; }, 60000)) << name;
        IdleApp();
        return app()->searchMediaNode(QString::fromStdString(path));
    }
    static bool MakeAudioClip(const std::string& path, double seconds) { return fwtest::MakeAudioOnly(path, seconds); }
    static bool MakeVideoClip(const std::string& path, double seconds) {
        return fwtest::MakeVideoWithAudio(path, seconds);
    }
    // Drops `nodes` on the engine track `track` at `ms`, as the table's drop does.
    bool Put(const LibraryNodeList& nodes, int track, double ms) {
        TimelineWrapper* timeline = app()->timeline();
        const bool dropped = timeline->dragResourceBegin(nodes) && timeline->dragUpdatePoistion(track + 0.5, ms) &&
                             timeline->dragEnd(nodes);
        IdleApp();
        return dropped;
    }
    // The engine index of the first track of `kind` (TRACK_KIND_*), -1 when none.
    int TrackOfKind(int kind) {
        MainTimeline* engine = app()->c_app()->GetMainTimeline();
        for (const auto& track : app()->timeline()->tracks()) {
            if (track->type() == kind) {
                for (int i = 0; i < engine->GetChildCount(); ++i) {
                    if (engine->GetChild(i) == static_cast<GraphicItem*>(track->c_track())) {
                        return i;
                    }
                }
            }
        }
        return -1;
    }
    std::vector<BlockBase*> Blocks(int track) {
        std::vector<BlockBase*> blocks;
        GraphicItem* item = app()->c_app()->GetMainTimeline()->GetChild(track);
        for (int i = 0; item != nullptr && i < item->GetChildCount(); ++i) {
            blocks.push_back(dynamic_cast<BlockBase*>(item->GetChild(i)));
        }
        return blocks;
    }
    TimelineClipData* MirrorOf(const BlockBase* block) {
        for (const auto& track : app()->timeline()->tracks()) {
            for (TimelineClipMirror* clip : track->contents()) {
                if (clip->c_pointer() == block) {
                    return dynamic_cast<TimelineClipData*>(clip);
                }
            }
        }
        return nullptr;
    }
    // Only `blocks` selected.
    bool SelectOnly(const std::vector<BlockBase*>& blocks) {
        for (const auto& track : app()->timeline()->tracks()) {
            for (TimelineClipMirror* clip : track->contents()) {
                if (auto* data = dynamic_cast<TimelineClipData*>(clip)) {
                    data->setSelectedState(false);
                }
            }
        }
        for (BlockBase* block : blocks) {
            TimelineClipData* data = MirrorOf(block);
            if (data == nullptr) {
                return false;
            }
            data->setSelectedState(true);
        }
        return true;
    }
};
