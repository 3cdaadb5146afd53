// The milestone in a real window: a project "Demo" made by newProject in the main window, the
// window's pixels read back through the X server at the widgets' rectangles; then a generated
// testsrc2 clip put on the main track and played through the main player.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <array>

#include "ShellFixture.h"
#include "bridge/TimelineWrapper.h"
#include "app/ProjectInfo.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/LSegmentControl.h"
#include "controls/MainProgressSilder.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/MediaFixtures.h"
#include "util/NotificationCenter.h"
#include "MainWindowScreen.h"

namespace {

class MilestoneWindowTest : public MainWindowScreen<ShellFixture> {
protected:
    // Saturated pixels of the rectangle by hue sextant; `colourAt` reads one pixel.
    template <typename ColourAt>
    static std::array<int, 6> Hues(const QRect& rect, ColourAt colourAt) {
        std::array<int, 6> hues{};
        for (int py = rect.top(); py <= rect.bottom(); py += 3) {
            for (int px = rect.left(); px <= rect.right(); px += 3) {
                const QColor c = colourAt(px, py);
                if (c.saturation() > 100 && c.value() > 80) {
                    ++hues[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
                }
            }
        }
        return hues;
    }
    static std::array<int, 6> Hues(const WindowPixels& pixels, const QRect& rect) {
        return Hues(rect, [&pixels](int px, int py) {
            const std::array<int, 3> rgb = pixels.rgb(px, py);
            return QColor(rgb[0], rgb[1], rgb[2]);
        });
    }
    // How many hue sextants hold more than a few saturated pixels.
    static long HueCount(const std::array<int, 6>& hues) {
        return std::count_if(hues.begin(), hues.end(), [](int n) { return n > 10; });
    }

};

bool MilestoneWindowNear(const std::array<int, 3>& rgb, int r, int g, int b, int tolerance = 2) {
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance && std::abs(rgb[2] - b) <= tolerance;
}

TEST_F(MilestoneWindowTest, WindowStep) {
    ASSERT_TRUE(OpenWithDemo());
    EXPECT_EQ(window->windowTitle(), "Demo.mfw");
    VE2ViewController* view = window->videoEditorView();
    QTest::qWait(500);  // the indicator's slide has ended
    std::unique_ptr<WindowPixels> pixels = Grab();
    ASSERT_TRUE(pixels->valid());
    const int w = window->width();
    const int h = window->height();
    for (const auto& [px, py] : {std::pair{12, 12}, std::pair{w - 60, 12}, std::pair{12, h - 12}}) {
        EXPECT_TRUE(MilestoneWindowNear(pixels->rgb(px, py), 41, 41, 41)) << "the 0.161 grey at " << px << "," << py;
    }
    // The bottom right corner lies on the track table's dark grey (0x1a, 0x21 on a selected row).
    const std::array<int, 3> table = pixels->rgb(w - 12, h - 12);
    EXPECT_TRUE(MilestoneWindowNear(table, 0x1a, 0x1a, 0x1a) || MilestoneWindowNear(table, 0x21, 0x21, 0x21)) << "the track table at the bottom right";
    // The library control's red indicator under the chosen section.
    QWidget* indicator = view->resourceSegment()->highlightedColorView();
    ASSERT_NE(indicator, nullptr);
    const QRect bar = InWindow(indicator);
    ASSERT_GT(bar.width(), 20);
    int red = 0;
    for (int py = bar.top() - 1; py <= bar.bottom() + 1; ++py) {
        for (int px = bar.left(); px <= bar.right(); ++px) {
            const std::array<int, 3> rgb = pixels->rgb(px, py);
            red += rgb[0] > 230 && rgb[1] < 30 && rgb[2] < 30 ? 1 : 0;
        }
    }
    EXPECT_GE(red, bar.width() / 2) << "the red indicator at " << bar.x() << "," << bar.y() << " " << bar.width();
    // The preview: a black picture inside the container's band.
    QWidget* picture = view->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr) << "the main player's view sits in the preview";
    const QRect frame = InWindow(picture);
    ASSERT_GT(frame.width(), 100);
    EXPECT_TRUE(MilestoneWindowNear(pixels->rgb(frame.center().x(), frame.center().y()), 0, 0, 0, 4)) << "a black picture";
    const QRect preview = InWindow(view->previewContainer());
    const QColor band = view->previewContainer()->bgColor();
    if (frame.left() - preview.left() > 4) {
        EXPECT_TRUE(MilestoneWindowNear(pixels->rgb((preview.left() + frame.left()) / 2, frame.center().y()), band.red(),
                         band.green(), band.blue(), 3))
            << "the band beside the picture";
    }
}

TEST_F(MilestoneWindowTest, PlayStep) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = window->videoEditorView();

