/*
 * Draws one clip of a timeline row and handles its cursor, context menu and play progress line. A
 * clip's frame lies in row coordinates and can be far wider than the screen, so the widget covers
 * only the part near the visible range, and an offset links widget points to the clip's own
 * bounds. Frame changes go through setFrame to realise, which places the widget, hides it, or
 * leaves a very narrow clip's mark to the row. Repaint requests pass through refresh, which picks
 * the target by that state. Geometry is computed with y upwards and flipped just before drawing.
 */
#include "timeline/LTimelineClipView.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <cmath>

#include "controls/MenuRunner.h"
#include "timeline/ClipViewGeometry.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableCellView.h"
#include "util/Localize.h"

namespace {

// The widest widget a clip view realises without a row cell (well inside Qt's limit).
constexpr double kMaxLoneWidth = 1 << 20;
// Dynamic property under which Build leaves the object and ObjectOf looks for it.
constexpr const char* kRepresentedObject = "representedObject";

QColor Rgb(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}

}  // namespace

// ---- menu tags and menus ----

const char* ClipMenuTag::Title(int tag) {
    switch (tag) {
    case kPlayTimeline: return "Play Timeline";
    case kPlayClip: return "Play Clip";
    case kCopy: return "Copy";
    case kCut: return "Cut";
    case kPaste: return "Paste";
    case kRippleDelete: return "Ripple Delete";
    case kDelete: return "Delete";
    case kSplitAudio: return "Split";
    case kSplitFromMarker: return "Split from Marker";
    case kMoveToTimeline: return "Move to Timeline";
    case kAddMarkerInClip: return "Add Marker in Clip";
    case kDeleteMarker: return "Delete Marker";
    case kDeleteMarkersInClip: return "Delete Markers in Clip";
    case kAddMarkerInTimeline: return "Add Marker in Timeline";
    case kBringToFront: return "Bring to Front";
    case kSendToBack: return "Send to Back";
    case kBringForward: return "Bring Forward";
    case kSendBackward: return "Send Backward";
    case kMoveForward: return "Move Forward";
    case kMoveBack: return "Move Back";
    case kSplitPicture: return "Split";
    case kMute: return "Mute";
    case kAudioEditor: return "Audio Editor";
    default: return "";
    }
}

// The tag travels in each item's data and the object in a property, both read back by the helpers
// below. The object is kept as a bare pointer, so it must outlive any use of the menu. The caller
// owns the menu returned.
std::unique_ptr<QMenu> ClipMenu::Build(const std::vector<int>& tags, QObject* representedObject) {
    auto menu = std::make_unique<QMenu>();
    for (int tag : tags) {
        if (tag == ClipMenuTag::kSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(LocalizedString(QString::fromLatin1(ClipMenuTag::Title(tag))));
        item->setData(tag);
        if (representedObject != nullptr) {
            item->setProperty(kRepresentedObject, QVariant::fromValue(representedObject));
        }
    }
    return menu;
}

int ClipMenu::TagOf(const QAction* item) {
    return item == nullptr || item->isSeparator() ? ClipMenuTag::kSeparator : item->data().toInt();
}

QObject* ClipMenu::ObjectOf(const QAction* item) {
    return item == nullptr ? nullptr : item->property(kRepresentedObject).value<QObject*>();
}

// Separators are skipped because their empty data would read as 0 and could pass for a tag of that
// value. The first match in menu order wins, and submenus are not searched.
QAction* ClipMenu::Find(const QMenu& menu, int tag) {
    for (QAction* item : menu.actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag) {
            return item;
        }
    }
    return nullptr;
}

std::vector<int> ClipMenu::Tags(const QMenu& menu) {
    std::vector<int> tags;
    for (QAction* item : menu.actions()) {
        tags.push_back(TagOf(item));
    }
    return tags;
}

void ClipMenu::Enable(QMenu& menu, int tag, bool enabled) {
    if (QAction* item = Find(menu, tag)) {
        item->setEnabled(enabled);
    }
}

// ---- progress line and marker flags ----

