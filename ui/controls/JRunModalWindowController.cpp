/*
 * Runs a view controller's view in an application-modal window until the view reports that it is
 * done. presentForWindow loads the view once, sizes the window to it, connects one completion
 * route and hands the window to the modal runner. The done signal, Escape and the close button all
 * meet in onCloseAction, where the view controller may refuse; otherwise abortPresentWindow hides
 * the window and ends the dialog.
 */
#include "controls/JRunModalWindowController.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

#include "controls/ModalRunner.h"

std::unique_ptr<JRunModalWindowController> JRunModalWindowController::LoadWithViewController(const Factory& factory) {
    std::unique_ptr<JRunModalProtocol> content = factory ? factory() : nullptr;
    // An empty factory, no view controller and a null view all end in null. view() is asked again
    // in windowDidLoad, which uses its answer unchecked.
    if (!content || content->view() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JRunModalWindowController>(std::move(content));
}

JRunModalWindowController::JRunModalWindowController(std::unique_ptr<JRunModalProtocol> viewController,
                                                     QWidget* parent)
    : QDialog(parent), viewController_(std::move(viewController)) {
    setObjectName(QStringLiteral("JRunModalWindowController"));
    setModal(true);
}

// The view, once loaded, is a child of the window and goes with it, after the view controller.
JRunModalWindowController::~JRunModalWindowController() = default;

QRect JRunModalWindowController::computeGoodPosition(const QRect& parentFrame, QSize child, QPoint offset) {
    // A 400 x 300 child over a parent at (100, 100) sized 800 x 600 with offset (0, 20) lands at
    // (300, 230).
    const int x = parentFrame.x() + parentFrame.width() / 2 - child.width() / 2 + offset.x();
    // Screen y grows downwards here: a positive offset moves the window up.
    const int y = parentFrame.y() + parentFrame.height() / 2 - child.height() / 2 - offset.y();
    return QRect(QPoint(x, y), child);
}

QRect JRunModalWindowController::adjustedFrame(QSize view, const QRect& visible) {
    // A 2000 x 500 view on a visible area at (0, 25) sized 1440 x 875 gets a 1440 x 500 frame at
    // (0, 212).
    const QSize size(std::min(view.width(), visible.width()), std::min(view.height(), visible.height()));
    const QPoint origin(visible.x() + (visible.width() - size.width()) / 2,
                        visible.y() + (visible.height() - size.height()) / 2);
    return QRect(origin, size);
}

void JRunModalWindowController::adjustView(QWidget* view) {
    QRect visible;
    if (visibleOverride_) {
        visible = *visibleOverride_;
    } else {
        QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        visible = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    const QRect frame = adjustedFrame(view->size(), visible);
    // The title bar is the window manager's frame: the view fills the whole client area.
    setGeometry(frame);
    // setParent hides the widget, so show has to come after it. The view's own size was already
    // read above as the wanted window size.
    view->setParent(this);
    view->setGeometry(0, 0, frame.width(), frame.height());
    view->show();
}

void JRunModalWindowController::connectAction(QAbstractButton* button) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { onCloseAction(button); });
}

void JRunModalWindowController::connectDone() {
    JRunModalProtocol* content = viewController_.get();
    // The first route the view controller offers wins and the others are not tried, so one
    // completion does not arrive twice.
    if (QAbstractButton* done = content->getDoneButton()) {
        connectAction(done);
        connectedBy_ = 1;
    } else if (content->setDoneTargetAction(this, &JRunModalWindowController::onCloseAction)) {
        connectedBy_ = 2;
    } else {
        // The view controller may keep this block beyond the window's life; the guarded pointer
        // turns a late call into nothing.
        QPointer<JRunModalWindowController> self(this);
        if (content->setDoneCallback([self] {
                if (self) {
                    self->onCloseAction(nullptr);
                }
            })) {
            connectedBy_ = 3;
        }
    }
}

void JRunModalWindowController::windowDidLoad() {
    // A window can be presented again; a second load would connect the done button twice.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    QWidget* view = viewController_->view();
    adjustView(view);
    connectDone();
    // Only direct children of the view are searched. The window is not shown yet, so the focus
    // takes effect once it becomes active.
    for (QObject* child : view->children()) {
        if (auto* field = qobject_cast<QLineEdit*>(child)) {
            field->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void JRunModalWindowController::presentForWindow(QWidget* parent, QPoint offset) {
    windowDidLoad();
    // Loading came first, so size() is already the fitted size. Without a parent the window is
    // centred on its own frame, which leaves just the offset as movement.
    QRect parentFrame = parent != nullptr ? parent->frameGeometry() : geometry();
    setGeometry(computeGoodPosition(parentFrame, size(), offset));
    modalWindow2_ = parent;
    setWindowModality(Qt::ApplicationModal);
    // The previous run left this true, and closeEvent would then accept without asking the view
    // controller.
    aborting_ = false;
    CurrentModalRunner().runModal(*this);
}

void JRunModalWindowController::abortPresentWindow() {
    // Set before hiding, so that a close event arriving from here on is accepted instead of asking
    // shouldDone again.
    aborting_ = true;
    modalWindow2_.clear();
    hide();
    done(QDialog::Accepted);
}

void JRunModalWindowController::onCloseAction(QObject*) {
    // Only an explicit false keeps the window open; no answer counts as consent.
    const std::optional<bool> allowed = viewController_->shouldDone();
    if (allowed.has_value() && !*allowed) {
        return;
    }
    abortPresentWindow();
}

void JRunModalWindowController::reject() {
    // Escape and the window's close button ask the view controller as the done button would.
    onCloseAction(nullptr);
}

void JRunModalWindowController::closeEvent(QCloseEvent* event) {
    if (aborting_) {
        event->accept();
        return;
    }
    // The event itself is refused either way; if closing is allowed, abortPresentWindow takes the
    // window down.
    event->ignore();
    onCloseAction(nullptr);
}
