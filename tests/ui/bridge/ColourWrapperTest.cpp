// The colour editor's value objects of the video wrapper over a real clip: the eleven colour values
// with their steps, the seven hue ranges with their swatches, the vignette and sharpening, what each
// write stores in the clip's filters and which writes refresh the preview.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "PropertyWrapperFixture.h"
#include "attr/CVideoAttribute.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "vfilter/CColorEditor.h"

namespace proptest {
namespace {

// Fixture for the colour tests that need a real clip. They take a wrapper from Video(), write
// through it, and compare up to three views: the value object passed in, the value the engine
// stores, and the count from Refreshes(). The views are checked separately because a write can
// reach the engine and still leave the object's flags or the preview behind.
class ColourWrapper : public PropertyWrapperTest {
protected:
    // Places the clip at 0 on the main row and wraps it for the fixture's player. EXPECT_NE
    // records a failure but does not stop the caller, so a null pointer can come back; callers
    // need their own ASSERT_NE before they use it.
    std::shared_ptr<VideoPropertyMgrWrapper> Video() {
        PropertyClip* clip = Place("v4", kMainRow, 0.0);
        auto w = clip != nullptr ? VideoPropertyMgrWrapper::create(player, clip) : nullptr;
        EXPECT_NE(w, nullptr);
        return w;
    }
};

TEST(ColourValueObjects, StepsFollowTheirFraction) {
    struct Case {
        int num;
        int den;
        bool isInt;
        double step;
    };
    // A fraction that is not whole gives its quotient as the step: 1/100 is 0.01 and 3/2 is 1.5. A
    // whole one steps by 1.0 whatever the quotient, so 10/5 gives 1.0 and not 2.0. A denominator
    // of 0 counts as whole too, which keeps an infinite step out of the editor.
    for (const Case c : {Case{1, 100, false, 0.01}, Case{1, 1, true, 1.0}, Case{10, 5, true, 1.0},
                         Case{3, 2, false, 1.5}, Case{1, 0, true, 1.0}}) {
        ColorPropertyWrapper p;
        p.precision_num = c.num;
        p.precision_den = c.den;
        EXPECT_EQ(p.isInt(), c.isInt) << c.num << "/" << c.den;
        EXPECT_DOUBLE_EQ(p.stepValue(), c.step) << c.num << "/" << c.den;
    }
}

TEST_F(ColourWrapper, ColourValuesCarryTheEditorsRangesAndStepsAndWriteThrough) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    const QList<ColorPropertyWrapper> all = w->getAllColorProperty();
    ASSERT_EQ(all.size(), 11);
    // The position in the list is the colour type, and the same number is what getColorProperty()
    // and the engine's getColorValue() take further down.
    for (int type = 0; type < 11; ++type) {
        const ColorPropertyWrapper& p = all[type];
        EXPECT_EQ(p.color, type);
        EXPECT_EQ(p.min, -100);
        EXPECT_EQ(p.max, 100);
        EXPECT_TRUE(p.isDefault);
        EXPECT_EQ(p.value, 0.0);
        // Temperature and tint move in hundredths, the others in whole steps.
        EXPECT_EQ(p.isInt(), type > 1) << type;
        EXPECT_DOUBLE_EQ(p.stepValue(), type > 1 ? 1.0 : 0.01) << type;
    }

    // The engine's own attribute, so that stored values can be read without going through the
    // wrapper that wrote them.
    auto* video = dynamic_cast<CVideoAttribute*>(w->c_videoAttribute());
    ASSERT_NE(video, nullptr);
    ColorPropertyWrapper contrast = w->getColorProperty(4);
    contrast.value = 30.0;
    int refreshes = Refreshes();
    // Setting contrast.value alone changes only this object; the call stores it. It also writes
    // back into the object: isDefault was true when read and turns false, as 30 is not the default
    // 0.
    w->updateColorProperty(contrast);
    EXPECT_FALSE(contrast.isDefault);
    EXPECT_EQ(video->getColorValue(4, nullptr, nullptr, nullptr, nullptr), 30.0);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_COLORS));
    // Back to the default through the object: its value and flag are the engine's, no refresh.
    w->resetColorProperty(contrast);
    EXPECT_EQ(contrast.value, 0.0);
    EXPECT_TRUE(contrast.isDefault);
    EXPECT_EQ(video->getColorValue(4, nullptr, nullptr, nullptr, nullptr), 0.0);
    EXPECT_EQ(Refreshes(), refreshes + 1);

    // The reset of all eleven values refreshes.
    for (const int type : {0, 7, 10}) {
        // Type 0 steps in hundredths, 7 and 10 in whole steps. Only type 0 is read back, where
        // -12.5 is a multiple of the step.
        ColorPropertyWrapper p = w->getColorProperty(type);
        p.value = -12.5;
        w->updateColorProperty(p);
    }
    EXPECT_EQ(w->getColorProperty(0).value, -12.5);
    // A new baseline, so the updates above do not count. The reset must then add one refresh for
    // the whole set, not one for each value.
    refreshes = Refreshes();
    w->resetColorProperties();
    EXPECT_EQ(Refreshes(), refreshes + 1);
    for (const ColorPropertyWrapper& p : w->getAllColorProperty()) {
        EXPECT_TRUE(p.isDefault) << p.color;
    }
}

