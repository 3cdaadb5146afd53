// The arithmetic of clip views and row cells in the design's numbers, without painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "timeline/ClipViewGeometry.h"

namespace {

using namespace clipgeo;

TEST(ClipViewGeometryTest, NarrowClipsDrawALineAndLiveScrollAloneIsNotAQuickDraw) {
    EXPECT_FALSE(DrawsBody(2.0));
    EXPECT_TRUE(DrawsBody(2.5));
    EXPECT_FALSE(LiveZoomForMask(0));
    EXPECT_FALSE(LiveZoomForMask(4));
    EXPECT_TRUE(LiveZoomForMask(2));
    EXPECT_TRUE(LiveZoomForMask(8));
}

TEST(ClipViewGeometryTest, OutlineIsInsetByOneUpTo20PointsAndPixelAlignedAbove) {
    // 20 points: the bounds inset by 1 whatever inset is asked.
    for (double inset : {0.0, 1.0, 3.0}) {
        EXPECT_EQ(OutlineRect(QRectF(0, 0, 20, 40), inset), QRectF(1, 1, 18, 38)) << inset;
    }
    // 21 points: half-pixel edges inside the inset bounds.
    EXPECT_EQ(OutlineRect(QRectF(0, 0, 21, 40), 0.0), QRectF(0.5, 0.5, 20, 39));
    EXPECT_EQ(OutlineRect(QRectF(0, 0, 21.3, 40), 1.0), QRectF(1.5, 1.5, 18, 37));
}

TEST(ClipViewGeometryTest, HandlesAbove12AndAHalfPointsCursorsAbove14) {
    EXPECT_FALSE(ResizerBars(QRectF(0, 0, 12.5, 40)).has_value());
    const auto bars = ResizerBars(QRectF(0, 0, 13, 40));
    ASSERT_TRUE(bars.has_value());
    EXPECT_EQ(bars->left, QRectF(0.5, 0.5, 5, 39));
    EXPECT_EQ(bars->right, QRectF(7.5, 0.5, 5, 39));
    // Grip lines from a quarter to three quarters of the handle height, measured from 0.
    EXPECT_EQ(bars->leftGrip, QLineF(2.5, 39 / 4.0, 2.5, 3 * 39 / 4.0));

    EXPECT_TRUE(CursorZones(QRectF(0, 0, 14, 40), false).empty());
    const auto zones = CursorZones(QRectF(0, 0, 15, 40), false);
    ASSERT_EQ(zones.size(), 2U);
    EXPECT_EQ(zones[0], QRectF(0, 0, 5, 40));
    EXPECT_EQ(zones[1], QRectF(10, 0, 5, 40));
    EXPECT_TRUE(CursorZones(QRectF(0, 0, 100, 40), true).empty());
    // A tabbed clip's zones leave the tab strip out.
    EXPECT_EQ(CursorZones(QRectF(0, 0, 100, 40), false, 10.0)[1], QRectF(95, 0, 5, 30));
}

TEST(ClipViewGeometryTest, ResizeEdgesAreFivePointStripsFromTenPointsOn) {
    struct Case {
        double width;
        double x;
        int edge;
    };
    const Case cases[] = {
        {9.9, 100.0, 0}, {9.9, 109.8, 0},                  // too narrow, even on the edge
        {10.0, 100.0, 1}, {10.0, 104.9, 1},                // first 5 points
        {10.0, 105.0, 2}, {10.0, 109.9, 2},                // last 5 points
        {40.0, 110.0, 0}, {40.0, 130.0, 0},                // 10 points from either edge
        {40.0, 104.9, 1}, {40.0, 135.0, 2}, {40.0, 140.0, 0},  // the right edge itself is outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResizeEdge(QPointF(c.x, 20), QRectF(100, 0, c.width, 40)), c.edge) << c.width << " at " << c.x;
    }
    // Tabbed clips: not in the tab strip (y-up: the top 10 points).
    EXPECT_EQ(ResizeEdge(QPointF(101, 35), QRectF(100, 0, 40, 40), 10.0), 0);
    EXPECT_EQ(ResizeEdge(QPointF(101, 25), QRectF(100, 0, 40, 40), 10.0), 1);
}

TEST(ClipViewGeometryTest, DragRegionSpansAtMostThreeScrollViewWidths) {
    // A 2 h clip at 38.5 points per frame and 25 fps: 6,930,000 points.
    const double frameWidth = 2 * 3600 * 25 * 38.5;
    const QRectF region = DragRegion(QRectF(1'000'000, 0, 800, 40), frameWidth, 800);
    EXPECT_EQ(region, QRectF(1'000'000 - 800, 0, 2400, 40));
    // Near the start: from 0; near the end: up to the clip's right edge.
    EXPECT_EQ(DragRegion(QRectF(300, 0, 800, 40), frameWidth, 800).x(), 0.0);
    EXPECT_EQ(DragRegion(QRectF(frameWidth - 500, 0, 500, 40), frameWidth, 800), QRectF(frameWidth - 1300, 0, 1300, 40));
    // Without a scroll view: the visible part.
    EXPECT_EQ(DragRegion(QRectF(50, 0, 200, 40), frameWidth, 0), QRectF(50, 0, 200, 40));
}

TEST(ClipViewGeometryTest, HatchingLiesOnTheFifteenPointGrid) {
    // The cell: multiples of 15 from the first at or below max(dirty x, origin).
    const auto cell = CellHatchLines(QRectF(40, 0, 60, 30), QRectF(0, 0, 500, 30), 20.0);
    ASSERT_FALSE(cell.empty());
    EXPECT_EQ(cell.front().x1(), 30.0);
    for (const QLineF& line : cell) {
        EXPECT_EQ(std::fmod(line.x1(), 15.0), 0.0);
        EXPECT_EQ(line.x1() - line.x2(), 30.0);  // 45 degrees over the row's height
    }
    EXPECT_LT(cell.back().x1(), 40 + 60 + 30);
    EXPECT_GE(cell.back().x1() + 15, 40 + 60 + 30);
    // A clip at cell x 107 continues the grid o + 15k (o = 20) in its own coordinates.
    for (const QLineF& line : ClipHatchLines(QRectF(0, 0, 100, 30), QRectF(0, 0, 100, 30), 107.0, 20.0)) {
        EXPECT_EQ(std::fmod(line.x1() + 107.0 - 20.0, 15.0), 0.0) << line.x1();
    }
}

// Tabs of clips that start within 10 ms stand side by side, and no tab covers an earlier one's:
// a clip that another covers keeps a tab of its own to be clicked.
TEST(ClipViewGeometryTest, TabsStandSideBySideAndNeverCoverEachOther) {
    const struct {
        const char* what;
        std::vector<double> starts;
        std::vector<double> lefts;
        std::vector<bool> tabbed;
        std::vector<double> offsets;
    } cases[] = {
        {"one start", {1000, 1005}, {50, 50.25}, {true, true}, {0, 17}},
        {"three at one start", {0, 0, 0}, {0, 0, 0}, {true, true, true}, {0, 17, 34}},
        {"apart by their tabs", {1000, 1340}, {50, 67}, {true, true}, {0, 0}},
        {"a point apart", {1000, 1020}, {50, 51}, {true, true}, {0, 16}},
        {"10 ms apart, zoomed out", {1000, 1010}, {1, 1.01}, {true, true}, {0, 16.99}},
        {"the later one starts first", {1000, 900}, {50, 45}, {true, true}, {0, 22}},
        {"pushed past two", {0, 0, 100}, {0, 0, 5}, {true, true, true}, {0, 17, 29}},
        {"an untabbed view takes no room", {0, 0}, {0, 0}, {false, true}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> offsets = LapOffsets(c.starts, c.lefts, c.tabbed);
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_NEAR(offsets[i], c.offsets[i], 1e-9) << i;
        }
    }

    // Rows of many clips against the rule itself (each tab at the first place from its own where it
    // covers no earlier tab, found over the earlier tabs in order): in time order and shuffled,
    // sparse, and every clip narrower than its tab (at Fit each tab goes right of all the earlier ones).
    const auto byRule = [](const std::vector<double>& starts, const std::vector<double>& lefts,
                           const std::vector<bool>& tabbed) {
        std::vector<double> offsets(starts.size(), 0.0);
        std::vector<double> placed;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (!tabbed[i]) {
                continue;
            }
            for (size_t j = 0; j < i; ++j) {
                if (tabbed[j] && std::fabs(starts[j] - starts[i]) < 10.0) {
                    offsets[i] = offsets[j] + kLapHitTab;
                }
            }
            double left = lefts[i] + offsets[i];
            for (const double other : placed) {
                if (left < other + kLapHitTab && other < left + kLapHitTab) {
                    left = other + kLapHitTab;
                }
            }
            offsets[i] = left - lefts[i];
            placed.insert(std::upper_bound(placed.begin(), placed.end(), left), left);
        }
        return offsets;
    };
    std::mt19937 random(7);
    for (const double pointsPerClip : {0.6, 5.0, 12.0, 40.0}) {
        for (const bool shuffled : {false, true}) {
            SCOPED_TRACE(std::to_string(pointsPerClip) + (shuffled ? " points a clip, shuffled" : " points a clip"));
            std::vector<size_t> order(200);
            std::iota(order.begin(), order.end(), 0);
            if (shuffled) {
                std::shuffle(order.begin(), order.end(), random);
            }
            std::vector<double> starts;
            std::vector<double> lefts;
            std::vector<bool> tabbed;
            for (size_t k : order) {
                // Now and then two clips start together.
                const size_t place = k % 37 == 5 ? k - 1 : k;
                starts.push_back(200.0 * static_cast<double>(place));
                lefts.push_back(pointsPerClip * static_cast<double>(place));
                tabbed.push_back(k % 11 != 3);
            }
            const std::vector<double> got = LapOffsets(starts, lefts, tabbed);
            const std::vector<double> want = byRule(starts, lefts, tabbed);
            size_t differ = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                differ += std::fabs(got[i] - want[i]) > 1e-6 ? 1 : 0;
            }
            EXPECT_EQ(differ, 0u);
        }
    }

    // A 16-point tabbed clip is hit anywhere; a 17-point one not in the strip beside its tab.
    const QRectF narrow(0, 0, 16, 40);
    EXPECT_TRUE(LapClipContains(QPointF(15, 39), narrow, 0));
    const QRectF wide(0, 0, 40, 40);
    EXPECT_FALSE(LapClipContains(QPointF(20, 35), wide, 0));  // y-up: the top strip
    EXPECT_TRUE(LapClipContains(QPointF(10, 35), wide, 0));   // in the tab
    EXPECT_TRUE(LapClipContains(QPointF(20, 15), wide, 0));   // in the body
    EXPECT_FALSE(LapClipContains(QPointF(5, 35), wide, 17));  // left of a shifted tab
    EXPECT_TRUE(LapClipContains(QPointF(20, 35), wide, 17));
}

