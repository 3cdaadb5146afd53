#pragma once
// The split view of the application's windows: thin dark dividers that turn blue while the pointer
// rests on them, so the user sees which divider a drag would move. Dragging, collapsing and the
// arrangement of the panes are QSplitter's; this class draws the dividers, sets their thickness and
// follows the pointer over the splitter and its panes.
//
// Side-by-side panes (Qt::Horizontal) get 1-pt dividers; stacked panes (Qt::Vertical) 3-pt ones.
// Each divider's handle reaches 2 pt into the pane before it and 2 pt past the divider, the same
// strip that lights it, so a 1-pt divider can still be grabbed.

#include <QRectF>
#include <QSplitter>
#include <QSplitterHandle>
#include <vector>

class SplitViewHandle;

// The hover arithmetic, without widgets.
struct SplitViewGeometry {
    // Divider thickness: 1 between side-by-side panes, 3 between stacked ones.
    static double DividerThickness(bool sideBySide) { return sideBySide ? 1.0 : 3.0; }
    // The strip that lights the divider after `pane`: from 2 pt inside the pane's trailing edge to
    // 2 pt past the divider.
    static QRectF HoverZone(const QRectF& pane, bool sideBySide, double thickness);
    // The divider right after `pane`.
    static QRectF DividerAfter(const QRectF& pane, bool sideBySide, double thickness);
    // The index of the first pane whose hover zone holds `point`, or -1. The zone after the last
    // pane counts too (it lies on no divider and lights nothing); null rectangles (hidden panes)
    // have no zone.
    static int HoverIndex(const QPointF& point, const std::vector<QRectF>& panes, bool sideBySide, double thickness);
};

class SplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SplitView(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit SplitView(QWidget* parent = nullptr) : SplitView(Qt::Horizontal, parent) {}

    // The pane after which the pointer rests (its divider is lit), or -1.
    int mousehoverInDivider() const { return mousehoverInDivider_; }
    // Unchanged: nothing. Otherwise stores it and repaints the dividers.
    void setMousehoverInDivider(int index);

    double dividerThickness() const;
    // Whether the divider after pane `index` is drawn lit.
    bool isDividerLit(int index) const;

    // The pointer moved to `point` (splitter coordinates): the hover index follows it.
    void mouseMovedTo(const QPointF& point);
    // After the panes moved under a resting pointer (a divider drag or a window resize ended): the
    // hover index is taken again from where the pointer is now.
    void endLiveResize();

    // Paints the divider after pane `index` into `rect` (its drawn strip).
    void drawDivider(QPainter& painter, const QRectF& rect, int index) const;

protected:
    QSplitterHandle* createHandle() override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(QWidget* widget);
    int mousehoverInDivider_ = -1;
};

// A divider: paints its strip through the split view and reaches 2 pt to both sides for the pointer.
class SplitViewHandle : public QSplitterHandle {
    Q_OBJECT
public:
    SplitViewHandle(Qt::Orientation orientation, SplitView* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SplitView* view_;
};
