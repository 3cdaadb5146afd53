// The keyboard-shortcuts window: the program's 29 entries in order and in two columns, translated
// names with tooltips, the guide line with and without its link, and an empty list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "base/LanguageBundle.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/WebService.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"

namespace {

// The service hosts and the language bundle are process-wide, so a test sets them before it
// constructs a window, and TearDown puts them back for the next test.
class ShortcutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceHosts hosts;
        hosts.main = QStringLiteral("www.example.com");
        SetServiceHostsForTesting(hosts);
    }
    void TearDown() override {
        SetServiceHostsForTesting(ServiceHosts());
        // Undoes LoadGerman, which would otherwise leave later tests in this process with German
        // names. The result of the load goes unchecked because a test that never called LoadGerman
        // has no bundle folder.
        SetLanguageBundleLanguage("en");
        LoadLanguageBundle(dir / "bundle");  // no English table: keys stay keys
    }
    // Writes `table` as the German bundle and switches to it. A failed ASSERT here returns from
    // this helper only and marks the test failed; the test body still runs on.
    void LoadGerman(const std::string& table) {
        std::filesystem::create_directories(dir / "bundle");
        // The temporary stream closes at the end of this statement, so the table is on disk before
        // the bundle is loaded.
        std::ofstream(dir / "bundle/de.json") << table;
        SetLanguageBundleLanguage("de");
        ASSERT_TRUE(LoadLanguageBundle(dir / "bundle"));
    }
    // The grid's item in section 0 at `index`; null when there is none or it is of another class.
    ShortcutCommandItem* Item(VEAppShortcutsWindowController& window, int index) {
        return dynamic_cast<ShortcutCommandItem*>(window.shortcutCollectionView()->itemAtIndexPath({0, index}));
    }
    ScratchDir dir;
};

TEST_F(ShortcutWindowTest, TheProgramsEntriesInTwoColumns) {
    // Only "Undo" among the checked names has a translation, so one table covers both the
    // translated name and the fall-back to the key.
    LoadGerman(R"({"Undo": "Widerrufen", "Shortcuts": "Tastenkürzel"})");
    VEAppShortcutsWindowController window;
    const QList<QVariantMap> rows = VideoEditorAppWrapper::shortCuts();
    window.configureShortcuts(rows);
    ASSERT_EQ(window.shortcutsArray().size(), 29u);
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(window.shortcutsArray()[i]->scName(), rows[i].value("name").toString());
        EXPECT_EQ(window.shortcutsArray()[i]->scKeyString(), rows[i].value("shortcut").toString());
    }
    EXPECT_EQ(window.shortcutsArray()[0]->scName(), "New Project");
    EXPECT_EQ(window.shortcutsArray()[28]->scName(), "Zoom in/out Timeline");
    EXPECT_EQ(window.windowTitle(), "Tastenkürzel");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MouseTrackingCollectionView* grid = window.shortcutCollectionView();
    // Half the grid less 15: a 630 wide grid gives 300. Dividing by 2.0 keeps the half pixel of an
    // odd width, so 631 gives 300.5.
    const double width = grid->width() / 2.0 - 15;
    const auto first = grid->frameForItem({0, 0});
    const auto second = grid->frameForItem({0, 1});
    const auto third = grid->frameForItem({0, 2});
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->height(), 30);
    EXPECT_DOUBLE_EQ(first->width(), width);
    EXPECT_EQ(first->y(), second->y()) << "two columns";
    EXPECT_GT(second->x(), first->x());
    EXPECT_EQ(third->x(), first->x());
    // Items fill across, then down: 0 left, 1 right, 2 back at the left one row height lower, with
    // no gap between rows.
    EXPECT_EQ(third->y(), first->y() + 30);
    EXPECT_EQ(grid->numberOfItemsInSection(0), 29);
    // Names translated, keys as given; each field's tooltip is its text.
    ShortcutCommandItem* undo = Item(window, 13);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->nameField(), "Widerrufen");
    EXPECT_EQ(undo->nameToolTip(), "Widerrufen");
    EXPECT_EQ(undo->commandField(), rows[13].value("shortcut").toString());
    EXPECT_EQ(undo->commandToolTip(), undo->commandField());
    EXPECT_EQ(Item(window, 0)->nameField(), "New Project") << "no translation: the key";
}

TEST_F(ShortcutWindowTest, TheGuideLineLinksOnlyWhenTheTranslationHasTheWords) {
    {
        VEAppShortcutsWindowController window;
        EXPECT_TRUE(window.guideLink().startsWith("https://www.example.com/")) << window.guideLink().toStdString();
        EXPECT_NE(window.guideLink().indexOf("shortcuts"), -1) << window.guideLink().toStdString();
        EXPECT_NE(window.shortcutGuideView()->text().indexOf("<a href="), -1);
        // An empty list: an empty grid and the guide line.
        window.configureShortcuts({});
        EXPECT_TRUE(window.shortcutsArray().empty());
        EXPECT_EQ(window.shortcutCollectionView()->numberOfItemsInSection(0), 0);
        EXPECT_NE(window.shortcutGuideView()->text().indexOf("visit this guide"), -1);
    }
    // The link goes on the guide words inside the sentence. "Mehr dazu in der Anleitung >" does
    // not contain "zur Anleitung >", so the line stays plain text.
    LoadGerman(R"({"To know how to use the shortcuts in detail, visit this guide >": "Mehr dazu in der Anleitung >",
                   "visit this guide >": "zur Anleitung >"})");
    VEAppShortcutsWindowController window;
    EXPECT_TRUE(window.guideLink().isEmpty());
    EXPECT_EQ(window.shortcutGuideView()->text().indexOf("<a "), -1);
    EXPECT_NE(window.shortcutGuideView()->text().indexOf("Mehr dazu in der Anleitung"), -1);
    // The window is never shown here, so isVisible would be false either way; isVisibleTo tells
    // whether the line itself is hidden.
    EXPECT_TRUE(window.shortcutGuideView()->isVisibleTo(&window));
    // A build without the product's site has no guide to visit: the line is not shown at all.
    SetServiceHostsForTesting(ServiceHosts());
    // The link is empty in the case above too; only the hidden line sets this one apart.
    VEAppShortcutsWindowController bare;
    EXPECT_TRUE(bare.guideLink().isEmpty());
    EXPECT_FALSE(bare.shortcutGuideView()->isVisibleTo(&bare));
}

TEST_F(ShortcutWindowTest, ClosingEndsTheModalRun) {
    VEAppShortcutsWindowController window;
    window.configureShortcuts(VideoEditorAppWrapper::shortCuts());
    // The window runs modally until it is closed: the call returns only after the close.
    bool cancelled = false;
    bool modalWhenCancelled = false;
    // Queued before showWindow, since that call blocks and its own event loop has to fire the
    // timer. The modal state is read before cancel, which ends it.
    QTimer::singleShot(200, &window, [&] {
        modalWhenCancelled = QApplication::activeModalWidget() == &window && window.isVisible();
        cancelled = true;
        window.cancel();
    });
    window.showWindow(nullptr);
    EXPECT_TRUE(cancelled) << "showWindow returned before the window was closed";
    EXPECT_TRUE(modalWhenCancelled);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
