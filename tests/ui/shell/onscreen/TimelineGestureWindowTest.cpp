// Clip gestures on the timeline as a person's mouse makes them: every press, move and release goes
// to the window the display server hands it to (the main window, or the native child window of it
// under the pointer at the press, which keeps the pointer until the release), so that Qt picks the
// receiving widget itself (the clicked clip's view may be rebuilt in another row under the pointer,
// a release may land on any widget). Over the real bridge, model and player with lavfi clips: a clip moved from the main
// row to the overlay row ends its move wherever the release lands, or is cancelled by Escape, by the
// window losing activation or by the focus moving away; the engine's edit bracket is closed after
// each and a save succeeds; undo and redo of the move keep every clip. A library tile dragged over
// the main row and dropped on the overlay row lands there. A seeded run of a few hundred gestures
// (moves and trims across the main, overlay and audio rows, drops, deletes, undos and redos, keys
// and saves straight after releases, layer commands on every row, markers on clips whose speed
// changes) checks after each that the gesture ended, a save succeeds, the saved project reads back
// as the one in memory and written again gives the same text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EditorCoordinationFixture.h"
#include "app/CApplication.h"
#include "app/ProjectInfo.h"
#include "library/VEResourceViewController.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "model/BlockBase.h"
#include "model/BlockResource.h"
#include "model/TMResourceBookmark.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "support/SystemPointer.h"
#include "timeline/AnimatedClipStrip.h"
#include "timeline/ClipMouseTracking.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VEMediaCellView.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

std::string TimelineText(const rapidjson::Value& timeline) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    timeline.Accept(writer);
    return buffer.GetString();
}

// Where two texts part: the first differing offset with a little of each side.
std::string Difference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    const size_t from = at > 120 ? at - 120 : 0;
    return "at " + std::to_string(at) + ":\n  " + a.substr(from, 240) + "\n  " + b.substr(from, 240);
}

class TimelineGestureWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    // The main window over "Demo" with the timeline loaded, active, 6 s across the table.
    bool OpenTimeline() {
        if (!OpenWithDemo() || !LoadDemoTimeline(view, table)) {
            return false;
        }
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            return false;
        }
        view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
        QTest::qWait(100);
        return true;
    }
    QWindow* Win() const { return window->windowHandle(); }
    TimelineWrapper* Timeline() const { return wrapper->timeline(); }
    MainTimeline* Engine() const { return wrapper->c_app()->GetMainTimeline(); }
    int MainRow() const { return RowOfType(TRACK_KIND_VIDEO); }
    int OverlayRow() const { return RowOfType(TRACK_KIND_OVERLAY); }
    LTimelineTableCellView* CellAt(int row) const { return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row)); }
    int ModelClips(int row) const {
        TimelineTrackWrapper* track = Track(row);
        return track != nullptr && track->c_track() != nullptr ? track->c_track()->GetChildCount() : -1;
    }
    int AllClips() const {
        int count = 0;
        for (int t = 0; t < Engine()->GetChildCount(); ++t) {
            count += Engine()->GetChild(t)->GetChildCount();
        }
        return count;
    }
    // The window point of a document x in the middle of a row.
    QPoint InRow(int row, double x) const {
        const QRectF r = table->rectOfRow(row);
        return table->viewport()->mapTo(window.get(), table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint());
    }
    // The window point in the middle of a clip view's body, `dx` from its centre.
    QPoint OnClip(const LTimelineClipView* clip, int dx = 0) const {
        const QRect g = clip->geometry();
        return clip->parentWidget()->mapTo(window.get(), QPoint(g.center().x() + dx, g.center().y()));
    }

    // A press at `from`, `steps` moves to `to` (events handled after each, as the pointer moves)
    // and, unless `release` is false, the release at `to`: all to the window.
    void PointerDrag(QPoint from, QPoint to, int steps = 12, bool release = true) {
        Pointer().drag(from, to, steps, release);
        Idle();
    }
    // The pointer as the display server hands its events out (see support/SystemPointer.h).
    fwtest::SystemPointer& Pointer() {
        if (!pointer_.has_value()) {
            pointer_.emplace(Win());
        }
        return *pointer_;
    }
    void Release(QPoint at) { Pointer().release(at); }
    // Whether the gesture is over: no tracking runs, the engine's edit bracket is closed.
    ::testing::AssertionResult GestureEnded() const {
        if (table->activeClipTracking() != nullptr) {
            return ::testing::AssertionFailure() << "a clip tracking still runs";
        }
        if (Engine()->IsLocked()) {
            return ::testing::AssertionFailure() << "the timeline is still being edited";
        }
        return ::testing::AssertionSuccess();
    }
    // A save, and the saved file's timeline read into a fresh timeline of the same engine and
    // written again: the same as the timeline in memory.
    ::testing::AssertionResult SavesAndReadsBack() {
        if (!wrapper->saveProject(true)) {
            return ::testing::AssertionFailure() << "the save failed: " << wrapper->saveError().message();
        }
        QFile file(QString::fromStdString(wrapper->c_app()->GetCurrentProject()->projectFile));
        std::string saved;
        if (!file.open(QIODevice::ReadOnly)) {
            return ::testing::AssertionFailure() << "no saved project at " << file.fileName().toStdString();
        }
        saved = file.readAll().toStdString();
        rapidjson::Document doc;
        doc.Parse(saved.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("timeline")) {
            return ::testing::AssertionFailure() << "the saved project has no timeline";
        }
        rapidjson::Document memory;
        memory.Parse(wrapper->c_app()->GetProjectJson().c_str());
        const std::string inMemory = TimelineText(memory["timeline"]);
        const std::string written = TimelineText(doc["timeline"]);
        if (written != inMemory) {
            return ::testing::AssertionFailure() << "the saved timeline differs from the one in memory "
                                                 << Difference(written, inMemory);
        }
        MainTimeline fresh(wrapper->c_app(), &ResolveProjectResource);
        if (fresh.Deserialization(doc["timeline"]) != 0) {
            return ::testing::AssertionFailure() << "the saved timeline does not read back";
        }
        // Read back and written again: the same text, every stored time the same double.
        rapidjson::Document again;
        const rapidjson::Value readValue = fresh.Serialization(again);
        const std::string readBack = TimelineText(readValue);
        if (readBack != inMemory) {
            return ::testing::AssertionFailure() << "the saved timeline reads back otherwise "
                                                 << Difference(readBack, inMemory);
        }
        return ::testing::AssertionSuccess();
    }
    // The project's timeline, its items' status words (their selection, which a click changes)
    // left out.
    std::string TimelineJson() const {
        static const QRegularExpression status(QStringLiteral("\"status\": \\d+"));
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(wrapper->c_app()->GetProjectJson()));
        return QString::fromUtf8(QJsonDocument(doc.object().value(QStringLiteral("timeline")).toObject()).toJson())
            .replace(status, QStringLiteral("\"status\""))
            .toStdString();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(Win(), key, modifiers);
        Idle();
    }
    // Two clips of 2 s on the main track, their views shown.
    bool TwoClipsOnTheMainRow() {
        if (PutClip(2.0) == nullptr || PutClip(2.0) == nullptr) {
            return false;
        }
        return SpinUntil([&] { return CellAt(MainRow()) != nullptr && CellAt(MainRow())->clipCells().size() == 2; }, 10000);
    }
    LTimelineClipView* FirstClipOf(int row) const {
        LTimelineTableCellView* cell = CellAt(row);
        if (cell == nullptr || cell->clipCells().empty()) {
            return nullptr;
        }
        std::vector<LTimelineClipView*> clips = cell->clipCells();
        return *std::min_element(clips.begin(), clips.end(),
                                 [](const LTimelineClipView* a, const LTimelineClipView* b) { return a->x() < b->x(); });
    }

    // The window point of the grid's first media tile (none while the grid shows no media).
    std::optional<QPoint> FirstTile() const {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                if (grid->writeItemsAtIndexPaths({CVIndexPath{section, item}})) {
                    const QRect r = grid->collectionView()->viewportRectForItem(CVIndexPath{section, item});
                    return grid->collectionView()->viewport()->mapTo(window.get(), r.center());
                }
            }
        }
        return std::nullopt;
    }
    // A library drag as the pointer makes it: pressed on `tile`, moved past the drag distance (the
    // grid's drag starts and runs its own loop), then along `path` and released at its end; whether
    // every point was visited.
    bool DragTileAlong(QPoint tile, const std::vector<QPoint>& path, int waitMs = 20000) {
        // The path is sent only once this press's drag runs (its own event loop takes the moves and
        // the release). Sent from the first timer tick, a loaded machine could deliver the release
        // before the drag began, and the drag would then wait for a release that never comes.
        QList<QPointer<QDrag>> earlier;
        for (QDrag* drag : window->findChildren<QDrag*>()) {
            earlier.append(drag);
        }
        const auto dragging = [&] {
            for (QDrag* drag : window->findChildren<QDrag*>()) {
                if (!earlier.contains(QPointer<QDrag>(drag))) {
                    return true;
                }
            }
            return false;
        };
        size_t next = 0;
        QTimer driver;
        driver.setInterval(15);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next == 0 && !dragging()) {
                return;
            }
            if (next < path.size()) {
                QTest::mouseMove(Win(), path[next++]);
            } else if (next == path.size()) {
                ++next;
                driver.stop();
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, path.back());
            }
        });
        QTest::mousePress(Win(), Qt::LeftButton, {}, tile);
        driver.start();
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseMove(Win(), tile + QPoint(6 * i, 0));  // the drag starts here and returns at its end
        }
        const bool visited = SpinUntil([&] { return next > path.size(); }, waitMs);
        if (!visited && next == 0) {
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, tile + QPoint(24, 0));  // no drag came: the press ends
        }
        Idle();
        return visited;
    }
    // Points from a to b in `steps` steps (b included).
    static std::vector<QPoint> Path(QPoint a, QPoint b, int steps) {
        std::vector<QPoint> points;
        for (int i = 1; i <= steps; ++i) {
            points.push_back(a + (b - a) * i / steps);
        }
        return points;
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    std::optional<fwtest::SystemPointer> pointer_;
};

