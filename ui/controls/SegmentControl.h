#pragma once
// A row or a column of equal text segments; the selected one is covered by a mark (a child view)
// that fills it with a translucent colour and draws a 1-pt edge line on one side, and that slides
// to a newly chosen segment. A press follows the pointer across segments and sends the action at the
// release when the selection changed. With pointer tracking on (in the active window) the title
// under the pointer lights up. Segment 0 is on the left, or at the top in a column.
//
// The segment arithmetic and the press steps live in SegmentLayout, without a widget.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

struct SegmentLayout {
    int count = 0;
    int alignType = 0;  // 0 left to right, anything else top to bottom
    int alignSize = 100;
    double width = 0;
    double height = 0;

    QRectF frameOfIndex(int index) const;
    // The first segment containing `p`, or -1.
    int indexAt(QPointF p) const;
    // The size `setAlignSize:` stores for a request: negative gives width / count + 1 (the stored
    // size when there are no segments).
    static int alignSizeFor(int requested, double width, int count, int stored);
};

// The mark over the selected segment. Edge line sides: 0 none, 1 left, 2 right, 3 top, 4 bottom.
class SegmentControlMark : public QWidget {
    Q_OBJECT
public:
    explicit SegmentControlMark(QWidget* parent = nullptr);

    int getHighlighPos() const { return hightPos_; }
    void setHighlighPos(int pos);
    bool isDrawBackground() const { return drawSelectBackground_; }
    void setDrawBackground(bool on);
    QColor colorFill() const { return colorFill_; }
    QColor colorEdge() const { return colorEdge_; }
    void setColorFill(const QColor& c) { colorFill_ = c; }
    void setColorEdge(const QColor& c) { colorEdge_ = c; }
    // The edge line's rectangle in a mark of `size` (empty for 0 and unknown sides).
    static QRectF EdgeRect(int pos, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int hightPos_ = 0;
    bool drawSelectBackground_ = true;
    QColor colorFill_;
    QColor colorEdge_;
};

class SegmentControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;

    explicit SegmentControl(QWidget* parent = nullptr);

    QStringList titles() const { return titles_; }
    // Stores only.
    void setTitles(const QStringList& titles) { titles_ = titles; }
    void removeAllItems();
    // -1 without titles.
    int getSelection() const { return titles_.isEmpty() ? -1 : selection_; }
    int selection() const { return selection_; }
    // Moves the mark without animation; sends nothing.
    void setSelection(int index);
    int alignType() const { return alignType_; }
    void setAlignType(int type);
    int alignSize() const { return alignSize_; }
    void setAlignSize(int size);

    QColor bkgrdColor() const { return bkgrdColor_; }
    void setBkgrdColor(const QColor& c) { bkgrdColor_ = c; }
    QColor selectColor() const { return markFillColor_; }
    void setSelectColor(const QColor& c);
    int highlightType() const;
    void setHighlightType(int pos);
    bool drawSelectBackground() const;
    void setDrawSelectBackground(bool on);

    struct TextAttributes {
        QFont font;
        QColor color;
    };
    TextAttributes selectAttribute() const { return selectAttribute_; }
    TextAttributes normalAttribute() const { return normalAttribute_; }
    void setSelectAttribute(const TextAttributes& a) { selectAttribute_ = a; }
    void setNormalAttribute(const TextAttributes& a) { normalAttribute_ = a; }
    TextAttributes getAttributeForIndex(int index) const;

    bool enableMouseTrack() const { return enableMouseTrack_; }
    void EnableMouseTracking(bool on);
    bool mouseIsDown() const { return mouseIsDown_; }
    int mouseOverIdx() const { return mouseOverIdx_; }

    SegmentControlMark* mark() const { return mark_; }
    QRectF frameOfIndex(int index) const { return layout().frameOfIndex(index); }
    QRectF frameOfSelection() const { return frameOfIndex(selection_); }
    SegmentLayout layout() const;
    // Places the mark over the selection, sliding when `animated`.
    void refresh(bool animated);
    bool isAnimating() const;

    // One press step at `point`; at the release the action goes out when the selection changed.
    void handleMouseEvent(QPointF point, bool isUp);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void endPress(QPointF point);
    void repaintIndex(int index);

    QStringList titles_;
    QColor bkgrdColor_;
    QColor markFillColor_;
    TextAttributes selectAttribute_;
    TextAttributes normalAttribute_;
    SegmentControlMark* mark_;  // owned by this view (a child)
    QPointer<QPropertyAnimation> animation_;
    bool enableMouseTrack_ = false;
    bool mouseIsDown_ = false;
    int mouseOverIdx_ = -1;
    int selection_ = 0;
    int mouseDownSelect_ = -1;
    int alignType_ = 0;
    int alignSize_ = 100;
    QPointF lastPoint_;
    std::function<void()> action_;
};
