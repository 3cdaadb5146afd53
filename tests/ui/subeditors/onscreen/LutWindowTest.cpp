// The colour editor's LUT browser for real: Qt's xcb platform on a private X server, the colour
// player's GL view and a main preview over a clip of four coloured quadrants (red, lime, blue, grey
// 96), the real LUT manager importing an inverting ".cube" on its thread. The imported tile is
// marked; choosing it turns the red quadrant cyan as ffmpeg's lut3d does with the same file, and
// moves the histogram's red line from level 96 to 159; Done shows it in the main preview as one undo
// step; a second visit closed without saving changes nothing. Pixels are read through the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <string>

#include "PropertyWrapperFixture.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "platform/EglDisplay.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/HistogramView.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/PixelExtent.h"
#include "support/QuietPlayerDelegate.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

using Rgb = std::array<int, 3>;

bool LutWindowNear(const Rgb& rgb, const Rgb& want, int slack) {
    return std::abs(rgb[0] - want[0]) <= slack && std::abs(rgb[1] - want[1]) <= slack &&
           std::abs(rgb[2] - want[2]) <= slack;
}
bool LutWindowRed(const Rgb& rgb) { return LutWindowNear(rgb, {255, 0, 0}, 40); }
bool Cyan(const Rgb& rgb) { return LutWindowNear(rgb, {0, 255, 255}, 40); }

// 4 s, 320 x 240, 25 fps: red, lime, blue and grey (96) quadrants.
bool LutWindowMakeQuadrantClip(const std::string& path) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                              "color=c=lime:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=25:d=4",
                              "-f", "lavfi", "-i", "color=c=0x606060:s=160x120:r=25:d=4", "-filter_complex",
                              "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack[v]", "-map", "[v]", "-c:v",
                              "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
}

// The mean colour over the middle half of `area`.
Rgb Mean(const WindowPixels& pixels, const QRect& area) {
    const QRect inner = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4);
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const Rgb rgb = pixels.rgb(x, y);
            for (int i = 0; i < 3; ++i) {
                sum[static_cast<size_t>(i)] += rgb[static_cast<size_t>(i)];
            }
            ++n;
        }
    }
    if (n == 0) {
        return {-1, -1, -1};
    }
    return {static_cast<int>(sum[0] / n + 0.5), static_cast<int>(sum[1] / n + 0.5), static_cast<int>(sum[2] / n + 0.5)};
}

