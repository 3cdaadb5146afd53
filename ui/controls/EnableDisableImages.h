#pragma once
// The images of the enable/disable buttons: the shown pair (the image, and the alternate image
// shown while pressed), and the on and off images for the enabled and for the disabled state.

#include <QPixmap>

class QPainter;

struct EnableDisableImages {
    QPixmap image;
    QPixmap alternate;
    QPixmap enableOnImage;
    QPixmap enableOffImage;
    QPixmap disableOnImage;
    QPixmap disableOffImage;

    // The enabled pair = the pair shown now.
    void awakeFromNib();
    // Whether a switch of the enabled state replaces the shown pair: only with both disabled
    // images set, or, when `needAll`, with all four.
    bool swaps(bool needAll) const;
    // Shows the pair for `enabled`, when swaps(needAll).
    void choose(bool enabled, bool needAll);
    // The image drawn now: the alternate one while pressed.
    QPixmap current(bool down) const;
    // Draws current(down) centred in `bounds`.
    void draw(QPainter& painter, const QRect& bounds, bool down) const;
};
