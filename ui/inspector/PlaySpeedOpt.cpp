/*
 * Offers a clip's constant speed as a row of checkable buttons and passes requests for the two
 * speed editors on as notifications. One table drives it: a position in SpeedTitleMap is at once
 * the button's id in the group and the index given to speedConstantChange. A preset click writes
 * the speed through the wrapper and reloads, whereas "Custom" and the curve button just post a
 * request with the clip as sender. The checked button is derived from the clip's speed each time,
 * so it follows the clip and not the last click.
 */
#include "inspector/PlaySpeedOpt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "bridge/SpeedPropertyMgrWrapper.h"
#include "controls/LStepperField.h"
#include "controls/UiHelpers.h"
#include "inspector/CurveView.h"
#include "inspector/InspectorModuleTable.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// Cuts to whole thousandths so that speeds can be compared as integers: 0.2504 gives 250 and
// matches 1/4, while 0.2499 gives 249 and does not.
long long Milli(double speed) { return static_cast<long long>(std::trunc(speed * 1000.0)); }

}  // namespace

const std::vector<std::pair<QString, double>>& PlaySpeedOpt::SpeedTitleMap() {
    // "Custom" has to stay last, because both the search and the click handler recognise it by
    // position. Its 0.0 is a filler and is not applied to a clip.
    static const std::vector<std::pair<QString, double>> map = {
        {QStringLiteral("1/4"), 0.25}, {QStringLiteral("1/2"), 0.5}, {QStringLiteral("1"), 1.0},
        {QStringLiteral("2x"), 2.0},   {QStringLiteral("4x"), 4.0},  {QStringLiteral("8x"), 8.0},
        {QStringLiteral("16x"), 16.0}, {QStringLiteral("Custom"), 0.0},
    };
    return map;
}

