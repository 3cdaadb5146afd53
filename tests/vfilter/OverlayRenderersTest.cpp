// The transform frame and the crop overlay, drawn into 64x36 targets over a grey ground and read back
// at probe pixels (rows bottom first).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CropperTestSupport.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ScratchDir.h"
#include "vfilter/CCropRenderer.h"
#include "vfilter/CRectRenderer.h"

namespace {

// Width and height of the crop tests' targets. pixelAt() takes the width as its row length and
// nx() and ny() divide by the pair, so a change here moves the hand-worked probe positions below.
constexpr int kOverlayRenderersW = 64;
constexpr int kOverlayRenderersH = 36;
const Rgba kGrey{128, 128, 128, 255};

// One probe: x counts from the left and y from the bottom row, so a larger y is higher in the
// picture. The alpha of colour is not compared.
struct Expect {
    int x;
    int y;
    Rgba colour;
    const char* what;
};

// Compares each probe channel by channel and goes on after a mismatch, so one run reports the
// whole set. Rows are taken to be kOverlayRenderersW pixels long, while the height does not enter:
// that is why the 64x48 view of the first test can use it too.
void expectPixels(const std::vector<uint8_t>& pixels, const std::vector<Expect>& expects, const std::string& title,
                  int tolerance = 2) {
    for (const Expect& e : expects) {
        const Rgba px = pixelAt(pixels, kOverlayRenderersW, e.x, e.y);
        const bool same = std::abs(px.r - e.colour.r) <= tolerance && std::abs(px.g - e.colour.g) <= tolerance &&
                          std::abs(px.b - e.colour.b) <= tolerance;
        EXPECT_TRUE(same) << title << ": " << e.what << " at (" << e.x << ", " << e.y << ") is (" << px.r << ", "
                          << px.g << ", " << px.b << "), expected (" << e.colour.r << ", " << e.colour.g << ", "
                          << e.colour.b << ")";
    }
}

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlackPx{0, 0, 0, 255};
const Rgba kGreen{0, 204, 0, 255};
const Rgba kBlue{60, 157, 254, 255};
// Half of kGrey's 128, which is what the darkened area outside the crop window leaves of the
// ground.
const Rgba kMasked{64, 64, 64, 255};
const Rgba kHandleAmber{255, 189, 0, 255};
const Rgba kOutlineAmber{255, 201, 14, 255};

// Pixel position as a normalised coordinate.
double nx(double px) {
    // Pixel centres lie at half values: the centre of column 32 is 32.5, which gives 32.5 / 64 =
    // 0.5078125.
    return px / kOverlayRenderersW;
}
// Holds for the 36-row targets alone; the frame test with its 48 rows divides by its own h.
double ny(double px) {
    return px / kOverlayRenderersH;
}

}  // namespace

TEST_F(GlFixture, RectRendererDrawsTheDashedFrameTheStemAndTheHandles) {
    // A 32x13-pixel clip on a 64x48 view whose corners lie on pixel centres: x 16.5 and 48.5, y 4.5
    // and 17.5; the rotation handle 20 points above the top edge.
    constexpr int h = 48;
    CVideoTransformer transformer;
    transformer.setBaseInfo(false, 32, 13, {kOverlayRenderersW, h}, false);
    // The position is the clip's centre: 32.5 - 16 = 16.5 and 32.5 + 16 = 48.5 across, 11 - 6.5 =
    // 4.5 and 11 + 6.5 = 17.5 up.
    transformer.setPos(nx(32.5), 11.0 / h);
    CRectRenderer renderer;
    // Sets the view and scale on the transformer and on drag area 8 before updateDragAreas(),
    // because the areas are worked out from those sizes and the renderer then draws from them.
    // Calling it again with another scale reuses the same transformer and renderer.
    auto frame = [&](double scale, bool handles) {
        transformer.setViewSize(kOverlayRenderersW, h, scale);
        transformer.dragAreas[8].setViewSize(kOverlayRenderersW, h, scale);  // the rotation arm measured on this view
        transformer.updateDragAreas();
        return drawOverlay(renderer, kOverlayRenderersW, h, scale, kGrey, [&] { renderer.draw(transformer, handles); });
    };
    // Bold dashes of 10 pixels from each edge's first handle, black first: 2 to 4, 0 to 6, 2 to 0, 4 to 6.
    expectPixels(frame(1.0, false),
                 {{22, 17, kBlackPx, "top edge, first dash"},
                  {30, 17, kWhite, "top edge, second dash"},
                  {22, 4, kBlackPx, "bottom edge, first dash"},
                  {30, 4, kWhite, "bottom edge, second dash"},
                  {16, 15, kBlackPx, "left edge from handle 2"},
                  {48, 15, kBlackPx, "right edge from handle 4"},
                  {32, 11, kGrey, "inside"},
                  {32, 27, kGrey, "no stem without handles"},
                  {16, 1, kGrey, "below the frame"}},
                 "frame only");
    // With handles: dots of 5 points, handle 0 green and the others blue, and the stem from handle 3
    // up to handle 8.
    const std::vector<uint8_t> handles = frame(1.0, true);
    // Tolerance 0 asks for the exact handle colours. Handle 8 sits 20 points above the top edge,
    // which at scale 1 is 17.5 + 20 = 37.5, so its probe is in row 37.
    expectPixels(handles,
                 {{16, 4, kGreen, "handle 0"},
                  {19, 4, kGreen, "handle 0, 2.5 pixels off"},
                  {16, 10, kBlue, "handle 1"},
                  {16, 17, kBlue, "handle 2"},
                  {32, 17, kBlue, "handle 3"},
                  {48, 17, kBlue, "handle 4"},
                  {48, 10, kBlue, "handle 5"},
                  {48, 4, kBlue, "handle 6"},
                  {32, 4, kBlue, "handle 7"},
                  {32, 37, kBlue, "handle 8"},
                  {10, 1, kGrey, "6.7 pixels from handle 0"},
                  {28, 27, kGrey, "beside the stem"}},
                 "handles at scale 1",
                 0);
    // Row 27 is about midway between handle 3 at 17.5 and handle 8 at 37.5, clear of both dots.
    // The limit of 200 leaves room for a blended line edge, and equal red and blue rule out the
    // handles' blue.
    const Rgba stem = pixelAt(handles, kOverlayRenderersW, 32, 27);
    EXPECT_GT(stem.r, 200);
    EXPECT_EQ(stem.r, stem.b) << "the stem is white";
    // At scale 2 the dots are 10 pixels across.
    expectPixels(frame(2.0, true), {{10, 1, kGreen, "6.7 pixels from handle 0"}}, "handles at scale 2", 0);
}