TEST(ClipViewGeometryTest, TabbedOutlineRunsUpAndOverTheTab) {
    const QPainterPath path = LapBorderPath(QRectF(0, 0, 60, 40), 0.0, 17.0);
    const QRectF box = path.boundingRect();
    EXPECT_EQ(box, QRectF(0.5, 0.5, 59, 39));
    EXPECT_TRUE(path.contains(QPointF(20, 35)));   // inside the tab
    EXPECT_FALSE(path.contains(QPointF(5, 35)));   // beside it
    EXPECT_FALSE(path.contains(QPointF(40, 35)));
    // Narrower than 17 points: a plain rectangle.
    EXPECT_EQ(LapBorderPath(QRectF(0, 0, 16, 40), 1.0, 0).boundingRect(), QRectF(1, 1, 14, 38));
}

TEST(ClipViewGeometryTest, MarkersNearTheEndsAreNeitherDrawnNorHit) {
    EXPECT_FALSE(MarkerVisible(0.0005, 4000));
    EXPECT_TRUE(MarkerVisible(0.001, 4000));
    EXPECT_FALSE(MarkerVisible(4000 - 0.0005, 4000));
    EXPECT_TRUE(MarkerVisible(4000 - 0.001, 4000));
}

TEST(ClipViewGeometryTest, FittedThumbnailsKeepTheirAspect) {
    EXPECT_EQ(FitInto(QRectF(2, 1, 40, 38), QSizeF(160, 90)), QRectF(2, 1 + (38 - 22.5) / 2, 40, 22.5));
    EXPECT_EQ(FitInto(QRectF(0, 0, 100, 10), QSizeF(20, 10)), QRectF(40, 0, 20, 10));
    EXPECT_TRUE(FitInto(QRectF(0, 0, 10, 10), QSizeF()).isNull());
}

