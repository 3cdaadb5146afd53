// The row cell's mouse work on clips: clicks and Ctrl-clicks, the dead zone before a move, trims
// with their range limit, snapping, the 1 ms rule and Escape, group moves and their labels, and the
// row position of a move. Test row cells with the table, a recording delegate and 2 pt per frame
// at 25 fps (50 pt per second).
#include "TableTestRig.h"

using namespace tabletest;

namespace {

// Row 0: clip a over 50..150 pt (1000..3000 ms); row 1: b over 300..400 (6000..8000 ms); row 2: c
// over 500..550 (10000..11000 ms).
struct TrackRig : TableRig {
    TrackRig() {
        a = Cell(0)->addClip("a", 1000, 3000);
        b = Cell(1)->addClip("b", 6000, 8000);
        c = Cell(2)->addClip("c", 10000, 11000);
        log.clear();
    }
    // Presses at document x in row 0's cell, moves by `steps` (dx, dy each) and releases or not.
    void Drag(double x, int steps, double dx, double dy, bool release = true, Qt::KeyboardModifiers mods = {}) {
        TestRowCell* cell = Cell(0);
        Press(cell, InCell(0, x), mods);
        for (int i = 1; i <= steps; ++i) {
            Move(cell, InCell(0, x + dx * i, 30 + dy * i));
        }
        if (release) {
            Release(cell, InCell(0, x + dx * steps, 30 + dy * steps), mods);
        }
    }
    ClipMouseTracking& Tracking() { return *Cell(0)->tracking(); }
    TestClip* a = nullptr;
    TestClip* b = nullptr;
    TestClip* c = nullptr;
};

}  // namespace

TEST(MouseTracking, PressReleasedBeforeTheSeventhDragIsAClickAtTheGridX) {
    for (int drags : {0, 1, 5, 6}) {
        TrackRig rig;
        rig.table->selectClips({rig.b}, false);
        rig.log.clear();
        rig.Drag(100, drags, 0.6, 0);  // released at 100 + 0.6 * drags
        const double releasedAt = std::lround(100 + 0.6 * drags);  // the event's whole point
        EXPECT_TRUE(rig.Has("click a at " + Num(rig.table->rulerView()->uniformPos(releasedAt)))) << drags;
        EXPECT_FALSE(rig.Has("drag begin a")) << drags;
        EXPECT_EQ(Names(rig.table->selectedClips()), "[a]") << drags;
        EXPECT_EQ(rig.table->selectedRow(), 0);
    }
    // The grid: 2 pt per frame, so 101.2 reports 102 (frame 51).
    TrackRig rig;
    rig.Drag(100, 2, 0.6, 0);
    EXPECT_TRUE(rig.Has("click a at 102"));
}

TEST(MouseTracking, CtrlClickAddsOrRemovesWithoutAClick) {
    TrackRig rig;
    rig.table->selectClips({rig.b}, false);
    rig.log.clear();
    rig.Drag(100, 0, 0, 0, true, Qt::ControlModifier);
    EXPECT_EQ(Names(rig.table->selectedClips()), "[a,b]");
    EXPECT_FALSE(rig.Has("click a at 100"));
    rig.Drag(100, 0, 0, 0, true, Qt::ControlModifier);
    EXPECT_EQ(Names(rig.table->selectedClips()), "[b]");
    EXPECT_TRUE(rig.Has("selection [b]"));
    EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.rfind("click", 0) == 0; }), 0);
}

