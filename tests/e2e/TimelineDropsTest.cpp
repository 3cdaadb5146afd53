// Drops from the library onto the timeline as a person makes them in the program: the tile pressed
// and dragged by the pointer (every press, move and release sent to the main window, so that Qt picks
// the receiving widget), over the main row and onto the overlay row, undo and redo pressed straight
// after the release. A title dropped over a video clip of the overlay row: a click takes the clip it
// is seen on, and each of the two stays reachable by a click on what shows of it. A tile dragged
// across the main row, whose clips make way for it while it passes: the main row's transitions are
// drawn where they are once it has gone. Every title dropped on every kind of row lands where
// titles are shown, is selected by a click and deleted by Delete, as is a title a project holds on
// its text track; a Plain Title's length changed from the inspector and by its edges; labels too
// long for their room ending with "…" inside it.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QDrag>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/MainTimeline.h"
#include "model/TitleBlock.h"
#include "model/TrackBase.h"
#include "controls/LStepperTimeField.h"
#include "inspector/StackDiscloseViewController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/ClipViewKinds.h"
// Includes Xlib: last.
#include "ProgramRoad.h"

namespace {

// A transition's mark: its body is drawn near black over the row (the clips below are lighter, the
// table's own background a dark grey of 0x17 and more).
bool TransitionInk(const std::array<int, 3>& rgb) {
    return std::max({rgb[0], rgb[1], rgb[2]}) <= 18;
}

// The share of the pixels of `rect` (every second one) that pass `test`.
double ShareOf(const fwtest::PixelAt& pixel, const QRect& rect, bool (*test)(const std::array<int, 3>&)) {
    int hits = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            ++all;
            hits += test(pixel(x, y)) ? 1 : 0;
        }
    }
    return all > 0 ? static_cast<double>(hits) / all : 0.0;
}

