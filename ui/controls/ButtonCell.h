#pragma once
// Where a button puts its image and its title. The kit's cell buttons (CellButton) draw through a
// ButtonCell; the cells below change one of the two places. Pure geometry: no widgets.

#include <QRectF>
#include <QSizeF>

class ButtonCell {
public:
    virtual ~ButtonCell() = default;

    // Where the image of `imageSize` goes in `frame`: centred across; centred down, or standing in
    // the upper third when a title is shown.
    virtual QRectF imageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) const;
    // Where a title measuring `titleSize` goes in the cell `frame` of a control of `controlSize`:
    // centred in the frame, or in its lower third below an image.
    virtual QRectF titleRectFor(const QSizeF& titleSize, const QRectF& frame, const QSizeF& controlSize,
                                bool imageShown) const;

    // The plain button's places, for cells that move them.
    static QRectF DefaultImageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown);
    static QRectF DefaultTitleRect(const QSizeF& titleSize, const QRectF& frame, bool imageShown);
};

// The title centred across the control, its bottom `bottomDistance` above the control's bottom
// edge (7 when left at 0). Both measures are the control's, not the cell frame's.
class BottomCenteredButtonCell : public ButtonCell {
public:
    double bottomDistance() const { return bottomDistance_; }
    void setBottomDistance(double distance) { bottomDistance_ = distance; }
    QRectF titleRectFor(const QSizeF& titleSize, const QRectF& frame, const QSizeF& controlSize,
                        bool imageShown) const override;

private:
    // Unset (0) becomes 7 when first drawn.
    mutable double bottomDistance_ = 0.0;
};

// The image moved right by `leftOffset` (5 when left at 0), its size kept.
class ImageMoreCenterFromLeftButtonCell : public ButtonCell {
public:
    double leftOffset() const { return leftOffset_; }
    void setLeftOffset(double offset) { leftOffset_ = offset; }
    QRectF imageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) const override;

private:
    mutable double leftOffset_ = 0.0;
};

// A fixed 10 x 10 image at x = 10, centred down (x is absolute, not added to the bounds' origin).
class OffsetImageRectButtonCell : public ButtonCell {
public:
    QRectF imageRect(const QSizeF& imageSize, const QRectF& bounds, bool titleShown) const override;
};

// A fixed 13 x 13 image at x = 20, centred down (x absolute likewise).
class LeftOffsetImageRectButtonCell : public ButtonCell {
public:
    QRectF imageRect(const QSizeF& imageSize, const QRectF& bounds, bool titleShown) const override;
};
