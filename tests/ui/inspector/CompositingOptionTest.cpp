// The compositing and transparency options over the real clip property wrappers: the blend-mode grid
// follows the clip and picks a mode as one undo step without ever going empty, the opacity row
// stores typed values, drags and resets as one step each, and each module counts only its own value.
#include <gtest/gtest.h>

#include <QLabel>

#include "LookTestSupport.h"
#include "controls/StepSlider.h"
#include "inspector/CompositingOpt.h"

namespace inspectortest {
namespace {

class CompositingOption : public LookTest {
protected:
    // Clicks the grid's viewport at `point` (viewport coordinates).
    static void ClickGrid(CompositingOpt& module, QPoint point) {
        QTest::mouseClick(module.compositingPresetCollectionView()->viewport(), Qt::LeftButton, {}, point);
    }
    static QPoint ItemCentre(CompositingOpt& module, int index) {
        MouseTrackingCollectionView* grid = module.compositingPresetCollectionView();
        grid->scrollToItem({0, index});
        return grid->viewportRectForItem({0, index}).center();
    }
};

TEST_F(CompositingOption, TheGridShowsTheClipsModeAndAPickIsOneUndoStep) {
    ASSERT_EQ(BlendModePresets().size(), 23u);
    EXPECT_EQ(BlendModePresets()[11].title, QStringLiteral("Hard Light"));
    EXPECT_EQ(BlendModePresets()[22].icon, QStringLiteral("VEPBlendModeLuminosity"));
    auto w = OverlayF();
    w->setBlendMode(11);
    auto module = ShowModule<CompositingOpt>(w);
    EXPECT_EQ(module->selectedPresetIndex(), 11);
    EXPECT_FALSE(module->modifiedLabel()->isHidden());

    ClickGrid(*module, ItemCentre(*module, 2));
    EXPECT_EQ(w->blendMode(), 2);
    EXPECT_EQ(module->presetDatas()[2].title, QStringLiteral("Multiply"));
    EXPECT_EQ(module->selectedPresetIndex(), 2);
    EXPECT_EQ(UndoSteps(), 1);

    // Empty space beside the last row keeps the item; the same item again stores nothing.
    MouseTrackingCollectionView* grid = module->compositingPresetCollectionView();
    const QPoint last = ItemCentre(*module, 22);
    const QPoint empty(grid->viewport()->width() - 4, last.y());
    ASSERT_FALSE(grid->indexPathForItemAt(empty).has_value());
    ClickGrid(*module, empty);
    EXPECT_EQ(module->selectedPresetIndex(), 2);
    ClickGrid(*module, ItemCentre(*module, 2));
    EXPECT_EQ(module->selectedPresetIndex(), 2);
    EXPECT_EQ(w->blendMode(), 2);
    EXPECT_EQ(UndoSteps(), 1);

    // Undo brings Hard Light back into the grid.
    timeline->GetCommandManager().Undo();
    module->reloadParams();
    EXPECT_EQ(module->selectedPresetIndex(), 11);
}

TEST_F(CompositingOption, EachModuleCountsOnlyItsOwnValue) {
    struct Case {
        int mode;
        double opacity;
        bool resetShown;
        bool compositingChanged;
        bool transparencyChanged;
    };
    const Case cases[] = {
        {0, 1.0, false, false, false},
        {0, 0.9999999, true, false, false},  // the reset's test is exact, the change test allows 1e-6
        {0, 0.5, true, false, true},
        {16, 1.0, false, true, false},
    };
    auto w = OverlayF();
    auto compositing = ShowModule<CompositingOpt>(w);
    auto transparency = ShowModule<TransparencyOpt>(w);
    for (const Case& c : cases) {
        w->setBlendMode(c.mode);
        w->setBlendOpacity(c.opacity);
        compositing->reloadParams();
        transparency->reloadParams();
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.opacity);
        EXPECT_EQ(compositing->opacityRow().reset->isVisible(), c.resetShown);
        EXPECT_EQ(transparency->opacityRow().reset->isVisible(), c.resetShown);
        EXPECT_EQ(compositing->optionDoesChanged(), c.compositingChanged);
        EXPECT_EQ(compositing->modifiedLabel()->isVisible(), c.compositingChanged);
        EXPECT_EQ(transparency->optionDoesChanged(), c.transparencyChanged);
        EXPECT_EQ(transparency->modifiedLabel()->isVisible(), c.transparencyChanged);
        EXPECT_NEAR(transparency->opacityRow().field->doubleValue(), c.opacity, 1e-9);
    }
}

TEST_F(CompositingOption, TypedDraggedAndResetOpacityAreOneStepEach) {
    auto w = MainF();
    auto module = ShowModule<TransparencyOpt>(w);
    const StepperOptionRow& row = module->opacityRow();
    EXPECT_TRUE(row.reset->isHidden());

    TypeInto(row.field, QStringLiteral("0.4"));
    EXPECT_NEAR(w->blendOpacity(), 0.4, 1e-9);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(row.reset->isVisible());
    // The same value again stores nothing and leaves no empty step.
    TypeInto(row.field, QStringLiteral("0.4"));
    EXPECT_EQ(UndoSteps(), 1);

    // A press and release on the knob that moves nothing leaves no step either.
    const QPoint knob(SliderX(row.slider, row.slider->doubleValue()), row.slider->height() / 2);
    QTest::mousePress(row.slider, Qt::LeftButton, {}, knob);
    QTest::mouseRelease(row.slider, Qt::LeftButton, {}, knob);
    EXPECT_NEAR(w->blendOpacity(), 0.4, 0.011);
    EXPECT_EQ(UndoSteps(), 1);

    DragSliderTo(row.slider, 0.8);
    EXPECT_GT(w->blendOpacity(), 0.6);
    EXPECT_NEAR(row.field->doubleValue(), w->blendOpacity(), 1e-9);
    EXPECT_EQ(UndoSteps(), 2);

    QTest::mouseClick(row.reset, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->blendOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(row.slider->doubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(row.field->doubleValue(), 1.0);
    EXPECT_TRUE(row.reset->isHidden());
    EXPECT_EQ(UndoSteps(), 3);

    // The compositing module's row works the same (placing the clip clears the history).
    auto overlay = OverlayF();
    auto compositing = ShowModule<CompositingOpt>(overlay);
    TypeInto(compositing->opacityRow().field, QStringLiteral("0.25"));
    EXPECT_NEAR(overlay->blendOpacity(), 0.25, 1e-9);
    EXPECT_EQ(UndoSteps(), 1);
}

}  // namespace
}  // namespace inspectortest
