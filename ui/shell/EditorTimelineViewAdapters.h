#pragma once
// The editor's view interfaces (EditorTimelineViews.h) over the timeline library's ruler, play-head
// pointer and the scroll area around the track table. Markers travel as the timeline wrapper's
// bookmark mirrors; the ruler and the pointer hold them as shared ruler tags, found through the
// timeline wrapper that owns them. GUI thread only.

#include <QPointer>

#include <functional>
#include <memory>

#include "shell/EditorTimelineViews.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"

class QScrollArea;
class TimelineWrapper;

// The shared ruler tag of a bookmark mirror of `timeline`, or null (not one of its markers, or a
// mirror that is no ruler tag).
std::shared_ptr<LTimelineRulerTag> RulerTagOfBookmark(TimelineWrapper* timeline, TimelineBookmarkMirror* tag);

class EditorRulerAdapter : public EditorTimelineRuler, public LTimelineTagDelegate {
public:
    // Neither is owned; the timeline (may be null) owns the markers.
    EditorRulerAdapter(LTimelineRulerView* ruler, std::function<TimelineWrapper*()> timeline);
    ~EditorRulerAdapter() override;

    LTimelineRulerView* rulerView() const { return ruler_.data(); }
    // A double click on a marker (the editor inverts its highlight).
    std::function<void(TimelineBookmarkMirror* tag)> onHighlightTag;

    double msecFromPos(double pos) const override;
    double posFromMsec(double msec) const override;
    double pixelsFromMsec(double msec) const override;
    double msecFromPixels(double pixels) const override;
    double scalePercent() const override;
    void setScalePercent(double percent, bool moreEvent) override;
    void fitSizeToTimeRange(int64_t location, int64_t length) override;
    void fitSizeToDuration(double durationMs) override;
    bool stillMarker() const override;
    void setStillMarker(bool still) override;
    void setMarkerLocation(double pos) override;
    double markerLocation() const override;
    double originOffset() const override;
    void setOriginOffset(double offset) override;
    double ruleThickness() const override;
    void setRuleThickness(double thickness) override;
    double reservedThicknessForMarkers() const override;
    void setReservedThicknessForMarkers(double thickness) override;
    void setMeasurementUnits(const QString& units) override;
    void setTagDelegate(EditorRulerTagDelegate* delegate) override;
    void clearAllColor() override;
    void clearFlagMarker() override;
    void addNewFlagMarker(TimelineBookmarkMirror* tag) override;
    void removeFlagMarker(TimelineBookmarkMirror* tag) override;
    void redraw() override;
    void changeRulerFramerate(long framesPerSecond) override;
    void resetDefaultUnitFactor() override;
    QWidget* widget() override;

    // LTimelineTagDelegate: the ruler's marker gestures go to the editor's tag delegate.
    bool timelineRulerViewNewTagAtPos(LTimelineRulerView* ruler, double pos) override;
    bool timelineRulerViewHighlightTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewStartMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag, double location) override;
    void timelineRulerViewEndMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    bool timelineRulerViewRightClickTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;

private:
    QPointer<LTimelineRulerView> ruler_;
    std::function<TimelineWrapper*()> timeline_;
    EditorRulerTagDelegate* delegate_ = nullptr;  // not owned
};

class EditorPointerAdapter : public EditorTimelinePointer, public LTimelinePointerDelegate {
public:
    EditorPointerAdapter(LTimelinePointer* pointer, std::function<TimelineWrapper*()> timeline);
    ~EditorPointerAdapter() override;

    LTimelinePointer* pointerView() const { return pointer_.data(); }

    void setOriginOffset(double offset) override;
    void setDelegate(EditorTimelinePointerDelegate* delegate) override;
    void setPointerLocation(double pos) override;
    void setFrame(const QRectF& frame) override;
    void clearAllTimelineMarker() override;
    void addTimelineMarker(TimelineBookmarkMirror* tag) override;
    void removeTimelineMarker(TimelineBookmarkMirror* tag) override;
    void redraw() override;

    // LTimelinePointerDelegate: answered by the editor's pointer delegate.
    double timelinePointerViewPositionForTime(LTimelinePointer* pointer, double ms) override;
    bool timelineProjectOpened(LTimelinePointer* pointer) override;
    bool shouldDrawTimelineTipsPointerView(LTimelinePointer* pointer) override;

private:
    QPointer<LTimelinePointer> pointer_;
    std::function<TimelineWrapper*()> timeline_;
    EditorTimelinePointerDelegate* delegate_ = nullptr;  // not owned
};

// The scroll area around the track table.
class EditorScrollAreaAdapter : public EditorTimelineScrollView {
public:
    explicit EditorScrollAreaAdapter(QScrollArea* scrollArea);
    QRectF documentVisibleRect() const override;
    double topContentInset() const override { return 0.0; }
    void scrollWheel(QWheelEvent* event) override;

private:
    QPointer<QScrollArea> scrollArea_;
};