// The x of the middle of the red columns half-way up `area`, among the levels 5 to 250 of a histogram
// drawn from `offset` (-1 when none): the quadrants' saturated channels stand at the ends.
int RedColumn(const WindowPixels& pixels, const QRect& area, int offset) {
    const int y = area.center().y();
    int first = -1;
    int last = -1;
    for (int x = std::max(area.left(), offset + 5); x <= std::min(area.right(), offset + 250); ++x) {
        if (LutWindowNear(pixels.rgb(x, y), {255, 0, 0}, 60)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

// Everything the test shows: the clip's timeline, a main preview window, and the editor's windows.
class LutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                             "no X server could be started (" + WindowEnvironment::why() + ")");
        FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                             "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
        FW_GL_CONTEXT_OR_SKIP();
        InstallMainThreadDispatcher();
        env = std::make_unique<fwtest::LutEnvironment>(dir.path(), FW_TEST_STAGE_DIR);
        ShaderCompiler::instance().makeCurrent();
        CVideoAttribute::createBuiltinPrograms();
        LutMgr::instance().loadConfig();
        ShaderCompiler::instance().doneCurrent();
        ASSERT_TRUE(LutMgr::instance().isConfigLoaded());
        LutMgr::instance().setImportDelay(std::chrono::milliseconds(0));
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);

        clipPath = dir / "quadrants.mp4";
        ASSERT_TRUE(LutWindowMakeQuadrantClip(clipPath));
        resource.reset(CreateMediaFileResource(nullptr, clipPath.c_str(), nullptr));
        ASSERT_NE(resource, nullptr);
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
        block = new MediaFileBlock(resource.get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(timeline->GetMainVideoTrack()->AddBlock(block, 0.0));
        timeline->GetCommandManager().Clear();
        wrapper = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
        clip = std::make_unique<proptest::PropertyClip>(block, wrapper->tracks()[0].get());

        main = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(main.get());
        layout->setContentsMargins(0, 0, 0, 0);
        container = new MainPlayerViewContianer(main.get());
        layout->addWidget(container);
        main->resize(480, 270);
        player = MediaPlayerWrapper::initMainPlayer(container, &delegate, PlayerEngineContext{}, timeline.get());
        ASSERT_NE(container->holdView(), nullptr);
        container->setResolution(1920, 1080);
        main->move(0, 700);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        player->handlePlayerWindowBackingScaleFactorChange();
        player->setTimelineClip(timeline.get(), nullptr);
        player->seek(1000.0);
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        window.reset();
        VColorViewController::installLutFileChooser({});
        if (player != nullptr) {
            player->stop();
            player->prepareRemove();
            player.reset();
        }
        main.reset();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
        clip.reset();
        wrapper.reset();
        timeline.reset();
        resource.reset();
        LutMgr::instance().stop();
        env.reset();
        RemoveMainThreadDispatcher();
    }

    void OpenEditor() {
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip.get(), 3);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        editor = static_cast<VColorViewController*>(window->getViewController());
        editor->setStartDelayMs(60000);  // a still frame to measure
        editor->setLutLoadDelayMs(0);
        window->windowDidLoad();
        window->resize(1300, 680);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->move(0, 0);
        ASSERT_TRUE(SpinUntil([&] { return editor->colorPlayer() != nullptr; }, 10000));
    }
    std::unique_ptr<WindowPixels> Grab(QWidget* w) {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(w->winId()), w->width(), w->height());
    }
    QRect RectIn(QWidget* widget) const { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }
    QRect PlayerRect() const {
        return RectIn(static_cast<MediaPlayerViewContianer*>(editor->playerView())->holdView());
    }
    // The top-left (red) quadrant of the clip's picture in `area`: a quarter of the picture's extent.
    static QRect RedQuadrant(const QRect& picture) {
        return QRect(picture.left(), picture.top(), picture.width() / 2, picture.height() / 2);
    }
    // Waits until the main preview's top-left quadrant is `test`.
    bool MainShows(bool (*test)(const Rgb&)) {
        const QRect area = RectIn(container->holdView());
        return SpinUntil(
            [&] {
                player->refreshFrame();
                auto pixels = Grab(main.get());
                if (!pixels->valid()) {
                    return false;
                }
                // The 4:3 picture is centred in the 16:9 preview.
                const int w = area.height() * 4 / 3;
                const QRect picture(area.center().x() - w / 2, area.top(), w, area.height());
                return test(Mean(*pixels, RedQuadrant(picture)));
            },
            15000);
    }

    ScratchDir dir;
    std::unique_ptr<fwtest::LutEnvironment> env;
    std::string clipPath;
    std::unique_ptr<MediaFileResource> resource;
    std::unique_ptr<MainTimeline> timeline;
    MediaFileBlock* block = nullptr;
    RecordingMirrorFactory factory;
    std::unique_ptr<TimelineWrapper> wrapper;
    std::unique_ptr<proptest::PropertyClip> clip;
    std::unique_ptr<QWidget> main;
    MainPlayerViewContianer* container = nullptr;
    QuietPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player;
    Display* x = nullptr;
    ScriptedAlerts alerts;
    std::unique_ptr<VESubWindowController> window;
    VColorViewController* editor = nullptr;
};