class TimelineDropsTest : public ProgramRoadTest {
protected:
    QWindow* Win() const { return Window()->windowHandle(); }
    int RowOfType(int type) const {
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == type) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    TrackBase* ModelTrackOfRow(int row) const { return Timeline()->tracks().at(static_cast<size_t>(row))->c_track(); }
    // The main window's point at a table point.
    QPoint InWindow(QPointF tablePoint) const {
        return Table()->viewport()->mapTo(Window(), Table()->viewportPointFromTable(tablePoint).toPoint());
    }
    // The window point in the middle of what shows of a row, where a dragged item's left edge lies
    // at `ms`. Adding a row scrolls the table to it, so the rows above may stand partly above the
    // viewport: a person aims at the part of the row they see.
    QPoint DropPoint(int row, double ms) const {
        const QRectF rect = Table()->rectOfRow(row);
        const QRectF shown = rect.intersected(Table()->visibleRect());
        const double y = shown.height() > 0.0 ? shown.center().y() : rect.center().y();
        return InWindow(QPointF(Table()->rulerView()->posFromMsec(ms) + 21.0, y));
    }
    // The screen rectangle of a table rectangle.
    QRect OnScreen(const QRectF& tableRect) const {
        const QPoint topLeft = Table()->viewport()->mapToGlobal(Table()->viewportPointFromTable(tableRect.topLeft()).toPoint());
        return QRect(topLeft, tableRect.size().toSize());
    }
    // A clip view's frame in table coordinates (its row's top added).
    QRectF TableFrame(int row, const QWidget* view) const {
        const QRectF f = qobject_cast<const LTimelineClipView*>(view)->frame();
        return f.translated(0.0, Table()->rectOfRow(row).top());
    }
    // The window point of the tile of `grid` whose item matches.
    std::optional<QPoint> Tile(VEResourceViewController* grid, const std::function<bool(const ILibraryNode&)>& match) const {
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
                if (node != nullptr && match(*node)) {
                    const QRect r = grid->collectionView()->viewportRectForItem(CVIndexPath{section, item});
                    return grid->collectionView()->viewport()->mapTo(Window(), r.center());
                }
            }
        }
        return std::nullopt;
    }
    void ShowPane(int index) {
        QWidget* button = View()->resourceSegment()->buttons().at(static_cast<size_t>(index));
        QTest::mouseClick(Win(), Qt::LeftButton, {}, button->mapTo(Window(), button->rect().center()));
        EXPECT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == index; }, 5000));
        QTest::qWait(200);
    }
    // Whether no clip view of the timeline is on its way to its place: a view redo brings back
    // grows in from a sliver, and one that makes way slides.
    bool ViewsSettled() const {
        const QList<QAbstractAnimation*> slides = Table()->findChildren<QAbstractAnimation*>();
        return std::none_of(slides.begin(), slides.end(),
                            [](const QAbstractAnimation* slide) { return slide->state() == QAbstractAnimation::Running; });
    }
    // A library drag as the pointer makes it: pressed on the tile, moved past the drag distance (the
    // grid's drag starts and runs its own loop), then along `path` and released at its end, the drop
    // making one clip; undo follows the release at once and takes the drop back, then redo makes it
    // again and its view grows into place. Whether every point was visited.
    bool DragTileAlong(QPoint tile, const std::vector<QPoint>& path) {
        const size_t clips = AllBlocks().size();
        size_t next = 0;
        bool dragging = false;
        QTimer driver;
        driver.setInterval(15);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            dragging = dragging || !Window()->findChildren<QDrag*>().isEmpty();
            if (!dragging) {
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
        if (!visited && next == 0) {
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, tile + QPoint(24, 0));
        }
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier);
        Idle();
        EXPECT_EQ(AllBlocks().size(), clips) << "undo straight after the release takes the drop back";
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
        EXPECT_EQ(AllBlocks().size(), clips + 1) << "redo makes the drop again";
        EXPECT_TRUE(SpinUntil([&] { return ViewsSettled(); }, 5000)) << "the views stand in their places";
        return visited;
    }
    static void Along(std::vector<QPoint>& path, QPoint to, int steps) {
        const QPoint from = path.back();
        for (int i = 1; i <= steps; ++i) {
            path.push_back(from + (to - from) * i / steps);
        }
    }
    // A press and release at one point of the main window, as a click of the mouse.
    void ClickAt(QPoint at) {
        QTest::mousePress(Win(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, at);
        Idle();
        QTest::qWait(50);
    }
    QWidget* Selected() const {
        const auto selected = Table()->selectedClips();
        return selected.has_value() && selected->size() == 1 ? selected->front() : nullptr;
    }
    // A new project: a grey clip of 10 s on the main row and a test-pattern clip of 6 s imported.
    bool GreyClipAndPattern() {
        const std::string grey = *scratch / "grey.mp4";
        pattern = *scratch / "pattern.mp4";
        return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x404040:size=320x180:rate=25:duration=10", "-c:v",
                                  "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", grey}) &&
               fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=6", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-pix_fmt", "yuv420p", pattern}) &&
               NewProjectWithClipOnTheMainTrack(QStringLiteral("Drops"), grey, 20000) && ImportThroughAddMedias(pattern);
    }
    bool IsPattern(const ILibraryNode& node) const { return node.name().startsWith(QLatin1String("pattern")); }

    // The pattern dropped on the overlay row at 1 s, then the Plain Title dragged by the pointer
    // from the Titles pane over the main row and dropped on the overlay row with its left edge at
    // `titleMs` (-1: a point and a half after the pattern's start).
    bool TitleDroppedOverThePattern(double titleMs) {
        const int mainRow = RowOfType(TRACK_KIND_VIDEO);
        overlayRow = RowOfType(TRACK_KIND_OVERLAY);
        std::unique_ptr<QMimeData> data;
        if (overlayRow < 0 ||
            !SpinUntil([&] { return (data = fwtest::TileDragData(View()->libraryPane()->mResourceVC(),
                                                                 [&](const ILibraryNode& n) { return IsPattern(n); })) != nullptr; },
                       10000) ||
            !DropOnTable(*data, Table()->viewport()->mapFrom(Window(), DropPoint(overlayRow, 1000.0)))) {
            ADD_FAILURE() << "the pattern is not on the overlay row";
            return false;
        }
        TrackBase* overlay = ModelTrackOfRow(overlayRow);
        patternBlock = overlay->GetChildCount() == 1 ? dynamic_cast<const BlockBase*>(overlay->GetChild(0)) : nullptr;
        if (patternBlock == nullptr) {
            ADD_FAILURE() << "the pattern is not on the overlay row";
            return false;
        }
        if (titleMs < 0.0) {
            titleMs = patternBlock->GetStart() + Table()->rulerView()->msecFromPixels(1.5);
        }
        ShowPane(2);
        std::optional<QPoint> tile;
        if (!SpinUntil([&] { return (tile = Tile(View()->libraryPane()->teResourceVC(), [](const ILibraryNode& n) {
                                        return n.name() == QLatin1String("Plain Title");
                                    })).has_value(); },
                       10000)) {
            ADD_FAILURE() << "no Plain Title in the Titles pane";
            return false;
        }
        std::vector<QPoint> path{*tile};
        Along(path, DropPoint(mainRow, 3000.0), 8);
        Along(path, DropPoint(overlayRow, titleMs), 6);
        if (!DragTileAlong(*tile, path) || overlay->GetChildCount() != 2) {
            ADD_FAILURE() << "the title is not on the overlay row beside the pattern";
            return false;
        }
        for (int i = 0; i < overlay->GetChildCount(); ++i) {
            if (overlay->GetChild(i) != patternBlock) {
                titleBlock = dynamic_cast<const BlockBase*>(overlay->GetChild(i));
            }
        }
        title = titleBlock != nullptr ? Table()->timelineClipViewForObj(titleBlock) : nullptr;
        patternView = Table()->timelineClipViewForObj(patternBlock);
        if (title == nullptr || patternView == nullptr || titleBlock->GetEnd() >= patternBlock->GetEnd()) {
            ADD_FAILURE() << "the title does not lie inside the pattern clip, both shown";
            return false;
        }
        return true;
    }
    QRectF TitleFrame() const { return TableFrame(overlayRow, title); }
    // Inside the title's body (below the tab strip), where the pattern lies under it.
    QRectF Covered() const {
        const QRectF f = TitleFrame();
        return {f.left() + 30.0, f.top() + 16.0, 24.0, f.height() - 24.0};
    }
    // The window point in the middle of a tabbed clip view's tab, where it stands now.
    QPoint TabOf(const QWidget* view) const {
        const auto* lap = qobject_cast<const VELapClip*>(view);
        const QRectF f = TableFrame(overlayRow, view);
        return InWindow(QPointF(f.left() + (lap != nullptr ? lap->currentOffset() : 0.0) + 8.0, f.top() + 5.0));
    }
    struct Click {
        const char* what;
        std::function<QPoint()> at;
        QWidget* selected;
        bool patternOnTop;  // the pattern's picture drawn over the title's body
    };
    void ClickAll(const std::vector<Click>& clicks) {
        const auto patternShows = [&] { return fwtest::PictureHues(PixelsOf(ScreenImage()), OnScreen(Covered())) >= 3; };
        for (const Click& click : clicks) {
            SCOPED_TRACE(click.what);
            ClickAt(click.at());
            EXPECT_EQ(Selected(), click.selected) << "the clicked clip is the selected one";
            if (click.patternOnTop) {
                EXPECT_TRUE(SpinUntil(patternShows, 5000)) << "the pattern is drawn over the title's body";
            } else {
                QTest::qWait(100);
                EXPECT_FALSE(patternShows()) << "the title is drawn over the pattern";
            }
        }
    }

    MainTimeline* Engine() const { return App()->c_app()->GetMainTimeline(); }
    // Every clip of the timeline, track by track.
    std::vector<const BlockBase*> AllBlocks() const {
        std::vector<const BlockBase*> blocks;
        for (int t = 0; t < Engine()->GetChildCount(); ++t) {
            const GraphicItem* track = Engine()->GetChild(t);
            for (int i = 0; i < track->GetChildCount(); ++i) {
                if (const auto* block = dynamic_cast<const BlockBase*>(track->GetChild(i))) {
                    blocks.push_back(block);
                }
            }
        }
        return blocks;
    }
    // The row showing the track that holds `block` (-1: none).
    int RowOfBlock(const BlockBase* block) const {
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->c_track() == block->GetParent()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A row of every kind: the new project's, and a text and an effect row added as the Tracks
    // menu adds them when there are none.
    bool RowOfEveryKind() {
        for (int kind : {TRACK_KIND_SUBTITLE, TRACK_KIND_VIDEO_EFFECT, TRACK_KIND_AUDIO, TRACK_KIND_OVERLAY}) {
            if (RowOfType(kind) < 0 && !Timeline()->addTrack(kind)) {
                return false;
            }
        }
        Idle();
        QTest::qWait(300);
        return RowOfType(TRACK_KIND_SUBTITLE) >= 0 && RowOfType(TRACK_KIND_VIDEO_EFFECT) >= 0;
    }
    // The names of the Titles pane's tiles.
    QStringList TitleNames() const {
        QStringList names;
        VEResourceViewController* grid = View()->libraryPane()->teResourceVC();
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                if (const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item})) {
                    names << node->name();
                }
            }
        }
        return names;
    }
    // The title `name` dragged by the pointer from the Titles pane and dropped on `row` with its
    // left edge at `ms` (undo and redo pressed straight after the release); the clip it made.
    const BlockBase* DropTitle(const QString& name, int row, double ms) {
        std::optional<QPoint> tile;
        if (!SpinUntil([&] { return (tile = Tile(View()->libraryPane()->teResourceVC(),
                                                 [&](const ILibraryNode& n) { return n.name() == name; })).has_value(); },
                       10000)) {
            ADD_FAILURE() << "no " << name.toStdString() << " in the Titles pane";
            return nullptr;
        }
        const std::vector<const BlockBase*> before = AllBlocks();
        std::vector<QPoint> path{*tile};
        Along(path, DropPoint(RowOfType(TRACK_KIND_VIDEO), ms), 8);
        Along(path, DropPoint(row, ms), 6);
        if (!DragTileAlong(*tile, path)) {
            ADD_FAILURE() << "the drag of " << name.toStdString() << " did not run";
            return nullptr;
        }
        const BlockBase* made = nullptr;
        for (const BlockBase* block : AllBlocks()) {
            if (std::find(before.begin(), before.end(), block) == before.end()) {
                if (made != nullptr) {
                    ADD_FAILURE() << "the drop made more than one clip";
                }
                made = block;
            }
        }
        return made;
    }
    // The window point in the body of a clip's view, where a person clicks it.
    QPoint OnView(const BlockBase* block) const {
        QWidget* view = Table()->timelineClipViewForObj(block);
        const QRectF f = TableFrame(RowOfBlock(block), view);
        return InWindow(QPointF(f.center().x(), f.top() + f.height() * 0.6));
    }
    // The clip's view is shown in the row of its track, a click on it selects it, and a second
    // click followed at once by Delete deletes it.
    void ShownSelectedAndDeleted(const BlockBase* block) {
        const int row = RowOfBlock(block);
        ASSERT_GE(row, 0);
        auto* view = qobject_cast<LTimelineClipView*>(Table()->timelineClipViewForObj(block));
        ASSERT_NE(view, nullptr) << "the clip has a view in its row";
        EXPECT_TRUE(view->isVisible());
        const QRectF f = TableFrame(row, view);
        EXPECT_GT(f.width(), 10.0);
        EXPECT_TRUE(Table()->rectOfRow(row).adjusted(0, -1, 0, 1).contains(f)) << "the view lies in its row";
        ClickAt(OnView(block));
        EXPECT_EQ(Selected(), view) << "a click on the view selects it";
        const size_t clips = AllBlocks().size();
        const QPoint at = OnView(block);
        QTest::mousePress(Win(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, at);
        QTest::keyClick(Win(), Qt::Key_Delete);
        Idle();
        EXPECT_EQ(AllBlocks().size(), clips - 1) << "Delete deleted it";
        const auto blocks = AllBlocks();
        EXPECT_EQ(std::find(blocks.begin(), blocks.end(), block), blocks.end());
    }

    // Where a label's ink stops and whether it ends with dots: over the screen rectangle `r`, the
    // columns holding near-white ink; the rightmost column of ink, and whether the last few columns
    // of ink (the last mark drawn) are no taller than dots while the whole label is a letter high.
    struct LabelInk {
        int right = -1;
        bool endsWithDots = false;
    };
    static LabelInk InkIn(const QImage& screen, const QRect& r, int threshold = 170) {
        LabelInk ink;
        std::vector<std::pair<int, int>> rows(static_cast<size_t>(std::max(0, r.width())), {INT32_MAX, -1});
        int top = INT32_MAX;
        int bottom = -1;
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QRgb p = screen.pixel(x, y);
                if (qRed(p) > threshold && qGreen(p) > threshold && qBlue(p) > threshold) {
                    auto& column = rows[static_cast<size_t>(x - r.left())];
                    column.first = std::min(column.first, y);
                    column.second = std::max(column.second, y);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ink.right = std::max(ink.right, x);
                }
            }
        }
        if (ink.right < 0) {
            return ink;
        }
        int lastTop = INT32_MAX;
        int lastBottom = -1;
        for (int x = ink.right - 6; x <= ink.right; ++x) {
            const auto& column = rows[static_cast<size_t>(x - r.left())];
            lastTop = std::min(lastTop, column.first);
            lastBottom = std::max(lastBottom, column.second);
        }
        ink.endsWithDots = bottom - top >= 7 && lastBottom - lastTop <= 3;
        return ink;
    }

    std::string pattern;
    int overlayRow = -1;
    const BlockBase* patternBlock = nullptr;
    const BlockBase* titleBlock = nullptr;
    QWidget* title = nullptr;
    QWidget* patternView = nullptr;
};

}  // namespace

