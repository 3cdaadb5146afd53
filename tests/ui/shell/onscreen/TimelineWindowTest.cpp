// The working timeline in the main window on a private X server, over the real bridge, model and
// player: a lavfi clip imported through the library's "Add Medias...", its tile's drag data dropped
// on the main track's row, Space playing it, its right edge trimmed by mouse and Ctrl+Z restoring
// the project; the play-head handle dragged along the ruler. The screen is read back at the
// widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "EditorCoordinationFixture.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "shell/EditorLaunchers.h"
#include "shell/SubEditorWindows.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/crop/VCropViewController.h"
#include "app/CApplication.h"
#include "app/CDecTaskManager.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/MouseOverButton.h"
#include "controls/TitleColorButtons.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorTrackHeaders.h"
#include "shell/VE2ViewController.h"
#include "support/PaintCounter.h"
#include "support/MediaFixtures.h"
#include "support/TimelineScreenChecks.h"
#include "support/TopWindowInput.h"
#include "timeline/ClipStripKeeper.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/VEHeaderItemBaseViewController.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/NotificationCenter.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

class TimelineWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        if (!MainWindowScreen::OpenWithDemo()) {
            return false;
        }
        view = window->videoEditorView();
        // As the new-project window does once it made the project.
        view->projectLoader()->reloadTimelineDataAndUI();
        QTest::qWait(100);
        widgets = view->timelineWidgets();
        table = widgets != nullptr ? widgets->table() : nullptr;
        return table != nullptr && table->isVisible();
    }
    LTimelineRulerView* Ruler() const { return table->rulerView(); }
    int MainRow() const { return RowOfType(TRACK_KIND_VIDEO); }
    LTimelineTableCellView* CellAt(int row) const {
        return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
    }
    // The viewport point of a document x in the middle of a row.
    QPoint InRow(int row, double x) const {
        const QRectF r = table->rectOfRow(row);
        return table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint();
    }
    // A window point of a viewport point.
    QPoint WindowPoint(const QPoint& viewportPoint) const {
        return table->viewport()->mapTo(window.get(), viewportPoint);
    }
    VideoTrack* MainTrack() const { return wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack(); }

    // Imports a 2 s clip of a lavfi picture source (testsrc2 by default) with a sine through the add
    // menu and the open dialog; the library then holds `expected` items.
    bool ImportThroughTheLibrary(const std::string& clip, size_t expected = 1,
                                 const std::string& picture = "testsrc2=size=320x180:rate=25:duration=2") {
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip})) {
            return false;
        }
        return ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()) &&
               static_cast<size_t>(wrapper->videoGroup()->contents().size()) == expected;
    }
    std::unique_ptr<QMimeData> FirstTileDragData() const {
        return fwtest::FirstTileDragData(view->libraryPane()->mResourceVC());
    }
    // The drag data of every media tile of the grid at once (null when there is none).
    std::unique_ptr<QMimeData> AllTilesDragData() const {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        std::vector<CVIndexPath> media;
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                if (grid->writeItemsAtIndexPaths({CVIndexPath{section, item}})) {
                    media.push_back(CVIndexPath{section, item});
                }
            }
        }
        return media.empty() ? nullptr : grid->writeItemsAtIndexPaths(media);
    }
    // The drag as the grid's drag would run it over the table: enter, moves, drop at `to`.
    bool DropOnTable(const QMimeData& data, const QPoint& to) {
        return fwtest::DragAndDrop(table->viewport(), data, to, 40, [this] {
            Idle();
            QCoreApplication::processEvents();
        });
    }
    // Along the middle of the row: the first and last window x left of `limit` whose pixel is not
    // the table's background.
    std::pair<int, int> BodySpan(const WindowPixels& pixels, int row, int fromX, int toX) const {
        return fwtest::BodySpan([&pixels](int x, int y) { return pixels.rgb(x, y); }, WindowPoint(InRow(row, 0)).y(),
                                fromX, toX);
    }
    // A mouse drag inside a row cell, with moves in between (the clip tracking ignores the first of
    // a move, ClipMouseTracking::kIgnoredDrags).
    void DragInCell(QWidget* cell, QPoint from, QPoint to, int steps = 6) {
        fwtest::DragInWidget(cell, from, to, steps, [this] {
            Idle();
            QCoreApplication::processEvents();
        });
    }

    // The header of a row, and a click on its body as a user selects a track.
    VEHeaderItemBaseViewController* HeaderAt(int row) const { return widgets->headerColumn()->headerItemAtIndex(row); }
    void ClickHeader(int row) {
        HeaderColumnView* column = widgets->headerColumn();
        QTest::mouseClick(column, Qt::LeftButton, {}, HeaderAt(row)->view()->mapTo(column, QPoint(6, 40)));
        Idle();
    }
    // A drop of the first tile on a row at a time (ms); the row's model track then holds `count` clips.
    // A 2 s red clip in the library, and the first 6 s of the timeline in view.
    bool ImportRedClipShowingSixSeconds() {
        if (!ImportThroughTheLibrary(scratch / "red.mp4", 1, "color=c=red:size=320x180:rate=25:duration=2")) {
            return false;
        }
        view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
        QTest::qWait(300);
        return true;
    }
    // The red clip dropped on the main row and clicked, so that the table has the keys: the
    // top-level window to send them to, null when any step failed.
    QWindow* RedClipWithTheKeys() {
        if (!ImportRedClipShowingSixSeconds() || !DropTileOn(MainRow(), 0.0, 1) ||
            !fwtest::ClickThroughWindow(CellAt(MainRow())->clipCells().front())) {
            return nullptr;
        }
        Idle();
        QPoint at;
        QWindow* top = fwtest::TopWindowOf(table, at, table->rect().center());
        return top != nullptr && top->isExposed() ? top : nullptr;
    }
    // Ctrl+A, Ctrl+C, Ctrl+V to the window: every clip pasted once more.
    void DoubleByKeys(QWindow* top) {
        QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(top, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(top, Qt::Key_V, Qt::ControlModifier);
        Idle();
    }
    // The red clip doubled by keys until the main row holds `count` (a power of two) clips, each
    // with its view: the top-level window, null when any step failed.
    QWindow* RedClipsWithTheKeys(int count) {
        QWindow* top = RedClipWithTheKeys();
        if (top == nullptr) {
            return nullptr;
        }
        MainTimeline* model = wrapper->c_app()->GetMainTimeline();
        while (static_cast<int>(model->GetMediaFileCount()) < count) {
            DoubleByKeys(top);
        }
        const int main = MainRow();
        return ModelClips(main) == count &&
                       SpinUntil([&] { return static_cast<int>(CellAt(main)->clipCells().size()) == count; }, 20000)
                   ? top
                   : nullptr;
    }
    bool DropTileOn(int row, double ms, int count) {
        std::unique_ptr<QMimeData> data;
        if (!SpinUntil([&] { return (data = FirstTileDragData()) != nullptr; }, 10000)) {
            return false;
        }
        return DropOnTable(*data, InRow(row, Ruler()->posFromMsec(ms))) && ModelClips(row) == count &&
               SpinUntil([&] { return CellAt(row) != nullptr && static_cast<int>(CellAt(row)->clipCells().size()) == count; },
                         10000);
    }
    // The centre of a header's drag handle in the header column.
    QPoint HandleInColumn(int row) const {
        VEHeaderItemBaseViewController* h = HeaderAt(row);
        const QRect handle = h->trackDragImage()->geometry().translated(h->trackBGView()->pos());
        return h->view()->mapTo(widgets->headerColumn(), handle.center());
    }
    std::vector<int> RowsOfType(int type) const {
        std::vector<int> rows;
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == type) {
                rows.push_back(static_cast<int>(i));
            }
        }
        return rows;
    }
    int ModelClips(int row) const {
        TimelineTrackWrapper* track = Track(row);
        return track != nullptr && track->c_track() != nullptr ? track->c_track()->GetChildCount() : -1;
    }
    // A left click in the ruler's scale band (its lower edge) at a document x.
    void ClickScaleBand(double documentX) {
        LTimelineRulerView* ruler = Ruler();
        const QPoint at(static_cast<int>(std::lround(documentX - ruler->visibleRect().x())), ruler->height() - 3);
        QTest::mouseClick(ruler, Qt::LeftButton, {}, at);
        Idle();
    }
    // Ctrl+Z / Ctrl+Shift+Z on the table, as a user types them.
    void UndoByKey() {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        Idle();
    }
    void RedoByKey() {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
    }
    std::string ProjectJson() const { return wrapper->c_app()->GetProjectJson(); }
    // The share of red along the strips of the row's clip views wholly in the viewport (0 with none).
    double LeastRedInView(int row);
    // The project's timeline alone (the library's items carry a "newly added" mark of their own).
    std::string TimelineJson() const {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ProjectJson()));
        return QJsonDocument(doc.object().value(QStringLiteral("timeline")).toObject()).toJson().toStdString();
    }
    double PlayerSeek() const {
        const MediaPlayerWrapper* player = view->currentPlayer();
        return player != nullptr && player->seekRecord() != nullptr ? player->seekRecord()->time : -1.0;
    }
    // One undo brings `before` back exactly, one redo `after`; with `selectionAside` the items'
    // status words (their selection) are left out of the comparison.
    void ExpectOneCommand(const std::string& before, const std::string& after, const char* what,
                          bool selectionAside = false) {
        SCOPED_TRACE(what);
        const auto seen = [selectionAside](const std::string& json) {
            static const QRegularExpression status(QStringLiteral("\"status\": \\d+"));
            return selectionAside ? QString::fromStdString(json).replace(status, QStringLiteral("\"status\"")).toStdString()
                                  : json;
        };
        ASSERT_NE(seen(before), seen(after)) << "the edit changed the project";
        UndoByKey();
        EXPECT_EQ(seen(ProjectJson()), seen(before)) << "one undo";
        RedoByKey();
        EXPECT_EQ(seen(ProjectJson()), seen(after)) << "one redo";
    }

    VE2ViewController* view = nullptr;
    EditorTimelineWidgets* widgets = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(TimelineWindowTest, MainRoadImportDropPlayTrimAndUndo) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_GE(row, 0);
    // One row cell and one header per track, the headers as tall as their rows plus one.
    const auto tracks = Timeline()->tracks();
    ASSERT_EQ(table->numberOfRows(), static_cast<int>(tracks.size()));
    ASSERT_EQ(widgets->headerColumn()->count(), static_cast<int64_t>(tracks.size()));
    ASSERT_NE(CellAt(row), nullptr);

    const std::string clip = scratch / "road.mp4";
    ASSERT_TRUE(ImportThroughTheLibrary(clip));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil(
        [&] {
            data = FirstTileDragData();
            return data != nullptr;
        },
        10000))
        << "the grid shows the imported tile";
    ASSERT_TRUE(DropOnTable(*data, InRow(row, Ruler()->posFromMsec(0.0) + 1.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    LTimelineTableCellView* cell = CellAt(row);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the clip got a view";
    const double duration = Timeline()->duration();
    EXPECT_NEAR(duration, 2000.0, 50.0);
    // Zoomed so that 4 s fill the visible width: the clip takes about half of it.
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);

    // The body lies from the ruler's x of 0 to its x of the clip's end.
    const int x0 = WindowPoint(InRow(row, Ruler()->posFromMsec(0.0))).x();
    const int x1 = WindowPoint(InRow(row, Ruler()->posFromMsec(duration))).x();
    ASSERT_GT(x1 - x0, 30) << "a visible clip at this scale";
    std::pair<int, int> span;
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            span = BodySpan(*pixels, row, x0 - 20, x1 + 40);
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1) <= 3;
        },
        10000))
        << "body " << span.first << ".." << span.second << " expected " << x0 << ".." << x1;

    // Space plays from the play-head: about a second in the preview shows testsrc2's hues.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([&] { return view->lastReportedTime() >= 1000.0; }, 40000)) << "it plays";
    QWidget* picture = view->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    {
        std::unique_ptr<WindowPixels> pixels = Grab();
        EXPECT_GE(fwtest::PictureHues([&pixels](int x, int y) { return pixels->rgb(x, y); }, InWindow(picture)), 3)
            << "testsrc2's hues";
    }
    ASSERT_TRUE(SpinUntil([&] { return view->lastReportedTime() >= 1960.0; }, 40000));
    ASSERT_TRUE(SpinUntil([&] { return view->macState() == 3; }, 40000)) << "ended at the end";
    EXPECT_EQ(view->playerTimeLabel()->text().toStdString(), "00:00:02.00");

    // The right edge dragged 30 px to the left: one step shorter by the ruler's 30 px.
    // A click on the clip first selects it and its track (a selection is no edit of its own).
    LTimelineClipView* clipView = cell->clipCells().front();
    const QRect body = clipView->geometry();
    QTest::mouseClick(cell, Qt::LeftButton, {}, body.center());
    Idle();
    const std::string beforeTrim = wrapper->c_app()->GetProjectJson();
    const QPoint edge(body.right() - 1, body.center().y());
    DragInCell(cell, edge, edge - QPoint(30, 0));
    const double trimmed = Timeline()->duration();
    EXPECT_NEAR(duration - trimmed, Ruler()->msecFromPixels(30.0), 40.0) << "a frame at most from 30 px";
    EXPECT_NE(wrapper->c_app()->GetProjectJson(), beforeTrim);
    const int x1Trimmed = WindowPoint(InRow(row, Ruler()->posFromMsec(trimmed))).x();
    // The edge lands on a frame: 30 px give or take one frame's width.
    EXPECT_NEAR(x1 - x1Trimmed, 30, Ruler()->pixelsFromMsec(40.0) + 1.0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            span = BodySpan(*pixels, row, x0 - 20, x1 + 40);
            return std::abs(span.second - x1Trimmed) <= 3;
        },
        10000))
        << "the body ends at " << span.second << ", expected " << x1Trimmed;

    // Ctrl+Z: the project as before the trim, the body its old width.
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(wrapper->c_app()->GetProjectJson(), beforeTrim);
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            span = BodySpan(*pixels, row, x0 - 20, x1 + 40);
            return std::abs(span.second - x1) <= 3;
        },
        10000))
        << "the body ends at " << span.second << " after the undo, expected " << x1;
}


