#pragma once
// A button that draws an image and a title in one of four arrangements (0 image then title along
// x, 1 image above title, 2 title then image along x, 3 title above image), with images for the
// normal, hover (also while selected), pressed and disabled looks and an optional round badge with
// a count (at most 99) at the image's corner.

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "controls/MouseOverButton.h"

struct IconButtonLayout {
    QRectF image;
    QRectF title;
};
// Button size W x H, title size T (zero without a title), image size I. Top-left origin.
IconButtonLayout LayoutIconButton(double W, double H, QSizeF T, QSizeF I, int position);
// The badge circle over the image rectangle for a badge text box of side D.
QRectF IconButtonBadgeRect(const QRectF& image, double D);

class LIconButton : public MouseOverButton {
    Q_OBJECT
public:
    LIconButton(const QRect& frame, const QString& title, double fontSize, const QPixmap& image,
                const QPixmap& highlightedImage, const QPixmap& downImage, const QPixmap& disabledImage, int position,
                QWidget* parent);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    int iconPosition() const { return iconPosition_; }
    void setIconPosition(int position) { iconPosition_ = position; }
    double iconSpace() const { return iconSpace_; }
    void setIconSpace(double space) { iconSpace_ = space; }
    QString privateTitle() const { return title_; }
    QPixmap currentIconImage() const { return current_; }
    qint64 bubbleCount() const { return bubbleCount_; }
    std::optional<QColor> bubbleBG() const { return bubbleBG_; }
    void updateBubble(qint64 count, const std::optional<QColor>& colour);
    QFont titleFont() const;
    // Where the last drawing put the image, the title and the badge.
    IconButtonLayout lastLayout() const { return last_; }
    std::optional<QRectF> lastBadge() const { return lastBadge_; }

protected:
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showImage(const QPixmap& image);

    bool selected_ = false;
    QString title_;
    QPixmap image_;
    QPixmap onImage_;
    QPixmap downImage_;
    QPixmap disableImage_;
    QPixmap current_;
    double fontSize_ = 11;
    std::optional<QColor> bubbleBG_;
    qint64 bubbleCount_ = 0;
    int iconPosition_ = 0;
    double iconSpace_ = 4;
    IconButtonLayout last_;
    std::optional<QRectF> lastBadge_;
};