// The title lands over the pattern clip (and comes back with redo above it); a click on the title
// where it covers the pattern takes the title and keeps it on top; a click on the pattern's own part
// takes the pattern, which then covers the title's body; the title's tab still takes the title.
TEST_F(TimelineDropsTest, ATitleDroppedOverAClipLeavesBothSelectableWhereTheyShow) {
    ASSERT_TRUE(GreyClipAndPattern());
    ASSERT_TRUE(TitleDroppedOverThePattern(1800.0));
    EXPECT_NEAR(titleBlock->GetStart(), 1800.0, 100.0);
    const QRectF patternFrame = TableFrame(overlayRow, patternView);
    const QPoint onPatternAlone = InWindow(QPointF((patternFrame.left() + TitleFrame().left()) / 2.0, Covered().center().y()));
    const std::vector<Click> clicks{
        {"the title's body over the pattern", [&] { return InWindow(Covered().center()); }, title, false},
        {"the pattern beside the title", [&] { return onPatternAlone; }, patternView, true},
        {"the title's tab", [&] { return TabOf(title); }, title, false},
        {"the title's body again", [&] { return InWindow(Covered().center()); }, title, false},
    };
    ClickAll(clicks);
    Shot("title-over-pattern");
    EXPECT_EQ(ModelTrackOfRow(overlayRow)->GetChildCount(), 2);
}

