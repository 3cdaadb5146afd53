/*
 * Keeps ten gains, their sliders and labels, and the filled curve in step. New gains from the
 * owner are stored, pushed into sliders and labels, and only then turned into curve points,
 * because the points are read back from the sliders' geometry and values. A slider move takes the
 * short way: one band is stored, its label and the curve are refreshed, and the owner's callback
 * runs last. The curve view holds no gains, just the points and tick positions it was last given.
 */
#include "audioeditor/EQModifierViewController.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "controls/CellSlider.h"
#include "controls/ColorSliderCell.h"

namespace {

// The band editor's own layout: ten sliders side by side, value labels above, band names below.
constexpr double kViewWidth = 560.0;
constexpr double kViewHeight = 220.0;
constexpr double kSliderTop = 30.0;
constexpr double kSliderHeight = 160.0;
constexpr double kSliderWidth = 24.0;
// The centres run from 46 to 46 + 9 * 52 = 514, which leaves the same 46 points free at the right
// of the 560 point view. Labels 48 wide at a spacing of 52 keep 4 points between neighbours.
constexpr double kFirstSliderCentre = 46.0;
constexpr double kSliderSpacing = 52.0;
constexpr double kLabelWidth = 48.0;
constexpr double kLabelHeight = 16.0;
// The tick marks: 10 x 1 points at both sides.
constexpr double kTickWidth = 10.0;
constexpr double kTickHeight = 1.0;

const char* const kBandNames[EQModifierViewController::kBandCount] = {"31", "62", "125", "250", "500",
                                                                      "1K", "2K", "4K",  "8K",  "16K"};

// The result has exactly ten entries, so the loops over the bands can index it unchecked. Three
// values are followed by seven zeros, twelve lose their last two, and an empty list gives ten
// zeros.
std::vector<double> TenValues(const std::vector<double>& values) {
    std::vector<double> ten(EQModifierViewController::kBandCount, 0.0);
    std::copy_n(values.begin(), std::min(values.size(), ten.size()), ten.begin());
    return ten;
}

}  // namespace

// ---- EQWaveView ----

EQWaveView::EQWaveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("eqWaveView"));
    // This view covers the whole editor, so without the attribute it would take the mouse events
    // that fall between the sliders instead of leaving them to the parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EQWaveView::updateWavingPoints(const std::vector<QPointF>& points) {
    points_ = points;
    update();
}

void EQWaveView::updateStickMin(double stickMin, double stickMax) {
    stickMin_ = stickMin;
    stickMax_ = stickMax;
    update();
}

void EQWaveView::setEnabledLook(bool enabled) {
    enabled_ = enabled;
    update();
}

double EQWaveView::MidLine(double height) {
    // Half a point above the centre, the middle tick's lower edge.
    return height / 2.0 - 0.5;
}

// Starts at the bottom left, rises to the middle line, passes through the knobs and comes back to
// the middle line at the right edge before closing along the bottom. The points must run from left
// to right, or the outline folds back on itself. With no points the top is a straight middle line.
QPainterPath EQWaveView::CurvePath(const QSizeF& size, const std::vector<QPointF>& points) {
    const double w = size.width();
    const double h = size.height();
    const double m = MidLine(h);
    QPainterPath path;
    path.moveTo(0.0, h);
    path.lineTo(0.0, m);
    QPointF q(0.0, m);
    for (const QPointF& p : points) {
        // From (0, 109.5) to a first knob at x 46 both control points lie at x 23, one at the
        // height of each end, which makes the curve leave and arrive horizontally.
        const double c = (q.x() + p.x()) / 2.0;
        path.cubicTo(c, q.y(), c, p.y(), p.x(), p.y());
        q = p;
    }
    const double c = (q.x() + w) / 2.0;
    path.cubicTo(c, q.y(), c, m, w, m);
    path.lineTo(w, h);
    path.lineTo(0.0, h);
    path.closeSubpath();
    return path;
}

QColor EQWaveView::TopColor(bool enabled) {
    return enabled ? QColor::fromRgbF(0.118f, 0.18f, 0.278f) : QColor::fromRgbF(0.22f, 0.22f, 0.22f);
}

QColor EQWaveView::BottomColor() {
    return QColor::fromRgbF(0.125f, 0.125f, 0.125f);
}

QColor EQWaveView::TickColor() {
    return QColor::fromRgbF(0.255f, 0.255f, 0.255f);
}

void EQWaveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = CurvePath(QSizeF(size()), points_);
    // The gradient spans the path and not the widget, so its top colour sits at the curve's
    // highest point and moves as bands are raised.
    const QRectF bounds = path.boundingRect();
    QLinearGradient gradient(0.0, bounds.top(), 0.0, bounds.bottom());
    gradient.setColorAt(0.0, TopColor(enabled_));
    gradient.setColorAt(1.0, BottomColor());
    painter.fillPath(path, gradient);
    // Both values start at 0, so no ticks appear until updateStickMin has delivered real
    // positions.
    if (stickMax_ != stickMin_) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // For a height of 220 this is 109.5 - 1 = 108.5, so the tick's lower edge lies on the
        // middle line where the curve begins and ends.
        const double middle = MidLine(height()) - kTickHeight;
        const double right = width() - kTickWidth;
        for (const double x : {0.0, right}) {
            for (const double y : {stickMin_, middle, stickMax_}) {
                painter.fillRect(QRectF(x, y, kTickWidth, kTickHeight), TickColor());
            }
        }
    }
}

// ---- EQModifierViewController ----

EQModifierViewController::EQModifierViewController(const std::vector<double>& hzValues, QWidget* parent)
    : QWidget(parent), hertzValues_(TenValues(hzValues)) {
    setObjectName(QStringLiteral("EQModifierViewController"));
    // The size has to be set before the curve view copies rect() below.
    resize(static_cast<int>(kViewWidth), static_cast<int>(kViewHeight));
    // The disabled rule is what dims the value labels when setEditable turns them off; the name
    // labels are not switched there and keep their colour.
    setStyleSheet(QStringLiteral("QLabel { color: #b3b3b3; } QLabel:disabled { color: #555555; }"));
    // The curve first, so the sliders and labels stay above it.
    waveView_ = new EQWaveView(this);
    waveView_->setGeometry(rect());
    QFont small = font();
    small.setPointSizeF(10.0);
    for (int i = 0; i < kBandCount; ++i) {
        const double centre = kFirstSliderCentre + kSliderSpacing * i;
        auto* slider = new CellSlider(this);
        slider->setObjectName(QStringLiteral("hzSlider%1").arg(i + 1));
        auto cell = std::make_unique<ColorSliderCell>();
        cell->progressColor = EditableFillColor();
        cell->slotColor = QColor(0x3a, 0x3a, 0x3a);
        cell->radius = 1.0;
        // Ownership of the cell moves to the slider here, so its colours are set beforehand; later
        // changes go through the slider's cell().
        slider->setCell(std::move(cell));
        slider->setVertical(true);
        slider->setMinValue(kMinGain);
        slider->setMaxValue(kMaxGain);
        slider->setSmallControlSize(true);
        slider->setGeometry(
            QRectF(centre - kSliderWidth / 2.0, kSliderTop, kSliderWidth, kSliderHeight).toRect());
        // All ten sliders share this handler, which finds the band by comparing pointers with
        // sliders_.
        slider->setAction([this](CellSlider* sender) { updateSliderValue(sender); });
        sliders_[static_cast<size_t>(i)] = slider;

        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("hzValueLabel%1").arg(i + 1));
        value->setAlignment(Qt::AlignCenter);
        value->setFont(small);
        value->setGeometry(
            QRectF(centre - kLabelWidth / 2.0, kSliderTop - kLabelHeight - 6.0, kLabelWidth, kLabelHeight)
                .toRect());
        valueLabels_[static_cast<size_t>(i)] = value;

        auto* name = new QLabel(QString::fromLatin1(kBandNames[i]), this);
        name->setObjectName(QStringLiteral("hzNameLabel%1").arg(i + 1));
        name->setAlignment(Qt::AlignCenter);
        name->setFont(small);
        name->setGeometry(
            QRectF(centre - kLabelWidth / 2.0, kSliderTop + kSliderHeight + 6.0, kLabelWidth, kLabelHeight)
                .toRect());
        nameLabels_[static_cast<size_t>(i)] = name;
    }
    // Comes last because it needs every slider placed and given its range, and every value label
    // created.
    refreshWithSliderReload();
}

EQModifierViewController::~EQModifierViewController() = default;

QColor EQModifierViewController::EditableFillColor() {
    return QColor::fromRgbF(0.086f, 0.408f, 0.898f);
}

QColor EQModifierViewController::ReadOnlyFillColor() {
    // The platform's dark grey.
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}

QString EQModifierViewController::FormatGain(double value) {
    // asprintf formats in the C locale, so the decimal separator is a point whatever the user's
    // language: 3 gives "3.00".
    return QString::asprintf("%.2f", value);
}

