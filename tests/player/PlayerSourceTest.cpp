// Sources: clipping to a window, carrying times through nested maps, copies that render like their
// original, ownership, and the times of sources made from real probed media and clip attributes.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "EffectDoubles.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "model/MediaFileBlock.h"
#include "player/ItemWatcher.h"
#include "player/SourceMap.h"
#include "resource/MediaFileResource.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace {

VideoSource* Piece(double start, double fileStart, double fileDuration, double speed = 1.0,
                   double duration = 100.0) {
    auto* source = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    source->setTimes(start, duration, fileStart, fileDuration);
    source->setSpeed(speed);
    return source;
}

TEST(PlayerSourceTest, ClipToAWindow) {
    struct Case {
        double start, fileStart, fileDuration, speed, a, b;
        bool kept;
        double newStart, newFileStart, newFileDuration;
    };
    const Case cases[] = {
        {2, 1, 3, 1, 0, 4, true, 2, 1, 2},              // cut at the end
        {1.5, 1, 4, 2, 2, 10, true, 0, 2, 3},           // 0.5 before the window: fileStart += 0.5 x speed
        {0, 0, 1, 1, 1 + 2e-6, 5, false, 0, 0, 1},      // entirely before
        {0, 0, 1, 1, 1 + 5e-7, 5, true, 0, 1, 0},       // touches within the tolerance: no footage left
        {6, 0, 1, 1, 0, 5, false, 6, 0, 1},             // entirely after
        {3, 2, 4, 1, 1, 20, true, 2, 2, 4},             // inside: only moved
    };
    for (const Case& c : cases) {
        std::unique_ptr<VideoSource> source(Piece(c.start, c.fileStart, c.fileDuration, c.speed));
        EXPECT_EQ(source->clip(c.a, c.b), c.kept) << c.start << " in " << c.a << ".." << c.b;
        if (c.kept) {
            EXPECT_NEAR(source->getStart(), c.newStart, 1e-9);
        }
        EXPECT_NEAR(source->getFileStart(), c.newFileStart, 1e-9);
        EXPECT_NEAR(source->getFileDuration(), c.newFileDuration, 1e-9);
    }
}

TEST(PlayerSourceTest, ListClipKeepsRefusedSourcesUntilTheListGoes) {
    MediaList list;
    list.sources = {Piece(0, 0, 1), Piece(2, 0, 1), Piece(9, 0, 1), Piece(3, 0, 1)};
    list.clip(1.5, 5);
    ASSERT_EQ(list.sources.size(), 2u);
    EXPECT_NEAR(list.sources[0]->getStart(), 0.5, 1e-9);
    EXPECT_NEAR(list.sources[1]->getStart(), 1.5, 1e-9);
    EXPECT_EQ(list.removed.size(), 2u);
    EXPECT_TRUE(list.frameQueue().isActive());
    EXPECT_EQ(list.frameQueue().capacity(), 7u);
}

TEST(PlayerSourceTest, AudioSamplePositionsCountAt44100) {
    AudioSource source(nullptr, nullptr, nullptr, nullptr, nullptr);
    source.setTimes(1.5, 2, 0, 2);
    EXPECT_EQ(source.startSample(), 66150);
    EXPECT_EQ(source.endSample(), 154350);
    EXPECT_EQ(source.getLevelFactor(), 1.0);
}

