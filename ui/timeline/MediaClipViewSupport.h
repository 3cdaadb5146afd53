#pragma once
// What the three media clip views (video, overlay, audio) share between their clip data, their
// row cell's ruler and the plain drawing and menu code: the ruler's conversions, the visible part
// of the view, the markers, the waveform and pictures as paintable values, and the clip menus
// built, validated and dispatched by tag. GUI thread only.
//
// These views compile with the clip view base and the media clip data; until both are in the tree
// the file is empty.

#include <QMenu>
#include <QRectF>

#include <memory>
#include <vector>

#include "timeline/MediaClipGeometry.h"
#include "timeline/MediaClipPainter.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/VEResClipView.h"
#include "timeline/ClipViewKinds.h"

namespace mediaclipview {

// The post that asks the main editor view to open the audio editor for a clip (object: the clip).
constexpr const char* kOpenAudioEditorNotification = "_TimelineClipResizeDidChange";

// Milliseconds to points with the row cell's ruler; without one, by the clip's duration over the
// view's width.
mediaclip::PixelsFromMsec PixelsOf(const LTimelineClipView& view);
double MsecFromPixels(const LTimelineClipView& view, double points);
// The row cell's play-head time (ms); 0 outside a row cell.
double PlayheadTime(const LTimelineClipView& view);
// The part of the view in the row cell's viewport, in bounds coordinates; the bounds outside one.
QRectF VisibleBounds(const LTimelineClipView& view);

// The clip's markers in order, with their times from the clip's start (ms).
const std::vector<std::shared_ptr<TimelineBookmarkWrapper>>& MarkersOf(const TimelineAVClip* clip);
std::vector<double> MarkerTimes(const TimelineAVClip* clip);
// x of the markers a clip draws (not the ones at its very ends).
std::vector<double> DrawnMarkerPx(const LTimelineClipView& view, const TimelineAVClip* clip);
// The marker under a point of the bounds (y down); `reserveTop` points at the top never hit.
TimelineBookmarkWrapper* MarkerAtPoint(const LTimelineClipView& view, const TimelineAVClip* clip, QPointF boundsPoint,
                                       double reserveTop);
// The clip's snap points: its ends and its markers.
std::vector<TimelineSnapPoint> SnapPointsOf(const LTimelineClipView& view, const TimelineAVClip* clip);

// A delivered waveform as the painters take it.
std::optional<ClipWave> WaveOf(const LTimelineClipView& view, const TimelineAVClip* clip);
// The strip's pictures overlapping the visible part, placed at their times.
std::vector<ClipPicture> VisiblePictures(const LTimelineClipView& view, const TimelineVideoClip* clip);
// The clip data's name as the views show it (its last path component).
QString DisplayName(const TimelineClipData* clip);
// The clip's track is muted.
bool TrackMuted(const TimelineClipData* clip);

// A menu of entries, each item carrying `object` (a marker, or null).
std::unique_ptr<QMenu> BuildMenu(const std::vector<mediaclip::MenuEntry>& entries, QObject* object);
// The marker menu when a marker was hit, else the clip menu of the kind.
std::unique_ptr<QMenu> ClipOrMarkerMenu(TimelineBookmarkWrapper* marker, mediaclip::ClipMenuKind kind);
// The clip's answers for the open menu at the play-head time.
mediaclip::ClipMenuState MenuStateOf(TimelineAVClip* clip, double t, QMenu* menu);
// Enables, disables and checks the menu's items; the clip view's own validation does the rest.
void ValidateMenu(LTimelineClipView& view, QMenu* menu, mediaclip::ClipMenuKind kind, const mediaclip::ClipMenuState& state);
// Runs the split and marker items (1007, 1008, 1010 to 1014); false for any other tag.
bool RunMarkerItem(TimelineAVClip* clip, QAction* item, double t, bool markAudioEditorType);

// What every media clip scene takes from its view and clip: the sizes, the setting, the name, the
// compact tile's picture (setting off) and the drawn markers.
template <class Scene>
void FillSharedScene(Scene& s, const LTimelineClipView& view, TimelineAVClip* clip, const QRectF& dirty, bool thumbnails) {
    s.size = view.frame().size();
    s.dirtyX = dirty.x();
    s.dirtyWidth = dirty.width();
    s.thumbnails = thumbnails;
    s.name = DisplayName(clip);
    if (!s.thumbnails && clip != nullptr) {
        s.thumb = clip->thumb();
    }
    s.markerPx = DrawnMarkerPx(view, clip);
    s.markerFlag = &DrawMarkerFlag;
}
// The audio state the video and audio scenes draw their waveforms by.
template <class Scene>
void FillAudioState(Scene& s, const LTimelineClipView& view, const TimelineAVClip* clip) {
    s.selected = view.selected();
    s.trackMuted = TrackMuted(clip);
    s.audioStatus = clip != nullptr ? static_cast<int>(clip->audioStatus()) : 3;
    s.volume = clip != nullptr ? clip->volume() : 1.0;
}

// A video clip view's strip after a live zoom: emptied when the zoom ends, so that it is requested
// again at the new scale. A view outside a row cell is not told of the end: its first drawing after
// one empties the strip.
class StripAfterLiveZoom {
public:
    // The row cell ended the live zoom.
    void zoomEnded(TimelineVideoClip* clip);
    // At each drawing of the view.
    void drawing(const LTimelineClipView& view, TimelineVideoClip* clip);

private:
    bool drawnDuringLiveZoom_ = false;
};

}  // namespace mediaclipview

