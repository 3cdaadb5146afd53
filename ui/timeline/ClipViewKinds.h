#pragma once
// The concrete clip views of the main video, overlay and effect tracks, the tabbed base of the
// overlay, effect, text and audio clip views, and the preview of a drag from the media library.
//
// | view                | base          | clip data                        |
// | VEImageClip         | VEMainTrackKind | TimelineImageClip, main track   |
// | VEOpenerClip        | VEMainTrackKind | TimelineOpenerClip, main track  |
// | VEFreezeVideoClip   | VEMainTrackKind | TimelineFreezeFrameClip         |
// | VEPreviewClip       | VEResClipView | the TimelineTempClip of a drag    |
// | VEImageOverlayClip  | VELapClip     | TimelineImageClip, overlay track  |
// | VEOpenerOverlayClip | VELapClip     | TimelineOpenerClip, overlay track |
// | VEFreezeOverlayClip | VELapClip     | TimelineFreezeFrameClip, overlay  |
// | VEVEffectClip       | VELapClip     | TimelineVideoEffectClip           |
//
// GUI thread only.

#include <QImage>
#include <QPointer>

#include <functional>

#include "timeline/VEResClipView.h"

class AppConfWrapper;
class LTimelineRulerView;
class TimelineBookmarkWrapper;
class TimelineTempClip;

// Whether clips show their pictures ("VideoTrackSnapShot" of the application settings, read from
// the clip's timeline); true when there is no timeline to ask.
bool ClipSnapshotsShown(const TimelineClipData* clip);
// The settings read for clips whose timeline has no application (a timeline made on its own);
// not owned, null: none.
void SetDetachedClipSettings(AppConfWrapper* settings);

// The markers of a clip as the views draw them: time from the clip's start (ms) and the object
// the marker menu carries. Media clips have markers; other clips none.
struct ClipMarker {
    double time = 0.0;
    QObject* object = nullptr;
};

// The marker and split operations of media clips as the picture kinds use them. By default they
// go to the media clip data (when it offers them); another access can be installed (tests). Without
// one a clip has no markers and refuses every marker and split command.
class ClipMarkerAccess {
public:
    virtual ~ClipMarkerAccess() = default;
    // The clip's markers, in order.
    virtual std::vector<ClipMarker> markers(const TimelineClipData* clip) const = 0;
    virtual bool canSplitAtPos(const TimelineClipData* clip, double timeMs) const = 0;
    virtual void splitAtPos(TimelineClipData* clip, double timeMs) = 0;
    // inTimeline: the marker goes to the timeline, else to the clip.
    virtual bool canAddTagAtTime(const TimelineClipData* clip, double timeMs, bool inTimeline) const = 0;
    virtual void addTagAtTime(TimelineClipData* clip, double timeMs, bool inTimeline) = 0;
    virtual bool canSplitFromTag(const TimelineClipData* clip, QObject* marker) const = 0;
    virtual void splitFromTag(TimelineClipData* clip, QObject* marker) = 0;
    // Turns a clip marker into a timeline marker.
    virtual void transformToTimeline(TimelineClipData* clip, QObject* marker) = 0;
    // Removes one marker, or every marker of the clip when `marker` is null.
    virtual void deleteTag(TimelineClipData* clip, QObject* marker) = 0;
};
// Not owned; null: the default again.
void SetClipMarkerAccess(ClipMarkerAccess* access);
ClipMarkerAccess* GetClipMarkerAccess();
// The clip data's markers, in order (none without an access).
std::vector<ClipMarker> ClipMarkersOf(const TimelineClipData* clip);

// The timeline's small clip icons by name ("clip_effect_icon", "clip_video_icon",
// "clip_text_icon", "clip_audio_icon": 13 x 8; "VETransitionLeftIcon", "VETransitionRightIcon":
// 12 x 12), drawn once per process. A null image for other names.
QImage TimelineClipIconNamed(const QString& name);

// A clip view with a tab above its body: the top 10 points hold a 15-point tab (17 for hits) at
// lapOffset with the kind's icon; the rest of the top strip is neither drawn nor hit.
class VELapClip : public VEResClipView {
    Q_OBJECT
public:
    explicit VELapClip(TimelineClipData* clip, QWidget* parent = nullptr);

    // The tab's icon (13 x 8); none in the base.
    virtual QImage lapIcon() const { return {}; }
    void updateLapOffset(double offset);
    double currentOffset() const { return lapOffset_; }

    // The clip data's frame is the body (the height less the tab strip).
    void setDisplayFrame(const QRectF& frame) override;
    QRectF contentFrame() const override;
    QColor backgroundColor() const override;
    void drawBorder(QPainter& painter, const QRectF& dirty) override;
    void resetCursorRects() override;
    int clickPointCanResize(QPointF cellPoint) const override;
    bool mouseInRect(QPointF cellPoint, const QRectF& frame) const override;
    QPainterPath borderPath(double inset) const override;
    void drawResizer(QPainter& painter, const QRectF& dirty) override;

private:
    double lapOffset_ = 0.0;
};

