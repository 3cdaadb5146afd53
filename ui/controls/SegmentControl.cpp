/*
 * Computes segment frames, paints the titles and turns mouse input into a selection. Geometry
 * comes from a SegmentLayout built afresh from the control's fields on each call, so painting, hit
 * testing and the mark agree on where a segment lies. Press, drag and release all pass through
 * handleMouseEvent, which changes selection_ and has refresh slide the mark there. The mark is a
 * child widget, so its translucent fill is painted over the titles.
 */
#include "controls/SegmentControl.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

#include "controls/PressLoss.h"

// The index is not checked against count. With alignSize 100, index 2 of a row spans x 200 to 300
// over the full height; in a column the same numbers run down y.
QRectF SegmentLayout::frameOfIndex(int index) const {
    if (alignType == 0) {
        return {static_cast<double>(index) * alignSize, 0, static_cast<double>(alignSize), height};
    }
    return {0, static_cast<double>(index) * alignSize, width, static_cast<double>(alignSize)};
}

int SegmentLayout::indexAt(QPointF p) const {
    for (int i = 0; i < count; ++i) {
        const QRectF f = frameOfIndex(i);
        // Half-open, so a point on a shared edge belongs to one segment.
        if (p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom()) {
            return i;
        }
    }
    return -1;
}

// A request of 0 or more is taken as it is. Otherwise width 300 with 4 segments gives 300 / 4 + 1
// = 76, and width 100 with 3 gives 34.33, cut to 34. The count test also keeps the division from
// meeting zero.
int SegmentLayout::alignSizeFor(int requested, double width, int count, int stored) {
    if (requested >= 0) {
        return requested;
    }
    if (count <= 0) {
        return stored;
    }
    return static_cast<int>(std::trunc(width / count + 1));
}

SegmentControlMark::SegmentControlMark(QWidget* parent)
    : QWidget(parent), colorFill_(QColor::fromRgbF(0.33333, 0.33333, 0.33333, 0.2333)), colorEdge_(Qt::red) {}

void SegmentControlMark::setHighlighPos(int pos) {
    if (pos != hightPos_) {
        hightPos_ = pos;
        update();
    }
}

void SegmentControlMark::setDrawBackground(bool on) {
    if (on != drawSelectBackground_) {
        drawSelectBackground_ = on;
        update();
    }
}

// An unlisted side yields a null rectangle, which paintEvent takes as no line. On a mark 76 wide,
// side 2 is the column from x 75 to 76.
QRectF SegmentControlMark::EdgeRect(int pos, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    switch (pos) {
        case 1:
            return {0, 0, 1, h};
        case 2:
            return {w - 1, 0, 1, h};
        case 3:
            return {0, 0, w, 1};
        case 4:
            return {0, h - 1, w, 1};
        default:
            return {};
    }
}

void SegmentControlMark::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (drawSelectBackground_ && colorFill_.isValid()) {
        painter.fillRect(event->rect(), colorFill_);
    }
    const QRectF edge = EdgeRect(hightPos_, size());
    if (!edge.isEmpty()) {
        painter.fillRect(edge, colorEdge_);
    }
}

SegmentControl::SegmentControl(QWidget* parent) : QWidget(parent), mark_(new SegmentControlMark(this)) {
    // The mark has no area until refresh first places it, for instance from resizeEvent.
    mark_->setGeometry(0, 0, 0, 0);
    QFont label = font();
    label.setPointSizeF(13);
    selectAttribute_ = {label, QColor::fromRgbF(0.898, 0.898, 0.898)};
    normalAttribute_ = {label, QColor::fromRgbF(0.502, 0.502, 0.502)};
}

// This hides QWidget::layout(), so inside the class layout() means the segment geometry and not a
// Qt layout manager.
SegmentLayout SegmentControl::layout() const {
    SegmentLayout l;
    l.count = static_cast<int>(titles_.size());
    l.alignType = alignType_;
    l.alignSize = alignSize_;
    l.width = width();
    l.height = height();
    return l;
}

// selection_ is left alone: getSelection() reads -1 while there are no titles, but selection()
// still gives the old index.
void SegmentControl::removeAllItems() {
    titles_.clear();
    update();
}

void SegmentControl::setSelection(int index) {
    if (index != selection_) {
        selection_ = index;
        refresh(false);
        update();
    }
}

void SegmentControl::setAlignType(int type) {
    if (type != alignType_) {
        alignType_ = type;
        refresh(false);
        update();
    }
}

void SegmentControl::setAlignSize(int size) {
    if (size == alignSize_) {
        return;
    }
    // A stored size is never negative, so a negative request always gets past the test above and
    // is worked out from the present width and titles. The result is a fixed number: a later
    // resize or setTitles does not recompute it.
    alignSize_ = SegmentLayout::alignSizeFor(size, width(), static_cast<int>(titles_.size()), alignSize_);
    refresh(false);
    update();
}

void SegmentControl::setSelectColor(const QColor& c) {
    markFillColor_ = c;
    mark_->setColorFill(c);
    // setColorFill only stores the colour, so the repaint has to be asked for here.
    mark_->update();
}

int SegmentControl::highlightType() const {
    return mark_->getHighlighPos();
}

void SegmentControl::setHighlightType(int pos) {
    mark_->setHighlighPos(pos);
}

bool SegmentControl::drawSelectBackground() const {
    return mark_->isDrawBackground();
}

void SegmentControl::setDrawSelectBackground(bool on) {
    mark_->setDrawBackground(on);
}

