#include "timeline/HeaderColumnLayout.h"

#include <algorithm>

HeaderColumnLayout HeaderColumnLayout::Arrange(const std::vector<double>& heights, double columnWidth,
                                               double contentOffset, bool insertButton) {
    HeaderColumnLayout out;
    const double extra = insertButton ? kHeaderAddAreaHeight : 0;
    double total = 0;
    out.itemFrames.reserve(heights.size());
    for (double h : heights) {
        out.itemFrames.emplace_back(0, total, columnWidth, h);
        total += h;
    }
    out.contentFrame = QRectF(0, -contentOffset, columnWidth, total + extra);
    if (insertButton) {
        const double contentHeight = total + extra;
        out.addButtonFrame = QRectF((columnWidth - kHeaderAddButtonSize) / 2,
                                    contentHeight - kHeaderAddButtonBottom - kHeaderAddButtonSize,
                                    kHeaderAddButtonSize, kHeaderAddButtonSize);
    }
    return out;
}

double HeaderColumnLayout::InsertSlideStartY(double finalY, double height, bool fromBelow) {
    return fromBelow ? finalY + height : finalY - height;
}

double HeaderColumnLayout::AffectedSlideStartY(double finalY, double height, bool fromBelow) {
    return fromBelow ? finalY - height : finalY + height;
}

int64_t HeaderColumnLayout::TargetIndex(const std::vector<QRectF>& frames, int64_t dragged, const QPointF& point) {
    for (int64_t i = static_cast<int64_t>(frames.size()) - 1; i >= 0; --i) {
        if (i == dragged) {
            continue;
        }
        const QRectF& f = frames[static_cast<size_t>(i)];
        // Half-open on both axes, so that abutting headers never both claim a point.
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom()) {
            return i;
        }
    }
    return -1;
}

std::optional<double> HeaderColumnLayout::ReportedRow(int64_t target) {
    if (target >= 1) {
        return static_cast<double>(target);
    }
    return std::nullopt;
}

double HeaderColumnLayout::DragImageTop(double pointerY, double grabOffset, double imageHeight, double bandTop,
                                        double bandBottom) {
    const double top = pointerY - grabOffset;
    const double lowest = bandBottom - imageHeight;
    if (lowest <= bandTop) {
        return bandTop;
    }
    return std::clamp(top, bandTop, lowest);
}

HeaderColumnDrag::Press HeaderColumnDrag::Classify(const std::vector<HeaderHit>& hits) {
    for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].onDragHandle && hits[i].highlighted) {
            return {PressKind::Drag, static_cast<int64_t>(i)};
        }
    }
    for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].inRect) {
            return {PressKind::Select, static_cast<int64_t>(i)};
        }
    }
    return {};
}

void HeaderColumnDrag::begin(int64_t index, double y) {
    state_ = State::Dragging;
    index_ = index;
    lastY_ = y;
}

bool HeaderColumnDrag::move(double y) {
    if (state_ != State::Dragging) {
        return false;
    }
    movedUp_ = y < lastY_;
    lastY_ = y;
    return true;
}

bool HeaderColumnDrag::finish(bool cancelled) {
    if (state_ != State::Dragging) {
        return false;
    }
    state_ = State::Idle;
    index_ = -1;
    lastFinish_ = cancelled ? Finish::Cancelled : Finish::Ended;
    return true;
}
