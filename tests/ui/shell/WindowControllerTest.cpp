// The main window over a real application wrapper: size on a screen, title, title-bar buttons, the
// update check and its pop-ups on a settable clock, the menu commands and closing a modified
// project.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

#include <fstream>

#include "ShellFixture.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/MouseOverButton.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/ScopedEnv.h"

namespace {

class WindowControllerTest : public ShellFixture {
protected:
    // The window works on a raw pointer to the wrapper, so it has to go before the wrapper does;
    // this hook lets the base class drop it.
    void releaseWindows() override { window.reset(); }

    // The lambdas read the members when they are called, so a test can change wallClock or mouse
    // after the window is open. With popupTimer off, the tests move the clock and call
    // firePopupTimer() themselves. The terminate lambda just counts, so the test process survives
    // a quit.
    VideoEditorWndController::Options Options() {
        VideoEditorWndController::Options options;
        options.updates = &updates;
        options.windows = &windows;
        options.now = [this] { return wallClock; };
        options.mouseButtons = [this] { return mouse; };
        options.terminate = [this] { ++terminated; };
        options.screenArea = QRect(0, 0, 1920, 1080);
        options.serviceURL = QStringLiteral("https://service.invalid/r/ms.php");
        options.popupTimer = false;
        return options;
    }
    bool Open(VideoEditorWndController::Options options) {
        // The wrapper is started once and then kept: a test may call Start() first to change
        // settings, and may open several windows on the same wrapper.
        if (!wrapper && !Start()) {
            return false;
        }
        // The new window is built before the assignment destroys an old one. Tests that reopen
        // therefore reset `window` first, so that two never share the wrapper.
        window = std::make_unique<VideoEditorWndController>(wrapper.get(), std::move(options));
        return true;
    }
    // Installed `days` ago; the last automatic upgrade window `lastUpgradeDays` ago (none: never).
    void History(double days, std::optional<double> lastUpgradeDays) {
        // Removed first, so that no install date from an earlier call can stand. Both dates are
        // counted back from wallClock: 0.5 days is 43200 s before it, 8 days 691200 s.
        UserDefaults().remove("InstallDate");
        RecordInstallDates(UserDefaults(), "1.0", wallClock.addSecs(static_cast<qint64>(-days * 86400)));
        if (lastUpgradeDays) {
            UserDefaults().setValue("UpdateDateAuto", wallClock.addSecs(static_cast<qint64>(-*lastUpgradeDays * 86400)));
        } else {
            UserDefaults().remove("UpdateDateAuto");
        }
    }
    // Call it after History() and after the reply is set. On a timeout the ASSERT leaves just this
    // helper, and the calling test goes on.
    void RunCheck() {
        window->startBackgroundCheckTask();
        ASSERT_TRUE(SpinUntil([this] { return window->backgroundCheckFinished(); }));
    }

    std::unique_ptr<VideoEditorWndController> window;
    Qt::MouseButtons mouse = Qt::NoButton;
    int terminated = 0;
};

TEST_F(WindowControllerTest, SizeOnTheScreen) {
    struct Case {
        QRect screen;
        QRect frame;
        QSize minimum;
    };
    // 0.8 x 1920 = 1536 is too narrow, so the screen is filled. 0.8 x 2560 = 2048 is used, with
    // margins of 256 at the sides and 72 at top and bottom (1440 - 144 = 1296). A screen smaller
    // than 1440 x 900 becomes the minimum itself.
    const Case cases[] = {{QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1040), QSize(1440, 900)},
                          {QRect(0, 0, 2560, 1440), QRect(256, 72, 2048, 1296), QSize(1440, 900)},
                          {QRect(0, 0, 1366, 745), QRect(0, 0, 1366, 745), QSize(1366, 745)}};
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        VideoEditorWndController::Options options = Options();
        options.screenArea = c.screen;
        ASSERT_TRUE(Open(std::move(options)));
        EXPECT_EQ(window->geometry(), c.frame);
        EXPECT_EQ(window->minimumSize(), c.minimum);
        // 0.161 x 255 = 41.06, rounded to 41, which is 29 in hexadecimal.
        EXPECT_EQ(window->palette().color(QPalette::Window).name(), "#292929") << "the 0.161 grey";
        window.reset();
    }
}

