/*
 * Builds two inspector modules, one for denoising and one for automatic level and deinterlacing,
 * and keeps their controls in step with the clip's VideoPropertyMgrWrapper. A user action reaches
 * a handler, which fetches the wrapper anew, checks any control passed to it and writes the value
 * through changeAttribute or, for sliders, applySliderEdit. The handler then calls reloadParams,
 * so the controls show what the wrapper holds after the edit. While a slider bracket is open that
 * reload is left out. Without a video wrapper the handlers do nothing, and a reload shows the
 * switches off and the rows locked.
 */
#include "inspector/DenoiseOpt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/OptionRows.h"

// ---- denoise ----

DenoiseOpt::DenoiseOpt(QWidget* parent) : StackDiscloseViewController(MODULE_DENOISE, QStringLiteral("Denoise"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    switch_ = AddSwitchRow(disclosedView(), grid, 0, QStringLiteral("Denoise"), QStringLiteral("denoiseEnabledButton"));
    rows_[0] = AddStepperOptionRow(disclosedView(), grid, 1, QStringLiteral("Deviation"), QStringLiteral("deviation"),
                                   this, 0.1, QStringLiteral("%.2f"));
    rows_[1] = AddStepperOptionRow(disclosedView(), grid, 2, QStringLiteral("Coefficient"),
                                   QStringLiteral("coefficient"), this, 0.1, QStringLiteral("%.2f"));
    rows_[2] = AddStepperOptionRow(disclosedView(), grid, 3, QStringLiteral("Edge"), QStringLiteral("edge"), this, 0.01,
                                   QStringLiteral("%.2f"));
    for (const StepperOptionRow& row : rows_) {
        trackContinuedSlider(row.slider);
        row.slider->setAction([this](CellSlider* slider) { updateValueWithSlider(slider); });
        // The button pointer is copied into the lambda because the loop's reference ends with each
        // pass, while the connection lives on.
        connect(row.reset, &QPushButton::clicked, this, [this, button = row.reset] { resetDenoiseParam(button); });
    }
    connect(switch_, &LiOSLikeSwitch::actionTriggered, this, [this] { enableDenoise(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Gives null both when no wrapper is set and when the wrapper is of another kind, so callers need
// just one null test.
std::shared_ptr<VideoPropertyMgrWrapper> DenoiseOpt::videoPropertyWrapper() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

// Maps a slider, field or reset button to its row, which is also the parameter number given to the
// wrapper. Each handler must still compare the sender with the exact part: the reset button of row
// 1 gives 1 here, yet updateValueWithSlider refuses it.
int DenoiseOpt::rowOf(QObject* part) const {
    for (int i = 0; i < 3; ++i) {
        if (part == rows_[i].slider || part == rows_[i].field || part == rows_[i].reset) {
            return i;
        }
    }
    return -1;
}

void DenoiseOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    switch_->setChecked(video != nullptr && video->enableDenoise());
    // Without a video wrapper the rows keep their last numbers and limits; the update below locks
    // them.
    if (video != nullptr) {
        for (int i = 0; i < 3; ++i) {
            bool isDefault = true;
            TLWRange range{};
            const double value = video->denoiseParam(i, &isDefault, &range);
            rows_[i].reset->setVisible(!isDefault);
            // The range is stored as start and length, the row wants two ends: location 0.5 with
            // length 2 gives 0.5 to 2.5. The limits are set before the value so that the value is
            // shown against this clip's range and not the previous clip's.
            rows_[i].setRange(range.location, range.location + range.length);
            rows_[i].show(value);
        }
    }
    updateRelatedControlsEnableState();
    StackDiscloseViewController::reloadParams();
}

// Refreshes just the modified label and the row locks, reading the wrapper again, so it can be
// called without reloading the numbers.
void DenoiseOpt::updateRelatedControlsEnableState() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    const bool enabled = video != nullptr && video->enableDenoise();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_DENOISE));
    for (const StepperOptionRow& row : rows_) {
        row.setEditable(enabled);
    }
}

bool DenoiseOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    return video != nullptr && video->testChanges(PROPERTY_TEST_DENOISE);
}

