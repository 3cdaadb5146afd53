// Keys pressed straight after a clip's move to another row, in the program's real windows on the
// private X server: the pointer's events go where the display server sends them (the native window
// under the pointer at the press, which keeps them until the release), the keys to the main window.
// Over the application delegate (its menus and their keys), the real engine wrapper and lavfi clips:
// a clip moved from the main row to the overlay row, or back, is in place at the release, and Save,
// Undo, Redo and Quit pressed with no pointer motion after it work on the finished move: the save
// succeeds and holds the move, one undo puts the clip back and one redo moves it again with no clip
// lost, and Quit asks whether to save the changes; so do Save and Quit after the save's progress
// sheet has come and gone, the keyboard back with the widget that had it. A marker put on a clip
// with its key (M) marks the same moment of the clip's media after the clip's speed changes, both
// ways, through undo and redo, and in the saved project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SpineClips.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "model/BlockBase.h"
#include "model/TMResourceBookmark.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "model/MainTimeline.h"
#include "rapidjson/document.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "library/VEResourceViewController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "support/MediaFixtures.h"
#include "support/SystemPointer.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

class TimelineGestureKeysWindowTest : public SpineClipsFixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineClipsFixture::SetUp();
    }

    // The program with "Demo" open, two clips of a second on the main track, saved, the main window
    // active and 4 s across the table.
    void ReadyWithTwoClips() {
        AppDelegate::Options options = Options();
        options.timers = nullptr;  // the real clock
        Ready(std::move(options));
        if (HasFatalFailure()) {
            return;
        }
        const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
        ASSERT_TRUE(video);
        main = delegate->videoEditorController();
        ASSERT_NE(main, nullptr);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        view = main->videoEditorView();
        view->projectLoader()->reloadTimelineDataAndUI();
        IdleApp();
        table = view->timelineWidgets()->table();
        mainTrack = TrackOfKind(TRACK_KIND_VIDEO);
        overlayTrack = TrackOfKind(TRACK_KIND_OVERLAY);
        ASSERT_GE(mainTrack, 0);
        ASSERT_GE(overlayTrack, 0);
        ASSERT_TRUE(Put({video}, mainTrack, 0.0));
        ASSERT_TRUE(Put({video}, mainTrack, 1000.0));
        ASSERT_EQ(Blocks(mainTrack).size(), 2u);
        view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
        ASSERT_TRUE(SpinUntil([&] { return Views(mainTrack).size() == 2; }, 10000)) << "the clips are shown";
        ASSERT_TRUE(app()->saveProject(true));
        IdleApp();
    }

    QWindow* Win() const { return main->windowHandle(); }
    MainTimeline* Engine() { return app()->c_app()->GetMainTimeline(); }
    LTimelineTableCellView* Cell(int track) const {
        return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(track));
    }
    std::vector<LTimelineClipView*> Views(int track) const {
        LTimelineTableCellView* cell = Cell(track);
        std::vector<LTimelineClipView*> views = cell != nullptr ? cell->clipCells() : std::vector<LTimelineClipView*>();
        std::sort(views.begin(), views.end(), [](const auto* a, const auto* b) { return a->x() < b->x(); });
        return views;
    }
    // The window point in the middle of a row at document x.
    QPoint InRow(int row, double x) const {
        const QRectF r = table->rectOfRow(row);
        return table->viewport()->mapTo(main, table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint());
    }
    QPoint OnClip(const LTimelineClipView* clip) const {
        const QRect g = clip->geometry();
        return clip->parentWidget()->mapTo(main, g.center());
    }
    // Every clip as "track:start" in track order, the places the project holds.
    std::vector<std::string> Places() {
        std::vector<std::string> places;
        for (int t = 0; t < Engine()->GetChildCount(); ++t) {
            for (BlockBase* block : Blocks(t)) {
                places.push_back(std::to_string(t) + ":" + std::to_string(static_cast<long>(block->GetStart())));
            }
        }
        return places;
    }
    // The same read from the saved project file.
    std::vector<std::string> SavedPlaces() {
        QFile file(QString::fromStdString(app()->c_app()->GetCurrentProject()->projectFile));
        rapidjson::Document doc;
        if (!file.open(QIODevice::ReadOnly) || doc.Parse(file.readAll().constData()).HasParseError() ||
            !doc.IsObject() || !doc.HasMember("timeline")) {
            return {"no saved project"};
        }
        std::vector<std::string> places;
        const rapidjson::Value& tracks = doc["timeline"]["subitems"];
        for (rapidjson::SizeType t = 0; tracks.IsArray() && t < tracks.Size(); ++t) {
            if (!tracks[t].HasMember("subitems") || !tracks[t]["subitems"].IsArray()) {
                continue;
            }
            for (const rapidjson::Value& clip : tracks[t]["subitems"].GetArray()) {
                places.push_back(std::to_string(t) + ":" + std::to_string(static_cast<long>(clip["tstart"].GetDouble())));
            }
        }
        return places;
    }
    // The first clip of `from` dragged by the pointer onto row `to` and released there; the
    // pointer stays where it was released.
    void MoveFirstClip(int from, int to, const std::function<void()>& beforeRelease = {}) {
        const std::vector<LTimelineClipView*> views = Views(from);
        ASSERT_FALSE(views.empty());
        const QPoint start = OnClip(views.front());
        const QPoint end(start.x() + 6, InRow(to, 0).y());
        fwtest::SystemPointer pointer(Win());
        pointer.drag(start, end, 12, false);
        // The drag's last motion reaches the row once the event loop has taken it (a loaded machine
        // takes a while); the button is still down.
        const size_t onRow = to == overlayTrack ? 1u : 2u;
        ASSERT_TRUE(SpinUntil([&] { return Blocks(to).size() == onRow; }, 5000))
            << "the clip is on the row while it moves";
        if (beforeRelease) {
            beforeRelease();
        }
        pointer.release(end);
    }
    // Whether the gesture is over: no clip tracking runs and the engine's edit bracket is closed.
    ::testing::AssertionResult GestureEnded() {
        if (table->activeClipTracking() != nullptr) {
            return ::testing::AssertionFailure() << "a clip tracking still runs";
        }
        if (Engine()->IsLocked()) {
            return ::testing::AssertionFailure() << "the timeline is still being edited";
        }
        return ::testing::AssertionSuccess();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(Win(), key, modifiers);
        IdleApp();
    }

    VideoEditorWndController* main = nullptr;
    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    int mainTrack = -1;
    int overlayTrack = -1;
};

