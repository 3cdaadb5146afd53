#pragma once
// The sound of a clip: volume (a multiplier, 1 for no change), fade-in and fade-out (seconds, at
// most the clip's length and 10 s) and mute. Slider drags are one undo step each, as are a typed
// value, a reset and a mute click. While the clip is muted, or has no audio in use, the rows are
// locked and their captions dark.

#include "inspector/OptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class AudioPropertyMgrWrapper;
class QCheckBox;

class AudioOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    explicit AudioOpt(QWidget* parent = nullptr);

    AudioPropertyMgrWrapper* audioProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    // A typed or stepped value of one of the three fields.
    void stepperFieldValueDidChanged(OptionNumberField* field);
    // The action of the sliders, the reset buttons and the mute button.
    void performOperation(QObject* sender);
    void displayResetButtons();
    void updateControlsState();

    const OptionRow& volumeRow() const { return volume_; }
    const OptionRow& fadeInRow() const { return fadeIn_; }
    const OptionRow& fadeOutRow() const { return fadeOut_; }
    QCheckBox* muteBtn() const { return mute_; }

private:
    void bindRelatedValues();

    OptionRow volume_;
    OptionRow fadeIn_;
    OptionRow fadeOut_;
    QCheckBox* mute_ = nullptr;
};