int PlaySpeedOpt::PresetIndexForSpeed(double speed) {
    const auto& map = SpeedTitleMap();
    // Stops before the last entry; otherwise a speed below 0.001 would be cut to 0 and match
    // "Custom".
    for (size_t i = 0; i + 1 < map.size(); ++i) {
        if (Milli(map[i].second) == Milli(speed)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

PlaySpeedOpt::PlaySpeedOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_PLAY_SPEED, QStringLiteral("Play Speed"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    linearLabel_ = new QLabel(LocalizedString(QStringLiteral("Constant")), disclosedView());
    linearLabel_->setObjectName(QStringLiteral("linearLabel"));
    grid->addWidget(linearLabel_, 0, 0);
    auto* row = new QWidget(disclosedView());
    row->setObjectName(QStringLiteral("speedConstantSegmentedControl"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(1);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    const auto& map = SpeedTitleMap();
    for (size_t i = 0; i < map.size(); ++i) {
        // Only "Custom" has a translation; the numbers stand as they are.
        const QString text = LocalizedString(map[i].first);
        auto* button = new QPushButton(text, row);
        button->setObjectName(QStringLiteral("speedSegment%1").arg(i));
        button->setCheckable(true);
        button->setToolTip(text);
        // A small minimum lets the eight buttons shrink with a narrow panel; the tooltip still
        // gives the full text.
        button->setMinimumWidth(10);
        button->setFixedHeight(22);
        // The last button holds a word instead of a short number, so it gets twice the stretch of
        // the others.
        rowLayout->addWidget(button, i + 1 == map.size() ? 2 : 1);
        // An explicit id ties the button to its table entry; without it the group would hand out
        // negative ids of its own.
        segments_->addButton(button, static_cast<int>(i));
    }
    grid->addWidget(row, 0, 1, 1, 2);

    nonlinearLabel_ = new QLabel(LocalizedString(QStringLiteral("Curve")), disclosedView());
    nonlinearLabel_->setObjectName(QStringLiteral("nonlinearLabel"));
    grid->addWidget(nonlinearLabel_, 1, 0);
    curveView_ = new CurveView(disclosedView());
    grid->addWidget(curveView_, 1, 1);
    curveButton_ = new QPushButton(LocalizedString(QStringLiteral("Edit Curve")), disclosedView());
    curveButton_->setObjectName(QStringLiteral("speedCurveEditButton"));
    grid->addWidget(curveButton_, 1, 2);
    avgSpeedLabel_ = new QLabel(disclosedView());
    avgSpeedLabel_->setObjectName(QStringLiteral("avgSpeedLabel"));
    grid->addWidget(avgSpeedLabel_, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // idClicked answers clicks but not setChecked, so selectSegment can change the checks without
    // starting another speed change.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int index) { speedConstantChange(index); });
    connect(curveButton_, &QPushButton::clicked, this, [this] { displaySpeedCurveEditor(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Null without a wrapper or with one that has no speed; the methods that use it test for this
// first.
std::shared_ptr<SpeedPropertyMgrWrapper> PlaySpeedOpt::videoProperty() const {
    return std::dynamic_pointer_cast<SpeedPropertyMgrWrapper>(propertyWrapper());
}

QAbstractButton* PlaySpeedOpt::segment(int index) const { return segments_->button(index); }

int PlaySpeedOpt::selectedSegment() const { return segments_->checkedId(); }

void PlaySpeedOpt::selectSegment(int index) {
    // An exclusive group cannot uncheck its last button: lift the rule for the moment.
    segments_->setExclusive(false);
    // Ids run from 0 to 7, so -1 matches no button and clears the whole row, as for a speed of 3.
    for (QAbstractButton* button : segments_->buttons()) {
        button->setChecked(segments_->id(button) == index);
    }
    segments_->setExclusive(true);
}

void PlaySpeedOpt::reloadParams() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    if (speed == nullptr) {
        selectSegment(-1);
        avgSpeedLabel_->clear();
        modifiedLabel()->hide();
        StackDiscloseViewController::reloadParams();
        return;
    }
    speed->updatePlayer(false);
    selectSegment(PresetIndexForSpeed(speed->constantSpeed()));
    curveView_->setSpeedProperty(speed);
    avgSpeedLabel_->setText(
        StepperFieldFormat::Apply(LocalizedString(QStringLiteral("Average Speed: %.2f X")), speed->averageSpeed()));
    // The text has just changed with the speed, so the width pinned for the old text has to be
    // measured again.
    SizeToFitAndPinWidth(avgSpeedLabel_);
    modifiedLabel()->setVisible(speed->testChanges(PROPERTY_TEST_PLAY_SPEED));
    StackDiscloseViewController::reloadParams();
}

bool PlaySpeedOpt::optionDoesChanged() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    return speed != nullptr && speed->testChanges(PROPERTY_TEST_PLAY_SPEED);
}

void PlaySpeedOpt::speedConstantChange(int index) {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    const auto& map = SpeedTitleMap();
    // Checked before the table is read, since the index is used there without a further bounds
    // test.
    if (speed == nullptr || index < 0 || static_cast<size_t>(index) >= map.size()) {
        return;
    }
    // The last entry opens the dialog and changes nothing itself. By now the click has checked
    // "Custom", which is why the clip's own button is restored below.
    if (static_cast<size_t>(index) + 1 == map.size()) {
        displayConstantSpeedEditor();
        // The clip keeps its speed until the dialog's result comes: show its own segment again.
        selectSegment(PresetIndexForSpeed(speed->constantSpeed()));
    } else {
        const double value = map[static_cast<size_t>(index)].second;
        // Goes through changeAttribute so that the new speed is one undoable step; index 3 sets
        // 2.0.
        speed->changeAttribute([&speed, value] { speed->setConstantSpeed(value); });
        reloadParams();
    }
    curveView_->update();
}

void PlaySpeedOpt::displayConstantSpeedEditor() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    if (speed == nullptr) {
        return;
    }
    // The wrapper travels with the request as a shared pointer, so a receiver that keeps it can
    // still write the result to this clip after the selection has moved on.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kConstantSpeedRequest), speed->clipData(),
                                             {{QString::fromLatin1(kSpeedWrapperKey), QVariant::fromValue(speed)}});
    curveView_->setSpeedProperty(speed);
}

void PlaySpeedOpt::displaySpeedCurveEditor() {
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = videoProperty();
    if (speed == nullptr) {
        return;
    }
    // Unlike the constant-speed request, this one carries just the clip.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kCurveSpeedRequest), speed->clipData());
    curveView_->setSpeedProperty(speed);
}

void PlaySpeedOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // The average label is the last of the three to be made, so once it exists the other two do as
    // well.
    if (avgSpeedLabel_ == nullptr) {
        return;
    }
    avgSpeedLabel_->adjustSize();
    for (QWidget* view : std::initializer_list<QWidget*>{linearLabel_, nonlinearLabel_, avgSpeedLabel_}) {
        SizeToFitAndPinWidth(view);
    }
}
