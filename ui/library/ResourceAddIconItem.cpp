/*
 * Paints the add tile and decides from its size whether the title shows. A size change seen in
 * paint runs through viewBoundsChanged to updateAddButton, which settles title and icon offset
 * before anything is drawn. addButtonTitle_ is the stored title and buttonTitle_ the one shown;
 * hiding clears just the second.
 */
#include "library/ResourceAddIconItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include "util/Localize.h"
#include "util/NSColorFromHex.h"

ResourceAddIconItem::ResourceAddIconItem() : buttonTitle_(LocalizedString(QStringLiteral("Add"))) {
    // A new icon offset repaints the grid the tile stands in.
    cell_.setNeedsDisplay([this] {
        if (MouseTrackingCollectionView* view = collectionView()) {
            view->viewport()->update();
        }
    });
}

QFont ResourceAddIconItem::buttonFont() const {
    QFont font;
    font.setPixelSize(12);
    return font;
}

void ResourceAddIconItem::updateAddButtonTitle(const QString& title) {
    // Before the first layout viewSize_ is invalid, so no title fits: this one is merely stored
    // until updateAddButton finds room.
    addButtonTitle_ = title;
    updateAddButtonTextDisplay(true);
}

void ResourceAddIconItem::updateAddButtonIconOffset(double offset) { cell_.setTopOffset(offset); }

void ResourceAddIconItem::updateAddButtonTextDisplay(bool show) {
    const QString measured = addButtonTitle_.isNull() ? buttonTitle_ : addButtonTitle_;
    const double width = QFontMetricsF(buttonFont()).horizontalAdvance(measured);
    // A title exactly as wide as the button does not count as fitting.
    if (show && !addButtonTitle_.isNull() && addButtonFrame().width() > width) {
        buttonTitle_ = addButtonTitle_;
    } else if (!addButtonTitle_.isEmpty()) {
        buttonTitle_.clear();
    } else if (addButtonTitle_.isNull()) {
        // No title was given: the default one moves to the store before the shown one is cleared,
        // so it is not lost.
        addButtonTitle_ = buttonTitle_;
        buttonTitle_.clear();
    }
}

void ResourceAddIconItem::updateAddButton() {
    // Both limits are inclusive: a 121 x 100 tile passes and gets an icon offset of 0.08 * 100 =
    // 8, while a 121 x 86 tile shows the icon alone with offset 0.
    if (viewSize_.width() >= kMinTitleWidth && viewSize_.height() >= kMinTitleHeight) {
        updateAddButtonTextDisplay(true);
        updateAddButtonIconOffset(kIconOffsetRatio * addButtonFrame().height());
    } else {
        updateAddButtonTextDisplay(false);
        updateAddButtonIconOffset(0);
    }
}

void ResourceAddIconItem::viewBoundsChanged(const QSizeF& size) {
    viewSize_ = size;
    updateAddButton();
}

void ResourceAddIconItem::onAddMediaFile() {
    if (ResourceGridItemDelegate* grid = gridDelegate()) {
        grid->collectionViewItemClickButton(this, kAddButtonTag);
    }
}

void ResourceAddIconItem::paint(QPainter& painter, const QRectF& frame) {
    if (frame.size() != viewSize_) {
        viewBoundsChanged(frame.size());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, NSColorFromHex(isEntered() ? QStringLiteral("0x2f2f2f") : QStringLiteral("0x242424")));
    painter.setPen(QPen(NSColorFromHex(QStringLiteral("0x5a5a5a")), 1, Qt::DashLine));
    // Half a unit in puts the 1 wide line on pixel centres: a 100 wide tile at 0 gets its edges at
    // 0.5 and 98.5.
    painter.drawRect(frame.adjusted(0.5, 0.5, -1.5, -1.5));
    const QColor glyph = NSColorFromHex(QStringLiteral("0x9a9a9a"));
    const QRectF plus = cell_.imageRect(QSizeF(24, 24), frame, !buttonTitle_.isEmpty());
    const QPointF c = plus.center();
    painter.fillRect(QRectF(c.x() - 12, c.y() - 1.5, 24, 3), glyph);
    painter.fillRect(QRectF(c.x() - 1.5, c.y() - 12, 3, 24), glyph);
    if (!buttonTitle_.isEmpty()) {
        painter.setFont(buttonFont());
        painter.setPen(glyph);
        painter.drawText(ImageMoreCenterFromTopButtonCell::titleRect(frame), Qt::AlignCenter, buttonTitle_);
    }
    painter.restore();
}
