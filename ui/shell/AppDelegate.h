#pragma once
// The application delegate: the start-up (the engine wrapper, the splash with the plug-in loading
// percentage, the first-run hardware check, the main window), the hand-over of projects from the
// command line and from a second run, the one quit path, the application menu with its language
// choice and relaunch, and the project commands with their save feedback (a progress sheet for long
// saves, a short tip after a good one, an alert offering Save As after a failed one).

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/WebLinks.h"
#include "shell/AppMenus.h"
#include "shell/Relaunch.h"
#include "shell/ShellServices.h"
#include "shell/ShellTimers.h"

class AlertService;
class HardwareCheckWindow;
class LTipWindowController;
class QAction;
class QTimer;
class ResolutionPicker;
class ShellWindowRegistry;
class FirstRunHardwareView;
class SplashWindow;
class VideoEditorWndController;

// What a save panel asks: the proposed name (without extension), the accept button's text (empty:
// the dialog's own), the folder form only.
struct SavePanelRequest {
    QString proposedName;
    QString prompt;      // the accept button's text; empty: the dialog's own
    QString title;       // the window's title; empty: the dialog's own ("Save As")
    QString startFolder;
};

class AppDelegate : public QObject, public AppWrapperDelegate, public AppLinkDelegate {
    Q_OBJECT
public:
    struct Options {
        // Makes the engine wrapper with this delegate; null when the engine cannot start.
        std::function<std::unique_ptr<VideoEditorAppWrapper>(AppWrapperDelegate*)> makeWrapper;
        AlertService* alerts = nullptr;        // the shell's questions; not owned; null: none asked (first answer)
        ShellTimers* timers = nullptr;         // not owned; null: Qt timers
        ShellWindowRegistry* registry = nullptr;  // not owned; null: the program's registry
        UpdateService* updates = nullptr;      // not owned; null: no service
        // The main screen's full frame (splash) and visible frame (tip); empty: the primary screen's.
        std::function<QRect()> screenFrame;
        std::function<QRect()> visibleFrame;
        // Blocks the GUI thread before the splash gives way (0.1 s in the program); empty: sleeps.
        std::function<void(int ms)> block;
        // The window that counts as the application's main one (the top modal window, else the
        // active one); empty: asked from the application.
        std::function<QWidget*()> mainWindowQuery;
        // Runs a save panel on `window`; the chosen path, empty when cancelled. Empty: a non-native
        // file dialog run window-modally.
        std::function<QString(QWidget* window, const SavePanelRequest& request)> savePanel;
        // The relaunch helper's start and this program's path and options.
        DetachedStarter startDetached;
        QString programPath;
        QStringList relaunchOptions;
        // Ends the event loop with a status; empty: QCoreApplication::exit.
        std::function<void(int status)> exit;
        // The main window's wall clock and pop-up timer (tests); see VideoEditorWndController.
        std::function<QDateTime()> now;
        bool popupTimer = true;
        std::optional<QRect> windowScreenArea;
        // Shows the new-project window; empty: the editor view's.
        std::function<void()> showNewProjectWindow;
        // Ends the program with 0 once the main window is on screen.
        bool exitAfterShow = false;
        // The version this run is (empty: the configured short version).
        QString version;
    };

    explicit AppDelegate(Options options);
    ~AppDelegate() override;

    // ---- start-up ----
    // The engine wrapper; the first call makes it, a failed one is tried again at the next call.
    VideoEditorAppWrapper* appWrapper();
    // The launch steps; false when the wrapper cannot be made (an alert named the log file and the
    // program ends with 1).
    bool applicationDidFinishLaunching();
    void showHardwareTestWnd();
    void hardwareDetectCallback();
    // A project handed over by the command line, a file manager or a second run: true when taken.
    bool openFile(const QString& path);
    // Whether a hand-over would be taken now (the open itself may follow).
    bool canTakeHandOver() const;
    // A project handed over by a second run: opened right after this returns when the program can
    // take it now, else kept (the latest one) and opened, with the usual question about unsaved
    // changes, once the window in the way (a modal one such as Preferences) has closed. False only
    // for a path that is no project folder or project file.
    bool takeHandOver(const QString& path);
    // The handed-over path waiting for the program to be free (empty: none).
    QString pendingHandOver() const { return pendingHandOver_; }

    // ---- quit ----
    // The one quit path (Quit, closing the main window, the session's end): asks about unsaved
    // changes; false when the user cancelled (or a save failed). On true the program ends.
    bool requestQuit();
    // The end: the relaunch helper when one was asked for, the wrapper's last duties, the loop's end.
    void willTerminate();
    bool terminated() const { return terminated_; }

