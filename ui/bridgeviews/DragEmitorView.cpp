/*
 * Paints pixel rulers and turns mouse presses into guide-line drags. Changes of unit, line type,
 * pixels or size drop the cached ticks, and drawRuler builds them again on the next paint that
 * needs them. Left-button events go to virtual handlers: the ruler starts its drag on the press,
 * while the button form waits for a held move, so that a press and release without one can count
 * as a click. Both end in startDragOperation.
 */
#include "bridgeviews/DragEmitorView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "preview/GLPreviewView.h"
#include "util/NSColorFromHex.h"

namespace {

// The labels' look, shared by every ruler.
const QFont& LabelFont() {
    static const QFont font = [] {
        QFont f = QApplication::font();
        f.setPixelSize(9);
        return f;
    }();
    return font;
}

const QColor& LabelColor() {
    static const QColor colour = NSColorFromHex(QStringLiteral("0x494949"));
    return colour;
}

}  // namespace

// ---- DragEmitorView ------------------------------------------------------------------------------

DragEmitorView::DragEmitorView(QWidget* parent) : QWidget(parent) {
    const QColor label = palette().color(QPalette::WindowText);
    backgroundColor_ = label;
    rulerTextColor_ = label;
    dragRunner_ = [](QDrag* drag) { return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction); };
}

DragEmitorView::~DragEmitorView() = default;

void DragEmitorView::setUnitInfo(RulerUnitInfo info) {
    unitInfo_ = info;
    // No repaint is asked for here, so the caller follows with update() when the change must show.
    cache_.reset();
}

void DragEmitorView::setDragLineType(int32_t type) {
    lineType_ = type;
    cache_.reset();
    update();
}

void DragEmitorView::setFrame(const QRect& frame) {
    setGeometry(frame);
    // setGeometry sends no resize event when the size is unchanged, so resizeEvent alone would
    // leave the old ticks.
    cache_.reset();
}

void DragEmitorView::setPixels(int32_t pixels) {
    pixels_ = pixels;
    cache_.reset();
    update();
}

RulerSpec DragEmitorView::specFor(RulerUnitInfo unit) const {
    return RulerSpec{QSizeF(size()), pixels_, unit, flip_, displayPixelNumber_};
}

RulerTicks DragEmitorView::pathForHorizontal(RulerUnitInfo unit) const { return rulers::PathForHorizontal(specFor(unit)); }

RulerTicks DragEmitorView::pathForVertical(RulerUnitInfo unit) const { return rulers::PathForVertical(specFor(unit)); }

void DragEmitorView::handleMouseDown(QMouseEvent* event) {
    if (enableDrag_) {
        startDragOperation(event);
    }
}

void DragEmitorView::handleMouseDrag(QMouseEvent* /*event*/) {}

void DragEmitorView::handleMouseUp(QMouseEvent* /*event*/) {}

void DragEmitorView::startDragOperation(QMouseEvent* /*event*/) {
    // Sent before the drag because the runner below may not return until the drop; the target can
    // get ready for the line first.
    if (dragFire_) {
        dragFire_(this);
    }
    QPixmap clear(4, 4);
    clear.fill(Qt::transparent);
    auto* drag = new QDrag(this);
    // lineType() is one less than the stored type: a vertical ruler, stored as 2, sends 1.
    drag->setMimeData(GLPreviewView::makeLineDragData(lineType(), lineColor_));
    drag->setPixmap(clear);
    drag->setHotSpot(QPoint(2, 2));
    // The drag runs an event loop of its own and is disposed of by Qt when it ends; nothing of this
    // view is touched after it (the view may be gone by then).
    dragRunner_(drag);
}

