/*
 * Shows the loaded audio and turns mouse, wheel and menu input into edits. Painting and mouse
 * handling work in document coordinates (viewport point plus scroll values), and the ruler
 * converts these to time and holds the play-head; audio and user marks belong to the wave manager.
 * Scrolling, zooming and resizing flag a fetch of the visible columns, which runs once at the next
 * paint or read. A mouse edit passes through press, drag and release over one shared press state
 * and reports to the delegate, while the waverules functions take the decisions from plain values.
 */
#include "audioeditor/AudioEditorWaveView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/MenuRunner.h"
#include "audioeditor/AudioEditorRulerCell.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace waverules {

// Tested in order of priority: user mark, analysis mark, selection edge, new selection. For an
// edge the anchor is the opposite edge, which stays fixed: in a selection 100..200 a press on the
// end gives anchor 100, and a drag to 250 makes 100..250. An empty selection has both edges at one
// point, so a press close to it extends from that point.
PressMode ChoosePressMode(bool onCustomMark, bool onAnalysisMark, int clickCount, double x, double selectionStartX,
                          double selectionEndX, double* anchor) {
    if (anchor != nullptr) {
        *anchor = x;
    }
    if (onCustomMark) {
        // Exactly two clicks count as a double click; a third one is handled like a single press
        // again.
        return clickCount == 2 ? PressMode::CustomMarkDoubleClick : PressMode::CustomMarkDrag;
    }
    if (onAnalysisMark) {
        return clickCount == 2 ? PressMode::AnalysisMarkDoubleClick : PressMode::AnalysisMarkDrag;
    }
    if (std::fabs(x - selectionStartX) <= AudioEditorWaveView::kEdgeDistance) {
        if (anchor != nullptr) {
            *anchor = selectionEndX;
        }
        return PressMode::EdgeResize;
    }
    if (std::fabs(x - selectionEndX) <= AudioEditorWaveView::kEdgeDistance) {
        if (anchor != nullptr) {
            *anchor = selectionStartX;
        }
        return PressMode::EdgeResize;
    }
    return PressMode::NewSelection;
}

// Gives one look per kind at the same index, so callers can walk it alongside the mark list. Only
// beats (kind 1) are counted: with offset 1 and step 4 the beats 1, 5 and 9 turn red, counted from
// 0. The other beats are drawn unless only point beats are wanted, and other kinds are drawn but
// never red. A negative offset is never reached, so no beat turns red.
std::vector<BeatLook> BeatLooks(const std::vector<int>& kinds, int64_t offset, int64_t step, bool onlyPointBeat) {
    std::vector<BeatLook> looks;
    looks.reserve(kinds.size());
    int64_t count = 0;
    int64_t red = offset;
    for (const int kind : kinds) {
        BeatLook look;
        if (kind == 1) {
            if (count == red) {
                red += step;
                look = {true, true};
            } else {
                look = {!onlyPointBeat, false};
            }
            ++count;
        } else {
            look = {true, false};
        }
        looks.push_back(look);
    }
    return looks;
}

// Cuts the shade at the end of the audio and then to the area being painted: start 100, width 50
// and audio end 120 leave 20. A rest of one pixel or less comes back as an empty rectangle.
QRectF SelectionShade(double startX, double width, double bottom, double audioEndX, const QRectF& dirty) {
    const double end = std::min(startX + width, audioEndX);
    if (!(end > startX)) {
        return {};
    }
    const QRectF shade = QRectF(startX, 0, end - startX, bottom).intersected(dirty);
    return shade.width() > 1.0 ? shade : QRectF();
}

// The tags are the positions in kMenuKeys. Copy, Cut and Delete need a selection, Paste needs
// something copied, and Delete Marker needs a user mark inside the selection; Play and Add Marker
// stay enabled.
bool MenuItemEnabled(int tag, double selectionLength, bool copyOrCut, bool customMarkInSelection) {
    switch (tag) {
        case 1:
        case 2:
        case 6:
            return selectionLength != 0.0;
        case 3:
            return copyOrCut;
        case 5:
            return customMarkInSelection;
        default:
            return true;
    }
}

}  // namespace waverules

using waverules::PressMode;

namespace {

// Remembered zoom percents of a wheel gesture and of a pinch, for the whole process.
double gWheelPercent = 0.0;
double gPinchPercent = 0.0;

constexpr int kMenuTitles = 7;
// The position in this table is the tag that MenuItemEnabled and contextMenuItemAction switch on,
// and the separators go by it too, so a new order has to be made in those places as well.
const char* const kMenuKeys[kMenuTitles] = {"Play", "Copy", "Cut", "Paste", "Add Marker", "Delete Marker", "Delete"};

}  // namespace

AudioEditorWaveView::AudioEditorWaveView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("audioEditorWaveView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so paintDocument has to fill the whole dirty area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    ruler_ = new LTimelineRulerView(this);
    ruler_->setObjectName(QStringLiteral("audioEditorRuler"));
    ruler_->setRulerCell(MakeAudioEditorRulerCell(ruler_));
    ruler_->setMeasurementUnits(QStringLiteral("milliseconds"));
    ruler_->setOriginOffset(0.0);
    ruler_->setRuleThickness(16.0);
    ruler_->setReservedThicknessForMarkers(33.0);
    ruler_->setScrollView(this);
    ruler_->setClient(this);
    // The top margin keeps a strip free for the ruler, which is a child of the view and not of the
    // viewport; resizeEvent takes the ruler's height from this margin.
    setViewportMargins(0, ruler_->sizeHint().height(), 0, 0);
    connect(ruler_, &LTimelineRulerView::markerLocationChanged, viewport(), [this] { viewport()->update(); });
}

