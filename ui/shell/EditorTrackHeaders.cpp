/*
 * Turns a track into the values its header shows, and a header's row into a change on that track.
 * The static functions work from their arguments alone, while the actions fetch the timeline
 * through the callback at the moment they run, so a missing timeline or a row past the last track
 * ends without a change. Locking and hiding then have the table announce its selection again, and
 * the main video track's switch reloads the headers; both callbacks may be unset.
 */
#include "shell/EditorTrackHeaders.h"

#include <QPushButton>

#include <algorithm>

#include "bridge/TimelineWrapper.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/Localize.h"

namespace {

// The answer runModal gives for the button added first, so in removeTrack OK has to be added
// before Cancel.
constexpr int kFirstButton = 1000;

// A missing or non-numeric value converts to 0; 130 becomes 100 and -5 becomes 0.
int Percent(const QVariant& value) {
    return std::clamp(value.toInt(), 0, 100);
}

}  // namespace

// The result is still a pattern: StateOf fills in %ld and %% by text replacement, so a translation
// has to keep both.
QString EditorTrackHeaders::TransparencyFormat(int headerType) {
    return LocalizedString(headerType == TRACK_KIND_AUDIO ? QStringLiteral("Volume: %ld%%")
                                                          : QStringLiteral("Opacity: %ld%%"));
}

TrackHeaderState EditorTrackHeaders::StateOf(const TimelineTrackWrapper& track, int headerType) {
    TrackHeaderState state;
    state.title = LocalizedString(track.name());
    const int opacity = track.opacity();
    // The number goes in first, then the doubled percent sign shrinks to one: at 75, "Opacity:
    // %ld%%" becomes "Opacity: 75%%" and then "Opacity: 75%".
    state.transparencyTitle = TransparencyFormat(headerType)
                                  .replace(QStringLiteral("%ld"), QString::number(opacity))
                                  .replace(QStringLiteral("%%"), QStringLiteral("%"));
    state.stepperValue = opacity;
    state.locked = track.locked();
    state.deleteEnabled = !state.locked;
    state.hasMuteOrLink = headerType == TRACK_KIND_VIDEO;
    state.muteOrLink = state.hasMuteOrLink && track.mute();
    // True has opposite senses here: an audio track is silent, any other is shown. hiddenTrack
    // flips the same value.
    state.visibleState = headerType == TRACK_KIND_AUDIO ? track.mute() : track.visibled();
    state.transparencyHidden = headerType == TRACK_KIND_VIDEO || headerType == TRACK_KIND_VIDEO_EFFECT;
    return state;
}

TrackHeaderWiring EditorTrackHeaders::WiringOf(int headerType, int sameTypeCount) {
    TrackHeaderWiring wiring;
    // The same two kinds have transparencyHidden set in StateOf; change both together, or a
    // visible control would do nothing.
    wiring.transparency = headerType != TRACK_KIND_VIDEO && headerType != TRACK_KIND_VIDEO_EFFECT;
    if (headerType != TRACK_KIND_VIDEO) {
        wiring.drag = true;
        wiring.deleteAction = true;
        // The last track of a kind offers no delete.
        wiring.deleteHidden = sameTypeCount < 2;
    }
    wiring.dragEnabled = sameTypeCount > 1;
    return wiring;
}

int EditorTrackHeaders::InsertedTrackKind(int headerType) {
    return headerType == TRACK_KIND_VIDEO ? TRACK_KIND_OVERLAY : headerType;
}

EditorTrackHeaders::EditorTrackHeaders(std::function<TimelineWrapper*()> timeline) : timeline_(std::move(timeline)) {}

// The pointer is borrowed from the timeline's track list, so look it up for each action instead of
// keeping it. An entry of another class also gives null, through the dynamic_cast.
TimelineTrackWrapper* EditorTrackHeaders::trackAt(int row) const {
    TimelineWrapper* timeline = timeline_ ? timeline_() : nullptr;
    if (timeline == nullptr || row < 0) {
        return nullptr;
    }
    const auto tracks = timeline->tracks();
    if (static_cast<size_t>(row) >= tracks.size()) {
        return nullptr;
    }
    return dynamic_cast<TimelineTrackWrapper*>(tracks[static_cast<size_t>(row)].get());
}

void EditorTrackHeaders::insertNewTrack(int headerType) {
    if (TimelineWrapper* timeline = timeline_ ? timeline_() : nullptr) {
        timeline->addTrack(InsertedTrackKind(headerType));
    }
}

bool EditorTrackHeaders::removeTrack(int row, QWidget* alertParent) {
    // Checked before asking, so no alert appears for a row without a track.
    if (trackAt(row) == nullptr) {
        return false;
    }
    const QString message = LocalizedString(QStringLiteral("Are you sure that you want to remove the track?"));
    CNAlert alert(alertParent);
    alert.setObjectName(QStringLiteral("RemoveTrackAlert"));
    alert.setProperty("messageText", message);
    alert.setAlertStyle(0);
    alert.setMessageText(message);
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("Cancel")));
    if (CurrentModalRunner().runModal(alert) != kFirstButton) {
        return false;
    }
    // The alert ran an event loop: the row is looked up again.
    TimelineTrackWrapper* track = trackAt(row);
    // The timeline is fetched again too, since it may have been closed or replaced while the alert
    // was open.
    TimelineWrapper* timeline = timeline_ ? timeline_() : nullptr;
    if (track == nullptr || timeline == nullptr) {
        return false;
    }
    timeline->deleteTrack(track);
    return true;
}

void EditorTrackHeaders::lockTrack(int row) {
    TimelineTrackWrapper* track = trackAt(row);
    if (track == nullptr) {
        return;
    }
    track->setLocked(!track->locked());
    if (reannounceSelection) {
        reannounceSelection();
    }
}

void EditorTrackHeaders::muteOrLinkTrack(int row) {
    TimelineTrackWrapper* track = trackAt(row);
    // The track's own type decides here, not one passed by the caller; it is the kind for which
    // StateOf sets hasMuteOrLink.
    if (track == nullptr || track->type() != TRACK_KIND_VIDEO) {
        return;
    }
    track->setMute(!track->mute());
    if (reloadHeaders) {
        reloadHeaders();
    }
}

void EditorTrackHeaders::hiddenTrack(int row, int headerType) {
    TimelineTrackWrapper* track = trackAt(row);
    if (track == nullptr) {
        return;
    }
    if (headerType == TRACK_KIND_AUDIO) {
        track->setMute(!track->mute());
        return;
    }
    track->setVisibled(!track->visibled());
    if (reannounceSelection) {
        reannounceSelection();
    }
}

void EditorTrackHeaders::transparencyTrack(int row, const QVariantMap& info) {
    TimelineTrackWrapper* track = trackAt(row);
    if (track == nullptr) {
        return;
    }
    const QVariant begin = info.value(QStringLiteral("begin"));
    // In a slider gesture the track's opacity may already have moved with earlier steps, so
    // "begin" supplies the value to count as previous: begin 80 and current 50 give setOpacity(50,
    // 80, confirm).
    const int previous = begin.isValid() ? Percent(begin) : std::clamp(track->opacity(), 0, 100);
    // "current" has to be present: without it the track would go to 0.
    const int current = Percent(info.value(QStringLiteral("current")));
    const bool confirm = info.value(QStringLiteral("confirm")).toBool();
    track->setOpacity(current, previous, confirm);
}