// With snapping off, the title dropped a point after the pattern's start: the pattern shows nothing
// but its tab beside the title's (and a sliver of its edge), and that tab takes it; the title's tab
// takes the title back.
TEST_F(TimelineDropsTest, ATitleDroppedJustAfterAClipsStartLeavesItsTabToClick) {
    ASSERT_TRUE(GreyClipAndPattern());
    QAbstractButton* snap = View()->toolbar()->button(QStringLiteral("opMagnetButton"));
    ASSERT_NE(snap, nullptr);
    if (snap->isChecked()) {
        QTest::mouseClick(Win(), Qt::LeftButton, {}, snap->mapTo(Window(), snap->rect().center()));
    }
    ASSERT_FALSE(snap->isChecked());
    ASSERT_FALSE(Table()->timestampsOfTableView().has_value()) << "nothing snaps";
    ASSERT_TRUE(TitleDroppedOverThePattern(-1.0));
    const double apart = Table()->rulerView()->pixelsFromMsec(titleBlock->GetStart() - patternBlock->GetStart());
    ASSERT_GT(titleBlock->GetStart() - patternBlock->GetStart(), 10.0);
    ASSERT_LT(apart, 3.0) << "the title starts a point or two after the pattern";
    const std::vector<Click> clicks{
        {"the title's body over the pattern", [&] { return InWindow(Covered().center()); }, title, false},
        {"the pattern's tab", [&] { return TabOf(patternView); }, patternView, true},
        {"the title's tab", [&] { return TabOf(title); }, title, false},
        {"the pattern's tab again", [&] { return TabOf(patternView); }, patternView, true},
    };
    ClickAll(clicks);
    Shot("title-just-after-the-pattern");
}

// The pattern dragged over the grey clip's first half (the main row makes room for it at its start,
// moving its transition along) and dropped on the overlay row: the transition's mark is drawn at the
// transition's place once the row has settled, and nothing of it stays where it was pushed to.
TEST_F(TimelineDropsTest, TransitionMarksStayWhereTheirTransitionsAreAfterADropAcrossTheMainRow) {
    ASSERT_TRUE(GreyClipAndPattern());
    const int mainRow = RowOfType(TRACK_KIND_VIDEO);
    const int overlayRow = RowOfType(TRACK_KIND_OVERLAY);
    ASSERT_GE(overlayRow, 0);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::TileDragData(View()->libraryPane()->mResourceVC(),
                                                                     [&](const ILibraryNode& n) { return IsPattern(n); })) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(10000.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 2);
    ShowPane(1);
    std::unique_ptr<QMimeData> fade;
    ASSERT_TRUE(SpinUntil([&] { return (fade = fwtest::TileDragData(View()->libraryPane()->ttResourceVC(), [](const ILibraryNode& n) {
                                            return n.name() == QLatin1String("Fade");
                                        })) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*fade, MainRowAt(9500.0)));
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u);
    const TransitionBlock* transition = MainTrack()->GetTransitions().front();
    const double start = transition->GetStart();

    ShowPane(0);
    std::optional<QPoint> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = Tile(View()->libraryPane()->mResourceVC(), [&](const ILibraryNode& n) {
                                            return IsPattern(n);
                                        })).has_value(); },
                          10000));
    std::vector<QPoint> path{*tile};
    Along(path, DropPoint(mainRow, 3000.0), 8);
    Along(path, DropPoint(mainRow, 2000.0), 3);
    Along(path, DropPoint(overlayRow, 2000.0), 6);
    ASSERT_TRUE(DragTileAlong(*tile, path));
    ASSERT_EQ(ModelTrackOfRow(overlayRow)->GetChildCount(), 1) << "the pattern landed on the overlay row";
    ASSERT_EQ(MainTrack()->GetChildCount(), 2);
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u);
    EXPECT_NEAR(MainTrack()->GetTransitions().front()->GetStart(), start, 1.0) << "the transition kept its time";
    QTest::qWait(3 * LTimelineTableCellView::kAnimationMs);
    Idle();

    LTimelineTableCellView* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(mainRow));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->overlayCells().size(), 1u);
    const QRectF mark = TableFrame(mainRow, cell->overlayCells().front());
    const double x = Table()->rulerView()->posFromMsec(start);
    EXPECT_NEAR(mark.left(), x, 1.5) << "the mark's frame lies at the transition";
    const QImage screen = Shot("main-row-after-the-drop");
    const fwtest::PixelAt pixel = PixelsOf(screen);
    const QRectF band(x + 4.0, mark.top() + 4.0, std::max(4.0, mark.width() - 8.0), mark.height() - 8.0);
    EXPECT_GT(ShareOf(pixel, OnScreen(band), &TransitionInk), 0.5) << "the mark is drawn at its transition";
    const double pushed = Table()->rulerView()->posFromMsec(start + 6000.0) - x;
    EXPECT_LT(ShareOf(pixel, OnScreen(band.translated(pushed, 0.0)), &TransitionInk), 0.2)
        << "nothing of the mark where the passing tile pushed it";
}

