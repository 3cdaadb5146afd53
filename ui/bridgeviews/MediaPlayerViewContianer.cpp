/*
 * Keeps one held view fitted to the widget and turns mouse events into delegate calls. Resizing
 * and explicit calls both go through updateHoldView, which insets the bounds, fits the picture,
 * reports the frame to onHoldViewFrameChanged and then moves the view; painting later uses the
 * frame stored there. Changing the aspect or margins only stores the value, and holdDevices does
 * not place its new views, so updateHoldView has to follow.
 */
#include "bridgeviews/MediaPlayerViewContianer.h"

#include <QMouseEvent>
#include <QPainter>

#include "preview/GLPreviewView.h"
#include "util/NSColorFromHex.h"

MediaPlayerViewContianer::MediaPlayerViewContianer(QWidget* parent)
    : QWidget(parent), bgColor_(NSColorFromHex(QStringLiteral("0x1A1A1A"))) {
    updateHoldView();
}

MediaPlayerViewContianer::~MediaPlayerViewContianer() = default;

void MediaPlayerViewContianer::updateHoldView() { updateHoldViewWithFrame(playerfit::Inset(QRectF(rect()), margins_)); }

void MediaPlayerViewContianer::updateHoldViewWithFrame(const QRectF& frame) {
    if (holdView_ != nullptr) {
        updateHoldView(holdView_, frame, aspectValue_);
    }
}

QRectF MediaPlayerViewContianer::updateHoldView(QWidget* view, const QRectF& frame, double aspect) {
    if (!playerfit::UsableAspect(aspect)) {
        // Keep the last fit rather than a zero-width or endless picture.
        return view != nullptr ? QRectF(view->geometry()) : QRectF();
    }
    const QRectF fitted = playerfit::Fit(frame, aspect);
    // Subclasses can override this hook. It receives the fitted rectangle before the view moves
    // and before rounding to whole pixels.
    onHoldViewFrameChanged(view, fitted);
    if (view != nullptr) {
        view->setGeometry(fitted.toRect());
    }
    return fitted;
}

void MediaPlayerViewContianer::onHoldViewFrameChanged(QWidget* view, const QRectF& frame) {
    if (view == holdView_) {
        renderFrame_ = frame;
        update();
    }
}

void MediaPlayerViewContianer::handleMouseDown(const QPointF& point, int count) {
    if (delegate_ == nullptr) {
        return;
    }
    // With no held view every point counts as outside, so any click reports a click off the
    // picture.
    const bool inside = holdView_ != nullptr && QRectF(holdView_->geometry()).contains(point);
    if (!inside) {
        delegate_->disableClickCallback();
    } else if (count == 2) {
        delegate_->doubleClickCallback();
    }
}

void MediaPlayerViewContianer::setBackgroundColor(const QColor& color) {
    bgColor_ = color;
    update();
}

void MediaPlayerViewContianer::setRenderFrameBackgroundColor(const QColor& color) {
    renderFrameColor_ = color;
    update();
}

void MediaPlayerViewContianer::holdDevices(EglGLDevice* main, EglGLDevice* second) {
    // The old views go first, so calling this again with other devices never leaves two sets of
    // children.
    releaseDevices();
    if (main != nullptr) {
        mainView_ = new GLPreviewView(main, this);
        mainView_->installEventFilter(this);
        mainView_->show();
        holdView_ = mainView_;
    }
    // A second device is ignored unless the container is a split one.
    if (second != nullptr && isSplitContainer()) {
        secondView_ = new GLPreviewView(second, this);
        secondView_->show();
        setSecondView(secondView_);
    }
}

void MediaPlayerViewContianer::releaseDevices() {
    // A view set through setHoldView is not owned by this path and stays held. The plain pointers
    // are cleared before the deletes so that none dangles; the QPointers reset themselves, which
    // makes a repeated call harmless.
    if (holdView_ == mainView_) {
        holdView_ = nullptr;
    }
    setSecondView(nullptr);
    delete mainView_;
    delete secondView_;
}

void MediaPlayerViewContianer::drawRectHandle(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, bgColor_);
    const QRectF under = QRectF(rect).intersected(renderFrame_);
    if (!under.isEmpty()) {
        painter.fillRect(under, renderFrameColor_);
    }
}

void MediaPlayerViewContianer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    drawRectHandle(painter, event->rect());
}

void MediaPlayerViewContianer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An empty widget has nothing to fit into, so the last placement is kept until it has a size
    // again.
    if (!rect().isEmpty()) {
        updateHoldView();
    }
}

void MediaPlayerViewContianer::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (handleMouseEvent_) {
        handleMouseDown(event->position(), 1);
    }
}

void MediaPlayerViewContianer::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (handleMouseEvent_) {
        handleMouseDown(event->position(), 2);
    }
}

bool MediaPlayerViewContianer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == holdView_ && event->type() == QEvent::MouseButtonDblClick && handleMouseEvent_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the held view, while handleMouseDown expects
        // container coordinates.
        handleMouseDown(holdView_->mapToParent(mouse->position()), 2);
    }
    return QWidget::eventFilter(watched, event);
}
