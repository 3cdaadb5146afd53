// The application menu over a real timeline with generated clips: ripple delete is offered for
// exactly one selected clip off the video track and closes the gap it leaves; a save of a project
// with many clips that truly lasts longer than a quarter of a second shows the progress sheet on
// time and holds every menu command until it ends, then shows the tip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpineClips.h"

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
    ASSERT_NO_FATAL_FAILURE(ReadyWithManyClips());
    ExpectTheSaveSheetOnTime([this] { delegate->onSaveProject(); });
}

}  // namespace