TEST_F(TimelineGestureKeysWindowTest, AKeyStraightAfterAMoveAcrossRowsFindsTheMoveFinished) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithTwoClips());
    ASSERT_EQ(delegate->menuAction(QStringLiteral("onSaveProject"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    const std::vector<std::string> start = Places();
    // The first clip on the overlay row as the second direction's starting point.
    MoveFirstClip(mainTrack, overlayTrack);
    IdleApp();
    ASSERT_TRUE(GestureEnded());
    const std::vector<std::string> onOverlay = Places();
    ASSERT_NE(onOverlay, start);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Places(), start);

    const struct Direction {
        const char* name;
        int from;
        int to;
    } directions[] = {{"main to overlay", mainTrack, overlayTrack}, {"overlay to main", overlayTrack, mainTrack}};
    const struct Press {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
                {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
                {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier}};
    for (const Direction& direction : directions) {
        for (const Press& press : keys) {
            SCOPED_TRACE(std::string(direction.name) + ", " + press.name);
            // The row the move starts from, saved.
            if (direction.from == overlayTrack) {
                ASSERT_NO_FATAL_FAILURE(MoveFirstClip(mainTrack, overlayTrack));
                IdleApp();
                ASSERT_EQ(Blocks(overlayTrack).size(), 1u) << "the clip on the overlay row to start from";
            }
            ASSERT_TRUE(app()->saveProject(true));
            IdleApp();
            const std::vector<std::string> before = Places();
            const size_t questions = alerts.texts.size();
            alerts.answers = {1001};  // Cancel, should a question come

            ASSERT_NO_FATAL_FAILURE(MoveFirstClip(direction.from, direction.to));
            const std::vector<std::string> moved = Places();  // where the clips stand at the release
            ASSERT_EQ(Blocks(overlayTrack).size(), direction.to == overlayTrack ? 1u : 0u);
            Key(press.key, press.modifiers);  // no pointer motion since the release

            EXPECT_TRUE(GestureEnded());
            EXPECT_EQ(Places().size(), 2u) << "no clip lost";
            if (press.key == Qt::Key_S) {
                EXPECT_EQ(alerts.texts.size(), questions) << (alerts.texts.empty() ? "" : alerts.texts.back());
                EXPECT_EQ(Places(), moved);
                EXPECT_EQ(SavedPlaces(), moved) << "the save holds the finished move";
                // A save that takes a moment (a loaded machine) shows its sheet, which has the
                // keyboard until it goes: the window has it back before the next key.
                EXPECT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == main; }, 5000))
                    << "the window has the keys again";
            } else if (press.key == Qt::Key_Z && press.modifiers == Qt::ControlModifier) {
                EXPECT_EQ(Places(), before) << "one undo takes the move back, and only it";
                Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                EXPECT_EQ(Places(), moved) << "one redo moves the clip again";
            } else if (press.key == Qt::Key_Z) {
                EXPECT_EQ(Places(), moved) << "nothing to redo: the move stays";
            } else {
                ASSERT_GT(alerts.texts.size(), questions) << "Quit asked nothing";
                EXPECT_NE(alerts.texts[questions].find("save the changes"), std::string::npos) << alerts.texts[questions];
                EXPECT_TRUE(exits.empty()) << "Cancel keeps the program";
                EXPECT_EQ(Places(), moved);
            }
            EXPECT_TRUE(app()->saveProject(true)) << app()->saveError().message();
            IdleApp();
            EXPECT_EQ(SavedPlaces(), Places());
            // Back to the start for the next case.
            while (Places() != start && Engine()->GetCommandManager().CanUndo()) {
                Key(Qt::Key_Z, Qt::ControlModifier);
            }
            ASSERT_EQ(Places(), start);
        }
    }
}

