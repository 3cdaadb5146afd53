/*
 * Draws the tiles of the style picker and applies a picked style to the text line in hand. The
 * picker is its own delegate: it builds one tile per preset, and a click reaches it as a selection
 * request that it handles later from the event queue. The handler empties the view's real
 * selection, keeps the chosen index as its own mark and writes the style through the host. Tiles
 * therefore show their state from two flags, selected and hovered, and not from the view's
 * selection.
 */
#include "subeditors/text/JTextStyleView.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>

#include "bridge/SubPreset.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "subeditors/text/TextEditHost.h"
#include "util/Localize.h"

namespace {

constexpr double kJTextStyleViewLabelHeight = 25;

}  // namespace

// ---- the tile frame ----

QRectF TextTileFrame::squareIn(const QRectF& tile) {
    // (3, 25, 92, 92) from the tile's bottom left, in the tile's y-down coordinates.
    return {tile.x() + 3, tile.y() + tile.height() - 25 - 92, 92, 92};
}

QColor TextTileFrame::selectedBorderColor() {
    return QColor(0xDF, 0xDF, 0xDF);
}

QColor TextTileFrame::mouseOverBorderColor() {
    QColor colour(0x01, 0x96, 0xFF);
    colour.setAlphaF(0.7f);
    return colour;
}

