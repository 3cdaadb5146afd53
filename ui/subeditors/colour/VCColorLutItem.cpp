/*
 * Draws and drives one LUT cell, and the list that routes mouse events to such cells. The cell's
 * geometry is written with y running up from its bottom edge, and toFrame turns it into painter
 * coordinates for drawing and for hit tests alike. A press goes from the list to the cell's view,
 * whose action block calls back into the item, which informs the list's delegate. The delegate may
 * rebuild the list during such a call, so blocks are copied before use and items are held through
 * guarded pointers.
 */
#include "subeditors/colour/VCColorLutItem.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

#include "bridge/VideoLutWrapper.h"
#include "controls/MenuRunner.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"

namespace {

// The name field is 14 high at y 2; the dot is 8 by 8 at y 5.
constexpr double kFieldY = 2;
constexpr double kFieldHeight = 14;
constexpr double kDotY = 5;
constexpr double kDotSize = 8;
// The padding a text field adds to its text when sized to fit.
constexpr double kFieldPadding = 4;

const QColor kGreyText = QColor::fromRgbF(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
const QColor kDotColour = QColor(0x34, 0xC7, 0x59);
const QColor kStarOn = QColor(0xFF, 0xC8, 0x2E);

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The first angle
// is -90 degrees, which points up because y runs down on screen. A box 12 wide gives radii of 6
// and 2.7.
QPolygonF StarPolygon(const QRectF& box) {
    QPolygonF star;
    const QPointF c = box.center();
    const double outer = box.width() / 2;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 == 0 ? outer : inner;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return star;
}

}  // namespace

// ---- the card ----

VCColorLutItemView::VCColorLutItemView() : background_(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f)) {}

// The lowest 16 points of the cell stay free for the name field and the dot.
QRectF VCColorLutItemView::cardRect() { return QRectF(2, 16, kWidth - 4, kHeight - 16); }

// Selection wins over the mouse being over the cell. An invalid colour means no outline, which
// drawCard tests for.
QColor VCColorLutItemView::outlineColour() const {
    if (select_) {
        return collectionPresetSelectedStateBorderColor();
    }
    if (isenter_block && isenter_block()) {
        return collectionPresetMouseOverStateBorderColor();
    }
    return {};
}

void VCColorLutItemView::drawCard(QPainter& painter, const QRectF& frame) const {
    const QRectF r = VCColorLutItem::toFrame(cardRect(), frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath fill;
    fill.addRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
    painter.fillPath(fill, background_);
    const QColor outline = outlineColour();
    if (outline.isValid()) {
        QPainterPath edge;
        // The inset of 1.5 puts the line, 1 wide, between 1 and 2 points inside the card, just
        // within the edge of the fill.
        edge.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(edge);
    }
    painter.restore();
}

// True means a menu was shown and the press is used up; the list then swallows the matching
// release. Control with the left button counts as a right press.
bool VCColorLutItemView::mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QWidget* anchor,
                                   QPoint at) {
    if (button == Qt::RightButton || (button == Qt::LeftButton && (modifiers & Qt::ControlModifier))) {
        return presentMenu(anchor, at);
    }
    return false;
}

bool VCColorLutItemView::presentMenu(QWidget* anchor, QPoint at) {
    if (!present_block || !present_block()) {
        return false;
    }
    // The menu only notes the choice: the request runs after the menu has closed, from a copy of
    // the block, because it may rebuild the list and with it this cell.
    QMenu menu(anchor);
    // Read straight after popUp, so the menu runner must return only once the menu has closed.
    bool chosen = false;
    QAction* remove = menu.addAction(LocalizedString(QStringLiteral("Remove")));
    QObject::connect(remove, &QAction::triggered, &menu, [&chosen] { chosen = true; });
    const std::function<void(int)> block = action_block;
    CurrentMenuRunner().popUp(menu, anchor, at);
    if (chosen && block) {
        block(1);
    }
    // True even when nothing was chosen, because the menu still took the press.
    return true;
}

void VCColorLutItemView::onDeleteAction() {
    if (action_block) {
        // Called through a copy, since the call may destroy this view and the stored block with
        // it.
        const std::function<void(int)> block = action_block;
        block(1);
    }
}

void VCColorLutItemView::onMakeFavoriteAction() {
    if (action_block) {
        const std::function<void(int)> block = action_block;
        block(2);
    }
}

// ---- the item ----

QString VCColorLutItem::noneText() { return LocalizedString(QStringLiteral("None")); }

