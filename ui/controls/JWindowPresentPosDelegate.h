#pragma once
// Moves the sheets of a window down by a fixed number of points (22 unless set): the kit's sheet
// placement asks the window's delegate for the final rectangle.

#include <QObject>
#include <QRect>

class QWidget;

class JWindowPresentPosDelegate : public QObject {
    Q_OBJECT
public:
    explicit JWindowPresentPosDelegate(QObject* parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // The proposed sheet rectangle moved `position` points down.
    QRect willPositionSheet(QWidget* window, QWidget* sheet, const QRect& proposed) const;

    // Makes the delegate the one of `window` (it becomes the window's child); null removes it.
    static void install(QWidget* window, JWindowPresentPosDelegate* delegate);
    static JWindowPresentPosDelegate* of(const QWidget* window);

private:
    int position_ = 22;
};

// The kit's sheet placement: `sheet` centred horizontally over `window`, at its top, then whatever
// the window's delegate makes of it.
QRect PositionSheet(QWidget* window, QWidget* sheet);
