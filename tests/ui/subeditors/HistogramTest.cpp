// The colour editor's histogram: the counting of the rendered frame (exact per level, each channel
// adding up to 50), the view's drawing (panel, centring, clipping, red on top, no lines without a
// red path), and the real colour player on EGL feeding the view from a uniform grey clip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <numeric>
#include <random>
#include <vector>

#include "CropSubEditFixture.h"
#include "attr/CVideoAttribute.h"
#include "gl/CGLPlayCtrl.h"
#include "gl/ShaderCompiler.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/HistogramView.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"

namespace {

double Sum(const float* bins) { return std::accumulate(bins, bins + 256, 0.0); }

struct Record {
    explicit Record(HistogramRecord r) : record(r) {}
    ~Record() {
        delete[] record.red;
        delete[] record.green;
        delete[] record.blue;
    }
    HistogramRecord record;
};

TEST(HistogramCount, EveryChannelAddsUpToFiftyOnSmallAndFullHdFrames) {
    struct Case {
        int width;
        int height;
        bool uniform;
        double tolerance;
    };
    std::mt19937 random(7);
    for (const Case c : {Case{64, 64, true, 1e-3}, Case{1920, 1080, true, 1e-4}, Case{1920, 1080, false, 1e-4}}) {
        const size_t count = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
        std::vector<uint8_t> pixels(count * 4, 0);
        for (size_t i = 0; i < count; ++i) {
            pixels[i * 4 + 0] = c.uniform ? 200 : static_cast<uint8_t>(random() & 0xFF);
            pixels[i * 4 + 1] = c.uniform ? 128 : static_cast<uint8_t>(random() & 0xFF);
            pixels[i * 4 + 2] = c.uniform ? 7 : static_cast<uint8_t>(random() & 0xFF);
            pixels[i * 4 + 3] = 255;
        }
        const Record r(CGLPlayCtrl::histogramOf(pixels.data(), count));
        EXPECT_NEAR(Sum(r.record.red), 50.0, c.tolerance) << c.width << "x" << c.height;
        EXPECT_NEAR(Sum(r.record.green), 50.0, c.tolerance);
        EXPECT_NEAR(Sum(r.record.blue), 50.0, c.tolerance);
        if (c.uniform) {
            EXPECT_NEAR(r.record.red[200], 50.0, c.tolerance);
            EXPECT_NEAR(r.record.green[128], 50.0, c.tolerance);
            EXPECT_NEAR(r.record.blue[7], 50.0, c.tolerance);
            EXPECT_EQ(r.record.red[199], 0.0f);
        }
    }
    const Record none(CGLPlayCtrl::histogramOf(nullptr, 0));
    EXPECT_EQ(Sum(none.record.red), 0.0) << "no frame: empty bins";
}

// Paths as the colour player makes them, with lines of `height` at `levels`.
QPainterPath Lines(const std::vector<int>& levels, double height) {
    QPainterPath path;
    for (int i : levels) {
        path.moveTo(i, 0);
        path.lineTo(i, height);
    }
    return path;
}

QImage Paint(const _HistogramView& view, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));  // what the clip leaves alone
    QPainter painter(&image);
    view.draw(painter, QSizeF(width, height));
    return image;
}

const QColor kPanel(35, 35, 35);

