// The editor view over a real application wrapper: the centre toolbar for the width, folding the
// side panes, the first action after launch and the search field's rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/EditorWindowRules.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

#include "ShellFixture.h"
#include "bridge/TimelineWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"
#include "shell/VE2ViewController.h"
#include "util/NotificationCenter.h"

namespace {

class EditorViewTest : public ShellFixture {
protected:
    void releaseWindows() override { view.reset(); }
    bool Make(int width = 1600, int height = 900) {
        if (!wrapper && !Start()) {
            return false;
        }
        view = std::make_unique<VE2ViewController>(wrapper.get(), VE2ViewController::Services{&updates, &windows});
        view->resize(width, height);
        view->show();
        view->setupSplitView();
        return QTest::qWaitForWindowExposed(view.get());
    }
    std::unique_ptr<VE2ViewController> view;
};

TEST_F(EditorViewTest, SetUpOwnsTheMainPlayerAndBindsTheCursor) {
    ASSERT_TRUE(Make());
    TimelineWrapper* timeline = wrapper->timeline();
    EXPECT_EQ(view->timelineController(), timeline);
    EXPECT_EQ(timeline->agent(), view.get());
    EXPECT_EQ(wrapper->loadProjDelegate(), view.get());
    ASSERT_NE(view->currPlayer(), nullptr);
    EXPECT_TRUE(view->currPlayer()->isTimelinePlayer());
    EXPECT_EQ(timeline->mainTimelinePlayer(), view->currPlayer()->PlayerInst());
    EXPECT_EQ(view->previewContainer()->delegate(), view->currPlayer()) << "the player drives the preview";
    EXPECT_EQ(view->macState(), 0);
    EXPECT_NEAR(view->lastResourcePartWidth(), 0.3 * view->topSplitView()->width(), 1.0);

    // The timeline's play-head position follows the cursor location (also through the property).
    view->setCursorLocation(123.5);
    EXPECT_EQ(timeline->pointerPosition(), 123.5);
    view->setProperty("cursorLocation", 77.0);
    EXPECT_EQ(timeline->pointerPosition(), 77.0);

    view->teardown();
    EXPECT_EQ(view->currPlayer(), nullptr);
    EXPECT_EQ(timeline->agent(), nullptr);
    EXPECT_EQ(timeline->mainTimelinePlayer(), nullptr);
    EXPECT_FALSE(view->timelineTableScrollView()->isVisible());
    EXPECT_EQ(view->previewContainer()->holdView(), nullptr) << "the player's view left the preview";
}

TEST_F(EditorViewTest, CentreToolbarFollowsTheWidth) {
    ASSERT_TRUE(Make());
    for (const auto& [width, offset] : {std::pair{1600, -105}, std::pair{1601, -20}, std::pair{1700, -20},
                                        std::pair{1701, 15}, std::pair{1600, -105}}) {
        view->resize(width, 900);
        QCoreApplication::processEvents();
        view->notifyWindowSizeChanged();
        EXPECT_EQ(view->centerToolbarOffset(), offset) << width;
        QWidget* toolbar = view->centerControlPartContainerView();
        const QWidget* bar = toolbar->parentWidget();
        // The bar is the picture's width: the offset moves the toolbar at most 16 points off its middle.
        const int shift = std::clamp(offset, -kCenterToolbarMaxShift, kCenterToolbarMaxShift);
        EXPECT_NEAR(toolbar->x() + toolbar->width() / 2.0 - bar->width() / 2.0, shift, 1.0)
            << width << ": the toolbar sits at the held offset from the bar's centre (within a pixel)";
    }
}

TEST_F(EditorViewTest, FoldingThePanes) {
    ASSERT_TRUE(Make());
    QSplitter* split = view->topSplitView();
    const int splitWidth = split->width();

    // The inspector unfolds at 30 % of the split view when no width was remembered.
    view->displayPropertyPart(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(2), 0);
    EXPECT_EQ(view->propertyFoldGapView()->width(), 0);
    view->displayPropertyPart(1);
    QCoreApplication::processEvents();
    EXPECT_NEAR(view->lastPropertyPartWidth(), 0.3 * splitWidth, 0.5);
    EXPECT_NEAR(split->sizes().value(2), 0.3 * splitWidth, 2.0);
    EXPECT_EQ(view->propertyFoldGapView()->width(), 24);

    // Folding the library remembers its width; folding it again keeps that width.
    view->displayResourcePart(1);
    QCoreApplication::processEvents();
    const int open = view->resourceSegment()->width();
    ASSERT_GT(open, 100);
    view->displayResourcePart(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(0), 0);
    EXPECT_EQ(view->lastResourcePartWidth(), open);
    EXPECT_TRUE(view->expandResourcePartButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->foldResourcePartButton()->isVisibleTo(view.get()));
    view->displayResourcePart(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->lastResourcePartWidth(), open);
    view->displayResourcePart(1);
    QCoreApplication::processEvents();
    EXPECT_NEAR(split->sizes().value(0), open, 2);
    EXPECT_EQ(view->resourceFoldGapView()->width(), 24);

    // The inspector collapses on the panel's notification.
    NotificationCenter::defaultCenter().post("ClipViewPropertyPartViewCollapsedNotification");
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(2), 0);
}