TimelineCellRateIndicator::TimelineCellRateIndicator(QWidget* parent) : QWidget(parent) {
    // The line lies on top of the clip, so presses and moves over it have to pass through to the
    // clip view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimelineCellRateIndicator::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}

namespace {

// The flag's shadow: a blurred dark copy of the flag, made once per size and reused.
QImage FlagShadow(QSize size) {
    // Entries stay for the life of the program, one per distinct size, and no lock guards the map,
    // so calls must stay on one thread.
    static std::map<std::pair<int, int>, QImage> cache;
    const auto key = std::make_pair(size.width(), size.height());
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    // Margin on each side that gives the blur room to spread. DrawMarkerFlag shifts the image back
    // by the same 5, so the two values must change together.
    constexpr int kBlur = 5;
    const QSize padded(size.width() + 2 * kBlur, size.height() + 2 * kBlur);
    QImage sharp(padded, QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    {
        QPainter p(&sharp);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = size.width();
        const double h = size.height();
        p.translate(kBlur, kBlur);
        p.setPen(QPen(QColor(0, 0, 0, 77), 1.0));
        p.drawLine(QPointF(w / 2.0, 0.0), QPointF(w / 2.0, h));
        QPainterPath flag;
        flag.moveTo(w / 2.0, 0.8 * w);
        flag.lineTo(0.0, 0.0);
        flag.lineTo(w, 0.0);
        flag.closeSubpath();
        p.fillPath(flag, QColor(0, 0, 0, 77));
    }
    // A box blur in two passes over the alpha channel.
    QImage blurred = sharp;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass reads from a copy taken before it writes. Reading the image being written
        // would feed already blurred pixels into the sums further along.
        QImage source = blurred;
        for (int y = 0; y < padded.height(); ++y) {
            for (int x = 0; x < padded.width(); ++x) {
                int sum = 0;
                int count = 0;
                for (int d = -2; d <= 2; ++d) {
                    const int sx = pass == 0 ? x + d : x;
                    const int sy = pass == 0 ? y : y + d;
                    if (sx >= 0 && sy >= 0 && sx < padded.width() && sy < padded.height()) {
                        sum += qAlpha(source.pixel(sx, sy));
                        ++count;
                    }
                }
                // Only samples inside the image are counted, so at column 0 the horizontal pass
                // averages three pixels, not five. Away from the edges, a lone pixel of alpha 77
                // becomes five pixels of 15, as the division drops the remainder.
                const int alpha = count > 0 ? sum / count : 0;
                blurred.setPixel(x, y, qRgba(0, 0, 0, alpha));
            }
        }
    }
    cache[key] = blurred;
    return blurred;
}

}  // namespace

// Takes the flag's rectangle with y upwards, together with the height to flip it in, and draws it
// into a painter whose y grows downwards. The painter's state is restored at the end.
void DrawMarkerFlag(QPainter& painter, const QRectF& rectUp, double flipHeight) {
    const clipgeo::FlipY flip{flipHeight};
    const QRectF r = flip.rect(rectUp);  // y down: r.top() is the flag's top
    const double x = r.x();
    const double w = r.width();
    const double top = r.y();
    painter.save();
    // Rounded up to whole pixels, which also lets flags of nearly equal size share one cached
    // shadow. An empty or very tall flag is drawn without a shadow, since the shadow is blurred
    // pixel by pixel.
    const QSize shadowSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(r.height())));
    if (shadowSize.width() > 0 && shadowSize.height() > 0 && shadowSize.height() < 4096) {
        painter.drawImage(QPointF(x - 5.0, top - 5.0), FlagShadow(shadowSize));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.drawLine(QPointF(x + w / 2.0, top), QPointF(x + w / 2.0, top + r.height()));
    QPainterPath flag;
    // The triangle's tip depends on the width alone: a flag 10 wide has its tip 8 below the top,
    // however long the pole is.
    flag.moveTo(x + w / 2.0, top + 0.8 * w);
    flag.lineTo(x, top);
    flag.lineTo(x + w, top);
    flag.closeSubpath();
    painter.fillPath(flag, Qt::white);
    painter.restore();
}

// ---- the clip view ----

LTimelineClipView::LTimelineClipView(QWidget* parent) : LTimelineClipView(parent, true) {}

// With `setup` false, neither the colours nor the progress line are set up here. That is why the
// progress code checks progressView_ for null.
LTimelineClipView::LTimelineClipView(QWidget* parent, bool setup) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the resize cursor
    // would not appear on a plain hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    if (setup) {
        setupSliceCellView();
    }
}

LTimelineClipView::~LTimelineClipView() = default;

