/*
 * Runs the program from start to quit: it creates the engine wrapper, shows the splash while
 * plug-ins load, then builds the main window and its menus. Menu commands pass through
 * validateMenuItem, which judges them by facts gathered from windows, focus, timeline and player.
 * Project commands go to the editor view's loader or to the wrapper, whose save callbacks drive
 * the progress sheet and the final message. Quitting runs through requestQuit, which may refuse,
 * and ends in willTerminate, which acts once. The flags quitting_, terminated_, saving_ and
 * hardwareTesting_ tie these paths together.
 */
#include "shell/AppDelegate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSessionManager>
#include <QSpinBox>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

#include "app/AlertService.h"
#include "base/LanguageBundle.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/AppInfo.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/LTipWindowController.h"
#include "controls/ModalRunner.h"
#include "player/IPlayer.h"
#include "shell/AppDelegateKeyboard.h"
#include "shell/AppLogger.h"
#include "shell/AppSetting.h"
#include "shell/DebugPreferenceWindowController.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorProjectLoader.h"
#include "shell/ExportWindowOpeners.h"
#include "shell/FCUpdateService.h"
#include "shell/NewsRoomWindowController.h"
#include "shell/FileLoadSheet.h"
#include "shell/VEResolutionPickWindowController.h"
#include "shell/NewProjWndController.h"
#include "shell/LAboutWindowController.h"
#include "shell/LogWindowController.h"
#include "shell/PreferenceSettingChanges.h"
#include "shell/ProjectHandOver.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/SplashWindow.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "shell/WebService.h"
#include "timeline/LTimelineTableView.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/UiLanguage.h"

// The main window's pop-up windows: the new-project window is the editor view's; with the real update
// service its update, forced-update and news windows, else the update window from the registry.
class AppDelegate::Windows : public NullShellWindows {
public:
    // Keeps just the reference: the delegate makes this object in its own initialiser list, so the
    // owner must not be used before one of the show calls arrives.
    explicit Windows(AppDelegate& owner) : owner_(owner) {}
    void showNewProjectWindow() override {
        // A function given in the options replaces the real window. Without one, the request is
        // dropped until both the main window and its editor view exist.
        if (owner_.options_.showNewProjectWindow) {
            owner_.options_.showNewProjectWindow();
            return;
        }
        VideoEditorWndController* window = owner_.videoEditorController();
        if (window != nullptr && window->videoEditorView() != nullptr) {
            window->videoEditorView()->projectLoader()->showNewProjWnd();
        }
    }
    void showUpgradeWindow(const QString& serviceURL, std::shared_ptr<const UpdateReply> reply) override {
        // Three choices in order: the result window of the real update service, the window
        // registered by the program, and last the base class's own handling. The reply is moved on
        // in the branches that take it; the registry's function gets just the address.
        if (realService()) {
            ShowUpgradeResultWindow(owner_.mainWindow(), serviceURL, std::move(reply));
        } else if (owner_.registry().showUpgradeWindow) {
            owner_.registry().showUpgradeWindow(owner_.mainWindow(), serviceURL);
        } else {
            NullShellWindows::showUpgradeWindow(serviceURL, std::move(reply));
        }
    }

    void showNewsWindow() override {
        if (!realService()) {
            NullShellWindows::showNewsWindow();
            return;
        }
        // Made on the first press and kept: closing only hides it.
        if (!newsRoom_) {
            newsRoom_ = std::make_unique<NewsRoomWindowController>();
        }
        newsRoom_->showWindow();
    }
    void showForcedUpdateWindow() override {
        if (!realService()) {
            NullShellWindows::showForcedUpdateWindow();
            return;
        }
        // The quit is posted to the event loop instead of being run inside the forced-update
        // window's callback, because quitting closes the main window that was passed as its
        // parent. With the delegate as the timer's context, the call lapses if the delegate is
        // destroyed first.
        AppDelegate* owner = &owner_;
        ShowForcedUpdateWindow(owner_.mainWindow(), [owner] {
            QTimer::singleShot(0, owner, [owner] { owner->requestQuit(); });
        });
    }

private:
    // The windows of the update service run with the real service only.
    bool realService() const { return dynamic_cast<FCUpdateService*>(owner_.options_.updates) != nullptr; }

    AppDelegate& owner_;
    std::unique_ptr<NewsRoomWindowController> newsRoom_;
};

AppDelegate::AppDelegate(Options options)
    : options_(std::move(options)),
      windows_(std::make_unique<Windows>(*this)),
      resolutionPicker_(std::make_unique<ResolutionPickerWindow>([this](QWidget* parent, const QColor& start) {
          // The registry is asked at the moment a colour is picked, so a picker registered after
          // start-up is still used; otherwise the current colour chooser answers.
          return registry().pickColor ? registry().pickColor(parent, start) : CurrentColorChooser().chooseColor(start);
      })) {
    setObjectName(QStringLiteral("AppDelegate"));
    AppLogger::Instance();  // the log window shows the engine's lines from here on
    if (options_.timers == nullptr) {
        ownTimers_ = std::make_unique<QtShellTimers>();
    }
    SetAppLinkDelegate(this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session's end takes the quit path; a cancelled question keeps the session.
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            // requestQuit may put up a question, so it is called just when the session manager
            // allows interaction. A false answer means a cancelled question or an export on
            // screen, and either one cancels the end of the session.
            if (manager.allowsInteraction() && !requestQuit()) {
                manager.cancel();
            }
        });
    }
}