    // ---- AppWrapperDelegate ----
    void appWrapperStartLoadPlugin(VideoEditorAppWrapper* wrapper) override;
    void appWrapperLoadPluginProgress(VideoEditorAppWrapper* wrapper, double progress, const QString& message) override;
    void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) override;
    void appWrapperStartSaveProject(VideoEditorAppWrapper* wrapper) override;
    void appWrapperFinishedSaveProject(VideoEditorAppWrapper* wrapper, bool success, std::error_code error) override;

    // ---- AppLinkDelegate ----
    QString traceSuffix(const QString& tag) override;
    QString phpRedirectLink(const QString& tag, const QString& jump, const QString& event) override;
    bool showAdvanceToolTip() override;

    // ---- menus ----
    QMenuBar* mainMenu() const { return menuBar_; }
    QMenu* languageMenu() const { return languageMenu_; }
    // The item with `objectName` (commands are named after their action, tagged ones "tag<N>").
    QAction* menuAction(const QString& objectName) const;
    QList<QAction*> allMenuActions() const;
    MenuFacts menuFacts() const;
    bool validateMenuItem(const QAction* item) const;
    void validateMenuItems();
    void menuWillOpen();
    void onAppLanguageChanged(int tag);
    void localizationMainMenu();
    void onAppMenuItemClicked(int tag);
    void onApplicationAbout();
    void onApplicationShortcuts();
    void onApplicationPreferences();
    void onAppLoggerAction();
    void onAppTestAction();
    void onAppFeedbackAction();
    void onCheckUpdateAction();
    void MyTerminate();

    // ---- project commands ----
    void onNewProject();
    void onOpenProject();
    void onSaveProject();
    void onSaveProjectAs();
    void onArchiveProject();
    void onCloseProject();
    void alertSaveSuccess();
    void alertSaveFailed(std::error_code error);

    // ---- state, for the program and tests ----
    VideoEditorWndController* videoEditorController() const { return videoEditorController_.get(); }
    SplashWindow* splashWindow() const { return splash_.get(); }
    HardwareCheckWindow* hardwareCheckWnd() const { return hardwareCheckWnd_.get(); }
    LTipWindowController* tipWindowController() const { return tipWindowController_.get(); }
    QDialog* saveProgressSheet() const;
    bool saveProgressShown() const;
    bool hardwareTesting() const { return hardwareTesting_; }
    bool showSaveOKAlertWhenFinish() const { return showSaveOKAlertWhenFinish_; }
    bool relaunchRequested() const { return relaunchAfterQuit_; }
    // Lets the windows go (before the wrapper goes).
    void closeWindows();
    // The main window's save-feedback hooks for the editor view: the window to hang sheets on.
    QWidget* mainWindow() const;

private:
    class Windows;
    ShellTimers& timers();
    ShellWindowRegistry& registry() const;
    int ask(const QString& message, const QString& informative, const QStringList& buttons);
    QRect screenFrame() const;
    QRect visibleFrame() const;
    void buildMainMenu();
    void setupLanuageMenu(QMenu* help);
    // Each language entry's tooltip and enabling, by whether its table is installed.
    void noteUnavailableLanguages();
    QAction* addCommand(QMenu* menu, const QString& title, const QString& name, std::function<void()> run,
                        bool registered = true);
    QAction* addTagged(QMenu* menu, const QString& title, int tag);
    // An Edit item that runs one of the track table's edit actions (LTimelineTableView::Action).
    QAction* addTimelineEdit(QMenu* menu, const QString& title, const QString& name, int tableAction);
    // An Edit item that runs one of the main window's commands (its QAction, validated by the window).
    QAction* addWindowCommand(QMenu* menu, const QString& title, QAction* command);
    // The timeline's own answer for an Edit item of the two kinds above; true for any other item.
    bool editCommandValid(const QAction* item) const;
    void translateMenuItem(QAction* item);
    void reportShownWhenExposed(int attemptsLeft);
    void _processWindow();
    void _showSaveProgress();
    void _hideSaveProgess();
    QString runSavePanel(const SavePanelRequest& request);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool validateMenuItem(const QAction* item, const MenuFacts& facts) const;
    // Keeps the list of windows on screen from their show and hide events.
    void noteWindowShown(QWidget* window, bool shown);

    Options options_;
    std::unique_ptr<QtShellTimers> ownTimers_;
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<ResolutionPicker> resolutionPicker_;
    std::unique_ptr<VideoEditorAppWrapper> appWrapper_;
    std::unique_ptr<SplashWindow> splash_;
    std::unique_ptr<HardwareCheckWindow> hardwareCheckWnd_;
    std::unique_ptr<FirstRunHardwareView> hadViewController_;
    std::unique_ptr<LTipWindowController> tipWindowController_;
    std::unique_ptr<VideoEditorWndController> videoEditorController_;
    QPointer<QMenuBar> menuBar_;   // owned by the main window once set
    QList<QPointer<QAction>> menuItems_;  // the menu's commands, gathered once the menu is built
    std::vector<QPointer<QWidget>> shownWindows_;  // the windows on screen (sheets, export windows)
    QPointer<QMenu> languageMenu_;
    QPointer<QDialog> processWnd_;  // the save progress sheet, a child of the main window
    QPointer<QProgressBar> processIndicator_;
    ShellTimers::Id pendingShowProgress_ = 0;
    // Since when the save asked for from a command has been under way: the project's picture is
    // taken on this thread before the engine reports the save's start.
    QElapsedTimer saveAsked_;
    ShellTimers::Id pendingTipClose_ = 0;
    bool hardwareTesting_ = false;
    bool showSaveOKAlertWhenFinish_ = false;
    bool saving_ = false;
    bool relaunchAfterQuit_ = false;
    QString pendingHandOver_;
    QTimer* handOverTimer_ = nullptr;  // child; looks for the moment a kept hand-over can open
    bool quitting_ = false;
    bool terminated_ = false;
    bool shownReported_ = false;
};
