/*
 * Offers one switch that reverses the clip through the speed wrapper. A click opens an edit on the
 * wrapper and tries to reverse without clearing anything; if the wrapper refuses, the user is
 * asked, and the answer decides between a second, clearing attempt and dropping the edit. Each
 * path closes the edit and then reloads the controls from the wrapper. Without a speed wrapper the
 * switch shows off and a click changes nothing.
 */
#include "inspector/ReverseOpt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/AlertService.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "controls/CNAlert.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/UiHelpers.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/InspectorModuleTable.h"
#include "util/Localize.h"

ReverseOpt::ReverseOpt(QWidget* parent) : StackDiscloseViewController(MODULE_REVERSE, QStringLiteral("Reverse"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    reverseBtn_ = AddSwitchRow(disclosedView(), grid, 0, QStringLiteral("Reverse"), QStringLiteral("reverseBtn"));
    reverseTipLabel_ = new QLabel(LocalizedString(QStringLiteral("Play the clip backwards")), disclosedView());
    reverseTipLabel_->setObjectName(QStringLiteral("reverseTipLabel"));
    grid->addWidget(reverseTipLabel_, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(reverseBtn_, &LiOSLikeSwitch::actionTriggered, this, [this] { onReverseClicked(); });
    // Must come after the rows are in the grid, since the body's height is measured from its
    // contents.
    finishBody();
    // The base constructor already made this call, but virtual calls there don't reach this class,
    // so it is repeated now that the switch and tip label exist.
    disclosureNameButtonSizeToFit();
}

// Null both when no wrapper is set and when the wrapper is of another kind, so every caller tests
// the result.
std::shared_ptr<SpeedPropertyMgrWrapper> ReverseOpt::videoProperty() const {
    return std::dynamic_pointer_cast<SpeedPropertyMgrWrapper>(propertyWrapper());
}

QString ReverseOpt::QuestionMessage() {
    return LocalizedString(QStringLiteral("Do you want to clear the speed setting to reverse the clip?"));
}

QString ReverseOpt::QuestionInformative() {
    return LocalizedString(
        QStringLiteral("You need to clear the speed/motion changes before reversing the clip. Do you want to clear now?"));
}

void ReverseOpt::reloadParams() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    reverseBtn_->setChecked(speed != nullptr && speed->reversePlaying());
    modifiedLabel()->setVisible(speed != nullptr && speed->testChanges(PROPERTY_TEST_REVERSE));
    StackDiscloseViewController::reloadParams();
}

// Uses the same test as the modified label in reloadParams, so the label and this answer agree.
bool ReverseOpt::optionDoesChanged() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    return speed != nullptr && speed->testChanges(PROPERTY_TEST_REVERSE);
}

int ReverseOpt::askToClearSpeed() {
    const QString yes = LocalizedString(QStringLiteral("Yes"));
    const QString no = LocalizedString(QStringLiteral("No"));
    // Both ways of asking list "Yes" first; the caller compares the result with 1000, so the
    // button order matters.
    if (alerts_ != nullptr) {
        return alerts_->RunModal((QuestionMessage() + QLatin1Char('\n') + QuestionInformative()).toStdString(),
                                 {yes.toStdString(), no.toStdString()});
    }
    CNAlert alert(window());
    alert.setMessageText(QuestionMessage());
    alert.setInformativeText(QuestionInformative());
    alert.addButtonWithTitle(yes);
    alert.addButtonWithTitle(no);
    return alert.runModal();
}

void ReverseOpt::onReverseClicked() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    if (speed == nullptr) {
        return;
    }
    // Taken once, before a question may run modally, so both attempts below ask for the same
    // state.
    const bool wanted = reverseBtn_->isChecked();
    speed->applyAttributeChanged(false);
    if (speed->setReversePlayingStatus(wanted, false)) {
        speed->applyAttributeChanged(true);
    } else if (askToClearSpeed() == 1000) {
        // Still inside the edit opened above, so clearing and reversing end in a single confirmed
        // change.
        speed->setReversePlayingStatus(wanted, true);
        speed->applyAttributeChanged(true);
    } else {
        // The open change is dropped: the clip keeps what it had.
        speed->applyAttributeChanged(true, false);
    }
    // Needed after "No" above all: the click has already moved the switch, and reloading sets it
    // back to what the clip really does.
    reloadParams();
}

void ReverseOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    if (reverseTipLabel_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(SwitchCaption(reverseBtn_));
    SizeToFitAndPinWidth(reverseTipLabel_);
}
