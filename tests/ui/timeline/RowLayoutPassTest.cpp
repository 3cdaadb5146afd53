// The main track's row cell over a real timeline of many clips: one edit (a command, its undo or
// redo) lays the row out once, however many clips it moves, and leaves every view where a row
// built afresh over the same track places it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPropertyAnimation>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TimelineFixture.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VETransitionClip.h"

namespace timelinetest {
namespace {

struct PassTable : TimelineCellTable {
    LTimelineRulerView* ruler = nullptr;
    LTimelinePointer* pointer = nullptr;
    LTimelineRulerView* tableRulerView() const override { return ruler; }
    LTimelinePointer* pointerView() const override { return pointer; }
    double enclosingContentWidth() const override { return 1200.0; }
};

// The main track's cell, counting its layout passes.
class CountingMediaCell : public VEMediaCellView {
public:
    using VEMediaCellView::VEMediaCellView;
    void layoutSubViews(bool animate, bool updateScrollerFrame) override {
        ++passes;
        VEMediaCellView::layoutSubViews(animate, updateScrollerFrame);
    }
    int passes = 0;
};

class RowLayoutPassTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        NeverAnimate();
        window.resize(1200, 400);
        table.ruler = new LTimelineRulerView(&window);
        table.ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(table.ruler));
        table.ruler->setMeasurementUnits(QStringLiteral("frames"));
        table.ruler->setGeometry(0, 0, 1200, 50);
        table.ruler->updateRulerView(2.0);
        table.pointer = new LTimelinePointer(&window);
        table.pointer->setGeometry(0, 50, 1200, 350);
    }
    // Every reading of the clock lies 2 s after the last: frames are set, never animated, so that a
    // view's frame is its target at once.
    static void NeverAnimate() {
        TimelineWrapper::setClock([] {
            static auto now = std::chrono::steady_clock::now();
            now += std::chrono::seconds(2);
            return now;
        });
    }
    void TearDown() override {
        qDeleteAll(window.findChildren<LTimelineTableCellView*>(Qt::FindDirectChildrenOnly));
        TimelineFixture::TearDown();
    }
    // `count` clips of one file end to end on the main track (`joined`: with a transition over each
    // joint), shown by a counting cell.
    void Fill(int count, bool joined = false) {
        MediaFileResource* media = Media("clip4.mp4");
        for (int i = 0; i < count; ++i) {
            auto* block = new MediaFileBlock(media);
            ASSERT_TRUE(block->InitAttribute());
            ASSERT_TRUE(ModelTrack(kVideo)->AddBlock(block, i * 4000.0));
            blocks.push_back(block);
        }
        dynamic_cast<VideoTrack*>(ModelTrack(kVideo))->PackBlocks();
        if (joined) {
            for (size_t i = 0; i + 1 < blocks.size(); ++i) {
                Join(blocks[i], blocks[i + 1], blocks[i + 1]->GetStart() - 500.0);
            }
            timeline.ResetUndoHistory();
        }
        const size_t mirrored = joined ? 2 * static_cast<size_t>(count) - 1 : static_cast<size_t>(count);
        ASSERT_TRUE(SpinUntil([&] { return Track(kVideo)->resClips().size() >= mirrored; }, 20000));
        cell = MakeCell();
        ASSERT_EQ(cell->clipCells().size(), static_cast<size_t>(count));
        cell->passes = 0;
    }
    CountingMediaCell* MakeCell() {
        auto* made = new CountingMediaCell(&window);
        made->setGeometry(0, 50, 1200, 100);
        made->setTableView(&table);
        made->setVisibleDocumentRect(0, 1200);
        made->setObjectValue(Track(kVideo));
        made->createClipsView();
        return made;
    }
    void SelectOnly(BlockBase* block) {
        timeline.UnselectAll();
        block->SetStatusFlag(GIS_SELECTED);
        timeline.AddSelectedBlock(block);
    }
    // The frame of every view of a cell by the block it shows.
    static std::map<const BlockBase*, QRectF> Frames(const LTimelineTableCellView* row) {
        std::map<const BlockBase*, QRectF> frames;
        for (const LTimelineClipView* view : row->clipCells()) {
            const auto medias = view->representedMedias();
            frames[medias.empty() ? nullptr : medias.back()->c_pointer()] = view->frame();
        }
        return frames;
    }
    // The views of the counting cell stand where a row built afresh puts them.
    void ExpectFramesOfAFreshRow(const std::string& after) {
        const std::map<const BlockBase*, QRectF> laidOut = Frames(cell);
        CountingMediaCell* fresh = MakeCell();
        const std::map<const BlockBase*, QRectF> expected = Frames(fresh);
        EXPECT_EQ(laidOut.size(), expected.size()) << after;
        size_t wrong = 0;
        for (const auto& [block, frame] : expected) {
            const auto found = laidOut.find(block);
            if (found == laidOut.end() || found->second != frame) {
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u) << after;
        // The cell under test stays the track's agent.
        delete fresh;
        cell->setObjectValue(Track(kVideo));
    }

    QWidget window;
    PassTable table;
    CountingMediaCell* cell = nullptr;
    std::vector<BlockBase*> blocks;
};