TEST(PlayerSourceTest, TimesCarryThroughNestedMapsBothWays) {
    SourceMap outer;
    auto* outerTrack = new SourceTrack();
    outer.addTrack(outerTrack);
    auto* inner = new SourceMap();
    inner->setStart(10);
    inner->setSpeed(2);
    outerTrack->addSource(inner);
    auto* innerTrack = new SourceTrack();
    inner->addTrack(innerTrack);
    VideoSource* source = Piece(3, 0, 4);
    innerTrack->addSource(source);

    EXPECT_EQ(source->getOwnerMap(), inner);
    EXPECT_DOUBLE_EQ(source->getTimelineStart(), 11.5);
    EXPECT_DOUBLE_EQ(source->getTimelineEnd(), 13.5);
    for (double local : {0.0, 3.0, 4.25, 7.0}) {
        EXPECT_NEAR(source->timelineToLocal(source->localToTimeline(local)), local, 1e-12) << local;
    }
    EXPECT_DOUBLE_EQ(source->timelineToLocal(11.5), 3.0);
    // The inner map writes its content time 3 as its own start plus 3.
    EXPECT_DOUBLE_EQ(source->timelineToParent(11.5), 13.0);
    EXPECT_DOUBLE_EQ(inner->getTimelineStart(), 10.0);
    EXPECT_DOUBLE_EQ(outer.timelineToParent(4.0), 4.0);
}

TEST(PlayerSourceTest, CopiesRenderLikeTheirOriginalAndOwnTheirPrivateEffects) {
    EffectTable effects;
    std::unique_ptr<ObjectAttribute> sharedEffect(effects.MakeEffect(false));
    auto* shared = new VEffectSource(sharedEffect.get(), 5.0);
    shared->setOwnsEffect(false);
    shared->setTicked(false);
    std::unique_ptr<VEffectSource> owner(shared);

    std::unique_ptr<VideoSource> video(Piece(1, 0, 2));
    video->setEffects({shared});
    video->detachEffects(true);  // the entry becomes a private copy held by the video
    ASSERT_EQ(video->getEffects().size(), 1u);
    VEffectSource* own = video->getEffects()[0];
    EXPECT_NE(own, shared);
    EXPECT_TRUE(own->isPrivateCopy());
    EXPECT_FALSE(own->isTicked());

    std::unique_ptr<PlayerSource> copy(video->clone());
    auto* videoCopy = dynamic_cast<VideoSource*>(copy.get());
    ASSERT_NE(videoCopy, nullptr);
    ASSERT_EQ(videoCopy->getEffects().size(), 1u);
    EXPECT_NE(videoCopy->getEffects()[0], own);  // each source deletes its own private copy
    EXPECT_FALSE(videoCopy->getEffects()[0]->isTicked());
    EXPECT_DOUBLE_EQ(videoCopy->getStart(), 1.0);
    EXPECT_DOUBLE_EQ(videoCopy->getFileDuration(), 2.0);

    AudioSource audio(nullptr, nullptr, nullptr, nullptr, nullptr);
    audio.setLevelFactor(std::make_shared<double>(0.25));
    std::unique_ptr<PlayerSource> audioCopy(audio.clone());
    EXPECT_EQ(static_cast<AudioSource*>(audioCopy.get())->getLevelFactor(), 0.25);

    // An owned effect is copied, so that both sources can delete theirs.
    VEffectSource opacity(effects.MakeEffect(false), 2147483647.0);
    std::unique_ptr<PlayerSource> opacityCopy(opacity.clone());
    auto* effectCopy = static_cast<VEffectSource*>(opacityCopy.get());
    EXPECT_NE(effectCopy->getEffect(), nullptr);
    EXPECT_NE(effectCopy->getEffect(), opacity.getEffect());
    EXPECT_DOUBLE_EQ(effectCopy->getFileDuration(), 2147483647.0);
}

TEST(PlayerSourceTest, SourcesThatNeverReachALaneAreFreedWithTheirTrack) {
    auto* track = new SourceTrack();
    track->addSource(Piece(0, 0, 1));
    track->addEffect(new VEffectSource(nullptr, 1.0));
    track->addSource(nullptr);
    EXPECT_EQ(track->sources().size(), 1u);
    delete track;  // the leak checker sees a source left behind
}

// A media resource that names its reader.
class NamedReaderFile : public MediaFileResource {
public:
    explicit NamedReaderFile(std::string reader) : MediaFileResource(nullptr, "named"), reader_(std::move(reader)) {}
    std::string OpenWith() override { return reader_; }

private:
    std::string reader_;
};

