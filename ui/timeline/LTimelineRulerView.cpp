/*
 * Draws a time ruler and turns mouse gestures on it into marker moves, scrolling, zooming and tag
 * edits. Positions are document points, and the conversion factor in unit_, points per unit, ties
 * them to time. A press picks a gesture, moves feed it, and endGesture closes it whether it was
 * released or cancelled. A dragged marker is only reported to the client, while zooming goes
 * through updateRulerView, which rescales marker and factor together before the scroll position is
 * restored.
 */
#include "timeline/LTimelineRulerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "timeline/LTimelineRulerTag.h"
#include "util/DNLogger.h"
#include "util/NSColorFromHex.h"

namespace {

std::map<QString, GSRulerUnit>& UnitTable() {
    // A function-local static is built on first use, so units can be registered even while other
    // static objects are still being constructed. All rulers share this table.
    static std::map<QString, GSRulerUnit> table;
    return table;
}

void RegisterDefaultUnits() {
    static std::once_flag once;
    // The lambda calls registerUnitWithName, which must therefore never call RegisterDefaultUnits
    // itself: entering the same once_flag again from inside would deadlock.
    std::call_once(once, [] {
        LTimelineRulerView::registerUnitWithName(QStringLiteral("seconds"), QStringLiteral("s"), 4.37, {2.0F, 5.0F},
                                                 {0.2F, 0.5F});
        LTimelineRulerView::registerUnitWithName(QStringLiteral("frames"), QStringLiteral("f"), 0.17, {5.0F, 2.0F},
                                                 {0.2F});
        LTimelineRulerView::registerUnitWithName(QStringLiteral("milliseconds"), QStringLiteral("ms"), 0.37,
                                                 {2.0F, 5.0F}, {0.2F, 0.5F});
    });
}

// The platform's point-in-rect rule: left and top edges inside, right and bottom edges outside.
bool InRect(const QRectF& r, const QPointF& p) {
    // Half-open edges mean that two touching areas never both claim a point: with one from 0 to 10
    // and the next from 10 to 20, x = 10 belongs to the second alone. A rectangle without width or
    // height holds no point.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QVariantMap ChangeScrollerInfo() { return {{QString::fromLatin1(LTimelineRulerView::kChangeScrollerKey), true}}; }

bool Named(const GSRulerUnit& unit, const char* name) { return unit.unitName() == QLatin1String(name); }

}  // namespace

LTimelineRulerView::LTimelineRulerView(QWidget* parent) : QWidget(parent) {
    RegisterDefaultUnits();
    cell_ = std::make_unique<LTimelineRulerCell>(this);
    setMouseTracking(true);
    // Focus on click brings key presses here, which keyPressEvent needs for Escape to cancel a
    // gesture.
    setFocusPolicy(Qt::ClickFocus);
    // With this attribute Qt doesn't clear the background, so paintEvent has to fill the exposed
    // rectangle before the cell draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LTimelineRulerView::~LTimelineRulerView() = default;

void LTimelineRulerView::registerUnitWithName(const QString& name, const QString& abbreviation,
                                              double unitToPointsConversionFactor, const std::vector<float>& stepUpCycle,
                                              const std::vector<float>& stepDownCycle) {
    GSRulerUnit unit(name, abbreviation, unitToPointsConversionFactor, stepUpCycle, stepDownCycle);
    struct Limits {
        const char* name;
        double label, mark, max, min;
    };
    // The last two columns bound the zoom in updateRulerView: a second is at most 500 points wide,
    // and at 0.07 a width of 700 points spans 10000 seconds. A unit with another name keeps the
    // limits GSRulerUnit gives it.
    static constexpr Limits kLimits[] = {
        {"seconds", 48, 8, 500, 0.07},
        {"frames", 75, 13, 38.5, 0.005},
        {"milliseconds", 48, 11, 1, 0.001},
    };
    for (const Limits& limits : kLimits) {
        if (name == QLatin1String(limits.name)) {
            unit.setMinLabelDistance(limits.label);
            unit.setMinMarkDistance(limits.mark);
            unit.setMaxConversionFactor(limits.max);
            unit.setMinConversionFactor(limits.min);
        }
    }
    // Registering a name again replaces the entry, but a ruler that already took the unit in
    // setMeasurementUnits keeps its own copy, zoom included.
    UnitTable()[name] = unit;
}

std::optional<GSRulerUnit> LTimelineRulerView::registeredUnit(const QString& name) {
    RegisterDefaultUnits();
    const auto found = UnitTable().find(name);
    if (found == UnitTable().end()) {
        return std::nullopt;
    }
    return found->second;
}

// An unknown name leaves the current unit in place. On success the registered factor replaces any
// zoom, and markerLocation_, which is in points, stays as it is.
bool LTimelineRulerView::setMeasurementUnits(const QString& name) {
    const auto unit = registeredUnit(name);
    if (!unit) {
        DNRoughLog("Unknown measurement unit %s", name.toUtf8().constData());
        return false;
    }
    unit_ = *unit;
    invalidateHashMarks();
    update();
    return true;
}

void LTimelineRulerView::setRulerCell(std::unique_ptr<LTimelineRulerCell> cell) {
    // cell_ is used without a null test elsewhere, so a null replacement is ignored. Frame rate
    // and still-marker flag live in the cell, so a new cell brings its own.
    if (cell == nullptr) {
        return;
    }
    cell_ = std::move(cell);
    update();
}

void LTimelineRulerView::setScrollView(QScrollArea* scrollView) {
    if (scrollView_ != nullptr) {
        // Drops every connection from the old bar to this ruler; otherwise its movements would go
        // on causing repaints.
        disconnect(scrollView_->horizontalScrollBar(), nullptr, this, nullptr);
    }
    scrollView_ = scrollView;
    if (scrollView != nullptr) {
        connect(scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        connect(scrollView->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { update(); });
    }
    update();
}

QWidget* LTimelineRulerView::clientView() const { return scrollView_ != nullptr ? scrollView_->widget() : nullptr; }

LTimelineRulerClient* LTimelineRulerView::client() const {
    // A client that was set explicitly wins; otherwise the document widget serves if it implements
    // the interface. The result can be null, so callers test it.
    if (client_ != nullptr) {
        return client_;
    }
    return dynamic_cast<LTimelineRulerClient*>(clientView());
}

void LTimelineRulerView::setOriginOffset(double offset) {
    originOffset_ = offset;
    update();
}

void LTimelineRulerView::setRuleThickness(double thickness) {
    ruleThickness_ = thickness;
    rulerGeometryChanged();
}

void LTimelineRulerView::setReservedThicknessForMarkers(double thickness) {
    reservedThicknessForMarkers_ = thickness;
    rulerGeometryChanged();
}

void LTimelineRulerView::rulerGeometryChanged() {
    updateGeometry();
    update();
}

QSize LTimelineRulerView::sizeHint() const {
    // The bands and the dark row under them.
    return {400, static_cast<int>(std::ceil(ruleThickness_ + reservedThicknessForMarkers_)) + 1};
}

bool LTimelineRulerView::stillMarker() const { return cell_->lockMaker(); }

void LTimelineRulerView::setStillMarker(bool still) {
    cell_->setLockMaker(still);
    update();
}

void LTimelineRulerView::setMarkerLocation(double location) {
    // The signal needs a real change, but the scroll check and repaint run even for an equal
    // value, so setting it again can bring an off-screen marker back into view.
    const bool changed = location != markerLocation_;
    markerLocation_ = location;
    if (changed) {
        Q_EMIT markerLocationChanged(location);
    }
    scrollToMarkerLocationIfNeed();
    update();
}

void LTimelineRulerView::scrollToMarkerLocationIfNeed() {
    // Mouse gestures set lockAutoScroll_, so the view doesn't jump under the pointer while the
    // marker changes.
    if (lockAutoScroll_ || scrollView_ == nullptr) {
        return;
    }
    const QRectF visible = visibleRect();
    if (InRect(visible, QPointF(markerLocation_, visible.y()))) {
        return;
    }
    // The marker lands a third of the way in: with a view 600 wide and the marker at 900, the
    // document scrolls to 700 and the marker shows 200 from the left, if the bar's range allows
    // it.
    scrollDocumentTo(markerLocation_ - scrollView_->width() / 3.0);
    postScroll(2);
}

// The result is in document coordinates. Adding its x to a mouse x turns a ruler position into a
// document position, as the mouse handlers do.
QRectF LTimelineRulerView::visibleRect() const {
    if (scrollView_ == nullptr) {
        return {0.0, 0.0, static_cast<double>(width()), static_cast<double>(height())};
    }
    const QWidget* viewport = scrollView_->viewport();
    return {static_cast<double>(scrollView_->horizontalScrollBar()->value()),
            static_cast<double>(scrollView_->verticalScrollBar()->value()), static_cast<double>(viewport->width()),
            static_cast<double>(viewport->height())};
}

double LTimelineRulerView::documentWidth() const {
    if (scrollView_ == nullptr) {
        return width();
    }
    if (LTimelineRulerClient* c = client()) {
        if (const std::optional<double> kept = c->rulerViewDocumentWidth(const_cast<LTimelineRulerView*>(this))) {
            return *kept;
        }
    }
    if (const QWidget* document = scrollView_->widget()) {
        return document->width();
    }
    return scrollView_->viewport()->width();
}

void LTimelineRulerView::scrollDocumentTo(double x) {
    if (scrollView_ != nullptr) {
        // The scroll bar clamps the value to its range, so a range not yet updated for a new scale
        // would cut the target short.
        scrollView_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(x)));
    }
}

double LTimelineRulerView::verticalScrollerWidth() const {
    if (scrollView_ == nullptr || !scrollView_->verticalScrollBar()->isVisibleTo(scrollView_)) {
        return 0.0;
    }
    return scrollView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollView_);
}

