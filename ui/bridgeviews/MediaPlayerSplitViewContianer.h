#pragma once
// The crop editor's container: two previews side by side with an 8-point gap, the main one fitted
// into the box of the second one mirrored into the left half.

#include "bridgeviews/MediaPlayerViewContianer.h"

class MediaPlayerSplitViewContianer : public MediaPlayerViewContianer {
public:
    explicit MediaPlayerSplitViewContianer(QWidget* parent = nullptr) : MediaPlayerViewContianer(parent) {}

    void updateHoldViewWithFrame(const QRectF& frame) override;
    void onHoldViewFrameChanged(QWidget* /*view*/, const QRectF& /*frame*/) override {}
    bool isSplitContainer() const override { return true; }
    void setSecondAspectValue(double aspect) override { secondAspectValue_ = aspect; }

    double secondAspectValue() const { return secondAspectValue_; }
    QWidget* secondHoldView() const { return secondHoldView_; }
    void setSecondHoldView(QWidget* view) { secondHoldView_ = view; }
    const QRectF& secondFrame() const { return secondFrame_; }

protected:
    void drawRectHandle(QPainter& painter, const QRect& rect) override;
    void setSecondView(QWidget* view) override { secondHoldView_ = view; }

private:
    QRectF secondFrame_;
    double secondAspectValue_ = 16.0 / 9.0;
    QWidget* secondHoldView_ = nullptr;  // a child of this container
};
