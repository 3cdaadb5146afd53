#pragma once
// A push button with a colour square inside: the plain button first, then, when a colour is set,
// its bounds inset by 4 filled with the colour and outlined in black (2 pt). Without a colour it is
// the plain button.

#include <QColor>
#include <QPushButton>

class LColorWellButton : public QPushButton {
    Q_OBJECT
public:
    explicit LColorWellButton(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    // An invalid colour: none. Repaints.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
