// The audio export window: its track rows over the timeline's real track wrappers and over a
// scripted track list, ticking, the selection length, name checks, progress, and a real MP3 export
// of two ticked tracks read back with ffprobe.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ExportWindowFixture.h"
#include "base/TimeText.h"
#include "library/AudioExportWndController.h"
#include "library/ExportControls.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;

namespace {

// A track of the test's own making.
struct ScriptedTrack : AudioExportTrack {
    ScriptedTrack(int type, QString name, double ms) : kind(type), title(std::move(name)), length(ms) {}
    int type() const override { return kind; }
    QString name() const override { return title; }
    bool visibled() const override { return visible; }
    bool mute() const override { return muted; }
    // The row shows this number as the track's volume: 80 reads "Volume: 80%".
    int opacity() const override { return volume; }
    double duration() const override { return length; }
    bool isExportAudio() const override { return flag; }
    void setExportAudio(bool on) override {
        flag = on;
        ++sets;
    }
    int kind;
    QString title;
    double length;
    bool visible = true;
    bool muted = false;
    int volume = 100;
    // The window writes this through setExportAudio(). The tests also set it directly before
    // opening the window, to start with a track already chosen for export.
    bool flag = false;
    int sets = 0;
};

class AudioExportWindowTest : public ExportWindowFixture {
protected:
    void TearDown() override {
        // The window is built on the fixture's timeline(), so it has to go before the base class
        // takes its own state down.
        window.reset();
        ExportWindowFixture::TearDown();
    }
    // Loads the window without showing it, so a test can work the controls with no modal loop. The
    // reference holds until the next Open() or TearDown(). A source that captures a test's locals
    // by reference is good only while that test's body runs.
    ExportAudioWndController& Open(ExportAudioWndController::TrackSource source) {
        window = std::make_unique<ExportAudioWndController>(timeline(), std::move(source));
        window->loadWindow();
        return *window;
    }
    ExportAudioWndController& OpenOverTimeline() {
        return Open([this] { return AudioExportTracksOf<TimelineTrackWrapper>(*timeline()); });
    }
    // Plays the engine's part: the report is made on a thread other than the window's. The join
    // comes first, so whatever the report queued for the main thread is already waiting when
    // processEvents() runs, and the caller can check the window right after.
    void Feed(std::function<void(void*)> report) {
        void* user = window->encoder();
        std::thread([report, user] { report(user); }).join();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<ExportAudioWndController> window;
};

TEST_F(AudioExportWindowTest, RowsOfferTheirBoxByVisibilityAndMuteAndTickingSetsTheFlag) {
    StartProject();
    auto video = std::make_shared<ScriptedTrack>(1, QStringLiteral("Main"), 2000.0);
    auto music = std::make_shared<ScriptedTrack>(2, QStringLiteral("Music"), 3500.0);
    auto muted = std::make_shared<ScriptedTrack>(2, QStringLiteral("Muted"), 9000.0);
    auto hidden = std::make_shared<ScriptedTrack>(1, QStringLiteral("Hidden"), 9000.0);
    muted->muted = true;
    // The two boxless tracks are flagged and, at 9000 ms, longer than the others. If either were
    // counted, Start would be on and the length would read nine seconds instead of zero.
    muted->flag = true;
    hidden->visible = false;
    hidden->flag = true;
    music->volume = 80;
    // The list holds the same objects as the test's own pointers, so a tick in the window can be
    // read back from music->flag and video->flag.
    Open([&] { return std::vector<std::shared_ptr<AudioExportTrack>>{video, music, muted, hidden}; });
    ASSERT_EQ(window->trackTableView()->rowCount(), 4);
    EXPECT_EQ(window->trackTableView()->rowHeight(0), 50);
    EXPECT_FALSE(window->cellAt(0)->checkButton->isHidden());
    EXPECT_FALSE(window->cellAt(1)->checkButton->isHidden());
    EXPECT_TRUE(window->cellAt(2)->checkButton->isHidden()) << "a muted track offers no box";
    EXPECT_TRUE(window->cellAt(3)->checkButton->isHidden()) << "a hidden video track offers no box";
    EXPECT_EQ(window->cellAt(1)->textField->text(), "Music");
    EXPECT_EQ(window->cellAt(1)->volumeLabel->text(), "Volume: 80%");

    // Nothing ticked (the flags of boxless rows do not count): Start off, length zero.
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_EQ(window->durationLabel()->text(), "Audio Time: 00:00:00.000");
    EXPECT_FALSE(window->cellAt(0)->cbackgroundColor.isValid());

    window->cellAt(1)->checkButton->click();
    // No events have run since the click, so the flag must still be off here; SpinUntil() then
    // lets the queued change through.
    EXPECT_FALSE(music->flag) << "the tick is applied from the main queue";
    ASSERT_TRUE(SpinUntil([&] { return music->flag; }, 2000));
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_EQ(window->durationLabel()->text(), "Audio Time: 00:00:03.500");
    EXPECT_EQ(window->cellAt(1)->cbackgroundColor, QColor(0x2B, 0x2B, 0x2B));
    EXPECT_EQ(window->cellAt(1)->textField->palette().color(QPalette::WindowText), QColor(0xCC, 0xCC, 0xCC));
    window->cellAt(0)->checkButton->click();
    ASSERT_TRUE(SpinUntil([&] { return video->flag; }, 2000));
    // The length is that of the longest ticked track, not the sum: 2000 ms beside 3500 ms leaves
    // 3.500, where adding would give 5.500. Unticking the longer one below brings it down to
    // 2.000.
    EXPECT_EQ(window->durationLabel()->text(), "Audio Time: 00:00:03.500");
    window->cellAt(1)->checkButton->click();
    ASSERT_TRUE(SpinUntil([&] { return !music->flag; }, 2000));
    EXPECT_EQ(window->durationLabel()->text(), "Audio Time: 00:00:02.000");
    EXPECT_FALSE(window->cellAt(1)->cbackgroundColor.isValid());
    EXPECT_EQ(window->cellAt(1)->textField->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));

