// The player interface over real probed media and the real conversion: frame-rate rules, content
// durations and offsets, the clip's file times, the controls of each kind, and the block time
// conversions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayerSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "player/ClipAttributes.h"
#include "preview/CGLCropCtrl.h"
#include "preview/CGLTransformCtrl.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

// Puts a short generated file on a timeline, hands the whole timeline, a single clip or the bare
// resource to a TestPlayer, and reads back rates, lengths, offsets and control state. The file is
// made once for the suite, while the fixture builds timeline, resource and player anew for each
// test. This log receives the player's callbacks through a user pointer, so tests can check which
// reports came and in what order. States are written under the mutex, and a test that reads them
// takes it too.
struct ContentLog {
    // Tests read calls without a lock as soon as setTimeline returns, so they count on this report
    // being made before that, on the same thread.
    static void OnContent(void* user, bool hasVideo, bool hasAudio) {
        auto* self = static_cast<ContentLog*>(user);
        self->calls.push_back({hasVideo, hasAudio});
    }
    static void OnState(void* user, int state) {
        auto* self = static_cast<ContentLog*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->states.push_back(state);
    }
    std::vector<std::pair<bool, bool>> calls;
    std::mutex mutex;
    std::vector<int> states;
};

}  // namespace

// Holds one media file for the whole suite and a fresh set of objects for each test. The player is
// declared last, so it is built after the log it may report to and goes before it.
class PlayerInterfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        // One second at 30 pictures a second, with sound. Later checks rest on this: a content
        // rate of 30.0, lengths near 1.0, and a content report of video and audio.
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder->File("a30.mp4"), 1.0, "30"));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // The player already exists when this body runs, since its member initializer comes first. It
    // has no content until a test sets some.
    PlayerInterfaceTest() {
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        resource.reset(CreateMediaFileResource(nullptr, folder->File("a30.mp4").c_str(), nullptr));
    }
    // Left to themselves, the members would go in reverse order, and the resource would be deleted
    // before the timeline whose blocks were made from it. Resetting by hand lets the player go
    // first, then the timeline, and the resource after both.
    ~PlayerInterfaceTest() override {
        player.reset();
        timeline.reset();
    }

    // Returns the first child that is a video track, or null if there is none. Callers use the
    // result unchecked and so rely on the default tracks made in the constructor.
    VideoTrack* Main() {
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<VideoTrack*>(timeline->GetChild(i))) {
                return track;
            }
        }
        return nullptr;
    }

    // The block is handed over raw: tests put it on a track with AddBlock or keep it in a
    // unique_ptr. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    MediaFileBlock* NewClip() {
        auto* block = new MediaFileBlock(resource.get());
        EXPECT_TRUE(block->InitAttribute());
        return block;
    }
    // Two one-second clips on the main track; the second one is returned.
    MediaFileBlock* TwoClips() {
        EXPECT_TRUE(Main()->AddBlock(NewClip(), 0));
        MediaFileBlock* second = NewClip();
        // Block starts are in milliseconds, so 1000 is where the first one-second clip ends.
        EXPECT_TRUE(Main()->AddBlock(second, 1000));
        return second;
    }

    static fwtest::TempFolder* folder;
    std::unique_ptr<MainTimeline> timeline;
    std::unique_ptr<MediaFileResource> resource;
    ContentLog content;  // outlives the player, which reports its stop while it goes
    std::unique_ptr<TestPlayer> player = std::make_unique<TestPlayer>();
};

fwtest::TempFolder* PlayerInterfaceTest::folder = nullptr;

// The quotient decides, not the numerator alone: 999999/1000 is 999.999 and is kept as given,
// while 1000/1 is refused. A refused rate, including a zero on either side, is stored as -1/1.
TEST_F(PlayerInterfaceTest, RequestedRatesFollowTheFrameRateRule) {
    struct Case {
        int32_t num;
        int32_t den;
        std::vector<int32_t> stored;
    };
    const Case cases[] = {
        {1000, 1, {-1, 1}}, {0, 1, {-1, 1}}, {30, 0, {-1, 1}}, {999, 1, {999, 1}}, {999999, 1000, {999999, 1000}},
    };
    for (const Case& c : cases) {
        player->player->setProperties(640, 360, c.num, c.den, 0, 0, 0);
        int32_t num = 0;
        int32_t den = 0;
        player->player->getFrameRate(&num, &den);
        EXPECT_EQ(std::vector<int32_t>({num, den}), c.stored) << c.num << "/" << c.den;
    }
    const int32_t thirty[2] = {30, 1};
    player->player->setMaxDisplayRate(thirty);
    EXPECT_DOUBLE_EQ(player->priv().getVideoPlayer()->getMaxDisplayRate(), 30.0);
    // This comes after 30/1, so reading -1.0 shows that 0/1 replaces an earlier limit and is not
    // just ignored.
    const int32_t none[2] = {0, 1};
    player->player->setMaxDisplayRate(none);
    EXPECT_DOUBLE_EQ(player->priv().getVideoPlayer()->getMaxDisplayRate(), -1.0);
}