// May run more than once: colours and the live mask go back to their starting values, while an
// existing progress line is kept and merely hidden.
void LTimelineClipView::setupSliceCellView() {
    backgroundColor_ = Rgb(30, 37, 54);
    highlightedColor_ = Rgb(224, 142, 52);
    normalBorderColor_ = Rgb(64, 64, 64);
    highlightedBorderColor_ = Qt::white;
    draggingBorderColor_ = Qt::white;
    draggingFillColor_ = Rgb(107, 189, 199);
    liveChangeMask_ = 0;
    if (progressView_ == nullptr) {
        progressView_ = new TimelineCellRateIndicator(this);
    }
    progressView_->hide();
    placeProgressView();
}

// Accepts the row cell as parent or grandparent, so one container widget may sit between them. The
// result is null for a view outside a row, and callers must allow for that.
LTimelineTableCellView* LTimelineClipView::tableCellView() const {
    QWidget* up = parentWidget();
    if (auto* cell = qobject_cast<LTimelineTableCellView*>(up)) {
        return cell;
    }
    if (up != nullptr) {
        return qobject_cast<LTimelineTableCellView*>(up->parentWidget());
    }
    return nullptr;
}

// The frame is stored even while the row holds its realisation. Only the widget's placement waits,
// and repaintPending_ remembers that the new frame still has to be painted.
void LTimelineClipView::setFrame(const QRectF& frame) {
    const bool sizeChanged = frame.size() != frame_.size();
    frame_ = frame;
    repaintPending_ = true;
    LTimelineTableCellView* cell = tableCellView();
    // A row that holds its realisation (while the scale changes and the view scrolls after it)
    // places the view once, when it lets go.
    if (cell == nullptr || !cell->realisationHeld()) {
        if (cell != nullptr) {
            // One visible width is added on either side: with 800 units visible from 1000, the
            // range handed on is 200 to 2600.
            const QRectF visible = cell->visibleRect();
            // A mark the row draws stays the row's while the view still draws nothing else; which
            // views it draws is settled at the row's next pass.
            realise(visible.x() - visible.width(), visible.x() + 2.0 * visible.width(), cell->scrollX(),
                    drawnByRow_ && rowMayDrawMark(), markAboveWidgets_);
        } else {
            // With no row there is no visible range to go by, so the clip is realised from its own
            // left edge up to the width limit.
            realise(frame.x(), frame.x() + std::min(frame.width(), kMaxLoneWidth), 0.0);
        }
        placeProgressView();
    }
    // The cursor zones are relative to the clip's bounds, so a move without a change of size
    // leaves them valid.
    if (sizeChanged) {
        resetCursorRects();
    }
}

// Cuts the frame to the given range and returns it in widget pixels, or nothing when no part is
// left or the frame has no height. Horizontally it rounds outwards to cover each pixel touched: a
// frame from 1000.4 to 1050.4 scrolled by 900 gives x 100 and width 51. Vertically it rounds to
// the nearest pixel, with a height of at least 1.
std::optional<QRect> LTimelineClipView::realisedRect(double left, double right, double scrollX) const {
    const double from = std::max(frame_.x(), left);
    const double to = std::min(frame_.x() + frame_.width(), right);
    if (!(to > from) || frame_.height() <= 0.0) {
        return std::nullopt;
    }
    const double wx0 = std::floor(from - scrollX);
    const double wx1 = std::max(std::ceil(to - scrollX), wx0 + 1.0);
    const int y = static_cast<int>(std::lround(frame_.y()));
    const int h = std::max(1, static_cast<int>(std::lround(frame_.height())));
    return QRect(static_cast<int>(wx0), y, static_cast<int>(wx1 - wx0), h);
}

bool LTimelineClipView::drawsNarrowMarkOnly() const {
    return !clipgeo::DrawsBody(frame_.width());
}

// The row can stand in for the widget only while the mark is all there is to draw. A visible
// progress line, a graphics effect or a locked track each call for a widget of the clip's own.
bool LTimelineClipView::rowMayDrawMark() const {
    const LTimelineTableCellView* cell = tableCellView();
    return cell != nullptr && realisable() && drawsNarrowMarkOnly() &&
           (progressView_ == nullptr || progressView_->isHidden()) && graphicsEffect() == nullptr && !cell->trackLocked();
}