TEST_F(LutWindowTest, AnImportedInvertingLutTurnsRedCyanLikeFfmpegMovesTheHistogramAndIsOneUndoStep) {
    // ffmpeg's lut3d with the same file on the same frame: the reference for the red quadrant.
    const std::string cube = dir / "invert.cube";
    fwtest::writeText(cube, fwtest::cubeText(17, [](double r, double g, double b) {
                          return std::array<double, 3>{1.0 - r, 1.0 - g, 1.0 - b};
                      }));
    const std::string reference = dir / "reference.png";
    // Decoded with the matrix the engine uses for this untagged clip under 720 lines (BT.601), so
    // that only the LUT is compared.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-ss", "1", "-i", clipPath, "-vf",
                                   "scale=in_color_matrix=bt601:in_range=tv:out_range=pc,format=rgb24,lut3d=file=" + cube,
                                   "-frames:v", "1", reference}));
    const QImage referenceImage(QString::fromStdString(reference));
    ASSERT_FALSE(referenceImage.isNull());
    const QColor ffmpegRed = referenceImage.pixelColor(80, 60);
    const Rgb expectedCyan{ffmpegRed.red(), ffmpegRed.green(), ffmpegRed.blue()};
    ASSERT_TRUE(Cyan(expectedCyan)) << "ffmpeg inverts red to cyan";

    ASSERT_TRUE(MainShows(LutWindowRed)) << "the main preview starts red";
    OpenEditor();
    EXPECT_FALSE(editor->addLutButton()->isHidden());

    // The colour player shows the quadrants; the histogram's red line stands at level 96 (grey).
    QRect red;
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto pixels = Grab(window.get());
            red = PixelExtent(*pixels, PlayerRect(), LutWindowRed);
            return pixels->valid() && red.width() > 20;
        },
        15000))
        << "the red quadrant in the colour player";
    const QRect hist = RectIn(editor->histResult());
    const int offset = hist.left() + static_cast<int>(_HistogramView::offsetFor(hist.width()));
    int column = -1;
    EXPECT_TRUE(SpinUntil(
        [&] {
            column = RedColumn(*Grab(window.get()), hist, offset);
            return std::abs(column - (offset + 96)) <= 2;
        },
        10000))
        << "red line at " << column << ", want " << offset + 96;
    const Rgb panel = Grab(window.get())->rgb(hist.left() + 4, hist.center().y());
    EXPECT_TRUE(LutWindowNear(panel, {35, 35, 35}, 6)) << "the dark panel";

    // Import through the add button with the file chooser answering the inverting ".cube".
    VColorViewController::installLutFileChooser(
        [&](QWidget*, const QString&, const QString&) { return QStringList{QString::fromStdString(cube)}; });
    QTest::mouseClick(editor->addLutButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return editor->lutLoadProgressWnd() != nullptr && editor->lutLoadProgressWnd()->isVisible(); },
                          5000));
    VCColorLutLoadController* sheet = editor->lutLoadProgressWnd();
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    ASSERT_EQ(sheet->numberOfRows(), 1);
    EXPECT_EQ(sheet->objectValue(QStringLiteral("state"), 0), QStringLiteral("Success"));
    EXPECT_EQ(sheet->objectValue(QStringLiteral("name"), 0), QStringLiteral("Z-invert"));
    for (int i = 0; i < 5 && sheet->isVisible(); ++i) {
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        SpinUntil([&] { return !sheet->isVisible(); }, 1000);
    }
    ASSERT_FALSE(sheet->isVisible());

    // The new tile, marked: its green dot on screen.
    int index = -1;
    const auto& list = editor->getCurrentDataSource();
    for (qsizetype i = 0; i < list.size(); ++i) {
        index = list[i]->lutID == QLatin1String("Z-invert") ? static_cast<int>(i) : index;
    }
    ASSERT_GE(index, 0);
    VCColorLutItem* tile = editor->lutItemAt(index);
    ASSERT_NE(tile, nullptr);
    ASSERT_FALSE(tile->greenViewHidden());
    const QRect cell = editor->lutList()->viewportRectForItem(CVIndexPath{0, index});
    const QRectF dot = VCColorLutItem::toFrame(tile->greenViewFrame(), QRectF(cell));
    const QPoint dotCentre = editor->lutList()->viewport()->mapTo(window.get(), dot.center().toPoint());
    EXPECT_TRUE(SpinUntil(
        [&] {
            const Rgb c = Grab(window.get())->rgb(dotCentre.x(), dotCentre.y());
            return c[1] > 150 && c[0] < 120 && c[2] < 140;
        },
        5000))
        << "the green new-mark";

    // A click on the tile: the red quadrant turns cyan as ffmpeg's lut3d makes it.
    QTest::mouseClick(editor->lutList()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("Z-invert"));
    Rgb shown{};
    EXPECT_TRUE(SpinUntil(
        [&] {
            editor->colorPlayer()->refreshFrame();
            shown = Mean(*Grab(window.get()), red);
            return LutWindowNear(shown, expectedCyan, 8);
        },
        15000))
        << "colour player " << shown[0] << "," << shown[1] << "," << shown[2] << " vs ffmpeg " << expectedCyan[0]
        << "," << expectedCyan[1] << "," << expectedCyan[2];
    EXPECT_TRUE(SpinUntil(
        [&] {
            column = RedColumn(*Grab(window.get()), hist, offset);
            return std::abs(column - (offset + 159)) <= 2;
        },
        10000))
        << "red line at " << column << ", want " << offset + 159;

    // Done: the main preview shows the LUT; one undo takes it back.
    QTest::mouseClick(editor->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(MainShows(Cyan)) << "Done shows the LUT in the main preview";
    ASSERT_TRUE(timeline->GetCommandManager().CanUndo());
    timeline->GetCommandManager().Undo();
    EXPECT_FALSE(timeline->GetCommandManager().CanUndo()) << "one step";
    EXPECT_TRUE(MainShows(LutWindowRed)) << "one undo shows red";
    window.reset();

    // A second visit choosing the LUT again, closed with Don't Save: nothing changes.
    OpenEditor();
    index = -1;
    for (qsizetype i = 0; i < editor->getCurrentDataSource().size(); ++i) {
        index = editor->getCurrentDataSource()[i]->lutID == QLatin1String("Z-invert") ? static_cast<int>(i) : index;
    }
    ASSERT_GE(index, 0);
    EXPECT_TRUE(editor->lutItemAt(index)->greenViewHidden()) << "marks belong to the visit that imported";
    QTest::mouseClick(editor->lutList()->viewport(), Qt::LeftButton, {},
                      editor->lutList()->viewportRectForItem(CVIndexPath{0, index}).center());
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("Z-invert"));
    alerts.answers.push_back(SubWindowClosing::DontSave);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked";
    EXPECT_FALSE(timeline->GetCommandManager().CanUndo());
    EXPECT_TRUE(timeline->GetCommandManager().CanRedo()) << "the undone step is still there to redo";
    EXPECT_TRUE(MainShows(LutWindowRed)) << "Don't Save leaves the main preview";
}

}  // namespace