// The file runs at 30, so 24.0 can only come from the request. The request is still stored when
// the resource is set, yet the file's own 30.0 is reported.
TEST_F(PlayerInterfaceTest, TheRequestedRateRulesTimelinesButNotResources) {
    Main()->AddBlock(NewClip(), 0);
    player->player->setProperties(1920, 1080, 24, 1, 0, 0, 0);
    player->player->setTimeline(timeline.get(), nullptr, true);
    EXPECT_DOUBLE_EQ(player->player->getVideoFrameRate(), 24.0);
    player->player->setExternalResource(resource.get());
    EXPECT_DOUBLE_EQ(player->player->getVideoFrameRate(), 30.0);
    // A project's 0/1 is stored unchecked and leaves the content's rate in charge.
    player->player->setRequestedRateUnchecked(0, 1);
    player->player->refreshTimeline();
    EXPECT_DOUBLE_EQ(player->player->getVideoFrameRate(), 30.0);
}

TEST_F(PlayerInterfaceTest, TotalTimeAndFileTimesFollowTheContent) {
    double cutStart = 0.0;
    double cutDuration = 0.0;
    // Without content the result and both outputs are -1, which differs from a real cut that
    // starts at 0.
    EXPECT_DOUBLE_EQ(player->player->getFileTimeInfo(&cutStart, &cutDuration), -1.0);
    EXPECT_DOUBLE_EQ(cutStart, -1.0);
    EXPECT_DOUBLE_EQ(cutDuration, -1.0);

    // The second clip starts at 1.0 on the timeline and the whole timeline lasts 2.0, so an answer
    // given on the timeline's axis would miss the values expected below.
    MediaFileBlock* second = TwoClips();
    player->player->setContentCallback(&content, &ContentLog::OnContent);
    player->player->setTimeline(timeline.get(), second, true);
    // Setting a single clip makes no content report; the one counted further down comes from
    // setting the whole timeline.
    EXPECT_TRUE(content.calls.empty());
    bool hasVideo = false;
    double offset = -1.0;
    // A media clip is converted on its own axis (offset 0): its own length, not the timeline's.
    const double clipTime = player->player->getTotalTime(&hasVideo, &offset);
    EXPECT_TRUE(hasVideo);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_NEAR(clipTime, 1.0, 0.05);
    const double fileDuration = player->player->getFileTimeInfo(&cutStart, &cutDuration);
    EXPECT_NEAR(fileDuration, 1.0, 0.05);
    EXPECT_DOUBLE_EQ(cutStart, 0.0);
    EXPECT_NEAR(cutDuration, 1.0, 0.05);
    // A media clip's seek answers with its media-file position.
    EXPECT_NEAR(player->player->seek(nullptr, 0.5), 0.5, 1e-6);

    // Timeline content: the whole length, nothing subtracted; the clip's file times stay.
    player->player->setTimeline(timeline.get(), nullptr, true);
    ASSERT_EQ(content.calls.size(), 1u);
    EXPECT_EQ(content.calls[0], std::make_pair(true, true));
    EXPECT_NEAR(player->player->getTotalTime(nullptr, &offset), 2.0, 0.05);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    // Both outputs may be null when only the file's length is wanted.
    EXPECT_NEAR(player->player->getFileTimeInfo(nullptr, nullptr), fileDuration, 1e-12);
    // The same seek gave 0.5 while a clip was set; for a whole timeline there is no position in
    // one file to give, and the answer is -1.
    EXPECT_DOUBLE_EQ(player->player->seek(nullptr, 0.5), -1.0);
}

TEST_F(PlayerInterfaceTest, AClipWithoutParentIsNoClipAndNoTimelineIsAReset) {
    Main()->AddBlock(NewClip(), 0);
    std::unique_ptr<MediaFileBlock> detached(NewClip());
    player->player->setContentCallback(&content, &ContentLog::OnContent);
    player->player->setStateCallback(&content, &ContentLog::OnState);
    // The block was never added to a track. The player then takes the whole timeline, as the
    // content report and the offset of 0 show.
    player->player->setTimeline(timeline.get(), detached.get(), true);
    ASSERT_EQ(content.calls.size(), 1u);
    double offset = -1.0;
    EXPECT_NEAR(player->player->getTotalTime(nullptr, &offset), 1.0, 0.05);
    EXPECT_DOUBLE_EQ(offset, 0.0);

    player->player->setTimeline(nullptr, detached.get(), true);
    // The states are compared by exact number and order, so the player has to finish its work
    // before they are read.
    player->priv().wait();
    // Nothing is left to play: no length, no video (the time display reads it after a close).
    bool hasVideo = true;
    EXPECT_DOUBLE_EQ(player->player->getTotalTime(&hasVideo, &offset), 0.0);
    EXPECT_FALSE(hasVideo);
    // The guard ends with the test body, before the fixture's destructor runs. The player reports
    // its stop there, and OnState needs the same mutex.
    std::lock_guard<std::mutex> guard(content.mutex);
    // The reset's stop (2), then the empty content (2).
    EXPECT_EQ(content.states, std::vector<int>({2, 2}));
    // This is still the one call from the first setTimeline: the reset changes the state but makes
    // no content report.
    EXPECT_EQ(content.calls.size(), 1u);
}

