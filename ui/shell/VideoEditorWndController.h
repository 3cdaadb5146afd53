#pragma once
// The one main editor window: it fits itself to the screen, holds the editor view, keeps its title
// in step with the open project, shows a save and a news button in its own title bar, forwards a
// few menu commands to the editor view, runs the update and news check once per launch on a thread
// of its own and queues the pop-ups that check asks for, so that none opens while the user is busy.
// Closing it asks about unsaved changes, ends the player and the text engine, and quits.

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "shell/PopupQueue.h"
#include "shell/ShellServices.h"

class MouseOverButton;
class QAction;
class QTimer;
class VE2ViewController;
class VideoEditorAppWrapper;

class VideoEditorWndController : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        UpdateService* updates = nullptr;  // not owned; null: no service
        ShellWindows* windows = nullptr;   // not owned; null: no pop-up windows
        // The wall clock (install date, "UpdateDateAuto", pop-up times); empty: the system's.
        std::function<QDateTime()> now;
        // The pressed mouse buttons; empty: the application's.
        std::function<Qt::MouseButtons()> mouseButtons;
        // Ends the application once the window closed; empty: quits the event loop.
        std::function<void()> terminate;
        // The save button's action; empty: the project is saved.
        std::function<void()> save;
        // The screen area the window is fitted to; empty: the primary screen's available area.
        std::optional<QRect> screenArea;
        // The update service's address; empty: the configured one (none without a service host).
        std::optional<QString> serviceURL;
        // False: no timer drives the pop-up queue (a test fires it with firePopupTimer).
        bool popupTimer = true;
    };

    // The dark Fusion palette of the application, with the window's 0.161 grey.
    static QPalette DarkPalette();
    static QColor WindowGrey();

    // `app` is not owned and outlives the window.
    VideoEditorWndController(VideoEditorAppWrapper* app, Options options);
    explicit VideoEditorWndController(VideoEditorAppWrapper* app);
    ~VideoEditorWndController() override;

    VideoEditorAppWrapper* app() const { return app_; }
    VE2ViewController* videoEditorView() const { return videoEditorView_; }
    QWidget* stepViewsContainer() const { return stepViewsContainer_; }
    QWidget* titleBarView() const { return titleBarView_; }
    MouseOverButton* saveButton() const { return saveButton_; }
    MouseOverButton* newsButton() const { return newsButton_; }
    int displayUpgradeWndTimes() const { return displayUpgradeWndTimes_; }
    void setDisplayUpgradeWndTimes(int times) { displayUpgradeWndTimes_ = times; }
    int displayNewsWndTimes() const { return displayNewsWndTimes_; }

    QString windowTitleText() const { return windowTitle(); }
    void updateWindowTitle();
    void sortTitlebarButtons();
    void updateNewsButtonState(bool unread);
    void newsButtonClicked();
    // The news window closes: `snapshot` (a picture of it, null when none) shrinks from `frame`
    // into the news button.
    void newsWindowWillClose(const QImage& snapshot, const QRect& frame);
    void onSaveStatusChanged();

    // ---- update and news check ----
    void startBackgroundCheckTask();
    bool backgroundCheckStarted() const { return backgroundCheckTaskStart_; }
    // The check's result reached the GUI thread.
    bool backgroundCheckFinished() const { return backgroundCheckFinished_; }
    // Waits for the check thread (if any) to end.
    void joinBackgroundCheck();
    bool canPopupSubWindow() const;
    // The pop-up queue: when the head is due, and the head's timer action.
    std::optional<QDateTime> popupDueAt() const;
    size_t pendingPopups() const { return popups_.size(); }
    void firePopupTimer();

    // ---- menu commands ----
    void moveLeft();
    void moveRight();
    void addTimelineMarkder();
    void addClipMarker();
    void toggleAppMenuEvent(unsigned event);
    bool validateMenuItem(const QAction* item) const;
    QAction* moveLeftAction() const { return moveLeftAction_; }
    QAction* moveRightAction() const { return moveRightAction_; }
    QAction* addTimelineMarkerAction() const { return addTimelineMarkerAction_; }
    QAction* addClipMarkerAction() const { return addClipMarkerAction_; }
    // Enables each of the window's commands by validateMenuItem (a menu calls this before showing).
    void validateMenuItems();

    // Where a window-modal dialog of this window hangs: `rect` moved 25 points down.
    static QRect positionSheet(const QRect& rect) { return rect.translated(0, 25); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void windowDidLoad();
    void createEditorViewController();
    void setupTitleBar();
    void windowWillClose();
    void backgroundCheckDone(bool firstDay, std::shared_ptr<const UpdateReply> reply, bool unread,
                             const QString& serviceURL);
    void startNextTimer();
    void armPopupTimer();
    QDateTime now() const;
    bool previewEditorVisible() const;

    VideoEditorAppWrapper* app_;  // not owned
    Options options_;
    NullUpdateService nullUpdates_;
    NullShellWindows nullWindows_;
    UpdateService* updates_;  // options_.updates or nullUpdates_
    ShellWindows* windows_;   // options_.windows or nullWindows_

    // Children of this window.
    QWidget* titleBarView_ = nullptr;
    QWidget* stepViewsContainer_ = nullptr;
    VE2ViewController* videoEditorView_ = nullptr;
    MouseOverButton* newsButton_ = nullptr;
    MouseOverButton* saveButton_ = nullptr;
    QAction* moveLeftAction_ = nullptr;
    QAction* moveRightAction_ = nullptr;
    QAction* addTimelineMarkerAction_ = nullptr;
    QAction* addClipMarkerAction_ = nullptr;
    QTimer* popupTimer_ = nullptr;
    QTimer* liveResizeTimer_ = nullptr;

    PopupQueue popups_;  // GUI thread only
    bool backgroundCheckTaskStart_ = false;
    bool backgroundCheckFinished_ = false;
    std::thread checkThread_;
    int displayUpgradeWndTimes_ = 0;
    int displayNewsWndTimes_ = 0;
    bool closed_ = false;
};