AudioEditorWaveView::~AudioEditorWaveView() = default;

double AudioEditorWaveView::duration() const {
    return manager_ != nullptr ? manager_->duration() : 0.0;
}

bool AudioEditorWaveView::loaded() const {
    return manager_ != nullptr && manager_->loaded();
}

void AudioEditorWaveView::setEditable(bool editable) {
    editable_ = editable;
    viewport()->update();
}

QPointF AudioEditorWaveView::toDocument(QPointF p) const {
    return {p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()};
}

QRectF AudioEditorWaveView::visibleDocumentRect() const {
    return {static_cast<double>(horizontalScrollBar()->value()), static_cast<double>(verticalScrollBar()->value()),
            static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())};
}

// ---- data and geometry ----

void AudioEditorWaveView::setWaveGraphicData(std::vector<WaveChannelPath> data) {
    storeWaveData(std::move(data));
    viewport()->update();
}

// Data handed in also settles a waiting fetch, so the next paint does not replace it. The scales
// are read anew from the manager, one per entry, which ends any preview set by
// updateWaveViewScaleValue.
void AudioEditorWaveView::storeWaveData(std::vector<WaveChannelPath> data) {
    fetchPending_ = false;
    waveData_ = std::move(data);
    scales_.clear();
    for (size_t i = 0; i < waveData_.size(); ++i) {
        scales_.push_back(manager_ != nullptr ? manager_->trackVolumeAtIndex(static_cast<int>(i)) : 1.0);
    }
}

void AudioEditorWaveView::reloadWaveForm(bool fetch) {
    // A fetch waits for the next paint (or the next read of the data), so that the zoom, scroll and
    // edit reports of one turn fetch once.
    if (fetch && manager_ != nullptr) {
        fetchPending_ = true;
    }
    viewport()->update();
}

// Lets const readers trigger the postponed fetch. Callers that need the data or the number of rows
// go through here first, or they would work with the columns of the previous view.
void AudioEditorWaveView::ensureWaveData() const {
    if (!fetchPending_ || manager_ == nullptr) {
        return;
    }
    // Cleared before the fetch, so that a read of the data from inside it does not start another.
    fetchPending_ = false;
    const_cast<AudioEditorWaveView*>(this)->fetchWaveData();
}

const std::vector<WaveChannelPath>& AudioEditorWaveView::waveGraphicData() const {
    ensureWaveData();
    return waveData_;
}

const std::vector<double>& AudioEditorWaveView::tempScaleArray() const {
    ensureWaveData();
    return scales_;
}

// Asks for the visible stretch alone, limited to the audio, with one width in pixels for it. At
// 100 pixels per second a view of 500..1500 requests 5 s to 15 s in 1000 pixels. The manager must
// be set, which ensureWaveData checks.
void AudioEditorWaveView::fetchWaveData() {
    const QRectF visible = visibleDocumentRect();
    const double start = std::max(0.0, ruler_->msecFromPos(visible.left()) / 1000.0);
    const double end = std::min(ruler_->msecFromPos(visible.right()) / 1000.0, duration());
    const int pixels = static_cast<int>(ruler_->posFromMsec((end - start) * 1000.0));
    storeWaveData(manager_->updateDataStart(start, end, pixels));
}

// The document is the audio at the current zoom by one row per channel, but never smaller than the
// viewport. Audio of 10 s at 100 pixels per second is 1000 wide; in a viewport of 800 that leaves
// a scroll range of 0..200.
void AudioEditorWaveView::calculateFrame() {
    const double channels = manager_ != nullptr ? manager_->channels() : 0;
    const double width = std::max<double>(viewport()->width(), ruler_->pixelsFromMsec(duration() * 1000.0));
    const double height = std::max<double>(viewport()->height(), rowHeight_ * channels);
    frame_ = QSizeF(width, height);
    updateScrollBars();
    viewport()->update();
}

// No child widget is scrolled here, so the ranges are set by hand. Shrinking a range can move the
// scroll value, which comes back through scrollContentsBy and may flag another fetch.
void AudioEditorWaveView::updateScrollBars() {
    // Keeps the width of long audio at a deep zoom within what an int can hold before the casts
    // below.
    const double limit = static_cast<double>(std::numeric_limits<int>::max() / 2);
    horizontalScrollBar()->setRange(
        0, static_cast<int>(std::clamp(std::ceil(frame_.width() - viewport()->width()), 0.0, limit)));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp(std::ceil(frame_.height() - viewport()->height()), 0.0, limit)));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
}

void AudioEditorWaveView::updateWaveViewScaleValue(double factor, int index) {
    // Fetch first: a fetch still waiting would later overwrite the new factor with the manager's
    // volume. The factor is a preview that lasts until new data is stored.
    ensureWaveData();
    if (index < 0 || static_cast<size_t>(index) >= scales_.size()) {
        return;
    }
    scales_[static_cast<size_t>(index)] = factor;
    viewport()->update();
}