// The save progress sheet, up while a save takes a moment, has the keyboard: as it goes the main
// window takes the keys again, the widget that had them before the sheet came has them again, and
// the menus' own keys (Save, Quit: no view of the window handles them) work without a click. Each
// key comes straight after a move across rows, before the move's release, as a person typing fast
// presses it: it acts on the finished move.
TEST_F(TimelineGestureKeysWindowTest, TheMenusKeysWorkAfterTheSaveSheetAndBeforeAMovesRelease) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithTwoClips());
    QWidget* library = view->libraryPane()->mResourceVC()->collectionView();
    const struct Press {
        const char* name;
        Qt::Key key;
        QWidget* focus;  // the widget with the keyboard before the sheet
    } keys[] = {{"Ctrl+S", Qt::Key_S, table}, {"Ctrl+Q", Qt::Key_Q, library}};
    for (const Press& press : keys) {
        SCOPED_TRACE(press.name);
        press.focus->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), press.focus);
        // A save's sheet, up and gone again, as the save's own reports bring it.
        delegate->appWrapperStartSaveProject(app());
        ASSERT_TRUE(SpinUntil([&] { return delegate->saveProgressShown(); }, 5000)) << "the sheet comes up";
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == delegate->saveProgressSheet(); }, 5000))
            << "the sheet has the keyboard";
        delegate->appWrapperFinishedSaveProject(app(), true, {});
        ASSERT_FALSE(delegate->saveProgressShown());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == main; }, 5000)) << "the window has the keys again";
        EXPECT_EQ(QApplication::focusWidget(), press.focus) << "the keys went back where they were";

        ASSERT_TRUE(app()->saveProject(true));
        IdleApp();
        const std::vector<std::string> before = Places();
        const size_t questions = alerts.texts.size();
        alerts.answers = {1001};  // Cancel
        std::vector<std::string> moved;
        ASSERT_NO_FATAL_FAILURE(MoveFirstClip(mainTrack, overlayTrack, [&] {
            QTest::keyClick(Win(), press.key, Qt::ControlModifier);  // the release still to come
            EXPECT_TRUE(GestureEnded()) << "the key ended the move";
            moved = Places();
        }));
        IdleApp();
        EXPECT_TRUE(GestureEnded());
        EXPECT_NE(moved, before);
        EXPECT_EQ(Places(), moved) << "the late release changes nothing";
        if (press.key == Qt::Key_S) {
            EXPECT_TRUE(SpinUntil([&] { return !app()->c_app()->IsSaving(); }, 10000));
            EXPECT_EQ(SavedPlaces(), moved) << "the save holds the finished move";
        } else {
            ASSERT_GT(alerts.texts.size(), questions) << "Quit asked nothing";
            EXPECT_NE(alerts.texts[questions].find("save the changes"), std::string::npos) << alerts.texts[questions];
            EXPECT_TRUE(exits.empty()) << "Cancel keeps the program";
        }
        // Back to the start.
        while (Places() != before && Engine()->GetCommandManager().CanUndo()) {
            Key(Qt::Key_Z, Qt::ControlModifier);
        }
        ASSERT_EQ(Places(), before);
    }
}