TEST(ClipViewGeometryTest, TransitionIconsFollowTheNeighbours) {
    const QRectF b(0, 0, 60, 40);
    const QSizeF icon(12, 12);
    const auto both = TransitionIconRects(b, icon, icon, true, true, false);
    EXPECT_EQ(both.left, QRectF(18, 14, 12, 12));
    EXPECT_EQ(both.right, QRectF(30, 14, 12, 12));
    // Only a left neighbour: one icon against the right edge, one point further in when selected.
    const auto left = TransitionIconRects(b, icon, icon, true, false, false);
    EXPECT_FALSE(left.right.has_value());
    EXPECT_EQ(left.left, QRectF(47, 14, 12, 12));
    EXPECT_EQ(TransitionIconRects(b, icon, icon, true, false, true).left->x(), 46.0);
    EXPECT_EQ(TransitionIconRects(b, icon, icon, false, true, false).right->x(), 1.0);
    EXPECT_EQ(TransitionIconRects(b, icon, icon, false, true, true).right->x(), 2.0);
    const auto none = TransitionIconRects(b, icon, icon, false, false, true);
    EXPECT_FALSE(none.left || none.right);

    EXPECT_FALSE(TransitionLabelRect(QRectF(0, 0, 30, 40), QSizeF(20, 13)).has_value());
    EXPECT_EQ(TransitionLabelRect(QRectF(0, 0, 31, 40), QSizeF(40, 13)), QRectF(0, 13.5 + 12, 31, 13));
}

