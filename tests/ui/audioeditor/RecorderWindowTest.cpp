// The recorder window offscreen: device lists (none, a missing file, the default rule, choosing),
// a take from a real fed file through review, play, re-record and save, closing while recording,
// and the failures that end a take (a lost device, a device that cannot be opened).

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "RecorderDoubles.h"
#include "audioeditor/ARAudioRecorderWindowController.h"
#include "controls/ARAudioLevelView.h"
#include "controls/DarkPopups.h"
#include "support/ScopedEnv.h"
#include "support/SpinEventLoop.h"
#include "support/ScratchDir.h"

namespace {

using rectest::SineCapture;

// One call of the window's state block: started is true when a take begins and false when it stops
// or fails, ms is the play position passed with it. The fixture appends these in order, so a
// finished take adds two entries, a start and then a stop.
struct BlockCall {
    bool started;
    double ms;
};

// A window over a recorder of the tests' own input, keeping the alerts and the state block's calls.
struct WindowFixture {
    // The raw capture pointer is taken before ownership moves into a shared_ptr, and release()
    // leaves the object where it is, so the pointer stays good. A shared_ptr also keeps the
    // closure copyable, which a captured unique_ptr would not. The closure and the hooks hold
    // this, so a fixture must stay where it was built.
    explicit WindowFixture(std::vector<AudioInputDevice> devices) {
        auto owned = std::make_unique<SineCapture>(std::move(devices));
        capture = owned.get();
        window = std::make_unique<ARAudioRecorderWindowController>(
            nullptr, [this, owned = std::shared_ptr<SineCapture>(owned.release())]() mutable {
                // The recorder owns the capture from here.
                return std::make_unique<ARAudioRecorder>(
                    std::unique_ptr<AudioCapture>(new ForwardingCapture(owned)), folder.path());
            });
        hook(*window);
    }
    // For a test that builds its own window: window and capture start null, and the test has to
    // call hook() itself once the window exists.
    WindowFixture() = default;

    // Alerts and state calls are stored in the fixture instead of acted on, so tests can count
    // them. The play position of 1000 set here is the value that later shows up as ms in the
    // recorded calls.
    void hook(ARAudioRecorderWindowController& w) {
        w.setAlertPresenter([this](const RecorderError& error) { alerts.push_back(error); });
        w.setStateChange([this](bool started, double ms) { blocks.push_back({started, ms}); });
        w.setPlayPosition(1000);
    }

    // Hands the calls to a capture the fixture can still reach.
    class ForwardingCapture : public AudioCapture {
    public:
        explicit ForwardingCapture(std::shared_ptr<SineCapture> to) : to_(std::move(to)) {}
        // The factory's closure may hold another share of the capture, so destroying this wrapper
        // need not destroy the capture. Closing it here ends the input together with its recorder.
        ~ForwardingCapture() override { to_->close(); }
        std::vector<AudioInputDevice> devices() override { return to_->devices(); }
        // The callbacks go straight through to the shared capture. That is why a test calling
        // capture->fail() reaches the recorder, and why refuseReason comes back through r.
        bool open(const std::string& u, DataCallback d, ErrorCallback e, std::string* r) override {
            return to_->open(u, std::move(d), std::move(e), r);
        }
        void close() override { to_->close(); }
        bool isOpen() const override { return to_->isOpen(); }
        int channels() const override { return to_->channels(); }
        int sampleRate() const override { return to_->sampleRate(); }

    private:
        std::shared_ptr<SineCapture> to_;
    };

