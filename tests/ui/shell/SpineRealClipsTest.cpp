// The application menu over a real timeline with generated clips: ripple delete is offered for
// exactly one selected clip off the video track and closes the gap it leaves; a save of a project
// with many clips that truly lasts longer than a quarter of a second shows the progress sheet on
// time and holds every menu command until it ends, then shows the tip.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SpineClips.h"
#include "controls/LTipWindowController.h"

namespace {

class SpineRealClipsTest : public SpineClipsFixture {};

TEST_F(SpineRealClipsTest, RippleDeleteTakesOneClipOffTheVideoTrackAndClosesItsGap) {
    Ready(Options());
    const std::shared_ptr<ILibraryNode> tone = Import("tone.m4a", MakeAudioClip);
    const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
    ASSERT_TRUE(tone && video);
    const int audioTrack = TrackOfKind(TRACK_KIND_AUDIO);
    ASSERT_GT(audioTrack, 0);
    ASSERT_TRUE(Put({video}, 0, 0.0));
    ASSERT_TRUE(Put({tone}, audioTrack, 0.0));
    ASSERT_TRUE(Put({tone}, audioTrack, 1000.0));
    const std::vector<BlockBase*> audio = Blocks(audioTrack);
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(Blocks(0).size(), 1u);
    BlockBase* first = audio[0]->GetStart() < audio[1]->GetStart() ? audio[0] : audio[1];
    BlockBase* second = first == audio[0] ? audio[1] : audio[0];
    const double secondLength = second->GetEnd() - second->GetStart();
    ASSERT_NEAR(second->GetStart(), first->GetEnd(), 1.0) << "the two tones lie end to end";
    BlockBase* onVideo = Blocks(0)[0];

    QAction* item = delegate->menuAction(QStringLiteral("tag3008"));
    ASSERT_NE(item, nullptr);
    struct Case {
        const char* name;
        std::vector<BlockBase*> selected;
        bool enabled;
    };
    const Case cases[] = {
        {"none selected", {}, false},
        {"one on the video track", {onVideo}, false},
        {"two selected", {first, onVideo}, false},
        {"one on an audio track", {first}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SelectOnly(c.selected));
        delegate->validateMenuItems();
        EXPECT_EQ(item->isEnabled(), c.enabled);
        item->trigger();  // a disabled item does nothing
        IdleApp();
        if (!c.enabled) {
            EXPECT_EQ(Blocks(audioTrack).size(), 2u);
            EXPECT_EQ(Blocks(0).size(), 1u);
        }
    }
    // The one audio clip went and the next one moved into its place: no gap at the start.
    const std::vector<BlockBase*> left = Blocks(audioTrack);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], second);
    EXPECT_NEAR(left[0]->GetStart(), 0.0, 1.0);
    EXPECT_NEAR(left[0]->GetEnd() - left[0]->GetStart(), secondLength, 1.0);
    ASSERT_EQ(Blocks(0).size(), 1u);
    EXPECT_NEAR(Blocks(0)[0]->GetStart(), 0.0, 1.0) << "the video track is untouched";
    EXPECT_TRUE(app()->needSaveProject());
}

TEST_F(SpineRealClipsTest, ASlowSaveOfManyClipsShowsTheSheetOnTimeAndHoldsTheMenus) {
    AppDelegate::Options options = Options();
    options.timers = nullptr;  // the real clock: the save's own length decides
    Ready(std::move(options));
    const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
    ASSERT_TRUE(video);
    // As many real clips as a timeline takes, end to end on the main track, make a project whose
    // save takes its time.
    constexpr int kClips = static_cast<int>(MainTimeline::kMaxMediaFileBlocks);
    ASSERT_TRUE(Put(LibraryNodeList(kClips, video), 0, 0.0));
    ASSERT_GE(Blocks(0).size(), static_cast<size_t>(kClips));

    QElapsedTimer clock;
    qint64 shownAt = -1;
    qint64 endedAt = -1;
    qint64 windowFreeAt = -1;  // when the window's loop ran again after the save began
    int heldChecks = 0;
    int openCommands = 0;
    clock.start();
    delegate->onSaveProject();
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
    // How long the save takes depends on the machine and its load (about a quarter to half a second
    // here). A save well under a quarter of a second shows no sheet; one that goes on well past a
    // quarter of a second, while the window's loop runs, shows the sheet from a quarter of a second
    // on, with every command held; in between either is right. The project's picture is taken on the
    // window's thread before the file is written off it: when that alone outlasts the quarter, the
    // sheet can only come once the loop runs again, and a write that ends soon after needs none.
    if (endedAt < 200) {
        EXPECT_LT(shownAt, 0) << "a sheet during a save of " << endedAt << " ms";
    }
    if (endedAt - std::max<qint64>(windowFreeAt, 250) > 100) {
        ASSERT_GE(shownAt, 0) << "no sheet during a save of " << endedAt << " ms, the window free from "
                              << windowFreeAt << " ms";
    }
    if (shownAt >= 0) {
        EXPECT_GE(shownAt, 250) << "not before a quarter of a second";
        EXPECT_LT(shownAt, 250 + 750) << "soon after a quarter of a second (a loaded machine is late)";
        EXPECT_GT(heldChecks, 0);
        EXPECT_EQ(openCommands, 0) << "every command waits while the sheet is up";
        EXPECT_EQ(delegate->saveProgressSheet()->parentWidget(), delegate->videoEditorController());
    }
    EXPECT_FALSE(app()->needSaveProject());
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction(QStringLiteral("onSaveProject"))));
}

}  // namespace
