/*
 * Leaves all placement to the cell: the button passes it the image and title sizes with its own
 * rectangle and paints into what comes back.
 */
#include "controls/CellButton.h"

#include <QFontMetricsF>
#include <QPainter>

CellButton::CellButton(QWidget* parent) : QAbstractButton(parent), cell_(std::make_unique<ButtonCell>()) {}

CellButton::~CellButton() = default;

void CellButton::setCell(std::unique_ptr<ButtonCell> cell) {
    // A null cell is replaced by a plain one, so cell_ is never null and the other methods use it
    // unchecked.
    cell_ = cell ? std::move(cell) : std::make_unique<ButtonCell>();
    update();
}

void CellButton::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

QRectF CellButton::imageRect() const {
    if (image_.isNull()) {
        return {};
    }
    // Measured in device-independent pixels: a 64 pixel image with ratio 2 counts as 32.
    return cell_->imageRect(image_.deviceIndependentSize(), QRectF(rect()), !text().isEmpty());
}

QRectF CellButton::titleRect() const {
    if (text().isEmpty()) {
        return {};
    }
    // The title's size: its width on one line and the font's line height.
    const QFontMetricsF metrics(font());
    const QSizeF title(metrics.horizontalAdvance(text()), metrics.height());
    return cell_->titleRectFor(title, QRectF(rect()), QSizeF(size()), !image_.isNull());
}

QSize CellButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // A title 70 wide gives 86, a short one the minimum of 60.
    return QSize(std::max(60, static_cast<int>(metrics.horizontalAdvance(text())) + 16), 32);
}

void CellButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        // The source rectangle is in the pixmap's own pixels, so the whole image is scaled.
        painter.drawPixmap(imageRect(), image_, QRectF(image_.rect()));
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    }
}
