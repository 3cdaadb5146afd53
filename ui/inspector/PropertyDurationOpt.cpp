/*
 * Lets the user prepare a new start, end and duration for the selected clip before anything is
 * written to it. Slider moves and typed times go into one DurationPreparation, and present copies
 * its state back to the controls, so a change in one row can show in the others. The clip is
 * handed the result when apply runs. Wrapper, minimum duration and frame rate are fetched again on
 * a reload, because they depend on the current clip and its project.
 */
#include "inspector/PropertyDurationOpt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <array>

#include <cmath>
#include "base/TimeText.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/LStepperTimeField.h"
#include "controls/StepSlider.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"
#include "model/MainTimeline.h"
#include "timeline/TimelineClipData.h"
#include "util/ClockTips.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// The offset sliders reach a minute either way.
constexpr double kSliderReachMs = 60000.0;

// A clip's time as the player and the timeline show it: hours, minutes, seconds and frames at the
// project's rate, so that one time reads the same everywhere.
QString TimeText(double ms, double rate) {
    // Converting a NaN or an infinity to an integer is undefined, so such a time is shown as 0.
    // Fractions of a millisecond are cut: 1999.9 becomes 1999.
    const auto whole = std::isfinite(ms) ? static_cast<int64_t>(ms) : int64_t{0};
    return QString::fromStdString(MsToTimecode(whole, rate));
}

// The start, end and duration of the selected clip: offset sliders and time fields prepare new
// values (green while they differ from the clip's), Apply hands them to the clip as one undo step.
class PropertyDurationOpt : public StackDiscloseViewController, public LStepperTimeFieldDelegate {
public:
    // Builds three rows of the same shape. The row number, 0 for the start, 1 for the end and 2
    // for the duration, indexes the control arrays and is also what the preparation is asked with.
    PropertyDurationOpt() : StackDiscloseViewController(MODULE_DURATION, QStringLiteral("Duration")) {
        QWidget* body = disclosedView();
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(12, 4, 12, 0);
        const std::array<QString, 3> captions = {QStringLiteral("Start"), QStringLiteral("End"),
                                                 QStringLiteral("Duration")};
        for (int row = 0; row < 3; ++row) {
            names_[row] = new QLabel(LocalizedString(captions[static_cast<size_t>(row)]), body);
            sliders_[row] = new TriangleTagStepSlider(body);
            // The sliders hold offsets in milliseconds, not times: the range runs from -60000 to
            // 60000 with no offset in the middle.
            sliders_[row]->setMinValue(-kSliderReachMs);
            sliders_[row]->setMaxValue(kSliderReachMs);
            sliders_[row]->setShowCenterDistance(true);
            fields_[row] = new LStepperTimeField(body);
            fields_[row]->setDelegate(this);
            QFont font = fields_[row]->timeFieldFont();
            font.setPointSize(15);
            fields_[row]->setTimeFieldFont(font);
            fields_[row]->setMinimumSize(120, 24);
            fields_[row]->setObjectName(QStringLiteral("timeField%1").arg(row));
            resets_[row] = new QPushButton(QStringLiteral("\u21BA"), body);
            resets_[row]->setObjectName(QStringLiteral("resetButton%1").arg(row));
            resets_[row]->setFlat(true);
            resets_[row]->setFixedSize(22, 22);
            resets_[row]->hide();
            grid->addWidget(names_[row], row, 0);
            grid->addWidget(sliders_[row], row, 1);
            grid->addWidget(fields_[row], row, 2);
            grid->addWidget(resets_[row], row, 3);
            // The row is captured by value, since the loop variable is gone by the time the slider
            // moves.
            sliders_[row]->setAction([this, row](CellSlider*) { updateDurationTimeWithSlider(row); });
            connect(resets_[row], &QPushButton::clicked, this, [this, row] { prep_.resetRow(row); });
        }
        durationLabel_ = new QLabel(body);
        durationLabel_->setObjectName(QStringLiteral("durationLabel"));
        durationTimeLabel_ = new QLabel(body);
        durationTimeLabel_->setObjectName(QStringLiteral("durationTimeLabel"));
        applyButton_ = new QPushButton(LocalizedString(QStringLiteral("Apply")), body);
        applyButton_->setObjectName(QStringLiteral("applyButton"));
        // There is nothing to apply yet; present and the start of typing switch it on.
        applyButton_->setEnabled(false);
        grid->addWidget(durationTimeLabel_, 3, 0, 1, 2);
        grid->addWidget(durationLabel_, 3, 2);
        grid->addWidget(applyButton_, 4, 2);
        connect(applyButton_, &QPushButton::clicked, this, [this] { apply(); });
        headerTimeLabel_ = new QLabel(headerView());
        headerTimeLabel_->setObjectName(QStringLiteral("headerDurationTimeLabel"));
        headerDurationLabel_ = new QLabel(headerView());
        headerDurationLabel_->setObjectName(QStringLiteral("headerDurationLabel"));
        for (QLabel* label : {durationLabel_, durationTimeLabel_, headerTimeLabel_, headerDurationLabel_}) {
            ExplainClock(label, ClockLastField::Frames);
        }
        // The labels are placed only if the header has a horizontal layout. They exist either way,
        // so present can set their texts without a test.
        if (auto* header = qobject_cast<QHBoxLayout*>(headerView()->layout())) {
            header->insertWidget(2, headerTimeLabel_);
            header->insertWidget(3, headerDurationLabel_);
        }
        finishBody();
    }