void AudioEditorWaveView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    ruler_->setGeometry(0, 0, width(), viewportMargins().top());
    if (manager_ == nullptr) {
        return;
    }
    calculateFrame();
    // Once the viewport is wider than the audio, the zoom is raised to fill it: 10 s at 50 pixels
    // per second takes 500 of 800 pixels and is fitted again.
    if (loaded() && viewport()->width() > ruler_->pixelsFromMsec(duration() * 1000.0) && duration() > 0.0) {
        ruler_->fitSizeToDuration(duration() * 1000.0);
    }
    reloadWaveForm(loaded());
}

void AudioEditorWaveView::scrollContentsBy(int, int) {
    // The visible stretch changed: its columns are fetched again (unless the owner decides).
    reloadWaveForm(reloadsOnScroll_ && loaded());
    // The ruler lies outside the viewport, so repainting the viewport does not refresh it.
    ruler_->update();
}

// ---- time, play-head and selection ----

void AudioEditorWaveView::setTimeInSecond(double seconds) {
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    seconds = std::clamp(seconds, 0.0, std::max(0.0, duration()));
    ruler_->setMarkerLocation(ruler_->posFromMsec(seconds * 1000.0));
    viewport()->update();
}

// Limits the end alone: a position past the audio goes to its last point.
void AudioEditorWaveView::setTimeInLocation(double x) {
    if (ruler_->msecFromPos(x) / 1000.0 > duration()) {
        x = ruler_->posFromMsec(duration() * 1000.0);
    }
    ruler_->setMarkerLocation(x);
    viewport()->update();
}

void AudioEditorWaveView::setSelectedRangeInSecond(LRange range) {
    range.location = std::max(0.0, range.location);
    // A range that runs over the end is shortened, not moved: 8 s with length 5 s on audio of 10 s
    // keeps 2 s. Length 0 stands for a bare position.
    if (range.location + range.length > duration()) {
        range.length = duration() - range.location;
    }
    selection_ = range;
    viewport()->update();
}

// Takes start and length in ruler positions. When the range has to be cut, the play-head also
// jumps to the end of the audio, which the seconds form does not do: 900 with length 200 at 100
// pixels per second on 10 s becomes 9 s with length 1 s.
void AudioEditorWaveView::setSelectedRangeInLocation(LRange range) {
    LRange seconds;
    seconds.location = std::max(0.0, ruler_->msecFromPos(range.location) / 1000.0);
    seconds.length = ruler_->msecFromPos(range.length) / 1000.0;
    if (seconds.location + seconds.length > duration()) {
        seconds.length = duration() - seconds.location;
        setTimeInSecond(duration());
    }
    selection_ = seconds;
    viewport()->update();
}

// ---- marks ----

void AudioEditorWaveView::appendBeatMarks(const AudioMarkInfoList& marks) {
    // Adds to the marks already there and shares the objects, so changes the owner makes to a mark
    // show at the next paint. Clear the list first to replace an analysis.
    beatMarks_.insert(beatMarks_.end(), marks.begin(), marks.end());
    viewport()->update();
}

void AudioEditorWaveView::clearAllAubioMarks() {
    beatMarks_.clear();
    viewport()->update();
}

bool AudioEditorWaveView::aubioBeatMarkAnalyzed() const {
    return std::any_of(beatMarks_.begin(), beatMarks_.end(), [](const auto& m) { return m->paramType() == 1; });
}

bool AudioEditorWaveView::doesMarkInSelectionRange(const OBJC_MarkInfo& mark) const {
    return LLocationInRange(mark.value(), selection_);
}

bool AudioEditorWaveView::aubioMarkInSelectionRange() const {
    if (selection_.length == 0.0) {
        return false;
    }
    return std::any_of(beatMarks_.begin(), beatMarks_.end(),
                       [this](const auto& m) { return doesMarkInSelectionRange(*m); });
}

bool AudioEditorWaveView::currentTimeHasCustomMark(double seconds) const {
    if (manager_ == nullptr) {
        return false;
    }
    const AudioEditorMarkList marks = manager_->allManulMarks();
    // An exact comparison: a user mark moved by the smallest amount no longer counts as being at
    // this time.
    return std::any_of(marks.begin(), marks.end(), [seconds](const auto& m) { return m->markTime() == seconds; });
}

void AudioEditorWaveView::markAllAubioMarkInSelectionRange() {
    std::vector<double> times;
    for (const auto& mark : beatMarks_) {
        const double t = mark->value();
        // Skips times that already have a user mark, so running it twice does not double them. The
        // display flag comes from painting, so marks that were never drawn are left out.
        if (doesMarkInSelectionRange(*mark) && !currentTimeHasCustomMark(t) && mark->display()) {
            times.push_back(t);
        }
    }
    if (manager_ != nullptr) {
        manager_->insertCustomMarkAtTimes(times);
    }
}

// Works the looks out from the rules and not from the display flags, so the result does not depend
// on an earlier paint. Without a manager, offset 0 and step 1 leave every mark shown.
std::vector<double> AudioEditorWaveView::shownAubioMarkTimes() const {
    std::vector<int> kinds;
    for (const auto& mark : beatMarks_) {
        kinds.push_back(mark->paramType());
    }
    const std::vector<waverules::BeatLook> looks =
        manager_ != nullptr ? waverules::BeatLooks(kinds, manager_->displayOffset(), manager_->displayInterset(),
                                                   manager_->onlyPointBeat())
                            : waverules::BeatLooks(kinds, 0, 1, false);
    std::vector<double> times;
    for (size_t i = 0; i < beatMarks_.size(); ++i) {
        if (looks[i].drawn) {
            times.push_back(static_cast<double>(beatMarks_[i]->value()));
        }
    }
    return times;
}