TEST_F(WindowControllerTest, TitleFollowsTheProject) {
    // Held for the whole test, so that a value in the environment of the test run cannot change
    // the titles; the inner scopes override it for their block.
    ScopedEnv debug("tovlane_debug", nullptr);
    ASSERT_TRUE(Open(Options()));
    EXPECT_EQ(window->windowTitleText(), "Framewick") << "no project: the application's name";
    const std::string folder = NewDemoProject();
    window->updateWindowTitle();
    // The title is the last part of the project folder's path, while the window's file path keeps
    // the whole folder.
    EXPECT_EQ(window->windowTitleText(), "Demo.mfw");
    EXPECT_EQ(window->windowFilePath(), QString::fromStdString(folder));
    {
        ScopedEnv empty("tovlane_debug", "");
        window->updateWindowTitle();
        EXPECT_EQ(window->windowTitleText(), "Demo.mfw") << "an empty value is no test mode";
    }
#ifndef NDEBUG
    {
        // Checked in builds without NDEBUG: a non-empty value replaces the title even though a
        // project is open.
        ScopedEnv set("tovlane_debug", "url_local");
        window->updateWindowTitle();
        EXPECT_EQ(window->windowTitleText(), QString::fromUtf8("Framewick 测试中..."));
    }
#endif
}

TEST_F(WindowControllerTest, SaveButtonSitsRightAndFollowsTheModifiedState) {
    ASSERT_TRUE(Open(Options()));
    window->show();
    // The positions below depend on the title bar's real width, which is there only after the
    // window is shown and laid out.
    ASSERT_TRUE(SpinUntil([this] { return window->titleBarView()->width() > 100; }));
    QCoreApplication::processEvents();
    MouseOverButton* save = window->saveButton();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(window->newsButton()->isHidden()) << "no news";
    const int width = window->titleBarView()->width();
    // 15 points of margin and the button's own 18: in a bar 1000 wide it would start at 967.
    EXPECT_EQ(save->x(), width - 15 - 18);
    EXPECT_EQ(save->size(), QSize(18, 18));
    EXPECT_FALSE(save->isEnabled());

    NewDemoProject();
    EXPECT_FALSE(save->isEnabled()) << "a fresh project has nothing to save";
    wrapper->setNeedSaveProject(true);
    // The button may follow after the setter has returned, so both changes are waited for.
    ASSERT_TRUE(SpinUntil([save] { return save->isEnabled(); }));
    wrapper->setNeedSaveProject(false);
    ASSERT_TRUE(SpinUntil([save] { return !save->isEnabled(); }));

    // With news the news button is rightmost and the save button moves left of it.
    updates.news = true;
    // The first call sets whether the news button shows, the second gives the visible buttons
    // their places; a hidden one takes no room.
    window->updateNewsButtonState(false);
    window->sortTitlebarButtons();
    EXPECT_FALSE(window->newsButton()->isHidden());
    EXPECT_EQ(window->newsButton()->x(), width - 15 - 18);
    // Left of the news button with a gap of 10: in a bar 1000 wide, 967 - 10 - 18 = 939.
    EXPECT_EQ(save->x(), width - 15 - 18 - 10 - 18);
}