TEST(MouseTracking, TheSeventhDragStartsTheMove) {
    TrackRig rig;
    rig.Drag(100, 6, 1, 0, false);
    EXPECT_FALSE(rig.Has("drag begin a"));
    EXPECT_EQ(rig.Tracking().phase(), ClipMouseTracking::Phase::Pressed);
    Move(rig.Cell(0), rig.InCell(0, 107));
    EXPECT_TRUE(rig.Has("drag begin a"));
    EXPECT_TRUE(rig.a->moving);
    EXPECT_EQ(rig.table->activeClipTracking(), &rig.Tracking());
    Move(rig.Cell(0), rig.InCell(0, 120));
    EXPECT_TRUE(rig.Has("drag update 0.5 1400"));  // 20 pt later: 1000 + 400 ms, centre in the middle of row 0
    Release(rig.Cell(0), rig.InCell(0, 120));
    EXPECT_TRUE(rig.Has("drag end a"));
    EXPECT_FALSE(rig.a->moving);
    EXPECT_FALSE(rig.Tracking().moveStartFrames().has_value());
    EXPECT_EQ(rig.table->activeClipTracking(), nullptr);
    // A seek kind seeks instead.
    rig.Cell(0)->dragType = 1;
    rig.log.clear();
    rig.Drag(100, 8, 1, 0);
    EXPECT_TRUE(rig.Has("seek start a"));
    EXPECT_TRUE(rig.Has("seek a 8"));
    EXPECT_TRUE(rig.Has("seek end a confirm"));
}

TEST(MouseTracking, RightEdgeTrimFollowsLimitsSnapsAndChangesOnlyOverOneMs) {
    const struct {
        const char* what;
        double rangeEndMs;  // where the right edge may go at most
        double snapAt;      // another clip's start (0: none)
        double dx;
        double width;       // the proposed frame's width
        std::optional<double> delta;  // the trim sent at the release
        bool highlighted;
    } cases[] = {
        {"30 pt wider", 100000, 0, 30, 130, 600, false},
        {"stopped where the clip's range ends", 3200, 0, 30, 110, 200, false},
        {"snapped to an edge 6 pt away", 100000, 3720, 30, 136, 720, true},
        {"not snapped 8 pt away", 100000, 3740, 30, 130, 600, false},
        {"no change: nothing sent", 100000, 0, 0.4, 100, std::nullopt, false},
    };
    for (const auto& c : cases) {
        TrackRig rig;
        rig.a->rightRange = {0, c.rangeEndMs};
        if (c.snapAt > 0) {
            rig.Cell(2)->addClip("s", c.snapAt, c.snapAt + 1000);
        }
        TestRowCell* cell = rig.Cell(0);
        Press(cell, rig.InCell(0, 148));  // within 5 pt of the right edge at 150
        Move(cell, rig.InCell(0, 148 + c.dx / 2));
        EXPECT_TRUE(rig.a->moving) << c.what;
        Move(cell, rig.InCell(0, 148 + c.dx));
        const auto& update = rig.Tracking().resizeUpdateFrame();
        EXPECT_DOUBLE_EQ(update.frame.width(), c.width) << c.what;
        EXPECT_DOUBLE_EQ(update.frame.x(), 50) << c.what;
        const QRectF shown = rig.table->pointerView()->resizeRect();
        EXPECT_DOUBLE_EQ(shown.width(), c.width) << c.what;
        ASSERT_EQ(rig.Tracking().lastSnapLines().size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(rig.Tracking().lastSnapLines()[0].position, 50 + c.width) << c.what;
        EXPECT_EQ(rig.Tracking().lastSnapLines()[0].highlight, c.highlighted) << c.what;
        Release(cell, rig.InCell(0, 148 + c.dx));
        if (c.delta) {
            EXPECT_TRUE(rig.Has("resize a 2 " + Num(*c.delta))) << c.what;
        } else {
            EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.rfind("resize", 0) == 0; }), 0)
                << c.what;
        }
        EXPECT_TRUE(rig.table->pointerView()->resizeRect().isEmpty()) << c.what;
        EXPECT_FALSE(rig.table->pointerView()->displayAlign()) << c.what;
        EXPECT_FALSE(rig.a->moving) << c.what;
        EXPECT_EQ(Names(rig.table->selectedClips()), "[a]") << c.what;  // a trimmed clip is the only selected one
    }
}