namespace {

// Builds one key frame as JSON, with the same size for both directions: 0.5 on this view is a
// window of 32x18 pixels. std::to_string() keeps six decimals, which moves a position by far less
// than a thousandth of a pixel.
std::string node(double timeSec, double xPx, double yPx, double size, double holdSec = 0.0) {
    return R"({"time": )" + std::to_string(timeSec) + R"(, "duration": )" + std::to_string(holdSec) + R"(, "posX": )" + std::to_string(nx(xPx)) + R"(, "posY": )" +
           std::to_string(ny(yPx)) + R"(, "sizeX": )" + std::to_string(size) + R"(, "sizeY": )" +
           std::to_string(size) + "}";
}

class CropOverlay : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Without current_ the rest is left out and renderer_ stays null, so no renderer is built
        // when the base set-up has not come through.
        if (!current_) {
            return;
        }
        // The pictures must be on disk before loadDigitImages() reads the directory. Digits 1 to 3
        // are enough for the longest path here, which has three key frames.
        ASSERT_TRUE(writeDigitPictures(scratch_.path(), {{1, false, 4, 6}, {2, false, 6, 8}, {3, false, 4, 6}}));
        digits_.loadDigitImages(scratch_.path());
        renderer_ = std::make_unique<CCropRenderer>();
        // The renderer is given a pointer to digits_, so digits_ must outlive it; being declared
        // before renderer_ and having the renderer reset in TearDown() both see to that.
        renderer_->setDigitSource(&digits_);
    }
    void TearDown() override {
        // Destroys the renderer ahead of the base tear-down, so that its destructor runs while the
        // fixture's GL set-up still stands.
        renderer_.reset();
        GlFixture::TearDown();
    }

    // Parses a crop document into a new cropper. Pass "{}" for no static window and "" for no key
    // frames. The result code is checked with EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    std::unique_ptr<CVideoCropper> cropper(const std::string& staticNode, const std::string& nodes) {
        std::unique_ptr<CVideoCropper> c = makeCropper(kOverlayRenderersW, kOverlayRenderersH);
        EXPECT_EQ(c->readJson(parseJson(cropDocument(staticNode, nodes, 0.0, 10.0, kOverlayRenderersW, kOverlayRenderersH))), 0);
        return c;
    }

    // Reads scale_ at the call, so a test that wants another scale must set it before drawing.
    std::vector<uint8_t> draw(const std::function<void()>& what) {
        return drawOverlay(*renderer_, kOverlayRenderersW, kOverlayRenderersH, scale_, kGrey, what);
    }

    ScratchDir scratch_;
    CVideoFilterMgr digits_;
    std::unique_ptr<CCropRenderer> renderer_;
    double scale_ = 1.0;
};

}  // namespace

