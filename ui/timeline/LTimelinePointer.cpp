/*
 * Paints the transparent overlay that lies over the timeline: bookmark, snap, hover and progress
 * lines, selection and trim boxes, the zoom text, dragged outlines and the play-head. Setters
 * store state and invalidate the area it covers, old and new, and paintEvent later draws from that
 * state in a fixed order. The overlay takes no mouse input itself, so hover positions come from an
 * event filter on a tracked viewport. The play-head can instead live in a small native window,
 * which placePlayHeadSurface keeps aligned with the overlay. Boxes and outlines are stored with y
 * counted upward and flipped when drawn.
 */
#include "timeline/LTimelinePointer.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEnterEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QRasterWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "timeline/LTimelineRulerTag.h"

namespace {

// Used both to measure snap labels and to paint them; the two must stay the same or the text no
// longer fits the invalidated box.
QFont MonospacedDigits() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    return font;
}

}  // namespace

// The play-head line's own native surface: filled with the line's colour, no input, no focus.
class LTimelinePointer::PlayHeadSurface : public QRasterWindow {
public:
    explicit PlayHeadSurface(QWindow* parent) : QRasterWindow(parent) {
        // Mouse input goes on to the window beneath, so the line never blocks a click on the
        // timeline.
        setFlag(Qt::WindowTransparentForInput);
        setFlag(Qt::WindowDoesNotAcceptFocus);
    }
    void setColour(const QColor& colour) {
        // placePlayHeadSurface sets the colour on every placement; without this test each move of
        // the play-head would also ask for a repaint.
        if (colour != colour_) {
            colour_ = colour;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), colour_);
    }

private:
    QColor colour_;
};