// 0 announces the start and 1 a movement with more to follow; any other value announces the end.
void LTimelineRulerView::postScroll(int which) {
    const QVariantMap info = ChangeScrollerInfo();
    switch (which) {
        case 0:
            Q_EMIT willStartLiveScroll(info);
            break;
        case 1:
            Q_EMIT didLiveScroll(info);
            break;
        default:
            Q_EMIT didEndLiveScroll(info);
            break;
    }
}

// ---- conversions ----

double LTimelineRulerView::msecFromPos(double x) const {
    // Positions include originOffset_, unlike the lengths handled by pixelsFromMsec and
    // msecFromPixels. A factor that isn't positive gives 0 instead of a division by it.
    const double f = unit_.conversionFactor();
    if (!(f > 0.0)) {
        return 0.0;
    }
    if (Named(unit_, "frames")) {
        const long r = cell_->framerate();
        // The position goes to the nearest frame and its time is floored to whole milliseconds: at
        // factor 10, 30 frames a second and no offset, x = 12 is frame 1 and 33 ms. On the way
        // back posFromMsec rounds 0.99 to frame 1 again.
        const double n = std::round((x - originOffset_) / f);
        return r > 0 ? std::floor(n / static_cast<double>(r) * 1000.0) : 0.0;
    }
    if (Named(unit_, "seconds")) {
        return std::floor((x - originOffset_) / f * 1000.0);
    }
    if (Named(unit_, "milliseconds")) {
        return std::floor((x - originOffset_) / f);
    }
    return 0.0;
}

