/*
 * Draws a timeline ruler: the band with its ticks and labels, coloured range lines, flags, and the
 * marker with its handle and two step buttons. It also answers where these lie, for hit tests and
 * cursors. Painting runs through drawHashMarksAndLabelsInRect, which first settles the cached
 * spacing_, with label steps snapped to framerate_, and then paints layer over layer, the marker
 * last. The coloured ranges sit in a vector in painting order beside a map from key to index, and
 * the two must change together. A removal only nulls the entry's key, and compact closes such gaps
 * later.
 */
#include "timeline/LTimelineMainRulerCell.h"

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

QColor HandleRed() { return NSColorFromHex(QStringLiteral("0xec2d29")); }

// The handle: a rounded rectangle with three grip lines.
QImage HandleImage(const QSizeF& size, bool pressed) {
    // Two pixels are allocated for each point. The ratio must be set before the painter opens, so
    // that the drawing below can work in points.
    QImage image(static_cast<int>(size.width() * 2), static_cast<int>(size.height() * 2),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    // A new QImage holds undefined pixels, so the corners outside the rounded body have to be
    // cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(QPointF(0, 0), size), 2.0, 2.0);
    QColor fill = HandleRed();
    if (pressed) {
        fill.setAlphaF(0.75F);
    }
    painter.fillPath(body, fill);
    const double w = size.width();
    const double h = size.height();
    const double c = std::round(w / 2.0);
    painter.setPen(QPen(pressed ? QColor::fromRgbF(0.75F, 0.75F, 0.75F) : QColor(Qt::white), 1.0));
    // The three lines stand 2 points apart around the rounded middle: a width of 30 gives c = 15
    // and lines at 13.5, 15.5 and 17.5.
    for (double x : {c - 1.5, c + 0.5, c + 2.5}) {
        // From y = 4 to y = h - 3 counted upward: the same span counted downward is 3 .. h - 4.
        painter.drawLine(QPointF(x, 3.0), QPointF(x, h - 4.0));
    }
    return image;
}

}  // namespace

// Rounds a rate up to a multiple of 5, and takes anything below 5, zero and negatives included, as
// 25. So 24 gives 28 / 5 * 5 = 25, 29 gives 30, and 30 stays 30. The result is at least 5, which
// keeps the divisions by the rate in SnappedLabelStep away from zero.
long NormalizedRulerFramerate(long framesPerSecond) {
    if (framesPerSecond < 5) {
        return 25;
    }
    return (framesPerSecond + 4) / 5 * 5;
}

// Lengthens a label step of n frames to one that falls on round times. Below half a second it
// becomes a divisor of the second, from there to 5 seconds a multiple of one second, and beyond
// that a multiple of 5 seconds. At 25 frames, n = 30 gives 50 and n = 130 gives 250. The step is
// never shortened, so labels cannot move closer together than the caller asked.
std::optional<double> SnappedLabelStep(double n, long framerate) {
    const long F = framerate;
    const long G = 5 * F;
    if (n < static_cast<double>(G)) {
        // F / 2 is an integer division: at 25 frames the limit is 12, so n = 12 already takes the
        // whole-second path and gives 25.
        if (n < static_cast<double>(F / 2)) {
            // Within a second the labels count frames from the second's start ("10f"): a step that
            // does not divide the second would read 10f 20f 5f 15f. The step becomes the smallest
            // whole divisor of the second at least as long (5 of 25 stays 5; 10 of 25 becomes 25).
            for (long step = std::max(1L, static_cast<long>(std::ceil(n))); step < F; ++step) {
                if (F % step == 0) {
                    return static_cast<double>(step);
                }
            }
            // No divisor below F is long enough, so the step is the whole second.
            return static_cast<double>(F);
        }
        auto v = static_cast<double>(F) * std::ceil(static_cast<float>(n) / static_cast<float>(F));
        // Keeps the step from being zero, which n = 0 would give at a rate of 1, where F / 2 is 0.
        if (v < 0.001) {
            v = static_cast<double>(F);
        }
        return v;
    }
    return static_cast<double>(G) * std::ceil(n / static_cast<double>(G));
}

LTimelineMainRulerCell::LTimelineMainRulerCell(LTimelineRulerView* rulerView) : LTimelineRulerCell(rulerView) {}

LTimelineMainRulerCell::~LTimelineMainRulerCell() = default;

