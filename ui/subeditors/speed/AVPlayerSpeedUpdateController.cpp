/*
 * Keeps one chosen speed, speedValue_, and shows it on the slider, the number field, the row of
 * fixed speeds and the duration field together. A control's event arrives in performOperation() or
 * in one of the field delegate methods, is turned into a speed held to the limits of range_, and
 * goes back to the speed controls through configureSpeedWidget(). The duration field is linked
 * both ways: a new speed rewrites it, and a typed duration yields a speed. Only the Done path sets
 * exitFromDone_; any other way out puts speedValue_ back to 0 before the dialog finishes closing.
 */
#include "subeditors/speed/AVPlayerSpeedUpdateController.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "controls/ModalRunner.h"
#include "util/Localize.h"

namespace {

constexpr int kAVPlayerSpeedUpdateControllerWidth = 460;
constexpr int kAVPlayerSpeedUpdateControllerHeight = 176;
const char* const kSegmentTitles[8] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};

}  // namespace

// The order matters: configureInterface() uses the widgets that buildInterface() creates, and the
// speed row can be laid out only once the title has its final text.
AVPlayerSpeedUpdateController::AVPlayerSpeedUpdateController(double speed, double duration, std::int64_t minDuration,
                                                             double framerate, QWidget* parent)
    : QDialog(parent), range_(speed, duration, minDuration), framerate_(framerate) {
    setObjectName(QStringLiteral("AVPlayerSpeedUpdateController"));
    setWindowTitle(LocalizedString(QStringLiteral("Speed")));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kAVPlayerSpeedUpdateControllerWidth, kAVPlayerSpeedUpdateControllerHeight);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x26, 0x26, 0x2a));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x40));
    dark.setColor(QPalette::Highlight, QColor(0x2e, 0xc2, 0x8a));
    setPalette(dark);
    setAutoFillBackground(true);
    buildInterface();
    configureInterface();
    // The texts straight in the dialog's view (not inside the controls).
    LocalizeControlsInView(this, false);
    // Runs after localization because a translated title may be wider or narrower than the English
    // one, and the slider starts where the title ends.
    layoutSpeedRow();
}