// A long library (twenty videos above the music) scrolled down to the music: the music tile dragged
// by the pointer onto the audio row, then pressed at the same place again and dragged there once
// more. The drop makes the grid reload (its badges); the grid stays where it was scrolled, so the
// second press takes the tile again instead of starting a selection rectangle in another section.
TEST_F(TimelineDropsTest, ALongLibraryKeepsItsTilesUnderThePointerAfterADrop) {
    ASSERT_TRUE(GreyClipAndPattern());
    QStringList more;
    for (int i = 0; i < 20; ++i) {
        const std::string file = *scratch / ("video" + std::to_string(10 + i) + ".mp4");
        ASSERT_TRUE(fwtest::MakeVideoOnly(file, 1.0 + 0.04 * i));
        more << QString::fromStdString(file);
    }
    const std::string song = *scratch / "song.m4a";
    ASSERT_TRUE(fwtest::MakeAudioOnly(song, 3.0));
    more << QString::fromStdString(song);
    bool ended = false;
    App()->loadMediaFiles(more, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 120000));
    Idle();
    VEResourceViewController* grid = View()->libraryPane()->mResourceVC();
    MouseTrackingCollectionView* view = grid->collectionView();
    const auto isSong = [](const ILibraryNode& n) { return n.name().startsWith(QLatin1String("song")); };
    ASSERT_TRUE(SpinUntil([&] { return Tile(grid, isSong).has_value(); }, 10000));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QTest::qWait(200);
    ASSERT_GT(view->verticalScrollBar()->value(), 600) << "scrolled far down a long library";
    const std::optional<QPoint> tile = Tile(grid, isSong);
    ASSERT_TRUE(tile.has_value());
    ASSERT_TRUE(view->viewport()->rect().contains(view->viewport()->mapFrom(Window(), *tile))) << "the music tile in view";
    const int audioRow = RowOfType(TRACK_KIND_AUDIO);
    ASSERT_GE(audioRow, 0);
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE(drop);
        std::vector<QPoint> path{*tile};
        Along(path, DropPoint(audioRow, 1000.0 + 6000.0 * drop), 10);
        EXPECT_TRUE(DragTileAlong(*tile, path)) << "the press on the tile started a drag";
        EXPECT_EQ(ModelTrackOfRow(audioRow)->GetChildCount(), drop) << "the music landed on the audio row";
        EXPECT_EQ(Tile(grid, isSong), tile) << "the tile stands where it stood";
    }
}

// Every title of the Titles pane dragged by the pointer onto every kind of row: a title goes to the
// main or an overlay row only (dropped over another row, it lands on the nearest of those), and
// wherever it lands its view shows it, a click selects it and Delete deletes it.
TEST_F(TimelineDropsTest, EveryTitleDroppedOnEveryRowIsShownSelectedAndDeleted) {
    ASSERT_TRUE(GreyClipAndPattern());
    ASSERT_TRUE(RowOfEveryKind());
    ShowPane(2);
    QStringList titles;
    ASSERT_TRUE(SpinUntil([&] { return (titles = TitleNames()).size() >= 5; }, 10000)) << TitleNames().join(", ").toStdString();
    const std::pair<int, const char*> rows[] = {{TRACK_KIND_VIDEO, "main"},
                                                {TRACK_KIND_OVERLAY, "overlay"},
                                                {TRACK_KIND_SUBTITLE, "text"},
                                                {TRACK_KIND_AUDIO, "audio"},
                                                {TRACK_KIND_VIDEO_EFFECT, "effect"}};
    for (const QString& title : titles) {
        for (const auto& [kind, rowName] : rows) {
            SCOPED_TRACE(title.toStdString() + " on the " + rowName + " row");
            const BlockBase* block = DropTitle(title, RowOfType(kind), 12000.0);
            ASSERT_NE(block, nullptr) << "the drop made a clip";
            ASSERT_NE(dynamic_cast<const TitleBlock*>(block), nullptr);
            const int type = Timeline()->tracks().at(static_cast<size_t>(RowOfBlock(block)))->type();
            EXPECT_TRUE(type == TRACK_KIND_VIDEO || type == TRACK_KIND_OVERLAY) << "landed on a row of type " << type;
            if (kind == TRACK_KIND_VIDEO || kind == TRACK_KIND_OVERLAY) {
                EXPECT_EQ(type, kind) << "on the row it was dropped on";
            }
            ShownSelectedAndDeleted(block);
        }
    }
    Shot("titles-dropped-and-deleted");
}

