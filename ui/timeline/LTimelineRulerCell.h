#pragma once
// The base ruler cell: a ruler view (LTimelineRulerView) delegates its drawing and most of its hit
// geometry to a cell. The cell computes and caches the spacing of ticks and labels for the current
// zoom, draws ticks, labels, flags (the ruler's tags) and the play-head marker, answers which flag
// lies under a point and lays out the ruler's cursor areas. Everything a subclass may change is a
// virtual hook.
//
// Coordinates are the ruler's: x along the ruler (document x minus the scrolled offset), y growing
// downward. The ruler is reservedThicknessForMarkers + ruleThickness high: the marker band on top,
// the rule band (the scale region) below. GUI thread only.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <utility>
#include <vector>

#include "timeline/GSRulerUnit.h"

class LTimelineRulerTag;
class LTimelineRulerView;
class QPainter;

using RulerTagList = std::vector<std::shared_ptr<LTimelineRulerTag>>;

// The cached spacing of a cell.
struct RulerSpacing {
    float markDistance = 0.0F;  // points between adjacent ticks
    int marksToLabel = 0;       // a label (and a long tick) every so many ticks
    float unitToRuler = 0.0F;   // ruler points per unit
};

// The spacing for a unit at a converted factor `d` (points per unit): the smallest distance of the
// unit's step sequence that is at least its minMarkDistance, and the labels every so many marks to
// be at least minLabelDistance apart. `labelDistance` (may be null) receives that label distance.
RulerSpacing ComputeRulerSpacing(const GSRulerUnit& unit, double d, double* labelDistance = nullptr);

// Whether a label position at location `v` (units) gets its text: only within 0.1 of a whole unit.
bool ShouldLabelLocation(float v);

// One cursor area of a ruler.
struct RulerCursorArea {
    QRectF rect;
    Qt::CursorShape shape;
};

class LTimelineRulerCell {
public:
    explicit LTimelineRulerCell(LTimelineRulerView* rulerView);
    virtual ~LTimelineRulerCell();
    LTimelineRulerCell(const LTimelineRulerCell&) = delete;
    LTimelineRulerCell& operator=(const LTimelineRulerCell&) = delete;

    LTimelineRulerView* rulerView() const { return rulerView_; }

    // ---- hooks ----
    // Length of an ordinary and of a labelled tick (negative: drawn upward).
    virtual double markSize() const { return -7.0; }
    virtual double labelMarkSize() const { return -18.0; }
    virtual double heightOfScaleRegion() const;
    // The flags shown, in drawing order (a copy).
    virtual RulerTagList flagMarkers() const { return flagMarkers_; }
    virtual void drawScalableRegion(QPainter& painter, const QRectF& rect);
    virtual void drawFlags(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit);
    virtual void drawMarker(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit);
    virtual void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit);
    virtual void verifyCachedValuesWithUnit(const GSRulerUnit& unit);
    virtual QColor timeLabelColor() const;
    virtual QColor scaleRegionColor() const;
    virtual QColor markBackgroundColor() const;
    virtual QColor timeStickColor() const;
    virtual float stepForIndex(int index, const GSRulerUnit& unit) const { return unit.stepForIndex(index); }
    virtual QSizeF sizeofRulerMarker() const { return {11.0, 30.0}; }
    virtual QSizeF sizeofFlagMarker() const { return {13.0, 35.0}; }
    virtual QImage rulerMarkerImageForState(bool pressed) const;
    // A flag image of sizeofFlagMarker filled with the colour (an invalid colour: green at 0.8).
    virtual QImage flagMarkerImageWithColor(const QColor& color) const;
    // The flag under a point of the ruler, or none.
    virtual std::shared_ptr<LTimelineRulerTag> tagAtPoistion(const QPointF& point) const;
    // The marker's rect, x in document coordinates.
    virtual QRectF markerFrame() const;
    virtual QRectF previousButtonFrame() const { return {}; }
    virtual QRectF nextButtonFrame() const { return {}; }
    // The ruler's cursor areas in ruler coordinates, first match wins.
    virtual std::vector<RulerCursorArea> resetCursorRectsForView(const LTimelineRulerView& view) const;
    // Frames per second of frame labels and conversions: the base cell has none of its own (25).
    virtual long framerate() const { return 25; }

    // ---- cache and state ----
    float markDistance() const { return spacing_.markDistance; }
    void setMarkDistance(float distance) { spacing_.markDistance = distance; }
    int marksToLabel() const { return spacing_.marksToLabel; }
    void setMarksToLabel(int marks) { spacing_.marksToLabel = marks; }
    float unitToRuler() const { return spacing_.unitToRuler; }
    void setUnitToRuler(float points) { spacing_.unitToRuler = points; }
    bool cacheIsValid() const { return cacheIsValid_; }
    void setCacheIsValid(bool valid) { cacheIsValid_ = valid; }
    void invalidateHashMarks() { cacheIsValid_ = false; }
    bool lockMaker() const { return lockMaker_; }
    void setLockMaker(bool lock) { lockMaker_ = lock; }
    int highlightRulerButton() const { return highlightRulerButton_; }
    // 0 none, 1 previous button, 2 next button, 3 the marker; redraws the ruler.
    void setHighlightRulerButton(int button);

    // ---- flags ----
    void addNewFlagMarker(std::shared_ptr<LTimelineRulerTag> tag);
    // True when the tag was shown: it is removed, the tag delegate's selection is cleared and the
    // ruler redrawn. False (nothing changed) otherwise.
    bool removeFlagMarker(const LTimelineRulerTag* tag);
    void clearFlagMarker();
    // One snap point per flag in list order: its document x and its time (ms).
    struct FlagPosition {
        double position;
        double time;
    };
    std::vector<FlagPosition> allFlagMarkerPosition() const;

protected:
    // The ruler x of time zero.
    double zeroPosition() const;
    // reservedThicknessForMarkers + ruleThickness.
    double rulerThickness() const;
    // The 1-point band on `y` from time zero to the document's right end, cut to `rect`'s columns.
    QRectF tickBand(const QRectF& rect, double y) const;
    // Every integer k with lo <= k x step <= hi.
    static std::pair<long, long> IndexRange(double lo, double hi, double step);
    void redraw() const;
    // The tick path of one dirty rect: long ticks of `labelLength` from `labelY`, others of
    // `markLength` from `markY`, at floor(x) + 0.5 when `alignToPixels`.
    void strokeTicks(QPainter& painter, const QRectF& band, double labelY, double labelLength, double markY,
                     double markLength, bool alignToPixels) const;

    RulerSpacing spacing_;

private:
    LTimelineRulerView* rulerView_;  // not owned: the ruler owns the cell
    RulerTagList flagMarkers_;
    bool cacheIsValid_ = false;
    bool lockMaker_ = false;
    int highlightRulerButton_ = 0;
};

// The colour a tag is drawn in (selected, else highlighted, else plain), and a flag image of `size`
// filled with `color` (green at 0.8 when invalid) inside `outline` (image coordinates, y down).
QImage FilledFlagImage(const QSizeF& size, const QColor& color, const class QPainterPath& outline);