// A bare position gets one mark, a stretch gets one at each end: start 2 s with length 3 s marks 2
// s and 5 s.
void AudioEditorWaveView::markSelectionRange() {
    if (manager_ == nullptr) {
        return;
    }
    if (selection_.length == 0.0) {
        manager_->insertCustomMarkAtTime(selection_.location);
    } else {
        manager_->insertCustomMarkAtTimes({selection_.location, selection_.location + selection_.length});
    }
}

// A diamond 8 points across, centred on the point. Drawing and hit testing both use it, so a mark
// can be grabbed where it is seen.
QPainterPath AudioEditorWaveView::beatBezierPathAtPosition(QPointF at) {
    QPainterPath path;
    path.moveTo(at.x() - 4, at.y());
    path.lineTo(at.x(), at.y() + 4);
    path.lineTo(at.x() + 4, at.y());
    path.lineTo(at.x(), at.y() - 4);
    path.closeSubpath();
    return path;
}

QPainterPath AudioEditorWaveView::customMarkBezierPathAtPosition(double x) const {
    QPainterPath path;
    path.moveTo(x - 5, 0);
    path.lineTo(x, 10);
    path.lineTo(x + 5, 0);
    path.closeSubpath();
    path.addRect(QRectF(x - 0.5, 10, 1, std::max(0.0, frame_.height() - 10)));
    return path;
}

double AudioEditorWaveView::beatMarkY(int boundary, bool truncated) const {
    ensureWaveData();
    if (waveData_.size() == 1) {
        // With a single row there is no boundary to sit on, so the mark moves inside; its lower
        // tip ends half a point above the row's edge.
        return rowHeight_ - 4.5;
    }
    const double y = boundary * rowHeight_;
    // The truncated form puts a painted mark on a pixel centre, while the hit test uses the exact
    // height. The two differ by half a pixel at most.
    return truncated ? std::trunc(y) + 0.5 : y;
}

