#pragma once
// The horizontal time ruler above a scrolling document (the timeline table, the speed and motion
// editors' canvases, the audio editor's wave): it holds the time scale (a unit and its zoom factor,
// with the conversions between milliseconds, frames, positions and widths), the play-head marker
// and its movement by mouse, frame steps and snapping, and zooming (by percentage, by dragging in
// its scale band, by fitting a duration). Drawing and hit geometry are its cell's.
//
// The owner places the ruler in its scroll area's top viewport margin and gives it the scroll area
// (setScrollView): the ruler follows the horizontal scroll bar. The owner's document widget answers
// the ruler as its client (LTimelineRulerClient); marker moves are reported, never applied: the owner
// feeds markerLocation back. GUI thread only.

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "timeline/GSRulerUnit.h"
#include "timeline/LTimelineRulerCell.h"

class LTimelineRulerView;
#include <QScrollArea>

// What the ruler tells the one who decides about its tags. Every message is optional: the ones
// answering bool return false while not implemented, so the ruler falls back as it would without.
class LTimelineTagDelegate {
public:
    virtual ~LTimelineTagDelegate() = default;
    virtual bool timelineRulerViewNewTagAtPos(LTimelineRulerView*, double /*pos*/) { return false; }
    // tag null: the selection is cleared.
    virtual void timelineRulerViewSelectTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/) {}
    // A double click; false: not handled (the press then goes on as a single one).
    virtual bool timelineRulerViewHighlightTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/) { return false; }
    virtual void timelineRulerViewStartMoveTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/) {}
    virtual void timelineRulerViewMoveTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/, double /*location*/) {}
    virtual void timelineRulerViewEndMoveTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/) {}
    // A right click on a tag; false: not handled (newTagAtPos is asked instead).
    virtual bool timelineRulerViewRightClickTag(LTimelineRulerView*, LTimelineRulerTag* /*tag*/) { return false; }
};

// What the ruler tells its client (the document widget).
class LTimelineRulerClient {
public:
    virtual ~LTimelineRulerClient() = default;
    // The user moved the marker to `location` (points); `more` while the gesture goes on.
    virtual void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) = 0;
    virtual void rulerViewStartScale(LTimelineRulerView* ruler) = 0;
    virtual void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) = 0;
    virtual void rulerViewEndScale(LTimelineRulerView* ruler) = 0;
    // Around a whole change of scale and the scroll that follows it (nested for Fit): the client
    // may put off placing what depends on both until the end.
    virtual void rulerViewWillRescale(LTimelineRulerView* ruler) { (void)ruler; }
    virtual void rulerViewDidRescale(LTimelineRulerView* ruler) { (void)ruler; }
    // Snap targets (document x), or none when the client offers none.
    virtual std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView*) { return std::nullopt; }
    // The document's width when the client keeps it itself (a scroll area without a document
    // widget); none: the scroll area's widget decides.
    virtual std::optional<double> rulerViewDocumentWidth(LTimelineRulerView*) { return std::nullopt; }
};

class LTimelineRulerView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double markerLocation READ markerLocation WRITE setMarkerLocation NOTIFY markerLocationChanged)

