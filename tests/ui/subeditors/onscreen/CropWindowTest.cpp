// The crop editor's window for real: Qt's xcb platform on a private X server, the crop player's two
// GL views (the source with its crop frame, the result) over a clip of four coloured quadrants (red,
// lime, blue, grey). Dragging the frame's bottom-right handle to the picture's centre leaves the red
// quadrant alone in the result view; Done keeps it as one undo step of the main timeline. The
// window's pixels are read back through the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "bridge/TimelineWrapper.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "platform/EglDisplay.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/crop/VCropViewController.h"
#include "controls/StepSlider.h"
#include "support/MediaFixtures.h"
#include "support/PixelExtent.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool CropWindowNear(const std::array<int, 3>& rgb, int r, int g, int b, int slack) {
    return std::abs(rgb[0] - r) <= slack && std::abs(rgb[1] - g) <= slack && std::abs(rgb[2] - b) <= slack;
}
bool CropWindowRed(const std::array<int, 3>& rgb) { return CropWindowNear(rgb, 255, 0, 0, 40); }
bool CropWindowGrey(const std::array<int, 3>& rgb) { return CropWindowNear(rgb, 0x60, 0x60, 0x60, 24); }

// 4 s, 320 x 240, 25 fps, H.264 with a 440 Hz tone: red, lime, blue and grey quadrants.
bool CropWindowMakeQuadrantClip(const std::string& path) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                              "color=c=lime:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=25:d=4",
                              "-f", "lavfi", "-i", "color=c=0x606060:s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                              "sine=frequency=440:duration=4", "-filter_complex",
                              "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack[v]", "-map", "[v]", "-map",
                              "4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                              "-shortest", path});
}

// ffmpeg's conversion of the clip's first frame to 8-bit RGB, reading its samples as BT.601 in
// limited range, as the engine reads an untagged clip under 720 lines (320 x 240, rows of 960 bytes).
bool FirstFrameRgb(const std::string& clip, const std::string& out, std::vector<unsigned char>& rgb) {
    if (!fwtest::RunFfmpeg({"-i", clip, "-frames:v", "1", "-vf",
                            "scale=in_color_matrix=bt601:in_range=tv:out_range=pc,format=rgb24", "-f", "rawvideo",
                            out})) {
        return false;
    }
    std::ifstream file(out, std::ios::binary);
    rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return rgb.size() == 320u * 240u * 3u;
}

// The share of the picture's samples inside `area` (inset by 4) that are red: the view letterboxes
// the picture in black, and the black is no part of it.
double RedShare(const WindowPixels& pixels, const QRect& area) {
    int red = 0, picture = 0;
    const QRect inner = area.adjusted(4, 4, -4, -4);
    for (int y = inner.top(); y <= inner.bottom(); y += 3) {
        for (int x = inner.left(); x <= inner.right(); x += 3) {
            const std::array<int, 3> rgb = pixels.rgb(x, y);
            if (std::max({rgb[0], rgb[1], rgb[2]}) < 24) {
                continue;
            }
            ++picture;
            if (CropWindowRed(rgb)) {
                ++red;
            }
        }
    }
    // A view showing little of a picture shows no crop of it.
    return picture * 4 >= (inner.width() / 3) * (inner.height() / 3) ? static_cast<double>(red) / picture : 0.0;
}

