#pragma once
// The base of the library grid's tiles: a node's tile (ResourceCollectionViewItem) or the add tile
// of a media section (ResourceAddIconItem). Tiles are painted by the grid's collection view; their
// buttons are areas of the tile that the grid hit-tests.

#include <QHash>
#include <QRectF>
#include <QStaticText>

#include <memory>
#include <utility>

#include "bridge/LibraryNode.h"
#include "controls/MouseTrackingCollectionView.h"

// What a tile reports its button presses to: the grid. Tags: 1 remove, 2 information, 3 add.
class ResourceGridItemDelegate {
public:
    virtual ~ResourceGridItemDelegate() = default;
    virtual void collectionViewItemClickButton(MouseTrackingCollectionViewItem* item, int tag) = 0;
};

class ResourceGridItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    // Laid-out names of the grid's nodes by width, kept while the grid shows them (items come and
    // go as the grid scrolls; the names stay laid out).
    using LabelCache = QHash<const ILibraryNode*, std::pair<double, QStaticText>>;

    virtual bool isAddTile() const = 0;
    virtual std::shared_ptr<ILibraryNode> representedNode() const { return nullptr; }

    // Where the thumbnail (image view) and the name (text field) go inside a tile.
    static QRectF imageRect(const QRectF& frame);
    static QRectF textRect(const QRectF& frame);

protected:
    // The grid, when the collection view's delegate is one.
    ResourceGridItemDelegate* gridDelegate() const;
};
