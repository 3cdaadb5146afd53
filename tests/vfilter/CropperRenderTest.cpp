// The cropper's render pass on real GL: the control mask, a static crop against FFmpeg's crop filter,
// a rotated window against a CPU reference, the key-framed path's transparent outside, and a preview
// and an export rendering key-framed crops at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "CropperTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"

namespace {

// This size must agree with the 64x36 spelled out in ffmpegPicture's source and with the pixel
// numbers in the tests, where for example 32, 18 is the centre of the frame.
constexpr int kCropperRenderW = 64;
constexpr int kCropperRenderH = 36;

class CropperRenderGl : public FilterGlFixture {
protected:
    // Builds the crop program through a throwaway cropper, because no test here calls
    // createProgram itself. Without a current context there is no GL to build it in.
    void SetUp() override {
        FilterGlFixture::SetUp();
        if (current_) {
            CVideoCropper(false, 25).createProgram();
        }
    }
};

// FFmpeg's picture of a 64x36 test source through `filter`, as RGBA rows in FFmpeg's order.
std::optional<Picture> ffmpegPicture(const fwtest::TempFolder& folder, const std::string& filter, int width,
                                     int height) {
    const std::string path = folder.File("frame.rgba");
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=1", "-frames:v", "1"};
    // An empty filter leaves out -vf and so gives the plain test source, which the static test
    // then crops on the GPU.
    if (!filter.empty()) {
        args.insert(args.end(), {"-vf", filter});
    }
    args.insert(args.end(), {"-pix_fmt", "rgba", "-f", "rawvideo", path});
    if (!fwtest::RunFfmpeg(args)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Raw RGBA has neither header nor row padding, so the byte count gives away a wrong picture
    // size: 24x18 must be exactly 1728 bytes.
    if (bytes.size() != static_cast<size_t>(width) * height * 4) {
        return std::nullopt;
    }
    return Picture{width, height, std::move(bytes)};
}

// Sets the static window in source pixels; x, y is its centre and the time -1 addresses it while a
// static edit is open. On the 64x36 source 48, 36, 32, 18 means sizes 0.75 and 1 around 0.5, 0.5.
// The size goes first because the centres that keep a window inside the frame depend on it.
void staticCrop(CVideoCropper& cropper, double width, double height, double x, double y, double degree = 0.0) {
    cropper.startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    cropper.setCropWidth(width, -1);
    cropper.setCropHeight(height, -1);
    cropper.setCropPos(-1, x, y);
    if (degree != 0.0) {
        cropper.setRotateDegree(-1, degree);
    }
    cropper.stopCrop();
}

TEST_F(CropperRenderGl, OnlyTheCropBitsOfTheMaskDraw) {
    FW_GL_CONTEXT_OR_SKIP();
    auto cropper = makeCropper(kCropperRenderW, kCropperRenderH);
    const Picture input = randomPicture(kCropperRenderW, kCropperRenderH);
    EXPECT_FALSE(runPass(*cropper, *fbo, quad(), input).has_value());  // the full frame is no crop
    staticCrop(*cropper, 48, 36, 32, 18);
    // The crop is valid by now, so a missing result comes from the mask alone. Below, one of the
    // bits 0x2, 0x4 and 0x8 is enough to draw.
    EXPECT_FALSE(runPass(*cropper, *fbo, quad(), input, 0x1).has_value());
    EXPECT_FALSE(runPass(*cropper, *fbo, quad(), input, 0x10).has_value());
    for (const int mask : {0x2, 0x4, 0x8, kCtrlMaskFull}) {
        const auto out = runPass(*cropper, *fbo, quad(), input, mask);
        ASSERT_TRUE(out.has_value()) << mask;
        EXPECT_EQ(out->width, 48);
        EXPECT_EQ(out->height, 36);
    }
}

TEST_F(CropperRenderGl, StaticCropMatchesFfmpegCrop) {
    FW_GL_CONTEXT_OR_SKIP();
    fwtest::TempFolder folder;
    const auto source = ffmpegPicture(folder, "", kCropperRenderW, kCropperRenderH);
    ASSERT_TRUE(source.has_value());
    struct Case {
        int w;
        int h;
        int x;
        int y;
    };
    for (const Case& c : {Case{24, 18, 10, 6}, Case{37, 11, 3, 20}, Case{64, 35, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "+" << c.x << "+" << c.y);
        std::ostringstream filter;
        // The conversion to rgba has to come before the crop: on chroma-subsampled video FFmpeg
        // rounds the crop to the chroma grid, which would move an odd window such as 37x11 at 3,
        // 20.
        filter << "format=rgba,crop=" << c.w << ":" << c.h << ":" << c.x << ":" << c.y;
        const auto expected = ffmpegPicture(folder, filter.str(), c.w, c.h);
        ASSERT_TRUE(expected.has_value());
        auto cropper = makeCropper(kCropperRenderW, kCropperRenderH);
        // FFmpeg places a window by its top left corner, the cropper by its centre: 24x18 at 10, 6
        // has its centre at 22, 15. Dividing by 2.0 keeps the halves of odd sizes, as in 3 + 37 /
        // 2.0 = 21.5; whole-number division would shift the window by half a pixel.
        staticCrop(*cropper, c.w, c.h, c.x + c.w / 2.0, c.y + c.h / 2.0);
        const auto out = runPass(*cropper, *fbo, quad(), *source);
        ASSERT_TRUE(out.has_value());
        expectMatches(*out, *expected, [&](int x, int y) { return toColor(expected->at(x, y)); }, 1.0);
    }
}

// Bilinear sampling as GL does it (texel centres at i + 0.5, mirrored repeat at the borders).
Color4 sampleBilinear(const Picture& p, double s, double t) {
    // Reflects an index at the border without skipping the edge texel: -1 becomes 0, and with n =
    // 64 the index 64 becomes 63. It folds once, so i must lie in [-n, 2n - 1].
    auto mirror = [](int i, int n) {
        if (i < 0) {
            i = -1 - i;
        }
        if (i >= n) {
            i = 2 * n - 1 - i;
        }
        return i;
    };
    // Texel centres land on whole numbers here: s = 0.5 / 64 gives fx = 0 and reads texel 0 alone.
    // At s = 0 fx is -0.5, and both taps fall on texel 0 through the mirror.
    const double fx = s * p.width - 0.5;
    const double fy = t * p.height - 0.5;
    // A plain cast would round -0.5 up to 0 and make ax negative; floor gives -1 and keeps ax and
    // ay in [0, 1), so the four weights add up to 1.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    Color4 out{0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const Color4 c = toColor(p.at(mirror(x0 + dx, p.width), mirror(y0 + dy, p.height)));
            const double weight = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay);
            out.r += c.r * weight;
            out.g += c.g * weight;
            out.b += c.b * weight;
            out.a += c.a * weight;
        }
    }
    return out;
}

