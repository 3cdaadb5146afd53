#pragma once
// An image button with one image for the on state and one for the off state. The two images are
// taken once, by getImages(), from the image and the alternate image the button was given.

#include "controls/MouseOverButton.h"

class MouseOverSimpleSwitchButton : public MouseOverButton {
    Q_OBJECT
public:
    explicit MouseOverSimpleSwitchButton(QWidget* parent = nullptr);

    // Off image = the current image, on image = the alternate image, which is then cleared.
    void getImages();
    int state() const { return state_; }
    // Shows the on image for state 1 and the off image otherwise (the normal image follows).
    void setState(int state);
    QPixmap stateOnImage() const { return stateOnImage_; }
    void setStateOnImage(const QPixmap& image) { stateOnImage_ = image; }
    QPixmap stateOffImage() const { return stateOffImage_; }
    void setStateOffImage(const QPixmap& image) { stateOffImage_ = image; }

private:
    int state_ = 0;
    QPixmap stateOnImage_;
    QPixmap stateOffImage_;
};
