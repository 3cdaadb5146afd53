// The project's resolution, frame rate and background set through the timeline wrapper reach
// the real main player and the project as one undoable step; refused values change nothing.
#include <gtest/gtest.h>

#include <QColor>
#include <QSizeF>

#include <cmath>
#include <limits>
#include <memory>

#include "AppWrapperFixture.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/MediaEncoderWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "gl/GlTestSupport.h"
#include "model/MainTimeline.h"
#include "support/QuietPlayerDelegate.h"

namespace {

// Sets size, rate and background through the timeline wrapper and reads them back from the project
// settings, with a real main player attached. OpenDemoWithMainPlayer starts the application,
// creates a project and links player and timeline in both directions; TearDown undoes this in
// reverse. The tests cover accepted and refused values, a single undo, the settings handed to
// players and exports, and the case with no player.
class TimelinePlayerSizeTest : public AppWrapperFixture {
protected:
    void TearDown() override {
        // Either may be missing when a test was skipped or failed during setup.
        if (wrapper != nullptr && wrapper->timeline() != nullptr) {
            // The timeline lets go of the player before the player is stopped and released.
            wrapper->timeline()->setTimelinePlayer(nullptr);
        }
        if (player != nullptr) {
            player->stop();
            player->prepareRemove();
            player.reset();
        }
        // Runs last, since the steps above still need the wrapper that the base fixture provides.
        AppWrapperFixture::TearDown();
    }

    // A new project "Demo" with the main player bound to its timeline, as the editor view does.
    void OpenDemoWithMainPlayer() {
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(Start());
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}}));
        Idle();
        player = MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, *wrapper);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(wrapper->timeline(), nullptr);
        player->setTimelineClip(wrapper->c_app()->GetMainTimeline(), nullptr);
        // The other half of the link: without a player set here, adjustMainTimelinePlayerSize
        // returns false.
        wrapper->timeline()->setTimelinePlayer(player->PlayerInst());
    }

    QSize Resolution() const { return wrapper->projSetting()->resolution(); }
    VideoFPS Rate() const { return wrapper->projSetting()->frameRate(); }

    // Declared before the player, which is given its address, so it is destroyed after it.
    QuietPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player;
};

TEST_F(TimelinePlayerSizeTest, AcceptedValuesReachTheProjectAndRefusedOnesChangeNothing) {
    FW_GL_CONTEXT_OR_SKIP();
    OpenDemoWithMainPlayer();
    TimelineWrapper* timeline = wrapper->timeline();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QSizeF size;
        double fps;
        bool accepted;
        QSize resolution;  // after the call (unchanged when refused)
        VideoFPS rate;
    };
    // The rows run in order on one project, so each refused row expects what the last accepted one
    // left: 640x360 at 1999/2. Rates are stored as reduced fractions: 23.976 is 23976/1000, and
    // dividing both by 8 gives 2997/125. The upper limit lies above 999.5, and 1000 is already
    // refused. 1e-6 times 100000 is 0.1, which leaves no numerator.
    const Case cases[] = {
        {{1280, 720}, 25.0, true, {1280, 720}, {25, 1}},
        {{1281, 721}, 29.97, true, {1282, 722}, {2997, 100}},  // odd sides rounded up to even
        {{640, 360}, 23.976, true, {640, 360}, {2997, 125}},
        {{640, 360}, 999.5, true, {640, 360}, {1999, 2}},
        {{0, 720}, 25.0, false, {640, 360}, {1999, 2}},
        {{640, -2}, 25.0, false, {640, 360}, {1999, 2}},
        {{640, 360}, 0.0, false, {640, 360}, {1999, 2}},
        {{640, 360}, -25.0, false, {640, 360}, {1999, 2}},
        {{640, 360}, nan, false, {640, 360}, {1999, 2}},
        {{640, 360}, inf, false, {640, 360}, {1999, 2}},
        {{640, 360}, 1000.0, false, {640, 360}, {1999, 2}},
        {{640, 360}, 1e-6, false, {640, 360}, {1999, 2}},  // no fraction of 1/100000 left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " @ " << c.fps);
        EXPECT_EQ(c.accepted, timeline->adjustMainTimelinePlayerSize(c.size, c.fps, QColor(255, 0, 0)));
        EXPECT_EQ(c.resolution, Resolution());
        EXPECT_EQ(c.rate, Rate());
    }
    EXPECT_EQ(QColor(255, 0, 0), wrapper->projSetting()->backgroundColor());
}

