/*
 * Measures and paints the two kinds of header in the library grid. A group header is kept as
 * coloured text runs, which setupHeaderViewWithGroup() builds, title() joins and paint() draws one
 * after another. The folder header derives its back button from the width of the localised title,
 * and backButtonRect() serves both the painting and the grid's hit test, so the two agree. Set the
 * title, count and collapsed state before painting, since the paint methods only read them.
 */
#include "library/ResourceHeaderView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "bridge/LibraryNode.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

QColor ResourceHeaderViewHex(const char* text) { return NSColorFromHex(QString::fromLatin1(text)); }

QFont BackFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

}  // namespace

void ResourceHeaderView::setupHeaderViewWithGroup(const std::shared_ptr<ILibraryGroup>& group) {
    // Cleared before the null check, so a null group leaves an empty title instead of the previous
    // group's.
    runs_.clear();
    if (!group) {
        return;
    }
    // The spaces belong to the name's run, so no gap has to be added between runs: the joined
    // title reads " Video (3)".
    const QString name = QStringLiteral(" %1 ").arg(LocalizedString(group->name()));
    // The pattern is localised first and the number put in afterwards, so a translation can change
    // the brackets or move the number as long as it keeps %ld.
    const QString count = LocalizedString(QStringLiteral("(%ld)")).replace(QStringLiteral("%ld"),
                                                                           QString::number(group->contents().size()));
    runs_.push_back({name, ResourceHeaderViewHex("0xCCCCCC")});
    runs_.push_back({count, ResourceHeaderViewHex("0x666666")});
}

QString ResourceHeaderView::title() const {
    QString text;
    for (const TitleRun& run : runs_) {
        text += run.text;
    }
    return text;
}

// The three image names depend on the collapsed state alone; paint() draws a triangle of its own
// and does not use them.
QString ResourceHeaderView::normalImage() const {
    return collapsed_ ? QStringLiteral("VEResourceGroupFoldNor") : QStringLiteral("VEResourceGroupExpandNor");
}

QString ResourceHeaderView::mouseoverImage() const {
    return collapsed_ ? QStringLiteral("VEResourceGroupFoldOn") : QStringLiteral("VEResourceGroupExpandOn");
}

QString ResourceHeaderView::alternateImage() const {
    return collapsed_ ? QStringLiteral("VEResourceGroupFoldDown") : QStringLiteral("VEResourceGroupExpandDown");
}

QFont ResourceHeaderView::titleFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

QRectF ResourceHeaderView::collapseButtonRect(const QRectF& frame) { return frame; }

QRectF ResourceHeaderView::collapseIconRect(const QRectF& frame) {
    return QRectF(frame.right() - 34, frame.top() + 8, 20, 20);
}

void ResourceHeaderView::paint(QPainter& painter, const QRectF& frame) const {
    painter.save();
    painter.fillRect(frame, ResourceHeaderViewHex("0x1e1e1e"));
    painter.setFont(titleFont());
    const QFontMetricsF metrics(titleFont());
    double x = frame.left() + 12;
    for (const TitleRun& run : runs_) {
        painter.setPen(run.colour);
        // The extra 1 widens only the box, so rounding does not clip the last glyph; x moves on by
        // the bare text width and the runs join without a gap.
        painter.drawText(QRectF(x, frame.top(), metrics.horizontalAdvance(run.text) + 1, frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, run.text);
        x += metrics.horizontalAdvance(run.text);
    }
    // The collapse button's image: a triangle down when expanded, right when folded.
    const QPointF c = collapseIconRect(frame).center();
    QPainterPath triangle;
    if (collapsed_) {
        triangle.moveTo(c + QPointF(-3, -5));
        triangle.lineTo(c + QPointF(4, 0));
        triangle.lineTo(c + QPointF(-3, 5));
    } else {
        triangle.moveTo(c + QPointF(-5, -3));
        triangle.lineTo(c + QPointF(5, -3));
        triangle.lineTo(c + QPointF(0, 4));
    }
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, ResourceHeaderViewHex("0xa0a0a0"));
    painter.restore();
}

ResourceFolderHeaderView::ResourceFolderHeaderView() : backTitle_(LocalizedString(QStringLiteral("Back"))) {}

QSizeF ResourceFolderHeaderView::backButtonSize() const {
    // Sized to fit: the arrow (14) and the title, then 12 points more.
    const double fitted = 14 + QFontMetricsF(BackFont()).horizontalAdvance(backTitle_);
    // A title 27.3 wide gives 41.3, rounded up to 42, and so a button 54 wide.
    return QSizeF(std::ceil(fitted) + 12, kBackButtonHeight);
}

QRectF ResourceFolderHeaderView::backButtonRect(const QRectF& frame) const {
    const QSizeF size = backButtonSize();
    // Centred vertically: in a header 40 high the button starts (40 - 24) / 2 = 8 below the top.
    return QRectF(QPointF(frame.left() + 10, frame.top() + (frame.height() - size.height()) / 2), size);
}

void ResourceFolderHeaderView::paint(QPainter& painter, const QRectF& frame) const {
    painter.save();
    painter.fillRect(frame, ResourceHeaderViewHex("0x1e1e1e"));
    const QRectF back = backButtonRect(frame);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-point inset keeps the 1-wide outline inside the button's rectangle.
    box.addRoundedRect(back.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(QPen(ResourceHeaderViewHex("0x4a4a4a"), 1));
    painter.drawPath(box);
    QPainterPath arrow;
    const QPointF tip(back.left() + 8, back.center().y());
    arrow.moveTo(tip + QPointF(5, -5));
    arrow.lineTo(tip);
    arrow.lineTo(tip + QPointF(5, 5));
    painter.setPen(QPen(ResourceHeaderViewHex("0xd0d0d0"), 2));
    painter.drawPath(arrow);
    painter.setFont(BackFont());
    // The arrow takes up 8 to 13 points from the button's left edge, so the title starts at 18.
    painter.drawText(back.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, backTitle_);
    QFont font = BackFont();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(back.right() + 10, frame.top(), frame.width() / 2, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, folderName_);
    painter.setPen(ResourceHeaderViewHex("0x8a8a8a"));
    // Right-aligned in a box that ends 24 before the header's edge, so the count grows to the
    // left.
    painter.drawText(QRectF(frame.left(), frame.top(), frame.width() - 24, frame.height()),
                     Qt::AlignRight | Qt::AlignVCenter, count_);
    painter.restore();
}
