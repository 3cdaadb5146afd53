#pragma once
// The constant-speed dialog: sets one clip's constant playback speed with a slider, a numeric
// stepper and a row of fixed speeds, or by typing the clip's new duration. It only computes the
// speed; the caller applies it. `speedValue()` is 0 until a control is used and again after any
// close other than Done, so 0 means "no change".
//
// The arithmetic lives in ConstantSpeedRange; this class turns control events into calls and shows
// the result on all controls at once.

#include <QDialog>

#include <array>

#include "controls/LStepperField.h"
#include "controls/LStepperTimeField.h"
#include "subeditors/speed/ConstantSpeedRange.h"

class QAction;
class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;

class AVPlayerSpeedUpdateController : public QDialog, public LStepperFieldDelegate, public LStepperTimeFieldDelegate {
    Q_OBJECT
public:
    // The slider's steps per 1x: its integer positions are speeds in 1/32 steps.
    static constexpr int kSliderStepsPerUnit = 32;

    AVPlayerSpeedUpdateController(double speed, double duration, std::int64_t minDuration, double framerate,
                                  QWidget* parent = nullptr);

    double speedValue() const { return speedValue_; }
    const ConstantSpeedRange& range() const { return range_; }
    double timeFramerate() const { return framerate_; }

    // Centres the dialog on the window of `sender` (when given) and runs it modally through the
    // program's modal runner; returns when it has closed.
    void showWindow(QWidget* sender);
    // Centres the dialog on `sender`'s window.
    void positionOver(QWidget* sender);

    // The controls' actions. `sender` is one of the controls below.
    void performOperation(QObject* sender);
    void onDoneClicked();
    void onCancelClicked();
    void onResetClicked();
    // The speed a duration of `seconds` whole seconds would need (not used by the dialog itself).
    double updateTimePickerValue(int seconds) const;
    // False for the program's quit command ("MyTerminate"), true for every other.
    bool validateMenuItem(const QAction* item) const;
    void MyTerminate() {}

    void stepperFieldValueDidChanged(LStepperField* field) override;
    // While the duration is being typed the speed follows it; the field is held to the duration
    // bounds (and shows the bounded time) when the entry ends.
    void stepperTimerFieldValueDidChange(LStepperTimeField* field) override;
    void stepperTimerFieldEntryDidEnd(LStepperTimeField* field) override;
    void stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int selectionField) override;

    // The selected segment's speed; 0 when none is selected.
    double speedSegmentControlDoubleValue() const;
    // -1 when none is selected.
    int selectedSegment() const;

    QLabel* speedTitleLabel() const { return speedTitleLabel_; }
    QSlider* speedSlider() const { return speedSlider_; }
    LStepperField* speedStepperField() const { return speedStepperField_; }
    QPushButton* speedReset() const { return speedReset_; }
    QPushButton* doneButton() const { return doneButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QButtonGroup* speedSegment() const { return speedSegment_; }
    QPushButton* segmentButton(int index) const;
    LStepperTimeField* durationStepperField() const { return durationStepperField_; }

    // The slider's value as a speed and the slider position of a speed.
    double sliderSpeed() const;
    static int SliderPositionOf(double speed);

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildInterface();
    void configureInterface();
    void configureSpeedWidget(double speed);
    // Shows the duration at the current speed; a speed of 0 leaves the field as it is.
    void showDurationAtSpeed();
    // The speed of the duration field's time held to the bounds; with `writeBack` the field shows
    // the bounded time.
    void takeTypedDuration(bool writeBack);
    void selectSegment(int index);
    void layoutSpeedRow();

    ConstantSpeedRange range_;
    double framerate_ = 25.0;
    double speedValue_ = 0.0;
    bool exitFromDone_ = false;

    // Owned by the dialog (children).
    QLabel* speedTitleLabel_ = nullptr;
    QSlider* speedSlider_ = nullptr;
    LStepperField* speedStepperField_ = nullptr;
    QPushButton* speedReset_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QButtonGroup* speedSegment_ = nullptr;
    std::array<QPushButton*, 8> segmentButtons_{};
    QLabel* durationLabel_ = nullptr;
    LStepperTimeField* durationStepperField_ = nullptr;
};
