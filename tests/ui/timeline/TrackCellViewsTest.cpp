// The row cells of the tracks over a real timeline: the views each cell makes, start order,
// the main track's transitions and ruler ranges, the drop preview, seeking inside a clip.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPropertyAnimation>

#include <memory>
#include <typeinfo>
#include <vector>

#include "TimelineFixture.h"
#include "controls/MenuRunner.h"
#include "model/VideoEffectBlock.h"
#include "support/SpinEventLoop.h"
#include "timeline/AnimatedClipStrip.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/VETextCellView.h"
#include "timeline/VETextClip.h"
#include "timeline/VEAudioCellView.h"
#include "timeline/VEAudioClipView.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VETransitionClip.h"
#include "timeline/VEVideoClipView.h"
#include "timeline/VEVideoEffectCellView.h"
#include "timeline/VEVideoOverlayCellView.h"
#include "timeline/VEVideoOverlayClipView.h"
#include "util/DragTypes.h"

namespace timelinetest {
namespace {

// The table around the cells: the ruler, the play-head overlay, selection and scroll resets.
struct CellTable : TimelineCellTable {
    LTimelineRulerView* ruler = nullptr;
    LTimelinePointer* pointer = nullptr;
    std::vector<std::vector<LTimelineClipView*>> selections;
    int scrollResets = 0;
    LTimelineRulerView* tableRulerView() const override { return ruler; }
    LTimelinePointer* pointerView() const override { return pointer; }
    double enclosingContentWidth() const override { return 1000.0; }
    void selectClips(const std::vector<LTimelineClipView*>& clips, bool) override { selections.push_back(clips); }
    void resetTimelineScrollRect() override { ++scrollResets; }
};

// Menus: records what popped up and picks nothing.
struct MenuLog : MenuRunner {
    MenuLog() { previous = InstallMenuRunner(this); }
    ~MenuLog() override { InstallMenuRunner(previous); }
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        for (QAction* action : menu.actions()) {
            items.push_back({action->text(), action->data().toInt()});
        }
    }
    MenuRunner* previous = nullptr;
    std::vector<std::pair<QString, int>> items;
};

// A text clip view of a fixed start, without clip data.
class TimedText : public VETextClip {
public:
    TimedText(double start, int id) : VETextClip(nullptr), start_(start), id_(id) {}
    double startTime() const override { return start_; }
    double endTime() const override { return start_ + 1000; }
    int id() const { return id_; }

private:
    double start_;
    int id_;
};

std::vector<int> Ids(const std::vector<LTimelineClipView*>& views) {
    std::vector<int> ids;
    for (const LTimelineClipView* view : views) {
        ids.push_back(static_cast<const TimedText*>(view)->id());
    }
    return ids;
}

TEST(TrackCellOrder, TextClipsStandInStartOrderAndAnEqualStartGoesFirst) {
    VETextCellView cell;
    cell.resize(800, 61);
    // Starting at 5 s, 1 s and 3 s, added in this order.
    cell.addSliceCells({new TimedText(5000, 5)}, false);
    cell.addSliceCells({new TimedText(1000, 1)}, false);
    cell.addSliceCells({new TimedText(3000, 3)}, false);
    EXPECT_EQ(Ids(cell.clipCells()), (std::vector<int>{1, 3, 5}));
    cell.addSliceCells({new TimedText(3000, 33)}, false);
    EXPECT_EQ(Ids(cell.clipCells()), (std::vector<int>{1, 33, 3, 5}));
    EXPECT_EQ(cell.allowedDragingTypes(), QStringList{QString(kTextTitleDragType)});
}

class TrackCellViewsTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        window.resize(1200, 400);
        table.ruler = new LTimelineRulerView(&window);
        table.ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(table.ruler));
        table.ruler->setMeasurementUnits(QStringLiteral("frames"));
        table.ruler->setGeometry(0, 0, 1200, 50);
        table.ruler->updateRulerView(2.0);  // 2 points a frame at 25 frames a second: 0.05 pt/ms
        table.pointer = new LTimelinePointer(&window);
        table.pointer->setGeometry(0, 50, 1200, 350);
    }
    void TearDown() override {
        // The views go before their clips, the loose clips before their blocks, all before the
        // timeline.
        qDeleteAll(window.findChildren<LTimelineTableCellView*>(Qt::FindDirectChildrenOnly));
        for (const auto& clip : clips) {
            clip->clearWatcher();
        }
        clips.clear();
        loose.clear();
        TimelineFixture::TearDown();
    }
    template <typename Cell>
    Cell* MakeCell(int row, int height) {
        auto* cell = new Cell(&window);
        cell->setGeometry(0, 50, 1200, height);
        cell->setTableView(&table);
        cell->setVisibleDocumentRect(0, 1200);
        cell->setObjectValue(Track(row));
        return cell;
    }
    // Waits until the track's wrapper holds `count` clips (they arrive on the GUI thread).
    bool TrackHolds(int row, size_t count) {
        return SpinUntil([&] { return Track(row)->resClips().size() >= count; }, 5000);
    }
    LTimelineMainRulerCell* RulerCell() { return dynamic_cast<LTimelineMainRulerCell*>(table.ruler->rulerCell()); }
    // A clip of a block that lies on no track, starting at a time.
    TimelineClipData* Loose(BlockResource* block, int row, double startMs) {
        block->InitAttribute();
        block->SetStart(startMs);
        loose.emplace_back(block);
        clips.push_back(TimelineClipData::clipDataWithCPointer(block, Track(row)));
        return clips.back().get();
    }

    // The table outlives the window and so the cells in it.
    CellTable table;
    QWidget window;
    std::vector<std::unique_ptr<BlockBase>> loose;
    std::vector<std::shared_ptr<TimelineClipData>> clips;
};

