// The editor's playback over the real engine and preview player: the play button at and past the
// timeline's end, play while playing, paused time reports, restart from a library item, the
// buttons without streams, the end in full screen, a clip's play indication, the volume and the
// snapshot file; an export's reset of the preview player.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include "EditorCoordinationFixture.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/MainProgressSilder.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorSelection.h"

namespace {

using shelltest::EditorCoordinationFixture;

class EditorPlaybackTest : public EditorCoordinationFixture {
protected:
    bool Ready(double seconds = 2.0) {
        if (!MakeView()) {
            return false;
        }
        block = PutClip(seconds);
        Idle();
        QCoreApplication::processEvents();
        return block != nullptr && Timeline()->duration() > 0.0;
    }
    // The preview drew a frame of the timeline at `ms`.
    bool Drawn(double ms) {
        Playback()->seekToTime(ms);
        return SpinUntil([this] { return !view->currPlayer()->takeScreenshot(QSizeF(-1, -1)).isNull(); }, 15000);
    }
    EditorPlayback* Playback() const { return view->playback(); }
    BlockBase* block = nullptr;
};

TEST_F(EditorPlaybackTest, ThePlayButtonNearAndPastTheEnd) {
    ASSERT_TRUE(Ready());
    const double duration = Timeline()->duration();
    ASSERT_NEAR(duration, 2000.0, 40.0);

    // Within 50 ms of the end: from the play start again.
    view->playHead()->setMarkTime(duration - 30.0);
    view->setPlayStartPos(500.0);
    Playback()->startPlayTimeline();
    EXPECT_EQ(view->macState(), 1);
    EXPECT_EQ(LastSeek(), 500.0);
    // The play-head's time passes through the ruler, which places it on a frame (40 ms at 25 fps).
    EXPECT_NEAR(Timeline()->pointerCurrentTime(), 500.0, 40.0) << "the play-head went to the play start";
    EXPECT_EQ(view->progressSlider()->currValue(), 500.0);

    // Playing: play jumps back to the play start and goes on.
    view->setPlayStartPos(300.0);
    Playback()->startPlayTimeline();
    EXPECT_EQ(view->macState(), 1);
    EXPECT_EQ(LastSeek(), 300.0);
    Playback()->pausePlayback();
    EXPECT_EQ(view->macState(), 2);

    // More than 50 ms past the end: nothing.
    view->playHead()->setMarkTime(duration + 60.0);
    const double seek = LastSeek();
    Playback()->startPlayTimeline();
    EXPECT_EQ(view->macState(), 2);
    EXPECT_EQ(LastSeek(), seek);

    // Before the end: from the play-head, which becomes the play start.
    view->playHead()->setMarkTime(800.0);
    Playback()->startPlayTimeline();
    EXPECT_EQ(view->macState(), 1);
    EXPECT_EQ(view->playStartPos(), 800.0);
    Playback()->pausePlayback();
}

TEST_F(EditorPlaybackTest, PausedTimeReportsShowOnlyAfterARefreshRequest) {
    ASSERT_TRUE(Ready());
    MediaPlayerWrapper* player = view->currPlayer();
    view->setMacState(2);
    view->progressSlider()->setTag(0);
    const std::string before = SeekTimeText();
    Playback()->onTimeChanged3(player, 800.0, 2000.0);
    EXPECT_EQ(SeekTimeText(), before);
    view->progressSlider()->setTag(EditorPlayHead::kFrameStepSliderTag);
    Playback()->onTimeChanged3(player, 800.0, 2000.0);
    EXPECT_EQ(SeekTimeText(), "00:00:00.20");
    EXPECT_EQ(view->progressSlider()->currValue(), 800.0);
    EXPECT_EQ(view->progressSlider()->tag(), 0) << "one refresh only";
    Playback()->onTimeChanged3(player, 1200.0, 2000.0);
    EXPECT_EQ(SeekTimeText(), "00:00:00.20");
    // While playing every report shows, and the play-head follows on the timeline.
    view->setMacState(1);
    Playback()->onTimeChanged3(player, 1200.0, 2000.0);
    EXPECT_EQ(SeekTimeText(), "00:00:01.05");
    EXPECT_EQ(Timeline()->pointerCurrentTime(), 1200.0);
    // A report of another player is not ours.
    Playback()->onTimeChanged3(nullptr, 400.0, 2000.0);
    EXPECT_EQ(SeekTimeText(), "00:00:01.05");
    view->setMacState(2);
}

TEST_F(EditorPlaybackTest, RestartWhileALibraryItemPlaysReturnsToTheTimeline) {
    ASSERT_TRUE(Ready());
    const std::shared_ptr<ILibraryNode> node =
        wrapper->searchMediaNode(QString::fromStdString(scratch / "clip1.mp4"));
    ASSERT_NE(node, nullptr);
    view->selection()->onUserClickResourceObject(node.get());
    Playback()->startPlaySelection();
    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_TRUE(player->isResourcePlayer());
    ASSERT_EQ(view->macState(), 1);

    view->setPlayStartPos(0);
    Playback()->restartPlayback();
    EXPECT_TRUE(player->isTimelinePlayer());
    EXPECT_EQ(view->macState(), 2) << "paused until the delayed start";
    EXPECT_EQ(LastSeek(), 0.0);
    EXPECT_EQ(timers.pending(), std::vector<int>{EditorPlayback::kSwitchPlayDelayMs});
    timers.runAll();
    EXPECT_EQ(view->macState(), 1);
    Playback()->pausePlayback();

    // In timeline mode restart seeks 0 and plays at once.
    view->playHead()->setMarkTime(900.0);
    Playback()->restartPlayback();
    EXPECT_EQ(LastSeek(), 0.0);
    EXPECT_EQ(view->macState(), 1);
    EXPECT_TRUE(timers.tasks.empty());
    Playback()->pausePlayback();
}

TEST_F(EditorPlaybackTest, WithoutStreamsExportAndPlayAreOffButPauseStaysWhilePlaying) {
    ASSERT_TRUE(Ready());
    MediaPlayerWrapper* player = view->currPlayer();
    QAbstractButton* exportButton = view->toolbar()->button(QStringLiteral("exportButton"));
    QAbstractButton* speech = view->toolbar()->button(QStringLiteral("opExportAudioButton"));
    struct Case {
        bool video, audio;
        int state;
        bool play, exportAudio, pause;
    };
    const Case cases[] = {
        {false, false, 1, false, false, true},  // still playing: pause stays
        {false, false, 2, false, false, false},
        {false, true, 2, true, true, true},
        {true, false, 2, true, false, true},
    };
    for (const Case& c : cases) {
        player->setHaveVideo(c.video);
        player->setHaveAudio(c.audio);
        view->setMacState(c.state);
        Playback()->onExportAvalibleChanged(player);
        for (QWidget* button : std::initializer_list<QWidget*>{exportButton, view->opStartPlayButton(),
                                                               view->opRestartButton(), view->opNextFrameButton(),
                                                               view->opPreFrameButton()}) {
            EXPECT_EQ(button->isEnabled(), c.play) << button->objectName().toStdString();
        }
        EXPECT_EQ(speech->isEnabled(), c.exportAudio);
        EXPECT_EQ(view->opPauseButton()->isEnabled(), c.pause);
    }
    view->setMacState(2);
}

TEST_F(EditorPlaybackTest, TheEndLeavesFullScreenAndSeeksToTheSlider) {
    ASSERT_TRUE(Ready());
    MediaPlayerWrapper* player = view->currPlayer();
    MainPlayerViewContianer* preview = view->previewContainer();
    preview->enterFullScreen();
    QCoreApplication::processEvents();
    ASSERT_TRUE(preview->isFullScreen());
    preview->setFullScreenState(true);
    ASSERT_TRUE(preview->isFullScreenPlayed());
    view->progressSlider()->setCurrValue(1500.0);
    Playback()->onStateChanged(player, 0);
    EXPECT_EQ(view->macState(), 1);
    Playback()->onStateChanged(player, 2);
    EXPECT_EQ(view->macState(), 3);
    EXPECT_FALSE(preview->isFullScreen());
    EXPECT_EQ(timers.pending(), std::vector<int>{0}) << "the seek waits for the next pass of the event loop";
    timers.runAll();
    EXPECT_EQ(LastSeek(), 1500.0) << "the timeline player goes to the slider's time";
    // Told after the current event, the seek bar is under the preview again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->progressSliderArea()->isVisible());
    EXPECT_EQ(view->progressSliderArea()->parentWidget(), preview->parentWidget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->parentWidget() != nullptr && !preview->isWindow(); }, 2000));
    // A pause report while not playing changes nothing.
    Playback()->onStateChanged(player, 1);
    EXPECT_EQ(view->macState(), 3);
}

