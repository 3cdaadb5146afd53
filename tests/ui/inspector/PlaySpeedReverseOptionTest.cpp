// The speed and reverse options over the real clip property wrappers, a real engine timeline and
// real probed media: the preset of the clip's speed is checked, a preset retimes the clip as one
// undo step, "Custom" and the curve button only ask the editor, and reversing a retimed clip asks
// before it clears the speed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "ClipOptionsSupport.h"
#include "InspectorFixture.h"
#include "inspector/CurveView.h"
#include "inspector/PlaySpeedOpt.h"
#include "inspector/ReverseOpt.h"
#include "support/ScriptedAlerts.h"

namespace inspectortest {
namespace {

// Sets the wrapper before reloadParams, because the reload reads the clip through it. The test
// keeps its own shared pointer to the same wrapper and can therefore check what a click did to the
// clip, or change the clip and reload.
template <typename Module>
std::unique_ptr<Module> PlaySpeedReverseOptionShow(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    auto module = std::make_unique<Module>();
    module->resize(360, module->sizeHint().height());
    module->setPropertyWrapper(std::move(wrapper));
    module->show();
    module->reloadParams();
    return module;
}

// Adds nothing to the fixture but a suite name.
class PlaySpeedOption : public InspectorTest {};

// A segment is checked only when the clip's speed is very close to its preset. 2.0004 still counts
// as 2, but 1.999 does not, although the average label rounds both to 2.00.
TEST_F(PlaySpeedOption, ChecksThePresetOfTheClipsSpeedAndNoneForOtherSpeeds) {
    auto w = MainF();
    auto module = PlaySpeedReverseOptionShow<PlaySpeedOpt>(w);
    // A clip at normal speed selects index 2. The cases below place 0.25 at index 0, 2 at index 3
    // and 16 at index 6.
    EXPECT_EQ(module->selectedSegment(), 2);
    EXPECT_EQ(module->segment(2)->text(), QStringLiteral("1"));
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_EQ(module->avgSpeedLabel()->text(), QStringLiteral("Average Speed: 1.00 X"));
    struct Case {
        double speed;
        int segment;  // -1: none
        const char* average;
    };
    for (const Case& c : {Case{0.3, -1, "Average Speed: 0.30 X"}, Case{2.0004, 3, "Average Speed: 2.00 X"},
                          Case{1.999, -1, "Average Speed: 2.00 X"}, Case{0.25, 0, "Average Speed: 0.25 X"},
                          Case{16.0, 6, "Average Speed: 16.00 X"}}) {
        // This changes the clip without going through the module, so the segments and the label
        // are stale until reloadParams is called.
        ASSERT_TRUE(w->setConstantSpeed(c.speed)) << c.speed;
        module->reloadParams();
        EXPECT_EQ(module->selectedSegment(), c.segment) << c.speed;
        EXPECT_EQ(module->avgSpeedLabel()->text(), QString::fromLatin1(c.average)) << c.speed;
        EXPECT_FALSE(module->modifiedLabel()->isHidden()) << c.speed;
        EXPECT_TRUE(module->optionDoesChanged());
    }
}

TEST_F(PlaySpeedOption, APresetIsOneUndoStepThatRetimesTheClipAndReloadsTheTimeline) {
    auto w = MainF();
    auto module = PlaySpeedReverseOptionShow<PlaySpeedOpt>(w);
    const double before = clipF->duration();
    // The recorder has to exist before the click, as it can only collect posts made during its
    // lifetime.
    PostRecorder changes(QStringLiteral("TimelineDataDidChanged"));
    QTest::mouseClick(module->segment(3), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->constantSpeed(), 2.0);
    // At double speed the same media takes half the time on the timeline. The tolerance of one
    // unit leaves room for rounding.
    EXPECT_NEAR(clipF->duration(), before / 2.0, 1.0);
    EXPECT_EQ(UndoSteps(), 1);
    // An ASSERT, because front() on an empty list would be undefined behaviour.
    ASSERT_FALSE(changes.posts.empty());
    EXPECT_EQ(changes.posts.front().sender, clipF);
    EXPECT_EQ(module->selectedSegment(), 3);
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    // One undo must bring the old duration back. The module is then reloaded by hand before its
    // selection is compared with the restored speed of 1.
    timeline->GetCommandManager().Undo();
    EXPECT_NEAR(clipF->duration(), before, 1.0);
    module->reloadParams();
    EXPECT_EQ(module->selectedSegment(), 2);
}

// Neither button edits the clip. Each posts a request and leaves the speed, the undo history and
// the selection as they were.
TEST_F(PlaySpeedOption, CustomAndTheCurveButtonOnlyAskTheEditor) {
    auto w = MainF();
    // 0.3 matches no preset, so the selection is -1 before the click. A "Custom" segment that
    // stayed checked would then show up as 7.
    ASSERT_TRUE(w->setConstantSpeed(0.3));
    auto module = PlaySpeedReverseOptionShow<PlaySpeedOpt>(w);
    PostRecorder constant(QString::fromLatin1(PlaySpeedOpt::kConstantSpeedRequest));
    PostRecorder curve(QString::fromLatin1(PlaySpeedOpt::kCurveSpeedRequest));
    QTest::mouseClick(module->segment(7), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->constantSpeed(), 0.3);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(module->selectedSegment(), -1);  // the clip's own state, not "Custom"
    ASSERT_EQ(constant.posts.size(), 1u);
    // The value is read back as exactly this shared pointer type; QVariant would give a null
    // pointer for a type it cannot convert. Comparing it with the cast wrapper shows that the
    // editor receives the same object and not a copy.
    EXPECT_EQ(constant.posts[0].info.value(QString::fromLatin1(PlaySpeedOpt::kSpeedWrapperKey))
                  .value<std::shared_ptr<SpeedPropertyMgrWrapper>>(),
              std::static_pointer_cast<SpeedPropertyMgrWrapper>(w));
    EXPECT_TRUE(curve.posts.empty());
    QTest::mouseClick(module->speedCurveEditButton(), Qt::LeftButton);
    ASSERT_EQ(curve.posts.size(), 1u);
    EXPECT_EQ(curve.posts[0].sender, clipF);
    // Still one post from the earlier click: the curve button must not send the constant speed
    // request as well.
    EXPECT_EQ(constant.posts.size(), 1u);
}

// Widget y grows downwards, so a faster speed has a smaller y. Normal speed lies at half the
// height, and 2x must lie clearly more than 2 pixels above it.
TEST_F(PlaySpeedOption, TheCurveDrawingFollowsTheSpeed) {
    auto w = MainF();
    auto module = PlaySpeedReverseOptionShow<PlaySpeedOpt>(w);
    CurveView* view = module->curveView();
    const auto flat = view->curvePolyline();
    ASSERT_GE(flat.size(), 2u);
    for (const QPointF& p : flat) {
        EXPECT_NEAR(p.y(), view->height() / 2.0, 0.5);
    }
    QTest::mouseClick(module->segment(3), Qt::LeftButton);
    const auto fast = view->curvePolyline();
    ASSERT_GE(fast.size(), 2u);
    EXPECT_LT(fast.front().y(), view->height() / 2.0 - 2.0);  // above the centre line
    QImage grab = view->grab().toImage();
    // Samples the middle column at the height of the curve's middle point. The colour limits are
    // loose, so a line softened by antialiasing still passes: much red and little blue.
    const QColor centre = grab.pixelColor(grab.width() / 2, static_cast<int>(fast[fast.size() / 2].y()));
    EXPECT_GT(centre.red(), 150);  // the curve's yellow
    EXPECT_LT(centre.blue(), 120);
}

// ---- reverse ----

class ReverseOption : public InspectorTest {};

// Switching reverse off is an edit like switching it on, so two clicks make two undo steps. At
// speed 1 there is no speed setting to lose, and the alert service must stay unused.
TEST_F(ReverseOption, AtNormalSpeedEachClickIsOneUndoStepWithoutAQuestion) {
    auto w = MainF();
    auto module = PlaySpeedReverseOptionShow<ReverseOpt>(w);
    ScriptedAlerts alerts;
    module->setAlertService(&alerts);
    EXPECT_FALSE(module->reverseBtn()->isChecked());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    ClickSwitch(module->reverseBtn());
    EXPECT_TRUE(w->reversePlaying());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(module->reverseBtn()->isChecked());
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    ClickSwitch(module->reverseBtn());
    EXPECT_FALSE(w->reversePlaying());
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_TRUE(alerts.texts.empty());
}

// Answer 1000 is "Yes": the clip is reversed and its speed falls back to 1 in a single undo step.
// Answer 1001 is "No": the speed stays 2, no step is made and the switch returns to unchecked.
TEST_F(ReverseOption, AtSpeedTwoTheQuestionDecides) {
    struct Case {
        int answer;
        bool reversed;
        double speed;
        int steps;
    };
    for (const Case& c : {Case{1000, true, 1.0, 1}, Case{1001, false, 2.0, 0}}) {
        auto w = MainF();
        ASSERT_TRUE(w->setConstantSpeed(2.0));
        // Empties the history after the speed was prepared, so that the step count below covers
        // the click alone.
        timeline->GetCommandManager().Clear();
        auto module = PlaySpeedReverseOptionShow<ReverseOpt>(w);
        ScriptedAlerts alerts;
        alerts.answers = {c.answer};
        module->setAlertService(&alerts);
        ClickSwitch(module->reverseBtn());
        // Checked with ASSERT because the lines below index into the recorded texts and button
        // sets.
        ASSERT_EQ(alerts.texts.size(), 1u) << c.answer;
        EXPECT_NE(alerts.texts[0].find("clear the speed setting"), std::string::npos);
        ASSERT_EQ(alerts.buttonSets[0].size(), 2u);
        EXPECT_EQ(alerts.buttonSets[0][0], "Yes");
        EXPECT_EQ(alerts.buttonSets[0][1], "No");
        EXPECT_EQ(w->reversePlaying(), c.reversed) << c.answer;
        EXPECT_DOUBLE_EQ(w->constantSpeed(), c.speed) << c.answer;
        EXPECT_EQ(UndoSteps(), c.steps) << c.answer;
        EXPECT_EQ(module->reverseBtn()->isChecked(), c.reversed) << c.answer;
        // Clearing the speed and reversing are undone together: one Undo gives back both forward
        // play and speed 2. A second step would leave the clip half restored.
        if (c.steps == 1) {
            timeline->GetCommandManager().Undo();
            EXPECT_FALSE(w->reversePlaying());
            EXPECT_DOUBLE_EQ(w->constantSpeed(), 2.0);
        }
    }
}

}  // namespace
}  // namespace inspectortest