TEST_F(WindowControllerTest, NoPopupInTheFirstDay) {
    ASSERT_TRUE(Open(Options()));
    // Installed 12 hours ago but with the last upgrade window 30 days back, and with a reply and
    // unread news at hand: the first-day rule is what is left to hold both pop-ups back.
    History(0.5, 30);
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    updates.unread = true;
    updates.news = true;
    RunCheck();
    // The request itself is still sent on the first day, marked as automatic; just the pop-ups are
    // held back.
    EXPECT_EQ(updates.checks, 1);
    EXPECT_TRUE(updates.lastAuto);
    EXPECT_EQ(window->pendingPopups(), 0u);
    EXPECT_FALSE(window->popupDueAt());
    EXPECT_FALSE(window->newsButton()->isHidden()) << "the news button state is refreshed all the same";

    // A second start starts nothing.
    window->startBackgroundCheckTask();
    // Joining and then running the posted events gives a wrongly started second check the chance
    // to be counted.
    window->joinBackgroundCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.checks, 1);
}

TEST_F(WindowControllerTest, UpgradeWindowFollowsTheFrequency) {
    ASSERT_TRUE(Start());
    // Frequency 2 waits a week, 604800 s. Three days (259200 s) fall short of it, eight days
    // (691200 s) are past it.
    wrapper->appSetting()->setConfigureValue(2, "GeneralCheckUpdateFrequency");
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});

    // A week's wait and the last upgrade window 3 days ago: none.
    ASSERT_TRUE(Open(Options()));
    History(30, 3);
    RunCheck();
    EXPECT_EQ(window->pendingPopups(), 0u);
    // A window runs its background check once, so each further case needs a fresh window.
    window.reset();

    // 8 days ago: the upgrade window 5 s after the check.
    ASSERT_TRUE(Open(Options()));
    History(30, 8);
    RunCheck();
    ASSERT_EQ(window->pendingPopups(), 1u);
    ASSERT_TRUE(window->popupDueAt());
    EXPECT_EQ(*window->popupDueAt(), wallClock.addSecs(5));
    // 4999 ms is one short of the 5 s; the next millisecond reaches the due time exactly, and that
    // already counts as due.
    wallClock = wallClock.addMSecs(4999);
    window->firePopupTimer();
    EXPECT_EQ(windows.upgrades, 0) << "not before its time";
    wallClock = wallClock.addMSecs(1);
    window->firePopupTimer();
    EXPECT_EQ(windows.upgrades, 1);
    EXPECT_EQ(windows.upgradeURL, "https://service.invalid/r/ms.php");
    EXPECT_EQ(windows.upgradeReply, updates.reply);
    // The date of showing is stored, and the next automatic upgrade window is measured from it.
    EXPECT_EQ(UserDefaults().value("UpdateDateAuto").toDateTime(), wallClock);
    EXPECT_EQ(window->pendingPopups(), 0u);
    EXPECT_FALSE(window->popupDueAt());

    // No reply (no network): nothing.
    window.reset();
    updates.reply = nullptr;
    ASSERT_TRUE(Open(Options()));
    // The window shown above has just stored a new date. It is set back to 8 days, so that the
    // missing reply, and not the wait, is what prevents the pop-up.
    History(30, 8);
    RunCheck();
    EXPECT_EQ(window->pendingPopups(), 0u);

    // A pending forced update holds the upgrade window back.
    window.reset();
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    updates.force = true;
    ASSERT_TRUE(Open(Options()));
    History(30, 8);
    RunCheck();
    EXPECT_EQ(window->pendingPopups(), 0u);
}

TEST_F(WindowControllerTest, MissingUpgradeDateLetsOnlyTheZeroWaitThrough) {
    ASSERT_TRUE(Start());
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    // A missing date does not count as long ago. Frequency 0 has no wait and queues one pop-up;
    // frequency 1 waits a day and queues none, although the install was 30 days ago.
    for (const auto& [frequency, expected] : {std::pair{0, 1u}, std::pair{1, 0u}}) {
        wrapper->appSetting()->setConfigureValue(frequency, "GeneralCheckUpdateFrequency");
        ASSERT_TRUE(Open(Options()));
        History(30, std::nullopt);
        RunCheck();
        EXPECT_EQ(window->pendingPopups(), expected) << "frequency " << frequency;
        window.reset();
    }
}

