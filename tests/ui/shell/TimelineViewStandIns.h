/*
 * Keeps what the editor view pushes into the timeline views in plain public fields, so a test can
 * read the last value back or preset an answer. Simple setters only store, while calls whose order
 * or arguments matter append a line of text to a log. Scrolling the table moves its stored visible
 * rectangle, and the scroll view reads that same rectangle, so the two agree without real widgets.
 * Bookmark, delegate and table pointers are borrowed and never deleted here.
 */
#pragma once
// Recording stand-ins for the timeline views the editor view drives: a ruler at 10 ms per point,
// the play-head pointer, the track table and its header column, and the scroll view over the table.

#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "shell/EditorTimelineViews.h"

namespace shelltest {

// The ruler at 10 ms per point from its origin; every call that changes it is logged.
class RecordingRuler : public EditorTimelineRuler {
public:
    // The four conversions use this constant alone and read neither scale nor origin: position 250
    // is 2500 ms even after a zoom or a new origin offset.
    static constexpr double kMsPerPoint = 10.0;
    double msecFromPos(double pos) const override { return pos * kMsPerPoint; }
    double posFromMsec(double msec) const override { return msec / kMsPerPoint; }
    double pixelsFromMsec(double msec) const override { return msec / kMsPerPoint; }
    double msecFromPixels(double pixels) const override { return pixels * kMsPerPoint; }
    double scalePercent() const override { return scale; }
    // The log cuts the percentage to a whole number while the field keeps it: 99.9 is logged as
    // "scale 99".
    void setScalePercent(double percent, bool moreEvent) override {
        scale = percent;
        log.push_back("scale " + std::to_string(static_cast<int>(percent)) + (moreEvent ? " more" : ""));
    }
    // The fixed 50 differs from the starting 100 and from the 25 of fitSizeToDuration, so scale
    // alone tells which fit ran last.
    void fitSizeToTimeRange(int64_t location, int64_t length) override {
        log.push_back("fitRange " + std::to_string(location) + " " + std::to_string(length));
        scale = 50;
    }
    void fitSizeToDuration(double durationMs) override {
        log.push_back("fitDuration " + std::to_string(static_cast<int64_t>(durationMs)));
        scale = 25;
    }
    bool stillMarker() const override { return still; }
    void setStillMarker(bool on) override { still = on; }
    // Stored without a log entry, like the other plain setters, so only the last value can be
    // checked.
    void setMarkerLocation(double pos) override { marker = pos; }
    double originOffset() const override { return origin; }
    void setOriginOffset(double offset) override { origin = offset; }
    double ruleThickness() const override { return rule; }
    void setRuleThickness(double thickness) override { rule = thickness; }
    double reservedThicknessForMarkers() const override { return reserved; }
    void setReservedThicknessForMarkers(double thickness) override { reserved = thickness; }
    void setMeasurementUnits(const QString& text) override { units = text; }
    void setTagDelegate(EditorRulerTagDelegate* d) override { delegate = d; }
    void clearAllColor() override { log.push_back("clearAllColor"); }
    void clearFlagMarker() override {
        log.push_back("clearFlagMarker");
        flags.clear();
    }
    void addNewFlagMarker(TimelineBookmarkMirror* tag) override { flags.push_back(tag); }
    QWidget* widget() override { return nullptr; }

    double scale = 100.0;
    bool still = false;
    // Starting at -1 lets a test tell "never set" from a real position of 0.
    double marker = -1.0;
    double origin = -1.0;
    double rule = 0.0;
    double reserved = 0.0;
    QString units;
    EditorRulerTagDelegate* delegate = nullptr;
    std::vector<TimelineBookmarkMirror*> flags;
    std::vector<std::string> log;
};

class RecordingPointer : public EditorTimelinePointer {
public:
    void setOriginOffset(double offset) override { origin = offset; }
    void setDelegate(EditorTimelinePointerDelegate* d) override { delegate = d; }
    void setPointerLocation(double pos) override { location = pos; }
    void setFrame(const QRectF& rect) override { frame = rect; }
    // Drops the pointers only; a tag added twice before this call is listed twice.
    void clearAllTimelineMarker() override { markers.clear(); }
    void addTimelineMarker(TimelineBookmarkMirror* tag) override { markers.push_back(tag); }

    double origin = -1.0;
    double location = -1.0;
    QRectF frame;
    EditorTimelinePointerDelegate* delegate = nullptr;
    std::vector<TimelineBookmarkMirror*> markers;
};

class RecordingTable : public EditorTimelineTable {
public:
    void setUsesStaticContents(bool on) override { staticContents = on; }
    void rulerViewStartScale(EditorTimelineRuler*) override { log.push_back("startScale"); }
    void willChangeVisibleRect() override { log.push_back("willChange"); }
    void didLiveChangeVisibleRect() override { log.push_back("didLiveChange"); }
    void didEndChangeVisibleRect() override { log.push_back("didEndChange"); }
    // Fixed whatever is scrolled: 4000 points, or 40000 ms on the recording ruler.
    QRectF frame() const override { return {0, 0, 4000, 600}; }
    QRectF visibleRect() const override { return visible; }
    // Keeps the size and does not clamp to frame(): scrolling to x = 3900 leaves the right edge at
    // 4400.
    void scrollPoint(const QPointF& point) override {
        scrolledTo.push_back(point);
        visible.moveTopLeft(point);
    }
    void configureTimelineTableHeader(double height) override { headerHeight = height; }

    bool staticContents = false;
    QRectF visible{0, 0, 500, 200};
    std::vector<QPointF> scrolledTo;
    double headerHeight = 0.0;
    std::vector<std::string> log;
};

class RecordingHeaderColumn : public EditorTimelineHeaderColumn {
public:
    void setContentOffset(double y) override { offset = y; }
    void setTableView(EditorTimelineTable* t) override { table = t; }
    void connectDefaultNewTrackTarget(std::function<void(QWidget*)> a) override { newTrack = std::move(a); }
    void removeAllTrackHeaders() override {}

    double offset = -1.0;
    EditorTimelineTable* table = nullptr;
    // Holds the handler it was given, so a test can call it as a click on the new-track control
    // would.
    std::function<void(QWidget*)> newTrack;
};

// The scroll view shows the table's visible rectangle.
class TableScrollView : public EditorTimelineScrollView {
public:
    explicit TableScrollView(RecordingTable& table) : table_(table) {}
    QRectF documentVisibleRect() const override { return table_.visibleRect(); }
    double topContentInset() const override { return inset; }
    double inset = 0.0;

private:
    // A reference, so the table must outlive this scroll view.
    RecordingTable& table_;
};

}  // namespace shelltest
