#pragma once
// The cell of the audio editor's ruler: the program's ruler in its own darker background, with a
// faint white band over the time selection and none of the flags the timeline's ruler shows (the
// editor's marks are drawn in the waveform). The band is kept in ruler positions (document x in
// points); a band of length 0 is no band.

#include "timeline/LTimelineMainRulerCell.h"
#include "util/TLWRange.h"

class LTimelineAERulerCell : public LTimelineMainRulerCell {
public:
    explicit LTimelineAERulerCell(LTimelineRulerView* rulerView);

    // Stores the band (location, width in ruler positions) and redraws the ruler.
    void addSelectedWaveRange(TLWRange range);
    void clearSelectedWaveRange();
    TLWRange selectedRange() const { return selectedRange_; }

    QColor markBackgroundColor() const override;
    void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;
    void drawFlags(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;

private:
    TLWRange selectedRange_{};
};