std::shared_ptr<OBJC_MarkInfo> AudioEditorWaveView::draggedMark(QPointF point) const {
    ensureWaveData();
    const int rows = static_cast<int>(waveData_.size());
    if (rows < 1) {
        return nullptr;
    }
    // On one channel the marks sit inside the row; with more on the boundaries between rows.
    const int last = rows == 1 ? 1 : rows - 1;
    // Each mark is repeated on every inner boundary, so each of them is tested: three rows give
    // boundaries 1 and 2. Where marks overlap, the one earlier in the list wins.
    for (int k = 1; k <= last; ++k) {
        const double y = beatMarkY(k, false);
        for (const auto& mark : beatMarks_) {
            // Multiplied in float, as in paintDocument, so both arrive at the same x.
            const double x = ruler_->posFromMsec(static_cast<double>(mark->value() * 1000.0f));
            if (beatBezierPathAtPosition({x, y}).contains(point)) {
                return mark;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<OBJC_AudioEditorMark> AudioEditorWaveView::draggedCustomMark(QPointF point) const {
    if (manager_ == nullptr) {
        return nullptr;
    }
    for (const auto& mark : manager_->allManulMarks()) {
        const double x = ruler_->posFromMsec(static_cast<double>(static_cast<float>(mark->markTime()) * 1000.0f));
        if (customMarkBezierPathAtPosition(x).contains(point)) {
            return mark;
        }
    }
    return nullptr;
}

// ---- ruler client ----

void AudioEditorWaveView::rulerViewDidMoveMarker(LTimelineRulerView*, double location, bool more) {
    if (delegate_ != nullptr) {
        delegate_->audioEditorWaveViewPointerLocChange(this, location, more);
    }
    viewport()->update();
}

void AudioEditorWaveView::rulerViewStartScale(LTimelineRulerView*) {}

void AudioEditorWaveView::rulerViewScaleToFactor(LTimelineRulerView*, double factor) {
    // The document width follows the zoom, so the frame and scroll ranges are renewed and a fetch
    // is flagged before the owner hears of the new factor.
    calculateFrame();
    reloadWaveForm(true);
    if (delegate_ != nullptr) {
        delegate_->audioEditorWaveViewScaleChanged(this, factor);
    }
}

void AudioEditorWaveView::rulerViewEndScale(LTimelineRulerView*) {
    if (loaded()) {
        calculateFrame();
        reloadWaveForm(true);
    }
}

// Pairs of ruler position and time in seconds for the start, the end and each user mark. Analysis
// marks are not snap targets, and equal places are not merged.
std::vector<std::pair<double, double>> AudioEditorWaveView::autoSnapLocations() const {
    std::vector<std::pair<double, double>> places{{0.0, 0.0}, {ruler_->posFromMsec(duration() * 1000.0), duration()}};
    if (manager_ != nullptr) {
        for (const auto& mark : manager_->allManulMarks()) {
            places.emplace_back(ruler_->posFromMsec(mark->markTime() * 1000.0), mark->markTime());
        }
    }
    return places;
}

std::optional<std::vector<double>> AudioEditorWaveView::rulerViewAutoSnapLocations(LTimelineRulerView*) {
    std::vector<double> positions;
    for (const auto& [position, time] : autoSnapLocations()) {
        positions.push_back(position);
    }
    return positions;
}

std::optional<double> AudioEditorWaveView::rulerViewDocumentWidth(LTimelineRulerView*) {
    return std::max<double>(frame_.width(), viewport()->width());
}

// ---- zoom gestures ----

void AudioEditorWaveView::wheelEvent(QWheelEvent* event) {
    // Zooming needs Control; a plain wheel movement scrolls.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    // Only the direction counts: one event moves the zoom by 1.5 percent however large its delta
    // is.
    const double step = delta.y() > 0 ? 1.5 : -1.5;
    switch (event->phase()) {
        case Qt::ScrollBegin:
            // A gesture adds its steps to this remembered percent. Updates are passed on with true
            // and the closing call with false, which separates the running zoom from its final
            // value.
            gWheelPercent = ruler_->scalePercent();
            break;
        case Qt::ScrollUpdate:
        case Qt::ScrollMomentum:
            // Mostly sideways movement is ignored, so a slanted swipe does not zoom.
            if (std::abs(delta.y()) > std::abs(delta.x())) {
                gWheelPercent += step;
                ruler_->setScalePercent(gWheelPercent, true);
            }
            break;
        case Qt::ScrollEnd:
            ruler_->setScalePercent(gWheelPercent, false);
            break;
        case Qt::NoScrollPhase:
            // A wheel without phases has no begin or end, so each event is a gesture of its own:
            // 40 percent goes to 41.5 and is final at once.
            gWheelPercent = ruler_->scalePercent() + step;
            ruler_->setScalePercent(gWheelPercent, false);
            break;
    }
}

// Pinches reach the viewport as native gestures and follow the same begin, step and end pattern as
// the wheel, in steps of 1 percent. Other native gestures are consumed here without effect.
bool AudioEditorWaveView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            gPinchPercent = ruler_->scalePercent();
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            gPinchPercent += gesture->value() > 0 ? 1.0 : -1.0;
            ruler_->setScalePercent(gPinchPercent, true);
        } else if (gesture->gestureType() == Qt::EndNativeGesture) {
            ruler_->setScalePercent(gPinchPercent, false);
        }
        return true;
    }
    return QScrollArea::viewportEvent(event);
}

// ---- drawing ----

void AudioEditorWaveView::paintEvent(QPaintEvent* event) {
    // Fetched before the painter is opened, so the frame is drawn with the columns of the current
    // scroll and zoom.
    ensureWaveData();
    QPainter p(viewport());
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Shifts the painter by the scroll values, and the dirty area with it, so that paintDocument
    // can use document coordinates throughout.
    p.translate(-offset);
    paintDocument(p, QRectF(event->rect()).translated(offset));
}

// Paints from back to front: background, selection, rows, analysis marks, user marks, play-head
// and lock hatch. It also records on the analysis marks whether they were drawn, which
// markAllAubioMarkInSelectionRange reads later.
void AudioEditorWaveView::paintDocument(QPainter& p, const QRectF& dirty) {
    p.fillRect(dirty, NSColorFromHex(QStringLiteral("0x1a1a1a")));
    const QRectF visible = visibleDocumentRect();
    const double bottom = std::max(frame_.height(), visible.bottom());

    // The selection.
    QRectF selected;
    // A selection of a millisecond or less counts as a bare position and gets no shade;
    // mouseMoveEvent uses the same limit for its resize cursor.
    if (selection_.length > 0.001) {
        selected = waverules::SelectionShade(ruler_->posFromMsec(selection_.location * 1000.0),
                                             ruler_->pixelsFromMsec(selection_.length * 1000.0), bottom,
                                             ruler_->posFromMsec(duration() * 1000.0), dirty);
        if (!selected.isEmpty()) {
            QColor fill(Qt::white);
            fill.setAlphaF(0.06f);
            p.fillRect(selected, fill);
        }
    }

    // The rows.
    double y = 0.0;
    for (const WaveChannelPath& entry : waveData_) {
        const double x = ruler_->posFromMsec(entry.start * 1000.0);
        const bool on = manager_ == nullptr || manager_->trackAtIndexIsEnabled(entry.channel);
        const double scale =
            entry.channel >= 0 && static_cast<size_t>(entry.channel) < scales_.size() ? scales_[entry.channel] : 1.0;
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        // Set before the row's transform, so the clip is in document coordinates and keeps a tall
        // waveform out of the neighbouring rows.
        p.setClipRect(QRectF(x, y, visible.width(), rowHeight_));
        QTransform transform;
        transform.translate(x, y);
        QPainterPath path;
        // Scales about the middle of the row: with height 100 and scale 0.5 the heights 0, 50 and
        // 100 go to 25, 50 and 75. A row scaled to 1.5 pixels or less becomes a flat line with no
        // scaling, which also keeps the transform invertible at scale 0 for the clip below.
        if (scale * rowHeight_ > 1.5) {
            transform.translate(0, rowHeight_ / 2);
            transform.scale(1, scale);
            transform.translate(0, -rowHeight_ / 2);
            path = entry.bezier;
        } else {
            const QRectF bounds = entry.bezier.boundingRect();
            path.moveTo(bounds.left(), rowHeight_ / 2);
            path.lineTo(bounds.right(), rowHeight_ / 2);
        }
        p.setTransform(transform, true);
        const double lineWidth = scale * rowHeight_ > 1.5 ? 1.0 : 0.5;
        p.setPen(QPen(NSColorFromHex(on ? QStringLiteral("0x4781bc") : QStringLiteral("0x2e2e2e")), lineWidth, Qt::SolidLine,
                      Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // A cosmetic pen: one device pixel whatever the row's scale.
        QPen pen = p.pen();
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawPath(path);
        if (!selected.isEmpty()) {
            // The painter now works in the path's coordinates, so the shade is mapped back through
            // the inverse. The waveform is then drawn a second time in the selection colour, over
            // the selected part alone.
            p.setClipRect(transform.inverted().mapRect(selected), Qt::IntersectClip);
            QColor colour = NSColorFromHex(on ? QStringLiteral("0x40c5a1") : QStringLiteral("0x484848"));
            colour.setAlphaF(on ? 0.9f : 0.5f);
            pen.setColor(colour);
            p.setPen(pen);
            p.drawPath(path);
        }
        p.restore();
        y += rowHeight_;
        QColor separator(Qt::white);
        separator.setAlphaF(0.1f);
        p.setPen(QPen(separator, 1));
        p.drawLine(QPointF(dirty.left(), std::trunc(y) + 0.5), QPointF(dirty.right(), std::trunc(y) + 0.5));
    }

    // The analysis marks: on the boundaries between rows (inside the row on one channel).
    const int rows = static_cast<int>(waveData_.size());
    if (manager_ != nullptr && rows >= 1) {
        // The same rule for the boundaries as in draggedMark; change both together, or marks could
        // not be picked where they are drawn.
        const int last = rows == 1 ? 1 : rows - 1;
        std::vector<int> kinds;
        for (const auto& mark : beatMarks_) {
            kinds.push_back(mark->paramType());
        }
        const std::vector<waverules::BeatLook> looks = waverules::BeatLooks(
            kinds, manager_->displayOffset(), manager_->displayInterset(), manager_->onlyPointBeat());
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int k = 1; k <= last; ++k) {
            const double my = beatMarkY(k, true);
            for (size_t i = 0; i < beatMarks_.size(); ++i) {
                OBJC_MarkInfo& mark = *beatMarks_[i];
                QColor colour = looks[i].red ? NSColorFromHex(QStringLiteral("0xff0000"))
                                             : NSColorFromHex(QStringLiteral("0xb3b3b3"));
                if (mark.paramType() == 1) {
                    // Set before the visibility test, so beats carry a current flag even when
                    // scrolled out of view. The other kinds get theirs in the switch below, once
                    // they have been in view.
                    mark.setDisplay(looks[i].drawn);
                }
                const double x = ruler_->posFromMsec(static_cast<double>(mark.value() * 1000.0f));
                if (x > visible.right() || x < visible.left()) {
                    continue;
                }
                switch (mark.paramType()) {
                    case 3:
                        colour = NSColorFromHex(QStringLiteral("0x4353d6"));
                        mark.setDisplay(true);
                        break;
                    case 2:
                        colour = NSColorFromHex(QStringLiteral("0x2afd7e"));
                        mark.setDisplay(true);
                        break;
                    case 4:
                        colour = NSColorFromHex(QStringLiteral("0x0000ff"));
                        mark.setDisplay(true);
                        break;
                    default:
                        break;
                }
                if (looks[i].drawn) {
                    p.fillPath(beatBezierPathAtPosition({x, my}), colour);
                }
            }
        }
    }

    // The user marks.
    if (manager_ != nullptr) {
        for (const auto& mark : manager_->allManulMarks()) {
            const double x = ruler_->posFromMsec(mark->markTime() * 1000.0);
            // The height is taken from the middle of the view, so only the mark's x decides.
            if (!visible.contains(QPointF(x, visible.center().y()))) {
                continue;
            }
            p.fillPath(customMarkBezierPathAtPosition(x),
                       mark->isSelected() ? QColor(Qt::white) : QColor::fromRgbF(0.75f, 0.75f, 0.75f));
        }
    }

    // The play-head.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::red, 1));
    // The half pixel centres the one-pixel line on its column.
    const double px = ruler_->markerLocation() + 0.5;
    p.drawLine(QPointF(px, dirty.top()), QPointF(px, dirty.bottom()));

    // The lock hatch.
    if (!editable_) {
        const double x0 = std::max(visible.left(), ruler_->originOffset());
        p.save();
        p.setClipRect(QRectF(x0, visible.top(), visible.width(), visible.height()));
        p.setPen(QPen(palette().color(QPalette::PlaceholderText), 1));
        const double h = bottom;
        // Each line runs from the bottom up to the left by the full height, so the loop goes that
        // far past the right edge to fill the top right corner. With height 200 and a view of
        // 0..800, the line from x 990 still meets the top at 790.
        for (double x = x0; x < visible.right() + h; x += 15.0) {
            p.drawLine(QPointF(x, h), QPointF(x - h, 0));
        }
        p.restore();
    }
}

// ---- mouse editing ----

void AudioEditorWaveView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        showContextMenu(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QPointF point = event->position();
    // Qt reports the second press of a quick pair as a double click and the third as an ordinary
    // press, so the clicks are counted here by time and distance; a close third press gets the
    // count 3.
    const bool again = now - lastPressTime_ <= QApplication::styleHints()->mouseDoubleClickInterval() &&
                       (point - lastPressPoint_).manhattanLength() <= QApplication::styleHints()->startDragDistance();
    clicks_ = again ? clicks_ + 1 : 1;
    lastPressTime_ = now;
    lastPressPoint_ = point;
    press(toDocument(point), clicks_, (event->modifiers() & Qt::ControlModifier) != 0);
}

void AudioEditorWaveView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    clicks_ = 2;
    lastPressTime_ = QDateTime::currentMSecsSinceEpoch();
    lastPressPoint_ = event->position();
    press(toDocument(event->position()), 2, (event->modifiers() & Qt::ControlModifier) != 0);
}

void AudioEditorWaveView::press(QPointF point, int clickCount, bool control) {
    press_.reset();
    // With editing locked or nothing loaded no press state is stored, so the following moves and
    // the release have no effect.
    if (!editable_ || !loaded()) {
        return;
    }
    Press state;
    state.point = point;
    state.control = control;
    state.mark = draggedMark(point);
    state.customMark = draggedCustomMark(point);
    // The edges and the mode are taken from the old selection and must be settled before it
    // collapses to the pressed point below. The anchor keeps the fixed edge for the drag that
    // follows.
    const double start = ruler_->posFromMsec(selection_.location * 1000.0);
    const double end = ruler_->posFromMsec((selection_.location + selection_.length) * 1000.0);
    state.mode = waverules::ChoosePressMode(state.customMark != nullptr, state.mark != nullptr, clickCount, point.x(),
                                            start, end, &state.anchor);
    setSelectedRangeInLocation(LMakeRange(point.x(), 0));
    if (delegate_ != nullptr) {
        delegate_->audioEditorWaveViewSelectRange(this, selection_, true);
    }
    // Stored last, so no press is in progress yet while the delegate is told of the collapsed
    // selection.
    press_ = state;
}

void AudioEditorWaveView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = toDocument(event->position());
    // A move with the left button down belongs to the edit started by press; other moves just
    // update the cursor.
    if (press_ && (event->buttons() & Qt::LeftButton)) {
        drag(point);
        return;
    }
    // The resize cursor over the selection's edges.
    bool edge = false;
    if (selection_.length > 0.001) {
        const double start = ruler_->posFromMsec(selection_.location * 1000.0);
        const double end = ruler_->posFromMsec((selection_.location + selection_.length) * 1000.0);
        edge = std::fabs(point.x() - start) <= kEdgeDistance || std::fabs(point.x() - end) <= kEdgeDistance;
    }
    viewport()->setCursor(edge ? Qt::SizeHorCursor : Qt::ArrowCursor);
    viewport()->update();
}

