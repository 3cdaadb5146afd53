/*
 * Shows one library node as a tile and handles presses on its buttons. setRepresentedObject loads
 * the node's picture, name and badge, and viewDidAppear follows it to settle the information
 * button, the favourite state and the selection; setEntered then changes the buttons with the
 * pointer. The Button fields are the shared state: these methods set them, paint draws from them,
 * and buttonAt finds just what they leave visible and enabled. Selection and favourite are written
 * back to the node, so a tile made later for the same node can start from them.
 */
#include "library/ResourceCollectionViewItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include "controls/StateTextField.h"
#include "library/AppNodes.h"
#include "library/LibraryIcons.h"
#include "util/NSColorFromHex.h"
#include "util/ViewConveniences.h"

namespace {

const QString kInUseImage = QStringLiteral("VEResourceInused");
const QString kFavoriteImage = QStringLiteral("VEResourceFavorite");

}  // namespace

// `labels` is not owned and may be null, in which case paint draws the name through
// StateTextField.
ResourceCollectionViewItem::ResourceCollectionViewItem(LabelCache* labels) : labels_(labels) {
    remove_.image = QStringLiteral("VEResourceRemove");
    info_.image = QStringLiteral("VEResourceInfo");
    favorite_.image = kFavoriteImage;
    favorite_.hidden = true;
}

bool ResourceCollectionViewItem::representedObjectIsMediaResources() const {
    if (!node_) {
        return false;
    }
    switch (node_->nodeClass()) {
    case LibraryNodeClass::Media:
    case LibraryNodeClass::Image:
    case LibraryNodeClass::Audio:
    case LibraryNodeClass::Subtitle:
        // The class alone does not decide: a node of one of these classes with another kind, such
        // as Folder, is no media file.
        return node_->kind() == LibraryNodeKind::MediaBase;
    default:
        return false;
    }
}

bool ResourceCollectionViewItem::isEffect() const {
    return dynamic_cast<AppEffectNode*>(AppNode(node_.get())) != nullptr;
}

bool ResourceCollectionViewItem::isGroupOrFolder() const {
    return node_ && node_->kind() != LibraryNodeKind::MediaBase;
}

void ResourceCollectionViewItem::setRepresentedObject(std::shared_ptr<ILibraryNode> node) {
    node_ = std::move(node);
    remove_.hidden = true;
    AppNodeBase* app = AppNode(node_.get());
    if (app == nullptr) {
        return;
    }
    imageView_.setImage(currentThumbnail());
    text_ = node_->name();
    stateDot_ = app->newcome();
    favorite_.hidden = !app->favorite();
    if (auto* folder = dynamic_cast<AppMediaFolder*>(app)) {
        imageView_.displayGroupContentCount(folder->medias().size(), folder->newcome());
    }
    if (representedObjectIsMediaResources()) {
        // Media files use the favourite button as a badge: this overrides the visibility set from
        // favorite() above, and being disabled makes buttonAt pass it over.
        favorite_.image = kInUseImage;
        favorite_.enabled = false;
        favorite_.hidden = !app->inUse();
    }
}

void ResourceCollectionViewItem::viewDidAppear() {
    AppNodeBase* app = AppNode(node_.get());
    info_.hidden = isEffect() || isGroupOrFolder();
    if (app != nullptr) {
        favorite_.on = app->favorite();
        imageView_.setSelected(app->selected());
    }
}

// Acts on imageView_ directly, since setSelected(false) would also deselect the node still held.
// The remove button is left visible until setRepresentedObject hides it, so that call has to come
// next.
void ResourceCollectionViewItem::prepareForReuse() {
    imageView_.setSelected(false);
    imageView_.setEntered(false);
    info_.hidden = false;
    remove_.hidden = false;
    folderAdd_ = false;
    imageView_.displayGroupContentCount(0, false);
}

void ResourceCollectionViewItem::setSelected(bool selected) {
    ResourceGridItem::setSelected(selected);
    if (AppNodeBase* app = AppNode(node_.get())) {
        app->setSelected(selected);
        imageView_.setSelected(selected);
    }
}

