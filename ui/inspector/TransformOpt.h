#pragma once
// The placement of a video, overlay or picture clip on the canvas: rotation, scale, centre,
// horizontal and vertical flip, fit to width and fit to height. Every value is read from and
// written to the clip's video property wrapper; slider drags, typed values, flips, resets and fits
// are one undo step each. The module follows the transform the user drags in the preview: the
// drag's start opens one edit, its end records it (confirmed) or rolls it back.

#include "inspector/OptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class ColoredBorderMouseOverButton;
class QPushButton;
class VideoPropertyMgrWrapper;

class TransformOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    // The flip buttons' border colours (flipped, not flipped).
    static constexpr const char* kFlippedBorderHex = "0x3364B9";
    static constexpr const char* kPlainBorderHex = "0x959595";

    explicit TransformOpt(QWidget* parent = nullptr);
    ~TransformOpt() override;

    VideoPropertyMgrWrapper* videoProperty() const;
    // A new wrapper records a preview drag still open as it stands.
    void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(OptionNumberField* field);
    void displayResetButtons();
    // Reloads rotation, scale and centre (not the flips) while the preview drag runs.
    void videoTransformOperationChangedCallback();

    // The actions.
    void updateRotateAngleWithSlider();
    void updateScaleWithSlider();
    void resetRotateAngle();
    void resetScale();
    void resetCenter();
    void verticalFlip();
    void horizontalFlip();
    void resetFlip();
    void adaptWidthAction();
    void adaptHeightAction();

    // The preview's transform drag.
    void transformChange_Start(QObject* sender);
    void transformChanging(QObject* sender);
    void transformChange_End(QObject* sender, const QVariantMap& userInfo);

    const OptionRow& rotateRow() const { return rotate_; }
    const OptionRow& scaleRow() const { return scale_; }
    OptionNumberField* centerXStepperField() const { return centerX_; }
    OptionNumberField* centerYStepperField() const { return centerY_; }
    QPushButton* centerResetButton() const { return centerReset_; }
    QPushButton* flipResetButton() const { return flipReset_; }
    ColoredBorderMouseOverButton* verticalFlipButton() const { return vFlip_; }
    ColoredBorderMouseOverButton* horizontalFlipButton() const { return hFlip_; }
    QPushButton* adaptWidthButton() const { return adaptWidth_; }
    QPushButton* adaptHeightButton() const { return adaptHeight_; }

private:
    void styleFlipButton(ColoredBorderMouseOverButton* button, bool flipped);
    void loadTransformValues();

    OptionRow rotate_;
    OptionRow scale_;
    QLabel* positionLabel_ = nullptr;
    QLabel* flipLabel_ = nullptr;
    QLabel* adaptLabel_ = nullptr;
    OptionNumberField* centerX_ = nullptr;
    OptionNumberField* centerY_ = nullptr;
    QPushButton* centerReset_ = nullptr;
    ColoredBorderMouseOverButton* vFlip_ = nullptr;
    ColoredBorderMouseOverButton* hFlip_ = nullptr;
    QPushButton* flipReset_ = nullptr;
    QPushButton* adaptWidth_ = nullptr;
    QPushButton* adaptHeight_ = nullptr;
    bool previewDragOpen_ = false;
};
