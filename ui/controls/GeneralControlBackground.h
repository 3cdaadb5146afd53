#pragma once
// A dark rounded panel drawn behind a group of small controls: the bounds inset by 1.5 points, corner
// radius 3, filled with bgColor and outlined (line width 1) with borderColor. Colours not set by the
// owner become 0x252525 and 0x3C3C3C at the first painting, and stay.

#include <QColor>
#include <QRectF>
#include <QWidget>

class GeneralControlBackground : public QWidget {
    Q_OBJECT
public:
    explicit GeneralControlBackground(QWidget* parent = nullptr);

    // Invalid until set or until the first painting filled in the default.
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& colour);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);

    // The panel's rounded rectangle: the bounds inset by 1.5 points.
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor bgColor_;
    QColor borderColor_;
};