TEST_F(TrackCellViewsTest, AudioAndEffectClipsWithOneStartPutTheLaterFirst) {
    auto* audio = MakeCell<VEAudioCellView>(kAudio, 61);
    TimelineClipData* first = Loose(new MediaFileBlock(Media("voice.mp4")), kAudio, 2000);
    TimelineClipData* second = Loose(new MediaFileBlock(Media("voice.mp4")), kAudio, 2000);
    TimelineClipData* early = Loose(new MediaFileBlock(Media("voice.mp4")), kAudio, 500);
    for (TimelineClipData* clip : {first, second, early}) {
        audio->addSliceCells({new VEAudioClip(clip)}, false);
    }
    ASSERT_EQ(audio->clipCells().size(), 3u);
    EXPECT_EQ(trackcells::ClipOf(audio->clipCells()[0]), early);
    EXPECT_EQ(trackcells::ClipOf(audio->clipCells()[1]), second);
    EXPECT_EQ(trackcells::ClipOf(audio->clipCells()[2]), first);

    auto* effects = MakeCell<VEVideoEffectCellView>(kEffect, 61);
    TimelineClipData* blur = Loose(new VideoEffectBlock(Effect("blur")), kEffect, 1000);
    TimelineClipData* glow = Loose(new VideoEffectBlock(Effect("glow")), kEffect, 1000);
    effects->addSliceCells({new VEVEffectClip(blur)}, false);
    effects->addSliceCells({new VEVEffectClip(glow)}, false);
    ASSERT_EQ(effects->clipCells().size(), 2u);
    EXPECT_EQ(trackcells::ClipOf(effects->clipCells()[0]), glow);
}

TEST_F(TrackCellViewsTest, MainTrackBuildsItsViewsTransitionsAndRulerRanges) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 4000);
    Join(a, b, 3500);
    ASSERT_TRUE(TrackHolds(kVideo, 3));  // two clips and the transition
    auto* cell = MakeCell<VEMediaCellView>(kVideo, 118);
    cell->createClipsView();
    ASSERT_EQ(cell->clipCells().size(), 2u);
    // An addition that arrives after the row was built from the track adds nothing.
    cell->addResClip(ClipOf(kVideo, a));
    EXPECT_EQ(cell->clipCells().size(), 2u);
    for (LTimelineClipView* view : cell->clipCells()) {
        EXPECT_TRUE(typeid(*view) == typeid(VEVideoClip)) << typeid(*view).name();
    }
    ASSERT_EQ(cell->overlayCells().size(), 1u);
    LTimelineClipView* transition = cell->overlayCells().front();
    EXPECT_TRUE(typeid(*transition) == typeid(VETransitionClip)) << typeid(*transition).name();
    // 1000 ms at 0.05 points a millisecond on a 118-point row.
    const QRectF frame = transition->frame();
    EXPECT_DOUBLE_EQ(frame.width(), 50);
    EXPECT_DOUBLE_EQ(frame.y(), 44);
    EXPECT_DOUBLE_EQ(frame.height(), 49);
    EXPECT_DOUBLE_EQ(frame.x(), table.ruler->posFromMsec(transition->startTime()));

    // One ruler range per clip view, where the view lies.
    ASSERT_EQ(RulerCell()->colorRanges().size(), 2u);
    for (const auto& range : RulerCell()->colorRanges()) {
        auto* view = static_cast<const LTimelineClipView*>(range.key);
        EXPECT_DOUBLE_EQ(range.range.location, view->frame().x());
        EXPECT_DOUBLE_EQ(range.range.length, view->frame().width());
    }

    // A drop preview: a preview view without a range, removed without a scroll reset.
    TimelineTempClip temp;
    const int resets = table.scrollResets;
    cell->addResClip(&temp);
    ASSERT_EQ(cell->clipCells().size(), 3u);
    EXPECT_NE(dynamic_cast<VEPreviewClip*>(cell->clipCells().back()), nullptr);
    EXPECT_EQ(RulerCell()->colorRanges().size(), 2u);
    const int afterAdd = table.scrollResets;
    EXPECT_GT(afterAdd, resets);
    cell->removeResClip(&temp);
    EXPECT_EQ(cell->clipCells().size(), 2u);
    EXPECT_EQ(table.scrollResets, afterAdd);

    // A clip removed by the model takes its range along.
    TimelineClipData* second = ClipOf(kVideo, b);
    cell->removeResClip(second);
    EXPECT_EQ(cell->clipCells().size(), 1u);
    EXPECT_EQ(RulerCell()->colorRanges().size(), 1u);
}

