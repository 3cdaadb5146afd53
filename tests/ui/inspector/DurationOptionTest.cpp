// The duration option's widget over the real clip wrappers:
// a typed duration applied makes the clip play slower and shows the modified label and the reset,
// the reset brings the natural length back, each one undo step; the main track's start row is
// locked.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "InspectorFixture.h"
#include "controls/LStepperTimeField.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"

namespace inspectortest {
namespace {

class DurationOption : public InspectorTest {};

TEST_F(DurationOption, ATypedDurationAppliedPlaysSlowerAndItsResetBringsItBack) {
    EnsureBuiltinInspectorModules();
    auto w = MainF();
    std::unique_ptr<StackDiscloseViewController> module(MakeInspectorModule(MODULE_DURATION, 0));
    ASSERT_NE(module, nullptr);
    module->resize(400, module->sizeHint().height());
    module->setPropertyWrapper(w);
    module->show();
    module->reloadParams();
    module->reloadParamOutSide();
    const auto fields = module->findChildren<LStepperTimeField*>();
    ASSERT_EQ(fields.size(), 3);
    auto* apply = module->findChild<QPushButton*>(QStringLiteral("applyButton"));
    auto* reset = module->findChild<QPushButton*>(QStringLiteral("resetButton2"));
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(fields[0]->isEnabled());  // the main track's start
    EXPECT_TRUE(fields[2]->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_NEAR(fields[2]->timeValue(), 10000.0, 1.0);

    fields[2]->setTimeValue(20000.0);
    fields[2]->delegate()->stepperTimerFieldValueDidChange(fields[2]);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_NEAR(fields[1]->timeValue(), 20000.0, 1.0);
    apply->click();
    module->reloadParams();
    EXPECT_NEAR(w->timeValueForField(TIME_FIELD_DURATION), 20000.0, 1.0);
    EXPECT_NEAR(w->averageSpeed(), 0.5, 1e-3);
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    EXPECT_FALSE(reset->isHidden());
    EXPECT_EQ(UndoSteps(), 1);

    reset->click();
    module->reloadParams();
    EXPECT_NEAR(w->timeValueForField(TIME_FIELD_DURATION), 10000.0, 1.0);
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_TRUE(reset->isHidden());
    EXPECT_EQ(UndoSteps(), 2);
}

}  // namespace
}  // namespace inspectortest
