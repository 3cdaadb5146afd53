// The clip transformer: placement set-up, canvas and source changes, the overlay animation, the
// handle drags and the editing protocol, fit modes, and its render pass.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "VfilterTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CVideoTransformer.h"

namespace {

// Absorbs rounding in plain double arithmetic. Checks on results that pass through an angle
// conversion use wider limits, 1e-7 or 1e-6.
constexpr double kVideoTransformerTol = 1e-9;
// The expected fractions rest on this 16:9 shape: a square picture fitted into it is 1080 / 1920 =
// 0.5625 of the width and the full height.
const std::pair<int, int> kHd{1920, 1080};

// Tallies what a transformer reports. Its address is handed over as the user pointer, so an
// instance has to stay in scope for as long as the callbacks can fire.
struct CallbackCounts {
    int changed = 0;
    int begins = 0;
    int ends = 0;
    // Holds the flag of the latest end callback; a further end overwrites it.
    bool lastEndChanged = false;
};

// The lambdas capture nothing and reach the counters through the void pointer. Where a test calls
// this decides what is counted: notifications raised earlier, for example by set-up, are missing
// from the totals.
void count(CVideoTransformer& t, CallbackCounts& counts) {
    t.setCallbacks(
        &counts, [](void* u) { ++static_cast<CallbackCounts*>(u)->changed; },
        [](void* u) { ++static_cast<CallbackCounts*>(u)->begins; },
        [](void* u, bool changed) {
            auto* c = static_cast<CallbackCounts*>(u);
            ++c->ends;
            c->lastEndChanged = changed;
        });
}

// Sizes are fractions of the canvas. A 1080x1920 source is limited by height: scaled to 1080 high
// it is 607.5 pixels wide, and 607.5 / 1920 = 0.31640625. As an overlay it takes half of both
// values, 0.158203125 x 0.5.
TEST(VideoTransformer, PlacementStartsFittedAndOverlayClipsAtHalfSize) {
    struct Case {
        bool overlay;
        int sw;
        int sh;
        double sizeX;
        double sizeY;
    };
    const Case cases[] = {
        {true, 1920, 1080, 0.5, 0.5},
        {false, 1280, 720, 1.0, 1.0},
        {false, 1080, 1920, 0.31640625, 1.0},
        {true, 1080, 1920, 0.158203125, 0.5},
        {false, 1920, 540, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " overlay " << c.overlay);
        CVideoTransformer t;
        CallbackCounts counts;
        // Attached before the set-up, unlike in most tests here, because the notification of the
        // first placement is itself under test.
        count(t, counts);
        t.setBaseInfo(c.overlay, c.sw, c.sh, kHd, true);
        EXPECT_NEAR(t.sizeX, c.sizeX, kVideoTransformerTol);
        EXPECT_NEAR(t.sizeY, c.sizeY, kVideoTransformerTol);
        EXPECT_DOUBLE_EQ(t.centerPosX, 0.5);
        EXPECT_DOUBLE_EQ(t.centerPosY, 0.5);
        EXPECT_TRUE(t.isValid());
        EXPECT_EQ(t.isOverlay(), c.overlay);
        EXPECT_TRUE(t.isBaseInfoInited());
        EXPECT_EQ(counts.changed, 1);
        t.setBaseInfo(c.overlay, c.sw, c.sh, kHd, true);
        EXPECT_EQ(counts.changed, 1);  // only the first placement announces itself
        // Straight after set-up a fitted main clip counts as unchanged, while an overlay, placed
        // at half the fitted size, already counts as changed.
        EXPECT_EQ(t.isChanged(), c.overlay);
    }
}

// The outer end of a slide is the centre at which the clip just leaves the canvas. With a size of
// 0.5 the half size is 0.25, so that centre lies at -0.25 or 1.25 on each axis. Half-way in from
// bottom-left, x = -0.25 + 0.5 * 0.75 = 0.125 and y = 1.25 - 0.5 * 0.75 = 0.875.
TEST(VideoTransformer, OverlayClipsSlideFromAndToTheirCorner) {
    CVideoTransformer t;
    t.setBaseInfo(true, 1920, 1080, kHd, true);  // 0.5 x 0.5 at the centre
    // The overload with six numbers sets the clip's times. The clip ends at 4.0, so with a
    // one-second fade the leaving slide covers 3.0 to 4.0, and 3.5 is its half-way point.
    t.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
    // The flag picks the side: true is the entering fade, false the leaving one. The same
    // convention holds for setFadeDirection.
    t.setFadeDuration(true, 1.0);
    t.setFadeDuration(false, 1.0);
    struct Case {
        const char* what;
        int in;
        int out;
        bool overlay;
        double t;
        double x;
        double y;
    };
    // Direction codes as the rows use them: 0 bottom-left, 1 top-left, 2 bottom-right, 3
    // top-right, 255 none. In these coordinates y is smaller towards the top.
    const Case cases[] = {
        {"entering from bottom-left, start", 0, 255, true, 0.0, -0.25, 1.25},
        {"entering, half-way", 0, 255, true, 0.5, 0.125, 0.875},
        {"entering, done", 0, 255, true, 1.0, 0.5, 0.5},
        {"after the fade", 0, 255, true, 2.0, 0.5, 0.5},
        {"entering from top-left", 1, 255, true, 0.0, -0.25, -0.25},
        {"entering from bottom-right", 2, 255, true, 0.25, 1.25 - 0.75 * 0.25, 1.25 - 0.75 * 0.25},
        {"leaving towards top-right, half-way", 255, 3, true, 3.5, 0.875, 0.125},
        {"leaving, the end", 255, 3, true, 4.0, 1.25, -0.25},
        {"no direction never moves", 255, 255, true, 0.0, 0.5, 0.5},
        {"no direction never moves, end", 255, 255, true, 3.9, 0.5, 0.5},
        {"only overlay clips move", 0, 3, false, 0.0, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One transformer serves every row, so both directions and the overlay flag are written
        // each time; otherwise a row would inherit the settings of the one before.
        t.setFadeDirection(true, c.in);
        t.setFadeDirection(false, c.out);
        t.setOverlay(c.overlay);
        const auto [x, y] = t.animatedCenter(c.t);
        EXPECT_NEAR(x, c.x, kVideoTransformerTol);
        EXPECT_NEAR(y, c.y, kVideoTransformerTol);
    }
    // The movement is only ever of the working copy.
    EXPECT_DOUBLE_EQ(t.centerPosX, 0.5);
}

// The centre may go half a clip beyond the canvas: with a size of 0.5 the range is -0.25 to 1.25.
// At 1.25 the left edge is at 1.25 - 0.25 = 1.0, exactly on the canvas border. Points inside the
// range come back as they are.
TEST(VideoTransformer, ClampCenterKeepsTheClipTouchingTheCanvas) {
    CVideoTransformer t;
    t.setBaseInfo(true, 1920, 1080, kHd, true);
    // An off-centre stored position shows that the result depends on the point passed in and not
    // on where the clip currently is.
    t.setPos(0.3, 0.7);
    struct Case {
        double x;
        double y;
        double wantX;
        double wantY;
    };
    const Case cases[] = {{5.0, -5.0, 1.25, -0.25}, {-5.0, 5.0, -0.25, 1.25}, {0.6, 0.4, 0.6, 0.4}};
    for (const Case& c : cases) {
        const auto [x, y] = t.clampCenter(c.x, c.y);
        EXPECT_NEAR(x, c.wantX, kVideoTransformerTol);
        EXPECT_NEAR(y, c.wantY, kVideoTransformerTol);
    }
}

// Where the rotation handle lies when the clip is turned by `deg` (20 points above the top edge).
std::pair<double, double> handleAt(const CVideoTransformer& t, double deg, bool flippedY) {
    // The radius is a fixed 0.3 of the canvas height and is not derived from the clip's size. A
    // vertical flip puts the handle on the opposite side of the centre, hence the sign.
    const double r = flippedY ? -0.3 : 0.3;
    const double a = deg * std::numbers::pi / 180.0;
    // x is a fraction of the width and y of the height, so the horizontal part is divided by the
    // aspect to keep the turn circular on screen. On 16:9, 90 degrees about the middle gives x =
    // 0.5 - 0.3 / 1.7778 = 0.33125 and y = 0.5.
    return {t.centerPosX + (-r * std::sin(a)) / t.aspect, t.centerPosY + r * std::cos(a)};
}

// Angles 2 degrees away from a quarter turn are pulled onto it, also across the wrap (358 becomes
// 0), while 100, being 10 degrees off, stays free. The flipped rows expect the same angles, so the
// flip must be undone before the pointer is turned into an angle.
TEST(VideoTransformer, RotationSnapsNearQuarterTurns) {
    struct Case {
        double dragged;
        bool flippedY;
        double angle;
    };
    const Case cases[] = {{88, false, 90},  {2, false, 0},     {358, false, 0},   {45, false, 45},
                          {178, false, 180}, {271.5, false, 270}, {100, false, 100}, {135, true, 135},
                          {92, true, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dragged to " << c.dragged << " flipped " << c.flippedY);
        CVideoTransformer t;
        t.setBaseInfo(false, 1920, 1080, kHd, true);
        if (c.flippedY) {
            t.setVFlip(true);
        }
        CallbackCounts counts;
        // Counting starts after the optional flip, so the single change expected below belongs to
        // rotateTo.
        count(t, counts);
        const auto [x, y] = handleAt(t, c.dragged, c.flippedY);
        EXPECT_TRUE(t.rotateTo(x, y));
        // A pi cut to 3.14159265 is off by about 1.1e-9 of its value, which at 135 degrees is
        // roughly 1.5e-7 degrees. The general tolerance would be too tight.
        EXPECT_NEAR(t.getAngle(), c.angle, 1e-6);
        EXPECT_EQ(counts.changed, 1);
    }
}

// Length in units of the canvas height: the width is multiplied by the aspect before the two are
// combined. Squaring drops the signs, so a mirrored clip measures the same as a plain one.
double diagonal(const CVideoTransformer& t) {
    return std::hypot(t.sizeX * t.aspect, t.sizeY);
}

// Handles 0 and 4 are opposite corners, as are 2 and 6, so each row names the fixed corner and
// moves the other. If the pointer crosses the anchor while mirroring is off, the clip shrinks to a
// smallest diagonal and keeps positive sizes.
TEST(VideoTransformer, CornerDragsKeepTheAspectAndStopShortOfFlipping) {
    struct Case {
        const char* what;
        int anchor;  // the handle held in place
        double x;
        double y;
        double angle;
        bool allowFlip;
        // With -1 no minimum applies and the floor of 0.001 remains; 0.05 raises that floor. Both
        // are measured like diagonal() does, in canvas heights.
        double minSize;
        double wantDiagonal;  // 0: not checked
    };
    const Case cases[] = {
        {"grow from corner 4", 0, 0.9, 0.7, 0, false, -1, 0},
        {"shrink from corner 0", 4, 0.4, 0.45, 0, false, -1, 0},
        {"corner 2", 6, 0.1, 0.9, 0, false, -1, 0},
        {"corner 6, rotated", 2, 0.8, 0.2, 30, false, -1, 0},
        {"across the anchor stops at 0.001", 0, 0.1, 0.1, 0, false, -1, 0.001},
        {"across the anchor stops at the minimum size", 0, 0.1, 0.1, 0, false, 0.05, 0.05},
        {"across the anchor, rotated", 4, 0.95, 0.9, 20, false, -1, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVideoTransformer t;
        t.setBaseInfo(false, 1280, 720, kHd, true);
        t.setSize(0.5, 0.5);
        t.setAngle(c.angle);
        t.setMinSize(c.minSize, -1);
        const double ratio = t.sizeX / t.sizeY;
        // Copied before the drag, because the resize moves the clip's centre and with it the
        // handles. The copy serves as the fixed point of the drag and afterwards as the reference
        // for the same handle's new place.
        const DragArea anchor = t.getDragArea(c.anchor);
        t.dragResize(c.allowFlip, false, c.x, c.y, anchor);
        // Angles go through degrees with pi as 3.14159265, so the aspect holds to about 1e-8.
        EXPECT_NEAR(t.sizeX / t.sizeY, ratio, 1e-7);
        EXPECT_GT(t.sizeX, 0.0);
        EXPECT_GT(t.sizeY, 0.0);
        // The anchor did not move.
        EXPECT_NEAR(t.getDragArea(c.anchor).x, anchor.x, 1e-7);
        EXPECT_NEAR(t.getDragArea(c.anchor).y, anchor.y, 1e-7);
        if (c.wantDiagonal > 0.0) {
            EXPECT_NEAR(diagonal(t), c.wantDiagonal, 1e-7);
        }
    }
}

// The first flag of dragResize permits mirroring and the second frees the aspect. Every drag also
// shifts the centre to hold its anchor, so size and position are both put back to a half-size
// centred clip before the next one.
TEST(VideoTransformer, DragsMayMirrorWhenAllowedAndNeverExceedTheAreaLimit) {
    CVideoTransformer t;
    t.setBaseInfo(false, 1920, 1080, kHd, true);
    t.setSize(0.5, 0.5);
    // Handle 0 of the centred half-size clip is at (0.25, 0.25). The pointer at (0.1, 0.1) is
    // beyond it on both axes, so both sizes turn negative, which means mirrored both ways.
    t.dragResize(true, false, 0.1, 0.1, t.getDragArea(0));  // corner 4 dragged past corner 0
    EXPECT_LT(t.sizeX, 0.0);
    EXPECT_LT(t.sizeY, 0.0);

    t.setSize(0.5, 0.5);
    t.setPos(0.5, 0.5);
    t.dragResize(false, false, 0.1, 0.55, t.getDragArea(1));  // edge 5 dragged past edge 1
    // An edge drag alters one axis: the width stops at the 0.001 floor, counted in canvas heights,
    // and the height keeps its 0.5.
    EXPECT_NEAR(t.sizeX * t.aspect, 0.001, 1e-12);
    EXPECT_NEAR(t.sizeY, 0.5, kVideoTransformerTol);

    t.setSize(0.5, 0.5);
    t.setPos(0.5, 0.5);
    t.dragResize(false, false, 0.9, 60.0, t.getDragArea(0));
    EXPECT_LE(std::abs(t.sizeX * t.sizeY), 20.0 + 1e-6);  // 20 times the fitted area
    // The lower bound makes sure that the limit caps the clip at a large size instead of rejecting
    // the drag or collapsing the clip.
    EXPECT_GT(std::abs(t.sizeX * t.sizeY), 1.0);

    t.setSize(0.5, 0.5);
    t.setPos(0.5, 0.5);
    t.dragResize(false, true, 0.9, 0.6, t.getDragArea(0));  // free: the aspect follows the pointer
    // The sizes are the distances from the anchor at (0.25, 0.25) to the pointer: 0.9 - 0.25 =
    // 0.65 and 0.6 - 0.25 = 0.35.
    EXPECT_NEAR(t.sizeX, 0.65, kVideoTransformerTol);
    EXPECT_NEAR(t.sizeY, 0.35, kVideoTransformerTol);
}

// Edits do not nest. A repeated beginEdit or endEdit raises no second callback, and the first
// endEdit closes the edit however often it was begun.
TEST(VideoTransformer, OneDragIsOneEdit) {
    CVideoTransformer t;
    t.setBaseInfo(false, 1920, 1080, kHd, true);
    CallbackCounts counts;
    count(t, counts);
    t.notifyChanged();  // outside an edit: nothing
    t.endEdit(true);
    EXPECT_EQ(counts.changed + counts.ends, 0);

    t.beginEdit();
    t.beginEdit();
    // Taken once for the whole drag: both moves resize against the same fixed point, not against a
    // handle read again after the first move.
    const DragArea anchor = t.getDragArea(0);
    t.dragResize(true, false, 0.9, 0.8, anchor);
    t.dragResize(true, false, 0.8, 0.7, anchor);
    t.setPos(0.4, 0.4);
    t.notifyChanged();
    t.endEdit(true);
    t.endEdit(true);
    EXPECT_EQ(counts.begins, 1);
    EXPECT_EQ(counts.ends, 1);
    EXPECT_TRUE(counts.lastEndChanged);
    // Two drags, one setPos and the explicit notifyChanged make four. Changes are reported as they
    // happen, not gathered up until the edit ends.
    EXPECT_EQ(counts.changed, 4);
    EXPECT_FALSE(t.isEditing());

    // With the callbacks gone the next setPos must leave the tally at 4.
    t.clearCallbacks();
    t.setPos(0.5, 0.5);
    EXPECT_EQ(counts.changed, 4);
}

// When the aspect changes, the clip keeps its size and its offset from the middle in pixels. From
// 3840 to 2160 wide, 0.4 * 3840 = 1536 pixels becomes 0.7111 of the width, and the offset of -768
// pixels moves the centre from 0.3 to 0.1444. The height stays 2160, so nothing vertical changes.
TEST(VideoTransformer, CanvasChangesRescaleOnlyForANewAspect) {
    CVideoTransformer t;
    t.setBaseInfo(false, 1920, 1080, kHd, true);
    t.setSize(0.4, 0.6);
    t.setPos(0.3, 0.6);
    CallbackCounts counts;
    count(t, counts);

    // The new size has to be stored even though the placement is untouched, since the later
    // rescale starts from 3840 and not from 1920.
    t.setCanvasSize({3840, 2160}, 1.0);  // same aspect: stored, nothing else
    EXPECT_EQ(counts.changed, 0);
    EXPECT_EQ(t.targetWidth, 3840);
    EXPECT_DOUBLE_EQ(t.sizeX, 0.4);
    EXPECT_DOUBLE_EQ(t.centerPosX, 0.3);

    t.setCanvasSize({3840, 2160}, 1.0);  // the same size: only the callback
    EXPECT_EQ(counts.changed, 1);

    t.setCanvasSize({2160, 2160}, 1.0);  // square canvas
    EXPECT_EQ(counts.changed, 2);
    EXPECT_NEAR(t.sizeX, 0.4 * 3840 / 2160, kVideoTransformerTol);
    EXPECT_NEAR(t.sizeY, 0.6, kVideoTransformerTol);
    EXPECT_NEAR(t.centerPosX, (0.3 - 0.5) * 3840 / 2160 + 0.5, kVideoTransformerTol);
    EXPECT_NEAR(t.aspect, 1.0, kVideoTransformerTol);
}

// Each size is multiplied by new fit / old fit. The old fit is 1 x 1 and the new one 0.5625 x 1,
// so -0.5 becomes -0.28125, still mirrored, and 0.25 stays. Position, angle and overlay flag
// survive.
TEST(VideoTransformer, SourceSizeChangesKeepTheScaleRelativeToTheFit) {
    CVideoTransformer t;
    t.setBaseInfo(false, 1920, 1080, kHd, true);
    t.setSize(-0.5, 0.25);
    t.setPos(0.3, 0.4);
    t.setAngle(30.0);
    // Switched on after the set-up to show that the flag is carried over without the half-size
    // overlay placement being applied again; the expected width is not halved.
    t.setOverlay(true);
    CallbackCounts counts;
    count(t, counts);
    t.setSourceSize(1080, 1080);  // a square crop: fit 0.5625 x 1
    EXPECT_NEAR(t.sizeX, -0.5 * 0.5625, kVideoTransformerTol);
    EXPECT_NEAR(t.sizeY, 0.25, kVideoTransformerTol);
    EXPECT_DOUBLE_EQ(t.centerPosX, 0.3);
    EXPECT_DOUBLE_EQ(t.centerPosY, 0.4);
    EXPECT_DOUBLE_EQ(t.getAngle(), 30.0);
    EXPECT_TRUE(t.isOverlay());
    EXPECT_EQ(t.srcWidth, 1080);
    EXPECT_EQ(counts.changed, 1);
}

// Mode 0 fits inside, 1 fills the width and 2 fills the height. At a quarter turn the axes trade
// places: the 1.0 x 0.5625 rectangle is 1920 x 607.5 pixels, so upright it is 1920 high and must
// shrink by 1080 / 1920 = 0.5625, giving 0.5625 x 0.31640625. Signs, and so mirroring, are kept.
TEST(VideoTransformer, FitModesCentreAndSizeTheClip) {
    struct Case {
        const char* what;
        double sizeX;
        double sizeY;
        double angle;
        double x;
        int mode;
        double wantX;
        double wantY;
        double wantAngle;
        // Expected return value of adapt: true if size, position or angle had to change, false if
        // the clip already matched.
        bool changed;
    };
    // A square picture on a 16:9 canvas: fitted it is 0.5625 x 1.
    const Case cases[] = {
        {"fit inside from half size", 0.28125, 0.5, 0, 0.5, 0, 0.5625, 1.0, 0, true},
        {"fit inside, already fitted", 0.5625, 1.0, 0, 0.5, 0, 0.5625, 1.0, 0, false},
        {"fit inside, only moved", 0.5625, 1.0, 0, 0.3, 0, 0.5625, 1.0, 0, true},
        {"fill the width", 0.28125, 0.5, 0, 0.5, 1, 1.0, 1.0 / 0.5625, 0, true},
        {"fill the height", 0.28125, 0.5, 0, 0.5, 2, 0.5625, 1.0, 0, true},
        {"fill the height, mirrored", -0.28125, 0.5, 0, 0.5, 2, -0.5625, 1.0, 0, true},
        // Turned sideways the rectangle's height lies across the canvas width.
        {"fill the width at 90 degrees", 0.28125, 0.5, 90, 0.5, 1, 1.0, 1.0 / 0.5625, 90, true},
        {"fit inside at 90 degrees, mirrored", -0.28125, 0.5, 90, 0.5, 0, -0.5625, 1.0, 90, true},
        {"fit inside at 270 degrees", 0.28125, 0.5, 270, 0.5, 0, 0.5625, 1.0, 270, true},
        {"fit inside at 270 degrees, already fitted", 0.5625, 1.0, 270, 0.5, 0, 0.5625, 1.0, 270, false},
        {"fit inside a wide rectangle at 90 degrees", 1.0, 0.5625, 90, 0.5, 0, 0.5625, 0.31640625, 90, true},
        {"a free angle is dropped", 0.5625, 1.0, 45, 0.5, 7, 0.5625, 1.0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVideoTransformer t;
        t.setBaseInfo(false, 1080, 1080, kHd, true);
        t.setSize(c.sizeX, c.sizeY);
        t.setAngle(c.angle);
        // Writing the field directly bypasses setPos, so the handles have to be recomputed by hand
        // before adapt runs.
        t.centerPosX = c.x;
        t.updateDragAreas();
        EXPECT_EQ(t.adapt(c.mode), c.changed);
        EXPECT_NEAR(t.sizeX, c.wantX, kVideoTransformerTol);
        EXPECT_NEAR(t.sizeY, c.wantY, kVideoTransformerTol);
        EXPECT_DOUBLE_EQ(t.getAngle(), c.wantAngle);
        EXPECT_DOUBLE_EQ(t.centerPosX, 0.5);
        // The handles follow the new geometry.
        CVideoTransformer fresh = t;
        // Recomputing on a copy yields the handles that belong to the final geometry. If adapt
        // left stale ones in the original, the comparison would differ.
        fresh.updateDragAreas();
        for (int i = 0; i < 9; ++i) {
            EXPECT_DOUBLE_EQ(t.getDragArea(i).x, fresh.getDragArea(i).x);
            EXPECT_DOUBLE_EQ(t.getDragArea(i).y, fresh.getDragArea(i).y);
        }
    }
}

// Angles wrap into one turn: 370 becomes 10 and -30 becomes 330. Mirroring is stored in the sign
// of the size, so resetScale goes to -1.0 and not 1.0. A full reset drops the placement and its
// validity but leaves the overlay flag and the fade directions.
TEST(VideoTransformer, ResetsAndFlags) {
    CVideoTransformer t;
    t.setBaseInfo(true, 1920, 1080, kHd, true);
    t.setFadeDirection(true, 2);
    t.setSize(-0.3, -0.2);
    t.setPos(0.2, 0.3);
    t.setAngle(370.0);
    EXPECT_DOUBLE_EQ(t.getAngle(), 10.0);
    t.setAngle(-30.0);
    EXPECT_DOUBLE_EQ(t.getAngle(), 330.0);
    EXPECT_TRUE(t.isHFlip());
    EXPECT_TRUE(t.isVFlip());
    t.resetScale();
    EXPECT_DOUBLE_EQ(t.sizeX, -1.0);
    t.reset();
    EXPECT_FALSE(t.isChanged());
    EXPECT_FALSE(t.isValid());
    EXPECT_TRUE(t.isOverlay());
    EXPECT_EQ(t.getFadeDirection(true), 2);
    // The corner list skips the edge handles: it has five entries, the last of which carries index
    // 8. It is still filled after a reset.
    EXPECT_EQ(t.getCornerAreas().size(), 5u);
    EXPECT_EQ(t.getCornerAreas()[4].index, 8);
}

TEST(VideoTransformer, TheRectangleInterfaceWritesAndReadsTheWholeTransformer) {
    CVideoTransformer t;
    t.setBaseInfo(true, 1280, 720, kHd, true);
    t.setPos(0.4, 0.6);
    t.setFadeDirection(false, 1);
    // Reading and writing through the base reference shows that callers who know just the
    // rectangle type still get the fade and overlay data along with the geometry.
    NormalizedRect& rect = t;
    rapidjson::Document doc;
    rect.writeJson(doc);
    // Fatal on purpose: indexing a rapidjson object by an absent name trips the library's own
    // assertion.
    ASSERT_TRUE(doc.HasMember("rectData"));
    EXPECT_EQ(doc["fadeOutDirect"].GetInt(), 1);
    EXPECT_DOUBLE_EQ(doc["rectData"]["centerPosX"].GetDouble(), 0.4);

    // Gets no setBaseInfo call, so its position, flags and initialised state can come from the
    // JSON alone. readJson returns 0 on success.
    CVideoTransformer copy;
    NormalizedRect& copyRect = copy;
    ASSERT_EQ(copyRect.readJson(doc), 0);
    EXPECT_DOUBLE_EQ(copy.centerPosY, 0.6);
    EXPECT_EQ(copy.getFadeDirection(false), 1);
    EXPECT_TRUE(copy.isOverlay());
    EXPECT_TRUE(copy.isBaseInfoInited());
    EXPECT_DOUBLE_EQ(copy.getDragArea(4).x, t.getDragArea(4).x);  // handles follow the read geometry
}

// The choice goes by magnitude and per axis: 2.0 still uses program 1, while -2.5 on one axis is
// enough for program 6. With the pixel-filter mask the stored size is ignored and the fitted scale
// counts, which is 1 here for a 64x36 picture on a 64x36 canvas.
TEST(VideoTransformer, EnlargedOrMirroredClipsUseTheBSplineProgram) {
    CVideoTransformer t;
    t.setBaseInfo(false, 64, 36, {64, 36}, true);
    struct Case {
        double sizeX;
        double sizeY;
        int mask;
        int program;
    };
    const Case cases[] = {
        {1.0, 1.0, kCtrlMaskFull, 1},  {2.0, 2.0, kCtrlMaskFull, 1},   {3.0, 3.0, kCtrlMaskFull, 6},
        {-3.0, 3.0, kCtrlMaskFull, 6}, {1.0, -2.5, kCtrlMaskFull, 6},  {3.0, 3.0, kCtrlMaskPixelFilters, 1},
    };
    for (const Case& c : cases) {
        t.setSize(c.sizeX, c.sizeY);
        EXPECT_EQ(t.scaleProgramIndex(c.mask, 64, 36, 64, 36), c.program) << c.sizeX << " " << c.sizeY;
    }
    // The stored size plays no part: the 16x9 picture is fitted to 64x36, and 64 / 16 = 4 is above
    // the limit.
    EXPECT_EQ(t.scaleProgramIndex(kCtrlMaskPixelFilters, 16, 9, 64, 36), 6);  // fitted 4x up
}

// ---- GL --------------------------------------------------------------------------------------------

class VideoTransformerGl : public FilterGlFixture {
protected:
    // Renders `t` over a fresh destination; returns the picture (canvas size on success).
    Picture place(CVideoTransformer& t, const Picture& input, int mask, double clipTime, bool* drew = nullptr) {
        TextureHolder source;
        TextureHolder destination;
        upload(source.get(), input);
        FrameNode node;
        // The clip time reaches the render pass through the node, and the overlay animation is
        // evaluated at that time.
        node.blockTime = clipTime;
        painter().setViewport(kCanvasW, kCanvasH, 1.0);
        // Passed by reference: they go in as the picture's size and come back as the canvas size
        // when the pass has drawn.
        int width = input.width;
        int height = input.height;
        const bool ok = t.render(&painter(), mask, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                                 nullptr, &node, kCanvasW, kCanvasH, width, height);
        if (drew != nullptr) {
            *drew = ok;
        }
        // An implication: the size is checked when render succeeded and skipped when it did not.
        // It cannot be an ASSERT, because those return without a value and this helper returns a
        // Picture.
        EXPECT_TRUE(!ok || (width == kCanvasW && height == kCanvasH));
        return ok ? download(destination.get()) : Picture{};
    }

    // Bounding box of the pixels with any alpha: x0, y0, x1, y1 (inclusive).
    static std::array<int, 4> box(const Picture& p) {
        // Starts inside out, so the first covered pixel sets all four limits. A fully clear
        // picture returns {width, height, -1, -1}.
        std::array<int, 4> b{p.width, p.height, -1, -1};
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (p.at(x, y).a > 0) {
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
                }
            }
        }
        return b;
    }

    static constexpr int kCanvasW = 64;
    static constexpr int kCanvasH = 36;
};

Picture solid(int w, int h, Rgba c) {
    return makePicture(w, h, [c](int, int) { return c; });
}

// On 64 x 36 the placement is 16 x 18 pixels around (16, 18), so it covers columns 8 to 23 and
// rows 9 to 26, both ends included.
TEST_F(VideoTransformerGl, DrawsThePlacementAtTheCanvasSize) {
    CVideoTransformer t;
    t.setBaseInfo(false, 16, 16, {kCanvasW, kCanvasH}, true);
    t.setSize(0.25, 0.5);
    t.setPos(0.25, 0.5);
    const Picture out = place(t, solid(16, 16, {200, 100, 50, 255}), kCtrlMaskFull, 0.0);
    ASSERT_EQ(out.width, kCanvasW);
    EXPECT_EQ(box(out), (std::array<int, 4>{8, 9, 23, 26}));
    const Rgba inside = out.at(16, 18);
    EXPECT_EQ(inside.r, 200);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(out.at(40, 18).a, 0);  // the rest keeps the clear colour

    // Other masks show the picture fitted, whatever the stored placement.
    const Picture fitted = place(t, solid(16, 16, {200, 100, 50, 255}), kCtrlMaskPixelFilters, 0.0);
    // A square fitted to a height of 36 is 36 pixels wide and leaves (64 - 36) / 2 = 14 clear
    // columns on each side, hence 14 to 49.
    EXPECT_EQ(box(fitted), (std::array<int, 4>{14, 0, 49, 35}));
    // So does a transformer that was never placed.
    CVideoTransformer fresh;
    EXPECT_EQ(box(place(fresh, solid(16, 16, {1, 2, 3, 255}), kCtrlMaskFull, 0.0)),
              (std::array<int, 4>{14, 0, 49, 35}));
}

TEST_F(VideoTransformerGl, OverlayClipsAreDrawnWhereTheAnimationPutsThem) {
    CVideoTransformer t;
    t.setBaseInfo(true, 16, 16, {kCanvasW, kCanvasH}, true);  // 18 x 18 pixels at the centre
    t.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
    t.setFadeDuration(true, 2.0);
    t.setFadeDirection(true, 1);  // from the top-left
    const auto [cx, cy] = t.animatedCenter(1.0);
    const Picture out = place(t, solid(16, 16, {255, 255, 255, 255}), kCtrlMaskFull, 1.0);
    // Half-way in from the corner: the clip hangs over the bottom edge of the canvas.
    const auto b = box(out);
    // One pixel of slack, because the edges fall on half pixels and may round either way. The box
    // ends are inclusive, so 1 is added before comparing them with an outer edge.
    EXPECT_NEAR(b[0], (cx - 0.140625) * kCanvasW, 1.0);
    EXPECT_EQ(b[1], 0);
    EXPECT_NEAR(b[2] + 1, (cx + 0.140625) * kCanvasW, 1.0);
    EXPECT_NEAR(b[3] + 1, (cy + 0.25) * kCanvasH, 1.0);
    EXPECT_LT(cx, 0.5);
    EXPECT_DOUBLE_EQ(t.centerPosX, 0.5);  // the clip's own placement is untouched
}

TEST_F(VideoTransformerGl, EnlargedClipsAreSmoothedByTheBSpline) {
    // A 4 x 4 checkerboard shown 12 pixels a texel: linear filtering would reach pure black and white
    // at texel centres; the B-spline never does.
    const Picture checker = makePicture(4, 4, [](int x, int y) {
        const int v = (x + y) % 2 == 0 ? 255 : 0;
        return Rgba{v, v, v, 255};
    });
    for (double sx : {3.0, -3.0}) {
        SCOPED_TRACE(sx);
        CVideoTransformer t;
        // Fitted, a texel covers 16 / 4 = 4 pixels; the size of 3.0 makes that 12 and is large
        // enough to select the B-spline program.
        t.setBaseInfo(false, 4, 4, {16, 16}, true);
        t.setSize(sx, 3.0);
        TextureHolder source;
        TextureHolder destination;
        upload(source.get(), checker);
        int width = 4;
        int height = 4;
        // Runs without a frame node, which a main clip does not need here as it has no animation
        // to time.
        ASSERT_TRUE(t.render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                             nullptr, nullptr, 16, 16, width, height));
        const Picture out = download(destination.get());
        int lo = 255;
        int hi = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The picture is grey, so the red channel stands for all three.
                lo = std::min(lo, out.at(x, y).r);
                hi = std::max(hi, out.at(x, y).r);
            }
        }
        EXPECT_GT(lo, 20);
        EXPECT_LT(hi, 235);
        EXPECT_GT(hi - lo, 10);  // still a picture, not a flat grey
    }
}

