/*
 * Keeps a vertical stack of track headers level with the rows of a table and runs the mouse drag
 * that reorders them. Inserting, deleting, exchanging and resizing end in rearrangeSubViews, which
 * reads each header's height from its view, asks HeaderColumnLayout for the frames and applies
 * them, sliding the views marked beforehand. A press is classified over the whole stack; a drag
 * then grabs mouse and keyboard and reports to the delegate, but leaves items_ alone: the order
 * changes through exchangeItemAtIndex. The order of items_ is the row order, so an index here
 * doubles as the table's row.
 */
#include "timeline/HeaderColumnView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <algorithm>

#include "controls/MouseOverButton.h"
#include "timeline/HeaderColumnChangeDelegate.h"
#include "timeline/HeaderIcons.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "timeline/VEHeaderItemBaseViewController.h"

Q_LOGGING_CATEGORY(lcHeaderColumn, "fw.timeline.headers", QtInfoMsg)

namespace {

const char* const kSlideName = "headerSlide";

// Finds the slide by the object name that slide() gives it, among the view's own children only, so
// an animation inside a nested widget is not touched.
void StopSlide(QWidget* view) {
    if (auto* running = view->findChild<QPropertyAnimation*>(QString::fromLatin1(kSlideName),
                                                             Qt::FindDirectChildrenOnly)) {
        running->stop();  // deletes itself when stopped
    }
}

}  // namespace

HeaderColumnView::HeaderColumnView(QWidget* parent) : MorvantaView(parent) {
    contentView_ = new QWidget(this);
    contentView_->setObjectName(QStringLiteral("headerColumnContent"));
    contentView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Clicks leave the keyboard with the table; a header drag grabs it for Escape while it runs.
    setFocusPolicy(Qt::NoFocus);
}

HeaderColumnView::~HeaderColumnView() {
    // The drag image lives in the window, which may outlive the column.
    delete dragThumbImageView_.data();
}

// The layout decides whether the button has a frame, so the switch takes effect through a new
// arrangement.
void HeaderColumnView::setInsertButton(bool on) {
    insertButton_ = on;
    rearrangeSubViews();
}

void HeaderColumnView::connectDefaultNewTrackTarget(std::function<void(QWidget* sender)> action) {
    newTrackAction_ = std::move(action);
}

void HeaderColumnView::insertNewTrackMethod(QWidget* sender) {
    if (newTrackAction_) {
        newTrackAction_(sender);
    }
}

VEHeaderItemBaseViewController* HeaderColumnView::insertHeaderItemType(int32_t type, double height, int64_t index,
                                                                       bool animated) {
    // The factory comes first; a null answer falls through to the built-in kinds, so the item is
    // set from here on.
    VEHeaderItemBaseViewController* item = itemFactory_ ? itemFactory_(type) : nullptr;
    if (!item) {
        item = type == VEHeaderItemAudioEditorViewController::kHeaderType ? new VEHeaderItemAudioEditorViewController(type)
                                                                          : new VEHeaderItemBaseViewController(type);
    }
    // Ownership goes to the column, while the view is parented to contentView_ so that it scrolls
    // with the other headers.
    item->setParent(this);
    QWidget* view = item->view();
    view->setParent(contentView_);
    // The height is kept nowhere but in the view: layoutNow reads it back, so this resize has to
    // come before the arrangement. Heights round to whole pixels, 47.5 to 48.
    view->resize(width(), static_cast<int>(std::lround(height)));
    animateItemView_ = animated ? view : nullptr;
    // With three headers, index -1 inserts at 0 and index 9 at 3, after the last one.
    const int64_t at = std::clamp<int64_t>(index, 0, count());
    items_.insert(items_.begin() + at, item);
    rearrangeSubViews();
    return item;
}

bool HeaderColumnView::deleteItemAtIndex(int64_t index) {
    VEHeaderItemBaseViewController* item = headerItemAtIndex(index);
    if (!item) {
        return false;
    }
    item->removeViewFromSuperView();
    items_.erase(items_.begin() + index);
    // A header button may be what asked for this removal: the header goes once its call returns.
    item->deleteLater();
    rearrangeSubViews();
    return true;
}

