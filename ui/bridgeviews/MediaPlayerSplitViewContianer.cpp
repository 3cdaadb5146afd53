/*
 * Lays out and paints two previews at once, replacing the base class's single fit. A layout pass
 * needs both views and two usable aspects; otherwise the previous placement stays untouched.
 */
#include "bridgeviews/MediaPlayerSplitViewContianer.h"

#include <QPainter>

void MediaPlayerSplitViewContianer::updateHoldViewWithFrame(const QRectF& frame) {
    if (secondHoldView_ == nullptr || holdView() == nullptr || !playerfit::UsableAspect(aspectValue()) ||
        !playerfit::UsableAspect(secondAspectValue_)) {
        return;
    }
    const playerfit::SplitResult split = playerfit::Split(frame, aspectValue(), secondAspectValue_);
    secondHoldView_->setGeometry(split.second.toRect());
    holdView()->setGeometry(split.main.toRect());
    // The whole box is recorded, not the fitted main picture, so bars beside that picture are
    // painted in the picture colour.
    setRenderFrame(split.mainBox);
    secondFrame_ = split.second;
    update();
}

void MediaPlayerSplitViewContianer::drawRectHandle(QPainter& painter, const QRect& rect) {
    MediaPlayerViewContianer::drawRectHandle(painter, rect);
    const QRectF under = QRectF(rect).intersected(secondFrame_);
    if (!under.isEmpty()) {
        painter.fillRect(under, renderFrameColor());
    }
}