// The shared drawing and menu of the picture kinds: markers under the click, flags, the fitted
// thumbnail.
namespace clipkinds {
// The box a thumbnail is drawn in and the thumbnail fitted into it (bounds, y down); returns the
// right edge of what was drawn.
double DrawThumbBox(QPainter& painter, const QRectF& boxUp, double flipHeight, const QImage& thumb, double opacity, bool fillBlack);
// A text at (x, yUp) of the baseline box (y-up; the text's bottom-left), white, ending with "…"
// where it would pass `right` (the x where its room ends, inside the clip's border).
void DrawLabel(QPainter& painter, const QString& text, const QFont& font, double x, double yUp, double flipHeight,
               double right);
// Where a clip's label room ends: inside its border, 4 points from its right edge.
double LabelRight(const LTimelineClipView& view);
}  // namespace clipkinds

// The kinds of the main video track drawn by the base: nothing under 3 points, only the dashed
// outline while dragged.
class VEMainTrackKind : public VEResClipView {
    Q_OBJECT
public:
    using VEResClipView::VEResClipView;
    void drawRect(QPainter& painter, const QRectF& dirty) override;
};

// The frozen frame's menu on either track (play, move forward and back, clipboard); Base is the
// track's clip view base.
template <class Base>
class FrozenFrameMenu : public Base {
public:
    using Base::Base;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;
};

// A picture on the main video track.
class VEImageClip : public VEMainTrackKind {
    Q_OBJECT
public:
    explicit VEImageClip(TimelineClipData* clip, QWidget* parent = nullptr);

    QColor backgroundColor() const override;
    QColor normalBorderColor() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    virtual void drawMarkers(QPainter& painter, const QRectF& dirty, bool liveZoom);
    // The marker whose flag rectangle holds a point of the bounds (y down); none: invalid.
    std::optional<ClipMarker> tagAtPoint(QPointF boundsPoint) const;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;
    // The flag height of markers (the body height).
    virtual double markerHeight(double dirtyHeight) const { return dirtyHeight; }
};

// A title opener on the main video track: trimmed by its edges as a clip is.
class VEOpenerClip : public VEMainTrackKind {
    Q_OBJECT
public:
    explicit VEOpenerClip(TimelineClipData* clip, QWidget* parent = nullptr);
    QColor normalBorderColor() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;
};

// A frozen frame on the main video track: background and border only.
class VEFreezeVideoClip : public FrozenFrameMenu<VEMainTrackKind> {
    Q_OBJECT
public:
    explicit VEFreezeVideoClip(TimelineClipData* clip, QWidget* parent = nullptr);
    QColor normalBorderColor() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
};

// The preview of a drag from the media library: an outline of the dragged items, never longer
// than two visible widths of the table.
class VEPreviewClip : public VEResClipView {
    Q_OBJECT
public:
    // A new preview showing `tempClip` for a table `visibleWidth` points wide, owned by the row
    // cell it is placed in. Each row gets a view of its own: when the dragged items move to another
    // row, the row they leave deletes its preview while the new row shows another.
    static VEPreviewClip* slicePreview(TimelineTempClip* tempClip, double visibleWidth);

    void setupSliceCellView() override {}
    TimelineTempClip* tempClip() const;
    double visibleWidth() const { return visibleWidth_; }
    TimelineClipData* representedMedia() const override;
    double startTime() const override;
    double endTime() const override;
    double duration() const override;
    void drawRect(QPainter& painter, const QRectF& dirty) override;
    // The preview draws its outline at any width.
    bool drawsNarrowMarkOnly() const override { return false; }
    // The most a preview spans (ms): two visible widths of the ruler.
    double maxLength() const;
    // The ruler used when the preview is outside a row cell (tests, a detached preview).
    void setRulerView(LTimelineRulerView* ruler);

private:
    explicit VEPreviewClip(QWidget* parent = nullptr);
    LTimelineRulerView* ruler() const;

    QPointer<TimelineTempClip> tempClip_;
    double visibleWidth_ = 0.0;
    QPointer<LTimelineRulerView> ruler_;
};

// A picture on an overlay track.
class VEImageOverlayClip : public VELapClip {
    Q_OBJECT
public:
    explicit VEImageOverlayClip(TimelineClipData* clip, QWidget* parent = nullptr);
    QImage lapIcon() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    void drawMarkers(QPainter& painter, const QRectF& dirty, bool liveZoom);
    std::optional<ClipMarker> tagAtPoint(QPointF boundsPoint) const;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;
};

// A title opener on an overlay track (or one a project holds on a text track): trimmed by its
// edges as a text clip is.
class VEOpenerOverlayClip : public VELapClip {
    Q_OBJECT
public:
    explicit VEOpenerOverlayClip(TimelineClipData* clip, QWidget* parent = nullptr);
    QImage lapIcon() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
};

// A frozen frame on an overlay track.
class VEFreezeOverlayClip : public FrozenFrameMenu<VELapClip> {
    Q_OBJECT
public:
    explicit VEFreezeOverlayClip(TimelineClipData* clip, QWidget* parent = nullptr);
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
};

// A video effect on the effect track.
class VEVEffectClip : public VELapClip {
    Q_OBJECT
public:
    explicit VEVEffectClip(TimelineClipData* clip, QWidget* parent = nullptr);
    QImage lapIcon() const override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
};

// The menus of the kinds, as tag lists (0: separator).
namespace clipkinds {
std::vector<int> MarkerMenuTags();
std::vector<int> ImageClipMenuTags();
std::vector<int> ImageOverlayMenuTags();
std::vector<int> EffectMenuTags();  // also the opener overlay clip's
std::vector<int> FreezeMenuTags();
std::vector<int> OpenerMenuTags();
std::vector<int> TextMenuTags();
}  // namespace clipkinds
