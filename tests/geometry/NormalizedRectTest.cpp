/*
 * Checks the geometry of a rectangle placed in a 0..1 frame: drag handles, corner queries, fitting
 * into a target, matrices and the JSON form. Tests start from a default rectangle, which fills a
 * 1920 x 1080 target, then change its fields. Handles and matrices are derived values, so
 * updateDragAreas or updateMatrices has to run after a field changes and before the result is
 * read; setSizes is followed by queries directly. Handles 0 to 7 run round the outline from the
 * corner at (0, 0) by way of the left edge, 8 is the rotation handle and 9 means that none was
 * found.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "geometry/NormalizedRect.h"

namespace {

// In 0..1 units, so on a 1920 pixel wide target this is about 0.002 pixel.
constexpr double kTol = 1e-6;

// Where a point of the unit quad lands in normalised device coordinates.
glm::vec2 Project(const NormalizedRect& r, float x, float y) {
    // The quad's corners are at -1 and 1. The division by w is the step the GPU makes after the
    // vertex shader.
    const glm::vec4 clip = r.projection * r.view * r.model * glm::vec4(x, y, 0.0f, 1.0f);
    return {clip.x / clip.w, clip.y / clip.w};
}

TEST(NormalizedRect, RotationHandleHitAndMiss) {
    NormalizedRect r;
    r.updateDragAreas();
    EXPECT_EQ(r.findDragArea(0.5, 1.0 + 20.0 / 1080.0).index, 8);
    // The rotation handle sits 20 pixels above the top edge, so this point is 6 pixels from it.
    EXPECT_EQ(r.findDragArea(0.5, 1.0 + 26.0 / 1080.0).index, 9);
    // Corner 4 at (1, 1): inside 5 points on both axes hits, 5 points or more misses.
    EXPECT_EQ(r.findDragArea(1.0 - 4.9 / 1920.0, 1.0 + 4.9 / 1080.0).index, 4);
    EXPECT_EQ(r.findDragArea(1.0 - 5.1 / 1920.0, 1.0).index, 9);
    // Pixel scale 2 doubles the reach.
    r.setViewSize(1920, 1080, 2.0);
    // 9 pixels would miss at scale 1, where the limit is 5; at scale 2 the limit is 10.
    EXPECT_EQ(r.findDragArea(1.0 - 9.0 / 1920.0, 1.0).index, 4);
    r.lastDragArea = 9;
    EXPECT_EQ(r.findDragArea(1.0, 1.0).index, 9) << "an out-of-range last handle finds nothing";
}

TEST(NormalizedRect, LastDraggedHandleAndNeighboursWinOverlaps) {
    NormalizedRect r;
    r.sizeX = 2.0 / 1920.0;  // a tiny rectangle: every handle within reach of the centre
    r.sizeY = 2.0 / 1080.0;
    r.updateDragAreas();
    r.lastDragArea = 6;
    // The eight outline handles all lie within a pixel of the centre on each axis, so lastDragArea
    // alone decides which one wins.
    EXPECT_EQ(r.findDragArea(0.5, 0.5).index, 6);
    r.lastDragArea = 3;
    EXPECT_EQ(r.findDragArea(0.5, 0.5).index, 3);
    // Only the left handles 0, 1 and 2 reach this point; with 5 last its list (5, 4, 6) misses, then
    // the fixed sequence 6, 7, 0, 1, 2 ... finds 0 before 1.
    r.lastDragArea = 5;
    // The left handles are 1 pixel left of the centre, so 4.5 pixels from this point on x; handles
    // 3 and 7 are 5.5 away and miss.
    EXPECT_EQ(r.findDragArea(0.5 - 5.5 / 1920.0, 0.5).index, 0);
    r.lastDragArea = 1;
    // Same point, but the last dragged handle is tried first, so 1 now beats 0.
    EXPECT_EQ(r.findDragArea(0.5 - 5.5 / 1920.0, 0.5).index, 1);
}

TEST(NormalizedRect, HandlesShapesAndFlips) {
    NormalizedRect r;
    r.updateDragAreas();
    // Indexed by handle. Opposite handles, i and i + 4, share a shape.
    const DragArea::MouseShape expected[9] = {
        DragArea::ResizeDiagonalDown, DragArea::ResizeHorizontal,   DragArea::ResizeDiagonalUp,
        DragArea::ResizeVertical,     DragArea::ResizeDiagonalDown, DragArea::ResizeHorizontal,
        DragArea::ResizeDiagonalUp,   DragArea::ResizeVertical,     DragArea::ClosedHand};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r.getDragArea(i).shape, expected[i]) << "handle " << i;
    }

    r.sizeX = -0.5;
    r.updateDragAreas();
    // A negative width mirrors the handles: 0 moves from x = 0.25 to 0.75 and 4 the other way.
    EXPECT_GT(r.getDragArea(0).x, 0.5);
    EXPECT_LT(r.getDragArea(4).x, 0.5);
    EXPECT_TRUE(r.containsPoint(0.7, 0.5));
    EXPECT_TRUE(r.containsPoint(0.3, 0.5));
    // Hit testing uses the size without its sign, so the rectangle still spans 0.25 to 0.75 on x.
    EXPECT_FALSE(r.containsPoint(0.76, 0.5));

    r.sizeY = -1.0;
    r.updateDragAreas();
    EXPECT_NEAR(r.getDragArea(8).y, 0.0 - 20.0 / 1080.0, kTol) << "the rotation handle follows the flip";
}

TEST(NormalizedRect, RotationTurnsHandlesInTargetPixels) {
    NormalizedRect r;
    r.sizeX = 0.5;
    r.sizeY = 0.5;
    r.angle = 90.0;
    r.updateDragAreas();
    // Edge 5 (right) turns to the top: a quarter turn in pixels, so its y moves by 0.25 x aspect.
    const DragArea right = r.getDragArea(5);
    EXPECT_NEAR(right.x, 0.5, 1e-6);
    EXPECT_NEAR(right.y, 0.5 + 0.25 * r.aspect, 1e-6);
    EXPECT_EQ(right.shape, DragArea::ResizeVertical);
    EXPECT_TRUE(r.containsPoint(0.5, 0.5 + 0.25 * r.aspect - 0.01));
    // After the quarter turn the half width is 0.25 x 1080 = 270 pixels, or 0.14 of 1920, so the
    // right side is near x = 0.64.
    EXPECT_FALSE(r.containsPoint(0.74, 0.5));

    r.angle = 0.0000005;
    r.updateDragAreas();
    // An angle this small counts as none. Turning by it would move y by about 4e-9, which the
    // exact comparison would notice.
    EXPECT_DOUBLE_EQ(r.getDragArea(5).x, 0.75);
    EXPECT_DOUBLE_EQ(r.getDragArea(5).y, 0.5);
}

TEST(NormalizedRect, CornerQueriesAndHandleRelations) {
    NormalizedRect r;
    // Without fitting, the source keeps its pixel size: 1280 / 1920 gives a width of 0.667 and a
    // left side at 0.167.
    r.setSizes(1280, 720, 1920, 1080, false);
    double v = 0.0;
    EXPECT_EQ(r.getMinXCorner(&v).index, 2) << "0 and 2 tie on x; the later one wins";
    EXPECT_NEAR(v, 0.5 - 1280.0 / 1920.0 / 2.0, kTol);
    // Corners 2 and 4 tie on y, and again the later one wins.
    EXPECT_EQ(r.getMaxYCorner(&v).index, 4);
    // The fixed corner lies on the side away from the dragged handle: dragging the left edge holds
    // a right corner. An index out of range gives 9.
    EXPECT_EQ(r.getFixedCorner(1).index, 4);
    EXPECT_EQ(r.getFixedCorner(7).index, 2);
    EXPECT_EQ(r.getFixedCorner(12).index, 9);
    EXPECT_EQ(r.getOppositeDragArea(1).index, 5);
    EXPECT_EQ(r.getOppositeDragArea(8).index, 8);
    EXPECT_EQ(r.getAdjacentCorners(7).size(), 2u);
    // A handle that belongs to no edge or corner gets all four corners.
    EXPECT_EQ(r.getAdjacentCorners(-1).size(), 4u);
    EXPECT_EQ(r.getNeighbourCorners(4), (std::vector<int>{6, 2}));
    EXPECT_TRUE(r.getNeighbourCorners(8).empty());
}

TEST(NormalizedRect, SetSizesFitsKeepingShape) {
    NormalizedRect r;
    r.setSizes(1080, 1920, 1920, 1080, true);  // portrait into landscape
    // The height limits the fit, so the width becomes 0.5625 / 1.778 = 0.316.
    EXPECT_NEAR(r.sizeY, 1.0, kTol);
    EXPECT_NEAR(r.sizeX, (1080.0 / 1920.0) / (1920.0 / 1080.0), kTol);
    r.setSizes(1920, 800, 1920, 1080, true);  // wider than the target
    EXPECT_NEAR(r.sizeX, 1.0, kTol);
    // The source's aspect is 2.4, so the height shrinks to 1.778 / 2.4 = 0.741.
    EXPECT_NEAR(r.sizeY, (1920.0 / 1080.0) / (1920.0 / 800.0), kTol);
}

TEST(NormalizedRect, IntersectLinesRefusesNearParallel) {
    // Starts true so that the call has to clear it.
    bool found = true;
    // Determinant 5e-7: counted as parallel.
    auto p = NormalizedRect::intersectLines({1.0, 0.0, 0.0}, {0.0, 5e-7, 1.0}, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(p, std::make_pair(0.0, 0.0));

    const auto diagonal = NormalizedRect::lineThrough(0.0, 0.0, 1.0, 1.0);
    NormalizedRect::Line right;
    ASSERT_TRUE(NormalizedRect::frameEdgeLine(5, 2.0, right));
    p = NormalizedRect::intersectLines(diagonal, right, found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(p.first, 2.0, kTol);
    EXPECT_NEAR(p.second, 2.0, kTol);
    // Handle 4 is a corner, so it has no edge line.
    EXPECT_FALSE(NormalizedRect::frameEdgeLine(4, 1.0, right));

    // A zero second argument must give 90 degrees and not a division by zero.
    EXPECT_DOUBLE_EQ(NormalizedRect::slopeAngleDeg(1.0, 0.0), 90.0);
    EXPECT_DOUBLE_EQ(NormalizedRect::slopeAngleDeg(0.0, 1.0), 0.0);
    const auto q = NormalizedRect::rotateAround(false, 1.0, 0.0, 0.0, 0.0, 90.0);
    EXPECT_NEAR(q.first, 0.0, kTol);
    // A positive angle turns from +x towards +y.
    EXPECT_NEAR(q.second, 1.0, kTol);
}

TEST(NormalizedRect, TransformMatricesPlaceTheRectangleInTheView) {
    NormalizedRect r;
    r.updateMatrices(1920, 1080, false);
    // glm's own camera and lens, as the shaders expect them.
    EXPECT_EQ(r.view, glm::lookAt(glm::vec3(0, 0, 1), glm::vec3(0), glm::vec3(0, 1, 0)));
    EXPECT_EQ(r.projection, glm::perspective(90.0f * 0.017453292f, 1920.0f / 1080.0f, 1.0f, 100.0f));
    // These two terms fix near 1, far 100 and OpenGL's -1..1 depth: -(100 + 1) / 99 and -2 x 100 /
    // 99.
    EXPECT_NEAR(r.projection[2][2], -101.0 / 99.0, 1e-6);
    EXPECT_NEAR(r.projection[3][2], -200.0 / 99.0, 1e-6);
    // A full-size rectangle fills the view.
    EXPECT_NEAR(Project(r, 1, 1).x, 1.0, 1e-5);
    EXPECT_NEAR(Project(r, -1, -1).y, -1.0, 1e-5);

    // A quarter-size rectangle in the top-right quadrant.
    r.centerPosX = 0.75;
    r.centerPosY = 0.75;
    r.sizeX = 0.5;
    r.sizeY = 0.5;
    r.updateMatrices(1920, 1080, false);
    // The rectangle spans 0.5 to 1 in the frame, which maps to 0 to 1 in device coordinates
    // through 2x - 1.
    EXPECT_NEAR(Project(r, -1, -1).x, 0.0, 1e-5);
    EXPECT_NEAR(Project(r, 1, 1).x, 1.0, 1e-5);
    EXPECT_NEAR(Project(r, 1, 1).y, 1.0, 1e-5);
}

TEST(NormalizedRect, CropMatricesBlowTheRectangleUp) {
    NormalizedRect r;
    r.centerPosX = 0.25;
    r.centerPosY = 0.75;
    r.sizeX = 0.5;
    r.sizeY = 0.5;
    r.angle = 30.0;
    r.updateMatrices(1920, 1080, true);
    const float a = 1920.0f / 1080.0f;
    // glm multiplies on the right, so a vertex is translated first, then scaled, then rotated. The
    // translation is the negated crop centre: 0.25 is -0.5 in device coordinates, hence +0.5.
    glm::mat4 expected = glm::rotate(glm::mat4(1.0f), -30.0f * 0.017453292f, glm::vec3(0, 0, 1));
    expected = glm::scale(expected, glm::vec3(a / 0.5f, 1.0f / 0.5f, 1.0f));
    expected = glm::translate(expected, glm::vec3(0.5f, -0.5f, 0.0f));
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(r.model[c][k], expected[c][k], 1e-5);
        }
    }
    // A crop uses the rectangle's own aspect in the projection, not the target's; here the two are
    // equal.
    EXPECT_NEAR(r.projection[0][0], r.projection[1][1] / (0.5f * a / 0.5f), 1e-5);

    // Degenerate sizes stay 0.0001 away from zero, keeping their sign.
    r.angle = 0.0;
    r.sizeX = 0.0;
    r.sizeY = -0.00000001;
    r.updateMatrices(1920, 1080, false);
    // The width also carries the aspect factor, so the clamped 0.0001 appears multiplied by a.
    EXPECT_NEAR(r.model[0][0], 0.0001f * a, 1e-8);
    EXPECT_NEAR(r.model[1][1], -0.0001f, 1e-8);
    EXPECT_TRUE(std::isfinite(r.projection[0][0]));
}

TEST(NormalizedRect, JsonRoundTripAndPartialRead) {
    NormalizedRect r;
    r.setSizes(1280, 720, 1920, 1080, true);
    r.angle = 12.5;
    rapidjson::Document doc;
    r.writeJson(doc);
    EXPECT_EQ(doc["version"].GetInt(), 0);
    EXPECT_DOUBLE_EQ(doc["angle"].GetDouble(), 12.5);

    NormalizedRect copy;
    ASSERT_EQ(copy.readJson(doc), 0);
    EXPECT_DOUBLE_EQ(copy.angle, 12.5);
    EXPECT_EQ(copy.srcWidth, 1280);

    rapidjson::Document partial;
    partial.Parse(R"({"targetWidth":1280,"sizeX":"big","angle":3,"targetHeight":0})");
    ASSERT_EQ(copy.readJson(partial), 0);
    // The zero height is refused and the 1080 from the earlier read stays, so a partial read
    // changes only members it can use.
    EXPECT_DOUBLE_EQ(copy.aspect, 1280.0 / 1080.0);
    EXPECT_DOUBLE_EQ(copy.sizeX, 1.0) << "a member of the wrong type is ignored";
    EXPECT_DOUBLE_EQ(copy.angle, 3.0);

    rapidjson::Document notObject;
    notObject.Parse("[1]");
    // A root that is not an object is the failing case; bad members alone still return 0.
    EXPECT_EQ(copy.readJson(notObject), -1);

    rapidjson::Document geometryless;
    r.serializeRect(geometryless, false);
    // Adding or dropping a member of the short form changes this count.
    EXPECT_EQ(geometryless.MemberCount(), 5u);
}

}  // namespace
