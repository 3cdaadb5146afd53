// Rotating, moving and resizing crop windows: the static window stays inside the frame (rotations
// shrink it, moves stop at the edge, handle drags are limited), key-framed windows snap to the static
// window's sides, and drags snap corners onto the frame.

#include <gtest/gtest.h>

#include <cmath>

#include "CropperTestSupport.h"

namespace {

// Normalised x and y each span 0 to 1 over sides of different pixel length, so equal distances on
// screen need the x part divided by this.
constexpr double kAspect = 1920.0 / 1080.0;

// Opens a static edit on a 1920 x 1080 frame. Arguments are fractions of the frame, while the
// setters take pixels, hence the multiplication; -1 as the time addresses the static window
// instead of a key frame.
std::unique_ptr<CVideoCropper> staticEdit(double w = 1.0, double h = 1.0, double x = 0.5, double y = 0.5) {
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropWidth(w * 1920, -1);
    cropper->setCropHeight(h * 1080, -1);
    cropper->setCropPos(-1, x * 1920, y * 1080);
    return cropper;
}

// The frame is convex, so four corners inside it put the whole rotated window inside. The 1e-9
// slack lets a corner that rests on an edge differ by rounding.
void expectInsideFrame(const NormalizedRect& rect) {
    for (const DragArea& corner : rect.getCornerAreas()) {
        EXPECT_GE(corner.x, -1e-9);
        EXPECT_LE(corner.x, 1.0 + 1e-9);
        EXPECT_GE(corner.y, -1e-9);
        EXPECT_LE(corner.y, 1.0 + 1e-9);
    }
}

TEST(CropDrag, StaticRotationIsKeptWithinOneTurn) {
    struct Case {
        double degree;
        double angle;
    };
    // The stored angle is the asked degree reduced to [0, 360) and negated: 450 becomes 90 and is
    // stored as -90, while -30 becomes 330 and is stored as -330. The getter negates it again, so
    // it reports 90 and 330.
    for (const Case& c : {Case{450, -90}, Case{-30, -330}, Case{360, -360 + 360}, Case{0, 0}, Case{725, -5}}) {
        SCOPED_TRACE(c.degree);
        auto cropper = staticEdit(0.2, 0.2);
        cropper->setRotateDegree(-1, c.degree);
        EXPECT_NEAR(cropper->getStaticNode().angle, c.angle, 1e-9);
        EXPECT_NEAR(cropper->getRotateDegree(-1), -c.angle, 1e-9);
    }
    double min = 0;
    double max = 0;
    auto cropper = staticEdit();
    cropper->getRotateRange(-1, min, max);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 360.0);
    // A key frame keeps any angle.
    cropper->stopCrop();
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    cropper->addNodeAt(1.0);
    cropper->setRotateDegree(1.0, 450);
    EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(1.0).angle, -450.0);
    // The turn leaves the new key frame at its half size; only static windows shrink to fit.
    EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(1.0).sizeX, 0.5);
    cropper->getRotateRange(1.0, min, max);
    EXPECT_EQ(max, 2147483646.0);
}

TEST(CropDrag, RotatingTheFullFrameShrinksItIntoTheFrame) {
    auto cropper = staticEdit();
    cropper->rememberSize(-1);
    cropper->setRotateDegree(-1, 90);
    // Turned by 90 degrees, the 1920 px side stands upright in 1080 px of height, so both sides
    // scale by 1080 / 1920 = 0.5625 and the shape is kept.
    EXPECT_NEAR(cropper->getStaticNode().sizeX, 0.5625, 1e-9);
    EXPECT_NEAR(cropper->getStaticNode().sizeY, 0.5625, 1e-9);
    expectInsideFrame(*cropper);
    // Turning back starts again from the remembered size.
    cropper->setRotateDegree(-1, 0);
    EXPECT_NEAR(cropper->getStaticNode().sizeX, 1.0, 1e-9);
    // With the remembered size gone, each turn starts from the current size. The 45 degree turn
    // shrinks the window to about 0.51 (1080 over (1920 + 1080) * sin 45), and turning back to 0
    // no longer restores 1.0.
    cropper->forgetSize();
    cropper->setRotateDegree(-1, 45);
    const double shrunk = cropper->getStaticNode().sizeX;
    EXPECT_LT(shrunk, 0.6);
    expectInsideFrame(*cropper);
    cropper->setRotateDegree(-1, 0);
    EXPECT_NEAR(cropper->getStaticNode().sizeX, shrunk, 1e-9);
}