AppDelegate::~AppDelegate() {
    // Another delegate may have registered itself since; its registration must survive the end of
    // this one.
    if (CurrentAppLinkDelegate() == this) {
        SetAppLinkDelegate(nullptr);
    }
    // The windows go while the members are still intact, since hide events caused by closing them
    // can come back to eventFilter, which updates shownWindows_.
    closeWindows();
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void AppDelegate::closeWindows() {
    // The save sheet is a child of the main window, so it is deleted ahead of its parent;
    // processWnd_ is tested first because the sheet may not have been made yet.
    if (processWnd_) {
        delete processWnd_.data();
    }
    videoEditorController_.reset();
    hardwareCheckWnd_.reset();
    hadViewController_.reset();
    splash_.reset();
    tipWindowController_.reset();
}

ShellTimers& AppDelegate::timers() {
    // The constructor makes ownTimers_ exactly when the options bring no timers, so one of the two
    // is there to be dereferenced.
    return options_.timers != nullptr ? *options_.timers : *ownTimers_;
}

ShellWindowRegistry& AppDelegate::registry() const {
    return options_.registry != nullptr ? *options_.registry : CurrentShellWindowRegistry();
}

// Shows a modal question and returns the alert service's number for the pressed button. The
// callers compare it with 1000, which stands for the first title in the list, so the order of the
// titles matters: "Restart Now" and "Save Project As" come first for that reason.
int AppDelegate::ask(const QString& message, const QString& informative, const QStringList& buttons) {
    // Without an alert service the question counts as answered with its first button.
    if (options_.alerts == nullptr) {
        return 1000;
    }
    const QString text = informative.isEmpty() ? message : message + QLatin1Char('\n') + informative;
    std::vector<std::string> titles;
    for (const QString& button : buttons) {
        titles.push_back(button.toStdString());
    }
    return options_.alerts->RunModal(text.toStdString(), titles);
}

// The whole screen, used to place the splash and the hardware test window. visibleFrame leaves out
// panels and docks and serves the save tip. Both fall back to 1920x1080 at the origin when there
// is no screen.
QRect AppDelegate::screenFrame() const {
    if (options_.screenFrame) {
        return options_.screenFrame();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

QRect AppDelegate::visibleFrame() const {
    if (options_.visibleFrame) {
        return options_.visibleFrame();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

QWidget* AppDelegate::mainWindow() const {
    return videoEditorController_.get();
}

// ---- start-up ----

VideoEditorAppWrapper* AppDelegate::appWrapper() {
    // The wrapper is made on the first call that needs it, and a failed attempt is repeated at the
    // next call. Code that must not start the engine by accident, such as requestQuit or
    // menuFacts, reads appWrapper_ directly.
    if (!appWrapper_ && options_.makeWrapper) {
        appWrapper_ = options_.makeWrapper(this);
        if (appWrapper_) {
            // A copy of a project open in another program goes on under the name the person gives.
            const QPointer<AppDelegate> self(this);
            // The handler is kept by the wrapper, so it holds a guarded pointer and does nothing
            // once the delegate is gone.
            appWrapper_->setSaveCopyHandler([self] {
                if (self) {
                    self->onSaveProjectAs();
                }
            });
        }
    }
    return appWrapper_.get();
}

bool AppDelegate::applicationDidFinishLaunching() {
    DNRoughLog("App did finish launch");
    RecordInstallDates();
    QSettings& defaults = UserDefaults();
    const QVariant stored = defaults.value(QStringLiteral("CurVersion"));
    const QString version = options_.version.isEmpty() ? AppShortVersion() : options_.version;
    AppSetting& setting = AppSetting::shareSetting();
    // A start counts as the first run when no version is stored or the stored one differs. With
    // "2.0" stored and "2.1" running, firstRun is true and the previous version is "2.0"; the next
    // start finds "2.1" and is an ordinary one.
    setting.setFirstRun(!stored.isValid() || stored.toString() != version);
    setting.setPreviousVersion(stored.toString());
    // Written after the comparison above; stored earlier, it would make each start look like a
    // repeated one.
    defaults.setValue(QStringLiteral("CurVersion"), version);
    // The texts must be loaded before the first LocalizedString below, including those of the
    // failure message.
    if (!IsLanguageBundleLoaded()) {
        LoadLanguageBundle();
    }
    // Made before the wrapper, because the wrapper's plug-in loading reports to this splash
    // through the appWrapper callbacks.
    splash_ = std::make_unique<SplashWindow>();
    if (appWrapper() == nullptr) {
        // The user hears why nothing starts: the folder the engine could not make (most often a home
        // that cannot be written) and the system's reason.
        const VideoEditorAppWrapper::StartFailure failure = VideoEditorAppWrapper::lastStartFailure();
        QString informative;
        if (!failure.folder.isEmpty()) {
            informative = LocalizedString(QStringLiteral("The folder %1 cannot be made: %2.")).arg(failure.folder, failure.reason);
            // These three codes mean that the place cannot be written, so the parent folder is
            // named as well: for a folder /a/b that could not be made, the added line speaks of
            // /a.
            if (failure.error == EACCES || failure.error == EPERM || failure.error == EROFS) {
                informative += QLatin1Char('\n') + LocalizedString(QStringLiteral("The folder %1 cannot be written."))
                                                        .arg(QFileInfo(failure.folder).absolutePath());
            }
        }
        ask(LocalizedString(QStringLiteral("Framewick could not start its engine.")), informative,
            {LocalizedString(QStringLiteral("Quit"))});
        DNRoughLog("the engine wrapper could not be created: %s %s", failure.folder.toUtf8().constData(),
                   failure.reason.toUtf8().constData());
        return false;
    }
    tipWindowController_ = std::make_unique<LTipWindowController>(LocalizedString(QStringLiteral("Save successfully")));
    if (setting.firstRun()) {
        OpenInstallLink(WelcomePageLink());
    }
    return true;
}

void AppDelegate::appWrapperStartLoadPlugin(VideoEditorAppWrapper*) {
    // Loading can be reported again after closeWindows dropped the splash, so a missing one is
    // made anew.
    if (!splash_) {
        splash_ = std::make_unique<SplashWindow>();
    }
    splash_->showOnScreen(screenFrame());
}

void AppDelegate::appWrapperLoadPluginProgress(VideoEditorAppWrapper*, double progress, const QString& message) {
    if (!splash_) {
        return;
    }
    splash_->setProgress(progress, message.isNull() ? QString() : message);
    // The helper gives a text just for some progress values, which keeps the log from getting a
    // line per report.
    if (const std::optional<QString> text = SplashPercentText(progress)) {
        DNRoughLog("loading plug-ins %s", text->toUtf8().constData());
    }
}

void AppDelegate::appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) {
    // Holds the GUI thread for a tenth of a second before the splash goes. The options can supply
    // their own wait in place of the sleep.
    if (options_.block) {
        options_.block(100);
    } else {
        QThread::msleep(100);
    }
    if (splash_) {
        splash_->orderOut();
    }
    // A repeated report must not build a second main window over the first, and without a wrapper
    // there is nothing to show in it. The splash has been taken away by then in both cases.
    if (videoEditorController_ || wrapper == nullptr) {
        return;
    }
    VideoEditorWndController::Options options;
    options.windows = windows_.get();
    options.updates = options_.updates;
    options.now = options_.now;
    options.popupTimer = options_.popupTimer;
    options.screenArea = options_.windowScreenArea;
    // The window calls this at the end of its own close, when the question about the project has
    // been dealt with; that is why it leads to willTerminate and not back to requestQuit.
    options.terminate = [this] { willTerminate(); };
    options.save = [this] { onSaveProject(); };
    videoEditorController_ = std::make_unique<VideoEditorWndController>(wrapper, options);
    if (VE2ViewController* view = videoEditorController_->videoEditorView()) {
        // Project opening and archiving report in the kit's file-loading window.
        view->projectLoader()->setSheetFactory([] { return std::make_unique<FileLoadSheet>(); });
        // The loader gets a plain pointer. The picker stays owned by the delegate, and
        // closeWindows destroys the main window before the delegate's members go, so the pointer
        // outlives its use.
        view->projectLoader()->setResolutionPicker(resolutionPicker_.get());
    }
    // Needs the main window, which becomes the menu bar's parent and supplies the marker and arrow
    // actions, so it comes after the controller is made and before the window is shown.
    buildMainMenu();
    const ShellWindowRegistry& windows = registry();
    // The installation's smoke test (--exit-after-show) goes straight to the main window: the
    // first-run hardware test waits for the user, and it stays due for the next start.
    const bool detected = options_.exitAfterShow || !windows.makeFirstRunView || !windows.hardwareDetected ||
                          windows.hardwareDetected();
    if (detected) {
        hardwareDetectCallback();
    } else {
        showHardwareTestWnd();
    }
}

void AppDelegate::showHardwareTestWnd() {
    DNRoughLog("Test hardare encoder performance");
    hadViewController_ = registry().makeFirstRunView();
    // If the registry gives no view, the test is skipped and the main window opens at once, so the
    // program cannot be left without a window.
    if (!hadViewController_ || hadViewController_->view() == nullptr) {
        hadViewController_.reset();
        hardwareDetectCallback();
        return;
    }
    hardwareTesting_ = true;
    const QPointer<AppDelegate> self(this);
    hadViewController_->setFinishBlock([self] {
        if (self) {
            // Off the view's own call: the view goes with the window.
            QTimer::singleShot(0, self.data(), [self] {
                // Tested a second time, because the delegate may have gone between posting the
                // call and its running.
                if (self) {
                    self->hardwareDetectCallback();
                }
            });
        }
    });
    hardwareCheckWnd_ = std::make_unique<HardwareCheckWindow>();
    // The test window grows out of the place where the splash was, which still has its geometry
    // while hidden. Without a splash, the frame a 480x300 one would have is used.
    const QRect splash = splash_ ? splash_->geometry() : SplashFrameOnScreen(screenFrame(), QSize(480, 300));
    hardwareCheckWnd_->growFrom(splash, hadViewController_->view(), true);
}

void AppDelegate::hardwareDetectCallback() {
    DNRoughLog("display editor main window");
    // Cleared before the early return below, since openFile and the menu rules hold projects and
    // commands back for as long as it is set.
    hardwareTesting_ = false;
    if (hardwareCheckWnd_) {
        hardwareCheckWnd_->hide();
    }
    if (!videoEditorController_) {
        return;
    }
    videoEditorController_->show();
    videoEditorController_->raise();
    videoEditorController_->activateWindow();
    videoEditorController_->startBackgroundCheckTask();
    // With 100 ms between looks, 600 attempts give the window about 60 seconds to appear.
    reportShownWhenExposed(600);
}

void AppDelegate::reportShownWhenExposed(int attemptsLeft) {
    // The report is made once: after the first success shownReported_ ends later calls, even when
    // the window is shown again.
    if (!videoEditorController_ || shownReported_) {
        return;
    }
    QWindow* handle = videoEditorController_->windowHandle();
    // A window can be visible to Qt before the display server has put it on screen; isExposed is
    // what shows that it is really there.
    if (handle != nullptr && handle->isExposed()) {
        shownReported_ = true;
        const QByteArray title = videoEditorController_->windowTitle().toUtf8();
        DNRoughLog("main window shown: %s", title.constData());
        std::printf("framewick: main window shown (%s)\n", title.constData());
        std::fflush(stdout);
        if (options_.exitAfterShow) {
            // Exit code 0 tells the caller of a smoke test that the window appeared; the branch
            // for attempts used up gives 1. Without exitAfterShow both branches just print.
            options_.exit ? options_.exit(0) : QCoreApplication::exit(0);
        }
        return;
    }
    if (attemptsLeft <= 0) {
        std::printf("framewick: main window made but not exposed\n");
        std::fflush(stdout);
        if (options_.exitAfterShow) {
            options_.exit ? options_.exit(1) : QCoreApplication::exit(1);
        }
        return;
    }
    // One attempt is used per wait, so a start value of 3 gives looks at 3, 2, 1 and 0 and ends at
    // the last. The timer is bound to this object and does not fire after its destruction.
    QTimer::singleShot(100, this, [this, attemptsLeft] { reportShownWhenExposed(attemptsLeft - 1); });
}

// Tells whether a project from outside may be opened now. It may when the window in front is the
// main window or the new-project window; a different dialog has to close first.
bool AppDelegate::canTakeHandOver() const {
    if (!videoEditorController_) {
        return true;  // parked until the editor view has loaded
    }
    QWidget* main = nullptr;
    if (options_.mainWindowQuery) {
        main = options_.mainWindowQuery();
    } else {
        // A modal window is looked for before the active one, because it blocks the main window
        // even when another window has the focus.
        main = QApplication::activeModalWidget();
        if (main == nullptr) {
            main = QApplication::activeWindow();
        }
        if (main == nullptr) {
            main = videoEditorController_.get();  // the program is in the background: its main window
        }
    }
    if (main == nullptr) {
        return false;
    }
    // The window found may be a widget inside another, so the comparison uses its top-level
    // window.
    main = main->window();
    return main == videoEditorController_.get() || qobject_cast<NewProjWndController*>(main) != nullptr;
}

bool AppDelegate::openFile(const QString& path) {
    DNRoughLog("directly open project %s", path.toUtf8().constData());
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Both conditions come before anything is touched, so a false return leaves the open project
    // as it was.
    if (!IsHandOverProjectPath(absolute) || !canTakeHandOver()) {
        return false;
    }
    // During the first-run hardware test the main window is not shown yet: the project waits for it.
    if (videoEditorController_ && videoEditorController_->videoEditorView() != nullptr && !hardwareTesting_) {
        // The same loader call as for Open Project, but with the project named, where the menu
        // command passes an empty URL.
        videoEditorController_->videoEditorView()->projectLoader()->newProject(true, QUrl::fromLocalFile(absolute));
    } else if (VideoEditorAppWrapper* wrapper = appWrapper()) {
        // This branch also makes the wrapper if needed, so a project named before start-up has
        // finished is kept for the editor instead of being lost.
        wrapper->setProjURLToOpen(absolute);
    } else {
        return false;
    }
    return true;
}

// Accepts a project passed on by a second run. True means that the path was taken, not that the
// project is open: the opening happens later in the timer's callback, where a failure is written
// to the log.
bool AppDelegate::takeHandOver(const QString& path) {
    if (!IsHandOverProjectPath(QFileInfo(path).absoluteFilePath())) {
        return false;
    }
    DNRoughLog("project handed over: %s", path.toUtf8().constData());
    // One path is kept. A second hand-over that arrives before the first was opened replaces it.
    pendingHandOver_ = path;
    if (handOverTimer_ == nullptr) {
        handOverTimer_ = new QTimer(this);
        handOverTimer_->setInterval(250);
        connect(handOverTimer_, &QTimer::timeout, this, [this] {
            // Nothing is opened once quitting has begun; the timer stops instead of looking on.
            if (pendingHandOver_.isEmpty() || quitting_ || terminated_) {
                handOverTimer_->stop();
                return;
            }
            if (!canTakeHandOver()) {
                // The timer may have been started with 0 below; left at that, it would fire
                // without pause for as long as a dialog stays up.
                handOverTimer_->setInterval(250);  // a window is in the way: the next look
                return;
            }
            // Stopped, and the path taken out, before the open begins: opening can ask questions
            // that run the event loop, where a new hand-over may arrive. It then finds an empty
            // slot and a stopped timer, and is not wiped when this open returns.
            handOverTimer_->stop();
            const QString kept = std::exchange(pendingHandOver_, QString());
            if (!openFile(kept)) {
                DNRoughLog("the handed-over project %s is gone", kept.toUtf8().constData());
            }
        });
    }
    // The second run hears the answer at once; the open (and any question it asks) follows from
    // the event loop: at once when nothing is in the way, else when the window in the way closed.
    handOverTimer_->start(canTakeHandOver() ? 0 : 250);
    return true;
}

// ---- quit ----

bool AppDelegate::requestQuit() {
    // Asking again while a quit is under way is answered with true and repeats no question; the
    // window's close can lead back here.
    if (quitting_ || terminated_) {
        return true;
    }
    if (ExportWindowIsUp()) {
        // An export reads the project that quitting would close: it ends (or is stopped) first.
        relaunchAfterQuit_ = false;
        return false;
    }
    // Read directly and not through appWrapper(), which would start an engine just to quit.
    VideoEditorAppWrapper* wrapper = appWrapper_.get();
    // The question is put just when a project is open. The wrapper's false means that the person
    // chose to stay.
    if (wrapper != nullptr && wrapper->hasProject() && !wrapper->alertChangeProject()) {
        relaunchAfterQuit_ = false;  // a cancelled quit starts no relaunch
        return false;
    }
    // Set after the last point where the quit can be refused and before the window closes, so
    // calls that arrive during the close see it.
    quitting_ = true;
    if (videoEditorController_ && videoEditorController_->isVisible()) {
        // The window's own close ends the player and the text engine, then reaches willTerminate; the
        // project needs no further question now.
        videoEditorController_->close();
        // The close may end without calling willTerminate, so it is called here in that case;
        // terminated_ tells the two apart.
        if (!terminated_) {
            willTerminate();
        }
    } else {
        willTerminate();
    }
    return true;
}

void AppDelegate::willTerminate() {
    // Both the window's close and requestQuit can arrive here, and the engine must be ended and
    // the exit asked for just once.
    if (terminated_) {
        return;
    }
    terminated_ = true;
    // The helper starts here because the quit can no longer be refused at this point. A refused
    // quit has already cleared the flag in requestQuit.
    if (relaunchAfterQuit_) {
        const QString program =
            options_.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.programPath;
        if (!StartRelaunchHelper(program, getpid(), options_.relaunchOptions, options_.startDetached)) {
            DNRoughLog("the relaunch helper could not start");
        }
    }
    // The engine is ended while the event loop still runs; the exit is requested as the last step.
    if (appWrapper_) {
        appWrapper_->terminate();
    }
    DNRoughLog("Application will terminate");
    options_.exit ? options_.exit(0) : QCoreApplication::exit(0);
}

// ---- links ----

QString AppDelegate::traceSuffix(const QString& tag) {
    return AppSetting::shareSetting().traceFlags(tag);
}

QString AppDelegate::phpRedirectLink(const QString& tag, const QString& jump, const QString& event) {
    return AppSetting::shareSetting().makeRedirectParams(tag, jump, event);
}

bool AppDelegate::showAdvanceToolTip() {
    VideoEditorAppWrapper* wrapper = appWrapper_.get();
    AppConfWrapper* settings = wrapper != nullptr ? wrapper->appSetting() : nullptr;
    // Without settings the tips are shown. The stored switch has the opposite sense, so its value
    // is inverted below.
    if (settings == nullptr) {
        return true;
    }
    return !settings->getConfigureValue(QStringLiteral("DisableAdvanceToolTips"), AppConfWrapper::kBool).toBool();
}

// ---- menus ----

QAction* AppDelegate::addCommand(QMenu* menu, const QString& title, const QString& name, std::function<void()> run,
                                 bool registered) {
    auto* item = menu->addAction(title);
    item->setObjectName(name);
    // validateMenuItem refuses an item whose property is false, which greys out commands whose
    // window has no opener in the registry.
    item->setProperty("registered", registered);
    // The shortcut list is searched by the English title, so commands must be added before
    // localizationMainMenu replaces the texts. A title without an entry gets no key.
    const QString keys = ShortcutForCommand(VideoEditorAppWrapper::shortCuts(), title);
    if (!keys.isEmpty()) {
        item->setShortcut(QKeySequence(keys, QKeySequence::NativeText));
    }
    // The command is moved into the connection, and the item is captured so that it can be judged
    // again at the moment it fires.
    connect(item, &QAction::triggered, this, [this, item, run = std::move(run)] {
        // A key reaches a command only when its item is enabled now.
        if (validateMenuItem(item)) {
            run();
        }
    });
    return item;
}

QAction* AppDelegate::addTagged(QMenu* menu, const QString& title, int tag) {
    // The tag serves three ends: it forms the object name ("tag" and the number), is passed to
    // onAppMenuItemClicked, and is stored as data for the enabling rules.
    QAction* item = addCommand(menu, title, QStringLiteral("tag%1").arg(tag), [this, tag] { onAppMenuItemClicked(tag); });
    item->setData(tag);
    return item;
}

QAction* AppDelegate::addTimelineEdit(QMenu* menu, const QString& title, const QString& name, int tableAction) {
    QAction* item = addCommand(menu, title, name, [this, tableAction] {
        // The timeline table is looked up when the command runs, not when the menu is built, so
        // the item holds no pointer that could go stale.
        VE2ViewController* view = videoEditorController_ ? videoEditorController_->videoEditorView() : nullptr;
        EditorTimelineWidgets* widgets = view != nullptr ? view->timelineWidgets() : nullptr;
        if (widgets != nullptr && widgets->table() != nullptr) {
            widgets->table()->performEditAction(static_cast<LTimelineTableView::Action>(tableAction));
        }
    });
    // This property sends the item through editCommandValid, where the table itself decides
    // whether the action is possible.
    item->setProperty("tableAction", tableAction);
    return item;
}

QAction* AppDelegate::addWindowCommand(QMenu* menu, const QString& title, QAction* command) {
    // The action belongs to the main window; the guarded pointer turns the item into one that does
    // nothing if the action is deleted.
    const QPointer<QAction> target(command);
    QAction* item = addCommand(menu, title, command != nullptr ? command->objectName() : QString(), [this, target] {
        if (target != nullptr && videoEditorController_ && videoEditorController_->validateMenuItem(target)) {
            // QAction::trigger does nothing on a disabled action, and its enabled state may be out
            // of date. The line above has just judged it valid, so it is enabled first.
            target->setEnabled(true);
            target->trigger();
        }
    });
    // Stored as a plain QObject pointer, which QVariant handles without extra registration;
    // editCommandValid casts it back.
    item->setProperty("windowCommand", QVariant::fromValue(static_cast<QObject*>(command)));
    return item;
}

bool AppDelegate::editCommandValid(const QAction* item) const {
    const QVariant tableAction = item->property("tableAction");
    const QVariant windowCommand = item->property("windowCommand");
    // An item that carries neither property has no edit condition of its own and passes.
    if (!tableAction.isValid() && !windowCommand.isValid()) {
        return true;
    }
    VideoEditorAppWrapper* wrapper = appWrapper_.get();
    // Edit commands work on the open project's timeline, so without a window, wrapper or project
    // they are refused before the table is asked.
    if (!videoEditorController_ || wrapper == nullptr || !wrapper->hasProject()) {
        return false;
    }
    if (tableAction.isValid()) {
        VE2ViewController* view = videoEditorController_->videoEditorView();
        EditorTimelineWidgets* widgets = view != nullptr ? view->timelineWidgets() : nullptr;
        LTimelineTableView* table = widgets != nullptr ? widgets->table() : nullptr;
        return table != nullptr &&
               table->validateMenuItem(static_cast<LTimelineTableView::Action>(tableAction.toInt()), 0);
    }
    const auto* command = qobject_cast<const QAction*>(windowCommand.value<QObject*>());
    return command != nullptr && videoEditorController_->validateMenuItem(command);
}

void AppDelegate::buildMainMenu() {
    // The menu is built once per main window; a second call would leave two bars and double
    // connections.
    if (!videoEditorController_ || menuBar_) {
        return;
    }
    auto* bar = new QMenuBar(videoEditorController_.get());
    bar->setObjectName(QStringLiteral("mainMenu"));
    menuBar_ = bar;
    const ShellWindowRegistry& windows = registry();

    QMenu* app = bar->addMenu(QStringLiteral("Framewick"));
    app->setObjectName(QStringLiteral("applicationMenu"));
    addCommand(app, QStringLiteral("About Framewick"), QStringLiteral("onApplicationAbout"),
               [this] { onApplicationAbout(); });
    // The last argument is false when the registry cannot open an update window, so the item is
    // listed but disabled. Preferences and Keyboard Shortcuts follow the same rule.
    addCommand(app, QStringLiteral("Check for Updates..."), QStringLiteral("onCheckUpdateAction"),
               [this] { onCheckUpdateAction(); }, static_cast<bool>(windows.showUpgradeWindow));
    app->addSeparator();
    addCommand(app, QStringLiteral("Preferences..."), QStringLiteral("onApplicationPreferences"),
               [this] { onApplicationPreferences(); }, static_cast<bool>(windows.showPreferences));
    addCommand(app, QStringLiteral("Keyboard Shortcuts"), QStringLiteral("onApplicationShortcuts"),
               [this] { onApplicationShortcuts(); }, static_cast<bool>(windows.showShortcuts));
    app->addSeparator();
    addCommand(app, QStringLiteral("Quit"), QStringLiteral("MyTerminate"), [this] { MyTerminate(); });

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    addCommand(file, QStringLiteral("New Project"), QStringLiteral("onNewProject"), [this] { onNewProject(); });
    addCommand(file, QStringLiteral("Open Project..."), QStringLiteral("onOpenProject"), [this] { onOpenProject(); });
    file->addSeparator();
    addCommand(file, QStringLiteral("Save Project"), QStringLiteral("onSaveProject"), [this] { onSaveProject(); });
    addCommand(file, QStringLiteral("Save Project As..."), QStringLiteral("onSaveProjectAs"),
               [this] { onSaveProjectAs(); });
    addCommand(file, QStringLiteral("Archive Project..."), QStringLiteral("onArchiveProject"),
               [this] { onArchiveProject(); });
    addCommand(file, QStringLiteral("Close Project"), QStringLiteral("onCloseProject"), [this] { onCloseProject(); });
    file->addSeparator();
    // Tagged items share one handler, onAppMenuItemClicked, which passes the tags it does not
    // handle itself to the main window as editor events.
    addTagged(file, QStringLiteral("Import File..."), MenuTag::kImportMedia);
    file->addSeparator();
    addTagged(file, QStringLiteral("Export"), MenuTag::kExportVideoAudio);
    addTagged(file, QStringLiteral("Export Video"), MenuTag::kExportVideo);
    addTagged(file, QStringLiteral("Export Audio"), MenuTag::kExportAudio);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // The timeline's edit commands answer their keys wherever the focus is in the main window; a
    // focused text input keeps its own editing keys (the items are disabled meanwhile).
    using TableAction = LTimelineTableView::Action;
    addTimelineEdit(edit, QStringLiteral("Undo"), QStringLiteral("undo"), static_cast<int>(TableAction::Undo));
    addTimelineEdit(edit, QStringLiteral("Redo"), QStringLiteral("redo"), static_cast<int>(TableAction::Redo));
    edit->addSeparator();
    addTimelineEdit(edit, QStringLiteral("Cut"), QStringLiteral("cut"), static_cast<int>(TableAction::Cut));
    addTimelineEdit(edit, QStringLiteral("Copy"), QStringLiteral("copy"), static_cast<int>(TableAction::Copy));
    addTimelineEdit(edit, QStringLiteral("Paste"), QStringLiteral("paste"), static_cast<int>(TableAction::Paste));
    QAction* remove =
        addTimelineEdit(edit, QStringLiteral("Delete"), QStringLiteral("delete"), static_cast<int>(TableAction::Delete));
    // The Delete key as well as the listed Backspace.
    remove->setShortcuts({remove->shortcut(), QKeySequence(Qt::Key_Delete)});
    QAction* selectAll = addTimelineEdit(edit, QStringLiteral("Select All"), QStringLiteral("selectAll"),
                                         static_cast<int>(TableAction::SelectAll));
    // Set after the item was made, so the platform's own Select All key replaces whatever the
    // shortcut list gave.
    selectAll->setShortcut(QKeySequence::SelectAll);
    edit->addSeparator();
    addTagged(edit, QStringLiteral("Ripple Delete"), MenuTag::kRippleDelete);
    addTagged(edit, QStringLiteral("Split"), MenuTag::kSplitSelected);
    addTagged(edit, QStringLiteral("Split All"), MenuTag::kSplitAll);
    edit->addSeparator();
    addWindowCommand(edit, QStringLiteral("Add Marker in Clip"), videoEditorController_->addClipMarkerAction());
    addWindowCommand(edit, QStringLiteral("Add Marker in Timeline"), videoEditorController_->addTimelineMarkerAction());

    QMenu* play = bar->addMenu(QStringLiteral("Play"));
    play->setObjectName(QStringLiteral("playMenu"));
    addTagged(play, QStringLiteral("Play/Pause"), MenuTag::kPlayPause);
    addTagged(play, QStringLiteral("Stop"), MenuTag::kPause);
    addTagged(play, QStringLiteral("Previous Frame"), MenuTag::kPreviousFrame);
    addTagged(play, QStringLiteral("Next Frame"), MenuTag::kNextFrame);

    QMenu* window = bar->addMenu(QStringLiteral("Window"));
    window->setObjectName(QStringLiteral("windowMenu"));
    addCommand(window, QStringLiteral("Log"), QStringLiteral("onAppLoggerAction"), [this] { onAppLoggerAction(); });
    addCommand(window, QStringLiteral("Debug Settings"), QStringLiteral("onAppTestAction"),
               [this] { onAppTestAction(); });

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    // A build without the product's site or support address offers no item that would lead nowhere.
    addTagged(help, QStringLiteral("User Guide"), MenuTag::kUserGuide)->setVisible(!UserGuideLink().isEmpty());
    addTagged(help, QStringLiteral("Home Page"), MenuTag::kHomePage)->setVisible(!HomePageLink().isEmpty());
    setupLanuageMenu(help);
    // Comes after the last menu has been filled, as it walks the finished tree, and after the
    // shortcuts were found by their English titles.
    localizationMainMenu();

    // The search goes through submenus too, so the language menu also refreshes the enabled states
    // when it opens.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &AppDelegate::validateMenuItems);
    }
    // Connected after the general refresh and therefore run after it, so the ticks and tooltips
    // are set on entries already judged.
    connect(languageMenu_, &QMenu::aboutToShow, this, &AppDelegate::menuWillOpen);
    videoEditorController_->setMenuBar(bar);
    // The menu owns the frame keys: the window's own arrow commands give theirs up, so that one
    // action answers each key (two would make the key ambiguous and neither would run).
    for (QAction* arrow : {videoEditorController_->moveLeftAction(), videoEditorController_->moveRightAction()}) {
        if (arrow != nullptr) {
            arrow->setShortcut(QKeySequence());
        }
    }
    menuItems_.clear();  // gathered at the first validation, from the finished menu
    // The windows already on screen; later ones are heard from their show and hide events.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            noteWindowShown(window, true);
        }
    }
    // Placed on the application, because shortcuts and windows opening or closing concern widgets
    // all over the program. The destructor takes the filter away again.
    qApp->installEventFilter(this);
    validateMenuItems();
}

void AppDelegate::setupLanuageMenu(QMenu* help) {
    help->addSeparator();
    auto* language = new QMenu(QString(), help);
    language->setObjectName(QStringLiteral("languageMenu"));
    // A language without a table is listed but cannot be chosen; its tooltip says why.
    language->setToolTipsVisible(true);
    QAction* item = help->addMenu(language);
    item->setText(LocalizedString(QStringLiteral("Language")));
    item->setObjectName(QStringLiteral("languageItem"));
    const QStringList& list = InterfaceLanguageList();
    for (int index = 0; index < list.size(); ++index) {
        QAction* entry = language->addAction(InterfaceLanguageOwnName(list[index]));
        entry->setObjectName(QStringLiteral("language%1").arg(index));
        // The index into InterfaceLanguageList is the entry's identity: the tick, the availability
        // check and the language change all go by it.
        entry->setData(index);
        entry->setCheckable(true);
        // Marks the entry for two other methods: validateMenuItem then judges it by its language,
        // and translateMenuItem leaves its name alone.
        entry->setProperty("languageEntry", true);
        // These entries do not go through addCommand, so they make the same check before acting
        // themselves.
        connect(entry, &QAction::triggered, this, [this, entry, index] {
            if (validateMenuItem(entry)) {
                onAppLanguageChanged(index);
            }
        });
    }
    // Must be set before the next call, which reads the entries through this member.
    languageMenu_ = language;
    noteUnavailableLanguages();
    QAction* feedback = help->addAction(LocalizedString(QStringLiteral("Send Feedback")));
    feedback->setObjectName(QStringLiteral("onAppFeedbackAction"));
    feedback->setVisible(!SupportMailAddress().isEmpty());
    connect(feedback, &QAction::triggered, this, [this, feedback] {
        if (validateMenuItem(feedback)) {
            onAppFeedbackAction();
        }
    });
}

QAction* AppDelegate::menuAction(const QString& objectName) const {
    return menuBar_ ? menuBar_->findChild<QAction*>(objectName) : nullptr;
}

QList<QAction*> AppDelegate::allMenuActions() const {
    QList<QAction*> actions;
    if (!menuBar_) {
        return actions;
    }
    for (QAction* action : menuBar_->findChildren<QAction*>()) {
        // Keeps the items a person can choose. Separators and items that open a submenu are left
        // out, as are actions without a name, which were not added by this class.
        if (!action->isSeparator() && action->menu() == nullptr && !action->objectName().isEmpty()) {
            actions.push_back(action);
        }
    }
    return actions;
}

void AppDelegate::noteWindowShown(QWidget* window, bool shown) {
    // The list holds the windows on screen now (a handful): pointers of windows gone drop out.
    shownWindows_.erase(std::remove_if(shownWindows_.begin(), shownWindows_.end(),
                                       [window](const QPointer<QWidget>& each) { return each == nullptr || each == window; }),
                        shownWindows_.end());
    if (shown) {
        // An earlier entry for the same window was removed above, so a repeated show event leaves
        // one entry and a hide event leaves none.
        shownWindows_.emplace_back(window);
    }
}

MenuFacts AppDelegate::menuFacts() const {
    // Every fact is read in constant time: the windows on screen from their own show and hide
    // events, the selection and the timeline's buttons from the model's own lists and states. A key
    // asks these before each shortcut, so nothing here may walk the widget tree or the clips.
    MenuFacts facts;
    facts.hardwareTesting = hardwareTesting_;
    facts.editorExists = videoEditorController_ != nullptr;
    bool exportWindowUp = false;
    for (const QPointer<QWidget>& window : shownWindows_) {
        // An entry can be stale in two ways, deleted or hidden without having been removed yet,
        // and counts for nothing in either case.
        if (window == nullptr || !window->isVisible()) {
            continue;
        }
        if (IsExportWindow(window)) {
            exportWindowUp = true;
        }
        const auto* dialog = qobject_cast<const QDialog*>(window.data());
        // A sheet is a window-modal dialog whose parent lies in the main window. Dialogs of other
        // windows, or ones that are not modal, do not set the fact.
        const QWidget* owner = dialog != nullptr ? dialog->parentWidget() : nullptr;
        if (owner != nullptr && videoEditorController_ && owner->window() == videoEditorController_.get() &&
            dialog->windowModality() == Qt::WindowModal) {
            facts.sheetAttached = true;
        }
    }
    facts.sheetAttached = facts.sheetAttached || saveProgressShown();
    // An export window counts as modal even when Qt does not list it as the active modal widget,
    // so the menus stay blocked while it is up.
    facts.modalWindow = QApplication::activeModalWidget() != nullptr || exportWindowUp;
    VideoEditorAppWrapper* wrapper = appWrapper_.get();
    // The timeline is asked just when a project is open; otherwise the three facts below keep the
    // defaults of MenuFacts.
    TimelineWrapper* timeline = wrapper != nullptr && wrapper->hasProject() ? wrapper->timeline() : nullptr;
    if (timeline != nullptr) {
        facts.rippleDeleteValid = timeline->validateButton(-999);
        facts.splitSelectedValid = timeline->validateButton(1);
        facts.splitAllValid = timeline->validateButton(2);
    }
    if (videoEditorController_) {
        // Focus in another window does not count, since the menu keys concern text typed inside
        // the main window.
        const QWidget* focus = QApplication::focusWidget();
        // Any text input keeps its arrow keys: the line and text editors, and a view that takes
        // typed text now (the preview while a title is being typed on it).
        facts.textInputFocused = focus != nullptr && focus->window() == videoEditorController_.get() &&
                                 (qobject_cast<const QLineEdit*>(focus) != nullptr ||
                                  qobject_cast<const QTextEdit*>(focus) != nullptr ||
                                  qobject_cast<const QPlainTextEdit*>(focus) != nullptr ||
                                  qobject_cast<const QAbstractSpinBox*>(focus) != nullptr ||
                                  focus->inputMethodQuery(Qt::ImEnabled).toBool());
        if (VE2ViewController* view = videoEditorController_->videoEditorView()) {
            if (const MediaPlayerWrapper* player = view->currentPlayer()) {
                facts.playerHasAudio = player->haveAudio();
                facts.playerHasVideo = player->haveVideo();
            }
        }
    }
    return facts;
}

// Collects fresh facts for a single item, as a command needs when it fires. A pass over many items
// uses the other overload with one shared set.
bool AppDelegate::validateMenuItem(const QAction* item) const {
    return item != nullptr && validateMenuItem(item, menuFacts());
}

bool AppDelegate::validateMenuItem(const QAction* item, const MenuFacts& facts) const {
    if (item == nullptr) {
        return false;
    }
    // Items without the property, such as the language entries and the feedback item, pass this
    // test; just an explicit false refuses.
    if (!item->property("registered").isNull() && !item->property("registered").toBool()) {
        return false;  // its window is not built yet
    }
    if (item->property("languageEntry").toBool()) {
        const QStringList& list = InterfaceLanguageList();
        const int index = item->data().toInt();
        // The index is checked before it is used on the list, and a language without a table stays
        // disabled even when the general rule would allow it.
        return MenuGeneralRule(facts) && index >= 0 && index < list.size() && InterfaceLanguageAvailable(list[index]);
    }
    // Edit commands need two answers: whether the action is possible now, and whether the windows
    // and the focus allow it.
    if (item->property("tableAction").isValid() || item->property("windowCommand").isValid()) {
        return MenuEditCommandEnabled(editCommandValid(item), facts);
    }
    // A plain command has no data and is judged as tag 0.
    return MenuItemEnabled(item->data().isValid() ? item->data().toInt() : 0, facts);
}

void AppDelegate::validateMenuItems() {
    if (!menuBar_) {
        return;
    }
    // The list is gathered once and then reused, so that a key press does not search the menu tree
    // again. buildMainMenu empties it when the menu is finished.
    if (menuItems_.isEmpty()) {
        for (QAction* item : allMenuActions()) {
            menuItems_.push_back(item);
        }
    }
    // One set of facts for the whole pass keeps it cheap and makes the items agree with one
    // another.
    const MenuFacts facts = menuFacts();
    for (const QPointer<QAction>& item : std::as_const(menuItems_)) {
        if (item != nullptr) {
            item->setEnabled(validateMenuItem(item, facts));
        }
    }
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // Qt sends this event before it looks for a matching shortcut, so the states set here
        // decide whether the key that is being pressed reaches a command.
        case QEvent::ShortcutOverride:
            if (menuBar_ && videoEditorController_) {
                // The keys of the menu reach only the commands enabled now; a text input keeps its keys.
                validateMenuItems();
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                // Child widgets show and hide all the time; the list of windows concerns top-level
                // ones alone.
                if (widget->isWindow()) {
                    noteWindowShown(widget, event->type() == QEvent::Show);
                    if (event->type() == QEvent::Hide) {
                        // A sheet or dialog that had the keyboard gives it back as it goes: to the
                        // topmost modal window of ours still up over its window, else to its window.
                        // Without this the display server may leave the keyboard with no window of
                        // ours (with no window manager, or one that does not refocus the owner), and
                        // the menus' keys stop working until a click. Activation gives the keyboard
                        // back to the widget that had it before in that window.
                        ReturnKeyboardAfterHide(widget);
                    }
                }
            }
            break;
        default:
            break;
    }
    // The base class answers false, so the watched events go on to their receivers; this filter
    // looks but does not swallow.
    return QObject::eventFilter(watched, event);
}

