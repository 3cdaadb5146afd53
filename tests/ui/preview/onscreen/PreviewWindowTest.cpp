// The preview in a real window: a GLPreviewView on Qt's xcb platform, on a private X server, hands its
// native window to the on-screen device of a preview manager. Frames posted by a display thread and
// the controls' overlays must reach the window by themselves (no test-driven display cycle); its
// pixels are read back through the X server. One X server and one QApplication serve the whole run:
// the EGL display of a process is chosen once, before the first GL call.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "attr/CVideoAttribute.h"
#include "platform/EglDisplay.h"
#include "preview/CGLCtrlMgr.h"
#include "preview/CGLTransformCtrl.h"
#include "preview/ControlBench.h"
#include "preview/GLPreviewView.h"
#include "vfilter/CVideoCropper.h"
// Xlib's macros (None, Status, ...) clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 90;

struct Colour {
    int r, g, b;
};

bool near(const std::array<int, 3>& seen, Colour expected, int tolerance) {
    return std::abs(seen[0] - expected.r) <= tolerance && std::abs(seen[1] - expected.g) <= tolerance &&
           std::abs(seen[2] - expected.b) <= tolerance;
}

std::string text(const std::array<int, 3>& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// Y, U, V of the clips' pictures and what they look like on screen.
constexpr std::array<int, 3> kRedYuv = {81, 90, 240};
constexpr Colour kRed = {235, 10, 10};
constexpr Colour kGrey = {64, 64, 64};  // the canvas (the preview's clear colour)
constexpr Colour kBlack = {0, 0, 0};
constexpr Colour kWhite = {255, 255, 255};

class PreviewWindow : public ControlBench {
protected:
    void SetUp() override {
        FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                             "no X server could be started (" + WindowEnvironment::why() + "); the preview window is not tested");
        FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                             "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
        ControlBench::SetUp();
        if (!current_) {
            return;
        }
        // The built-in filters' programs, as the application compiles them at start: the clips'
        // placement is drawn through them.
        CVideoAttribute::createBuiltinPrograms();
        onScreen = true;
        open(kW, kH);
        mgr->setClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        view = std::make_unique<GLPreviewView>(static_cast<EglGLDevice*>(mgr->getDevice()));
        view->setGeometry(0, 0, kW, kH);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
    }

    void TearDown() override {
        if (HasFailure() && last != nullptr && last->valid()) {
            dump(*last);
        }
        last.reset();
        view.reset();
        QCoreApplication::processEvents();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
        ControlBench::TearDown();
    }

    // Runs the main queue and Qt's events until the window's pixels satisfy `ready` (bounded: a loaded
    // machine may take seconds); answers the last pixels read.
    std::shared_ptr<WindowPixels> waitForPixels(const std::function<bool(const WindowPixels&)>& ready) {
        ShaderCompiler::instance().doneCurrent();
        std::shared_ptr<WindowPixels> pixels;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (true) {
            MainQueue::runPending();
            QCoreApplication::processEvents();
            XSync(x, kXlibFalse);
            pixels = std::make_shared<WindowPixels>(x, static_cast<Window>(view->winId()), kW, kH);
            if ((pixels->valid() && ready(*pixels)) || std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ShaderCompiler::instance().makeCurrent();
        last = pixels;
        return pixels;
    }

    // The window as it looked last, as a PPM picture beside the test's other scratch files.
    static void dump(const WindowPixels& pixels) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = fwtest::TestTmpDir() + "/" + info->name() + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", pixels.width(), pixels.height());
            for (int py = 0; py < pixels.height(); ++py) {
                for (int px = 0; px < pixels.width(); ++px) {
                    for (int c : pixels.rgb(px, py)) {
                        std::fputc(c, f);
                    }
                }
            }
            std::fclose(f);
            std::printf("the window as it looked last: %s\n", path.c_str());
        }
    }

    // Whether a pixel of `colour` lies within `radius` pixels of (px, py).
    static bool seenNear(const WindowPixels& pixels, int px, int py, Colour colour, int radius = 1, int tolerance = 24) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const int sx = px + dx;
                const int sy = py + dy;
                if (sx >= 0 && sy >= 0 && sx < pixels.width() && sy < pixels.height() &&
                    near(pixels.rgb(sx, sy), colour, tolerance)) {
                    return true;
                }
            }
        }
        return false;
    }

    CVideoCropper cropper{false, 25.0};  // outlives the manager that draws it
    std::unique_ptr<GLPreviewView> view;
    ::Display* x = nullptr;
    std::shared_ptr<WindowPixels> last;  // the window when it was read last
};

}  // namespace