void AVPlayerSpeedUpdateController::buildInterface() {
    speedTitleLabel_ = new QLabel(QStringLiteral("Speed:"), this);
    speedTitleLabel_->setObjectName(QStringLiteral("speedTitleLabel"));
    speedTitleLabel_->move(20, 24);

    speedSlider_ = new QSlider(Qt::Horizontal, this);
    speedSlider_->setObjectName(QStringLiteral("speedSlider"));
    // A provisional place: this width would run under the number field, which starts at x 300.
    // layoutSpeedRow() sets the final x and width and keeps only y and height.
    speedSlider_->setGeometry(80, 22, 250, 22);

    speedStepperField_ = new LStepperField(QRect(kAVPlayerSpeedUpdateControllerWidth - 20 - 80 - 60, 22, 80, 22), this);
    speedStepperField_->setObjectName(QStringLiteral("speedStepperField"));
    speedStepperField_->setStepperFieldFormat(QStringLiteral("%.5g"));
    speedStepperField_->setFieldTextColor(Qt::white);
    speedStepperField_->setBorderColor(QColor(0x55, 0x55, 0x5c));

    speedReset_ = new QPushButton(QStringLiteral("Reset"), this);
    speedReset_->setObjectName(QStringLiteral("speedReset"));
    speedReset_->setGeometry(kAVPlayerSpeedUpdateControllerWidth - 20 - 52, 21, 52, 24);

    speedSegment_ = new QButtonGroup(this);
    speedSegment_->setExclusive(true);
    // Integer division gives 420 / 8 = 52, so the eight buttons take 416 of the 420 pixels and end
    // 4 pixels before the right margin.
    const int segmentWidth = (kAVPlayerSpeedUpdateControllerWidth - 40) / 8;
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(kSegmentTitles[i]), this);
        button->setObjectName(QStringLiteral("speedSegment%1").arg(i));
        button->setCheckable(true);
        button->setGeometry(20 + i * segmentWidth, 62, segmentWidth, 26);
        // The id equals the index in kSegmentTitles and in ConstantSpeedRange::kSegmentSpeeds, so
        // checkedId() can be looked up as a speed directly. The two tables must keep the same
        // order.
        speedSegment_->addButton(button, i);
        segmentButtons_[static_cast<size_t>(i)] = button;
    }

    durationLabel_ = new QLabel(QStringLiteral("Duration:"), this);
    durationLabel_->setObjectName(QStringLiteral("durationLabel"));
    durationLabel_->move(20, 106);
    durationStepperField_ = new LStepperTimeField(QRect(110, 102, 132, 22), this);
    durationStepperField_->setObjectName(QStringLiteral("durationStepperField"));

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancel"));
    cancelButton_->setGeometry(kAVPlayerSpeedUpdateControllerWidth - 20 - 180, kAVPlayerSpeedUpdateControllerHeight - 40, 86, 26);
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setObjectName(QStringLiteral("done"));
    doneButton_->setGeometry(kAVPlayerSpeedUpdateControllerWidth - 20 - 86, kAVPlayerSpeedUpdateControllerHeight - 40, 86, 26);
    doneButton_->setDefault(true);

    // valueChanged also fires when code moves the slider, so code that does so has to block its
    // signals. idClicked comes only from a real click, which is why selectSegment() needs no such
    // blocking.
    connect(speedSlider_, &QSlider::valueChanged, this, [this] { performOperation(speedSlider_); });
    connect(speedSegment_, &QButtonGroup::idClicked, this, [this] { performOperation(speedSegment_); });
    connect(speedReset_, &QPushButton::clicked, this, [this] { performOperation(speedReset_); });
    connect(doneButton_, &QPushButton::clicked, this, &AVPlayerSpeedUpdateController::onDoneClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &AVPlayerSpeedUpdateController::onCancelClicked);
}

void AVPlayerSpeedUpdateController::configureInterface() {
    {
        // Setting the range moves the slider: that is no choice of the user.
        const QSignalBlocker quiet(speedSlider_);
        // Positions run from 1 to 32 * 32 = 1024. Position 1 is 1/32x, the lowest speed, and
        // leaving out 0 means the slider can never stand for "no change".
        speedSlider_->setRange(1, static_cast<int>(ConstantSpeedRange::kMaxSpeed) * kSliderStepsPerUnit);
    }
    speedStepperField_->setMaxValue(ConstantSpeedRange::kMaxSpeed);
    speedStepperField_->setMinValue(ConstantSpeedRange::kMinSpeed);
    speedStepperField_->setStepValue(ConstantSpeedRange::kMinSpeed);
    speedStepperField_->setDelegate(this);
    durationStepperField_->updateFieldForegroundColor(Qt::white);
    durationStepperField_->setFps(framerate_);
    // Shows the length at the opening speed: a 10000 ms clip at 2x opens with 5000 ms.
    // inputSpeed() is at least 1/32, so the division is defined.
    durationStepperField_->setTimeValue(
        range_.validateTimeValue(static_cast<double>(range_.videoDuration()) / range_.inputSpeed()));
    durationStepperField_->setDelegate(this);
    // Only displays the opening speed. speedValue_ stays 0, so pressing Done without touching a
    // control still reports no change.
    configureSpeedWidget(range_.inputSpeed());
}

// Fits the slider between title and number field with 8 pixels on either side. If the title ends
// at 70 and the field starts at 300, the slider starts at 78 and is 300 - 70 - 16 = 214 wide,
// ending at 292. A very long title gives width 0 rather than a negative one.
void AVPlayerSpeedUpdateController::layoutSpeedRow() {
    speedTitleLabel_->adjustSize();
    const int right = speedTitleLabel_->geometry().right() + 1;
    const QRect slider = speedSlider_->geometry();
    const int x = speedStepperField_->x();
    speedSlider_->setGeometry(right + 8, slider.y(), std::max(0, x - right - 16), slider.height());
}