void AppDelegate::menuWillOpen() {
    if (!languageMenu_) {
        return;
    }
    const QString stored =
        UserDefaults().value(QStringLiteral("kAppCustomizeLanguage"), QStringLiteral("Default")).toString();
    // The stored name is turned into an index, and the entry with the same data gets the tick.
    // Without a stored choice the name "Default" is looked up.
    const int current = InterfaceLanguageIndex(stored);
    for (QAction* item : languageMenu_->actions()) {
        item->setChecked(item->data().toInt() == current);
    }
    noteUnavailableLanguages();
}

void AppDelegate::noteUnavailableLanguages() {
    const QStringList& list = InterfaceLanguageList();
    for (QAction* item : languageMenu_->actions()) {
        const int index = item->data().toInt();
        const bool available = index >= 0 && index < list.size() && InterfaceLanguageAvailable(list[index]);
        // An available language gets an empty tooltip, which also clears a note set at an earlier
        // call.
        item->setToolTip(available ? QString() : InterfaceLanguageUnavailableNote());
        item->setEnabled(validateMenuItem(item));
    }
}

void AppDelegate::onAppLanguageChanged(int tag) {
    const QStringList& list = InterfaceLanguageList();
    if (tag < 0 || tag >= list.size()) {
        return;
    }
    // The choice is kept whatever the answer; it takes effect at the next start.
    UserDefaults().setValue(QStringLiteral("kAppCustomizeLanguage"), list[tag]);
    // Written out now, because a restart may follow at once and the new process reads the choice
    // from the stored settings.
    UserDefaults().sync();
    const int answer = ask(LocalizedString(QStringLiteral("Changes to the languages take effect upon relaunch.")),
                           QString(),
                           {LocalizedString(QStringLiteral("Restart Now")), LocalizedString(QStringLiteral("Restart Later"))});
    if (answer == 1000) {
        // Set before the quit is asked for, since willTerminate reads it inside that call. If the
        // quit is refused it is cleared, so a later ordinary quit does not restart the program.
        relaunchAfterQuit_ = true;
        if (!requestQuit()) {
            relaunchAfterQuit_ = false;
        }
    }
}

