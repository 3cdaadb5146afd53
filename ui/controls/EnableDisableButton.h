#pragma once
// A plain image button (no pointer tracking) with one image pair for the enabled state and one for
// the disabled state; the on image shows while pressed. With only one disabled image set,
// enabling and disabling change no image.

#include <QAbstractButton>

#include "controls/EnableDisableImages.h"

class EnableDisableButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EnableDisableButton(QWidget* parent = nullptr);

    QPixmap image() const { return images_.image; }
    void setImage(const QPixmap& image);
    QPixmap alternateImage() const { return images_.alternate; }
    void setAlternateImage(const QPixmap& image);
    // The enabled pair = the image and alternate image the button was given.
    void awakeFromNib() { images_.awakeFromNib(); }
    EnableDisableImages& images() { return images_; }
    QPixmap currentImage() const { return images_.current(isDown()); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EnableDisableImages images_;
};