TEST(MouseTracking, LeftEdgeTrimKeepsTheRightEdgeAndStopsAtTheOrigin) {
    TrackRig rig;
    rig.a->leftRange = {0, 2500};
    TestRowCell* cell = rig.Cell(0);
    Press(cell, rig.InCell(0, 52));
    Move(cell, rig.InCell(0, 40));
    Move(cell, rig.InCell(0, -200));  // far left of the time origin: limited to the range start
    const auto& update = rig.Tracking().resizeUpdateFrame();
    EXPECT_DOUBLE_EQ(update.frame.x(), 0);
    EXPECT_DOUBLE_EQ(update.frame.right(), 150);
    Release(cell, rig.InCell(0, -200));
    EXPECT_TRUE(rig.Has("resize a 1 -1000"));

    // A rectangle that would begin left of the origin is cut there, its width shrinking alike.
    rig.table->rulerView()->setOriginOffset(30);
    rig.a->leftRange = {-2000, 5000};  // an edge allowed left of time 0 (a model that lets it)
    Press(cell, rig.InCell(0, 32 + 50));
    Move(cell, rig.InCell(0, 60));
    Move(cell, rig.InCell(0, 10));
    const QRectF shown = rig.table->pointerView()->resizeRect();
    EXPECT_DOUBLE_EQ(shown.x(), 30);
    EXPECT_DOUBLE_EQ(shown.right(), 180);
    EXPECT_DOUBLE_EQ(rig.Tracking().lastSnapLines()[0].position, 180);
    QTest::keyClick(rig.table, Qt::Key_Escape);
}

TEST(MouseTracking, EscapeLeavesTheModelAndRemovesTheBoxAndLine) {
    TrackRig rig;
    TestRowCell* cell = rig.Cell(0);
    Press(cell, rig.InCell(0, 148));
    Move(cell, rig.InCell(0, 160));
    Move(cell, rig.InCell(0, 178));
    EXPECT_FALSE(rig.table->pointerView()->resizeRect().isEmpty());
    EXPECT_TRUE(rig.table->pointerView()->displayAlign());
    QTest::keyClick(rig.table, Qt::Key_Escape);
    EXPECT_TRUE(rig.table->pointerView()->resizeRect().isEmpty());
    EXPECT_FALSE(rig.table->pointerView()->displayAlign());
    EXPECT_FALSE(rig.a->moving);
    Release(cell, rig.InCell(0, 178));
    EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.rfind("resize", 0) == 0; }), 0);
    EXPECT_FALSE(rig.Has("click a at 178"));

    // Escape during a move: the move leaves, with one update of no movement first.
    rig.log.clear();
    rig.Drag(100, 9, 3, 0, false);
    QTest::keyClick(rig.table, Qt::Key_Escape);
    ASSERT_GE(rig.log.size(), 3u);
    EXPECT_TRUE(rig.Has("drag update 0.5 1000"));
    EXPECT_TRUE(rig.Has("drag leave a"));
    EXPECT_FALSE(rig.Has("drag end a"));
    // Escape before anything started ends the press as a click.
    rig.log.clear();
    rig.Drag(100, 2, 1, 0, false);
    QTest::keyClick(rig.table, Qt::Key_Escape);
    EXPECT_TRUE(rig.Has("click a at 102"));
}

TEST(MouseTracking, GroupMoveSnapsTheSecondClipsEdgeWithOneHighlightedLabel) {
    TrackRig rig;
    rig.table->selectClips({rig.a, rig.b}, false);
    // Press on a's body (already selected, so the selection stays), then 197 pt to the right: b's
    // left edge comes to 497, 3 pt from c's start at 500.
    TestRowCell* cell = rig.Cell(0);
    Press(cell, rig.InCell(0, 100));
    for (int i = 1; i <= 7; ++i) {
        Move(cell, rig.InCell(0, 100 + i));
    }
    ASSERT_TRUE(rig.Tracking().moveStartFrames().has_value());
    ASSERT_EQ(rig.Tracking().moveStartFrames()->size(), 2u);
    EXPECT_EQ(rig.Tracking().moveStartFrames()->front().start, 1000);  // the clicked clip leads
    Move(cell, rig.InCell(0, 297));
    // The group follows: a starts 5000 ms before c's start, b meets it.
    EXPECT_EQ(rig.Cell(0)->lastTime, 10000 - (6000 - 1000));
    ASSERT_EQ(rig.Tracking().lastSnapLines().size(), 1u);
    EXPECT_EQ(rig.Tracking().lastSnapLines()[0].position, 500);
    EXPECT_TRUE(rig.Tracking().lastSnapLines()[0].highlight);
    EXPECT_EQ(rig.Tracking().lastSnapLines()[0].time, rig.table->timeLabel(10000));
    // Off any point: no label.
    Move(cell, rig.InCell(0, 320));
    EXPECT_TRUE(rig.Tracking().lastSnapLines().empty());
    Release(cell, rig.InCell(0, 320));
    EXPECT_TRUE(rig.Has("selection [a,b]"));
}

