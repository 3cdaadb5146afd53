// Clip gestures on the timeline as a person's mouse makes them: every press, move and release goes
// to the main window's QWindow on the private X server, so that Qt picks the receiving widget itself
// (the clicked clip's view may be rebuilt in another row under the pointer, a release may land on
// any widget). Over the real bridge, model and player with lavfi clips: a clip moved from the main
// row to the overlay row ends its move wherever the release lands, or is cancelled by Escape, by the
// window losing activation or by the focus moving away; the engine's edit bracket is closed after
// each and a save succeeds; undo and redo of the move keep every clip. A library tile dragged over
// the main row and dropped on the overlay row lands there. A seeded run of a few hundred gestures
// (moves and trims across rows, drops, deletes, undos and redos) checks after each that the
// gesture ended, a save succeeds and the saved project reads back as the one in memory.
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
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EditorCoordinationFixture.h"
#include "app/CApplication.h"
#include "app/ProjectInfo.h"
#include "library/VEResourceViewController.h"
#include "model/BlockBase.h"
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
#include "support/SpinEventLoop.h"
#include "timeline/AnimatedClipStrip.h"
#include "timeline/ClipMouseTracking.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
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

// Whether two JSON values hold the same members, items and texts, their numbers equal to within
// the last bits of a double (a time read back may be recomputed; see SavesAndReadsBack).
bool SameJson(const rapidjson::Value& a, const rapidjson::Value& b) {
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.GetDouble();
        const double y = b.GetDouble();
        return x == y || std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.GetType() != b.GetType()) {
        return false;
    }
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount()) {
            return false;
        }
        for (auto it = a.MemberBegin(); it != a.MemberEnd(); ++it) {
            const auto other = b.FindMember(it->name);
            if (other == b.MemberEnd() || !SameJson(it->value, other->value)) {
                return false;
            }
        }
        return true;
    }
    if (a.IsArray()) {
        if (a.Size() != b.Size()) {
            return false;
        }
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            if (!SameJson(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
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
        QTest::mousePress(Win(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(Win(), from + (to - from) * i / steps);
            QCoreApplication::processEvents();
        }
        if (release) {
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, to);
        }
        Idle();
    }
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
        // The text written is the timeline in memory exactly; read back, its times may differ in
        // the last bits of a double (a stored time recomputed on reading, a fault of its own).
        rapidjson::Document again;
        const rapidjson::Value readValue = fresh.Serialization(again);
        const std::string readBack = TimelineText(readValue);
        if (!SameJson(readValue, memory["timeline"])) {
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
    bool DragTileAlong(QPoint tile, const std::vector<QPoint>& path) {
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
        const bool visited = SpinUntil([&] { return next > path.size(); }, 20000);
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
             QTest::mouseMove(Win(), QPoint(headers.x(), at.y()));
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
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, to);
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

// A seeded run of gestures over the real window: moves across rows (some cancelled by Escape, some
// released over the headers), trims of either edge, library drops across rows, splits at a clicked
// point, deletes, undos and redos. After each: the gesture ended, a save succeeds and the saved
// project reads back as the timeline in memory. FW_GESTURE_SEED picks another run.
TEST_F(TimelineGestureWindowTest, SeededGesturesEndAndLeaveASavableProject) {
    ASSERT_TRUE(OpenTimeline());
    ASSERT_TRUE(TwoClipsOnTheMainRow());
    const int mainRow = MainRow();
    const int overlayRow = OverlayRow();
    ASSERT_GE(overlayRow, 0);
    std::optional<QPoint> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = FirstTile()).has_value(); }, 10000));
    const char* seedText = std::getenv("FW_GESTURE_SEED");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261218u;
    std::mt19937 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int rows[] = {mainRow, overlayRow};
    QAbstractButton* split = view->toolbar()->button(QStringLiteral("opSplitButton"));
    QAbstractButton* remove = view->toolbar()->button(QStringLiteral("opDeleteButton"));
    ASSERT_TRUE(split != nullptr && remove != nullptr);
    const auto click = [&](QPoint at) {
        QTest::mouseClick(Win(), Qt::LeftButton, {}, at);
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

    const int kGestures = 160;
    for (int step = 0; step < kGestures; ++step) {
        std::string what;
        const int kind = pick(0, 99);
        LTimelineClipView* clip = anyClip();
        if (clip == nullptr || kind < 6) {
            // A drop of the library's tile: over a random row and across the other, dropped on one.
            if (AllClips() >= 10) {
                what = "undo (too many clips for a drop)";
                Key(Qt::Key_Z, Qt::ControlModifier);
            } else {
                const double x = table->rulerView()->posFromMsec(pick(0, 5000)) + 20.0;
                const int over = rows[pick(0, 1)];
                const int onto = rows[pick(0, 1)];
                what = "drop across rows onto row " + std::to_string(onto);
                std::vector<QPoint> path = Path(*tile, InRow(over, x - 60), 6);
                for (const QPoint& p : Path(path.back(), InRow(onto, x), 6)) {
                    path.push_back(p);
                }
                ASSERT_TRUE(DragTileAlong(*tile, path)) << what;
            }
        } else if (kind < 40) {
            // A move of a clip's body to a random row and x; some end by Escape or over the headers.
            const int dx = pick(-120, 120);
            const int to = rows[pick(0, 1)];
            const int ending = pick(0, 9);
            const QPoint from = OnClip(clip, pick(-clip->width() / 4, clip->width() / 4));
            const QPoint target(from.x() + dx, InRow(to, 0).y() + pick(-8, 8));
            what = "move by " + std::to_string(dx) + " to row " + std::to_string(to) +
                   (ending == 0 ? ", Escape" : ending == 1 ? ", released over the headers" : "");
            PointerDrag(from, target, 10, false);
            if (ending == 0) {
                QTest::keyClick(Win(), Qt::Key_Escape);
            } else if (ending == 1) {
                QTest::mouseMove(Win(), QPoint(view->timelineWidgets()->headerColumn()->mapTo(window.get(), QPoint(20, 0)).x(), target.y()));
            }
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, target);
            Idle();
        } else if (kind < 62) {
            // A trim of one edge.
            const bool left = pick(0, 1) == 0;
            const int half = clip->width() / 2;
            const QPoint from = OnClip(clip, left ? -half + 2 : half - 3);
            const int dx = pick(-60, 60);
            what = std::string("trim of the ") + (left ? "left" : "right") + " edge by " + std::to_string(dx);
            PointerDrag(from, from + QPoint(dx, 0), 6);
        } else if (kind < 72) {
            what = "split at a clicked point";
            click(OnClip(clip, pick(-clip->width() / 3, clip->width() / 3)));
            click(onButton(split));
        } else if (kind < 80) {
            const bool byKey = pick(0, 1) == 0;
            what = byKey ? "delete by key" : "delete by the toolbar";
            click(OnClip(clip));
            if (byKey) {
                Key(Qt::Key_Delete);
            } else {
                click(onButton(remove));
            }
        } else if (kind < 92) {
            what = "undo";
            Key(Qt::Key_Z, Qt::ControlModifier);
        } else {
            what = "redo";
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", gesture " + std::to_string(step) + ": " + what);
        ASSERT_TRUE(GestureEnded());
        ASSERT_TRUE(SavesAndReadsBack());
    }
}

}  // namespace