// Both indexes must exist, or nothing changes. Swapping moves only the pointers; the new positions
// follow from the arrangement, since headers of unequal height also shift those between them.
void HeaderColumnView::exchangeItemAtIndex(int64_t from, int64_t to) {
    if (!headerItemAtIndex(from) || !headerItemAtIndex(to)) {
        return;
    }
    std::swap(items_[static_cast<size_t>(from)], items_[static_cast<size_t>(to)]);
    VEHeaderItemBaseViewController* atFrom = items_[static_cast<size_t>(from)];
    VEHeaderItemBaseViewController* atTo = items_[static_cast<size_t>(to)];
    // After the swap atTo holds what stood at from. Dragging header 2 up to 1 makes the dragged
    // one atTo and the displaced one, now at 2, atFrom.
    animateItemView_ = draggedItem_ ? draggedItem_->view() : nullptr;
    // The displaced header slides too: when the dragged one is part of the exchange, the other one
    // (so that the two never share one slide); otherwise the one the drag direction points at.
    if (draggedItem_ == atTo) {
        affectedItem_ = atFrom;
    } else if (draggedItem_ == atFrom) {
        affectedItem_ = atTo;
    } else {
        affectedItem_ = animateFromBottom_ ? atTo : atFrom;
    }
    rearrangeSubViews();
}

// The items are only scheduled for deletion, so one whose own handler led here is still alive
// until control returns to the event loop.
void HeaderColumnView::removeAllTrackHeaders() {
    for (VEHeaderItemBaseViewController* item : items_) {
        item->removeViewFromSuperView();
        item->deleteLater();
    }
    items_.clear();
}

