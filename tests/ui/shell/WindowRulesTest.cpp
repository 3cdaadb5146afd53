// The main window's arithmetic and the pop-up queue, without widgets.
#include <gtest/gtest.h>

#include "shell/EditorWindowRules.h"
#include "shell/PopupQueue.h"

namespace {

TEST(WindowRules, PlacementOnScreens) {
    struct Case {
        QRect visible;
        QRect frame;
        QSize minimum;
    };
    const Case cases[] = {
        // 0.8 x 1920 = 1536 < 2000: the visible frame is filled.
        {QRect(0, 25, 1920, 1055), QRect(0, 25, 1920, 1055), QSize(1440, 900)},
        // 0.8 x 2560 = 2048: centred, 10 % and 5 % margins.
        {QRect(0, 0, 2560, 1440), QRect(256, 72, 2048, 1296), QSize(1440, 900)},
        {QRect(100, 50, 2560, 1440), QRect(356, 122, 2048, 1296), QSize(1440, 900)},
        // Smaller than the usual minimum: the visible size is the minimum.
        {QRect(0, 23, 1366, 745), QRect(0, 23, 1366, 745), QSize(1366, 745)},
        {QRect(0, 0, 1440, 899), QRect(0, 0, 1440, 899), QSize(1440, 899)},
        {QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900), QSize(1440, 900)},
        // No screen.
        {QRect(), QRect(), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        const WindowPlacement placement = PlaceEditorWindow(c.visible);
        EXPECT_EQ(placement.frame, c.frame) << c.visible.width() << "x" << c.visible.height();
        EXPECT_EQ(placement.minimum, c.minimum) << c.visible.width() << "x" << c.visible.height();
    }
}

TEST(WindowRules, TitleBarButtonsFromTheRight) {
    // News first (rightmost), then save; a hidden button takes no room.
    std::vector<TitleBarButtonPlace> places = LayoutTitleBarButtons(1000, 28, {{18, 18, false}, {18, 18, false}});
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].x, 1000 - 15 - 18);
    EXPECT_EQ(places[1].x, 1000 - 15 - 18 - 10 - 18);
    EXPECT_EQ(places[0].y, 4);  // (28 - 18) / 2 - 1
    places = LayoutTitleBarButtons(1000, 28, {{18, 18, true}, {18, 18, false}});
    EXPECT_FALSE(places[0].x.has_value());
    EXPECT_EQ(places[1].x, 1000 - 15 - 18);
}

TEST(WindowRules, CentreToolbarFollowsTheWidth) {
    const std::pair<double, int> cases[] = {{1200, -105}, {1600, -105}, {1600.5, -105}, {1601, -20},
                                            {1700, -20},  {1701, 15},   {2400, 15}};
    for (const auto& [width, offset] : cases) {
        EXPECT_EQ(CenterToolbarOffset(width), offset) << width;
    }
    // The toolbar is centred under the picture, moved by the offset at most 16 points either way
    // (the -105 of a narrow window had pushed it against the bar's left end) and never past an end;
    // a toolbar wider than the bar starts at its left (it gave up what does not fit).
    struct Place {
        int bar, toolbar, offset, x;
    };
    const Place places[] = {{600, 400, 0, 100},   {600, 400, -105, 84},  {600, 400, -20, 84}, {600, 400, 15, 115},
                            {600, 400, 150, 116}, {1000, 500, -105, 234}, {500, 480, -105, 0}, {500, 480, 15, 20},
                            {400, 480, -20, 0},   {400, 480, 15, 0},     {480, 480, 15, 0}};
    for (const Place& p : places) {
        EXPECT_EQ(CenterToolbarX(p.bar, p.toolbar, p.offset), p.x) << p.bar << " " << p.toolbar << " " << p.offset;
    }
}

