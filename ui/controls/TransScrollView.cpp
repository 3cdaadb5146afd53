#include "controls/TransScrollView.h"

#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "controls/TransScroller.h"

namespace {

// The square between the two scrollers, in the view's corner colour.
class ScrollerCorner : public QWidget {
public:
    explicit ScrollerCorner(TransScrollView* view) : QWidget(view), view_(view) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        // Qt keeps the corner while either scroller shows; it is the corner only while both do,
        // otherwise the shown scroller's slot runs on through it.
        const bool both = view_->verticalScrollBar()->isVisible() && view_->horizontalScrollBar()->isVisible();
        const QColor c = view_->scrollerBG();
        const TransScroller* shown =
            view_->verticalScroller()->isVisible() ? view_->verticalScroller() : view_->horizontalScroller();
        const QColor slot = shown->backgroundColor().isValid() ? shown->backgroundColor()
                                                               : TransScroller::DefaultSlotColor();
        painter.fillRect(rect(), both && c.isValid() ? c : slot);
    }

private:
    TransScrollView* view_;
};

}  // namespace

TransScrollView::TransScrollView(QWidget* parent) : QScrollArea(parent) {
    setVerticalScrollBar(new TransScroller(Qt::Vertical, this));
    setHorizontalScrollBar(new TransScroller(Qt::Horizontal, this));
    setCornerWidget(new ScrollerCorner(this));
    setFrameShape(QFrame::NoFrame);
}

void TransScrollView::setScrollerBG(const QColor& color) {
    scrollerBG_ = color;
    if (QWidget* corner = cornerWidget()) {
        corner->update();
    }
}

TransScroller* TransScrollView::verticalScroller() const { return qobject_cast<TransScroller*>(verticalScrollBar()); }

TransScroller* TransScrollView::horizontalScroller() const {
    return qobject_cast<TransScroller*>(horizontalScrollBar());
}

QRect TransScrollView::cornerRect() const {
    const QWidget* corner = cornerWidget();
    if (corner == nullptr || !corner->isVisible() || !verticalScrollBar()->isVisible() ||
        !horizontalScrollBar()->isVisible()) {
        return {};
    }
    return corner->geometry();
}

void TransScrollView::wheelEvent(QWheelEvent* event) {
    if (disableScroll_) {
        const QPoint delta = event->angleDelta().isNull() ? event->pixelDelta() : event->angleDelta();
        if (std::abs(delta.x()) <= std::abs(delta.y())) {
            // Not ours: Qt hands an ignored wheel event on to the parent.
            event->ignore();
            return;
        }
    }
    QScrollArea::wheelEvent(event);
}