// A project holding a title on its text track (as one written before titles kept off that track):
// opened again, the title is shown on the text row, a click selects it and Delete deletes it.
TEST_F(TimelineDropsTest, ATitleAProjectHoldsOnTheTextTrackIsShownSelectedAndDeleted) {
    ASSERT_TRUE(GreyClipAndPattern());
    ASSERT_TRUE(RowOfEveryKind());
    ShowPane(2);
    const BlockBase* dropped = DropTitle(QStringLiteral("Plain Title"), RowOfType(TRACK_KIND_OVERLAY), 2000.0);
    ASSERT_NE(dropped, nullptr);
    // Moved to the text track under the engine, as an older project file holds it, and saved.
    auto* block = const_cast<BlockBase*>(dropped);
    auto* overlay = dynamic_cast<TrackBase*>(block->GetParent());
    auto* text = ModelTrackOfRow(RowOfType(TRACK_KIND_SUBTITLE));
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(overlay->RemoveChild(block), nullptr);
    ASSERT_TRUE(text->AddBlock(block, 2000.0));
    Idle();
    ASSERT_TRUE(App()->saveProject(true));
    const std::string file = App()->c_app()->GetCurrentProject()->projectFile;
    ASSERT_TRUE(RestartOnProject(file, 20000.0));
    const int textRow = RowOfType(TRACK_KIND_SUBTITLE);
    ASSERT_GE(textRow, 0);
    TrackBase* reopened = ModelTrackOfRow(textRow);
    ASSERT_EQ(reopened->GetChildCount(), 1) << "the title read back on the text track";
    const auto* title = dynamic_cast<const TitleBlock*>(reopened->GetChild(0));
    ASSERT_NE(title, nullptr);
    Shot("title-on-the-text-row");
    ShownSelectedAndDeleted(title);
    EXPECT_EQ(reopened->GetChildCount(), 0);
}

// A Plain Title on the overlay row changes its length from the inspector (its end typed into the
// End field and applied) and by its edges (the right edge dragged out, the left one in), each edit
// one undo step, the title's start kept where only its end moves.
TEST_F(TimelineDropsTest, APlainTitleOnTheOverlayRowIsTrimmedFromTheInspectorAndByItsEdges) {
    ASSERT_TRUE(GreyClipAndPattern());
    ShowPane(2);
    const int overlayRow = RowOfType(TRACK_KIND_OVERLAY);
    const BlockBase* title = DropTitle(QStringLiteral("Plain Title"), overlayRow, 2000.0);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(RowOfBlock(title), overlayRow);
    const double start = title->GetStart();
    ASSERT_NEAR(title->GetDuration(), 5000.0, 1.0);
    ClickAt(OnView(title));
    ASSERT_EQ(Selected(), Table()->timelineClipViewForObj(title));

    // The inspector's duration rows: all three can be typed.
    const auto field = [&](int row) -> LStepperTimeField* {
        for (auto* f : Window()->findChildren<LStepperTimeField*>(QStringLiteral("timeField%1").arg(row))) {
            if (f->isVisible()) {
                return f;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(SpinUntil([&] { return field(0) != nullptr && field(1) != nullptr && field(2) != nullptr; }, 10000))
        << "the inspector shows the title's start, end and duration";
    // The Duration section unfolded by its button, as a person opens it.
    StackDiscloseViewController* section = nullptr;
    for (QWidget* w = field(1); w != nullptr && section == nullptr; w = w->parentWidget()) {
        section = dynamic_cast<StackDiscloseViewController*>(w);
    }
    ASSERT_NE(section, nullptr);
    if (section->disclosureIsClosed()) {
        ClickAt(section->disclosureButton()->mapTo(Window(), section->disclosureButton()->rect().center()));
        QTest::qWait(800);
    }
    ASSERT_FALSE(section->disclosureIsClosed());
    EXPECT_TRUE(field(0)->isEnabled());
    EXPECT_TRUE(field(1)->isEnabled()) << "the End field";
    EXPECT_TRUE(field(2)->isEnabled()) << "the Duration field";
    // The End field's seconds clicked, a new second typed, Return, Apply.
    LStepperTimeField* end = field(1);
    const int seconds = static_cast<int>(std::lround((start + 5000.0) / 1000.0)) + 2;
    const QPoint secondsAt = end->mapTo(Window(), end->fieldRectForIndex(3).center().toPoint());
    ClickAt(secondsAt);
    for (const QChar digit : QString::number(seconds)) {
        QTest::keyClick(Win(), static_cast<Qt::Key>(Qt::Key_0 + digit.digitValue()));
    }
    QTest::keyClick(Win(), Qt::Key_Return);
    Idle();
    QPushButton* apply = nullptr;
    for (auto* b : Window()->findChildren<QPushButton*>(QStringLiteral("applyButton"))) {
        if (b->isVisible()) {
            apply = b;
        }
    }
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return apply->isEnabled(); }, 3000)) << "the typed end is ready to apply";
    ClickAt(apply->mapTo(Window(), apply->rect().center()));
    Shot("end-typed-and-applied");
    EXPECT_NEAR(title->GetStart(), start, 1.0) << "its start stays";
    EXPECT_NEAR(title->GetEnd(), seconds * 1000.0, 1.0) << "its end is the typed one";
    const double typedEnd = title->GetEnd();

    // The right edge dragged a second out, the keys pressed straight after the release.
    LTimelineRulerView* ruler = Table()->rulerView();
    const auto edgeDrag = [&](bool right, double ms) {
        auto* view = qobject_cast<LTimelineClipView*>(Table()->timelineClipViewForObj(title));
        const QRectF f = TableFrame(overlayRow, view);
        const double x = right ? f.right() - 2.0 : f.left() + 2.0;
        const double y = f.top() + f.height() * 0.6;
        const QPoint from = InWindow(QPointF(x, y));
        const QPoint to = InWindow(QPointF(x + ruler->pixelsFromMsec(ms), y));
        QTest::mousePress(Win(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(Win(), from + (to - from) * i / 10);
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, to);
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
    };
    edgeDrag(true, 1000.0);
    EXPECT_NEAR(title->GetStart(), start, 1.0) << "the right edge trims: the start stays";
    EXPECT_NEAR(title->GetEnd(), typedEnd + 1000.0, ruler->msecFromPixels(3.0)) << "the end follows the edge";
    const double draggedEnd = title->GetEnd();
    edgeDrag(false, 500.0);
    EXPECT_NEAR(title->GetStart(), start + 500.0, ruler->msecFromPixels(3.0)) << "the left edge trims the head";
    EXPECT_NEAR(title->GetEnd(), draggedEnd, 1.0) << "the end stays";
    Shot("title-trimmed");
    // Each edit one undo step: three undos give the dropped title back.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier);
        Idle();
    }
    EXPECT_NEAR(title->GetStart(), start, 1.0);
    EXPECT_NEAR(title->GetDuration(), 5000.0, 1.0);
}