TEST_F(PreviewWindow, MainPreviewShowsTheFrameTheSelectedClipsHandlesAndTwoLines) {
    // A red clip of half the canvas in the middle of a black canvas: x 40..120, y 22.5..67.5 in
    // window pixels (top down).
    MediaFileBlock* clip = addClip(0.5, 0.5, 0.5, 0.5);
    show({clip}, kRedYuv);
    auto frame = waitForPixels([](const WindowPixels& p) { return near(p.rgb(kW / 2, kH / 2), kRed, 40); });
    struct Probe {
        const char* what;
        int px, py;
        Colour colour;
    };
    for (const Probe& probe : {Probe{"clip centre", 80, 45, kRed}, Probe{"clip, near its top left", 46, 28, kRed},
                               Probe{"clip, near its bottom right", 114, 62, kRed}, Probe{"canvas, top left", 4, 4, kGrey},
                               Probe{"canvas, right of the clip", 140, 45, kGrey},
                               Probe{"canvas, below the clip", 80, 80, kGrey}}) {
        EXPECT_TRUE(near(frame->rgb(probe.px, probe.py), probe.colour, 40))
            << probe.what << ": " << text(frame->rgb(probe.px, probe.py));
    }
    EXPECT_TRUE(selections.empty());

    // Two reference lines, on pixel centres: a vertical magenta one at x 20, a horizontal cyan one
    // 11 rows below the top (the view's origin is its bottom left).
    mgr->setRefLines({{false, 20.5 / kW, 255, 0, 255}, {true, 78.5 / kH, 0, 255, 255}});
    mgr->setRefLinesEnabled(true);
    // The user clicks the clip in the window: the view, the device and the main environment select it.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 45));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].first, clip);
    CVideoTransformer* transformer = mgr->getTransformCtrl()->getTransformer();
    ASSERT_NE(transformer, nullptr);

    constexpr Colour kFirstHandle = {0, 204, 0};
    constexpr Colour kHandle = {60, 157, 254};
    constexpr Colour kMagenta = {255, 0, 255};
    constexpr Colour kCyan = {0, 255, 255};
    auto shown = waitForPixels([&](const WindowPixels& p) {
        return seenNear(p, 40, 67, kFirstHandle) && seenNear(p, 20, 80, kMagenta) && seenNear(p, 150, 11, kCyan);
    });
    // Handle 0 (bottom left) green, the other corners and the edge middles blue, dots of 5 pixels.
    EXPECT_TRUE(seenNear(*shown, 40, 67, kFirstHandle)) << text(shown->rgb(40, 67));
    EXPECT_TRUE(seenNear(*shown, 40 + 3, 67 + 2, kFirstHandle)) << "a dot, not a point";
    for (const auto& [px, py] : {std::pair{40, 22}, std::pair{120, 22}, std::pair{120, 67}, std::pair{80, 22},
                                 std::pair{80, 67}, std::pair{40, 45}, std::pair{120, 45}}) {
        EXPECT_TRUE(seenNear(*shown, px, py, kHandle)) << px << "," << py << ": " << text(shown->rgb(px, py));
    }
    // The frame: white and black dashes along the top edge between the handles.
    int white = 0;
    int black = 0;
    for (int px = 50; px <= 70; ++px) {
        white += seenNear(*shown, px, 22, kWhite, 1, 30) ? 1 : 0;
        black += seenNear(*shown, px, 22, kBlack, 1, 30) ? 1 : 0;
    }
    EXPECT_GT(white, 0) << "white dashes";
    EXPECT_GT(black, 0) << "black dashes";
    // The reference lines, over the canvas and over the clip.
    for (int py : {5, 45, 85}) {
        EXPECT_TRUE(near(shown->rgb(20, py), kMagenta, 24)) << "vertical line at row " << py << ": " << text(shown->rgb(20, py));
    }
    for (int px : {5, 80, 150}) {
        EXPECT_TRUE(near(shown->rgb(px, 11), kCyan, 24)) << "horizontal line at column " << px << ": " << text(shown->rgb(px, 11));
    }
    EXPECT_TRUE(near(shown->rgb(22, 40), kGrey, 24)) << "a line is one pixel wide";
    // Elsewhere the frame is untouched.
    EXPECT_TRUE(near(shown->rgb(100, 40), kRed, 40)) << text(shown->rgb(100, 40));
    EXPECT_TRUE(near(shown->rgb(140, 80), kGrey, 24)) << text(shown->rgb(140, 80));

    // A press on the empty canvas deselects: the frame and handles go, the lines stay.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[1].first, nullptr);
    auto cleared = waitForPixels([&](const WindowPixels& p) { return near(p.rgb(40, 67), kRed, 40); });
    EXPECT_FALSE(seenNear(*cleared, 40, 67, kFirstHandle, 2)) << text(cleared->rgb(40, 67));
    EXPECT_FALSE(seenNear(*cleared, 120, 22, kHandle, 2)) << text(cleared->rgb(120, 22));
    EXPECT_TRUE(near(cleared->rgb(20, 45), kMagenta, 24));
}