TEST_F(TimelineWindowTest, PlayHeadHandleDraggedAlongTheRulerSeeksThePlayer) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_GE(row, 0);
    ASSERT_NE(PutClip(2.0), nullptr);
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);
    LTimelineRulerView* ruler = Ruler();
    const double scroll = ruler->visibleRect().x();
    const QPointF handle = ruler->rulerCell()->markerFrame().center() - QPointF(scroll, 0.0);
    const QPoint from = handle.toPoint();
    const QPoint to(from.x() + 150, from.y());
    QTest::mousePress(ruler, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 5; ++i) {
        const QPoint at(from.x() + 30 * i, from.y());
        QMouseEvent move(QEvent::MouseMove, at, ruler->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
    }
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
    Idle();
    // The player, the marker and the pointer line at the ruler's time of the new x (a frame apart
    // at most: the marker keeps to frames).
    const double documentX = to.x() + scroll;
    const double expected = ruler->msecFromPos(documentX);
    ASSERT_GT(expected, 200.0);
    EXPECT_NEAR(ruler->markerLocation(), documentX, ruler->pixelsFromMsec(40.0) + 1.0);
    EXPECT_NEAR(view->cursorLocation(), ruler->markerLocation(), 0.5);
    const auto seek = [this] {
        const MediaPlayerWrapper* player = view->currentPlayer();
        return player != nullptr && player->seekRecord() != nullptr ? player->seekRecord()->time : -1.0;
    };
    EXPECT_TRUE(SpinUntil([&] { return std::abs(seek() - expected) <= 40.0; }, 10000))
        << "seek " << seek() << " expected " << expected;
    EXPECT_NEAR(Timeline()->pointerCurrentTime(), expected, 40.0);
    // The red play-head line over the rows at the marker's x.
    const int lineX = WindowPoint(InRow(row, ruler->markerLocation())).x();
    const int lineY = WindowPoint(InRow(row, 0)).y();
    bool red = false;
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            red = false;
            for (int x = lineX - 2; x <= lineX + 2 && !red; ++x) {
                const std::array<int, 3> rgb = pixels->rgb(x, lineY);
                red = rgb[0] > 180 && rgb[1] < 90 && rgb[2] < 90;
            }
            return red;
        },
        5000))
        << "no red line at " << lineX;
}


using fwtest::PaintCounter;

TEST_F(TimelineWindowTest, TimeReportsMoveThePlayHeadWithoutRepaintingARow) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_GE(row, 0);
    ASSERT_NE(PutClip(4.0), nullptr);
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
    QTest::qWait(300);
    LTimelineRulerView* ruler = Ruler();
    // An empty row: the play-head line shows over the table's background there.
    int empty = -1;
    for (int r = 0; r < table->numberOfRows() && empty < 0; ++r) {
        empty = r != row && ModelClips(r) == 0 && CellAt(r) != nullptr ? r : -1;
    }
    ASSERT_GE(empty, 0);
    const int emptyY = WindowPoint(InRow(empty, 0)).y();
    const auto redAt = [&](const WindowPixels& pixels, int x) {
        for (int dx = -1; dx <= 1; ++dx) {
            const std::array<int, 3> c = pixels.rgb(x + dx, emptyY);
            if (c[0] > 180 && c[1] < 90 && c[2] < 90) {
                return true;
            }
        }
        return false;
    };
    // The clip's strip settled (its thumbnails came in): the body shows the test picture.
    LTimelineTableCellView* cell = CellAt(row);
    ASSERT_TRUE(SpinUntil([&] { return cell != nullptr && !cell->clipCells().empty(); }, 10000));
    const QRect body(WindowPoint(InRow(row, ruler->posFromMsec(0.0))),
                     WindowPoint(InRow(row, ruler->posFromMsec(4000.0))));
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            const QRect strip(body.left() + 2, InWindow(cell).top() + 30, body.width() - 4, 30);
            return fwtest::PictureHues([&pixels](int x, int y) { return pixels->rgb(x, y); }, strip) >= 3;
        },
        20000))
        << "the clip's strip";
    // The zoom's text over the rows hides by itself a while after the zoom, with a repaint of the
    // whole overlay: that is over first. Then the rows at rest: half a second without a paint of
    // theirs (late thumbnails and layouts done).
    ASSERT_TRUE(SpinUntil([&] { return !table->pointerView()->displayScale(); }, 5000));
    PaintCounter counter;
    for (int r = 0; r < table->numberOfRows(); ++r) {
        if (QWidget* rowCell = CellAt(r)) {
            counter.watch(rowCell);
        }
    }
    bool quiet = false;
    for (int tries = 0; tries < 30 && !quiet; ++tries) {
        counter.paints = 0;
        QTest::qWait(500);
        quiet = counter.paints == 0;
    }
    ASSERT_TRUE(quiet) << "the rows keep repainting on their own";

    // Reports as the player sends them while playing, 40 ms apart over 3 s; the window system's
    // answers to the moved line are taken in after each.
    const double total = Timeline()->duration();
    const int firstX = WindowPoint(InRow(empty, ruler->posFromMsec(400.0))).x();
    // Nor does the changing play time lay the window out again.
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } layouts;
    view->playerTimeLabel()->parentWidget()->installEventFilter(&layouts);
    for (double t = 400.0; t <= 3000.0; t += 40.0) {
        view->playback()->onTimeChangedHelper(t, total);
        XSync(display(), kXlibFalse);
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    EXPECT_EQ(counter.paints, 0) << "row cells repainted by 66 time reports";
    EXPECT_EQ(view->playerTimeLabel()->text().toStdString(), "00:00:03.00");
    EXPECT_EQ(layouts.count, 0) << "the window laid out again by time reports";
    view->playerTimeLabel()->parentWidget()->removeEventFilter(&layouts);
    const int lastX = WindowPoint(InRow(empty, ruler->markerLocation())).x();
    EXPECT_NEAR(lastX, WindowPoint(InRow(empty, ruler->posFromMsec(3000.0))).x(), 2);
    // On screen: the line at the last report's x and nowhere it was before (the rows show again).
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            return redAt(*pixels, lastX) && !redAt(*pixels, firstX) && !redAt(*pixels, (firstX + lastX) / 2);
        },
        5000))
        << "the play-head line at " << lastX << " alone";
    EXPECT_EQ(counter.paints, 0);

    // Zoomed in so that 3 s lies right of the view: no line; scrolled to have 3 s in the middle, the
    // line stands there again, over the rows.
    ruler->fitSizeToTimeRange(0, 1500);
    QTest::qWait(200);
    EXPECT_EQ(table->pointerView()->playHeadSurface(), nullptr) << "no line while 3 s is out of view";
    QScrollBar* bar = table->horizontalScrollBar();
    bar->setValue(static_cast<int>(ruler->markerLocation()) - table->viewport()->width() / 2);
    QTest::qWait(200);
    ASSERT_LT(ruler->visibleRect().x(), ruler->markerLocation());
    ASSERT_GT(ruler->visibleRect().right(), ruler->markerLocation());
    QWindow* surface = table->pointerView()->playHeadSurface();
    ASSERT_NE(surface, nullptr) << "the line shows with 3 s scrolled into view";
    EXPECT_NEAR(surface->geometry().x(), WindowPoint(InRow(empty, ruler->markerLocation())).x(), 1);
    EXPECT_LE(surface->geometry().top(), WindowPoint(InRow(0, 0)).y());
    EXPECT_LE(surface->geometry().bottom(), table->viewport()->mapTo(window.get(), QPoint(0, table->viewport()->height())).y());
}

