#pragma once
// The timeline half of the editor view: sets up the ruler, the play-head pointer, the track table
// and the header column (EditorTimelineViews, each possibly absent), keeps the ruler scale, the
// visible time region and the headers in step with the scrolling table, runs the track and marker
// menus and reacts to changes of the timeline data. GUI thread only.

#include <QPointer>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

#include "util/TLWRange.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineViews.h"

class TimelineBookmarkMirror;

class EditorTimelineArea : public EditorRulerTagDelegate, public EditorTimelinePointerDelegate {
public:
    // Ruler sizes: the markers' band above the rule.
    static constexpr double kReservedThicknessForMarkers = 33.0;
    static constexpr double kRuleThickness = 16.0;
    // The visible region reaches this far beyond the visible width.
    static constexpr double kVisibleRegionFactor = 1.2;
    // Selected regions up to this length (ms) fit the whole timeline instead.
    static constexpr double kFitSelectionMinimumMs = 100.0;
    static constexpr double kScaleStep = 2.0;
    // While the scroll bar's handle is held, the bridge is given the visible region at most this
    // often (ms): the clips coming into view ask for their pictures before the handle is let go.
    static constexpr int kLiveRegionMs = 150;

    // Marker menu items.
    enum TagMenuItem : int {
        kPlayFromMarker = 1001,
        kDeleteMarker = 1002,
        kDeleteAllMarkers = 1003,
        kGoToMarker = 1004
    };
    // Track menu items.
    enum TrackMenuItem : int {
        kNewAudioTrack = 1001,
        kNewOverlayTrack = 1002,
        kNewVideoEffectTrack = 1003,
        kNewTextTrack = 1005,
        kDeleteEmptyTrack = 1006,
    };
    // Reasons of "TimelineDataDidChanged".
    static constexpr unsigned kReasonClipsAdded = 1;
    static constexpr unsigned kReasonRevealAdded = 3;

    explicit EditorTimelineArea(EditorViewHost& host, EditorServices services = EditorServices::standard());
    ~EditorTimelineArea() override;
    EditorTimelineArea(const EditorTimelineArea&) = delete;
    EditorTimelineArea& operator=(const EditorTimelineArea&) = delete;

    // The play-head registers itself here (seeks and resets go through it).
    void setPlayHead(EditorPlayHead* playHead) { playHead_ = playHead; }
    EditorPlayHead* playHead() const { return playHead_; }

    // The timeline views (members may be null; the set may change when the real views arrive).
    void setTimelineViews(const EditorTimelineViews& views) { views_ = views; }
    const EditorTimelineViews& timelineViews() const { return views_; }
    EditorTimelineRuler* ruler() const { return views_.ruler; }

    // Builds the ruler and pointer once, the table after every project load.
    void setupRulerView();
    void setupTimelineTable();

    // The play-head's cursor location moved: the ruler marker, the pointer line and the timeline
    // controller's pointer follow (the editor view calls it from setCursorLocation).
    void applyCursorLocation(double pos);
    // The timeline time at a cursor location (the timeline controller's agent answers with it).
    // Without a ruler a location is the time itself.
    std::optional<double> timeForPosition(double pos) const;
    double positionForTime(double msec) const;

    // The time span on screen, with a margin.
    TLWRange timelineVisibleRegion() const;
    void updateTimelineTrackIconPos();

    // The scale slider moved to `value` (`moreEvent`: the mouse is still down); the zoom keys.
    void updateRulerScaleAction(double value, bool moreEvent);
    void increaseOrDecreaseScaleValue(bool larger);
    // The toolbar's fit button: the selected clips when they last longer than 100 ms and the view does
    // not show just them already (a press right after fitting them), else the whole project.
    void fitTimelineToView();

    // The new-track button's menu, and the chosen item.
    void rowManagerAction(QWidget* sender);
    void rowManagerMenuItemAction(int tag);

    // A timeline marker was added (the timeline controller's agent forwards it).
    void timelineAddTag(TimelineBookmarkMirror* tag);
    // The marker menu's chosen item for `tag`.
    void showTimelineTagContextMenu(int item, TimelineBookmarkMirror* tag);

    // "TimelineDataDidChanged" (its user information).
    void onTimelineDataDidChanged(const QVariantMap& userInfo);
    // The changed timeline waiting for the next pass goes to the player now: a play starting plays
    // the edited timeline (the hand-over arriving after it began would pause it).
    void handOverPendingChange();

    // The scroll view's live scroll (press, move and release of its scroll bars; a move with the
    // handle held gives the region on a timer) and its clip view's frame or bounds changes.
    void scrollViewWillStartNotification();
    void scrollViewDidLiveScrollNotification();
    void scrollViewDidEndNotification();
    void clipViewFrameDidChangeNotification();

    // EditorRulerTagDelegate.
    bool timelineRulerViewNewTagAtPos(EditorTimelineRuler* ruler, double pos) override;
    void timelineRulerViewStartMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) override;
    void timelineRulerViewMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag,
                                  double location) override;
    void timelineRulerViewEndMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) override;
    void timelineRulerViewRightClickTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag) override;

    // EditorTimelinePointerDelegate.
    double timelinePointerViewPositionForTime(EditorTimelinePointer* pointer, double msec) override;
    bool shouldDrawTimelineTipsPointerView(EditorTimelinePointer* pointer) override;
    bool timelineProjectOpened(EditorTimelinePointer* pointer) override;

private:
    void schedule(int ms, std::function<void()> task);

    EditorViewHost& host_;
    EditorServices services_;
    EditorTimelineViews views_;
    EditorPlayHead* playHead_ = nullptr;
    // A hand-over of the changed timeline to the player is scheduled (with a clip added among the
    // changes).
    bool resetPending_ = false;
    bool resetWithAdd_ = false;
    // A live scroll's visible region is due on the timer.
    bool liveRegionPending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The selection the last press fitted, and the scale it gave: while both hold, the view shows just
    // that selection.
    struct FittedSelection {
        int64_t location = 0;
        int64_t length = 0;
        double scale = 0.0;
    };
    std::optional<FittedSelection> fitted_;
};
