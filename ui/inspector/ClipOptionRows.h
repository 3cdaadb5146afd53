#pragma once
// The rows of the clip option modules (speed, pitch, overlay in/out, denoise, other options): a
// caption, a step slider, the kit's stepper field and a per-row reset button on one grid line, and
// a labelled switch. The stepper field tells its delegate (the module) only about the user's values.

#include <QString>

class LiOSLikeSwitch;
class LStepperField;
class LStepperFieldDelegate;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class StepSlider;

struct StepperOptionRow {
    QLabel* label = nullptr;
    StepSlider* slider = nullptr;
    LStepperField* field = nullptr;
    QPushButton* reset = nullptr;

    // Slider and field take the same bounds; the field steps by `step` and shows `format`.
    void setRange(double minimum, double maximum) const;
    // Shows `value` in slider and field (silently).
    void show(double value) const;
    // Enables or disables slider, field and reset; the caption takes its colour.
    void setEditable(bool editable) const;
};

// Adds a row at `line` of `grid` inside `body`; the caption text is localised and the objects are
// named after `name` ("<name>Label", "<name>Slider", "<name>StepperField", "<name>ResetButton").
StepperOptionRow AddStepperOptionRow(QWidget* body, QGridLayout* grid, int line, const QString& caption,
                                     const QString& name, LStepperFieldDelegate* delegate, double step,
                                     const QString& format);

// A switch with its caption to its left, at `line` of `grid` spanning the row.
LiOSLikeSwitch* AddSwitchRow(QWidget* body, QGridLayout* grid, int line, const QString& caption, const QString& name);
// The caption of a switch added with AddSwitchRow.
QLabel* SwitchCaption(const LiOSLikeSwitch* control);