// The mouse moved across the real editor's timeline with the X pointer: the white hover line stands
// under it and goes from where it stood, and the rows repaint the line's columns alone.
TEST_F(TimelineWindowTest, TheHoverLineFollowsTheMouseRepaintingItsColumnsAlone) {
    ASSERT_TRUE(OpenWithDemo());
    ASSERT_NE(PutClip(4.0), nullptr);
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
    QTest::qWait(300);
    LTimelineRulerView* ruler = Ruler();
    const int row = MainRow();
    int empty = -1;
    for (int r = 0; r < table->numberOfRows() && empty < 0; ++r) {
        empty = r != row && ModelClips(r) == 0 && CellAt(r) != nullptr ? r : -1;
    }
    ASSERT_GE(empty, 0);
    const auto at = [&](double ms) { return WindowPoint(InRow(empty, ruler->posFromMsec(ms))); };
    const auto whiteAt = [](const WindowPixels& pixels, QPoint p) {
        for (int dx = -1; dx <= 1; ++dx) {
            const std::array<int, 3> c = pixels.rgb(p.x() + dx, p.y());
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) {
                return true;
            }
        }
        return false;
    };
    LTimelinePointer* pointer = table->pointerView();
    ASSERT_TRUE(SpinUntil([&] { return !pointer->displayScale(); }, 5000));
    QCursor::setPos(window->mapToGlobal(at(1000.0)));
    ASSERT_TRUE(SpinUntil([&] { return pointer->mouseInside(); }, 5000)) << "the mouse never entered the rows";
    ASSERT_TRUE(SpinUntil([&] { return whiteAt(*Grab(), at(1000.0)); }, 5000)) << "no hover line under the mouse";

    // The rows at rest (late thumbnails and layouts done), then the mouse across them.
    PaintCounter counter;
    for (int r = 0; r < table->numberOfRows(); ++r) {
        if (QWidget* rowCell = CellAt(r)) {
            counter.watch(rowCell);
        }
    }
    bool quiet = false;
    for (int tries = 0; tries < 30 && !quiet; ++tries) {
        counter.clear();
        QTest::qWait(500);
        quiet = counter.paints == 0;
    }
    ASSERT_TRUE(quiet) << "the rows keep repainting on their own";
    for (double ms = 1100.0; ms <= 3000.0; ms += 100.0) {
        QCursor::setPos(window->mapToGlobal(at(ms)));
        QTest::qWait(30);
    }
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            return whiteAt(*pixels, at(3000.0)) && !whiteAt(*pixels, at(1000.0)) && !whiteAt(*pixels, at(2000.0));
        },
        5000))
        << "the hover line did not follow the mouse alone";
    EXPECT_GT(counter.paints, 0) << "the line crossed the rows";
    for (int r = 0; r < table->numberOfRows(); ++r) {
        LTimelineTableCellView* cell = CellAt(r);
        if (cell == nullptr) {
            continue;
        }
        SCOPED_TRACE(r);
        const QRegion region = counter.region(cell);
        for (const QRect& rect : region) {
            EXPECT_LE(rect.width(), 8) << "a repaint " << rect.width() << " wide at " << rect.x();
        }
        // Halfway between two of the line's places nothing was repainted.
        const QPoint between = cell->mapFrom(window.get(), (at(2000.0) + at(2100.0)) / 2);
        EXPECT_FALSE(region.contains(QPoint(between.x(), cell->height() / 2)));
    }
}

TEST_F(TimelineWindowTest, EachRowHasItsCellAndAHeaderLevelWithIt) {
    ASSERT_TRUE(OpenWithDemo());
    const auto tracks = Timeline()->tracks();
    ASSERT_GE(tracks.size(), 3u);
    HeaderColumnView* column = widgets->headerColumn();
    ASSERT_EQ(column->count(), static_cast<int64_t>(tracks.size()));
    // The column runs from the ruler's lower edge, where the rows start, to the table's bottom.
    const int rulerHeight = table->rulerView()->height();
    EXPECT_EQ(column->height(), static_cast<int>(EditorTrackHeaders::ColumnHeight(table->height(), rulerHeight, 0)))
        << "the column ends at the table's bottom";
    EXPECT_EQ(column->mapTo(window.get(), QPoint(0, 0)).y(), table->viewport()->mapTo(window.get(), QPoint(0, 0)).y());
    for (int row = 0; row < static_cast<int>(tracks.size()); ++row) {
        SCOPED_TRACE(row);
        LTimelineTableCellView* cell = CellAt(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->objectValue(), Track(row));
        EXPECT_EQ(cell->objectName(), EditorTimelineCoordinator::CellIdentifier(tracks[static_cast<size_t>(row)]->type()));
        VEHeaderItemBaseViewController* header = column->headerItemAtIndex(row);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->headerType(), tracks[static_cast<size_t>(row)]->type());
        // A header is as tall as its row and starts where the row starts (the rows abut).
        const QRectF rowRect = table->rectOfRow(row);
        EXPECT_EQ(header->view()->height(), static_cast<int>(rowRect.height()));
        const int headerY = header->view()->mapTo(window.get(), QPoint(0, 0)).y();
        const int rowY = table->viewport()->mapTo(window.get(), table->viewportPointFromTable(rowRect.topLeft()).toPoint()).y();
        EXPECT_EQ(headerY, rowY);
    }
}

// Colour tests for the solid lavfi clips (yuv420p keeps them within a few levels).
bool Reddish(const std::array<int, 3>& c) { return c[0] > 150 && c[1] < 90 && c[2] < 90; }
bool Bluish(const std::array<int, 3>& c) { return c[2] > 150 && c[0] < 90 && c[1] < 90; }
bool Grey(const std::array<int, 3>& c, int level, int tolerance = 2) {
    return std::abs(c[0] - level) <= tolerance && std::abs(c[1] - level) <= tolerance && std::abs(c[2] - level) <= tolerance;
}

// The share of a window row's pixels from x0 to x1 that pass a test.
template <class Test>
double Share(const WindowPixels& pixels, int y, int x0, int x1, Test test) {
    int hits = 0;
    for (int x = x0; x <= x1; ++x) {
        hits += test(pixels.rgb(x, y)) ? 1 : 0;
    }
    return x1 >= x0 ? static_cast<double>(hits) / (x1 - x0 + 1) : 0.0;
}

double TimelineWindowTest::LeastRedInView(int row) {
    const int left = WindowPoint(QPoint(0, 0)).x();
    const int right = WindowPoint(QPoint(table->viewport()->width() - 1, 0)).x();
    const int y = WindowPoint(InRow(row, 0)).y();
    std::unique_ptr<WindowPixels> pixels = Grab();
    double least = 1.0;
    int seen = 0;
    for (LTimelineClipView* clip : CellAt(row)->clipCells()) {
        const int x0 = WindowPoint(InRow(row, clip->frame().x())).x();
        const int x1 = WindowPoint(InRow(row, clip->frame().right())).x();
        if (x0 >= left && x1 <= right) {
            least = std::min(least, Share(*pixels, y, x0 + 6, x1 - 6, Reddish));
            ++seen;
        }
    }
    return seen > 0 ? least : 0.0;
}

// The length of the run of pixels passing `test` down the window column x that holds y.
template <class Test>
int RunThrough(const WindowPixels& pixels, int x, int y, Test test) {
    if (!test(pixels.rgb(x, y))) {
        return 0;
    }
    int top = y;
    while (top > 0 && test(pixels.rgb(x, top - 1))) {
        --top;
    }
    int bottom = y;
    while (test(pixels.rgb(x, bottom + 1))) {
        ++bottom;
    }
    return bottom - top + 1;
}