// Takes any index, including the -1 that itemViewAtIndex gives for a header it does not find, and
// answers null for it.
VEHeaderItemBaseViewController* HeaderColumnView::headerItemAtIndex(int64_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

int64_t HeaderColumnView::itemViewAtIndex(const VEHeaderItemBaseViewController* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int64_t>(it - items_.begin());
}

int64_t HeaderColumnView::headerTypeCount(int32_t type) const {
    return std::count_if(items_.begin(), items_.end(),
                         [type](const VEHeaderItemBaseViewController* item) { return item->headerType() == type; });
}

void HeaderColumnView::setAllSameType(int32_t type, bool dragEnabled) {
    for (VEHeaderItemBaseViewController* item : items_) {
        if (item->headerType() == type) {
            item->setDragEnabled(dragEnabled);
        }
    }
}

// An index outside the column, such as -1, just clears the highlight.
void HeaderColumnView::setRow(int64_t index, bool selected) {
    for (VEHeaderItemBaseViewController* item : items_) {
        if (item->isHighlighted()) {
            item->setHighlighted(false);
        }
    }
    if (VEHeaderItemBaseViewController* item = headerItemAtIndex(index)) {
        item->setHighlighted(selected);
    }
}

// Covers the headers alone; the add-track button's area is not counted.
double HeaderColumnView::maxHeight() const {
    double total = 0;
    for (const VEHeaderItemBaseViewController* item : items_) {
        total += item->view()->height();
    }
    return total;
}

// Works from the views' present sizes, not their positions, so the result is the same while
// headers are still sliding.
HeaderColumnLayout HeaderColumnView::layoutNow() const {
    std::vector<double> heights;
    heights.reserve(items_.size());
    for (const VEHeaderItemBaseViewController* item : items_) {
        heights.push_back(item->view()->height());
    }
    return HeaderColumnLayout::Arrange(heights, width(), contentOffset_, insertButton_);
}

// The item frames are relative to contentView_, so moving that one widget scrolls the headers and
// the button, and running slides carry on undisturbed.
void HeaderColumnView::setContentOffset(double offset) {
    contentOffset_ = offset;
    contentView_->move(layoutNow().contentFrame.topLeft().toPoint());
}

void HeaderColumnView::reload() {
    rearrangeSubViews();
}

void HeaderColumnView::resizeEvent(QResizeEvent* event) {
    MorvantaView::resizeEvent(event);
    rearrangeSubViews();
}

void HeaderColumnView::slide(QWidget* view, const QPoint& from, const QPoint& to) {
    StopSlide(view);
    view->move(from);
    // The view is the parent, so the animation dies with it and StopSlide can find it by name.
    auto* animation = new QPropertyAnimation(view, "pos", view);
    animation->setObjectName(QString::fromLatin1(kSlideName));
    animation->setDuration(kHeaderSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Held in a QPointer, which turns null once the finished animation has deleted itself.
    lastSlide_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Applies the layout to every header at once. A call in the middle of a slide, from a resize for
// example, puts that header straight at its final place.
void HeaderColumnView::rearrangeSubViews() {
    const HeaderColumnLayout layout = layoutNow();
    contentView_->setGeometry(layout.contentFrame.toRect());
    for (size_t i = 0; i < items_.size(); ++i) {
        QWidget* view = items_[i]->view();
        const QRect frame = layout.itemFrames[i].toRect();
        // setParent hides a widget, which is why the loop ends in show().
        if (view->parentWidget() != contentView_) {
            view->setParent(contentView_);
        }
        // A slide left running would go on writing positions towards its old target over the frame
        // set below.
        StopSlide(view);
        view->resize(frame.size());
        // The mark is used up here, so the next arrangement does not repeat the slide. Being a
        // QPointer, it is null if the view was destroyed in between.
        if (animateItemView_ && view == animateItemView_) {
            const double startY = HeaderColumnLayout::InsertSlideStartY(frame.y(), frame.height(), animateFromBottom_);
            slide(view, QPoint(0, static_cast<int>(startY)), frame.topLeft());
            animateItemView_ = nullptr;
        } else {
            view->move(frame.topLeft());
        }
        view->show();
    }
    // Comes after the loop, which has already put this header at its final frame and would
    // otherwise cut the slide short. The index is checked because the header may have left the
    // column since it was marked.
    if (affectedItem_) {
        const int64_t index = itemViewAtIndex(affectedItem_);
        if (index >= 0) {
            const QRect frame = layout.itemFrames[static_cast<size_t>(index)].toRect();
            const double startY = HeaderColumnLayout::AffectedSlideStartY(frame.y(), frame.height(), animateFromBottom_);
            slide(affectedItem_->view(), QPoint(0, static_cast<int>(startY)), frame.topLeft());
        }
        affectedItem_ = nullptr;
    }
    // The button is made when a layout first has a frame for it; later it is only hidden and shown
    // again, keeping its connection.
    if (layout.addButtonFrame) {
        if (!defaultNewTrackButton_) {
            defaultNewTrackButton_ = new MouseOverButton(contentView_);
            defaultNewTrackButton_->setObjectName(QStringLiteral("defaultNewTrackButton"));
            defaultNewTrackButton_->setImage(HeaderIcon(QStringLiteral("VETrackAddNor")));
            defaultNewTrackButton_->setAlternateImage(HeaderIcon(QStringLiteral("VETrackAddDown")));
            defaultNewTrackButton_->setMouseoverImage(HeaderIcon(QStringLiteral("VETrackAddOn")));
            connect(defaultNewTrackButton_, &QAbstractButton::clicked, this,
                    [this] { insertNewTrackMethod(defaultNewTrackButton_); });
        }
        defaultNewTrackButton_->setGeometry(layout.addButtonFrame->toRect());
        defaultNewTrackButton_->show();
    } else if (defaultNewTrackButton_) {
        defaultNewTrackButton_->hide();
    }
}

// ---- selection and the header drag ----

void HeaderColumnView::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and a further press while a drag runs, go to the base class and cannot
    // restart the drag.
    if (event->button() != Qt::LeftButton || drag_.dragging()) {
        MorvantaView::mousePressEvent(event);
        return;
    }
    // Hit tests use content coordinates: with the content scrolled to y -100, a press at y 20 in
    // the column is at 120.
    const QPointF q = event->position() - QPointF(contentView_->pos());
    std::vector<HeaderHit> hits;
    hits.reserve(items_.size());
    // Each header gets an entry, hit or not, because press.index is used below as an index into
    // items_.
    for (const VEHeaderItemBaseViewController* item : items_) {
        hits.push_back({item->mouseDownInRect(q), item->mouseDownInDragRect(q), item->isHighlighted()});
    }
    const HeaderColumnDrag::Press press = HeaderColumnDrag::Classify(hits);
    // Forgets the header of the previous drag; otherwise an exchange after a plain selection would
    // still slide it.
    draggedItem_ = nullptr;
    switch (press.kind) {
    case HeaderColumnDrag::PressKind::Nothing:
        break;
    case HeaderColumnDrag::PressKind::Select:
        setRow(press.index, true);
        if (tableView_) {
            tableView_->selectRowAlone(press.index);
        }
        break;
    case HeaderColumnDrag::PressKind::Drag:
        draggedItem_ = headerItemAtIndex(press.index);
        // Has to precede dragBegin, which reads drag_.index() for the row image and for the
        // delegate.
        drag_.begin(press.index, event->position().y());
        dragBegin(event->position().toPoint());
        break;
    }
    event->accept();
}

void HeaderColumnView::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.dragging()) {
        MorvantaView::mouseMoveEvent(event);
        return;
    }
    drag_.move(event->position().y());
    // Set before dragUpdate, because the delegate called from there may exchange headers, and the
    // slides take their direction from this flag.
    animateFromBottom_ = drag_.movedUp();
    dragUpdate(event->position().toPoint());
    event->accept();
}

