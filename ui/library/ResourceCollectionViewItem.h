#pragma once
// The tile of one library node: its thumbnail (LBorderImageView), its name with a dot for newly
// imported entries, and three small buttons shown by hover and state: remove (media and folders),
// information (media) and favourite, which doubles as the in-use badge of media files. The tile
// reports button presses to the grid; the name of a folder can be edited in place.

#include "library/LBorderImageView.h"
#include "library/ResourceGridItem.h"

class ResourceCollectionViewItem : public ResourceGridItem {
    Q_OBJECT
public:
    // One of the tile's buttons: an area of the tile with its state.
    struct Button {
        bool hidden = false;
        bool enabled = true;
        bool on = false;  // the favourite button's toggle state
        QString image;
        int tag = 0;
    };
    static constexpr double kButtonSide = 16;

    explicit ResourceCollectionViewItem(LabelCache* labels = nullptr);

    bool isAddTile() const override { return false; }
    std::shared_ptr<ILibraryNode> representedNode() const override { return node_; }
    // Shows `node` (may be null: the remove button hides and nothing else is set).
    void setRepresentedObject(std::shared_ptr<ILibraryNode> node);
    // Settles the buttons once the tile is shown (information button, favourite state, selection).
    void viewDidAppear();
    void prepareForReuse();
    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    bool mouseEntered() const { return isEntered(); }

    // Media files, pictures, audio and subtitle files.
    bool representedObjectIsMediaResources() const;
    Button& removeButton() { return remove_; }
    Button& infoButton() { return info_; }
    Button& favoriteButton() { return favorite_; }
    const Button& removeButton() const { return remove_; }
    const Button& infoButton() const { return info_; }
    const Button& favoriteButton() const { return favorite_; }
    LBorderImageView& imageView() { return imageView_; }
    const LBorderImageView& imageView() const { return imageView_; }
    QString text() const { return text_; }
    QString shownText() const override { return text_; }
    bool isStateDotDisplayed() const { return stateDot_; }
    void displayFolderAddIcon(bool display);
    bool isFolderAddIconDisplayed() const { return folderAdd_; }

    // The buttons' places in a tile of `frame`.
    static QRectF removeButtonRect(const QRectF& frame);
    static QRectF infoButtonRect(const QRectF& frame);
    static QRectF favoriteButtonRect(const QRectF& frame);
    static QRectF folderAddRect(const QRectF& frame);
    // The shown, enabled button under `point`, or null.
    Button* buttonAt(QPointF point, const QRectF& frame);
    // A press on one of the buttons: the favourite toggles the node's favourite and reloads the
    // grid; remove and information go to the grid by their tags.
    void pressButton(Button& button);
    void onItemButtonClicked(const Button& button);
    void onFavoriteButtonClicked();

    // In-place editing of the name: while editing the grid's field covers the name; at the end a
    // folder takes the field's text as its new name.
    void beginEditing() { editing_ = true; }
    bool isEditing() const { return editing_; }
    void controlTextDidEndEditing(const QString& text);

    // The picture the image view shows for the node now (its thumbnail or a kind's icon).
    QImage currentThumbnail() const;
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    bool isEffect() const;
    bool isGroupOrFolder() const;

    std::shared_ptr<ILibraryNode> node_;
    LabelCache* labels_;
    LBorderImageView imageView_;
    Button remove_;
    Button info_;
    Button favorite_;
    QString text_;
    bool stateDot_ = false;
    bool folderAdd_ = false;
    bool editing_ = false;
};
