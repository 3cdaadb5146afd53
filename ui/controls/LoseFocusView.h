#pragma once
// Views that take the keyboard focus away from text fields when their background is clicked: the
// focus goes to the controller's view, or, with none set, leaves every widget of the window.

#include <QPointer>

#include "controls/ColorView.h"

// What both focus views hold: the controller whose view takes the focus.
class LoseFocusTarget {
public:
    // Not owned: the controller's view owns the focus view.
    QWidget* currController() const { return controller_; }
    void setCurrController(QWidget* controller) { controller_ = controller; }

protected:
    // After a press on `view`: the controller takes the focus, or the window's focus is cleared.
    void takeFocus(QWidget* view) const;

private:
    QPointer<QWidget> controller_;
};

class LoseFocusView : public MorvantaView, public LoseFocusTarget {
    Q_OBJECT
public:
    explicit LoseFocusView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class LoseFocusColorView : public ColorView, public LoseFocusTarget {
    Q_OBJECT
public:
    explicit LoseFocusColorView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Sets the controller of a focus view; any other widget is left alone.
void SetLoseFocusController(QWidget* view, QWidget* controller);
// The controller's own view takes the focus when its background is clicked.
void AttachLoseFocusView(QWidget* controller);