long LTimelineRulerView::frameFromPos(double x) const {
    const double f = unit_.conversionFactor();
    // 0 stands both for frame zero and for a unit other than frames, so a caller has to know the
    // unit.
    if (!Named(unit_, "frames") || !(f > 0.0)) {
        return 0;
    }
    return std::lround((x - originOffset_) / f);
}

double LTimelineRulerView::posFromMsec(double ms) const {
    const double f = unit_.conversionFactor();
    if (Named(unit_, "frames")) {
        return originOffset_ + f * std::round(static_cast<double>(cell_->framerate()) * ms / 1000.0);
    }
    if (Named(unit_, "seconds")) {
        return originOffset_ + f * ms / 1000.0;
    }
    if (Named(unit_, "milliseconds")) {
        return originOffset_ + f * ms;
    }
    return 0.0;
}

double LTimelineRulerView::posFromFrame(long frame) const {
    return Named(unit_, "frames") ? originOffset_ + unit_.conversionFactor() * static_cast<double>(frame) : 0.0;
}

// Goes to the unit's grid and back: whole frames, or whole milliseconds for the other two units.
// With frames at factor 10 and no offset, 52 becomes frame 5 and then 50.
double LTimelineRulerView::uniformPos(double x) const {
    if (Named(unit_, "frames")) {
        return posFromFrame(frameFromPos(x));
    }
    if (Named(unit_, "seconds") || Named(unit_, "milliseconds")) {
        return posFromMsec(msecFromPos(x));
    }
    return x;
}

double LTimelineRulerView::pixelsFromMsec(double ms) const {
    const double f = unit_.conversionFactor();
    if (Named(unit_, "frames")) {
        const long r = cell_->framerate();
        if (r <= 0) {
            return 0.0;
        }
        // Full seconds and the remainder are converted apart: at 30 frames a second, 2033 ms is 2
        // * 30 frames plus 33 / 33.33 rounded to 1, so 61 frames times the factor.
        const auto m = static_cast<long long>(std::trunc(ms));
        const long long s = m / 1000;
        const long long q = m % 1000;
        return f * (static_cast<double>(s * r) + std::round(static_cast<double>(q) / (1000.0 / static_cast<double>(r))));
    }
    if (Named(unit_, "seconds")) {
        // Only complete seconds count in a length: at factor 8, 1500 ms gives 8 points, where
        // posFromMsec gives 12 plus the offset.
        return f * std::floor(ms / 1000.0);
    }
    if (Named(unit_, "milliseconds")) {
        return f * ms;
    }
    return 0.0;
}