// Needs a stored press, which mouseMoveEvent checks. A single move is enough to count as a drag,
// and release then no longer treats the press as a click.
void AudioEditorWaveView::drag(QPointF point) {
    Press& state = *press_;
    ++state.drags;
    const double x = std::clamp(point.x(), 0.0, frame_.width());
    switch (state.mode) {
        case PressMode::AnalysisMarkDrag:
            if (delegate_ != nullptr) {
                delegate_->audioEditorWaveViewDragMark(this, state.mark, x);
            }
            break;
        case PressMode::CustomMarkDrag:
            if (delegate_ != nullptr) {
                // Passes the pressed position and the current one, with false while the drag is
                // running; release sends the final call with true.
                delegate_->audioEditorWaveViewDragCustomMark(this, state.customMark, state.point.x(), x, false);
                delegate_->audioEditorWaveViewSetCustomMarkSelected(this, state.customMark);
            }
            break;
        case PressMode::EdgeResize:
        case PressMode::NewSelection: {
            const double anchor = state.mode == PressMode::EdgeResize ? state.anchor : state.point.x();
            // The smaller side becomes the start, so the pointer may cross the anchor: anchor 100
            // and x 60 select from 60 with length 40.
            setSelectedRangeInLocation(LMakeRange(std::min(x, anchor), std::fabs(x - anchor)));
            if (delegate_ != nullptr) {
                delegate_->audioEditorWaveViewSelectRange(this, selection_, false);
            }
            break;
        }
        default:
            break;
    }
}

