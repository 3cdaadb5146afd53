#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TrackClips.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "base/BuildPlace.h"
#include "base/FileUtil.h"
#include "base/JsonReader.h"
#include "model/AudioTrack.h"
#include "model/BlockResource.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/JsonText.h"
#include "support/MediaFixtures.h"
#include "support/TimelineDoubles.h"

namespace {

CSpeedAttribute* SpeedOf(BlockResource* clip) {
    auto* media = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
    return media != nullptr ? dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
}

// The frame rate the clip's speed curve works with, 0 for a picture (no curve).
float CurveRateOf(BlockResource* clip) {
    CSpeedAttribute* speed = SpeedOf(clip);
    CubicCurve* curve = speed != nullptr ? speed->speedCurveCopy() : nullptr;
    const float rate = curve != nullptr ? curve->fps : 0.0f;
    FreeSpeedCurve(curve);
    return rate;
}

// The rate a clip's curve must keep: its media's video rate, 25 for media without video.
float MediaRateOf(BlockResource* clip) {
    auto* media = dynamic_cast<MediaFileResource*>(clip->GetResource());
    if (media == nullptr || media->IsImage()) {
        return 0.0f;
    }
    CVideoTrack* video = media->GetBastVideoTrack();
    if (video == nullptr) {
        return 25.0f;
    }
    const TrackRational rate = video->GetFrameRate();
    return static_cast<float>(static_cast<double>(rate.num) / rate.den);
}

// Runs one attribute edit of the clip as the inspector does and records it.
template <typename Edit>
void EditAttribute(MainTimeline& timeline, BlockResource* clip, Edit edit) {
    AttributeEditGuard guard = timeline.BeginChangeAttribute(clip);
    ASSERT_TRUE(guard.IsOpen());
    CSpeedAttribute* speed = SpeedOf(clip);
    ASSERT_NE(speed, nullptr);
    edit(*speed);
    EXPECT_TRUE(guard.Commit());
}

// A project made of real probed media (30 and 29.97 fps video with audio, audio only, a picture),
// edited as a user would, is written, read into a fresh timeline and written again unchanged; every
// clip's speed curve keeps its media's frame rate.
TEST(ProjectRoundTrip, RealMediaEditedWrittenReadAndWrittenAgainIsIdentical) {
    fwtest::TempFolder folder;
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder.File("thirty.mp4"), 2.0, "30"));
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder.File("ntsc.mp4"), 2.0, "30000/1001"));
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder.File("tone.wav"), 2.0));
    ASSERT_TRUE(fwtest::MakePicture(folder.File("photo.png")));

    TestLibrary library;
    std::vector<MediaFileResource*> media;
    for (const char* name : {"thirty.mp4", "ntsc.mp4", "tone.wav", "photo.png"}) {
        MediaFileResource* resource = MediaFileResourceFactory(nullptr, folder.File(name).c_str(), nullptr);
        ASSERT_NE(resource, nullptr) << name;
        library.resources[resource->GetUuid()].reset(resource);
        media.push_back(resource);
    }
    MediaFileResource* thirty = media[0];
    MediaFileResource* ntsc = media[1];
    MediaFileResource* tone = media[2];
    MediaFileResource* photo = media[3];
    ASSERT_EQ(ntsc->GetBastVideoTrack()->GetFrameRate(), (TrackRational{30000, 1001}));

    MainTimeline timeline(&library, &TestLibrary::Resolve);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    const auto drop = [&timeline](Resource* resource, double y, double t) {
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.DragEnter(&array, candidates)) << resource->GetTitle();
        ASSERT_TRUE(timeline.DragMove(&array, y, t)) << resource->GetTitle();
        ASSERT_TRUE(timeline.DragDrop()) << resource->GetTitle();
    };
    drop(thirty, 0.5, 0);
    drop(ntsc, 0.5, 9000);
    drop(photo, 0.5, 9000);
    drop(thirty, 1.5, 500);  // overlay
    drop(tone, 3.5, 250);    // audio track
    VideoTrack* mainTrack = timeline.GetMainVideoTrack();
    GraphicItem* overlay = timeline.GetChild(1);
    GraphicItem* audio = timeline.GetChild(3);
    ASSERT_EQ(ClipsOf(mainTrack).size(), 3u);

    // Split the 30 fps clip at 1 s and play its second half backwards.
    timeline.UnselectAll();
    ClipsOf(mainTrack)[0]->SetStatusFlag(GIS_SELECTED);
    timeline.SetPointerPosition(1000);
    timeline.Clip();
    ASSERT_EQ(ClipsOf(mainTrack).size(), 4u);
    EditAttribute(timeline, ClipsOf(mainTrack)[1],
                  [](CSpeedAttribute& speed) { EXPECT_TRUE(speed.setReversePlay(true, true)); });

    // The 29.97 fps clip: a varying speed, then its audio detached onto the audio track.
    BlockResource* ntscClip = ClipsOf(mainTrack)[2];
    EditAttribute(timeline, ntscClip, [](CSpeedAttribute& speed) {
        CubicCurve* curve = speed.speedCurveCopy();
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(SetCurvePreset(curve, 8), 0);
        speed.setSpeedCurve(curve);
        FreeSpeedCurve(curve);
    });
    timeline.UnselectAll();
    ntscClip->SetStatusFlag(GIS_SELECTED);
    timeline.DetachAudio();
    size_t audioClips = 0;
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        if (dynamic_cast<AudioTrack*>(timeline.GetChild(i)) != nullptr) {
            audioClips += ClipsOf(timeline.GetChild(i)).size();
        }
    }
    ASSERT_EQ(audioClips, 2u) << "the tone and the detached audio";

    // The overlay clip: a new play duration, then a changed and reset speed; then dragged along.
    BlockResource* overlayClip = ClipsOf(overlay)[0];
    timeline.SetPlayDuration(overlayClip, 0, -600);
    EditAttribute(timeline, overlayClip, [](CSpeedAttribute& speed) { speed.setConstantSpeed(3.0); });
    EditAttribute(timeline, overlayClip, [](CSpeedAttribute& speed) { speed.resetSpeed(); });
    timeline.UnselectAll();
    overlayClip->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(overlayClip, 1.5, 500));  // grabbed where it stands
    ASSERT_TRUE(timeline.DragMove(overlayClip, 1.5, 2500));
    ASSERT_TRUE(timeline.DragDrop());
    EXPECT_DOUBLE_EQ(overlayClip->GetStart(), 2500);

    // Trims: the picture's end, the tone's start.
    EXPECT_TRUE(timeline.TrimeEnd(ClipsOf(mainTrack)[3], -300));
    EXPECT_TRUE(timeline.TrimeStart(ClipsOf(audio)[0], 200));

    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        for (BlockResource* clip : ClipsOf(timeline.GetChild(i))) {
            EXPECT_FLOAT_EQ(CurveRateOf(clip), MediaRateOf(clip)) << clip->GetTitle();
        }
    }
    const std::string written = JsonText(timeline);

    rapidjson::Document stored;
    ASSERT_TRUE(ParseJson(written, stored).ok);
    MainTimeline reopened(&library, &TestLibrary::Resolve);
    ASSERT_EQ(reopened.Deserialization(stored), 0);
    EXPECT_EQ(JsonText(reopened), written);
    size_t checked = 0;
    for (int i = 0; i < reopened.GetChildCount(); ++i) {
        for (BlockResource* clip : ClipsOf(reopened.GetChild(i))) {
            EXPECT_FLOAT_EQ(CurveRateOf(clip), MediaRateOf(clip)) << clip->GetTitle();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7u);  // four on the main track, the overlay clip, the tone and the detached audio
}

