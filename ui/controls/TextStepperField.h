#pragma once
// A rounded control background holding a text field and a stepper placed beside it: the Up and Down
// keys in the text field step the number in it by the stepper's increment within the stepper's
// range, show it with "%g" and then confirm the text field as if the user had pressed Return (its
// returnPressed and editingFinished signals). The stepper's own value is neither read nor changed.

#include <QPointer>

#include "controls/GeneralControlBackground.h"

class ArrowStepper;
class QLineEdit;

class TextStepperField : public GeneralControlBackground {
    Q_OBJECT
public:
    explicit TextStepperField(QWidget* parent = nullptr);

    // Once the children are in place: the last text field among them becomes inputField and the
    // last stepper becomes stepper; the field then handles the text field's Up and Down keys.
    void awakeFromNib();

    QLineEdit* inputField() const { return inputField_; }
    void setInputField(QLineEdit* field);
    ArrowStepper* stepper() const { return stepper_; }
    void setStepper(ArrowStepper* stepper) { stepper_ = stepper; }

    // Steps the text by +/- the stepper's increment; false when nothing changed (no field or
    // stepper, or the number already at the bound).
    bool stepText(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> inputField_;  // a child, not owned here
    QPointer<ArrowStepper> stepper_;  // a child, not owned here
};
