// The editor's pane layout: the computed divider positions, the window-size presets (with damaged
// and out-of-range files), and the real editor view's split views: where the dividers start, how
// far a drag of a handle goes, which panes collapse and the strips beside collapsed side panes.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>

#include "ShellFixture.h"
#include "base/BuildPlace.h"
#include "shell/EditorPaneLayout.h"
#include "shell/VE2ViewController.h"

namespace {

TEST(EditorPaneLayoutRules, ComputedPositions) {
    struct Case {
        double width, height;
        double main, divider0, divider1;
        QSize icon;  // empty: none chosen
    };
    const Case cases[] = {
        // 700 high: the timeline keeps 400 (the preview is too low to push the divider down).
        {1200, 700, 300, 1200 - 480 - 203.0 * 16 / 9, 720, {95, 80}},
        // Very wide: the library stops at 1000, the property pane at 750; the preview's height
        // moves the main divider.
        {4000, 1200, 1600 * 9.0 / 16 + 97, 1000, 3250, {120, 90}},
        // A library between 180 and 320 with room for the preview: 320 / rest / 480.
        {1300, 900, 450, 320, 320 + (450 - 97) * 16.0 / 9, {95, 80}},
        // Widths not all positive: 30 % and 70 %.
        {500, 800, 400, 150, 350, {}},
    };
    for (const Case& c : cases) {
        const PanePositions p = EditorPaneLayout::Computed(c.width, c.height);
        EXPECT_NEAR(p.mainDivider, c.main, 1e-6) << c.width << "x" << c.height;
        EXPECT_NEAR(p.topDivider0, c.divider0, 1e-6) << c.width << "x" << c.height;
        EXPECT_NEAR(p.topDivider1, c.divider1, 1e-6) << c.width << "x" << c.height;
        EXPECT_EQ(p.iconSize.value_or(QSize()), c.icon) << c.width << "x" << c.height;
    }
}

TEST(EditorPaneLayoutRules, DragLimitsAndCollapsing) {
    // Library 180 .. min(1000, last pane x - 400).
    EXPECT_EQ(EditorPaneLayout::TopDividerLimits(0, 1600, 1600, 0, 1200), (std::pair<double, double>{180, 800}));
    EXPECT_EQ(EditorPaneLayout::TopDividerLimits(0, 3000, 3000, 0, 2500), (std::pair<double, double>{180, 1000}));
    // Divider 1: the property pane at most 750 and the preview at least 400; the property pane at
    // least 480 of the split's own width.
    EXPECT_EQ(EditorPaneLayout::TopDividerLimits(1, 1600, 1590, 300, 0), (std::pair<double, double>{850, 1110}));
    EXPECT_EQ(EditorPaneLayout::TopDividerLimits(1, 1600, 1590, 600, 0), (std::pair<double, double>{1000, 1110}));
    EXPECT_EQ(EditorPaneLayout::TopDividerLimits(2, 1600, 1590, 600, 0), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(EditorPaneLayout::MainDividerLimits(800), (std::pair<double, double>{200, 600}));
    EXPECT_TRUE(EditorPaneLayout::CanCollapse(true, 0, 3));
    EXPECT_FALSE(EditorPaneLayout::CanCollapse(true, 1, 3));
    EXPECT_TRUE(EditorPaneLayout::CanCollapse(true, 2, 3));
    EXPECT_FALSE(EditorPaneLayout::CanCollapse(false, 0, 2));
    EXPECT_FALSE(EditorPaneLayout::CanCollapse(false, 1, 2));
    EXPECT_EQ(EditorPaneLayout::PresetKey(1440.4, 899.6), QStringLiteral("1440x900"));
}

class EditorPaneLayoutFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = scratch / name;
        std::ofstream(path) << text;
        return path;
    }
    ScratchDir scratch;
};