TEST_F(EditorViewTest, SearchFieldHidesBelowA300PointSegmentControl) {
    ASSERT_TRUE(Make());
    QSplitter* split = view->topSplitView();
    QList<int> sizes = split->sizes();
    const int total = sizes[0] + sizes[1];
    for (const auto& [width, visible] : {std::pair{299, false}, std::pair{300, true}, std::pair{250, false},
                                         std::pair{420, true}}) {
        split->setSizes({width, total - width, sizes[2]});
        QCoreApplication::processEvents();
        ASSERT_EQ(view->resourceSegment()->width(), width);
        EXPECT_EQ(view->searchField()->isVisibleTo(view.get()), visible) << width;
    }
}

TEST_F(EditorViewTest, FirstActionAfterLaunch) {
    ASSERT_TRUE(Start());
    // Without a project: the new-project window, 0.1 s later (not while the view is made; showing
    // the view may take longer than that).
    view = std::make_unique<VE2ViewController>(wrapper.get(), VE2ViewController::Services{&updates, &windows});
    EXPECT_EQ(windows.newProject, 0) << "not at once";
    view.reset();
    windows.newProject = 0;
    ASSERT_TRUE(Make());
    ASSERT_TRUE(SpinUntil([this] { return windows.newProject == 1; }, 2000));
    view.reset();

    // A project handed over at launch is opened instead.
    const std::string folder = NewDemoProject();
    wrapper->closeProject();
    Idle();
    ASSERT_FALSE(wrapper->hasProject());
    wrapper->setProjURLToOpen(QString::fromStdString(folder));
    ASSERT_TRUE(Make());
    ASSERT_TRUE(SpinUntil([this] { return !wrapper->projURLToOpen().isEmpty() ? false : true; }, 2000));
    ASSERT_TRUE(SpinUntil([this] { return !loadDelegate.finished.empty() || wrapper->hasProject(); }, 20000));
    Idle();
    EXPECT_TRUE(wrapper->hasProject());
    EXPECT_EQ(windows.newProject, 1);
    view.reset();

    // A pending forced update opens neither the launch project nor the new-project window.
    wrapper->closeProject();
    Idle();
    wrapper->setProjURLToOpen(QString::fromStdString(folder));
    updates.force = true;
    ASSERT_TRUE(Make());
    ASSERT_TRUE(SpinUntil([this] { return windows.forced == 1; }, 2000));
    QTest::qWait(300);
    EXPECT_EQ(windows.newProject, 1);
    EXPECT_FALSE(wrapper->projURLToOpen().isEmpty()) << "the launch project waits";
    EXPECT_FALSE(wrapper->hasProject());
}

}  // namespace
