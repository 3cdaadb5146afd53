#pragma once
// The cell of an image button whose image is moved down by an offset from where the button would
// put it, so the image sits nearer the middle when a title is shown below it. Setting the offset
// asks the owner to redraw.

#include <QRectF>
#include <functional>

#include "controls/ButtonCell.h"

class ImageMoreCenterFromTopButtonCell : public ButtonCell {
public:
    // Stores the offset and asks the owner to redraw.
    void setTopOffset(double offset);
    double topOffset() const { return topOffset_; }
    void setNeedsDisplay(std::function<void()> redraw) { redraw_ = std::move(redraw); }

    // The plain button's image place, moved down by `topOffset`.
    QRectF imageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) const override;
    // The title's band: the lower third of the frame.
    static QRectF titleRect(const QRectF& frame);

private:
    double topOffset_ = 0;
    std::function<void()> redraw_;
};
