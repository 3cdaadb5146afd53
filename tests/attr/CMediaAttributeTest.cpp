/*
 * Checks how a clip's media attribute ties its video, audio and speed parts together, from
 * creation with a type number through trimming, retiming, copying and storing as JSON. The helpers
 * describe probed files track by track, and the tests create attributes on them: type 1 uses the
 * video, 2 the audio and 3 both. Edits go in through the media attribute, and the tests then read
 * the sub-attributes to see what reached them. Reading the duration also passes the clip's length
 * to the audio settings, so fades are set only after such a read.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "model/OverlayTrack.h"
#include "model/TempBlock.h"
#include "support/ProbedMediaFile.h"

namespace {

using Tracks = std::vector<std::unique_ptr<CTrack>>;
using P = ProbedMediaFile;

// The first argument of each track is its stream index, so the video is stream 0 and the audio
// stream 1. The tests rely on these numbers when they check the chosen indices.
std::unique_ptr<ProbedMediaFile> VideoWithAudio(double durationSec = 10.0, TrackRational rate = {25, 1}) {
    return P::Make("/m/clip.mp4", durationSec, [=](Tracks& t) {
        t.push_back(P::Video(0, durationSec, rate));
        t.push_back(P::Audio(1, durationSec));
    });
}

// The audio is stream 0 here because no video comes before it, so code that assumes audio at index
// 1 would fail on this file.
std::unique_ptr<ProbedMediaFile> AudioOnly(double durationSec = 10.0) {
    return P::Make("/m/song.wav", durationSec, [=](Tracks& t) { t.push_back(P::Audio(0, durationSec)); });
}

std::unique_ptr<ProbedMediaFile> VideoOnly(double durationSec = 10.0) {
    return P::Make("/m/v.mp4", durationSec, [=](Tracks& t) {
        t.push_back(P::Video(0, durationSec, {25, 1}));
    });
}

// Keeps the reported flags in the order they arrive. The callback is static and finds its recorder
// through the user pointer, so AddListener must be given the address of a Recorder.
struct Recorder {
    std::vector<uint64_t> flags;
    static void Callback(void* user, uint64_t flags) { static_cast<Recorder*>(user)->flags.push_back(flags); }
};

TEST(CMediaAttributeTest, SubAttributesFollowTheType) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> both(CMediaAttribute::create(file.get(), 3, nullptr));
    ASSERT_NE(nullptr, both);
    EXPECT_NE(nullptr, dynamic_cast<CVideoAttribute*>(both->getVideoAttribute()));
    EXPECT_NE(nullptr, dynamic_cast<ItemAudioProperty*>(both->getAudioAttribute()));
    EXPECT_NE(nullptr, dynamic_cast<CSpeedAttribute*>(both->getSpeedAttribute()));
    EXPECT_EQ(0, both->getVideoIndex());
    EXPECT_EQ(1, both->getAudioIndex());
    EXPECT_NEAR(10.0, both->GetDuration(), 1e-9);

    std::unique_ptr<CMediaAttribute> videoOnly(CMediaAttribute::create(file.get(), 1, nullptr));
    EXPECT_EQ(nullptr, videoOnly->getAudioAttribute());
    // Stream 1 exists in the file, but an attribute of type 1 has no audio part, so the choice is
    // refused.
    EXPECT_FALSE(videoOnly->setAudioIndex(1));
    EXPECT_FALSE(videoOnly->setAudioEnabled(true));
    // Switching off what is already off counts as success; only switching on needs the missing
    // audio part.
    EXPECT_TRUE(videoOnly->setAudioEnabled(false));
    EXPECT_TRUE(videoOnly->CanDrag());

    auto song = AudioOnly();
    std::unique_ptr<CMediaAttribute> audio(CMediaAttribute::create(song.get(), 2, nullptr));
    EXPECT_EQ(nullptr, audio->getVideoAttribute());
    EXPECT_FALSE(audio->setVideoEnabled(true));
    EXPECT_FALSE(audio->setVideoIndex(0));
    EXPECT_FALSE(audio->CanDrag());
    // An index of -1 means that no stream of this kind is in use.
    EXPECT_EQ(-1, audio->getVideoIndex());
    EXPECT_EQ(3, audio->GetEditType());
}

TEST(CMediaAttributeTest, SourceIdsComeInPairs) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> first(CMediaAttribute::create(file.get(), 3, nullptr));
    std::unique_ptr<CMediaAttribute> second(CMediaAttribute::create(file.get(), 3, nullptr));
    // The video id is odd and the audio id is the even number after it. If the first attribute
    // gets 1 and 2, the second gets 3 and 4 and its clone 5 and 6.
    EXPECT_EQ(1u, first->getVideoSourceId() % 2);
    EXPECT_EQ(first->getVideoSourceId() + 1, first->getAudioSourceId());
    EXPECT_EQ(first->getVideoSourceId() + 2, second->getVideoSourceId());
    std::unique_ptr<ObjectAttribute> clone(second->Clone());
    auto* copy = dynamic_cast<CMediaAttribute*>(clone.get());
    ASSERT_NE(nullptr, copy);
    // A clone draws a new pair of ids rather than repeating those of its source, so two clips
    // never share an id.
    EXPECT_EQ(second->getVideoSourceId() + 2, copy->getVideoSourceId());
}

// Attributes are made on several import threads at once: no id is ever handed out twice.
TEST(CMediaAttributeTest, SourceIdsAreUniqueAcrossThreads) {
    auto file = VideoOnly();
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    // Sized before the threads start and never resized, so each thread can append to its own inner
    // list without a lock.
    std::vector<std::vector<uint64_t>> ids(kThreads);
    {
        // The jthread destructors join at the end of this inner block, so the lists are complete
        // before they are read below.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop goes on changing t while the
            // thread runs.
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    std::unique_ptr<CMediaAttribute> attribute(
                        CMediaAttribute::create(file.get(), 1, nullptr));
                    ids[t].push_back(attribute->getVideoSourceId());
                }
            });
        }
    }
    // A set drops duplicates, so a single repeated id among the 4 * 50 = 200 would make it smaller
    // than expected.
    std::set<uint64_t> unique;
    for (const auto& list : ids) {
        unique.insert(list.begin(), list.end());
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), unique.size());
}

TEST(CMediaAttributeTest, SetTypeReportsStreamChanges) {
    auto file = VideoWithAudio();
    // Starts with the video alone, so that the change to type 3 below has a stream to add.
    std::unique_ptr<CMediaAttribute> attribute(CMediaAttribute::create(file.get(), 1, nullptr));
    Recorder recorder;
    attribute->AddListener(&Recorder::Callback, &recorder);
    EXPECT_TRUE(attribute->setType(3));
    EXPECT_TRUE(attribute->isAudioEnabled());
    // The change of type switches the audio stream on but builds no audio settings, so callers
    // must still expect null here.
    EXPECT_EQ(nullptr, attribute->getAudioAttribute());
    EXPECT_EQ(std::vector<uint64_t>{2}, recorder.flags);
    // Setting the type it already has succeeds without a report, which is why the count stays at
    // one.
    EXPECT_TRUE(attribute->setType(3));
    EXPECT_EQ(1u, recorder.flags.size());
    // A type above 3 is accepted and kept as given. Both streams stay on, and the listener still
    // hears of the change.
    EXPECT_TRUE(attribute->setType(7));
    EXPECT_EQ(7, attribute->getType());
    EXPECT_TRUE(attribute->isVideoEnabled());
    EXPECT_TRUE(attribute->isAudioEnabled());
    EXPECT_EQ(2u, recorder.flags.size());
}

TEST(CMediaAttributeTest, PlayDurationLimits) {
    auto song = AudioOnly(10.0);
    std::unique_ptr<CMediaAttribute> audio(CMediaAttribute::create(song.get(), 2, nullptr));
    // Playing 10 s in 0.1 s would need 100 times the speed. The call still succeeds, but the
    // length is held at 10 / 16 = 0.625 s.
    EXPECT_TRUE(audio->SetPlayDuration(0.1));
    EXPECT_NEAR(0.625, audio->GetDuration(), 1e-6);  // never faster than 16 times

    auto clip = VideoOnly(10.0);
    std::unique_ptr<CMediaAttribute> video(CMediaAttribute::create(clip.get(), 1, nullptr));
    video->SetPlayDuration(0.01);
    // The limit of 16 times does not hold without audio. The floor is one thirtieth of a second,
    // which makes this 10 s clip 300 times faster.
    EXPECT_NEAR(1.0 / 30, video->GetDuration(), 1e-6);
}

TEST(CMediaAttributeTest, ZeroFrameRateFallsBackTo25) {
    // A rate of 0/1 gives zero frames per second, and a frame length computed straight from it
    // would divide by zero.
    auto odd = VideoWithAudio(10.0, {0, 1});
    std::unique_ptr<CMediaAttribute> attribute(CMediaAttribute::create(odd.get(), 3, nullptr));
    ASSERT_NE(nullptr, attribute);
    auto* speed = dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute());
    ASSERT_NE(nullptr, speed);
    // At 25 fps the shortest play duration is still one frame at 30 fps, not a division by zero.
    EXPECT_TRUE(std::isfinite(attribute->GetDuration()));
    EXPECT_NEAR(10.0, attribute->GetDuration(), 1e-6);
}

// A trim the speed attribute refuses changes nothing of the clip: no zeroed fades, no moved
// video base. Refused at each end, beyond the file and below the shortest clip.
TEST(CMediaAttributeTest, RefusedTrimChangesNothing) {
    struct Case {
        const char* name;
        double startDeltaSec;
        double endDeltaSec;
    };
    // The first two cases reach outside the file by half a second. The last two leave 10 - 9.99 =
    // 0.01 s, which is less than the shortest clip of one thirtieth of a second.
    const Case cases[] = {
        {"start before the file", -0.5, 0.0},
        {"end after the file", 0.0, 0.5},
        {"start past the end", 9.99, 0.0},
        {"end before the start", 0.0, -9.99},
    };
    auto file = VideoWithAudio();
    for (const Case& c : cases) {
        // Each case gets a fresh attribute, so a change left behind by one refusal cannot hide or
        // cause a failure in the next.
        std::unique_ptr<CMediaAttribute> attribute(CMediaAttribute::create(file.get(), 3, nullptr));
        ASSERT_NE(nullptr, attribute);
        auto* audio = dynamic_cast<ItemAudioProperty*>(attribute->getAudioAttribute());
        auto* video = dynamic_cast<CVideoAttribute*>(attribute->getVideoAttribute());
        ASSERT_NE(nullptr, audio);
        ASSERT_NE(nullptr, video);
        attribute->GetDuration();  // hands the clip's length to the audio settings
        audio->setFadeIn(1.0);
        audio->setFadeOut(2.0);
        // The state is captured after the fades are set, so the comparisons below see only what
        // the refused trim does.
        const double baseStart = video->getFileCuttedStart();
        const double baseDuration = video->getFileCuttedDuration();
        // The document must outlive the values serialized with it, since they may hold memory from
        // its allocator.
        rapidjson::Document doc;
        rapidjson::Value before = attribute->Serialization(doc);

        EXPECT_FALSE(attribute->Cut(c.startDeltaSec, c.endDeltaSec)) << c.name;
        EXPECT_DOUBLE_EQ(1.0, audio->getFadeIn()) << c.name;
        EXPECT_DOUBLE_EQ(2.0, audio->getFadeOut()) << c.name;
        EXPECT_DOUBLE_EQ(baseStart, video->getFileCuttedStart()) << c.name;
        EXPECT_DOUBLE_EQ(baseDuration, video->getFileCuttedDuration()) << c.name;
        // Comparing the whole stored form also catches changes in settings that the getters above
        // do not read.
        EXPECT_TRUE(attribute->Serialization(doc) == before) << c.name;
    }
    // An accepted trim of the start still clears the fade-in, as before.
    std::unique_ptr<CMediaAttribute> attribute(CMediaAttribute::create(file.get(), 3, nullptr));
    auto* audio = dynamic_cast<ItemAudioProperty*>(attribute->getAudioAttribute());
    attribute->GetDuration();
    audio->setFadeIn(1.0);
    EXPECT_TRUE(attribute->Cut(0.5, 0.0));
    EXPECT_DOUBLE_EQ(0.0, audio->getFadeIn());
    // At normal speed half a second of clip time is half a second of the file, so the video base
    // moves to 0.5.
    EXPECT_NEAR(0.5, dynamic_cast<CVideoAttribute*>(attribute->getVideoAttribute())->getFileCuttedStart(),
                1e-6);
}

TEST(CMediaAttributeTest, JsonRoundTrip) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> original(CMediaAttribute::create(file.get(), 3, nullptr));
    // The trim takes 1 s off the start and 2 s off the end, leaving 7 s of the file. Playing these
    // in 3.5 s then doubles the speed.
    original->Cut(1.0, -2.0);
    original->SetPlayDuration(3.5);
    original->setAudioEnabled(false);
    rapidjson::Document doc;
    rapidjson::Value saved = original->Serialization(doc);
    EXPECT_EQ(0, saved["version"].GetInt());
    EXPECT_EQ(3, saved["type"].GetInt());
    EXPECT_EQ(1, saved["audioIndex"].GetInt());  // stored as is, although switched off
    EXPECT_FALSE(saved["audioEnabled"].GetBool());
    EXPECT_TRUE(saved["VideoAttribute"].IsObject());
    EXPECT_TRUE(saved["AudioAttribute"].IsObject());
    EXPECT_TRUE(saved["SpeedAttribute"].IsObject());

    // The target starts with the defaults, uncut and with audio on, so every value checked below
    // must come from the stored form.
    std::unique_ptr<CMediaAttribute> loaded(CMediaAttribute::create(file.get(), 3, nullptr));
    ASSERT_EQ(0, loaded->Deserialization(saved));
    EXPECT_FALSE(loaded->isAudioEnabled());
    // The stored index is 1, but the getter answers -1 while the audio is off. Code that needs the
    // stored number cannot take it from here.
    EXPECT_EQ(-1, loaded->getAudioIndex());
    EXPECT_EQ(0, loaded->getVideoIndex());
    EXPECT_NEAR(3.5, loaded->GetDuration(), 1e-6);
    auto* speed = dynamic_cast<CSpeedAttribute*>(loaded->getSpeedAttribute());
    // The speed part keeps its cut in file time: start 1 and length 7, not halved by the doubled
    // speed.
    EXPECT_NEAR(1.0, speed->getFileCuttedStart(), 1e-6);
    EXPECT_NEAR(7.0, speed->getFileCuttedDuration(), 1e-6);

    // Without audio: "AudioAttribute" is null and reading it back skips the member.
    std::unique_ptr<CMediaAttribute> videoOnly(CMediaAttribute::create(file.get(), 1, nullptr));
    rapidjson::Value noAudio = videoOnly->Serialization(doc);
    EXPECT_TRUE(noAudio["AudioAttribute"].IsNull());
    // Null counts as a part that was not stored and gives 0, whereas a value of the wrong type in
    // its place gives -1.
    EXPECT_EQ(0, videoOnly->Deserialization(noAudio));
}

// A trimmed or retimed clip's stored fades come back as they were saved: reading the clip's
// duration after loading rescales nothing.
TEST(CMediaAttributeTest, StoredFadesSurviveLoadingATrimmedOrRetimedClip) {
    struct Case {
        const char* name;
        double cutStart;
        double cutEnd;
        double playSeconds;  // 0: the trimmed length at normal speed
    };
    // Of the 180 s file the second case keeps 180 - 2 - 150 = 28 s. The third keeps 180 - 1 - 170
    // = 9 s and plays them in 18 s, at half speed.
    for (const Case& c : {Case{"whole file", 0.0, 0.0, 0.0}, Case{"trimmed", 2.0, -150.0, 0.0},
                          Case{"trimmed and slowed", 1.0, -170.0, 18.0}}) {
        auto file = AudioOnly(180.0);
        std::unique_ptr<CMediaAttribute> original(CMediaAttribute::create(file.get(), 2, nullptr));
        // For the whole file both deltas are zero, and the result of such a cut is left out of the
        // check.
        ASSERT_TRUE(original->Cut(c.cutStart, c.cutEnd) || (c.cutStart == 0.0 && c.cutEnd == 0.0)) << c.name;
        if (c.playSeconds > 0.0) {
            ASSERT_TRUE(original->SetPlayDuration(c.playSeconds)) << c.name;
        }
        // Read before the fades are set, so that the audio settings already know the final length
        // and the fades belong to it.
        const double playing = original->GetDuration();
        auto* audio = dynamic_cast<ItemAudioProperty*>(original->getAudioAttribute());
        ASSERT_NE(audio, nullptr);
        audio->setFadeIn(1.0);
        audio->setFadeOut(0.5);
        rapidjson::Document doc;
        rapidjson::Value saved = original->Serialization(doc);

        std::unique_ptr<CMediaAttribute> loaded(CMediaAttribute::create(file.get(), 2, nullptr));
        ASSERT_EQ(0, loaded->Deserialization(saved)) << c.name;
        // This is the first read of the duration after loading, and it hands the length to the
        // audio settings. If that were taken for a change of length, the fades checked below would
        // be scaled.
        EXPECT_NEAR(playing, loaded->GetDuration(), 1e-6) << c.name;
        auto* back = dynamic_cast<ItemAudioProperty*>(loaded->getAudioAttribute());
        ASSERT_NE(back, nullptr);
        EXPECT_DOUBLE_EQ(1.0, back->getFadeIn()) << c.name;
        EXPECT_DOUBLE_EQ(0.5, back->getFadeOut()) << c.name;
        // A speed change after loading still keeps the fades in proportion to the clip.
        ASSERT_TRUE(loaded->SetPlayDuration(playing * 2.0)) << c.name;
        // The result is not needed. The call passes the doubled length on, which takes the fade-in
        // from 1.0 to 2.0.
        loaded->GetDuration();
        EXPECT_NEAR(2.0, back->getFadeIn(), 1e-9) << c.name;
    }
}

TEST(CMediaAttributeTest, MalformedJsonIsRefused) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> attribute(CMediaAttribute::create(file.get(), 3, nullptr));
    // In turn: not an object, an object without the stream keys, an index stored as text, and a
    // switch stored as a number.
    const char* documents[] = {
        "[]",
        "{\"type\":3}",
        "{\"videoIndex\":\"0\",\"audioIndex\":1,\"videoEnabled\":true,\"audioEnabled\":true}",
        "{\"videoIndex\":0,\"audioIndex\":1,\"videoEnabled\":1,\"audioEnabled\":true}",
    };
    for (const char* text : documents) {
        rapidjson::Document doc;
        doc.Parse(text);
        EXPECT_EQ(-1, attribute->Deserialization(doc)) << text;
        // The same attribute goes through all four texts, so the indices also show that no refusal
        // left a partly read choice behind.
        EXPECT_EQ(0, attribute->getVideoIndex()) << text;
        EXPECT_EQ(1, attribute->getAudioIndex()) << text;
    }
    // Well-formed choice with broken sub-objects: -1, but the choice is taken and nothing crashes.
    rapidjson::Document doc;
    // The four stream keys have the right types here; only the three parts are wrong, being a
    // number, an array and a string.
    doc.Parse(
        "{\"videoIndex\":0,\"audioIndex\":1,\"videoEnabled\":true,\"audioEnabled\":true,"
        "\"VideoAttribute\":5,\"AudioAttribute\":[],\"SpeedAttribute\":\"x\"}");
    EXPECT_EQ(-1, attribute->Deserialization(doc));
    EXPECT_TRUE(attribute->isAudioEnabled());
}

TEST(CMediaAttributeTest, CopyFromTakesSettingsNotIdentity) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> target(CMediaAttribute::create(file.get(), 3, nullptr));
    std::unique_ptr<CMediaAttribute> source(CMediaAttribute::create(file.get(), 3, nullptr));
    source->setAudioEnabled(false);
    source->SetPlayDuration(4.0);
    // Kept before the copy so that the check afterwards can tell the target's own id from that of
    // the source.
    const uint64_t id = target->getVideoSourceId();
    target->CopyFrom(source.get());
    EXPECT_FALSE(target->isAudioEnabled());
    EXPECT_NEAR(4.0, target->GetDuration(), 1e-6);
    EXPECT_EQ(id, target->getVideoSourceId());
}

TEST(CMediaAttributeTest, EditTypes) {
    auto file = VideoWithAudio();
    std::unique_ptr<CMediaAttribute> both(CMediaAttribute::create(file.get(), 3, nullptr));
    EXPECT_EQ(0, both->GetEditType());
    both->setAudioEnabled(false);
    // The edit type follows the streams in use, not the type given at creation: with its audio
    // off, this clip counts as video only.
    EXPECT_EQ(1, both->GetEditType());
    // A picture is described by a file duration of -1 and a single video track one frame long,
    // 0.04 s at 25 frames per second.
    auto photo = P::Make("/m/p.png", -1, [](Tracks& t) { t.push_back(P::Video(0, 0.04, {25, 1})); });
    std::unique_ptr<ObjectAttribute> picture(photo->GetAttribute());
    EXPECT_EQ(4, dynamic_cast<CMediaAttribute*>(picture.get())->GetEditType());
    both->setVideoEnabled(false);
    both->setAudioEnabled(false);
    // With both streams off there is nothing to edit, and the answer is -1.
    EXPECT_EQ(-1, both->GetEditType());

    // On an overlay track: the overlay editors.
    OverlayTrack track;
    auto* pictureBlock = new TempBlock(photo.get());
    // The qualified name calls GraphicItem's own version directly, without going through an
    // override in the track class.
    track.GraphicItem::AddChild(pictureBlock);
    picture->SetOwner(pictureBlock);
    EXPECT_EQ(5, dynamic_cast<CMediaAttribute*>(picture.get())->GetEditType());
    auto clip = VideoOnly();
    std::unique_ptr<CMediaAttribute> video(CMediaAttribute::create(clip.get(), 1, nullptr));
    // The video borrows the block made for the picture. Its edit type is still that of a video, so
    // the block decides only the place, not the kind of media.
    video->SetOwner(pictureBlock);
    EXPECT_EQ(2, video->GetEditType());
    // The block is deleted by hand, so it must leave the track first or the track would keep a
    // pointer to freed memory.
    track.GraphicItem::RemoveChild(pictureBlock);
    delete pictureBlock;
}

}  // namespace
