// The whole path over a real application: the bridge's timeline wrapper of a new project makes the
// timeline views' track wrappers and clip data; a clip dropped from the library becomes a video
// clip that knows its library node; interface edits that leave no undo step still mark the project
// modified.
#include <gtest/gtest.h>

#include <QColor>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

#include "ui/bridge/AppWrapperFixture.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"

namespace {

// Both tests follow the same route: start a real application, create a project in the scratch
// folder, import generated videos, drag one library node onto the first track and take the clip
// object that results. From there one test edits the clip and its track and watches the project's
// modified state, while the other swaps the clip's media and watches its pictures. Loading, saving
// and picture making can finish after the call that starts them, so the tests run Idle or
// SpinUntil before they rely on a result.
class TimelineProjectPathTest : public AppWrapperFixture {
protected:
    void SetUp() override {
        AppWrapperFixture::SetUp();
        // Has to come before a test calls newProject: the track wrappers are made with the
        // project, and the casts to TimelineTrackWrapper need the views' own classes.
        InstallTimelineObjectFactory();
    }
    void TearDown() override {
        AppWrapperFixture::TearDown();
        // Cleared after the base class has shut the application down, so the factory stays in
        // place while the application's objects go and does not carry over into a later test.
        SetTimelineMirrorFactory(nullptr);
    }
};

TEST_F(TimelineProjectPathTest, DroppedClipBecomesClipDataAndEditsMarkTheProjectModified) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}}));
    Idle();
    TimelineWrapper* timeline = wrapper->timeline();
    ASSERT_NE(timeline, nullptr);
    ASSERT_FALSE(timeline->tracks().empty());
    // The cast gives null for a wrapper of any other class, so a factory that was not used shows
    // up here and not as a crash further down.
    auto* mainTrack = dynamic_cast<TimelineTrackWrapper*>(timeline->tracks()[0].get());
    ASSERT_NE(mainTrack, nullptr) << "the bridge made the timeline views' track wrappers";
    // Type 1 is the video track, the same number that selects the media cell.
    EXPECT_EQ(mainTrack->type(), 1);

    const std::string clip = scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(clip, 2.0));
    // The load callback sets this flag through a reference, and the library group is read once the
    // flag is true.
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    const std::shared_ptr<ILibraryNode> node = wrapper->videoGroup()->contents()[0];
    // One drag is these three calls in this order, with the same node at the start and at the end.
    ASSERT_TRUE(timeline->dragResourceBegin({node}));
    ASSERT_TRUE(timeline->dragUpdatePoistion(0.5, 0));
    ASSERT_TRUE(timeline->dragEnd({node}));
    Idle();

    ASSERT_EQ(mainTrack->resClips().size(), 1u);
    // A borrowed pointer: the track's list holds the clip, so it stays usable as long as the clip
    // remains on the track, and none of the edits below removes it.
    TimelineClipData* data = mainTrack->resClips()[0].get();
    EXPECT_NE(dynamic_cast<TimelineVideoClip*>(data), nullptr);
    // Durations are in milliseconds: the 2.0 s file gives 2000, with 1 ms allowed either way.
    EXPECT_NEAR(data->duration(), 2000.0, 1.0);
    EXPECT_EQ(data->mediaNode(), node);
    EXPECT_EQ(data->mediaFilePath(), QString::fromStdString(clip));

    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The lock comes last, so the other edits all run on an unlocked track.
    const Case cases[] = {
        {"name", [&] { data->setName(QStringLiteral("Intro")); }},
        {"colour", [&] { data->setColor(QColor::fromRgbF(1.0f, 0.5f, 0.25f, 1.0f)); }},
        {"fore colour", [&] { data->setForeColor(QColor(Qt::white)); }},
        {"export audio", [&] { mainTrack->setExportAudio(true); }},
        {"lock", [&] { mainTrack->setLocked(true); }},
    };
    for (const Case& c : cases) {
        // Saving first brings the project back to unmodified, and the assertion before the edit
        // proves it. A true afterwards can then come from this edit alone and not be left over
        // from the case before.
        ASSERT_TRUE(wrapper->saveProject(true)) << c.what;
        Idle();  // the save thread has ended before the next one starts
        ASSERT_FALSE(wrapper->needSaveProject()) << c.what;
        c.edit();
        EXPECT_TRUE(wrapper->needSaveProject()) << c.what;
    }
    // Read from the model block and not from the wrapper, to show that the new name went through
    // to what the project stores.
    EXPECT_EQ(data->c_pointer()->GetTitle(), "Intro");
    EXPECT_TRUE(mainTrack->locked());
}

// The audio editor's result replaces a clip's media: the timeline's thumbnail tasks are asked again
// and the clip's strip shows the new file's pictures.
TEST_F(TimelineProjectPathTest, ReplacedMediaRefreshesTheClipsStrip) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}}));
    Idle();
    TimelineWrapper* timeline = wrapper->timeline();
    ASSERT_NE(timeline, nullptr);
    auto* mainTrack = dynamic_cast<TimelineTrackWrapper*>(timeline->tracks()[0].get());
    ASSERT_NE(mainTrack, nullptr);
    // Two plain colours of equal length, so a single pixel tells which file a picture was taken
    // from.
    const std::string red = scratch / "red.mp4";
    const std::string blue = scratch / "blue.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(red, "red", 440, 2.0));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(blue, "blue", 880, 2.0));
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(red)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    const std::shared_ptr<ILibraryNode> node = wrapper->videoGroup()->contents()[0];
    ASSERT_TRUE(timeline->dragResourceBegin({node}));
    ASSERT_TRUE(timeline->dragUpdatePoistion(0.5, 0));
    ASSERT_TRUE(timeline->dragEnd({node}));
    Idle();
    ASSERT_EQ(mainTrack->resClips().size(), 1u);
    auto* clip = dynamic_cast<TimelineVideoClip*>(mainTrack->resClips()[0].get());
    ASSERT_NE(clip, nullptr);
    // The clip gets a size and the timeline a visible range here; 0 to 60000 ms covers the whole
    // 2000 ms clip.
    clip->setDisplayFrame(QRectF(0, 0, 200, 60));
    timeline->c_timeline()->UpdateVisibleRange(true, 0.0, 60000.0);
    // Looks at the centre pixel of each picture. Pure blue (0, 0, 255) passes and pure red (255,
    // 0, 0) fails both limits; the margins leave room for the colour shift of video compression.
    // Null pictures are passed over, and a strip without pictures gives false.
    const auto showsBlue = [&] {
        for (const auto& shot : clip->screenshots()) {
            const QColor centre = shot.videoImage.isNull() ? QColor() : shot.videoImage.pixelColor(shot.videoImage.rect().center());
            if (centre.isValid() && centre.blue() > 200 && centre.red() < 60) {
                return true;
            }
        }
        return false;
    };
    Idle();
    // The starting state: without this check, a blue picture found later would not prove that the
    // replacement brought it.
    ASSERT_FALSE(showsBlue());

    ASSERT_TRUE(timeline->replaceAudioClip(clip, QString::fromStdString(blue), {}));
    // The new pictures arrive some time after the call returns, so the strip is polled. The
    // predicate reads through the same clip pointer, so the clip object has to survive the
    // replacement.
    EXPECT_TRUE(SpinUntil(showsBlue, 60000)) << clip->screenshots().size() << " shots";
}

}  // namespace