TEST_F(WindowControllerTest, PopupWaitsWhileTheMouseIsDownThenNewsFollowsTheUpgrade) {
    ASSERT_TRUE(Open(Options()));
    // Frequency 0 has no wait, so the upgrade window is queued whatever its last date.
    wrapper->appSetting()->setConfigureValue(0, "GeneralCheckUpdateFrequency");
    History(30, 8);
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    updates.unread = true;
    updates.news = true;
    RunCheck();
    ASSERT_EQ(window->pendingPopups(), 2u) << "upgrade, then news";

    // Due, but the user drags: it waits and retries every 5 s.
    mouse = Qt::LeftButton;
    // The clock stands exactly at the due time, so the pressed button is the one thing that can
    // refuse.
    wallClock = *window->popupDueAt();
    window->firePopupTimer();
    EXPECT_EQ(windows.upgrades, 0);
    // A refusal keeps the pop-up at the head of the queue and moves its time on from now.
    EXPECT_EQ(*window->popupDueAt(), wallClock.addSecs(5));
    wallClock = wallClock.addSecs(5);
    window->firePopupTimer();
    EXPECT_EQ(windows.upgrades, 0);
    EXPECT_EQ(*window->popupDueAt(), wallClock.addSecs(5));

    // Released: the upgrade window; the user reads it for a minute.
    mouse = Qt::NoButton;
    wallClock = wallClock.addSecs(5);
    // Runs while the upgrade window is open, so the clock is a minute further when it closes.
    // Opened at T, it closes at T + 60 s and the news is due at T + 65 s; counted from the opening
    // it would be due at T + 5 s, already past.
    windows.duringUpgrade = [this] { wallClock = wallClock.addSecs(60); };
    window->firePopupTimer();
    EXPECT_EQ(windows.upgrades, 1);
    EXPECT_EQ(windows.news, 0);
    ASSERT_TRUE(window->popupDueAt());
    EXPECT_EQ(*window->popupDueAt(), wallClock.addSecs(5)) << "news at the earliest 5 s after it closed";
    wallClock = wallClock.addSecs(5);
    window->firePopupTimer();
    EXPECT_EQ(windows.news, 1);
    EXPECT_EQ(window->displayNewsWndTimes(), 1);
    EXPECT_EQ(window->pendingPopups(), 0u);
}

