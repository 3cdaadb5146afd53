#pragma once
// Views that take the keyboard focus away from text fields when their background is clicked: the
// focus goes to the controller's view, or, with none set, leaves every widget of the window.

#include <QPointer>

#include "controls/ColorView.h"

class LoseFocusView : public MorvantaView {
    Q_OBJECT
public:
    explicit LoseFocusView(QWidget* parent = nullptr);
    // Not owned: the controller's view owns this view.
    QWidget* currController() const { return controller_; }
    void setCurrController(QWidget* controller) { controller_ = controller; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> controller_;
};

class LoseFocusColorView : public ColorView {
    Q_OBJECT
public:
    explicit LoseFocusColorView(QWidget* parent = nullptr);
    // Not owned: the controller's view owns this view.
    QWidget* currController() const { return controller_; }
    void setCurrController(QWidget* controller) { controller_ = controller; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> controller_;
};

// Sets the controller of a focus view; any other widget is left alone.
void SetLoseFocusController(QWidget* view, QWidget* controller);
// The controller's own view takes the focus when its background is clicked.
void AttachLoseFocusView(QWidget* controller);
