/*
 * Frames the held preview with four rulers and moves the whole container between its place in the
 * window and a full-screen window with a control bar. When the held view's frame changes the
 * rulers are placed around it, and margin() decides how much room they get: none in full screen or
 * while hidden. Entering full screen leaves a placeholder in the parent's splitter or layout, and
 * leaving puts the container back into that slot. Time and play state that arrive before the bar
 * exists are kept under lock_ and handed over when it is made; the bar's clicks go on to the
 * delegate.
 */
#include "bridgeviews/MainPlayerViewContianer.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWindow>
#include <array>

#include "controls/DNControlButtons.h"
#include "preview/GLPreviewView.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

constexpr double kRulerMargin = 22.0;
// Menu items carry 1000 to 1003; taking the base off gives the order value, so 1002 becomes 2,
// Send Backward.
constexpr int kOrderTagBase = 1000;

// One ruler's look and role.
struct RulerStyle {
    bool flip;
    const char* textColour;
    int32_t lineType;
    bool displayPixelNumber;
};

DragEmitorView* MakeRuler(QWidget* parent, const RulerStyle& style) {
    auto* ruler = new DragEmitorView(parent);
    ruler->setEnableDrag(true);
    ruler->setFlip(style.flip);
    ruler->setBackgroundColor(NSColorFromHex(QStringLiteral("0x1B1B1B")));
    ruler->setRulerTextColor(NSColorFromHex(QString::fromLatin1(style.textColour)));
    ruler->setDragLineType(style.lineType);
    ruler->setDisplayPixelNumber(style.displayPixelNumber);
    ruler->setFrame(QRect());
    // Clears the hidden flag even while the container itself is not on screen, and margin() reads
    // that flag.
    ruler->show();
    return ruler;
}

}  // namespace

MainPlayerViewContianer::MainPlayerViewContianer(QWidget* parent) : MediaPlayerViewContianer(parent) {
    playingFlag_ = false;
    setMarginsAll(margin());
    buildDragEmitView();
    updateHoldView();
}

MainPlayerViewContianer::~MainPlayerViewContianer() {
    if (controlBar_ != nullptr) {
        // Detached first, so that nothing the bar does while going down calls into a container
        // being destroyed.
        controlBar_->setControlDelegate(nullptr);
        controlBar_->orderOut();
    }
    delete placeholder_;
}

double MainPlayerViewContianer::margin() const {
    if (fullScreen_) {
        return 0.0;
    }
    // Before the rulers exist they count as shown.
    return top_ != nullptr && top_->isHidden() ? 0.0 : kRulerMargin;
}

void MainPlayerViewContianer::setMarginsAll(double value) { setMargins({value, value, value, value}); }

void MainPlayerViewContianer::buildDragEmitView() {
    const auto wire = [this](DragEmitorView* ruler) {
        ruler->setTarget([this](DragEmitorView* sender) { onRulerDragStartAction(sender); });
        return ruler;
    };
    if (left_ == nullptr) {
        left_ = wire(MakeRuler(this, {true, "0x494949", 2, true}));
    }
    if (right_ == nullptr) {
        right_ = wire(MakeRuler(this, {false, "0x363636", 2, false}));
    }
    if (top_ == nullptr) {
        top_ = wire(MakeRuler(this, {false, "0x494949", 1, true}));
    }
    if (bottom_ == nullptr) {
        bottom_ = wire(MakeRuler(this, {true, "0x363636", 1, false}));
    }
}

void MainPlayerViewContianer::onHoldViewFrameChanged(QWidget* view, const QRectF& frame) {
    MediaPlayerViewContianer::onHoldViewFrameChanged(view, frame);
    if (top_ == nullptr) {
        return;
    }
    const rulers::RulerFrames frames = rulers::PlaceAround(frame, margin());
    left_->setFrame(frames.left.toRect());
    right_->setFrame(frames.right.toRect());
    top_->setFrame(frames.top.toRect());
    bottom_->setFrame(frames.bottom.toRect());
    updateRulerUnitInfo();
}

void MainPlayerViewContianer::setRulerHidden(bool hidden) {
    for (DragEmitorView* ruler : {left_, right_, top_, bottom_}) {
        // The rulers change first because margin() looks at top_: shown again it gives 22, or 0 in
        // full screen, and updateHoldView then lays out with the new margins.
        ruler->setHidden(hidden);
    }
    setMarginsAll(hidden ? 0.0 : margin());
    updateHoldView();
    update();
}

void MainPlayerViewContianer::setDrageEnable(bool on) {
    for (DragEmitorView* ruler : {left_, right_, top_, bottom_}) {
        ruler->setEnableDrag(on);
    }
}