TEST_F(WindowControllerTest, PopupsAlreadySeenDoNotComeAgain) {
    ASSERT_TRUE(Open(Options()));
    History(30, 8);
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    updates.unread = true;
    updates.news = true;
    // Set before the check: a count above zero marks the pop-up as already seen by the user.
    window->setDisplayUpgradeWndTimes(1);  // the user checked from the menu
    window->newsButtonClicked();           // and opened the news
    EXPECT_EQ(windows.news, 1);
    RunCheck();
    // Seen pop-ups are still queued; whether to show them is decided when their turn comes.
    ASSERT_EQ(window->pendingPopups(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The second round reads popupDueAt() again, so a skipped head must still schedule the one
        // behind it.
        wallClock = *window->popupDueAt();
        window->firePopupTimer();
    }
    EXPECT_EQ(windows.upgrades, 0);
    EXPECT_EQ(windows.news, 1);
    EXPECT_EQ(window->pendingPopups(), 0u);
}

TEST_F(WindowControllerTest, NoServiceAddressSendsNoRequest) {
    VideoEditorWndController::Options options = Options();
    // Without an address no request goes out, yet the check must still report itself finished, or
    // RunCheck() would time out.
    options.serviceURL = QString();
    ASSERT_TRUE(Open(std::move(options)));
    History(30, 8);
    updates.reply = std::make_shared<UpdateReply>(UpdateReply{true, "9.9"});
    RunCheck();
    EXPECT_EQ(updates.checks, 0);
    EXPECT_EQ(window->pendingPopups(), 0u);
}

TEST_F(WindowControllerTest, MenuCommandsFollowThePreviewEditor) {
    ASSERT_TRUE(Open(Options()));
    NewDemoProject();
    MediaPlayerWrapper* player = window->videoEditorView()->currPlayer();
    ASSERT_NE(player, nullptr);
    // Starts from a known state with the preview editor off. The actions are brought up to date by
    // validateMenuItems(), so it is called after each change.
    player->disableEditor();
    ASSERT_FALSE(player->isEditorVisible());
    window->validateMenuItems();
    EXPECT_TRUE(window->moveLeftAction()->isEnabled());
    EXPECT_TRUE(window->moveRightAction()->isEnabled());
    EXPECT_TRUE(window->addTimelineMarkerAction()->isEnabled());
    EXPECT_FALSE(window->addClipMarkerAction()->isEnabled()) << "no clip selected: validateButton(1) is NO";
    EXPECT_EQ(window->addClipMarkerAction()->isEnabled(), wrapper->timeline()->validateButton(1));


    // With the editor visible all four commands are off, whatever the timeline would allow.
    player->enableTransEditor();
    ASSERT_TRUE(player->isEditorVisible());
    {
        window->validateMenuItems();
        EXPECT_FALSE(window->moveLeftAction()->isEnabled());
        EXPECT_FALSE(window->moveRightAction()->isEnabled());
        EXPECT_FALSE(window->addTimelineMarkerAction()->isEnabled());
        EXPECT_FALSE(window->addClipMarkerAction()->isEnabled());
        player->disableEditor();
    }
}

TEST_F(WindowControllerTest, ClosingAModifiedProject) {
    ASSERT_TRUE(Open(Options()));
    const std::string folder = NewDemoProject();
    const std::string file = folder + "/Demo.fwd";
    window->show();
    ASSERT_TRUE(SpinUntil([this] { return window->isVisible(); }));

    // Cancel keeps the window and the changes.
    wrapper->setNeedSaveProject(true);
    // The queued numbers answer the alerts in order: 1001 cancels, 1000 saves and also dismisses
    // the error alert further down.
    alerts.answers = {1001};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(wrapper->needSaveProject());
    EXPECT_EQ(terminated, 0);
    EXPECT_NE(window->videoEditorView()->currPlayer(), nullptr) << "no teardown";

    // A failing save (a plain file where the project folder was): the error is shown, the window
    // stays and the project stays modified.
    const std::string moved = folder + ".moved";
    // Moved and not deleted, so that the same project can be put back for the last case.
    std::filesystem::rename(folder, moved);
    { std::ofstream(folder) << "not a folder"; }
    // Emptied so that the count below covers this close alone; two answers are queued because the
    // question is followed by the error.
    alerts.texts.clear();
    alerts.answers = {1000, 1000};
    EXPECT_FALSE(window->close());
    // Lets pending events run first, so that a close or quit that comes late would show in the
    // checks below.
    Idle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(wrapper->needSaveProject());
    EXPECT_EQ(terminated, 0);
    ASSERT_EQ(alerts.texts.size(), 2u) << "the question, then the error";
    EXPECT_NE(alerts.texts[1].find("could not be saved"), std::string::npos) << alerts.texts[1];

    // Save quits once the project file is written.
    std::filesystem::remove(folder);
    std::filesystem::rename(moved, folder);
    // With the project file deleted, finding it after the close proves that the save wrote it.
    std::filesystem::remove(file);
    alerts.answers = {1000};
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(wrapper->needSaveProject());
    // Still one in total: neither the cancelled nor the failed close asked to quit.
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(window->videoEditorView()->currPlayer(), nullptr) << "the player was ended";
    EXPECT_EQ(wrapper->timeline()->agent(), nullptr);
}

}  // namespace