TEST_F(EditorPaneLayoutFiles, APresetCountsOnlyWithFractionsInOrder) {
    const QString key = QStringLiteral("1440x900");
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {R"({"1440x900": {"r1": 0.2, "r2": 0.6, "r3": 0.45}})", true},
        {R"({"1280x800": {"r1": 0.2, "r2": 0.6, "r3": 0.45}})", false},  // another size
        {R"({"1440x900": {"r1": 1.5, "r2": 0.6, "r3": 0.45}})", false},  // r1 of 1.5
        {R"({"1440x900": {"r1": 0.6, "r2": 0.2, "r3": 0.45}})", false},  // r1 > r2
        {R"({"1440x900": {"r1": 0.2, "r2": 0.6, "r3": 0}})", false},     // r3 not in (0, 1)
        {R"({"1440x900": {"r1": "0.2", "r2": 0.6, "r3": 0.45}})", false},
        {R"({"1440x900": {"r1": 0.2, "r2": 0.6}})", false},
        {R"({"1440x900": [0.2, 0.6, 0.45]})", false},
        {R"({"1440x900": {"r1": 0.2, "r2": 0.6, "r3": 0.45})", false},  // damaged
        {R"([1, 2])", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = Write("preset" + std::to_string(++n) + ".json", c.text);
        const std::optional<ScreenPreset> preset = EditorPaneLayout::ReadPreset(path, key);
        EXPECT_EQ(preset.has_value(), c.found) << c.text;
        if (preset) {
            EXPECT_EQ(preset->r1, 0.2);
            EXPECT_EQ(preset->r2, 0.6);
            EXPECT_EQ(preset->r3, 0.45);
        }
    }
    EXPECT_FALSE(EditorPaneLayout::ReadPreset(scratch / "missing.json", key).has_value());

    // The shipped file has the 1440 by 900 entry, within the drag limits.
    const std::optional<ScreenPreset> shipped =
        EditorPaneLayout::ReadPreset(std::string(FW_SHARE_DIR_BUILD) + "/screen_preset.json", key);
    ASSERT_TRUE(shipped.has_value());
    EXPECT_GE(1440 * shipped->r1, EditorPaneLayout::kLibraryMin);
    EXPECT_GE(1440 * (1 - shipped->r2), EditorPaneLayout::kPropertyMin);
    EXPECT_GE(1440 * (shipped->r2 - shipped->r1), EditorPaneLayout::kPreviewMin);
}

// The real editor view in a top-level window.
class EditorPaneLayoutView : public ShellFixture {
protected:
    void releaseWindows() override {
        view = nullptr;
        window.reset();
    }
    bool Make(int width, int height, const std::string& presetText = {}) {
        if (!wrapper && !Start()) {
            return false;
        }
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new VE2ViewController(wrapper.get(), VE2ViewController::Services{&updates, &windows}, window.get());
        column->addWidget(view);
        const std::string path = scratch / "screen_preset.json";
        std::ofstream(path) << presetText;
        view->setScreenPresetPath(path);
        window->resize(width, height);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return false;
        }
        // The preset key is the window's frame: the frame gets the asked size.
        const QSize frame = window->frameGeometry().size();
        window->resize(2 * width - frame.width(), 2 * height - frame.height());
        QCoreApplication::processEvents();
        view->setupSplitView();
        return true;
    }
    // Drags the handle of `split` before pane `index` by `dx`, `dy` as a user would.
    static void DragHandle(QSplitter* split, int index, int dx, int dy) {
        QSplitterHandle* handle = split->handle(index);
        const QPoint start = handle->rect().center();
        const QPoint global = handle->mapToGlobal(start);
        QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &press);
        const QPoint end = start + QPoint(dx, dy);
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QWidget> window;
    VE2ViewController* view = nullptr;  // a child of the window
};

TEST_F(EditorPaneLayoutView, APresetForTheWindowSizeAppliesItsFractions) {
    ASSERT_TRUE(Make(1440, 900, R"({"1440x900": {"r1": 0.2, "r2": 0.6, "r3": 0.45}})"));
    ASSERT_EQ(window->frameGeometry().size(), QSize(1440, 900));
    const int width = view->width();
    EXPECT_NEAR(view->mainSplitView()->sizes()[0], 0.45 * view->height(), 1.0);
    EXPECT_NEAR(view->topSplitView()->sizes()[0], 0.2 * width, 1.0);
    EXPECT_NEAR(view->topSplitView()->sizes()[0] + view->topSplitView()->sizes()[1] +
                    view->topSplitView()->handleWidth(),
                0.6 * width, 2.0);
    EXPECT_EQ(view->mainSplitView()->objectName(), QStringLiteral("MainSplitView"));
    EXPECT_EQ(view->topSplitView()->objectName(), QStringLiteral("UpSplitView"));
}