    // Declared before window, so it is destroyed after it: the folder outlasts a recorder that is
    // still writing there when the fixture goes.
    QTemporaryDir folder;
    // Not owned, and null after the default constructor. Tests use it to set refusals, trigger
    // failures and read which identifiers were opened.
    SineCapture* capture = nullptr;
    std::unique_ptr<ARAudioRecorderWindowController> window;
    std::vector<RecorderError> alerts;
    std::vector<BlockCall> blocks;
};

// Asks whether the widget would show if its window did. Most tests here never show the window, and
// isVisible() would then be false for every child, whatever the mode.
bool Shown(QWidget* w) {
    return w->isVisibleTo(w->window());
}

// The condition never holds, so this runs for the whole time while events are still handled. A
// plain sleep would hold back the timers and queued reports the tests wait for.
void Wait(int ms) {
    SpinUntil([] { return false; }, ms);
}

TEST(RecorderWindowTest, WithoutAnInputNothingCanRecord) {
    const std::string missing = fwtest::TestTmpDir() + "/no-such-input.wav";
    // Two routes to an empty device list: input switched off by name, and a file input whose file
    // does not exist. Both must leave the window in the same state.
    for (const std::string& value : {std::string("none"), "file:" + missing}) {
        ScopedEnv env("FW_AUDIO_INPUT", value.c_str());
        ARAudioRecorderWindowController window;
        window.windowDidLoad();
        EXPECT_EQ(window.deviceListPopUp()->count(), 0) << value;
        EXPECT_EQ(window.deviceListPopUp()->currentIndex(), -1);
        EXPECT_FALSE(window.recordButton()->isEnabled());
        EXPECT_FALSE(window.deviceListPopUp()->isEnabled());
        EXPECT_TRUE(Shown(window.noDeviceLabel()));
        EXPECT_EQ(window.noDeviceLabel()->text(), QStringLiteral("No audio input device found."));
        EXPECT_EQ(window.durationLabel()->text(), QStringLiteral("00:00:00"));
        // The window's own idle text, distinct from the recorder's SizeText, which gives "0 B" for
        // zero bytes.
        EXPECT_EQ(window.sizeLabel()->text(), QStringLiteral("0.0B"));
        EXPECT_TRUE(Shown(window.recordButton()));
        EXPECT_FALSE(Shown(window.saveRecordButton()));
    }
}

TEST(RecorderWindowTest, DefaultDeviceRuleAndChoosing) {
    // Each device is name, identifier, default flag. The first flagged device decides; if it lacks
    // a name or an identifier, the choice falls back to the head of the list and does not move on
    // to a later default. With A, B (default, no identifier) and C (default), A is chosen, not C.
    struct Case {
        const char* what;
        std::vector<AudioInputDevice> devices;
        const char* selected;
        const char* opened;
    } cases[] = {
        {"the default", {{"A", "a", false}, {"B", "b", true}}, "B", "b"},
        {"the first default", {{"A", "a", true}, {"B", "b", true}}, "A", "a"},
        {"no default", {{"A", "a", false}, {"B", "b", false}}, "A", "a"},
        {"default without identifier", {{"A", "a", false}, {"B", "", true}, {"C", "c", true}}, "A", "a"},
        {"default without name", {{"A", "a", false}, {"", "b", true}}, "A", "a"},
    };
    for (Case& c : cases) {
        WindowFixture f(c.devices);
        f.window->windowDidLoad();
        EXPECT_EQ(f.window->deviceListPopUp()->currentText().toStdString(), c.selected) << c.what;
        // back() on an empty vector is undefined, so a window that opened nothing has to end the
        // test here.
        ASSERT_FALSE(f.capture->opened.empty());
        EXPECT_EQ(f.capture->opened.back(), c.opened) << c.what;
        EXPECT_FALSE(Shown(f.window->noDeviceLabel()));
    }
    WindowFixture f({{"A", "a", true}, {"B", "b", false}});
    f.window->windowDidLoad();
    LPPUButton* list = f.window->deviceListPopUp();
    list->setCurrentIndex(1);
    f.window->changeDevice();
    EXPECT_EQ(f.capture->opened.back(), "b");
    EXPECT_EQ(f.window->audioRecorder()->currentDeviceId(), QStringLiteral("b"));
    // A title with no device behind it. The number of opens is compared rather than the last
    // identifier, because reopening "b" would leave that identifier unchanged.
    list->addItem(QStringLiteral("Unknown"));
    list->setCurrentIndex(2);
    const size_t opens = f.capture->opened.size();
    f.window->changeDevice();
    EXPECT_EQ(f.capture->opened.size(), opens) << "an unknown title changes nothing";
    // The list is disabled while recording and enabled again after.
    f.window->recordButton()->click();
    EXPECT_FALSE(list->isEnabled());
    f.window->recordButton()->click();
    EXPECT_TRUE(list->isEnabled());
}

TEST(RecorderWindowTest, RecordReviewPlayReRecordAndSave) {
    fwtest::TempFolder media;
    const std::string tone = media.File("tone.wav");
    ASSERT_TRUE(rectest::MakeStepTone(tone, 2.0, 0.0, 0.5));
    const std::string input = "file:" + tone;
    ScopedEnv env("FW_AUDIO_INPUT", input.c_str());
    WindowFixture f;
    QTemporaryDir folder;
    // The null capture makes the recorder take its input from FW_AUDIO_INPUT, so the variable has
    // to be set before the window loads.
    f.window = std::make_unique<ARAudioRecorderWindowController>(
        nullptr, [&folder] { return std::make_unique<ARAudioRecorder>(nullptr, folder.path()); });
    f.hook(*f.window);
    ARAudioRecorderWindowController& w = *f.window;
    w.windowDidLoad();
    ASSERT_EQ(w.deviceListPopUp()->count(), 1);
    EXPECT_EQ(w.deviceListPopUp()->currentText(), QStringLiteral("File input (tone.wav)"));
    // The meter's opacity tells the modes apart: 0.3 when idle or after playback, 1.0 while
    // recording.
    EXPECT_NEAR(w.audioLevelView()->forgroundColor().alphaF(), 0.3, 0.01);
    // The live level shows before recording.
    ASSERT_TRUE(SpinUntil([&] { return w.audioLevelView()->lastLevel() > 0.5; }, 3000));

    w.recordButton()->click();
    ASSERT_TRUE(w.audioRecorder()->isRecording());
    // Checked right after the click without running events, so the state block has to be called
    // within the click itself.
    ASSERT_EQ(f.blocks.size(), 1u);
    EXPECT_TRUE(f.blocks[0].started);
    EXPECT_EQ(f.blocks[0].ms, 1000);
    EXPECT_NEAR(w.audioLevelView()->forgroundColor().alphaF(), 1.0, 0.01);
    EXPECT_EQ(w.recordButton()->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(SpinUntil([&] { return w.durationLabel()->text() == QStringLiteral("00:00:01"); }, 3000));
    const QString firstSize = w.sizeLabel()->text();
    // Longer than the recorder's 500 ms tick, so at least one more size report is due before the
    // labels are compared.
    Wait(600);
    EXPECT_NE(w.sizeLabel()->text(), firstSize) << "the size grows";
    EXPECT_NE(w.sizeLabel()->text(), QStringLiteral("0.0B"));
    w.recordButton()->click();
    ASSERT_EQ(f.blocks.size(), 2u);
    EXPECT_FALSE(f.blocks[1].started);
    EXPECT_EQ(f.blocks[1].ms, 1000);
    EXPECT_EQ(w.recordButton()->text(), QStringLiteral("Record"));
    // The take's end report arrives through the event loop, not within the click, so the review
    // mode has to be waited for.
    ASSERT_TRUE(SpinUntil([&] { return w.displayPlayingInterface(); }, 3000));
    const QString first = w.recorderExportedPath();
    EXPECT_EQ(w.fileNameLabel()->text(), QFileInfo(first).fileName());
    EXPECT_TRUE(w.fileNameLabel()->text().startsWith(QStringLiteral("REC-")));
    // review says whether a widget belongs to the review mode. The loop checks both directions, so
    // a recording widget left visible fails just as a missing review widget does. The device list,
    // size and meter are marked true because they stay on in review.
    struct Visibility {
        QWidget* widget;
        bool review;
    } table[] = {{w.microphoneIconView(), false}, {w.durationLabel(), false},   {w.recordButton(), false},
                 {w.audioIconView(), true},       {w.fileNameLabel(), true},    {w.playbackButton(), true},
                 {w.reRecordButton(), true},      {w.saveRecordButton(), true}, {w.deviceListPopUp(), true},
                 {w.sizeLabel(), true},           {w.audioLevelView(), true}};
    for (const Visibility& v : table) {
        EXPECT_EQ(Shown(v.widget), v.review) << v.widget->objectName().toStdString();
    }
    // Playback drives the same meter next. A live report arriving then could overwrite the level 0
    // expected at its end.
    EXPECT_EQ(w.audioRecorder()->delegate(), nullptr) << "live levels stop after a take";

    // Play: the meter follows the take, and at its end the button goes off and the level to 0.
    w.playbackButton()->click();
    EXPECT_TRUE(w.audioPlayer()->isPlaying());
    // The tone's amplitude of 0.5 has an RMS of 0.354, about -9 dB, which the meter shows as (60 -
    // 9) / 60 = 0.85, just above this threshold.
    ASSERT_TRUE(SpinUntil([&] { return w.audioLevelView()->lastLevel() > 0.8; }, 2000));
    ASSERT_TRUE(SpinUntil([&] { return !w.playbackButton()->isChecked(); }, 5000));
    EXPECT_EQ(w.audioLevelView()->lastLevel(), 0.0);
    EXPECT_NEAR(w.audioLevelView()->forgroundColor().alphaF(), 0.3, 0.01);

    // Re-record, record again, save: the second take is kept, the first stays.
    w.reRecordButton()->click();
    EXPECT_FALSE(w.displayPlayingInterface());
    EXPECT_EQ(w.durationLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(w.sizeLabel()->text(), QStringLiteral("0.0B"));
    Wait(1100);  // a second later: a name of its own
    w.recordButton()->click();
    Wait(500);
    w.recordButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return w.displayPlayingInterface(); }, 3000));
    const QString second = w.recorderExportedPath();
    EXPECT_NE(second, first);
    w.saveRecordButton()->click();
    EXPECT_EQ(w.finalSavePath(), second);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.audioRecorder(), nullptr) << "closing releases the recorder";
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    // Two takes with a start and a stop each; playing, re-recording and saving add no calls.
    EXPECT_EQ(f.blocks.size(), 4u);
}

