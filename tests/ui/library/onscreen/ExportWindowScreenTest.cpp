// The export windows as real windows on the private X server over the real bridge and encoder:
// typed names and clicks drive a real export and a stopped one, and screen grabs check the progress
// bar's fill and the audio export window's ticked row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "library/AudioExportWndController.h"
#include "library/ExportControls.h"
#include "library/ExportWndController.h"
#include "support/SpawnCapture.h"
#include "ui/library/ExportWindowFixture.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// Runs real export windows and checks them from inside their own event loop. Each video export
// test prepares a project and a clip, builds the window with Open, then calls RunOnScreen, which
// blocks while the window is up; the typing, clicks and pixel checks happen in a callback queued
// beforehand, with a 10 ms polling timer where the encoder must be followed. Once RunOnScreen
// returns, the test checks what the window and the output folder were left with. The audio window
// is shown without blocking, so its test waits on the screen directly.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExportWindowScreen : public ExportWindowFixture {
protected:
    // The environment is checked before the fixture is built: a failed ASSERT returns from here
    // and googletest skips the test body. TearDown still runs then, with no window to reset.
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ExportWindowFixture::SetUp();
    }
    void TearDown() override {
        // The window was built over the fixture's timeline, so it goes before the fixture is torn
        // down.
        window.reset();
        ExportWindowFixture::TearDown();
    }
    // Builds the window without showing it: 320 by 240 at 25/1 frames a second, with size, rate
    // and type given before loadWindow. The outlets are used after this, from the callback given
    // to RunOnScreen.
    void Open() {
        conf()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));  // no GPU encoder here
        window = std::make_unique<NewExportWndController>(timeline());
        window->setupWithExportSize(QSizeF(320, 240));
        window->setPlayerFPS({25, 1});
        window->setExpType(NewExportWndController::kOrdinary);
        window->loadWindow();
    }
    // Runs the window modally; `first` runs once it is on screen. A guard closes it after `ms`.
    void RunOnScreen(std::function<void()> first, int ms = 90000) {
        QPointer<NewExportWndController> guard(window.get());
        // Queued before showWindow because that call blocks; the zero timer fires once the event
        // loop runs, and then waits for the window to be exposed so that input and grabs meet a
        // window on screen.
        QTimer::singleShot(0, window.get(), [guard, first] {
            if (guard != nullptr && QTest::qWaitForWindowExposed(guard.data())) {
                first();
            } else {
                ADD_FAILURE() << "the window never showed";
            }
        });
        // Keeps a stuck window from hanging the whole run. ADD_FAILURE does not return, so done(0)
        // is still reached and showWindow can come back. The window is the timer's context, so
        // destroying the window cancels a guard still pending.
        QTimer::singleShot(ms, window.get(), [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the window did not close";
                guard->done(0);
            }
        });
        window->showWindow();
    }
    // Handles pending events first so that due repaints are done. Window 0 means the whole screen,
    // so callers index the image with positions from mapToGlobal.
    static QImage Grab() {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    // Compares channel by channel with both limits included: with the default tolerance, a wanted
    // red of 0x16 (22) accepts 16 to 28.
    static bool Near(QRgb p, int r, int g, int b, int tolerance = 6) {
        return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
               std::abs(qBlue(p) - b) <= tolerance;
    }

    std::unique_ptr<NewExportWndController> window;
};

TEST_F(ExportWindowScreen, ExportWindowRun) {
    StartProject();
    PutClip(2.0);
    Open();
    std::vector<double> bar;
    RunOnScreen([this, &bar] {
        const auto& ui = window->outlets();
        // Selecting everything makes the typed name replace what the field holds instead of adding
        // to it.
        ui.outputFilenameField->selectAll();
        QTest::keyClicks(ui.outputFilenameField, QStringLiteral("Run"));
        QTest::mouseClick(ui.startButton, Qt::LeftButton);
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, window.get(), [this, &bar] {
            // There may be no encoder yet at the first ticks. Values are taken during encoding
            // alone, so the bar's state before and after the export does not enter the comparison
            // below.
            if (window->encoder() != nullptr && window->encoder()->status() == MediaEncoderWrapper::Encoding) {
                bar.push_back(window->outlets().progressBar->currValue());
            }
        });
        poll->start(10);
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->endReason(), NewExportWndController::kStarted);
    ASSERT_FALSE(bar.empty());
    // Equal neighbours pass: two polls 10 ms apart can read the same value.
    for (size_t i = 1; i < bar.size(); ++i) {
        ASSERT_GE(bar[i], bar[i - 1]) << "the bar never falls (" << i << ")";
    }
    const std::string file = out + "/Run.mp4";
    ASSERT_TRUE(fs::exists(file));
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", file});
    ASSERT_TRUE(codecs.has_value());
    // ffprobe prints one bare codec name per stream, so this also fixes the number of streams and
    // their order, video before audio.
    EXPECT_EQ(*codecs, "h264\naac\n");
    const auto duration = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file});
    ASSERT_TRUE(duration.has_value());
    // The tolerance is a little more than one frame, which lasts 0.04 s at 25 frames a second.
    EXPECT_NEAR(std::stod(*duration), 2.0, 0.05);
}

