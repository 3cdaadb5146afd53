#pragma once
// The text editor's layout group: the 3 x 3 grid of alignment buttons (numbered like a numeric
// keypad, 1 bottom left ... 9 top right, each button's tag its number), rotation, scale and the
// horizontal and vertical position (each a value control: slider, field, stepper), and letter
// spacing (a field and a stepper, 0 ... 100).
//
// The group lays its controls out at fixed frames, as a designed form would; fitTitles() is its part
// of the layout pass after localisation (titles sized to their texts, the transform titles all as
// wide as the widest, the sliders filling the room between title and field box with 8 pt each side,
// the alignment buttons after their title and the letter-spacing box after its title).

#include <QWidget>
#include <array>
#include <memory>

#include "subeditors/text/TextValueControl.h"

class ArrowStepper;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class TextEditHost;

class TextLayoutControls : public QWidget {
    Q_OBJECT
public:
    explicit TextLayoutControls(TextEditHost& host, QWidget* parent = nullptr);
    ~TextLayoutControls() override;

    // Loads every control from the line in hand; nothing without a line.
    void reload();
    // The layout pass after localisation for this group (see above).
    void fitTitles();

    // Actions.
    // An alignment button: it is switched on and the others off; a new alignment is one step.
    void onPositionAction(QAbstractButton* sender);
    // The letter-spacing field: the typed value limited to 0 ... 100, stored when it differs.
    void onTextSpaceAction();
    // The letter-spacing stepper.
    void onTextSpaceStepperAction();

    // The alignment button of keypad number `number` (1 ... 9); null outside.
    QPushButton* alignButton(int number) const;
    QLabel* transPositionTitleLabel() const { return transPositionTitle_; }
    TextValueControl& rotate() const { return *rotate_; }
    TextValueControl& scale() const { return *scale_; }
    TextValueControl& posX() const { return *posX_; }
    TextValueControl& posY() const { return *posY_; }
    QLabel* textSpaceTitleLabel() const { return textSpaceTitle_; }
    QLineEdit* textSpaceField() const { return textSpaceField_; }
    ArrowStepper* textSpaceStepper() const { return textSpaceStepper_; }
    QWidget* textSpaceFieldBox() const { return textSpaceBox_; }

    QSize sizeHint() const override;

private:
    void placeControls();

    TextEditHost& host_;
    QLabel* transPositionTitle_ = nullptr;
    // Index = keypad number - 1.
    std::array<QPushButton*, 9> align_{};
    std::unique_ptr<TextValueControl> rotate_;
    std::unique_ptr<TextValueControl> scale_;
    std::unique_ptr<TextValueControl> posX_;
    std::unique_ptr<TextValueControl> posY_;
    QLabel* textSpaceTitle_ = nullptr;
    QWidget* textSpaceBox_ = nullptr;
    QLineEdit* textSpaceField_ = nullptr;
    ArrowStepper* textSpaceStepper_ = nullptr;
};