void AudioEditorWaveView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) {
        return;
    }
    release(toDocument(event->position()));
}

void AudioEditorWaveView::release(QPointF point) {
    // Copied and cleared before any delegate call, so a handler that runs events of its own finds
    // no press in progress.
    const Press state = *press_;
    press_.reset();
    if (state.drags > 0) {
        const double x = std::clamp(point.x(), 0.0, frame_.width());
        if (delegate_ != nullptr) {
            if (state.mode == PressMode::AnalysisMarkDrag) {
                delegate_->audioEditorWaveViewDragMark(this, state.mark, x);
            } else if (state.mode == PressMode::CustomMarkDrag) {
                delegate_->audioEditorWaveViewDragCustomMark(this, state.customMark, state.point.x(), x, true);
            }
        }
        // After a drag the selection stays as the last move left it, and the play-head is not
        // touched.
        return;
    }
    // A click: the play-head goes there.
    const double x = std::min(state.point.x(), frame_.width());
    setTimeInLocation(x);
    if (delegate_ != nullptr) {
        const double end = ruler_->posFromMsec(duration() * 1000.0);
        if (state.mode == PressMode::AnalysisMarkDoubleClick || state.mode == PressMode::AnalysisMarkDrag) {
            // A click on an analysis mark reports the mark's own position, limited to the end of
            // the audio, and not the spot that was hit; a double click also asks for a user mark
            // there. The mark is set in both modes, because ChoosePressMode returns them only when
            // one was found.
            const double m = std::min(ruler_->posFromMsec(static_cast<double>(state.mark->value() * 1000.0f)), end);
            delegate_->audioEditorWaveViewPointerLocChange(this, m);
            if (state.mode == PressMode::AnalysisMarkDoubleClick) {
                delegate_->audioEditorWaveViewNewCustomMark(this, m);
            }
        } else {
            delegate_->audioEditorWaveViewPointerLocChange(this, x);
        }
        if (state.mode == PressMode::CustomMarkDrag || state.mode == PressMode::CustomMarkDoubleClick) {
            delegate_->audioEditorWaveViewSetCustomMarkSelected(this, state.customMark);
        }
    }
    // A click ends with an empty selection at the clicked point, so the menu opened below sees no
    // selection.
    setSelectedRangeInLocation(LMakeRange(x, 0));
    if (state.control) {
        // The stored point is in document coordinates while the menu needs viewport ones: x 350 at
        // scroll value 300 becomes 50.
        showContextMenu((state.point - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())).toPoint());
    }
}

