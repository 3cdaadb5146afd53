// The update window (checking behind the simulated bar, the two result states, cancel, the fitted
// buttons) and the forced-update window (its button, quitting either way), over the local HTTPS
// server with a clock of the test's own.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "UpdateTestFixture.h"
#include "base/LanguageBundle.h"
#include "shell/ForceUpdateWndController.h"
#include "shell/UpgradeWindowController.h"
#include "support/RecordingLinks.h"
#include "support/SpinEventLoop.h"

namespace {

// The bar's clock: steps pass at once until a step at or after `holdFrom` is reached, which waits
// for release() (or the window's stop).
class StepClock {
public:
    // Steps count from 0 and a full run of the bar takes ten, so the default of 1000 holds none of
    // them.
    explicit StepClock(int holdFrom = 1000) : holdFrom_(holdFrom) {}
    // The returned function keeps a pointer to this clock and runs on the window's worker thread.
    // The clock must therefore outlive the window, which the tests ensure by declaring it first.
    std::function<void(int, const std::atomic<bool>&)> sleep() {
        return [this](int ms, const std::atomic<bool>& stop) {
            EXPECT_EQ(ms, 150);
            std::unique_lock<std::mutex> hold(lock_);
            // Counted under the lock before the comparison. With holdFrom 8, steps 0 to 7 pass and
            // the ninth call waits.
            const int step = steps_++;
            if (step < holdFrom_) {
                return;
            }
            held_ = true;
            wake_.notify_all();
            // Setting `stop` does not notify wake_, so the wait looks at it again every 5 ms.
            // Without that, a cancelled window would hang when joining its worker.
            while (!released_ && !stop.load()) {
                wake_.wait_for(hold, std::chrono::milliseconds(5));
            }
        };
    }
    // Blocks the calling thread without running its event loop. It returns false after 10 s, and
    // at once if the hold has already begun.
    bool waitHeld() {
        std::unique_lock<std::mutex> hold(lock_);
        return wake_.wait_for(hold, std::chrono::seconds(10), [this] { return held_; });
    }
    // The release is lasting: later steps see released_ set and pass without waiting.
    void release() {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        wake_.notify_all();
    }

private:
    int holdFrom_;
    // Guards steps_, held_ and released_, which the worker and the test thread share.
    std::mutex lock_;
    std::condition_variable wake_;
    int steps_ = 0;
    bool held_ = false;
    bool released_ = false;
};

// Adds a recording opener and a link delegate to the server fixture, so that clicks on links end
// up in a list the tests can read. A test sets its reply first, then starts a window with
// checkingWindow() and spins the event loop until the result shows.
class UpdateWindows : public UpdateServerFixture {
protected:
    void SetUp() override {
        UpdateServerFixture::SetUp();
        SetUrlOpener(&opener);
        SetAppLinkDelegate(&links);
    }
    // The global pointers are cleared here because `opener` and `links` are members and die with
    // the fixture.
    void TearDown() override {
        SetAppLinkDelegate(nullptr);
        SetUrlOpener(nullptr);
        UpdateServerFixture::TearDown();
    }
    void reply(const std::string& json) {
        server->setReply(QStringLiteral("/r/ms.php"), {200, QByteArray::fromStdString(json)});
    }
    // The window comes back already checking, so the reply must be set before this call. The
    // address is set before startChecking(), which uses it.
    std::unique_ptr<UpgradeWindowController> checkingWindow(StepClock& clock) {
        UpgradeWindowController::Options options;
        options.sleep = clock.sleep();
        auto window = std::make_unique<UpgradeWindowController>(nullptr, options);
        window->setUpgradeInfoURLStr(serviceURL());
        window->startChecking();
        return window;
    }

    fwtest::RecordingOpener opener;
    fwtest::FakeLinkDelegate links;
};

const std::string kNewRelease = R"({"statuscode":200,"update":{"version":"5.3","title":"<b>Spring</b>",
    "url":"https://example.invalid/download","log":["<p>Faster export</p>","<p>New titles</p>"]}})";

