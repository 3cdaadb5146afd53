#pragma once
// Video denoising of a clip: a switch and three parameter rows (deviation, coefficient, edge), each
// a slider, a stepper field and a reset button, with the limits and defaults the clip's filter
// gives. The rows are locked (dark captions) while denoising is off; the module counts as changed
// only while it is on. A slider drag, a typed value, a reset and the switch are one undo step each.
// And the other options of a clip: automatic level correction (a switch and a level row) and, for
// videos, deinterlacing (which reloads the timeline).

#include "controls/LStepperField.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class LiOSLikeSwitch;
class VideoPropertyMgrWrapper;

class DenoiseOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    explicit DenoiseOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoPropertyWrapper() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void updateRelatedControlsEnableState();

    void enableDenoise();
    void updateValueWithSlider(QObject* sender);
    void resetDenoiseParam(QObject* sender);

    LiOSLikeSwitch* denoiseEnabledButton() const { return switch_; }
    // Rows 0 deviation, 1 coefficient, 2 edge.
    const StepperOptionRow& row(int parameter) const { return rows_[parameter]; }

private:
    int rowOf(QObject* part) const;

    LiOSLikeSwitch* switch_ = nullptr;
    StepperOptionRow rows_[3];
};

class VideoOtherOptionsOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    explicit VideoOtherOptionsOpt(QWidget* parent = nullptr) : VideoOtherOptionsOpt(true, parent) {}

    std::shared_ptr<VideoPropertyMgrWrapper> videoPropertyWrapper() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void updateRelatedControlsEnableState();

    void enableDenoiseAutoLevel();
    void updateAutoLevelWithSlider(QObject* sender);
    void resetAutoLevelAction(QObject* sender);
    void enableDeinterlacing();

    LiOSLikeSwitch* autoLevelCheckButton() const { return autoLevelSwitch_; }
    const StepperOptionRow& autoLevelRow() const { return level_; }
    // Null in the picture form.
    LiOSLikeSwitch* deinterlaceBtn() const { return deinterlace_; }

protected:
    VideoOtherOptionsOpt(bool withDeinterlace, QWidget* parent);

private:
    LiOSLikeSwitch* autoLevelSwitch_ = nullptr;
    StepperOptionRow level_;
    LiOSLikeSwitch* deinterlace_ = nullptr;
};

// The same without deinterlacing (pictures).
class PictureOtherOptionsOpt : public VideoOtherOptionsOpt {
    Q_OBJECT
public:
    explicit PictureOtherOptionsOpt(QWidget* parent = nullptr) : VideoOtherOptionsOpt(false, parent) {}
};