TEST_F(EditorPlaybackTest, AClipPlayingAloneShowsItsProgress) {
    ASSERT_TRUE(Ready());
    TimelineClipData* clip = ClipOf(block);
    ASSERT_NE(clip, nullptr);
    view->setUserSelectedObject(clip);
    Playback()->startPlaySelection();
    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_TRUE(player->isClipPlayer());
    Playback()->onStateChanged(player, 0);
    EXPECT_EQ(clip->playState(), 1u);
    EXPECT_EQ(clip->playProgress(), 0.0);
    Playback()->onTimeChanged3(player, 500.0, 2000.0);
    EXPECT_DOUBLE_EQ(clip->playProgress(), 0.25);
    Playback()->onTimeChanged3(player, 500.0, 0.0);
    EXPECT_EQ(clip->playProgress(), 0.0) << "no division by a total of 0";
    Playback()->onTimeChanged3(player, 1000.0, 2000.0);
    // Back to the timeline: the indication ends.
    Playback()->startPlayTimelineHelper(0.0, false);
    EXPECT_EQ(clip->playState(), 0u);
    EXPECT_EQ(clip->playProgress(), 0.0);
    EXPECT_TRUE(player->isTimelinePlayer());
    timers.runAll();
    Playback()->pausePlayback();
}