// A layout that places a transition at once while an earlier layout's slide still runs: the slide
// stops there, so the transition stays where its time is rather than ending at the slide's stale
// frame (the main row relays out animated when a drop's preview leaves it, and again at once when
// its clips move back).
TEST_F(TrackCellViewsTest, ATransitionPlacedAtOnceStopsTheSlideOfAnEarlierLayout) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 4000);
    Join(a, b, 3500);
    ASSERT_TRUE(TrackHolds(kVideo, 3));
    auto* cell = MakeCell<VEMediaCellView>(kVideo, 118);
    cell->createClipsView();
    ASSERT_EQ(cell->overlayCells().size(), 1u);
    LTimelineClipView* transition = cell->overlayCells().front();
    const QRectF placed = transition->frame();
    ASSERT_DOUBLE_EQ(placed.x(), table.ruler->posFromMsec(transition->startTime()));

    table.ruler->updateRulerView(4.0);  // zoomed in: the transition's place moves right
    cell->layoutSubViews(true, false);  // slides there
    ASSERT_FALSE(transition->findChildren<QPropertyAnimation*>().isEmpty());
    table.ruler->updateRulerView(2.0);
    cell->layoutSubViews(false, false);  // placed back at once
    EXPECT_EQ(transition->frame(), placed);
    EXPECT_EQ(cell->frameAnimation(transition), nullptr);
    QElapsedTimer waited;
    waited.start();
    SpinUntil([&] { return waited.elapsed() > 2 * LTimelineTableCellView::kAnimationMs; });
    EXPECT_EQ(transition->frame(), placed) << "the earlier slide ended at its own target";
}

TEST_F(TrackCellViewsTest, SeekEndingOnTheClipEdgeOffersNoMenuAndInsideOffersTheMarker) {
    Place(kVideo, "clip4.mp4", 0);
    ASSERT_TRUE(TrackHolds(kVideo, 1));
    auto* cell = MakeCell<VEMediaCellView>(kVideo, 118);
    bool seekMode = true;
    cell->setMoveSeekVideoSource([&seekMode] { return seekMode; });
    cell->createClipsView();
    ASSERT_EQ(cell->clipCells().size(), 1u);
    LTimelineClipView* view = cell->clipCells().front();
    EXPECT_EQ(cell->dragTypeForClipView(view), 1);
    seekMode = false;
    EXPECT_EQ(cell->dragTypeForClipView(view), 2);

    MenuLog menus;
    const QRectF f = view->frame();
    cell->seekSliceStart(view, QPointF(f.x() + 10, 20));
    cell->seekSliceUpdate(view, QSizeF(5000, 0), QSizeF(5000, 0));
    cell->seekSliceEnd(view, QPointF(f.right(), 20), true);  // on the right edge
    EXPECT_TRUE(menus.items.empty());
    EXPECT_EQ(cell->seek().lastMenu(), nullptr);

    cell->seekSliceStart(view, QPointF(f.x() + 10, 20));
    cell->seekSliceEnd(view, QPointF(f.x() + 40, 20), true);
    ASSERT_EQ(menus.items.size(), 1u);
    EXPECT_EQ(menus.items[0].first, QStringLiteral("Add Marker in Clip"));
    EXPECT_EQ(menus.items[0].second, 5000);
    EXPECT_EQ(cell->seek().seekEndXPos(), f.x() + 40);
    EXPECT_EQ(cell->seek().seekedCell(), view);
}

