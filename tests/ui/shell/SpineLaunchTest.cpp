// Start-up: the interface language from the settings and the system, the splash's percentage and
// place, the first-run page, the hand-over of the main window with and without the first-run
// hardware view, and a wrapper that cannot be made.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>

#include <condition_variable>
#include <mutex>

#include "SpineFixture.h"
#include "controls/ScreenFit.h"
#include "base/LanguageBundle.h"
#include "shell/AppSetting.h"
#include "shell/SplashWindow.h"
#include "util/UiLanguage.h"

namespace {

// Each row seeds a settings store, runs SettleUILanguage with a system tag and reads
// "AppleLanguages" back. With no choice or "Default" the system's language is settled, and a
// system tag such as "pt-PT" or "zh-HK" ends as English even over a stored "fr". An explicit
// choice wins over the system: "ja" leaves {"ja", "en"} as it is because it already leads the
// list, but replaces {"en"} by {"ja"}.
TEST(SpineLanguage, SettledFromTheChoiceAndTheSystem) {
    struct Case {
        const char* stored;         // "kAppCustomizeLanguage"; null: none stored
        QStringList languagesBefore;  // "AppleLanguages" before
        const char* system;
        QStringList expected;
    };
    const Case cases[] = {
        {"Default", {}, "de-CH", {"de"}},
        {nullptr, {}, "de-CH", {"de"}},
        {"Default", {"fr"}, "pt-PT", {"en"}},
        {"Default", {}, "pt-BR", {"en"}},
        {"Default", {}, "zh-HK", {"en"}},
        {"Default", {}, "zh-Hant-TW", {"zh-Hant"}},
        {"Default", {}, "es-419", {"es"}},
        {"ja", {"ja", "en"}, "de-DE", {"ja", "en"}},  // untouched
        {"ja", {"en"}, "de-DE", {"ja"}},
    };
    ScratchDir scratch;
    for (const Case& c : cases) {
        QSettings settings(QString::fromStdString(scratch / "case.ini"), QSettings::IniFormat);
        // All rows share one ini file, so without the clear the row with no stored choice would
        // still see the "Default" of the row before it.
        settings.clear();
        if (c.stored != nullptr) {
            settings.setValue("kAppCustomizeLanguage", c.stored);
        }
        // An empty list in a row means that the key is absent, not that an empty list is stored.
        if (!c.languagesBefore.isEmpty()) {
            settings.setValue("AppleLanguages", c.languagesBefore);
        }
        SettleUILanguage(settings, c.system);
        EXPECT_EQ(settings.value("AppleLanguages").toStringList(), c.expected) << c.system;
    }
    // The bundle's language is shared by the whole process, and other tests compare English texts,
    // so it goes back to English.
    SetLanguageBundleLanguage("en");
}

// The variables come from a lookup function, so the process's own environment is not touched. The
// rows fix the precedence: the first entry of LANGUAGE beats LANG, as do LC_ALL and LC_MESSAGES,
// while an LC_ALL of "C" is passed over for LANG. Encoding and modifier are dropped
// ("de_CH.UTF-8@euro" gives "de-CH"), and the Chinese of TW and CN gains a script where HK gets
// none.
TEST(SpineLanguage, SystemLanguageFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    const Case cases[] = {
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant-TW"},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-Hans-CN"},
        {{{"LANG", "zh_HK.UTF-8"}}, "zh-HK"},
        {{{"LANG", "de_CH.UTF-8@euro"}}, "de-CH"},
        {{{"LANGUAGE", "fr_CA:en"}, {"LANG", "de_DE.UTF-8"}}, "fr-CA"},
        {{{"LC_ALL", "es_419.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es-419"},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "C"}}, "ja-JP"},
        {{{"LC_ALL", "C"}, {"LANG", "ko_KR.UTF-8"}}, "ko-KR"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        // Answers as getenv does, with null for an unset variable. The returned pointer refers to
        // a string inside the row's map, which outlives the call.
        const QString tag = SystemPreferredLanguage([&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(tag, c.expected);
    }
    // Taiwan's Chinese settles the traditional table.
    ScratchDir scratch;
    // A new file with neither key stored, so the system's tag alone decides: "zh_TW.UTF-8" becomes
    // "zh-Hant-TW", which settles as "zh-Hant".
    QSettings settings(QString::fromStdString(scratch / "tw.ini"), QSettings::IniFormat);
    EXPECT_EQ(SettleUILanguage(settings, SystemPreferredLanguage([](const char* name) -> const char* {
                  return std::string(name) == "LANG" ? "zh_TW.UTF-8" : nullptr;
              })),
              "zh-Hant");
    SetLanguageBundleLanguage("en");
}

// Both ends of the range 0 to 1 count as progress; a value outside it yields no text at all, which
// lets the splash tell an uncounted report from 0 %.
TEST(SpineSplash, PercentageAndPlace) {
    EXPECT_EQ(SplashPercentText(0.42).value_or("none"), "42 %");
    EXPECT_EQ(SplashPercentText(1.0).value_or("none"), "100 %");
    EXPECT_EQ(SplashPercentText(0.0).value_or("none"), "0 %");
    EXPECT_FALSE(SplashPercentText(-1.0).has_value());
    EXPECT_FALSE(SplashPercentText(1.01).has_value());
    // The centre at half the width and 0.6 of the height from the bottom edge (0.4 from the top).
    EXPECT_EQ(SplashFrameOnScreen(QRect(0, 0, 1920, 1080), QSize(480, 300)), QRect(720, 282, 480, 300));
    // A screen that does not start at 0: the centre is 1920 + 500 = 2420 across and 400 down, less
    // half the size (200 and 100), which gives 2220 and 300.
    EXPECT_EQ(SplashFrameOnScreen(QRect(1920, 0, 1000, 1000), QSize(400, 200)), QRect(2220, 300, 400, 200));
    // The check window keeps the splash's centre.
    EXPECT_EQ(HardwareCheckFrame(QRect(720, 282, 480, 300), QSize(800, 600)), QRect(560, 132, 800, 600));

    // The same range rule seen through the widget: the percentage and the message are updated
    // independently of each other.
    SplashWindow splash;
    splash.setProgress(0.42, "Loading A...");
    EXPECT_EQ(splash.progressFiled()->text(), "42 %");
    EXPECT_EQ(splash.loadingMessageFiled()->text(), "Loading A...");
    splash.setProgress(-1, "Loading B...");
    EXPECT_EQ(splash.progressFiled()->text(), "42 %") << "an uncounted report keeps the percentage";
    EXPECT_EQ(splash.loadingMessageFiled()->text(), "Loading B...");
    splash.setProgress(1.0, QString());
    EXPECT_EQ(splash.progressFiled()->text(), "100 %");
    EXPECT_EQ(splash.loadingMessageFiled()->text(), "") << "no message clears the line";
}

class SpineLaunchTest : public SpineFixture {};

TEST_F(SpineLaunchTest, FirstRunPageOncePerVersion) {
    // Counts over the whole test, since releaseWindows does not empty the opener's list; the
    // expected totals therefore run 1, 1, 2. Other links the program opens are left out by the
    // filter.
    const auto installLinks = [this] {
        int count = 0;
        for (const QUrl& url : opener.urls) {
            count += url.toString().contains("ev=ins") ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(Launch());
    EXPECT_EQ(installLinks(), 1) << "first launch";
    EXPECT_TRUE(AppSetting::shareSetting().firstRun());
    // Stands for ending the program: the windows go, but the stored settings stay for the next
    // launch to compare its version with.
    releaseWindows();
    ASSERT_TRUE(Launch());
    EXPECT_EQ(installLinks(), 1) << "the same version again";
    EXPECT_FALSE(AppSetting::shareSetting().firstRun());
    EXPECT_EQ(AppSetting::shareSetting().previousVersion(), "1.2.0");
    releaseWindows();
    // After this launch the previous version is still the one the earlier runs stored, while
    // "CurVersion" already holds the new one.
    version = "1.3.0";
    ASSERT_TRUE(Launch());
    EXPECT_EQ(installLinks(), 2) << "a new version";
    EXPECT_EQ(AppSetting::shareSetting().previousVersion(), "1.2.0");
    EXPECT_EQ(UserDefaults().value("CurVersion").toString(), "1.3.0");
}

TEST_F(SpineLaunchTest, SplashWhileLoadingThenTheMainWindow) {
    // Four steps make the first counted report one quarter, the "25 %" expected below.
    presetSteps = 4;
    // The plug-in thread stops after the first counted report until the test has looked.
    std::mutex mutex;
    std::condition_variable condition;
    int reported = 0;
    bool looked = false;
    // Runs on the plug-in thread, so `reported` and `looked` are touched only under the mutex. It
    // has to be set before Launch, which starts the loading.
    afterPresetStep = [&](int step) {
        std::unique_lock<std::mutex> lock(mutex);
        reported = step;
        if (step == 1) {
            // Waiting gives the mutex up, so the test can read `reported` meanwhile. The time
            // limit keeps a failed assertion from holding the thread for good.
            condition.wait_for(lock, std::chrono::seconds(20), [&looked] { return looked; });
        }
    };
    ASSERT_TRUE(Launch());
    SplashWindow* splash = delegate->splashWindow();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(SpinUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return reported >= 1;
    }, 30000));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->isAnimating());
    // The same place SplashFrameOnScreen gives for a 1920 by 1080 screen.
    EXPECT_EQ(splash->geometry(), QRect(720, 282, 480, 300));
    EXPECT_EQ(splash->progressFiled()->text(), "25 %");
    EXPECT_NE(splash->loadingMessageFiled()->text().indexOf("preset 1"), -1);
    // The grab shows the percentage's light text inside its label on the dark splash.
    const QImage grab = splash->grab().toImage();
    // The label's geometry serves directly as pixel coordinates in the grab, which holds for a
    // direct child of the splash at a device pixel ratio of 1.
    const QRect label = splash->progressFiled()->geometry();
    int light = 0;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            const QColor pixel = grab.pixelColor(x, y);
            // A pixel counts when all three channels are bright; a low minimum is enough, so the
            // exact font and its smoothing do not matter.
            light += pixel.red() > 180 && pixel.green() > 180 && pixel.blue() > 180 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 10) << "the percentage's pixels";
    // Just left of the label, where no text can reach, so only the ground is sampled.
    const QColor corner = grab.pixelColor(label.left() - 2, label.top());
    EXPECT_LT(corner.red(), 60) << "the splash's dark ground";
    {
        // Set under the mutex, so the change cannot slip in between the waiting thread's check and
        // its sleep. Loading goes on only after this, so everything about the half-loaded splash
        // must be checked above.
        std::lock_guard<std::mutex> lock(mutex);
        looked = true;
    }
    condition.notify_all();

    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    EXPECT_EQ(splash->progressFiled()->text(), "100 %");
    EXPECT_FALSE(splash->isVisible()) << "the splash gives way";
    EXPECT_FALSE(splash->isAnimating());
    EXPECT_EQ(blocked, 100);
    EXPECT_TRUE(delegate->videoEditorController()->isVisible()) << "no first-run view: straight on";
    EXPECT_FALSE(delegate->hardwareTesting());
    EXPECT_EQ(delegate->hardwareCheckWnd(), nullptr);
    ASSERT_NE(delegate->menuAction("onNewProject"), nullptr);
    // The items' enabled state is worked out by validation, so it is refreshed before being read.
    delegate->validateMenuItems();
    EXPECT_TRUE(delegate->menuAction("onNewProject")->isEnabled());
    ASSERT_TRUE(SpinUntil([this] { return newProjectWindows == 1; }))
        << "the editor view offers the new-project window without a project";
}