double LTimelineRulerView::pixelsFromFrame(long frame) const {
    return Named(unit_, "frames") ? unit_.conversionFactor() * static_cast<double>(frame) : 0.0;
}

double LTimelineRulerView::msecFromPixels(double width) const {
    const double f = unit_.conversionFactor();
    if (!(f > 0.0)) {
        return 0.0;
    }
    if (Named(unit_, "frames")) {
        const long r = cell_->framerate();
        return r > 0 ? std::floor(std::round(width / f) * 1000.0 / static_cast<double>(r)) : 0.0;
    }
    if (Named(unit_, "seconds")) {
        return std::floor(width / f) * 1000.0;
    }
    if (Named(unit_, "milliseconds")) {
        return std::floor(width / f);
    }
    return 0.0;
}

long LTimelineRulerView::frameFromPixels(double width) const {
    const double f = unit_.conversionFactor();
    if (!Named(unit_, "frames") || !(f > 0.0)) {
        return 0;
    }
    return std::lround(width / f);
}

// Seconds are cut down to whole ones: at factor 8 a width of 20 is 2.5 seconds, then 2000 ms, then
// 16 points. Frames round to the nearest instead, so 26 at factor 10 becomes 30.
double LTimelineRulerView::uniformPixels(double width) const {
    if (Named(unit_, "frames")) {
        return pixelsFromFrame(frameFromPixels(width));
    }
    if (Named(unit_, "seconds") || Named(unit_, "milliseconds")) {
        return pixelsFromMsec(msecFromPixels(width));
    }
    return width;
}

double LTimelineRulerView::msecFromFrame(long frame) const {
    const long r = cell_->framerate();
    if (r <= 0) {
        return 0.0;
    }
    // Frame 61 at 30 a second is 2000 + 1000 / 30, about 2033.33 ms. The fraction is kept, unlike
    // in msecFromPos.
    return static_cast<double>((frame / r) * 1000) + static_cast<double>(frame % r) * 1000.0 / static_cast<double>(r);
}

double LTimelineRulerView::frameFromMsec(double ms) const {
    const auto r = static_cast<double>(cell_->framerate());
    // Flooring keeps the remainder from going negative for times before zero: -500 ms at 30 frames
    // a second is second -1 plus 15 frames, which makes -15.
    const double s = std::floor(ms / 1000.0);
    return s * r + std::round((ms / 1000.0 - s) * r);
}

// ---- zoom ----

double LTimelineRulerView::scalePercent() const {
    // The fourth root undoes the fourth power in setScalePercent, so a share of 0.0625 reads as 50
    // percent. Without the max, a negative share would make pow return NaN.
    return 100.0 * std::pow(std::max(0.0, unit_.factorPercentage()), 0.25);
}

namespace {

// Tells the ruler's client that a change of scale (with its scroll) begins, and that it ended.
class RescaleScope {
public:
    // The client is kept for the scope's lifetime, so the end goes to whoever got the start, and
    // it must outlive the scope. fitSizeToDuration opens a scope around the one in
    // pri_fitSizeToDuration, so a client has to cope with nested pairs.
    RescaleScope(LTimelineRulerClient* client, LTimelineRulerView* ruler) : client_(client), ruler_(ruler) {
        if (client_ != nullptr) {
            client_->rulerViewWillRescale(ruler_);
        }
    }
    ~RescaleScope() {
        if (client_ != nullptr) {
            client_->rulerViewDidRescale(ruler_);
        }
    }
    RescaleScope(const RescaleScope&) = delete;
    RescaleScope& operator=(const RescaleScope&) = delete;

private:
    LTimelineRulerClient* client_;
    LTimelineRulerView* ruler_;
};

}  // namespace

