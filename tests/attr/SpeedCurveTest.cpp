/*
 * Checks how a speed curve is built, changed and copied: its encoding, presets, constant speeds,
 * key points, segments, selection and hash. Curves come from MakeCurve, mostly 10000 ms long, and
 * calls that change them return 0 when accepted and -1 when refused. A refused call must leave the
 * curve as it was, which the tests prove by comparing BlobOf before and after. The range in
 * valid_points decides which points count as key points, so points outside it don't show up in
 * KeyTimes or KeyValues.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "attr/CubicBezierUtil.h"
#include "attr/CurveTestUtil.h"

using ::testing::ElementsAre;

namespace {

TEST(SpeedCurve, SpeedEncodingIsSymmetricAroundOne) {
    const struct {
        double speed;
        double value;
    } cases[] = {{1, 0}, {2, 1}, {4, 3}, {8, 7}, {0.5, -1}, {0.25, -3}, {0.125, -7}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeCurveSpeed(c.speed), c.value) << c.speed;
        EXPECT_DOUBLE_EQ(DecodeCurveSpeed(c.value), c.speed) << c.value;
    }
}

TEST(SpeedCurve, NewCurveIsFivePointCustomPresetAtQuarters) {
    // A frame rate of 0 falls back to 25 fps.
    CurveHandle curve = MakeCurve(10000, 0.0f);
    EXPECT_EQ(curve->version, kSpeedCurveVersion);
    EXPECT_FLOAT_EQ(curve->fps, 25.0f);
    EXPECT_EQ(curve->preset, 7);
    EXPECT_EQ(curve->selected, -1);
    EXPECT_EQ(curve->num_point, 5);
    EXPECT_EQ(curve->valid_points.start, 0);
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(0, 2500, 5000, 7500, 10000));
    EXPECT_THAT(KeyValues(curve.get()), ElementsAre(0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve.get()), 1.0);
}

TEST(SpeedCurve, FiveFrameCurveRefusesShapedPresets) {
    // At 25 fps a frame lasts 40 ms, so 200 ms is exactly five frames. Such a curve has just its
    // two end points.
    CurveHandle curve = MakeCurve(200, 25.0f);
    EXPECT_EQ(curve->preset, 0);
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(0, 200));
    const auto before = BlobOf(curve.get());

    for (int preset : {8, 12, 23, 24, -1}) {
        EXPECT_EQ(SetCurvePreset(curve.get(), preset), -1) << preset;
        EXPECT_EQ(BlobOf(curve.get()), before) << preset;
    }
    // Preset 7 is accepted here but recorded as 0, so success doesn't mean the requested number
    // was stored.
    EXPECT_EQ(SetCurvePreset(curve.get(), 7), 0);
    EXPECT_EQ(curve->preset, 0);
    EXPECT_EQ(SetCurvePreset(curve.get(), 3), 0);
    EXPECT_THAT(KeyValues(curve.get()), ElementsAre(7, 7));
}

TEST(SpeedCurve, UnknownPresetLeavesLongCurveUnchanged) {
    CurveHandle curve = MakeCurve(10000);
    const auto before = BlobOf(curve.get());
    EXPECT_EQ(SetCurvePreset(curve.get(), 24), -1);
    EXPECT_EQ(SetCurvePreset(curve.get(), -1), -1);
    EXPECT_EQ(BlobOf(curve.get()), before);
}

TEST(SpeedCurve, PresetOverKeyRangeAddsLeadInAndTail) {
    CurveHandle curve = MakeCurve(10000);
    // Key points from 1000 to 9000 inside a 10000 ms curve.
    const double times[] = {0, 1000, 9000, 10000};
    for (int i = 0; i < 4; ++i) {
        curve->points[i] = SpeedCurvePoint{};
        curve->points[i].time = times[i];
    }
    curve->num_point = 4;
    // The range is a start and a length: points 1 and 2 are the key points, with points 0 and 3
    // outside them. It has to agree with the times written above before the curve is rebuilt.
    curve->valid_points = CurveRange{1, 2};
    BuildeCurve(curve.get(), true);

    // The preset is laid over the key range, not the whole duration: its inner keys sit at 1000 +
    // 0.4 * 8000 = 4200 and 1000 + 0.6 * 8000 = 5800. Points at 0 and 10000 repeat the value of
    // the nearest key, which makes six points in all.
    ASSERT_EQ(SetCurvePreset(curve.get(), 13), 0);
    EXPECT_EQ(curve->num_point, 6);
    EXPECT_EQ(curve->valid_points.start, 1);
    EXPECT_EQ(curve->valid_points.len, 4);
    EXPECT_DOUBLE_EQ(curve->points[0].time, 0);
    EXPECT_DOUBLE_EQ(curve->points[0].value, 4);
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(1000, 4200, 5800, 9000));
    EXPECT_THAT(KeyValues(curve.get()), ElementsAre(4, 4, 0, 0));
    EXPECT_DOUBLE_EQ(curve->points[5].time, 10000);
    EXPECT_DOUBLE_EQ(curve->points[5].value, 0);
}

TEST(SpeedCurve, ConstantSpeedAndItsPreset) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurveConstantSpeed(curve.get(), 3.0), 0);
    EXPECT_EQ(curve->preset, 7);
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve.get()), 3.0);

    ASSERT_EQ(SetCurveConstantSpeed(curve.get(), 0.125), 0);
    EXPECT_EQ(curve->preset, 6);
    EXPECT_THAT(KeyValues(curve.get()), ElementsAre(-7, -7));

    // A factor that is not positive has no encoding.
    const auto before = BlobOf(curve.get());
    EXPECT_EQ(SetCurveConstantSpeed(curve.get(), 0.0), -1);
    EXPECT_EQ(BlobOf(curve.get()), before);
}

// A curve whose speed varies reports -1, so callers must test the sign before using the result as
// a factor. In the other direction, a speed without a preset of its own, such as 3 or 1.5, maps to
// 7.
TEST(SpeedCurve, ConstantSpeedOfPresets) {
    CurveHandle curve = MakeCurve(10000);
    const struct {
        int preset;
        double speed;
    } cases[] = {{7, 1.0}, {3, 8.0}, {5, 0.25}, {8, -1.0}, {15, -1.0}};
    for (const auto& c : cases) {
        ASSERT_EQ(SetCurvePreset(curve.get(), c.preset), 0);
        EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve.get()), c.speed) << c.preset;
    }
    const struct {
        double speed;
        int preset;
    } types[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {0.5, 4}, {0.25, 5}, {0.125, 6}, {3, 7}, {1.5, 7}};
    for (const auto& t : types) {
        EXPECT_EQ(SpeedToPresetType(t.speed), t.preset) << t.speed;
    }
}

TEST(SpeedCurve, PresetTwentyTrioGetsVerticalMiddleTangent) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurvePreset(curve.get(), 20), 0);
    ASSERT_EQ(curve->valid_points.len, 10);
    const SpeedCurvePoint& middle = curve->points[3];
    EXPECT_DOUBLE_EQ(middle.time, 4000);
    EXPECT_DOUBLE_EQ(middle.tangent.x, 0.0);
    EXPECT_DOUBLE_EQ(std::fabs(middle.tangent.y), 1.0);
    // This segment starts and ends at the same time, so code that divides by a segment's width
    // must allow for zero.
    EXPECT_DOUBLE_EQ(curve->points[2].segment.end.x - curve->points[2].segment.start.x, 0.0);
}

TEST(SpeedCurve, KeyPointsSegmentsAndSelection) {
    CurveHandle curve = MakeCurve(10000);
    int32_t count = -1;
    SpeedCurvePoint** keys = GetCurveKeyPoints(curve.get(), &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(keys[4], &curve->points[4]);
    // Only the array of pointers belongs to the caller; its entries point into the curve.
    std::free(keys);

    CurveSegment** segments = GetCurveSegments(curve.get(), &count);
    ASSERT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(segments[1]->start.x, 2500);
    EXPECT_DOUBLE_EQ(segments[1]->end.x, 5000);
    std::free(segments);

    // A single key point has no segment. The call then returns null and leaves the count
    // untouched, so the count must not be read without checking the pointer.
    curve->valid_points.len = 1;
    count = 42;
    EXPECT_EQ(GetCurveSegments(curve.get(), &count), nullptr);
    EXPECT_EQ(count, 42);
    curve->valid_points.len = 5;

    SetCurveSelectedPoint(curve.get(), 2);
    EXPECT_EQ(GetCurveSelectedPoint(curve.get()), 2);
    // Index 7 is beyond the five points, so the getter reports no selection.
    curve->selected = 7;
    EXPECT_EQ(GetCurveSelectedPoint(curve.get()), -1);
}

TEST(SpeedCurve, CopyCloneAndHashFollowTheCurve) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurvePreset(curve.get(), 9), 0);
    CurveHandle clone(CloneSpeedCurve(curve.get()));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->points, curve->points);
    EXPECT_EQ(BlobOf(clone.get()), BlobOf(curve.get()));

    uint8_t a[16] = {};
    uint8_t b[16] = {};
    GetSpeedCurveHash(curve.get(), a);
    GetSpeedCurveHash(clone.get(), b);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    MoveCurvePoint(clone.get(), 2, 3100, 1.5);
    GetSpeedCurveHash(clone.get(), b);
    EXPECT_NE(0, std::memcmp(a, b, 16));

    // The target differs in length and preset, so equal blobs show that the copy replaces those
    // too, not just point values.
    CurveHandle other = MakeCurve(5000);
    CopySpeedCurveValue(curve.get(), other.get());
    EXPECT_EQ(BlobOf(other.get()), BlobOf(curve.get()));
    CopySpeedCurveValue(other.get(), other.get());  // a self-copy is a no-op
    EXPECT_EQ(BlobOf(other.get()), BlobOf(curve.get()));
}

}  // namespace
