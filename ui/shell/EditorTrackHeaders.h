#pragma once
// What the track headers beside the timeline table show and do: each header's controls copied
// from its track, which of its actions are connected, and the actions themselves (insert a track,
// remove one after a confirmation, lock, hide or mute one, change its opacity or volume). The
// header column's own widgets apply these values; this class works on rows and tracks only.
// Owned by the editor view; GUI thread only.

#include <QString>
#include <QVariantMap>

#include <functional>

class TimelineTrackWrapper;
class TimelineWrapper;
class QWidget;

// The controls of one header as its track sets them.
struct TrackHeaderState {
    QString title;
    QString transparencyTitle;  // the opacity or volume text
    int stepperValue = 0;
    bool locked = false;
    bool deleteEnabled = true;
    bool hasMuteOrLink = false;  // only the main video track's header
    bool muteOrLink = false;
    bool visibleState = false;  // mute for an audio header, else visibility
    bool transparencyHidden = false;
};

// Which actions a header's buttons reach and how its column treats it.
struct TrackHeaderWiring {
    bool transparency = false;  // the opacity or volume control
    bool drag = false;
    bool deleteAction = false;
    bool deleteHidden = false;
    bool dragEnabled = false;  // headers of this type may be dragged among themselves
};

class EditorTrackHeaders {
public:
    // The header's opacity or volume text for a percentage.
    static QString TransparencyFormat(int headerType);
    static TrackHeaderState StateOf(const TimelineTrackWrapper& track, int headerType);
    // `sameTypeCount`: headers of this type in the column, the new one included.
    static TrackHeaderWiring WiringOf(int headerType, int sameTypeCount);
    // The header column's height below the ruler.
    static double ColumnHeight(double scrollViewHeight, double rulerHeight, double columnY) {
        return scrollViewHeight - rulerHeight - columnY;
    }
    // A header made in a full rebuild is as tall as its track's row: the table's rows abut (no
    // spacing between them), so a taller header would push every header below it off its row.
    static double RebuildHeaderHeight(double trackHeight) { return trackHeight; }
    // The kind of track the insert button of a header adds: an overlay track from the main video
    // track's header, else one of the header's own kind.
    static int InsertedTrackKind(int headerType);

    explicit EditorTrackHeaders(std::function<TimelineWrapper*()> timeline);

    // The track of a header's row, or null (a header whose row has no track does nothing).
    TimelineTrackWrapper* trackAt(int row) const;
    void insertNewTrack(int headerType);
    // Asks "Are you sure that you want to remove the track?"; OK removes the row's track. True
    // when it was removed.
    bool removeTrack(int row, QWidget* alertParent);
    void lockTrack(int row);
    void muteOrLinkTrack(int row);
    void hiddenTrack(int row, int headerType);
    // `info`: "current", "confirm" and, during a slider gesture, "begin" (percentages 0 to 100).
    void transparencyTrack(int row, const QVariantMap& info);

    // The table announces its selected clips again, so the property pane follows a locked or
    // hidden track.
    std::function<void()> reannounceSelection;
    // The header column reloads its headers.
    std::function<void()> reloadHeaders;

private:
    std::function<TimelineWrapper*()> timeline_;
};