TEST_F(ExportWindowScreen, ExportWindowCancel) {
    StartProject();
    // Ten times the clip of the run above, so that the export is still going when the poll sees
    // progress and clicks Stop.
    PutClip(20.0);
    const std::string file = out + "/Proj.mp4";
    // The existing file is what brings up the replace question, and its text is compared at the
    // end to show that the stopped export left it alone. The temporary stream closes the file at
    // the end of this statement.
    std::ofstream(file, std::ios::binary) << "the old export";
    Open();
    services.answers = {1000, 1000};  // Replace, then Yes to the stop question
    bool stopped = false;
    RunOnScreen([this, &stopped] {
        window->outlets().outputFilenameField->selectAll();
        QTest::keyClicks(window->outlets().outputFilenameField, QStringLiteral("Proj"));
        QTest::mouseClick(window->outlets().startButton, Qt::LeftButton);
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, window.get(), [this, &stopped, poll] {
            const auto& ui = window->outlets();
            // Start and Stop are the same button; the tag of 1 together with some progress shows
            // that a click now means Stop. The flag limits this to one click and hands later ticks
            // to the other branch.
            if (!stopped && window->exportProgress() > 0.0 && ui.startButton->property("tag").toInt() == 1) {
                stopped = true;
                QTest::mouseClick(ui.startButton, Qt::LeftButton);
            } else if (stopped && window->encoder()->status() == MediaEncoderWrapper::Finished) {
                poll->stop();
                // The window stayed with Start.
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(ui.startButton->text(), "Start");
                EXPECT_TRUE(ui.startButton->isEnabled());
                // Stopping leaves the window open, so the test has to close it to get out of
                // RunOnScreen. The end reason checked below is still the stop.
                window->reject();
            }
        });
        poll->start(10);
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(window->endReason(), NewExportWndController::kStoppedByButton);
    // The whole list is compared, in order, so one extra alert of whatever kind fails the test.
    EXPECT_EQ(services.messages,
              (std::vector<QString>{
                  "The file name you specified already exists in the output location. Do you want to replace it?",
                  "Are you sure you want to stop the exporting progress?"}))
        << "no error alert";
    EXPECT_EQ(ReadAll(file), "the old export");
    EXPECT_TRUE(services.reveals.empty());
}

// Stop clicked near the end of a real export that replaces an older file, the question answered Yes
// only after the export has encoded everything: the finished export waited for the answer, so the
// older file is still there as it was and nothing else is left; the window stays with Start.
TEST_F(ExportWindowScreen, ExportWindowStopAnsweredLate) {
    StartProject();
    PutClip(1.0);
    const std::string file = out + "/Proj.mp4";
    std::ofstream(file, std::ios::binary) << "the old export";
    Open();
    // One scripted answer here, against two in the test above: the stop question is met by the
    // hook added later.
    services.answers = {1000};  // Replace
    bool asked = false;
    // Clicks go to the top-level window at the widget's place, as a person's would.
    auto click = [this](QWidget* widget) {
        // Sent to the native window, the click is routed by Qt to the widget under the point,
        // whereas the widget overload of mouseClick delivers straight to the widget given. The
        // handle exists once the window has been shown, so this is called from within RunOnScreen.
        QWindow* top = window->windowHandle();
        const QPoint at = widget->mapTo(window.get(), widget->rect().center());
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
    };
    RunOnScreen([this, &asked, click] {
        window->outlets().outputFilenameField->selectAll();
        QTest::keyClicks(window->outlets().outputFilenameField, QStringLiteral("Proj"));
        click(window->outlets().startButton);
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, window.get(), [this, &asked, poll, click] {
            const auto& ui = window->outlets();
            if (!asked && window->exportProgress() > 0.0 && ui.startButton->property("tag").toInt() == 1) {
                asked = true;
                // Added just before the Stop click, when the replace question is already past, so
                // it answers the stop question.
                services.hooks.push_back([this](CNAlert&) {
                    // The user is slow to answer: the export encodes to its end meanwhile.
                    SpinUntil([this] { return window->exportProgress() >= 0.95; }, 30000);
                    // The condition is never true, so this spins for the full two seconds and
                    // gives the export time to get from 95 % to its end.
                    SpinUntil([] { return false; }, 2000);
                    return 1000;
                });
                click(ui.startButton);
            } else if (asked && window->encoder()->status() == MediaEncoderWrapper::Finished) {
                poll->stop();
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(ui.startButton->text(), "Start");
                window->reject();
            }
        });
        poll->start(10);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->endReason(), NewExportWndController::kStoppedByButton);
    // Compared inside EXPECT_TRUE so that a failure does not print the content, which could be a
    // whole MP4.
    EXPECT_TRUE(ReadAll(file) == "the old export") << "the older file was replaced";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"Proj.mp4"}) << "no partial file";
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
}

