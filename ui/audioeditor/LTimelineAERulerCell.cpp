/*
 * Lets the base cell paint the ruler and then lays a translucent band over the stored selection
 * range; storing or clearing that range requests the repaint that shows it.
 */
#include "audioeditor/LTimelineAERulerCell.h"

#include <QPainter>

#include "timeline/LTimelineRulerView.h"
#include "util/NSColorFromHex.h"

LTimelineAERulerCell::LTimelineAERulerCell(LTimelineRulerView* rulerView) : LTimelineMainRulerCell(rulerView) {}

void LTimelineAERulerCell::addSelectedWaveRange(TLWRange range) {
    selectedRange_ = range;
    rulerView()->update();
}

void LTimelineAERulerCell::clearSelectedWaveRange() {
    selectedRange_ = TLWMakeRange(0.0, 0.0);
    rulerView()->update();
}

QColor LTimelineAERulerCell::markBackgroundColor() const {
    return NSColorFromHex(QStringLiteral("0x2c2c2c"));
}

void LTimelineAERulerCell::drawFlags(QPainter&, const QRectF&, const GSRulerUnit&) {}

void LTimelineAERulerCell::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) {
    LTimelineMainRulerCell::drawHashMarksAndLabelsInRect(painter, rect, unit);
    if (selectedRange_.length == 0.0) {
        return;
    }
    const LTimelineRulerView* view = rulerView();
    QColor band(Qt::white);
    band.setAlphaF(0.06f);
    const QRectF bounds(view->rect());
    // The band is kept in document positions, so the scrolled distance and the origin offset come
    // off first: location 500 with a visible left edge of 300 and an offset of 0 starts at x 200.
    // The width needs no conversion.
    painter.fillRect(QRectF(selectedRange_.location - view->visibleRect().left() - view->originOffset(), bounds.top(),
                            selectedRange_.length, bounds.height()),
                     band);
}