// The clip pressed on the main row and dragged onto the overlay row: how the gesture ends, and
// what the model holds then.
TEST_F(TimelineGestureWindowTest, AClipDraggedOntoTheOverlayRowEndsItsMoveWhereverItEnds) {
    ASSERT_TRUE(OpenTimeline());
    ASSERT_TRUE(TwoClipsOnTheMainRow());
    const int mainRow = MainRow();
    const int overlayRow = OverlayRow();
    ASSERT_GE(overlayRow, 0);
    const std::string before = TimelineJson();
    // Another control of the window that takes the focus (as a field of a panel does when clicked).
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->setGeometry(4, 4, 60, 20);
    elsewhere->show();
    const struct {
        const char* how;
        // What happens once the clip is over the overlay row; the pointer is released after it.
        std::function<void(QPoint at)> end;
        bool moved;
    } cases[] = {
        {"released over the overlay row", [](QPoint) {}, true},
        {"released over the track headers",
         [&](QPoint at) {
             const QPoint headers = view->timelineWidgets()->headerColumn()->mapTo(window.get(), QPoint(20, 0));
             Pointer().move(QPoint(headers.x(), at.y()));
         },
         true},
        {"cancelled by Escape", [&](QPoint) { QTest::keyClick(Win(), Qt::Key_Escape); }, false},
        {"cancelled when the focus moves away",
         [&](QPoint) {
             elsewhere->setFocus(Qt::OtherFocusReason);
             EXPECT_TRUE(elsewhere->hasFocus());
         },
         false},
        {"cancelled when the window is deactivated",
         [&](QPoint) {
             QWidget other;
             other.resize(200, 100);
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
             other.close();
             window->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(ModelClips(mainRow), 2);
        ASSERT_EQ(ModelClips(overlayRow), 0);
        LTimelineClipView* clip = FirstClipOf(mainRow);
        ASSERT_NE(clip, nullptr);
        const QPoint from = OnClip(clip);
        const QPoint to(from.x() + 10, InRow(overlayRow, 0).y());
        PointerDrag(from, to, 12, false);
        ASSERT_EQ(ModelClips(overlayRow), 1) << "the clip is shown on the overlay row while it moves";
        c.end(to);
        QCoreApplication::processEvents();
        Release(to);
        Idle();

        EXPECT_TRUE(GestureEnded());
        EXPECT_EQ(ModelClips(mainRow), c.moved ? 1 : 2);
        EXPECT_EQ(ModelClips(overlayRow), c.moved ? 1 : 0);
        auto* media = qobject_cast<VEMediaCellView*>(CellAt(mainRow));
        ASSERT_NE(media, nullptr);
        EXPECT_TRUE(media->clipStrip() == nullptr || !media->clipStrip()->isVisible())
            << "the main row's moving strip is gone";
        EXPECT_TRUE(SavesAndReadsBack());
        if (!c.moved) {
            EXPECT_TRUE(TimelineJson() == before) << "a cancelled move leaves the timeline as it was";
            continue;
        }
        // One undo step: back on the main row; one redo: on the overlay row again; no clip lost.
        const std::string after = TimelineJson();
        ASSERT_TRUE(after != before) << "the move changed the timeline";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(TimelineJson() == before) << "undo " << Difference(TimelineJson(), before);
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(TimelineJson() == after) << "redo " << Difference(TimelineJson(), after);
        EXPECT_EQ(AllClips(), 2);
        EXPECT_TRUE(SavesAndReadsBack());
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(TimelineJson() == before) << "undone for the next case";
    }
}

// A tile of the library dragged by the pointer along the main row, over its clip, and dropped on
// the overlay row: the clip lands on the overlay row at the pointer's time, the drag leaves nothing
// open, and the project saves.
TEST_F(TimelineGestureWindowTest, ALibraryTileDraggedAcrossTheMainRowIsDroppedOnTheOverlayRow) {
    ASSERT_TRUE(OpenTimeline());
    ASSERT_NE(PutClip(2.0), nullptr);
    const int mainRow = MainRow();
    const int overlayRow = OverlayRow();
    ASSERT_GE(overlayRow, 0);
    ASSERT_TRUE(SpinUntil([&] { return CellAt(mainRow) != nullptr && CellAt(mainRow)->clipCells().size() == 1; }, 10000));
    std::optional<QPoint> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = FirstTile()).has_value(); }, 10000)) << "the grid shows the clip";

    LTimelineRulerView* ruler = table->rulerView();
    const double dropMs = 2500.0;
    // A dragged item's left edge lies 20 points left of the pointer.
    const double dropX = ruler->posFromMsec(dropMs) + 20.0;
    std::vector<QPoint> path = Path(*tile, InRow(mainRow, ruler->posFromMsec(500.0)), 8);
    for (const QPoint& p : Path(path.back(), InRow(mainRow, ruler->posFromMsec(3500.0)), 8)) {
        path.push_back(p);
    }
    for (const QPoint& p : Path(path.back(), InRow(overlayRow, dropX), 6)) {
        path.push_back(p);
    }
    for (const QPoint& p : Path(path.back(), InRow(mainRow, dropX), 4)) {
        path.push_back(p);  // back over the main row
    }
    for (const QPoint& p : Path(path.back(), InRow(overlayRow, dropX), 4)) {
        path.push_back(p);
    }
    ASSERT_TRUE(DragTileAlong(*tile, path));

    EXPECT_TRUE(GestureEnded());
    EXPECT_EQ(ModelClips(mainRow), 1) << "the main row keeps its clip alone";
    ASSERT_EQ(ModelClips(overlayRow), 1) << "the tile landed on the overlay row";
    const auto* block = dynamic_cast<const BlockBase*>(Track(overlayRow)->c_track()->GetChild(0));
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->GetStart(), dropMs, ruler->msecFromPixels(8.0)) << "at the pointer's time, give or take a snap";
    EXPECT_TRUE(SavesAndReadsBack());
}