// The selection is tested first, so hovering never changes the selected title. During a press that
// title takes the normal look, and it returns to the selected look once mouseIsDown_ clears.
SegmentControl::TextAttributes SegmentControl::getAttributeForIndex(int index) const {
    if (index == selection_) {
        return mouseIsDown_ ? normalAttribute_ : selectAttribute_;
    }
    return index == mouseOverIdx_ ? selectAttribute_ : normalAttribute_;
}

void SegmentControl::EnableMouseTracking(bool on) {
    enableMouseTrack_ = on;
    setMouseTracking(on);
    // Without tracking, moves arrive only while a button is held, and the hover index is not
    // updated then, so a lit title would stay lit until the pointer left.
    if (!on && mouseOverIdx_ != -1) {
        mouseOverIdx_ = -1;
        update();
    }
}

bool SegmentControl::isAnimating() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void SegmentControl::refresh(bool animated) {
    const QRect target = frameOfSelection().toAlignedRect();
    // An older slide must go first, or it would keep writing its own geometry over the new target.
    // Deleting it also nulls animation_, which is a QPointer.
    if (animation_) {
        animation_->stop();
        delete animation_;
    }
    if (!animated || !isVisible()) {
        mark_->setGeometry(target);
        return;
    }
    auto* animation = new QPropertyAnimation(mark_, "geometry", this);
    animation->setDuration(kAnimationMs);
    // Starting from the mark's present geometry lets a slide that was cut short carry on from
    // where it had got to, without a jump.
    animation->setStartValue(mark_->geometry());
    animation->setEndValue(target);
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SegmentControl::repaintIndex(int index) {
    if (index >= 0) {
        update(frameOfIndex(index).toAlignedRect());
    }
}

// A point outside the segments changes nothing and sends nothing. The comparison at release is
// with the selection from before the press: starting at 0, pressing on 2 and releasing on 1 sends
// the action once, while dragging back to 0 before the release sends none.
void SegmentControl::handleMouseEvent(QPointF point, bool isUp) {
    const int hit = layout().indexAt(point);
    if (hit < 0) {
        return;
    }
    repaintIndex(selection_);
    selection_ = hit;
    repaintIndex(selection_);
    refresh(true);
    if (isUp && selection_ != mouseDownSelect_ && action_) {
        action_();
    }
}

void SegmentControl::paintEvent(QPaintEvent* event) {
    if (titles_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QRectF dirty = event->rect();
    if (bkgrdColor_.isValid()) {
        painter.fillRect(dirty, bkgrdColor_);
    }
    const SegmentLayout l = layout();
    for (int i = 0; i < l.count; ++i) {
        const QRectF segment = l.frameOfIndex(i);
        if (!segment.intersects(dirty)) {
            continue;
        }
        const TextAttributes a = getAttributeForIndex(i);
        const QFontMetricsF metrics(a.font);
        const QRectF measured = metrics.boundingRect(segment, Qt::TextSingleLine, titles_[i]);
        // A row centres the title: text 40 wide in a segment from 100 to 200 starts at 130. A
        // column insets it by 10 instead.
        const double x = l.alignType == 0 ? segment.x() + (segment.width() - measured.width()) / 2 : segment.x() + 10;
        // Two points above the vertical centre.
        const double y = segment.y() + (segment.height() - measured.height()) / 2 - 2;
        painter.setFont(a.font);
        painter.setPen(a.color);
        painter.drawText(QRectF(x, y, measured.width(), measured.height()), Qt::AlignLeft | Qt::TextSingleLine,
                         titles_[i]);
    }
}

void SegmentControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Segment frames depend on the control's width or height, so the mark is placed again,
    // directly and without a slide.
    refresh(false);
}

void SegmentControl::mousePressEvent(QMouseEvent* event) {
    if (titles_.isEmpty() || event->button() != Qt::LeftButton || mouseIsDown_) {
        QWidget::mousePressEvent(event);
        return;
    }
    mouseIsDown_ = true;
    // This must be stored before handleMouseEvent moves selection_, since the release compares
    // against it.
    mouseDownSelect_ = selection_;
    lastPoint_ = event->position();
    handleMouseEvent(lastPoint_, false);
}

void SegmentControl::mouseMoveEvent(QMouseEvent* event) {
    // A drag is handled before the hover checks, so it works with tracking off and leaves
    // mouseOverIdx_ as it was.
    if (mouseIsDown_) {
        lastPoint_ = event->position();
        handleMouseEvent(lastPoint_, false);
        return;
    }
    if (titles_.isEmpty() || !enableMouseTrack_ || !window()->isActiveWindow()) {
        return;
    }
    const int over = layout().indexAt(event->position());
    if (over != mouseOverIdx_) {
        mouseOverIdx_ = over;
        update();
    }
}

void SegmentControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mouseIsDown_) {
        endPress(event->position());
    }
}

// The order matters: handleMouseEvent still needs mouseDownSelect_, so it is reset only
// afterwards. The action therefore runs while mouseIsDown() is still true. The last update()
// redraws the selected title in its selected look.
void SegmentControl::endPress(QPointF point) {
    handleMouseEvent(point, true);
    mouseDownSelect_ = -1;
    mouseIsDown_ = false;
    update();
}

void SegmentControl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (mouseOverIdx_ != -1) {
        mouseOverIdx_ = -1;
        update();
    }
}

bool SegmentControl::event(QEvent* event) {
    // A press can end without a release event. It is then finished at the last point seen, action
    // included, and the event still goes on to QWidget.
    if (EndsMousePress(*event) && mouseIsDown_) {
        endPress(lastPoint_);
    }
    return QWidget::event(event);
}