TEST_F(TimelineWindowTest, LibraryToTimelineDrop) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_EQ(row, 0);
    ASSERT_TRUE(ImportThroughTheLibrary(scratch / "red.mp4", 1, "color=c=red:size=320x180:rate=25:duration=2"));
    ASSERT_TRUE(ImportThroughTheLibrary(scratch / "blue.mp4", 2, "color=c=blue:size=320x180:rate=25:duration=2"));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil(
        [&] {
            data = AllTilesDragData();
            return data != nullptr && FirstTileDragData() != nullptr && data->formats() == FirstTileDragData()->formats();
        },
        10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
    QTest::qWait(300);
    const std::string before = TimelineJson();

    // Both tiles at once onto row 0 at 2 s.
    ASSERT_TRUE(DropOnTable(*data, InRow(row, Ruler()->posFromMsec(2000.0))));
    ASSERT_EQ(MainTrack()->GetChildCount(), 2) << "two blocks on the main track";
    LTimelineTableCellView* cell = CellAt(row);
    ASSERT_TRUE(SpinUntil([&] { return cell->clipCells().size() == 2; }, 10000)) << "a view per block";
    const std::string after = TimelineJson();

    // Each view where the ruler puts its clip, with its coloured range on the ruler.
    auto* rulerCell = dynamic_cast<LTimelineMainRulerCell*>(Ruler()->rulerCell());
    ASSERT_NE(rulerCell, nullptr);
    ASSERT_EQ(rulerCell->colorRanges().size(), 2u);
    struct Body {
        int x0;
        int x1;
        bool red;
    };
    std::vector<Body> bodies;
    for (LTimelineClipView* clipView : cell->clipCells()) {
        const QRectF f = clipView->frame();
        EXPECT_NEAR(f.x(), Ruler()->posFromMsec(clipView->startTime()), 1.0);
        EXPECT_NEAR(f.right(), Ruler()->posFromMsec(clipView->endTime()), 1.0);
        const auto range = std::find_if(rulerCell->colorRanges().begin(), rulerCell->colorRanges().end(),
                                        [clipView](const auto& r) { return r.key == clipView; });
        ASSERT_NE(range, rulerCell->colorRanges().end()) << "a ruler range per view";
        EXPECT_NEAR(range->range.location, f.x(), 0.5);
        EXPECT_NEAR(range->range.length, f.width(), 0.5);
        const QString name = clipView->representedMedias().empty() ? QString() : clipView->representedMedias().front()->name();
        bodies.push_back({WindowPoint(InRow(row, f.x())).x(), WindowPoint(InRow(row, f.right())).x(),
                          name.contains(QStringLiteral("red"))});
    }
    ASSERT_NE(bodies[0].red, bodies[1].red) << "one red and one blue clip";
    // Their picture strips in their own colours between the name bar and the audio band.
    const int stripY = WindowPoint(table->viewportPointFromTable(QPointF(0, table->rectOfRow(row).y() + 50)).toPoint()).y();
    ASSERT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            for (const Body& b : bodies) {
                const double share = b.red ? Share(*pixels, stripY, b.x0 + 4, b.x1 - 4, Reddish)
                                           : Share(*pixels, stripY, b.x0 + 4, b.x1 - 4, Bluish);
                if (share < 0.8) {
                    return false;
                }
            }
            return true;
        },
        20000))
        << "the thumbnails of both clips";

    // One Undo takes both away, one Redo brings both back.
    UndoByKey();
    EXPECT_EQ(MainTrack()->GetChildCount(), 0);
    EXPECT_EQ(TimelineJson(), before);
    EXPECT_TRUE(SpinUntil([&] { return cell->clipCells().empty() && rulerCell->colorRanges().empty(); }, 5000));
    RedoByKey();
    EXPECT_EQ(MainTrack()->GetChildCount(), 2);
    EXPECT_EQ(TimelineJson(), after);
    EXPECT_TRUE(SpinUntil([&] { return cell->clipCells().size() == 2 && rulerCell->colorRanges().size() == 2; }, 5000));
}

// The in-use badge of a tile: the green mark at the bottom left of its picture, counted in the grab.
int InUseBadgePixels(const WindowPixels& pixels, const QRect& badge) {
    int hits = 0;
    for (int y = badge.top(); y <= badge.bottom(); ++y) {
        for (int x = badge.left(); x <= badge.right(); ++x) {
            const std::array<int, 3> c = pixels.rgb(x, y);
            hits += std::abs(c[0] - 0x2f) < 40 && std::abs(c[1] - 0x9e) < 40 && std::abs(c[2] - 0x52) < 40 ? 1 : 0;
        }
    }
    return hits;
}

TEST_F(TimelineWindowTest, AnAcceptedLibraryDropShowsTheUsedBadgeOnTheTile) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_GE(row, 0);
    const std::string clip = scratch / "red.mp4";
    ASSERT_TRUE(ImportThroughTheLibrary(clip, 1, "color=c=red:size=320x180:rate=25:duration=2"));
    VEResourceViewController* grid = view->libraryPane()->mResourceVC();
    const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(clip));
    ASSERT_NE(node, nullptr);
    std::optional<CVIndexPath> path;
    ASSERT_TRUE(SpinUntil([&] { return (path = grid->indexPathOfBaseNode(node)).has_value(); }, 10000));
    grid->collectionView()->scrollToItem(*path);
    QTest::qWait(100);
    const auto badgeInWindow = [&] {
        const QRect tile = grid->collectionView()->viewportRectForItem(*path);
        const QRect badge = ResourceCollectionViewItem::favoriteButtonRect(QRectF(tile)).toAlignedRect();
        return QRect(grid->collectionView()->viewport()->mapTo(window.get(), badge.topLeft()), badge.size());
    };
    const auto tileBadge = [&]() -> const ResourceCollectionViewItem::Button* {
        auto* item = dynamic_cast<ResourceCollectionViewItem*>(grid->collectionView()->itemAtIndexPath(*path));
        return item != nullptr ? &item->favoriteButton() : nullptr;
    };
    const auto badgeShows = [&](bool shown) {
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const ResourceCollectionViewItem::Button* badge = tileBadge();
                const int green = InUseBadgePixels(*pixels, badgeInWindow());
                return badge != nullptr && badge->hidden != shown && (shown ? green > 40 : green == 0);
            },
            10000);
    };
    // A fresh import is in no clip: no badge.
    ASSERT_FALSE(badgeInWindow().isEmpty());
    ASSERT_TRUE(badgeShows(false)) << "no badge before the drop";
    std::unique_ptr<QMimeData> data = FirstTileDragData();
    ASSERT_NE(data, nullptr);

    // A drag that leaves the table again drops nothing: still no badge, the grid as it was.
    const int reloads = grid->collectionView()->fullReloadCount();
    {
        const QPoint at = InRow(row, Ruler()->posFromMsec(0.0) + 1.0);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at + QPoint(5, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        QDragLeaveEvent leave;
        QApplication::sendEvent(table->viewport(), &leave);
        Idle();
    }
    EXPECT_EQ(MainTrack()->GetChildCount(), 0);
    EXPECT_TRUE(badgeShows(false)) << "a drag that left shows no badge";
    EXPECT_EQ(grid->collectionView()->fullReloadCount(), reloads);

    // The accepted drop: the grid reloads its tiles and the tile shows the in-use badge.
    ASSERT_TRUE(DropOnTable(*data, InRow(row, Ruler()->posFromMsec(0.0) + 1.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    EXPECT_GT(grid->collectionView()->fullReloadCount(), reloads) << "the drop refreshed the grid";
    EXPECT_TRUE(badgeShows(true)) << "the badge of the used media after the drop";
    const ResourceCollectionViewItem::Button* badge = tileBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->image, QStringLiteral("VEResourceInused"));
    EXPECT_FALSE(badge->enabled) << "the in-use badge is no button";

    // Undoing the drop leaves the media unused: the badge goes.
    UndoByKey();
    EXPECT_EQ(MainTrack()->GetChildCount(), 0);
    EXPECT_TRUE(badgeShows(false)) << "no badge once the clip is gone";
}

TEST_F(TimelineWindowTest, TimelineWindowShot) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    const int overlay = RowOfType(TRACK_KIND_OVERLAY);
    ASSERT_EQ(row, 0);
    ASSERT_EQ(overlay, 1);
    ASSERT_TRUE(ImportThroughTheLibrary(scratch / "red.mp4", 1, "color=c=red:size=320x180:rate=25:duration=2"));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = FirstTileDragData()) != nullptr; }, 10000));
    ASSERT_TRUE(DropOnTable(*data, InRow(row, Ruler()->posFromMsec(0.0) + 1.0)));
    LTimelineTableCellView* cell = CellAt(row);
    ASSERT_TRUE(SpinUntil([&] { return cell->clipCells().size() == 1; }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);

    // The right edge trimmed by 40 px.
    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    const QPoint edge(clipView->geometry().right() - 1, clipView->geometry().center().y());
    DragInCell(cell, edge, edge - QPoint(40, 0));
    const double end = Timeline()->duration();
    ASSERT_LT(end, 1950.0) << "trimmed";

    // A click in the ruler's scale band puts the play-head there.
    const double clickX = Ruler()->posFromMsec(3000.0);
    ClickScaleBand(clickX);
    EXPECT_NEAR(Ruler()->markerLocation(), clickX, Ruler()->pixelsFromMsec(40.0) + 1.0);
    EXPECT_TRUE(SpinUntil([&] { return std::abs(PlayerSeek() - Ruler()->msecFromPos(Ruler()->markerLocation())) <= 40.0; },
                          10000))
        << "seek " << PlayerSeek();

    // Selecting the overlay row, then the main row, shows each header and row in the highlighted
    // greys: their runs down the window are the rows' heights.
    const auto measure = [&](int selectedRow, bool edgeLines) {
        ClickHeader(selectedRow);
        VEHeaderItemBaseViewController* header = HeaderAt(selectedRow);
        EXPECT_TRUE(header->isHighlighted());
        const QPoint inHeader = header->view()->mapTo(window.get(), QPoint(1, header->view()->height() / 2));
        // A blank of the row well right of the clip.
        const QPoint inRow = WindowPoint(InRow(selectedRow, Ruler()->posFromMsec(3600.0)));
        std::pair<int, int> runs;
        SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                runs.first = RunThrough(*pixels, inHeader.x(), inHeader.y(), [](const auto& c) { return Grey(c, 0x21); });
                // The selected row's grey with its 0x33 edge lines on the main track.
                runs.second = RunThrough(*pixels, inRow.x(), inRow.y(),
                                         [edgeLines](const auto& c) { return Grey(c, 0x21) || (edgeLines && Grey(c, 0x33)); });
                return runs.first > 0 && runs.second > 0;
            },
            5000);
        return runs;
    };
    const std::pair<int, int> overlayRuns = measure(overlay, false);
    EXPECT_EQ(overlayRuns.first, 79) << "the overlay header";
    EXPECT_EQ(overlayRuns.second, 79) << "the overlay row";
    const std::pair<int, int> mainRuns = measure(row, true);
    EXPECT_EQ(mainRuns.first, 118) << "the main track's header";
    EXPECT_EQ(mainRuns.second, 118) << "the main row";

    // In one grab: the red thumbnails from the ruler's x of 0 to the trimmed end, the body's end
    // there, the red play-head line over the overlay row at the marker, the unselected header grey.
    std::unique_ptr<WindowPixels> pixels = Grab();
    const int x0 = WindowPoint(InRow(row, Ruler()->posFromMsec(0.0))).x();
    const int x1 = WindowPoint(InRow(row, Ruler()->posFromMsec(end))).x();
    const int stripY = WindowPoint(table->viewportPointFromTable(QPointF(0, table->rectOfRow(row).y() + 50)).toPoint()).y();
    EXPECT_GT(Share(*pixels, stripY, x0 + 4, x1 - 4, Reddish), 0.8) << "thumbnails " << x0 << ".." << x1;
    EXPECT_EQ(Share(*pixels, stripY, x1 + 3, x1 + 30, Reddish), 0.0) << "nothing red past the trimmed end";
    const int lineX = WindowPoint(InRow(overlay, Ruler()->markerLocation())).x();
    const int lineY = WindowPoint(InRow(overlay, 0)).y();
    EXPECT_GT(Share(*pixels, lineY, lineX - 2, lineX + 2, [](const auto& c) { return c[0] > 180 && c[1] < 90 && c[2] < 90; }), 0.0)
        << "the play-head line at " << lineX;
    VEHeaderItemBaseViewController* overlayHeader = HeaderAt(overlay);
    const QPoint unselected = overlayHeader->view()->mapTo(window.get(), QPoint(1, overlayHeader->view()->height() / 2));
    EXPECT_TRUE(Grey(pixels->rgb(unselected.x(), unselected.y()), 0x1a)) << "an unselected header's icon column";
}

