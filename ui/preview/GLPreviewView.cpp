/*
 * Turns Qt's mouse, key, text and drag events into calls on an EglGLDevice, which paints straight
 * into this widget's native window. reportFrame() hands that window over together with size and
 * pixel ratio, and painting waits until the device has taken it. Pointer positions go out as
 * fractions of the view with y pointing up, and the shape the device answers with goes through
 * updateCursor(). Keys become caret commands or text while the device reports an active text
 * input; otherwise Escape alone is passed on. A simulated line drag follows the pointer with an
 * application-wide event filter and closes the normal mouse path meanwhile. The device is not
 * owned here and must outlive its use by the view.
 */
#include "preview/GLPreviewView.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstring>

#include "base/CLog.h"
#include "gl/EglGLDevice.h"
#include "util/DragToken.h"

namespace {

// Mouse event types of the device's view interface.
constexpr int kPress = 1;
constexpr int kRelease = 2;
constexpr int kMove = 3;
constexpr int kDrag = 4;
constexpr int kDoublePress = 5;

// Line drag event types.
constexpr int kDragStart = 0;
constexpr int kDragMove = 1;
constexpr int kDragExit = 2;
constexpr int kDragEnd = 3;

// The default guide-line colour, until the shell provides the user's choice.
constexpr uint32_t kDefaultLineColor = 0x00ffff;

// The cursor of each shape 0 to 11, built once.
const std::array<QCursor, 12>& cursorTable() {
    // The position in the table is the shape number the device returns, so the order must not
    // change. Number 7 is the arrow that updateCursor() and leaveEvent() fall back on; 8 and 9
    // repeat 1 and 0. The table is built at the first call because a QCursor needs the application
    // object to exist.
    static const std::array<QCursor, 12> table = {
        QCursor(Qt::SizeVerCursor),   QCursor(Qt::SizeHorCursor),  QCursor(Qt::SizeFDiagCursor),
        QCursor(Qt::SizeBDiagCursor), QCursor(Qt::OpenHandCursor), QCursor(Qt::ClosedHandCursor),
        QCursor(Qt::SizeAllCursor),   QCursor(Qt::ArrowCursor),    QCursor(Qt::SizeHorCursor),
        QCursor(Qt::SizeVerCursor),   QCursor(Qt::IBeamCursor),    QCursor(Qt::CrossCursor),
    };
    return table;
}

// The bits combine: Ctrl with Shift gives ModControl | ModShift. Meta has no bit here and is
// dropped.
int modifiersOf(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ControlModifier) {
        bits |= ModControl;
    }
    if (modifiers & Qt::AltModifier) {
        bits |= ModOption;
    }
    if (modifiers & Qt::ShiftModifier) {
        bits |= ModShift;
    }
    return bits;
}

// For the one button that caused an event; the middle and side buttons become NoButton.
int buttonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        return LeftButton;
    }
    if (button == Qt::RightButton) {
        return RightButton;
    }
    return NoButton;
}

// For moves, where several buttons may be down at once: the left one wins over the right.
int heldButtonOf(Qt::MouseButtons buttons) {
    if (buttons & Qt::LeftButton) {
        return LeftButton;
    }
    if (buttons & Qt::RightButton) {
        return RightButton;
    }
    return NoButton;
}

}  // namespace