// The library grid's tiles drag from anywhere on their picture and name, at any scroll position and
// after the grid was reloaded: in a library of twenty videos above a music file, the music tile
// from the centre of its note picture, from its name and off its centre, then videos of the other
// section, far down the grid once it is scrolled there (each drop back on the grid reloads it).
TEST_F(TimelineGestureWindowTest, EveryLibraryTileDragsFromItsPictureAndName) {
    ASSERT_TRUE(OpenTimeline());
    const std::string first = scratch / "video00.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(first, 1.0));
    QStringList files{QString::fromStdString(first)};
    for (int i = 1; i < 20; ++i) {
        const std::string copy = scratch / ("video" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".mp4");
        std::filesystem::copy_file(first, copy);
        files << QString::fromStdString(copy);
    }
    const std::string music = scratch / "music.m4a";
    ASSERT_TRUE(fwtest::MakeAudioOnly(music, 2.0));
    files << QString::fromStdString(music);
    bool imported = false;
    wrapper->loadMediaFiles(files, nullptr, false, {}, {}, [&imported] { imported = true; });
    ASSERT_TRUE(SpinUntil([&] { return imported; }, 120000));
    Idle();
    VEResourceViewController* grid = view->libraryPane()->mResourceVC();
    MouseTrackingCollectionView* tiles = grid->collectionView();
    std::vector<CVIndexPath> musicTiles;
    std::vector<CVIndexPath> videoTiles;
    ASSERT_TRUE(SpinUntil(
        [&] {
            musicTiles.clear();
            videoTiles.clear();
            for (int section = 0; section < grid->numberOfSections(tiles); ++section) {
                for (int item = 0; item < grid->numberOfItemsInSection(tiles, section); ++item) {
                    const std::shared_ptr<ILibraryNode> node = grid->baseNodeAtIndexPath(CVIndexPath{section, item});
                    if (node && node->kind() == LibraryNodeKind::MediaBase) {
                        (node->nodeClass() == LibraryNodeClass::Audio ? musicTiles : videoTiles).push_back({section, item});
                    }
                }
            }
            return musicTiles.size() == 1 && videoTiles.size() == 20;
        },
        20000))
        << "the grid shows the twenty videos and the music";
    const struct {
        const char* name;
        CVIndexPath path;
        double fx;  // where on the tile, as fractions of its width and height
        double fy;
    } presses[] = {
        {"the music tile's centre", musicTiles.front(), 0.5, 0.4},
        {"the music tile's name", musicTiles.front(), 0.5, 0.92},
        {"the music tile's picture, off its centre", musicTiles.front(), 0.3, 0.25},
        {"the first video's centre", videoTiles.front(), 0.5, 0.4},
        {"the last video's centre", videoTiles.back(), 0.5, 0.4},
        {"the last video's name", videoTiles.back(), 0.5, 0.92},
        {"a video far down, its centre", videoTiles[videoTiles.size() - 4], 0.5, 0.5},
        {"the music tile again", musicTiles.front(), 0.5, 0.5},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        tiles->scrollToItem(press.path);
        Idle();
        const QRect r = tiles->viewportRectForItem(press.path);
        ASSERT_TRUE(tiles->viewport()->rect().contains(r.center())) << "the tile is in view";
        const QPoint at = tiles->viewport()->mapTo(
            window.get(), QPoint(r.x() + static_cast<int>(r.width() * press.fx), r.y() + static_cast<int>(r.height() * press.fy)));
        // Dropped back on the grid where it started: nothing changes but the drag ran.
        EXPECT_TRUE(DragTileAlong(at, {at + QPoint(30, 0), at}, 3000)) << "the press started no drag";
        EXPECT_TRUE(GestureEnded());
    }
}