void LTimelineClipView::refresh() {
    // Hidden for lying out of range: Qt paints it whole when it is shown again (a click after
    // Select All deselects every other clip of a long row, nearly all of them out of view).
    if (hiddenOutOfRange_ && !drawnByRow_ && isHidden()) {
        return;
    }
    LTimelineTableCellView* cell = tableCellView();
    if (cell != nullptr && cell->realisationHeld()) {
        // Nothing is painted now. The flag makes the next realise ask for the repaint, whether the
        // widget or the row does the drawing.
        repaintPending_ = true;
        return;
    }
    // The widget is hidden in this state, so update() would paint nothing. The row has to repaint
    // the rectangle the widget still keeps.
    if (drawnByRow_ && cell != nullptr) {
        cell->markDirty(geometry());
        return;
    }
    update();
}

// Works in one direction only: it gives the clip its widget back once the row may no longer draw
// the mark. Call it after changing anything rowMayDrawMark tests.
void LTimelineClipView::leaveRowDrawingIfNeeded() {
    LTimelineTableCellView* cell = tableCellView();
    if (!drawnByRow_ || cell == nullptr || rowMayDrawMark()) {
        return;
    }
    const QRectF visible = cell->visibleRect();
    realise(visible.x() - visible.width(), visible.x() + 2.0 * visible.width(), cell->scrollX(), false);
}

// Ends in one of three states: out of range with nothing shown, drawn by the row with the widget
// hidden, or shown as a widget. The range and frame are in row coordinates, and `scrollX` turns
// them into widget positions. Each path clears repaintPending_, so any repaint owed must be
// requested before returning.
void LTimelineClipView::realise(double left, double right, double scrollX, bool byRow, bool aboveWidgets) {
    const std::optional<QRect> place = realisedRect(left, right, scrollX);
    if (!place) {
        realisedOffset_ = 0.0;
        repaintPending_ = false;
        // The widget is already hidden here, so only the state changes. Its geometry has not moved
        // yet and still names the place where the row must wipe the old mark.
        if (drawnByRow_) {
            drawnByRow_ = false;
            hiddenOutOfRange_ = true;
            if (LTimelineTableCellView* cell = tableCellView()) {
                cell->markDirty(geometry());
            }
        } else if (!isHidden()) {
            hide();
            hiddenOutOfRange_ = true;
        }
        return;
    }
    // Visibility and geometry are taken before anything changes. The tests further down compare
    // against them to find stale areas and to avoid a second repaint.
    const bool shownBefore = isVisible();
    const QRect widgetBefore = geometry();
    LTimelineTableCellView* cell = tableCellView();
    // Bounds x of the widget's left edge. For a frame from 0 to 5000, a range starting at 200 and
    // a scroll of 1000, the widget sits at -800 and the offset is 200. Rounding outwards can make
    // it slightly negative, such as -0.4 for a frame starting at 1000.4.
    realisedOffset_ = place->x() + scrollX - frame_.x();
    if (byRow && cell != nullptr && realisable()) {
        // The row draws the mark: the widget, hidden, keeps the mark's rectangle (where a menu opens).
        const bool wasDrawn = drawnByRow_;
        // A mark that switches between lying below and above the widgets counts as not yet drawn,
        // so it is repainted even when its rectangle stays the same.
        const bool drawnBefore = wasDrawn && markAboveWidgets_ == aboveWidgets;
        drawnByRow_ = true;
        markAboveWidgets_ = aboveWidgets;
        hiddenOutOfRange_ = false;
        if (!isHidden()) {
            hide();
        }
        setGeometry(*place);
        if (!drawnBefore || widgetBefore != *place || repaintPending_) {
            // A mark that moved needs its old place repainted as well, or a copy of it would stay
            // behind.
            if (wasDrawn && widgetBefore != *place) {
                cell->markDirty(widgetBefore);
            }
            cell->markDirty(*place);
        }
        repaintPending_ = false;
        return;
    }
    if (drawnByRow_) {
        // A widget of its own again: the row no longer draws its mark.
        drawnByRow_ = false;
        // The widget was hidden by the row's drawing, not by a caller. Setting this flag lets the
        // block below show it again.
        hiddenOutOfRange_ = true;
        if (cell != nullptr) {
            cell->markDirty(widgetBefore);
        }
    }
    setGeometry(*place);
    // Must follow the update of realisedOffset_, because the line's position in the widget is
    // derived from it.
    placeProgressView();
    // Shown again only when it was hidden for lying out of range (a view hidden otherwise stays so).
    if (hiddenOutOfRange_) {
        hiddenOutOfRange_ = false;
        show();
    }
    // Qt repaints the whole of a view it just showed, moved or resized (and not through its list of
    // widgets to paint, each of which it checks against every sibling above it); a new frame
    // that left the widget where it was is asked for here.
    if (repaintPending_ && !(isVisible() && (!shownBefore || geometry() != widgetBefore))) {
        update();
    }
    repaintPending_ = false;
}

