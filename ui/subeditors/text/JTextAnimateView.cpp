/*
 * Draws the animation tiles, fills the grid from the line in hand and turns a chosen tile into an
 * edit of that line. The picker is its own delegate: it builds an item for a path, and the item
 * keeps a _JTextAnimateView that decides between the still image and the movie's current frame.
 * State changes in an item end in a repaint of the grid. A choice goes through the host, which
 * brackets the change, reloads the timing controls and restarts the preview. The loading_ flag
 * keeps the selection made by reload() out of that path.
 */
#include "subeditors/text/JTextAnimateView.h"

#include <QDir>
#include <QFileInfo>
#include <QMovie>
#include <QPainter>

#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "controls/LSegmentControl.h"
#include "platform/AppFolders.h"
#include "subeditors/text/JTextStyleView.h"
#include "subeditors/text/TextEditHost.h"
#include "util/Localize.h"

namespace {

// Height of the title strip along the bottom edge of a tile; paint() centres the elided title in
// it.
constexpr double kLabelHeight = 25;

QString DefaultIconFolder() {
    return QString::fromStdString(ResourceFolder(InstallPrefix())) + QStringLiteral("/plugins/animate_icons");
}

}  // namespace

// ---- the tile's look and pictures ----

_JTextAnimateView::_JTextAnimateView() = default;
// Defined here because the header only forward-declares QMovie, and destroying the unique_ptr
// needs the complete type.
_JTextAnimateView::~_JTextAnimateView() = default;

void _JTextAnimateView::handleMouseEntered() {
    myEntered = true;
    if (animateImage != nullptr) {
        showingAnimation_ = true;
        animateImage->start();
    }
}

void _JTextAnimateView::handleMouseExited() {
    if (animateImage != nullptr) {
        // Stopped first and then rewound, so the next hover begins at the first frame.
        animateImage->stop();
        animateImage->jumpToFrame(0);
    }
    showingAnimation_ = false;
    myEntered = false;
}

QImage _JTextAnimateView::shownImage() const {
    if (showingAnimation_ && animateImage != nullptr) {
        return animateImage->currentImage();
    }
    return normalImage;
}

bool _JTextAnimateView::animating() const {
    return showingAnimation_ && animateImage != nullptr && animateImage->state() == QMovie::Running;
}

void _JTextAnimateView::draw(QPainter& painter, const QRectF& tile) const {
    TextTileFrame::draw(painter, tile, background, mySelect, myEntered);
}

// ---- the animation tile ----

JTextAnimateViewItem::JTextAnimateViewItem(QObject* parent) : MouseTrackingCollectionViewItem(parent) {}

JTextAnimateViewItem::~JTextAnimateViewItem() = default;

void JTextAnimateViewItem::redraw() {
    // An item that is in no collection has nothing to repaint. Otherwise the whole viewport is
    // updated, not just this tile.
    if (MouseTrackingCollectionView* view = collectionView()) {
        view->viewport()->update();
    }
}

void JTextAnimateViewItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    view_.mySelect = selected;
    redraw();
}

void JTextAnimateViewItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    if (entered) {
        view_.handleMouseEntered();
    } else {
        view_.handleMouseExited();
    }
    redraw();
}

void JTextAnimateViewItem::setImage(const QImage& still, std::unique_ptr<QMovie> animate) {
    // An unreadable movie is dropped before anything is connected or stored, so a non-null
    // animateImage was valid when it came in.
    if (animate != nullptr && !animate->isValid()) {
        animate.reset();
    }
    if (animate != nullptr) {
        // Each new frame repaints the grid. The connection ends with the movie or with this item,
        // whichever goes first, so replacing the movie needs no disconnect.
        connect(animate.get(), &QMovie::frameChanged, this, [this] { redraw(); });
    }
    view_.normalImage = still;
    view_.animateImage = std::move(animate);
    redraw();
}

void JTextAnimateViewItem::setTitle(const QString& title) {
    title_ = title;
    redraw();
}

