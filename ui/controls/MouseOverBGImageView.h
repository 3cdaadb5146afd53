#pragma once
// Image views of the preset and picker items.
//
// MouseOverBGImageView draws a background image per look (normal, pointer over it, selected) and
// can lay a foreground image over it. It follows no pointer itself: its owners (list rows, grid
// items) call setEntered and setSelected. IgnoreDragDropOPImageView is a plain image view that takes
// no drops (they go to whatever under it takes them).

#include <QLabel>
#include <QPixmap>
#include <QWidget>

class MouseOverBGImageView : public QWidget {
    Q_OBJECT
public:
    explicit MouseOverBGImageView(QWidget* parent = nullptr);

    QPixmap norImage() const { return norImage_; }
    // The normal background; it becomes the background drawn now.
    void setNorImage(const QPixmap& image);
    QPixmap onImage() const { return onImage_; }
    void setOnImage(const QPixmap& image) { onImage_ = image; }
    QPixmap selectedImage() const { return selectedImage_; }
    void setSelectedImage(const QPixmap& image) { selectedImage_ = image; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isEntered() const { return entered_; }
    void setEntered(bool entered);

    // With a background present the image becomes the foreground; without, the background.
    void setImage(const QPixmap& image);

    QPixmap currentBGImage() const { return currentBG_; }
    QPixmap foregroundImage() const { return fgImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap norImage_;
    QPixmap onImage_;
    QPixmap selectedImage_;
    QPixmap currentBG_;
    QPixmap fgImage_;
    bool selected_ = false;
    bool entered_ = false;
};

class IgnoreDragDropOPImageView : public QLabel {
    Q_OBJECT
public:
    explicit IgnoreDragDropOPImageView(QWidget* parent = nullptr);
};
