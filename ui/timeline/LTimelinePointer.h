#pragma once
// The transparent overlay over the whole track table that draws what runs across all tracks: the
// play-head line, one line per timeline bookmark, the rubber-band selection box or the box of a
// clip being trimmed, snap lines with their time labels, the dashed outlines and images of dragged
// clips, the zoom text while the ruler is zoomed, a thin line under the mouse when nothing else goes
// on, and optionally a progress line.
//
// Its x is the document x of the table; its numbers keep y growing upward (0 at the bottom edge):
// boxes, outlines and the mouse point are given and stored that way and turned into the widget's
// top-down coordinates in one place (toWidget). Presses pass through to the table; the mouse
// position comes from the table viewport's mouse tracking (setTrackedViewport). GUI thread only.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LTimelinePointer;
class LTimelineRulerTag;
class QAbstractScrollArea;
class QLabel;
class QWindow;

// What the pointer asks its owner (the main editor view).
class LTimelinePointerDelegate {
public:
    virtual ~LTimelinePointerDelegate() = default;
    // The distance of a time (ms) from time zero in points.
    virtual double timelinePointerViewPositionForTime(LTimelinePointer* pointer, double ms) = 0;
    virtual bool timelineProjectOpened(LTimelinePointer* pointer) = 0;
    // True: draw the hint over an empty timeline.
    virtual bool shouldDrawTimelineTipsPointerView(LTimelinePointer*) { return false; }
    virtual void timelinePointerViewMouseMove(LTimelinePointer*) {}
};

class LTimelinePointer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double pointerLocation READ pointerLocation WRITE setPointerLocation)