// Changes the rate while keeping the same stretch of time in view. The comparison uses the
// normalised rate, so going from 25 to 24 changes nothing.
void LTimelineMainRulerCell::changeRulerFramerate(long framesPerSecond) {
    const long rate = NormalizedRulerFramerate(framesPerSecond);
    if (rate == framerate_) {
        return;
    }
    LTimelineRulerView* view = rulerView();
    const QRectF visible = view->visibleRect();
    // Start and length have to be read before framerate_ changes, as they describe what is visible
    // under the old rate. They are handed back below as whole milliseconds.
    const double start = view->msecFromPos(visible.x());
    const double length = view->msecFromPixels(visible.width());
    framerate_ = rate;
    view->fitSizeToTimeRange(std::trunc(start), std::trunc(length));
    view->update();
}

// Finds the live entry of a key, or null. The pointer goes into colorRanges_, so it must not be
// kept across an insertion, a compaction or a clear.
LTimelineMainRulerCell::ColorRange* LTimelineMainRulerCell::rangeOf(const void* key) {
    const auto found = rangeIndex_.find(key);
    return found != rangeIndex_.end() ? &colorRanges_[found->second] : nullptr;
}

// Adds a range, or changes the one already stored under the key. A known key keeps its place in
// the vector and so its painting order; a new one goes last and is painted over the earlier ones
// where they overlap.
void LTimelineMainRulerCell::addNewRange(LRange range, const QColor& color, const void* key) {
    if (key == nullptr) {
        return;  // a null key marks a removed entry
    }
    if (ColorRange* found = rangeOf(key)) {
        found->color = color;
        found->range = range;
    } else {
        // The index is the vector's size before the push, gaps included, so this line must come
        // before push_back.
        rangeIndex_.emplace(key, colorRanges_.size());
        colorRanges_.push_back({key, color, range});
    }
    redraw();
}

// Moves the range of a known key and leaves its colour. An unknown key adds nothing but still asks
// for a redraw.
void LTimelineMainRulerCell::updateRange(LRange range, const void* key) {
    ColorRange* found = rangeOf(key);
    if (found != nullptr && found->range.location == range.location && found->range.length == range.length) {
        return;  // nothing to draw anew
    }
    if (found != nullptr) {
        found->range = range;
    }
    redraw();
}

void LTimelineMainRulerCell::updateRange(LRange range, const QColor& color, const void* key) {
    if (ColorRange* found = rangeOf(key)) {
        found->range = range;
        found->color = color;
    }
    redraw();
}

void LTimelineMainRulerCell::removeColorForObject(const void* key) {
    if (const auto found = rangeIndex_.find(key); found != rangeIndex_.end()) {
        // The entry stays in the vector as a gap, because erasing it would shift every later entry
        // and make their indices in rangeIndex_ wrong.
        colorRanges_[found->second].key = nullptr;
        rangeIndex_.erase(found);
        // Closing the gaps only once they outnumber the live entries costs each removal a bounded
        // share of one pass.
        if (++gaps_ > rangeIndex_.size()) {
            compact();
        }
    }
    redraw();
}

// Moves the live entries down over the gaps in one pass, keeping their order and so what is
// painted over what. With entries A, gap, B, C, B moves from 2 to 1 and C from 3 to 2, and their
// map indices follow. It is const because the set of ranges stays the same, though references to
// single entries do not survive it.
void LTimelineMainRulerCell::compact() const {
    if (gaps_ == 0) {
        return;
    }
    size_t kept = 0;
    for (size_t i = 0; i < colorRanges_.size(); ++i) {
        if (colorRanges_[i].key == nullptr) {
            continue;
        }
        if (kept != i) {
            colorRanges_[kept] = colorRanges_[i];
            rangeIndex_[colorRanges_[kept].key] = kept;
            ++compactionMoves_;
        }
        ++kept;
    }
    colorRanges_.resize(kept);
    gaps_ = 0;
}

// Compacts first, so that callers see no entry with a null key. The reference shows later changes
// and its elements may move with them.
const std::vector<LTimelineMainRulerCell::ColorRange>& LTimelineMainRulerCell::colorRanges() const {
    compact();
    return colorRanges_;
}

void LTimelineMainRulerCell::clearAllColor() {
    colorRanges_.clear();
    rangeIndex_.clear();
    gaps_ = 0;
    redraw();
}

QColor LTimelineMainRulerCell::timeLabelColor() const { return NSColorFromHex(QStringLiteral("0x909090")); }
QColor LTimelineMainRulerCell::timeStickColor() const { return NSColorFromHex(QStringLiteral("0x707070")); }
QColor LTimelineMainRulerCell::frameLabelColor() { return NSColorFromHex(QStringLiteral("0x505050")); }