// Each edit moves the clips after the one it changes: the row is laid out once for it.
TEST_F(RowLayoutPassTest, OneEditLaysTheRowOutOnceWhateverItMoves) {
    for (int count : {40, 400}) {
        SCOPED_TRACE(count);
        if (cell != nullptr) {
            delete cell;
            cell = nullptr;
            while (ModelTrack(kVideo)->GetChildCount() > 0) {
                delete ModelTrack(kVideo)->RemoveChild(ModelTrack(kVideo)->GetChild(0));
            }
            ASSERT_TRUE(SpinUntil([&] { return Track(kVideo)->resClips().empty(); }, 20000));
            blocks.clear();
            timeline.ResetUndoHistory();
        }
        Fill(count);
        BlockBase* second = blocks.at(1);
        const struct {
            const char* name;
            std::function<void()> edit;
        } edits[] = {
            {"delete", [&] { SelectOnly(second); timeline.Delete(); }},
            {"undo", [&] { timeline.Undo(); }},
            {"redo", [&] { timeline.Redo(); }},
            {"undo again", [&] { timeline.Undo(); }},
            {"trim", [&] { timeline.TrimeEnd(second, -1000.0); }},
            {"undo of the trim", [&] { timeline.Undo(); }},
            {"split", [&] {
                 SelectOnly(second);
                 timeline.SetPointerPosition(second->GetStart() + 1000.0);
                 timeline.Clip();
             }},
            {"undo of the split", [&] { timeline.Undo(); }},
        };
        for (const auto& edit : edits) {
            cell->passes = 0;
            edit.edit();
            EXPECT_EQ(cell->passes, 1) << edit.name;
            ExpectFramesOfAFreshRow(edit.name);
        }
    }
}

// A ripple of a long row (the first clip goes, all others move left, and come back) leaves every
// view where a fresh layout of the row puts it.
TEST_F(RowLayoutPassTest, FramesAfterARippleOfALongRowAreAFreshLayouts) {
    Fill(1000);
    SelectOnly(blocks.front());
    timeline.Delete();
    ExpectFramesOfAFreshRow("the delete");
    EXPECT_EQ(cell->clipCells().size(), 999u);
    timeline.Undo();
    ExpectFramesOfAFreshRow("its undo");
    EXPECT_EQ(cell->clipCells().size(), 1000u);
    // Ruler ranges follow the views.
    auto* ruler = dynamic_cast<LTimelineMainRulerCell*>(table.ruler->rulerCell());
    ASSERT_NE(ruler, nullptr);
    size_t offRange = 0;
    for (const auto& range : ruler->colorRanges()) {
        const auto* view = static_cast<const LTimelineClipView*>(range.key);
        for (const LTimelineClipView* shown : cell->clipCells()) {
            if (shown == view && (range.range.location != shown->frame().x() || range.range.length != shown->frame().width())) {
                ++offRange;
            }
        }
    }
    EXPECT_EQ(offRange, 0u);
}