void EQModifierViewController::refreshWithSliderReload() {
    // The order matters: the points are computed from the slider values set here, and min_ and
    // max_ are filled in by calculateWavingPoints before they are passed on.
    initialSliderValues();
    const std::vector<QPointF> points = calculateWavingPoints();
    waveView_->updateStickMin(min_, max_);
    waveView_->updateWavingPoints(points);
}

void EQModifierViewController::updateHZValues(const std::vector<double>& values) {
    hertzValues_ = TenValues(values);
    refreshWithSliderReload();
}

void EQModifierViewController::initialSliderValues() {
    for (size_t i = 0; i < sliders_.size(); ++i) {
        sliders_[i]->setDoubleValue(hertzValues_[i]);
        valueLabels_[i]->setText(FormatGain(hertzValues_[i]));
    }
}

std::vector<QPointF> EQModifierViewController::calculateWavingPoints() {
    // The tick marks lie 4 points under each end of the travel (1 point high, so their top edges
    // are 3 points under the ends in this view's downward y).
    const QRectF first = QRectF(sliders_[0]->geometry());
    // With a slider at y 30 and 160 high, min_ is 193 and max_ is 33: min_ belongs to the lowest
    // gain and is the larger y.
    min_ = first.y() + first.height() + 3.0;
    max_ = first.y() + 3.0;
    std::vector<QPointF> points;
    points.reserve(sliders_.size());
    for (const CellSlider* slider : sliders_) {
        const QRectF frame = QRectF(slider->geometry());
        const double span = slider->maxValue() - slider->minValue();
        // A gain of +10 gives r = 30 / 40 = 0.75 and y = 190 - 0.75 * 160 = 70; a gain of 0 gives
        // y 110. An empty range puts the knob at the bottom instead of dividing by zero.
        const double r = span != 0.0 ? (slider->doubleValue() - slider->minValue()) / span : 0.0;
        points.emplace_back(frame.x() + frame.width() / 2.0, frame.y() + frame.height() - r * frame.height());
    }
    return points;
}

void EQModifierViewController::updateSliderValue(CellSlider* sender) {
    if (sender == nullptr) {
        return;
    }
    size_t band = sliders_.size() - 1;
    for (size_t i = 0; i + 1 < sliders_.size(); ++i) {
        if (sliders_[i] == sender) {
            band = i;
            break;
        }
    }
    const double value = sender->doubleValue();
    valueLabels_[band]->setText(FormatGain(value));
    // Stored before the callback runs, so an owner that reads hertzValues from it sees the new
    // gain.
    hertzValues_[band] = value;
    // The tick positions are not sent again, as they depend on the sliders' geometry and not on
    // their values.
    waveView_->updateWavingPoints(calculateWavingPoints());
    if (notifyChangedBlock_) {
        // A copy: the owner may replace its callback while it runs.
        const NotifyChangedBlock block = notifyChangedBlock_;
        block(this);
    }
}

void EQModifierViewController::setEditable(bool editable) {
    editable_ = editable;
    for (size_t i = 0; i < sliders_.size(); ++i) {
        sliders_[i]->setEnabled(editable);
        // The colour is written straight into the cell, hence the explicit update of the slider
        // below. A cell of another type keeps its own colours.
        if (auto* cell = dynamic_cast<ColorSliderCell*>(sliders_[i]->cell())) {
            cell->progressColor = editable ? EditableFillColor() : ReadOnlyFillColor();
        }
        sliders_[i]->update();
        valueLabels_[i]->setEnabled(editable);
    }
    waveView_->setEnabledLook(editable);
}

CellSlider* EQModifierViewController::hzSlider(int band) const {
    // Bands count from 1 and the array from 0: band 3 is index 2, while 0 and 11 give null.
    return band >= 1 && band <= kBandCount ? sliders_[static_cast<size_t>(band - 1)] : nullptr;
}

ColorSliderCell* EQModifierViewController::hzSliderCell(int band) const {
    CellSlider* slider = hzSlider(band);
    // Null has two causes here: a band out of range, or a slider whose cell is not a
    // ColorSliderCell.
    return slider != nullptr ? dynamic_cast<ColorSliderCell*>(slider->cell()) : nullptr;
}

QLabel* EQModifierViewController::hzValueLabel(int band) const {
    return band >= 1 && band <= kBandCount ? valueLabels_[static_cast<size_t>(band - 1)] : nullptr;
}

QLabel* EQModifierViewController::hzNameLabel(int band) const {
    return band >= 1 && band <= kBandCount ? nameLabels_[static_cast<size_t>(band - 1)] : nullptr;
}

void EQModifierViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The curve keeps the view's whole area at (0, 0), so the knob points need no conversion.
    waveView_->setGeometry(rect());
}
