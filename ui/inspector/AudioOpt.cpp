/*
 * Ties three rows of slider, number field and reset button, plus a mute box, to the clip's audio
 * properties. Sliders, resets and mute arrive in performOperation(), which writes to the wrapper
 * and then reloads the module; typed values arrive in stepperFieldValueDidChanged(), which just
 * writes. Slider edits go through applySliderEdit() and the others through changeAttribute(). The
 * wrapper holds the values and is read again on each reload, which ends by deciding which controls
 * are locked.
 */
#include "inspector/AudioOpt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

#include "bridge/AudioPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "inspector/InspectorModuleTable.h"
#include "util/Localize.h"

AudioOpt::AudioOpt(QWidget* parent) : StackDiscloseViewController(MODULE_AUDIO, QStringLiteral("Audio"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    volume_ = AddOptionRow(disclosedView(), grid, 0, QStringLiteral("Volume"));
    fadeIn_ = AddOptionRow(disclosedView(), grid, 1, QStringLiteral("Fade In"));
    fadeOut_ = AddOptionRow(disclosedView(), grid, 2, QStringLiteral("Fade Out"));
    mute_ = new QCheckBox(LocalizedString(QStringLiteral("Mute")), disclosedView());
    mute_->setObjectName(QStringLiteral("muteBtn"));
    grid->addWidget(mute_, 3, 0, 1, 3);

    // The volume range is fixed, so it is set once here: 0 is silence, 1 no change and 2 double.
    // The fade ranges depend on the clip and are set in reloadParams().
    volume_.slider->setMinValue(0.0);
    volume_.slider->setMaxValue(2.0);
    volume_.field->setRange(0.0, 2.0);
    volume_.field->setSingleStep(0.01);
    for (const OptionRow* row : {&volume_, &fadeIn_, &fadeOut_}) {
        row->slider->setShowCenterDistance(false);
        trackContinuedSlider(row->slider);
        row->slider->setAction([this](CellSlider* slider) { performOperation(slider); });
        row->field->userChanged = [this](OptionNumberField* field) { stepperFieldValueDidChanged(field); };
        // `button` is copied into the lambda because `row` is the loop's own variable and is gone
        // by the time of a click.
        connect(row->reset, &QPushButton::clicked, this, [this, button = row->reset] { performOperation(button); });
    }
    // clicked reports the user's click but not setChecked(), so loading the mute state does not
    // write it back.
    connect(mute_, &QCheckBox::clicked, this, [this] { performOperation(mute_); });
    bindRelatedValues();
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Null when there is no wrapper or it is of another kind, so callers must check. The pointer is
// borrowed from the module's wrapper and is fetched anew for each operation rather than stored.
AudioPropertyMgrWrapper* AudioOpt::audioProperty() const {
    return dynamic_cast<AudioPropertyMgrWrapper*>(propertyWrapper().get());
}

// The two connections form a circle. Comparing before setting the slider ends it: once both hold
// the same value, nothing more is sent.
void AudioOpt::bindRelatedValues() {
    // Slider and field of a fade move together while the user drags or steps.
    for (const OptionRow* row : {&fadeIn_, &fadeOut_}) {
        OptionNumberField* field = row->field;
        StepSlider* slider = row->slider;
        connect(slider, &CellSlider::valueChanged, field, [field](double value) { field->loadValue(value); });
        connect(field, &QDoubleSpinBox::valueChanged, slider, [slider](double value) {
            if (slider->doubleValue() != value) {
                slider->setDoubleValue(value);
            }
        });
    }
}

// With usable audio, the values, ranges and reset buttons are loaded. Otherwise mute is unchecked
// and the resets are hidden, while sliders and fields are left as they are and get locked by
// updateControlsState().
void AudioOpt::reloadParams() {
    AudioPropertyMgrWrapper* audio = audioProperty();
    if (audio != nullptr && audio->enableAudio()) {
        volume_.slider->setDoubleValue(audio->volume());
        volume_.field->loadValue(audio->volume());
        // Showing a fade never changes it: the slider's range is the clip's length, and the field
        // reaches far enough to show a stored value above it as it is (the model alone limits the
        // fades, by its own rule). Nothing loaded here reaches the module as a user's edit.
        for (auto [row, max, value] : {std::tuple{&fadeIn_, audio->fadeInMax(), audio->fadeIn()},
                                       std::tuple{&fadeOut_, audio->fadeOutMax(), audio->fadeOut()}}) {
            row->slider->setMinValue(0.0);
            row->slider->setMaxValue(max);
            row->slider->setDoubleValue(value);
            // setRange() can clamp the old value and emit valueChanged. Going from a fade of 8 to
            // a clip with a maximum of 4 would clamp the field to 4 and push that into the slider.
            // The blocker lasts until the end of this pass of the loop.
            const QSignalBlocker quiet(row->field);
            // With a maximum of 4 and a stored fade of 6, the field's upper bound is 6, so it can
            // show 6 while the slider's range still ends at 4.
            row->field->setRange(0.0, std::max(row->slider->maxValue(), value));
            row->field->setSingleStep(0.1);
            row->field->loadValue(value);
        }
        mute_->setChecked(audio->mute());
        displayResetButtons();
    } else {
        mute_->setChecked(false);
        volume_.reset->hide();
        fadeIn_.reset->hide();
        fadeOut_.reset->hide();
    }
    modifiedLabel()->setVisible(audio != nullptr && audio->testChanges(PROPERTY_TEST_AUDIO));
    updateControlsState();
    StackDiscloseViewController::reloadParams();
}

bool AudioOpt::optionDoesChanged() {
    AudioPropertyMgrWrapper* audio = audioProperty();
    return audio != nullptr && audio->testChanges(PROPERTY_TEST_AUDIO);
}

// Compares with the same neutral values that the resets in performOperation() store, 1 for volume
// and 0 for fades, so a button disappears once its reset has been reloaded.
void AudioOpt::displayResetButtons() {
    AudioPropertyMgrWrapper* audio = audioProperty();
    if (audio == nullptr) {
        return;
    }
    volume_.reset->setVisible(audio->volume() != 1.0);
    fadeIn_.reset->setVisible(audio->fadeIn() != 0.0);
    fadeOut_.reset->setVisible(audio->fadeOut() != 0.0);
}

// Two levels of locking: the mute box needs usable audio alone, while the rows also need the clip
// not to be muted. If mute locked its own box, the user could not switch it off again.
void AudioOpt::updateControlsState() {
    AudioPropertyMgrWrapper* audio = audioProperty();
    const bool enabled = audio != nullptr && audio->enableAudio();
    const bool editable = enabled && !audio->mute();
    mute_->setEnabled(enabled);
    for (const OptionRow* row : {&volume_, &fadeIn_, &fadeOut_}) {
        SetCaptionColour(row->label, editable);
        row->slider->setEnabled(editable);
        row->field->setEnabled(editable);
        row->reset->setEnabled(editable);
    }
}

// One entry for several controls, told apart by comparing the sender's address. The reload at the
// end runs even without a wrapper, and brings the widgets back to what the model holds after the
// edit.
void AudioOpt::performOperation(QObject* sender) {
    AudioPropertyMgrWrapper* audio = audioProperty();
    if (audio != nullptr) {
        if (sender == volume_.slider) {
            const double value = volume_.slider->doubleValue();
            applySliderEdit([audio, value] { audio->setVolume(value); });
        } else if (sender == fadeIn_.slider) {
            const double value = fadeIn_.slider->doubleValue();
            applySliderEdit([audio, value] { audio->setFadeIn(value); });
        } else if (sender == fadeOut_.slider) {
            const double value = fadeOut_.slider->doubleValue();
            applySliderEdit([audio, value] { audio->setFadeOut(value); });
        } else if (sender == volume_.reset) {
            audio->changeAttribute([audio] { audio->setVolume(1.0); });
        } else if (sender == fadeIn_.reset) {
            audio->changeAttribute([audio] { audio->setFadeIn(0.0); });
        } else if (sender == fadeOut_.reset) {
            audio->changeAttribute([audio] { audio->setFadeOut(0.0); });
        } else if (sender == mute_) {
            // The box has already toggled when clicked arrives, so isChecked() is the new state.
            const bool muted = mute_->isChecked();
            audio->changeAttribute([audio, muted] { audio->setMute(muted); });
        }
    }
    reloadParams();
}

// The field is matched by address, and one that belongs to none of the rows changes nothing. Each
// entry is stored as a single attribute change.
void AudioOpt::stepperFieldValueDidChanged(OptionNumberField* field) {
    AudioPropertyMgrWrapper* audio = audioProperty();
    if (audio == nullptr || field == nullptr) {
        return;
    }
    const double value = field->value();
    if (field == volume_.field) {
        audio->changeAttribute([audio, value] { audio->setVolume(value); });
    } else if (field == fadeIn_.field) {
        audio->changeAttribute([audio, value] { audio->setFadeIn(value); });
    } else if (field == fadeOut_.field) {
        audio->changeAttribute([audio, value] { audio->setFadeOut(value); });
    }
}

void AudioOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // The first caption stands for the rest: the rows and the mute box are created together in the
    // constructor, so once it is set the others can be used after construction.
    if (volume_.label != nullptr) {
        mute_->adjustSize();
        AlignCaptions({volume_.label, fadeIn_.label, fadeOut_.label});
    }
}