    // Names: 100 characters are taken, 101 refused; the replace question guards an existing file.
    const QString tooLong = "The file name you specified too long, please make file name shorter";
    window->outputFilenameField()->setText(QString(101, QLatin1Char('a')));
    window->startButton()->click();
    EXPECT_EQ(services.messages.back(), tooLong);
    // With this file in place, a name of 100 characters that passes the length check ends at the
    // replace question, which shows it was accepted without starting an export.
    std::ofstream(out + "/" + std::string(100, 'a') + ".mp3") << "x";
    window->outputFilenameField()->setText(QString(100, QLatin1Char('a')));
    // 1001 is the answer No, so the existing file is kept and no export starts.
    services.answers = {1001};
    window->startButton()->click();
    EXPECT_EQ(services.messages.back(),
              "The file name you specified already exists in the output location. Do you want to replace it?");
    window->outputFilenameField()->setText(QStringLiteral("x/y"));
    window->startButton()->click();
    EXPECT_EQ(services.messages.back(), "The file name is not valid.");
    // Three clicks on Start, and each was turned back before the encoder left Ready.
    EXPECT_EQ(window->encoder()->status(), MediaEncoderWrapper::Ready);
}

TEST_F(AudioExportWindowTest, ProgressNeverShowsAHundredWhileRunning) {
    StartProject();
    auto music = std::make_shared<ScriptedTrack>(2, QStringLiteral("Music"), 1000.0);
    music->flag = true;
    Open([&] { return std::vector<std::shared_ptr<AudioExportTrack>>{music}; });
    // The start is reported straight to the encoder's callback, so no real export runs and each
    // later step comes only from what the test feeds.
    Feed([](void* user) { MediaEncoderWrapper::EngineStart(user); });
    EXPECT_EQ(window->startButton()->text(), "Stop");
    // The bar shows whole percents and stops at 99: 0.424 gives 42, and even a fraction of 1.0
    // gives 99, since only the finish report ends the export.
    for (const auto& [fraction, shown] : std::vector<std::pair<double, double>>{{0.0, 0}, {0.424, 42}, {0.999, 99}, {1.0, 99}}) {
        Feed([f = fraction](void* user) { MediaEncoderWrapper::EngineProgress(user, f, 0.0, 0.0); });
        EXPECT_DOUBLE_EQ(window->progressBar()->currValue(), shown) << fraction;
    }
    // Stopped with the button: a finish with messages is no error and records nothing.
    services.answers = {1000};
    window->startButton()->click();
    // The reason is already set before the finish arrives, which is how a finish with messages can
    // be told from a failed export.
    EXPECT_EQ(window->stopReason(), ExportAudioWndController::kStoppedByButton);
    Feed([](void* user) { MediaEncoderWrapper::EngineFinish(user, false, "stopped", false, "stopped"); });
    EXPECT_DOUBLE_EQ(window->progressBar()->currValue(), 0.0);
    EXPECT_EQ(window->startButton()->text(), "Start");
    // The one message is the stop question; an error alert would make it two.
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
}

TEST_F(AudioExportWindowTest, AFinishDuringTheStopQuestionRecordsTheFileAndClosingStopsWithoutOne) {
    StartProject();
    auto music = std::make_shared<ScriptedTrack>(2, QStringLiteral("Music"), 1000.0);
    music->flag = true;
    Open([&] { return std::vector<std::shared_ptr<AudioExportTrack>>{music}; });
    // Start is not clicked in this test, so the folder and name are set by hand. The recorded path
    // is built from them: out, then "Proj", then ".mp3".
    window->encoder()->getProfile()->setOutputDir(QString::fromStdString(out));
    window->encoder()->getProfile()->setOutputName(QStringLiteral("Proj"));
    Feed([](void* user) { MediaEncoderWrapper::EngineStart(user); });
    // The engine ends while the user is asked whether to stop: the question is answered No, the
    // file is recorded and the window stays.
    int answered = 0;
    // The hook runs while the question is open and its return value serves as the answer. Nobody
    // presses a button: the finish fed here must close the alert by itself, seen as its code
    // turning from 0 to 1001.
    services.hooks.push_back([&](CNAlert& alert) {
        EXPECT_EQ(window->stopAlert(), &alert);
        Feed([](void* user) { MediaEncoderWrapper::EngineFinish(user, true, "", true, ""); });
        EXPECT_TRUE(SpinUntil([&] { return alert.code() != 0; }, 5000));
        answered = alert.code();
        return alert.code();
    });
    window->startButton()->click();
    EXPECT_EQ(answered, 1001);
    ASSERT_TRUE(SpinUntil([&] { return !window->outputFileURLs().isEmpty(); }, 2000));
    EXPECT_EQ(window->outputFileURLs(), QStringList{QString::fromStdString(out + "/Proj.mp3")});
    EXPECT_EQ(window->stopReason(), ExportAudioWndController::kNone);
    EXPECT_EQ(window->result(), 0);

    // Closing during an export asks, stops, and the window goes at the finish without a new file.
    Feed([](void* user) { MediaEncoderWrapper::EngineStart(user); });
    services.answers = {1000};
    window->reject();
    EXPECT_EQ(window->stopReason(), ExportAudioWndController::kStoppedByClosing);
    EXPECT_FALSE(window->startButton()->isEnabled());
    // A second question would raise the message counts checked below from two to three.
    window->reject();  // asks nothing while the stop is under way
    Feed([](void* user) { MediaEncoderWrapper::EngineFinish(user, false, "Stopped", false, ""); });
    EXPECT_EQ(window->result(), static_cast<int>(QDialog::Rejected));
    // The single entry is the one recorded by the first export; the stopped one adds nothing.
    EXPECT_EQ(window->outputFileURLs().size(), 1);
    EXPECT_EQ(std::count(services.messages.begin(), services.messages.end(),
                         QString("Are you sure you want to stop the exporting progress?")),
              2);
    EXPECT_EQ(services.messages.size(), 2u) << "no error alert";
}

TEST_F(AudioExportWindowTest, TwoTickedTracksBecomeOneMp3AsLongAsTheLongerTrack) {
    StartProject();
    PutClip(2.0);
    const std::string tone = scratch / "tone.mp3";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=3", "-ac", "2",
                                   tone}));
    ImportAndDrop(tone);
    // With this setting on, the finished file is shown in its folder, which the check on
    // services.reveals relies on.
    conf()->setConfigureValue(1, "GeneralOpenOutputFolder");
    OpenOverTimeline();
    ASSERT_EQ(window->trackList().size(), 2u) << "the main track and the music track";
    EXPECT_EQ(window->trackList()[0]->type(), 1);
    for (int row = 0; row < 2; ++row) {
        ASSERT_FALSE(window->cellAt(row)->checkButton->isHidden());
        // A click toggles, so a box that is already ticked must be left alone.
        if (!window->cellAt(row)->checkButton->isChecked()) {
            window->cellAt(row)->checkButton->click();
        }
    }
    ASSERT_TRUE(SpinUntil([&] { return window->trackList()[0]->isExportAudio() && window->trackList()[1]->isExportAudio(); }, 2000));
    // The flag is the engine track's.
    auto* track = dynamic_cast<AudioExportTrackOf<TimelineTrackWrapper>*>(window->trackList()[1].get());
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->track()->c_track()->HasStatusFlag(TimelineTrackWrapper::kExportAudioBit));
    const double longer = std::max(window->trackList()[0]->duration(), window->trackList()[1]->duration());
    // The tone is the longer, at 3 s against the 2 s clip. MP3 sound comes in frames of 1152
    // samples, about 26 ms at 44100 Hz, so its length need not be exactly 3000 ms.
    EXPECT_NEAR(longer, 3000.0, 50.0);
    EXPECT_EQ(window->durationLabel()->text().toStdString(),
              "Audio Time: " + MsToTimeString(static_cast<int64_t>(longer)));

    // showWindow() does not return until the window closes, so the click is queued first and fires
    // inside its event loop.
    QTimer::singleShot(0, window.get(), [this] { window->startButton()->click(); });
    QPointer<ExportAudioWndController> guard(window.get());
    // Keeps a stuck export from hanging the test run: after 60 seconds the failure is recorded and
    // done() ends the loop.
    QTimer::singleShot(60000, window.get(), [guard] {
        if (guard != nullptr && guard->isVisible()) {
            ADD_FAILURE() << "the window did not close";
            guard->done(0);
        }
    });
    window->showWindow();
    const std::string file = out + "/Proj.mp3";
    ASSERT_EQ(window->outputFileURLs(), QStringList{QString::fromStdString(file)});
    EXPECT_EQ(services.reveals, (std::vector<QStringList>{{QString::fromStdString(file)}}));
    EXPECT_TRUE(services.messages.empty()) << services.informatives.front().toStdString();
    // These options print bare values, one per line, codec first: "mp3", then the duration. The
    // first four characters are thus "mp3" and its line break, and the rest is parsed as seconds.
    const auto probed = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name:format=duration",
                                            "-of", "default=nw=1:nk=1", file});
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->substr(0, 4), "mp3\n") << *probed;
    // About 3 s shows that the tracks were mixed over each other; placed end to end they would
    // last 5 s.
    EXPECT_NEAR(std::stod(probed->substr(4)), 3.0, 0.1) << *probed;
}

}  // namespace