TEST(PlayerSourceTest, HeicNeedsTheExactReaderName) {
    NamedReaderFile heic("HEIC");
    NamedReaderFile lower("heic");
    FakeResource other("other", 1.0);
    EXPECT_TRUE(VideoSource(nullptr, &heic, nullptr, nullptr, nullptr).isHeic());
    EXPECT_FALSE(VideoSource(nullptr, &lower, nullptr, nullptr, nullptr).isHeic());
    EXPECT_FALSE(VideoSource(nullptr, &other, nullptr, nullptr, nullptr).isHeic());
    EXPECT_FALSE(VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr).isHeic());
}

class ProbedSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder->File("clip.mp4"), 2.0));
        ASSERT_TRUE(fwtest::MakePicture(folder->File("still.png")));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::unique_ptr<MediaFileResource> Probe(const std::string& name) {
        return std::unique_ptr<MediaFileResource>(
            CreateMediaFileResource(nullptr, folder->File(name).c_str(), name.c_str()));
    }
    static fwtest::TempFolder* folder;
};

fwtest::TempFolder* ProbedSourceTest::folder = nullptr;

TEST_F(ProbedSourceTest, TimesComeFromTheClipAttributeOrTheStream) {
    auto resource = Probe("clip.mp4");
    ASSERT_NE(resource, nullptr);
    // A block of the clip, trimmed and placed at 3 s.
    auto block = std::make_unique<MediaFileBlock>(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    block->SetStart(3000);
    auto* attribute = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    ASSERT_NE(attribute, nullptr);
    auto* speed = dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute());
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(attribute->Cut(0.5, -0.25));
    const int videoIndex = attribute->getVideoIndex();
    ASSERT_GE(videoIndex, 0);

    VideoSource clip(block.get(), nullptr,
                     createFileFmt(static_cast<int64_t>(attribute->getVideoSourceId()), FILE_KIND_VIDEO,
                                   resource->GetPath(), videoIndex, "", 1),
                     nullptr, attribute->getVideoAttribute());
    EXPECT_EQ(clip.getResource(), resource.get());
    EXPECT_DOUBLE_EQ(clip.getStart(), 3.0);
    EXPECT_NEAR(clip.getDuration(), speed->getHandledTotalDuration(), 1e-9);
    EXPECT_NEAR(clip.getFileStart(), 0.5, 1e-6);
    EXPECT_NEAR(clip.getFileDuration(), speed->getHandledTotalDuration() - 0.75, 1e-6);

    // Without a block: the stream's own length. Opening without a watcher makes the input private.
    VideoSource preview(nullptr, resource.get(),
                        createFileFmt(1001, FILE_KIND_VIDEO, resource->GetPath(), videoIndex, "", 1), nullptr,
                        nullptr);
    EXPECT_DOUBLE_EQ(preview.getStart(), 0.0);
    EXPECT_NEAR(preview.getFileDuration(), 2.0, 0.05);
    ASSERT_TRUE(preview.open(nullptr));
    EXPECT_EQ(preview.getMediaFile()->fileId, -1);
    ASSERT_NE(preview.getStream(), nullptr);
    EXPECT_EQ(preview.getStream()->index, videoIndex);
}

TEST_F(ProbedSourceTest, PicturesLastTheResourceDurationAndFailedOpensAreLogged) {
    auto picture = Probe("still.png");
    ASSERT_NE(picture, nullptr);
    VideoSource still(nullptr, picture.get(),
                      createFileFmt(-1, FILE_KIND_PICTURE, picture->GetPath(), 0, "", 1), nullptr, nullptr);
    EXPECT_TRUE(still.isPicture());
    EXPECT_DOUBLE_EQ(still.getFileDuration(), picture->GetDuration());

    LogCapture log;
    VideoSource missing(nullptr, nullptr, createFileFmt(-1, FILE_KIND_VIDEO, folder->File("gone.mp4"), 0, "", 1),
                        nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.open(nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.Has(LOG_WARN, "Media source open file failed: " + folder->File("gone.mp4")));
    VideoSource placeholder(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(placeholder.open(nullptr));
}

}  // namespace