TEST(RecorderWindowTest, ClosingWhileRecordingIsRefused) {
    WindowFixture f(rectest::OneDevice());
    ARAudioRecorderWindowController& w = *f.window;
    w.windowDidLoad();
    w.show();
    w.recordButton()->click();
    ASSERT_TRUE(w.audioRecorder()->isRecording());
    w.reject();  // Escape
    w.close();   // the close button
    // Escape and the close button take different routes into the window, and each must be refused
    // with an alert of its own.
    ASSERT_EQ(f.alerts.size(), 2u);
    EXPECT_EQ(f.alerts[0].description, QStringLiteral("Window close failed."));
    EXPECT_EQ(f.alerts[0].failureReason,
              QStringLiteral("Recording window cannot be closed while recording."));
    // Closing releases the recorder, so a close that went through would leave null here and the
    // next line would dereference it.
    ASSERT_NE(w.audioRecorder(), nullptr);
    EXPECT_TRUE(w.audioRecorder()->isRecording());
    EXPECT_TRUE(w.isVisible());
    // Gives the take enough sound that playback is still running when the window is closed below.
    Wait(300);
    w.recordButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return w.displayPlayingInterface(); }, 3000));
    // In review, closing is allowed; playback stops and nothing is kept.
    w.playbackButton()->click();
    ASSERT_TRUE(w.audioPlayer()->isPlaying());
    w.reject();
    EXPECT_EQ(w.audioPlayer(), nullptr);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.finalSavePath().isEmpty());
    // Still the two alerts from the refused attempts: closing in review raises none.
    EXPECT_EQ(f.alerts.size(), 2u);
}

