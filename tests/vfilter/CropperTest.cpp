// The cropper's static window and crop edits: validity and commits, ratio modes, pixel sizes and
// ranges, the saved object and what a damaged one does, and the crop size the base transform scales by.

#include <gtest/gtest.h>

#include <cmath>

#include "CropperTestSupport.h"
#include "vfilter/CBaseTransform.h"

namespace {

// Follows one static edit through its callbacks: each change of the window counts once, while
// sizes are committed by a reset and by stopping, not by the setters.
TEST(Cropper, StaticEditMakesValidAndResetCommitsTheFullFrame) {
    auto cropper = makeCropper(1920, 1080);
    EXPECT_FALSE(cropper->isValid());
    // The callbacks keep a pointer to the recorder, so it has to live as long as the edit that
    // uses it.
    CropRecorder recorder;
    recorder.start(*cropper, true);
    EXPECT_TRUE(cropper->isCropping());
    EXPECT_TRUE(cropper->isStaticCrop());
    // One pixel less than the full 1920 is already a crop.
    cropper->setCropWidth(1919, -1);
    EXPECT_TRUE(cropper->isValid());
    EXPECT_EQ(recorder.changed, 1);
    cropper->resetCrop(true);
    EXPECT_FALSE(cropper->isValid());
    EXPECT_EQ(recorder.commits, (std::vector<std::pair<int, int>>{{1920, 1080}}));
    EXPECT_EQ(recorder.changed, 2);

    // Stopping commits the static window's pixel size, never 0, and closes the edit.
    cropper->setCropWidth(0.192, -1);
    cropper->setCropHeight(0.108, -1);
    // 0.192 / 1920 and 0.108 / 1080 are both 0.0001. The node keeps that fraction, and only the
    // committed size is brought up to a whole pixel.
    EXPECT_NEAR(cropper->getStaticSize().first, 0.0001, 1e-12);
    cropper->stopCrop();
    EXPECT_EQ(recorder.commits.back(), (std::pair<int, int>{1, 1}));
    EXPECT_FALSE(cropper->isCropping());
    // Without an edit the time -1 addresses nothing.
    const int before = recorder.changed;
    cropper->setCropWidth(100, -1);
    EXPECT_EQ(recorder.changed, before);
    EXPECT_NEAR(cropper->getStaticSize().first, 0.0001, 1e-12);
}

// Choosing a known ratio mode replaces the window by the largest one of that shape, upright and
// centred. The expected sizes are fractions of the frame, so they depend on the frame's own shape
// as well.
TEST(Cropper, RatioModesShapeTheStaticWindow) {
    struct Case {
        int width;
        int height;
        int mode;
        double sizeX;
        double sizeY;
    };
    // Mode 1 on a 1080x1920 frame keeps the full width and is 1080 * 9 / 16 = 607.5 high, which is
    // 0.31640625 of 1920. Mode 3 on 1920x1080 is a square of 1080, or 0.5625 of the width. A size
    // of -1 in the table stands for the size before the call.
    const Case cases[] = {
        {1920, 1080, 1, 1.0, 1.0},         {1080, 1920, 1, 1.0, 0.31640625}, {1920, 1080, 3, 0.5625, 1.0},
        {1920, 1080, 0, 1.0, 1.0},         {1920, 1080, 5, 0.31640625, 1.0}, {1920, 1080, 7, 1.0, 1.7777777777777777 / 2.35},
        {1920, 1080, 42, -1.0, -1.0},  // unknown modes do not reshape: sizes as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        auto cropper = makeCropper(c.width, c.height);
        cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
        // The window is first made small, moved and turned, so the checks show that a known mode
        // discards all of this and an unknown one keeps the size.
        cropper->setCropWidth(0.3 * c.width, -1);
        cropper->setCropHeight(0.4 * c.height, -1);
        cropper->setCropPos(-1, 0.3 * c.width, 0.6 * c.height);
        cropper->setRotateDegree(-1, 20);
        // This has to be a copy, because the values from before are compared after setRatioMode
        // has changed the node.
        const CropNode before = cropper->getStaticNode();
        cropper->setRatioMode(c.mode, -1);
        // An unknown mode is still stored and reported, although it reshapes nothing.
        EXPECT_EQ(cropper->getRatioMode(-1), c.mode);
        const CropNode& node = cropper->getStaticNode();
        EXPECT_NEAR(node.sizeX, c.sizeX < 0 ? before.sizeX : c.sizeX, 1e-12);
        EXPECT_NEAR(node.sizeY, c.sizeY < 0 ? before.sizeY : c.sizeY, 1e-12);
        if (c.mode != 42) {
            EXPECT_DOUBLE_EQ(node.posX, 0.5);
            EXPECT_DOUBLE_EQ(node.angle, 0.0);
        }
    }
}

TEST(Cropper, PixelSizesFollowTheRatio) {
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropHeight(540, -1);
    // Free: only the width changes.
    cropper->setCropWidth(960, -1);
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().sizeX, 0.5);
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().sizeY, 0.5);
    // 1:1 keeps the pixel shape square.
    cropper->setRatioMode(3, -1);
    // In 1:1 the height follows the width in pixels, not in fractions: 540 / 1920 = 0.28125 but
    // 540 / 1080 = 0.5.
    cropper->setCropWidth(540, -1);
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().sizeX, 0.28125);
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().sizeY, 0.5);
    // The link works the other way too: a height of 216 makes the width 216.
    cropper->setCropHeight(216, -1);
    EXPECT_DOUBLE_EQ(cropper->getStaticNode().sizeX, 216.0 / 1920.0);
    CVideoCropper::Range w;
    CVideoCropper::Range h;
    ASSERT_TRUE(cropper->getCropSize(-1, w, h));
    EXPECT_DOUBLE_EQ(w.value, 216.0);
    EXPECT_DOUBLE_EQ(h.value, 216.0);
    // Upright at the centre: a square of the full height at most.
    EXPECT_NEAR(h.max, 1080.0, 1e-9);
    // The width could grow to 1920 on its own, but the square reaches the frame's height first.
    EXPECT_NEAR(w.max, 1080.0, 1e-9);
}