// A timeline other edits left with times that are no round numbers (an NTSC clip's 2002.0000000000002
// ms on the audio row, among trims, splits and a ripple on every row), made from media built with the
// file's own FFmpeg commands: read into a fresh timeline and written again, it is the same text, every
// stored time the same double.
TEST(ProjectRoundTrip, AStoredTimelineWithDriftingTimesReadsBackToTheSameText) {
    fwtest::TempFolder folder;
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30", "-f", "lavfi", "-i",
                                   "sine=f=440:r=48000", "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                                   "aac", "-shortest", folder.File("av.mp4")}));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30000/1001", "-f", "lavfi", "-i",
                                   "sine=r=48000", "-t", "2", "-c:v", "libx264", "-c:a", "aac", "-shortest",
                                   folder.File("ntsc.mp4")}));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180", "-frames:v", "1", folder.File("still.png")}));
    // The resources under the ids the file names them by.
    TestLibrary library;
    const std::pair<const char*, const char*> media[] = {{"av.mp4", "843084B5F9EAB37EB2307691E10B80EC"},
                                                         {"ntsc.mp4", "B0A754B038A0E1072F7EC3ADE4E2CF88"},
                                                         {"still.png", "0B29B2630411176E7A1BCE614D1461CB"}};
    for (const auto& [name, id] : media) {
        MediaFileResource* resource = MediaFileResourceFactory(nullptr, folder.File(name).c_str(), nullptr);
        ASSERT_NE(resource, nullptr) << name;
        resource->SetUuid(id);
        library.resources[id].reset(resource);
    }
    const std::string text = ReadFileToString(std::string(FW_APP_TEST_DATA_DIR) + "/audio-row-timeline.json");
    rapidjson::Document stored;
    ASSERT_TRUE(ParseJson(text, stored).ok);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    stored.Accept(writer);
    const std::string expected(buffer.GetString(), buffer.GetSize());
    MainTimeline read(&library, &TestLibrary::Resolve);
    ASSERT_EQ(read.Deserialization(stored), 0);
    const std::string written = JsonText(read);
    EXPECT_TRUE(written == expected) << FirstDifference(written, expected);
}

}  // namespace