TEST(CropDrag, RotationDragsSnapToRightAngles) {
    struct Case {
        double turn;  // degrees the pointer turned about the centre
        double stored;
    };
    // A drag adds the pointer's turn to the stored angle, then brings it into (-360, 0]: 89.5
    // snaps to 90 and is stored as 90 - 360 = -270. At 87.5 the right angle is 2.5 degrees away,
    // too far to snap, so -272.5 is kept.
    for (const Case& c : {Case{89.5, -270}, Case{87.5, -272.5}, Case{0.0, 0.0}, Case{-1.5, 0.0}, Case{181.0, -180}}) {
        SCOPED_TRACE(c.turn);
        auto cropper = staticEdit(0.3, 0.3);
        const double rad = c.turn / 180.0 * 3.14159265358979;
        // The pointer runs on a true circle about the centre: 0.2 of the height is 216 px, and 0.2
        // / kAspect of the width is also 216 px. Without the division the angle in pixels would
        // differ from the turn.
        const double x0 = 0.5 + 0.2 / kAspect;
        const double x = 0.5 + 0.2 * std::cos(rad) / kAspect;
        const double y = 0.5 + 0.2 * std::sin(rad);
        ASSERT_TRUE(cropper->rotateByDrag(0.0, 0.3, 0.3, x, y, x0, 0.5));
        EXPECT_NEAR(cropper->getStaticNode().angle, c.stored, 1e-6);
        EXPECT_NEAR(cropper->getStaticNode().sizeX, 0.3, 1e-9);
    }
    // A key frame turns the nearer way and is not limited to one turn.
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_FALSE(cropper->rotateByDrag(0.0, 0.5, 0.5, 0.6, 0.6, 0.7, 0.5));  // nothing chosen
    cropper->addNodeAt(1.0);
    const double rad = 100.0 / 180.0 * 3.14159265358979;
    const double k = kAspect;  // the static window is the full frame
    ASSERT_TRUE(cropper->rotateByDrag(0.0, 0.5, 0.5, 0.5 + 0.2 * std::cos(rad) / k, 0.5 + 0.2 * std::sin(rad),
                                      0.5 + 0.2 / k, 0.5));
    // The static window would store this turn as -260; the key frame keeps +100.
    EXPECT_NEAR(cropper->getDynamicNodes().at(1.0).angle, 100.0, 1e-6);
}

TEST(CropDrag, KeyFramedWindowsSnapToTheStaticSides) {
    struct Case {
        double x;
        double want;
    };
    // Half-size window: its left side 10 px from the static side lands on it; a centre 6.4 px from
    // the middle snaps there; 20 px away nothing snaps.
    for (const Case& c : {Case{0.265625, 0.25}, Case{0.51, 0.5}, Case{0.28125, 0.28125}}) {
        SCOPED_TRACE(c.x);
        auto cropper = makeCropper(1920, 1080);
        cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
        cropper->addNodeAt(1.0);
        // The result tells whether the window ended somewhere other than asked, so it is true only
        // in the cases that snap.
        EXPECT_EQ(cropper->moveTo(640, 360, c.x, 0.5), c.want != c.x);
        EXPECT_NEAR(cropper->getDynamicNodes().at(1.0).posX, c.want, 1e-12);
        EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(1.0).posY, 0.5);
    }
}

TEST(CropDrag, StaticMovesStopWhereTheRotatedCornerTouches) {
    auto cropper = staticEdit(0.4, 0.4);
    cropper->setRotateDegree(-1, 30);
    EXPECT_TRUE(cropper->moveTo(640, 360, 0.95, 0.5));
    double maxX = 0;
    cropper->getMaxXCorner(&maxX);
    // The 768 x 432 px window turned by 30 degrees reaches (768 cos 30 + 432 sin 30) / 2, about
    // 441 px or 0.229 of the width, from its centre. The centre therefore stops near 0.771 instead
    // of 0.95.
    EXPECT_NEAR(maxX, 1.0, 1e-9);
    EXPECT_LT(cropper->getStaticNode().posX, 0.95);
    expectInsideFrame(*cropper);
    EXPECT_FALSE(cropper->moveTo(640, 360, 0.5, 0.5));
    // Without a chosen window nothing moves.
    cropper->stopCrop();
    EXPECT_FALSE(cropper->moveTo(640, 360, 0.1, 0.1));
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().posX, 0.5);
}