TEST_F(TimelineWindowTest, TimelineMouseEdits) {
    ASSERT_TRUE(OpenWithDemo());
    const int first = RowOfType(TRACK_KIND_OVERLAY);
    ASSERT_GE(first, 0);
    // A second overlay track from the overlay header's insert button.
    ClickHeader(first);
    ASSERT_TRUE(HeaderAt(first)->trackInsertButton()->isVisible());
    QTest::mouseClick(HeaderAt(first)->trackInsertButton(), Qt::LeftButton);
    Idle();
    ASSERT_TRUE(SpinUntil(
        [&] {
            return RowsOfType(TRACK_KIND_OVERLAY).size() == 2 && table->numberOfRows() == static_cast<int>(Timeline()->tracks().size()) &&
                   widgets->headerColumn()->count() == table->numberOfRows();
        },
        5000));
    const int a = RowsOfType(TRACK_KIND_OVERLAY)[0];
    const int b = RowsOfType(TRACK_KIND_OVERLAY)[1];
    ASSERT_TRUE(ImportThroughTheLibrary(scratch / "over.mp4"));
    ASSERT_TRUE(DropTileOn(a, 1000.0, 1));
    // Zoomed once the timeline has a length: 8 s fill the visible width.
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(300);
    const double startBefore = CellAt(a)->clipCells().front()->startTime();

    // The clip dragged by its middle onto the other overlay row and 80 px later.
    {
        LTimelineTableCellView* cell = CellAt(a);
        const QPoint from = cell->clipCells().front()->geometry().center();
        const int dy = InRow(b, 0).y() - InRow(a, 0).y();
        QTest::mouseClick(cell, Qt::LeftButton, {}, from);
        Idle();
        const std::string before = ProjectJson();
        DragInCell(cell, from, from + QPoint(80, dy), 20);
        ASSERT_EQ(ModelClips(a), 0) << "moved off its track; rows a " << a << " b " << b << " dy " << dy << " start now "
                                    << CellAt(a)->clipCells().front()->startTime() << " was " << startBefore
                                    << " from " << from.x() << "," << from.y() << " cell h " << cell->height();
        ASSERT_EQ(ModelClips(b), 1) << "onto the other overlay track";
        ASSERT_TRUE(SpinUntil([&] { return CellAt(b)->clipCells().size() == 1; }, 5000));
        const double moved = CellAt(b)->clipCells().front()->startTime() - startBefore;
        EXPECT_NEAR(moved, Ruler()->msecFromPixels(80.0), Ruler()->msecFromPixels(12.0)) << "and in time";
        ExpectOneCommand(before, ProjectJson(), "move");
        ASSERT_EQ(ModelClips(b), 1);
    }

    // The play-head put inside the clip by a click in the ruler's scale band; "Split" from the
    // clip's menu cuts it there.
    {
        ASSERT_TRUE(SpinUntil([&] { return CellAt(b)->clipCells().size() == 1; }, 5000));
        LTimelineClipView* clip = CellAt(b)->clipCells().front();
        const double middle = (clip->startTime() + clip->endTime()) / 2.0;
        ClickScaleBand(Ruler()->posFromMsec(middle));
        ASSERT_NEAR(Ruler()->msecFromPos(Ruler()->markerLocation()), middle, 80.0);
        const std::string before = ProjectJson();
        bool offered = false;
        menus.answer = [&offered](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->data().toInt() == 1007) {
                    offered = action->isEnabled();
                }
            }
            ScriptedMenus::Choose(menu, 1007);
        };
        QTest::mouseClick(clip, Qt::RightButton, {}, clip->rect().center());
        Idle();
        menus.answer = nullptr;
        EXPECT_TRUE(offered) << "Split is enabled at the play-head";
        ASSERT_EQ(ModelClips(b), 2) << "split in two";
        ASSERT_TRUE(SpinUntil([&] { return CellAt(b)->clipCells().size() == 2; }, 5000));
        ExpectOneCommand(before, ProjectJson(), "split");
        ASSERT_EQ(ModelClips(b), 2);
    }

    // The selected overlay header dragged by its handle onto the other overlay row: the tracks
    // change places.
    {
        TimelineTrackWrapper* moving = Track(b);
        ClickHeader(b);
        ASSERT_TRUE(HeaderAt(b)->isHighlighted());
        ASSERT_TRUE(HeaderAt(b)->dragEnabled()) << "two overlay tracks";
        HeaderColumnView* column = widgets->headerColumn();
        const QPoint from = HandleInColumn(b);
        const QPoint to = HeaderAt(a)->view()->mapTo(column, HeaderAt(a)->view()->rect().center());
        const std::string before = ProjectJson();
        QTest::mousePress(column, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at(from.x(), from.y() + (to.y() - from.y()) * i / 6);
            QMouseEvent move(QEvent::MouseMove, at, column->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(column, &move);
        }
        QTest::mouseRelease(column, Qt::LeftButton, {}, to);
        Idle();
        ASSERT_TRUE(SpinUntil([&] { return Track(a) == moving; }, 5000)) << "the dragged track is now row " << a;
        EXPECT_EQ(ModelClips(a), 2);
        EXPECT_EQ(ModelClips(b), 0);
        // The header column and the rows follow.
        EXPECT_TRUE(SpinUntil([&] { return CellAt(a) != nullptr && CellAt(a)->clipCells().size() == 2; }, 5000));
        // The header drag selects the dragged track; an undo leaves the selection as it is.
        ExpectOneCommand(before, ProjectJson(), "reorder", true);
        EXPECT_EQ(ModelClips(a), 2);
    }
}