// At 1366 x 768, with the timeline zoomed out so that a Plain Title's 5 s clip is too short for its
// label: the label on the overlay row ends with "…" inside the clip's border; and in the library a
// clip's name longer than its tile ends with "…" inside the tile (not cut in its middle).
// Two subtitle files on the text row: an SRT file of 9 s dropped at 0 s, then an ASS file of 3 s
// dropped with its start inside the SRT clip's end: that drop is refused (neither file's clip can be
// trimmed, and the row could not show both), the SRT clip keeps 0-9 s; dropped after the SRT clip's
// end the ASS file is taken. What the row shows of each clip is what the saved project holds, and no
// two clips of the row overlap there.
TEST_F(TimelineDropsTest, ASubtitleFileDroppedOnTheEndOfAnotherIsShownAsTheProjectHoldsIt) {
    ASSERT_TRUE(GreyClipAndPattern());
    ASSERT_TRUE(RowOfEveryKind());
    const std::string srt = *scratch / "lines.srt";
    const std::string ass = *scratch / "styled.ass";
    {
        std::ofstream out(srt);
        out << "1\n00:00:00,000 --> 00:00:04,000\nFirst line\n\n2\n00:00:04,500 --> 00:00:09,000\nSecond line\n";
    }
    {
        std::ofstream out(ass);
        out << "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n[V4+ Styles]\n"
               "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
               "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
               "Alignment, MarginL, MarginR, MarginV, Encoding\n"
               "Style: Default,DejaVu Sans,24,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
               "1,0,2,10,10,10,1\n\n[Events]\n"
               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
               "Dialogue: 0,0:00:00.00,0:00:03.00,Default,,0,0,0,,Styled line\n";
    }
    ASSERT_TRUE(ImportThroughAddMedias(srt));
    ASSERT_TRUE(ImportThroughAddMedias(ass));
    const int textRow = RowOfType(TRACK_KIND_SUBTITLE);
    ASSERT_GE(textRow, 0);
    TrackBase* text = ModelTrackOfRow(textRow);
    const auto dropFile = [&](const char* name, double ms) {
        std::unique_ptr<QMimeData> data;
        EXPECT_TRUE(SpinUntil([&] { return (data = fwtest::TileDragData(View()->libraryPane()->mResourceVC(),
                                                                         [&](const ILibraryNode& n) {
                                                                             return n.name().startsWith(QLatin1String(name));
                                                                         })) != nullptr; },
                              10000))
            << "no tile of " << name << " in " << Names(View()->libraryPane()->mResourceVC());
        return data != nullptr && DropOnTable(*data, Table()->viewport()->mapFrom(Window(), DropPoint(textRow, ms)));
    };
    ASSERT_TRUE(dropFile("lines", 0.0));
    ASSERT_EQ(text->GetChildCount(), 1);
    const auto* first = dynamic_cast<const BlockBase*>(text->GetChild(0));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->GetStart(), 0.0, 50.0);
    EXPECT_NEAR(first->GetDuration(), 9000.0, 50.0);
    EXPECT_FALSE(dropFile("styled", 6000.0)) << "the drop over the SRT clip's end is refused";
    Idle();
    ASSERT_EQ(text->GetChildCount(), 1) << "the text row holds the SRT clip alone";
    EXPECT_NEAR(first->GetDuration(), 9000.0, 50.0) << "the SRT clip is left as it was";
    EXPECT_NE(Table()->timelineClipViewForObj(first), nullptr);
    ASSERT_TRUE(dropFile("styled", 9500.0)) << "after the SRT clip's end it is taken";
    Idle();
    QTest::qWait(300);
    Shot("subtitle-files-on-the-text-row");
    ASSERT_TRUE(App()->saveProject(true));
    const QJsonObject saved =
        QJsonDocument::fromJson(QByteArray::fromStdString(App()->c_app()->GetProjectJson())).object();
    ASSERT_FALSE(saved.isEmpty());
    // The saved subtitle-file clips ("StrFileBlock" items anywhere in the project): start and end.
    std::vector<std::pair<double, double>> savedTimes;
    const std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& value) {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray()) {
                walk(item);
            }
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (object.value(QStringLiteral("type")).toString() == QLatin1String("StrFileBlock")) {
                const double start = object.value(QStringLiteral("tstart")).toDouble();
                savedTimes.emplace_back(start, start + object.value(QStringLiteral("tduration")).toDouble());
            }
            for (auto it = object.begin(); it != object.end(); ++it) {
                walk(it.value());
            }
        }
    };
    walk(saved);
    std::sort(savedTimes.begin(), savedTimes.end());
    ASSERT_EQ(savedTimes.size(), 2u);
    EXPECT_NEAR(savedTimes[0].first, 0.0, 50.0);
    EXPECT_NEAR(savedTimes[0].second, 9000.0, 50.0) << "the saved SRT clip ends at 9 s";
    EXPECT_GE(savedTimes[1].first, savedTimes[0].second - 1.0) << "the saved ASS clip starts after it";
    std::vector<const BlockBase*> blocks;
    for (int i = 0; i < text->GetChildCount(); ++i) {
        blocks.push_back(dynamic_cast<const BlockBase*>(text->GetChild(i)));
    }
    for (const BlockBase* block : blocks) {
        ASSERT_NE(block, nullptr);
        const QWidget* view = Table()->timelineClipViewForObj(block);
        ASSERT_NE(view, nullptr);
        const QRectF frame = TableFrame(textRow, view);
        const double shownStart = Table()->rulerView()->msecFromPos(frame.left());
        const double shownEnd = Table()->rulerView()->msecFromPos(frame.right());
        const double pixel = Table()->rulerView()->msecFromPixels(2.0);
        EXPECT_NEAR(shownStart, block->GetStart(), pixel) << "the row shows the clip's start as held";
        EXPECT_NEAR(shownEnd, block->GetEnd(), pixel) << "the row shows the clip's end as held";
    }
    for (size_t a = 0; a < blocks.size(); ++a) {
        for (size_t b = a + 1; b < blocks.size(); ++b) {
            EXPECT_FALSE(blocks[a]->GetStart() < blocks[b]->GetEnd() - 1.0 &&
                         blocks[b]->GetStart() < blocks[a]->GetEnd() - 1.0)
                << "two clips of the text row overlap: " << blocks[a]->GetStart() << ".." << blocks[a]->GetEnd()
                << " and " << blocks[b]->GetStart() << ".." << blocks[b]->GetEnd();
        }
    }
}