// The clip's speed is left as created, so times map to themselves. The block starts at 1.0 on the
// timeline, yet 0.5 gives 0.5: the times count from the block's start. A null item, or a track in
// place of a media block, gives -1.
TEST_F(PlayerInterfaceTest, BlockTimesMapThroughTheSpeedAttribute) {
    MediaFileBlock* second = TwoClips();
    EXPECT_DOUBLE_EQ(TimelineTimeToFileTime(nullptr, 3.0), -1.0);
    EXPECT_DOUBLE_EQ(FileTimeToTimelineTime(Main(), 3.0), -1.0);
    EXPECT_DOUBLE_EQ(ReverseFileTime(nullptr, 3.0), -1.0);
    EXPECT_NEAR(TimelineTimeToFileTime(second, 0.5), 0.5, 1e-6);
    EXPECT_NEAR(FileTimeToTimelineTime(second, 0.25), 0.25, 1e-6);
    EXPECT_NEAR(ReverseFileTime(second, 0.25), 0.25, 1e-6);
}

TEST(PlayerKindTest, EachKindSetsItsControls) {
    struct Case {
        int32_t kind;
        int32_t mask;
        int32_t envMode;
        int32_t childMask;  // -1: no child
    };
    // Kinds 3 and 4 have a child manager with a mask of its own, while the others must leave the
    // pointer null and the list empty. Kinds 0 and 7 share a mask and differ only in the
    // environment mode, so the mask alone does not tell the kinds apart.
    const Case cases[] = {
        {0, 0xffff, 0, -1}, {1, 1, -1, -1}, {2, 14, -1, -1}, {3, 1, 1, 4}, {4, 4, 1, 12}, {7, 0xffff, -1, -1},
    };
    for (const Case& c : cases) {
        TestPlayer t(c.kind);
        CGLCtrlMgr* mgr = nullptr;
        CGLCtrlMgr* child = nullptr;
        t.player->getCtrlMgr(&mgr, &child);
        ASSERT_EQ(mgr, t.ctrl) << c.kind;
        EXPECT_EQ(mgr->getCtrlMask(), c.mask) << c.kind;
        EXPECT_EQ(mgr->getEnvMode(), c.envMode) << c.kind;
        if (c.childMask < 0) {
            EXPECT_EQ(child, nullptr) << c.kind;
            EXPECT_TRUE(mgr->getChildren().empty()) << c.kind;
        } else {
            ASSERT_NE(child, nullptr) << c.kind;
            EXPECT_EQ(mgr->getChildren().size(), 1u) << c.kind;
            EXPECT_EQ(child->getCtrlMask(), c.childMask) << c.kind;
        }
    }
}

TEST(PlayerKindTest, VolumeAndDecodingDeviceReachTheirParts) {
    TestPlayer t;
    t.player->setVolume(0.25);
    EXPECT_DOUBLE_EQ(t.player->getVolume(), 0.25);
    t.player->setHWDecoding(4);
    EXPECT_EQ(t.player->getHWDecoding(), 4);
    // Channels go in as 0 to 255 and come back as 0 to 1: 255 / 255 = 1.0 and 51 / 255 = 0.2.
    // Alpha is not passed and reads back as 1.
    t.player->setClearColor(255, 0, 51);
    float colour[4] = {};
    t.ctrl->getClearColor(&colour[0], &colour[1], &colour[2], &colour[3]);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.2f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(PlayerInterfaceTest, NewContentResetsThePreviewControlsAndAClipGivesItsCropWindow) {
    MediaFileBlock* second = TwoClips();
    auto* video = dynamic_cast<CVideoAttribute*>(mediaAttributeOf(second)->getVideoAttribute());
    ASSERT_NE(video, nullptr);

    // Content of a timeline or a resource clears the chosen clip and hides its frame.
    player->ctrl->chooseBlock(second);
    player->ctrl->setTransformRectVisible(true);
    player->player->setTimeline(timeline.get(), nullptr, true);
    EXPECT_EQ(player->ctrl->getTransformCtrl()->getSelectedBlock(), nullptr);
    EXPECT_FALSE(player->ctrl->isTransformEnabled());
    // The timeline change has just cleared the choice and hidden the frame. Both are set again, or
    // the checks after the resource change would pass whatever it did.
    player->ctrl->chooseBlock(second);
    player->ctrl->setTransformRectVisible(true);
    player->player->setExternalResource(resource.get());
    EXPECT_EQ(player->ctrl->getTransformCtrl()->getSelectedBlock(), nullptr);
    EXPECT_FALSE(player->ctrl->isTransformEnabled());

    // A clip of its own hands its crop window to the crop control; playing hides the frame again.
    player->player->setTimeline(timeline.get(), second, true);
    // Pointers are compared: the crop control has to work on the attribute's own cropper and not
    // on a copy.
    EXPECT_EQ(player->ctrl->getCropCtrl()->getCropper(), video->getCropper());
    player->ctrl->setTransformRectVisible(true);
    player->player->play();
    EXPECT_FALSE(player->ctrl->isTransformEnabled());
}