// For a media file the favourite place shows the in-use badge with or without the pointer. A
// single entry that is not media shows the button under the pointer, and keeps it afterwards once
// it is a favourite.
void ResourceCollectionViewItem::setEntered(bool entered) {
    ResourceGridItem::setEntered(entered);
    AppNodeBase* app = AppNode(node_.get());
    const bool media = representedObjectIsMediaResources();
    if (app != nullptr) {
        if (entered) {
            remove_.hidden = !(media || node_->kind() == LibraryNodeKind::Folder);
            if (media || isGroupOrFolder()) {
                favorite_.hidden = !app->inUse();
            } else {
                favorite_.hidden = false;
            }
        } else {
            remove_.hidden = true;
            favorite_.hidden = media ? !app->inUse() : !app->favorite();
        }
        favorite_.enabled = !media;
    }
    imageView_.setEntered(entered);
}

void ResourceCollectionViewItem::displayFolderAddIcon(bool display) { folderAdd_ = display; }

// With the image view's right edge at 100 and its top at 0, the button spans 82 to 98 across and 2
// to 18 down.
QRectF ResourceCollectionViewItem::removeButtonRect(const QRectF& frame) {
    const QRectF image = imageRect(frame);
    return QRectF(image.right() - 2 - kButtonSide, image.top() + 2, kButtonSide, kButtonSide);
}

QRectF ResourceCollectionViewItem::infoButtonRect(const QRectF& frame) {
    // At the remove button's x, 2 points above the image view's bottom edge.
    const QRectF image = imageRect(frame);
    return QRectF(removeButtonRect(frame).left(), image.bottom() - 2 - kButtonSide, kButtonSide, kButtonSide);
}

QRectF ResourceCollectionViewItem::favoriteButtonRect(const QRectF& frame) {
    // 2 points in from the image view's left and bottom edges.
    const QRectF image = imageRect(frame);
    return QRectF(image.left() + 2, image.bottom() - 2 - kButtonSide, kButtonSide, kButtonSide);
}

