#pragma once
// What the editor view needs of the timeline views: the ruler over the track table, the play-head
// pointer line, the track table, the header column beside it and the scroll view around them.
// The timeline views implement these through small adapters kept in this library, so the timeline
// views never depend on the shell. Any of them may be absent (null): the editor then skips what
// would have gone to it.
//
// Positions are points along the ruler (or in the table's document), times milliseconds.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>

class QWheelEvent;
class QWidget;
class TimelineBookmarkMirror;

class EditorTimelineRuler;

// The ruler's marker delegate: the ruler asks it before it makes a marker and tells it about
// moves and right clicks of its markers.
class EditorRulerTagDelegate {
public:
    virtual ~EditorRulerTagDelegate() = default;
    virtual bool timelineRulerViewNewTagAtPos(EditorTimelineRuler* ruler, double pos) = 0;
    virtual void timelineRulerViewStartMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) = 0;
    virtual void timelineRulerViewMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag,
                                          double location) = 0;
    virtual void timelineRulerViewEndMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) = 0;
    virtual void timelineRulerViewRightClickTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) = 0;
};

// The horizontal ruler of the track table (with its main ruler cell).
class EditorTimelineRuler {
public:
    virtual ~EditorTimelineRuler() = default;
    // Conversions at the current scale: a position from the ruler's origin and a time, a width in
    // points and a duration.
    virtual double msecFromPos(double pos) const = 0;
    virtual double posFromMsec(double msec) const = 0;
    virtual double pixelsFromMsec(double msec) const = 0;
    virtual double msecFromPixels(double pixels) const = 0;

    virtual double scalePercent() const = 0;
    // `moreEvent`: the user is still moving the scale (a cheaper redraw may do).
    virtual void setScalePercent(double percent, bool moreEvent) = 0;
    // Scales so that the range (whole milliseconds) or the whole duration fills the visible width.
    virtual void fitSizeToTimeRange(int64_t location, int64_t length) = 0;
    virtual void fitSizeToDuration(double durationMs) = 0;

    // While set, the marker does not follow playback.
    virtual bool stillMarker() const = 0;
    virtual void setStillMarker(bool still) = 0;

    // The marker position ("markerLocation", kept equal to the editor's cursor location).
    virtual void setMarkerLocation(double pos) = 0;

    virtual double originOffset() const = 0;
    virtual void setOriginOffset(double offset) = 0;
    virtual double ruleThickness() const = 0;
    virtual void setRuleThickness(double thickness) = 0;
    virtual double reservedThicknessForMarkers() const = 0;
    virtual void setReservedThicknessForMarkers(double thickness) = 0;
    virtual void setMeasurementUnits(const QString& units) = 0;
    virtual void setTagDelegate(EditorRulerTagDelegate* delegate) = 0;

    // The ruler cell's markers and colours.
    virtual void clearAllColor() = 0;
    virtual void clearFlagMarker() = 0;
    virtual void addNewFlagMarker(TimelineBookmarkMirror* tag) = 0;
    virtual void removeFlagMarker(TimelineBookmarkMirror* tag) { (void)tag; }
    // The marker position now shown.
    virtual double markerLocation() const { return 0.0; }
    virtual void redraw() {}
    // The ruler counts frames at the project's rate (the ruler cell rounds it to its own steps).
    virtual void changeRulerFramerate(long framesPerSecond) { (void)framesPerSecond; }
    // The unit's scale factor goes back to its default (a closed project's zoom is forgotten).
    virtual void resetDefaultUnitFactor() {}

    // The widget menus pop up over (may be null).
    virtual QWidget* widget() = 0;
};

class EditorTimelinePointer;

// What the pointer asks the editor.
class EditorTimelinePointerDelegate {
public:
    virtual ~EditorTimelinePointerDelegate() = default;
    virtual double timelinePointerViewPositionForTime(EditorTimelinePointer* pointer, double msec) = 0;
    // True: the pointer draws its hint (the timeline is empty).
    virtual bool shouldDrawTimelineTipsPointerView(EditorTimelinePointer* pointer) = 0;
    virtual bool timelineProjectOpened(EditorTimelinePointer* pointer) = 0;
};

// The play-head line over the track table.
class EditorTimelinePointer {
public:
    virtual ~EditorTimelinePointer() = default;
    virtual void setOriginOffset(double offset) = 0;
    virtual void setDelegate(EditorTimelinePointerDelegate* delegate) = 0;
    // "pointerLocation", kept equal to the editor's cursor location.
    virtual void setPointerLocation(double pos) = 0;
    // "frame", kept equal to the table's frame.
    virtual void setFrame(const QRectF& frame) = 0;
    virtual void clearAllTimelineMarker() = 0;
    virtual void addTimelineMarker(TimelineBookmarkMirror* tag) = 0;
    virtual void removeTimelineMarker(TimelineBookmarkMirror* tag) { (void)tag; }
    virtual void redraw() {}
};

// The track table.
class EditorTimelineTable {
public:
    virtual ~EditorTimelineTable() = default;
    virtual void setUsesStaticContents(bool on) = 0;
    virtual void rulerViewStartScale(EditorTimelineRuler* ruler) = 0;
    virtual void willChangeVisibleRect() = 0;
    virtual void didLiveChangeVisibleRect() = 0;
    virtual void didEndChangeVisibleRect() = 0;
    // The table's frame and its visible part, in its own (document) coordinates.
    virtual QRectF frame() const = 0;
    virtual QRectF visibleRect() const = 0;
    virtual void scrollPoint(const QPointF& point) = 0;
    // Rebuilds the track headers at this header height.
    virtual void configureTimelineTableHeader(double headerHeight) = 0;
};

// The track headers beside the table.
class EditorTimelineHeaderColumn {
public:
    virtual ~EditorTimelineHeaderColumn() = default;
    virtual void setContentOffset(double y) = 0;
    virtual void setTableView(EditorTimelineTable* table) = 0;
    // The new-track button calls `action` with itself as the sender.
    virtual void connectDefaultNewTrackTarget(std::function<void(QWidget* sender)> action) = 0;
    virtual void removeAllTrackHeaders() = 0;
};

// The scroll view around the table.
class EditorTimelineScrollView {
public:
    virtual ~EditorTimelineScrollView() = default;
    // The visible part of the document (the table), in document coordinates.
    virtual QRectF documentVisibleRect() const = 0;
    // The clip view's top content inset (0 when it has none).
    virtual double topContentInset() const = 0;
    // Scrolls as a wheel event over the tracks would.
    virtual void scrollWheel(QWheelEvent* event) { (void)event; }
};

// The set the editor works with; each member may be null.
struct EditorTimelineViews {
    EditorTimelineScrollView* scrollView = nullptr;
    EditorTimelineRuler* ruler = nullptr;
    EditorTimelinePointer* pointer = nullptr;
    EditorTimelineTable* table = nullptr;
    EditorTimelineHeaderColumn* headerColumn = nullptr;
};
