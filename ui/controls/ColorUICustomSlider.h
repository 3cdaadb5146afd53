#pragma once
// A self-drawn horizontal slider with a value readout: an optional track picture, a white scale of
// eleven ticks hanging from the top, an optional translucent bar between the centre and the value,
// a white needle with a small triangle at each end, a title at the left and the value with two
// decimals at the right. Ticks that would cross the title or the value, or stand against them, are left out. A press, every drag step and the release set the value from the pointer;
// while the user presses, values set by the owner are ignored. A continuous slider sends its action
// on the press, each drag step and the release; otherwise on the press and the release only.
//
// The value and the press flag are atomics, so the value setters and getters may be called from any
// thread; painting and tracking run on the GUI thread. Geometry and tracking steps live in
// ScaleSliderTrack, which the widget paints and feeds.

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

// The slider's arithmetic for a control of the given size (Qt coordinates, y down). The scale runs
// from x = 5 to x = width - 5; a range with maxValue = minValue puts the needle at the start and
// maps every x to minValue.
struct ScaleSliderTrack {
    static constexpr int kTicks = 11;
    // The room a tick keeps from a text on either side (points): a tick closer to a letter than
    // this stands against it and is left out.
    static constexpr double kTextGap = 3;

    double width = 0;
    double height = 0;
    double minValue = 0;
    double maxValue = 100;

    // The usable length W = width - 10.
    double usable() const { return width - 10; }
    double fraction(double value) const;
    // The needle's pixel column round(W x f + 5) (its line is drawn half a point right of it).
    double needleX(double value) const;
    // The value under x (clamped to the scale).
    double valueAt(double x) const;
    // The eleven ticks, 8 pt long for even and 4 pt for odd ones, hanging 3 pt below the top.
    QVector<QRectF> ticks() const;
    // The ticks that keep clear of the texts' rectangles (kTextGap points on either side): a tick
    // that would cross a text or stand against it is left out, so that the title and the value
    // read cleanly.
    QVector<QRectF> ticksClearOf(const QVector<QRectF>& texts) const;
    // Where a text `textWidth` wide in a font with lines `lineHeight` high stands when drawn from x
    // with its line 6 pt above the bottom (the title from x = 8, the value from width - 50).
    QRectF textRect(double x, double textWidth, double lineHeight) const;
    // The bar between the value's position and the centre (empty at the centre).
    QRectF centerDistRect(double value) const;
    // The area a change from `from` to `to` repaints: the strip about both needles.
    QRectF needleStrip(double from, double to) const;
    // The value text's area.
    QRectF valueTextRect() const { return {width - 50, 0, 50, 20}; }
};

// The readout's text cache: renewed when the value moved by more than 0.0049 from the one it was
// made from.
class ScaleValueText {
public:
    const QString& textFor(double value);

private:
    QString text_;
    bool made_ = false;
    double madeFrom_ = -100000000.0;
};

class ColorUICustomSlider : public QWidget {
    Q_OBJECT
public:
    explicit ColorUICustomSlider(QWidget* parent = nullptr);

    // Ignored while the user presses; otherwise stored and repainted. Any thread.
    void setValue(double value);
    void setDoubleValue(double value) { setValue(value); }
    void setIntValue(int value) { setValue(value); }
    double value() const { return value_.load(); }
    double doubleValue() const { return value(); }
    // Rounded to the nearest integer, halves away from zero.
    int intValue() const;

    // Plain accessors: setting them does not repaint.
    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    void setMinValue(double v) { minValue_ = v; }
    void setMaxValue(double v) { maxValue_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    QPixmap background() const { return background_; }
    void setBackground(const QPixmap& p) { background_ = p; }
    bool showCenterDist() const { return showCenterDist_; }
    void setShowCenterDist(bool on) { showCenterDist_ = on; }
    QFont attributeFont() const { return font_; }
    void setAttributeFont(const QFont& f) { font_ = f; }
    QColor attributeColor() const { return textColor_; }
    void setAttributeColor(const QColor& c) { textColor_ = c; }
    bool mouseDownState() const { return mouseDown_.load(); }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    // The text of the last painting (empty before it).
    QString valueStr() const { return valueStr_; }
    // Where the title and the value text stand (the value's room as wide as the wider of the range's
    // ends and the current value, so that the ticks beside it do not come and go as it changes).
    QRectF titleRect() const;
    QRectF valueRect() const;

    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // One tracking step at `point`: sets the value from x, repaints the needle strip and the text,
    // and sends the action when `isUp`, `forceSend` or continuous.
    void handleMouseEvent(QPointF point, bool isUp, bool forceSend);

    ScaleSliderTrack track() const;
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The end of a press: the last step as a release, then idle.
    void finishPress(QPointF point);

    std::atomic<double> value_{0};
    std::atomic<bool> mouseDown_{false};
    double minValue_ = 0;
    double maxValue_ = 100;
    QString title_;
    QPixmap background_;
    bool showCenterDist_ = false;
    bool continuous_ = true;
    QFont font_;
    QColor textColor_;
    ScaleValueText text_;
    QString valueStr_;
    QPointF lastPoint_;
    std::function<void()> action_;
};
