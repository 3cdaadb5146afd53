// The colour editor's arithmetic without widgets: typed values, field texts, the slider rows'
// layout pass, the split view's limits, the loop decision and the saturation track images.
#include <gtest/gtest.h>

#include "subeditors/colour/ColorPanelRules.h"

namespace {

using namespace colorpanel;

TEST(ColourPanelRules, TypedWholeValuesWithinTheSliderRangeAreTakenAndEverythingElseKeepsTheCurrentValue) {
    struct Case {
        const char* text;
        int min, max, current, expected;
    };
    const Case cases[] = {
        {"150", -100, 100, 20, 20},  // out of range: discarded, not clamped
        {"-100", -100, 100, 20, -100},  // bounds are inclusive
        {"100", -100, 100, 20, 100},
        {"abc", -100, 100, 20, 20},  // no number: refused, not read as 0
        {"", -100, 100, 7, 7},
        {"12abc", -100, 100, 7, 7},
        {" 42 ", -100, 100, 7, 42},
        {"12.7", -100, 100, 7, 12},
        {"101", 0, 100, 60, 60},
        {"0", 1, 10, 2, 2},  // the sharpen radius starts at 1
        {"nan", -100, 100, 5, 5},
        {"1e9", -100, 100, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptTypedInt(QString::fromLatin1(c.text), c.min, c.max, c.current), c.expected) << c.text;
    }
    EXPECT_FALSE(AcceptTypedStrength(QStringLiteral("abc")).has_value());
    EXPECT_DOUBLE_EQ(*AcceptTypedStrength(QStringLiteral("1.5")), 1.5);  // the filter clamps
}

TEST(ColourPanelRules, FieldsShowWholeValuesWithoutDecimalsAndOthersWithTwo) {
    EXPECT_EQ(FormatValue(37.0, true), QStringLiteral("37"));
    EXPECT_EQ(FormatValue(-100.0, true), QStringLiteral("-100"));
    EXPECT_EQ(FormatValue(1.0, false), QStringLiteral("1.00"));
    EXPECT_EQ(FormatValue(0.456, false), QStringLiteral("0.46"));
}

TEST(ColourPanelRules, LabelsOfAGroupTakeTheWidestWidthAndSlidersRunFromLabelToFieldBox) {
    const std::vector<SliderRowIn> group = {{10, 40, 262}, {10, 52, 262}, {10, 47, 262}};
    const std::vector<SliderRowOut> out = LayOutSliderGroup(group);
    ASSERT_EQ(out.size(), 3u);
    for (const SliderRowOut& row : out) {
        EXPECT_EQ(row.labelWidth, 52);
        EXPECT_EQ(row.sliderX, 10 + 63);
        EXPECT_EQ(row.sliderX + row.sliderWidth, 262 - 2) << "ends 2 points before the field's box";
    }
    // A group of one keeps its own fitted width.
    const std::vector<SliderRowOut> alone = LayOutSliderGroup({{10, 40, 262}});
    EXPECT_EQ(alone[0].labelWidth, 40);
    EXPECT_EQ(alone[0].sliderX, 61);
}

TEST(ColourPanelRules, SplitLimitsLoopDecisionAndTrackImages) {
    EXPECT_EQ(ClampFirstDivider(100), 381);
    EXPECT_EQ(ClampFirstDivider(700), 550);
    EXPECT_EQ(ClampFirstDivider(400), 400);
    EXPECT_EQ(SecondDivider(1500), 1132);
    EXPECT_FALSE(ShouldRestartLoop(false, 100.0));
    EXPECT_FALSE(ShouldRestartLoop(true, 0.5));
    EXPECT_TRUE(ShouldRestartLoop(true, 0.99));
    EXPECT_TRUE(ShouldRestartLoop(true, 100.0));
    EXPECT_EQ(SaturationTrackName(1), SaturationTrackName(2)) << "orange and yellow share a track";
    EXPECT_NE(SaturationTrackName(0), SaturationTrackName(3));
    EXPECT_EQ(SaturationTrackName(6), QStringLiteral("VEColorPurpleGradient"));
    EXPECT_TRUE(SaturationTrackName(7).isEmpty());
}

}  // namespace
