#pragma once
// Dark replacements for the platform's menu controls: LPPUButton, a pop-up with a rounded, bordered
// body, the selected title on the left and an arrow image per state on the right; ColorWellPopup,
// a pull-down whose face is a colour swatch; and LCBBoxCell, a dark editable combo box. All three
// paint themselves.

#include <QColor>
#include <QComboBox>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

class ColorView;

// The arrow picture of the dark pop-ups ("VEProjectResPullDownNor"; drawn when the image is absent).
QPixmap PullDownArrowImage();

class LPPUButton : public QComboBox {
    Q_OBJECT
public:
    explicit LPPUButton(QWidget* parent = nullptr);
    // Shows the arrow of the enabled or disabled state and repaints.
    void awakeFromNib();

    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& colour);  // repaints
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);  // repaints
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& colour);  // repaints
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    QPixmap pullDownNorImage() const { return norImage_; }
    void setPullDownNorImage(const QPixmap& image) { norImage_ = image; }
    QPixmap pullDownDownImage() const { return downImage_; }
    void setPullDownDownImage(const QPixmap& image) { downImage_ = image; }
    QPixmap pullDownOnImage() const { return onImage_; }
    void setPullDownOnImage(const QPixmap& image) { onImage_ = image; }
    QPixmap pullDownDisImage() const { return disImage_; }
    void setPullDownDisImage(const QPixmap& image) { disImage_ = image; }
    // The arrow image shown now.
    QPixmap drawingImage() const { return drawingImage_; }
    // The check state of an item (on for the selected item after the next paint).
    bool itemIsOn(int index) const;
    // Where the arrow and the title go in `r` (the rectangle drawn), for an image of `imageSize`
    // and a title of height `titleHeight`.
    static QRectF ArrowRect(const QRectF& r, QSizeF imageSize);
    static QRectF TitleRect(const QRectF& r, double titleHeight);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const QPixmap& image);

    QColor titleColor_;
    QColor borderColor_;
    QColor backgroundColor_;
    double cornerRadius_ = 0;
    QPixmap norImage_;
    QPixmap downImage_;
    QPixmap onImage_;
    QPixmap disImage_;
    QPixmap drawingImage_;
};

// A pull-down whose face is a swatch of the current colour; its menu (set by the owner) opens below.
class ColorWellPopup : public QToolButton {
    Q_OBJECT
public:
    explicit ColorWellPopup(QWidget* parent = nullptr);
    // The current colour becomes black.
    void awakeFromNib();
    void setCurrentWellColor(const QColor& colour);
    QColor currentColor() const;
    // The swatch view (its size: the bounds less 28 across and 4 down); null before a colour is set.
    ColorView* itemColorView() const { return itemColorView_; }
    // The face image (the swatch with 2 pt rounded corners).
    QPixmap faceImage() const { return faceImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorView* itemColorView_ = nullptr;  // owned by this button (hidden child)
    QPixmap faceImage_;
};

// A dark editable combo box: a 0x252525 body with a 0x2e2e2e rounded border, the arrow on the right,
// and the text drawn by the box unless its editor is active.
class LCBBoxCell : public QComboBox {
    Q_OBJECT
public:
    explicit LCBBoxCell(QWidget* parent = nullptr);
    // The arrow's rectangle in a cell frame `f`.
    static QRectF ArrowRect(const QRectF& f);
    // The editor is active (the text field is being edited or selected).
    bool isEditingOrSelecting() const { return editing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeEditor();
    bool editing_ = false;
};