void LTimelineRulerView::setScalePercent(double percent, bool moreEvent) {
    const RescaleScope rescale(client(), this);
    const QRectF visible = visibleRect();
    const double f = unit_.conversionFactor();
    // The first call of a run fixes the point that stays put: the marker if it is on screen,
    // otherwise the left edge. Later calls reuse it until one with moreEvent false closes the run.
    if (!changeByPercent_) {
        if (visible.x() < markerLocation_ && markerLocation_ < visible.right() && f > 0.0) {
            stillTime_ = markerLocation_ / f;
            stillOffset_ = markerLocation_ - visible.x();
        } else {
            stillTime_ = f > 0.0 ? (visible.x() - originOffset_) / f : 0.0;
            stillOffset_ = 0.0;
        }
        changeByPercent_ = true;
        if (LTimelineRulerClient* c = client()) {
            c->rulerViewStartScale(this);
        }
    }
    const double s = std::clamp(percent, 0.0001, 100.0);
    const double min = unit_.minConversionFactor();
    const double max = unit_.maxConversionFactor();
    // The fourth power gives finer control at the low end: for seconds, 50 percent is 0.07 +
    // 499.93 * 0.0625, about 31.3 points a second.
    updateRulerView(static_cast<float>(min + (max - min) * std::pow(s / 100.0, 4.0)));
    // Must follow updateRulerView: it needs the new factor and overrides any scroll made by
    // setMarkerLocation. With the marker at 400, the view at 300 and factor 10, the anchor is 40
    // units at offset 100; factor 20 scrolls to 800 - 100 = 700, so the marker stays 100 from the
    // left edge.
    scrollDocumentTo(stillTime_ * unit_.conversionFactor() - stillOffset_);
    if (moreEvent) {
        postScroll(1);
        return;
    }
    postScroll(2);
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewEndScale(this);
    }
    stillOffset_ = 0.0;
    stillTime_ = 0.0;
    changeByPercent_ = false;
}

void LTimelineRulerView::updateRulerView(double factor) {
    const double old = unit_.conversionFactor();
    // The marker is held at a rounded count of units, so it keeps its time to the nearest unit: 41
    // at factor 4 is 10.25, taken as 10, and at factor 8 it moves to 80.
    const double u = old > 0.0 ? RulerRoundHalfUp(markerLocation_ / old) : 0.0;
    if (factor > unit_.maxConversionFactor()) {
        factor = unit_.maxConversionFactor();
    }
    if (factor < unit_.minConversionFactor()) {
        factor = unit_.minConversionFactor();
    }
    setMarkerLocation(u * factor);
    unit_.setConversionFactor(factor);
    invalidateHashMarks();
    update();
    // The client hears the clamped factor, and only once unit_ holds it, so conversions made in
    // the callback use the new scale.
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewScaleToFactor(this, factor);
    }
}

void LTimelineRulerView::pri_fitSizeToDuration(double durationMs) {
    if (!(durationMs > 0.0)) {
        return;
    }
    const RescaleScope rescale(client(), this);
    const double frameWidth = scrollView_ != nullptr ? scrollView_->width() : width();
    const double scroller = verticalScrollerWidth();
    // A view 1000 wide with a 15-point scroller and no offset leaves 983, so 10 seconds give 98.3
    // points a second. updateRulerView clamps the factor, so an extreme duration may not fit
    // exactly.
    const double available = frameWidth - (scroller > 0.0 ? scroller + 2.0 : 0.0) - originOffset_;
    double factor = 1.0;
    if (Named(unit_, "seconds")) {
        factor = available / (durationMs / 1000.0);
    } else if (Named(unit_, "frames")) {
        factor = available / (durationMs / 1000.0) / static_cast<double>(std::max(1L, cell_->framerate()));
    } else if (Named(unit_, "milliseconds")) {
        factor = available / durationMs;
    }
    LTimelineRulerClient* c = client();
    if (c != nullptr) {
        c->rulerViewStartScale(this);
    }
    updateRulerView(factor);
    if (c != nullptr) {
        c->rulerViewEndScale(this);
    }
}

void LTimelineRulerView::fitSizeToDuration(double durationMs) {
    const RescaleScope rescale(client(), this);
    pri_fitSizeToDuration(durationMs);
    scrollDocumentTo(0.0);
    // The end signal comes after the rescale scope has closed. With the ruler as context, the
    // timer is dropped if the ruler is destroyed first.
    QTimer::singleShot(250, this, [this] { postScroll(2); });
}

void LTimelineRulerView::fitSizeToTimeRange(double locationMs, double lengthMs) {
    const RescaleScope rescale(client(), this);
    pri_fitSizeToDuration(lengthMs);
    // Scrolling follows the zoom because posFromMsec uses the factor just set. A length of zero or
    // less skips the zoom but still scrolls.
    scrollDocumentTo(posFromMsec(locationMs));
    QTimer::singleShot(250, this, [this] { postScroll(2); });
}

void LTimelineRulerView::resetDefaultUnitFacotr() {
    // Unlike updateRulerView, this neither asks for a repaint nor tells the client.
    unit_.resetDefaultToFactor();
    cell_->setCacheIsValid(false);
}