TEST_F(CropperRenderGl, RotatedStaticWindowMatchesTheCpuReference) {
    FW_GL_CONTEXT_OR_SKIP();
    // The ramps stay within a byte over the whole frame (red ends at 209, green at 185, blue runs
    // from 93 to 191), and they differ by axis, so a swapped axis or a turn the wrong way changes
    // the colours.
    const Picture input = makePicture(kCropperRenderW, kCropperRenderH, [](int x, int y) { return Rgba{3 * x + 20, 5 * y + 10, 128 + x - y, 255}; });
    auto cropper = makeCropper(kCropperRenderW, kCropperRenderH);
    staticCrop(*cropper, 30, 16, 30, 17, 20);
    const CropNode& node = cropper->getStaticNode();
    // Turned by 20 degrees, the 30x16 window reaches about 16.8 pixels sideways and 12.7 up and
    // down from its centre 30, 17, which stays inside 64x36.
    ASSERT_NEAR(node.sizeX, 30.0 / 64, 1e-12);  // it fits without shrinking
    const auto out = runPass(*cropper, *fbo, quad(), input);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->width, 30);
    ASSERT_EQ(out->height, 16);
    const double a = static_cast<double>(kCropperRenderW) / kCropperRenderH;
    const double rad = node.angle * 0.017453292;
    // Maps the centre of output pixel i, j to the source. The turn is done in units where the
    // frame is 2 high and 2 * a wide, because turning in normalized units would shear the picture.
    auto reference = [&](int i, int j) {
        const double u = (i + 0.5) / out->width * 2 - 1;
        const double v = (j + 0.5) / out->height * 2 - 1;
        const double px = 2 * (node.posX - 0.5) * a + std::cos(rad) * node.sizeX * a * u - std::sin(rad) * node.sizeY * v;
        const double py = 2 * (node.posY - 0.5) + std::sin(rad) * node.sizeX * a * u + std::cos(rad) * node.sizeY * v;
        // Undoes the aspect and the centring. For the window's centre px is 2 * (0.46875 - 0.5) *
        // a, which comes back as s = 0.46875, or pixel 30 of 64.
        return sampleBilinear(input, px / a / 2 + 0.5, py / 2 + 0.5);
    };
    expectMatches(*out, *out, reference, 1.0);
}