bool LTimelineClipView::event(QEvent* event) {
    // The repaint Qt asks for when the view was shown, when its row repaints itself whole.
    if (event->type() == QEvent::UpdateLater) {
        if (const LTimelineTableCellView* cell = tableCellView(); cell != nullptr && cell->repaintsShownViews()) {
            return true;
        }
    }
    return QWidget::event(event);
}

// Only x needs shifting, since the widget spans the clip's whole height. Subtracting the same
// offset leads back, as the context menu does for its position.
QPointF LTimelineClipView::boundsPointFromWidget(QPointF widgetPoint) const {
    return {widgetPoint.x() + realisedOffset_, widgetPoint.y()};
}

// The mask is cleared before the refresh, so that the repaint no longer draws with the live
// change's mask.
void LTimelineClipView::viewDidEndLiveResize() {
    liveChangeMask_ = 0;
    refresh();
}

void LTimelineClipView::viewWillEndLiveZoom() {
    liveChangeMask_ = 0;
    refresh();
}

void LTimelineClipView::changeSelectedState(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    refresh();
    // The zones are only marked stale and are recomputed when cursorRects() is next called.
    // Changing the selection of many clips therefore doesn't compute zones that nobody reads.
    cursorRectsStale_ = true;
    // A narrow mark's colour depends on the selection, so the row is told about the change even
    // when this clip currently has a widget of its own.
    if (drawsNarrowMarkOnly()) {
        if (LTimelineTableCellView* cell = tableCellView()) {
            cell->marksRecoloured();
        }
    }
}

void LTimelineClipView::setMoving(bool moving) {
    if (moving == moving_) {
        return;
    }
    moving_ = moving;
    resetCursorRects();
    // Has to come before refresh, which chooses between the row and the widget by drawnByRow_.
    leaveRowDrawingIfNeeded();
    refresh();
}

// The point must be in row coordinates like the frame, not in the clip's bounds.
int LTimelineClipView::clickPointCanResize(QPointF cellPoint) const {
    return clipgeo::ResizeEdge(cellPoint, frame_);
}

bool LTimelineClipView::mouseInRect(QPointF cellPoint, const QRectF& frame) const {
    return clipgeo::PointInRect(cellPoint, frame);
}

// The reference stays valid, but its contents are replaced at the next recomputation, so don't
// hold it across a change of size, selection or moving state.
const std::vector<QRectF>& LTimelineClipView::cursorRects() const {
    if (cursorRectsStale_) {
        // The view is never a const object: the const reader settles what the last selection
        // change left to compute.
        const_cast<LTimelineClipView*>(this)->resetCursorRects();
    }
    return cursorRects_;
}

void LTimelineClipView::resetCursorRects() {
    cursorRectsStale_ = false;
    cursorRects_.clear();
    const clipgeo::FlipY flip{frame_.height()};
    for (const QRectF& zone : clipgeo::CursorZones(bounds(), moving_)) {
        // Stored with y downwards, ready to be tested against mouse positions without another
        // flip.
        cursorRects_.push_back(flip.rect(zone));
    }
}

// ---- drawing ----

void LTimelineClipView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // From here on the painter works in bounds coordinates, and the dirty rectangle is shifted to
    // match: with an offset of 200, widget columns 0 to 50 become 200 to 250.
    painter.translate(-realisedOffset_, 0.0);
    const QRectF dirty = QRectF(event->rect()).translated(realisedOffset_, 0.0);
    drawRect(painter, dirty);
}

// Expects painter and dirty rectangle in bounds coordinates with y downwards. Both paintEvent and
// renderBounds draw through it, so it must not depend on where the widget sits. The order matters:
// content covers the background, and the border goes on top of both.
void LTimelineClipView::drawRect(QPainter& painter, const QRectF& dirty) {
    if (clipgeo::DrawsBody(frame_.width())) {
        const bool liveZoom = clipgeo::LiveZoomForMask(liveChangeMask_);
        drawBackground(painter, dirty);
        drawContent(painter, dirty, liveZoom);
        drawBorder(painter, dirty);
        return;
    }
    drawNarrowMark(painter, dirty);
}

// The selected mark uses the border's highlight colour, so a clip too narrow for a border still
// shows its selection.
QColor LTimelineClipView::narrowMarkColor() const {
    return selected() ? highlightedBorderColor() : Rgb(0x55, 0x55, 0x55);
}