void DenoiseOpt::enableDenoise() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (video == nullptr) {
        return;
    }
    // The wanted state is read before the edit, since reloadParams sets the switch again from the
    // wrapper.
    const bool on = switch_->isChecked();
    video->changeAttribute([&video, on] { video->setEnableDenoise(on); });
    reloadParams();
}

void DenoiseOpt::updateValueWithSlider(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    const int row = rowOf(sender);
    if (video == nullptr || row < 0 || sender != rows_[row].slider) {
        return;
    }
    const double value = rows_[row].slider->doubleValue();
    // The field is set directly so that it follows the slider even when no reload comes at the end
    // of this call.
    rows_[row].field->setDoubleValue(value);
    // The edit holds its own shared pointer and plain copies of the row and value, so it does not
    // depend on this call's locals.
    applySliderEdit([video, row, value] { video->setDenoiseParam(row, value, nullptr); });
    // With the bracket open, the reset button and the modified label keep their state; outside
    // one, as after a single change, everything is reloaded at once.
    if (!bracketOpen()) {
        reloadParams();
    }
}

void DenoiseOpt::resetDenoiseParam(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    const int row = rowOf(sender);
    if (video == nullptr || row < 0 || sender != rows_[row].reset) {
        return;
    }
    video->changeAttribute([&video, row] { video->resetDenoiseParam(row); });
    reloadParams();
}

// The delegate call for a typed or stepped value. It is a complete edit by itself, so it goes
// through changeAttribute and reloads without asking about a slider bracket.
void DenoiseOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    const int row = rowOf(field);
    if (video == nullptr || row < 0 || field != rows_[row].field) {
        return;
    }
    const double value = field->doubleValue();
    video->changeAttribute([&video, row, value] { video->setDenoiseParam(row, value, nullptr); });
    reloadParams();
}

void DenoiseOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // Until the constructor has added the switch row there are no captions to measure, and just
    // the base class's sizing applies.
    if (switch_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(SwitchCaption(switch_));
    // The three captions are handed over together because their alignment depends on one another;
    // the switch caption is sized alone.
    AlignCaptions({rows_[0].label, rows_[1].label, rows_[2].label});
}

// ---- other options ----