TEST_F(ColourWrapper, HueRangesHaveTheirSwatchesAndWriteWithoutRefreshing) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    // Red, green, blue and alpha, indexed by hue range; the same index goes to the editor's
    // getHSL().
    const std::array<std::array<int, 4>, 7> swatches{{{255, 0, 0, 255},
                                                      {255, 165, 0, 255},
                                                      {255, 255, 0, 255},
                                                      {0, 255, 0, 255},
                                                      {0, 255, 255, 255},
                                                      {0, 0, 255, 255},
                                                      {128, 0, 128, 255}}};
    QList<HSLColorWrapper> ranges = w->getAllHSLColor();
    ASSERT_EQ(ranges.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const HSLColorWrapper& h = ranges[i];
        EXPECT_EQ(h.color, i);
        // The outer parentheses are needed: without them the preprocessor would split the macro's
        // arguments at the commas inside the template and the braces.
        EXPECT_EQ((std::array<int, 4>{h.red, h.green, h.blue, h.alpha}), swatches[static_cast<size_t>(i)])
            << i;
        EXPECT_TRUE(h.hueDefault && h.satDefault && h.lumDefault);
        EXPECT_EQ(h.hue + h.sat + h.lum, 0);
    }

    CColorEditor* editor = dynamic_cast<CVideoAttribute*>(w->c_videoAttribute())->getColorEditor();
    // A reference into the list, not a copy: what the calls write back lands in ranges[4], so the
    // list must stay alive and unresized while it is used.
    HSLColorWrapper& cyan = ranges[4];
    cyan.hue = 10;
    cyan.sat = 0;
    cyan.lum = -5;
    const int refreshes = Refreshes();
    // Each component has its own flag: hue 10 and lum -5 leave their defaults, while sat is
    // written as 0 and stays at its default.
    EXPECT_TRUE(w->updateHSLColor(cyan));
    EXPECT_EQ(Refreshes(), refreshes) << "the caller refreshes when the user lets go";
    EXPECT_FALSE(cyan.hueDefault);
    EXPECT_TRUE(cyan.satDefault);
    EXPECT_FALSE(cyan.lumDefault);
    // The second argument selects the component: 0 reads back the hue of 10 and 2 the lum of -5.
    EXPECT_EQ(editor->getHSL(4, 0, nullptr), 10);
    EXPECT_EQ(editor->getHSL(4, 2, nullptr), -5);
    EXPECT_EQ(w->getAllHSLColor()[4].hue, 10) << "read back";

    // One component: only it goes back; an unknown component changes nothing.
    w->resetHSLColor(cyan, 7);
    EXPECT_EQ(editor->getHSL(4, 0, nullptr), 10);
    EXPECT_EQ(Refreshes(), refreshes);
    // Unlike an update, a reset refreshes by itself. Component 0 takes the hue from 10 to 0 and
    // must leave lum at -5, both in the object and in the editor.
    w->resetHSLColor(cyan, 0);
    EXPECT_EQ(cyan.hue, 0);
    EXPECT_TRUE(cyan.hueDefault);
    EXPECT_EQ(cyan.lum, -5);
    EXPECT_FALSE(cyan.lumDefault);
    EXPECT_EQ(editor->getHSL(4, 2, nullptr), -5);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    // Without a component all three go back in one refresh, the second since the baseline.
    w->resetHSLColor(cyan);
    EXPECT_EQ(cyan.lum, 0);
    EXPECT_TRUE(cyan.hueDefault && cyan.satDefault && cyan.lumDefault);
    EXPECT_EQ(editor->getHSL(4, 2, nullptr), 0);
    EXPECT_EQ(Refreshes(), refreshes + 2);
}

