#pragma once
// The header column's arithmetic, without widgets: where the content, the headers and the
// add-track button go, where a slide starts, which header a drag is over, where the drag image may
// go, and the press/move/release/Escape states of a header drag. Coordinates grow downwards.

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

// How long a header slides into place (ease-out).
inline constexpr int kHeaderSlideMs = 390;
// The area below the last header that holds the add-track button.
inline constexpr double kHeaderAddAreaHeight = 60;
inline constexpr double kHeaderAddButtonSize = 34;
// The add-track button's distance from the bottom of the content.
inline constexpr double kHeaderAddButtonBottom = 19;

struct HeaderColumnLayout {
    // The content in column coordinates: its top is the column's top less the offset.
    QRectF contentFrame;
    // The headers in content coordinates, top to bottom, abutting.
    std::vector<QRectF> itemFrames;
    // The add-track button in content coordinates, when the column shows one.
    std::optional<QRectF> addButtonFrame;

    static HeaderColumnLayout Arrange(const std::vector<double>& heights, double columnWidth, double contentOffset,
                                      bool insertButton);

    // The y a header slides from to reach `finalY`: one height above its place, or below it when
    // the last drag step went up (`fromBelow`).
    static double InsertSlideStartY(double finalY, double height, bool fromBelow);
    // The y the header displaced by an exchange slides from: the opposite side.
    static double AffectedSlideStartY(double finalY, double height, bool fromBelow);

    // The header under `point` (content coordinates) other than the dragged one, scanning from the
    // last to the first; -1 when none.
    static int64_t TargetIndex(const std::vector<QRectF>& frames, int64_t dragged, const QPointF& point);
    // The row a drag step reports: the target when it is 1 or more (the first row never moves).
    static std::optional<double> ReportedRow(int64_t target);

    // The top of the drag image for a pointer at `pointerY`, holding the image at `grabOffset`
    // below its top, kept within [bandTop, bandBottom] (the image sits at the band's top when it is
    // taller than the band).
    static double DragImageTop(double pointerY, double grabOffset, double imageHeight, double bandTop,
                               double bandBottom);
};

// What a press over the column hits in one header.
struct HeaderHit {
    bool inRect = false;       // inside the header
    bool onDragHandle = false;  // on its drag handle, dragging enabled
    bool highlighted = false;   // the selected track's header
};

// The header drag's states: a press on the selected header's handle starts a drag; moves step it
// (remembering whether the pointer went up); a release ends it and Escape cancels it. A press
// elsewhere on a header selects that header's row.
class HeaderColumnDrag {
public:
    enum class State { Idle, Dragging };
    enum class PressKind { Nothing, Select, Drag };
    enum class Finish { None, Ended, Cancelled };
    struct Press {
        PressKind kind = PressKind::Nothing;
        int64_t index = -1;
    };

    // The first highlighted header with the handle under the press is dragged, else the first header
    // under it is selected.
    static Press Classify(const std::vector<HeaderHit>& hits);

    State state() const { return state_; }
    bool dragging() const { return state_ == State::Dragging; }
    // The dragged header's index at the drag's start; -1 between drags.
    int64_t index() const { return index_; }
    double lastY() const { return lastY_; }
    // The direction of the last step: true when the pointer moved up.
    bool movedUp() const { return movedUp_; }
    Finish lastFinish() const { return lastFinish_; }

    void begin(int64_t index, double y);
    // One step to `y` (false when no drag runs).
    bool move(double y);
    // Release (Ended) or Escape (Cancelled); false when no drag runs.
    bool finish(bool cancelled);

private:
    State state_ = State::Idle;
    int64_t index_ = -1;
    double lastY_ = 0;
    bool movedUp_ = false;
    Finish lastFinish_ = Finish::None;
};
