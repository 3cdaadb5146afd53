#pragma once
// The image pairs of the enable/disable buttons: the on image (shown pressed) and the off image
// for the enabled state, and the same pair for the disabled state.

#include <QPixmap>

struct EnableDisableImages {
    QPixmap enableOnImage;
    QPixmap enableOffImage;
    QPixmap disableOnImage;
    QPixmap disableOffImage;

    // Whether a switch to `enabled` replaces the shown pair: only with both disabled images set,
    // or, when `needAll`, with all four.
    bool swaps(bool needAll) const;
    // Picks the pair for `enabled` into `image` and `alternate`, when swaps(needAll).
    void choose(bool enabled, bool needAll, QPixmap& image, QPixmap& alternate) const;
};

// Draws `image` centred in `bounds`; nothing for a null image.
class QPainter;
void DrawCentredImage(QPainter& painter, const QRect& bounds, const QPixmap& image);