// Both pictures are made on the first call, at the size that call sees, and are then shared by all
// instances.
QImage LTimelineMainRulerCell::rulerMarkerImageForState(bool pressed) const {
    static std::once_flag once;
    static QImage normal;
    static QImage down;
    const QSizeF size = sizeofRulerMarker();
    std::call_once(once, [&] {
        normal = HandleImage(size, false);
        down = HandleImage(size, true);
    });
    return pressed ? down : normal;
}

// Only the outline is kept between calls, built from the size of the first one; the filled image
// is made anew for each call.
QImage LTimelineMainRulerCell::flagMarkerImageWithColor(const QColor& color) const {
    static std::once_flag once;
    static QPainterPath triangle;
    const QSizeF size = sizeofFlagMarker();
    std::call_once(once, [&] {
        // Pointing down at the tag's time.
        triangle.moveTo(size.width() / 2.0, size.height());
        triangle.lineTo(0, 0);
        triangle.lineTo(size.width(), 0);
        triangle.closeSubpath();
    });
    return FilledFlagImage(size, color, triangle);
}

// Computes spacing_ unless the cache is still valid; until it is invalidated, spacing_ keeps the
// values for the unit and rate of the last computation.
void LTimelineMainRulerCell::verifyCachedValuesWithUnit(const GSRulerUnit& unit) {
    if (cacheIsValid()) {
        return;
    }
    const double d = unit.conversionFactor();
    double label = 0.0;
    spacing_ = ComputeRulerSpacing(unit, d, &label);
    if (d > 0.0) {
        // Turns the label distance from ruler points into whole units, which SnappedLabelStep
        // takes as frames.
        const double n = std::round(label / d);
        if (const auto v = SnappedLabelStep(n, framerate_)) {
            // The snapped step is spread over the marks between two labels. With a factor of 2, v
            // = 50 and 5 marks to a label, a mark is 2 * 50 / 5 = 20 points and a label comes
            // every 100.
            spacing_.markDistance = static_cast<float>(unit.conversionFactor() * *v / spacing_.marksToLabel);
        }
    }
    setCacheIsValid(true);
}

// Paints each range as a line one point high along the bottom of rect. Locations and lengths are
// already points of the scrolled content, so only the scroll position is subtracted. Gaps are
// skipped here rather than compacted.
void LTimelineMainRulerCell::drawScalableRegion(QPainter& painter, const QRectF& rect) {
    const double visibleX = rulerView()->visibleRect().x();
    for (const auto& entry : colorRanges_) {
        if (entry.key == nullptr) {
            continue;  // removed
        }
        painter.fillRect(QRectF(entry.range.location - visibleX, rect.bottom() - 1.0, entry.range.length, 1.0),
                         entry.color);
    }
}

