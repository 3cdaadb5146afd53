// The timeline's zoom in the real main window: zoomed with clicks on the toolbar's + button, the
// project saved, closed and opened again, the ruler draws its marks where it did when saved (read
// back through the X server).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "bridge/ProjConfigWrapper.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "shell/EditorToolbar.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/SpinEventLoop.h"
#include "MainWindowScreen.h"

namespace {

// Compares the ruler with itself through screen pixels: MarkColumns turns one pixel row of the
// grabbed window into a list of x offsets, and the list taken before saving is the reference for
// the later ones. Between closing and reopening, the test sets a different zoom, so a ruler that
// merely kept its old state could not pass.
class TimelineZoomWindowTest : public MainWindowScreen<ShellFixture> {
protected:
    void releaseWindows() override {
        MainWindowScreen::releaseWindows();
        // x_ stays in place while the base releaseWindows runs and is dropped only afterwards.
        x_.reset();
    }
    // The columns of the ruler's bottom row drawn in its mark colour 0x707070, from its left edge.
    std::vector<int> MarkColumns(const QWidget* ruler) {
        // Runs the event loop briefly so that pending repaints can happen before the grab.
        QTest::qWait(50);
        const std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect rect = InWindow(ruler);
        std::vector<int> columns;
        // QRect::bottom() is top + height - 1, so with top 100 and height 30 this reads row 128.
        const int y = rect.bottom() - 1;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const std::array<int, 3> rgb = pixels->rgb(x, y);
            // 0x70 is 112, so each channel may lie between 88 and 136.
            if (std::abs(rgb[0] - 0x70) <= 24 && std::abs(rgb[1] - 0x70) <= 24 && std::abs(rgb[2] - 0x70) <= 24) {
                // Offsets count from the ruler's left edge, so lists from separate grabs compare
                // directly.
                columns.push_back(x - rect.left());
            }
        }
        return columns;
    }
};

TEST_F(TimelineZoomWindowTest, AZoomSavedWithTheProjectIsShownAgainWhenItOpens) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    ASSERT_TRUE(LoadDemoTimeline(view, table));
    EditorTimelineRuler* ruler = view->timelineArea()->ruler();
    auto* adapter = dynamic_cast<EditorRulerAdapter*>(ruler);
    ASSERT_NE(adapter, nullptr);
    const QWidget* rulerView = adapter->rulerView();
    ASSERT_TRUE(rulerView != nullptr && rulerView->isVisible());

    QAbstractButton* larger = view->toolbar()->button(QStringLiteral("opIncreaseScaleButton"));
    ASSERT_NE(larger, nullptr);
    const double before = ruler->scalePercent();
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(larger, Qt::LeftButton);
    }
    const double zoom = ruler->scalePercent();
    // Five clicks must add 10 in total, 2 per click.
    ASSERT_NEAR(zoom, before + 10.0, 1e-3);
    const std::vector<int> saved = MarkColumns(rulerView);
    ASSERT_GE(saved.size(), 3u) << "the ruler shows its marks";
    ASSERT_TRUE(wrapper->saveProject(true));

    wrapper->closeProject();
    Idle();
    view->timelineArea()->updateRulerScaleAction(15.0, false);
    // Without this difference the final pixel comparison would prove nothing.
    ASSERT_NE(MarkColumns(rulerView), saved) << "another zoom shows other marks";

    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(scratch / "work/Demo.mfw")));
    ASSERT_TRUE(SpinUntil([&] { return std::abs(ruler->scalePercent() - zoom) < 1e-3; }, 30000))
        << ruler->scalePercent() << " after opening, saved " << zoom;
    // The repaint may trail the scale value, so each poll takes a fresh grab.
    ASSERT_TRUE(SpinUntil([&] { return MarkColumns(rulerView) == saved; }, 5000))
        << "the ruler shows its marks where it did when the project was saved";
    EXPECT_NEAR(wrapper->projSetting()->displayPercent(), zoom, 1e-3);
}

}  // namespace
