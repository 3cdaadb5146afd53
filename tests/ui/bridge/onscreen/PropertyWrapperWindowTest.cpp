// A clip's video wrapper driving the real main preview in a real window: Qt's xcb platform on a
// private X server, the main player's GL view shown in a preview container, a paused testsrc2
// clip (six vertical colour bars). Turning the clip by 90 degrees lays the bars across the picture,
// a horizontal flip on top reverses their order, and the reset brings the first picture back. The
// window's pixels are read back through the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "BridgeMediaSupport.h"
#include "PropertyWrapperFixture.h"
#include "attr/CVideoAttribute.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
#include "support/QuietPlayerDelegate.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr int kPropertyWrapperWindowW = 320;
constexpr int kPropertyWrapperWindowH = 240;
// The view lies at (0, 30, 320, 180); the 4:3 picture stands in its middle, 240 pixels wide.

class PropertyWrapperWindowTimeDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    double lastTime = -1.0;
};

// The bar a pixel shows: 0 red, 1 green, 2 yellow, 3 blue, 4 magenta, 5 cyan; -1 for anything else.
int Bar(const std::array<int, 3>& rgb) {
    const QColor c(rgb[0], rgb[1], rgb[2]);
    if (c.saturation() < 150 || c.value() < 150) {
        return -1;
    }
    const int hue = c.hue();
    constexpr std::array<std::pair<int, int>, 6> kHues{{{0, 0}, {120, 1}, {60, 2}, {240, 3}, {300, 4}, {180, 5}}};
    for (const auto& [h, bar] : kHues) {
        const int d = std::abs(hue - h);
        if (std::min(d, 360 - d) <= 20) {
            return bar;
        }
    }
    return -1;
}

// The bars met along a row (a column with `vertical`) of the picture, each counted once it lasts 6
// pixels.
std::vector<int> BarsAlong(const WindowPixels& pixels, bool vertical, int line) {
    std::vector<int> bars;
    int current = -2;
    int run = 0;
    const int from = vertical ? 32 : 2;
    const int to = vertical ? 208 : kPropertyWrapperWindowW - 2;
    for (int i = from; i < to; ++i) {
        const int bar = Bar(vertical ? pixels.rgb(line, i) : pixels.rgb(i, line));
        run = bar == current ? run + 1 : 1;
        current = bar;
        if (run == 6 && bar >= 0 && (bars.empty() || bars.back() != bar)) {
            bars.push_back(bar);
        }
    }
    return bars;
}

// How many columns show the middle four bars (green, yellow, blue, magenta) one after the other from
// top to bottom, and how many in the reverse order. The diagonal band of the test picture crosses
// some columns; the others show the bars alone.
struct Orientation {
    int forward = 0;
    int reverse = 0;
};
Orientation BarsDownColumns(const WindowPixels& pixels) {
    static constexpr std::array<int, 4> kMiddle{1, 2, 3, 4};
    Orientation o;
    for (int x = 2; x < kPropertyWrapperWindowW - 2; x += 2) {
        const std::vector<int> bars = BarsAlong(pixels, true, x);
        if (std::search(bars.begin(), bars.end(), kMiddle.begin(), kMiddle.end()) != bars.end()) {
            ++o.forward;
        }
        if (std::search(bars.rbegin(), bars.rend(), kMiddle.begin(), kMiddle.end()) != bars.rend()) {
            ++o.reverse;
        }
    }
    return o;
}

std::unique_ptr<WindowPixels> PropertyWrapperWindowGrab(Display* x, QWidget* window) {
    XSync(x, kXlibFalse);
    return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), kPropertyWrapperWindowW, kPropertyWrapperWindowH);
}

// How many points of a grid over the picture differ from `first` by more than the slack.
int Differences(const WindowPixels& a, const WindowPixels& b) {
    int off = 0;
    for (int py = 34; py < 206; py += 6) {
        for (int px = 4; px < kPropertyWrapperWindowW - 4; px += 6) {
            const auto p = a.rgb(px, py);
            const auto q = b.rgb(px, py);
            for (int k = 0; k < 3; ++k) {
                if (std::abs(p[k] - q[k]) > 12) {
                    ++off;
                    break;
                }
            }
        }
    }
    return off;
}

