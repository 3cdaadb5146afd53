// The title's shadow, border, character and animation modules over real title clips: what each
// slider, field, cell and reset writes (rounded or cut), which reset buttons show, and the
// animation times the title clamps and cuts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <memory>

#include "SubtitleClipFixture.h"
#include "base/CommandManager.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "inspector/TitleLookOptions.h"

namespace proptest {
namespace {

// Drives four inspector modules against real title clips on the fixture's timeline and checks the
// values that reach the clip. Each test places a title, wraps it, hands the wrapper to a module
// and calls reloadParams before touching a control, because the rows show the clip's values only
// after that. Edits then go through the module's own sliders, fields, buttons or handlers and are
// read back from the wrapper. The shadow, character and border tests finish by counting undo
// steps, which shows that repeated values added no command.
class TitleLook : public SubtitleClipTest {
protected:
    std::shared_ptr<InspectorMarkWrapper> Title(int durationMs = 5000) {
        PropertyClip* clip = PlaceTitle(durationMs, placed_);
        // Leaves a one-second gap, so a second title never overlaps the first: after a 5000 ms
        // title at 0, the next starts at 6000.
        placed_ += durationMs + 1000;
        return InspectorMarkWrapper::make(player, clip);
    }
    // A slider moved by the keyboard: one action outside a drag.
    static void Slide(StepSlider* slider, double value) {
        slider->setDoubleValue(value);
        slider->sendAction();
    }
    // Counts by really undoing until the stack is empty, so the title's edits are gone afterwards
    // and it belongs at the end of a test. The expected totals hold only while placing the title
    // leaves nothing to undo.
    int UndoSteps() {
        int steps = 0;
        while (timeline->GetCommandManager().CanUndo()) {
            timeline->GetCommandManager().Undo();
            ++steps;
        }
        return steps;
    }
    double placed_ = 0.0;
};

TEST_F(TitleLook, ShadowRowsRoundTheSliderAndCellsWriteOnlyANewType) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMShadowOpt module;
    EXPECT_FALSE(module.colorButton()->isEnabled());
    module.setPropertyWrapper(mark);
    module.reloadParams();
    EXPECT_TRUE(module.colorButton()->isEnabled());
    EXPECT_DOUBLE_EQ(module.sizeRow().row.slider->doubleValue(), 4.0);
    // The reset button shows because the title starts at 4, away from the default; it hides below
    // once the size is 20.
    EXPECT_FALSE(module.sizeRow().row.reset->isHidden());
    ASSERT_EQ(module.typeButtons().size(), 9u);
    EXPECT_TRUE(module.typeButtons()[3]->isChecked());

    Slide(module.sizeRow().row.slider, 20.4);
    EXPECT_EQ(mark->getShadowSize(), 20u);
    EXPECT_TRUE(module.sizeRow().row.reset->isHidden());
    Slide(module.sizeRow().row.slider, 20.2);  // still 20: nothing written
    module.blurRow().row.field->setValue(7.9);  // as typed: the field tells the module
    EXPECT_EQ(mark->getShadowBlur(), 7u);
    module.blurRow().row.reset->click();
    EXPECT_EQ(mark->getShadowBlur(), 3u);

    module.typeButtons()[3]->click();  // the chosen cell
    module.typeButtons()[8]->click();
    EXPECT_EQ(mark->getShadowType(), 8u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(module.typeButtons()[i]->isChecked(), i == 8) << i;
    }
    // The four are size 20, blur 7, blur reset and type 8. The 20.2 slide and the click on the
    // already chosen cell add none.
    EXPECT_EQ(UndoSteps(), 4);
}

TEST_F(TitleLook, CharacterRowsCutTypedValuesAndResetToTheirDefaults) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMCharOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    EXPECT_TRUE(module.angleRow().row.reset->isHidden());

    module.charSpaceRow().row.field->setValue(7.9);
    EXPECT_EQ(mark->getCharSpace(), 7);
    // The slider follows the cut value, 7, not the typed 7.9.
    EXPECT_DOUBLE_EQ(module.charSpaceRow().row.slider->doubleValue(), 7.0);

