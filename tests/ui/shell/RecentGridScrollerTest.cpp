// The new-project window's recent-projects grid scrolls under a floating scroller: the grid keeps
// its full width and the scroller lies over its right edge, above the tiles.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "ProjectWindowStandIns.h"
#include "ShellFixture.h"
#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "shell/NewProjWndController.h"

namespace {

class RecentGridScrollerTest : public ShellFixture {
protected:
    void releaseWindows() override { window.reset(); }
    ScriptedModalRunner runner;
    StandInPanels panels;
    std::unique_ptr<NewProjWndController> window;
};

TEST_F(RecentGridScrollerTest, ScrollerFloatsOverTheGridsRightEdge) {
    ASSERT_TRUE(Start());
    window = std::make_unique<NewProjWndController>(wrapper.get());
    window->resize(960, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MouseTrackingCollectionView* grid = window->recentlyProjectCollectionView();
    OverlayScrollAdaptor* overlay = OverlayScrollAdaptor::Of(grid);
    ASSERT_NE(overlay, nullptr);
    OverlayScroller* scroller = overlay->verticalScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->viewport()->width(), grid->width());
    EXPECT_EQ(scroller->geometry(), QRect(grid->width() - 16, 0, 16, grid->height()));
    EXPECT_DOUBLE_EQ(scroller->knobWidth(), 6.0);
    // Nothing to scroll with no recent projects: no scroller shown.
    EXPECT_FALSE(scroller->isVisible());
}

}  // namespace
