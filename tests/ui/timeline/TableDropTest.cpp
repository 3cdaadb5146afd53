// Drops from the media library onto the track table: the nodes read from the library grid's own
// drag data, the row value, the snapped time and the snap line, and the drag messages.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "TableTestRig.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "ui/library/LibraryDoubles.h"
#include "util/DragTypes.h"

using namespace tabletest;

namespace {

// A library grid with a two-second video and a transition, and the table rig (2 pt per frame:
// 50 pt per second; clip "a" of row 0 spans 200..250).
class TableDrop : public ::testing::Test {
protected:
    // Builds from the inside out: media objects, the nodes over them, the group holding the nodes,
    // then the grid that lists the group. The clip at 4000 to 5000 ms gives the row its edges at
    // 200 and 250, and the two-second video is 100 points wide at this scale.
    void SetUp() override {
        video = std::make_unique<TestMediaFile>("v1", "v.mp4", 2);
        effect = std::make_unique<FakeEffect>("wipe");
        videoNode = MakeLibraryLeaf(LibraryNodeClass::Media, video.get())->asLibraryNode();
        transitionNode = MakeLibraryLeaf(LibraryNodeClass::VideoTransition, effect.get())->asLibraryNode();
        group = std::make_shared<AppMediaGroup>(nullptr, QStringLiteral("All"), LibraryNodeList{videoNode, transitionNode});
        grid = std::make_unique<VEResourceViewController>(1, nullptr);
        // The callback reads group whenever it is called, so the group has to be in place before
        // the grid asks for its media.
        grid->setMediaSource([this] { return LibraryNodeList{group->asLibraryNode()}; });
        grid->resize(640, 480);
        grid->updateSortType(0, QString(), true, true);
        rig.Cell(0)->addClip("a", 4000, 5000);
    }
    // Gets the drag data by the same call a real drag from the grid uses. A node the grid does not
    // list fails the expectation and yields null, so callers assert the result before using it.
    std::unique_ptr<QMimeData> DataOf(const std::shared_ptr<ILibraryNode>& node) {
        const auto path = grid->indexPathOfBaseNode(node);
        EXPECT_TRUE(path.has_value());
        return path ? grid->writeItemsAtIndexPaths({*path}) : nullptr;
    }

    // The order of the members matters on destruction: the grid goes first, then the group and the
    // nodes, and last the media objects that the nodes were built over by plain pointer.
    TableRig rig;
    std::unique_ptr<TestMediaFile> video;
    std::unique_ptr<FakeEffect> effect;
    std::shared_ptr<ILibraryNode> videoNode;
    std::shared_ptr<ILibraryNode> transitionNode;
    std::shared_ptr<AppMediaGroup> group;
    std::unique_ptr<VEResourceViewController> grid;
};

}  // namespace

TEST_F(TableDrop, NodesComeOnlyFromThisProcesssLibraryDrag) {
    auto data = DataOf(videoNode);
    ASSERT_TRUE(data);
    EXPECT_EQ(LTimelineTableView::draggedMediaNodes(data.get()), LibraryNodeList{videoNode});
    // Both kinds in the table's type order: the video before the transition.
    auto both = grid->writeItemsAtIndexPaths({*grid->indexPathOfBaseNode(transitionNode), *grid->indexPathOfBaseNode(videoNode)});
    // The paths were passed with the transition first, so the result shows that the order comes
    // from the type and not from the drag.
    EXPECT_EQ(LTimelineTableView::draggedMediaNodes(both.get()), (LibraryNodeList{videoNode, transitionNode}));
    // The same formats from another program (no token, not the grid's data) yield nothing.
    QMimeData foreign;
    // Copies the grid's own bytes, so the payload is identical and the refusal can't be due to its
    // content.
    foreign.setData(QString(kVideoDragType), data->data(QString(kVideoDragType)));
    EXPECT_TRUE(LTimelineTableView::draggedMediaNodes(&foreign).isEmpty());
    EXPECT_TRUE(LTimelineTableView::draggedMediaNodes(nullptr).isEmpty());
}

TEST_F(TableDrop, RowValueIsTheFractionOfTheRowUnderThePointer) {
    // With snapping off, the time is the plain conversion of the item's left edge.
    rig.table->setEnableMagnetic(false);
    const LibraryNodeList nodes{videoNode};
    // Rows are 60 high, so 150 / 60 is 2.5, the middle of row 2, and 15 / 60 is 0.25. At 200 the
    // pointer is below the last row, which ends at 180, and the value is −1.
    EXPECT_DOUBLE_EQ(rig.table->dropTargetAt({400, 150}, nodes).rowPosition, 2.5);
    EXPECT_DOUBLE_EQ(rig.table->dropTargetAt({400, 15}, nodes).rowPosition, 0.25);
    EXPECT_DOUBLE_EQ(rig.table->dropTargetAt({400, 200}, nodes).rowPosition, -1.0);
    // The item's left edge is 20 points left of the pointer.
    EXPECT_EQ(rig.table->dropTargetAt({420, 150}, nodes).time, rig.table->rulerView()->msecFromPos(400));
}