TEST_F(VideoTransformerGl, FreeAnglesGetTheirEdgesRedrawn) {
    // Without the edge bands every pixel is either inside (opaque) or outside (clear); the bands
    // add partly covered pixels along the rotated edges.
    for (double angle : {45.0, 90.0, 0.0, 30.5}) {
        SCOPED_TRACE(angle);
        CVideoTransformer t;
        t.setBaseInfo(false, 16, 16, {kCanvasW, kCanvasH}, true);
        t.setSize(0.3, 0.5);
        t.setAngle(angle);
        const Picture out = place(t, solid(16, 16, {255, 255, 255, 255}), kCtrlMaskFull, 0.0);
        int partial = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const int a = out.at(x, y).a;
                partial += a > 0 && a < 255 ? 1 : 0;
            }
        }
        const bool freeAngle = std::fmod(angle, 90.0) != 0.0;
        EXPECT_EQ(partial > 0, freeAngle) << partial << " partly covered pixels";
    }
}

// A canvas of 0 x 0 makes render return false. The size arguments must then still hold the
// picture's own 16 x 16, so that a caller can go on with the source.
TEST_F(VideoTransformerGl, WithoutItsProgramThePicturePassesUnchanged) {
    // A transformer asks for program 6 when enlarged; a mask the pass cannot draw for is refused.
    CVideoTransformer t;
    t.setBaseInfo(false, 16, 16, {kCanvasW, kCanvasH}, true);
    bool drew = true;
    TextureHolder source;
    TextureHolder destination;
    upload(source.get(), solid(16, 16, {9, 9, 9, 255}));
    int width = 16;
    int height = 16;
    drew = t.render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                    nullptr, nullptr, 0, 0, width, height);
    EXPECT_FALSE(drew);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

}  // namespace