TEST(RecorderWindowTest, FailuresAlertAndStopTheTimeline) {
    {
        // A device lost during a take.
        WindowFixture f(rectest::OneDevice());
        ARAudioRecorderWindowController& w = *f.window;
        w.windowDidLoad();
        w.recordButton()->click();
        ASSERT_EQ(f.blocks.size(), 1u);
        Wait(200);
        f.capture->fail("the device was unplugged");
        ASSERT_TRUE(SpinUntil([&] { return !f.alerts.empty(); }, 3000));
        EXPECT_EQ(f.alerts[0].failureReason, QStringLiteral("the device was unplugged"));
        // A take ended by a failure does not lead to review; the window goes back to being ready
        // to record.
        EXPECT_FALSE(w.displayPlayingInterface());
        EXPECT_FALSE(w.recordButton()->isChecked());
        EXPECT_TRUE(w.deviceListPopUp()->isEnabled());
        EXPECT_NEAR(w.audioLevelView()->forgroundColor().alphaF(), 0.3, 0.01);
        ASSERT_EQ(f.blocks.size(), 2u);
        EXPECT_FALSE(f.blocks[1].started) << "the timeline stops too";
        // Recording works again after the failure.
        w.recordButton()->click();
        EXPECT_TRUE(w.audioRecorder()->isRecording());
        w.recordButton()->click();
        ASSERT_TRUE(SpinUntil([&] { return w.displayPlayingInterface(); }, 3000));
        // Two calls from the failed take and two from the one after it.
        EXPECT_EQ(f.blocks.size(), 4u);
    }
    {
        // A device that cannot be opened: Record shows the reason and records nothing.
        WindowFixture f(rectest::OneDevice());
        // Set before loading, because windowDidLoad() already opens the chosen device. The single
        // alert expected below covers both steps: the failed open at load stays silent and the
        // click reports it.
        f.capture->refuseReason = "Device or resource busy";
        ARAudioRecorderWindowController& w = *f.window;
        w.windowDidLoad();
        w.recordButton()->click();
        ASSERT_EQ(f.alerts.size(), 1u);
        EXPECT_EQ(f.alerts[0].failureReason, QStringLiteral("Device or resource busy"));
        EXPECT_FALSE(w.recordButton()->isChecked());
        EXPECT_FALSE(w.audioRecorder()->isRecording());
        // The state block is not called for a take that did not begin, so the timeline does not
        // start.
        EXPECT_TRUE(f.blocks.empty());
    }
}

}  // namespace

