#pragma once
// A colour well: a button showing a colour swatch (inside a 1-pt frame when bordered) that asks for
// a new colour through the colour chooser when clicked. On OK with a different colour the well
// takes it; then `clicked` tells the owner, who reads getColor(). Cancel changes nothing and
// reports nothing. A disabled well shows its colour faintly in a grey frame and asks nothing.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class JCocoaColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit JCocoaColorWell(QWidget* parent = nullptr);

    // Stores the colour as RGB and redraws the swatch.
    void setColor(const QColor& color);
    QColor getColor() const { return myColor_; }
    bool enableBorded() const { return enableBorded_; }
    // Redraws only when the value changes.
    void setEnableBorder(bool bordered);
    // Builds the swatch image for the current size, colour and state.
    void updateImage();
    QPixmap image() const { return image_; }

    // Asks for a colour as a click does (nothing while disabled or hidden).
    void chooseColor();

    QSize sizeHint() const override { return {44, 24}; }

Q_SIGNALS:
    // setColor was called (the colour may be the same as before).
    void colorSet(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor myColor_;
    bool enableBorded_ = true;
    QPixmap image_;
};