int AVPlayerSpeedUpdateController::SliderPositionOf(double speed) {
    // Converting NaN to int is undefined and std::clamp would let it through, so it is caught
    // before the arithmetic.
    if (!std::isfinite(speed)) {
        return 1;
    }
    // Rounds to the nearest 1/32: 0.1 * 32 = 3.2 becomes position 3, which reads back as 0.09375.
    // The slider is therefore coarser than the number field.
    const double steps = std::round(speed * kSliderStepsPerUnit);
    return static_cast<int>(std::clamp(steps, 1.0, ConstantSpeedRange::kMaxSpeed * kSliderStepsPerUnit));
}

double AVPlayerSpeedUpdateController::sliderSpeed() const {
    return static_cast<double>(speedSlider_->value()) / kSliderStepsPerUnit;
}

QPushButton* AVPlayerSpeedUpdateController::segmentButton(int index) const {
    return index >= 0 && index < 8 ? segmentButtons_[static_cast<size_t>(index)] : nullptr;
}

int AVPlayerSpeedUpdateController::selectedSegment() const {
    return speedSegment_->checkedId();
}

double AVPlayerSpeedUpdateController::speedSegmentControlDoubleValue() const {
    // With no button checked the id is -1, SegmentSpeed() answers 0 and clampSpeed() keeps that 0.
    return ConstantSpeedRange::SegmentSpeed(selectedSegment());
}

void AVPlayerSpeedUpdateController::selectSegment(int index) {
    if (QAbstractButton* button = segmentButton(index)) {
        button->setChecked(true);
        return;
    }
    // No segment: clear the exclusive group's check.
    speedSegment_->setExclusive(false);
    for (QPushButton* b : segmentButtons_) {
        b->setChecked(false);
    }
    speedSegment_->setExclusive(true);
}

void AVPlayerSpeedUpdateController::configureSpeedWidget(double speed) {
    speedStepperField_->setDoubleValue(speed);
    {
        // Without the blocker the slider's rounded position would come back through
        // performOperation() and replace the exact speed: a typed 0.1 would turn into 0.09375.
        const QSignalBlocker quiet(speedSlider_);
        speedSlider_->setValue(SliderPositionOf(speed));
    }
    selectSegment(ConstantSpeedRange::IndexOfSpeed(speed));
}

void AVPlayerSpeedUpdateController::showDurationAtSpeed() {
    const double duration = range_.durationAtSpeed(speedValue_);
    if (duration >= 0) {
        durationStepperField_->setTimeValue(duration);
    }
}

// Stores the new speed first, since both the duration and the controls are then refreshed from
// speedValue_. A sender that matches no branch keeps the previous speed.
void AVPlayerSpeedUpdateController::performOperation(QObject* sender) {
    if (sender == speedSlider_) {
        speedValue_ = range_.clampSpeed(sliderSpeed());
    } else if (sender == speedSegment_) {
        speedValue_ = range_.clampSpeed(speedSegmentControlDoubleValue());
    } else if (sender == speedReset_) {
        // Reset returns to the speed the dialog opened with, not to 1x. It also makes speedValue_
        // nonzero, so Done then reports that speed as a choice.
        speedValue_ = range_.clampSpeed(range_.inputSpeed());
    }
    // A duration field that started the change keeps its own text.
    if (sender != durationStepperField_) {
        showDurationAtSpeed();
    }
    if (speedValue_ > 0) {
        configureSpeedWidget(speedValue_);
    }
}

// The clamped speed is written back into the field the user typed in. With a 1000 ms clip and a
// minimum of 100 ms, typing 20 gives 10 and the duration field shows 100 ms.
void AVPlayerSpeedUpdateController::stepperFieldValueDidChanged(LStepperField* field) {
    if (field == speedStepperField_) {
        speedValue_ = range_.clampSpeed(field->doubleValue());
    }
    if (speedValue_ > 0) {
        configureSpeedWidget(speedValue_);
    }
    showDurationAtSpeed();
}

