/*
 * Pairs a floating scroller with each hidden scroll bar of a scroll area. Range and step sizes
 * flow one way, from the area's bar to the scroller, while the value flows both ways: dragging the
 * knob scrolls the area, and scrolling the area moves the knob. An event filter on the area lays
 * the scrollers out again when it is resized, shown or given a new child.
 */
#include "controls/OverlayScrollView.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include "controls/OverlayScroller.h"

// Only the size of the bounds counts, so they must start at 0,0 as a widget's rect() does. For
// bounds of 300 x 200, a width of 15 and a header of 20 the result is x 285, y 20, 15 wide and 180
// high.
QRect OverlayTiling::VerticalScroller(const QRect& bounds, int scrollerWidth, int headerOffset) {
    return QRect(bounds.width() - scrollerWidth, headerOffset, scrollerWidth, bounds.height() - headerOffset);
}

// Here the header offset is taken from the leading edge: the same 300 x 200, 15 and 20 give x 20,
// y 185, 280 wide and 15 high.
QRect OverlayTiling::HorizontalScroller(const QRect& bounds, int scrollerWidth, int headerOffset) {
    return QRect(headerOffset, bounds.height() - scrollerWidth, bounds.width() - headerOffset, scrollerWidth);
}

// The object name is the key by which Of() finds the adaptor again, so the two strings must stay
// the same.
OverlayScrollAdaptor::OverlayScrollAdaptor(QAbstractScrollArea* area) : QObject(area), area_(area) {
    setObjectName(QStringLiteral("overlayScrollAdaptor"));
}

OverlayScrollAdaptor* OverlayScrollAdaptor::Of(const QAbstractScrollArea* area) {
    // The search stops at direct children, so an adaptor belonging to another scroll area nested
    // inside this one is not returned.
    return area == nullptr ? nullptr
                           : area->findChild<OverlayScrollAdaptor*>(QStringLiteral("overlayScrollAdaptor"),
                                                                    Qt::FindDirectChildrenOnly);
}

OverlayScrollAdaptor* OverlayScrollAdaptor::Install(QAbstractScrollArea* area, Qt::Orientations orientations) {
    // A second call gives back the first adaptor and ignores the orientations passed this time, so
    // an area does not get two sets of scrollers.
    if (OverlayScrollAdaptor* existing = Of(area)) {
        return existing;
    }
    auto* adaptor = new OverlayScrollAdaptor(area);
    // The content takes the whole area; the area's own bars keep the position, unseen.
    if (orientations.testFlag(Qt::Vertical)) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        adaptor->vertical_ = adaptor->follow(area->verticalScrollBar(), Qt::Vertical);
    }
    if (orientations.testFlag(Qt::Horizontal)) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        adaptor->horizontal_ = adaptor->follow(area->horizontalScrollBar(), Qt::Horizontal);
    }
    // The filter goes in after the scrollers are made, so their own ChildAdded events do not start
    // a layout halfway through; the call below places them once.
    area->installEventFilter(adaptor);
    adaptor->tile();
    return adaptor;
}

void OverlayScrollAdaptor::copyRange(const QScrollBar* model, OverlayScroller* scroller) {
    scroller->setPageStep(model->pageStep());
    scroller->setSingleStep(model->singleStep());
    scroller->setRange(model->minimum(), model->maximum());
    // With nothing to scroll (maximum equal to minimum) the scroller is hidden altogether, not
    // just faded.
    scroller->setVisible(model->maximum() > model->minimum());
}

OverlayScroller* OverlayScrollAdaptor::follow(QScrollBar* model, Qt::Orientation orientation) {
    auto* scroller = new OverlayScroller(orientation, area_);
    scroller->setObjectName(orientation == Qt::Vertical ? QStringLiteral("overlayVerticalScroller")
                                                        : QStringLiteral("overlayHorizontalScroller"));
    // The range must come before the value: setValue cuts to the current range, so a position
    // beyond the scroller's initial maximum would be lost.
    copyRange(model, scroller);
    scroller->setValue(model->value());
    connect(model, &QScrollBar::rangeChanged, scroller, [model, scroller] { copyRange(model, scroller); });
    connect(model, &QScrollBar::valueChanged, scroller, [model, scroller](int value) {
        // The page may have changed with the layout without a range change.
        scroller->setPageStep(model->pageStep());
        scroller->setValue(value);
    });
    // This closes a loop between the two bars. It ends by itself because setValue emits nothing
    // when the value is unchanged.
    connect(scroller, &QScrollBar::valueChanged, model, &QScrollBar::setValue);
    return scroller;
}

void OverlayScrollAdaptor::setHeaderOffsetHook(std::function<double()> hook) {
    headerOffset_ = std::move(hook);
    // The new offset counts at once. If the hook's answer changes later, it is read at the next
    // tile().
    tile();
}

void OverlayScrollAdaptor::tile() {
    const QRect bounds = area_->rect();
    // Fractions are dropped, so a header of 20.7 reserves 20.
    const int header = static_cast<int>(headerOffset());
    if (vertical_ != nullptr) {
        // Copied again at each layout because a bar whose page step alone changes sends no
        // rangeChanged.
        copyRange(area_->verticalScrollBar(), vertical_);
        vertical_->setGeometry(
            OverlayTiling::VerticalScroller(bounds, static_cast<int>(vertical_->scrollerWidth()), header));
        // A child added later is stacked on top of its siblings, so the scroller has to be lifted
        // again.
        vertical_->raise();
    }
    if (horizontal_ != nullptr) {
        copyRange(area_->horizontalScrollBar(), horizontal_);
        horizontal_->setGeometry(
            OverlayTiling::HorizontalScroller(bounds, static_cast<int>(horizontal_->scrollerWidth()), header));
        horizontal_->raise();
    }
}

bool OverlayScrollAdaptor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
            // The area's rect() already has its new size when the resize event arrives, so tiling
            // before the area handles the event is correct.
            tile();
            break;
        default:
            break;
        }
    }
    // The base answers false, so the area still receives the event.
    return QObject::eventFilter(watched, event);
}

OverlayScrollView::OverlayScrollView(QWidget* parent) : TransScrollView(parent) {
    adaptor_ = OverlayScrollAdaptor::Install(this);
    // The hook calls a virtual method. During this constructor that is still this class's version,
    // giving 0; a subclass's override takes effect at the first tile() after construction, such as
    // the one on Show.
    adaptor_->setHeaderOffsetHook([this] { return headerOffsetFromSuperView(); });
}

OverlayScroller* OverlayScrollView::verticalOverlayScroller() const { return adaptor_->verticalScroller(); }
OverlayScroller* OverlayScrollView::horizontalOverlayScroller() const { return adaptor_->horizontalScroller(); }
