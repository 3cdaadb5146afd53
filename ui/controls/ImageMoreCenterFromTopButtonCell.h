#pragma once
// The drawing cell of an image button whose image is moved down from the top by an offset, so the
// image sits nearer the middle when a title is shown below it. The owner's button draws through it.

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QFont;

class ImageMoreCenterFromTopButtonCell {
public:
    // Stores the offset and asks the owner to redraw.
    void setTopOffset(double offset);
    double topOffset() const { return topOffset_; }
    void setNeedsDisplay(std::function<void()> redraw) { redraw_ = std::move(redraw); }

    // Where an image of `imageSize` goes in `frame`: centred across, `topOffset` below the centre
    // line when a title is shown (centred when not).
    QRectF imageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) const;
    // The title's band: the lower third of the frame.
    static QRectF titleRect(const QRectF& frame);

private:
    double topOffset_ = 0;
    std::function<void()> redraw_;
};