// The two mouse probes default to the real cursor and buttons; setMouseProbe can replace them.
LTimelinePointer::LTimelinePointer(QWidget* parent)
    : QWidget(parent),
      pointerColor_(LTimelineRulerTag::systemRedColor()),
      boxColor_(117, 189, 199, 128),
      boxBorderColor_(Qt::white),
      resizeFillColor_(117, 189, 199, 153),
      resizeBorderColor_(Qt::white),
      globalMousePosition_([] { return QCursor::pos(); }),
      leftButtonDown_([] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }) {
    // The widgets beneath get the mouse events; this is why hovering has to be followed through
    // eventFilter.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

LTimelinePointer::~LTimelinePointer() {
    if (trackedViewport_ != nullptr) {
        trackedViewport_->removeEventFilter(this);
    }
    for (const QPointer<QWidget>& ancestor : watchedAncestors_) {
        if (ancestor != nullptr) {
            ancestor->removeEventFilter(this);
        }
    }
    // The surface's parent is the host's window, not this widget, so destroying the overlay would
    // not remove it.
    delete surface_.data();
}

void LTimelinePointer::setOriginOffset(double offset) {
    // Added to the play-head's and the bookmarks' positions only; snap, hover and progress lines
    // are already in the overlay's own x.
    originOffset_ = offset;
    if (ownSurface_) {
        placePlayHeadSurface();
    }
}

void LTimelinePointer::setPlayHeadOnOwnSurface(bool own) {
    if (own == ownSurface_) {
        return;
    }
    ownSurface_ = own;
    if (!own) {
        // Ancestors are watched only to keep the surface in place. The guarded pointers turn null
        // when an ancestor is destroyed first, hence the test.
        for (const QPointer<QWidget>& ancestor : watchedAncestors_) {
            if (ancestor != nullptr) {
                ancestor->removeEventFilter(this);
            }
        }
        watchedAncestors_.clear();
        delete surface_.data();
    }
    // With `own` false this returns at once, since ownSurface_ was already changed above.
    placePlayHeadSurface();
    // The overlay draws the line, or no longer does: only its column changes.
    updateStrip(pointerLocation_ + originOffset_, 10.0);
}

// Null also while the surface exists but is hidden, for instance when the play-head is scrolled
// out of view.
QWindow* LTimelinePointer::playHeadSurface() const {
    return surface_ != nullptr && surface_->isVisible() ? surface_.data() : nullptr;
}

int LTimelinePointer::playHeadColumn() const {
    // Rounds to the nearest whole column, halves upward: 10.4 gives 10 and 10.5 gives 11.
    return static_cast<int>(std::floor(pointerLocation_ + originOffset_ + 0.5));
}

// Brings the surface in line with the current state: creates, moves, shows or hides it as needed.
// It can be called repeatedly, and is, on moves, resizes, showing, reparenting and each change of
// the play-head's location.
void LTimelinePointer::placePlayHeadSurface() {
    if (!ownSurface_) {
        return;
    }
    // The ancestors up to the native parent: their moves and resizes move this view in its window.
    QWidget* host = nativeParentWidget();
    // Runs from the direct parent up to and including the native host; anything above the host
    // moves the surface along with it.
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        chain.emplace_back(w);
        if (w == host) {
            break;
        }
    }
    // Filters are reinstalled only when the chain of ancestors differs, not on every move of the
    // play-head.
    if (chain != watchedAncestors_) {
        for (const QPointer<QWidget>& ancestor : watchedAncestors_) {
            if (ancestor != nullptr) {
                ancestor->removeEventFilter(this);
            }
        }
        watchedAncestors_ = chain;
        for (const QPointer<QWidget>& ancestor : watchedAncestors_) {
            ancestor->installEventFilter(this);
        }
    }
    QWindow* hostWindow = host != nullptr ? host->windowHandle() : nullptr;
    // No native window yet, or the overlay is hidden: the surface is hidden but kept, and the next
    // Show event places it again.
    if (hostWindow == nullptr || !isVisible()) {
        if (surface_ != nullptr) {
            surface_->hide();
        }
        return;
    }
    const int column = playHeadColumn();
    const QRect visible = visibleRect().toAlignedRect().intersected(rect());
    // The surface is a window of its own and is not clipped by the scroll area, so it must be
    // hidden outside the visible part. Both ends are inclusive: a visible part starting at 100 and
    // 50 wide holds columns 100 to 149.
    if (column < visible.left() || column > visible.right() || visible.height() <= 0) {
        if (surface_ != nullptr) {
            surface_->hide();
        }
        return;
    }
    // After a move to another native window the old surface is dropped; its pointer then reads
    // null, so the next test makes a new one.
    if (surface_ != nullptr && surface_->parent() != hostWindow) {
        delete surface_.data();
    }
    if (surface_ == nullptr) {
        surface_ = new PlayHeadSurface(hostWindow);
    }
    surface_->setColour(pointerColor_);
    // The surface is a child of the host's window, so its geometry is in the host's coordinates,
    // not the overlay's.
    const QPoint origin = mapTo(host, QPoint(column, visible.top()));
    surface_->setGeometry(QRect(origin, QSize(1, visible.height())));
    // Shown only after the geometry is set, so that it does not appear at its former place first.
    if (!surface_->isVisible()) {
        surface_->show();
    }
}