void HeaderColumnView::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_.dragging()) {
        MorvantaView::mouseReleaseEvent(event);
        return;
    }
    finishDrag(false);
    event->accept();
}

void HeaderColumnView::keyPressEvent(QKeyEvent* event) {
    if (drag_.dragging() && event->key() == Qt::Key_Escape) {
        finishDrag(true);
        event->accept();
        return;
    }
    MorvantaView::keyPressEvent(event);
}

void HeaderColumnView::wheelEvent(QWheelEvent* event) {
    // The column does not scroll itself here; its content moves when setContentOffset is called.
    if (exchangeDelegate_) {
        exchangeDelegate_->timelineHeaderScrolled(event);
        event->accept();
        return;
    }
    MorvantaView::wheelEvent(event);
}

std::pair<int, int> HeaderColumnView::dragImageBand() const {
    QWidget* top = window();
    QWidget* scroll = tableView_ ? tableView_->enclosingScrollView() : nullptr;
    // mapTo needs an ancestor of the scroll view, so one in another window falls back to the
    // window's height. A scroll view at y 120 with height 300 gives the band 120 to 420.
    if (scroll && scroll->window() == top) {
        const QPoint origin = scroll->mapTo(top, QPoint(0, 0));
        return {origin.y(), origin.y() + scroll->height()};
    }
    return {0, top->height()};
}