void AppDelegate::localizationMainMenu() {
    if (!menuBar_) {
        return;
    }
    for (QAction* item : menuBar_->actions()) {
        translateMenuItem(item);
    }
}

void AppDelegate::translateMenuItem(QAction* item) {
    if (item == nullptr || item->isSeparator()) {
        return;
    }
    // Goes down into a submenu first and then translates the submenu's own title below, so one
    // call covers a whole menu of whatever depth.
    if (QMenu* menu = item->menu()) {
        for (QAction* child : menu->actions()) {
            translateMenuItem(child);
        }
    }
    if (item->property("languageEntry").toBool()) {
        return;  // each language is named in its own language
    }
    item->setText(LocalizedString(item->text()));
}

void AppDelegate::onAppMenuItemClicked(int tag) {
    if (!videoEditorController_) {
        return;
    }
    VideoEditorAppWrapper* wrapper = videoEditorController_->app();
    // The project may have been closed since the item was enabled, so the timeline is looked up
    // again and a null one makes the edit commands do nothing.
    TimelineWrapper* timeline = wrapper != nullptr && wrapper->hasProject() ? wrapper->timeline() : nullptr;
    switch (tag) {
    case MenuTag::kRippleDelete:
        if (timeline != nullptr) {
            timeline->rippleDeleteClips();
        }
        return;
    case MenuTag::kSplitSelected:
    case MenuTag::kSplitAll:
        if (timeline != nullptr) {
            // Both split commands share this call; the argument is true for Split All and false
            // for Split.
            timeline->splitRes(tag == MenuTag::kSplitAll);
        }
        return;
    case MenuTag::kUserGuide:
        OpenLinkClick(UserGuideLink(), QStringLiteral("help"));
        return;
    case MenuTag::kHomePage:
        OpenLinkClick(HomePageLink(), QStringLiteral("help"));
        return;
    default:
        break;
    }
    // A negative result means that the tag has no editor event, and the click is dropped. The cast
    // to unsigned relies on this test.
    const int event = MenuTagEditorEvent(tag);
    if (event >= 0) {
        videoEditorController_->toggleAppMenuEvent(static_cast<unsigned>(event));
    }
}

