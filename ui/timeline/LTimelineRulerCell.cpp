/*
 * Paints a timeline ruler and answers hit tests and cursor areas for the same geometry. A repaint
 * enters through drawHashMarksAndLabelsInRect, which refreshes the cached spacing, cuts the dirty
 * rect to the timeline's extent and then paints ground, ticks, labels, flags and play-head marker
 * in that order, later ones on top. Drawing and flag hit tests both measure x from zeroPosition,
 * so a flag is found where it was drawn. The spacing stays cached until it is invalidated, and
 * changes to the flag list request a redraw.
 */
#include "timeline/LTimelineRulerCell.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "timeline/LTimelineRulerTag.h"
#include "timeline/LTimelineRulerView.h"
#include "util/NSColorFromHex.h"

namespace {

// The scale the shared images are built at, so they stay sharp on high-density screens.
constexpr qreal kImageScale = 2.0;

// Sizes are in points: 13 x 35 becomes 26 x 70 pixels. The minimum of one pixel keeps an empty
// size from giving a null image, which a QPainter cannot paint on.
QImage BlankImage(const QSizeF& size) {
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width() * kImageScale))),
                 std::max(1, static_cast<int>(std::ceil(size.height() * kImageScale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before any painter opens on the image, so that callers draw in points rather than
    // pixels.
    image.setDevicePixelRatio(kImageScale);
    // A new QImage has uninitialised pixels, so without the fill the area outside the outline
    // would show garbage.
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

QImage FilledFlagImage(const QSizeF& size, const QColor& color, const QPainterPath& outline) {
    QImage image = BlankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, color.isValid() ? color : QColor::fromRgbF(0.0F, 1.0F, 0.0F, 0.8F));
    return image;
}

// The tolerance absorbs float error from dividing points by points per unit: 2.95 counts as 3 and
// is labelled, 2.5 is 0.5 away and is not.
bool ShouldLabelLocation(float v) { return std::fabs(v - static_cast<float>(RulerRoundHalfUp(v))) <= 0.1F; }

// Walks the unit's steps down until the distance is no longer above the minimum, then back up
// until it is no longer below it. With d = 100, a minimum of 8 and steps 5, 2, 5 for indices 0,
// -1, -2, the walk goes 100, 20, 10, 2 and back to 10.
RulerSpacing ComputeRulerSpacing(const GSRulerUnit& unit, double d, double* labelDistance) {
    RulerSpacing spacing;
    spacing.unitToRuler = static_cast<float>(d);
    spacing.markDistance = static_cast<float>(d);
    const auto minMark = static_cast<float>(unit.minMarkDistance());
    int i = 0;
    // A guard against degenerate cycles (steps of 1, or a zero factor): the walk gives up.
    constexpr int kMaxSteps = 4096;
    // One count runs through all three loops, and each limit is higher than the last, so a loop
    // that gives up still leaves steps for the next.
    int guard = 0;
    while (spacing.markDistance > minMark && guard++ < kMaxSteps) {
        spacing.markDistance /= unit.stepForIndex(i);
        --i;
    }
    while (minMark > spacing.markDistance && spacing.markDistance > 0.0F && guard++ < 2 * kMaxSteps) {
        // The index moves before the multiplication because the walk down left it one past the
        // last step used; the first step up thus undoes the last division exactly.
        ++i;
        spacing.markDistance *= unit.stepForIndex(i);
    }
    double label = spacing.markDistance;
    while (unit.minLabelDistance() > label && label > 0.0 && guard++ < 3 * kMaxSteps) {
        label *= unit.stepForIndex(i);
        ++i;
    }
    // A distance of zero would divide by zero here, so it yields 1. The lower bound of 1 also
    // keeps the modulo in strokeTicks valid.
    spacing.marksToLabel =
        spacing.markDistance > 0.0F ? static_cast<int>(RulerRoundHalfUp(label / spacing.markDistance)) : 1;
    spacing.marksToLabel = std::max(spacing.marksToLabel, 1);
    if (labelDistance != nullptr) {
        *labelDistance = label;
    }
    return spacing;
}

LTimelineRulerCell::LTimelineRulerCell(LTimelineRulerView* rulerView) : rulerView_(rulerView) {}

LTimelineRulerCell::~LTimelineRulerCell() = default;

double LTimelineRulerCell::heightOfScaleRegion() const { return rulerView_->ruleThickness(); }

// Read from the application palette at each call, so labels take up a changed palette at the next
// repaint.
QColor LTimelineRulerCell::timeLabelColor() const {
    return QGuiApplication::palette().color(QPalette::WindowText);
}
QColor LTimelineRulerCell::scaleRegionColor() const { return NSColorFromHex(QStringLiteral("0x2a2a2a")); }
QColor LTimelineRulerCell::markBackgroundColor() const { return NSColorFromHex(QStringLiteral("0x2a2a2a")); }
QColor LTimelineRulerCell::timeStickColor() const { return NSColorFromHex(QStringLiteral("0x707070")); }

void LTimelineRulerCell::setHighlightRulerButton(int button) {
    highlightRulerButton_ = button;
    redraw();
}

void LTimelineRulerCell::redraw() const {
    if (rulerView_ != nullptr) {
        rulerView_->update();
    }
}

// With an origin offset of 20 and the view scrolled by 50, time zero lies at -30, left of the
// visible edge.
double LTimelineRulerCell::zeroPosition() const {
    return rulerView_->originOffset() - rulerView_->visibleRect().x();
}

double LTimelineRulerCell::rulerThickness() const {
    return rulerView_->reservedThicknessForMarkers() + rulerView_->ruleThickness();
}

// A rect wholly outside the timeline would give right < left; the width is then 0 instead of
// negative.
QRectF LTimelineRulerCell::tickBand(const QRectF& rect, double y) const {
    const double start = zeroPosition();
    const double end = rulerView_->documentWidth() - rulerView_->visibleRect().x();
    const double left = std::max(start, rect.left());
    const double right = std::min(end, rect.right());
    return {left, y, std::max(0.0, right - left), 1.0};
}

// For lo = 5, hi = 47 and step = 10 the result is {1, 4}. The negated test also catches NaN, and
// {1, 0} makes a first-to-last loop run zero times.
std::pair<long, long> LTimelineRulerCell::IndexRange(double lo, double hi, double step) {
    if (!(step > 0.0)) {
        return {1, 0};
    }
    return {static_cast<long>(std::ceil(lo / step)), static_cast<long>(std::floor(hi / step))};
}

// The unit is not compared with the one the cache was built for. After a change of zoom or unit,
// invalidateHashMarks must be called, or ticks and labels keep the old spacing.
void LTimelineRulerCell::verifyCachedValuesWithUnit(const GSRulerUnit& unit) {
    if (cacheIsValid_) {
        return;
    }
    spacing_ = ComputeRulerSpacing(unit, unit.conversionFactor());
    cacheIsValid_ = true;
}

void LTimelineRulerCell::drawScalableRegion(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, scaleRegionColor());
}

void LTimelineRulerCell::strokeTicks(QPainter& painter, const QRectF& band, double labelY, double labelLength,
                                     double markY, double markLength, bool alignToPixels) const {
    const double z = zeroPosition();
    const double md = spacing_.markDistance;
    // Indices count from time zero, not from the dirty rect, so partial repaints put ticks on the
    // same columns as a full one.
    const auto [first, last] = IndexRange(band.left() - z, band.right() - z, md);
    QPainterPath path;
    for (long k = first; k <= last; ++k) {
        // Multiplying by k, rather than adding the distance repeatedly, keeps rounding errors from
        // building up along a long ruler.
        double x = z + static_cast<double>(k) * md;
        if (alignToPixels) {
            // Centres the one-point line on a pixel column: 12.3 becomes 12.5, which covers 12 to
            // 13.
            x = std::floor(x) + 0.5;
        }
        // With marksToLabel = 5, ticks 0, 5, 10 are long. The test for > 0 comes first because the
        // default spacing holds 0, and a modulo by zero is undefined.
        const bool labelled = spacing_.marksToLabel > 0 && k % spacing_.marksToLabel == 0;
        const double y = labelled ? labelY : markY;
        path.moveTo(x, y);
        path.lineTo(x, y + (labelled ? labelLength : markLength));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(timeStickColor(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void LTimelineRulerCell::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect, const GSRulerUnit& unit) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    const QFontMetricsF metrics(font);
    const double z = zeroPosition();
    // Must come before strokeTicks, the label loop and drawMarker, which all read spacing_ without
    // checking it.
    verifyCachedValuesWithUnit(unit);
    const double T = rulerThickness();
    const double tickY = T - 1.0;
    const QRectF band = tickBand(rect, tickY);
    // Only the band's columns are filled, so the ground begins at time zero and ends with the
    // document.
    drawScalableRegion(painter, QRectF(band.x(), T - heightOfScaleRegion(), band.width(), heightOfScaleRegion()));
    strokeTicks(painter, band, tickY, labelMarkSize(), tickY, markSize(), false);

    // The label step is a whole number of ticks, so texts stand over long ticks: 5 ticks of 10
    // points give a label step of 50.
    const double step = spacing_.marksToLabel * static_cast<double>(spacing_.markDistance);
    if (step > 0.0) {
        painter.setFont(font);
        painter.setPen(timeLabelColor());
        // Rounds down where strokeTicks rounds up, so the label before the band is drawn too, as
        // its right half may reach in. With a step of 100 and a band starting 250 past zero, the
        // label at 200 is included.
        const auto firstLabel = static_cast<long>(std::floor((band.left() - z) / step));
        const auto lastLabel = static_cast<long>(std::floor((band.right() - z) / step));
        for (long j = firstLabel; j <= lastLabel; ++j) {
            const double p = z + static_cast<double>(j) * step;
            if (j == firstLabel && p < z) {
                continue;
            }
            const auto v = static_cast<float>((p - z) / spacing_.unitToRuler);
            // Zoomed in, label positions can fall between units: with a step of 60 at 120 points
            // per unit, v runs 0, 0.5, 1, and 0.5 gets a tick but no text.
            if (!ShouldLabelLocation(v)) {
                continue;
            }
            const QString text = unit.formatForLocation(v, 0, true);
            if (text.isNull()) {
                continue;
            }
            const double width = metrics.horizontalAdvance(text);
            // Centred on the tick and resting on its upper end: with a mark size of -18 the tick
            // ends at T - 19 and the box's bottom is at T - 18.
            const QRectF box(p - width / 2.0, tickY + labelMarkSize() - metrics.height() + 1.0, width, metrics.height());
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    drawFlags(painter, band, unit);
    drawMarker(painter, band, unit);
}

// Draws the flags from the flagMarkers hook whatever the dirty rect. The image's left edge, where
// the pole is, stands on the tag's time, and its foot on the ruler's bottom edge.
void LTimelineRulerCell::drawFlags(QPainter& painter, const QRectF& /*rect*/, const GSRulerUnit& /*unit*/) {
    const double z = zeroPosition();
    const double bottom = rulerThickness();
    for (const auto& tag : flagMarkers()) {
        const QImage image = flagMarkerImageWithColor(tag->drawColor());
        const QSizeF size = image.deviceIndependentSize();
        const double x = z + rulerView_->pixelsFromMsec(tag->time());
        painter.drawImage(QRectF(x, bottom - size.height(), size.width(), size.height()), image);
    }
}

void LTimelineRulerCell::drawMarker(QPainter& painter, const QRectF& /*rect*/, const GSRulerUnit& unit) {
    const double z = zeroPosition();
    const double marker = rulerView_->markerLocation();
    const QImage image = rulerMarkerImageForState(false);
    const QSizeF size = image.deviceIndependentSize();
    const double top = rulerThickness() - size.height();
    // The save and restore limit the opacity to the marker image; the time text below is drawn
    // opaque.
    painter.save();
    painter.setOpacity(0.85);
    painter.drawImage(QRectF(z + marker - size.width() / 2.0, top, size.width(), size.height()), image);
    painter.restore();

    if (spacing_.unitToRuler <= 0.0F) {
        return;
    }
    // The marker location is in points, and dividing gives units: 250 at 100 points per unit reads
    // as 2.5.
    const QString text = unit.formatForLocation(marker / spacing_.unitToRuler, 0, false);
    if (text.isNull()) {
        return;
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double x = z + marker - width / 2.0;
    // Keeps the time readable at the ruler's ends: a 60-point text centred on 390 in a 400-point
    // ruler moves from 360 to 340. If the text is wider than the ruler this goes negative, and the
    // next line starts it at 0.
    x = std::min(std::max(x, 0.0), rulerView_->width() - width);
    x = std::max(x, 0.0);
    painter.setFont(font);
    painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    painter.drawText(QRectF(x, top - metrics.height(), width, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
}

// Built once and shared by all cells using this implementation, at the first caller's size. A
// subclass with another sizeofRulerMarker needs its own override. The pressed state makes no
// difference here.
QImage LTimelineRulerCell::rulerMarkerImageForState(bool /*pressed*/) const {
    static std::once_flag once;
    static QImage shared;
    const QSizeF size = sizeofRulerMarker();
    std::call_once(once, [&] {
        const double w = size.width();
        const double h = size.height();
        QPainterPath pentagon;  // pointing down
        pentagon.moveTo(0, 0);
        pentagon.lineTo(w, 0);
        pentagon.lineTo(w, h / 2.0);
        pentagon.lineTo(w / 2.0, h);
        pentagon.lineTo(0, h / 2.0);
        pentagon.closeSubpath();
        shared = FilledFlagImage(size, LTimelineRulerTag::systemRedColor(), pentagon);
    });
    return shared;
}

// Only the outline is kept between calls, also at the first caller's size; the image is filled
// anew because each tag may have its own colour.
QImage LTimelineRulerCell::flagMarkerImageWithColor(const QColor& color) const {
    static std::once_flag once;
    static QPainterPath outline;
    const QSizeF size = sizeofFlagMarker();
    std::call_once(once, [&] {
        const double w = size.width();
        const double h = size.height();
        // A one-point pole at the left with a pennant at its top.
        outline.moveTo(0, h);
        outline.lineTo(0, 0);
        // For 13 x 35 the pennant's tip is at (13, 8.75), and it returns to the pole at y = 17.5.
        outline.lineTo(w, 0.25 * h);
        outline.lineTo(1, 0.5 * h);
        outline.lineTo(1, h);
        outline.closeSubpath();
    });
    return FilledFlagImage(size, color, outline);
}

// Takes the flags of the ruler's current cell, falling back to this one, but this cell's own flag
// width. Only x counts: a flag drawn at 100 answers for x between 100 and 119, both ends excluded,
// and the first match in list order wins.
std::shared_ptr<LTimelineRulerTag> LTimelineRulerCell::tagAtPoistion(const QPointF& point) const {
    const LTimelineRulerCell* current = rulerView_->rulerCell() != nullptr ? rulerView_->rulerCell() : this;
    const double z = zeroPosition();
    const double zone = sizeofFlagMarker().width() + 6.0;
    for (const auto& tag : current->flagMarkers()) {
        const double x = z + rulerView_->pixelsFromMsec(tag->time());
        if (x < point.x() && point.x() < x + zone) {
            return tag;
        }
    }
    return nullptr;
}

// Leaves out the scrolled offset that drawMarker applies: an origin offset of 20 and a marker at
// 300 give a left edge of 314.5 at any scroll position.
QRectF LTimelineRulerCell::markerFrame() const {
    const QSizeF size = sizeofRulerMarker();
    return {rulerView_->originOffset() + rulerView_->markerLocation() - size.width() / 2.0,
            rulerThickness() - size.height(), size.width(), size.height()};
}

std::vector<RulerCursorArea> LTimelineRulerCell::resetCursorRectsForView(const LTimelineRulerView& view) const {
    const double W = view.width();
    const double H = rulerThickness();
    const double T = rulerThickness();
    const double S = heightOfScaleRegion();
    const QSizeF size = sizeofRulerMarker();
    // The marker's left edge in ruler coordinates. The four areas beside it leave out the marker's
    // columns, so within them only the marker image's own box sets a cursor.
    const double m = view.markerLocation() - size.width() / 2.0 + view.originOffset() - view.visibleRect().x();
    const double w = size.width();
    return {
        {QRectF(m, H - size.height(), w, size.height()), Qt::PointingHandCursor},
        {QRectF(0, T - S, m, S), Qt::SizeHorCursor},
        {QRectF(m + w, T - S, W - m - w, S), Qt::SizeHorCursor},
        {QRectF(0, 0, m, T - S), Qt::OpenHandCursor},
        {QRectF(m + w, 0, W - m - w, T - S), Qt::OpenHandCursor},
    };
}

// Null is refused here because drawing and hit testing dereference each tag unchecked. Adding the
// same tag twice keeps two entries, and removeFlagMarker then takes out the later one.
void LTimelineRulerCell::addNewFlagMarker(std::shared_ptr<LTimelineRulerTag> tag) {
    if (tag == nullptr) {
        return;
    }
    flagMarkers_.push_back(std::move(tag));
    redraw();
}

bool LTimelineRulerCell::removeFlagMarker(const LTimelineRulerTag* tag) {
    // From the back, where a removal of many markers takes them.
    const auto found =
        std::find_if(flagMarkers_.rbegin(), flagMarkers_.rend(), [tag](const auto& shown) { return shown.get() == tag; });
    if (tag == nullptr || found == flagMarkers_.rend()) {
        return false;
    }
    // A reverse iterator's base() points one element further on, hence the next(): for A, B, C
    // with B found, found.base() is C and next(found).base() is B. The erase may release the last
    // owner, so the tag must not be dereferenced after it.
    flagMarkers_.erase(std::next(found).base());
    if (rulerView_->tagDelegate() != nullptr) {
        rulerView_->tagDelegate()->timelineRulerViewSelectTag(rulerView_, nullptr);
    }
    redraw();
    return true;
}

// Unlike removeFlagMarker, this does not tell the tag delegate, so the selection is left to the
// caller.
void LTimelineRulerCell::clearFlagMarker() {
    flagMarkers_.clear();
    redraw();
}

// Reads the stored list rather than the flagMarkers hook, so a subclass that overrides the hook
// does not change these snap points.
std::vector<LTimelineRulerCell::FlagPosition> LTimelineRulerCell::allFlagMarkerPosition() const {
    std::vector<FlagPosition> positions;
    for (const auto& tag : flagMarkers_) {
        positions.push_back({rulerView_->posFromMsec(tag->time()), tag->time()});
    }
    return positions;
}
