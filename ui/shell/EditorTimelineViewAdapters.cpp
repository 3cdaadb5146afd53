/*
 * Carries calls both ways between the editor's view interfaces and the timeline widgets. Going
 * down, each call is forwarded to the ruler, pointer or scroll area held in a QPointer, which
 * turns null when the widget is destroyed, so a late call does nothing or returns a fallback.
 * Coming up, the ruler and pointer adapters register themselves as the widget's delegate and
 * repeat its callbacks to the editor's delegate, passing themselves in place of the widget.
 * Markers change type on the way: a bookmark mirror is looked up in the current timeline to get a
 * shared ruler tag, and a ruler tag is cast back to its mirror.
 */
#include "shell/EditorTimelineViewAdapters.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "bridge/TimelineWrapper.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerTag.h"

// Goes through the timeline because a raw mirror pointer carries no ownership. The result shares
// the control block of the timeline's own pointer; a new shared_ptr made from the raw pointer
// would count separately and delete the marker twice.
std::shared_ptr<LTimelineRulerTag> RulerTagOfBookmark(TimelineWrapper* timeline, TimelineBookmarkMirror* tag) {
    if (timeline == nullptr || tag == nullptr) {
        return nullptr;
    }
    std::shared_ptr<TimelineBookmarkMirror> held = timeline->heldTag(tag);
    // The cast of a null pointer is null, so a marker the timeline does not hold ends in the same
    // null return as a mirror that is no ruler tag.
    auto* rulerTag = dynamic_cast<LTimelineRulerTag*>(held.get());
    // Shares the mirror's ownership.
    return rulerTag != nullptr ? std::shared_ptr<LTimelineRulerTag>(held, rulerTag) : nullptr;
}

namespace {

// The way back from a ruler tag to its mirror, without ownership. Null when the tag is null or its
// object is no bookmark mirror, so callers test the result before they forward it.
TimelineBookmarkMirror* MirrorOf(LTimelineRulerTag* tag) {
    return dynamic_cast<TimelineBookmarkMirror*>(tag);
}

}  // namespace

// ---- ruler ----

EditorRulerAdapter::EditorRulerAdapter(LTimelineRulerView* ruler, std::function<TimelineWrapper*()> timeline)
    : ruler_(ruler), timeline_(std::move(timeline)) {}

// Detaches only while this adapter is still the registered delegate, so a delegate set later by
// someone else stays in place. Without this the ruler would keep a dangling pointer.
EditorRulerAdapter::~EditorRulerAdapter() {
    if (ruler_ != nullptr && ruler_->tagDelegate() == this) {
        ruler_->setTagDelegate(nullptr);
    }
}

// Without a ruler the four conversions return their input, as if one point were one millisecond:
// 250 gives 250. Converting there and back therefore still gives the starting value.
double EditorRulerAdapter::msecFromPos(double pos) const {
    return ruler_ != nullptr ? ruler_->msecFromPos(pos) : pos;
}

double EditorRulerAdapter::posFromMsec(double msec) const {
    return ruler_ != nullptr ? ruler_->posFromMsec(msec) : msec;
}

double EditorRulerAdapter::pixelsFromMsec(double msec) const {
    return ruler_ != nullptr ? ruler_->pixelsFromMsec(msec) : msec;
}

double EditorRulerAdapter::msecFromPixels(double pixels) const {
    return ruler_ != nullptr ? ruler_->msecFromPixels(pixels) : pixels;
}

// Zero means there is no ruler, so a caller must not divide by the result unchecked.
double EditorRulerAdapter::scalePercent() const {
    return ruler_ != nullptr ? ruler_->scalePercent() : 0.0;
}

void EditorRulerAdapter::setScalePercent(double percent, bool moreEvent) {
    if (ruler_ != nullptr) {
        ruler_->setScalePercent(percent, moreEvent);
    }
}

// Whole milliseconds stay exact as doubles up to 2^53, far beyond any real timeline length.
void EditorRulerAdapter::fitSizeToTimeRange(int64_t location, int64_t length) {
    if (ruler_ != nullptr) {
        ruler_->fitSizeToTimeRange(static_cast<double>(location), static_cast<double>(length));
    }
}

void EditorRulerAdapter::fitSizeToDuration(double durationMs) {
    if (ruler_ != nullptr) {
        ruler_->fitSizeToDuration(durationMs);
    }
}

bool EditorRulerAdapter::stillMarker() const {
    return ruler_ != nullptr && ruler_->stillMarker();
}

void EditorRulerAdapter::setStillMarker(bool still) {
    if (ruler_ != nullptr) {
        ruler_->setStillMarker(still);
    }
}

void EditorRulerAdapter::setMarkerLocation(double pos) {
    if (ruler_ != nullptr) {
        ruler_->setMarkerLocation(pos);
    }
}

double EditorRulerAdapter::markerLocation() const {
    return ruler_ != nullptr ? ruler_->markerLocation() : 0.0;
}