TEST_F(EditorPlaybackTest, TheVolumeSliderSetsThePlayerAndMarksTheProject) {
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(wrapper->saveProject(true));
    Idle();
    ASSERT_FALSE(wrapper->needSaveProject());
    Playback()->playerVolumeChanged(40.0);
    EXPECT_NEAR(view->currPlayer()->volume(), 40.0, 0.5);
    EXPECT_TRUE(wrapper->needSaveProject());
}

TEST_F(EditorPlaybackTest, SnapshotsGetTheirOwnNamesAndAFailureIsShown) {
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(Drawn(1000.0));
    QString folder = QString::fromStdString(scratch / "shots/deeper");
    Playback()->snapshotFolder = [&folder] { return folder; };
    Playback()->clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(13, 5, 9)); };
    const QString first = Playback()->playerSnapshotClicked();
    ASSERT_FALSE(first.isEmpty()) << "the missing folder is made";
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("2026-12-17 13:05:09.png"));
    const QString second = Playback()->playerSnapshotClicked();
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("2026-12-17 13:05:09 2.png"));
    QImage image;
    ASSERT_TRUE(image.load(second));
    EXPECT_GT(image.width(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(modals.names.empty());

    // A folder below a plain file: an alert with the reason, nothing revealed.
    QFile plain(QString::fromStdString(scratch / "plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    folder = QString::fromStdString(scratch / "plain/shots");
    opener.revealed.clear();
    EXPECT_TRUE(Playback()->playerSnapshotClicked().isEmpty());
    ASSERT_EQ(modals.names, std::vector<std::string>{"EditorAlert"});
    EXPECT_EQ(modals.messages.back(), "The snapshot could not be saved.");
    EXPECT_TRUE(opener.revealed.isEmpty());
}

TEST_F(EditorPlaybackTest, ASuccessfulSnapshotIsRevealedWhenTheSettingAsks) {
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(Drawn(500.0));
    wrapper->appSetting()->setConfigureValue(true, QStringLiteral("GeneralOpenOutputFolder"));
    Playback()->snapshotFolder = [this] { return QString::fromStdString(scratch / "shots"); };
    const QString path = Playback()->playerSnapshotClicked();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(opener.revealed, QStringList{path});
    wrapper->appSetting()->setConfigureValue(false, QStringLiteral("GeneralOpenOutputFolder"));
    opener.revealed.clear();
    EXPECT_FALSE(Playback()->playerSnapshotClicked().isEmpty());
    EXPECT_TRUE(opener.revealed.isEmpty());
}

}  // namespace

namespace {

// An export takes the preview's timeline while it runs (the player is reset and reports its end):
// the toolbar keeps the timeline's duration meanwhile, and nothing seeks the emptied player. Once
// the timeline is back, the end report seeks to the slider again.
TEST_F(EditorPlaybackTest, AnExportsResetLeavesTheDurationAndTheSliderAlone) {
    ASSERT_TRUE(Ready());
    MediaPlayerWrapper* player = view->currPlayer();
    view->playHead()->lazySeekOperation(0.0, Timeline()->duration());
    const QString shown = view->timelineDurationLabel()->text();
    ASSERT_FALSE(shown.endsWith(QStringLiteral("00:00:00.00"))) << shown.toStdString();
    view->progressSlider()->setCurrValue(500.0);
    const double seekBefore = LastSeek();

    player->resetOnly();  // as the export's start does
    ASSERT_LE(player->getTotalTime3(), 0.0) << "the reset player holds no timeline";
    Playback()->onStateChanged(player, 2);
    timers.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->timelineDurationLabel()->text(), shown);
    EXPECT_EQ(LastSeek(), seekBefore) << "the emptied player is not sought";

    player->setTimelineMedia(static_cast<GraphicItem*>(Timeline()->c_timeline()), nullptr);  // the export ended
    Playback()->onStateChanged(player, 2);
    timers.runAll();
    EXPECT_EQ(LastSeek(), 500.0);
    EXPECT_EQ(view->timelineDurationLabel()->text(), shown);
}

}  // namespace