    void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override {
        // The base takes the wrapper first. The argument is empty after the move, so the
        // preparation gets its pointer from propertyWrapper().
        StackDiscloseViewController::setPropertyWrapper(std::move(wrapper));
        // A plain pointer without ownership: the base keeps the wrapper alive, so the preparation
        // has to be told each time the wrapper is replaced.
        prep_.setWrapper(propertyWrapper().get());
        for (LStepperTimeField* field : fields_) {
            field->unselectAll();
        }
    }

    // Differs from reloadParams in that it drops the selection in the time fields, leaves their
    // frame rate alone and uses the preparation's own reload for outside changes.
    void reloadParamOutSide() override {
        for (LStepperTimeField* field : fields_) {
            field->unselectAll();
        }
        prep_.setWrapper(propertyWrapper().get());
        prep_.setMinimumDuration(MinimumDuration());
        prep_.reloadOutside();
        present(true);
    }

    void reloadParams() override {
        prep_.setWrapper(propertyWrapper().get());
        // The bound goes in before the reload, so that the preparation does not work with the
        // limit of the clip shown before.
        prep_.setMinimumDuration(MinimumDuration());
        const double fps = FrameRate();
        for (LStepperTimeField* field : fields_) {
            // The fields get the rate before present gives them times, since they count in frames
            // at that rate.
            field->setFps(fps);
        }
        prep_.reload();
        present(true);
    }

    // Asks the clip's wrapper, whereas the modified mark set in present follows the preparation.
    bool optionDoesChanged() override {
        return propertyWrapper() != nullptr && propertyWrapper()->testChanges(PROPERTY_TEST_DURATION);
    }

    void stepperTimerFieldValueDidChange(LStepperTimeField* field) override {
        // Only one field at a time may keep a part selected, so a change in one clears the others.
        for (LStepperTimeField* other : fields_) {
            if (other != field) {
                other->unselectAll();
            }
        }
        if (!field->isEntering()) {
            stepperTimerFieldEntryDidEnd(field);
        } else {
            // Apply takes the time being typed (its click ends the entry first).
            applyButton_->setEnabled(true);
        }
    }

    // A typed time is held to its bounds, and the other two follow, when its entry ends.
    void stepperTimerFieldEntryDidEnd(LStepperTimeField* field) override {
        const int row = RowOf(field);
        // The minimum is read afresh, because the clip may have changed since the last reload and
        // the typed time is checked against it.
        prep_.setMinimumDuration(MinimumDuration());
        prep_.typed(row, field->timeValue());
        // The rows' enabled state and resets are left as the last full reload set them.
        present(false);
    }

    void stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int /*selectionField*/) override {
        for (LStepperTimeField* other : fields_) {
            if (other != field) {
                other->unselectAll();
            }
        }
        field->setFocus(Qt::OtherFocusReason);
    }

