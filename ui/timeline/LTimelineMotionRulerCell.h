#pragma once
// The motion editor's ruler cell: the main cell's drawing in the editor's sizes and colours, with
// pentagon flags numbered from 1 by their key frame's index; the preview position's flag has no
// number and is drawn at 0.7 alpha.

#include "timeline/LTimelineMainRulerCell.h"

class LTimelineMotionRulerCell : public LTimelineMainRulerCell {
public:
    using LTimelineMainRulerCell::LTimelineMainRulerCell;

    QSizeF sizeofRulerButton() const override { return {16.0, 16.0}; }
    QSizeF sizeofFlagMarker() const override { return {16.0, 18.0}; }
    QColor timeLabelColor() const override;
    QColor markBackgroundColor() const override;
    QColor scaleRegionColor() const override;
    QImage flagMarkerImageWithColor(const QColor& color) const override;
    // The pentagon in `fill` with the number in `textColor`.
    virtual QImage flagMarkerImageWithColor(const QColor& fill, const QColor& textColor, long number) const;
    void drawFlags(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) override;

    // The text colour of a selected flag's number.
    static QColor secondaryLabelColor();
};