// The wheel over the timeline as a mouse's wheel turns it, at the window under the pointer: with
// Shift the timeline scrolls along its time axis (down: later), a notch at a time; the plain wheel
// leaves the time axis alone.
TEST_F(TimelineGestureWindowTest, ShiftWheelScrollsTheTimelineSideways) {
    ASSERT_TRUE(OpenTimeline());
    ASSERT_TRUE(TwoClipsOnTheMainRow());
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 800);  // the 4 s reach far past the view
    Idle();
    QScrollBar* along = table->horizontalScrollBar();
    ASSERT_GT(along->maximum(), 0) << "the timeline is wider than its view";
    along->setValue(0);
    Idle();
    const QPoint at = InRow(MainRow(), table->horizontalOffset() + table->viewport()->width() / 2.0);
    const auto turn = [&](Qt::KeyboardModifiers modifiers, int notches) {
        QWindow* target = Pointer().windowAt(at);
        const QPointF local = at - Pointer().offsetOf(target);
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // As the system's (sendEvent would mark it as sent by the program): not taken by the
        // widget under the pointer, it goes on to the widgets around it.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QCoreApplication::instance()->notify(target, &wheel);
        Idle();
    };
    turn(Qt::NoModifier, 2);
    EXPECT_EQ(along->value(), 0) << "the plain wheel keeps the time axis";
    turn(Qt::ShiftModifier, 2);
    const int down = along->value();
    EXPECT_GT(down, 0) << "Shift and the wheel down: later times";
    EXPECT_LT(down, along->maximum()) << "a notch steps, not a page";
    turn(Qt::ShiftModifier, -1);
    EXPECT_LT(along->value(), down) << "and back up: earlier";
}