TEST(ClipViewGeometryTest, RowLayoutAndTheBlank) {
    EXPECT_EQ(TargetFrame(100, 100.001, 0, 40), QRectF(100, 0, 2, 40));
    EXPECT_EQ(SliverOf(QRectF(100, 0, 50, 40)), QRectF(125, 0, 1, 40));

    const std::vector<QRectF> frames{QRectF(200, 0, 100, 40), QRectF(50, 0, 100, 40), QRectF(400, 0, 50, 40)};
    struct Case {
        double x;
        std::optional<size_t> left;
        std::optional<size_t> right;
    };
    const Case cases[] = {
        {170, 1, 0},                         // between the clips at 50 and 200
        {20, std::nullopt, 1},               // before the first clip: from the origin
        {500, std::nullopt, std::nullopt},   // after the last clip
        {220, std::nullopt, std::nullopt},   // inside a clip
        {350, 0, 2},
    };
    for (const Case& c : cases) {
        const BlankRefs refs = FindBlank(frames, c.x, 10.0);
        EXPECT_EQ(refs.left, c.left) << c.x;
        EXPECT_EQ(refs.right, c.right) << c.x;
    }
    EXPECT_EQ(BlankFrame(std::nullopt, frames[1], 10.0, 40), QRectF(10, 0, 40, 40));
    EXPECT_EQ(BlankFrame(frames[1], frames[0], 10.0, 40), QRectF(150, 0, 50, 40));
}

}  // namespace
