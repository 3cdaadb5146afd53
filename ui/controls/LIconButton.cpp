/*
 * Lays out and paints a button made of one pixmap and a title, changing the pixmap as the mouse,
 * enabled and selected states change. The handlers pick current_ through showImage, which asks for
 * a repaint. paintEvent then measures title and image, takes their rectangles from
 * LayoutIconButton and keeps what it used in last_ and lastBadge_ for callers to read.
 */
#include "controls/LIconButton.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "util/NSColorFromHex.h"

namespace {

QFont IconButtonSystemFont(double pixels) {
    QFont f = QApplication::font();
    // Fractions are cut off and the result is held at 1 or more, because setPixelSize rejects
    // zero: 11.9 gives 11 and 0.5 gives 1.
    f.setPixelSize(std::max(1, static_cast<int>(pixels)));
    return f;
}

}  // namespace

IconButtonLayout LayoutIconButton(double W, double H, QSizeF T, QSizeF I, int position) {
    IconButtonLayout out;
    const double firstSpace = H / 5;
    // The free width is split into seven parts: three before the image, one between image and
    // title, three after. With W 100, a title 40 wide and an image 25 wide, u is 5, the image
    // starts at 15 and the title at 20 + 25 = 45. Content wider than the button makes u negative.
    const float u = (static_cast<float>(W) - static_cast<float>(T.width()) - static_cast<float>(I.width())) / 7.0f;
    out.image = QRectF(3 * u, firstSpace, I.width(), I.height());
    out.title = QRectF(4 * u + I.width(), (H - T.height()) / 2 - 1, T.width(), T.height());
    const double s = 3;
    switch (position) {
        case 1:
            // An image 24 high takes y 7 to 31 and the title starts at 24 + 6 + 4 = 34, whatever
            // the button's height.
            out.image = QRectF((W - I.width()) / 2, s + 4, I.width(), I.height());
            out.title = QRectF((W - T.width()) / 2, I.height() + 2 * s + 4, T.width(), T.height());
            break;
        case 2:
            // Mirrors the default: both ends keep 3u free and u remains between title and image.
            out.image = QRectF(W - 3 * u - I.width(), s, I.width(), I.height());
            out.title = QRectF(3 * u, (H - T.height()) / 2 - 1, T.width(), T.height());
            break;
        case 3:
            out.image = QRectF((W - I.width()) / 2, 2 * s + T.height(), I.width(), I.height());
            out.title = QRectF((W - T.width()) / 2, s, T.width(), T.height());
            break;
        // Position 0 and unknown values keep the rectangles set before the switch.
        default:
            break;
    }
    return out;
}

QRectF IconButtonBadgeRect(const QRectF& image, double D) {
    // The badge is centred on the image's top edge with 0.6 of its side beyond the right edge: for
    // D 20, right 50 and top 10 it starts at (42, 0).
    return QRectF(image.right() - 0.4 * D, image.y() - 0.5 * D, D, D);
}

LIconButton::LIconButton(const QRect& frame, const QString& title, double fontSize, const QPixmap& image,
                         const QPixmap& highlightedImage, const QPixmap& downImage, const QPixmap& disabledImage,
                         int position, QWidget* parent)
    : MouseOverButton(parent),
      title_(title),
      image_(image),
      onImage_(highlightedImage),
      downImage_(downImage),
      disableImage_(disabledImage),
      current_(image),
      fontSize_(fontSize),
      iconPosition_(position) {
    setGeometry(frame);
    setBordered(false);
    SetButtonFlag(this, "allowTouch", true);
    SetButtonFlag(this, "imageButton", true);
    setText(title);
    setAccessibleName(title);
}

QFont LIconButton::titleFont() const {
    return IconButtonSystemFont(fontSize_);
}

void LIconButton::showImage(const QPixmap& image) {
    current_ = image;
    update();
}

void LIconButton::setSelected(bool selected) {
    selected_ = selected;
    showImage(selected ? onImage_ : image_);
}

void LIconButton::changeEvent(QEvent* event) {
    MouseOverButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        showImage(isEnabled() ? image_ : disableImage_);
    }
}

void LIconButton::handleMouseDown() {
    showImage(downImage_);
}

void LIconButton::handleMouseUp() {
    showImage(image_);
}

void LIconButton::handleMouseEnter(QEvent* event) {
    MouseOverButton::handleMouseEnter(event);
    // Hovering leaves a selected button's image alone, so the pointer moving away cannot take the
    // selected look from it.
    if (!selected_) {
        showImage(onImage_);
    }
}

void LIconButton::handleMouseExit(QEvent* event) {
    if (!selected_) {
        showImage(image_);
    }
    MouseOverButton::handleMouseExit(event);
}

void LIconButton::updateBubble(qint64 count, const std::optional<QColor>& colour) {
    // The cap keeps the text at two digits, which is what the badge is measured for. A count of
    // zero or less draws no badge.
    bubbleCount_ = std::min<qint64>(count, 99);
    bubbleBG_ = colour;
    update();
}

void LIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = titleFont();
    const double W = width();
    const double H = height();
    iconSpace_ = H / 5;
    const QSizeF T = title_.isEmpty() ? QSizeF(0, 0)
                                      : QFontMetricsF(font).boundingRect(QRectF(0, 0, W, H), 0, title_).size();
    const QSizeF I = current_.isNull() ? QSizeF(0, 0) : current_.deviceIndependentSize();
    last_ = LayoutIconButton(W, H, T, I, iconPosition_);
    iconSpace_ = 3;
    if (!current_.isNull()) {
        p.drawPixmap(last_.image, current_, QRectF());
    }
    if (!title_.isEmpty()) {
        p.setFont(font);
        p.setPen(NSColorFromHex(selected_ ? QStringLiteral("0xffffff") : QStringLiteral("0x999999")));
        p.drawText(last_.title, 0, title_);
    }
    // Cleared on each paint so that lastBadge() is empty when no badge was drawn.
    lastBadge_.reset();
    if (bubbleCount_ > 0) {
        const QFont badgeFont = IconButtonSystemFont(11);
        const QSizeF nn = QFontMetricsF(badgeFont).size(Qt::TextSingleLine, QStringLiteral("99"));
        // The side comes from "99" and not from the real count, so 5 and 42 get circles of equal
        // size.
        const double D = std::max(nn.width(), nn.height());
        const QRectF badge = IconButtonBadgeRect(last_.image, D);
        lastBadge_ = badge;
        // The default is stored, so bubbleBG() returns it from the first painted badge until
        // updateBubble replaces it.
        if (!bubbleBG_) {
            bubbleBG_ = NSColorFromHex(QStringLiteral("0xec2d29"));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(*bubbleBG_);
        p.drawRoundedRect(badge, D / 2, D / 2);
        const QString text = QString::number(bubbleCount_);
        const QSizeF ts = QFontMetricsF(badgeFont).size(Qt::TextSingleLine, text);
        p.setFont(badgeFont);
        p.setPen(NSColorFromHex(QStringLiteral("0xFFFFFF")));
        p.drawText(QRectF(badge.x() + (D - ts.width()) / 2, badge.y() + (D - ts.height()) / 2, ts.width(), ts.height()),
                   text);
    }
}