// A first-run view whose end the test decides: it keeps the finish block instead of calling it.
// Its 800 by 600 size leads to the check window's expected frame.
struct StandInFirstRunView : FirstRunHardwareView {
    StandInFirstRunView() { widget->resize(800, 600); }
    ~StandInFirstRunView() override {
        // The widget is deleted here only while it has no parent; once placed in a window, that
        // parent deletes it. The QPointer turns null if that has already happened, which prevents
        // a second delete.
        if (widget != nullptr && widget->parent() == nullptr) {
            delete widget.data();
        }
    }
    QWidget* view() override { return widget.data(); }
    void setFinishBlock(std::function<void()> block) override { finish = std::move(block); }
    QPointer<QWidget> widget = new QWidget;
    std::function<void()> finish;
};

TEST_F(SpineLaunchTest, HardwareCheckOnlyWithoutACachedResult) {
    // Only observes: the view belongs to whoever called the factory. While it is null, the factory
    // has not been called.
    StandInFirstRunView* made = nullptr;
    bool detected = true;
    // Captured by reference, so changing `detected` between the launches changes the answer for
    // the second one.
    registry.hardwareDetected = [&detected] { return detected; };
    registry.makeFirstRunView = [&made] {
        auto view = std::make_unique<StandInFirstRunView>();
        made = view.get();
        return view;
    };
    // Detected: the main window follows the splash at once.
    ASSERT_TRUE(LaunchToWindow());
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(delegate->videoEditorController()->isVisible());
    releaseWindows();

    // Not detected: the check window grows from the splash about its centre; everything waits.
    detected = false;
    ASSERT_TRUE(LaunchToWindow());
    ASSERT_NE(made, nullptr);
    HardwareCheckWindow* check = delegate->hardwareCheckWnd();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isVisible());
    // About the splash's centre, moved inside the screen where the screen is smaller.
    const QRect centred(560, 132, 800, 600);
    // QRect::center rounds down to whole pixels, and both frames give (959, 431), so the
    // comparison can be exact.
    EXPECT_EQ(centred.center(), delegate->splashWindow()->geometry().center());
    EXPECT_EQ(check->targetFrame(), ScreenFit::Place(centred, QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_TRUE(delegate->hardwareTesting());
    // The main window's controller exists by now but stays hidden until the check finishes.
    EXPECT_FALSE(delegate->videoEditorController()->isVisible());
    delegate->validateMenuItems();
    for (QAction* item : delegate->allMenuActions()) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    }
    // Proves the delegate installed its block; calling an empty std::function would throw.
    ASSERT_TRUE(made->finish);
    made->finish();
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }));
    EXPECT_FALSE(delegate->hardwareTesting());
    EXPECT_FALSE(check->isVisible());
    delegate->validateMenuItems();
    EXPECT_TRUE(delegate->menuAction("onAppFeedbackAction")->isEnabled());
}

