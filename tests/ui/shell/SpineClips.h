#pragma once
// Real clips on the application delegate's timeline: generated media imported through the engine
// wrapper, dropped on a track as the table's drop does, and the engine blocks and their clip
// mirrors (the editor's own, with their selection) read back.

#include <QAction>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SpineFixture.h"
#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "controls/LTipWindowController.h"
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
    // Launches on the real clock (the save's own length decides) with as many real clips as a
    // timeline takes end to end on the main track: a project whose save takes its time.
    void ReadyWithManyClips() {
        AppDelegate::Options options = Options();
        options.timers = nullptr;  // the real clock: the save's own length decides
        Ready(std::move(options));
        if (HasFatalFailure()) {
            return;
        }
        const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
        ASSERT_TRUE(video);
        constexpr int kClips = static_cast<int>(MainTimeline::kMaxMediaFileBlocks);
        ASSERT_TRUE(Put(LibraryNodeList(kClips, video), 0, 0.0));
        ASSERT_GE(Blocks(0).size(), static_cast<size_t>(kClips));
    }
    // Saves through `ask` and follows the save to its end and its tip, on the real clock. How long
    // the save takes depends on the machine and its load (about a quarter to half a second in the
    // test build). A save well under a quarter of a second shows no sheet; one that goes on well past
    // a quarter of a second, while the window's loop runs, shows the sheet from a quarter of a second
    // after it was asked for, with every command held; in between either is right.
    void ExpectTheSaveSheetOnTime(const std::function<void()>& ask) {
        QElapsedTimer clock;
        qint64 shownAt = -1;
        qint64 endedAt = -1;
        qint64 windowFreeAt = -1;  // when the window's loop ran again after the save began
        int heldChecks = 0;
        int openCommands = 0;
        clock.start();
        ask();
        CMacApplication* engine = app()->c_app();
        ASSERT_TRUE(SpinUntil(
            [&] {
                if (windowFreeAt < 0) {
                    windowFreeAt = clock.elapsed();
                }
                if (delegate->saveProgressShown()) {
                    if (shownAt < 0) {
                        shownAt = clock.elapsed();
                    }
                    ++heldChecks;
                    for (QAction* command : delegate->allMenuActions()) {
                        openCommands += delegate->validateMenuItem(command) ? 1 : 0;
                    }
                }
                if (!engine->IsSaving() && endedAt < 0) {
                    endedAt = clock.elapsed();
                }
                const LTipWindowController* tip = delegate->tipWindowController();
                return endedAt >= 0 && !delegate->saveProgressShown() && tip != nullptr && tip->isVisible();
            },
            60000))
            << "the save never ended with the tip";
        RecordProperty("saveMs", static_cast<int>(endedAt));
        RecordProperty("sheetMs", static_cast<int>(shownAt));
        RecordProperty("windowFreeMs", static_cast<int>(windowFreeAt));
        // The project's picture is taken on the window's thread before the file is written off it:
        // when that alone outlasts the quarter, the sheet can only come once the loop runs again, and
        // a write that ends soon after needs none.
        if (endedAt < 200) {
            EXPECT_LT(shownAt, 0) << "a sheet during a save of " << endedAt << " ms";
        }
        if (endedAt - std::max<qint64>(windowFreeAt, 250) > 100) {
            ASSERT_GE(shownAt, 0) << "no sheet during a save of " << endedAt << " ms, the window free from "
                                  << windowFreeAt << " ms";
        }
        if (shownAt >= 0) {
            EXPECT_GE(shownAt, 250) << "not before a quarter of a second";
            // Soon after the quarter, or after the window's loop ran again when it was held longer.
            EXPECT_LT(shownAt, std::max<qint64>(windowFreeAt, 250) + 750)
                << "soon after a quarter of a second (the window free from " << windowFreeAt
                << " ms; a loaded machine is late)";
            EXPECT_GT(heldChecks, 0);
            EXPECT_EQ(openCommands, 0) << "every command waits while the sheet is up";
            EXPECT_EQ(delegate->saveProgressSheet()->parentWidget(), delegate->videoEditorController());
        }
        EXPECT_FALSE(app()->needSaveProject());
        EXPECT_TRUE(alerts.texts.empty());
        EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction(QStringLiteral("onSaveProject"))));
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