TEST(WindowRules, UpgradeWaitAndMenuCommands) {
    EXPECT_EQ(UpgradeWaitSeconds(0), 0.0);
    EXPECT_EQ(UpgradeWaitSeconds(1), 86400.0);
    EXPECT_EQ(UpgradeWaitSeconds(2), 604800.0);
    EXPECT_EQ(UpgradeWaitSeconds(3), 2592000.0);
    EXPECT_EQ(UpgradeWaitSeconds(4), 0.0);
    EXPECT_EQ(UpgradeWaitSeconds(-1), 0.0);

    using C = EditorMenuCommand;
    struct Case {
        C command;
        bool editorVisible;
        bool clipMarker;
        bool enabled;
    };
    const Case cases[] = {
        {C::MoveLeft, false, false, true},         {C::MoveLeft, true, true, false},
        {C::MoveRight, false, false, true},        {C::MoveRight, true, false, false},
        {C::AddTimelineMarker, false, false, true}, {C::AddTimelineMarker, true, true, false},
        {C::AddClipMarker, false, true, true},     {C::AddClipMarker, false, false, false},
        {C::AddClipMarker, true, true, false},     {C::Other, true, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorMenuCommandEnabled(c.command, c.editorVisible, c.clipMarker), c.enabled)
            << static_cast<int>(c.command) << " " << c.editorVisible << " " << c.clipMarker;
    }
}

TEST(WindowRules, Titles) {
    EXPECT_EQ(EditorWindowTitle("Framewick", false, false, ""), "Framewick");
    EXPECT_EQ(EditorWindowTitle("Framewick", false, true, "/home/u/Videos/Demo.mfw"), "Demo.mfw");
    EXPECT_EQ(EditorWindowTitle("Framewick", false, true, "/home/u/Videos/Demo.mfw/"), "Demo.mfw");
    EXPECT_EQ(EditorWindowTitle("Framewick", false, true, ""), "Untitled");
    EXPECT_EQ(EditorWindowTitle("Framewick", true, true, "/x/Demo.mfw"), QString::fromUtf8("Framewick 测试中..."));
    // A project file in its bundle is named by the bundle; a loose one by itself, so that two in one
    // folder are told apart.
    const struct {
        const char* file;
        const char* title;
    } files[] = {
        {"/home/u/Videos/Demo.mfw/Demo.fwd", "Demo.mfw"},
        {"/home/u/loose/first.fwd", "first.fwd"},
        {"/home/u/loose/second.fwd", "second.fwd"},
        {"/home/u/Demo.mfw.old/Demo.fwd", "Demo.fwd"},
        {"", "Untitled"},
    };
    for (const auto& f : files) {
        EXPECT_EQ(EditorWindowTitle("Framewick", false, true, EditorTitlePath(QString::fromUtf8(f.file), "mfw")), f.title)
            << f.file;
    }
}

TEST(PopupQueue, OnlyTheHeadIsDueAndWaitsWhileRefused) {
    PopupQueue queue;
    queue.startNext(1000);
    EXPECT_FALSE(queue.dueAt()) << "nothing queued, nothing scheduled";
    queue.append({PendingPopup::Kind::Upgrade, nullptr, "https://service"});
    queue.append({PendingPopup::Kind::News, nullptr, {}});
    queue.startNext(1000);
    EXPECT_EQ(queue.dueAt(), 6000);
    EXPECT_FALSE(queue.fire(6000, false)) << "refused";
    EXPECT_EQ(queue.dueAt(), 11000) << "again 5 s later";
    EXPECT_EQ(queue.size(), 2u);
    const std::optional<PendingPopup> head = queue.fire(11000, true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->kind, PendingPopup::Kind::Upgrade);
    EXPECT_EQ(head->serviceURL, "https://service");
    EXPECT_FALSE(queue.dueAt()) << "the next one waits for startNext";
    queue.startNext(70000);
    EXPECT_EQ(queue.dueAt(), 75000);
    ASSERT_TRUE(queue.fire(75000, true));
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.fire(80000, true));
}

}  // namespace