void AVPlayerSpeedUpdateController::takeTypedDuration(bool writeBack) {
    // The speed comes from the bounded time even when the field is left as typed. For a 10000 ms
    // clip with a 500 ms minimum, typing 200 is accepted as 500 and gives 20x.
    const std::int64_t accepted = range_.acceptedDuration(durationStepperField_->timeValue());
    if (writeBack) {
        durationStepperField_->setTimeValue(static_cast<double>(accepted));
    }
    // A result of 0, as for a clip of no length, keeps the earlier speed instead of clearing the
    // choice.
    if (const double speed = range_.speedForDuration(accepted); speed > 0) {
        speedValue_ = speed;
    }
}

void AVPlayerSpeedUpdateController::stepperTimerFieldValueDidChange(LStepperTimeField* field) {
    if (field == durationStepperField_) {
        // A digit on its way to a longer number is left as typed.
        takeTypedDuration(!field->isEntering());
    }
    if (speedValue_ > 0) {
        // Refreshes the speed controls only. The duration field is not touched here, so the digits
        // being typed survive.
        configureSpeedWidget(speedValue_);
    }
}

void AVPlayerSpeedUpdateController::stepperTimerFieldEntryDidEnd(LStepperTimeField* field) {
    if (field != durationStepperField_) {
        return;
    }
    // The entry is finished, so the field is now made to show the time that was really used.
    takeTypedDuration(true);
    if (speedValue_ > 0) {
        configureSpeedWidget(speedValue_);
    }
}

void AVPlayerSpeedUpdateController::stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int) {
    if (field != nullptr) {
        field->setFocus(Qt::MouseFocusReason);
    }
}

void AVPlayerSpeedUpdateController::onResetClicked() {
    if (speedValue_ > 0) {
        configureSpeedWidget(speedValue_);
    }
}

double AVPlayerSpeedUpdateController::updateTimePickerValue(int seconds) const {
    if (seconds <= 0) {
        return 0.0;
    }
    // The clip length is in milliseconds, hence the factor 1000: 10000 ms in 4 seconds needs 2.5x.
    // The result is not passed through clampSpeed().
    return static_cast<double>(range_.videoDuration()) / (static_cast<double>(seconds) * 1000.0);
}

bool AVPlayerSpeedUpdateController::validateMenuItem(const QAction* item) const {
    return item == nullptr || item->objectName() != QStringLiteral("MyTerminate");
}

void AVPlayerSpeedUpdateController::onDoneClicked() {
    // A duration still being typed counts as entered.
    durationStepperField_->endEntry();
    // Must be set before accept(), which ends in done(); there an unset flag would wipe the chosen
    // speed.
    exitFromDone_ = true;
    accept();
}

void AVPlayerSpeedUpdateController::onCancelClicked() {
    reject();
}

// Accepting, rejecting and the Escape key all pass through here. The speed is cleared before
// QDialog::done() so that whoever is told of the closing already reads 0.
void AVPlayerSpeedUpdateController::done(int result) {
    if (!exitFromDone_) {
        speedValue_ = 0.0;
    }
    QDialog::done(result);
}

void AVPlayerSpeedUpdateController::closeEvent(QCloseEvent* event) {
    if (!exitFromDone_) {
        speedValue_ = 0.0;
    }
    QDialog::closeEvent(event);
}

void AVPlayerSpeedUpdateController::positionOver(QWidget* sender) {
    QWidget* window = sender != nullptr ? sender->window() : nullptr;
    if (window == nullptr) {
        return;
    }
    const QRect outer = window->frameGeometry();
    // Centres by the outer frame: over a window at x 100 that is 1000 wide, the 460 wide dialog
    // goes to 100 + 540 / 2 = 370.
    move(outer.x() + (outer.width() - width()) / 2, outer.y() + (outer.height() - height()) / 2);
}

void AVPlayerSpeedUpdateController::showWindow(QWidget* sender) {
    // Has to come first, because runModal() returns only after the dialog has closed.
    positionOver(sender);
    CurrentModalRunner().runModal(*this);
}