void LTimelineClipView::drawNarrowMark(QPainter& painter, const QRectF& dirty) {
    // The view is realised over whole pixels around its frame (never narrower than one), so the
    // dirty rectangle is made of the columns the clip touches.
    painter.fillRect(dirty, narrowMarkColor());
}

void LTimelineClipView::drawBackground(QPainter& painter, const QRectF& dirty) {
    (void)dirty;
    painter.fillPath(borderPathDown(0.0), backgroundColor());
}

void LTimelineClipView::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)painter, (void)dirty, (void)liveZoom;
}

// A selected clip gets a dark line one unit inside its outline, then the highlighted outline, and
// last the resize bars over both. An unselected clip gets a single outline.
void LTimelineClipView::drawBorder(QPainter& painter, const QRectF& dirty) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (selected()) {
        painter.setPen(QPen(Rgb(26, 26, 26), 1.0));
        painter.drawPath(borderPathDown(1.0));
        painter.setPen(QPen(highlightedBorderColor(), 1.0));
        painter.drawPath(borderPathDown(0.0));
        painter.restore();
        drawResizer(painter, dirty);
        return;
    }
    // A clear border (the video clip's) draws nothing: it is not stroked at all.
    if (const QColor border = normalBorderColor(); border.alpha() != 0) {
        painter.setPen(QPen(border, 1.0));
        painter.drawPath(borderPathDown(0.0));
    }
    painter.restore();
}

void LTimelineClipView::drawResizer(QPainter& painter, const QRectF& dirty) {
    (void)dirty;
    // There may be no bars for the current bounds, in which case the selected clip shows only its
    // outline.
    const auto bars = clipgeo::ResizerBars(bounds());
    if (!bars) {
        return;
    }
    const clipgeo::FlipY flip{frame_.height()};
    painter.save();
    painter.fillRect(flip.rect(bars->left), highlightedBorderColor());
    painter.fillRect(flip.rect(bars->right), highlightedBorderColor());
    painter.setPen(QPen(palette().color(QPalette::Mid), 2.0));
    painter.drawLine(flip.line(bars->leftGrip));
    painter.drawLine(flip.line(bars->rightGrip));
    painter.restore();
}

void LTimelineClipView::drawDraggingState(QPainter& painter, const QRectF& dirty) {
    (void)dirty;
    const QPainterPath path = borderPathDown(0.0);
    painter.save();
    QPen pen(draggingBorderColor(), 1.0);
    // Dash lengths count in pen widths, so with a pen 1 wide this gives 3 units drawn and 3 left
    // clear.
    pen.setDashPattern({3.0, 3.0});
    pen.setDashOffset(0.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.fillPath(path, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.1f));
    painter.restore();
}

QPainterPath LTimelineClipView::borderPath(double inset) const {
    QPainterPath path;
    path.addRect(clipgeo::OutlineRect(bounds(), inset));
    return path;
}

// The same outline flipped within the clip's height. Drawing code uses this one, as borderPath has
// y upwards.
QPainterPath LTimelineClipView::borderPathDown(double inset) const {
    return clipgeo::FlipY{frame_.height()}.path(borderPath(inset));
}

// Draws straight into an image, bypassing the widget, so it also works for parts of the clip that
// are not realised or while the widget is hidden. The region is in bounds coordinates, and the
// image is at least one pixel each way, even for an empty region.
QImage LTimelineClipView::renderBounds(const QRectF& region) {
    const int w = std::max(1, static_cast<int>(std::ceil(region.width())));
    const int h = std::max(1, static_cast<int>(std::ceil(region.height())));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-region.x(), -region.y());
    drawRect(painter, region);
    return image;
}