// M on a selected video clip with the play-head inside it marks that moment of the clip's media:
// at twice the speed the marker stands at half its offset in the clip, back at normal speed where it
// was; a marker put on the fast clip keeps its moment when the clip slows down. Undo and redo of the
// speed take the markers along, and the saved project holds their media times.
TEST_F(TimelineGestureKeysWindowTest, AClipMarkerFollowsTheClipsSpeed) {
    AppDelegate::Options options = Options();
    options.timers = nullptr;
    ASSERT_NO_FATAL_FAILURE(Ready(std::move(options)));
    const std::string path = scratch / "long.mp4";
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(path, 4.0));
    bool ended = false;
    app()->loadMediaFiles({QString::fromStdString(path)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&ended] { return ended; }, 60000));
    IdleApp();
    const std::shared_ptr<ILibraryNode> video = app()->searchMediaNode(QString::fromStdString(path));
    ASSERT_TRUE(video);
    main = delegate->videoEditorController();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    view = main->videoEditorView();
    view->projectLoader()->reloadTimelineDataAndUI();
    IdleApp();
    table = view->timelineWidgets()->table();
    mainTrack = TrackOfKind(TRACK_KIND_VIDEO);
    ASSERT_TRUE(Put({video}, mainTrack, 0.0));
    ASSERT_EQ(Blocks(mainTrack).size(), 1u);
    BlockBase* block = Blocks(mainTrack).front();
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
    ASSERT_TRUE(SpinUntil([&] { return Views(mainTrack).size() == 1; }, 10000));

    // A click on the clip at 1 s selects it and puts the play-head there; then M.
    fwtest::SystemPointer pointer(Win());
    const auto markAt = [&](double ms) {
        const QPoint at = InRow(mainTrack, table->rulerView()->posFromMsec(ms));
        // The command is offered once the selection has reached the timeline's buttons. (A click
        // soon after the clip came up is at times not taken: it is given again.)
        bool offered = false;
        for (int attempt = 0; attempt < 3 && !offered; ++attempt) {
            pointer.press(at);
            pointer.release(at);
            IdleApp();
            offered = SpinUntil([&] { return block->HasStatusFlag(GIS_SELECTED) && app()->timeline()->validateButton(1); }, 3000);
        }
        EXPECT_TRUE(offered) << "the click selected the clip";
        const size_t before = block->GetBookmarks("").size();
        Key(Qt::Key_M, Qt::NoModifier);
        EXPECT_TRUE(SpinUntil([&] { return block->GetBookmarks("").size() > before; }, 5000)) << "M added no marker";
    };
    markAt(1000.0);
    const auto markers = [&] {
        std::vector<std::pair<long, long>> times;  // (time in the clip, media time), ms
        for (TMBookmark* bookmark : block->GetBookmarks("")) {
            const auto* resource = dynamic_cast<TMResourceBookmark*>(bookmark);
            times.emplace_back(std::lround(bookmark->GetStartTime()),
                               resource != nullptr ? std::lround(resource->GetFileTime()) : -2);
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    using Times = std::vector<std::pair<long, long>>;
    ASSERT_EQ(markers(), (Times{{1000, 1000}})) << "M marked the clip at the play-head";

    TimelineClipMirror* clip = MirrorOf(block);
    ASSERT_NE(clip, nullptr);
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = SpeedPropertyMgrWrapper::create(view->currPlayerShared(), clip);
    ASSERT_NE(speed, nullptr);
    const auto setSpeed = [&](double value) {
        speed->changeAttribute([&] { speed->setConstantSpeed(value); });  // as the inspector sets it
        IdleApp();
    };
    setSpeed(2.0);
    EXPECT_NEAR(block->GetDuration(), 2000.0, 1.0);
    EXPECT_EQ(markers(), (Times{{500, 1000}})) << "at twice the speed: half its offset";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(markers(), (Times{{1000, 1000}})) << "undo of the speed";
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(markers(), (Times{{500, 1000}})) << "redo of the speed";

    // A marker put on the fast clip, then the clip back at normal speed.
    markAt(1500.0);
    Times fast = markers();
    ASSERT_EQ(fast.size(), 2u);
    const long second = fast[1].first;  // where the click put the play-head
    EXPECT_NEAR(second, 1500, 40);
    EXPECT_NEAR(fast[1].second, 2 * second, 1) << "the media moment of a point of the fast clip";
    const long moment = fast[1].second;
    setSpeed(1.0);
    const Times slow = markers();
    ASSERT_EQ(slow.size(), 2u);
    EXPECT_EQ(slow[0], (std::pair<long, long>{1000, 1000})) << "back at normal speed";
    EXPECT_NEAR(slow[1].first, moment, 1);
    EXPECT_EQ(slow[1].second, moment);

    ASSERT_TRUE(app()->saveProject(true));
    IdleApp();
    QFile file(QString::fromStdString(app()->c_app()->GetCurrentProject()->projectFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(file.readAll().constData()).HasParseError());
    const rapidjson::Value& saved = doc["timeline"]["subitems"][static_cast<rapidjson::SizeType>(mainTrack)]["subitems"][0];
    ASSERT_TRUE(saved.HasMember("bookmarks") && saved["bookmarks"].IsArray());
    Times stored;
    for (const rapidjson::Value& bookmark : saved["bookmarks"].GetArray()) {
        stored.emplace_back(std::lround(bookmark["starttime"].GetDouble()), std::lround(bookmark["filetime"].GetDouble()));
    }
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, slow) << "the saved markers keep their media times";
}

}  // namespace
