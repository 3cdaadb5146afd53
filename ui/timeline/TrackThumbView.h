#pragma once
// The motion editor's strip of one clip: the document view of the editor's horizontally scrolling
// scroll view under its ruler. From bottom to top a 34-point waveform band (clips other than
// pictures), the clip's frames (a picture clip repeats its picture), and a 19-point title band,
// with the clip's markers over all of it; nothing is drawn past the clip's end. It receives its
// frames and waveform as the delegate of the editor's TimelineMotionScreenShot, offers the ruler
// its snap points, and zooms the ruler on Ctrl-scroll and pinch (the zoom values are shared by all
// strips of the process). GUI thread only.

#include "timeline/MediaClipViewSupport.h"


#include <QPointer>
#include <QWidget>

#include <memory>

#include "timeline/ThumbStripGeometry.h"
#include "util/TLWRange.h"

class LTimelineRulerView;

class TrackThumbView : public QWidget, public ScreenshotUpdateDelegate {
public:
    explicit TrackThumbView(QWidget* parent = nullptr);

    LTimelineRulerView* rulerView() const { return ruler_.data(); }
    void setRulerView(LTimelineRulerView* ruler);
    // Held weakly: the motion editor owns the screenshot owner.
    std::shared_ptr<TimelineMotionScreenShot> screenshot() const { return screenshot_.lock(); }
    void setScreenshot(const std::shared_ptr<TimelineMotionScreenShot>& screenshot);
    TimelineClipData* clipData() const { return clip_.data(); }
    void setClipData(TimelineClipData* clip);
    // location: the media-file time of the clip's first frame; length: the clip's length (ms).
    TLWRange validRange() const { return validRange_; }
    void setValidRange(TLWRange range);

    // Redraw the frame band or the waveform band as results arrive.
    void timelineScreenShotUpdateScreenshot(TimelineMotionScreenShot* shot, const std::vector<ClipScreenShot>& screenshots) override;
    void timelineScreenShotUpdateAudioWave(TimelineMotionScreenShot* shot, const ClipScreenShot& wave) override;

    // The ruler's snap points for its marker drag: start, end, then the clip's markers.
    std::vector<ClipSnapPoint> rulerViewAutoSnapLocations(LTimelineRulerView* ruler) const;
    // The scene a paint of `dirty` draws.
    mediaclip::ThumbStripScene scene(const QRectF& dirty) const;
    // The zoom values shared by every strip.
    static thumbstrip::StripZoom& sharedZoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    double pixelsFromMsec(double ms) const;
    QRectF visibleRect() const;

    QPointer<LTimelineRulerView> ruler_;
    std::weak_ptr<TimelineMotionScreenShot> screenshot_;
    QPointer<TimelineClipData> clip_;
    TLWRange validRange_{0.0, 0.0};
};