LTimelineClipView::DraggedThumbnail LTimelineClipView::draggedThumbnail() {
    double scrollViewWidth = 0.0;
    QRectF visible = bounds();
    if (LTimelineTableCellView* cell = tableCellView()) {
        if (TimelineCellTable* table = cell->tableView()) {
            scrollViewWidth = table->enclosingContentWidth();
        }
        // The part of the clip in view, moved into its own bounds: a clip from 100 to 600 in a row
        // showing 300 to 1100 gives x 200 and width 300. A clip wholly out of view gives width 0.
        const QRectF cellVisible = cell->visibleRect();
        const double from = std::max(frame_.x(), cellVisible.x());
        const double to = std::min(frame_.x() + frame_.width(), cellVisible.x() + cellVisible.width());
        visible = QRectF(from - frame_.x(), 0.0, std::max(0.0, to - from), frame_.height());
    }
    QRectF region = clipgeo::DragRegion(visible, frame_.width(), scrollViewWidth);
    region.setWidth(std::clamp(region.width(), 0.0, frame_.width() - region.x()));
    DraggedThumbnail result;
    result.region = region;
    // An empty region returns with a null image, so callers have to check before using it.
    if (region.width() <= 0.0 || region.height() <= 0.0) {
        return result;
    }
    // The image shows the clip as it looked before the move: a drag that has already marked the
    // view as moving must not get the moving view's empty outline as its image.
    const bool wasMoving = moving_;
    moving_ = false;
    // Set only around the rendering, so drawing can tell the drag image from a normal paint. It
    // must be back at 0 before the next paintEvent.
    liveChangeMask_ = kLiveDragImage;
    QImage rendered = renderBounds(region);
    liveChangeMask_ = 0;
    moving_ = wasMoving;
    // Parts of the region the clip does not cover stay black.
    result.image = QImage(rendered.size(), QImage::Format_ARGB32_Premultiplied);
    result.image.fill(Qt::black);
    QPainter painter(&result.image);
    painter.drawImage(0, 0, rendered);
    return result;
}

// ---- progress ----

void LTimelineClipView::placeProgressView() {
    if (progressView_ == nullptr) {
        return;
    }
    const QRectF content = clipgeo::FlipY{frame_.height()}.rect(contentFrame());
    // progressX_ is in bounds coordinates: halfway through a clip 5000 wide it is 2500, which an
    // offset of 200 turns into widget x 2300. The line is one pixel wide and at least one high.
    progressView_->setGeometry(static_cast<int>(std::lround(progressX_ - realisedOffset_)), static_cast<int>(std::lround(content.y())), 1,
                               std::max(1, static_cast<int>(std::lround(content.height()))));
}

// `progress` is a fraction of the clip's width, and it is not clamped here.
void LTimelineClipView::playCellStart(double progress) {
    progressX_ = progress * frame_.width();
    if (progressView_ != nullptr) {
        progressView_->show();
    }
    // Comes after the line is shown, because the visible line is what stops the row from drawing a
    // narrow clip. Its widget has to return, or the line inside it could not appear.
    leaveRowDrawingIfNeeded();
    placeProgressView();
}

void LTimelineClipView::playCellUpdate(double progress) {
    progressX_ = progress * frame_.width();
    placeProgressView();
}

void LTimelineClipView::playCellEnd(double ignored) {
    (void)ignored;
    if (progressView_ != nullptr) {
        // A narrow clip keeps its widget for now. Hiding the line only makes it eligible for the
        // row's drawing again.
        progressView_->hide();
    }
}

// ---- mouse ----

void LTimelineClipView::mousePressEvent(QMouseEvent* event) {
    // The position goes from widget to bounds, then by the frame's origin to row coordinates. The
    // hit test needs the last form, the menu the middle one.
    const QPointF boundsPoint = boundsPointFromWidget(event->position());
    const QPointF cellPoint = boundsPoint + frame_.topLeft();
    if (event->button() == Qt::RightButton && mouseInRect(cellPoint, frame_)) {
        event->accept();
        showContextMenu(boundsPoint);
        return;
    }
    // Plain presses travel up to the row cell, which hit-tests its clips itself.
    event->ignore();
}

void LTimelineClipView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = boundsPointFromWidget(event->position());
    const std::vector<QRectF>& zones = cursorRects();
    const bool inZone = std::any_of(zones.begin(), zones.end(), [&](const QRectF& r) { return clipgeo::PointInWidgetRect(p, r); });
    if (inZone) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
    // The cursor is set here, but the event still goes on to the parent, so the row also sees
    // moves over its clips.
    event->ignore();
}

void LTimelineClipView::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

// ---- menu ----

std::unique_ptr<QMenu> LTimelineClipView::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    // Each of these tags has a case in contextMenuClicked. A menu with further tags needs them
    // handled as well, since unknown ones are dropped there.
    return ClipMenu::Build({ClipMenuTag::kPlayClip, ClipMenuTag::kPlayTimeline, ClipMenuTag::kDelete});
}