namespace {

// The program's path: showWindow runs the window's own modal loop; Escape is refused while
// recording and closes it afterwards.
TEST(RecorderWindowTest, ShowWindowRunsUntilEscapeOutsideARecording) {
    WindowFixture f(rectest::OneDevice());
    ARAudioRecorderWindowController& w = *f.window;
    // showWindow() blocks until the window closes, so what holds in the middle of the run is noted
    // in these flags and checked after it returns.
    bool refusedWhileRecording = false;
    bool stillOpenAfterRefusal = false;
    bool forced = false;
    // Scheduled before showWindow(), since nothing after that call runs while the window is open.
    // Having the window as context drops a pending shot if the window is destroyed first.
    QTimer::singleShot(100, &w, [&] {
        QTest::mouseClick(w.recordButton(), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
        refusedWhileRecording = f.alerts.size() == 1 && w.audioRecorder()->isRecording();
        stillOpenAfterRefusal = w.isVisible();
        QTest::mouseClick(w.recordButton(), Qt::LeftButton);
        // Spins events inside the timer's callback, within the modal loop. Without the wait, the
        // Escape that follows could come before the take's end report.
        SpinUntil([&] { return w.displayPlayingInterface(); }, 3000);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // Never hangs: a window still open after 10 s is closed by force and the test fails.
    QTimer::singleShot(10000, &w, [&] {
        if (w.isVisible()) {
            forced = true;
            // Calls done() directly because reject() is refused during a recording and would leave
            // the loop running.
            w.done(QDialog::Rejected);
        }
    });
    w.showWindow();
    EXPECT_FALSE(forced);
    EXPECT_TRUE(refusedWhileRecording);
    EXPECT_TRUE(stillOpenAfterRefusal);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(w.finalSavePath().isEmpty());
    EXPECT_EQ(w.audioRecorder(), nullptr) << "closing released the recorder";
    // One take, a start and a stop; the refused Escape in between adds nothing.
    ASSERT_EQ(f.blocks.size(), 2u);
}

}  // namespace
