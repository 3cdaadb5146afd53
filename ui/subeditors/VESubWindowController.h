#pragma once
// The one window that hosts every sub-editor: application-modal over the main editor window, one
// clip, one editor chosen by type (1 crop; the other editors join as they are built). It sizes and
// places itself, starts its editor once the modal loop runs, and when closing tells the editor to
// keep or to discard what was done, asking first when there are unsaved changes (Save, Cancel,
// Don't Save). A close request while the window is already closing is ignored.

#include <QDialog>
#include <QPointer>

#include <memory>

#include "bridge/TimelineMirror.h"
#include "subeditors/SubWindowRules.h"

class AlertService;
class TimelineWrapper;
class VESubViewController;

class VESubWindowController : public QDialog {
    Q_OBJECT
public:
    static std::unique_ptr<VESubWindowController> createSubEditorWith(TimelineWrapper* timeline,
                                                                      TimelineClipMirror* media, int type,
                                                                      QWidget* mainWindow = nullptr);
    ~VESubWindowController() override;

    // The hosted editor, made (with its view) on first use; null for a type without one.
    VESubViewController* getViewController();
    VESubViewController* currentController() const { return currentController_; }

    // Loads the window and runs it modally; returns once it has closed. A non-empty title replaces
    // the type's own.
    void showWindow(const QString& title = QString());
    // The window's loading without the modal run (the run's first step): editor, title, frame, and
    // the start queued for the next turn of the event loop.
    void windowDidLoad();

    int quitType() const { return closing_.quitType(); }
    void setQuitType(int type) { closing_.setQuitType(type); }
    int mytype() const { return type_; }
    int alertPos() const { return alertPos_; }
    void setAlertPos(int pos) { alertPos_ = pos; }
    TimelineClipMirror* media() const { return media_.data(); }
    // The save question goes through this service (null: the alert panel).
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    // How long the closing run lets the editor's last reports arrive (ms).
    void setClosingRunMs(int ms) { closingRunMs_ = ms; }
    // Whether a sub-editor window is open anywhere (the Quit command is off meanwhile).
    static bool anyOpen() { return openCount_ > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    VESubWindowController(TimelineWrapper* timeline, TimelineClipMirror* media, int type, QWidget* mainWindow);
    void delayStart();
    bool askSave();
    void finish();

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> media_;
    int type_ = 0;
    int alertPos_ = 22;
    QPointer<QWidget> mainWindow_;
    VESubViewController* currentController_ = nullptr;  // a child
    SubWindowClosing closing_;
    AlertService* alerts_ = nullptr;
    int closingRunMs_ = 200;
    bool loaded_ = false;
    bool started_ = false;
    bool counted_ = false;
    static int openCount_;
};