TEST_F(TimelineWindowTest, LockHideAndMuteFromTheHeaders) {
    ASSERT_TRUE(OpenWithDemo());
    const int main = MainRow();
    const int overlay = RowOfType(TRACK_KIND_OVERLAY);
    const int audio = RowOfType(TRACK_KIND_AUDIO);
    ASSERT_TRUE(ImportThroughTheLibrary(scratch / "parts.mp4"));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);
    ASSERT_TRUE(DropTileOn(main, 0.0, 1));
    ASSERT_TRUE(DropTileOn(overlay, 500.0, 1));
    LTimelineClipView* overlayClip = CellAt(overlay)->clipCells().front();
    LTimelineClipView* mainClip = CellAt(main)->clipCells().front();

    // Lock: the model's track locks, the header offers no delete, a click no longer selects the
    // row's clip; a second click undoes both.
    VEHeaderItemBaseViewController* header = HeaderAt(overlay);
    ClickHeader(main);
    QTest::mouseClick(header->trackLockButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(Track(overlay)->locked());
    EXPECT_FALSE(header->trackDeleteButton()->isEnabled());
    QTest::mouseClick(CellAt(overlay), Qt::LeftButton, {}, overlayClip->geometry().center());
    Idle();
    EXPECT_FALSE(overlayClip->selected()) << "a locked row's clip is not selected";
    QTest::mouseClick(header->trackLockButton(), Qt::LeftButton);
    Idle();
    EXPECT_FALSE(Track(overlay)->locked());
    EXPECT_TRUE(header->trackDeleteButton()->isEnabled());
    QTest::mouseClick(CellAt(overlay), Qt::LeftButton, {}, overlayClip->geometry().center());
    Idle();
    EXPECT_TRUE(overlayClip->selected());

    // Hide: the row's clip fades to almost the table's grey; showing it again brings it back.
    const int bodyY = WindowPoint(InRow(overlay, 0)).y() + 10;
    const int bodyX0 = WindowPoint(InRow(overlay, overlayClip->frame().x())).x() + 6;
    const int bodyX1 = WindowPoint(InRow(overlay, overlayClip->frame().right())).x() - 6;
    // Drawn at a tenth over the table's 0x1a grey: no channel above 0x38.
    const auto faded = [](const std::array<int, 3>& c) { return std::max({c[0], c[1], c[2]}) <= 0x38; };
    ASSERT_TRUE(SpinUntil([&] { return Share(*Grab(), bodyY, bodyX0, bodyX1, faded) < 0.5; }, 10000)) << "a drawn clip";
    QTest::mouseClick(header->trackVisibleButton(), Qt::LeftButton);
    Idle();
    EXPECT_FALSE(Track(overlay)->visibled());
    EXPECT_TRUE(SpinUntil([&] { return Share(*Grab(), bodyY, bodyX0, bodyX1, faded) > 0.95; }, 5000))
        << "faded " << Share(*Grab(), bodyY, bodyX0, bodyX1, faded);
    QTest::mouseClick(header->trackVisibleButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(Track(overlay)->visibled());
    EXPECT_TRUE(SpinUntil([&] { return Share(*Grab(), bodyY, bodyX0, bodyX1, faded) < 0.5; }, 5000)) << "shown again";

    // Mute of the main track: its clip's waveform turns from blue to the muted grey.
    const QRect clipRect(WindowPoint(InRow(main, mainClip->frame().x())), QSize(static_cast<int>(mainClip->frame().width()), 1));
    const int bandTop = WindowPoint(table->viewportPointFromTable(QPointF(0, table->rectOfRow(main).bottom() - 33)).toPoint()).y();
    // The band's pixels of the wave's blue, and of a mid grey (the muted wave over the muted band).
    const auto strokes = [&](bool blue) {
        std::unique_ptr<WindowPixels> pixels = Grab();
        int n = 0;
        for (int y = bandTop; y < bandTop + 32; ++y) {
            for (int x = clipRect.left() + 2; x < clipRect.left() + clipRect.width() - 2; ++x) {
                const auto c = pixels->rgb(x, y);
                const bool grey = std::abs(c[0] - c[1]) <= 4 && std::abs(c[1] - c[2]) <= 4 && c[0] >= 0x40 && c[0] <= 0x70;
                n += blue ? (c[2] > 0xa0 && c[2] - c[0] > 0x50 ? 1 : 0) : (grey ? 1 : 0);
            }
        }
        return n;
    };
    ASSERT_TRUE(SpinUntil([&] { return strokes(true) > 40; }, 20000)) << "the clip's waveform";
    VEHeaderItemBaseViewController* mainHeader = HeaderAt(main);
    ASSERT_TRUE(mainHeader->trackMuteOrLinkButton()->isVisible());
    QTest::mouseClick(mainHeader->trackMuteOrLinkButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(Track(main)->mute());
    EXPECT_TRUE(SpinUntil([&] { return strokes(true) == 0 && strokes(false) > 40; }, 5000)) << "grey when muted";
    QTest::mouseClick(HeaderAt(main)->trackMuteOrLinkButton(), Qt::LeftButton);
    Idle();
    EXPECT_FALSE(Track(main)->mute());
    EXPECT_TRUE(SpinUntil([&] { return strokes(true) > 40; }, 5000));

    // The audio header's speaker button mutes its track.
    ASSERT_GE(audio, 0);
    QTest::mouseClick(HeaderAt(audio)->trackVisibleButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(Track(audio)->mute());
    EXPECT_TRUE(Track(audio)->visibled());
}

// The toolbar's Crop on the selected clip of the main track opens the crop editor in its modal
// window while the main preview has shown the clip: the crop player's source and result views show
// the clip's red and green halves in their rectangles on the screen, and closing leaves the
// timeline as it was.
TEST_F(TimelineWindowTest, CropButtonOnTheSelectedClipShowsItInTheCropEditorsViews) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = MainRow();
    ASSERT_GE(row, 0);
    const std::string clip = scratch / "halves.mp4";
    // Red on the left half, lime on the right.
    ASSERT_TRUE(ImportThroughTheLibrary(
        clip, 1, "color=c=red:size=160x180:rate=25:duration=2[l];color=c=lime:size=160x180:rate=25:duration=2[r];"
                 "[l][r]hstack[out0]"));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil(
        [&] {
            data = FirstTileDragData();
            return data != nullptr;
        },
        10000));
    ASSERT_TRUE(DropOnTable(*data, InRow(row, Ruler()->posFromMsec(0.0) + 1.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    LTimelineTableCellView* cell = CellAt(row);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);
    // The main preview plays a little, so that its own view and thread are at work.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([&] { return view->lastReportedTime() >= 300.0; }, 20000));
    QTest::keyClick(table, Qt::Key_Space);
    // A click selects the clip; the toolbar's Crop then opens the crop editor on it.
    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    ASSERT_NE(view->userSelectedMedia(), nullptr);
    auto* crop = view->findChild<QAbstractButton*>(QStringLiteral("opCropVideoButton"));
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return crop->isEnabled(); }, 5000)) << "Crop is offered for the selected clip";
    const std::string before = wrapper->c_app()->GetProjectJson();

    SubEditorWindows subEditors;
    view->launchers()->setWindows(&subEditors);
    bool opened = false;
    double leftRed = 0.0, rightLime = 0.0, resultRed = 0.0, resultLime = 0.0;
    modals.answer = [&](QDialog& dialog) {
        auto* window = qobject_cast<VESubWindowController*>(&dialog);
        if (window == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        opened = true;
        // The modal window as the runner shows it.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            ADD_FAILURE() << "the crop editor's window was not exposed";
            return static_cast<int>(QDialog::Rejected);
        }
        auto* editor = static_cast<VCropViewController*>(window->getViewController());
        if (!SpinUntil([&] { return editor->cropPlayer() != nullptr && editor->isPlaying(); }, 10000)) {
            ADD_FAILURE() << "the crop player did not start";
        } else {
            editor->playbackButton()->click();  // paused on a frame
            MediaPlayerSplitViewContianer* views = editor->playerGLViews();
            const auto inWindow = [&](QWidget* w) {
                return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            };
            const auto share = [](const WindowPixels& pixels, const QRect& area, int r, int g, int b) {
                int hits = 0, all = 0;
                const QRect inner = area.adjusted(4, 4, -4, -4);
                for (int y = inner.top(); y <= inner.bottom(); y += 3) {
                    for (int x = inner.left(); x <= inner.right(); x += 3) {
                        const std::array<int, 3> rgb = pixels.rgb(x, y);
                        ++all;
                        hits += std::abs(rgb[0] - r) <= 40 && std::abs(rgb[1] - g) <= 40 && std::abs(rgb[2] - b) <= 40;
                    }
                }
                return all > 0 ? static_cast<double>(hits) / all : 0.0;
            };
            const QRect source = inWindow(views->holdView());
            const QRect result = inWindow(views->secondHoldView());
            const auto halves = [](const QRect& r) {
                return std::pair{QRect(r.left(), r.top(), r.width() / 2, r.height()),
                                 QRect(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height())};
            };
            SpinUntil(
                [&] {
                    QCoreApplication::processEvents();
                    XSync(display(), kXlibFalse);
                    WindowPixels pixels(display(), static_cast<Window>(dialog.winId()), dialog.width(),
                                        dialog.height());
                    if (!pixels.valid()) {
                        return false;
                    }
                    leftRed = share(pixels, halves(source).first, 255, 0, 0);
                    rightLime = share(pixels, halves(source).second, 0, 255, 0);
                    resultRed = share(pixels, halves(result).first, 255, 0, 0);
                    resultLime = share(pixels, halves(result).second, 0, 255, 0);
                    return leftRed > 0.8 && rightLime > 0.8 && resultRed > 0.8 && resultLime > 0.8;
                },
                15000);
        }
        window->setQuitType(1);
        dialog.close();
        SpinUntil([&] { return !dialog.isVisible(); }, 5000);
        return static_cast<int>(QDialog::Rejected);
    };
    QTest::mouseClick(crop, Qt::LeftButton);
    modals.answer = nullptr;
    EXPECT_TRUE(opened) << "the crop editor's window came up";
    EXPECT_GT(leftRed, 0.8) << "the source view's left half is the clip's red";
    EXPECT_GT(rightLime, 0.8) << "the source view's right half is the clip's lime";
    EXPECT_GT(resultRed, 0.8) << "the uncropped result's left half is red";
    EXPECT_GT(resultLime, 0.8) << "the uncropped result's right half is lime";
    Idle();
    EXPECT_EQ(wrapper->c_app()->GetProjectJson(), before) << "closing without changes left the project";
    view->launchers()->setWindows(nullptr);
}