void AppDelegate::onApplicationAbout() {
    // A window registered by the program takes precedence over the built-in one. The log and debug
    // commands choose in the same way.
    if (registry().showAbout) {
        registry().showAbout(mainWindow());
        return;
    }
    showAboutWindow(mainWindow());
}

void AppDelegate::onApplicationShortcuts() {
    if (registry().showShortcuts) {
        registry().showShortcuts(mainWindow(), VideoEditorAppWrapper::shortCuts());
    }
}

void AppDelegate::onApplicationPreferences() {
    if (!registry().showPreferences) {
        return;
    }
    // The settings the running editor reacts to are noted now and compared once the window closed.
    VideoEditorAppWrapper* app = appWrapper();
    // The preferences window can stay open for long, so the player is found through a guarded view
    // and is null if the view has gone by then.
    const QPointer<VE2ViewController> view(videoEditorController_ ? videoEditorController_->videoEditorView() : nullptr);
    PreferenceSettingChanges changes(app, PreferenceSettingChanges::RealActions(app, [view]() -> MediaPlayerWrapper* {
                                         return view ? view->currPlayer() : nullptr;
                                     }));
    // The two calls must enclose the window: the first notes the settings, the second compares
    // them. This works because showPreferences returns when the window has closed.
    changes.perferencesWndWillDisplay();
    registry().showPreferences(mainWindow());
    changes.perferencesWndWillClose();
}