void MainPlayerViewContianer::setLineColor(uint32_t color) {
    for (DragEmitorView* ruler : {left_, right_, top_, bottom_}) {
        ruler->setLineColor(color);
    }
}

void MainPlayerViewContianer::setResolution(int width, int height) {
    // Horizontal rulers measure the width, vertical ones the height. At 1920 x 1080 all four still
    // use the unit chosen for 1920, which updateRulerUnitInfo reads back from top_, so the pixels
    // must be set before it runs.
    top_->setPixels(width);
    bottom_->setPixels(width);
    left_->setPixels(height);
    right_->setPixels(height);
    updateRulerUnitInfo();
}

void MainPlayerViewContianer::updateRulerUnitInfo() {
    if (top_ == nullptr) {
        return;
    }
    // The unit follows the picture's width on all four rulers.
    const RulerUnitInfo unit = rulers::UnitForPixels(top_->pixels());
    for (DragEmitorView* ruler : {left_, right_, top_, bottom_}) {
        ruler->setUnitInfo(unit);
        ruler->update();
    }
}

void MainPlayerViewContianer::drawRectHandle(QPainter& painter, const QRect& rect) {
    if (holdView() == nullptr) {
        painter.fillRect(rect, bgColor());
        return;
    }
    const QRectF under = QRectF(rect).intersected(renderFrame());
    if (!under.isEmpty()) {
        painter.fillRect(under, Qt::black);
    }
    const QColor frame = top_->backgroundColor();
    for (const QRectF& band : rulers::BandsAround(QRectF(this->rect()), QRectF(holdView()->geometry()))) {
        if (!band.isEmpty()) {
            painter.fillRect(band, frame);
        }
    }
}

int MainPlayerViewContianer::showOrderMenu(int flags) {
    if (flags == 0) {
        return -1;
    }
    static const std::array<const char*, 4> titles = {"Bring to Front", "Bring Forward", "Send Backward",
                                                      "Send to Back"};
    // No parent: the container may go while the menu runs its own event loop.
    QMenu menu;
    for (int i = 0; i < 4; ++i) {
        QAction* item = menu.addAction(LocalizedString(QString::fromLatin1(titles[static_cast<size_t>(i)])));
        item->setData(kOrderTagBase + i);
        // Bit i enables item i: flags of 5 allow Bring to Front and Send Backward and grey out the
        // other two.
        item->setEnabled((flags & (1 << i)) != 0);
    }
    // Stays -1 when the menu is dismissed.
    menuValue_ = -1;
    QPointer<MainPlayerViewContianer> guard(this);
    QAction* chosen = chooser_ ? chooser_(menu) : menu.exec(QCursor::pos());
    // The container was destroyed while the menu ran, so its members, menuValue_ included, must
    // not be touched.
    if (guard == nullptr) {
        return -1;
    }
    // A chooser set from outside may hand back a disabled action or one of another menu; neither
    // counts as a choice.
    if (chosen != nullptr && chosen->isEnabled() && menu.actions().contains(chosen)) {
        contextOrderMenuClicked(chosen);
    }
    return menuValue_;
}

void MainPlayerViewContianer::contextOrderMenuClicked(const QAction* item) {
    menuValue_ = item->data().toInt() - kOrderTagBase;
}

void MainPlayerViewContianer::forceUpdateTrackingArea() {
    if (auto* preview = dynamic_cast<GLPreviewView*>(holdView())) {
        preview->resetTrackArea();
    }
}

void MainPlayerViewContianer::onRulerDragStartAction(DragEmitorView* /*ruler*/) {
    if (delegate() != nullptr) {
        delegate()->showRefline();
    }
}

// ---- clicks and keys -----------------------------------------------------------------------------

void MainPlayerViewContianer::afterClick(const QPointF& point, int count) {
    // Full screen uses double clicks to leave and ignores single ones. Otherwise a click beside
    // the held view, or with none held, asks the delegate to hide the editor; point is in the
    // container's coordinates.
    if (fullScreen_) {
        if (count == 2) {
            exitFullScreen();
        }
        return;
    }
    const bool inside = holdView() != nullptr && QRectF(holdView()->geometry()).contains(point);
    if (!inside && delegate() != nullptr) {
        delegate()->hiddenEditorIfneed();
    }
}

void MainPlayerViewContianer::mousePressEvent(QMouseEvent* event) {
    MediaPlayerViewContianer::mousePressEvent(event);
    afterClick(event->position(), 1);
}

void MainPlayerViewContianer::mouseDoubleClickEvent(QMouseEvent* event) {
    MediaPlayerViewContianer::mouseDoubleClickEvent(event);
    afterClick(event->position(), 2);
}