// A clip view made again by an edit or its undo draws its clip's pictures, not a black strip: red
// clips on the main, overlay and audio rows, and after each edit every view of the row it touched
// shows red along its strip and right from its left edge within a few seconds (the second overlay
// clip is the one a ripple delete and its undo move back and forth).
TEST_F(TimelineWindowTest, AClipBroughtBackByAnEditShowsItsThumbnailsAgain) {
    ASSERT_TRUE(OpenWithDemo());
    const int main = MainRow();
    const int overlay = RowOfType(TRACK_KIND_OVERLAY);
    const int audio = RowOfType(TRACK_KIND_AUDIO);
    ASSERT_GE(overlay, 0);
    ASSERT_GE(audio, 0);
    ASSERT_TRUE(ImportRedClipShowingSixSeconds());
    // Two clips on the main row, so that the overlay clip ends inside the project: bringing it
    // back changes no length (a new length lays every row out again and hid the fault).
    ASSERT_TRUE(DropTileOn(main, 0.0, 1));
    ASSERT_TRUE(DropTileOn(main, 2000.0, 2));
    ASSERT_TRUE(DropTileOn(overlay, 500.0, 1));
    ASSERT_TRUE(DropTileOn(audio, 3000.0, 1));
    ASSERT_TRUE(DropTileOn(overlay, 2600.0, 2));

    // The share of red along the strip of the row's least red clip view (0 without a view).
    const auto leastRed = [&](int row) {
        LTimelineTableCellView* cell = CellAt(row);
        if (cell == nullptr || cell->clipCells().empty()) {
            return 0.0;
        }
        const QRectF r = table->rectOfRow(row);
        const int y = WindowPoint(table->viewportPointFromTable(QPointF(0, r.y() + r.height() * 0.5)).toPoint()).y();
        std::unique_ptr<WindowPixels> pixels = Grab();
        double least = 1.0;
        for (LTimelineClipView* clip : cell->clipCells()) {
            const int x0 = WindowPoint(InRow(row, clip->frame().x())).x();
            const int x1 = WindowPoint(InRow(row, clip->frame().right())).x();
            least = std::min(least, Share(*pixels, y, x0 + 6, x1 - 6, Reddish));
            // The first picture: a strip laid out for the clip's old place leaves its head black.
            least = std::min(least, Share(*pixels, y, x0 + 6, std::min(x0 + 30, x1 - 6), Reddish));
        }
        return least;
    };
    const auto stripsRed = [&](int row) { return SpinUntil([&] { return leastRed(row) > 0.8; }, 5000); };
    ASSERT_TRUE(stripsRed(main)) << "the main clip's thumbnails";
    ASSERT_TRUE(stripsRed(overlay)) << "the overlay clip's thumbnails";

    const auto select = [&](int row) {
        ClickHeader(row);
        LTimelineTableCellView* cell = CellAt(row);
        const auto& clips = cell->clipCells();
        const auto leftOf = [](const auto* a, const auto* b) { return a->frame().x() < b->frame().x(); };
        LTimelineClipView* first = *std::min_element(clips.begin(), clips.end(), leftOf);
        QTest::mouseClick(cell, Qt::LeftButton, {}, first->geometry().center());
        Idle();
        return first->selected();
    };
    struct Case {
        const char* name;
        int row;
        std::function<void()> edit;
        bool redo;
    };
    // The first overlay clip selected and taken away by `edit`.
    const auto takeOverlayAway = [&](const std::function<void()>& edit) {
        ASSERT_TRUE(select(overlay));
        edit();
        Idle();
        ASSERT_EQ(ModelClips(overlay), 1);
    };
    const std::vector<Case> cases = {
        {"ripple delete of the overlay clip, undone", overlay,
         [&] {
             const auto secondStart = [&] {
                 const TrackBase* track = Track(overlay)->c_track();
                 double latest = 0.0;
                 for (int i = 0; i < track->GetChildCount(); ++i) {
                     latest = std::max(latest, static_cast<const BlockBase*>(track->GetChild(i))->GetStart());
                 }
                 return latest;
             };
             const double before = secondStart();
             takeOverlayAway([&] { Timeline()->rippleDeleteClips(); });
             ASSERT_LT(secondStart(), before - 1000.0) << "the ripple moves the second clip up";
             UndoByKey();
             ASSERT_DOUBLE_EQ(secondStart(), before);
         },
         false},
        {"delete of the overlay clip, undone", overlay,
         [&] {
             takeOverlayAway([&] { Timeline()->deleteClips(); });
             UndoByKey();
         },
         false},
        {"cut of the overlay clip, pasted back", overlay,
         [&] {
             takeOverlayAway([&] { Timeline()->doCut(); });
             Timeline()->doPaste(Track(overlay), 500.0);
             Idle();
         },
         false},
        {"move on the main row, undone", main,
         [&] {
             ASSERT_TRUE(select(main));
             LTimelineTableCellView* cell = CellAt(main);
             const QPoint from = cell->clipCells().front()->geometry().center();
             DragInCell(cell, from, from + QPoint(80, 0), 12);
             UndoByKey();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        if (HasFatalFailure()) {
            return;
        }
        const int clips = 2;
        ASSERT_EQ(ModelClips(c.row), clips);
        ASSERT_TRUE(SpinUntil([&] { return static_cast<int>(CellAt(c.row)->clipCells().size()) == clips; }, 5000));
        EXPECT_TRUE(stripsRed(c.row)) << "the restored clip's strip is " << leastRed(c.row) << " red";
        if (c.redo) {
            RedoByKey();
            EXPECT_TRUE(stripsRed(c.row)) << "after the redo, " << leastRed(c.row) << " red";
        }
        EXPECT_TRUE(stripsRed(main)) << "the main clip after it";
    }
}

// Cut and Paste by their keys on the main window: the cut overlay clip goes back on its own row at
// the play-head (where the click that selected it put it), in view, and Undo takes it away again.
// Delete and Space typed together, both waiting for the window: the play starts on the
// edited timeline and goes on to its end (the edit's hand-over to the player, coming after the play
// began, paused it).
TEST_F(TimelineWindowTest, SpaceStraightAfterDeletePlaysTheEditedTimelineToItsEnd) {
    ASSERT_TRUE(OpenWithDemo());
    ASSERT_NE(RedClipWithTheKeys(), nullptr);
    const int main = MainRow();
    ASSERT_TRUE(DropTileOn(main, 2000.0, 2));
    Idle();
    ASSERT_NEAR(Timeline()->duration(), 4000.0, 50.0);
    // The first clip clicked in its middle: it is selected and the play-head is about 1 s in.
    ASSERT_TRUE(fwtest::ClickThroughWindow(CellAt(main)->clipCells().front()));
    Idle();
    ASSERT_EQ(wrapper->c_app()->GetMainTimeline()->GetSelectedBlocks().size(), 1u);
    const double from = Timeline()->pointerCurrentTime();
    ASSERT_GT(from, 500.0);
    ASSERT_LT(from, 1500.0);
    ASSERT_NE(view->macState(), 1);

    QPoint at;
    QWindow* top = fwtest::TopWindowOf(table, at, table->rect().center());
    ASSERT_TRUE(top != nullptr && top->isExposed());
    // Both keys wait in the window's queue together, as keys typed while the window is busy do.
    for (const auto& [key, text] : {std::pair{Qt::Key_Delete, QString()}, std::pair{Qt::Key_Space, QStringLiteral(" ")}}) {
        QCoreApplication::postEvent(top, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(top, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ModelClips(main), 1) << "Delete took the clip";
    ASSERT_NEAR(Timeline()->duration(), 2000.0, 50.0);
    // The player's time reports go on to the edited end (a paused play stays where it began).
    SpinUntil([&] { return view->lastReportedTime() >= 1900.0; }, 20000);
    EXPECT_GE(view->lastReportedTime(), 1900.0) << "the play stopped at " << view->lastReportedTime();
    ASSERT_TRUE(SpinUntil([&] { return view->macState() == 3; }, 20000)) << "it ended at the edited end";
    EXPECT_NEAR(Timeline()->pointerCurrentTime(), 2000.0, 50.0);
    EXPECT_EQ(view->playerTimeLabel()->text().toStdString(), "00:00:02.00");
}

TEST_F(TimelineWindowTest, CutAndPasteByKeysPutTheOverlayClipBackAtThePlayHead) {
    ASSERT_TRUE(OpenWithDemo());
    const int main = MainRow();
    const int overlay = RowOfType(TRACK_KIND_OVERLAY);
    ASSERT_GE(overlay, 0);
    ASSERT_TRUE(ImportRedClipShowingSixSeconds());
    ASSERT_TRUE(DropTileOn(main, 0.0, 1));
    ASSERT_TRUE(DropTileOn(overlay, 500.0, 1));

    LTimelineTableCellView* cell = CellAt(overlay);
    ASSERT_TRUE(fwtest::ClickThroughWindow(cell->clipCells().front()));
    Idle();
    ASSERT_EQ(wrapper->c_app()->GetMainTimeline()->GetSelectedBlocks().size(), 1u);
    const double playHead = Timeline()->pointerCurrentTime();
    ASSERT_GT(playHead, 500.0);

    QPoint at;
    QWindow* top = fwtest::TopWindowOf(table, at, table->rect().center());
    ASSERT_TRUE(top != nullptr && top->isExposed());
    QTest::keyClick(top, Qt::Key_X, Qt::ControlModifier);
    Idle();
    ASSERT_EQ(ModelClips(overlay), 0);
    EXPECT_TRUE(Timeline()->canPaste()) << "Paste is offered after a cut";
    QTest::keyClick(top, Qt::Key_V, Qt::ControlModifier);
    Idle();
    ASSERT_EQ(ModelClips(overlay), 1) << "the cut clip is pasted on its own row";
    const auto* pasted = static_cast<const BlockBase*>(Track(overlay)->c_track()->GetChild(0));
    EXPECT_NEAR(pasted->GetStart(), playHead, 1.0);
    EXPECT_EQ(ModelClips(main), 1) << "the main row is left alone";
    ASSERT_TRUE(SpinUntil([&] { return CellAt(overlay)->clipCells().size() == 1; }, 5000));
    const QRect shown = table->viewport()->rect();
    const int x = InRow(overlay, CellAt(overlay)->clipCells().front()->frame().x()).x();
    EXPECT_TRUE(x >= shown.left() && x < shown.right()) << "the pasted clip is in view, at x " << x;

    QTest::keyClick(top, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(ModelClips(overlay), 0);
}

// On a timeline at the media limit, Ctrl+V with the clips to paste would bring it over: nothing is
// pasted and the window says why; the pastes that keep it under say nothing. Keys go to the
// top-level window as a person's.
TEST_F(TimelineWindowTest, APasteOverTheMediaLimitByKeysSaysWhyAndMakesNothing) {
    ASSERT_TRUE(OpenWithDemo());
    QWindow* top = RedClipWithTheKeys();
    ASSERT_NE(top, nullptr);
    MainTimeline* model = wrapper->c_app()->GetMainTimeline();
    const auto doubleByKeys = [&] { DoubleByKeys(top); };
    while (model->GetMediaFileCount() * 2 <= MainTimeline::kMaxMediaFileBlocks) {
        const uint64_t before = model->GetMediaFileCount();
        doubleByKeys();
        ASSERT_EQ(model->GetMediaFileCount(), 2 * before) << "Ctrl+A, Ctrl+C, Ctrl+V pasted every clip";
    }
    EXPECT_EQ(modals.names, std::vector<std::string>{"LibraryOpenPanel"}) << "a paste under the limit says nothing";
    const uint64_t full = model->GetMediaFileCount();
    doubleByKeys();
    EXPECT_EQ(model->GetMediaFileCount(), full) << "nothing was pasted";
    ASSERT_EQ(modals.names, (std::vector<std::string>{"LibraryOpenPanel", "EditorAlert"}));
    EXPECT_EQ(modals.messages.back(), "Nothing was pasted: a project holds at most 400 media clips.");
    QTest::keyClick(top, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(model->GetMediaFileCount(), full / 2) << "Ctrl+Z takes back the last paste that was made";
}

// Zoomed out over a row of 256 clips every clip shows its picture; zoomed in again, the clips out
// of view give their strips and waveforms back (after the wait, or at once past the bound by
// memory, the ones last in view longest ago first) while the clips in view keep theirs; clips too
// narrow to draw their body hold and decode nothing; a clip scrolled back into view shows its
// pictures again at once, taken from the thumbnail cache.
TEST_F(TimelineWindowTest, StripsOutOfViewAreGivenBackAndComeBackFromTheCache) {
    ASSERT_TRUE(OpenWithDemo());
    const int main = MainRow();
    ASSERT_NE(RedClipsWithTheKeys(256), nullptr) << "256 red clips on the main row";

    struct Held {
        int clips = 0;           // clips holding pictures or a waveform
        int inView = 0;          // of those, clips whose block is in view
        std::size_t bytes = 0;   // their pictures and waveforms
    };
    const auto held = [&] {
        Held h;
        for (const auto& clip : Track(main)->resClips()) {
            auto* media = dynamic_cast<TimelineAVClip*>(clip.get());
            const std::size_t bytes = media != nullptr ? ClipStripKeeper::BytesHeld(*media) : 0;
            if (bytes == 0) {
                continue;
            }
            ++h.clips;
            h.inView += ClipStripKeeper::InView(*media) ? 1 : 0;
            h.bytes += bytes;
        }
        return h;
    };
    // The fewest pictures held by a clip of the first 3 s (the first two clips).
    const auto picturesAtStart = [&] {
        std::size_t fewest = SIZE_MAX;
        for (const auto& clip : Track(main)->resClips()) {
            auto* video = dynamic_cast<TimelineVideoClip*>(clip.get());
            if (video != nullptr && clip->start() < 3000.0) {
                fewest = std::min(fewest, video->screenshots().size());
            }
        }
        return fewest;
    };
    const auto leastRedInView = [&] { return LeastRedInView(main); };
    auto* ruler = view->timelineArea()->ruler();
    const StripLimits defaults = ClipStripKeeper::shared().limits();
    QScrollBar* scroll = table->horizontalScrollBar();

    // Zoomed fully out and in again: only the clips in view keep anything once the wait is over.
    ClipStripKeeper::shared().setLimits({300, std::size_t{1} << 30});
    ruler->fitSizeToTimeRange(0, Timeline()->duration());
    ASSERT_TRUE(SpinUntil([&] { return held().inView == 256; }, 30000))
        << "zoomed out, every clip holds its picture (" << held().inView << ")";
    ruler->fitSizeToTimeRange(0, 6000);
    Idle();
    EXPECT_TRUE(SpinUntil([&] { return held().clips == held().inView; }, 5000))
        << held().clips << " clips hold strips, " << held().inView << " in view";
    EXPECT_GE(held().inView, 3) << "the clips in view keep theirs";
    EXPECT_LE(held().inView, 5);
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 5000)) << leastRedInView() << " red";

    // Zoomed out until every clip is a narrow mark (under 2 points): no clip holds or decodes a
    // picture it would not draw; zoomed in again, the clips in view show theirs.
    CDecTaskManager* tasks = TimelineScreenShot::existing(Timeline())->taskManager();
    ASSERT_TRUE(SpinUntil([&] { return tasks->LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }, 10000));
    const std::size_t decodedBefore = tasks->VideoTasksStarted();
    ruler->fitSizeToTimeRange(0, 4.0 * Timeline()->duration());
    Idle();
    ASSERT_LT(Ruler()->pixelsFromMsec(2000.0), 2.0) << "every clip narrow";
    EXPECT_TRUE(SpinUntil([&] { return held().clips == 0; }, 5000)) << held().clips << " narrow clips hold strips";
    EXPECT_EQ(tasks->VideoTasksStarted(), decodedBefore) << "nothing decoded for the narrow clips";
    ruler->fitSizeToTimeRange(0, 6000);
    Idle();
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 5000)) << leastRedInView() << " red";

    // Scrolled along a screen at a time over 120 clips with a long wait: what all the clips hold
    // stays within the bound, the ones passed longest ago released first.
    const std::size_t bound = std::size_t{1} << 20;
    ClipStripKeeper::shared().setLimits({3600 * 1000, bound});
    const int page = table->viewport()->width();
    for (int x = 0; x <= static_cast<int>(Ruler()->posFromMsec(240000.0)); x += page) {
        scroll->setValue(x);
        Idle();
        ASSERT_TRUE(SpinUntil([&] { return held().inView >= 3; }, 10000)) << "the strips in view at " << x;
    }
    EXPECT_LE(held().bytes, bound) << held().clips << " clips hold strips";
    EXPECT_GT(held().clips, held().inView + 2) << "the bound releases no more than it must";
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 5000)) << leastRedInView() << " red";

    // Scrolled away and back: the clips at the start were released, and come back red from the cache.
    ClipStripKeeper::shared().setLimits({300, std::size_t{1} << 30});
    scroll->setValue(static_cast<int>(Ruler()->posFromMsec(100000.0)));
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return picturesAtStart() == 0; }, 5000)) << "released";
    ASSERT_TRUE(SpinUntil([&] { return tasks->LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }, 10000));
    const std::size_t decodes = tasks->VideoTasksStarted();
    scroll->setValue(0);
    Idle();
    EXPECT_GT(picturesAtStart(), 0u) << "the first clips' pictures at once";
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 5000)) << leastRedInView() << " red";
    EXPECT_EQ(tasks->VideoTasksStarted(), decodes) << "nothing the cache held was decoded again";
    ClipStripKeeper::shared().setLimits(defaults);
}

