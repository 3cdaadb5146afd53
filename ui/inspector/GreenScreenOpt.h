#pragma once
// The chroma key of an overlay clip: a check box turns the key on, a colour well picks the key colour
// (a swatch beside it shows it, faint while the key is off), and two rows set the tolerance and the
// smoothness as whole numbers 0 to 100. Only the switch counts as a change of the module. Each edit
// is one undo step; an edit that stores nothing leaves no step.

#include <QImage>

#include "controls/LStepperField.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class JCocoaColorWell;
class QCheckBox;
class VideoPropertyMgrWrapper;

class GreenScreenOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    static constexpr double kDefaultTolerance = 26.0;
    static constexpr double kDefaultSmoothness = 23.0;

    explicit GreenScreenOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void displayResetButtons();
    // `colour` filling `size`; null when a side is below 1.
    static QImage createColorImage(const QSizeF& size, const QColor& colour);

    void enableChromaKey();
    void updateChromaKeyColor();
    void updateChromaToleranceWithSlider(QObject* sender);
    void resetChromaTolerance();
    void updateChromaSmoothnessWithSlider(QObject* sender);
    void resetChromaSmoothness();

    QCheckBox* chromaEnableButton() const { return enable_; }
    QLabel* chromaColorLabel() const { return colorLabel_; }
    JCocoaColorWell* chromaColorButton() const { return well_; }
    QLabel* chromaColorIconView() const { return swatch_; }
    // The swatch as last drawn (null when none).
    const QImage& swatchImage() const { return swatchImage_; }
    // Rows 0 tolerance, 1 smoothness.
    const StepperOptionRow& row(int parameter) const { return rows_[parameter]; }

private:
    void sliderMoved(int parameter, QObject* sender);
    void resetParameter(int parameter);
    void drawSwatch(const QColor& colour);

    QCheckBox* enable_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    JCocoaColorWell* well_ = nullptr;
    QLabel* swatch_ = nullptr;
    QImage swatchImage_;
    StepperOptionRow rows_[2];
};

void RegisterGreenScreenOption();