    // A generated 2 s clip, imported and put on the main track through the timeline wrapper.
    const std::string clip = scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeMilestoneClip(clip));
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    ASSERT_EQ(wrapper->videoGroup()->contents().size(), 1);
    const std::shared_ptr<ILibraryNode> node = wrapper->videoGroup()->contents()[0];
    TimelineWrapper* timeline = wrapper->timeline();
    ASSERT_TRUE(timeline->dragResourceBegin({node}));
    ASSERT_TRUE(timeline->dragUpdatePoistion(0.5, 0));
    ASSERT_TRUE(timeline->dragEnd({node}));
    Idle();
    ASSERT_EQ(wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack()->GetChildCount(), 1);

    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->getTotalTime3(), 2000.0, 50.0);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil([&] { return view->lastReportedTime() >= 1000.0; }, 40000));

    // About one second in: the test picture's hues in the preview's picture.
    QWidget* picture = view->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<WindowPixels> pixels = Grab();
    ASSERT_TRUE(pixels->valid());
    const std::array<int, 6> hues = Hues(*pixels, InWindow(picture));
    EXPECT_GE(HueCount(hues), 3) << "testsrc2's hues";

    // The player's time reaches the end: 2.00 s.
    ASSERT_TRUE(SpinUntil([&] { return view->lastReportedTime() >= 1960.0; }, 40000));
    EXPECT_NEAR(view->lastReportedTime(), 2000.0, 40.0);
    ASSERT_TRUE(SpinUntil([&] { return view->macState() == 3; }, 40000)) << "ended at the end";
    QTest::qWait(200);

    // A click at 25 % of the seek bar: 0.5 s, frame 12 at 25 fps; the picture changes.
    const QRect pictureRect = InWindow(picture);
    std::unique_ptr<WindowPixels> before = Grab();
    MainProgressSilder* slider = view->progressSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->maxValue(), 2000.0, 40.0);
    const ProgressSliderTrack& track = slider->track();
    const double range = slider->maxValue() - slider->minValue();
    int x = 0;
    for (int px = 0; px < slider->width(); ++px) {
        if (std::abs(track.valueAt(px) - 0.25 * range) < std::abs(track.valueAt(x) - 0.25 * range)) {
            x = px;
        }
    }
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, static_cast<int>(track.barY())));
    // 0.5 s is frame 12.5: the label shows frame 12 or 13 by the pixel's exact time.
    EXPECT_NEAR(slider->currValue(), 500.0, 20.0);
    EXPECT_TRUE(SpinUntil([&] { return view->playerTimeLabel()->text() == "00:00:00.12" ||
                                       view->playerTimeLabel()->text() == "00:00:00.13"; }, 15000))
        << view->playerTimeLabel()->text().toStdString();
    // The sought frame reaches the screen (polled: a loaded machine may take a while).
    int changed = 0;
    int total = 0;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        QTest::qWait(200);
        std::unique_ptr<WindowPixels> after = Grab();
        changed = 0;
        total = 0;
        for (int py = pictureRect.top(); py <= pictureRect.bottom(); py += 4) {
            for (int px = pictureRect.left(); px <= pictureRect.right(); px += 4) {
                const std::array<int, 3> a = before->rgb(px, py);
                const std::array<int, 3> b = after->rgb(px, py);
                ++total;
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60 ? 1 : 0;
            }
        }
        if (changed > total / 100) {
            break;
        }
    }
    EXPECT_GT(changed, total / 100) << "the picture changed: " << changed << " of " << total;

    // Saving writes the preview's picture beside the project: the test picture's hues.
    ASSERT_TRUE(wrapper->saveProject(true));
    const ProjectInfo* project = wrapper->c_app()->GetCurrentProject();
    ASSERT_NE(project, nullptr);
    const QImage snapshot(QString::fromStdString(project->folder + "/Demo.png"));
    ASSERT_FALSE(snapshot.isNull()) << project->folder << "/Demo.png";
    EXPECT_GE(HueCount(Hues(snapshot.rect(), [&snapshot](int px, int py) { return snapshot.pixelColor(px, py); })),
              3);
}

}  // namespace