void DragEmitorView::drawRuler(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, backgroundColor_);
    if (!displayRuler_ || pixels_ <= 0) {
        return;
    }
    if (!cache_.has_value()) {
        if (lineType_ == 2) {
            RulerTicks ticks = pathForVertical(unitInfo_);
            for (RulerTextPos& label : ticks.labels) {
                label.setMatrix(rulers::VerticalLabelMatrix(label.point()));
            }
            cache_ = std::move(ticks);
        } else if (lineType_ == 1) {
            cache_ = pathForHorizontal(unitInfo_);
        } else {
            // Any type but 1 and 2 has no ticks and leaves the cache empty.
            return;
        }
    }
    const QTransform toWidget = rulers::RulerToWidget(height());
    // setTransform replaces the painter's transform outright; the restore gives callers such as
    // CrossDragButton::paintEvent, which draws its image afterwards, the widget's own coordinates
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(toWidget);
    painter.setPen(QPen(rulerTextColor_, 1.0));
    painter.drawPath(cache_->path);
    painter.setFont(LabelFont());
    painter.setPen(LabelColor());
    for (const RulerTextPos& label : cache_->labels) {
        // Text stands upright in the measuring coordinates: turned over about its point first.
        const QPointF at = label.point();
        // Left factors apply first. With a label at (30, 10), the point (30, 12) goes to (0, 2),
        // then (0, -2), then (30, 8), while (30, 10) itself stays put. The label's matrix and the
        // step to widget coordinates follow.
        const QTransform upright = QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(1.0, -1.0) *
                                   QTransform::fromTranslate(at.x(), at.y());
        painter.setTransform(upright * label.matrix() * toWidget);
        painter.drawText(at, label.number());
    }
    painter.restore();
}

void DragEmitorView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    drawRuler(painter, event->rect());
}

void DragEmitorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cache_.reset();
}

void DragEmitorView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // QWidget's handler ignores the press, which would pass it on to the parent as a click there
    // too.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        handleMouseDown(event);
    }
}

void DragEmitorView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // A move reports no button of its own, so the held set is tested instead.
    if ((event->buttons() & Qt::LeftButton) != 0) {
        handleMouseDrag(event);
    }
}

void DragEmitorView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        handleMouseUp(event);
    }
}

// ---- CrossDragButton -----------------------------------------------------------------------------

CrossDragButton::CrossDragButton(QWidget* parent) : DragEmitorView(parent) {
    setDisplayRuler(false);
    setDisplayPixelNumber(false);
    setBackgroundColor(QColor(40, 40, 40));
    setImage(normalImage_);
    setEnableDrag(enableDrag());
}

void CrossDragButton::setImage(const QPixmap& image) {
    currImage_ = image;
    update();
}

void CrossDragButton::setEnableDrag(bool on) {
    DragEmitorView::setEnableDrag(on);
    // Without dragging the button lets the mouse through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

// Unlike the ruler, the press starts nothing; it clears the flag so the coming move or release can
// decide between drag and click.
void CrossDragButton::handleMouseDown(QMouseEvent* /*event*/) {
    setImage(downImage_);
    fireDrag_ = false;
}

void CrossDragButton::handleMouseDrag(QMouseEvent* event) {
    if (enableDrag() && !fireDrag_) {
        // Set first: the drag's own event loop may deliver more moves before it returns.
        fireDrag_ = true;
        startDragOperation(event);
    }
}

void CrossDragButton::handleMouseUp(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        setImage(onImage_);
        // A drag that ran has set fireDrag_, so its release is no click. The action must leave the
        // button alive, since the flag is written after it.
        if (enableDrag() && !fireDrag_ && clickAction_) {
            clickAction_(this);
        }
    } else {
        setImage(normalImage_);
    }
    fireDrag_ = false;
}

void CrossDragButton::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    drawRuler(painter, event->rect());
    if (!currImage_.isNull()) {
        const QSizeF image = currImage_.deviceIndependentSize();
        // Two units from the left and centred in height: a 16 high image in a 23 high button gives
        // 3.5, rounded to 4.
        painter.drawPixmap(QPointF(2.0, std::round((height() - image.height()) * 0.5)), currImage_);
    }
}

void CrossDragButton::enterEvent(QEnterEvent* event) {
    DragEmitorView::enterEvent(event);
    if (isActiveWindow()) {
        setImage(onImage_);
    }
}

void CrossDragButton::leaveEvent(QEvent* event) {
    DragEmitorView::leaveEvent(event);
    setImage(normalImage_);
}