// Used both to claim keys from the window's shortcuts and to accept them in keyPressEvent(), so
// the two places agree on what belongs to the text.
bool GLPreviewView::IsTextEditingKey(const QKeyEvent& key) {
    // Commands (Ctrl, Meta) stay the window's: saving, undo, the menus.
    if ((key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            break;
    }
    // Shift+A carries "A" and counts as text. Tab carries a control character and F5 no text at
    // all, so both stay with the window.
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

GLPreviewView::GLPreviewView(EglGLDevice* device, QWidget* parent) : QWidget(parent), device_(device) {
    // A native window of its own, painted by GL only.
    setAttribute(Qt::WA_NativeWindow);
    // Keeps Qt's backing store off this window. The two attributes below stop Qt from filling the
    // background, which would wipe the device's picture between frames.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a focus policy the view would receive no key presses, and the title keys depend on
    // them.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // A starting value: resetTrackArea() sets it to tracking_ when the view is shown.
    setMouseTracking(true);
}

GLPreviewView::~GLPreviewView() {
    // The application object may already be gone when the view is destroyed, hence the test of
    // qApp.
    if (monitorInstalled_ && qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    // The device lets go of the window here, while it still exists; QWidget's destructor destroys
    // it afterwards.
    if (device_ != nullptr && windowGiven_) {
        device_->setNativeWindow(0);
    }
}

void GLPreviewView::setDevice(EglGLDevice* device) {
    // The old device gives the window up before the new one can receive it. Clearing windowGiven_
    // makes reportFrame() hand it over again. A hidden view leaves that to showEvent(), and a null
    // device simply detaches the view.
    if (device_ != nullptr && windowGiven_) {
        device_->setNativeWindow(0);
    }
    windowGiven_ = false;
    device_ = device;
    if (device_ != nullptr && isVisible()) {
        reportFrame();
    }
}

void GLPreviewView::setTrackMouseEvent(bool on) {
    // More than hover tracking: mouseAllowed() reads this flag, so turning it off also stops
    // presses, releases and drags from reaching the device.
    tracking_ = on;
    resetTrackArea();
}

bool GLPreviewView::event(QEvent* event) {
    // A screen change alters the pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal) {
        reportFrame();
    }
    // While a title is edited its keys are the text's, never a window shortcut's (Left and Right
    // would step the play-head, Space play): they come to keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && textInputActive() &&
        IsTextEditingKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press. Left
        // unaccepted, a matching shortcut would fire instead.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Can be called at any time and repeats the whole state. The window is offered on each call until
// the device accepts it.
void GLPreviewView::reportFrame() {
    if (device_ == nullptr) {
        return;
    }
    // winId() would create the native window if there were none, so the created state is tested
    // first. The number is an X11 window id only on the xcb platform; on others the device gets no
    // window and paintEvent() does nothing.
    if (!windowGiven_ && testAttribute(Qt::WA_WState_Created) && QGuiApplication::platformName() == "xcb") {
        windowGiven_ = device_->setNativeWindow(static_cast<std::uintptr_t>(winId()));
    }
    // The frame is in Qt's logical pixels, so the device needs the ratio to get real ones: a view
    // of 640 by 360 on a screen of ratio 2 is reported as 640 by 360, not 1280 by 720.
    device_->updateBackingScaleFactor(devicePixelRatioF());
    ViewFrameState frame;
    frame.x = x();
    frame.y = y();
    frame.width = width();
    frame.height = height();
    device_->setFrame(frame);
}

void GLPreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportFrame();
    // Applies a tracking_ value that differs from the one set in the constructor.
    resetTrackArea();
}

void GLPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportFrame();
}

void GLPreviewView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reportFrame();
}

void GLPreviewView::paintEvent(QPaintEvent* /*event*/) {
    // Until the device has the window there is nothing it could draw into.
    if (device_ != nullptr && windowGiven_) {
        device_->displayCycle();
    }
}

// ---- mouse --------------------------------------------------------------------------------------

bool GLPreviewView::mouseAllowed() const {
    // The handlers rely on this for a non-null device as well, because sendMouse() does not test
    // it. During a simulated drag the event filter follows the pointer in their place.
    return device_ != nullptr && tracking_ && !simulating_;
}

QPointF GLPreviewView::localPoint01(const QPointF& local) const {
    // A view without width or height divides by 1 instead of 0.
    const double w = width() > 0 ? width() : 1;
    const double h = height() > 0 ? height() : 1;
    // Qt counts y downwards, the device upwards: in a view of 400 by 200 the point (100, 50)
    // becomes (0.25, 0.75). Nothing is clamped, so a drag that leaves the view at x 500 gives
    // 1.25.
    return {local.x() / w, 1.0 - local.y() / h};
}

// Needs a device, which mouseAllowed() has established for the callers. Every mouse report also
// answers with a cursor shape, so the handlers set none themselves.
void GLPreviewView::sendMouse(int type, int button, const QPointF& local, Qt::KeyboardModifiers modifiers) {
    const QPointF p = localPoint01(local);
    ViewMouseState state;
    state.type = type;
    state.button = button;
    state.x = p.x();
    state.y = p.y();
    updateCursor(device_->mouseEvent(state, modifiersOf(modifiers)));
}

void GLPreviewView::mousePressEvent(QMouseEvent* event) {
    // QWidget's handler ignores the event, so it has to run before the accept below. A press that
    // is not taken, such as the middle button's, stays ignored and goes to the parent.
    QWidget::mousePressEvent(event);
    if (!mouseAllowed() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        return;
    }
    // The picture is where the press is worked on: it goes no further up, where a view that takes
    // the focus on a click in its background would take the keys away from a title being edited.
    event->accept();
    sendMouse(kPress, buttonOf(event->button()), event->position(), event->modifiers());
    // Asked after the device has seen the press, since that press may be what starts or ends the
    // editing of a title.
    keepKeysWhileEditing();
}