TEST(HistogramView, APanelOnlyUntilAReportAndLinesCentredClippedWithRedOnTop) {
    _HistogramView view;
    EXPECT_EQ(view.color(), kPanel);
    QImage image = Paint(view, 300, 100);
    EXPECT_EQ(image.pixelColor(150, 50), kPanel);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255)) << "rounded corner";
    EXPECT_EQ(image.pixelColor(299, 99), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 0), kPanel);

    std::vector<int> all(254);
    std::iota(all.begin(), all.end(), 1);
    view.setPaths(Lines(all, 50), std::nullopt, std::nullopt);
    image = Paint(view, 300, 100);
    // 300 wide: offset 22, the lines from x 23 to 276, each from the bottom up 50 points.
    EXPECT_EQ(image.pixelColor(22, 80), kPanel);
    EXPECT_EQ(image.pixelColor(23, 80), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(276, 80), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(277, 80), kPanel);
    EXPECT_EQ(image.pixelColor(150, 30), kPanel) << "50 high from the bottom";

    // One level per case: where its line stands in views of several widths (200: moved 28 left).
    struct Case {
        int width;
        int level;
        int x;  // -1: cut off
    };
    for (const Case c : {Case{300, 96, 118}, Case{256, 96, 96}, Case{200, 96, 68}, Case{200, 28, 0}, Case{200, 27, -1},
                         Case{200, 227, 199}, Case{200, 228, -1}}) {
        const QPainterPath line = Lines({c.level}, 1000);
        view.setPaths(line, line, line);
        image = Paint(view, c.width, 100);
        int found = -1;
        for (int x = 0; x < c.width; ++x) {
            if (image.pixelColor(x, 50) != kPanel) {
                EXPECT_EQ(found, -1) << "one line only";
                found = x;
                EXPECT_EQ(image.pixelColor(x, 50), QColor(Qt::red)) << "red over green and blue";
            }
        }
        EXPECT_EQ(found, c.x) << c.width << " " << c.level;
    }

    // No red path: nothing, whatever green and blue hold.
    view.setPaths(std::nullopt, Lines(all, 50), Lines(all, 50));
    image = Paint(view, 300, 100);
    for (int x = 5; x < 295; ++x) {
        ASSERT_EQ(image.pixelColor(x, 80), kPanel) << x;
    }
}

// A uniform grey clip of the canvas's shape (so no border is counted) in the colour editor: the colour
// player's histogram reaches the view.
class HistogramPlayer : public proptest::PropertyWrapperTest {};

TEST_F(HistogramPlayer, AUniformGreyFrameGivesOneLinePerChannelAtItsLevelAddingUpToFifty) {
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/grey.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x606060:s=128x72:r=25:d=2", "-c:v", "libx264",
                                   "-pix_fmt", "yuv444p", "-preset", "ultrafast", path}));
    proptest::PropertyClip* clip = PlaceFile(path, proptest::kMainRow, 0.0);
    ASSERT_NE(clip, nullptr);
    ScriptedAlerts alerts;
    auto window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 3);
    window->setAlertService(&alerts);
    window->setClosingRunMs(20);
    auto* editor = static_cast<VColorViewController*>(window->getViewController());
    editor->setStartDelayMs(60000);
    window->windowDidLoad();
    window->show();
    _HistogramView* view = editor->histResult();
    ASSERT_TRUE(SpinUntil([&] { return view->redPath().has_value() && !view->redPath()->isEmpty(); }, 15000))
        << "the colour player reports a histogram";
    // Heights per level from the paths (moveTo(i, 0), lineTo(i, 94 x value)).
    auto levels = [](const QPainterPath& path) {
        std::vector<double> values(256, 0.0);
        for (int i = 0; i + 1 < path.elementCount(); i += 2) {
            const QPainterPath::Element top = path.elementAt(i + 1);
            values[static_cast<size_t>(std::lround(top.x))] = top.y / 94.0;
        }
        return values;
    };
    for (const std::optional<QPainterPath>* channel : {&view->redPath(), &view->greenPath(), &view->bluePath()}) {
        ASSERT_TRUE(channel->has_value());
        const std::vector<double> values = levels(**channel);
        EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0), 50.0, 1e-3);
        const auto peak = std::max_element(values.begin(), values.end());
        EXPECT_NEAR(peak - values.begin(), 96, 2) << "the grey's level";
        EXPECT_GT(*peak, 49.0) << "one line holds the frame";
    }
    // Drawn: the level's column is red (on top of green and blue), running over the top edge.
    const std::vector<double> red = levels(*view->redPath());
    const int level = static_cast<int>(std::max_element(red.begin(), red.end()) - red.begin());
    QImage image(300, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    view->draw(painter, QSizeF(300, 100));
    painter.end();
    EXPECT_EQ(image.pixelColor(22 + level, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(22 + level + 3, 50), kPanel);
    window->setQuitType(1);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
}

}  // namespace
