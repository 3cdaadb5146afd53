#pragma once
// The kit's determinate progress bar: a rounded dark slot, centred in the widget, with a rounded
// bright fill from the left whose length follows the value within the range. The platform progress
// interface is kept with doubles (doubleValue, minValue, maxValue). The slot height and the two
// colours have defaults that whoever lays the bar out may replace; the setters store without
// repainting (the next value change or exposure shows them).

#include <QColor>
#include <QRectF>
#include <QWidget>

// The bar's two rectangles, without a widget.
struct ColorfulProgressGeometry {
    double width = 0;
    double height = 0;
    double slotHeight = 5;
    double minValue = 0;
    double maxValue = 100;
    double value = 0;

    // The fraction of the range the value stands at, clamped to 0..1; 0 for an empty or reversed
    // range and for a value that is not a number.
    double fraction() const;
    // {0, floor((height - slotHeight) / 2), width, slotHeight}.
    QRectF slotRect() const;
    // The slot's left part, fraction x width long (never past the slot's end).
    QRectF fillRect() const;
    // Both corner radii of slot and fill.
    double radius() const { return slotHeight / 2; }
};

class ColorfulProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultSlotHeight = 5;

    explicit ColorfulProgress(QWidget* parent = nullptr);

    double doubleValue() const { return value_; }
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    // Each repaints the bar when the value changes.
    void setDoubleValue(double value);
    void setMinValue(double value);
    void setMaxValue(double value);
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }

    double slotHeight() const { return slotHeight_; }
    QColor progressColor() const { return progressColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setSlotHeight(double height) { slotHeight_ = height; }
    void setProgressColor(const QColor& color) { progressColor_ = color; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }

    // The geometry of the bar at its present size and values.
    ColorfulProgressGeometry geometryNow() const;

    QSize sizeHint() const override { return {200, 20}; }

Q_SIGNALS:
    // After each change of the value.
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    double slotHeight_ = kDefaultSlotHeight;
    QColor progressColor_;
    QColor backgroundColor_;
};
