#pragma once
// The placeholder's add button: a rounded border (radius 5) and title in one colour that follows
// the pointer: 0xd1d1d1 normally, white under the pointer, 0xbababa while pressed.

#include <QColor>

#include "controls/MouseOverButton.h"

class ResourceAddButton : public MouseOverButton {
    Q_OBJECT
public:
    explicit ResourceAddButton(QWidget* parent = nullptr);

    QColor currentColor() const { return currentColor_; }
    QColor mouseOnColor() const { return mouseOnColor_; }
    void setMouseOnColor(const QColor& colour) { mouseOnColor_ = colour; }
    QColor mouseDownColor() const { return mouseDownColor_; }
    void setMouseDownColor(const QColor& colour) { mouseDownColor_ = colour; }
    QColor mouseNorColor() const { return mouseNorColor_; }
    void setMouseNorColor(const QColor& colour) { mouseNorColor_ = colour; }
    // The title, drawn in the current colour.
    void setTitle(const QString& title);

protected:
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void handleAfterDrawRect(QPainter& painter, const QRect& rect) override;

private:
    void setCurrentColor(const QColor& colour);

    QColor currentColor_;
    QColor mouseOnColor_;
    QColor mouseDownColor_;
    QColor mouseNorColor_;
};
