/*
 * Connects three stepper rows to the clip's colour adjustments, with a button that asks for the
 * colour editor. A row's index picks its widgets in rows_ and its property in kRowTypes, so the
 * two must keep the same order. reloadParams() loads ranges and values from the wrapper. After a
 * slider, field or reset edit, the handler stores the value and refreshes the other half of the
 * row and the reset buttons itself, without a full reload.
 */
#include "inspector/ColorsOpt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/LookOptionSupport.h"
#include "inspector/OptionRows.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

ColorsOpt::ColorsOpt(QWidget* parent) : StackDiscloseViewController(MODULE_COLORS, QStringLiteral("Colors"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    // The order of both arrays must match kRowTypes, or a caption would sit beside another
    // property's slider.
    const char* captions[3] = {"Contrast", "Saturation", "Exposure"};
    const char* names[3] = {"colorContrastRatio", "colorSaturation", "colorExposure"};
    for (int i = 0; i < 3; ++i) {
        rows_[i] = AddStepperOptionRow(disclosedView(), grid, i, QString::fromLatin1(captions[i]),
                                       QString::fromLatin1(names[i]), this, 1.0, QStringLiteral("%.0f"));
        rows_[i].slider->setShowCenterDistance(false);
        // A starting range until reloadParams() reads the bounds from the wrapper.
        rows_[i].setRange(-100.0, 100.0);
        trackContinuedSlider(rows_[i].slider);
        // The index is captured by value, so the action keeps its own row after the loop has moved
        // on.
        rows_[i].slider->setAction([this, i](CellSlider* slider) { updateWithSlider(i, slider); });
        connect(rows_[i].reset, &QPushButton::clicked, this, [this, i] { resetRow(i); });
    }
    edit_ = new QPushButton(LocalizedString(QStringLiteral("Edit")), disclosedView());
    edit_->setObjectName(QStringLiteral("editBtn"));
    grid->addWidget(edit_, 3, 2, 1, 2, Qt::AlignRight);
    connect(edit_, &QPushButton::clicked, this, [this] { openColorEditor(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Returns a shared pointer, so the wrapper stays alive for the whole of the calling method. It is
// null when there is no wrapper or it is not a video one.
std::shared_ptr<VideoPropertyMgrWrapper> ColorsOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

// Without a video wrapper the rows keep their last numbers, but the reset buttons and the modified
// mark are hidden.
void ColorsOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video != nullptr) {
        for (int i = 0; i < 3; ++i) {
            // A location of -100 with a length of 100 means -100 to 100 here, not -100 to 0.
            const TLWRange range = video->videoColorRange(kRowTypes[i]);
            // The range's length is the maximum itself.
            rows_[i].setRange(range.location, range.length);
            rows_[i].show(video->videoColorValueOfType(kRowTypes[i]));
        }
    }
    displayResetButtons();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_COLORS));
    StackDiscloseViewController::reloadParams();
}

bool ColorsOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_COLORS);
}

// 0 is the neutral value of the three properties, so a reset button shows for a value on either
// side of it.
void ColorsOpt::displayResetButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    for (int i = 0; i < 3; ++i) {
        rows_[i].reset->setVisible(video != nullptr && video->videoColorValueOfType(kRowTypes[i]) != 0.0);
    }
}

// The index must be 0 to 2 and the sender that row's slider, otherwise the call is ignored. After
// storing, the field is set by hand so that it follows the drag.
void ColorsOpt::updateWithSlider(int row, QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || row < 0 || row > 2 || sender != rows_[row].slider) {
        return;
    }
    const double value = rows_[row].slider->doubleValue();
    const int type = kRowTypes[row];
    applySliderEdit([&video, value, type] { video->setVideoColor(value, type); });
    rows_[row].field->setDoubleValue(value);
    displayResetButtons();
}

// The helper gets one function that reads the value and one that resets it. The row then shows 0,
// the value displayResetButtons() treats as unchanged, so the button goes away once the model
// agrees.
void ColorsOpt::resetRow(int row) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || row < 0 || row > 2) {
        return;
    }
    const int type = kRowTypes[row];
    StoreIfChanged(
        *video, [&video, type] { return video->videoColorValueOfType(type); }, [&video, type] { video->resetColor(type); });
    rows_[row].show(0.0);
    displayResetButtons();
}

// Called by the stepper fields through the delegate set in the constructor; the row is found by
// comparing addresses.
void ColorsOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (field == rows_[i].field) {
            const int type = kRowTypes[i];
            const double value = field->doubleValue();
            StoreIfChanged(
                *video, [&video, type] { return video->videoColorValueOfType(type); },
                [&video, value, type] { video->setVideoColor(value, type); });
            // Reads the value back instead of reusing the typed one, so the slider shows what the
            // model really holds.
            rows_[i].slider->setDoubleValue(video->videoColorValueOfType(type));
        }
    }
    displayResetButtons();
}

// The clip goes along as sender to tell observers what to edit, so nothing is posted without one.
void ColorsOpt::openColorEditor() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || video->clipData() == nullptr) {
        return;
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kEditColorNotification), video->clipData());
}

// The edit button is created after the three rows, so once it is set the captions used below exist
// as well.
void ColorsOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    if (edit_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(edit_);
    AlignCaptions({rows_[0].label, rows_[1].label, rows_[2].label});
}

// Must run before the module table can build this module. The factory ignores its number and
// returns a widget without a parent, so its caller has to take ownership.
void RegisterColorsOption() {
    RegisterInspectorModule(MODULE_COLORS, [](int) -> StackDiscloseViewController* { return new ColorsOpt(); });
}