TEST_F(UpdateWindows, TheBarRunsToSeventyThenToAHundredAndShowsTheNewVersion) {
    reply(kNewRelease);
    StepClock clock;
    auto window = checkingWindow(clock);
    EXPECT_EQ(window->state(), UpgradeWindowController::State::Checking);
    EXPECT_EQ(window->hintCheckUpdatesField()->text(), QStringLiteral("Checking for updates..."));
    // startChecking() returns before the check has ended. SpinUntil runs the event loop until the
    // result has been shown.
    ASSERT_TRUE(SpinUntil([&] { return window->state() == UpgradeWindowController::State::Available; }));
    // The whole history is compared, so a skipped, repeated or late step fails, and not only a
    // wrong end value.
    EXPECT_EQ(window->progressHistory(), QList<int>({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // One direct child means that the result view has replaced the checking view and does not lie
    // on top of it.
    EXPECT_EQ(window->upgradeContentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    const QString line = window->haveNewVersionTitleLabel()->text();
    EXPECT_TRUE(line.contains(QStringLiteral("You are using an outdated version: 5.2.9, ")));
    EXPECT_TRUE(line.contains(QStringLiteral("<span style=\"color:#fe7d35\">Please upgrade to:5.3</span>"))) << line.toStdString();
    EXPECT_EQ(window->releaseNoteLabel1()->toPlainText(), QStringLiteral("Spring"));
    EXPECT_EQ(window->whatsNewFiled1()->toPlainText(), QStringLiteral("Faster export\n\nNew titles"));
    EXPECT_EQ(window->downloadNowBtn()->text(), QStringLiteral("Update"));

    // The button opens the page only, with the source word's suffix, and closes the window.
    window->upgradeAction();
    // Fatal, because the first entry is read next. It also shows that one action opens one page.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("jump=https%3A%2F%2Fexample.invalid%2Fdownload"))) << opener.opened[0].toStdString();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdateWindows, WithoutAnAnswerTheRedHintStaysAndTheBarStopsAtSeventy) {
    // The 9.9 would be newer, but a status of 500 makes the whole reply count as no answer.
    reply(R"({"statuscode":500,"update":{"version":"9.9"}})");
    StepClock clock;
    auto window = checkingWindow(clock);
    ASSERT_TRUE(SpinUntil([&] { return window->workerFinished(); }));
    // The end of the worker does not yet mean that the hint is on screen, so the text gets a wait
    // of its own.
    ASSERT_TRUE(SpinUntil([&] { return window->hintWaitField()->text() == QStringLiteral("Unable to connect to update server."); }));
    EXPECT_TRUE(window->hintWaitField()->styleSheet().contains(QStringLiteral("#ff0000")));
    // The last three steps run only once there is an answer; a successful check goes on to 100.
    EXPECT_EQ(window->progressIndicator()->value(), 70);
    // A failed check has no state of its own. The window stays open in Checking until the user
    // cancels.
    EXPECT_EQ(window->state(), UpgradeWindowController::State::Checking);
    EXPECT_TRUE(window->isVisible());
    window->cancelProgressBtn()->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdateWindows, CancelClosesAtOnceAndALaterResultIsNotShown) {
    reply(kNewRelease);
    StepClock clock(8);  // holds after the answer arrived, at the bar's 90
    auto window = checkingWindow(clock);
    // The worker now stands in the ninth step. The bar goes past 70 only with an answer, so the
    // result is there but not yet shown.
    ASSERT_TRUE(clock.waitHeld());
    window->cancelProgressBtn()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->exitWhileChecking());
    clock.release();
    // The condition is never true, so this simply runs the event loop for 300 ms to give a late
    // result its chance to appear.
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(window->state(), UpgradeWindowController::State::Checking);
    // Eight steps passed before the hold. Fewer may be recorded, since the test thread was blocked
    // and the window was cancelled before all of them reached the bar.
    EXPECT_LE(window->progressHistory().size(), 8);

    // Cancelled while the server keeps silent: the window goes, and its worker is joined within 1 s.
    server->setReply(QStringLiteral("/r/ms.php"), {200, {}, QStringLiteral("application/json"), true});
    CurlHttpOptions patient = DefaultCurlHttpOptions();
    // With 20 s allowed, the bound of 1 s below shows that the cancel ends the transfer and not
    // the time-out.
    patient.totalTimeoutMs = 20000;
    SetDefaultCurlHttpOptionsForTesting(patient);
    StepClock quick;
    auto silent = checkingWindow(quick);
    // The first window made one request, so a second one means that this check has reached the
    // server and is cancelled in mid-transfer.
    ASSERT_TRUE(SpinUntil([&] { return server->requests().size() >= 2; }));
    silent->cancelChecking();
    const auto started = std::chrono::steady_clock::now();
    // Destroying the window joins its worker, which is why only this step is timed.
    silent.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(UpdateWindows, AnEqualVersionShowsTheUpToDateStateWithItsNotes) {
    StepClock clock;
    // The version equals the running 5.2.9, so it is not newer, yet its notes are shown. The empty
    // paragraph leaves no gap: the text reads a, a blank line, b.
    reply(R"({"statuscode":200,"update":{"version":"5.2.9","title":"This <i>release</i>","log":["<p>a</p>","<p></p>","<p>b</p>"]}})");
    auto window = checkingWindow(clock);
    ASSERT_TRUE(SpinUntil([&] { return window->state() == UpgradeWindowController::State::UpToDate; }));
    EXPECT_EQ(window->upToDateLabel()->text(), QStringLiteral("You are using latest version."));
    EXPECT_EQ(window->releaseNoteLabel2()->toPlainText(), QStringLiteral("This release"));
    EXPECT_EQ(window->whatsNewFiled2()->toPlainText(), QStringLiteral("a\n\nb"));
    EXPECT_EQ(window->learMoreBtn()->text(), QStringLiteral("OK"));
    window->learMoreBtn()->click();
    EXPECT_FALSE(window->isVisible());
    // The button of this state only closes the window, unlike the one for a new version, which
    // opens a page.
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(UpdateWindows, AWideTranslationWidensTheButtonCentredUnderTheVersionLine) {
    // A title of 100 fits the 100 wide button, so the rectangle comes back unchanged, even though
    // it is not centred under the line.
    EXPECT_EQ(FitButtonToTitle(QRect(10, 50, 100, 30), 100, QRect(0, 0, 500, 20)), QRect(10, 50, 100, 30));
    // The new width is 140 + 10 = 150, and the left edge is 20 + (480 - 150) / 2 = 185. Top and
    // height stay as they were.
    EXPECT_EQ(FitButtonToTitle(QRect(10, 50, 100, 30), 140, QRect(20, 0, 480, 20)), QRect(185, 50, 150, 30));

    const std::string bundle = scratch / "bundle";
    std::filesystem::create_directories(bundle);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the bundle is loaded.
    std::ofstream(bundle + "/de.json") << R"({"Update": "Jetzt auf die neue Fassung aktualisieren"})";
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    auto info = UPParser::fromReplyText(kNewRelease);
    ASSERT_TRUE(info);
    UpgradeWindowController window;
    window.presentResult(info);
    // The language is global to the process, so it is put back before the next fatal check could
    // leave the test early. The button keeps the German text it was given.
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(bundle);  // no English table: keys stay keys
    QPushButton* button = window.downloadNowBtn();
    // Measured with the button's own font, so the expected width holds whatever font the platform
    // picks.
    const int width = QFontMetrics(button->font()).horizontalAdvance(button->text());
    ASSERT_GT(width, 100);
    EXPECT_EQ(button->width(), width + 10);
    const QRect line = window.haveNewVersionTitleLabel()->geometry();
    // One pixel of play covers the rounding when an odd and an even width are centred on each
    // other.
    EXPECT_NEAR(button->geometry().center().x(), line.center().x(), 1);
    EXPECT_EQ(button->y(), 248);
}

TEST_F(UpdateWindows, TheForcedWindowOffersOnlyTheDownloadPageAndQuitsEitherWay) {
    const QByteArray notice(R"({"version":"5.2.9","url":"https://example.invalid/must","title":"<b>Required</b>",
        "message":["<p>This version has ended.</p>"]})");
    // One counter serves all four windows, so the expected values climb from 1 to 4. A second quit
    // while a window is being destroyed would upset the next value.
    int quits = 0;
    ForceUpdateWndController::Options options;
    // Takes the place of the real quit, which would end the test process.
    options.terminate = [&quits] { ++quits; };
    {
        ForceUpdateWndController window(FCUpdate(notice), options);
        window.present();
        EXPECT_GE(window.updateBtn()->width(), 212);
        EXPECT_GE(window.updateBtn()->height(), 48);
        EXPECT_NEAR(window.updateBtn()->geometry().center().x(), window.width() / 2, 1);
        EXPECT_EQ(window.titleField()->toPlainText(), QStringLiteral("Required"));
        EXPECT_EQ(window.textView()->toPlainText(), QStringLiteral("This version has ended."));
        window.close();
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(opener.opened.isEmpty()) << "closing opens nothing";
    }
    {
        ForceUpdateWndController window(FCUpdate(notice), options);
        window.present();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(quits, 2);
        EXPECT_TRUE(opener.opened.isEmpty());
    }
    {
        ForceUpdateWndController window(FCUpdate(notice), options);
        window.present();
        window.updateBtn()->click();
        // A click on the button counts as one quit, the same as closing or Escape, and the page is
        // opened besides.
        EXPECT_EQ(quits, 3);
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("fui=upui")));
        EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("jump=https%3A%2F%2Fexample.invalid%2Fmust")));
    }
    // A notice with a plain-http page only quits.
    ForceUpdateWndController plain(FCUpdate(QByteArray(R"({"version":"5.2.9","url":"http://example.invalid/x"})")), options);
    plain.present();
    // FCUpdate drops the plain http address, so the click has nothing to open and the list keeps
    // its single entry from the window before.
    plain.updateBtn()->click();
    EXPECT_EQ(quits, 4);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(UpdateWindows, TheForcedWindowLoadsItsHttpsBannerThroughTheClient) {
    server->setReply(QStringLiteral("/b.png"), {200, PngBytes(QSize(30, 20), Qt::blue), QStringLiteral("image/png")});
    const QByteArray notice = QByteArray(R"({"version":"5.2.9","banner":")") +
                              server->url(QStringLiteral("/b.png")).toUtf8() + QByteArray(R"("})");
    ForceUpdateWndController::Options options;
    options.terminate = [] {};
    ForceUpdateWndController window(FCUpdate(notice), options);
    // The banner arrives after the constructor has returned, and loading it does not need
    // present().
    ASSERT_TRUE(SpinUntil([&] { return window.bannerLoaded(); }));
    // Samples the middle of the 30 by 20 picture. PNG is lossless, so the blue must match exactly.
    EXPECT_EQ(window.imageView()->pixmap().toImage().pixelColor(15, 10), QColor(Qt::blue));
}

}  // namespace