public:
    // One snap line: its document x, its time label (none: only the line) and whether it is the one
    // snapped to (green).
    struct SnapLine {
        double position = 0.0;
        std::optional<QString> time;
        bool highlight = false;
    };
    struct DraggedImage {
        QImage image;
        QRectF frame;  // view coordinates, y up
        int tag = 0;
    };
    struct DraggedFrame {
        int tag = 0;
        QRectF frame;
    };

    static constexpr int kScaleStringMs = 1250;

    explicit LTimelinePointer(QWidget* parent = nullptr);
    ~LTimelinePointer() override;

    LTimelinePointerDelegate* delegate() const { return delegate_; }
    // Not owned: the delegate clears itself before it goes.
    void setDelegate(LTimelinePointerDelegate* delegate) { delegate_ = delegate; }
    // The table's scroll view: its viewport gives the visible rect and its frame the area in which
    // the mouse may show the hover line.
    void setScrollView(QAbstractScrollArea* scrollView);
    // The widget whose mouse tracking feeds the hover line (the table's viewport).
    void setTrackedViewport(QWidget* viewport);

    double pointerLocation() const { return pointerLocation_; }
    // Changes of at most 0.1 point are ignored; otherwise the line moves: on its own surface, only
    // that surface moves; else the strips around the old and new line are redrawn.
    void setPointerLocation(double location);
    double originOffset() const { return originOffset_; }
    void setOriginOffset(double offset);

    // The play-head line on a surface of its own: a one-point-wide native child window of the
    // top-level window, stacked over the rows and transparent for input, that moves alone. A moving
    // play-head then repaints no widget beneath it (the window system restores what it uncovers from
    // the window's kept pixels). Off (the default), the line is painted with the rest of the overlay.
    void setPlayHeadOnOwnSurface(bool own);
    bool playHeadOnOwnSurface() const { return ownSurface_; }
    // The play-head's surface while it shows (its geometry in the top-level window's coordinates),
    // else null.
    QWindow* playHeadSurface() const;
    QColor pointerColor() const { return pointerColor_; }
    void setPointerColor(const QColor& color);

    // ---- bookmark lines ----
    void addTimelineMarker(std::shared_ptr<LTimelineRulerTag> tag);
    void removeTimelineMarker(const LTimelineRulerTag* tag);
    void clearAllTimelineMarker();
    const std::vector<std::shared_ptr<LTimelineRulerTag>>& markerLines() const { return markerLines_; }

    // ---- boxes (view coordinates, y up) ----
    QRectF selectBox() const { return selectBox_; }
    void setSelectBox(const QRectF& box);
    QRectF resizeRect() const { return resizeRect_; }
    void setResizeRect(const QRectF& box);
    void resizeStartInRect(const QRectF& box) { setResizeRect(box); }
    void resizeUpdate(const QRectF& box) { setResizeRect(box); }
    void resizeEnd() { setResizeRect(QRectF()); }

    // ---- snap lines, outlines, zoom text, progress ----
    void displaySnapLineBegin(std::vector<SnapLine> positions);
    void displaySnapLineUpdate(std::vector<SnapLine> positions);
    void displaySnapLineEnd();
    bool displayAlign() const { return displayAlign_; }
    const std::vector<SnapLine>& alignPositions() const { return alignPositions_; }
    // The box of the label of snap line `index` in widget coordinates, measured with the font it is
    // drawn in on this widget (empty for a line without a time).
    QRectF snapLabelRect(size_t index) const;
    // Outlines in view coordinates (y up); none removes them.
    void displayBezierPaths(std::optional<std::vector<QPainterPath>> paths);
    // Shows (or not) the text and hides it 1.25 s later; every call schedules its own hiding.
    void display(bool show, const QString& scaleString);
    bool displayScale() const { return displayScale_; }
    void displayPlayProgress(double x, bool show);

    // ---- drag images ----
    void draggedImagesStart(const std::vector<DraggedImage>& images);
    void draggedImagesUpdate(const std::vector<DraggedFrame>& frames);
    // Removes the images of those tags; none removes every image.
    void draggedImagesEnd(const std::optional<std::vector<int>>& tags);
    int draggedImageCount() const;

    // ---- the mouse (from the tracked viewport; points in this view, y up) ----
    void mouseEnteredAt(const QPointF& point);
    void mouseMovedTo(const QPointF& point);
    void mouseExited();
    bool mouseInside() const { return mouseInside_; }
    // Where the pointer reads the screen's mouse position and whether the left button is down
    // (QCursor::pos and QGuiApplication::mouseButtons unless replaced).
    void setMouseProbe(std::function<QPoint()> globalPosition, std::function<bool()> leftButtonDown);

    // The box of snap label `index` (view coordinates, y up) for a text of `textSize`: right of its
    // line, touching the top edge; the first of exactly two stands left of its line when its text
    // is wider than the distance to the second.
    static QRectF SnapLabelBox(const std::vector<SnapLine>& positions, size_t index, const QSizeF& textSize,
                               double viewHeight);
    // The part of the view that the scroll view shows (the whole view without one).
    QRectF visibleRect() const;

    // The hint over an empty timeline; this view draws nothing there.
    virtual void drawTimelineTips(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    class PlayHeadSurface;
    // Puts the play-head's surface at the line's column over the visible part of this view, or
    // hides it (view hidden, column outside the visible part).
    void placePlayHeadSurface();
    int playHeadColumn() const;
    QRectF toWidget(const QRectF& r) const;
    QPointF toWidget(const QPointF& p) const;
    // The full-height strip of `width` centred on x.
    void updateStrip(double x, double width);
    // The hover line's strip at the stored mouse point (nothing while the mouse is outside).
    void updateHoverStrip();
    // The box of the dragged clips' outlines (widget coordinates; empty without outlines).
    QRect outlinesBox() const;
    // The zoom text's box for the current text and visible part (widget coordinates).
    QRectF scaleTextBox() const;
    // Repaints the zoom text's current box and the one it was last drawn in.
    void updateScaleText();
    // The snap lines' columns and their labels' boxes (widget coordinates; none while hidden).
    QRegion snapLinesRegion() const;
    // Runs `change` on the snap lines and repaints what they covered before and after.
    void updateSnapLines(const std::function<void()>& change);
    void disappearScaleString();

    LTimelinePointerDelegate* delegate_ = nullptr;  // not owned
    QPointer<QAbstractScrollArea> scrollView_;
    QPointer<QWidget> trackedViewport_;
    double pointerLocation_ = 0.0;
    double originOffset_ = 0.0;
    QColor pointerColor_;
    std::vector<std::shared_ptr<LTimelineRulerTag>> markerLines_;
    QRectF selectBox_;
    QColor boxColor_;
    QColor boxBorderColor_;
    QRectF resizeRect_;
    QColor resizeFillColor_;
    QColor resizeBorderColor_;
    bool displayAlign_ = false;
    std::vector<SnapLine> alignPositions_;
    std::optional<std::vector<QPainterPath>> bezierPaths_;
    bool displayScale_ = false;
    QString scaleString_;
    QRectF scaleBoxDrawn_;  // where the zoom text was last drawn (widget coordinates)
    bool displayProgress_ = false;
    double playProgress_ = 0.0;
    bool mouseInside_ = false;
    QPointF mousePoint_;
    std::function<QPoint()> globalMousePosition_;
    std::function<bool()> leftButtonDown_;
    std::vector<QLabel*> draggedImages_;  // children of this view
    bool ownSurface_ = false;
    // A child of the native window of this view's native parent (deleted with it, or by this view).
    QPointer<PlayHeadSurface> surface_;
    // The ancestors whose moves and resizes move the surface (watched while it is on).
    std::vector<QPointer<QWidget>> watchedAncestors_;
};
