#pragma once
// The ruler cell every ruler of the program shows (the speed, motion and audio editors' cells derive
// from it). Over the base cell it knows the project's frame rate, snaps label spacing to whole
// seconds and to multiples of five seconds and labels in frames; it draws the timeline's dark style
// (a two-tone separator, a shaded rule band, ticks hanging from the band's top, two label colours, a
// red rounded handle with a line through the band, previous and next buttons beside the handle);
// it shows coloured ranges registered by any object as one-point lines on the separator; its flags
// are small downward triangles centred on their times, hit-tested topmost first.

#include <QColor>

#include <optional>
#include <unordered_map>
#include <vector>

#include "controls/UiHelpers.h"
#include "timeline/LTimelineRulerCell.h"

// A horizontal range of the ruler is an LRange (controls/UiHelpers.h) in document x points.

// The frame rate a ruler uses for a project's rate: below 5, 25; otherwise rounded up to a multiple
// of 5.
long NormalizedRulerFramerate(long framesPerSecond);
// A label step of `n` frames at `framerate`: steps of at least half a second become whole seconds,
// steps of five seconds or more multiples of five seconds; shorter ones stay (none).
std::optional<double> SnappedLabelStep(double n, long framerate);

class LTimelineMainRulerCell : public LTimelineRulerCell {
public:
    explicit LTimelineMainRulerCell(LTimelineRulerView* rulerView);
    ~LTimelineMainRulerCell() override;

    long framerate() const override { return framerate_; }
    // Normalises the rate; when it changes, keeps the same stretch of time in view.
    void changeRulerFramerate(long framesPerSecond);

    // Coloured ranges, keyed by any object of the caller's (a null key is not kept).
    void addNewRange(LRange range, const QColor& color, const void* key);
    void updateRange(LRange range, const void* key);
    void updateRange(LRange range, const QColor& color, const void* key);
    void removeColorForObject(const void* key);
    void clearAllColor();
    struct ColorRange {
        const void* key;
        QColor color;
        LRange range;
    };
    // In the order they were added (the drawing order).
    const std::vector<ColorRange>& colorRanges() const;
    // Entries moved while closing the gaps removals leave, since the cell was made: with no read of
    // colorRanges() between them, n removals move at most n entries in all, in whatever order they
    // come (a row's teardown removes every range it added, one by one).
    size_t compactionMoves() const { return compactionMoves_; }

    double markSize() const override { return 6.0; }
    double labelMarkSize() const override { return 19.0; }
    QSizeF sizeofRulerMarker() const override { return {30.0, 16.0}; }
    QSizeF sizeofFlagMarker() const override { return {20.0, 14.0}; }
    virtual QSizeF sizeofRulerButton() const { return {16.0, 15.0}; }
    QColor timeLabelColor() const override;
    QColor timeStickColor() const override;
    // The colour of frame labels ("12f").
    static QColor frameLabelColor();
    QImage rulerMarkerImageForState(bool pressed) const override;
    QImage flagMarkerImageWithColor(const QColor& color) const override;
    void drawScalableRegion(QPainter& painter, const QRectF& rect) override;
    void drawFlags(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;
    void drawMarker(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;
    void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;
    void verifyCachedValuesWithUnit(const GSRulerUnit& unit) override;
    std::shared_ptr<LTimelineRulerTag> tagAtPoistion(const QPointF& point) const override;
    QRectF markerFrame() const override;
    QRectF previousButtonFrame() const override;
    QRectF nextButtonFrame() const override;
    std::vector<RulerCursorArea> resetCursorRectsForView(const LTimelineRulerView& view) const override;

    // Where the play-head's time text goes in a ruler of `rulerWidth`: centred on `centre`, kept
    // inside the ruler.
    static double ClampedTextX(double centre, double textWidth, double rulerWidth);

protected:
    // The flag's rect on the ruler for a tag at `time` (ms).
    QRectF flagRect(double time, const QSizeF& size) const;

private:
    // The entry of a key (null: none).
    ColorRange* rangeOf(const void* key);
    // Closes the gaps removed entries left, keeping the order, and renumbers the index.
    void compact() const;

    long framerate_ = 25;
    // Removal only clears an entry's key (null marks a gap) and drops it from the index; the gaps
    // are closed in one pass once they outnumber the live entries, or when the list is read.
    mutable std::vector<ColorRange> colorRanges_;
    mutable size_t gaps_ = 0;
    mutable size_t compactionMoves_ = 0;
    // Where each key's entry lies in colorRanges_ (a row lays out every clip's range at once).
    mutable std::unordered_map<const void*, size_t> rangeIndex_;
};