TEST_F(PreviewWindow, CropPreviewShowsTheWindowBeingEditedOverTheFrame) {
    // A red clip over the whole canvas; a static crop edit of a 640x360 source with a centred window of
    // a quarter of its width and height: x 60..100, y 33.75..56.25 in window pixels.
    MediaFileBlock* clip = addClip(0.5, 0.5, 1.0, 1.0);
    show({clip}, kRedYuv);
    waitForPixels([](const WindowPixels& p) { return near(p.rgb(4, 4), kRed, 40); });
    cropper.initBaseInfo(640, 360);
    cropper.setBaseInfo(0.0, 10.0, 100.0, 0.0, 0.0, 10.0);
    cropper.startCrop(
        nullptr, [](void*) {}, [](void*, int) {}, [](void*, int, bool) {}, [](int, int) {}, true);
    cropper.setCropWidth(160, -1.0);
    cropper.setCropHeight(90, -1.0);
    mgr->setEnvMode(1);
    mgr->setCropTarget(&cropper);
    mgr->requestControlsUpdate();

    constexpr Colour kHalfRed = {118, 5, 5};
    constexpr Colour kCropHandle = {255, 189, 0};
    auto shown = waitForPixels([&](const WindowPixels& p) {
        return near(p.rgb(4, 4), kHalfRed, 40) && seenNear(p, 60, 34, kCropHandle);
    });
    // Outside the window the picture is darkened by half, inside it is untouched.
    for (const auto& [px, py] : {std::pair{4, 4}, std::pair{30, 45}, std::pair{130, 80}, std::pair{80, 20}}) {
        EXPECT_TRUE(near(shown->rgb(px, py), kHalfRed, 40)) << px << "," << py << ": " << text(shown->rgb(px, py));
    }
    EXPECT_TRUE(near(shown->rgb(80, 45), kRed, 40)) << text(shown->rgb(80, 45));
    // While cropping: a white outline with eight orange handles at the corners and edge middles.
    for (const auto& [px, py] : {std::pair{70, 34}, std::pair{90, 56}, std::pair{60, 39}, std::pair{100, 51}}) {
        EXPECT_TRUE(seenNear(*shown, px, py, kWhite, 1, 40)) << px << "," << py << ": " << text(shown->rgb(px, py));
    }
    for (const auto& [px, py] : {std::pair{60, 34}, std::pair{100, 34}, std::pair{60, 56}, std::pair{100, 56},
                                 std::pair{80, 34}, std::pair{80, 56}, std::pair{60, 45}, std::pair{100, 45}}) {
        EXPECT_TRUE(seenNear(*shown, px, py, kCropHandle)) << px << "," << py << ": " << text(shown->rgb(px, py));
    }

    // The edit ends without being kept: the window is the whole picture again, its outline
    // (255, 201, 14) along the window's edges, without handles or darkening.
    cropper.stopCrop();
    mgr->requestControlsUpdate();
    constexpr Colour kOutline = {255, 201, 14};
    auto ended = waitForPixels([&](const WindowPixels& p) { return seenNear(p, 80, 0, kOutline); });
    EXPECT_TRUE(seenNear(*ended, 80, 0, kOutline)) << text(ended->rgb(80, 0));
    EXPECT_TRUE(seenNear(*ended, 0, 45, kOutline)) << text(ended->rgb(0, 45));
    EXPECT_FALSE(seenNear(*ended, 60, 45, kCropHandle, 2, 10)) << text(ended->rgb(60, 45));
    EXPECT_TRUE(near(ended->rgb(30, 45), kRed, 40)) << text(ended->rgb(30, 45));
}