void TextTileFrame::draw(QPainter& painter, const QRectF& tile, const QColor& background, bool selected,
                         bool entered) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF square = squareIn(tile);
    QPainterPath path;
    path.addRoundedRect(square, 4, 4);
    painter.fillPath(path, background);
    // Selection wins over hover: a tile with both flags gets the selected colour.
    if (selected || entered) {
        QPainterPath frame;
        // A 1-wide pen is centred on its path, so the half-unit shift puts the line on whole
        // pixels when the square has integer coordinates.
        frame.addRoundedRect(square.translated(0.5, 0.5), 4, 4);
        painter.setPen(QPen(selected ? selectedBorderColor() : mouseOverBorderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(frame);
    }
    painter.restore();
}

void TextTileFrame::applyPickerLook(MouseTrackingCollectionView* picker) {
    picker->setFrameShape(QFrame::NoFrame);
    QPalette palette = picker->palette();
    palette.setColor(QPalette::Base, QColor(28, 28, 28));
    palette.setColor(QPalette::Window, QColor(28, 28, 28));
    picker->setPalette(palette);
}

namespace {

// The picture centred in the tile's square, at most the square's size, and the title under it.
void DrawPictureAndTitle(QPainter& painter, const QRectF& tile, const QImage& image, const QString& title) {
    const QRectF square = TextTileFrame::squareIn(tile).adjusted(4, 4, -4, -4);
    if (!image.isNull()) {
        QSizeF size = image.deviceIndependentSize();
        // Bounding by the image's own size first means pictures shrink but never grow. In the 84
        // by 84 area, 200 by 50 is bounded to 84 by 50 and then fitted as 84 by 21, while 40 by 20
        // stays as it is.
        size.scale(size.boundedTo(square.size()), Qt::KeepAspectRatio);
        const QRectF target(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawImage(target, image);
    }
    painter.save();
    painter.setPen(QColor(0xB2, 0xB2, 0xB2));
    const QRectF label(tile.x(), tile.y() + tile.height() - kJTextStyleViewLabelHeight, tile.width(), kJTextStyleViewLabelHeight);
    painter.drawText(
        label, Qt::AlignCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(title, Qt::ElideRight, static_cast<int>(label.width()) - 4));
    painter.restore();
}

}  // namespace

// ---- the style tile ----

void _JTextStyleView::draw(QPainter& painter, const QRectF& tile) const {
    TextTileFrame::draw(painter, tile, background, fakeSelect, fakeEnterd);
}

JTextStyleViewItem::JTextStyleViewItem(QObject* parent) : MouseTrackingCollectionViewItem(parent) {}

// Repaints the whole viewport, not one tile. A tile that is not in a view yet has nothing to
// repaint, so the setters can be used while it is being built.
void JTextStyleViewItem::redraw() {
    if (MouseTrackingCollectionView* view = collectionView()) {
        view->viewport()->update();
    }
}

void JTextStyleViewItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    view_.fakeEnterd = entered;
    redraw();
}

void JTextStyleViewItem::makeFakeSelect() {
    view_.fakeSelect = true;
    redraw();
}

// Unmarked tiles return early and keep their hover flag. A marked tile loses both flags, so its
// frame disappears until it is marked or entered again.
void JTextStyleViewItem::unFakeSelect() {
    if (!view_.fakeSelect) {
        return;
    }
    view_.fakeSelect = false;
    view_.fakeEnterd = false;
    redraw();
}

void JTextStyleViewItem::setItemImage(const QImage& image) {
    image_ = image;
    redraw();
}

void JTextStyleViewItem::setTitle(const QString& title) {
    title_ = title;
    redraw();
}

void JTextStyleViewItem::paint(QPainter& painter, const QRectF& frame) {
    view_.draw(painter, frame);
    DrawPictureAndTitle(painter, frame, image_, title_);
}

// ---- the style picker ----

TextStylePicker::TextStylePicker(TextEditHost& host, QWidget* parent)
    : MouseTrackingCollectionView(parent), host_(host) {
    setObjectName(QStringLiteral("styleCollection"));
    TextTileFrame::applyPickerLook(this);
    setAllowsMultipleSelection(false);
    setCollectionDelegate(this);
    // Must follow setting the delegate, which supplies the count, sizes and tiles.
    reloadData();
}

TextStylePicker::~TextStylePicker() {
    // The delegate is this object, so the base view has to drop it before its own destructor runs.
    setCollectionDelegate(nullptr);
}

QString TextStylePicker::titleOfStyle(int index) {
    const QString name = SubPreset::nameStyle(index);
    // The preset name serves as the translation key, except "Original", which is looked up as
    // "OriginalSub".
    return LocalizedString(name == QLatin1String("Original") ? QStringLiteral("OriginalSub") : name);
}

void TextStylePicker::reload() {
    reloadData();
}

int TextStylePicker::numberOfItemsInSection(MouseTrackingCollectionView* view, int /*section*/) {
    return view == this ? SubPreset::nbStyle() : 0;
}

std::unique_ptr<MouseTrackingCollectionViewItem> TextStylePicker::itemForIndexPath(
    MouseTrackingCollectionView* view, CVIndexPath path) {
    if (view != this) {
        return nullptr;
    }
    auto item = std::make_unique<JTextStyleViewItem>();
    item->setItemImage(SubPreset::thumbStyle(path.item));
    item->setTitle(titleOfStyle(path.item));
    // Tiles are built anew, so the mark is restored here from the stored index.
    if (marked_ == path.item) {
        item->makeFakeSelect();
    }
    return item;
}

std::optional<QSizeF> TextStylePicker::itemSizeForSection(MouseTrackingCollectionView* /*view*/,
                                                          int /*section*/) {
    return QSizeF(TextTileFrame::kTileWidth, TextTileFrame::kTileHeight);
}

std::set<CVIndexPath> TextStylePicker::shouldSelectItems(MouseTrackingCollectionView* view,
                                                         const std::set<CVIndexPath>& paths) {
    if (view == this && !paths.empty()) {
        // Applied after the selection has returned to the view, which is then emptied again.
        const int index = paths.begin()->item;
        // The index is captured by value because the path set belongs to the caller. With this
        // object as context, the queued call is dropped if the picker is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, index] { applyChosen(index); }, Qt::QueuedConnection);
    }
    return paths;
}

void TextStylePicker::applyChosen(int index) {
    // Clears the old mark too, so it has to come before the new index is stored.
    deselectStyle();
    marked_ = index;
    // The tile may not exist at this moment; the stored index then marks it when it is built.
    if (auto* item = dynamic_cast<JTextStyleViewItem*>(itemAtIndexPath({0, index}))) {
        item->makeFakeSelect();
    }
    onSetStyleAction(index);
}

void TextStylePicker::deselectStyle() {
    deselectAll();
    marked_.reset();
    const int count = SubPreset::nbStyle();
    for (int i = 0; i < count; ++i) {
        if (auto* item = dynamic_cast<JTextStyleViewItem*>(itemAtIndexPath({0, i}))) {
            item->unFakeSelect();
        }
    }
}

// Without a line in hand nothing is written and no undo step is opened. Otherwise the controls are
// reloaded after the change is closed, so that they show the values the style has set, and the
// preview is redrawn last.
void TextStylePicker::onSetStyleAction(int index) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    host_.beginChange();
    line->setStyleType(index);
    host_.endChange();
    host_.setupDialogue();
    host_.refresh();
}