void AppDelegate::onAppLoggerAction() {
    if (registry().showLog) {
        registry().showLog(mainWindow());
        return;
    }
    showLogWindow(mainWindow());
}

void AppDelegate::onAppTestAction() {
    if (registry().showDebugSettings) {
        registry().showDebugSettings(mainWindow());
        return;
    }
    showDebugWindow(mainWindow());
}

void AppDelegate::onAppFeedbackAction() {
    CurrentUrlOpener().openUrl(QUrl(QStringLiteral("mailto:%1").arg(SupportMailAddress())));
}

void AppDelegate::onCheckUpdateAction() {
    if (!registry().showUpgradeWindow) {
        return;
    }
    // The time of a check made by hand is stored under the key UpdateDateAuto; the options can
    // supply the clock.
    UserDefaults().setValue(QStringLiteral("UpdateDateAuto"),
                            options_.now ? options_.now() : QDateTime::currentDateTime());
    registry().showUpgradeWindow(mainWindow(), MessageServiceURL());
    if (videoEditorController_) {
        // The window shown by hand is added to the main window's count of upgrade windows
        // displayed.
        videoEditorController_->setDisplayUpgradeWndTimes(videoEditorController_->displayUpgradeWndTimes() + 1);
    }
}

void AppDelegate::MyTerminate() {
    requestQuit();
}

