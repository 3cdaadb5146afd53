// The reference-line control: grabbing and moving lines, dragging lines in, snapping to the clips
// shown, and the undo history of every change, also across a rebuilt preview.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ControlBench.h"
#include "preview/CGLRefLineCtrl.h"
#include "preview/CReflineCommand.h"

namespace {

class RefLineCtrl : public ControlBench {
protected:
    CGLRefLineCtrl& control() { return *mgr->getRefLineCtrl(); }
    CommandManager& history() { return timeline.GetCommandManager(); }

    bool press(double x, double y) { return control().onMouseDown(LeftButton, 0, shape, PairF{x, y}); }
    // Drags a line of `type` (0 horizontal, 1 vertical, 2 both) in from the rulers to (x, y).
    void dragIn(int type, uint32_t colour, double x, double y, bool drop = true) {
        ASSERT_TRUE(control().onDragEnter(DragEnterFlags{type, colour}, shape));
        ASSERT_TRUE(control().onDragMove(shape, PairF{x, y}));
        if (drop) {
            ASSERT_TRUE(control().onDrop(shape));
        }
    }
    std::vector<double> values() {
        std::vector<double> out;
        for (const RefLine& line : control().getLines()) {
            out.push_back(line.value);
        }
        return out;
    }

    DragArea::MouseShape shape = DragArea::Crosshair;
};

}  // namespace

TEST_F(RefLineCtrl, APressGrabsALineWithinTwoAndAHalfUnits) {
    open(1000, 500);
    mgr->setRefLines({{false, 0.3, 0, 0, 255}});
    ASSERT_TRUE(press(0.3024, 0.5));
    EXPECT_EQ(shape, DragArea::LineMoveHorizontal);
    EXPECT_TRUE(control().getLines().empty()) << "the grabbed line is being dragged";
    ASSERT_TRUE(control().onMouseUp(LeftButton, 0, shape, PairF{0.3024, 0.5}));
    EXPECT_EQ(values(), std::vector<double>{0.3});
    EXPECT_FALSE(history().CanUndo()) << "a press without a move records nothing";
    EXPECT_FALSE(press(0.3026, 0.5)) << "out of reach: the press goes on to the other controls";
}

TEST_F(RefLineCtrl, ADroppedCrossIsOneUndoStepAndAnAbandonedDragNone) {
    open(1000, 500);
    dragIn(2, 0xFF8000, 0.4, 0.6);
    const std::vector<RefLine> lines = control().getLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].isHorizontal);
    EXPECT_DOUBLE_EQ(lines[0].value, 0.6);
    EXPECT_FALSE(lines[1].isHorizontal);
    EXPECT_DOUBLE_EQ(lines[1].value, 0.4);
    for (const RefLine& line : lines) {
        EXPECT_EQ(line.r, 255);
        EXPECT_EQ(line.g, 128);
        EXPECT_EQ(line.b, 0);
    }
    timeline.Undo();
    EXPECT_TRUE(control().getLines().empty());
    timeline.Redo();
    EXPECT_EQ(values(), (std::vector<double>{0.6, 0.4}));

    // In and out again: nothing added, nothing recorded.
    timeline.GetCommandManager().Clear();
    dragIn(0, 0x00FF00, 0.2, 0.3, false);
    ASSERT_TRUE(control().onDragExit(shape));
    EXPECT_EQ(values(), (std::vector<double>{0.6, 0.4}));
    EXPECT_FALSE(history().CanUndo());
}

TEST_F(RefLineCtrl, MovedLinesSnapToClipCornersThenCentresThenTheMiddle) {
    // 12 units of a 1000-wide view are 0.012. The clip's corners lie at x 0.27 and 0.77, its centre
    // at 0.52.
    open(1000, 500);
    show({addClip(0.52, 0.5, 0.5, 0.5)});
    struct Case {
        double x;
        double expected;
    };
    for (const Case& c : {Case{0.27 + 0.0119, 0.27}, Case{0.27 + 0.0121, 0.27 + 0.0121}, Case{0.51, 0.52},
                          Case{0.49, 0.5}}) {
        mgr->setRefLines({{false, 0.9, 0, 0, 0}});
        ASSERT_TRUE(press(0.9, 0.5));
        ASSERT_TRUE(control().onMouseMove(LeftButton, 0, shape, PairF{c.x, 0.5}));
        ASSERT_TRUE(control().onMouseUp(LeftButton, 0, shape, PairF{c.x, 0.5}));
        EXPECT_EQ(values(), std::vector<double>{c.expected}) << "moved to " << c.x;
    }
}

TEST_F(RefLineCtrl, LockedLinesCannotBeGrabbedButLinesStillArrive) {
    open(1000, 500);
    mgr->setRefLines({{false, 0.3, 0, 0, 255}});
    mgr->setRefLinesLocked(true);
    EXPECT_FALSE(press(0.3, 0.5));
    dragIn(1, 0x0000FF, 0.7, 0.5);
    EXPECT_EQ(values(), (std::vector<double>{0.3, 0.7}));
}

TEST_F(RefLineCtrl, ClearingRecordsOneCommandAndOnlyWhenThereWereLines) {
    open(1000, 500);
    control().clearLines();
    EXPECT_FALSE(history().CanUndo());
    mgr->setRefLines({{false, 0.2, 0, 0, 0}, {true, 0.4, 0, 0, 0}, {false, 0.6, 0, 0, 0}});
    mgr->clearRefLines();
    EXPECT_TRUE(control().getLines().empty());
    timeline.Undo();
    EXPECT_EQ(values(), (std::vector<double>{0.2, 0.4, 0.6}));
    EXPECT_FALSE(history().CanUndo()) << "one command for all three";
}

TEST_F(RefLineCtrl, UndoAfterThePreviewWasRebuiltReachesTheNewPreview) {
    open(1000, 500);
    dragIn(1, 0x0000FF, 0.7, 0.5);
    const std::vector<RefLine> saved = mgr->getRefLines();

    // The preview goes away and is built again for the same timeline; the player gives it its lines.
    rebuild(1000, 500);
    mgr->setRefLines(saved);
    timeline.Undo();
    EXPECT_TRUE(control().getLines().empty());
    timeline.Redo();
    EXPECT_EQ(values(), std::vector<double>{0.7});

    // With no preview at all, undo has nothing to change and touches nothing.
    resetManager();
    timeline.Undo();
    timeline.Redo();
}

TEST(RefLineHandles, OneHandlePerOwnerWhateverTheThreadsAskingForIt) {
    // Previews of several timelines made and dropped on several threads at once: while anyone keeps
    // an owner's handle, every thread gets that same handle; other owners get their own.
    int owners[3] = {};
    std::vector<std::shared_ptr<RefLineHandle>> kept(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kept.size(); ++t) {
        threads.emplace_back([&, t] {
            kept[t] = RefLineHandle::forOwner(&owners[0]);
            for (int i = 0; i < 1000; ++i) {
                std::shared_ptr<RefLineHandle> passing = RefLineHandle::forOwner(&owners[1 + i % 2]);
                EXPECT_NE(passing, kept[t]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::shared_ptr<RefLineHandle>& handle : kept) {
        EXPECT_EQ(handle, kept[0]);
    }
    EXPECT_EQ(RefLineHandle::forOwner(&owners[0]), kept[0]);
    EXPECT_NE(RefLineHandle::forOwner(nullptr), RefLineHandle::forOwner(nullptr)) << "no owner, no sharing";
}