TEST_F(ExportWindowScreen, ExportWindowShot) {
    StartProject();
    PutClip(2.0);
    Open();
    RunOnScreen([this] {
        // No export is started: the encoder's static callbacks are called by hand with the encoder
        // as their user pointer, from another thread. join blocks the UI thread, so the callbacks
        // must return without waiting for it; the bar is then updated while SpinUntil runs events.
        void* user = window->encoder();
        std::thread([user] {
            MediaEncoderWrapper::EngineStart(user);
            MediaEncoderWrapper::EngineProgress(user, 0.37, 0.0, 25.0);
        }).join();
        ExpProgressBar* bar = window->outlets().progressBar;
        // Progress 0.37 is 37 on the bar's scale. A failed ASSERT leaves just this callback, and
        // the guard in RunOnScreen then closes the window.
        ASSERT_TRUE(SpinUntil([&] { return std::abs(bar->currValue() - 37.0) < 0.001; }, 3000));
        QImage shot;
        const QRect rect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        // For a bar 200 pixels wide the fill ends 74 pixels from its left.
        const int edge = rect.left() + static_cast<int>(std::lround(rect.width() * 0.37));
        const int y = rect.center().y();
        // Probes 2 pixels inside both ends: fill colour on the left and slot colour on the right
        // together tell the painted bar from whatever was on screen before it.
        const bool painted = QTest::qWaitFor(
            [&] {
                shot = Grab();
                return Near(shot.pixel(rect.left() + 2, y), 0x16, 0x68, 0xE5) &&
                       Near(shot.pixel(rect.right() - 2, y), 0x1F, 0x1F, 0x1F);
            },
            5000);
        // Saved ahead of the assertion so that a failed run leaves its picture too.
        shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/ExportWindowShot.png"));
        ASSERT_TRUE(painted) << "the bar never showed";
        // The two loops skip the four columns from edge - 2 to edge + 1, where rounding or a
        // blended edge may give either colour.
        for (int x = rect.left(); x < edge - 2; ++x) {
            ASSERT_TRUE(Near(shot.pixel(x, y), 0x16, 0x68, 0xE5)) << "filled at " << x - rect.left();
        }
        for (int x = edge + 2; x <= rect.right(); ++x) {
            ASSERT_TRUE(Near(shot.pixel(x, y), 0x1F, 0x1F, 0x1F)) << "empty at " << x - rect.left();
        }
        EXPECT_EQ(window->outlets().progressLabel->text(), "Progress: 37.00%");
        // The engine ends; the window may close then.
        std::thread([user] { MediaEncoderWrapper::EngineFinish(user, true, "", true, ""); }).join();
        ASSERT_TRUE(SpinUntil([&] { return window->encoder()->status() == MediaEncoderWrapper::Finished; }, 3000));
        window->reject();
    });
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ExportWindowScreen, AudioExportShot) {
    StartProject();
    // A track whose export flag the test can read directly, to see whether a click in the window
    // reached it.
    struct Row : AudioExportTrack {
        Row(int t, bool on) : kind(t), flag(on) {}
        int type() const override { return kind; }
        QString name() const override { return kind == 1 ? "Main track" : "Audio track"; }
        bool visibled() const override { return true; }
        bool mute() const override { return false; }
        int opacity() const override { return 100; }
        double duration() const override { return 2000.0; }
        bool isExportAudio() const override { return flag; }
        void setExportAudio(bool on) override { flag = on; }
        int kind;
        bool flag;
    };
    auto ticked = std::make_shared<Row>(1, true);
    auto unticked = std::make_shared<Row>(2, false);
    // Hands out the same two objects at each call, so a change made by the window shows in
    // ticked->flag. The rows are declared before the window and so outlive it.
    ExportAudioWndController audio(timeline(), [&] {
        return std::vector<std::shared_ptr<AudioExportTrack>>{ticked, unticked};
    });
    audio.loadWindow();
    audio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&audio));
    AudioTrackCellView* on = audio.cellAt(0);
    AudioTrackCellView* off = audio.cellAt(1);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    // A point 4 pixels in from the right edge at half height, far from the check box clicked near
    // the left, so it reads the row's background.
    auto probe = [](AudioTrackCellView* cell) {
        return cell->mapToGlobal(QPoint(cell->width() - 4, cell->height() / 2));
    };
    QImage shot;
    const bool painted = QTest::qWaitFor(
        [&] {
            shot = Grab();
            // Tolerance 1 instead of 6, which would take greys from 0x25 to 0x31 for the ticked
            // background.
            return Near(shot.pixel(probe(on)), 0x2B, 0x2B, 0x2B, 1);
        },
        5000);
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/AudioExportShot.png"));
    ASSERT_TRUE(painted) << "the ticked row is not on 0x2B2B2B";
    EXPECT_FALSE(Near(shot.pixel(probe(off)), 0x2B, 0x2B, 0x2B, 1));
    // Unticking by a click clears the background.
    QTest::mouseClick(on->checkButton, Qt::LeftButton, {}, QPoint(6, on->checkButton->height() / 2));
    // The track's flag is waited for first and the screen after it, so a failure tells a lost
    // click from a missing repaint.
    ASSERT_TRUE(SpinUntil([&] { return !ticked->flag; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Near(Grab().pixel(probe(on)), 0x2B, 0x2B, 0x2B, 1); }, 3000));
    audio.close();
}

}  // namespace
