#pragma once
// The container a preview's view sits in: it keeps the view at the picture's aspect ratio, centred
// inside its bounds less the margins, paints the area around the picture in a fixed colour and
// reports clicks to the player wrapper. The views are made here over the player's GL devices
// (holdDevices) and belong to the container. The fitting rules live in PlayerViewFit.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "bridge/MediaPlayerViewHost.h"
#include "bridgeviews/PlayerViewFit.h"

class GLPreviewView;

class MediaPlayerViewContianer : public QWidget, public MediaPlayerViewHost {
public:
    explicit MediaPlayerViewContianer(QWidget* parent = nullptr);
    ~MediaPlayerViewContianer() override;

    // Places the held view(s) inside the bounds less the margins.
    void updateHoldView() override;
    virtual void updateHoldViewWithFrame(const QRectF& frame);
    // Fits `view` into `frame` at `aspect` and places it; the fitted rectangle. An aspect that is
    // zero, negative or not finite keeps the view where it is.
    QRectF updateHoldView(QWidget* view, const QRectF& frame, double aspect);
    virtual void onHoldViewFrameChanged(QWidget* view, const QRectF& frame);
    // A click at `point` (container coordinates) with `count` clicks: inside the picture a double
    // click asks for the geometry editor, outside any click reports a click off the picture.
    void handleMouseDown(const QPointF& point, int count);

    void setBackgroundColor(const QColor& color);
    void setRenderFrameBackgroundColor(const QColor& color);

    // MediaPlayerViewHost.
    void setDelegate(MediaPlayerViewContianerProtocol* delegate) override { delegate_ = delegate; }
    void setHandleMouseEvent(bool on) override { handleMouseEvent_ = on; }
    void holdDevices(EglGLDevice* main, EglGLDevice* second) override;
    void releaseDevices() override;
    void setAspectValue(double aspect) override { aspectValue_ = aspect; }
    bool isSplitContainer() const override { return false; }
    void setSecondAspectValue(double) override {}
    double devicePixelRatio() const override { return devicePixelRatioF(); }

    MediaPlayerViewContianerProtocol* delegate() const { return delegate_; }
    bool handleMouseEvent() const { return handleMouseEvent_; }
    double aspectValue() const { return aspectValue_; }
    const playerfit::Margins& margins() const { return margins_; }
    void setMargins(const playerfit::Margins& margins) { margins_ = margins; }
    QWidget* holdView() const { return holdView_; }
    void setHoldView(QWidget* view) { holdView_ = view; }
    const QColor& bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color) { bgColor_ = color; }
    const QColor& renderFrameColor() const { return renderFrameColor_; }
    void setRenderFrameColor(const QColor& color) { renderFrameColor_ = color; }
    const QRectF& renderFrame() const { return renderFrame_; }
    void setRenderFrame(const QRectF& frame) { renderFrame_ = frame; }

protected:
    // Fills `rect` with the background, and its part under the picture with the picture colour.
    virtual void drawRectHandle(QPainter& painter, const QRect& rect);
    // The second view of a split container (null here).
    virtual void setSecondView(QWidget* /*view*/) {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Double clicks on the held view (a native window of its own) are seen here as well.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MediaPlayerViewContianerProtocol* delegate_ = nullptr;  // not owned: the player wrapper
    bool handleMouseEvent_ = false;
    double aspectValue_ = 16.0 / 9.0;
    QWidget* holdView_ = nullptr;  // a child of this container
    QColor bgColor_;
    QColor renderFrameColor_ = Qt::black;
    playerfit::Margins margins_;
    QRectF renderFrame_;
    QPointer<GLPreviewView> mainView_;    // made by holdDevices
    QPointer<GLPreviewView> secondView_;  // made by holdDevices (split container)
};
