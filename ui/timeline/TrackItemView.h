#pragma once
// One item of a colour menu: a swatch that lights up blue under the pointer and, when clicked,
// triggers its menu item (queued on the GUI thread, so the menu is left before the item's action
// runs). TrackItemPresetColors gives the colours such a menu offers, in menu order.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include "controls/MorvantaView.h"

class ColorView;
class QAction;
class QLabel;
class QWidgetAction;

// Black, red, green, blue, yellow, cyan, orange: a colour's index is its item's index in the menu.
QList<QColor> TrackItemPresetColors();

class TrackItemView : public MorvantaView {
    Q_OBJECT
public:
    // The swatch is the frame inset by 5 points across and 3 down; the title follows it with no
    // width, so only the swatch shows.
    TrackItemView(const QRect& frame, const QColor& color, const QString& title, QWidget* parent = nullptr);

    // The colour the view was made with.
    QColor trackViewColor() const;
    bool entered() const { return enteredFlag_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ColorView* colorView() const { return colorView_; }

    // The menu item the view stands for (set by MakeMenuItem); none: clicks only pass through.
    QAction* enclosingMenuItem() const { return menuItem_; }
    void setEnclosingMenuItem(QAction* item) { menuItem_ = item; }

    // A menu item showing a new TrackItemView of the colour (the item owns the view).
    static QWidgetAction* MakeMenuItem(const QRect& frame, const QColor& color, const QString& title,
                                       QObject* parent);

    // The blue behind the swatch while the pointer is over the view.
    static QColor HoverColor();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setHover(bool on);

    bool enteredFlag_ = false;
    QLabel* titleLabel_ = nullptr;     // child
    ColorView* colorView_ = nullptr;   // child
    QPointer<QAction> menuItem_;       // not owned
};