// The scroll bar's handle pressed and dragged along a row of 32 red clips, still held: the clips
// that came into view show their pictures before it is let go (they stayed black until the
// release); a key straight after the release still reaches the table.
TEST_F(TimelineWindowTest, ClipsDraggedIntoViewByTheScrollBarsHandleShowTheirPicturesWhileItIsHeld) {
    ASSERT_TRUE(OpenWithDemo());
    const int main = MainRow();
    QWindow* top = RedClipsWithTheKeys(32);
    ASSERT_NE(top, nullptr) << "32 red clips on the main row";
    MainTimeline* model = wrapper->c_app()->GetMainTimeline();
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
    Idle();
    const auto leastRedInView = [&] { return LeastRedInView(main); };
    ASSERT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 10000)) << "the first clips show red";

    // The handle's middle, as the scroll bar's style places it.
    QScrollBar* scroll = table->horizontalScrollBar();
    ASSERT_EQ(scroll->value(), 0);
    QStyleOptionSlider option;
    option.initFrom(scroll);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Horizontal;
    option.minimum = scroll->minimum();
    option.maximum = scroll->maximum();
    option.sliderPosition = scroll->sliderPosition();
    option.sliderValue = scroll->value();
    option.singleStep = scroll->singleStep();
    option.pageStep = scroll->pageStep();
    const QRect handle = scroll->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, scroll);
    ASSERT_TRUE(handle.isValid());
    QPoint at;
    ASSERT_EQ(fwtest::TopWindowOf(scroll, at, handle.center()), top);
    // Pressed and dragged to about the middle of the project, in steps, and held there.
    const int track = scroll->width() - handle.width();
    ASSERT_GT(track, 40);
    QTest::mousePress(top, Qt::LeftButton, {}, at);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(top, at + QPoint(track / 2 * i / steps, 0));
        QTest::qWait(30);
    }
    ASSERT_TRUE(scroll->isSliderDown()) << "the handle is held";
    ASSERT_GT(Ruler()->msecFromPixels(scroll->value()), 20000.0) << "the view moved into the project";
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 10000))
        << leastRedInView() << " red while the handle is held";
    EXPECT_TRUE(scroll->isSliderDown());
    QTest::mouseRelease(top, Qt::LeftButton, {}, at + QPoint(track / 2, 0));
    QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(model->GetSelectedBlocks().size(), 32u) << "Ctrl+A straight after the release";
    EXPECT_TRUE(SpinUntil([&] { return leastRedInView() > 0.8; }, 10000)) << leastRedInView() << " red after it";
}

}  // namespace
