/*
 * Draws a title's text as a centred block on a plain picture the size of its package picture.
 * TitleThumbPicture derives the text box from that size, asks TitleThumbFontSize for the largest
 * letters that fit, then paints line by line. Both build their font through FontOf, so the font
 * measured is the font painted. Nothing is kept between calls.
 */
#include "timeline/TitleThumbPicture.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>

#include "util/ViewConveniences.h"

namespace {

// Below this a thumbnail's letters cannot be read: longer lines end with "…" instead.
constexpr int kMinimumPixels = 7;

QFont FontOf(const QString& family, int pixels) {
    QFont font = QApplication::font();
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

int TitleThumbFontSize(const QStringList& lines, const QString& family, double width, double height) {
    if (lines.isEmpty() || !(width > 0.0) || !(height > 0.0)) {
        return kMinimumPixels;
    }
    // A line gets at most its share of the height, so the search starts there: 2 lines in a box 63
    // high start at 31 pixels and step down. 7 itself is returned unmeasured, so text may still
    // overflow the box at that size.
    int pixels = std::max(kMinimumPixels, static_cast<int>(height / lines.size()));
    for (; pixels > kMinimumPixels; --pixels) {
        const QFontMetricsF metrics(FontOf(family, pixels));
        double widest = 0.0;
        for (const QString& line : lines) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        if (widest <= width && metrics.height() * lines.size() <= height) {
            break;
        }
    }
    return pixels;
}

QImage TitleThumbPicture(const QImage& package, const TitleThumbLook& look) {
    const QSize size = package.isNull() ? QSize(160, 90) : package.size();
    QColor background = package.isNull() ? QColor(0x30, 0x30, 0x30) : package.pixelColor(0, 0);
    // A see-through corner pixel would otherwise give a see-through thumbnail.
    background.setAlpha(255);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background);
    const QStringList lines = look.text.split(QLatin1Char('\n'));
    if (look.text.trimmed().isEmpty()) {
        return picture;
    }
    const double boxWidth = size.width() * 0.84;
    const double boxHeight = size.height() * 0.70;
    int pixels = TitleThumbFontSize(lines, look.family, boxWidth, boxHeight);
    if (look.heightShare > 0.0) {
        // std::clamp needs a lower bound no greater than the upper one, which holds because
        // TitleThumbFontSize returns 7 or more. A share of 0.1 on a 90-pixel picture gives 9.5,
        // cut to 9.
        pixels = std::clamp(static_cast<int>(look.heightShare * size.height() + 0.5), kMinimumPixels, pixels);
    }
    const QFont font = FontOf(look.family, pixels);
    const QFontMetricsF metrics(font);
    const double left = (size.width() - boxWidth) / 2.0;
    double y = (size.height() - metrics.height() * lines.size()) / 2.0;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(look.colour.isValid() ? look.colour : QColor(Qt::white));
    for (const QString& whole : lines) {
        const QString line = ElidedToRoom(whole, metrics, boxWidth);
        const double w = metrics.horizontalAdvance(line);
        double x = left + (boxWidth - w) / 2.0;
        if (look.align == 0 || look.align == 3) {
            x = left;
        } else if (look.align == 1) {
            x = left + boxWidth - w;
        }
        // drawText takes the baseline while y is the line's top, hence the added ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.height();
    }
    return picture;
}