TEST_F(TableDrop, SnappingByEdgeDistanceVisibilityKindAndRow) {
    LTimelineRulerView* ruler = rig.table->rulerView();
    // An edge snaps when it is less than 7 points from a clip edge. In the first case the left
    // edge is at 193.1, 6.9 from 200, and takes 4000 ms. In the fourth the left edge is at 103 and
    // the right at 203, 3 from 200, so the start becomes 4000 − 2000 = 2000 ms. The other cases
    // take away one condition at a time.
    const struct {
        const char* what;
        double pointerX;  // the item's left edge is 20 points left of it
        double pointerY;
        bool transition;
        double hscroll;
        bool magnetic;
        // Empty means the time must equal the plain conversion of the left edge, and the target
        // must carry no snap.
        std::optional<double> snapped;  // the snapped time, or unsnapped
        // Kept apart from the snap, because over the top row or over no row the time snaps while
        // the line stays hidden.
        bool line;
    } cases[] = {
        {"left edge 6.9 pt from the clip's start snaps", 200 - 6.9 + 20, 150, false, 0, true, 4000, true},
        {"left edge 7 pt away does not", 200 - 7 + 20, 150, false, 0, true, std::nullopt, false},
        {"right edge 7 pt away does not", 100 - 7 + 20, 150, false, 0, true, std::nullopt, false},
        {"right edge meets the clip's start: its time minus the duration", 100 + 3 + 20, 150, false, 0, true, 2000, true},
        {"a transition never snaps nor shows a line", 200 - 3 + 20, 150, true, 0, true, std::nullopt, false},
        {"a point outside the visible area never attracts", 200 + 3 + 20, 150, false, 210, true, std::nullopt, false},
        {"over the top row the time snaps but no line shows", 200 + 3 + 20, 30, false, 0, true, 4000, false},
        {"over no row the same", 200 + 3 + 20, 250, false, 0, true, 4000, false},
        {"with snapping off nothing snaps", 200 + 3 + 20, 150, false, 0, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        rig.table->horizontalScrollBar()->setValue(static_cast<int>(c.hscroll));
        // A scroll bar clamps its value to its range, so this makes sure the offset was really
        // reached. Otherwise the case with the clip's start scrolled out of view would test
        // nothing.
        ASSERT_EQ(rig.table->horizontalOffset(), c.hscroll) << c.what;
        rig.table->setEnableMagnetic(c.magnetic);
        const auto target = rig.table->dropTargetAt({c.pointerX, c.pointerY}, {c.transition ? transitionNode : videoNode});
        // Computed with the table's own ruler after scrolling, so the exact comparison below
        // holds.
        const double unsnapped = ruler->msecFromPos(c.pointerX - 20);
        EXPECT_EQ(target.time, c.snapped.value_or(unsnapped)) << c.what;
        EXPECT_EQ(target.snap.has_value(), c.snapped.has_value()) << c.what;
        EXPECT_EQ(target.showLine, c.line) << c.what;
    }
}

TEST_F(TableDrop, DragMessagesCarryTheNodesRowAndTime) {
    auto data = DataOf(videoNode);
    QWidget* viewport = rig.table->viewport();
    // Puts the item's left edge at 197, 3 points before the clip's start, and the pointer in the
    // middle of row 2. That is where the update {2.5, 4000} below comes from. At turns the table
    // point into a viewport point.
    const QPointF at = rig.At({200 - 3 + 20, 150});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(rig.table->pointerView()->displayAlign());
    ASSERT_EQ(rig.delegate.enteredNodes.size(), 1u);
    EXPECT_EQ(rig.delegate.enteredNodes[0], LibraryNodeList{videoNode});
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    // One update after the move means that the enter before it sent none.
    ASSERT_EQ(rig.delegate.updates.size(), 1u);
    EXPECT_EQ(rig.delegate.updates[0], (std::pair<double, double>{2.5, 4000}));
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Looks for the end message and then at the entry right after it: the delegate hears of the
    // drop first, and the selection message follows with nothing in between.
    const auto end = std::find(rig.log.begin(), rig.log.end(), "drag end 1");
    ASSERT_NE(end, rig.log.end());
    ASSERT_NE(end + 1, rig.log.end());
    EXPECT_EQ(*(end + 1), "selection nil");
    // The drop has to switch the alignment display off again, as leaving does further down; the
    // enter had switched it on.
    EXPECT_FALSE(rig.table->pointerView()->displayAlign());

    // Data without the process token: the delegate hears of the drag with no nodes.
    QMimeData foreign;
    // The type is one the table takes and the content looks like a library item, so the drag is
    // announced, but with a node count of 0.
    foreign.setData(QString(kVideoDragType), R"({"items":[[0,0,"v1"]]})");
    QDragEnterEvent other(at.toPoint(), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &other);
    EXPECT_TRUE(rig.Has("drag enter 0"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_TRUE(rig.Has("drag leave 0"));
    EXPECT_FALSE(rig.table->pointerView()->displayAlign());

    // A delegate that takes no drags: no copy, no drop.
    rig.delegate.handlesDrags = false;
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_NE(refused.dropAction(), Qt::CopyAction);
    QDragMoveEvent refusedMove(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refusedMove);
    EXPECT_FALSE(refusedMove.isAccepted());
    // Data of no library type is not taken at all.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent plain(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &plain);
    EXPECT_FALSE(plain.isAccepted());
}
