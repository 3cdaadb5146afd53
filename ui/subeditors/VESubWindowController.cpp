/*
 * Runs one sub-editor in an application-modal dialog, from building the editor to handing back how
 * the window was closed. showWindow loads the window and enters the modal run; loading queues
 * delayStart on a zero timer, so the editor starts when the event loop turns. The done callback,
 * reject and a close from the window system meet in closeEvent, where closing_ decides whether to
 * ignore the request, ask or close. finish then ends a started editor, lets events run briefly and
 * ends the dialog.
 */
#include "subeditors/VESubWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AlertService.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/ScreenFit.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/colour/VColorViewController.h"
#include "subeditors/crop/VCropViewController.h"
#include "subeditors/motion/VAdvanceCropViewController.h"
#include "subeditors/speed/SpeedCurveViewController.h"
#include "subeditors/text/JTextEditViewController.h"
#include "util/Localize.h"

// Shared by the windows of the process. A window adds one when it loads and takes it back in
// finish or, failing that, in the destructor; counted_ remembers whether it still owes the
// decrement.
int VESubWindowController::openCount_ = 0;

std::unique_ptr<VESubWindowController> VESubWindowController::createSubEditorWith(TimelineWrapper* timeline,
                                                                                  TimelineClipMirror* media,
                                                                                  int type, QWidget* mainWindow) {
    return std::unique_ptr<VESubWindowController>(new VESubWindowController(timeline, media, type, mainWindow));
}

