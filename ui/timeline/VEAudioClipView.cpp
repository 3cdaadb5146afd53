/*
 * Paints an audio clip from a scene built anew at each draw, and handles its menu commands.
 * audioClip() casts the shown clip at each call and gives null when that is not an audio-video
 * clip, so its result must be checked before it is dereferenced.
 */
#include "timeline/VEAudioClipView.h"


#include <QPainter>

#include "util/NotificationCenter.h"

using namespace mediaclip;
using namespace mediaclipview;

VEAudioClip::VEAudioClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

TimelineAVClip* VEAudioClip::audioClip() const {
    return qobject_cast<TimelineAVClip*>(resClip());
}

QImage VEAudioClip::lapIcon() const {
    return ClipTabIcon(true);
}

QColor VEAudioClip::backgroundColor() const {
    return AudioBackgroundColor(ClipSnapshotsShown(resClip()));
}

QColor VEAudioClip::normalBorderColor() const {
    return AudioBorderColor();
}

std::vector<TimelineSnapPoint> VEAudioClip::refPoints() const {
    return SnapPointsOf(*this, audioClip());
}

AudioClipScene VEAudioClip::scene(const QRectF& dirty) const {
    AudioClipScene s;
    TimelineAVClip* clip = audioClip();
    FillSharedScene(s, *this, clip, dirty, ClipSnapshotsShown(clip));
    FillAudioState(s, *this, clip);
    // The waveform and its outline are worked out only when thumbnails are shown; otherwise they
    // keep their defaults.
    if (s.thumbnails) {
        s.wave = WaveOf(*this, clip);
        s.outline = borderPathDown(1.0);
    }
    return s;
}

void VEAudioClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)liveZoom;
    PaintAudioContent(painter, scene(dirty));
}

TimelineBookmarkWrapper* VEAudioClip::tagAtPoint(QPointF boundsPoint) const {
    return MarkerAtPoint(*this, audioClip(), boundsPoint, kTabBand);
}

std::unique_ptr<QMenu> VEAudioClip::menuForEvent(QPointF boundsPoint) {
    return ClipOrMarkerMenu(tagAtPoint(boundsPoint), ClipMenuKind::Audio);
}

void VEAudioClip::menuWillOpen(QMenu* menu) {
    // The menu state is taken as the menu opens, with the playhead where it is then.
    ValidateMenu(*this, menu, ClipMenuKind::Audio, MenuStateOf(audioClip(), PlayheadTime(*this), menu));
}

void VEAudioClip::contextMenuClicked(QAction* item) {
    TimelineAVClip* clip = audioClip();
    // Marker items get the first try, and true means the item is dealt with. The null test must
    // stay in front, as the cases below use the clip.
    if (clip == nullptr || RunMarkerItem(clip, item, PlayheadTime(*this), true)) {
        return;
    }
    switch (ClipMenu::TagOf(item)) {
    case kTagAudioMute:
        // Flips the clip's own state and does not look at the item's check mark.
        clip->setMute(!clip->mute());
        return;
    case kTagAudioEditor:
        // The clip travels as the notification's object; opening the editor is left to whoever
        // observes it.
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kOpenAudioEditorNotification), clip);
        return;
    default:
        VELapClip::contextMenuClicked(item);
    }
}