void MainPlayerViewContianer::keyPressEvent(QKeyEvent* event) {
    MediaPlayerViewContianer::keyPressEvent(event);
    if (fullScreen_ && event->key() == Qt::Key_Escape) {
        event->accept();
        exitFullScreen();
    }
}

bool MainPlayerViewContianer::eventFilter(QObject* watched, QEvent* event) {
    if (!fullScreen_ || watched != holdView()) {
        return MediaPlayerViewContianer::eventFilter(watched, event);
    }
    // In full screen the container takes the mouse and the keys over the whole picture.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The event counts from the held view's corner, while both calls below expect
            // container coordinates: with the view at (0, 60), a click at (100, 40) becomes (100,
            // 100).
            const QPointF point = holdView()->mapToParent(mouse->position());
            const int count = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
            if (handleMouseEvent()) {
                handleMouseDown(point, count);
            }
            afterClick(point, count);
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // Swallowed like the press, so the held view does not see the end of a gesture whose
            // start it missed.
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            keyPressEvent(key);
            // Handled whatever the key, so Qt does not offer the press to the container a second
            // time.
            return true;
        }
        default:
            return MediaPlayerViewContianer::eventFilter(watched, event);
    }
}

// ---- full screen ---------------------------------------------------------------------------------

void MainPlayerViewContianer::becomeTopLevel() {
    // Noted before anything moves, since reparenting changes the parent and flags and hides the
    // widget.
    homeParent_ = parentWidget();
    homeGeometry_ = geometry();
    homeFlags_ = windowFlags();
    homeFocus_ = focusPolicy();
    homeVisible_ = isVisible();
    if (homeParent_ != nullptr) {
        // Keep the slot in the parent's layout or splitter for the way back.
        if (auto* splitter = qobject_cast<QSplitter*>(homeParent_.data()); splitter != nullptr) {
            const int index = splitter->indexOf(this);
            if (index >= 0) {
                // The splitter adopts the placeholder and leaves the container without a parent.
                placeholder_ = new QWidget;
                splitter->replaceWidget(index, placeholder_);
            }
        } else if (QLayout* layout = homeParent_->layout(); layout != nullptr && layout->indexOf(this) >= 0) {
            placeholder_ = new QWidget(homeParent_);
            delete layout->replaceWidget(this, placeholder_);  // the old item is ours to delete
            // A layout gives no room to a hidden widget, so the slot would close up without this.
            placeholder_->show();
        }
        setParent(nullptr, Qt::Window);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    showFullScreen();
    // Without a window manager nobody else sizes the window: it covers the screen itself.
    if (screen != nullptr) {
        setGeometry(screen->geometry());
    }
    // Lets the container itself take the keyboard, which Escape depends on; returnToPlace puts the
    // old policy back.
    setFocusPolicy(Qt::StrongFocus);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void MainPlayerViewContianer::returnToPlace() {
    setFocusPolicy(homeFocus_);
    if (homeParent_ == nullptr) {
        // A window of its own before: back to its normal size.
        showNormal();
        setGeometry(homeGeometry_);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    auto* splitter = qobject_cast<QSplitter*>(homeParent_.data());
    // The index is -1 when the slot was not in a splitter or was never kept; then the layout, or
    // failing that the saved geometry, decides the place.
    if (const int index = splitter != nullptr && placeholder_ != nullptr ? splitter->indexOf(placeholder_) : -1;
        index >= 0) {
        // The splitter takes the container back into the slot (and makes it its child).
        splitter->replaceWidget(index, this);
    } else {
        setParent(homeParent_, homeFlags_);
        if (QLayout* layout = homeParent_->layout(); placeholder_ != nullptr && layout != nullptr) {
            delete layout->replaceWidget(placeholder_, this);
        } else {
            setGeometry(homeGeometry_);
        }
    }
    // Once swapped out it fills no slot any more; from a splitter it also comes back without a
    // parent to delete it.
    delete placeholder_;
    // setParent hides a widget, so the earlier visibility is set again explicitly.
    setVisible(homeVisible_);
}

void MainPlayerViewContianer::enterFullScreen() {
    if (fullScreen_) {
        return;
    }
    // Remembered before manageFullScreenState hides the rulers, so that leaving can bring back the
    // earlier state.
    rulerHiddenBeforeEnterFS_ = top_->isHidden();
    fullScreen_ = true;
    becomeTopLevel();
    // The bar comes once the full-screen window stands.
    QTimer::singleShot(0, this, [this] {
        // Full screen may have ended before this queued call runs.
        if (fullScreen_) {
            createControlBar();
        }
    });
    playingFlag_ = false;
    manageFullScreenState(true);
}

void MainPlayerViewContianer::exitFullScreen() {
    if (!fullScreen_) {
        return;
    }
    // Cleared first, so a further exit request made during the steps below returns at once, and
    // margin() stops forcing 0.
    fullScreen_ = false;
    returnToPlace();
    dropControlBar();
    manageFullScreenState(false);
    // Queued so the delegate hears of it after the caller has unwound; the call is dropped if the
    // container goes first.
    QTimer::singleShot(0, this, [this] {
        if (delegate() != nullptr) {
            delegate()->fullScreenDidExit();
        }
    });
}

void MainPlayerViewContianer::autoFullScreenState() {
    if (fullScreen_) {
        exitFullScreen();
    } else {
        enterFullScreen();
    }
}

void MainPlayerViewContianer::setFullScreenExit() {
    if (fullScreen_) {
        exitFullScreen();
    }
}

void MainPlayerViewContianer::manageFullScreenState(bool entering) {
    // Entering hides the rulers in any case; leaving shows them again unless they were hidden
    // before.
    const bool hidden = entering || rulerHiddenBeforeEnterFS_;
    for (DragEmitorView* ruler : {left_, right_, top_, bottom_}) {
        ruler->setHidden(hidden);
    }
    // Must follow the loop, because margin() reads the hidden flag of top_: leaving with rulers
    // shown gives 22.
    setMarginsAll(!entering && rulerHiddenBeforeEnterFS_ ? 0.0 : margin());
    updateHoldView();
}

void MainPlayerViewContianer::setFullScreenMax(double max, double min, double value, double frameRate) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (controlBar_ != nullptr) {
        // The bar takes value, min, max; this method receives max, min, value.
        controlBar_->updateTime(value, min, max, frameRate);
        return;
    }
    minValue_ = min;
    maxValue_ = max;
    currValue_ = value;
    framerate_ = frameRate;
}

void MainPlayerViewContianer::setFullScreenState(bool playing) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (controlBar_ != nullptr) {
        // State 0 is playing, 1 is paused.
        controlBar_->playPause()->setState(playing ? 0 : 1);
    } else {
        isPlaying_ = playing;
    }
    if (playing) {
        // A pause does not clear this; the next enterFullScreen does.
        playingFlag_ = true;
    }
}

void MainPlayerViewContianer::createControlBar() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    controlBar_ = DNQTControlBar::QTControlBar();
    controlBar_->playPause()->setState(isPlaying_ ? 0 : 1);
    controlBar_->updateTime(currValue_, minValue_, maxValue_, framerate_);
    // Above the full-screen window (the bar stays on top) and tied to it.
    controlBar_->winId();
    // winId() above forces the native window into being; before that windowHandle() can be null.
    if (QWindow* bar = controlBar_->windowHandle(); bar != nullptr) {
        bar->setTransientParent(windowHandle());
    }
    // Set after the first state and times, so that filling them in reports nothing to the
    // delegate.
    controlBar_->setControlDelegate(this);
    controlBar_->makeKeyAndOrderFront();
}