double EditorRulerAdapter::originOffset() const {
    return ruler_ != nullptr ? ruler_->originOffset() : 0.0;
}

void EditorRulerAdapter::setOriginOffset(double offset) {
    if (ruler_ != nullptr) {
        ruler_->setOriginOffset(offset);
    }
}

double EditorRulerAdapter::ruleThickness() const {
    return ruler_ != nullptr ? ruler_->ruleThickness() : 0.0;
}

void EditorRulerAdapter::setRuleThickness(double thickness) {
    if (ruler_ != nullptr) {
        ruler_->setRuleThickness(thickness);
    }
}

double EditorRulerAdapter::reservedThicknessForMarkers() const {
    return ruler_ != nullptr ? ruler_->reservedThicknessForMarkers() : 0.0;
}

void EditorRulerAdapter::setReservedThicknessForMarkers(double thickness) {
    if (ruler_ != nullptr) {
        ruler_->setReservedThicknessForMarkers(thickness);
    }
}

void EditorRulerAdapter::setMeasurementUnits(const QString& units) {
    if (ruler_ != nullptr) {
        ruler_->setMeasurementUnits(units);
    }
}

// The delegate is remembered even without a ruler. The ruler is given this adapter, not the
// delegate, because its callbacks use the widget's own types. Passing null unregisters the
// adapter, which also stops the highlight callback although that one does not use the delegate.
void EditorRulerAdapter::setTagDelegate(EditorRulerTagDelegate* delegate) {
    delegate_ = delegate;
    if (ruler_ != nullptr) {
        ruler_->setTagDelegate(delegate != nullptr ? this : nullptr);
    }
}

// Only the main ruler cell has colours to clear; the cast also covers a ruler with no cell or
// another kind of cell.
void EditorRulerAdapter::clearAllColor() {
    if (ruler_ != nullptr) {
        if (auto* cell = dynamic_cast<LTimelineMainRulerCell*>(ruler_->rulerCell())) {
            cell->clearAllColor();
        }
    }
}

void EditorRulerAdapter::clearFlagMarker() {
    if (ruler_ != nullptr && ruler_->rulerCell() != nullptr) {
        ruler_->rulerCell()->clearFlagMarker();
    }
}

// The timeline is asked for at each call, so a replaced timeline is picked up. It must already
// hold the marker: otherwise the lookup gives null and nothing is added.
void EditorRulerAdapter::addNewFlagMarker(TimelineBookmarkMirror* tag) {
    std::shared_ptr<LTimelineRulerTag> rulerTag = RulerTagOfBookmark(timeline_ ? timeline_() : nullptr, tag);
    if (ruler_ != nullptr && ruler_->rulerCell() != nullptr && rulerTag != nullptr) {
        ruler_->rulerCell()->addNewFlagMarker(std::move(rulerTag));
        ruler_->update();
    }
}

// Casts the mirror directly instead of looking it up, so removal also works once the timeline has
// let go of the marker. The object itself must still be alive, since the cast reads its run-time
// type.
void EditorRulerAdapter::removeFlagMarker(TimelineBookmarkMirror* tag) {
    if (ruler_ != nullptr && ruler_->rulerCell() != nullptr) {
        ruler_->rulerCell()->removeFlagMarker(dynamic_cast<const LTimelineRulerTag*>(tag));
    }
}

void EditorRulerAdapter::redraw() {
    if (ruler_ != nullptr) {
        ruler_->update();
    }
}

void EditorRulerAdapter::changeRulerFramerate(long framesPerSecond) {
    if (ruler_ != nullptr) {
        if (auto* cell = dynamic_cast<LTimelineMainRulerCell*>(ruler_->rulerCell())) {
            cell->changeRulerFramerate(framesPerSecond);
        }
    }
}

void EditorRulerAdapter::resetDefaultUnitFactor() {
    if (ruler_ != nullptr) {
        ruler_->resetDefaultUnitFacotr();
        ruler_->update();
    }
}

QWidget* EditorRulerAdapter::widget() {
    return ruler_.data();
}

bool EditorRulerAdapter::timelineRulerViewNewTagAtPos(LTimelineRulerView*, double pos) {
    return delegate_ != nullptr && delegate_->timelineRulerViewNewTagAtPos(this, pos);
}

// Goes to the onHighlightTag callback, not to the tag delegate. False tells the ruler that nobody
// took the gesture.
bool EditorRulerAdapter::timelineRulerViewHighlightTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    TimelineBookmarkMirror* mirror = MirrorOf(tag);
    if (mirror == nullptr || !onHighlightTag) {
        return false;
    }
    onHighlightTag(mirror);
    return true;
}

void EditorRulerAdapter::timelineRulerViewStartMoveTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    if (delegate_ != nullptr && MirrorOf(tag) != nullptr) {
        delegate_->timelineRulerViewStartMoveTag(this, MirrorOf(tag));
    }
}

