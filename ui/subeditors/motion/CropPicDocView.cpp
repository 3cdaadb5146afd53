/*
 * Forwards what happens on the thumbnail strip to the delegate, which does the actual work;
 * without a delegate the messages are dropped. Resizes are the one thing held back: each restarts
 * a timer, and thumbnails are requested when it runs out.
 */
#include "subeditors/motion/CropPicDocView.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
// A resize counts as finished once no other follows within this time (ms).
constexpr int kResizeSettleMs = 150;
}  // namespace

CropPicDocView::CropPicDocView(QWidget* parent) : TrackThumbView(parent) {
    setObjectName(QStringLiteral("CropPicDocView"));
    resizeSettle_ = new QTimer(this);
    // Single shot, so a settled resize makes one request and the timer then rests until the next
    // resize.
    resizeSettle_->setSingleShot(true);
    resizeSettle_->setInterval(kResizeSettleMs);
    connect(resizeSettle_, &QTimer::timeout, this, [this] { viewDidEndLiveResize(); });
}

void CropPicDocView::rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) {
    if (delegate_ != nullptr) {
        delegate_->rulerViewDidMoveMarker(ruler, location, more);
    }
}

void CropPicDocView::rulerViewStartScale(LTimelineRulerView* ruler) {
    if (delegate_ != nullptr) {
        delegate_->rulerViewStartScale(ruler);
    }
}

void CropPicDocView::rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) {
    if (delegate_ != nullptr) {
        delegate_->rulerViewScaleToFactor(ruler, factor);
    }
}

void CropPicDocView::rulerViewEndScale(LTimelineRulerView* ruler) {
    if (delegate_ != nullptr) {
        delegate_->rulerViewEndScale(ruler);
    }
}

std::optional<std::vector<double>> CropPicDocView::rulerViewAutoSnapLocations(LTimelineRulerView* ruler) {
    std::vector<double> xs;
    // Only the positions of the base class's snap points are passed on. The result always holds a
    // list, which is empty when there are no points.
    for (const ClipSnapPoint& point : TrackThumbView::rulerViewAutoSnapLocations(ruler)) {
        xs.push_back(point.position);
    }
    return xs;
}

void CropPicDocView::viewDidEndLiveResize() {
    if (delegate_ != nullptr) {
        delegate_->requestTrackThumbnail();
    }
}

void CropPicDocView::mousePressEvent(QMouseEvent* event) {
    // With a delegate a left press ends here and the base class does not see it; other buttons, or
    // a press without a delegate, take the base class's handling.
    if (event->button() == Qt::LeftButton && delegate_ != nullptr) {
        delegate_->stripClicked(event->position());
        event->accept();
        return;
    }
    TrackThumbView::mousePressEvent(event);
}

void CropPicDocView::resizeEvent(QResizeEvent* event) {
    TrackThumbView::resizeEvent(event);
    // Starting a running timer begins its wait anew: resizes at 0, 100 and 200 ms lead to one
    // request at about 350 ms.
    resizeSettle_->start();
}