void LTimelineRulerView::invalidateHashMarks() { cell_->invalidateHashMarks(); }

// ---- drawing ----

void LTimelineRulerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF rect = event->rect();
    painter.fillRect(rect, cell_->markBackgroundColor());
    painter.fillRect(QRectF(0, ruleThickness_ + reservedThicknessForMarkers_, rect.width(), 1.0),
                     NSColorFromHex(QStringLiteral("0x212121")));
    cell_->drawHashMarksAndLabelsInRect(painter, rect, unit_);
}

// ---- the marker's steps ----

void LTimelineRulerView::moveMarkerByDelta(double start, double deltaX, const std::vector<double>& snapLocations,
                                           bool moreEvent) {
    const double scroller = verticalScrollerWidth();
    const double margin = scroller > 0.0 ? scroller : 1.0;
    const double f = unit_.conversionFactor();
    // deltaX is the whole distance since the press, not the last step, so rounding doesn't build
    // up over a drag. The max keeps the upper bound from falling below 0, which std::clamp
    // requires.
    double x = std::clamp(start + deltaX, 0.0, std::max(0.0, documentWidth() - margin));
    if (f > 0.0) {
        x = RulerRoundHalfUp(x / f) * f;
    }
    // Snapping comes after rounding to whole units, so it may leave that grid: at factor 8, 40 +
    // 13 = 53 becomes 7 units, or 56, and a snap location within kSnapDistance of 56 replaces it.
    // The first match is taken, not the nearest.
    for (double p : snapLocations) {
        if (std::fabs(x - p) < kSnapDistance) {
            x = p;
            break;
        }
    }
    if (LTimelineRulerClient* c = client()) {
        // markerLocation_ isn't changed here; the client gets the proposed position and any move
        // is left to it.
        c->rulerViewDidMoveMarker(this, x, moreEvent);
    }
    const QRectF visible = visibleRect();
    if (scrollView_ != nullptr && !InRect(visible, QPointF(x, visible.y() + visible.height() / 2.0))) {
        scrollView_->ensureVisible(static_cast<int>(x), static_cast<int>(visible.y() + visible.height() / 2.0), 0, 0);
        postScroll(moreEvent ? 1 : 2);
    }
}

void LTimelineRulerView::moveMarkerByPosition(double documentX, bool moreEvent) {
    const double scroller = verticalScrollerWidth();
    const double margin = scroller > 0.0 ? scroller : 1.0;
    const double f = unit_.conversionFactor();
    // Bounds and rounding match moveMarkerByDelta, but there are no snap locations on this path,
    // which endGesture uses for a click.
    double x = std::clamp(documentX - originOffset_, 0.0, std::max(0.0, documentWidth() - margin));
    if (f > 0.0) {
        x = RulerRoundHalfUp(x / f) * f;
    }
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewDidMoveMarker(this, x, moreEvent);
    }
    const QRectF visible = visibleRect();
    if (scrollView_ != nullptr && !InRect(visible, QPointF(x, visible.y()))) {
        scrollView_->ensureVisible(static_cast<int>(x), static_cast<int>(visible.y()), 0, 0);
        postScroll(moreEvent ? 1 : 2);
    }
}

void LTimelineRulerView::updateMarkerPositionInFrame(int step) {
    double x = 0.0;
    // A step is one frame with frames but a full second with the other two units. At factor 10 a
    // marker at 52 is frame 5, so a step of 1 proposes 60.
    if (Named(unit_, "frames")) {
        x = pixelsFromFrame(frameFromPixels(markerLocation_) + step);
    } else if (Named(unit_, "seconds") || Named(unit_, "milliseconds")) {
        x = posFromMsec(msecFromPos(markerLocation_) + step * 1000.0);
    } else {
        return;
    }
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewDidMoveMarker(this, x, false);
    }
}

void LTimelineRulerView::scaleRulerStart(double rulerX) {
    const QRectF visible = visibleRect();
    const double f = unit_.conversionFactor();
    if (!(f > 0.0)) {
        return;
    }
    // The anchor is the marker while it is on screen, else the left edge. The pointer's distance
    // from it is kept in units and in points, and the quotient of the two starts out as the
    // current factor.
    if (visible.x() < markerLocation_ && markerLocation_ < visible.right()) {
        stillTime_ = markerLocation_ / f;
        stillOffset_ = markerLocation_ - visible.x();
        deltaTimeAtMouseDown_ = (rulerX + visible.x()) / f - stillTime_;
        distanceAtMouseDown_ = rulerX + visible.x() - markerLocation_;
    } else {
        stillTime_ = visible.x() / f;
        stillOffset_ = 0.0;
        deltaTimeAtMouseDown_ = rulerX / f;
        distanceAtMouseDown_ = rulerX;
    }
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewStartScale(this);
    }
}

