// The track table over a real 2000-clip main track shown by the program's row cell: after each
// zoom, Fit, scroll and live zoom step, the views the row realises are exactly those over the part
// in view plus one viewport width either side, each where a fresh layout puts it, and each view is
// shown or hidden at most once per step (a change of scale places the views once, at the scroll it
// ends at), without Qt asking the row for layout passes as views appear. Views of 2 points or less
// draw nothing but their mark: the row draws those marks itself, so that a step paints at most the
// views wide enough to show more and the row once, whatever the number of clips in sight.

#include <QApplication>
#include <QScrollBar>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TableTestRig.h"
#include "TimelineFixture.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TrackCellSupport.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

constexpr int kClips = 2000;
constexpr double kClipMs = 4000.0;

// Counts the show and hide events and the paints of every clip view, and the layout requests and
// the paints of one row.
class PlacementWatch : public QObject {
public:
    std::map<const QObject*, int> placements;
    int layoutRequests = 0;
    int viewPaints = 0;
    int rowPaints = 0;
    const QObject* row = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool view = qobject_cast<LTimelineClipView*>(watched) != nullptr;
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && view) {
            ++placements[watched];
        }
        if (event->type() == QEvent::Paint) {
            viewPaints += view ? 1 : 0;
            rowPaints += watched == row ? 1 : 0;
        }
        if (event->type() == QEvent::LayoutRequest && watched == row) {
            ++layoutRequests;
        }
        return false;
    }
};

// What one step left on the main row: views shown as widgets, marks the row draws, and the paints.
struct StepResult {
    size_t shown = 0;
    size_t drawnByRow = 0;
    int viewPaints = 0;
    int rowPaints = 0;
};

class TableRealisation : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        // Every reading of the clock lies 2 s after the last: frames are set, never animated.
        TimelineWrapper::setClock([] {
            static auto now = std::chrono::steady_clock::now();
            now += std::chrono::seconds(2);
            return now;
        });
        MediaFileResource* media = Media("clip4.mp4");
        for (int i = 0; i < kClips; ++i) {
            auto* block = new MediaFileBlock(media);
            ASSERT_TRUE(block->InitAttribute());
            ASSERT_TRUE(ModelTrack(kVideo)->AddBlock(block, i * kClipMs));
        }
        dynamic_cast<VideoTrack*>(ModelTrack(kVideo))->PackBlocks();
        ASSERT_TRUE(SpinUntil([&] { return Track(kVideo)->resClips().size() >= static_cast<size_t>(kClips); }, 60000));
        const int rows = static_cast<int>(wrapper->tracks().size());
        for (int i = 0; i < rows; ++i) {
            delegate.heights.push_back(60.0);
            delegate.content.trackHeights.push_back(60.0);
        }
        delegate.content.durationMs = kClips * kClipMs;
        delegate.makeCell = [this](LTimelineTableView*, int row) {
            LTimelineTableCellView* made = row == kVideo ? MakeTrackRowCell(Track(row)->type()) : new LTimelineTableCellView();
            made->setObjectValue(Track(row));
            cells.push_back(made);
            return made;
        };
        table = new LTimelineTableView(&window);
        table->setDelegate(&delegate);
        table->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
        table->rulerView()->updateRulerView(2.0);
        window.resize(900, 400);
        table->setGeometry(0, 0, 900, 400);
        table->reloadData();
        for (LTimelineTableCellView* cell : cells) {
            cell->createClipsView();
            cell->layoutSubViews(false, false);
        }
        table->resetTimelineScrollRect();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        main = cells.at(kVideo);
        ASSERT_EQ(main->clipCells().size(), static_cast<size_t>(kClips));
        watch.row = main;
        qApp->installEventFilter(&watch);
    }
    void TearDown() override {
        qApp->removeEventFilter(&watch);
        table->setDelegate(nullptr);
        delete table;
        TimelineFixture::TearDown();
    }

    // Runs a step with the event loop after it, then checks the main row: every view has the
    // frame a fresh layout gives it, the views realised (shown, or drawn by the row when they draw
    // only their mark) are exactly those over the realised range, each at the widget rectangle of
    // that range, and no view was shown or hidden twice.
    StepResult Step(const std::string& name, const std::function<void()>& step) {
        watch.placements.clear();
        watch.layoutRequests = 0;
        watch.viewPaints = 0;
        watch.rowPaints = 0;
        step();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        const double scroll = table->horizontalOffset();
        const double width = table->viewport()->width();
        EXPECT_DOUBLE_EQ(main->visibleRect().x(), scroll) << name;
        const double left = scroll - width;
        const double right = scroll + 2.0 * width;
        StepResult result;
        size_t wrongFrame = 0;
        size_t wrongShown = 0;
        size_t wrongPlace = 0;
        for (const LTimelineClipView* view : main->clipCells()) {
            const QRectF frame = view->frame();
            if (frame != main->targetFrameForClipView(view)) {
                ++wrongFrame;
            }
            const double from = std::max(frame.x(), left);
            const double to = std::min(frame.right(), right);
            const bool inRange = to > from && frame.height() > 0.0;
            const bool byRow = view->markDrawnByRow();
            // The clips are all alike: the row draws every mark in range, a widget shows every body.
            if (inRange != (!view->isHidden() || byRow) || (byRow && !view->isHidden()) ||
                (inRange && byRow != view->drawsNarrowMarkOnly())) {
                ++wrongShown;
            }
            if (view->isHidden() && !byRow) {
                continue;
            }
            ++(byRow ? result.drawnByRow : result.shown);
            const double wx0 = std::floor(from - scroll);
            const double wx1 = std::max(std::ceil(to - scroll), wx0 + 1.0);
            const QRect expected(static_cast<int>(wx0), static_cast<int>(std::lround(frame.y())), static_cast<int>(wx1 - wx0),
                                 std::max(1, static_cast<int>(std::lround(frame.height()))));
            if (view->geometry() != expected) {
                ++wrongPlace;
            }
        }
        EXPECT_EQ(wrongFrame, 0u) << name << ": views not at a fresh layout's frame";
        EXPECT_EQ(wrongShown, 0u) << name << ": views shown out of range or hidden in range";
        EXPECT_EQ(wrongPlace, 0u) << name << ": shown views not at their realised rectangle";
        size_t twice = 0;
        for (const auto& [view, count] : watch.placements) {
            twice += count > 1 ? 1 : 0;
        }
        EXPECT_EQ(twice, 0u) << name << ": views shown and hidden again in one step";
        EXPECT_EQ(watch.layoutRequests, 0) << name << ": layout requests to the row";
        result.viewPaints = watch.viewPaints;
        result.rowPaints = watch.rowPaints;
        // Painted: at most the views shown (each once) and the row once.
        EXPECT_LE(static_cast<size_t>(result.viewPaints), result.shown) << name << ": views painted";
        EXPECT_LE(result.rowPaints, 1) << name << ": paints of the row";
        return result;
    }

    RecordingDelegate delegate{&log};
    Log log;
    QWidget window;
    LTimelineTableView* table = nullptr;
    std::vector<LTimelineTableCellView*> cells;
    LTimelineTableCellView* main = nullptr;
    PlacementWatch watch;
};

}  // namespace

