#pragma once
// The placement of a subtitle document's active dialogue: SBTransformOpt (rotation, scale and
// position sliders) and SBPositionOpt (the anchor buttons, each tagged with its alignment code).
// They change the dialogue directly, without an undo step, then redraw the clip's subtitles and the
// preview's current frame. No panel lists them; whoever shows them hands them a subtitle document's
// wrapper. Without an active dialogue they do nothing.

#include <QLabel>

#include <memory>
#include <vector>

#include "inspector/StackDiscloseViewController.h"

class QPushButton;
class StepSlider;

// One dialogue of a subtitle document as these modules change it.
class InspectorDialogue {
public:
    virtual ~InspectorDialogue() = default;
    virtual double rotation() const = 0;
    virtual void setRotation(double degrees) = 0;
    // A ratio; shown as a percentage.
    virtual double scale() const = 0;
    virtual void setScale(double scale) = 0;
    // Fractions of the canvas.
    virtual double posX() const = 0;
    virtual void setPosX(double x) = 0;
    virtual double posY() const = 0;
    virtual void setPosY(double y) = 0;
    virtual void setAlignment(int alignment) = 0;
};

// What a subtitle document's wrapper answers these modules.
class InspectorSubtitleDocument {
public:
    virtual ~InspectorSubtitleDocument() = default;
    virtual int activeDialog() const = 0;
    // A new handle of the dialogue at `index`; null when there is none.
    virtual std::shared_ptr<InspectorDialogue> getDialogProperty(int index) = 0;
};

// The shared part: the document, the active dialogue and the redraw.
class SubtitleDialogueOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    using StackDiscloseViewController::StackDiscloseViewController;
    InspectorSubtitleDocument* document() const;
    // A new handle of the active dialogue on every call, or null.
    std::shared_ptr<InspectorDialogue> dialogue() const;
    // Redraws the clip's subtitles and the paused preview's current frame.
    void refresh();
};

class SBTransformOpt : public SubtitleDialogueOpt {
    Q_OBJECT
public:
    explicit SBTransformOpt(QWidget* parent = nullptr);
    void reloadParams() override;
    void onRotateSliderAction();
    void onScaleSliderAction();
    void onPosXSliderAction();
    void onPosYSliderAction();

    StepSlider* rotateSlider() const { return rotateSlider_; }
    StepSlider* scaleSlider() const { return scaleSlider_; }
    StepSlider* posXSlider() const { return posXSlider_; }
    StepSlider* posYSlider() const { return posYSlider_; }
    QLabel* rotateField() const { return rotateField_; }
    QLabel* scaleField() const { return scaleField_; }
    QLabel* posXField() const { return posXField_; }
    QLabel* posYField() const { return posYField_; }

private:
    StepSlider* rotateSlider_ = nullptr;
    StepSlider* scaleSlider_ = nullptr;
    StepSlider* posXSlider_ = nullptr;
    StepSlider* posYSlider_ = nullptr;
    QLabel* rotateField_ = nullptr;
    QLabel* scaleField_ = nullptr;
    QLabel* posXField_ = nullptr;
    QLabel* posYField_ = nullptr;
};

class SBPositionOpt : public SubtitleDialogueOpt {
    Q_OBJECT
public:
    explicit SBPositionOpt(QWidget* parent = nullptr);
    // The action of the position buttons: the sender's alignment code.
    void onPositionAction(int alignment);
    const std::vector<QPushButton*>& positionButtons() const { return buttons_; }

private:
    std::vector<QPushButton*> buttons_;
};