bool LTimelinePointer::event(QEvent* event) {
    // These events change where the overlay lies in its window or which window that is. The base
    // class still gets every event afterwards.
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange:
            placePlayHeadSurface();
            break;
        case QEvent::Hide:
            if (surface_ != nullptr) {
                surface_->hide();
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void LTimelinePointer::setScrollView(QAbstractScrollArea* scrollView) { scrollView_ = scrollView; }

// Moves the filter from the old viewport to the new one; null just stops following the mouse.
void LTimelinePointer::setTrackedViewport(QWidget* viewport) {
    if (trackedViewport_ != nullptr) {
        trackedViewport_->removeEventFilter(this);
    }
    trackedViewport_ = viewport;
    if (viewport != nullptr) {
        // Without tracking, Qt sends move events only while a button is held, and the hover line
        // would stand still.
        viewport->setMouseTracking(true);
        viewport->installEventFilter(this);
    }
}

// Both functions must be callable: paintEvent calls them without testing for an empty one.
void LTimelinePointer::setMouseProbe(std::function<QPoint()> globalPosition, std::function<bool()> leftButtonDown) {
    globalMousePosition_ = std::move(globalPosition);
    leftButtonDown_ = std::move(leftButtonDown);
}

// Turns a rect with y counted upward into widget coordinates: in a view 100 high, y 10 with height
// 20 gets its top at 70.
QRectF LTimelinePointer::toWidget(const QRectF& r) const {
    return {r.x(), height() - r.y() - r.height(), r.width(), r.height()};
}

QPointF LTimelinePointer::toWidget(const QPointF& p) const { return {p.x(), height() - p.y()}; }

// Invalidates a full-height column centred on `x`, widened outward to whole pixels: x 50 with
// width 10 covers 45 to 55.
void LTimelinePointer::updateStrip(double x, double width) {
    update(QRectF(x - width / 2.0, 0.0, width, height()).toAlignedRect());
}

void LTimelinePointer::setPointerLocation(double location) {
    // Compared with the stored location, not the last one passed, so small steps add up: from 100,
    // a call with 100.05 is ignored and a following 100.12 moves the line.
    if (std::fabs(location - pointerLocation_) <= 0.1) {
        return;
    }
    // Only the small window moves; the overlay and the rows under it are not repainted.
    if (ownSurface_) {
        pointerLocation_ = location;
        placePlayHeadSurface();
        return;
    }
    // The old column has to be invalidated before the location is overwritten, or the old line
    // would stay on screen.
    updateStrip(pointerLocation_ + originOffset_, 10.0);
    pointerLocation_ = location;
    updateStrip(pointerLocation_ + originOffset_, 10.0);
}

void LTimelinePointer::setPointerColor(const QColor& color) {
    pointerColor_ = color;
    // A surface not yet created takes the colour from pointerColor_ when it is placed.
    if (surface_ != nullptr) {
        surface_->setColour(color);
    }
    if (!ownSurface_) {
        updateStrip(pointerLocation_ + originOffset_, 10.0);
    }
}

void LTimelinePointer::addTimelineMarker(std::shared_ptr<LTimelineRulerTag> tag) {
    // The overlay shares ownership of the tag; a null one is not stored, so paintEvent can read
    // the tags untested.
    if (tag != nullptr) {
        markerLines_.push_back(std::move(tag));
    }
    update();
}

void LTimelinePointer::removeTimelineMarker(const LTimelineRulerTag* tag) {
    // From the back, where a removal of many markers takes them.
    const auto found =
        std::find_if(markerLines_.rbegin(), markerLines_.rend(), [tag](const auto& line) { return line.get() == tag; });
    if (found != markerLines_.rend()) {
        // A reverse iterator's base() lies one element further on, so it is advanced first: for a
        // match at index 1, found.base() points at 2 and next(found).base() at 1. If a tag was
        // added twice, only the later entry goes.
        markerLines_.erase(std::next(found).base());
    }
    update();
}

void LTimelinePointer::clearAllTimelineMarker() {
    markerLines_.clear();
    update();
}

void LTimelinePointer::setSelectBox(const QRectF& box) {
    // When the box appears or goes away everything is repainted, because it also decides whether
    // the trim box and the hover line are drawn.
    if (box.isEmpty() || selectBox_.isEmpty()) {
        update();
    } else {
        // While dragging, the old and new boxes together with a 20-point margin are enough.
        // selectBox_ is assigned last because this still needs the old one.
        update(toWidget(box.united(selectBox_).adjusted(-20, -20, 20, 20)).toAlignedRect());
    }
    selectBox_ = box;
}

void LTimelinePointer::setResizeRect(const QRectF& box) {
    if (box.isEmpty()) {
        update();
    } else {
        // An empty old rect adds nothing, so the first trim box repaints just its own
        // surroundings.
        const QRectF both = resizeRect_.isEmpty() ? box : box.united(resizeRect_);
        update(toWidget(both.adjusted(-20, -20, 20, 20)).toAlignedRect());
    }
    resizeRect_ = box;
}

// The area the snap lines cover in their present state: a 4-point column for each line, such as 98
// to 102 for one at 100, and its label's box if it has one. Empty while they are hidden.
QRegion LTimelinePointer::snapLinesRegion() const {
    QRegion region;
    if (!displayAlign_) {
        return region;
    }
    for (size_t i = 0; i < alignPositions_.size(); ++i) {
        const SnapLine& line = alignPositions_[i];
        region += QRectF(line.position - 2.0, 0.0, 4.0, height()).toAlignedRect();
        if (const QRectF box = snapLabelRect(i); !box.isEmpty()) {
            region += box.adjusted(-2, -2, 2, 2).toAlignedRect();
        }
    }
    return region;
}

QRectF LTimelinePointer::snapLabelRect(size_t index) const {
    // A line without a time has no label; callers recognise it by the empty rect.
    if (index >= alignPositions_.size() || !alignPositions_[index].time.has_value()) {
        return {};
    }
    // The font as a painter on this widget resolves it (the widget's font fills what it leaves
    // unset), in this widget's resolution: the box holds exactly what is drawn.
    const QFontMetricsF metrics(MonospacedDigits().resolve(font()), this);
    const QSizeF size(metrics.horizontalAdvance(*alignPositions_[index].time), metrics.height());
    return toWidget(SnapLabelBox(alignPositions_, index, size, height()));
}

void LTimelinePointer::updateSnapLines(const std::function<void()>& change) {
    // Each snap line's column and its label's box, before and after; not the rows between them.
    // While snap lines show the hover line does not: its column goes too.
    const bool wasShown = displayAlign_;
    QRegion region = snapLinesRegion();
    // Must run between the two readings, since snapLinesRegion looks at the current members: the
    // first reading covers what to erase, the second what to draw.
    change();
    region += snapLinesRegion();
    update(region);
    if (wasShown != displayAlign_) {
        updateHoverStrip();
    }
}

void LTimelinePointer::displaySnapLineBegin(std::vector<SnapLine> positions) {
    updateSnapLines([&] {
        // Set inside the change, so that the first reading still finds the lines hidden and the
        // second finds them showing.
        displayAlign_ = true;
        alignPositions_ = std::move(positions);
    });
}

void LTimelinePointer::displaySnapLineUpdate(std::vector<SnapLine> positions) {
    // Does not switch the lines on: before displaySnapLineBegin the positions are stored but
    // nothing is painted.
    updateSnapLines([&] { alignPositions_ = std::move(positions); });
}

void LTimelinePointer::displaySnapLineEnd() {
    // The positions stay stored; the flag alone stops the drawing, and the region read before the
    // change erases the lines.
    updateSnapLines([&] { displayAlign_ = false; });
}

// One widget rect around all the outlines, flipped from upward y just as paintEvent flips the
// paths; a null rect when there are none.
QRect LTimelinePointer::outlinesBox() const {
    QRectF box;
    if (bezierPaths_.has_value()) {
        for (const QPainterPath& path : *bezierPaths_) {
            box = box.united(path.boundingRect());
        }
    }
    // Anti-aliased strokes reach a point beyond the paths.
    return box.isEmpty() ? QRect() : toWidget(box).adjusted(-2, -2, 2, 2).toAlignedRect();
}

void LTimelinePointer::displayBezierPaths(std::optional<std::vector<QPainterPath>> paths) {
    const QRect before = outlinesBox();
    bezierPaths_ = std::move(paths);
    // A region keeps the two boxes apart, so a long jump of the dragged clips does not repaint the
    // stretch between them. No value for `paths` takes the outlines away.
    update(QRegion(before).united(outlinesBox()));
}

// Centres the text across the visible part: with that part at x 200 and 600 wide, a text 100 wide
// starts at 450. The font must match the one paintEvent uses for the zoom text.
QRectF LTimelinePointer::scaleTextBox() const {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(40);
    const QFontMetricsF metrics(font);
    const QRectF visible = visibleRect();
    const QSizeF size(metrics.horizontalAdvance(scaleString_), metrics.height());
    return toWidget(QRectF(visible.x() + (visible.width() - size.width()) / 2.0,
                           (visible.height() - size.height()) / 2.0, size.width(), size.height()));
}

void LTimelinePointer::updateScaleText() {
    // Where the text stands now and where it was last drawn (the view may have scrolled since).
    QRegion region(scaleTextBox().adjusted(-2, -2, 2, 2).toAlignedRect());
    if (!scaleBoxDrawn_.isEmpty()) {
        region += scaleBoxDrawn_.adjusted(-2, -2, 2, 2).toAlignedRect();
    }
    update(region);
}

// Shows or hides the zoom text and queues its removal after kScaleStringMs.
void LTimelinePointer::display(bool show, const QString& scaleString) {
    if (show != displayScale_) {
        updateHoverStrip();  // the hover line shows only while nothing else does
    }
    displayScale_ = show;
    // The box depends on the string's width, so it is invalidated once with the old string and
    // once with the new one.
    updateScaleText();  // the old text's box
    scaleString_ = scaleString;
    updateScaleText();
    // Passing `this` as context drops the call if the overlay is destroyed before the timer fires.
    QTimer::singleShot(kScaleStringMs, this, [this] { disappearScaleString(); });
}

void LTimelinePointer::disappearScaleString() {
    // Each zoom step queues a hide; only the first finds the text showing. The later ones must not
    // repaint the whole overlay (and every row under it) for nothing.
    if (!displayScale_) {
        return;
    }
    displayScale_ = false;
    updateScaleText();
    updateHoverStrip();
}

void LTimelinePointer::displayPlayProgress(double x, bool show) {
    // Whole columns only: 12.2 and 12.7 both become 12, so progress within one column asks for no
    // repaint. The line is drawn at 12.5, inside the strip from 10.5 to 14.5.
    const double floored = std::floor(x);
    if (floored == playProgress_ && show == displayProgress_) {
        return;
    }
    // The line's old and new columns (showing or hiding it changes its column alone).
    updateStrip(playProgress_ + 0.5, 4.0);
    displayProgress_ = show;
    playProgress_ = floored;
    updateStrip(playProgress_ + 0.5, 4.0);
}

// Adds one child label per image to those already there. The tag is kept as a property of the
// label, which is how the update and end calls find it again.
void LTimelinePointer::draggedImagesStart(const std::vector<DraggedImage>& images) {
    for (const DraggedImage& each : images) {
        auto* label = new QLabel(this);  // owned by this view
        label->setFrameShape(QFrame::NoFrame);
        label->setScaledContents(true);
        label->setPixmap(QPixmap::fromImage(each.image));
        label->setGeometry(toWidget(each.frame).toRect());
        label->setProperty("dragTag", each.tag);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->show();
        draggedImages_.push_back(label);
    }
}

void LTimelinePointer::draggedImagesUpdate(const std::vector<DraggedFrame>& frames) {
    for (const DraggedFrame& each : frames) {
        // All labels with the tag are moved, and a tag without a label is ignored.
        for (QLabel* label : draggedImages_) {
            if (label->property("dragTag").toInt() == each.tag) {
                label->setGeometry(toWidget(each.frame).toRect());
            }
        }
    }
}

void LTimelinePointer::draggedImagesEnd(const std::optional<std::vector<int>>& tags) {
    std::erase_if(draggedImages_, [&](QLabel* label) {
        // No value removes every label, while an empty list removes none.
        const bool gone = !tags.has_value() ||
                          std::find(tags->begin(), tags->end(), label->property("dragTag").toInt()) != tags->end();
        if (gone) {
            // Deleting inside the predicate works because each pointer is tested once and not
            // followed again; the label also leaves its parent's list of children as it dies.
            delete label;
        }
        return gone;
    });
}

int LTimelinePointer::draggedImageCount() const { return static_cast<int>(draggedImages_.size()); }

void LTimelinePointer::updateHoverStrip() {
    // Without the mouse inside there is no line to draw or to take away.
    if (!mouseInside_) {
        return;
    }
    // The line is one point wide at the mouse's x + 0.5; a strip of 4 holds it whatever the rounding.
    updateStrip(mousePoint_.x() + 0.5, 4.0);
}

void LTimelinePointer::mouseEnteredAt(const QPointF& point) {
    // Does something only when the mouse already counted as inside; it then clears the line at the
    // former point.
    updateHoverStrip();
    mouseInside_ = true;
    mousePoint_ = point;
    updateHoverStrip();
}

void LTimelinePointer::mouseMovedTo(const QPointF& point) {
    // Only the old and the new line's columns change: the rows beneath the rest of the overlay stay.
    updateHoverStrip();
    mousePoint_ = point;
    // The delegate is called with the new point already stored.
    if (delegate_ != nullptr) {
        delegate_->timelinePointerViewMouseMove(this);
    }
    updateHoverStrip();
}

void LTimelinePointer::mouseExited() {
    // Has to come before the flag is cleared, because updateHoverStrip does nothing once the mouse
    // is outside.
    updateHoverStrip();
    mouseInside_ = false;
}

// Serves two purposes: moves and resizes of watched widgets realign the play-head's surface, and
// mouse events of the tracked viewport drive the hover line. The events are only observed, as the
// base filter lets them go on to their widget.
bool LTimelinePointer::eventFilter(QObject* watched, QEvent* event) {
    if (ownSurface_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placePlayHeadSurface();
    }
    if (watched == trackedViewport_ && trackedViewport_ != nullptr) {
        // Goes through global coordinates from the viewport to the overlay, then counts y upward:
        // in an overlay 300 high, a point 40 from the top gets y 260.
        const auto local = [this](QPointF viewportPoint) {
            const QPointF p = mapFromGlobal(trackedViewport_->mapToGlobal(viewportPoint));
            return QPointF(p.x(), height() - p.y());
        };
        switch (event->type()) {
            case QEvent::Enter:
                mouseEnteredAt(local(static_cast<QEnterEvent*>(event)->position()));
                break;
            case QEvent::MouseMove:
                mouseMovedTo(local(static_cast<QMouseEvent*>(event)->position()));
                break;
            case QEvent::Leave:
                mouseExited();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Places a label at the view's top, in upward y: for a view 200 high and a text 12 high, y is 184
// and the height 16, ending exactly at 200. `index` must be valid; snapLabelRect checks it
// beforehand.
QRectF LTimelinePointer::SnapLabelBox(const std::vector<SnapLine>& positions, size_t index, const QSizeF& textSize,
                                      double viewHeight) {
    const double p = positions[index].position;
    double left = p + 2.0;
    // Of two lines, the first one's label goes to the left if it would run past the second line.
    // For lines at 100 and 130, a text 50 wide starts at 48, while one 20 wide stays to the right
    // at 102.
    if (positions.size() == 2 && index == 0 && textSize.width() > positions[1].position - p) {
        left = p - 2.0 - textSize.width();
    }
    return {left, viewHeight - textSize.height() - 4.0, textSize.width() + 4.0, textSize.height() + 4.0};
}

// The part of the overlay inside the scroll area's viewport, in widget coordinates, or the whole
// overlay without a scroll view.
QRectF LTimelinePointer::visibleRect() const {
    if (scrollView_ == nullptr) {
        return rect();
    }
    const QWidget* viewport = scrollView_->viewport();
    // mapFrom requires the viewport to be an ancestor of this widget.
    const QRect inView(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return QRectF(inView.intersected(rect()));
}

// Draws nothing here; paintEvent calls it last, when the delegate asks for the hint.
void LTimelinePointer::drawTimelineTips(QPainter& /*painter*/, const QRectF& /*rect*/) {}

void LTimelinePointer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const double H = height();
    const QRectF dirty = event->rect();
    // One-point vertical lines stay sharp without smoothing. The parts that need it switch it on
    // between save and restore, so it does not leak into the lines that follow.
    painter.setRenderHint(QPainter::Antialiasing, false);

    // 1. Bookmark lines.
    for (const auto& tag : markerLines_) {
        const double position = delegate_ != nullptr ? delegate_->timelinePointerViewPositionForTime(this, tag->time()) : 0.0;
        const double x = position + originOffset_;
        if (x < dirty.left() - 1.0 || x > dirty.right() + 1.0) {
            continue;  // of a project's thousands of markers, those outside the area to paint
        }
        painter.setPen(QPen(tag->drawColor(), 1.0));
        painter.drawLine(QPointF(x, 0), QPointF(x, H));
    }

    // 2. The selection box, or else the trim box.
    bool shown = false;
    // The selection box wins when both are set. Either one marks `shown`, which keeps the hover
    // line away further down.
    if (!selectBox_.isEmpty()) {
        const QRectF box = toWidget(selectBox_);
        painter.fillRect(box, boxColor_);
        painter.setPen(QPen(boxBorderColor_, 1.0));
        painter.drawRect(box);
        shown = true;
    } else if (!resizeRect_.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(toWidget(resizeRect_), 3.0, 3.0);
        painter.strokePath(rounded, QPen(resizeBorderColor_, 1.0));
        // Filled after the stroke, so the translucent fill also tints the inner half of the
        // border.
        painter.fillPath(rounded, resizeFillColor_);
        painter.restore();
        shown = true;
    }

    // 3. Snap lines.
    if (displayAlign_) {
        const QRectF visible = visibleRect();
        painter.setFont(MonospacedDigits());
        for (size_t i = 0; i < alignPositions_.size(); ++i) {
            const SnapLine& line = alignPositions_[i];
            const double p = line.position;
            if (p < visible.left() || p > visible.right()) {
                continue;
            }
            painter.setPen(QPen(line.highlight ? QColor(Qt::green) : QColor(Qt::white), 1.0));
            painter.drawLine(QPointF(p, 0), QPointF(p, H));
            if (const QRectF box = snapLabelRect(i); !box.isEmpty()) {
                painter.setPen(Qt::white);
                painter.drawText(box, Qt::AlignCenter, *line.time);
            }
        }
        // Set even if every line was skipped as out of view: the hover line stays away as long as
        // snapping is on.
        shown = true;
    }

    // 4. The zoom text.
    if (displayScale_) {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(40);
        const QRectF widgetBox = scaleTextBox();
        // Remembered so that updateScaleText can erase the text where it was really drawn, even if
        // the view has scrolled since.
        scaleBoxDrawn_ = widgetBox;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(widgetBox, 5.0, 5.0);
        painter.fillPath(rounded, QColor::fromRgbF(1.0F, 1.0F, 1.0F, 0.8F));
        painter.setFont(font);
        painter.setPen(QColor(Qt::darkGray));
        painter.drawText(widgetBox, Qt::AlignCenter, scaleString_);
        painter.restore();
        shown = true;
    }

    // 5. The hover line, only when nothing else goes on.
    if (!shown && delegate_ != nullptr && delegate_->timelineProjectOpened(this) && mouseInside_) {
        const QWidget* frameOwner = scrollView_ != nullptr ? static_cast<QWidget*>(scrollView_.data()) : this;
        const QRect frame(frameOwner->mapToGlobal(QPoint(0, 0)), frameOwner->size());
        // The cursor must be over the scroll area at the moment of painting, with the left button
        // up; no hover line shows during a drag.
        if (frame.contains(globalMousePosition_()) && !leftButtonDown_()) {
            const double x = mousePoint_.x() + 0.5;
            // Left out close to the play-head: with that at 100, a mouse at 101 gives 1.5 and no
            // line, one at 102 gives 2.5 and a line.
            if (std::fabs(pointerLocation_ + originOffset_ - x) > 2.0) {
                painter.setPen(QPen(Qt::white, 1.0));
                painter.drawLine(QPointF(x, dirty.top()), QPointF(x, dirty.bottom() + 1.0));
            }
        }
    }

    // 6. The progress line.
    if (playProgress_ != 0.0 && displayProgress_) {
        painter.setPen(QPen(Qt::green, 1.0));
        painter.drawLine(QPointF(playProgress_ + 0.5, H), QPointF(playProgress_ + 0.5, 0));
    }

    // 7. Outlines of dragged clips.
    if (bezierPaths_.has_value()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen dashed(QColor::fromRgbF(0.7F, 0.7F, 0.7F, 0.75F), 1.0);
        dashed.setDashPattern({3.0, 3.0});
        dashed.setDashOffset(0.0);
        for (const QPainterPath& path : *bezierPaths_) {
            // Maps y to H - y, the same flip as toWidget, so the outlines fall within the area
            // outlinesBox invalidates.
            const QPainterPath flipped = QTransform(1, 0, 0, -1, 0, H).map(path);
            painter.fillPath(flipped, QColor::fromRgbF(0.2F, 0.2F, 0.2F, 0.1F));
            painter.strokePath(flipped, dashed);
        }
        painter.restore();
    }

    // 8. The play-head (unless it shows on its own surface).
    if (!ownSurface_) {
        // Half a point puts the one-point line in the middle of its pixel column.
        const double x = pointerLocation_ + originOffset_ + 0.5;
        painter.setPen(QPen(pointerColor_, 1.0));
        painter.drawLine(QPointF(x, H), QPointF(x, 0));
    }

    // 9. The hint over an empty timeline.
    if (delegate_ != nullptr && delegate_->shouldDrawTimelineTipsPointerView(this)) {
        drawTimelineTips(painter, dirty);
    }
}