TEST_F(TableRealisation, ZoomFitAndScrollShowTheViewsInRangeEachPlacedOnce) {
    LTimelineRulerView* ruler = table->rulerView();
    const double middle = 0.5 * kClips * kClipMs;
    // Ranges of about 900 points over clips of 200: a handful shown, not the row.
    const StepResult scrolled = Step("scroll to the middle", [&] {
        table->horizontalScrollBar()->setValue(static_cast<int>(std::lround(ruler->posFromMsec(middle))));
    });
    EXPECT_GT(scrolled.shown, 5u);
    EXPECT_LT(scrolled.shown, 40u);
    EXPECT_EQ(scrolled.drawnByRow, 0u);
    ruler->setMarkerLocation(ruler->posFromMsec(middle + 1000.0));
    const double percent = ruler->scalePercent();
    const StepResult zoomedIn = Step("zoom in", [&] { ruler->setScalePercent(std::min(100.0, percent + 10.0), false); });
    EXPECT_GT(zoomedIn.shown, 0u);
    EXPECT_LT(zoomedIn.shown, 40u);
    EXPECT_GT(zoomedIn.viewPaints, 0);
    const StepResult zoomedOut = Step("zoom out", [&] { ruler->setScalePercent(std::max(0.5, percent - 10.0), false); });
    EXPECT_LT(zoomedOut.shown + zoomedOut.drawnByRow, static_cast<size_t>(kClips));
    // At Fit every clip is under a point wide: no widget shown or painted, one paint of the row.
    const StepResult fit = Step("Fit", [&] { ruler->fitSizeToDuration(kClips * kClipMs); });
    EXPECT_EQ(fit.shown, 0u);
    EXPECT_EQ(fit.drawnByRow, static_cast<size_t>(kClips));
    EXPECT_EQ(fit.viewPaints, 0);
    EXPECT_EQ(fit.rowPaints, 1);
    const StepResult slider0 = Step("the slider to 0", [&] { ruler->setScalePercent(0.0, false); });
    EXPECT_EQ(slider0.shown, 0u);
    EXPECT_EQ(slider0.viewPaints, 0);
    const StepResult back = Step("back from the slider at 0", [&] { ruler->setScalePercent(percent, false); });
    EXPECT_LT(back.shown, 40u);
    EXPECT_EQ(back.drawnByRow, 0u);
    EXPECT_LT(Step("scroll a viewport and a half", [&] {
                  table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->value() + 1350);
              }).shown,
              40u);
    const double live = ruler->scalePercent();
    Step("a live zoom step", [&] { ruler->setScalePercent(std::max(0.5, live - 5.0), true); });
    Step("the live zoom's end", [&] { ruler->setScalePercent(std::max(0.5, live - 5.0), false); });
}
