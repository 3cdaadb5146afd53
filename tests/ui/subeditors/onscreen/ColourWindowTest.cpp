// The colour editor's window for real: Qt's xcb platform on a private X server, the colour player's
// GL view over a clip of four coloured quadrants (red, lime, blue, grey 96). Dragging the exposure
// slider's knob brightens the grey quadrant of the player's picture; holding the before/after button
// shows it ungraded again; Done keeps the grade as one undo step of the main timeline. The window's
// pixels are read back through the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <string>

#include "PropertyWrapperFixture.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "attr/IVideoAttribute.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "controls/CellSlider.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "platform/EglDisplay.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/MediaFixtures.h"
#include "support/PixelExtent.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool Near(const std::array<int, 3>& rgb, int r, int g, int b, int slack) {
    return std::abs(rgb[0] - r) <= slack && std::abs(rgb[1] - g) <= slack && std::abs(rgb[2] - b) <= slack;
}
bool Red(const std::array<int, 3>& rgb) { return Near(rgb, 255, 0, 0, 40); }
bool Grey(const std::array<int, 3>& rgb) { return Near(rgb, 0x60, 0x60, 0x60, 10); }

// 4 s, 320 x 240, 25 fps: red, lime, blue and grey (96) quadrants.
bool MakeQuadrantClip(const std::string& path) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                              "color=c=lime:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=25:d=4",
                              "-f", "lavfi", "-i", "color=c=0x606060:s=160x120:r=25:d=4", "-filter_complex",
                              "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack[v]", "-map", "[v]", "-c:v",
                              "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
}

// The mean level (of red, green and blue) over the middle half of `area`.
double MeanLevel(const WindowPixels& pixels, const QRect& area) {
    const QRect inner = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4);
    double sum = 0;
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const std::array<int, 3> rgb = pixels.rgb(x, y);
            sum += (rgb[0] + rgb[1] + rgb[2]) / 3.0;
            ++n;
        }
    }
    return n > 0 ? sum / n : 0.0;
}

TEST(ColourWindow, AnExposureDragBrightensTheGreyQuadrantBeforeAfterShowsItUngradedAndDoneIsOneUndoStep) {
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
    ASSERT_TRUE(MakeQuadrantClip(path));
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
    auto window = VESubWindowController::createSubEditorWith(wrapper.get(), &clip, 3);
    window->setAlertService(&alerts);
    auto* editor = static_cast<VColorViewController*>(window->getViewController());
    editor->setStartDelayMs(60000);  // a still frame to measure
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(0, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Color Editor"));
    QTest::qWait(200);
    ASSERT_TRUE(SpinUntil([&] { return editor->colorPlayer() != nullptr; }, 10000));
    auto* views = static_cast<MediaPlayerViewContianer*>(editor->playerView());
    ASSERT_NE(views->holdView(), nullptr);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    auto grab = [&] {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    };
    const QRect playerRect(views->holdView()->mapTo(window.get(), QPoint(0, 0)), views->holdView()->size());
    QRect grey, red;
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto pixels = grab();
            red = PixelExtent(*pixels, playerRect, Red);
            grey = PixelExtent(*pixels, playerRect, Grey);
            return pixels->valid() && !red.isEmpty() && grey.width() > 20 && grey.center().x() > red.center().x() + 20;
        },
        15000))
        << "the four quadrants in the colour player";
    const double before = MeanLevel(*grab(), grey);
    EXPECT_NEAR(before, 96.0, 6.0);

    // Six moves within one display frame (a long one here) in the real window: the exposure knob out
    // to the right and back to the centre. The colour player redraws once at the first move and once
    // at the frame's end, and that redraw shows the last position: the grey quadrant ungraded again.
    {
        CellSlider* knob = editor->lightRowOfEntry(2)->slider;
        const QPoint centre(knob->width() / 2, knob->height() / 2);
        const QPoint right(knob->width() * 9 / 10, knob->height() / 2);
        editor->setRedrawFrameMs(400.0);
        QTest::qWait(500);
        const uint64_t shownBefore = editor->colorPlayer()->framesShown();
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, centre);
        for (int i = 1; i <= 3; ++i) {
            QTest::mouseMove(knob, centre + (right - centre) * i / 3);
        }
        for (int i = 1; i <= 3; ++i) {
            QTest::mouseMove(knob, right + (centre - right) * i / 3);
        }
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_NEAR(editor->colorPropertyList()[2].value, 0.0, 1.0) << "the centre, within one pixel's step";
        double last = 0.0;
        EXPECT_TRUE(SpinUntil(
            [&] {
                last = MeanLevel(*grab(), grey);
                return editor->colorPlayer()->framesShown() >= shownBefore + 2 && std::abs(last - before) <= 3.0;
            },
            10000))
            << "the paced redraw shows the knob back at the centre: " << before << " -> " << last;
        QTest::qWait(600);
        EXPECT_EQ(editor->colorPlayer()->framesShown() - shownBefore, 2u) << "six moves in one frame: two redraws";
        editor->setRedrawFrameMs(1000.0 / 60.0);
    }

    // The exposure slider's knob dragged from the centre to about +50.
    const VColorViewController::Row& exposure = *editor->lightRowOfEntry(2);
    CellSlider* slider = exposure.slider;
    const int sy = slider->height() / 2;
    const QPoint from(slider->width() / 2, sy);
    const QPoint to(slider->width() * 3 / 4, sy);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i) {
        QTest::mouseMove(slider, from + (to - from) * i / 8);
        QTest::qWait(15);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    const double value = editor->colorPropertyList()[2].value;
    EXPECT_GT(value, 35.0);
    EXPECT_LT(value, 65.0);
    ASSERT_TRUE(SpinUntil([&] { return editor->undoButton()->isEnabled(); }, 5000)) << "the drag is one step";
    double graded = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            graded = MeanLevel(*grab(), grey);
            return graded >= before + 30.0;
        },
        10000))
        << "the grey quadrant brightens: " << before << " -> " << graded;

    // Before/after: held shows the ungraded frame, released (outside the button) the graded one.
    QPushButton* source = editor->showSourceButton();
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    double held = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            held = MeanLevel(*grab(), grey);
            return std::abs(held - 96.0) <= 3.0;
        },
        10000))
        << "held: " << held;
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));
    double released = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            released = MeanLevel(*grab(), grey);
            return released >= before + 30.0;
        },
        10000))
        << "released: " << released;

    IVideoAttribute* attribute = editor->propertyMgr()->c_videoAttribute();  // the clip's, outlives the editor
    QTest::mouseClick(editor->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(timeline->GetCommandManager().CanUndo()) << "Done made one main undo step";
    EXPECT_NEAR(attribute->getColorValue(2, nullptr, nullptr, nullptr, nullptr), value, 1e-6);
    timeline->GetCommandManager().Undo();
    EXPECT_FALSE(timeline->GetCommandManager().CanUndo());
    EXPECT_NEAR(attribute->getColorValue(2, nullptr, nullptr, nullptr, nullptr), 0.0, 1e-6);
    XCloseDisplay(x);
    window.reset();
    wrapper.reset();
    timeline.reset();
    RemoveMainThreadDispatcher();
}

}  // namespace
