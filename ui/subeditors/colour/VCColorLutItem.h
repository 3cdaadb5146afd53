#pragma once
// One cell of the colour editor's LUT list: a thumbnail card with the LUT's name under it, a
// favourite star, a small green dot for a just-imported LUT, an outline for the selected and the
// hovered cell, and a context menu with "Remove". The cell changes no catalogue itself: it asks the
// list's delegate (the colour editor) through LutListDelegate.
//
// The cell's geometry is given as the card's own designer coordinates, y up from the bottom edge
// (the name field stands at y 2, the card starts at y 16); painting flips them into the list.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

#include "controls/MouseTrackingCollectionView.h"

class QMenu;
class VCColorLutItem;

// What the cell asks of the list's delegate; a delegate that does not implement this interface is
// not asked.
class LutListDelegate {
public:
    virtual ~LutListDelegate() = default;
    virtual void collectionViewDeleteItem(MouseTrackingCollectionView* view, VCColorLutItem* item) = 0;
    virtual void collectionViewMakeFavoriteItem(MouseTrackingCollectionView* view, VCColorLutItem* item) = 0;
};

// Where the name field and the new-mark dot go (y-up cell coordinates).
struct LutItemMarkFrames {
    QRectF field;
    QRectF dot;
    bool dotHidden = true;
};

// The card of one cell: fill, outline, and the requests of its star and menu.
class VCColorLutItemView {
public:
    static constexpr double kWidth = 108;
    static constexpr double kHeight = 88;

    VCColorLutItemView();

    QColor background() const { return background_; }
    void setBackground(const QColor& colour) { background_ = colour; }
    bool select() const { return select_; }
    void setSelect(bool on) { select_ = on; }

    // Kind 1 remove, kind 2 favourite.
    std::function<void(int kind)> action_block;
    std::function<bool()> present_block;
    std::function<bool()> isenter_block;

    // The card (y-up): the bounds moved up 16 and in 2 at each side.
    static QRectF cardRect();
    // The outline colour drawn now: invalid for none.
    QColor outlineColour() const;
    // Fill and outline into `frame` (a cell's rectangle, y down).
    void drawCard(QPainter& painter, const QRectF& frame) const;

    // A right press, or a left press with Control: the menu, when the item allows it. `anchor` and
    // `at` place it. Answers whether a menu was shown.
    bool mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QWidget* anchor, QPoint at);
    bool presentMenu(QWidget* anchor, QPoint at);
    void onDeleteAction();
    void onMakeFavoriteAction();

private:
    QColor background_;
    bool select_ = false;
};

class VCColorLutItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    // The text of the "None" cell.
    static QString noneText();
    // The frames of the name field and the dot for the new-mark `isNew` and the name's fitted width.
    static LutItemMarkFrames markFramesFor(bool isNew, double fittedWidth, const QRectF& dotBefore);
    // The star (y-up cell coordinates) and the thumbnail's box.
    static QRectF favButtonFrame();
    static QRectF imageFrame();
    // A rectangle in y-up cell coordinates as a rectangle of `frame` (y down).
    static QRectF toFrame(const QRectF& cellRect, const QRectF& frame);

    explicit VCColorLutItem(QObject* parent = nullptr);

    QString lutID() const { return lutID_; }
    void setLutID(const QString& name) { lutID_ = name; }
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image) { image_ = image; }
    bool displayMenu() const { return displayMenu_; }
    void setDisplayMenu(bool on) { displayMenu_ = on; }

    void setFavorite(bool on);
    bool isFavorite() const { return myFavorite_; }
    bool myFavorite() const { return myFavorite_; }
    void updateFavButtonState();
    bool favButtonHidden() const { return favHidden_; }
    int favButtonState() const { return favState_; }

    void setIsNewAddedItem(bool isNew);
    bool greenViewHidden() const { return marks_.dotHidden; }
    QRectF greenViewFrame() const { return marks_.dot; }
    QRectF textFieldFrame() const { return marks_.field; }
    // The width the name field takes when sized to fit its text.
    double fittedTextWidth() const;
    QFont textFont() const { return font_; }
    QColor textColour() const { return textColour_; }

    void fireFavoriteAction();
    void fireDeleteAction();

    VCColorLutItemView& view() { return view_; }
    const VCColorLutItemView& view() const { return view_; }

    // MouseTrackingCollectionViewItem.
    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    void requestRedraw();

    QString lutID_;
    QString text_;
    QPixmap image_;
    QFont font_;
    QColor textColour_;
    bool displayMenu_ = false;
    bool myFavorite_ = false;
    bool favHidden_ = false;
    int favState_ = 0;
    LutItemMarkFrames marks_;
    VCColorLutItemView view_;
};

// The LUT list: the mouse-tracking grid with the cells' own press handling. A press on a cell's
// star switches the favourite without selecting the cell; a right press or a Control-press selects
// it and opens its menu. While `selectionLocked` answers yes no press changes the selection.
class LutCollectionView : public MouseTrackingCollectionView {
    Q_OBJECT
public:
    explicit LutCollectionView(QWidget* parent = nullptr);
    void setSelectionLocked(std::function<bool()> locked) { locked_ = std::move(locked); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool press(QMouseEvent* event);
    std::function<bool()> locked_;
    // The press went to the star or opened a menu: its release belongs to neither the list nor
    // the rebuilt cells.
    bool swallowRelease_ = false;
};
