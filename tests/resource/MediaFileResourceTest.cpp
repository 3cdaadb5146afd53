/*
 * Builds media resources from hand-made stream lists, so no real media file is needed, and checks
 * what a resource derives from them. Each row or test hands a fill function to the probe helper,
 * which returns a resource that has already been probed. From its streams follow the kind, the
 * duration, the best streams and the attribute a new block gets, while the id follows from the
 * path text. The default picture duration is state shared by the whole process, so the test that
 * changes it must put it back.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "attr/CMediaAttribute.h"
#include "base/Md5.h"
#include "support/ProbedMediaFile.h"

namespace {

using Tracks = std::vector<std::unique_ptr<CTrack>>;
using P = ProbedMediaFile;

// The expected type is a set of bits that add up over the streams: 0x1 video, 0x2 audio, 0x4
// picture, 0x8 subtitles. Audio with a cover is 0x2 + 0x4 = 0x6, and video with audio is 0x1 + 0x2
// = 0x3.
TEST(MediaFileResourceTest, MediaKindFromTheStreams) {
    struct Case {
        const char* what;
        std::function<void(Tracks&)> fill;
        int32_t mediaType;
        bool isImage;
        double durationSec;  // GetDuration
    };
    const Case cases[] = {
        {"one frame at 25 fps",
         [](Tracks& t) {
             // 0.04 s at 25 fps is 0.04 * 25 = 1 frame, which makes the file a picture. Its
             // duration is then the default of 5 s, not the 0.04 s of the stream.
             t.push_back(P::Video(0, 0.04, {25, 1}));
         },
         0x4, true, 5.0},
        {"video",
         [](Tracks& t) {
             t.push_back(P::Video(0, 2.0, {25, 1}));
         },
         0x1, false, 2.0},
        {"average rate without denominator falls back to the nominal rate",
         [](Tracks& t) {
             // The last argument is the average rate. 0/0 cannot be divided, so the nominal 25/1
             // is used, and 2.0 * 25 = 50 frames is a video.
             t.push_back(P::Video(0, 2.0, {25, 1}, true, false, {0, 0}));
         },
         0x1, false, 2.0},
        {"no usable rate at all counts as a picture",
         [](Tracks& t) {
             // Neither rate gives a frame count here, so the 2.0 s of the stream are dropped in
             // favour of the picture default.
             t.push_back(P::Video(0, 2.0, {0, 1}, true, false, {0, 0}));
         },
         0x4, true, 5.0},
        {"audio with cover art",
         [](Tracks& t) {
             t.push_back(P::Audio(0, 3.0));
             // The last flag marks cover art. It adds the picture bit but does not turn the file
             // into an image: the duration is still the 3.0 s of the audio.
             t.push_back(P::Video(1, 0.0, {90000, 1}, false, true));
         },
         0x6, false, 3.0},
        {"video and audio, longest stream wins",
         [](Tracks& t) {
             t.push_back(P::Video(0, 2.0, {25, 1}));
             t.push_back(P::Audio(1, 2.5));
         },
         0x3, false, 2.5},
        {"subtitles", [](Tracks& t) { t.push_back(P::Subtitle(0, 7.0)); }, 0x8, false, 7.0},
    };
    for (const Case& c : cases) {
        auto resource = P::Make("/media/clip.mp4", -1, c.fill);
        EXPECT_EQ(c.mediaType, resource->GetMediaType()) << c.what;
        EXPECT_EQ(c.isImage, resource->IsImage()) << c.what;
        EXPECT_EQ(!c.isImage, resource->IsTimeBased()) << c.what;
        EXPECT_DOUBLE_EQ(c.durationSec, resource->GetDuration()) << c.what;
    }
}

TEST(MediaFileResourceTest, PictureDurationFollowsTheProcessDefault) {
    auto picture = P::Make("/media/photo.png", -1, [](Tracks& t) {
        t.push_back(P::Video(0, 0.04, {25, 1}));
    });
    ASSERT_TRUE(picture->IsImage());
    // The picture was probed before this call, so the new default shows that GetDuration reads it
    // when asked and keeps no copy from the probe.
    MediaFileResource::SetDefaultImageDurationMs(3000);
    MediaFileResource::SetDefaultImageDurationMs(0);   // ignored
    MediaFileResource::SetDefaultImageDurationMs(-5);  // ignored
    EXPECT_DOUBLE_EQ(3.0, picture->GetDuration());
    // Restores the 5 s that the picture rows of the media kind test expect. The check above is an
    // EXPECT, so this line runs even when that check fails.
    MediaFileResource::SetDefaultImageDurationMs(5000);
    EXPECT_DOUBLE_EQ(5.0, picture->GetDuration());
}

TEST(MediaFileResourceTest, LyricsLastOneSecondLonger) {
    // The extra second comes from the .LRC extension, here in upper case, and not from the stream
    // kind: a subtitle stream in a .mp4 keeps its 7.0 s in the media kind test.
    auto lyrics = P::Make("/media/song.LRC", -1, [](Tracks& t) { t.push_back(P::Subtitle(0, 10.0)); });
    EXPECT_DOUBLE_EQ(11.0, lyrics->GetDuration());
}

TEST(MediaFileResourceTest, IdentityAndPaths) {
    auto first = P::Make("/media/a/clip.mp4", 2.0, [](Tracks& t) { t.push_back(P::Video(0, 2.0, {25, 1})); });
    auto same = P::Make("/media/a/clip.mp4", 2.0, [](Tracks& t) { t.push_back(P::Video(0, 2.0, {25, 1})); });
    // Names the same file through "./" and still gets another id, because the path is hashed as
    // written, without being normalized.
    auto other = P::Make("/media/a/./clip.mp4", 2.0, [](Tracks& t) {
        t.push_back(P::Video(0, 2.0, {25, 1}));
    });
    EXPECT_EQ(MD5HexOfNSString("/media/a/clip.mp4"), first->GetUuid());
    EXPECT_EQ(first->GetUuid(), MediaFileResource::MakeResourceId("/media/a/clip.mp4"));
    EXPECT_EQ(first->GetUuid(), same->GetUuid());
    EXPECT_NE(first->GetUuid(), other->GetUuid());
    EXPECT_EQ(32u, first->GetUuid().size());
    // Hex digits above 9 are written in upper case. Saved projects refer to media by this id, so
    // its spelling matters.
    EXPECT_EQ(std::string::npos, first->GetUuid().find_first_of("abcdef"));
    EXPECT_EQ("clip", first->GetTitle());

    // With the file directly in the given folder the relative path is the bare file name. From
    // "/media" the file lies one level deeper, so the full path stays and it does not count as a
    // project resource.
    first->SetRelativePath("/media/a");
    EXPECT_STREQ("clip.mp4", first->GetRelativePath());
    EXPECT_TRUE(first->IsProjectResource());
    first->SetRelativePath("/media");
    EXPECT_STREQ("/media/a/clip.mp4", first->GetRelativePath());
    EXPECT_FALSE(first->IsProjectResource());
    // Moving the file changes the path that is opened but not the id, so links saved with the old
    // id still match.
    first->ResetPaht("/moved/clip.mp4");
    EXPECT_STREQ("/moved/clip.mp4", first->GetPath());
    EXPECT_EQ(MD5HexOfNSString("/media/a/clip.mp4"), first->GetUuid());

    rapidjson::Document doc;
    const rapidjson::Value object = first->Serialization(doc);
    EXPECT_STREQ("MediaFileResource", object["type"].GetString());
    // The path written is the one the id was made from, not the "/moved" one set above.
    EXPECT_STREQ("/media/a/clip.mp4", object["path"].GetString());
    EXPECT_DOUBLE_EQ(2.0, object["duration"].GetDouble());
    EXPECT_EQ(MediaFileResource::kTypeId, first->GetTypeid());
}

TEST(MediaFileResourceTest, LookupsAnswerNullOutOfRange) {
    auto resource = P::Make("/media/clip.mp4", 2.0, [](Tracks& t) {
        t.push_back(P::Video(0, 2.0, {25, 1}));
    });
    // Track indexes start at 0, so 1 is already past the end of a file with one stream.
    EXPECT_EQ(nullptr, resource->GetTrack(1));
    EXPECT_EQ(nullptr, resource->GetMetadata("absent"));
    EXPECT_EQ(nullptr, resource->GetMetadata(nullptr));
    EXPECT_STREQ("probed", resource->GetMetadata("title"));
    // The old "x" must be gone afterwards: the vector is replaced, not appended to.
    std::vector<std::string> keys = {"x"};
    resource->GetMetadataKey(keys);
    EXPECT_EQ(std::vector<std::string>{"title"}, keys);
}

TEST(MediaFileResourceTest, BestStreams) {
    // Several streams: the first non-cover video marked best.
    auto mixed = P::Make("/m/a.mp4", 2.0, [](Tracks& t) {
        // Stream 0 is marked best but is a cover, and stream 1 has no mark, which leaves 2. For
        // audio, 3 has no mark, which leaves 4.
        t.push_back(P::Video(0, 0.0, {25, 1}, true, true));
        t.push_back(P::Video(1, 2.0, {25, 1}, false));
        t.push_back(P::Video(2, 2.0, {25, 1}, true));
        t.push_back(P::Audio(3, 2.0, false));
        t.push_back(P::Audio(4, 2.0, true));
    });
    ASSERT_NE(nullptr, mixed->GetBastVideoTrack());
    EXPECT_EQ(2, mixed->GetBastVideoTrack()->GetIndex());
    EXPECT_EQ(4, mixed->GetBastAudioTrack()->GetIndex());
    // A single stream counts whatever its best flag, unless it is cover art.
    auto single = P::Make("/m/b.mp4", 2.0, [](Tracks& t) { t.push_back(P::Video(0, 2.0, {25, 1}, false)); });
    EXPECT_NE(nullptr, single->GetBastVideoTrack());
    auto cover = P::Make("/m/c.mp3", 2.0, [](Tracks& t) {
        t.push_back(P::Video(0, 2.0, {25, 1}, true, true));
    });
    EXPECT_EQ(nullptr, cover->GetBastVideoTrack());
}

TEST(MediaFileResourceTest, FailedProbeLeavesNoStreams) {
    // Constructed directly instead of through Make, so that the test can call GetInfo itself and
    // see its result.
    ProbedMediaFile broken([] { return Tracks{}; }, -1, false);
    EXPECT_FALSE(broken.GetInfo("/m/broken.mp4"));
    EXPECT_EQ(0u, broken.GetTrackCount());
    EXPECT_FALSE(broken.GetInfo(""));
    EXPECT_FALSE(broken.GetInfo(nullptr));
}

// The attribute of a new block follows the streams the file has.
TEST(MediaFileResourceTest, AttributeOfANewBlock) {
    struct Case {
        std::function<void(Tracks&)> fill;
        int type;  // -1: no attribute
        int videoIndex;
        int audioIndex;
    };
    // The types follow from the rows: 3 is video with audio, 1 video alone, 2 audio alone and 0 a
    // picture. A stream the file lacks has index -1.
    const Case cases[] = {
        {[](Tracks& t) {
             t.push_back(P::Video(0, 2.0, {25, 1}));
             t.push_back(P::Audio(1, 2.0));
         },
         3, 0, 1},
        {[](Tracks& t) {
             t.push_back(P::Video(0, 2.0, {25, 1}));
         },
         1, 0, -1},
        {[](Tracks& t) { t.push_back(P::Audio(0, 2.0)); }, 2, -1, 0},
        {[](Tracks& t) {
             t.push_back(P::Video(0, 0.04, {25, 1}));
         },
         0, 0, -1},
        {[](Tracks& t) { t.push_back(P::Subtitle(0, 2.0)); }, -1, -1, -1},
    };
    for (const Case& c : cases) {
        auto resource = P::Make("/m/x.mp4", 2.0, c.fill);
        // The caller owns the attribute GetAttribute returns, hence the unique_ptr.
        std::unique_ptr<ObjectAttribute> attribute(resource->GetAttribute());
        if (c.type < 0) {
            EXPECT_EQ(nullptr, attribute);
            // Subtitles have no attribute to look into, so the row ends before the cast, whose
            // null result would fail the ASSERT below.
            continue;
        }
        auto* media = dynamic_cast<CMediaAttribute*>(attribute.get());
        ASSERT_NE(nullptr, media);
        EXPECT_EQ(c.type, media->getType());
        EXPECT_EQ(c.videoIndex, media->getVideoIndex());
        EXPECT_EQ(c.audioIndex, media->getAudioIndex());
    }
}

}  // namespace