void LTimelineRulerView::scaleRulerUpdate(double deltaX) {
    const RescaleScope rescale(client(), this);
    // Dragging right zooms in on either side of the anchor: 100 points over 10 units plus 10 gives
    // 110 / 10 = 11, and on the left -100 over -10 becomes -110 / -10, again 11.
    distanceAtMouseDown_ += distanceAtMouseDown_ < 0.0 ? -deltaX : deltaX;
    // Zero means the drag began exactly on the anchor, where no factor can be derived.
    if (deltaTimeAtMouseDown_ != 0.0) {
        updateRulerView(distanceAtMouseDown_ / deltaTimeAtMouseDown_);
    }
    scrollDocumentTo(stillTime_ * unit_.conversionFactor() - stillOffset_);
    postScroll(1);
}

void LTimelineRulerView::scaleRulerEnd() {
    if (LTimelineRulerClient* c = client()) {
        c->rulerViewEndScale(this);
    }
    stillTime_ = 0.0;
    stillOffset_ = 0.0;
    deltaTimeAtMouseDown_ = 0.0;
    distanceAtMouseDown_ = 0.0;
}

// ---- the mouse ----

void LTimelineRulerView::rightMouseDown(const QPointF& point) {
    const auto tag = cell_->tagAtPoistion(point);
    // The delegate can decline by returning false; the click then counts as one on empty ruler and
    // asks for a new tag there.
    if (tag != nullptr && tagDelegate_ != nullptr && tagDelegate_->timelineRulerViewRightClickTag(this, tag.get())) {
        return;
    }
    if (tagDelegate_ != nullptr) {
        tagDelegate_->timelineRulerViewNewTagAtPos(this, point.x() + visibleRect().x());
    }
}

void LTimelineRulerView::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (gesture_.mode != Mode::None) {
        // Another button during a gesture ends it as Escape does.
        endGesture(false);
        return;
    }
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) != 0)) {
        rightMouseDown(point);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QRectF visible = visibleRect();
    const QPointF documentPoint(point.x() + visible.x(), point.y());
    // Built in a local and stored only at the end, so an early return leaves gesture_ at None and
    // the moves and release that follow do nothing.
    Gesture gesture;
    gesture.markerAtPress = markerLocation_;
    gesture.pressPoint = point;
    gesture.lastX = point.x();
    const auto tag = cell_->tagAtPoistion(point);

    int highlight = 0;
    // The order of the tests settles overlaps: marker, step buttons, tags, then the bands. The
    // cell's frames are compared in document coordinates, while tagAtPoistion takes the ruler's
    // own.
    if (InRect(cell_->markerFrame(), documentPoint)) {
        highlight = 3;
        gesture.mode = Mode::Marker;
    } else if (InRect(cell_->previousButtonFrame(), documentPoint)) {
        highlight = 1;
        gesture.mode = Mode::Step;
        gesture.step = -1;
    } else if (InRect(cell_->nextButtonFrame(), documentPoint)) {
        highlight = 2;
        gesture.mode = Mode::Step;
        gesture.step = 1;
    }
    if (highlight != 0) {
        cell_->setHighlightRulerButton(highlight);
        if (stillMarker()) {
            cell_->setHighlightRulerButton(0);
            return;
        }
        lockAutoScroll_ = true;
        if (gesture.mode == Mode::Marker) {
            if (LTimelineRulerClient* c = client()) {
                gesture.snaps = c->rulerViewAutoSnapLocations(this).value_or(std::vector<double>{});
            }
        }
    } else if (tag != nullptr) {
        if (tagDelegate_ != nullptr) {
            tagDelegate_->timelineRulerViewSelectTag(this, tag.get());
        }
        lockAutoScroll_ = true;
        gesture.mode = Mode::Tag;
        gesture.tag = tag;
    } else if (InRect(QRectF(0, 0, documentWidth(), ruleThickness_ + reservedThicknessForMarkers_ -
                                                       cell_->heightOfScaleRegion()),
                      documentPoint)) {
        // Above the scale region a drag scrolls; elsewhere it zooms. This start signal is matched
        // by the end signal in endGesture, even if the mouse never moves.
        postScroll(0);
        lockAutoScroll_ = true;
        gesture.mode = Mode::Scroll;
    } else {
        lockAutoScroll_ = true;
        gesture.mode = Mode::Scale;
    }
    gesture_ = std::move(gesture);
}

