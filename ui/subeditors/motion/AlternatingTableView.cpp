/*
 * Paints row stripes over the whole viewport, so the banding goes on below the last row, then lets
 * QTableView draw the rows on top. Two places hold the colours: the palette, which Qt uses for the
 * rows it paints, and the bands filled in paintEvent. Both take them from evenColor and oddColor.
 * The stripe height is likewise shared with the vertical header's section size, so a change to
 * either value must go through its setter to keep rows and bands aligned.
 */
#include "subeditors/motion/AlternatingTableView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "util/NSColorFromHex.h"

AlternatingTableView::AlternatingTableView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setAlternatingRowColors(true);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt's style sets a larger minimum section size by default; at 1 any stripe height that
    // setStripeRowHeight lets through can take effect.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(stripeRowHeight_);
    setFrameShape(QFrame::NoFrame);
    applyPalette();
}

void AlternatingTableView::setAlternatingColors(const QList<QColor>& colours) {
    alternatingColors_ = colours;
    applyPalette();
    viewport()->update();
}

QColor AlternatingTableView::evenColor() const {
    return alternatingColors_.size() == 2 ? alternatingColors_[0]
                                          : NSColorFromHex(QStringLiteral("0x282828"));
}

QColor AlternatingTableView::oddColor() const {
    return alternatingColors_.size() == 2 ? alternatingColors_[1]
                                          : NSColorFromHex(QStringLiteral("0x2c2c2c"));
}

void AlternatingTableView::setStripeRowHeight(int height) {
    // At least 1, since a height of 0 would give StripeBands no pitch to step by.
    stripeRowHeight_ = std::max(1, height);
    verticalHeader()->setDefaultSectionSize(stripeRowHeight_);
    viewport()->update();
}

void AlternatingTableView::applyPalette() {
    QPalette p = palette();
    // All three groups are set, so the stripes stay the same when the window loses focus or the
    // table is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, evenColor());
        p.setColor(group, QPalette::AlternateBase, oddColor());
        p.setColor(group, QPalette::Window, evenColor());
    }
    setPalette(p);
    viewport()->setAutoFillBackground(true);
}

QList<AlternatingTableView::Band> AlternatingTableView::StripeBands(const QRectF& clip, const QRectF& visible,
                                                                    double rowHeight, double spacing) {
    QList<Band> bands;
    const double pitch = rowHeight + spacing;
    // Written as a negated test so that a NaN pitch is refused as well as zero or a negative one;
    // the loop below would not end with a zero step.
    if (!(pitch > 0.0) || clip.isEmpty()) {
        return bands;
    }
    // Starts at the top of the row that holds the clip's upper edge: with a pitch of 30 and a clip
    // from y 70, trunc(2.33) * 30 gives 60.
    double y = std::trunc(clip.y() / pitch) * pitch;
    while (y < clip.bottom()) {
        const QRectF band = QRectF(visible.x(), y, visible.width(), pitch - spacing).intersected(clip);
        // Measured from the middle of the row, so a rounding error in y cannot slip to the
        // neighbour: y 60 gives 75 / 30 = 2.5, row 2, an even band.
        const int row = static_cast<int>((y + pitch / 2.0) / pitch);
        bands.push_back({band, row, row % 2 != 0});
        y += pitch;
    }
    return bands;
}

void AlternatingTableView::paintEvent(QPaintEvent* event) {
    {
        // The rows' stripes, continued below the last row. Rows scrolled off count from the top of
        // the content, so a band keeps its row's colour while the list scrolls.
        QPainter painter(viewport());
        // Bands are worked out in content coordinates and moved back by the offset when filled.
        const double offset = verticalOffset();
        const QRectF clip = QRectF(event->rect()).translated(0.0, offset);
        const QRectF visible = QRectF(viewport()->rect()).translated(0.0, offset);
        for (const Band& band : StripeBands(clip, visible, stripeRowHeight_, 0.0)) {
            painter.fillRect(band.rect.translated(0.0, -offset), band.odd ? oddColor() : evenColor());
        }
    }
    QTableView::paintEvent(event);
}
