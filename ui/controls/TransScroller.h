#pragma once
// The dark scroll bar of the application's lists and panels: a plain slot colour under a thin
// rounded knob of adjustable thickness. It paints itself and places its knob by its own arithmetic
// (no arrow buttons), so what is drawn is what the pointer grabs.

#include <QColor>
#include <QRectF>
#include <QScrollBar>

// Where the knob of a scroller lies and how it is drawn, without widgets.
struct ScrollerGeometry {
    // The shortest knob the scroller draws.
    static constexpr double kMinKnobLength = 20.0;
    // The scroller's thickness: 16 for the regular control size, 14 for every other size.
    static double ScrollerWidth(bool regularSize) { return regularSize ? 16.0 : 14.0; }
    // The knob's rectangle in a scroller of `bounds` for the slider's range, page and position.
    static QRectF KnobRect(const QRectF& bounds, bool horizontal, int minimum, int maximum, int pageStep,
                           int position);
    // The slider position for a knob whose leading edge stands at `offset` along the slot.
    static int PositionForKnobOffset(const QRectF& bounds, bool horizontal, int minimum, int maximum, int pageStep,
                                     double offset);

    struct KnobShape {
        QRectF rect;
        double radius = 0.0;
    };
    // The drawn knob inside the knob rectangle `knob`. A `knobWidth` of 0 or above the knob's
    // thickness becomes that thickness (written back). The knob is inset across its thickness by
    // (thickness - knobWidth) / 2 + 0.5 on each side and rounded with radius knobWidth * 0.4; a
    // knobWidth equal to the rectangle's width or height gives the plain rectangle.
    static KnobShape Knob(const QRectF& knob, bool horizontal, double& knobWidth);
};

class TransScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit TransScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Default colours: slot sRGB 0.169 grey (0x2B2B2B), knob sRGB 0.302 grey (0x4D4D4D).
    static QColor DefaultSlotColor();
    static QColor DefaultKnobColor();

    bool isHorizontal() const { return orientation() == Qt::Horizontal; }
    void setHorizontal(bool horizontal);
    // Thickness of the drawn knob; 0 draws it at the scroller's full thickness (and reads back
    // that thickness after the first drawing).
    double knobWidth() const { return knobWidth_; }
    void setKnobWidth(double width);
    // Slot colour (an invalid colour: the default).
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    // Knob colour (an invalid colour: the default).
    QColor foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const QColor& color);
    // Regular (16 wide, the default) or small (14 wide).
    bool isRegularSize() const { return regularSize_; }
    void setRegularSize(bool regular);
    double scrollerWidth() const { return ScrollerGeometry::ScrollerWidth(regularSize_); }

    // The knob's rectangle in the scroller's coordinates.
    QRectF knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Draws the knob (through ScrollerGeometry::Knob) in the knob colour.
    void drawKnob(QPainter& painter);
    // Fills the slot `slot` in the slot colour; the overlay form draws nothing.
    virtual void drawKnobSlot(QPainter& painter, const QRectF& slot);

private:
    double alongOf(const QPointF& point) const;

    double knobWidth_ = 0.0;
    QColor backgroundColor_;
    QColor foregroundColor_;
    bool regularSize_ = true;
    // While the knob is dragged: where along the knob it was taken.
    double grabOffset_ = -1.0;
};