TEST_F(EditorPaneLayoutView, WithoutAnEntryTheLayoutIsComputed) {
    // Another size, an r1 of 1.5 and a damaged file all compute.
    for (const char* text : {R"({"1440x900": {"r1": 0.2, "r2": 0.6, "r3": 0.45}})",
                             R"({"1200x700": {"r1": 1.5, "r2": 0.6, "r3": 0.45}})", "{\"1200x700\": "}) {
        ASSERT_TRUE(Make(1200, 700, text));
        const PanePositions expected = EditorPaneLayout::Computed(view->width(), view->height());
        EXPECT_NEAR(view->mainSplitView()->sizes()[0], expected.mainDivider, 1.0) << text;
        EXPECT_NEAR(view->topSplitView()->sizes()[0], expected.topDivider0, 1.0) << text;
        EXPECT_LT(view->height(), 800);
        EXPECT_EQ(view->mainSplitView()->sizes()[0], view->height() - 400) << "the timeline keeps 400";
        EXPECT_EQ(view->heightOfTimelineArea(), view->mainSplitView()->widget(1)->height() - 100);
        EXPECT_EQ(view->heightOfTimelineArea(wrapper.get()), view->heightOfTimelineArea()) << "what the bridge asks";
        releaseWindows();
    }
}

TEST_F(EditorPaneLayoutView, DragsStopAtTheLimitsAndOnlySidePanesCollapse) {
    ASSERT_TRUE(Make(1600, 900));
    QSplitter* top = view->topSplitView();
    QSplitter* main = view->mainSplitView();
    // The library stops at 180 and at 1000 (the preview keeps 400).
    DragHandle(top, 1, 180 - top->sizes()[0] + 40, 0);
    ASSERT_GT(top->sizes()[0], 0);
    DragHandle(top, 1, -(top->sizes()[0] - 150), 0);
    EXPECT_EQ(top->sizes()[0], 180);
    DragHandle(top, 1, 1200, 0);
    EXPECT_LE(top->sizes()[0], 1000);
    EXPECT_GE(top->sizes()[1], 400 - 2 * top->handleWidth()) << "the handles count in the 400";
    EXPECT_GE(top->sizes()[2], 480 - top->handleWidth()) << "the property pane stays";
    // Below half its minimum the library collapses; its strip is then 24 wide.
    DragHandle(top, 1, -(top->sizes()[0] - 60), 0);
    EXPECT_EQ(top->sizes()[0], 0);
    EXPECT_EQ(view->resourceFoldGapView()->width(), 24);
    DragHandle(top, 1, 300, 0);
    EXPECT_GE(top->sizes()[0], 180);
    EXPECT_EQ(view->resourceFoldGapView()->width(), 0);

    // The property pane stays 480 .. 750 and the preview 400 (less the handle) at least.
    DragHandle(top, 2, 150, 0);
    EXPECT_EQ(top->sizes()[2], 480 - top->handleWidth());
    DragHandle(top, 2, -900, 0);
    EXPECT_LE(top->sizes()[2], 750);
    EXPECT_GE(top->sizes()[1], 400 - top->handleWidth());
    // Pushed far right it collapses, with its strip.
    DragHandle(top, 2, top->sizes()[2] - 100, 0);
    EXPECT_EQ(top->sizes()[2], 0);
    EXPECT_EQ(view->propertyFoldGapView()->width(), 24);
    EXPECT_GT(top->sizes()[1], 0) << "the preview never collapses";

    // The timeline keeps 25 % to 75 % of the main split and never collapses.
    const int height = main->height();
    DragHandle(main, 1, 0, height);
    EXPECT_GE(main->sizes()[1], static_cast<int>(0.25 * height) - 1);
    EXPECT_GT(main->sizes()[1], 0);
    DragHandle(main, 1, 0, -height);
    EXPECT_LE(main->sizes()[1], static_cast<int>(0.75 * height) + 1);
    EXPECT_GT(main->sizes()[0], 0);
}

}  // namespace