void LTimelineClipView::showContextMenu(QPointF boundsPoint) {
    // Kept in bounds coordinates until a menu item is chosen. play and playFile add the frame's x
    // to it: a click at 40 in a clip starting at 1000 plays from 1040.
    rightClickPos_ = boundsPoint.x();
    LTimelineTableCellView* cell = tableCellView();
    TimelineCellTable* table = cell != nullptr ? cell->tableView() : nullptr;
    LTimelinePointer* pointer = table != nullptr ? table->pointerView() : nullptr;
    if (pointer != nullptr) {
        LTimelinePointer::SnapLine line;
        line.position = boundsPoint.x() + frame_.x();
        pointer->displaySnapLineBegin({line});
    }
    if (table != nullptr) {
        // The clip is selected before its menu is built, so menu code that looks at the selection
        // finds this clip in it.
        table->selectClips({this}, false);
    }
    // The view may be destroyed while the menu is up, by a chosen command for instance. `pointer`
    // is a plain pointer reached through this view's table, so it is used afterwards only if the
    // view still exists.
    QPointer<LTimelineClipView> self(this);
    std::unique_ptr<QMenu> menu = menuForEvent(boundsPoint);
    if (menu) {
        menuWillOpen(menu.get());
        // Passing `this` as context ends the connection with the view, so the lambda cannot run on
        // a destroyed clip.
        QObject::connect(menu.get(), &QMenu::triggered, this, [this](QAction* item) {
            if (item->isEnabled()) {
                contextMenuClicked(item);
            }
        });
        // Back from bounds to widget coordinates, which is what a position given along with this
        // view needs.
        const QPoint at(static_cast<int>(std::lround(boundsPoint.x() - realisedOffset_)), static_cast<int>(std::lround(boundsPoint.y())));
        CurrentMenuRunner().popUp(*menu, this, at);
    }
    if (pointer != nullptr && self) {
        pointer->displaySnapLineEnd();
    }
}

void LTimelineClipView::menuWillOpen(QMenu* menu) {
    (void)menu;
}

// Can be given a menu that holds only some of these items, since Enable passes over tags it
// doesn't find. Items with other tags keep their state.
void LTimelineClipView::updateBaseMenuState(QMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    ClipMenu::Enable(*menu, ClipMenuTag::kCopy, canCopy());
    ClipMenu::Enable(*menu, ClipMenuTag::kCut, canCut());
    ClipMenu::Enable(*menu, ClipMenuTag::kPaste, canPaste());
    for (int tag : {ClipMenuTag::kBringToFront, ClipMenuTag::kSendToBack, ClipMenuTag::kBringForward, ClipMenuTag::kSendBackward}) {
        ClipMenu::Enable(*menu, tag, canClipArrange(tag));
    }
}

// Dispatches by tag. The four layer commands share one handler, which receives the tag to tell
// them apart. Tags without a case, such as the split, mute and marker ones, do nothing here.
void LTimelineClipView::contextMenuClicked(QAction* item) {
    switch (ClipMenu::TagOf(item)) {
    case ClipMenuTag::kPlayTimeline: play(item); break;
    case ClipMenuTag::kPlayClip: playFile(item); break;
    case ClipMenuTag::kCopy: copy(item); break;
    case ClipMenuTag::kCut: cut(item); break;
    case ClipMenuTag::kPaste: paste(item); break;
    case ClipMenuTag::kRippleDelete: rippleDelete(item); break;
    case ClipMenuTag::kDelete: deleteClip(item); break;
    case ClipMenuTag::kBringToFront:
    case ClipMenuTag::kSendToBack:
    case ClipMenuTag::kBringForward:
    case ClipMenuTag::kSendBackward: arrangeClipLayer(ClipMenu::TagOf(item)); break;
    default: break;
    }
}

void LTimelineClipView::play(QAction* sender) {
    (void)sender;
    // Without a row or a table there is nothing to play on, and the command ends quietly.
    LTimelineTableCellView* cell = tableCellView();
    if (TimelineCellTable* table = cell != nullptr ? cell->tableView() : nullptr) {
        table->timelineTableViewPlay(rightClickPos_ + frame_.x());
    }
}

void LTimelineClipView::playFile(QAction* sender) {
    (void)sender;
    LTimelineTableCellView* cell = tableCellView();
    if (TimelineCellTable* table = cell != nullptr ? cell->tableView() : nullptr) {
        // Passes the same row position as play, but through the table's separate call for playing
        // the clip.
        table->timelineTableViewPlayFile(rightClickPos_ + frame_.x());
    }
}
