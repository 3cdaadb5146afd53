#pragma once
// The add tile at the head of each media section: one add button filling the tile, its icon moved
// down from the top, and its title ("Add Video", ...) shown only while the tile is big enough.
// The stored title survives while the tile is too small, so that it comes back when it grows.

#include <QFont>

#include "controls/ImageMoreCenterFromTopButtonCell.h"
#include "library/ResourceGridItem.h"

class ResourceAddIconItem : public ResourceGridItem {
    Q_OBJECT
public:
    static constexpr double kMinTitleWidth = 121;
    static constexpr double kMinTitleHeight = 87;
    static constexpr double kIconOffsetRatio = 0.08;
    static constexpr int kAddButtonTag = 3;

    ResourceAddIconItem();

    bool isAddTile() const override { return true; }
    // The title stored for the button, and the one it shows now (empty: icon only).
    QString addButtonTitle() const { return addButtonTitle_; }
    QString buttonTitle() const { return buttonTitle_; }
    double iconOffset() const { return cell_.topOffset(); }
    QFont buttonFont() const;
    // The add button's frame in the tile's own coordinates.
    QRectF addButtonFrame() const { return QRectF(QPointF(0, 0), viewSize_); }
    QSizeF viewSize() const { return viewSize_; }

    void updateAddButtonTitle(const QString& title);
    void updateAddButtonIconOffset(double offset);
    void updateAddButtonTextDisplay(bool show);
    void updateAddButton();
    // The tile's frame changed (its first layout included).
    void viewBoundsChanged(const QSizeF& size);
    // The add button's action: the grid imports into its group.
    void onAddMediaFile();

    void paint(QPainter& painter, const QRectF& frame) override;

private:
    ImageMoreCenterFromTopButtonCell cell_;
    QString addButtonTitle_;
    QString buttonTitle_;
    QSizeF viewSize_;
};
