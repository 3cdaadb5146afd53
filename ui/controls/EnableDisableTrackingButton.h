#pragma once
// The tracking form of the enable/disable image button: the same image pairs (swapped only when
// all four are set), and a grey title whose level follows the state: 178/255 normal, white while
// hovered or after a press, 0.8 while pressed, 76/255 disabled (and left alone by events then).

#include "controls/EnableDisableImages.h"
#include "controls/TrackingButton.h"

class EnableDisableTrackingButton : public TrackingButton {
    Q_OBJECT
public:
    static QColor normalTitleColor();
    static QColor disabledTitleColor();
    static QColor hoverTitleColor();
    static QColor pressedTitleColor();

    explicit EnableDisableTrackingButton(QWidget* parent = nullptr);

    // Sets the title in the normal grey.
    void setTitle(const QString& title);
    QPixmap image() const { return images_.image; }
    void setImage(const QPixmap& image);
    QPixmap alternateImage() const { return images_.alternate; }
    void setAlternateImage(const QPixmap& image);
    void awakeFromNib() { images_.awakeFromNib(); }
    EnableDisableImages& images() { return images_; }
    QPixmap currentImage() const { return images_.current(isDown()); }

protected:
    unsigned trackingOptions() const override { return kTrackAlways; }
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle(const QColor& colour);

    EnableDisableImages images_;
};