// ---- project commands ----

void AppDelegate::onNewProject() {
    if (videoEditorController_ && videoEditorController_->videoEditorView() != nullptr) {
        // The flag tells opening from creating: false starts a new project, and true with an empty
        // URL, as in onOpenProject, opens one that has not been named.
        videoEditorController_->videoEditorView()->projectLoader()->newProject(false, QUrl());
    }
}

void AppDelegate::onOpenProject() {
    if (videoEditorController_ && videoEditorController_->videoEditorView() != nullptr) {
        videoEditorController_->videoEditorView()->projectLoader()->newProject(true, QUrl());
    }
}

void AppDelegate::onCloseProject() {
    if (videoEditorController_ && videoEditorController_->videoEditorView() != nullptr) {
        videoEditorController_->videoEditorView()->projectLoader()->closeProjectAndNew();
    }
}

void AppDelegate::onSaveProject() {
    VideoEditorAppWrapper* wrapper = videoEditorController_ ? videoEditorController_->app() : nullptr;
    if (wrapper == nullptr || !wrapper->hasProject()) {
        return;
    }
    if (saving_) {
        return;  // the save under way reports once when it ends
    }
    // The flag and the clock are set before the save is asked for, because the wrapper's start and
    // end callbacks read them and may come before saveProject returns.
    showSaveOKAlertWhenFinish_ = true;
    saveAsked_.start();
    if (wrapper->saveProject(false)) {
        saving_ = true;
        return;
    }
    // The save never started: no end event will report it.
    saveAsked_.invalidate();
    // Cleared again, or the next save the engine starts by itself would end with a message nobody
    // asked for.
    showSaveOKAlertWhenFinish_ = false;
    alertSaveFailed(wrapper->saveError());
}

