#pragma once
// The document view of the motion editor's strip: the clip's thumbnails (TrackThumbView) under the
// frame ruler. The ruler's client messages (marker moves and zooms) and the clicks on the
// thumbnails go to its delegate, the editor; a finished resize asks the delegate for thumbnails.

#include <QPointer>

#include "timeline/LTimelineRulerView.h"
#include "timeline/TrackThumbView.h"

class QTimer;

// What the strip tells the editor.
class CropPicDocViewDelegate {
public:
    virtual ~CropPicDocViewDelegate() = default;
    virtual void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) = 0;
    virtual void rulerViewStartScale(LTimelineRulerView* ruler) = 0;
    virtual void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) = 0;
    virtual void rulerViewEndScale(LTimelineRulerView* ruler) = 0;
    virtual void requestTrackThumbnail() = 0;
    // A left click on the thumbnails at `point` (document coordinates).
    virtual void stripClicked(QPointF point) = 0;
};

class CropPicDocView : public TrackThumbView, public LTimelineRulerClient {
public:
    explicit CropPicDocView(QWidget* parent = nullptr);

    CropPicDocViewDelegate* delegate() const { return delegate_; }
    // Not owned; the editor clears it before it goes.
    void setDelegate(CropPicDocViewDelegate* delegate) { delegate_ = delegate; }

    // LTimelineRulerClient, passed on to the delegate.
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override;
    void rulerViewStartScale(LTimelineRulerView* ruler) override;
    void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) override;
    void rulerViewEndScale(LTimelineRulerView* ruler) override;
    std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView* ruler) override;

    // A resize has settled (the last of a series of resizes, or one alone): thumbnails again.
    void viewDidEndLiveResize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CropPicDocViewDelegate* delegate_ = nullptr;
    QTimer* resizeSettle_ = nullptr;
};