TEST_F(TimelinePlayerSizeTest, OneUndoPutsBackSizeRateAndColour) {
    FW_GL_CONTEXT_OR_SKIP();
    OpenDemoWithMainPlayer();
    TimelineWrapper* timeline = wrapper->timeline();
    const QSize size = Resolution();
    const VideoFPS rate = Rate();
    const QColor colour = wrapper->projSetting()->backgroundColor();
    ASSERT_TRUE(timeline->adjustMainTimelinePlayerSize(QSizeF(720, 1280), 50.0, QColor(0, 0, 255)));
    // Fatal on failure, because the undo checks below would prove nothing if the size had never
    // changed.
    ASSERT_EQ(QSize(720, 1280), Resolution());
    EXPECT_TRUE(wrapper->needSaveProject());
    // One undo has to restore all three values; separate steps would leave some of them changed.
    timeline->undo();
    EXPECT_EQ(size, Resolution());
    EXPECT_EQ(rate, Rate());
    EXPECT_EQ(colour, wrapper->projSetting()->backgroundColor());
}

// Players and exports made over the bridge's objects take the application's settings and the
// project's colour and rate.
TEST_F(TimelinePlayerSizeTest, BridgeObjectsGivePlayersAndExportsTheirSettings) {
    FW_GL_CONTEXT_OR_SKIP();
    OpenDemoWithMainPlayer();
    EXPECT_TRUE(player->isTimelinePlayer());
    AppConfWrapper* settings = wrapper->appSetting();
    ASSERT_NE(settings, nullptr);
    // The sync source is stored as a number and mapped to a type: 0 and 1 stay as they are, while
    // 7 gives 2.
    const struct {
        bool hardware;
        double sync;
        int syncType;
    } cases[] = {{true, 0, 0}, {false, 1, 1}, {true, 7, 2}};
    for (const auto& c : cases) {
        settings->setConfigureValue(c.hardware, QStringLiteral("EnableVideoDecodeAcceleration"));
        settings->setConfigureValue(c.sync, QStringLiteral("VideoEditorSyncSource"));
        // Taken anew in each round after both settings are written, so it must reflect the current
        // values.
        const PlayerEngineContext context = MediaPlayerWrapper::contextOf(wrapper.get(), wrapper->c_app());
        EXPECT_EQ(context.app, wrapper->c_app());
        EXPECT_EQ(context.hardwareDecoding, c.hardware);
        EXPECT_EQ(context.syncType, c.syncType) << c.sync;
    }
    // With neither wrapper nor application there are no settings to read, and hardware decoding is
    // off.
    EXPECT_FALSE(MediaPlayerWrapper::contextOf(nullptr, nullptr).hardwareDecoding);

    ASSERT_TRUE(wrapper->timeline()->adjustMainTimelinePlayerSize(QSizeF(640, 360), 29.97, QColor(0, 128, 255)));
    // The export source must carry the values just set, with 29.97 as the exact fraction 2997/100.
    const MediaEncoderSource source = EncoderSourceOf(*wrapper->timeline());
    EXPECT_EQ(source.timeline, static_cast<GraphicItem*>(wrapper->c_app()->GetMainTimeline()));
    EXPECT_EQ(source.background, QColor(0, 128, 255));
    EXPECT_EQ(source.frameRate, (VideoFPS{2997, 100}));
}

// Needs no GL context, as no player is created, so it also runs where the other tests are skipped.
TEST_F(TimelinePlayerSizeTest, WithoutAMainPlayerNothingIsSet) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}}));
    Idle();
    const QSize size = Resolution();
    wrapper->timeline()->setTimelinePlayer(nullptr);
    // The first test accepts this same size and rate, so the refusal here comes from the missing
    // player.
    EXPECT_FALSE(wrapper->timeline()->adjustMainTimelinePlayerSize(QSizeF(1280, 720), 25.0, Qt::black));
    EXPECT_EQ(size, Resolution());
}

}  // namespace