void HeaderColumnView::dragBegin(const QPoint& columnPoint) {
    VEHeaderItemBaseViewController* item = draggedItem_;
    if (!item) {
        return;
    }
    const QPixmap header = item->draggedThumbnail();
    const QPixmap row = tableView_ ? tableView_->rowImageAtIndex(drag_.index()) : QPixmap();
    // Sizes are in device-independent units and only the pixmap is scaled. A 100x48 header and a
    // 600x40 row make a 700x48 image, 1400x96 pixels at ratio 2, with the row stretched to 48.
    const qreal dpr = std::max(header.devicePixelRatio(), 1.0);
    const QSize headerSize = header.deviceIndependentSize().toSize();
    const QSize rowSize = row.isNull() ? QSize() : row.deviceIndependentSize().toSize();
    const QSize size(headerSize.width() + rowSize.width(), std::max(headerSize.height(), rowSize.height()));
    QPixmap image(size * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&image);
        painter.drawPixmap(QRect(0, 0, headerSize.width(), size.height()), header);
        if (!row.isNull()) {
            // Over the black fill, half opacity darkens the row against the header.
            painter.setOpacity(0.5);
            painter.drawPixmap(QRect(headerSize.width(), 0, rowSize.width(), size.height()), row);
        }
    }
    QWidget* top = window();
    // The label belongs to the window: it is made again if it went away with one, and moved if the
    // column now sits in another.
    if (!dragThumbImageView_) {
        dragThumbImageView_ = new QLabel(top);
        dragThumbImageView_->setObjectName(QStringLiteral("headerDragImage"));
        dragThumbImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (dragThumbImageView_->parentWidget() != top) {
        dragThumbImageView_->setParent(top);
    }
    dragThumbImageView_->setPixmap(image);
    dragThumbImageView_->resize(size);
    dragThumbImageView_->show();
    dragThumbImageView_->raise();
    // The image starts over the header and keeps the pointer where it took the header.
    grabOffset_ = columnPoint.y() - (contentView_->y() + item->view()->y());
    // Uses the grab offset just set: with the content at y -100, the header at 148 and the pointer
    // at 60, the header's top is at 48 and the offset 12.
    dragUpdateImage(columnPoint);
    // The grab keeps moves and the release coming here when the pointer leaves the column.
    // finishDrag gives both grabs back.
    grabMouse();
    grabKeyboard();
    if (exchangeDelegate_) {
        exchangeDelegate_->timelineRowHeaderDragBegin(drag_.index());
    }
}

void HeaderColumnView::dragUpdateImage(const QPoint& columnPoint) {
    if (!dragThumbImageView_) {
        return;
    }
    QWidget* top = window();
    const QPoint inWindow = mapTo(top, columnPoint);
    const auto [bandTop, bandBottom] = dragImageBand();
    const double y = HeaderColumnLayout::DragImageTop(inWindow.y(), grabOffset_, dragThumbImageView_->height(),
                                                      bandTop, bandBottom);
    // The x stays at the column's left edge, so the image follows the pointer only vertically.
    dragThumbImageView_->move(mapTo(top, QPoint(0, 0)).x(), static_cast<int>(y));
}

void HeaderColumnView::dragUpdate(const QPoint& columnPoint) {
    dragUpdateImage(columnPoint);
    const QPointF q = QPointF(columnPoint) - QPointF(contentView_->pos());
    // The headers' places once their slides end: a header still sliding away from under the
    // pointer after an exchange is no target (it would send the dragged track straight back).
    const std::vector<QRectF> frames = layoutNow().itemFrames;
    // Looked up afresh on each move, since exchanges during the drag change the header's index:
    // taken at 2 and swapped once upwards, it is now at 1. If the header has been destroyed, the
    // drag's own index stands in.
    const int64_t dragged = draggedItem_ ? itemViewAtIndex(draggedItem_) : drag_.index();
    const int64_t target = HeaderColumnLayout::TargetIndex(frames, dragged, q);
    if (const auto row = HeaderColumnLayout::ReportedRow(target); row && exchangeDelegate_) {
        exchangeDelegate_->timelineRowHeaderUpdate(*row);
    }
}

// Shared end of a drag, for the release and for Escape. When finish() answers false, nothing is
// released and the delegate hears nothing.
void HeaderColumnView::finishDrag(bool cancelled) {
    if (!drag_.finish(cancelled)) {
        return;
    }
    qCInfo(lcHeaderColumn) << (cancelled ? "dragCancel" : "dragEnd");
    if (QWidget::mouseGrabber() == this) {
        releaseMouse();
    }
    if (QWidget::keyboardGrabber() == this) {
        releaseKeyboard();
    }
    if (dragThumbImageView_) {
        dragThumbImageView_->hide();
    }
    // Told last, with the grabs released and the image hidden. draggedItem_ stays set until the
    // next left press, so an exchange made from this call still slides the dragged header.
    if (exchangeDelegate_) {
        if (cancelled) {
            exchangeDelegate_->timelineRowHeaderDragExit();
        } else {
            exchangeDelegate_->timelineRowHeaderEnd();
        }
    }
}