// Counts the restacking of transition views: Qt tells a widget of each change of its place among
// its siblings.
class RestackCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange && qobject_cast<VETransitionClip*>(watched) != nullptr) {
            ++restacked;
        }
        return false;
    }
    int restacked = 0;
};

// A long row of clips with a transition at every joint: an edit near its start moves every
// transition after it, yet only those in view slide, and the views it puts back (an undone delete,
// a click's raise) go under the transitions without the transitions being restacked.
TEST_F(RowLayoutPassTest, AnEditOfAJoinedRowSlidesAndRestacksOnlyWhatItTouches) {
    constexpr int kClips = 200;
    ASSERT_NO_FATAL_FAILURE(Fill(kClips, true));
    ASSERT_EQ(cell->overlayCells().size(), static_cast<size_t>(kClips - 1));
    // Most of the row lies out of view.
    ASSERT_GT(cell->overlayCells().back()->frame().x(), 4.0 * cell->visibleRect().right())
        << cell->overlayCells().back()->frame().x() << " " << cell->visibleRect().right();

    // A clock that stands still: each edit's layout animates, as right after a user's undo.
    TimelineWrapper::setClock([at = std::chrono::steady_clock::now()] { return at; });
    RestackCounter counter;
    qApp->installEventFilter(&counter);
    // The transitions sliding after an edit, and those of them whose frame lies out of view.
    const auto sliding = [&] {
        std::pair<int, int> n;
        for (const LTimelineClipView* view : cell->overlayCells()) {
            if (cell->frameAnimation(view) != nullptr) {
                ++n.first;
                n.second += cell->visibleRect().intersects(view->frame()) ? 0 : 1;
            }
        }
        return n;
    };
    // Every transition the row shows stands above every clip it shows among the row's widgets.
    const auto transitionsOnTop = [&] {
        const QObjectList children = cell->children();
        qsizetype highestClip = -1;
        qsizetype lowestTransition = children.size();
        for (const LTimelineClipView* view : cell->clipCells()) {
            highestClip = std::max(highestClip, children.indexOf(view));
        }
        for (const LTimelineClipView* view : cell->overlayCells()) {
            lowestTransition = std::min(lowestTransition, children.indexOf(view));
        }
        return highestClip < lowestTransition;
    };
    BlockBase* second = blocks.at(1);
    const struct {
        const char* name;
        std::function<void()> edit;
        int mostRestacked;  // the transitions the edit itself adds
        bool moves;         // the transitions after the edited clip
    } edits[] = {
        {"delete", [&] { SelectOnly(second); timeline.Delete(); }, 0, true},
        {"undo", [&] { timeline.Undo(); }, 2, true},
        {"redo", [&] { timeline.Redo(); }, 0, true},
        {"undo again", [&] { timeline.Undo(); }, 2, true},
        {"a raised clip", [&] { cell->raiseSubview(cell->clipCells().at(5)); }, 0, false},
    };
    for (const auto& edit : edits) {
        counter.restacked = 0;
        TimelineWrapper::markAnimationMoment();
        edit.edit();
        EXPECT_LE(counter.restacked, edit.mostRestacked) << edit.name;
        const auto [slid, slidOutOfView] = sliding();
        EXPECT_EQ(slidOutOfView, 0) << edit.name << ": " << slid << " sliding";
        EXPECT_EQ(slid > 0, edit.moves) << edit.name;  // what moves in view still slides
        EXPECT_TRUE(transitionsOnTop()) << edit.name;
        for (const auto* list : {&cell->clipCells(), &cell->overlayCells()}) {
            for (const LTimelineClipView* view : *list) {
                if (QPropertyAnimation* running = cell->frameAnimation(view)) {
                    running->setCurrentTime(running->duration());
                }
            }
        }
    }
    qApp->removeEventFilter(&counter);
    NeverAnimate();
    ExpectFramesOfAFreshRow("the edits");
}

}  // namespace
}  // namespace timelinetest