TEST(Cropper, StaticRangesKeepTheWindowInsideTheFrame) {
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropWidth(0.2 * 1920, -1);
    cropper->setCropHeight(0.3 * 1080, -1);
    cropper->setCropPos(-1, 0.2 * 1920, 0.5 * 1080);
    double minW = 0;
    double maxW = 0;
    double minH = 0;
    double maxH = 0;
    ASSERT_TRUE(cropper->getSizeRangeNormalized(-1, minW, maxW, minH, maxH));
    // The limits hold for the centre where it is. At x = 0.2 the nearer side is 0.2 away, so the
    // width can be 2 * 0.2 = 0.4; at y = 0.5 the full height fits.
    EXPECT_NEAR(maxW, 0.4, 1e-12);
    EXPECT_NEAR(maxH, 1.0, 1e-12);
    EXPECT_GT(minW, 0.0);
    CVideoCropper::Range x;
    CVideoCropper::Range y;
    ASSERT_TRUE(cropper->getCropPos(-1, x, y));
    EXPECT_NEAR(x.value, 384.0, 1e-9);
    // The centre has to stay half a window away from each side: a width of 0.2 leaves 0.1 to 0.9,
    // and a height of 0.3 starts at 0.15.
    EXPECT_NEAR(x.min, 0.1 * 1920, 1e-9);
    EXPECT_NEAR(x.max, 0.9 * 1920, 1e-9);
    EXPECT_NEAR(y.min, 0.15 * 1080, 1e-9);

    // Turned by an angle that is no right angle, a maximal window still fits: its corners stay in.
    cropper->setCropPos(-1, 960, 540);
    cropper->setRotateDegree(-1, 25);
    ASSERT_TRUE(cropper->getSizeRangeNormalized(-1, minW, maxW, minH, maxH));
    // The width is taken just under the maximum, so rounding cannot push it over the limit.
    cropper->setCropWidth(maxW * 1920 * 0.999, -1);
    // The corners are in fractions of the frame, so 0 and 1 are its sides; the small margin allows
    // for rounding in the sines and cosines.
    for (const DragArea& corner : cropper->getCornerAreas()) {
        EXPECT_GE(corner.x, -1e-9);
        EXPECT_LE(corner.x, 1.0 + 1e-9);
    }
}

