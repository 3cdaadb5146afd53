#pragma once
// A colour choice button: a rounded rectangle (corner radius 2) in its colour, white when it has
// none; while its state is on, its outline is stroked in light grey at line width 5.

#include <QAbstractButton>
#include <QColor>

class LColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LColorButton(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    // The fill colour (an invalid colour: none); repaints.
    void updateColor(const QColor& color);
    // On or off (the button's checked state).
    bool state() const { return isChecked(); }
    void setState(bool on) { setChecked(on); }

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