public:
    static constexpr const char* kChangeScrollerKey = "RulerViewChangeScroller";
    // Points the marker snaps to a location from (strictly less).
    static constexpr double kSnapDistance = 7.0;

    explicit LTimelineRulerView(QWidget* parent = nullptr);
    ~LTimelineRulerView() override;

    // ---- the process-wide unit table ("seconds", "frames", "milliseconds" at first) ----
    static void registerUnitWithName(const QString& name, const QString& abbreviation, double unitToPointsConversionFactor,
                                     const std::vector<float>& stepUpCycle, const std::vector<float>& stepDownCycle);
    static std::optional<GSRulerUnit> registeredUnit(const QString& name);

    // The ruler's unit becomes a copy of the registered one; false (logged, unit kept) for a name
    // never registered.
    bool setMeasurementUnits(const QString& name);
    const GSRulerUnit& unit() const { return unit_; }
    double unitConversionFactor() const { return unit_.conversionFactor(); }

    LTimelineRulerCell* rulerCell() const { return cell_.get(); }
    void setRulerCell(std::unique_ptr<LTimelineRulerCell> cell);
    LTimelineTagDelegate* tagDelegate() const { return tagDelegate_; }
    // Not owned: the delegate clears itself before it goes.
    void setTagDelegate(LTimelineTagDelegate* delegate) { tagDelegate_ = delegate; }
    // The scroll area the ruler measures; its widget is the document and, when it answers
    // LTimelineRulerClient, the client.
    void setScrollView(QScrollArea* scrollView);
    QScrollArea* scrollView() const { return scrollView_.data(); }
    QWidget* clientView() const;
    // A client other than the document widget (not owned).
    void setClient(LTimelineRulerClient* client) { client_ = client; }

    double originOffset() const { return originOffset_; }
    void setOriginOffset(double offset);
    double ruleThickness() const { return ruleThickness_; }
    void setRuleThickness(double thickness);
    double reservedThicknessForMarkers() const { return reservedThicknessForMarkers_; }
    void setReservedThicknessForMarkers(double thickness);
    bool stillMarker() const;
    void setStillMarker(bool still);

    double markerLocation() const { return markerLocation_; }
    void setMarkerLocation(double location);
    void scrollToMarkerLocationIfNeed();

    // ---- document geometry ----
    // The document's visible rect (the whole ruler without a scroll view).
    QRectF visibleRect() const;
    double documentWidth() const;
    // Scrolls the document so that its visible rect starts at x.
    void scrollDocumentTo(double x);
    // The width of a vertical scroll bar, when the scroll view shows one; else 0.
    double verticalScrollerWidth() const;

    // ---- conversions ----
    double msecFromPos(double x) const;
    long frameFromPos(double x) const;
    double posFromMsec(double ms) const;
    double posFromFrame(long frame) const;
    double uniformPos(double x) const;
    double pixelsFromMsec(double ms) const;
    double pixelsFromFrame(long frame) const;
    double msecFromPixels(double width) const;
    long frameFromPixels(double width) const;
    double uniformPixels(double width) const;
    double msecFromFrame(long frame) const;
    double frameFromMsec(double ms) const;

    // ---- zoom ----
    double scalePercent() const;
    void setScalePercent(double percent, bool moreEvent);
    // The one place the factor changes: keeps the marker on its unit, clamps, tells the client.
    void updateRulerView(double factor);
    void fitSizeToDuration(double durationMs);
    void fitSizeToTimeRange(double locationMs, double lengthMs);
    void resetDefaultUnitFacotr();
    void invalidateHashMarks();

    // ---- the mouse's steps (the press, move and release handlers drive them) ----
    void moveMarkerByDelta(double start, double deltaX, const std::vector<double>& snapLocations, bool moreEvent);
    void moveMarkerByPosition(double documentX, bool moreEvent);
    void updateMarkerPositionInFrame(int step);
    void scaleRulerStart(double rulerX);
    void scaleRulerUpdate(double deltaX);
    void scaleRulerEnd();

    QSize sizeHint() const override;

Q_SIGNALS:
    void markerLocationChanged(double location);
    // The scroll notifications of the scroll view when the ruler scrolls it itself; the user
    // information carries "RulerViewChangeScroller": true.
    void willStartLiveScroll(const QVariantMap& userInfo);
    void didLiveScroll(const QVariantMap& userInfo);
    void didEndLiveScroll(const QVariantMap& userInfo);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Mode { None, Marker, Step, Tag, Scroll, Scale };
    struct Gesture {
        Mode mode = Mode::None;
        int step = 0;
        double markerAtPress = 0.0;
        QPointF pressPoint;  // ruler coordinates
        double lastX = 0.0;
        double total = 0.0;
        int drags = 0;
        std::vector<double> snaps;
        std::shared_ptr<LTimelineRulerTag> tag;
    };

    LTimelineRulerClient* client() const;
    void rightMouseDown(const QPointF& point);
    void endGesture(bool confirmed);
    void updateCursor(const QPointF& point);
    void postScroll(int which);
    void pri_fitSizeToDuration(double durationMs);
    void rulerGeometryChanged();

    GSRulerUnit unit_;
    std::unique_ptr<LTimelineRulerCell> cell_;
    LTimelineTagDelegate* tagDelegate_ = nullptr;  // not owned
    LTimelineRulerClient* client_ = nullptr;       // not owned
    QPointer<QScrollArea> scrollView_;
    double originOffset_ = 0.0;
    double ruleThickness_ = 16.0;
    double reservedThicknessForMarkers_ = 33.0;
    double markerLocation_ = 0.0;
    bool lockAutoScroll_ = false;
    double stillTime_ = 0.0;
    double stillOffset_ = 0.0;
    double deltaTimeAtMouseDown_ = 0.0;
    double distanceAtMouseDown_ = 0.0;
    bool changeByPercent_ = false;
    Gesture gesture_;
};