QRectF ResourceCollectionViewItem::folderAddRect(const QRectF& frame) {
    const QRectF image = imageRect(frame);
    const double side = std::min(32.0, std::min(image.width(), image.height()));
    return QRectF(image.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

ResourceCollectionViewItem::Button* ResourceCollectionViewItem::buttonAt(QPointF point, const QRectF& frame) {
    const std::pair<Button*, QRectF> buttons[] = {
        {&remove_, removeButtonRect(frame)}, {&info_, infoButtonRect(frame)}, {&favorite_, favoriteButtonRect(frame)}};
    // The first match wins: when the image view is less than 36 high, the remove and information
    // areas overlap and a visible remove button takes the press. paint draws at the same rects.
    for (const auto& [button, rect] : buttons) {
        if (!button->hidden && button->enabled && rect.contains(point)) {
            return button;
        }
    }
    return nullptr;
}

void ResourceCollectionViewItem::pressButton(Button& button) {
    // Compared by address, so `button` has to be this tile's own, as buttonAt returns it, not a
    // copy. The toggle flips first because onFavoriteButtonClicked writes `on` to the node.
    if (&button == &favorite_) {
        favorite_.on = !favorite_.on;
        onFavoriteButtonClicked();
    } else {
        onItemButtonClicked(button);
    }
}

void ResourceCollectionViewItem::onItemButtonClicked(const Button& button) {
    if (ResourceGridItemDelegate* grid = gridDelegate()) {
        grid->collectionViewItemClickButton(this, button.tag);
    }
}

void ResourceCollectionViewItem::onFavoriteButtonClicked() {
    // The node's favourite follows the button; the grid is reloaded (this item goes with it).
    MouseTrackingCollectionView* view = collectionView();
    if (node_) {
        node_->setFavorite(favorite_.on);
    }
    if (view != nullptr) {
        // Stays last: the tile may be gone when this returns, so neither this method nor
        // pressButton touches a member after it.
        view->reloadData();
    }
}

void ResourceCollectionViewItem::controlTextDidEndEditing(const QString& text) {
    editing_ = false;
    if (auto* folder = dynamic_cast<AppMediaFolder*>(AppNode(node_.get()))) {
        folder->rename(text);
        // Read back from the node, so the tile shows the name the folder has after rename. For
        // anything but a folder the text is dropped.
        text_ = node_->name();
    }
}

// Audio files use their own thumbnail, then an icon; subtitle files go by their path and never by
// a thumbnail. Other nodes, audio and subtitle nodes of another kind included, reach the common
// end: thumbnail, then "NSFolder" for kind Folder or "videoIcon" for the rest.
QImage ResourceCollectionViewItem::currentThumbnail() const {
    AppNodeBase* app = AppNode(node_.get());
    if (app == nullptr) {
        return {};
    }
    switch (node_->nodeClass()) {
    case LibraryNodeClass::Audio:
        if (node_->kind() == LibraryNodeKind::MediaBase) {
            const QImage thumb = app->thumb();
            if (!thumb.isNull()) {
                return thumb;
            }
            return LibraryImageNamed(app->voiceMemo() ? QStringLiteral("VoiceMemoIcon") : QStringLiteral("musicIcon"));
        }
        break;
    case LibraryNodeClass::Subtitle:
        if (node_->kind() == LibraryNodeKind::MediaBase) {
            const auto* subtitle = dynamic_cast<const AppMediaBase*>(app);
            return LibraryImageNamed(SubtitleFileImageName(subtitle != nullptr ? subtitle->filePath() : QString()));
        }
        break;
    default:
        break;
    }
    const QImage thumb = app->thumb();
    if (!thumb.isNull()) {
        return thumb;
    }
    return LibraryImageNamed(node_->kind() == LibraryNodeKind::Folder ? QStringLiteral("NSFolder")
                                                                       : QStringLiteral("videoIcon"));
}

void ResourceCollectionViewItem::paint(QPainter& painter, const QRectF& frame) {
    if (!node_) {
        return;
    }
    // Thumbnails can arrive after the tile was made: the image view takes the current one.
    imageView_.setImage(currentThumbnail());
    imageView_.paint(painter, imageRect(frame));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!remove_.hidden) {
        painter.drawImage(removeButtonRect(frame), LibraryImageNamed(remove_.image));
    }
    if (!info_.hidden) {
        painter.drawImage(infoButtonRect(frame), LibraryImageNamed(info_.image));
    }
    if (!favorite_.hidden) {
        const QString image =
            favorite_.image == kFavoriteImage && favorite_.on ? QStringLiteral("VEResourceFavoriteOn") : favorite_.image;
        painter.drawImage(favoriteButtonRect(frame), LibraryImageNamed(image));
    }
    if (folderAdd_) {
        painter.drawImage(folderAddRect(frame), LibraryImageNamed(QStringLiteral("VEResourceFolderAdd")));
    }
    painter.restore();
    if (editing_) {
        return;  // the grid's field covers the name
    }
    QFont font = painter.font();
    font.setPixelSize(11);
    const QRectF label = textRect(frame);
    const QColor colour = NSColorFromHex(QStringLiteral("0xbdbdbd"));
    if (stateDot_ || labels_ == nullptr) {
        StateTextField::paintStateText(painter, label, text_, font, colour, stateDot_);
        return;
    }
    auto it = labels_->find(node_.get());
    // An entry holds for one label width: a name laid out for 90 is done again and replaced when
    // the tile is drawn with a label 120 wide.
    if (it == labels_->end() || it->first != label.width()) {
        QStaticText laidOut(ElidedToRoom(text_, QFontMetricsF(font), label.width()));
        // Without this QStaticText guesses the format, and a name that looks like HTML would be
        // drawn as rich text.
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        it = labels_->insert(node_.get(), {label.width(), laidOut});
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    const QSizeF size = it->second.size();
    // drawStaticText takes the top left corner: a 40 x 14 text in a label centred on (50, 90)
    // starts at (30, 83).
    painter.drawStaticText(QPointF(label.center().x() - size.width() / 2, label.center().y() - size.height() / 2),
                           it->second);
    painter.restore();
}