TEST(CropDrag, RatioCornerDragsKeepTheShapeInsideTheFrame) {
    struct Case {
        double degree;
        double x;
        double y;
    };
    // Targets lie both beyond the frame and within it. At 200 degrees the handle's corner is on
    // the other side of the centre, so the pointer pulls it across the window; the size must still
    // come out positive.
    const Case cases[] = {{0, 1.3, 1.2}, {0, 0.9, 0.95}, {0, 0.6, 0.58}, {20, 1.3, 1.2}, {20, 0.95, 0.6}, {200, 1.1, 1.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " to " << c.x << "," << c.y);
        auto cropper = staticEdit();
        cropper->setRatioMode(1, -1);
        cropper->setCropWidth(960, -1);
        cropper->setRotateDegree(-1, c.degree);
        // A copy of the window as it was when the drag began. The handle is dragged relative to
        // this, so it must not change along with the cropper.
        const NormalizedRect start = *cropper;
        cropper->dragHandle(start, 4, 640, 360, false, c.x, c.y, false);
        const CropNode& node = cropper->getStaticNode();
        // Sizes are fractions of different sides, so the ratio has to be compared in pixels.
        EXPECT_NEAR(node.sizeX * 1920 / (node.sizeY * 1080), 16.0 / 9.0, 1e-9);
        EXPECT_GT(node.sizeX, 0.0);
        expectInsideFrame(*cropper);
        EXPECT_EQ(cropper->lastDragArea, 4);
    }
}

TEST(CropDrag, EdgeDragsWithoutARatioChangeOneSide) {
    auto cropper = staticEdit(0.4, 0.4, 0.4, 0.4);
    const NormalizedRect start = *cropper;
    cropper->dragHandle(start, 5, 640, 360, false, 0.9, 0.1, false);
    const CropNode& node = cropper->getStaticNode();
    // The window spans 0.2 to 0.6 in x. Its right side goes to 0.9 while the left stays, giving
    // width 0.7 and centre 0.55; the pointer's y of 0.1 is ignored.
    EXPECT_NEAR(node.sizeX, 0.7, 1e-9);
    EXPECT_NEAR(node.sizeY, 0.4, 1e-9);
    EXPECT_NEAR(node.posX, 0.55, 1e-9);
    EXPECT_NEAR(node.posY, 0.4, 1e-9);
}

TEST(CropDrag, CornersSnapOntoTheFrame) {
    struct Case {
        bool keepRatio;
        double x;
        double y;
        double wantX;
        double wantY;
    };
    // Window 0.4 x 0.4 at (0.4, 0.4): corner 4 dragged to 8 points from the right side.
    for (const Case& c : {Case{false, 1.0 - 8.0 / 640, 0.7, 1.0, 0.7}, Case{true, 1.0 - 8.0 / 640, 0.6, 1.0, 1.0}}) {
        SCOPED_TRACE(c.keepRatio);
        auto cropper = staticEdit(0.4, 0.4, 0.4, 0.4);
        cropper->setViewSize(640, 360, 1.0);
        const NormalizedRect start = *cropper;
        cropper->dragHandle(start, 4, 640, 360, c.keepRatio, c.x, c.y, true);
        EXPECT_NEAR(cropper->getDragArea(4).x, c.wantX, 1e-9);
        EXPECT_NEAR(cropper->getDragArea(4).y, c.wantY, 1e-9);
        EXPECT_NEAR(cropper->getDragArea(0).x, 0.2, 1e-9);  // the opposite corner stays
    }
}

TEST(CropDrag, TheRotationHandleResizesNothing) {
    auto cropper = staticEdit(0.4, 0.4, 0.4, 0.4);
    const NormalizedRect start = *cropper;
    rapidjson::Document before;
    // Comparing the written JSON covers the saved state as a whole, not just the window's position
    // and size.
    cropper->writeJson(before);
    const int last = cropper->lastDragArea;
    for (const int handle : {8, 9, -1}) {
        cropper->dragHandle(start, handle, 640, 360, false, 0.9, 0.9, true);
    }
    rapidjson::Document after;
    cropper->writeJson(after);
    EXPECT_EQ(toJson(after), toJson(before));
    // A resizing drag records its handle here, so an ignored one must leave the old value.
    EXPECT_EQ(cropper->lastDragArea, last);
}

TEST(CropDrag, EditBracketsCallOnce) {
    auto cropper = makeCropper(1920, 1080);
    CropRecorder recorder;
    recorder.start(*cropper, true);
    cropper->beginEdit();
    // A repeated begin or end is absorbed: the callback runs only when the editing state really
    // changes.
    cropper->beginEdit();
    EXPECT_TRUE(cropper->isEditing());
    EXPECT_EQ(recorder.begins, 1);
    cropper->endEdit(true);
    cropper->endEdit(true);
    EXPECT_EQ(recorder.ends, 1);
    // This second bracket is left open on purpose, so that stopCrop has to close it. It also
    // brings the count to 2, which the last begin must not raise.
    cropper->beginEdit();
    cropper->stopCrop();
    EXPECT_FALSE(cropper->isEditing());
    cropper->beginEdit();  // the callbacks went with the edit
    EXPECT_EQ(recorder.begins, 2);
}

}  // namespace