void GLPreviewView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives here only. QWidget's own handler would turn it into
    // a press, so it is not called.
    event->accept();
    // The event is already accepted at this point, so a double click goes no further up even when
    // the device is not told of it.
    if (!mouseAllowed() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        return;
    }
    sendMouse(kDoublePress, buttonOf(event->button()), event->position(), event->modifiers());
    keepKeysWhileEditing();
}

void GLPreviewView::keepKeysWhileEditing() {
    // A title being edited takes the keys typed from now on, wherever the focus was.
    if (textInputActive() && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void GLPreviewView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (!mouseAllowed()) {
        return;
    }
    event->accept();
    sendMouse(kRelease, buttonOf(event->button()), event->position(), event->modifiers());
}

void GLPreviewView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!mouseAllowed()) {
        return;
    }
    // A move event names no button of its own, so the buttons held down decide between hovering
    // and dragging.
    if (event->buttons() == Qt::NoButton) {
        sendMouse(kMove, NoButton, event->position(), event->modifiers());
    } else {
        sendMouse(kDrag, heldButtonOf(event->buttons()), event->position(), event->modifiers());
    }
}

void GLPreviewView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Back to the arrow on leaving. In a simulated drag the pointer is followed outside the view
    // too, so the shape chosen by the device is kept.
    if (!simulating_) {
        updateCursor(7);
    }
}

void GLPreviewView::updateCursor(int shape) {
    // Must precede the table lookup: a shape of 12 or -1 is logged and shown as the arrow.
    if (shape < 0 || shape > 11) {
        std::fprintf(stderr, "could not find cursor type with id : %d\n", shape);
        shape = 7;
    }
    // Devices answer with a shape for every move, mostly the same one. Returning here avoids
    // setting it again and lets cursorChanges_ count real changes.
    if (shape == shape_) {
        return;
    }
    shape_ = shape;
    ++cursorChanges_;
    setCursor(cursorTable()[static_cast<size_t>(shape)]);
}

// ---- keyboard and text --------------------------------------------------------------------------

bool GLPreviewView::textInputActive() const {
    // Asked of the device each time and not stored, so the answer is current right after a press
    // or key that changed it.
    return device_ != nullptr && device_->isTextInputActive();
}

void GLPreviewView::keyPressEvent(QKeyEvent* event) {
    // QWidget's handler leaves the event ignored, which lets the views above have it. The editing
    // branch overrides that afterwards, so this call must stay first.
    QWidget::keyPressEvent(event);
    if (device_ == nullptr) {
        return;
    }
    if (textInputActive()) {
        // What the input context does with keys while a title is being typed. They end here: a
        // view above must not take them as its own (the play-head's arrows).
        event->setAccepted(IsTextEditingKey(*event));
        switch (event->key()) {
            case Qt::Key_Left:
                doCommand(Command::MoveLeft);
                return;
            case Qt::Key_Right:
                doCommand(Command::MoveRight);
                return;
            case Qt::Key_Up:
                doCommand(Command::MoveUp);
                return;
            case Qt::Key_Down:
                doCommand(Command::MoveDown);
                return;
            case Qt::Key_Home:
                doCommand(Command::MoveToLineStart);
                return;
            case Qt::Key_End:
                doCommand(Command::MoveToLineEnd);
                return;
            case Qt::Key_Delete:
                doCommand(Command::DeleteForward);
                return;
            case Qt::Key_Backspace:
                doCommand(Command::DeleteBackward);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                doCommand(Command::InsertNewline);
                return;
            case Qt::Key_Escape:
                doCommand(Command::CancelOperation);
                return;
            default:
                break;
        }
        // Typed characters; with Ctrl or Meta the key is a command, not text.
        if (IsTextEditingKey(*event)) {
            insertText(event->text());
        }
        return;
    }
    // Outside editing the event remains ignored, so Escape reaches the device and the views above
    // as well.
    if (event->key() == Qt::Key_Escape) {
        device_->onKey(Escape);
    }
}

