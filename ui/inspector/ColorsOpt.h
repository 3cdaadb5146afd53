#pragma once
// Quick colour correction of a clip: contrast, saturation and exposure rows (the same values the
// colour editor shows, -100 to 100) and an "Edit" button that asks for the colour editor of the clip
// ("VideoClipRequestEditColorNotification", the clip as sender). Only these three values count as a
// change of the module. Each edit is one undo step; an edit that stores nothing leaves no step.

#include "controls/LStepperField.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class QPushButton;
class VideoPropertyMgrWrapper;

class ColorsOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    static constexpr const char* kEditColorNotification = "VideoClipRequestEditColorNotification";
    // The colour value types of the rows, in row order.
    static constexpr int kContrast = 4;
    static constexpr int kSaturation = 5;
    static constexpr int kExposure = 2;
    static constexpr int kRowTypes[3] = {kContrast, kSaturation, kExposure};

    explicit ColorsOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void displayResetButtons();

    void updateWithSlider(int row, QObject* sender);
    void resetRow(int row);
    void openColorEditor();

    // Rows 0 contrast, 1 saturation, 2 exposure.
    const StepperOptionRow& row(int index) const { return rows_[index]; }
    QPushButton* editBtn() const { return edit_; }

private:
    StepperOptionRow rows_[3];
    QPushButton* edit_ = nullptr;
};

void RegisterColorsOption();