// Without the mark the name gets the wide field and the dot keeps its former place, hidden. With
// it, a name wider than 88 starts at 10 beside a dot at 2, and paint shortens it. A shorter name
// is centred: a width of 40 puts the field at round((90 - 40) / 2) = 25 and the dot at 15.
LutItemMarkFrames VCColorLutItem::markFramesFor(bool isNew, double fittedWidth, const QRectF& dotBefore) {
    LutItemMarkFrames frames;
    frames.dotHidden = !isNew;
    frames.dot = dotBefore;
    if (!isNew) {
        frames.field = QRectF(5, kFieldY, 98, kFieldHeight);
        return frames;
    }
    if (fittedWidth > 88) {
        frames.field = QRectF(10, kFieldY, 88, kFieldHeight);
        frames.dot = QRectF(2, kDotY, kDotSize, kDotSize);
        return frames;
    }
    const double x = std::round((90 - fittedWidth) / 2);
    frames.field = QRectF(x, kFieldY, 88, kFieldHeight);
    frames.dot = QRectF(x - 10, kDotY, kDotSize, kDotSize);
    return frames;
}

// Measured from the bottom, this is the upper right corner: 8 points from the right edge and 6
// from the top.
QRectF VCColorLutItem::favButtonFrame() { return QRectF(VCColorLutItemView::kWidth - 24, VCColorLutItemView::kHeight - 22, 16, 16); }

QRectF VCColorLutItem::imageFrame() {
    return VCColorLutItemView::cardRect().adjusted(4, 4, -4, -4);
}

// Flips y within the frame: in a frame 100 high at y 0, the dot at y 5 and 8 high lands at 100 - 5
// - 8 = 87.
QRectF VCColorLutItem::toFrame(const QRectF& cellRect, const QRectF& frame) {
    return QRectF(frame.x() + cellRect.x(), frame.y() + frame.height() - cellRect.y() - cellRect.height(),
                  cellRect.width(), cellRect.height());
}

VCColorLutItem::VCColorLutItem(QObject* parent) : MouseTrackingCollectionViewItem(parent), textColour_(kGreyText) {
    font_.setPixelSize(11);
    marks_ = markFramesFor(false, 0, QRectF(0, kDotY, kDotSize, kDotSize));
    updateFavButtonState();
    // The view's requests reach the item while it lives.
    QPointer<VCColorLutItem> self(this);
    // The guarded pointer matters because presentMenu calls a copy of this block, which can
    // outlast the item.
    view_.action_block = [self](int kind) {
        if (self == nullptr) {
            return;
        }
        if (kind == 1) {
            self->fireDeleteAction();
        } else if (kind == 2) {
            self->fireFavoriteAction();
        }
    };
    // The "None" cell never offers the menu, and other cells do so only while displayMenu_ is set.
    view_.present_block = [self] { return self != nullptr && self->lutID_ != VideoLutWrapper::noneName() && self->displayMenu_; };
    view_.isenter_block = [self] { return self != nullptr && self->isEntered(); };
}

void VCColorLutItem::setFavorite(bool on) {
    myFavorite_ = on;
    updateFavButtonState();
}

void VCColorLutItem::updateFavButtonState() {
    // The "None" cell (by its name, not its shown text) has no star.
    favHidden_ = lutID_ == VideoLutWrapper::noneName();
    favState_ = myFavorite_ ? 1 : 0;
    requestRedraw();
}

double VCColorLutItem::fittedTextWidth() const {
    return std::ceil(QFontMetricsF(font_).horizontalAdvance(text_)) + kFieldPadding;
}

// The current dot frame is passed in so that clearing the mark leaves it where it was. The name is
// measured as it stands at this call, and only when the mark is shown.
void VCColorLutItem::setIsNewAddedItem(bool isNew) {
    marks_ = markFramesFor(isNew, isNew ? fittedTextWidth() : 0, marks_.dot);
    requestRedraw();
}

// The state flips before the delegate is told, so the delegate finds the new value on the item.
// Without a list, or with a delegate of another kind, the flip stays and nobody is informed.
void VCColorLutItem::fireFavoriteAction() {
    myFavorite_ = !myFavorite_;
    updateFavButtonState();
    MouseTrackingCollectionView* list = collectionView();
    if (list == nullptr) {
        return;
    }
    if (auto* delegate = dynamic_cast<LutListDelegate*>(list->collectionDelegate())) {
        delegate->collectionViewMakeFavoriteItem(list, this);
    }
}

void VCColorLutItem::fireDeleteAction() {
    MouseTrackingCollectionView* list = collectionView();
    if (list == nullptr) {
        return;
    }
    if (auto* delegate = dynamic_cast<LutListDelegate*>(list->collectionDelegate())) {
        // The delegate rebuilds the list: nothing of this item is touched afterwards.
        delegate->collectionViewDeleteItem(list, this);
    }
}

// The state is kept twice: the base class has its own, and view_ needs a copy to choose the
// outline.
void VCColorLutItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    view_.setSelect(selected);
    requestRedraw();
}

void VCColorLutItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    // update() only queues the paint, so the text colour set on the next line is already in place
    // when the cell is drawn.
    requestRedraw();
    textColour_ = entered ? QColor(Qt::white) : kGreyText;
}

void VCColorLutItem::requestRedraw() {
    // An item that is in no list yet, as during construction, has nothing to redraw.
    if (MouseTrackingCollectionView* list = collectionView()) {
        list->viewport()->update(list->viewportRectForItem(indexPath()));
    }
}

