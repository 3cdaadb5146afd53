#pragma once
// The text editor's animation picker: a grid of tiles, one per animation the line in hand offers
// (item 0 "None", the built-in list, and the line's own "Original" when it has one). A tile shows a
// still picture that turns into the animated one while the pointer is over it. Choosing a tile sets
// the line's animation as one undo step, reloads the timing group and plays the preview from the
// start. Loading a line selects its animation's tile without applying it.
//
// An animation's animated picture is a GIF read from the animation-icon folder (by default
// "plugins/animate_icons" of the program's resources), named by the model; a name that is not one
// plain file name is not read. The still picture is the program image the model names, or the
// GIF's first frame when the program has no such image. A GIF that cannot be read leaves the tile
// with its still picture.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>

#include "controls/MouseTrackingCollectionView.h"

class QMovie;
class TextEditHost;

// The look and the pictures of an animation tile.
class _JTextAnimateView {
public:
    _JTextAnimateView();
    ~_JTextAnimateView();

    bool mySelect = false;
    bool myEntered = false;
    QColor background = QColor::fromRgbF(37 / 255.0f, 37 / 255.0f, 37 / 255.0f, 1.0f);
    QImage normalImage;
    // The animated picture; null when there is none.
    std::unique_ptr<QMovie> animateImage;

    // Pointer over the tile: the animated picture is shown and starts.
    void handleMouseEntered();
    // Pointer gone: the animation stops and the still picture is shown again.
    void handleMouseExited();
    // What the tile's picture shows now.
    QImage shownImage() const;
    bool animating() const;

    void draw(QPainter& painter, const QRectF& tile) const;

private:
    bool showingAnimation_ = false;
};

class JTextAnimateViewItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit JTextAnimateViewItem(QObject* parent = nullptr);
    ~JTextAnimateViewItem() override;

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    // Stores the still picture and the animated one (taken over; null or unreadable: none).
    void setImage(const QImage& still, std::unique_ptr<QMovie> animate);
    void setTitle(const QString& title);

    const _JTextAnimateView& view() const { return view_; }
    QString title() const { return title_; }

    void paint(QPainter& painter, const QRectF& frame) override;

private:
    void redraw();

    _JTextAnimateView view_;
    QString title_;
};

class TextAnimationPicker : public MouseTrackingCollectionView, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    explicit TextAnimationPicker(TextEditHost& host, QWidget* parent = nullptr);
    ~TextAnimationPicker() override;

    // Reads the line's animation list again and selects the line's animation (no change made).
    void reload();
    // The folder the animated pictures are read from.
    QString animateIconFolder() const { return iconFolder_; }
    void setAnimateIconFolder(const QString& folder) { iconFolder_ = folder; }
    // Whether `name` may be read from the icon folder: one plain file name.
    static bool isPlainFileName(const QString& name);
    // Sets animation `index` on the line as one step, reloads the timing group, refreshes and plays
    // the preview from the start.
    void onSetAnimationAction(int index);

    // Delegate answers.
    using MouseTrackingCollectionView::numberOfItemsInSection;
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;

private:
    TextEditHost& host_;
    QString iconFolder_;
    bool loading_ = false;
};