TEST_F(CropOverlay, AnOpenEditIsWhiteWithEightHandlesOtherwiseAmberWithout) {
    // A 32x18 window with edges on pixel centres: x 16.5 and 48.5, y 9.5 and 27.5.
    const std::string window = node(0.0, 32.5, 18.5, 0.5);
    std::unique_ptr<CVideoCropper> editing = cropper(window, "");
    CropRecorder recorder;
    // Starting the recorder with true is what opens the edit; the path tests below start it with
    // false.
    recorder.start(*editing, true);
    expectPixels(draw([&] { renderer_->draw(*editing, 0.0); }),
                 {{16, 14, kWhite, "outline"},
                  {32, 18, kGrey, "inside"},
                  {8, 18, kMasked, "outside, darkened"},
                  {16, 9, kHandleAmber, "handle 0"},
                  {16, 18, kHandleAmber, "handle 1"},
                  {32, 27, kHandleAmber, "handle 3"},
                  {48, 27, kHandleAmber, "handle 4"},
                  {48, 18, kHandleAmber, "handle 5"}},
                 "open edit");

    // Without an edit the window at the time is shown: one key frame, held from its time on.
    std::unique_ptr<CVideoCropper> shown = cropper("{}", "[" + node(1.0, 32.5, 18.5, 0.5, 9.0) + "]");
    // Time 5.0 lies inside the hold, which runs from 1.0 to 10.0. The two ambers differ by 12 in
    // green and 14 in blue, more than the tolerance of 2, so a handle drawn by mistake at a corner
    // would be noticed.
    expectPixels(draw([&] { renderer_->draw(*shown, 5.0); }),
                 {{16, 14, kOutlineAmber, "outline"},
                  {16, 9, kOutlineAmber, "corner 0, no handle"},
                  {32, 27, kOutlineAmber, "top edge, no handle"},
                  {32, 18, kGrey, "inside"},
                  {8, 18, kMasked, "outside, darkened"}},
                 "no edit");
}

TEST_F(CropOverlay, ANegativeTimeDrawsAtTheTimeDrawnLast) {
    std::unique_ptr<CVideoCropper> c =
        cropper("{}", "[" + node(1.0, 20.5, 18.5, 0.3) + ", " + node(6.0, 44.5, 18.5, 0.3) + "]");
    // 3.5 is halfway between the key frames at 1.0 and 6.0, so the window shown belongs to neither
    // of them.
    const std::vector<uint8_t> atTime = draw([&] { renderer_->draw(*c, 3.5); });
    const std::vector<uint8_t> again = draw([&] { renderer_->draw(*c, -1.0); });
    // The negative time must not be stored, or a second redraw would have lost the time to go back
    // to.
    EXPECT_EQ(renderer_->lastTime(), 3.5);
    EXPECT_EQ(again, atTime);
    // Guards the equality above: a renderer that ignored the time altogether would pass that one
    // but fail here.
    EXPECT_NE(draw([&] { renderer_->draw(*c, 6.0); }), atTime) << "the window moves between the key frames";
}

TEST_F(CropOverlay, ASingleKeyFrameDrawsNoPath) {
    std::unique_ptr<CVideoCropper> c = cropper("{}", "[" + node(1.0, 32.5, 18.5, 0.5) + "]");
    CropRecorder recorder;
    recorder.start(*c, false);
    // Choosing the key frame matters, since a chosen one gets the cross once there is a path. The
    // whole picture must still equal the bare crop frame byte for byte.
    ASSERT_TRUE(c->chooseNode(1.0));
    const std::vector<uint8_t> whole = draw([&] { renderer_->draw(*c, 1.0); });
    EXPECT_EQ(whole, draw([&] { renderer_->drawCropFrame(*c, 1.0); })) << "no marker, number or cross";
}

TEST_F(CropOverlay, APathOfThreeKeyFramesShowsNumberedMarkersAndTheChosenCross) {
    // Centres (12.5, 8.5), (32.5, 18.5) and (52.5, 8.5); the chosen middle window covers nearly all.
    std::unique_ptr<CVideoCropper> c = cropper("{}", "[" + node(1.0, 12.5, 8.5, 0.2) + ", " +
                                                         node(2.0, 32.5, 18.5, 0.9) + ", " +
                                                         node(3.0, 52.5, 8.5, 0.2) + "]");
    CropRecorder recorder;
    recorder.start(*c, false);
    // The chosen window is 57.6x32.4 pixels, from about x 3.7 to 61.3 and y 2.3 to 34.7. The
    // probes therefore all lie inside it, where the ground is not darkened.
    ASSERT_TRUE(c->chooseNode(2.0));
    scale_ = 0.5;  // markers of 4.25 pixels keep the probes apart on this small view
    // The path probes are the midpoints of its two segments: halfway from (12.5, 8.5) to (32.5,
    // 18.5) is (22.5, 13.5), which is the centre of pixel (22, 13).
    const Rgba pathColour{245, 195, 42, 255};
    const Rgba marker{26, 26, 26, 255};
    const Rgba chosenDot{0, 255, 89, 255};
    const Rgba crossBlue{54, 119, 232, 255};
    expectPixels(draw([&] { renderer_->draw(*c, -1.0); }),
                 {{22, 13, pathColour, "path between 1 and 2"},
                  {42, 13, pathColour, "path between 2 and 3"},
                  {12, 10, kWhite, "number 1 (upper half of its picture)"},
                  {12, 7, marker, "marker 1 below its number"},
                  {52, 10, kWhite, "number 3"},
                  {52, 7, marker, "marker 3"},
                  {32, 20, kBlackPx, "number 2 of the chosen key frame"},
                  {32, 17, chosenDot, "the chosen marker"},
                  {32, 29, crossBlue, "the cross's thin arm"},
                  {31, 29, kWhite, "the cross's wide arm"},
                  {29, 29, kGrey, "beside the cross"}},
                 "key-frame path", 3);
}