void LTimelineMainRulerCell::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect,
                                                          const GSRulerUnit& unit) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    const QFontMetricsF metrics(font);
    const double z = zeroPosition();
    // Must run before anything reads spacing_, as the label step below does.
    verifyCachedValuesWithUnit(unit);
    LTimelineRulerView* view = rulerView();
    const double rt = view->reservedThicknessForMarkers();
    const double y0 = rt - 1.0;

    const QRectF band = tickBand(rect, y0);
    painter.fillRect(band, NSColorFromHex(QStringLiteral("0x373737")));
    painter.fillRect(QRectF(band.x(), band.y() + 1.0, band.width(), 1.0), NSColorFromHex(QStringLiteral("0x1e1e1e")));
    painter.fillRect(QRectF(band.x(), band.y() + 2.0, band.width(), heightOfScaleRegion()),
                     NSColorFromHex(QStringLiteral("0x232323")));
    painter.fillRect(QRectF(rect.x(), rect.bottom() - 1.0, rect.width(), 1.0), NSColorFromHex(QStringLiteral("0x171717")));

    strokeTicks(painter, band, y0 - 3.0, labelMarkSize(), y0, markSize(), true);
    drawScalableRegion(painter, QRectF(band.x(), rt - 2.0, band.width(), 2.0));

    const double step = spacing_.marksToLabel * static_cast<double>(spacing_.markDistance);
    if (step > 0.0 && spacing_.unitToRuler > 0.0F) {
        painter.setFont(font);
        // Rounding down starts at the label at or left of the band's edge, whose text may still
        // reach into it. With zero at 0, a step of 100 and a band from 250 to 620, labels 2 to 6
        // are tried, at 200 to 600.
        const auto first = static_cast<long>(std::floor((band.left() - z) / step));
        const auto last = static_cast<long>(std::floor((band.right() - z) / step));
        for (long j = first; j <= last; ++j) {
            const double p = z + static_cast<double>(j) * step;
            if (j == first && p < z) {
                continue;
            }
            const auto v = static_cast<float>((p - z) / spacing_.unitToRuler);
            if (!ShouldLabelLocation(v)) {
                continue;
            }
            const QString text = unit.formatForLocation(v, framerate_, true);
            if (text.isNull()) {
                continue;
            }
            const double width = metrics.horizontalAdvance(text);
            // Frame counts such as "10f" are drawn darker than full times, so that the times stand
            // out.
            painter.setPen(text.endsWith(QLatin1Char('f')) ? frameLabelColor() : timeLabelColor());
            painter.drawText(QRectF(p - width / 2.0, y0 - 3.0 - metrics.height() + 1.0, width, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    drawFlags(painter, band, unit);
    drawMarker(painter, band, unit);
}

// Centres a picture of the given size on the time's x and stands it on the ruler's bottom edge: a
// time at x = 200 and a width of 20 give 190 to 210.
QRectF LTimelineMainRulerCell::flagRect(double time, const QSizeF& size) const {
    return {zeroPosition() + rulerView()->pixelsFromMsec(time) - size.width() / 2.0, rulerThickness() - size.height(),
            size.width(), size.height()};
}

void LTimelineMainRulerCell::drawFlags(QPainter& painter, const QRectF& /*rect*/, const GSRulerUnit& /*unit*/) {
    // A project may hold thousands of markers: only those in the view are drawn, and a flag's picture
    // is made once for each colour that follows another.
    const QSizeF size = sizeofFlagMarker();
    const double width = rulerView()->width();
    QColor imageColor;
    QImage image;
    for (const auto& tag : flagMarkers()) {
        const QRectF place = flagRect(tag->time(), size);
        if (place.right() < 0.0 || place.left() > width) {
            continue;
        }
        const QColor color = tag->drawColor();
        if (image.isNull() || color != imageColor) {
            image = flagMarkerImageWithColor(color);
            imageColor = color;
        }
        // The place is taken again from the picture's own size, so the flag stays centred and
        // undistorted even if that differs from the nominal size.
        painter.drawImage(flagRect(tag->time(), image.deviceIndependentSize()), image);
    }
}

// Centres a text but keeps it inside the ruler. In a ruler of 500, a text of 40 centred on 490
// would start at 470 and is moved to 460; centred on 10 it starts at 0. The left limit is applied
// last, so a text wider than the ruler shows its beginning.
double LTimelineMainRulerCell::ClampedTextX(double centre, double textWidth, double rulerWidth) {
    double x = centre - textWidth / 2.0;
    if (x + textWidth > rulerWidth) {
        x = rulerWidth - textWidth;
    }
    return std::max(x, 0.0);
}

void LTimelineMainRulerCell::drawMarker(QPainter& painter, const QRectF& /*rect*/, const GSRulerUnit& unit) {
    LTimelineRulerView* view = rulerView();
    const double z = zeroPosition();
    const double marker = view->markerLocation();
    const double rt = view->reservedThicknessForMarkers();
    const double y0 = rt - 1.0;
    // Highlight value 3 stands for the handle; 1 and 2 are the previous and next buttons drawn
    // below.
    const QImage image = rulerMarkerImageForState(highlightRulerButton() == 3);
    const QSizeF size = image.deviceIndependentSize();
    painter.save();
    painter.setOpacity(0.95);
    painter.drawImage(QRectF(z + marker - 15.0, y0 - 16.0, size.width(), size.height()), image);
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(LTimelineRulerTag::systemRedColor(), 1.0));
    painter.drawLine(QPointF(z + marker + 0.5, rt), QPointF(z + marker + 0.5, rulerThickness()));
    painter.restore();

    if (spacing_.unitToRuler > 0.0F) {
        const QString text = unit.formatForLocation(marker / spacing_.unitToRuler, framerate_, false);
        if (!text.isNull()) {
            QFont font(QStringLiteral("DejaVu Sans Mono"));
            font.setPixelSize(10);
            const QFontMetricsF metrics(font);
            const double width = metrics.horizontalAdvance(text);
            const double x = ClampedTextX(z + marker, width, view->width());
            painter.setFont(font);
            painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
            painter.drawText(QRectF(x, rt - 16.0 - metrics.height() - 3.0, width, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, text);
        }
    }

    // A locked marker loses only its two buttons; the handle, line and time are already painted.
    if (lockMaker()) {
        return;
    }
    const double visibleX = view->visibleRect().x();
    const double y1 = rt - 16.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int button = 1; button <= 2; ++button) {
        QRectF r = button == 1 ? previousButtonFrame() : nextButtonFrame();
        // The button frames are in content coordinates, without the scroll position, so it is
        // taken off here before drawing.
        r.translate(-visibleX, 0.0);
        QColor color = NSColorFromHex(QStringLiteral("0xec2729"));
        if (highlightRulerButton() == button) {
            color.setAlphaF(0.75F);
        }
        QPainterPath path;
        if (button == 1) {
            path.moveTo(r.x() + 0.7 * r.width(), y1 + r.height());
            path.lineTo(r.x(), y1 + r.height() / 2.0);
            path.lineTo(r.x() + 0.7 * r.width(), y1);
            path.addEllipse(QRectF(r.x() + 0.7 * r.width() - 2.0, y1 + r.height() / 2.0 - 1.0, 2.0, 2.0));
        } else {
            path.moveTo(r.x() + 0.3 * r.width(), y1 + r.height());
            path.lineTo(r.x() + r.width(), y1 + r.height() / 2.0);
            path.lineTo(r.x() + 0.3 * r.width(), y1);
            path.addEllipse(QRectF(r.x() + 0.3 * r.width(), y1 + r.height() / 2.0 - 1.0, 2.0, 2.0));
        }
        painter.setPen(QPen(color, 2.0));
        // Without a brush only the arrow's strokes and the small dot's outline appear; a brush
        // would fill the open arrow as well.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

std::shared_ptr<LTimelineRulerTag> LTimelineMainRulerCell::tagAtPoistion(const QPointF& point) const {
    const LTimelineRulerCell* current = rulerView()->rulerCell() != nullptr ? rulerView()->rulerCell() : this;
    const RulerTagList flags = current->flagMarkers();
    const double T = rulerThickness();
    // Searches backwards because drawFlags paints in list order: where flags overlap, the last one
    // lies on top and should be the one hit.
    for (auto it = flags.rbegin(); it != flags.rend(); ++it) {
        const QRectF r(zeroPosition() + rulerView()->pixelsFromMsec((*it)->time()) - 10.0, T - 14.0, 20.0, 14.0);
        // Left and top edges inside, right and bottom edges outside.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom()) {
            return *it;
        }
    }
    return nullptr;
}

// Like the button frames below, this is in content coordinates; a caller comparing it with a
// widget point must account for the scroll position.
QRectF LTimelineMainRulerCell::markerFrame() const {
    const LTimelineRulerView* view = rulerView();
    return {view->originOffset() + view->markerLocation() - 15.0, view->reservedThicknessForMarkers() - 16.0 - 3.0,
            30.0, 16.0};
}

// The right edge touches the handle's left edge. With the marker at 100, a handle 30 wide and a
// button 10 wide, this one spans 75 to 85 and the next button 115 to 125.
QRectF LTimelineMainRulerCell::previousButtonFrame() const {
    const LTimelineRulerView* view = rulerView();
    const QSizeF button = sizeofRulerButton();
    const QSizeF marker = sizeofRulerMarker();
    return {view->originOffset() + view->markerLocation() - marker.width() / 2.0 - button.width(),
            view->reservedThicknessForMarkers() - button.height(), button.width(), button.height()};
}

QRectF LTimelineMainRulerCell::nextButtonFrame() const {
    const LTimelineRulerView* view = rulerView();
    const QSizeF button = sizeofRulerButton();
    const QSizeF marker = sizeofRulerMarker();
    return {view->originOffset() + view->markerLocation() + marker.width() / 2.0,
            view->reservedThicknessForMarkers() - button.height(), button.width(), button.height()};
}

// Lists the cursor areas in the view's visible coordinates, hence the scroll position taken off
// mx. The two open-hand areas keep 16 points clear on either side of the 30-point handle, where
// the step buttons sit: with mx = 200 the left one ends at 184 and the right one starts at 246.
std::vector<RulerCursorArea> LTimelineMainRulerCell::resetCursorRectsForView(const LTimelineRulerView& view) const {
    const double H = rulerThickness();
    const double W = view.width();
    const double V = view.visibleRect().width();
    const double rt = view.reservedThicknessForMarkers();
    const double rule = view.ruleThickness();
    const double mx = view.markerLocation() - 15.0 + view.originOffset() - view.visibleRect().x();
    return {
        {QRectF(mx, H - 16.0 - rule, 30.0, 16.0), Qt::PointingHandCursor},
        {QRectF(0, H - rule, V, rule), Qt::SizeHorCursor},
        {QRectF(0, 0, mx - 16.0, rt), Qt::OpenHandCursor},
        {QRectF(mx + 30.0 + 16.0, 0, W - mx - 30.0, rt), Qt::OpenHandCursor},
    };
}
