// Drops from the library onto the timeline as a person makes them in the program: the tile pressed
// and dragged by the pointer (every press, move and release sent to the main window, so that Qt picks
// the receiving widget), over the main row and onto the overlay row, undo and redo pressed straight
// after the release. A title dropped over a video clip of the overlay row: a click takes the clip it
// is seen on, and each of the two stays reachable by a click on what shows of it. A tile dragged
// across the main row, whose clips make way for it while it passes: the main row's transitions are
// drawn where they are once it has gone.
#include <gtest/gtest.h>

#include <QDrag>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <string>
#include <vector>

#include "model/TrackBase.h"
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
    // The window point in the middle of a row where a dragged item's left edge lies at `ms`.
    QPoint DropPoint(int row, double ms) const {
        return InWindow(QPointF(Table()->rulerView()->posFromMsec(ms) + 21.0, Table()->rectOfRow(row).center().y()));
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
    // A library drag as the pointer makes it: pressed on the tile, moved past the drag distance (the
    // grid's drag starts and runs its own loop), then along `path` and released at its end; undo and
    // redo follow the release at once. Whether every point was visited.
    bool DragTileAlong(QPoint tile, const std::vector<QPoint>& path) {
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
        QTest::keyClick(Win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
        return visited;
    }
    static void Along(std::vector<QPoint>& path, QPoint to, int steps) {
        const QPoint from = path.back();
        for (int i = 1; i <= steps; ++i) {
            path.push_back(from + (to - from) * i / steps);
        }
    }
    // A press and release at one point of the main window, as a click of the mouse.
    void Click(QPoint at) {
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

    std::string pattern;
};

}  // namespace

// The title lands over the pattern clip (and comes back with redo above it); a click on the title
// where it covers the pattern takes the title and keeps it on top; a click on the pattern's own part
// takes the pattern, which then covers the title's body; the title's tab still takes the title.
TEST_F(TimelineDropsTest, ATitleDroppedOverAClipLeavesBothSelectableWhereTheyShow) {
    ASSERT_TRUE(GreyClipAndPattern());
    const int mainRow = RowOfType(TRACK_KIND_VIDEO);
    const int overlayRow = RowOfType(TRACK_KIND_OVERLAY);
    ASSERT_GE(overlayRow, 0);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::TileDragData(View()->libraryPane()->mResourceVC(),
                                                                     [&](const ILibraryNode& n) { return IsPattern(n); })) != nullptr; },
                          10000));
    const QPoint patternAt = Table()->viewport()->mapFrom(Window(), DropPoint(overlayRow, 1000.0));
    ASSERT_TRUE(DropOnTable(*data, patternAt));
    TrackBase* overlay = ModelTrackOfRow(overlayRow);
    ASSERT_EQ(overlay->GetChildCount(), 1);
    const auto* patternBlock = dynamic_cast<const BlockBase*>(overlay->GetChild(0));
    ASSERT_NEAR(patternBlock->GetStart(), 1000.0, 50.0);

    ShowPane(2);
    std::optional<QPoint> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = Tile(View()->libraryPane()->teResourceVC(), [](const ILibraryNode& n) {
                                            return n.name() == QLatin1String("Plain Title");
                                        })).has_value(); },
                          10000));
    std::vector<QPoint> path{*tile};
    Along(path, DropPoint(mainRow, 3000.0), 8);
    Along(path, DropPoint(overlayRow, 1800.0), 6);
    ASSERT_TRUE(DragTileAlong(*tile, path));
    ASSERT_EQ(overlay->GetChildCount(), 2) << "the title lies on the overlay row beside the pattern";
    const BlockBase* titleBlock = nullptr;
    for (int i = 0; i < overlay->GetChildCount(); ++i) {
        if (overlay->GetChild(i) != patternBlock) {
            titleBlock = dynamic_cast<const BlockBase*>(overlay->GetChild(i));
        }
    }
    ASSERT_NE(titleBlock, nullptr);
    EXPECT_NEAR(titleBlock->GetStart(), 1800.0, 100.0);
    ASSERT_LT(titleBlock->GetEnd(), patternBlock->GetEnd()) << "the title lies inside the pattern clip";
    QWidget* title = Table()->timelineClipViewForObj(titleBlock);
    QWidget* patternView = Table()->timelineClipViewForObj(patternBlock);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(patternView, nullptr);

    const QRectF titleFrame = TableFrame(overlayRow, title);
    const QRectF patternFrame = TableFrame(overlayRow, patternView);
    // Inside the title's body (below the tab strip), where the pattern lies under it.
    const QRectF covered(titleFrame.left() + 30.0, titleFrame.top() + 16.0, 24.0, titleFrame.height() - 24.0);
    const QPoint onTitle = InWindow(covered.center());
    const QPoint onPatternAlone = InWindow(QPointF((patternFrame.left() + titleFrame.left()) / 2.0, covered.center().y()));
    const double tabOffset = qobject_cast<VELapClip*>(title) != nullptr ? qobject_cast<VELapClip*>(title)->currentOffset() : 0.0;
    const QPoint onTitleTab = InWindow(QPointF(titleFrame.left() + tabOffset + 8.0, titleFrame.top() + 5.0));
    const auto patternShows = [&] { return fwtest::PictureHues(PixelsOf(ScreenImage()), OnScreen(covered)) >= 3; };
    const struct {
        const char* what;
        QPoint at;
        QWidget* selected;
        bool patternOnTop;
    } clicks[] = {
        {"the title's body over the pattern", onTitle, title, false},
        {"the pattern beside the title", onPatternAlone, patternView, true},
        {"the title's tab", onTitleTab, title, false},
        {"the title's body again", onTitle, title, false},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        Click(click.at);
        EXPECT_EQ(Selected(), click.selected) << "the clicked clip is the selected one";
        if (click.patternOnTop) {
            EXPECT_TRUE(SpinUntil(patternShows, 5000)) << "the pattern is drawn over the title's body";
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(patternShows()) << "the title is drawn over the pattern";
        }
    }
    Shot("title-over-pattern");
    EXPECT_EQ(overlay->GetChildCount(), 2);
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