TEST_F(TrackCellViewsTest, OverlayRowSkipsTempClipsWhenBuiltAndPreviewsThemWhenAdded) {
    Place(kOverlay, "clip4.mp4", 0);
    ASSERT_TRUE(TrackHolds(kOverlay, 1));
    auto* cell = MakeCell<VEVideoOverlayCellView>(kOverlay, 79);
    cell->createClipsView();
    ASSERT_EQ(cell->clipCells().size(), 1u);
    LTimelineClipView* overlay = cell->clipCells().front();
    EXPECT_TRUE(typeid(*overlay) == typeid(VEVideoOverlayClip)) << typeid(*overlay).name();
    TimelineTempClip temp;
    EXPECT_EQ(cell->createClipView(&temp), nullptr);
    cell->addResClip(&temp);
    EXPECT_NE(dynamic_cast<VEPreviewClip*>(cell->clipCells().back()), nullptr);
    // A clip without a view on the row changes nothing.
    TimelineTempClip other;
    cell->removeResClip(&other);
    EXPECT_EQ(cell->clipCells().size(), 2u);
    cell->removeResClip(&temp);
    EXPECT_EQ(cell->clipCells().size(), 1u);
}


TEST_F(TrackCellViewsTest, MainTrackFeedsItsClipStripAndShowsItWhileAClipMoves) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 4000);
    BlockBase* c = Place(kVideo, "clip4.mp4", 10000);
    ASSERT_TRUE(TrackHolds(kVideo, 3));
    auto* cell = MakeCell<VEMediaCellView>(kVideo, 118);
    window.show();
    cell->createClipsView();
    AnimationDisplayViewController* strip = cell->clipStrip();
    ASSERT_NE(strip, nullptr);
    TimelineClipData* A = ClipOf(kVideo, a);
    TimelineClipData* B = ClipOf(kVideo, b);
    TimelineClipData* C = ClipOf(kVideo, c);
    const auto held = [strip] {
        std::vector<TimelineClipData*> out;
        for (const auto& clip : strip->thumbnailClips()) {
            out.push_back(clip.data());
        }
        return out;
    };
    // The row's clips in start order, numbered from there; out of sight until a clip moves.
    EXPECT_EQ(held(), (std::vector<TimelineClipData*>{A, B, C}));
    EXPECT_EQ(strip->clipLayerWithObject(C)->curIndex(), 3);
    EXPECT_EQ(strip->width(), 3 * 98 + 2);
    EXPECT_FALSE(strip->isVisible());
    // A drop preview is no clip of the strip.
    TimelineTempClip temp;
    cell->addResClip(&temp);
    EXPECT_EQ(held().size(), 3u);
    cell->removeResClip(&temp);

    // A move of the second clip: the strip over the row with that clip's tile marked.
    LTimelineClipView* moving = trackcells::ViewsOf(cell->clipCells(), B).front();
    const QPointF press = moving->frame().center();
    cell->dragSlicesStart({moving}, moving, press);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->draggedClip(), B);
    EXPECT_TRUE(strip->clipLayerWithObject(B)->beingDragged());
    EXPECT_FALSE(strip->clipLayerWithObject(A)->beingDragged());
    // On the play-head overlay, above the moved clip's image, over the row.
    EXPECT_EQ(strip->parentWidget(), table.pointer);
    EXPECT_EQ(table.pointer->children().last(), strip) << "above the dragged images";
    const QRect overRow(cell->mapFrom(&window, strip->mapTo(&window, QPoint(0, 0))), strip->size());
    EXPECT_TRUE(cell->rect().contains(overRow)) << "within the row";
    EXPECT_EQ(overRow.top(), 0);
    cell->dragSlicesEnd({moving}, moving, press, false);
    EXPECT_EQ(strip->parentWidget(), cell) << "back in the row";
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(strip->draggedClip(), nullptr);
    EXPECT_FALSE(strip->clipLayerWithObject(B)->beingDragged());

    // The first two clips exchange places in the model: the tiles follow at once and slide a
    // fifth of a second later; the tiles keep their numbers.
    const double oldX = strip->clipLayerWithObject(A)->frame().x();
    const double bStart = B->start();
    b->SetStart(0.0);
    a->SetStart(bStart);
    // As the track wrapper tells the row when the clips' frames changed.
    cell->updateResClipFrame(A);
    EXPECT_EQ(held(), (std::vector<TimelineClipData*>{B, A, C}));
    EXPECT_DOUBLE_EQ(strip->clipLayerWithObject(A)->frame().x(), oldX + 98.0);
    EXPECT_EQ(strip->clipLayerWithObject(A)->curIndex(), 1);
    EXPECT_TRUE(SpinUntil([&] { return strip->animating(); }, 2000)) << "the slide follows";

    // A clip the model removes leaves the strip.
    cell->removeResClip(C);
    EXPECT_EQ(held(), (std::vector<TimelineClipData*>{B, A}));
    EXPECT_EQ(strip->width(), 2 * 98 + 2);
}

}  // namespace
}  // namespace timelinetest