TEST(MouseTracking, SingleMoveShowsTwoLabelsAndReportsTheRowUnderItsCentre) {
    TrackRig rig;
    TestRowCell* cell = rig.Cell(0);
    Press(cell, rig.InCell(0, 100));
    for (int i = 1; i <= 7; ++i) {
        Move(cell, rig.InCell(0, 100, 30 + i));
    }
    // The centre of a (30 pt down in row 0) over the lower half of the third row: 135 pt lower.
    Move(cell, rig.InCell(0, 100, 30 + 135));
    EXPECT_GT(rig.Cell(0)->lastRow, 2.5);
    EXPECT_LT(rig.Cell(0)->lastRow, 3.0);
    EXPECT_DOUBLE_EQ(rig.Cell(0)->lastRow, 2.75);
    const auto& lines = rig.Tracking().lastSnapLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].position, 50);
    EXPECT_EQ(lines[1].position, 150);
    EXPECT_EQ(lines[0].time, rig.table->timeLabel(1000));
    EXPECT_EQ(lines[1].time, rig.table->timeLabel(3000));
    // Below every row no update goes out.
    const double before = rig.Cell(0)->lastRow;
    rig.log.clear();
    Move(cell, rig.InCell(0, 100, 30 + 300));
    EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.rfind("drag update", 0) == 0; }), 0);
    EXPECT_EQ(rig.Cell(0)->lastRow, before);
    Release(cell, rig.InCell(0, 100, 330));
    // The main media track's cell shows no labels and collects no snapping entries.
    rig.Cell(0)->mainMedia = true;
    Press(cell, rig.InCell(0, 100));
    for (int i = 1; i <= 8; ++i) {
        Move(cell, rig.InCell(0, 100 + i));
    }
    EXPECT_FALSE(rig.Tracking().moveStartFrames()->front().snap);
    EXPECT_TRUE(rig.Tracking().lastSnapLines().empty());
    Release(cell, rig.InCell(0, 108));
}

TEST(MouseTracking, FrameAndPositionSnapping) {
    const std::optional<std::vector<TableSnapPoint>> points = std::vector<TableSnapPoint>{{100, 1}, {200, 2}};
    EXPECT_FALSE(ClipMouseTracking::testPositionAutoAlign(50, std::nullopt).has_value());
    EXPECT_EQ(ClipMouseTracking::testPositionAutoAlign(106.9, points)->time, 1);
    EXPECT_FALSE(ClipMouseTracking::testPositionAutoAlign(107, points).has_value());
    const struct {
        int direction;
        QRectF in;
        QRectF out;
        double time;
    } cases[] = {
        {2, {10, 0, 185, 5}, {10, 0, 190, 5}, 2},    // right edge to 200
        {1, {95, 0, 50, 5}, {100, 0, 45, 5}, 1},     // left edge to 100, right edge kept
        {0, {97, 0, 50, 5}, {100, 0, 50, 5}, 1},     // whole frame by its left edge
        {0, {40, 0, 57, 5}, {43, 0, 57, 5}, 1},      // else by its right edge
        {0, {300, 0, 10, 5}, {300, 0, 10, 5}, -1},   // nothing near
    };
    for (const auto& c : cases) {
        QRectF frame = c.in;
        const auto snap = ClipMouseTracking::testFrameAutoAlign(frame, c.direction, points);
        EXPECT_EQ(frame, c.out) << c.direction;
        EXPECT_EQ(snap ? snap->time : -1, c.time);
    }
}
