#pragma once
// Batch transitions from the selected transition: put a transition at every joint of the main
// video track before it, at all joints, or after it, as copies of the selected transition or chosen
// at random (the library's favourites first), in one undo step. Every reload returns the module to
// "before" with random off.
//
// AVTransitionUpdateController is the batch-transition settings window: transition style (random or
// one library group), transition duration and picture duration (0.1 to 10 s by 0.1), and a check
// box that turns the style and the transition duration off. Done hands the settings to the done
// callback and closes. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "inspector/StackDiscloseViewController.h"

class AVTransitionUpdateController;
class EffectPropertyWrapper;
struct BatchTransitionSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class VideoEditorAppWrapper;

class TransitionOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    explicit TransitionOpt(QWidget* parent = nullptr);
    ~TransitionOpt() override;

    EffectPropertyWrapper* effectProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    // The apply button's action.
    void batchTransitionDirection();
    // The batch mode of a segment: 0 → 2 (before), 1 → 1 (all), 2 → 3 (after), others 1.
    static int modeForSegment(int segment);

    QButtonGroup* batchDirectionSegment() const { return segments_; }
    QCheckBox* batchRandomCheckBox() const { return random_; }
    QLabel* batchLabel() const { return label_; }
    QPushButton* applybatchButton() const { return apply_; }

    // The settings button opens the batch-transition window over the clip's application. Its Done,
    // as one undo step over the main video track: every picture clip takes the picture duration;
    // then either every transition is taken away (Remove Transitions), or the track's start, every
    // joint and its end get a transition of the chosen style (a library group, or random ones with
    // the favourites first) asking for the transition duration, the selected transition kept.
    QPushButton* batchSettingsButton() const { return settings_; }
    void openBatchSettings();
    void applyBatchSettings(const BatchTransitionSettings& settings);
    // The window, once opened.
    AVTransitionUpdateController* batchWindow() const { return window_; }

private:
    QButtonGroup* segments_ = nullptr;
    QCheckBox* random_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPointer<AVTransitionUpdateController> window_;
};

// What the batch-transition window hands over at Done.
struct BatchTransitionSettings {
    // -1: random transitions; otherwise the index of the chosen group of the library's list.
    int styleIndex = -1;
    double transitionDuration = 3.0;
    double pictureDuration = 5.0;
    bool removeTransitions = false;
};

class AVTransitionUpdateController : public QDialog {
    Q_OBJECT
public:
    explicit AVTransitionUpdateController(QWidget* parent = nullptr);

    // Fills the style list from the wrapper's transition groups and resets the window.
    void configureWindowWithWrapper(VideoEditorAppWrapper* appWrapper);
    VideoEditorAppWrapper* appWrapper() const { return appWrapper_; }
    std::function<void(const BatchTransitionSettings&)> doneBlock;
    BatchTransitionSettings settings() const;

    // Runs the window modally (through the program's modal runner); Done answers Accepted, Cancel
    // and closing the window Rejected. The style list's choice shows as its title by itself.
    int showWindow();
    // Done, Cancel and the remove check box.
    void performOperation(QObject* sender);

    QComboBox* transitionStylePopup() const { return style_; }
    QDoubleSpinBox* transitionDurationStepper() const { return transitionDuration_; }
    QDoubleSpinBox* photoSlideDurationStepper() const { return pictureDuration_; }
    QCheckBox* removeCheckbox() const { return remove_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    VideoEditorAppWrapper* appWrapper_ = nullptr;
    QComboBox* style_ = nullptr;
    QDoubleSpinBox* transitionDuration_ = nullptr;
    QDoubleSpinBox* pictureDuration_ = nullptr;
    QCheckBox* remove_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Module code 16.
void RegisterTransitionOption();
