/*
 * Lets the arrow keys change the number typed in a line edit. The field is watched through an
 * event filter, which hands plain Up and Down presses to stepText; that takes increment and limits
 * from the stepper, rewrites the text and emits the field's confirmation signals. Both widgets are
 * held by QPointer, so a destroyed one reads as null and stepping does nothing.
 */
#include "controls/TextStepperField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "controls/ArrowStepper.h"
#include "controls/LStepperField.h"

TextStepperField::TextStepperField(QWidget* parent) : GeneralControlBackground(parent) {}

void TextStepperField::awakeFromNib() {
    QLineEdit* field = nullptr;
    ArrowStepper* stepper = nullptr;
    for (QObject* child : children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            field = edit;
        } else if (auto* arrows = qobject_cast<ArrowStepper*>(child)) {
            stepper = arrows;
        }
    }
    // Assigned even when no stepper was found, which clears an earlier one; the input field is
    // replaced only when a new one is found.
    stepper_ = stepper;
    if (field != nullptr) {
        setInputField(field);
    }
}

void TextStepperField::setInputField(QLineEdit* field) {
    if (inputField_ != nullptr) {
        // Without this the former field's events would keep arriving here.
        inputField_->removeEventFilter(this);
    }
    inputField_ = field;
    if (field != nullptr) {
        field->installEventFilter(this);
    }
}

bool TextStepperField::stepText(int direction) {
    if (inputField_ == nullptr || stepper_ == nullptr) {
        return false;
    }
    // Text that does not start with a number counts as 0.
    const double typed = LeadingNumber(inputField_->text()).value_or(0.0);
    const double delta = direction > 0 ? stepper_->increment() : -stepper_->increment();
    // With a range of 0 to 100 and increment 5, Up turns 98 into 100 and also brings 250 back to
    // 100.
    const double next = std::max(stepper_->minValue(), std::min(stepper_->maxValue(), typed + delta));
    // Written as a negated comparison so that a NaN difference also counts as no change.
    if (!(std::fabs(next - typed) >= 0.00002)) {
        return false;
    }
    inputField_->setText(QString::asprintf("%g", next));
    // Confirmed as a Return in the field confirms it.
    QLineEdit* field = inputField_;
    Q_EMIT field->returnPressed();
    // A slot on returnPressed may delete the field; the QPointer is then null and the second
    // signal is skipped.
    if (inputField_ != nullptr) {
        Q_EMIT field->editingFinished();
    }
    return true;
}

bool TextStepperField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inputField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored because keypad arrows carry it, as do all arrow keys on
        // macOS.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            stepText(key->key() == Qt::Key_Up ? 1 : -1);
            // Consumed even when the number is already at its limit, so the field itself does not
            // get these keys.
            return true;
        }
    }
    return GeneralControlBackground::eventFilter(watched, event);
}