// Asks for a target path and returns an empty string when the person cancels. A function in the
// options takes the place of the dialog.
QString AppDelegate::runSavePanel(const SavePanelRequest& request) {
    QWidget* window = mainWindow();
    if (options_.savePanel) {
        return options_.savePanel(window, request);
    }
    QFileDialog dialog(window);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Framewick project (*.mfw)"));
    dialog.setDefaultSuffix(QStringLiteral("mfw"));
    if (!request.startFolder.isEmpty()) {
        dialog.setDirectory(request.startFolder);
    }
    dialog.selectFile(request.proposedName);
    if (!request.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    }
    if (!request.title.isEmpty()) {
        dialog.setWindowTitle(request.title);
    }
    dialog.setWindowModality(Qt::WindowModal);
    // An accepted dialog with no selected file is treated like a cancelled one, so first() below
    // has an entry to return.
    if (CurrentModalRunner().runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

namespace {

// The chosen path in the folder form: ".mfw" added when missing.
QString FolderFormPath(const QString& chosen) {
    // Empty stays empty, so the callers can still recognise a cancelled panel; "/a/Trip" becomes
    // "/a/Trip.mfw".
    if (chosen.isEmpty()) {
        return chosen;
    }
    return chosen.endsWith(QStringLiteral(".mfw")) ? chosen : chosen + QStringLiteral(".mfw");
}

// Whether `target` is the project folder `bundle` itself or lies inside it.
bool InsideProject(const QString& target, const QString& bundle) {
    if (bundle.isEmpty()) {
        return false;
    }
    const QString a = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(bundle).absoluteFilePath());
    // The slash keeps neighbours apart: for the bundle /a/Trip.mfw, the target /a/Trip.mfw/x lies
    // inside, while /a/Trip.mfw.old merely begins with the same letters.
    return a == b || a.startsWith(b + QLatin1Char('/'));
}

}  // namespace

void AppDelegate::onSaveProjectAs() {
    VideoEditorAppWrapper* wrapper = videoEditorController_ ? videoEditorController_->app() : nullptr;
    if (wrapper == nullptr || !wrapper->hasProject()) {
        return;
    }
    SavePanelRequest request;
    request.proposedName = wrapper->projectName() + QStringLiteral(" copy");
    // The panel starts in the folder that holds the project, not in the project folder itself.
    request.startFolder = QFileInfo(wrapper->projectBundlePath()).absolutePath();
    const QPointer<AppDelegate> self(this);
    const QString path = FolderFormPath(runSavePanel(request));
    // The panel runs an event loop in which the delegate can be destroyed, so this is tested
    // before any member is used again.
    if (!self || path.isEmpty()) {
        return;
    }
    if (InsideProject(path, wrapper->projectBundlePath())) {
        // Mended: a copy inside the project's own folder would be written into what it copies.
        ask(LocalizedString(QStringLiteral("The project cannot be saved inside its own folder.")),
            LocalizedString(QStringLiteral("Choose a place outside \"%1\".")).arg(wrapper->projectBundlePath()),
            {LocalizedString(QStringLiteral("OK"))});
        return;
    }
    showSaveOKAlertWhenFinish_ = true;
    saveAsked_.start();
    if (wrapper->saveProjectAs(path)) {
        // The title is refreshed at once here and again when the save's end is reported.
        videoEditorController_->updateWindowTitle();
    } else {
        saveAsked_.invalidate();
        showSaveOKAlertWhenFinish_ = false;
        alertSaveFailed(wrapper->saveError());
    }
}

void AppDelegate::onArchiveProject() {
    VideoEditorAppWrapper* wrapper = videoEditorController_ ? videoEditorController_->app() : nullptr;
    if (wrapper == nullptr || !wrapper->hasProject()) {
        return;
    }
    // Playback is paused before the panel opens, so the timeline does not play on behind it and
    // during the archiving.
    if (TimelineWrapper* timeline = wrapper->timeline()) {
        if (IPlayer* player = timeline->mainTimelinePlayer()) {
            player->pause();
        }
    }
    SavePanelRequest request;
    request.proposedName = wrapper->projectName() + QStringLiteral(" archive");
    request.prompt = LocalizedString(QStringLiteral("Archive"));
    request.title = LocalizedString(QStringLiteral("Archive Project"));
    request.startFolder = QFileInfo(wrapper->projectBundlePath()).absolutePath();
    const QPointer<AppDelegate> self(this);
    const QString path = FolderFormPath(runSavePanel(request));
    if (!self || path.isEmpty()) {
        return;
    }
    // A waited save sends no end event: its outcome is reported here, and only a saved project is
    // archived.
    if (!wrapper->saveProject(true)) {
        alertSaveFailed(wrapper->saveError());
        return;
    }
    // The delayed call depends on the main window and not on the delegate, so the window is what
    // it guards; if the window has gone, no archive is made.
    const QPointer<VideoEditorWndController> window(videoEditorController_.get());
    timers().schedule(100, [window, path] {
        if (window && window->app() != nullptr) {
            window->app()->archiveProject(path);
        }
    });
}

// ---- save feedback ----

void AppDelegate::_processWindow() {
    // The sheet is made at the first save and then reused; later calls find it and return. It is
    // merely built here, and _showSaveProgress decides whether it appears.
    if (processWnd_ || !videoEditorController_) {
        return;
    }
    auto* sheet = new QDialog(videoEditorController_.get(), Qt::Sheet);
    sheet->setObjectName(QStringLiteral("saveProgressSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(258, 50);
    auto* bar = new QProgressBar(sheet);
    bar->setObjectName(QStringLiteral("saveProgressIndicator"));
    bar->setRange(0, 0);  // indeterminate
    bar->setTextVisible(false);
    bar->setGeometry(3, 15, 258 - 6, 30);
    // adjustSize may change the width as well as the height, so the width is fixed again
    // afterwards: 258 less 3 on either side gives 252.
    bar->adjustSize();
    bar->setFixedWidth(258 - 6);
    processWnd_ = sheet;
    processIndicator_ = bar;
}

QDialog* AppDelegate::saveProgressSheet() const {
    return processWnd_.data();
}

bool AppDelegate::saveProgressShown() const {
    return processWnd_ && processWnd_->isVisible();
}

void AppDelegate::appWrapperStartSaveProject(VideoEditorAppWrapper*) {
    // Also set here because the engine can begin a save that did not come from onSaveProject.
    saving_ = true;
    _processWindow();
    // An earlier timer still waiting is dropped, so two saves close together do not open the sheet
    // twice.
    if (pendingShowProgress_ != 0) {
        timers().cancel(pendingShowProgress_);
    }
    // A quarter of a second after the save was asked for (or, for one the engine began itself, after
    // it began), however long taking the project's picture kept this thread.
    constexpr qint64 kSheetDelayMs = 250;
    // The time already spent is taken off the delay: asked for 180 ms ago, the sheet follows in 70
    // ms; asked for 400 ms ago, the value is capped at 250 and it follows at once. Without a
    // request the full 250 ms apply.
    const qint64 waited = saveAsked_.isValid() ? std::min(saveAsked_.elapsed(), kSheetDelayMs) : 0;
    saveAsked_.invalidate();
    pendingShowProgress_ = timers().schedule(static_cast<int>(kSheetDelayMs - waited), [this] {
        // Zero means that no timer is waiting; reset first, so that _hideSaveProgess does not
        // cancel one that has fired.
        pendingShowProgress_ = 0;
        _showSaveProgress();
    });
}

void AppDelegate::_showSaveProgress() {
    // The save may have ended in the meantime, and a sheet opened then would have nothing left to
    // close it.
    if (!processWnd_ || !saving_) {
        return;
    }
    // open() returns at once, so the end of the save can still be heard. The menus are then judged
    // again because a sheet is now attached.
    processWnd_->open();
    validateMenuItems();
}

void AppDelegate::_hideSaveProgess() {
    // A save that ends within the delay cancels the timer here, so the sheet does not flash up for
    // short saves.
    if (pendingShowProgress_ != 0) {
        timers().cancel(pendingShowProgress_);
        pendingShowProgress_ = 0;
    }
    if (processWnd_) {
        processWnd_->hide();
    }
    validateMenuItems();
}

void AppDelegate::appWrapperFinishedSaveProject(VideoEditorAppWrapper*, bool success, std::error_code error) {
    DNRoughLog("finish save project: %d", success ? 1 : 0);
    // Cleared before the sheet is hidden and before a message opens, so a new save can be started
    // from then on.
    saving_ = false;
    _hideSaveProgess();
    // A save the engine began by itself ends silently; a message follows just when a command asked
    // for one. The flag is taken back before the message opens, so one request gives one message.
    if (showSaveOKAlertWhenFinish_) {
        showSaveOKAlertWhenFinish_ = false;
        if (success) {
            alertSaveSuccess();
        } else {
            alertSaveFailed(error);
        }
    }
    // Tested after the message, whose event loop may have seen the main window close.
    if (videoEditorController_) {
        videoEditorController_->updateWindowTitle();
        videoEditorController_->onSaveStatusChanged();
    }
}

void AppDelegate::alertSaveSuccess() {
    if (!tipWindowController_) {
        tipWindowController_ =
            std::make_unique<LTipWindowController>(LocalizedString(QStringLiteral("Save successfully")));
    }
    const QRect visible = visibleFrame();
    const QSize tip = tipWindowController_->size();
    // Mended: the tip is placed on the screen it belongs to (the screen's origin added). A tip 0.15 of
    // the height above the bottom edge.
    const int x = visible.x() + (visible.width() - tip.width()) / 2;
    // Measured from the top: in an area 1000 high starting at 0, a tip 40 high gets y = 850 - 40 =
    // 810, so its lower edge lies at 850 with 150 left below.
    const int y = visible.y() + static_cast<int>(0.85 * visible.height()) - tip.height();
    tipWindowController_->orderFrontAt(QPoint(x, y));
    // A second save within the second restarts the wait; otherwise the first timer would hide the
    // new tip too early.
    if (pendingTipClose_ != 0) {
        timers().cancel(pendingTipClose_);
    }
    pendingTipClose_ = timers().schedule(1000, [this] {
        pendingTipClose_ = 0;
        if (tipWindowController_) {
            tipWindowController_->hide();
        }
    });
}

void AppDelegate::alertSaveFailed(std::error_code error) {
    if (error == std::errc::operation_canceled) {
        return;  // the person called the save off when asked
    }
    QString saveAs = LocalizedString(QStringLiteral("Save Project As"));
    // The button's title carries no dots, even if a translation was written with them.
    saveAs.remove(QStringLiteral("..."));
    // A default error code carries no reason, so the message then shows its headline alone.
    const QString informative = error ? QString::fromStdString(error.message()) : QString();
    const int answer = ask(LocalizedString(QStringLiteral("Failed to save the project!")), informative,
                           {saveAs, LocalizedString(QStringLiteral("Cancel"))});
    if (answer == 1000) {
        const QPointer<AppDelegate> self(this);
        // The save panel opens a little later from the event loop, after the failure message and
        // the callback that led here have returned.
        timers().schedule(200, [self] {
            if (self) {
                self->onSaveProjectAs();
            }
        });
    }
}