void MainPlayerViewContianer::dropControlBar() {
    std::unique_ptr<DNQTControlBar> bar;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Taken out under the lock, so setFullScreenMax and setFullScreenState find no bar and
        // store their values from here on, and taken down after the lock is released.
        bar = std::move(controlBar_);
    }
    if (bar == nullptr) {
        return;
    }
    bar->setControlDelegate(nullptr);
    bar->orderOut();
    // The bar may be calling in (its exit button): it goes once that call has returned, or with
    // the container.
    retiredBar_ = std::move(bar);
    QTimer::singleShot(0, this, [this] { retiredBar_.reset(); });
}

void MainPlayerViewContianer::controlBarExitFullScreenClicked(DNQTControlBar* /*bar*/) { exitFullScreen(); }

void MainPlayerViewContianer::controlBarPlayStateDidChanged(DNQTControlBar* /*bar*/, int state) {
    if (delegate() != nullptr) {
        delegate()->fullScreenPlayStateChange(state);
    }
}

void MainPlayerViewContianer::controlBarPositionDidChanged(DNQTControlBar* /*bar*/, double position,
                                                            bool moreComing) {
    if (delegate() != nullptr) {
        delegate()->fullScreenProgressChange(position, moreComing);
    }
}

void MainPlayerViewContianer::controlBarPlayItemDidChanged(DNQTControlBar* /*bar*/, int item) {
    if (delegate() != nullptr) {
        delegate()->fullScreenPlayItemChange(item);
    }
}