VESubWindowController::VESubWindowController(TimelineWrapper* timeline, TimelineClipMirror* media, int type,
                                             QWidget* mainWindow)
    : QDialog(mainWindow), timeline_(timeline), media_(media), type_(type), mainWindow_(mainWindow) {
    // The style sheet below selects the dialog by this name, so the two must change together.
    setObjectName(QStringLiteral("VESubWindowController"));
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("QDialog#VESubWindowController { background: #1e1e1e; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Covers a window that was loaded but never reached finish, which clears counted_ after its own
// decrement.
VESubWindowController::~VESubWindowController() {
    if (counted_) {
        --openCount_;
    }
}

// Builds the editor on the first call and returns the same one afterwards. The dialog is its
// parent and so deletes it. An unknown type leaves currentController_ null, and callers must check
// for that.
VESubViewController* VESubWindowController::getViewController() {
    if (currentController_ != nullptr) {
        return currentController_;
    }
    switch (type_) {
        case 1: currentController_ = new VCropViewController(this); break;
        case 2: currentController_ = new VAdvanceCropViewController(this); break;
        case 3: currentController_ = new VColorViewController(this); break;
        case 4: currentController_ = new SpeedCurveViewController(this); break;
        case 5: currentController_ = new JTextEditViewController(this); break;
        default: return nullptr;  // an editor not built yet
    }
    layout()->addWidget(currentController_);
    return currentController_;
}

void VESubWindowController::windowDidLoad() {
    // The window may be loaded before showWindow loads it again; a second pass would move the
    // window and queue another start.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    VESubViewController* editor = SubWindowLoadsEditor(type_) ? getViewController() : nullptr;
    const QString title = SubWindowTitle(type_);
    if (!title.isEmpty()) {
        setWindowTitle(LocalizedString(title));
    }
    // Sizing from the screen and the main window.
    QScreen* screen = mainWindow_ != nullptr && mainWindow_->screen() != nullptr ? mainWindow_->screen()
                                                                                : QGuiApplication::primaryScreen();
    const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const QRect main = mainWindow_ != nullptr ? mainWindow_->window()->frameGeometry() : full;
    // The window's contents go inside the visible area less the decoration the window manager puts
    // around a window (as around the main window).
    const QRect mainInner = mainWindow_ != nullptr ? mainWindow_->window()->geometry() : main;
    // A frame starting at (100, 100) around contents starting at (108, 130) gives margins of 8 on
    // the left and 30 on top. Without a main window both rectangles are the same and the margins
    // are zero.
    const QMargins decoration(mainInner.left() - main.left(), mainInner.top() - main.top(),
                              main.right() - mainInner.right(), main.bottom() - mainInner.bottom());
    const QRect visible = (screen != nullptr ? screen->availableGeometry() : full).marginsRemoved(decoration);
    // An editor's own minimum never holds the window past the visible area: what its contents need
    // beyond that they scroll or shrink.
    if (editor != nullptr && !editor->minimumSize().isEmpty()) {
        editor->setMinimumSize(ScreenFit::Minimum(editor->minimumSize(), visible));
    }
    // Takes the largest of the three sizes in each direction: a hint of 800 by 500 with a minimum
    // of 640 by 600 gives 800 by 600. The minimum was already cut to the visible area above, so
    // this must come after it.
    const QSize viewSize =
        editor != nullptr ? editor->sizeHint().expandedTo(editor->minimumSizeHint()).expandedTo(editor->minimumSize())
                          : QSize(400, 300);
    const SubWindowPlacement placement = PlaceSubWindow(type_, full, visible, main, viewSize);
    if (!placement.minimumSize.isEmpty()) {
        setMinimumSize(placement.minimumSize);
    } else if (const QSize contents = layout()->totalMinimumSize();
               ScreenFit::Minimum(contents, visible) != contents) {
        // The layout would hold the window at its contents' minimum, past the visible area.
        setMinimumSize(ScreenFit::Minimum(contents, visible));
    }
    setSizeGripEnabled(placement.resizable || (editor != nullptr && editor->resizeWindow()));
    // Set after the minimum size, because Qt enlarges a geometry that is below the minimum.
    setGeometry(placement.frame);
    if (editor != nullptr) {
        // The editor stores the callback, so it holds a guarded pointer instead of the bare
        // window. The quit type is set before close(), which runs closeEvent at once and may go
        // straight on to finish.
        QPointer<VESubWindowController> self(this);
        editor->setDoneCallback([self] {
            if (self != nullptr) {
                self->setQuitType(2);
                self->close();
            }
        });
        // Runs once the modal loop turns.
        QTimer::singleShot(0, this, [this] { delayStart(); });
    }
    if (!counted_) {
        counted_ = true;
        ++openCount_;
    }
}

// The window can already be closing when the queued call arrives, for example inside the wait loop
// of finish. started_ is set before startWith, so a close that arrives while the editor is
// starting still reaches endEdit. The clip passed on is null if it was deleted meanwhile.
void VESubWindowController::delayStart() {
    if (started_ || closing_.closing() || currentController_ == nullptr) {
        return;
    }
    started_ = true;
    currentController_->startWith(timeline_, media_.data());
}

// The caller's title is applied after loading, which would otherwise overwrite it with the type's
// own.
void VESubWindowController::showWindow(const QString& title) {
    windowDidLoad();
    if (!title.isEmpty()) {
        setWindowTitle(title);
    }
    CurrentModalRunner().runModal(*this);
}

// True lets closeEvent go on to finish; false leaves the window open and the editor running. The
// local panel serves when no service was set.
bool VESubWindowController::askSave() {
    const std::string message =
        LocalizedString(QStringLiteral("Do you want to save the changes you made to the clip?")).toStdString() +
        "\n" + LocalizedString(QStringLiteral("Your changes will be lost if you don't save them.")).toStdString();
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Save")).toStdString(),
                                              LocalizedString(QStringLiteral("Cancel")).toStdString(),
                                              LocalizedString(QStringLiteral("Don't Save")).toStdString()};
    CNAlertService panel;
    AlertService& service = alerts_ != nullptr ? *alerts_ : static_cast<AlertService&>(panel);
    return closing_.answer(service.RunModal(message, buttons));
}

void VESubWindowController::closeEvent(QCloseEvent* event) {
    // Refused in every case, so Qt does not hide the window by itself; QDialog::done in finish
    // ends it after the editor has been told.
    event->ignore();
    // An editor that has not started yet is not asked, and counts as having no changes.
    const bool changes = currentController_ != nullptr && started_ && currentController_->haveSubChanges();
    switch (closing_.request(changes)) {
        case SubWindowClosing::Decision::Ignore:
            return;
        case SubWindowClosing::Decision::Ask:
            if (askSave()) {
                finish();
            }
            return;
        case SubWindowClosing::Decision::Close:
            finish();
            return;
    }
}

// QDialog calls this for Escape. Its own version would end the dialog at once, without the save
// question and without endEdit.
void VESubWindowController::reject() { close(); }

// beginClosing comes first because endEdit and the loop below can let further close requests in.
// endEdit goes only to an editor that received startWith, which keeps the two calls paired. A
// closing run of zero or less skips the wait.
void VESubWindowController::finish() {
    const bool keep = closing_.beginClosing();
    if (currentController_ != nullptr && started_) {
        currentController_->endEdit(keep);
    }
    // Lets the editor's last queued reports arrive; close requests meanwhile are ignored.
    if (closingRunMs_ > 0) {
        QEventLoop loop;
        QTimer::singleShot(closingRunMs_, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Dropped before the dialog ends, so anyOpen no longer counts this window once showWindow
    // returns, even if the object lives on.
    if (counted_) {
        counted_ = false;
        --openCount_;
    }
    QDialog::done(closing_.quitType());
}
