// A clip's LUT chosen through its video wrapper, seen in a real window: the real main player's GL
// preview inside its container on a private X server, a testsrc2 clip paused on one frame, and the
// window's pixels read back through the X server. An inverting ".cube" turns every flat patch of
// the picture into its complement; no LUT brings the first picture back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BridgeMediaSupport.h"
#include "PropertyWrapperFixture.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
#include "support/LutFixtures.h"
#include "support/QuietPlayerDelegate.h"
#include "support/ScratchDir.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr int kLutPreviewWindowW = 800;
constexpr int kLutPreviewWindowH = 500;
// How far a grabbed colour may stray from what the LUT makes of the first grab.
constexpr int kSlack = 8;

using Rgb = std::array<int, 3>;

class LutPreviewWindowTimeDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    double lastTime = -1.0;
};

bool LutPreviewWindowNear(const Rgb& a, const Rgb& b, int slack) {
    return std::abs(a[0] - b[0]) <= slack && std::abs(a[1] - b[1]) <= slack && std::abs(a[2] - b[2]) <= slack;
}

Rgb Complement(const Rgb& c) {
    return {255 - c[0], 255 - c[1], 255 - c[2]};
}

std::unique_ptr<WindowPixels> Grab(Display* x, QWidget* window) {
    XSync(x, kXlibFalse);
    return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                          window->height());
}

// Points of `area` whose 5 x 5 neighbourhood is one colour (within 3) in `pixels`: inside the bars
// and patches, away from edges that scaling and chroma subsampling smear.
std::vector<QPoint> FlatPoints(const WindowPixels& pixels, const QRect& area) {
    std::vector<QPoint> points;
    for (int y = area.top(); y <= area.bottom(); y += 7) {
        for (int x = area.left(); x <= area.right(); x += 7) {
            const Rgb centre = pixels.rgb(x, y);
            bool flat = true;
            for (int dy = -2; dy <= 2 && flat; ++dy) {
                for (int dx = -2; dx <= 2 && flat; ++dx) {
                    flat = LutPreviewWindowNear(pixels.rgb(x + dx, y + dy), centre, 3);
                }
            }
            if (flat) {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

// How many of `points` in `now` are not `expected` of their colour in `first`.
int Mismatches(const WindowPixels& first, const WindowPixels& now, const std::vector<QPoint>& points,
               bool inverted) {
    int off = 0;
    for (const QPoint& p : points) {
        const Rgb was = first.rgb(p.x(), p.y());
        off += LutPreviewWindowNear(now.rgb(p.x(), p.y()), inverted ? Complement(was) : was, kSlack) ? 0 : 1;
    }
    return off;
}

TEST(LutPreviewWindow, AnInvertingLutInvertsThePictureAndNoneBringsItBack) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    ScratchDir dir;
    fwtest::LutEnvironment env(dir.path(), FW_TEST_STAGE_DIR);
    ShaderCompiler::instance().makeCurrent();
    LutMgr::instance().loadConfig();
    fwtest::writeText(dir / "invert.cube", fwtest::cubeText(2, [](double r, double g, double b) {
                          return std::array<double, 3>{1.0 - r, 1.0 - g, 1.0 - b};
                      }));
    std::string cube = dir / "invert.cube";
    const std::string lut = LutMgr::instance().importLutFile(cube, "", false);
    ShaderCompiler::instance().doneCurrent();
    ASSERT_EQ(lut, "Z-invert");

    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));
    proptest::PropertyClip mirror(clip.block, nullptr);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new MainPlayerViewContianer(&window);
    layout->addWidget(container);
    window.resize(kLutPreviewWindowW, kLutPreviewWindowH);
    LutPreviewWindowTimeDelegate delegate;
    auto player =
        MediaPlayerWrapper::initMainPlayer(container, &delegate, PlayerEngineContext{}, clip.timeline.get());
    ASSERT_NE(container->holdView(), nullptr);
    container->setResolution(1920, 1080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    player->handlePlayerWindowBackingScaleFactorChange();
    player->setTimelineClip(clip.timeline.get(), nullptr);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 400.0; }, 20000));
    player->pause();
    // One fixed frame from here on: a frame that was still on its way when playback paused would
    // land after the first grab (on a loaded machine) and differ from it.
    player->seek(400.0);
    auto wrapper = VideoPropertyMgrWrapper::create(player, &mirror);
    ASSERT_NE(wrapper, nullptr);

    // The 4:3 clip inside the preview's 16:9 picture, less a margin.
    const QRect picture = container->holdView()->geometry();
    const int clipWidth = picture.height() * 4 / 3;
    const QRect area(picture.center().x() - clipWidth / 2 + 12, picture.top() + 12, clipWidth - 24,
                     picture.height() - 24);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    // The paused frame, grabbed until three grabs 100 ms apart agree (the seek's frame has landed).
    std::unique_ptr<WindowPixels> first = Grab(x, &window);
    int agreeing = 0;
    ASSERT_TRUE(SpinUntil(
        [&] {
            QTest::qWait(100);
            std::unique_ptr<WindowPixels> again = Grab(x, &window);
            const bool same = again->valid() && first->valid() &&
                              Mismatches(*first, *again, FlatPoints(*first, area), false) == 0;
            agreeing = same ? agreeing + 1 : 0;
            first = std::move(again);
            return agreeing >= 2;
        },
        15000));
    const std::vector<QPoint> points = FlatPoints(*first, area);
    // The bars give several distinct colours among the flat points, dark and light ones.
    std::vector<Rgb> colours;
    for (const QPoint& p : points) {
        const Rgb c = first->rgb(p.x(), p.y());
        bool known = false;
        for (const Rgb& k : colours) {
            known = known || LutPreviewWindowNear(k, c, 40);
        }
        if (!known) {
            colours.push_back(c);
        }
    }
    ASSERT_GE(points.size(), 100u);
    ASSERT_GE(colours.size(), 5u) << "the picture is not the clip's bars";

    std::unique_ptr<WindowPixels> now;
    const auto shows = [&](bool inverted) {
        return SpinUntil(
            [&] {
                player->refreshFrame();
                QCoreApplication::processEvents();
                now = Grab(x, &window);
                return now->valid() && Mismatches(*first, *now, points, inverted) == 0;
            },
            15000);
    };
    wrapper->setLut(QString::fromStdString(lut));
    EXPECT_EQ(wrapper->getLut(), QString::fromStdString(lut));
    EXPECT_TRUE(shows(true)) << Mismatches(*first, *now, points, true) << " of " << points.size()
                             << " flat points are not inverted";

    wrapper->setLut(QStringLiteral("None"));
    EXPECT_EQ(wrapper->getLut(), QStringLiteral("None"));
    EXPECT_TRUE(shows(false)) << Mismatches(*first, *now, points, false) << " of " << points.size()
                              << " flat points differ from the first grab";
    XCloseDisplay(x);

    wrapper.reset();
    player->stop();
    player->prepareRemove();
    player.reset();
    QCoreApplication::processEvents();
    LutMgr::instance().stop();
    RemoveMainThreadDispatcher();
}

}  // namespace
