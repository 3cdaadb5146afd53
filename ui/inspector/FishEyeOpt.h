#pragma once
// Lens correction of a clip shot with a known wide-angle camera: a check box turns it on, two
// pop-ups choose the camera and its field-of-view mode (which loads that mode's horizontal, vertical
// and diagonal angles), three fields adjust the angles and a row sets the adjustment value. Only the
// switch counts as a change of the module. Each edit is one undo step (a slider drag included); an
// edit that stores nothing leaves no step. Without a camera table the pop-ups stay empty and
// disabled and the correction works with its built-in angles.

#include "controls/LStepperField.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class QCheckBox;
class QComboBox;
class VideoPropertyMgrWrapper;

class FishEyeOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    explicit FishEyeOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;

    void configureValues();
    void reloadSegmentControl();
    void reloadFieldValues();
    void updateCorrectionState();

    void enableCorrection();
    void cameraChanged();
    void cameraViewChanged();
    void adjustValueChanged(QObject* sender);
    void resetHVD();
    void resetTransform();

    QCheckBox* correctionEnableButton() const { return enable_; }
    QLabel* cameraLabel() const { return cameraLabel_; }
    QComboBox* cameraPopup() const { return cameraPopup_; }
    QLabel* cameraViewLabel() const { return cameraViewLabel_; }
    QComboBox* cameraViewPopup() const { return cameraViewPopup_; }
    // 0 horizontal, 1 vertical, 2 diagonal.
    QLabel* fovsLabel(int i) const { return fovLabels_[i]; }
    LStepperField* fovsStepperField(int i) const { return fovFields_[i]; }
    QPushButton* resetHVDButton() const { return resetHVD_; }
    const StepperOptionRow& transformRow() const { return transform_; }

private:
    // Runs `change` as one step, confirmed only when the filter's state changed.
    void oneStep(const std::function<void()>& change);

    QCheckBox* enable_ = nullptr;
    QLabel* cameraLabel_ = nullptr;
    QComboBox* cameraPopup_ = nullptr;
    QLabel* cameraViewLabel_ = nullptr;
    QComboBox* cameraViewPopup_ = nullptr;
    QLabel* fovLabels_[3] = {};
    LStepperField* fovFields_[3] = {};
    QPushButton* resetHVD_ = nullptr;
    StepperOptionRow transform_;
    bool loading_ = false;
};

void RegisterFishEyeOption();