TEST_F(ColourWrapper, VignetteParametersAnswerWhetherTheyAreAtTheirDefault) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    struct Range {
        int min;
        int max;
        int value;
    };
    // Minimum, maximum and default by parameter. Parameters 1 and 3 rest at 100 and 50, so a value
    // of 0 does not mean "default" here.
    const std::array<Range, 5> ranges{
        {{-100, 100, 0}, {0, 100, 100}, {0, 100, 0}, {0, 100, 50}, {0, 100, 0}}};
    const QList<VignetteParamWrapper> all = w->getAllVignetteParam();
    ASSERT_EQ(all.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(all[i].vignette, i);
        EXPECT_EQ(all[i].min, ranges[static_cast<size_t>(i)].min) << i;
        EXPECT_EQ(all[i].max, ranges[static_cast<size_t>(i)].max) << i;
        EXPECT_EQ(all[i].value, ranges[static_cast<size_t>(i)].value) << i;
        EXPECT_TRUE(all[i].isDefault) << i;
    }

    struct Case {
        int parameter;
        int value;
        bool isDefault;
    };
    int refreshes = Refreshes();
    // The result says whether the value now equals the default, not whether the write worked.
    // Parameter 1 gives false at 99 and true again at 100; parameter 0 is left at -40 for the
    // reset below.
    for (const Case c : {Case{3, 50, true}, Case{1, 99, false}, Case{0, -40, false}, Case{1, 100, true}}) {
        EXPECT_EQ(w->setVignetteParam(c.parameter, c.value), c.isDefault) << c.parameter << "=" << c.value;
        EXPECT_EQ(w->getVignetteParam(c.parameter).value, c.value);
        // The baseline moves along with each case, so each write must refresh exactly once, even
        // the first, which stores the 50 that was already there.
        EXPECT_EQ(Refreshes(), ++refreshes);
    }
    // The reset of one parameter returns the value it went back to, here 0 after -40.
    EXPECT_EQ(w->resetVignetteParam(0), 0);
    w->setVignetteParam(1, 20);
    w->setVignetteParam(3, 10);
    w->resetVignetteParam();
    EXPECT_EQ(w->getVignetteParam(1).value, 100);
    EXPECT_EQ(w->getVignetteParam(3).value, 50);
}

TEST_F(ColourWrapper, SharpenValuesWithoutRefreshing) {
    auto w = Video();
    ASSERT_NE(w, nullptr);
    struct Case {
        int parameter;
        int min;
        int max;
        int value;
    };
    // Parameter, minimum, maximum and default. The default of parameter 0 is its maximum, 500.
    for (const Case c : {Case{0, 1, 500, 500}, Case{1, 1, 10, 2}, Case{2, 0, 255, 0}}) {
        const SharpenValue v = w->getSharpenValue(c.parameter);
        EXPECT_EQ(v.min, c.min) << c.parameter;
        EXPECT_EQ(v.max, c.max) << c.parameter;
        EXPECT_EQ(v.value, c.value) << c.parameter;
        EXPECT_TRUE(v.isDefault) << c.parameter;
    }
    // Taken once and compared at the very end, so it covers the switch, the value writes and both
    // kinds of reset.
    const int refreshes = Refreshes();
    EXPECT_FALSE(w->isSharpenEnabled());
    w->setSharpenEnable(true);
    EXPECT_TRUE(w->isSharpenEnabled());
    // As with the vignette, false means "not at the default" and is no failure: 5 differs from 2,
    // while writing 0 to parameter 2 gives true.
    EXPECT_FALSE(w->setSharpenValue(1, 5));
    EXPECT_TRUE(w->setSharpenValue(2, 0));
    EXPECT_FALSE(w->setSharpenValue(0, 120));
    EXPECT_FALSE(w->getSharpenValue(1).isDefault);
    // Only parameter 1 returns to its default; parameter 0 must keep its 120.
    w->resetSharpenValue(1);
    EXPECT_EQ(w->getSharpenValue(1).value, 2);
    EXPECT_EQ(w->getSharpenValue(0).value, 120);
    // The full reset also turns the switch off, besides restoring the values.
    w->resetSharpen();
    EXPECT_FALSE(w->isSharpenEnabled());
    EXPECT_EQ(w->getSharpenValue(0).value, 500);
    EXPECT_EQ(Refreshes(), refreshes);
}

}  // namespace
}  // namespace proptest
