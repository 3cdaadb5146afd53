/*
 * Swaps the button's normal image with the state. At construction both images are still null, so
 * getImages() has to run again once they are set.
 */
#include "controls/MouseOverSimpleSwitchButton.h"

MouseOverSimpleSwitchButton::MouseOverSimpleSwitchButton(QWidget* parent) : MouseOverButton(parent) {
    getImages();
}

void MouseOverSimpleSwitchButton::getImages() {
    stateOffImage_ = normalImage();
    stateOnImage_ = alternateImage();
    setAlternateImage(QPixmap());
}

void MouseOverSimpleSwitchButton::setState(int state) {
    state_ = state;
    setImage(state_ == 1 ? stateOnImage_ : stateOffImage_);
}