void LTimelineRulerView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gesture_.mode == Mode::None) {
        const auto tag = cell_->tagAtPoistion(event->position());
        if (tag != nullptr && tagDelegate_ != nullptr && tagDelegate_->timelineRulerViewHighlightTag(this, tag.get())) {
            return;
        }
    }
    // Qt delivers the second press of a double click here, not to mousePressEvent, so it is passed
    // on unless the delegate took the tag; otherwise a quick second click would be lost.
    mousePressEvent(event);
}

void LTimelineRulerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    // Mouse tracking is on, so moves also arrive with no button down; those only set the cursor.
    if (gesture_.mode == Mode::None || (event->buttons() & Qt::LeftButton) == 0) {
        updateCursor(point);
        return;
    }
    const double deltaX = point.x() - gesture_.lastX;
    gesture_.lastX = point.x();
    gesture_.total += deltaX;
    ++gesture_.drags;
    switch (gesture_.mode) {
        case Mode::Marker:
            moveMarkerByDelta(gesture_.markerAtPress, gesture_.total, gesture_.snaps, true);
            break;
        case Mode::Scale:
            // The first move only fixes the anchor, and its own distance isn't applied; zooming
            // starts with the second.
            if (gesture_.drags == 1) {
                scaleRulerStart(point.x());
            } else {
                scaleRulerUpdate(deltaX);
            }
            break;
        case Mode::Scroll:
            // Subtracting makes the document follow the pointer: 5 points to the right lower the
            // scroll position by 5.
            scrollDocumentTo(visibleRect().x() - deltaX);
            postScroll(1);
            break;
        case Mode::Tag:
            if (tagDelegate_ != nullptr) {
                // The first move announces the drag without a position. A press without movement
                // sends neither this nor the matching end.
                if (gesture_.drags == 1) {
                    tagDelegate_->timelineRulerViewStartMoveTag(this, gesture_.tag.get());
                } else {
                    tagDelegate_->timelineRulerViewMoveTag(this, gesture_.tag.get(), point.x() + visibleRect().x());
                }
            }
            update();
            break;
        case Mode::Step:
        case Mode::None:
            break;
    }
}

void LTimelineRulerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gesture_.mode != Mode::None) {
        endGesture(true);
    }
}

void LTimelineRulerView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && gesture_.mode != Mode::None) {
        endGesture(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LTimelineRulerView::endGesture(bool confirmed) {
    // Taken out and reset before any callback, so a client or delegate that calls back into the
    // ruler finds no gesture under way and can't end it twice.
    Gesture gesture = std::move(gesture_);
    gesture_ = Gesture{};
    switch (gesture.mode) {
        case Mode::Marker:
            // Cancelled: the marker goes back to where the press found it.
            moveMarkerByDelta(gesture.markerAtPress, confirmed ? gesture.total : 0.0, gesture.snaps, false);
            break;
        case Mode::Scale:
            if (gesture.drags > 0) {
                scaleRulerEnd();
            }
            break;
        case Mode::Scroll:
            postScroll(2);
            break;
        case Mode::Step:
            if (confirmed) {
                updateMarkerPositionInFrame(gesture.step);
            }
            break;
        case Mode::Tag:
            if (gesture.drags > 0 && tagDelegate_ != nullptr) {
                tagDelegate_->timelineRulerViewEndMoveTag(this, gesture.tag.get());
            }
            break;
        case Mode::None:
            break;
    }
    // A press with at most two moves counts as a click and places the marker, unless it is still.
    // visibleRect is read afresh because those moves may have scrolled the document.
    if (confirmed && (gesture.mode == Mode::Scale || gesture.mode == Mode::Scroll) && gesture.drags <= 2 &&
        !stillMarker()) {
        moveMarkerByPosition(gesture.pressPoint.x() + visibleRect().x(), false);
    }
    // Unlocked only now, so a marker set by the client during the calls above doesn't trigger the
    // automatic scroll.
    lockAutoScroll_ = false;
    cell_->setHighlightRulerButton(0);
}

void LTimelineRulerView::updateCursor(const QPointF& point) {
    // Areas are tried in the order the cell lists them, so where two overlap the earlier one sets
    // the cursor.
    for (const RulerCursorArea& area : cell_->resetCursorRectsForView(*this)) {
        if (InRect(area.rect, point)) {
            setCursor(area.shape);
            return;
        }
    }
    unsetCursor();
}
