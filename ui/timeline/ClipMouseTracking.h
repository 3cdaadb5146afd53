#pragma once
// The mouse work of a track row cell: a press on a clip selects it, and the drag that follows
// trims one of its edges (a press within 5 points of an edge), moves the selected clips (across
// tracks too) or seeks inside the clip, snapping to the table's snap points and showing a snap line
// with its time label on the pointer overlay. A trim draws its rectangle on the overlay and changes
// the model once at the release; a move reports the proposed row and time to the cell's delegate.
// Escape cancels. A press that hits no clip goes to the table (rubber band, blank).
//
// The row cell hands its press here (positions in the cell widget). From the press until the
// gesture ends, the table routes the gesture's moves, its release and Escape here from whichever
// widget of its window receives them (a moved clip's view may be rebuilt in another row, and the
// pointer may be over any widget), and ends the gesture when its window loses focus or the row
// goes: every press that starts tracking ends exactly once. GUI thread only.

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTableRowCell.h"

class BlockBase;
class LTimelineTableView;
class QKeyEvent;
class QMouseEvent;

class ClipMouseTracking {
public:
    // Dragged events ignored before a seek or a move starts.
    static constexpr int kIgnoredDrags = 6;
    static constexpr double kSnapDistance = 7.0;
    // A label counts as snapped within this distance.
    static constexpr double kHighlightTolerance = 3.0;
    // "Nothing snapped" for positions and times.
    static constexpr double kNoSnap = -999.0;

    struct ResizeFrameInfo {
        QRectF frame;
        double start = 0.0;
        double end = 0.0;
    };
    struct MoveEntry {
        QRectF frame;
        bool snap = true;
        double start = 0.0;
        double end = 0.0;
    };
    enum class Phase { Idle, Pressed, Started, Band };

    ClipMouseTracking(LTimelineTableView* table, TimelineTableRowCell* cell);
    ~ClipMouseTracking();
    ClipMouseTracking(const ClipMouseTracking&) = delete;
    ClipMouseTracking& operator=(const ClipMouseTracking&) = delete;

    // The row cell's events, positions in the cell widget; true: handled here.
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool keyPress(QKeyEvent* event);
    // A move or the release of the running press received by `receiver`, any widget of the
    // table's window.
    void routedMouseMove(QWidget* receiver, const QMouseEvent& event);
    void routedMouseRelease(QWidget* receiver, const QMouseEvent& event);
    // The same, taken where a window received them: the pointer's global position.
    void routedMouseMoveAt(QPointF global, Qt::MouseButtons buttons);
    void routedMouseReleaseAt(QPointF global);
    // Ends the running press now: with `confirm` as a release at the last point, else as a cancel
    // (a started operation ends unconfirmed; a press that started nothing ends without a click).
    void endGesture(bool confirm);
    // Whether a press is being tracked (pressed or started).
    bool tracking() const { return phase_ == Phase::Pressed || phase_ == Phase::Started; }
    TimelineTableRowCell* cell() const { return cell_; }

    // The first snap point within 7 points of x, in list order; none without points.
    static std::optional<TableSnapPoint> testPositionAutoAlign(double x,
                                                                  const std::optional<std::vector<TableSnapPoint>>& points);
    // Snaps a frame (direction 2: its right edge, 1: its left edge with the right edge kept, other:
    // the whole frame by its left, else its right edge); answers the point that applied.
    static std::optional<TableSnapPoint> testFrameAutoAlign(QRectF& frame, int direction,
                                                               const std::optional<std::vector<TableSnapPoint>>& points);

    Phase phase() const { return phase_; }
    const ResizeFrameInfo& resizeStartFrame() const { return resizeStart_; }
    const ResizeFrameInfo& resizeUpdateFrame() const { return resizeUpdate_; }
    const std::optional<std::vector<MoveEntry>>& moveStartFrames() const { return moveStartFrames_; }
    // The snap lines last handed to the pointer overlay (none once they were switched off).
    const std::vector<LTimelinePointer::SnapLine>& lastSnapLines() const { return lastSnapLines_; }

    // The steps (public for the kinds and for tests); points in the cell (document x).
    void resizeSliceStart(QWidget* clip, int direction, QPointF point);
    void resizeSliceUpdate(QWidget* clip, int direction, QSizeF total);
    void resizeSliceEnd(QWidget* clip, int direction, bool confirm);
    void dragSlicesStart(QWidget* clip);
    void dragSlicesUpdate(QWidget* clip, QSizeF total);
    void dragSlicesEnd(QWidget* clip, bool confirm);

private:
    QPointF cellPoint(const QMouseEvent* event) const;
    QPointF cellPoint(QWidget* receiver, const QMouseEvent& event) const;
    QPointF cellPointOfGlobal(QPointF global) const;
    void moveTo(QPointF q, Qt::MouseButtons buttons);
    void releaseAt(QPointF q);
    // The clicked clip's view now: a view rebuilt for its clip (in this row or another) replaces
    // one that went, and moves like it.
    QWidget* clickedClip();
    void startOrUpdate(QSizeF total, QSizeF current);
    void finish(bool confirm);
    void click(QPointF point);
    void cancelByEscape();
    void detach();
    // A rectangle in this cell as table coordinates.
    QRectF TablePointRect(const QRectF& cellRect) const;
    void showSnapLines(bool begin, std::vector<LTimelinePointer::SnapLine> lines);
    void endSnapLines();

    QPointer<LTimelineTableView> table_;
    TimelineTableRowCell* cell_;  // not owned: the cell owns this tracking
    Phase phase_ = Phase::Idle;
    QPointer<QWidget> clip_;  // the model may take the clicked view away mid-drag
    const BlockBase* block_ = nullptr;  // the clicked clip's block (compared, never read)
    int direction_ = 0;
    int dragKind_ = 0;
    bool command_ = false;
    int ignored_ = 0;
    bool firstResizeEvent_ = true;
    QPointF pressPoint_;
    QPointF lastPoint_;
    ResizeFrameInfo resizeStart_;
    ResizeFrameInfo resizeUpdate_;
    std::optional<std::vector<MoveEntry>> moveStartFrames_;
    // The views of this cell that move (their cell may show images of them while they move).
    std::vector<QPointer<QWidget>> movedViews_;
    TimelineClipViews movedViews() const;
    std::vector<LTimelinePointer::SnapLine> lastSnapLines_;
};