TEST_F(CropperRenderGl, KeyFramedPathLeavesTheOutsideOfTheStaticWindowTransparent) {
    FW_GL_CONTEXT_OR_SKIP();
    auto cropper = makeCropper(kCropperRenderW, kCropperRenderH);
    staticCrop(*cropper, 32, 18, 32, 18);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_EQ(cropper->addNodeAt(0.0), 0.0);
    cropper->setCropWidth(64, 0.0);  // twice the static window: zoomed out beyond it
    // Only the width was set, to 64 / 32 = 2 static windows; the height follows it.
    ASSERT_DOUBLE_EQ(cropper->getDynamicNodes().at(0.0).sizeY, 2.0);
    cropper->stopCrop();
    const Picture input = makePicture(kCropperRenderW, kCropperRenderH, [](int, int) { return Rgba{200, 100, 50, 255}; });
    const auto out = runPass(*cropper, *fbo, quad(), input);
    ASSERT_TRUE(out.has_value());
    // The output keeps the static window's size, whatever size the key frame has.
    ASSERT_EQ(out->width, 32);
    ASSERT_EQ(out->height, 18);
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Rgba p = out->at(x, y);
            // At size 2 the static window fills half the output each way: columns 8 to 23 and rows
            // 4.5 to 13.5. The bands leave out the pixels around those edges, where filtering may
            // blend picture and background.
            if (x <= 6 || x >= 25 || y <= 3 || y >= 14) {
                ++outside;
                EXPECT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0) << x << "," << y;
            } else if (x >= 9 && x <= 22 && y >= 5 && y <= 12) {
                ++inside;
                EXPECT_LE(byteDistance(p, Color4{200 / 255.0, 100 / 255.0, 50 / 255.0, 1.0}), 1.0) << x << "," << y;
            }
        }
    }
    // The bands hold 396 and 112 pixels, so these bounds make sure that both kinds were really
    // checked.
    EXPECT_GT(outside, 200);
    EXPECT_GT(inside, 100);
    // Without the key-frame bits of the mask only the static window is cut.
    const auto still = runPass(*cropper, *fbo, quad(), input, 0x4);
    ASSERT_TRUE(still.has_value());
    // The same corner was transparent in the key-framed picture above.
    EXPECT_EQ(still->at(0, 0).a, 255);
}

// A key frame that shows the whole static window still cuts the static window out of the source:
// the key-framed path needs no fitting then, and its result is the statically cropped picture.
TEST_F(CropperRenderGl, KeyFrameOfTheWholeStaticWindowKeepsTheStaticCrop) {
    FW_GL_CONTEXT_OR_SKIP();
    auto cropper = makeCropper(kCropperRenderW, kCropperRenderH);
    staticCrop(*cropper, 32, 18, 16, 18);  // the left half's middle
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_EQ(cropper->addNodeAt(0.0), 0.0);
    cropper->setCropWidth(32, 0.0);
    // A key frame's position is in pixels of the 32x18 static window, so 16, 9 is that window's
    // centre and not a point of the source frame.
    cropper->setCropPos(0.0, 16, 9);
    ASSERT_DOUBLE_EQ(cropper->getDynamicNodes().at(0.0).sizeX, 1.0);
    ASSERT_DOUBLE_EQ(cropper->getDynamicNodes().at(0.0).sizeY, 1.0);
    cropper->stopCrop();
    const Picture input =
        makePicture(kCropperRenderW, kCropperRenderH, [](int x, int) { return x < kCropperRenderW / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    const auto out = runPass(*cropper, *fbo, quad(), input);
    ASSERT_TRUE(out.has_value()) << "the pass drew the crop";
    ASSERT_EQ(out->width, 32);
    ASSERT_EQ(out->height, 18);
    for (int y = 1; y < 17; ++y) {
        for (int x = 1; x < 31; ++x) {
            const Rgba p = out->at(x, y);
            // If the static window were dropped, the 64 pixel wide frame would be squeezed into 32
            // and the columns from 16 on would be blue.
            EXPECT_TRUE(p.r > 240 && p.b < 15 && p.a == 255) << x << "," << y << ": the left half only";
        }
    }
}

// A key-framed crop zooming from twice the static window (t = 0) to the window itself (t = 2 s); the
// opaque part of a 32x18 output is the static window shown at 1 / size.
std::unique_ptr<CVideoCropper> zoomingCrop(double startSize) {
    auto cropper = std::make_unique<CVideoCropper>(false, 25);
    std::ostringstream nodes;
    nodes << R"([{"time": 0, "sizeX": )" << startSize << R"(, "sizeY": )" << startSize
          << R"(}, {"time": 2, "sizeX": 1, "sizeY": 1}])";
    // Half of 64x36 is the 32x18 that CropRenderer draws into. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(cropper->readJson(parseJson(cropDocument(R"({"sizeX": 0.5, "sizeY": 0.5})", nodes.str(), 0.0, 10.0,
                                                       kCropperRenderW, kCropperRenderH))),
              0);
    return cropper;
}

