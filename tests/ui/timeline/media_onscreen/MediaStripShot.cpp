// A media clip's strip and waveform on screen: a 10 s lavfi clip whose colour changes every second,
// with a tone, laid out at 40 ms a point and 60 points high on a real main timeline; the real
// thumbnail manager and sampler deliver its pictures and waveform; a test widget in a real window
// on the private X server paints each picture at its slot's x and the waveform in a band below.
// The screen grab shows each slot's colour where it stands (red, green, blue in order, rows
// straight) and wave pixels only inside the band.

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <string>

#include "TimelineFixture.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/TimelineMediaClips.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace timelinetest {
namespace {

constexpr double kMsPerPoint = 40.0;
constexpr int kStripHeight = 60;
constexpr int kWaveTop = 70;

// Paints one clip the way a clip view draws it: pictures at time / ms-per-point, the waveform in a
// 34-point band below.
class StripWidget : public QWidget {
public:
    explicit StripWidget(const TimelineVideoClip* clip) : clip_(clip) { setAutoFillBackground(false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        for (const auto& shot : clip_->screenshots()) {
            painter.drawImage(QPointF(shot.time / kMsPerPoint, 0), shot.videoImage);
        }
        if (clip_->waveForm()) {
            painter.translate(clip_->waveForm()->time / kMsPerPoint, kWaveTop);
            painter.setPen(QPen(Qt::green, 1));
            painter.drawPath(clip_->waveForm()->waveBezierPath);
        }
    }

private:
    const TimelineVideoClip* clip_;
};

class MediaStripShot : public TimelineFixture {
protected:
    static void SetUpTestSuite() {
        TimelineFixture::SetUpTestSuite();
        Ensure("colours-tone10.mp4", [](const std::string& path) {
            return fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                      "color=black:s=320x180:r=25:d=10,format=rgb24,"
                                      "geq=r='25*floor(T)':g='255-25*floor(T)':b='60'",
                                      "-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=10",
                                      "-af", "volume=12", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                                      "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
        });
    }
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        TimelineFixture::SetUp();
    }
    void TearDown() override {
        TimelineFixture::TearDown();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
    }
    ::Display* x = nullptr;
};

TEST_F(MediaStripShot, DeliveredPicturesStandAtTheirSlotsAndTheWaveInItsBand) {
    auto* clip = dynamic_cast<TimelineVideoClip*>(ClipOf(kVideo, Place(kVideo, "colours-tone10.mp4", 0)));
    ASSERT_NE(clip, nullptr);
    clip->setDisplayFrame(QRectF(0, 0, clip->duration() / kMsPerPoint, kStripHeight));
    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    TimelineScreenShot::of(wrapper.get())->addTask(clip, -1.0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            size_t pictures = 0;
            for (const auto& shot : clip->screenshots()) {
                pictures += shot.videoImage.isNull() ? 0 : 1;
            }
            return pictures == 3 && clip->waveForm().has_value();
        },
        60000))
        << clip->screenshots().size();

    StripWidget widget(clip);
    widget.setGeometry(0, 0, 330, kWaveTop + 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.repaint();
    QCoreApplication::processEvents();
    XSync(x, kXlibFalse);
    WindowPixels pixels(x, static_cast<Window>(widget.winId()), widget.width(), widget.height());
    ASSERT_TRUE(pixels.valid());

    for (const auto& shot : clip->screenshots()) {
        const int second = static_cast<int>(std::floor(shot.fileTime + 1e-6));
        const int left = static_cast<int>(std::lround(shot.time / kMsPerPoint));
        for (const auto& [dx, y] : {std::pair{30, 5}, std::pair{53, 30}, std::pair{90, 55}}) {
            const auto rgb = pixels.rgb(left + dx, y);
            EXPECT_NEAR(rgb[0], 25 * second, 16) << "slot " << shot.time << " at " << dx << "," << y;
            EXPECT_NEAR(rgb[1], 255 - 25 * second, 16) << "slot " << shot.time << " at " << dx << "," << y;
            EXPECT_NEAR(rgb[2], 60, 16) << "slot " << shot.time << " at " << dx << "," << y;
        }
    }
    // Wave pixels: green inside the 34-point band, none between the strip and the band.
    int inBand = 0;
    int outside = 0;
    for (int px = 0; px < 250; ++px) {
        for (int py = kStripHeight; py < kWaveTop + 40; ++py) {
            const auto rgb = pixels.rgb(px, py);
            const bool wave = rgb[1] > 128 && rgb[0] < 100 && rgb[2] < 100;
            if (py >= kWaveTop && py <= kWaveTop + 34) {
                inBand += wave ? 1 : 0;
            } else {
                outside += wave ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inBand, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace timelinetest