void JTextAnimateViewItem::paint(QPainter& painter, const QRectF& frame) {
    view_.draw(painter, frame);
    const QImage image = view_.shownImage();
    const QRectF square = TextTileFrame::squareIn(frame).adjusted(4, 4, -4, -4);
    if (!image.isNull()) {
        QSizeF size = image.deviceIndependentSize();
        // Bounding the target by the image's own size shrinks large pictures but never enlarges
        // small ones. In an 80 by 80 square, a 200 by 100 image becomes 80 by 40, while a 40 by 20
        // image stays as it is.
        size.scale(size.boundedTo(square.size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(square.center().x() - size.width() / 2,
                                 square.center().y() - size.height() / 2, size.width(), size.height()),
                          image);
    }
    painter.save();
    painter.setPen(QColor(0xB2, 0xB2, 0xB2));
    const QRectF label(frame.x(), frame.y() + frame.height() - kLabelHeight, frame.width(), kLabelHeight);
    painter.drawText(
        label, Qt::AlignCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(title_, Qt::ElideRight, static_cast<int>(label.width()) - 4));
    painter.restore();
}

// ---- the animation picker ----

TextAnimationPicker::TextAnimationPicker(TextEditHost& host, QWidget* parent)
    : MouseTrackingCollectionView(parent), host_(host), iconFolder_(DefaultIconFolder()) {
    setObjectName(QStringLiteral("animationCollection"));
    TextTileFrame::applyPickerLook(this);
    setAllowsMultipleSelection(false);
    // Must come before the reloadData() below, whose item count and items are answered by this
    // delegate.
    setCollectionDelegate(this);
    reloadData();
}

TextAnimationPicker::~TextAnimationPicker() {
    // This class's part is already gone when the base view's destructor runs, so the base must not
    // still hold it as delegate.
    setCollectionDelegate(nullptr);
}

bool TextAnimationPicker::isPlainFileName(const QString& name) {
    // Two dots in a row are refused anywhere, so "a..gif" fails while "fade.gif" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

void TextAnimationPicker::reload() {
    loading_ = true;
    reloadData();
    if (SubtitleDailogPropertyMgrWrapper* line = host_.dialogue()) {
        // The item number and the line's animation type are the same number. loading_ is still
        // true here, so didSelectItems() ignores this selection.
        setSelectionIndexPaths({CVIndexPath{0, line->animateType()}});
    }
    loading_ = false;
}

int TextAnimationPicker::numberOfItemsInSection(MouseTrackingCollectionView* view, int /*section*/) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    return view == this && line != nullptr ? line->nbOfAnimation() : 0;
}

std::unique_ptr<MouseTrackingCollectionViewItem> TextAnimationPicker::itemForIndexPath(
    MouseTrackingCollectionView* view, CVIndexPath path) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (view != this || line == nullptr) {
        return nullptr;
    }
    auto item = std::make_unique<JTextAnimateViewItem>();
    const QString thumb = line->thumbOfAnimation(path.item);
    // A null name leaves the tile with its title alone. A name that is refused or matches no file
    // still gets the program image.
    if (!thumb.isNull()) {
        std::unique_ptr<QMovie> movie;
        if (isPlainFileName(thumb)) {
            const QString file = QDir(iconFolder_).filePath(thumb);
            if (QFileInfo(file).isFile()) {
                movie = std::make_unique<QMovie>(file);
                if (!movie->isValid()) {
                    movie.reset();
                }
            }
        }
        QImage still = NamedImage(line->coverOfAnimation(path.item)).toImage();
        if (still.isNull() && movie != nullptr && movie->jumpToFrame(0)) {
            // Without a program image the animation's first frame is its still picture.
            still = movie->currentImage();
        }
        item->setImage(still, std::move(movie));
    }
    item->setTitle(LocalizedString(line->nameOfAnimation(path.item)));
    return item;
}

std::optional<QSizeF> TextAnimationPicker::itemSizeForSection(MouseTrackingCollectionView* /*view*/,
                                                              int /*section*/) {
    return QSizeF(TextTileFrame::kTileWidth, TextTileFrame::kTileHeight);
}

void TextAnimationPicker::didSelectItems(MouseTrackingCollectionView* view,
                                         const std::set<CVIndexPath>& paths) {
    if (view != this || loading_ || paths.empty()) {
        return;
    }
    // Multiple selection is off, so the first path is the chosen tile.
    onSetAnimationAction(paths.begin()->item);
}

void TextAnimationPicker::onSetAnimationAction(int index) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    // Order matters: setupAnimate() reads the new type to enable the timing controls, and the
    // editor's refresh() pauses a running preview, so playback is started last.
    host_.beginChange();
    line->setAnimateType(index);
    host_.endChange();
    host_.setupAnimate();
    host_.refresh();
    host_.playFromStart();
}