// Paints from back to front: card, picture, star, dot, name. The star therefore stays visible over
// the picture.
void VCColorLutItem::paint(QPainter& painter, const QRectF& frame) {
    view_.drawCard(painter, frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!image_.isNull()) {
        const QRectF box = toFrame(imageFrame(), frame);
        QSizeF size = image_.size();
        // Fits the picture inside the box without distorting it: 200 by 100 in a box 80 by 80
        // becomes 80 by 40, centred.
        size.scale(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(box.center());
        QPainterPath clip;
        clip.addRoundedRect(box, 4, 4);
        painter.setClipPath(clip);
        painter.drawPixmap(target, image_, QRectF(image_.rect()));
        // The star, dot and name lie partly or wholly outside the picture's box and would be cut
        // by its clip.
        painter.setClipping(false);
    }
    if (!favHidden_) {
        // The drawn star is 2 points smaller on each side than the frame that press tests, so a
        // click just beside it still counts.
        const QPolygonF star = StarPolygon(toFrame(favButtonFrame(), frame).adjusted(2, 2, -2, -2));
        painter.setPen(QPen(favState_ != 0 ? kStarOn : QColor(230, 230, 230), 1));
        painter.setBrush(favState_ != 0 ? QBrush(kStarOn) : QBrush(QColor(0, 0, 0, 90)));
        painter.drawPolygon(star);
    }
    if (!marks_.dotHidden) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kDotColour);
        painter.drawEllipse(toFrame(marks_.dot, frame));
    }
    painter.setFont(font_);
    painter.setPen(textColour_);
    const QRectF field = toFrame(marks_.field, frame);
    const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, field.width());
    // With the dot shown the name starts at the field's left edge, next to the dot; otherwise it
    // is centred.
    painter.drawText(field, marks_.dotHidden ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    painter.restore();
}

// ---- the list ----

LutCollectionView::LutCollectionView(QWidget* parent) : MouseTrackingCollectionView(parent) {
    setAllowsMultipleSelection(false);
    setFocusPolicy(Qt::NoFocus);
}

// Handles the presses that must not change the selection and returns true for them. The star is
// tested first, so it also works while locked_ holds. The item is kept in a guarded pointer
// because its actions can rebuild the list.
bool LutCollectionView::press(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const std::optional<CVIndexPath> path = indexPathForItemAt(point);
    QPointer<VCColorLutItem> item =
        path ? dynamic_cast<VCColorLutItem*>(itemAtIndexPath(*path)) : static_cast<VCColorLutItem*>(nullptr);
    if (item != nullptr && event->button() == Qt::LeftButton && !item->favButtonHidden()) {
        const QRectF star = VCColorLutItem::toFrame(VCColorLutItem::favButtonFrame(), viewportRectForItem(*path));
        if (star.contains(event->position())) {
            // The star is a button of its own: it takes the press, the selection stays.
            swallowRelease_ = true;
            item->view().onMakeFavoriteAction();
            return true;
        }
    }
    if (event->button() == Qt::RightButton || (locked_ && locked_())) {
        // A right press only asks for the menu; while a LUT is being prepared no press selects,
        // and the cell's menu is still offered.
        swallowRelease_ = true;
        if (item != nullptr) {
            item->view().mouseDown(event->button(), event->modifiers(), viewport(), point);
        }
        return true;
    }
    return false;
}

void LutCollectionView::mousePressEvent(QMouseEvent* event) {
    // Clears a flag left over from a press whose release never arrived; otherwise the next release
    // would be lost.
    swallowRelease_ = false;
    if (press(event)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const std::optional<CVIndexPath> path = indexPathForItemAt(point);
    // The selection follows the press as a plain click would: Control must not toggle it away.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers() & ~Qt::ControlModifier);
    MouseTrackingCollectionView::mousePressEvent(&plain);
    // Looked up after the base class has handled the press, because a selection change may replace
    // the cell. A Control click thus selects the cell first and then opens its menu.
    QPointer<VCColorLutItem> item =
        path ? dynamic_cast<VCColorLutItem*>(itemAtIndexPath(*path)) : static_cast<VCColorLutItem*>(nullptr);
    if (item != nullptr && item->view().mouseDown(event->button(), event->modifiers(), viewport(), point)) {
        swallowRelease_ = true;
    }
}

// The base class must see a release only for a press it was given, and with Control removed in the
// same way.
void LutCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (swallowRelease_) {
        swallowRelease_ = false;
        return;
    }
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers() & ~Qt::ControlModifier);
    MouseTrackingCollectionView::mouseReleaseEvent(&plain);
}

// Qt sends this event in place of the second press of a quick pair. Passing it through press keeps
// a fast second click on the star working, and the lock in force.
void LutCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (press(event)) {
        return;
    }
    MouseTrackingCollectionView::mouseDoubleClickEvent(event);
}