// A key frame may be larger than the static window, which then shows smaller with a border around
// it, so the frame's edges set no upper limit here.
TEST(Cropper, KeyFramedWindowsHaveNoSizeLimit) {
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_DOUBLE_EQ(cropper->addNodeAt(1.0), 1.0);
    double minW = 0;
    double maxW = 0;
    double minH = 0;
    double maxH = 0;
    ASSERT_TRUE(cropper->getSizeRangeNormalized(1.0, minW, maxW, minH, maxH));
    // The missing limit is reported as a large finite number, not as infinity.
    EXPECT_EQ(maxW, 2147483646.0);
    EXPECT_EQ(maxH, 2147483646.0);
    // There is no key frame at 2.0, so the call fails instead of answering for a neighbouring one.
    EXPECT_FALSE(cropper->getSizeRangeNormalized(2.0, minW, maxW, minH, maxH));
    // A key frame is measured in pixels of the static window.
    cropper->stopCrop();
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropWidth(960, -1);
    cropper->stopCrop();
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    CVideoCropper::Range w;
    CVideoCropper::Range h;
    ASSERT_TRUE(cropper->getCropSize(1.0, w, h));
    // The static window is now 960x1080 and the key frame holds 0.5 of it each way, hence 480 and
    // 540. Measured against the source the width would have been 960.
    EXPECT_DOUBLE_EQ(w.value, 480.0);
    EXPECT_DOUBLE_EQ(h.value, 540.0);
}

TEST(Cropper, FrameRateOfZeroOrBelowCountsAs25) {
    struct Case {
        bool picture;
        double rate;
        double want;
    };
    // NaN is in the list because it fails every comparison: a test for rate <= 0 would let it
    // through. A picture gets 25 whatever rate it is given.
    for (const Case& c : {Case{false, 30.0, 30.0}, Case{false, 0.0, 25.0}, Case{false, -5.0, 25.0},
                          Case{false, std::nan(""), 25.0}, Case{true, 60.0, 25.0}}) {
        auto cropper = makeCropper(1920, 1080, 0.0, 10.0, c.picture, c.rate);
        EXPECT_DOUBLE_EQ(cropper->getFrameRate(), c.want);
        cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
        // At 25 frames a second 1.003 s is 25.075 frames, a time between two frames. A rate of 0
        // or NaN used to place it would show up here as an infinite or NaN time.
        const double t = cropper->addNodeAt(1.003);
        EXPECT_TRUE(std::isfinite(t));
    }
}

TEST(Cropper, JsonRoundTripKeepsStaticAndKeyFramedNodes) {
    auto cropper = makeCropper(1920, 1080, 1.0, 6.0);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropWidth(1000, -1);
    cropper->setRotateDegree(-1, 10);
    cropper->stopCrop();
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    cropper->addNodeAt(2.0);
    cropper->setNodeDuration(2.0, 0.5);
    cropper->setSmoothType(3, 2.0);
    cropper->addNodeAt(4.0);
    cropper->setNodeSmooth(false, 4.0);
    cropper->setCropPos(4.0, 100, 200);
    cropper->stopCrop();
    rapidjson::Document doc;
    cropper->writeJson(doc);
    // The saved text is the yardstick: reading it into a fresh cropper and writing that one again
    // must give the same characters, which covers each saved member without naming it.
    const std::string text = toJson(doc);
    EXPECT_NE(text.find(R"("version":0,"baseData":)"), std::string::npos);

    CVideoCropper copy(false, 25);
    ASSERT_EQ(copy.readJson(parseJson(text)), 0);
    rapidjson::Document again;
    copy.writeJson(again);
    EXPECT_EQ(toJson(again), text);
    EXPECT_TRUE(copy.isValid());
    // Equal texts would not reveal a value that is missing from both, so some values set above are
    // also read back through the getters.
    EXPECT_EQ(copy.getNodes(), (std::vector<double>{2.0, 4.0}));
    EXPECT_FALSE(copy.isNodeSmooth(4.0));
    EXPECT_EQ(copy.getSmoothType(2.0), 3);
}

