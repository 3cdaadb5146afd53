#pragma once
// The equaliser's band editor: ten vertical band sliders (lowest band first), a value label and a
// band name label under each, and behind them a curve view that fills the area under a smooth
// curve through the ten slider knobs. It holds the ten gains (dB), tells its owner of every slider
// move through a callback and can be made read-only. It knows nothing of presets or of the engine:
// the owner passes values in with updateHZValues and reads them back from hertzValues.
//
// The sliders and the curve view share one parent (this view) and the curve view sits at (0, 0)
// with the view's size, so the knob points, worked out in this view's coordinates, are drawn
// unchanged. Coordinates are Qt's (y down): the top of a slider's travel has the smaller y.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class CellSlider;
class ColorSliderCell;
class QLabel;

// The curve behind the sliders: the area under a curve through the knob points (a cubic segment
// between neighbours, both control points at the segment's horizontal middle, so the curve is flat
// at every knob), filled with a top-to-bottom gradient, and six small tick marks at the bottom,
// middle and top of the slider travel on both sides.
class EQWaveView : public QWidget {
    Q_OBJECT
public:
    explicit EQWaveView(QWidget* parent = nullptr);

    // Each setter stores and repaints.
    void updateWavingPoints(const std::vector<QPointF>& points);
    // The y of the lower and upper tick marks; equal values draw no tick marks.
    void updateStickMin(double stickMin, double stickMax);
    void setEnabledLook(bool enabled);

    const std::vector<QPointF>& wavingPoints() const { return points_; }
    double stickMin() const { return stickMin_; }
    double stickMax() const { return stickMax_; }
    bool enabledLook() const { return enabled_; }

    // The middle line's y for a view of `height`.
    static double MidLine(double height);
    // The outline that is filled, for a view of `size` and the knob points.
    static QPainterPath CurvePath(const QSizeF& size, const std::vector<QPointF>& points);
    // The gradient's top colour (enabled: bluish; not: grey) and its bottom colour.
    static QColor TopColor(bool enabled);
    static QColor BottomColor();
    static QColor TickColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPointF> points_;
    double stickMin_ = 0.0;
    double stickMax_ = 0.0;
    bool enabled_ = true;
};

class EQModifierViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBandCount = 10;
    // The sliders' range in dB (the engine takes -20 to +20).
    static constexpr double kMinGain = -20.0;
    static constexpr double kMaxGain = 20.0;
    using NotifyChangedBlock = std::function<void(EQModifierViewController*)>;

    // Lays the view out and shows `hzValues` (ten gains; missing ones count as 0, extra ones are
    // dropped).
    explicit EQModifierViewController(const std::vector<double>& hzValues, QWidget* parent = nullptr);
    ~EQModifierViewController() override;

    // The view the owner places (this widget).
    QWidget* view() { return this; }

    // Takes ten new gains and shows them; the change callback is not called.
    void updateHZValues(const std::vector<double>& values);
    // The live gains, band 1 first.
    const std::vector<double>& hertzValues() const { return hertzValues_; }

    bool editable() const { return editable_; }
    // Sliders and value labels on or off, the slider fill blue or dark grey, the curve bluish or grey.
    void setEditable(bool editable);

    const NotifyChangedBlock& notifyChangedBlock() const { return notifyChangedBlock_; }
    void setNotifyChangedBlock(NotifyChangedBlock block) { notifyChangedBlock_ = std::move(block); }

    // The sliders' action: the band of `sender` (band 10 for a slider that is not one of the first
    // nine) takes the sender's value, its label shows it, the curve follows, the owner is told.
    void updateSliderValue(CellSlider* sender);
    // Each slider takes its band's gain and each value label shows it with two decimals.
    void initialSliderValues();
    // Recomputes min/max (the travel's bottom and top tick y) and answers the ten knob points.
    std::vector<QPointF> calculateWavingPoints();

    // The y of the bottom and top tick marks after the last computation.
    double min() const { return min_; }
    double max() const { return max_; }

    // Band 1..10 (null outside).
    CellSlider* hzSlider(int band) const;
    ColorSliderCell* hzSliderCell(int band) const;
    QLabel* hzValueLabel(int band) const;
    QLabel* hzNameLabel(int band) const;
    EQWaveView* eqWaveView() const { return waveView_; }

    // The fill of an editable slider, and of one that is not.
    static QColor EditableFillColor();
    static QColor ReadOnlyFillColor();
    // "%.2f" of a gain.
    static QString FormatGain(double value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshWithSliderReload();

    std::vector<double> hertzValues_;
    double min_ = 0.0;
    double max_ = 0.0;
    bool editable_ = false;
    NotifyChangedBlock notifyChangedBlock_;
    EQWaveView* waveView_ = nullptr;
    std::array<CellSlider*, kBandCount> sliders_{};
    std::array<QLabel*, kBandCount> valueLabels_{};
    std::array<QLabel*, kBandCount> nameLabels_{};
};
