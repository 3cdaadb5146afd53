#pragma once
// The editor view's play-head: keeps the current player's position, the play-head on the timeline
// (ruler marker and pointer line, both at the editor's cursor location) and the time display under
// the preview (seek bar, time labels, full-screen controls) in step. It covers the paused and
// editing cases: seeking from the seek bar, a marker or a frame step, handing the player the
// changed timeline, and Shift, which holds the play-head marker still while playback goes on.
//
// The editor view implements EditorViewHost; the play-head and the timeline area (EditorTimelineArea)
// reach the player, the timeline controller and the widgets only through it. GUI thread only.

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <functional>
#include <memory>

class EditorTimelineArea;
class MainProgressSilder;
class MediaPlayerWrapper;
class QLabel;
class QWidget;
class TimelineWrapper;

// What the play-head needs of the preview container: the full-screen controls' range and value.
class EditorFullScreenDisplay {
public:
    virtual ~EditorFullScreenDisplay() = default;
    virtual void setFullScreenMax(double max, double min, double value, double frameRate) = 0;
};

// The editor view as the play-head and the timeline area see it. Pointers may be null (the view
// runs before a player, a project or every widget exists).
class EditorViewHost {
public:
    virtual ~EditorViewHost() = default;
    virtual MediaPlayerWrapper* currPlayer() = 0;
    // 0 before anything played, 1 playing, 2 paused; the editor is playing exactly at 1.
    virtual int macState() const = 0;
    virtual void setMacState(int state) = 0;
    virtual double playStartPos() const = 0;
    virtual void setPlayStartPos(double ms) = 0;
    // The play-head's position along the ruler ("cursorLocation"); setting it moves the ruler
    // marker and the pointer line (EditorTimelineArea::applyCursorLocation).
    virtual double cursorLocation() const = 0;
    virtual void setCursorLocation(double pos) = 0;
    virtual TimelineWrapper* timelineController() = 0;
    virtual EditorFullScreenDisplay* previewView() = 0;
    virtual MainProgressSilder* progressSlider() = 0;
    virtual QLabel* playerTimeLabel() = 0;
    virtual QLabel* playerDurLabel() = 0;
    virtual QLabel* timelineDurationLabel() = 0;
    // The project's quick frame rate (frames per second).
    virtual double quickFrameRate() const = 0;
    virtual void letWindowLoseFirstResponse() = 0;
    // Playback of the editor view: plays the timeline from `ms`; when the editor is playing,
    // pauses the current player and sets macState 2; ends the play state shown on a clip cell.
    virtual void startPlayTimelineHelper(double ms, bool isTimelinePlayer) = 0;
    virtual void pausePlayback() = 0;
    virtual void callPlayCellEnd() = 0;
    // The toolbar's timeline scale slider.
    virtual void setScaleSliderValue(double percent) = 0;
};

// The timers and menus of the editor, replaceable in tests.
struct EditorServices {
    // Runs `task` after `ms` milliseconds on the GUI thread (0: on the next pass of the event loop).
    std::function<void(int ms, std::function<void()> task)> schedule;
    // Pops `menu` up at `pos` in `widget` (or at the pointer when null) and returns the chosen
    // action, or null.
    std::function<QAction*(QMenu& menu, QWidget* widget, const QPoint& pos)> chooseFromMenu;
    // The keyboard modifiers held now.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

    // QTimer, QMenu::exec and QGuiApplication::queryKeyboardModifiers.
    static EditorServices standard();
};

class EditorPlayHead {
public:
    // The slider tag set before a frame step (the player's next time report updates the display).
    static constexpr int kFrameStepSliderTag = 110;
    // The delay of the editing frame for an added title or overlay clip, and of the Shift check.
    static constexpr int kEditingFrameDelayMs = 250;
    static constexpr int kShiftCheckDelayMs = 500;

    // Registers itself with `area` (which seeks through it).
    EditorPlayHead(EditorViewHost& host, EditorTimelineArea& area,
                   EditorServices services = EditorServices::standard());
    ~EditorPlayHead();
    EditorPlayHead(const EditorPlayHead&) = delete;
    EditorPlayHead& operator=(const EditorPlayHead&) = delete;

    // Frame steps (pause first when playing). With the timeline in the preview each press moves the
    // play-head one frame of the player's rate from where the last press put it, at once, and the
    // preview follows; a clip or library item in the preview is stepped by its player.
    void onPrevFrameOperation();
    void onNextFrameOperation();

    // The time display: labels, seek bar and full-screen controls at `t` of `total` (ms); the
    // one-argument form takes the player's total time.
    void lazySeekOperation(double t);
    void lazySeekOperation(double t, double total);

    double timelineDuration() const;
    double getMarkerLoctionInMsec() const;

    // Seeking from the seek bar; `continues` while the user still drags.
    void manualSeekToSliderTime();
    void onSliderSeekAction(MainProgressSilder* slider, bool continues);
    void seek(double t, bool continues);
    void silderSeekPlayer(double t, bool continues);

    // Seeks the timeline player to `t` (switching the preview back to the timeline first);
    // `moreEvent`: more seeks follow, the player's state is not restored yet.
    void markerSeek(double t, bool moreEvent);
    // Moves the play-head marker to `t`.
    void setMarkTime(double t);

    // Gives the player the changed timeline.
    void datasourceChangeReset();
    void datasourceChangeResetWithAdd();
    void resetTimeline();
    void forceRefreshTimeLine();

    // Shift: `modifiers` of a key event (or of the periodic check) while the editor has focus.
    void flagsChanged(Qt::KeyboardModifiers modifiers);
    void checkShiftRelease();
    // The slider time saved when Shift went down (-1: not the timeline player); shared by the process.
    static double shiftStartTime();

private:
    bool isPlaying() const;
    void frameStep(int frames);
    void stepTimelinePlayHead(MediaPlayerWrapper& player, int frames);
    void pauseIfPlaying();
    void schedule(int ms, std::function<void()> task);

    EditorViewHost& host_;
    EditorTimelineArea& area_;
    EditorServices services_;
    // Pending delayed tasks hold it weakly: they do nothing once the play-head is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Raised to cancel pending Shift checks.
    int shiftCheckGeneration_ = 0;
    // The time (ms) the last frame step went to (-1 before any) and the marker's time after it.
    double stepTarget_ = -1.0;
    double stepMarker_ = -1.0;
};