TEST(PropertyWrapperWindow, TurnsAndMirrorsTheClipInThePreviewAndResetsIt) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    // The built-in filters' programs, as the application compiles them at start: a clip's placement
    // on the canvas is drawn through them.
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));
    RecordingMirrorFactory factory;
    auto timelineWrapper = std::make_unique<TimelineWrapper>(clip.timeline.get(), nullptr);
    ASSERT_FALSE(timelineWrapper->tracks().empty());
    ASSERT_EQ(timelineWrapper->tracks()[0]->type(), TRACK_KIND_VIDEO);
    proptest::PropertyClip clipData(clip.block, timelineWrapper->tracks()[0].get());

    MediaPlayerViewContianer window;
    window.resize(kPropertyWrapperWindowW, kPropertyWrapperWindowH);
    PropertyWrapperWindowTimeDelegate delegate;
    auto player = MediaPlayerWrapper::initMainPlayer(&window, &delegate, PlayerEngineContext{}, clip.timeline.get());
    ASSERT_NE(window.holdView(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.holdView()->geometry(), QRect(0, 30, 320, 180));
    player->handlePlayerWindowBackingScaleFactorChange();
    player->setTimelineClip(clip.timeline.get(), nullptr);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 400.0; }, 20000));
    player->pause();

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const std::vector<int> upright{0, 1, 2, 3, 4, 5};
    // Below the test picture's diagonal band and its squares the bars stand alone.
    constexpr int kCleanRow = 195;
    std::unique_ptr<WindowPixels> first;
    ASSERT_TRUE(SpinUntil(
        [&] {
            first = PropertyWrapperWindowGrab(x, &window);
            return first->valid() && BarsAlong(*first, false, kCleanRow) == upright;
        },
        10000))
        << "the six bars across the picture: " << ::testing::PrintToString(BarsAlong(*first, false, kCleanRow));
    ASSERT_TRUE(SpinUntil([&] { return Differences(*first, *PropertyWrapperWindowGrab(x, &window)) == 0; }, 5000))
        << "the paused picture stands still";

    auto w = VideoPropertyMgrWrapper::create(player, &clipData);
    ASSERT_NE(w, nullptr);
    // Turned alone: the bars lie across the picture, their order down the columns one way or the
    // other.
    w->setAngle(90.0);
    std::unique_ptr<WindowPixels> turned;
    Orientation turnedWay;
    ASSERT_TRUE(SpinUntil(
        [&] {
            turned = PropertyWrapperWindowGrab(x, &window);
            turnedWay = BarsDownColumns(*turned);
            return (turnedWay.forward >= 5) != (turnedWay.reverse >= 5);
        },
        10000))
        << "columns with the bars in order " << turnedWay.forward << ", reversed " << turnedWay.reverse
;
    EXPECT_TRUE(turnedWay.forward == 0 || turnedWay.reverse == 0);
    // Along a row one bar now fills most of the picture's width (the band crosses it once).
    int longest = 0;
    for (int py = 40; py < 200; py += 10) {
        std::array<int, 6> counts{};
        for (int px = 80; px < 240; ++px) {
            const int bar = Bar(turned->rgb(px, py));
            if (bar >= 0) {
                ++counts[static_cast<size_t>(bar)];
            }
        }
        longest = std::max(longest, *std::max_element(counts.begin(), counts.end()));
    }
    EXPECT_GT(longest, 120) << "one bar along a row";

    // Mirrored as well: the same bars in the opposite order.
    w->hflip();
    w->setAngle(90.0);  // the flip itself leaves the refresh to its caller
    Orientation mirroredWay;
    ASSERT_TRUE(SpinUntil(
        [&] {
            mirroredWay = BarsDownColumns(*PropertyWrapperWindowGrab(x, &window));
            return turnedWay.forward >= 5 ? mirroredWay.reverse >= 5 && mirroredWay.forward == 0
                                          : mirroredWay.forward >= 5 && mirroredWay.reverse == 0;
        },
        10000))
        << "after the flip: columns in order " << mirroredWay.forward << ", reversed " << mirroredWay.reverse
        << "; turned alone " << turnedWay.forward << ", " << turnedWay.reverse;
    EXPECT_TRUE(w->isHFlip());

    // The reset gives back the first picture.
    w->resetVideoNAudio();
    int off = -1;
    EXPECT_TRUE(SpinUntil(
        [&] {
            off = Differences(*first, *PropertyWrapperWindowGrab(x, &window));
            return off == 0;
        },
        10000))
        << off << " grid points differ from the first picture";

    XCloseDisplay(x);
    w.reset();
    player->stop();
    player->prepareRemove();
    player.reset();
    timelineWrapper.reset();
    QCoreApplication::processEvents();
    RemoveMainThreadDispatcher();
}

}  // namespace
