// What a key and a click cost the menus and the log on a long timeline (the real application
// delegate, main window, table and model, with as many real clips as a row takes):
// - a key reaches the menus' validation before every shortcut: it asks no clip for its selection
//   (the count of those questions does not move), whether one clip or every clip is selected, and
//   the menu items still follow the selection as it stands at the key;
// - a click after Select All deselects the rest in one batch: the buttons that follow the selection
//   are worked out once, and the log takes no line per clip unless its debug lines were asked for.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SpineClips.h"
#include "app/AppLog.h"
#include "base/CLog.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "timeline/LTimelineTableView.h"

namespace {

class SpineMenuCostTest : public SpineClipsFixture {
protected:
    void TearDown() override {
        CLogSetLevel(LOG_INFO);
        SpineClipsFixture::TearDown();
    }
    QWindow* MainWindow() { return delegate->videoEditorController()->windowHandle(); }
    LTimelineTableView* Table() {
        VE2ViewController* view = delegate->videoEditorController()->videoEditorView();
        EditorTimelineWidgets* widgets = view != nullptr ? view->timelineWidgets() : nullptr;
        return widgets != nullptr ? widgets->table() : nullptr;
    }
    // The engine log's text from `from` on (written out first).
    std::string LogSince(std::size_t from) {
        FlushAppLogFile();
        std::ifstream in(app()->c_app()->GetAppDataPath() + "/backend_log.log");
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        return from < all.size() ? all.substr(from) : std::string();
    }
    std::size_t LogSize() { return LogSince(0).size(); }
    // Waits until the log has stopped growing for a while: the clips' pictures and waveforms that
    // arrive after a selection are painted (with debug lines of their own) before a count starts.
    void LogSettles() {
        std::size_t size = LogSize();
        for (int quiet = 0, turns = 0; quiet < 3 && turns < 100; ++turns) {
            QTest::qWait(100);
            IdleApp();
            const std::size_t now = LogSize();
            quiet = now == size ? quiet + 1 : 0;
            size = now;
        }
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
            ++n;
        }
        return n;
    }
};

TEST_F(SpineMenuCostTest, AKeyAsksNoClipAboutItsSelection) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithManyClips());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }, 30000));
    QWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<BlockBase*> clips = Blocks(0);
    QAction* remove = delegate->menuAction(QStringLiteral("delete"));
    QAction* ripple = delegate->menuAction(QStringLiteral("tag3008"));
    ASSERT_TRUE(remove != nullptr && ripple != nullptr);

    struct Case {
        const char* name;
        std::vector<BlockBase*> selected;
        bool deleteEnabled;
    };
    const Case cases[] = {
        {"none selected", {}, false},
        {"one selected", {clips[clips.size() / 2]}, true},
        {"every clip selected", clips, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SelectOnly(c.selected));
        IdleApp();
        // The selection changed without a key: the items still show the one before.
        remove->setEnabled(!c.deleteEnabled);
        const std::uint64_t before = TimelineClipData::selectionQueries();
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(window, Qt::Key_Shift);
            QTest::keyClick(window, Qt::Key_F13);
        }
        EXPECT_EQ(TimelineClipData::selectionQueries() - before, 0u) << "questions to the clips during 20 keys";
        EXPECT_EQ(remove->isEnabled(), c.deleteEnabled) << "the key's validation read the selection as it stands";
        EXPECT_FALSE(ripple->isEnabled()) << "clips of the video row are never ripple-deleted";
    }
}

TEST_F(SpineMenuCostTest, AClickAfterSelectAllDeselectsInOneBatchAndLogsNoLinePerClip) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithManyClips());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }, 30000));
    // The project's timeline in the editor's table, as an opened project has it.
    delegate->videoEditorController()->videoEditorView()->projectLoader()->reloadTimelineDataAndUI();
    IdleApp();
    LTimelineTableView* table = Table();
    ASSERT_NE(table, nullptr);
    const std::vector<BlockBase*> clips = Blocks(0);
    ASSERT_TRUE(SpinUntil([&] { return table->timelineClipViewForObj(clips.back()) != nullptr; }, 30000));
    MainTimeline* engine = app()->c_app()->GetMainTimeline();

    struct Case {
        const char* name;
        LOGLEVEL level;
        int ownerLines;  // the audio buttons' debug line names each selected block once per refresh
    };
    const Case cases[] = {
        {"debug lines asked for: one refresh over the one clip kept", LOG_DEBUG, 1},
        {"the default level: no line at all", LOG_INFO, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLogSetLevel(c.level);
        table->selectAll();
        IdleApp();
        ASSERT_EQ(engine->GetSelectedBlocks().size(), clips.size());
        QWidget* kept = table->timelineClipViewForObj(clips[3]);
        ASSERT_NE(kept, nullptr);
        LogSettles();
        const std::size_t from = LogSize();
        // What a click on one clip does to the others (the clip's mouse tracking sends this).
        table->deselectClipsExcept(TimelineClipViews{kept});
        IdleApp();
        ASSERT_EQ(engine->GetSelectedBlocks().size(), 1u);
        EXPECT_EQ(engine->GetSelectedBlocks().front(), clips[3]);
        const std::string logged = LogSince(from);
        EXPECT_EQ(Count(logged, "Owner type"), c.ownerLines);
        EXPECT_LT(logged.size(), 4096u) << "the click wrote " << logged.size() << " bytes of log:\n" << logged;
        // The buttons that follow the selection say one clip now.
        EXPECT_TRUE(app()->timeline()->validateButton(MainTimeline::BUTTON_DELETE));
        EXPECT_TRUE(app()->timeline()->validateButton(MainTimeline::BUTTON_VIDEO)) << "one clip: its editors";
    }
    // Nothing kept: the batch ends with every button that needs a selection off.
    table->selectAll();
    table->deselectClipsExcept(std::nullopt);
    IdleApp();
    EXPECT_TRUE(engine->GetSelectedBlocks().empty());
    EXPECT_FALSE(app()->timeline()->validateButton(MainTimeline::BUTTON_DELETE));
    EXPECT_FALSE(app()->timeline()->validateButton(MainTimeline::BUTTON_VIDEO));
}

}  // namespace