TEST_F(TimelineDropsTest, LabelsTooLongForTheirRoomEndWithDotsInsideIt) {
    ASSERT_TRUE(GreyClipAndPattern());
    const std::string longName = *scratch / "a clip whose name is much too long for its tile.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x202020:size=320x180:rate=25:duration=2", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", longName}));
    ASSERT_TRUE(ImportThroughAddMedias(longName));
    Window()->showNormal();
    Window()->setGeometry(0, 0, 1366, 768);
    QTest::qWait(500);
    Idle();
    VEResourceViewController* grid = View()->libraryPane()->mResourceVC();
    std::optional<QRect> tile;
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
                for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                    const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
                    if (node != nullptr && node->name().startsWith(QLatin1String("a clip whose name"))) {
                        const QRect r = grid->collectionView()->viewportRectForItem(CVIndexPath{section, item});
                        tile = QRect(grid->collectionView()->viewport()->mapToGlobal(r.topLeft()), r.size());
                    }
                }
            }
            return tile.has_value();
        },
        10000))
        << "the long-named clip's tile";
    QTest::qWait(300);
    const QImage library = Shot("long-name-in-the-library");
    // Its name under the picture: the tile's lowest fifth.
    const QRect name(tile->left() + 1, tile->bottom() - tile->height() / 5, tile->width() - 2, tile->height() / 5);
    const LabelInk tileName = InkIn(library, name, 120);
    ASSERT_GE(tileName.right, 0) << "the tile's name is drawn";
    EXPECT_LT(tileName.right, name.right()) << "inside the tile";
    EXPECT_TRUE(tileName.endsWithDots) << "the name longer than its room ends with an ellipsis";

    ShowPane(2);
    const int overlayRow = RowOfType(TRACK_KIND_OVERLAY);
    const BlockBase* title = DropTitle(QStringLiteral("Plain Title"), overlayRow, 2000.0);
    ASSERT_NE(title, nullptr);
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 36000);
    QTest::qWait(500);
    Idle();
    // The grey clip of the main row clicked, so that the title's border is not drawn white by its
    // selection.
    auto* view = qobject_cast<LTimelineClipView*>(Table()->timelineClipViewForObj(title));
    ASSERT_NE(view, nullptr);
    const int mainRow = RowOfType(TRACK_KIND_VIDEO);
    ClickAt(InWindow(QPointF(Table()->rulerView()->posFromMsec(6000.0), Table()->rectOfRow(mainRow).center().y())));
    ASSERT_NE(Selected(), view);
    const QRectF f = TableFrame(overlayRow, view);
    const QImage screen = Shot("short-title-clip");
    // The body's band below the tab strip, from past the thumbnail to the clip's right edge.
    const QRect body = OnScreen(QRectF(f.left(), f.top() + 14.0, f.width(), f.height() - 18.0));
    const double thumbWidth = (f.height() - 10.0) * 16.0 / 9.0;
    const QRect labelBand(body.left() + static_cast<int>(thumbWidth) + 2, body.top(), body.width() - static_cast<int>(thumbWidth) - 2,
                          body.height());
    ASSERT_GT(labelBand.width(), 20) << "room for part of the label";
    const LabelInk label = InkIn(screen, labelBand);
    ASSERT_GE(label.right, 0) << "part of the label is drawn";
    EXPECT_LE(label.right, body.right() - 3) << "the label stops inside the clip's border";
    EXPECT_TRUE(label.endsWithDots) << "the label ends with an ellipsis";
}