// Holds the GL objects of one rendering thread. It must be created, used and destroyed while that
// thread's own context is current.
struct CropRenderer {
    CropRenderer() : fbo(&painter) {
        painter.setViewport(32, 18, 1.0);
        // The clear alpha of 0 is what lets frame() tell the uncovered border from the opaque
        // green picture.
        fbo.setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        upload(source.get(), makePicture(kCropperRenderW, kCropperRenderH, [](int, int) { return Rgba{0, 255, 0, 255}; }));
    }

    // Renders the crop at media time t; empty when the opaque part has the size the time gives.
    std::string frame(CVideoCropper& cropper, double startSize, double t) {
        FrameNode node;
        node.sourceTime = t;
        int width = kCropperRenderW;
        int height = kCropperRenderH;
        if (!cropper.render(&painter, kCtrlMaskFull, &fbo, painter.quadVertexArray(), destination.get(), source.get(),
                            nullptr, scratch.get(), &node, 32, 18, width, height)) {
            return "not drawn";
        }
        const Picture out = download(destination.get());
        // The size runs straight from startSize to 1 and stays there after 2 s. With startSize 3
        // and t = 1 it is 2, so the opaque part is half the output each way.
        const double size = startSize + (1.0 - startSize) * std::min(t, 2.0) / 2.0;
        const auto want = coveredPixels(0.5, 0.5, 1.0 / size, 1.0 / size, 32, 18);
        const auto got = boundsOf(out, [](const Rgba& p) { return p.a > 127; });
        std::ostringstream problems;
        for (int i = 0; i < 4; ++i) {
            // A bound may be one pixel off, since the edge of the window can fall inside a pixel.
            if (std::abs(got[i] - want[i]) > 1) {
                problems << "t=" << t << " size " << size << ": bound " << i << " is " << got[i] << ", want " << want[i]
                         << "; ";
            }
        }
        return problems.str();
    }

    // The painter must stay ahead of fbo: members are built in this order, and fbo's constructor
    // takes the painter's address.
    CGLPainter painter;
    FrameBufferObject fbo;
    TextureHolder source;
    TextureHolder destination;
    TextureHolder scratch;
};

TEST_F(CropperRenderGl, PreviewAndExportRenderKeyFramedCropsAtOnce) {
    FW_GL_CONTEXT_OR_SKIP();
    // Both threads use the same two croppers. The start sizes differ, so a size taken from the
    // other cropper would show as wrong bounds: at t = 0 the opaque part is 1/2 or 1/3 of the
    // output.
    auto first = zoomingCrop(2.0);
    auto second = zoomingCrop(3.0);
    constexpr int kFrames = 16;
    void* share = ShaderCompiler::instance().getShareContext();
    std::atomic<bool> go{false};
    std::vector<std::string> exportProblems;
    std::thread exporter([&] {
        std::unique_ptr<CGLDevice> device(genGLDevice(share, true, false));
        device->makeCurrent();
        {
            // The inner block destroys the renderer's GL objects while the device is still
            // current, before doneCurrent.
            CropRenderer renderer;
            // Waits until the preview side has its renderer too, so that the two loops overlap
            // rather than run one after the other.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kFrames; ++i) {
                // The export takes the croppers in the opposite order to the preview and runs
                // backwards from 2.0 s to 0.2 s, while the preview runs from 0 to 1.8 s. Each
                // cropper is thus asked for changing times from both sides.
                for (auto [cropper, size] : {std::pair{first.get(), 2.0}, std::pair{second.get(), 3.0}}) {
                    const std::string problem = renderer.frame(*cropper, size, 2.0 - 0.12 * i);
                    if (!problem.empty()) {
                        exportProblems.push_back(problem);
                    }
                }
            }
        }
        device->doneCurrent();
    });
    std::vector<std::string> previewProblems;
    {
        CropRenderer renderer;
        go.store(true);
        for (int i = 0; i < kFrames; ++i) {
            for (auto [cropper, size] : {std::pair{second.get(), 3.0}, std::pair{first.get(), 2.0}}) {
                const std::string problem = renderer.frame(*cropper, size, 0.12 * i);
                if (!problem.empty()) {
                    previewProblems.push_back(problem);
                }
            }
        }
    }
    // The join comes before exportProblems is read; until then the list belongs to the exporter
    // thread, which is why it needs no lock.
    exporter.join();
    // The message after EXPECT_TRUE is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(previewProblems.empty()) << previewProblems.front();
    EXPECT_TRUE(exportProblems.empty()) << exportProblems.front();
}

}  // namespace