void EditorRulerAdapter::timelineRulerViewMoveTag(LTimelineRulerView*, LTimelineRulerTag* tag, double location) {
    if (delegate_ != nullptr && MirrorOf(tag) != nullptr) {
        delegate_->timelineRulerViewMoveTag(this, MirrorOf(tag), location);
    }
}

void EditorRulerAdapter::timelineRulerViewEndMoveTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    if (delegate_ != nullptr && MirrorOf(tag) != nullptr) {
        delegate_->timelineRulerViewEndMoveTag(this, MirrorOf(tag));
    }
}

// The editor's delegate returns nothing here, so true only means that the click was passed on.
bool EditorRulerAdapter::timelineRulerViewRightClickTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    if (delegate_ == nullptr || MirrorOf(tag) == nullptr) {
        return false;
    }
    delegate_->timelineRulerViewRightClickTag(this, MirrorOf(tag));
    return true;
}

// ---- pointer ----

EditorPointerAdapter::EditorPointerAdapter(LTimelinePointer* pointer, std::function<TimelineWrapper*()> timeline)
    : pointer_(pointer), timeline_(std::move(timeline)) {}

EditorPointerAdapter::~EditorPointerAdapter() {
    if (pointer_ != nullptr && pointer_->delegate() == this) {
        pointer_->setDelegate(nullptr);
    }
}

void EditorPointerAdapter::setOriginOffset(double offset) {
    if (pointer_ != nullptr) {
        pointer_->setOriginOffset(offset);
    }
}

void EditorPointerAdapter::setDelegate(EditorTimelinePointerDelegate* delegate) {
    delegate_ = delegate;
    if (pointer_ != nullptr) {
        pointer_->setDelegate(delegate != nullptr ? this : nullptr);
    }
}

void EditorPointerAdapter::setPointerLocation(double pos) {
    if (pointer_ != nullptr) {
        pointer_->setPointerLocation(pos);
    }
}

// Widget geometry is whole pixels, so the frame grows outwards to cover every part: x 10.4 with
// width 100.2 ends at 110.6 and becomes x 10 with width 101.
void EditorPointerAdapter::setFrame(const QRectF& frame) {
    if (pointer_ != nullptr) {
        pointer_->setGeometry(frame.toAlignedRect());
    }
}

void EditorPointerAdapter::clearAllTimelineMarker() {
    if (pointer_ != nullptr) {
        pointer_->clearAllTimelineMarker();
    }
}

// As with the ruler, the marker must be in the timeline before it is added here.
void EditorPointerAdapter::addTimelineMarker(TimelineBookmarkMirror* tag) {
    std::shared_ptr<LTimelineRulerTag> rulerTag = RulerTagOfBookmark(timeline_ ? timeline_() : nullptr, tag);
    if (pointer_ != nullptr && rulerTag != nullptr) {
        pointer_->addTimelineMarker(std::move(rulerTag));
    }
}

void EditorPointerAdapter::removeTimelineMarker(TimelineBookmarkMirror* tag) {
    if (pointer_ != nullptr) {
        pointer_->removeTimelineMarker(dynamic_cast<const LTimelineRulerTag*>(tag));
    }
}

void EditorPointerAdapter::redraw() {
    if (pointer_ != nullptr) {
        pointer_->update();
    }
}

// Without a delegate the time itself serves as the position, matching the ruler adapter's
// fallback.
double EditorPointerAdapter::timelinePointerViewPositionForTime(LTimelinePointer*, double ms) {
    return delegate_ != nullptr ? delegate_->timelinePointerViewPositionForTime(this, ms) : ms;
}

bool EditorPointerAdapter::timelineProjectOpened(LTimelinePointer*) {
    return delegate_ != nullptr && delegate_->timelineProjectOpened(this);
}

bool EditorPointerAdapter::shouldDrawTimelineTipsPointerView(LTimelinePointer*) {
    return delegate_ != nullptr && delegate_->shouldDrawTimelineTipsPointerView(this);
}

// ---- scroll view ----

EditorScrollAreaAdapter::EditorScrollAreaAdapter(QScrollArea* scrollArea) : scrollArea_(scrollArea) {}

// The scroll bar values are the offset into the table and the viewport gives the size without the
// scroll bars. Scrolled 300 to the right with an 800 by 400 viewport, the result is x 300, y 0,
// 800 by 400. Without a scroll area it is an empty rectangle.
QRectF EditorScrollAreaAdapter::documentVisibleRect() const {
    if (scrollArea_ == nullptr) {
        return {};
    }
    const QWidget* viewport = scrollArea_->viewport();
    return QRectF(scrollArea_->horizontalScrollBar()->value(), scrollArea_->verticalScrollBar()->value(),
                  viewport->width(), viewport->height());
}

// Sent to the viewport, where a scroll area receives its wheel input. The event is delivered
// before the call returns and stays owned by the caller.
void EditorScrollAreaAdapter::scrollWheel(QWheelEvent* event) {
    if (scrollArea_ != nullptr && event != nullptr) {
        QCoreApplication::sendEvent(scrollArea_->viewport(), event);
    }
}