VideoOtherOptionsOpt::VideoOtherOptionsOpt(bool withDeinterlace, QWidget* parent)
    : StackDiscloseViewController(MODULE_OTHER_OPTIONS, QStringLiteral("Other Options"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    autoLevelSwitch_ =
        AddSwitchRow(disclosedView(), grid, 0, QStringLiteral("Auto Level"), QStringLiteral("autoLevelCheckButton"));
    level_ = AddStepperOptionRow(disclosedView(), grid, 1, QStringLiteral("Level"), QStringLiteral("autoLevel"), this,
                                 0.01, QStringLiteral("%.2f"));
    // The level has fixed limits, so they are set once here and reloadParams passes just the
    // value, unlike the denoise rows, whose limits come from the clip.
    level_.setRange(0.0, 1.0);
    // Without deinterlacing the pointer stays null, and the reload, the handler and the sizing
    // each test it before use.
    if (withDeinterlace) {
        deinterlace_ = AddSwitchRow(disclosedView(), grid, 2, QStringLiteral("Deinterlace"), QStringLiteral("deinterlaceBtn"));
        connect(deinterlace_, &LiOSLikeSwitch::actionTriggered, this, [this] { enableDeinterlacing(); });
    }
    trackContinuedSlider(level_.slider);
    level_.slider->setAction([this](CellSlider* slider) { updateAutoLevelWithSlider(slider); });
    connect(level_.reset, &QPushButton::clicked, this, [this] { resetAutoLevelAction(level_.reset); });
    connect(autoLevelSwitch_, &LiOSLikeSwitch::actionTriggered, this, [this] { enableDenoiseAutoLevel(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

std::shared_ptr<VideoPropertyMgrWrapper> VideoOtherOptionsOpt::videoPropertyWrapper() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

// Sets each control from the wrapper, then lets updateRelatedControlsEnableState settle the level
// row's lock, and calls the base reload last.
void VideoOtherOptionsOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (deinterlace_ != nullptr) {
        const TimelineClipMirror* clip = video != nullptr ? video->clipData() : nullptr;
        // A missing clip counts as a picture, which turns the switch off and disables it. This
        // also guards the next lines: clip is non-null only when video is, so video->deinterlace()
        // is never reached through a null pointer.
        const bool picture =
            clip == nullptr || clip->clipKind() == CLIP_KIND_IMAGE || clip->clipKind() == CLIP_KIND_FREEZE_FRAME;
        deinterlace_->setEnabled(!picture);
        deinterlace_->setChecked(!picture && video->deinterlace());
    }
    if (video != nullptr) {
        bool isDefault = true;
        const double value = video->autoLevelValue(&isDefault);
        autoLevelSwitch_->setChecked(video->enableAutoLevel());
        level_.show(value);
        level_.reset->setVisible(!isDefault);
    } else {
        // Only the switch and the reset button are cleared here; the level row keeps its last
        // number and is locked by the update below.
        autoLevelSwitch_->setChecked(false);
        level_.reset->hide();
    }
    updateRelatedControlsEnableState();
    StackDiscloseViewController::reloadParams();
}

void VideoOtherOptionsOpt::updateRelatedControlsEnableState() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_OTHER_OPTIONS));
    // The level can be edited only while automatic level is on, so switching it off keeps the
    // number visible but locked.
    level_.setEditable(video != nullptr && video->enableAutoLevel());
}

bool VideoOtherOptionsOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    return video != nullptr && video->testChanges(PROPERTY_TEST_OTHER_OPTIONS);
}

void VideoOtherOptionsOpt::enableDenoiseAutoLevel() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (video == nullptr) {
        return;
    }
    const bool on = autoLevelSwitch_->isChecked();
    video->changeAttribute([&video, on] { video->setEnableAutoLevel(on); });
    reloadParams();
}

void VideoOtherOptionsOpt::enableDeinterlacing() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    // Tests the switch as well as the wrapper, because this public method also exists in the form
    // that has no deinterlace row.
    if (video == nullptr || deinterlace_ == nullptr) {
        return;
    }
    const bool on = deinterlace_->isChecked();
    video->changeAttribute([&video, on] { video->setDeinterlace(on); });
    reloadParams();
}

// Works like the denoise slider handler but for a single row, so comparing the sender with the one
// slider replaces the row lookup.
void VideoOtherOptionsOpt::updateAutoLevelWithSlider(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (video == nullptr || sender != level_.slider) {
        return;
    }
    const double value = level_.slider->doubleValue();
    level_.field->setDoubleValue(value);
    applySliderEdit([video, value] { video->setAutoLevelValue(value, nullptr); });
    if (!bracketOpen()) {
        reloadParams();
    }
}

void VideoOtherOptionsOpt::resetAutoLevelAction(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (video == nullptr || sender != level_.reset) {
        return;
    }
    // The default is chosen by the wrapper, not here; the reload that follows fetches the
    // resulting number and hides the reset button if the wrapper reports it as default.
    video->changeAttribute([&video] { video->resetAutoLevelParam(); });
    reloadParams();
}

void VideoOtherOptionsOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoPropertyWrapper();
    if (video == nullptr || field != level_.field) {
        return;
    }
    const double value = field->doubleValue();
    video->changeAttribute([&video, value] { video->setAutoLevelValue(value, nullptr); });
    reloadParams();
}

void VideoOtherOptionsOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // The same guard as in the denoise module: no switch row yet means nothing to size.
    if (autoLevelSwitch_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(SwitchCaption(autoLevelSwitch_));
    SizeToFitAndPinWidth(level_.label);
    if (deinterlace_ != nullptr) {
        SizeToFitAndPinWidth(SwitchCaption(deinterlace_));
    }
}