// Without a reason from the engine the alert says only that it could not start: no log file is
// named (the one it would name may not exist).
TEST_F(SpineLaunchTest, AWrapperThatCannotBeMadeSaysSo) {
    failWrapper = true;
    EXPECT_FALSE(Launch());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "Framewick could not start its engine.");
    EXPECT_EQ(delegate->appWrapper(), nullptr);
    // One attempt came from Launch and the second from the appWrapper() call just above, so the
    // count depends on that order.
    EXPECT_EQ(wrapperAttempts, 2) << "each access tries again";
    failWrapper = false;
    // A failure is not remembered: the next access makes the wrapper once it can be made.
    EXPECT_NE(delegate->appWrapper(), nullptr);
}

}  // namespace

namespace {

// The first-run check window stands inside the screen's usable area whatever its view asks for (on a
// high-density screen a 600-point view is taller than the screen's points).
TEST(HardwareCheckPlacement, TheCheckWindowStandsInsideTheScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    HardwareCheckWindow window;
    auto* view = new QWidget;
    // Too tall by 400 for any placement but only half as wide as the area, so the height must be
    // cut while the width has no reason to change.
    view->resize(available.width() / 2, available.height() + 400);
    // Half of 400 by 300 is taken off the centre, so the splash stands in the middle of the usable
    // area.
    const QRect splash(available.center() - QPoint(200, 150), QSize(400, 300));
    window.growFrom(splash, view, false);
    EXPECT_TRUE(available.contains(window.targetFrame())) << "within the screen";
    EXPECT_EQ(window.targetFrame().width(), available.width() / 2) << "a width that fits stays";
    window.hide();
}

}  // namespace
