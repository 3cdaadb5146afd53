// Ruler units: location texts in each unit, zoom percentages, and the tick and label spacing a unit
// gives at a zoom factor (plain arithmetic, no painting).

#include <gtest/gtest.h>

#include <QString>

#include "timeline/GSRulerUnit.h"
#include "timeline/LTimelineRulerCell.h"
#include "timeline/LTimelineRulerView.h"

namespace {

GSRulerUnit Unit(const char* name) {
    auto unit = LTimelineRulerView::registeredUnit(QString::fromLatin1(name));
    EXPECT_TRUE(unit.has_value()) << name;
    return unit.value_or(GSRulerUnit{});
}

struct TextCase {
    const char* unit;
    double location;
    long framerate;
    bool smart;
    const char* text;
};

TEST(RulerUnit, LocationTexts) {
    const TextCase cases[] = {
        {"frames", 0, 25, true, "0"},
        {"frames", 0, 25, false, "0"},
        {"frames", 30, 25, true, "5f"},
        {"frames", 30, 25, false, "00:00:01.05"},
        {"frames", 25, 25, true, "0\u2032:01"},
        {"frames", 90000, 25, true, "1:00':00"},
        {"frames", -30, 25, true, "-5f"},
        {"frames", 29.6, 25, true, "5f"},  // rounded half up to 30
        {"frames", 119, 120, false, "00:00:00.119"},
        {"seconds", 59, 0, true, "59"},
        {"seconds", 60, 0, true, "60"},
        {"seconds", 61, 0, true, "1\u2032:01"},
        {"seconds", 120, 0, true, "2\u2032:00"},
        {"seconds", 3600, 0, true, "1:00\u2032:00"},
        {"seconds", 59.9, 0, true, "59"},
        {"seconds", 61, 0, false, "00:01:01"},
        {"seconds", -61, 0, true, "-1\u2032:01"},
        {"milliseconds", 1234, 0, true, "1.23"},
        {"milliseconds", 60000, 0, true, "60.00"},
        {"milliseconds", 61500, 0, true, "1\u2032:01.50"},
        {"milliseconds", 3600000, 0, true, "1:00\u2032:00.00"},
        {"milliseconds", 1234, 0, false, "00:00:01.23"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Unit(c.unit).formatForLocation(c.location, c.framerate, c.smart), QString::fromUtf8(c.text))
            << c.unit << " " << c.location << " smart " << c.smart;
    }
}

TEST(RulerUnit, UnknownUnitsAndFramesWithoutARateHaveNoText) {
    GSRulerUnit other("inches", "in", 72, {2}, {0.5});
    EXPECT_TRUE(other.formatForLocation(12, 25, true).isNull());
    // The base cell labels with a rate of 0: a frames ruler then shows no text rather than dividing by 0.
    EXPECT_TRUE(Unit("frames").formatForLocation(30, 0, true).isNull());
    EXPECT_FALSE(LTimelineRulerView::registeredUnit(QStringLiteral("inches")).has_value());
}

TEST(RulerUnit, RegisteredTableAndCopies) {
    const GSRulerUnit frames = Unit("frames");
    EXPECT_EQ(frames.abbreviation(), QStringLiteral("f"));
    EXPECT_DOUBLE_EQ(frames.conversionFactor(), 0.17);
    EXPECT_DOUBLE_EQ(frames.minLabelDistance(), 75);
    EXPECT_DOUBLE_EQ(frames.minMarkDistance(), 13);
    EXPECT_DOUBLE_EQ(frames.maxConversionFactor(), 38.5);
    EXPECT_DOUBLE_EQ(frames.minConversionFactor(), 0.005);
    EXPECT_EQ(frames.stepUpCycle(), (std::vector<float>{5.0F, 2.0F}));
    // Zooming one copy leaves the table (and so every other ruler) alone.
    GSRulerUnit copy = frames;
    copy.setConversionFactor(3);
    EXPECT_DOUBLE_EQ(Unit("frames").conversionFactor(), 0.17);
    copy.resetDefaultToFactor();
    EXPECT_DOUBLE_EQ(copy.conversionFactor(), 0.17);
}

TEST(RulerUnit, FactorPercentageRunsBetweenTheBounds) {
    GSRulerUnit seconds = Unit("seconds");
    seconds.setFactorPercentage(1);
    EXPECT_DOUBLE_EQ(seconds.conversionFactor(), 500);
    seconds.setFactorPercentage(0);
    EXPECT_DOUBLE_EQ(seconds.conversionFactor(), 0.07);
    seconds.setFactorPercentage(0.25);
    EXPECT_DOUBLE_EQ(seconds.factorPercentage(), 0.25);
}

TEST(RulerUnit, StepsWalkTheCycles) {
    const GSRulerUnit seconds = Unit("seconds");
    EXPECT_FLOAT_EQ(seconds.stepForIndex(1), 2);
    EXPECT_FLOAT_EQ(seconds.stepForIndex(2), 5);
    EXPECT_FLOAT_EQ(seconds.stepForIndex(3), 2);
    EXPECT_FLOAT_EQ(seconds.stepForIndex(0), 5);   // 1 / 0.2
    EXPECT_FLOAT_EQ(seconds.stepForIndex(-1), 2);  // 1 / 0.5
    EXPECT_FLOAT_EQ(seconds.stepForIndex(-2), 5);
}

struct SpacingCase {
    const char* unit;
    double factor;
    float markDistance;
    int marksToLabel;
};

TEST(RulerSpacing, MarksAndLabelsAtAZoom) {
    const SpacingCase cases[] = {
        {"seconds", 4.37, 8.74F, 10},  // a mark every 2 s, a label every 20 s
        {"frames", 0.17, 17.0F, 10},   // a mark every 100 frames
        {"seconds", 100, 10.0F, 5},    // a mark every 0.1 s, a label position every 0.5 s
        {"milliseconds", 0.37, 37.0F, 5},  // a mark every 100 ms
    };
    for (const SpacingCase& c : cases) {
        const RulerSpacing spacing = ComputeRulerSpacing(Unit(c.unit), c.factor);
        EXPECT_NEAR(spacing.markDistance, c.markDistance, 1e-3) << c.unit << " " << c.factor;
        EXPECT_EQ(spacing.marksToLabel, c.marksToLabel) << c.unit << " " << c.factor;
        EXPECT_FLOAT_EQ(spacing.unitToRuler, static_cast<float>(c.factor));
        // The mark distance is the smallest of the step sequence that keeps the unit's minimum.
        EXPECT_GE(spacing.markDistance, Unit(c.unit).minMarkDistance());
        EXPECT_GE(spacing.markDistance * static_cast<float>(spacing.marksToLabel), Unit(c.unit).minLabelDistance());
    }
}

TEST(RulerSpacing, DegenerateUnitsEndTheWalk) {
    // A zero factor or cycles of 1 must not loop for ever.
    const RulerSpacing zero = ComputeRulerSpacing(Unit("frames"), 0.0);
    EXPECT_EQ(zero.markDistance, 0.0F);
    GSRulerUnit flat("flat", "x", 1, {1}, {1});
    flat.setMinMarkDistance(10);
    flat.setMinLabelDistance(50);
    const RulerSpacing spacing = ComputeRulerSpacing(flat, 1.0);
    EXPECT_GE(spacing.marksToLabel, 1);
}

}  // namespace
