#pragma once
// The speed-curve editor's ruler cell: the main cell's drawing in the editor's sizes and colours,
// with pentagon flags for the curve's inner key points (read from the canvas, the ruler's document).

#include "timeline/LTimelineMainRulerCell.h"

// The pentagon flag outline of the sub-editors' rulers for a flag of `size` (widget coordinates, y
// down): a tab whose point is at the bottom.
QPainterPath RulerPentagonPath(const QSizeF& size);

class LTimelineSpeedRulerCell : public LTimelineMainRulerCell {
public:
    using LTimelineMainRulerCell::LTimelineMainRulerCell;

    QSizeF sizeofRulerButton() const override { return {14.0, 14.0}; }
    QSizeF sizeofFlagMarker() const override { return {15.0, 20.0}; }
    double markSize() const override { return 10.0; }
    double labelMarkSize() const override { return 20.0; }
    QColor timeLabelColor() const override;
    QColor markBackgroundColor() const override;
    QColor timeStickColor() const override;
    QImage flagMarkerImageWithColor(const QColor& color) const override;
    // None while the curve is locked; otherwise its key points but the first and the last.
    RulerTagList flagMarkers() const override;
};
