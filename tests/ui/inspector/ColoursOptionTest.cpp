// The colours option over the real clip property wrappers: contrast, saturation and exposure rows
// with exact per-row resets, only these three values marking the module, resets that leave the
// other rows, the field's clamping, and the "Edit" request for the colour editor.
#include <gtest/gtest.h>

#include <QLabel>

#include "LookTestSupport.h"
#include "controls/StepSlider.h"
#include "inspector/ColorsOpt.h"

namespace inspectortest {
namespace {

class ColoursOption : public LookTest {};

TEST_F(ColoursOption, ANewClipShowsZerosAndOnlyItsThreeValuesMarkIt) {
    auto w = MainF();
    auto module = ShowModule<ColorsOpt>(w);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(module->row(i).field->doubleValue(), 0.0) << i;
        EXPECT_DOUBLE_EQ(module->row(i).slider->minValue(), -100.0) << i;
        EXPECT_DOUBLE_EQ(module->row(i).field->maxValue(), 100.0) << i;
        EXPECT_TRUE(module->row(i).reset->isHidden()) << i;
    }
    EXPECT_TRUE(module->modifiedLabel()->isHidden());

    struct Case {
        int type;
        double value;
        int row;  // the row whose reset shows, -1 none
        bool marked;
    };
    const Case cases[] = {
        {ColorsOpt::kContrast, 1e-7, 0, false},  // exact reset test, change test within 1e-6
        {0, 50.0, -1, false},                    // temperature belongs to the colour editor
        {7, -30.0, -1, false},                   // so do highlights
        {ColorsOpt::kExposure, 12.0, 2, true},
        {ColorsOpt::kSaturation, -40.0, 1, true},
    };
    for (const Case& c : cases) {
        w->resetColorProperties();
        w->setVideoColor(c.value, c.type);
        module->reloadParams();
        SCOPED_TRACE(c.type);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(module->row(i).reset->isVisible(), i == c.row) << i;
        }
        EXPECT_EQ(module->modifiedLabel()->isVisible(), c.marked);
        EXPECT_EQ(module->optionDoesChanged(), c.marked);
    }
}

TEST_F(ColoursOption, EditsResetsAndClampsAreOneStepEach) {
    auto w = MainF();
    auto module = ShowModule<ColorsOpt>(w);
    TypeInto(module->row(0).field, QStringLiteral("150"));  // the field clamps to its maximum
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(ColorsOpt::kContrast), 100.0);
    EXPECT_DOUBLE_EQ(module->row(0).slider->doubleValue(), 100.0);
    EXPECT_EQ(UndoSteps(), 1);
    TypeInto(module->row(1).field, QStringLiteral("-20"));
    DragSliderTo(module->row(2).slider, 50.0);
    EXPECT_GT(w->videoColorValueOfType(ColorsOpt::kExposure), 30.0);
    EXPECT_EQ(UndoSteps(), 3);
    const double exposure = w->videoColorValueOfType(ColorsOpt::kExposure);

    QTest::mouseClick(module->row(1).reset, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(ColorsOpt::kSaturation), 0.0);
    EXPECT_DOUBLE_EQ(module->row(1).field->doubleValue(), 0.0);
    EXPECT_TRUE(module->row(1).reset->isHidden());
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(ColorsOpt::kContrast), 100.0);
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(ColorsOpt::kExposure), exposure);
    EXPECT_EQ(UndoSteps(), 4);
    // A reset of a row already at 0 stores nothing.
    module->resetRow(1);
    EXPECT_EQ(UndoSteps(), 4);
}

TEST_F(ColoursOption, EditAsksForTheColourEditorAndChangesNothing) {
    auto w = MainF();
    w->setVideoColor(10.0, ColorsOpt::kContrast);
    auto module = ShowModule<ColorsOpt>(w);
    PostRecorder requests(QString::fromLatin1(ColorsOpt::kEditColorNotification));
    QTest::mouseClick(module->editBtn(), Qt::LeftButton);
    ASSERT_EQ(requests.posts.size(), 1u);
    EXPECT_EQ(requests.posts[0].sender, w->clipData());
    EXPECT_TRUE(requests.posts[0].info.isEmpty());
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(ColorsOpt::kContrast), 10.0);
    EXPECT_EQ(UndoSteps(), 0);
}

}  // namespace
}  // namespace inspectortest
