#pragma once
// The text editor's style picker: a grid of tiles, one per saved dialogue style preset (the
// SubPreset list, in its order), each with the preset's thumbnail and its name ("Original" shown
// under the key "OriginalSub"). Choosing a tile applies the preset to the line in hand as one undo
// step, in a call queued after the selection has returned; the picker's own selection stays empty
// and the chosen tile is marked by a light frame until another is chosen. Choosing the marked tile
// again applies the preset again (one more step). When the editor opens no tile is marked.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "controls/MouseTrackingCollectionView.h"

class TextEditHost;

// How a tile of either picker draws itself: a rounded square (3, 25, 92, 92 measured from the
// tile's bottom left, corner radius 4) filled with the background, stroked half a point in with the
// selected colour (0xDFDFDF) when selected, else with the hover colour (0x0196FF at alpha 0.7) when
// the pointer is over it, else not at all.
struct TextTileFrame {
    static constexpr double kTileWidth = 98;
    static constexpr double kTileHeight = 120;
    // The rounded square in a tile whose top left is `tile`'s (y down).
    static QRectF squareIn(const QRectF& tile);
    static QColor selectedBorderColor();
    static QColor mouseOverBorderColor();
    static void draw(QPainter& painter, const QRectF& tile, const QColor& background, bool selected,
                     bool entered);
    // The pickers' own look: a dark, frameless grid.
    static void applyPickerLook(MouseTrackingCollectionView* picker);
};

// The look of a style tile.
class _JTextStyleView {
public:
    bool fakeEnterd = false;
    bool fakeSelect = false;
    QColor background = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f);

    void draw(QPainter& painter, const QRectF& tile) const;
};

class JTextStyleViewItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit JTextStyleViewItem(QObject* parent = nullptr);

    void setEntered(bool entered) override;
    void makeFakeSelect();
    // Only when marked: clears the mark and the hover look.
    void unFakeSelect();
    void setItemImage(const QImage& image);
    void setTitle(const QString& title);

    const _JTextStyleView& view() const { return view_; }
    QImage itemImage() const { return image_; }
    QString title() const { return title_; }

    void paint(QPainter& painter, const QRectF& frame) override;

private:
    void redraw();

    _JTextStyleView view_;
    QImage image_;
    QString title_;
};

class TextStylePicker : public MouseTrackingCollectionView, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    explicit TextStylePicker(TextEditHost& host, QWidget* parent = nullptr);
    ~TextStylePicker() override;

    // Reads the preset list again (after a template was saved); the mark stays on its index.
    void reload();
    // Clears the selection and every tile's mark.
    void deselectStyle();
    // Applies preset `index` to the line in hand as one step, then reloads the editor and refreshes.
    void onSetStyleAction(int index);
    // The tile marked as chosen, if any.
    std::optional<int> markedIndex() const { return marked_; }
    // The tile's label for preset `index`.
    static QString titleOfStyle(int index);

    // Delegate answers.
    using MouseTrackingCollectionView::numberOfItemsInSection;
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::set<CVIndexPath> shouldSelectItems(MouseTrackingCollectionView* view,
                                            const std::set<CVIndexPath>& paths) override;

private:
    void applyChosen(int index);

    TextEditHost& host_;
    std::optional<int> marked_;
};