TEST(CropWindow, DraggingTheFrameHandleToTheCentreCropsToTheRedQuadrantAndDoneIsOneUndoStep) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);

    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/quadrants.mp4";
    ASSERT_TRUE(CropWindowMakeQuadrantClip(path));
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(resource, nullptr);
    auto timeline = std::make_unique<MainTimeline>(nullptr);
    timeline->InitDefaultTracks();
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    auto* block = new MediaFileBlock(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    ASSERT_TRUE(timeline->GetMainVideoTrack()->AddBlock(block, 0.0));
    timeline->GetCommandManager().Clear();
    RecordingMirrorFactory factory;
    auto wrapper = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
    proptest::PropertyClip clip(block, wrapper->tracks()[0].get());

    ScriptedAlerts alerts;
    auto window = VESubWindowController::createSubEditorWith(wrapper.get(), &clip, 1);
    window->setAlertService(&alerts);
    auto* editor = static_cast<VCropViewController*>(window->getViewController());
    editor->setAlertService(&alerts);
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(0, 0);
    ASSERT_LE(window->width(), 1920) << "the window fits the screen";
    ASSERT_LE(window->height(), 1080);
    QTest::qWait(200);
    ASSERT_TRUE(SpinUntil([&] { return editor->cropPlayer() != nullptr && editor->isPlaying(); }, 10000));
    editor->playbackButton()->click();  // pause on a frame
    EXPECT_FALSE(editor->isPlaying());
    MediaPlayerSplitViewContianer* views = editor->playerGLViews();
    ASSERT_NE(views->holdView(), nullptr);
    ASSERT_NE(views->secondHoldView(), nullptr);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    auto grab = [&] {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    };
    auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    const QRect mainView = inWindow(views->holdView());
    const QRect resultView = inWindow(views->secondHoldView());

    // The whole picture first: red at the top left, grey at the bottom right of the source view.
    QRect red, grey;
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto pixels = grab();
            red = PixelExtent(*pixels, mainView, CropWindowRed);
            grey = PixelExtent(*pixels, mainView, CropWindowGrey);
            return pixels->valid() && !red.isEmpty() && !grey.isEmpty() && grey.center().x() > red.center().x() + 20;
        },
        15000))
        << "the four quadrants in the source view";
    ASSERT_LT(RedShare(*grab(), resultView), 0.5) << "the result shows more than red before the crop";
    // Both views show the source's shape (4:3) and its colours as the decoder's samples read in
    // BT.601 limited range, the reading of small pictures without colour tags: ffmpeg's own conversion
    // with that matrix, within a few levels, in each quadrant of each view.
    EXPECT_NEAR(static_cast<double>(resultView.width()) / resultView.height(), 4.0 / 3.0, 0.02)
        << "the result view takes the source's shape: " << resultView.width() << "x" << resultView.height();
    std::vector<unsigned char> expected;
    ASSERT_TRUE(FirstFrameRgb(path, folder.Path() + "/first.rgb", expected));
    {
        auto pixels = grab();
        const QPoint sourceAt[4] = {red.center(), QPoint(grey.center().x(), red.center().y()),
                                    QPoint(red.center().x(), grey.center().y()), grey.center()};
        const QRect r = resultView;
        const QPoint resultAt[4] = {QPoint(r.left() + r.width() / 4, r.top() + r.height() / 4),
                                    QPoint(r.left() + 3 * r.width() / 4, r.top() + r.height() / 4),
                                    QPoint(r.left() + r.width() / 4, r.top() + 3 * r.height() / 4),
                                    QPoint(r.left() + 3 * r.width() / 4, r.top() + 3 * r.height() / 4)};
        const QPoint clipAt[4] = {{80, 60}, {240, 60}, {80, 180}, {240, 180}};
        for (int q = 0; q < 4; ++q) {
            const size_t at = (static_cast<size_t>(clipAt[q].y()) * 320 + static_cast<size_t>(clipAt[q].x())) * 3;
            const int r0 = expected[at], g0 = expected[at + 1], b0 = expected[at + 2];
            for (const QPoint& p : {sourceAt[q], resultAt[q]}) {
                const std::array<int, 3> rgb = pixels->rgb(p.x(), p.y());
                EXPECT_TRUE(CropWindowNear(rgb, r0, g0, b0, 6))
                    << "quadrant " << q << " at " << p.x() << "," << p.y() << ": " << rgb[0] << " " << rgb[1] << " "
                    << rgb[2] << ", ffmpeg " << r0 << " " << g0 << " " << b0;
            }
        }
    }

    // Drag the bottom-right handle to the centre of the picture.
    const QPoint corner = grey.bottomRight() - QPoint(1, 1) - views->holdView()->mapTo(window.get(), QPoint(0, 0));
    const QPoint centre = QPoint((red.left() + grey.right()) / 2, (red.top() + grey.bottom()) / 2) -
                          views->holdView()->mapTo(window.get(), QPoint(0, 0));
    QWidget* target = views->holdView();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, corner);
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(target, corner + (centre - corner) * i / 10);
        QTest::qWait(20);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(SpinUntil([&] { return editor->undoButton()->isEnabled(); }, 5000)) << "the drag is one step";
    double share = 0.0;
    ASSERT_TRUE(SpinUntil(
        [&] {
            share = RedShare(*grab(), resultView);
            return share > 0.97;
        },
        10000))
        << "the result view is red across its rectangle: " << share;
    {
        // No bars: the red crop of the 4:3 source fills the result view of the source's shape.
        const QRect filled = PixelExtent(*grab(), resultView, CropWindowRed);
        EXPECT_LE(std::abs(filled.width() - resultView.width()), 4) << filled.width() << " of " << resultView.width();
        EXPECT_LE(std::abs(filled.height() - resultView.height()), 4)
            << filled.height() << " of " << resultView.height();
    }

    // The rotation slider dragged in the real window: the angle stays on the clip while the drag
    // goes on and after the release.
    StepSlider* slider = editor->cropRotateSlider();
    const int sy = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 40, sy));
    QTest::mouseMove(slider, QPoint(slider->width() / 8, sy));
    const double during = editor->cropFrameStatus().value("angle").toDouble();
    EXPECT_GT(std::abs(during), 1.0) << "the drag turned the crop";
    QTest::qWait(300);
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), during, 1e-6) << "still turned while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 8, sy));
    ASSERT_TRUE(SpinUntil([&] { return !editor->gestureOpen(); }, 2000));
    QTest::qWait(200);
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), during, 1e-6) << "kept after the release";

    QTest::mouseClick(editor->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(timeline->GetCommandManager().CanUndo()) << "Done made one main undo step";
    timeline->GetCommandManager().Undo();
    EXPECT_FALSE(timeline->GetCommandManager().CanUndo());
    XCloseDisplay(x);
    window.reset();
    wrapper.reset();
    timeline.reset();
    RemoveMainThreadDispatcher();
}

}  // namespace