private:
    // Finds the row by comparing pointers, because the delegate calls name just the field; -1
    // means it is none of the three.
    int RowOf(const LStepperTimeField* field) const {
        for (int row = 0; row < 3; ++row) {
            if (fields_[row] == field) {
                return row;
            }
        }
        return -1;
    }

    double MinimumDuration() const {
        const TimelineClipMirror* clip = propertyWrapper() != nullptr ? propertyWrapper()->clipData() : nullptr;
        BlockBase* block = clip != nullptr ? clip->c_pointer() : nullptr;
        // Rounded down to whole milliseconds, so a minimum of 33.4 becomes 33 and the bound is not
        // raised above the timeline's own. Without a clip or its block the minimum is 0.
        return block != nullptr ? std::floor(MainTimeline::GetAllowedMinDuration(block)) : 0.0;
    }

    double FrameRate() const {
        // Each link from clip to project may be absent. A break anywhere leaves the rate at 0,
        // which ends in the same fallback of 25 as a negative rate.
        const auto* clip = qobject_cast<const TimelineClipData*>(
            propertyWrapper() != nullptr ? propertyWrapper()->clipData() : nullptr);
        TimelineWrapper* timeline = clip != nullptr ? clip->timeline() : nullptr;
        VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
        ProjConfigWrapper* project = app != nullptr ? app->projSetting() : nullptr;
        // As the player's clock counts: a project that takes its rate from its clips (-1) counts 25.
        const double rate = project != nullptr ? project->quickFrameRate() : 0.0;
        return rate > 0.0 ? rate : 25.0;
    }

    void updateDurationTimeWithSlider(int row) {
        // The slider's value is passed on as an offset for its row; the preparation works out the
        // resulting times and present shows them.
        prep_.sliderMoved(row, sliders_[row]->doubleValue());
        present(false);
    }

    void apply() {
        // A time still being typed counts as entered.
        for (LStepperTimeField* field : fields_) {
            field->endEntry();
        }
        // Has to follow the loop above: ending an entry is what brings a half-typed time into the
        // preparation, and applying first would leave it out.
        prep_.apply();
        present(false);
    }

    // Puts the prepared state on the controls; `full` also the rows' enabled state and resets.
    void present(bool full) {
        const QColor green = NSColorFromHex(QStringLiteral("0x15bc68"));
        for (int row = 0; row < 3; ++row) {
            if (full) {
                sliders_[row]->setEnabled(prep_.rowEnabled(row));
                fields_[row]->setEnabled(prep_.rowEnabled(row));
                resets_[row]->setVisible(prep_.resetVisible(row));
            }
            // Set on all three rows, since an edit in one can move the others.
            fields_[row]->setTimeValue(prep_.fieldValue(row));
            fields_[row]->updateFieldForegroundColor(prep_.fieldGreen(row) ? green : QColor(Qt::white));
            // An equal value is not written back, so the slider being dragged is left alone unless
            // the preparation holds a different offset.
            if (sliders_[row]->doubleValue() != prep_.sliderValue(row)) {
                sliders_[row]->setDoubleValue(prep_.sliderValue(row));
            }
            sliders_[row]->updateTrianglePosition(prep_.triangle(row));
        }
        applyButton_->setEnabled(prep_.applyEnabled());
        modifiedLabel()->setVisible(prep_.modified());
        const double rate = FrameRate();
        // These labels show the clip's own times, not the prepared ones in the fields, so both can
        // be compared before applying.
        durationLabel_->setText(TimeText(prep_.clipDuration(), rate));
        // Copied from the label in the body, so header and body cannot differ.
        headerDurationLabel_->setText(durationLabel_->text());
        durationTimeLabel_->setText(
            QStringLiteral("%1 - %2").arg(TimeText(prep_.clipStart(), rate), TimeText(prep_.clipEnd(), rate)));
        headerTimeLabel_->setText(durationTimeLabel_->text());
    }

    // Holds the pending edit; the controls below are just its display and are refilled from it by
    // present.
    DurationPreparation prep_;
    std::array<QLabel*, 3> names_{};
    std::array<TriangleTagStepSlider*, 3> sliders_{};
    std::array<LStepperTimeField*, 3> fields_{};
    std::array<QPushButton*, 3> resets_{};
    QLabel* durationLabel_ = nullptr;
    QLabel* durationTimeLabel_ = nullptr;
    QLabel* headerTimeLabel_ = nullptr;
    QLabel* headerDurationLabel_ = nullptr;
    QPushButton* applyButton_ = nullptr;
};

}  // namespace

// Registers a factory instead of a finished module, so this has to run before the inspector asks
// for MODULE_DURATION. Each call makes a new module without a parent, which the receiver has to
// take over; the integer argument is not used.
void RegisterDurationOption() {
    RegisterInspectorModule(MODULE_DURATION,
                            [](int) -> StackDiscloseViewController* { return new PropertyDurationOpt(); });
}
