#pragma once
// The editor view's playback: one preview player plays the whole timeline, one clip of it or one
// library item. This class starts, restarts, pauses and seeks that player, switches it between
// the timeline and the selection, and turns the player's reports (time, state, streams, full
// screen) into the play buttons, the time labels, the seek bar and the play indication of a clip
// on the timeline. Also the preview's volume and its snapshot to a PNG file. Owned by the editor
// view; GUI thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "bridge/MediaPlayerWrapper.h"
#include "shell/EditorPlayHead.h"

class VE2ViewController;

// What the player shows besides the timeline: a timeline clip (clip mode) or a library item
// (resource mode), held weakly.
class EditorMediaObject : public PlayerMediaObject {
public:
    explicit EditorMediaObject(QObject* object) : object_(object) {}
    Resource* c_resource() const override;
    GraphicItem* c_pointer() const override;
    QObject* object() const { return object_.data(); }

private:
    QPointer<QObject> object_;
};

class EditorPlayback {
public:
    // The delay before a play that follows a switch back to the timeline.
    static constexpr int kSwitchPlayDelayMs = 250;
    // Within this distance of the end (ms) the play button restarts from the play start.
    static constexpr double kEndTolerance = 50.0;
    // A play time at or below this means "do not seek".
    static constexpr double kNoSeek = -0.001;

    explicit EditorPlayback(VE2ViewController& view, EditorServices services = EditorServices::standard());
    ~EditorPlayback();
    EditorPlayback(const EditorPlayback&) = delete;
    EditorPlayback& operator=(const EditorPlayback&) = delete;
    void setServices(EditorServices services) { services_ = std::move(services); }

    // ---- commands ----
    void startPlayTimelineHelper(double t, bool isTimelinePlayer);
    void startPlayTimeline();
    void startPlaySelection();
    void restartPlayback();
    void pausePlayback();
    void stopResetPlaybackAction();
    void stopRefreshPlaybackAction();
    void resetPlaybackState2Beginning();
    void seekToMarkLocation();
    void seekToTime(double t);
    bool isTimelinePlayer() const;
    bool isClipPlayer() const;
    // The volume slider (0 to 100): the player's volume; the project becomes modified.
    void playerVolumeChanged(double volume);
    // Pauses and writes the preview's picture as "<date time>.png" into the snapshot folder (made
    // when missing; a taken name gets " 2", " 3", ...). A failed write shows an alert with the
    // reason and reveals nothing. The written file, or empty.
    QString playerSnapshotClicked();
    // Where the snapshot is written; the folder configured as "ProjectSnapshotPath" unless set.
    std::function<QString()> snapshotFolder;
    // The time the snapshot is named after (the local time unless set).
    std::function<QDateTime()> clock;
    void showRefLines();

    // ---- the player's reports ----
    void onTimeChanged3(MediaPlayerWrapper* player, double current, double total);
    void onTimeChangedHelper(double current, double total);
    void onStateChanged(MediaPlayerWrapper* player, int state);
    void onExportAvalibleChanged(MediaPlayerWrapper* player);
    void onAspectChanged();
    void onFullScreenExited();
    bool fsStartState() const;
    void fsPlayStateChange();
    void fsProgressChange(double time, bool more);
    void fsPlayItemChange(int item);

    // ---- the play indication of a clip (only in clip mode) ----
    void callPlayCellStart();
    void callPlayCellUpdate(double fraction);
    void callPlayCellEnd();
    void callPlayCellEndFor(QObject* object);

    // The snapshot file name for `stamp` in `folder` that is not taken yet.
    static QString FreeSnapshotPath(const QString& folder, const QString& stamp);

private:
    MediaPlayerWrapper* player() const;
    bool isPlaying() const;
    // play, then macState 1 on success, else 2.
    void playAndTrack();
    void schedule(int ms, std::function<void()> task);

    VE2ViewController& view_;
    EditorServices services_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