// A seeded run of gestures over the real window: moves across the main, overlay and audio rows
// (some cancelled by Escape, some released over the headers, some followed straight away by a key
// or a save with no pointer motion), trims of either edge, library drops across rows, splits at a
// clicked point, deletes, undos and redos, layer commands on clips of every row, markers put on
// clips and speed changes of clips. The clips are 29.97 frames a second with sound. After each: the
// gesture ended, a save succeeds, the saved project reads back as the timeline in memory and
// written again gives the same text, and every marker of a clip stands where its media moment is.
// FW_GESTURE_SEED picks another run.
TEST_F(TimelineGestureWindowTest, SeededGesturesEndAndLeaveASavableProject) {
    ASSERT_TRUE(OpenTimeline());
    const std::string media = scratch / "ntsc.mp4";
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(media, 2.0, "30000/1001"));
    bool imported = false;
    wrapper->loadMediaFiles({QString::fromStdString(media)}, nullptr, false, {}, {}, [&imported] { imported = true; });
    ASSERT_TRUE(SpinUntil([&] { return imported; }, 60000));
    Idle();
    const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(media));
    ASSERT_TRUE(node);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Timeline()->dragResourceBegin({node}) && Timeline()->dragUpdatePoistion(0.5, 0) &&
                    Timeline()->dragEnd({node}));
        Idle();
    }
    const int mainRow = MainRow();
    const int overlayRow = OverlayRow();
    const int audioRow = RowOfType(TRACK_KIND_AUDIO);
    ASSERT_GE(overlayRow, 0);
    ASSERT_GE(audioRow, 0);
    ASSERT_TRUE(SpinUntil([&] { return CellAt(mainRow) != nullptr && CellAt(mainRow)->clipCells().size() == 2; }, 10000));
    std::optional<QPoint> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = FirstTile()).has_value(); }, 10000));
    const char* seedText = std::getenv("FW_GESTURE_SEED");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261218u;
    std::mt19937 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int rows[] = {mainRow, overlayRow, audioRow};
    QAbstractButton* split = view->toolbar()->button(QStringLiteral("opSplitButton"));
    QAbstractButton* remove = view->toolbar()->button(QStringLiteral("opDeleteButton"));
    ASSERT_TRUE(split != nullptr && remove != nullptr);
    const auto click = [&](QPoint at) {
        Pointer().press(at);
        Pointer().release(at);
        Idle();
    };
    const auto onButton = [&](QAbstractButton* button) { return button->mapTo(window.get(), button->rect().center()); };
    // A clip view of a random row with clips, or null.
    const auto anyClip = [&]() -> LTimelineClipView* {
        std::vector<LTimelineClipView*> all;
        for (int row : rows) {
            if (LTimelineTableCellView* cell = CellAt(row)) {
                for (LTimelineClipView* clip : cell->clipCells()) {
                    if (clip->isVisible() && clip->width() >= 24 && table->viewport()->rect().contains(
                                                                          clip->parentWidget()->mapTo(table->viewport(), clip->geometry().center()))) {
                        all.push_back(clip);
                    }
                }
            }
        }
        return all.empty() ? nullptr : all[static_cast<size_t>(pick(0, static_cast<int>(all.size()) - 1))];
    };
    // The clip data of a view's clip, or null.
    const auto dataOf = [&](LTimelineClipView* clip) -> TimelineClipData* {
        for (int row : rows) {
            if (TimelineTrackWrapper* track = Track(row)) {
                for (TimelineClipMirror* mirror : track->contents()) {
                    auto* data = dynamic_cast<TimelineClipData*>(mirror);
                    if (data != nullptr && table->timelineClipViewForObj(data->c_pointer()) == clip) {
                        return data;
                    }
                }
            }
        }
        return nullptr;
    };
    // Whether every media marker of every clip stands at the time its media moment has now.
    const auto markersInPlace = [&]() -> ::testing::AssertionResult {
        for (int t = 0; t < Engine()->GetChildCount(); ++t) {
            for (int c = 0; c < Engine()->GetChild(t)->GetChildCount(); ++c) {
                auto* block = dynamic_cast<BlockResource*>(Engine()->GetChild(t)->GetChild(c));
                if (block == nullptr) {
                    continue;
                }
                for (TMBookmark* bookmark : block->GetBookmarks("")) {
                    const auto* marker = dynamic_cast<TMResourceBookmark*>(bookmark);
                    if (marker == nullptr) {
                        continue;
                    }
                    if (marker->GetFileTime() < 0.0) {
                        return ::testing::AssertionFailure() << "a marker without its media time";
                    }
                    const double wanted = BlockResource::GetFileTimeMapping()(block, marker->GetFileTime() / 1000.0) * 1000.0;
                    if (std::fabs(wanted - marker->GetStartTime()) > 1.0) {
                        return ::testing::AssertionFailure() << "a marker at " << marker->GetStartTime()
                                                             << " ms of its clip, its media moment at " << wanted;
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    const double speeds[] = {0.5, 1.0, 2.0, 1.5};

    const int kGestures = 200;
    for (int step = 0; step < kGestures; ++step) {
        std::string what;
        const int kind = pick(0, 99);
        LTimelineClipView* clip = anyClip();
        if (clip == nullptr || kind < 6) {
            // A drop of the library's tile: over a random row and across another, dropped on one.
            if (AllClips() >= 10) {
                what = "undo (too many clips for a drop)";
                Key(Qt::Key_Z, Qt::ControlModifier);
            } else {
                const double x = table->rulerView()->posFromMsec(pick(0, 5000)) + 20.0;
                const int over = rows[pick(0, 2)];
                const int onto = rows[pick(0, 2)];
                what = "drop across rows onto row " + std::to_string(onto);
                std::vector<QPoint> path = Path(*tile, InRow(over, x - 60), 6);
                for (const QPoint& p : Path(path.back(), InRow(onto, x), 6)) {
                    path.push_back(p);
                }
                ASSERT_TRUE(DragTileAlong(*tile, path)) << what;
            }
        } else if (kind < 40) {
            // A move of a clip's body to a random row and x; some end by Escape or over the headers,
            // some are followed at once (no pointer motion) by a key or a save.
            const int dx = pick(-120, 120);
            const int to = rows[pick(0, 2)];
            const int ending = pick(0, 9);
            const QPoint from = OnClip(clip, pick(-clip->width() / 4, clip->width() / 4));
            const QPoint target(from.x() + dx, InRow(to, 0).y() + pick(-8, 8));
            static const char* const endings[] = {", Escape", ", released over the headers", ", then Ctrl+Z",
                                                  ", then Ctrl+Shift+Z", ", then a save"};
            what = "move by " + std::to_string(dx) + " to row " + std::to_string(to) + (ending < 5 ? endings[ending] : "");
            PointerDrag(from, target, 10, false);
            if (ending == 0) {
                QTest::keyClick(Win(), Qt::Key_Escape);
            } else if (ending == 1) {
                Pointer().move(QPoint(view->timelineWidgets()->headerColumn()->mapTo(window.get(), QPoint(20, 0)).x(), target.y()));
            }
            Release(target);
            if (ending == 2) {
                QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier);
            } else if (ending == 3) {
                QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            } else if (ending == 4) {
                EXPECT_TRUE(wrapper->saveProject(true)) << wrapper->saveError().message();
            }
            Idle();
        } else if (kind < 56) {
            // A trim of one edge.
            const bool left = pick(0, 1) == 0;
            const int half = clip->width() / 2;
            const QPoint from = OnClip(clip, left ? -half + 2 : half - 3);
            const int dx = pick(-60, 60);
            what = std::string("trim of the ") + (left ? "left" : "right") + " edge by " + std::to_string(dx);
            PointerDrag(from, from + QPoint(dx, 0), 6);
        } else if (kind < 64) {
            what = "split at a clicked point";
            click(OnClip(clip, pick(-clip->width() / 3, clip->width() / 3)));
            click(onButton(split));
        } else if (kind < 70) {
            const bool byKey = pick(0, 1) == 0;
            what = byKey ? "delete by key" : "delete by the toolbar";
            click(OnClip(clip));
            if (byKey) {
                Key(Qt::Key_Delete);
            } else {
                click(onButton(remove));
            }
        } else if (kind < 76) {
            // A layer command as the clip's menu offers it: none on the main row.
            TimelineClipData* data = dataOf(clip);
            const int order = pick(0, 3);
            static const char* const names[] = {"bring to front", "bring forward", "send backward", "send to back"};
            what = std::string("layer command ") + names[order];
            if (data != nullptr) {
                const bool onMain = Track(mainRow)->clipOfBlock(data->c_pointer()) == data;
                const bool can = order < 2 ? data->canBringForward() : data->canSendBackward();
                EXPECT_FALSE(onMain && can) << what << ": offered on the main row";
                const std::string before = TimelineJson();
                if (can) {
                    switch (order) {
                        case 0: data->bringToFront(); break;
                        case 1: data->bringForward(); break;
                        case 2: data->sendBackward(); break;
                        default: data->sendToBack(); break;
                    }
                } else if (onMain) {
                    // Asked all the same (as a stale menu might): the main track keeps its order.
                    EXPECT_FALSE(Engine()->BringForward(data->c_pointer()) || Engine()->SendToBack(data->c_pointer()));
                    EXPECT_EQ(TimelineJson(), before) << what;
                }
                Idle();
            }
        } else if (kind < 82) {
            // A marker on the clip at a point inside it (the clip selected by a click, M's command).
            const QPoint at = OnClip(clip, pick(-clip->width() / 3, clip->width() / 3));
            what = "marker in the clip";
            click(at);
            Timeline()->insertTagToSelectedClips();
            Idle();
        } else if (kind < 86) {
            // A new constant speed, as the inspector sets it.
            TimelineClipData* data = dataOf(clip);
            const double value = speeds[pick(0, 3)];
            what = "speed " + std::to_string(value);
            std::shared_ptr<SpeedPropertyMgrWrapper> speed =
                data != nullptr ? SpeedPropertyMgrWrapper::create(view->currPlayerShared(), data) : nullptr;
            if (speed != nullptr) {
                speed->changeAttribute([&] { speed->setConstantSpeed(value); });
                Idle();
            }
        } else if (kind < 94) {
            what = "undo";
            Key(Qt::Key_Z, Qt::ControlModifier);
        } else {
            what = "redo";
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", gesture " + std::to_string(step) + ": " + what);
        ASSERT_TRUE(GestureEnded());
        ASSERT_TRUE(SavesAndReadsBack());
        ASSERT_TRUE(markersInPlace());
    }
}

}  // namespace