void GLPreviewView::doCommand(Command command) {
    if (device_ == nullptr) {
        return;
    }
    switch (command) {
        case Command::MoveLeft:
            device_->onKey(ArrowLeft);
            break;
        case Command::MoveRight:
            device_->onKey(ArrowRight);
            break;
        case Command::MoveUp:
            device_->onKey(ArrowUp);
            break;
        case Command::MoveDown:
            device_->onKey(ArrowDown);
            break;
        case Command::MoveToLineStart:
            device_->onKey(LineStart);
            break;
        case Command::MoveToLineEnd:
            device_->onKey(LineEnd);
            break;
        case Command::DeleteForward:
            device_->onKey(DeleteForward);
            break;
        case Command::DeleteBackward:
            device_->onKey(DeleteBackward);
            break;
        case Command::InsertNewline:
            // A line break is sent as text, not as a key, and so takes the same way into the title
            // as typed characters.
            device_->onText(u"\n");
            break;
        case Command::CancelOperation:
            device_->onKey(Escape);
            break;
        case Command::Other:
            break;
    }
}

// Shared by typed keys and input method commits. The text is copied as UTF-16 with its explicit
// length, so a character made of two code units arrives whole.
void GLPreviewView::insertText(const QString& text) {
    if (device_ == nullptr || text.isEmpty()) {
        return;
    }
    device_->onText(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// Composed characters arrive here and not in keyPressEvent(). The event is accepted even when it
// carries no committed text.
void GLPreviewView::inputMethodEvent(QInputMethodEvent* event) {
    // No marked text is kept: only committed text reaches the device.
    if (!event->commitString().isEmpty()) {
        insertText(event->commitString());
    }
    event->accept();
}

QVariant GLPreviewView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            // Input methods are wanted only while a title is edited.
            return textInputActive();
        // The candidate window opens at the view.
        case Qt::ImCursorRectangle:
            return QRectF(rect());
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            // The view does not know the text held by the device, so it reports position 0 in an
            // empty text; the two answers have to match each other.
            return 0;
        case Qt::ImSurroundingText:
        case Qt::ImCurrentSelection:
            return QString();
        default:
            return QWidget::inputMethodQuery(query);
    }
}

// ---- line drags ---------------------------------------------------------------------------------

QMimeData* GLPreviewView::makeLineDragData(int32_t lineType, uint32_t lineColor) {
    // The layout is 4 bytes of line type, 4 bytes of colour and then the process token;
    // readLineDragData() expects exactly this. The numbers are in the machine's own byte order,
    // which suffices because the reader is the same process. The returned object belongs to the
    // caller.
    QByteArray payload(8, '\0');
    std::memcpy(payload.data(), &lineType, 4);
    std::memcpy(payload.data() + 4, &lineColor, 4);
    payload.append(ProcessDragToken());
    auto* data = new QMimeData();
    data->setData(kLineDragFormat, payload);
    return data;
}

// The two outputs are written only on success; on any refusal the caller's values stay as they
// were.
bool GLPreviewView::readLineDragData(const QMimeData* data, int32_t* lineType, uint32_t* lineColor) {
    if (data == nullptr || !data->hasFormat(kLineDragFormat)) {
        return false;
    }
    // The length is compared before the token is sliced off, because slicing at 8 requires at
    // least 8 bytes.
    const QByteArray payload = data->data(kLineDragFormat);
    // Only drags started in this process: the same format from another program carries another
    // token or none.
    if (payload.size() != 8 + kDragTokenSize || !IsProcessDragToken(QByteArrayView(payload).sliced(8))) {
        return false;
    }
    int32_t type = 0;
    uint32_t color = 0;
    std::memcpy(&type, payload.constData(), 4);
    std::memcpy(&color, payload.constData() + 4, 4);
    // Line types run from 0 to 2, the same range performDragSimulate() produces.
    if (type < 0 || type > 2) {
        return false;
    }
    *lineType = type;
    *lineColor = color;
    return true;
}

void GLPreviewView::dragEnterEvent(QDragEnterEvent* event) {
    int32_t type = 0;
    uint32_t color = 0;
    // The payload is examined here and not again later: Qt sends moves and the drop to a widget
    // only after it has accepted the entry.
    if (device_ == nullptr || !readLineDragData(event->mimeData(), &type, &color)) {
        event->ignore();
        return;
    }
    handleDragStart(type, color);
    event->acceptProposedAction();
}

void GLPreviewView::dragMoveEvent(QDragMoveEvent* event) {
    if (device_ == nullptr) {
        event->ignore();
        return;
    }
    handleDragMove(localPoint01(event->position()));
    event->acceptProposedAction();
}

void GLPreviewView::dragLeaveEvent(QDragLeaveEvent* event) {
    handleDragExit();
    event->accept();
}

void GLPreviewView::dropEvent(QDropEvent* event) {
    handleDragEnd();
    event->acceptProposedAction();
}

