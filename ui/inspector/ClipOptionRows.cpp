/*
 * Builds the grid lines shared by the option modules and returns plain pointers to the new
 * widgets. These are children of `body`, which deletes them, so a row struct can be copied freely
 * but must not be used after the body is gone. The caller still has to set the range, the slider's
 * action and the reset button's click; the field reports to the delegate passed in. For a switch,
 * the caption is stored as a property of the control, so that it can be found again from the
 * control alone.
 */
#include "inspector/ClipOptionRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/LStepperField.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/StepSlider.h"
#include "inspector/OptionRows.h"
#include "util/Localize.h"

// Const because the struct's pointers stay the same while the widgets behind them change. A
// default-constructed row holds null pointers, so this and the methods below need a row from
// AddStepperOptionRow().
void StepperOptionRow::setRange(double minimum, double maximum) const {
    slider->setMinValue(minimum);
    slider->setMaxValue(maximum);
    field->setMinValue(minimum);
    field->setMaxValue(maximum);
}

void StepperOptionRow::show(double value) const {
    slider->setDoubleValue(value);
    field->setDoubleValue(value);
}

void StepperOptionRow::setEditable(bool editable) const {
    SetCaptionColour(label, editable);
    slider->setEnabled(editable);
    field->setEnabled(editable);
    reset->setEnabled(editable);
}

StepperOptionRow AddStepperOptionRow(QWidget* body, QGridLayout* grid, int line, const QString& caption,
                                     const QString& name, LStepperFieldDelegate* delegate, double step,
                                     const QString& format) {
    StepperOptionRow row;
    row.label = new QLabel(LocalizedString(caption), body);
    row.label->setObjectName(name + QStringLiteral("Label"));
    SetCaptionColour(row.label, true);
    grid->addWidget(row.label, line, 0);
    row.slider = new StepSlider(body);
    row.slider->setObjectName(name + QStringLiteral("Slider"));
    row.slider->setMinimumWidth(80);
    row.slider->setShowCenterDistance(false);
    grid->addWidget(row.slider, line, 1);
    row.field = new LStepperField(body);
    row.field->setObjectName(name + QStringLiteral("StepperField"));
    row.field->setFixedSize(72, 22);
    row.field->setStepValue(step);
    row.field->setStepperFieldFormat(format);
    row.field->setDelegate(delegate);
    grid->addWidget(row.field, line, 2);
    row.reset = new QPushButton(QStringLiteral("\u21BA"), body);
    row.reset->setObjectName(name + QStringLiteral("ResetButton"));
    row.reset->setFlat(true);
    row.reset->setFixedSize(22, 22);
    // The button shows just a symbol, so assistive tools get a name made of "Reset" and the
    // caption, such as "Reset Contrast".
    row.reset->setAccessibleName(LocalizedString(QStringLiteral("Reset")) + QLatin1Char(' ') + LocalizedString(caption));
    // Starts hidden; the owning module shows it when the value differs from its neutral one.
    row.reset->hide();
    grid->addWidget(row.reset, line, 3);
    return row;
}

// The caption covers the first two columns and the switch sits in the third, where
// AddStepperOptionRow() puts its field, so both kinds of row line up in one grid.
LiOSLikeSwitch* AddSwitchRow(QWidget* body, QGridLayout* grid, int line, const QString& caption, const QString& name) {
    auto* label = new QLabel(LocalizedString(caption), body);
    label->setObjectName(name + QStringLiteral("Caption"));
    SetCaptionColour(label, true);
    auto* control = new LiOSLikeSwitch(body);
    control->setObjectName(name);
    control->setFixedSize(36, 20);
    control->setAccessibleName(label->text());
    // Stored as a QObject pointer, the type SwitchCaption() asks for; a value stored as QLabel*
    // would depend on a conversion when read.
    control->setProperty("fwSwitchCaption", QVariant::fromValue(static_cast<QObject*>(label)));
    grid->addWidget(label, line, 0, 1, 2);
    grid->addWidget(control, line, 2, Qt::AlignLeft);
    return control;
}

// Gives null for a switch without this property: the empty variant yields a null pointer, which
// the cast passes on.
QLabel* SwitchCaption(const LiOSLikeSwitch* control) {
    return qobject_cast<QLabel*>(control->property("fwSwitchCaption").value<QObject*>());
}