// ---- context menu ----

double AudioEditorWaveView::playHeadTime() const {
    return ruler_->msecFromPos(ruler_->markerLocation()) * 0.001;
}

// Built anew for each opening, since titles and enabled states depend on the playback, the
// clipboard, the marks and the selection of that moment. The caller owns the menu.
std::unique_ptr<QMenu> AudioEditorWaveView::menuForEvent() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("audioEditorWaveMenu"));
    const bool playing = manager_ != nullptr && manager_->isPlaying();
    const bool copied = manager_ != nullptr && manager_->copyOrCut();
    const bool markInside = manager_ != nullptr && manager_->anyCustomMarkAtRange(selection_);
    for (int tag = 0; tag < kMenuTitles; ++tag) {
        // Separators go before Copy, Add Marker and Delete, which sets off playback, clipboard,
        // markers and deletion as groups.
        if (tag == 1 || tag == 4 || tag == 6) {
            menu->addSeparator();
        }
        const QString key = tag == 0 && playing ? QStringLiteral("Pause") : QString::fromLatin1(kMenuKeys[tag]);
        QAction* action = menu->addAction(LocalizedString(key));
        action->setData(tag);
        action->setEnabled(waverules::MenuItemEnabled(tag, selection_.length, copied, markInside));
        connect(action, &QAction::triggered, this, [this, tag] { contextMenuItemAction(tag); });
    }
    return menu;
}

void AudioEditorWaveView::contextMenuItemAction(int tag) {
    if (manager_ == nullptr) {
        return;
    }
    LWaveManager& m = *manager_;
    // The second field holds the end time here, not a length: a selection at 2 s with length 3 s
    // is passed as (2, 5). The marker calls below take the selection itself, with its true length.
    const LRange startEnd = LMakeRange(selection_.location, selection_.location + selection_.length);
    switch (tag) {
        case 0:
            if (m.isPlaying()) {
                m.pausePlay();
            } else {
                m.startPlay();
            }
            break;
        case 1:
            m.copyAudioTrack(startEnd);
            break;
        case 2:
            m.cutAudioTrack(startEnd);
            break;
        case 3:
            // Pasting without a selection inserts at the play-head; with one, the selected stretch
            // is replaced.
            if (selection_.length <= 0.0) {
                m.insertAudioTrack(playHeadTime());
            } else {
                m.replaceAudioTrack(startEnd);
            }
            break;
        case 4:
            // With a selection and playback stopped, the analysis marks inside it become user
            // marks, or its two ends do when it holds none. Otherwise a single mark is set at the
            // play-head, also when playback runs with a selection.
            if (selection_.length != 0.0 && !m.isPlaying()) {
                if (aubioMarkInSelectionRange()) {
                    markAllAubioMarkInSelectionRange();
                } else {
                    markSelectionRange();
                }
            } else {
                m.insertCustomMarkAtTime(playHeadTime());
            }
            break;
        case 5:
            m.removeCustomMarks(m.customMarksInRange(selection_));
            break;
        case 6:
            m.deleteAudioTrack(startEnd);
            break;
        default:
            break;
    }
    viewport()->update();
}

void AudioEditorWaveView::contextMenuEvent(QContextMenuEvent* event) {
    // Right presses open the menu themselves; the keyboard's menu key comes here.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showContextMenu(event->pos());
    }
}

void AudioEditorWaveView::showContextMenu(QPoint viewportPoint) {
    std::unique_ptr<QMenu> menu = menuForEvent();
    if (menu != nullptr) {
        // The menu is destroyed when this function returns, so the runner has to be finished with
        // it by then.
        CurrentMenuRunner().popUp(*menu, viewport(), viewportPoint);
    }
}
