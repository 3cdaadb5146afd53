#pragma once
// The entrance and exit of an overlay clip: for each end a fade switch, a slide direction chosen
// from five image buttons (none or one of the four corners) and a duration (slider and stepper
// field, with a reset to the default: 1 s, or half a clip not longer than 2 s). Each change is one
// undo step and redraws the preview; the module redraws it too when its own clip's compositing
// reports a change ("PlayoutRefreshNotification" with the clip as sender).

#include <QPixmap>
#include <QString>

#include "controls/LStepperField.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class LiOSLikeSwitch;
class MouseOverButton;
class QAbstractButton;
class QLabel;
class VideoPropertyMgrWrapper;

// The direction images: "VEOverlayFade" + "In"/"Out" + "None"/"LeftTop"/"LeftBottom"/"RightTop"/
// "RightBottom" + "Nor"/"On"/"Down". Made once per name and kept; a null pixmap for another name.
QPixmap OverlayDirectionImage(const QString& name);
// The direction code a direction button stands for (its "tag" property).
int DirectionTag(const QAbstractButton* button);

class OverlayInOutOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    static constexpr const char* kPlayoutRefreshNotification = "PlayoutRefreshNotification";
    static constexpr int kDirectionNone = 255;

    explicit OverlayInOutOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;

    void setupFadeInOutAnimationButtons();
    void updateButton(MouseOverButton* button, bool fadeIn, bool selected);
    // State 0 normal, 1 mouse over, 2 selected; empty for a direction outside 255 and 0..3.
    static QString dirImageName(int direction, bool fadeIn, int state);
    void displayResetButtons();

    void selectFadeInOutAnimationDirection(MouseOverButton* sender);
    void onFadeSwitchButtonClicked(int animation);
    void onDurationSliderChanged(int animation);
    void onResetButtonClicked(int animation);
    void playOutRefreshCallback(QObject* sender);

    // Animation 0 the entrance, 1 the exit.
    LiOSLikeSwitch* fadeButton(int animation) const { return ends_[animation].fade; }
    // Index 0 none, 1 top left, 2 bottom left, 3 top right, 4 bottom right.
    MouseOverButton* directionButton(int animation, int index) const { return ends_[animation].directions[index]; }
    const StepperOptionRow& durationRow(int animation) const { return ends_[animation].duration; }
    // The default duration of the clip (s).
    double defaultDuration() const;

private:
    struct End {
        LiOSLikeSwitch* fade = nullptr;
        QLabel* directionLabel = nullptr;
        MouseOverButton* directions[5] = {};
        StepperOptionRow duration;
    };
    End ends_[2];
};