void GLPreviewView::handleDragStart(int32_t lineType, uint32_t lineColor) {
    if (device_ == nullptr) {
        return;
    }
    // No position inside the view equals (-1, -1), so the first move there is reported and not
    // taken for a repeat.
    dragLastPoint_ = {-1.0, -1.0};
    ViewDragInfo info;
    info.type = kDragStart;
    info.lineType = lineType;
    info.lineColor = lineColor;
    updateCursor(device_->dragEvent(info));
    FW_LOG(LOG_INFO, "perform drag start.");
}

void GLPreviewView::handleDragMove(const QPointF& point) {
    // Qt repeats drag moves while the pointer rests, so an unchanged point is not sent a second
    // time.
    if (device_ == nullptr || point == dragLastPoint_) {
        return;
    }
    ViewDragInfo info;
    info.type = kDragMove;
    info.x = point.x();
    info.y = point.y();
    updateCursor(device_->dragEvent(info));
    dragLastPoint_ = point;
}

void GLPreviewView::handleDragExit() {
    if (device_ == nullptr) {
        return;
    }
    // Forgets the last point, so that coming back at the same spot is reported again.
    dragLastPoint_ = {-1.0, -1.0};
    ViewDragInfo info;
    info.type = kDragExit;
    updateCursor(device_->dragEvent(info));
    FW_LOG(LOG_INFO, "perform drag exit.");
}

void GLPreviewView::handleDragEnd() {
    if (device_ == nullptr) {
        return;
    }
    // The end carries no position; the last move is what the device knows of the place.
    ViewDragInfo info;
    info.type = kDragEnd;
    updateCursor(device_->dragEvent(info));
    FW_LOG(LOG_INFO, "perform drag end.");
}

// ---- simulated line drag ------------------------------------------------------------------------

void GLPreviewView::performDragSimulate(std::optional<int> number) {
    // Only 0 and 1 are taken as given; no number, or another one such as 5, gives type 2.
    int32_t lineType = 2;
    if (number.has_value() && (*number == 0 || *number == 1)) {
        lineType = *number;
    }
    // Set before resetTrackArea(), which installs the event filter only when it finds this flag.
    simulating_ = true;
    resetTrackArea();
    handleDragStart(lineType, lineColor_ ? lineColor_() : kDefaultLineColor);
}

// Installs the application filter when a simulation is on and no filter is in place. In the other
// cases it removes an installed filter and applies tracking_ again. monitorInstalled_ keeps
// installing and removing in pairs.
void GLPreviewView::resetTrackArea() {
    if (!simulating_ || monitorInstalled_) {
        if (monitorInstalled_) {
            qApp->removeEventFilter(this);
            monitorInstalled_ = false;
        }
        setMouseTracking(tracking_);
        if (tracking_) {
            FW_LOG(LOG_DEBUG, "setup track area.");
        }
        return;
    }
    // Installed on the application, because the pointer has to be followed over the other widgets
    // too, whose events would not pass through this view.
    qApp->installEventFilter(this);
    monitorInstalled_ = true;
    std::fprintf(stderr, "setup event monitor.\n");
}

bool GLPreviewView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // Outside a simulation, and for events other than presses and moves, everything goes its
    // normal way.
    if (!simulating_ || (!press && type != QEvent::MouseMove)) {
        return QWidget::eventFilter(watched, event);
    }
    // Widgets only: each event is seen once, at the widget it is delivered to.
    auto* target = qobject_cast<QWidget*>(watched);
    // Qt delivers a mouse event to the QWindow first and creates the widget's event from it.
    // Stopping it there would mean the widget event never comes.
    if (target == nullptr) {
        return false;
    }
    // Over another window of the application the device is told that the drag has ended, and the
    // event goes on to that window.
    if (target->window() != window()) {
        handleDragEnd();
        return false;
    }
    if (press) {
        QPointer<GLPreviewView> self(this);
        // Put off to the next turn of the event loop, so the filter is not removed from within its
        // own call. The guarded pointer covers a view destroyed in between.
        QTimer::singleShot(0, this, [self] {
            if (self == nullptr) {
                return;
            }
            // Until this is cleared, mouseAllowed() keeps the normal mouse events from the device.
            self->simulating_ = false;
            self->handleDragEnd();
            self->resetTrackArea();
        });
        // The press that ends the drag is swallowed; otherwise it would also click the widget
        // under the pointer.
        return true;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event's local position belongs to the widget it was sent to, so the global one is mapped
    // into this view. Left of the view this gives an x below 0.
    handleDragMove(localPoint01(mapFromGlobal(mouse->globalPosition())));
    return true;
}