TEST(Cropper, JsonKeyFramesCloserThanAMicrosecondAreOne) {
    CVideoCropper cropper(false, 25);
    const std::string text = cropDocument(R"({"sizeX": 0.5})", R"([{"time": 1.0, "posX": 0.25},
                                                                   {"time": 1.0000005, "posX": 0.75}])");
    ASSERT_EQ(cropper.readJson(parseJson(text)), 0);
    ASSERT_EQ(cropper.getDynamicNodes().size(), 1u);
    // The two times are half a microsecond apart and fall together; the later entry of the array
    // wins, with posX 0.75.
    EXPECT_DOUBLE_EQ(cropper.getDynamicNodes().begin()->second.posX, 0.75);
    EXPECT_DOUBLE_EQ(cropper.getStaticNode().sizeX, 0.5);
    EXPECT_DOUBLE_EQ(cropper.getStaticNode().sizeY, 1.0);  // members left out take their defaults
}

// Changes the first match in a copy of the text. The searched part must occur, spaces included:
// otherwise find returns npos and replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

TEST(Cropper, DamagedJsonIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        bool staticRead;  // the static part was read before the refusal
    };
    // A sizeX of 0.5 differs from the default 1.0, so the size found after a refusal tells whether
    // the static part had been read.
    const std::string good = R"({"sizeX": 0.5})";
    const Case cases[] = {
        {"not an object", "[1, 2]", false},
        {"no baseData", R"({"rectData": {}, "isPic": false, "staticNode": {}})", false},
        {"rectData a string", R"({"baseData": {"valid": true, "fileTotalDuration": 1, "fileCuttedStart": 0,
            "fileCuttedDuration": 1, "blockDuration": 1}, "rectData": "x", "isPic": false, "staticNode": {}})",
         false},
        {"isPic a number", replaced(cropDocument(good, ""), "\"isPic\": false", "\"isPic\": 1"), false},
        {"staticNode missing", replaced(cropDocument(good, ""), "\"staticNode\"", "\"other\""), false},
        {"static posX a string", cropDocument(R"({"posX": "left"})", ""), false},
        {"static ratioMode a fraction", cropDocument(R"({"ratioMode": 1.5})", ""), false},
        {"dynamicNodes an object", cropDocument(good, R"({"time": 1})"), true},
        {"key frame smoothness a number", cropDocument(good, R"([{"time": 1, "smoothness": 1}])"), true},
        {"key frame not an object", cropDocument(good, R"([7])"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoCropper cropper(false, 25);
        const rapidjson::Document doc = parseJson(c.text);
        EXPECT_EQ(cropper.readJson(doc), -1);
        EXPECT_DOUBLE_EQ(cropper.getStaticNode().sizeX, c.staticRead ? 0.5 : 1.0);
        // A refusal during the key frames leaves the static node as read but no key frame behind.
        EXPECT_TRUE(cropper.getDynamicNodes().empty());
    }
}

TEST(Cropper, BaseTransformScalesByTheCroppedSize) {
    auto cropper = makeCropper(1920, 1080);
    const auto full = cropper->getCroppedFrameSize(1920, 1080);
    // The cropped sizes carry an extra half pixel: 1920 + 0.5 for the full frame, and 0.5 * 1920 +
    // 0.5 = 960.5 once it is cropped.
    EXPECT_DOUBLE_EQ(full.first, 1920.5);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper->setCropWidth(960, -1);
    cropper->setCropHeight(540, -1);
    cropper->stopCrop();
    const auto [cw, ch] = cropper->getCroppedSize(1920, 1080);
    EXPECT_DOUBLE_EQ(cw, 960.5);
    EXPECT_DOUBLE_EQ(ch, 540.5);

    CBaseTransform uncropped;
    // The same frame is scaled to the same 400x225 twice. Uncropped, the height shrinks to about
    // 0.21 of its size, cropped only to about 0.42, and that difference selects another scaling
    // mode.
    uncropped.updateScale(nullptr, nullptr, 1920, 1080, 400, 225, kCtrlMaskPixelFilters);
    EXPECT_EQ(uncropped.getMode(), CBaseTransform::LinearEx);
    CBaseTransform cropped;
    cropped.updateScale(cropper.get(), nullptr, 1920, 1080, 400, 225, kCtrlMaskPixelFilters);
    EXPECT_EQ(cropped.getMode(), CBaseTransform::BiCubicTriangular);
    // The ratio is the height's, 225 / 540.5 = 0.41628, and not the width's 400 / 960.5 = 0.41645.
    EXPECT_FLOAT_EQ(cropped.getRatio(), static_cast<float>(225.0 / 540.5));
}

}  // namespace