    struct Case {
        double angle;
        bool resetHidden;
    };
    // An angle of 0.01 is stored, and so costs an undo step, yet is near enough to zero to keep
    // the reset button hidden.
    for (const Case& c : {Case{0.01, true}, Case{15.0, false}}) {
        Slide(module.angleRow().row.slider, c.angle);
        EXPECT_NEAR(mark->getAngle(), c.angle, 1e-4);
        EXPECT_EQ(module.angleRow().row.reset->isHidden(), c.resetHidden) << c.angle;
    }
    Slide(module.lineSpaceRow().row.slider, 9.0);
    module.lineSpaceRow().row.reset->click();
    EXPECT_EQ(mark->getLineSpace(), 2);
    // Spacing 7, the two angles, line spacing 9 and its reset.
    EXPECT_EQ(UndoSteps(), 5);
}

TEST_F(TitleLook, TheBorderResetZeroesTheFieldAndLeavesTheSlider) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMBorderOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    Slide(module.sizeRow().row.slider, 6.0);
    EXPECT_EQ(mark->getBorderSize(), 6u);
    EXPECT_FALSE(module.sizeRow().row.reset->isHidden());
    module.sizeRow().row.reset->click();
    EXPECT_EQ(mark->getBorderSize(), 0u);
    EXPECT_DOUBLE_EQ(module.sizeRow().row.field->value(), 0.0);
    // The slider keeps 6 although the clip now holds 0, so the reset button's visibility must come
    // from the stored size and not from the slider.
    EXPECT_DOUBLE_EQ(module.sizeRow().row.slider->doubleValue(), 6.0);
    EXPECT_TRUE(module.sizeRow().row.reset->isHidden());
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(TitleLook, AnimationListsTimesCutsAndResets) {
    auto mark = Title(5000);
    ASSERT_NE(mark, nullptr);
    SMFilterOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    ASSERT_EQ(module.inFilterList()->count(), 9);
    EXPECT_EQ(module.inFilterList()->itemText(1), QStringLiteral("Fade In"));
    EXPECT_EQ(module.outFilterList()->itemText(1), QStringLiteral("Fade Out"));
    EXPECT_EQ(module.outFilterList()->itemText(8), QStringLiteral("WipeRight"));

    module.outFilterList()->setCurrentIndex(1);
    module.onOutFilterTypeChangeAction();
    // Out animations are numbered after the nine in animations: list index 1 is stored as 10, and
    // index 0, "none chosen" after a reset, as 9.
    EXPECT_EQ(mark->getOutFilter(), 10);
    // Written straight to the wrapper, so the module needs the reload that follows to pick it up.
    mark->setOutFilterTime(2000);
    module.reloadParams();
    EXPECT_DOUBLE_EQ(module.inRow().slider->maxValue(), 5.0);

    Slide(module.inRow().slider, 4.0);
    EXPECT_EQ(mark->getInFilterTime(), 4000);
    // The in time wins and the out time is cut to what remains less 10 ms: 5000 - 4000 - 10 = 990,
    // down from 2000.
    EXPECT_EQ(mark->getOutFilterTime(), 990);
    EXPECT_NEAR(module.outRow().slider->doubleValue(), 0.99, 1e-9);

    module.inRow().field->setValue(1.2346);
    // Times are rounded to the millisecond, unlike the cut character spacing: 1234.6 becomes 1235.
    EXPECT_EQ(mark->getInFilterTime(), 1235);
    EXPECT_DOUBLE_EQ(module.inRow().slider->doubleValue(), 4.0) << "the slider stays";

    module.onOutFilterResetAction();
    EXPECT_EQ(mark->getOutFilter(), 9);
    EXPECT_EQ(mark->getOutFilterTime(), 0);
    EXPECT_FALSE(module.outRow().slider->isEnabled());
    EXPECT_TRUE(module.outRow().reset->isHidden());

    // A 30 s title: a 10 s maximum and no cuts.
    auto longer = Title(30000);
    ASSERT_NE(longer, nullptr);
    SMFilterOpt other;
    other.setPropertyWrapper(longer);
    other.reloadParams();
    EXPECT_DOUBLE_EQ(other.inRow().slider->maxValue(), 10.0);
    // Read beforehand so the check holds whatever out time a new title has; 10000 ms of 30000
    // leaves ample room for it.
    const int outBefore = longer->getOutFilterTime();
    Slide(other.inRow().slider, 10.0);
    EXPECT_EQ(longer->getInFilterTime(), 10000);
    EXPECT_EQ(longer->getOutFilterTime(), outBefore);
}

}  // namespace
}  // namespace proptest
