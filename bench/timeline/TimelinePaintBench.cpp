// Painting the timeline of a generated 400-clip project at 1920x1080: five tracks (main video with
// transitions between its clips, overlay, video effects, audio, titles), markers on video clips,
// thumbnail strips and waveforms already cached. Three runs, each frame a synchronous repaint:
//   scroll    a tenth of the view per frame across the whole timeline,
//   zoom      50 Ctrl-wheel steps (in, then out),
//   play-head 40 Hz moves of the ruler's marker and the pointer line (ruler and pointer only).
// The baseline in the same run: the same 400 labelled rectangles in a QGraphicsView stepped the
// same way. Prints median, 95th percentile and maximum per frame in milliseconds.
// Target: 95th percentile under 16 ms for scrolling and zooming, under 4 ms for ruler and pointer.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/timeline/bench_timeline_paint

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/FrameTimes.h"
#include "support/GeneratedTimeline.h"
#include "model/MainTimeline.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// Assembles the timeline's rows, ruler and pointer by hand in a plain window, steps them through
// scrolling, zooming and play-head moves, and then puts a graphics scene through matching steps.
// Every step goes through the `timed` lambda and ends in a repaint() call, which paints before it
// returns, so a sample covers layout and drawing but no wait in the event loop. The scene is
// copied from the clip views' frames after the zoom run has brought the scale back to its start,
// so the order of the runs matters.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRulerHeight = 50;

using Stats = fwbench::FrameStats;
using fwbench::Summarise;

// Only the timeline's p95 is judged; the baseline is printed for comparison. The test is strict,
// so a p95 of exactly 16 against a target of 16 reads MISSED. A miss does not change the exit
// status.
void Print(const char* what, const Stats& timeline, const Stats& baseline, double target) {
    std::printf("%-10s timeline median %6.2f  p95 %6.2f  max %6.2f | QGraphicsView median %6.2f  p95 %6.2f  max %6.2f"
                " | target p95 < %.0f ms: %s\n",
                what, timeline.median, timeline.p95, timeline.max, baseline.median, baseline.p95, baseline.max, target,
                timeline.p95 < target ? "met" : "MISSED");
}

// The document under the ruler's scroll area: as wide as the timeline at the current zoom.
class Document : public QWidget {
public:
    using QWidget::QWidget;
};

// The process id in the name keeps two runs at the same time out of each other's media.
std::string Folder() {
    return (std::filesystem::temp_directory_path() / ("fw-bench-timeline-" + std::to_string(getpid()))).string();
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_timeline_paint\n"
                         "Prints median, 95th percentile and maximum per frame of scrolling, zooming and play-head moves\n"
                         "over a 400-clip timeline beside a QGraphicsView of the same rectangles.\n", {"-platform"});
    // This and the platform choice below have to come before QApplication, which reads the
    // environment and loads the platform plug-in as it is constructed.
    fwbench::QuietOffscreenSession();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();

    // ---- the generated project ----
    const std::string folder = Folder();
    std::filesystem::create_directories(folder);
    {
        // The inner scope ends before remove_all at the bottom, so the project and the widgets are
        // gone by the time their media files are deleted.
        fwbench::GeneratedTimeline project;
        if (!project.build(folder)) {
            std::fprintf(stderr, "ffmpeg could not make the media\n");
            return 1;
        }
        MainTimeline& timeline = project.timeline();
        const int clips = project.clips();

        // ---- the views ----
        QWidget window;
        window.resize(kWidth, kHeight);
        fwbench::GeneratedTimelineTable table(kWidth);
        auto* ruler = new LTimelineRulerView(&window);
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setReservedThicknessForMarkers(33);
        ruler->setRuleThickness(16);
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setGeometry(0, 0, kWidth, kRulerHeight);
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, kRulerHeight, kWidth, kHeight - kRulerHeight);
        area->setFrameShape(QFrame::NoFrame);
        auto* document = new Document;
        area->setWidget(document);
        ruler->setScrollView(area);
        table.ruler = ruler;
        std::vector<double> rowHeights;
        std::vector<LTimelineTableCellView*> cells = project.makeRowCells(&window, &table, kWidth, kRulerHeight, rowHeights);
        // Made after the row cells, so as a later sibling it is stacked above them; it covers the
        // same rectangle as the scroll area and lets the mouse through.
        auto* pointer = new LTimelinePointer(&window);
        pointer->setGeometry(0, kRulerHeight, kWidth, kHeight - kRulerHeight);
        pointer->setAttribute(Qt::WA_TransparentForMouseEvents);
        table.pointer = pointer;
        window.show();
        double factor = 2.0;  // 2 points a frame
        // The scale is set before the cells create their clip views, so that these are laid out at
        // 2 points a frame from the start.
        ruler->updateRulerView(factor);
        for (LTimelineTableCellView* cell : cells) {
            cell->setVisibleDocumentRect(0, kWidth);
            cell->createClipsView();
        }
        // The first showing and its layout are dealt with here, outside the timings.
        QCoreApplication::processEvents();

        // Worked out anew at each call, because the ruler's scale changes during the zoom run. The
        // extra view width lets the last clip scroll out to the left edge.
        const auto documentWidth = [&] {
            return ruler->posFromMsec(timeline.GetLength()) + kWidth;
        };
        const auto timed = [](const std::function<void()>& step) {
            QElapsedTimer timer;
            timer.start();
            step();
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
        };
        const auto scrollTo = [&](double x) {
            // A scroll area takes its range from its widget's size, so the document has to be wide
            // enough before the move or the position would be clamped. Its height plays no part
            // here.
            document->resize(static_cast<int>(documentWidth()), 10);
            ruler->scrollDocumentTo(x);
            for (LTimelineTableCellView* cell : cells) {
                // The visible range is set first, so that the clip views are then realised for the
                // new position and not the old one.
                cell->setVisibleDocumentRect(x, kWidth);
                cell->realiseClipViews();
            }
        };

        std::vector<double> scrollMs;
        // Steps are 192 points, and the end is the timeline's length in points: a length of 19200
        // would give 100 samples.
        for (double x = 0; x < documentWidth() - kWidth; x += kWidth / 10.0) {
            scrollMs.push_back(timed([&] {
                scrollTo(x);
                window.repaint();
            }));
        }
        // Back to the start, untimed, so that the zoom run does not depend on where scrolling
        // ended.
        scrollTo(0);
        std::vector<double> zoomMs;
        for (int step = 0; step < 50; ++step) {
            // The factor climbs from 2.0 to about 21.7 points a frame after 25 steps (2 x 1.1^25),
            // and the next 25 bring it back to 2.0 but for rounding.
            factor = step < 25 ? factor * 1.1 : factor / 1.1;
            zoomMs.push_back(timed([&] {
                ruler->updateRulerView(factor);
                for (LTimelineTableCellView* cell : cells) {
                    cell->layoutSubViews(false, false);
                }
                window.repaint();
            }));
        }
        std::vector<double> playMs;
        for (int frame = 0; frame < 200; ++frame) {
            // Computed outside the timed step. The 200 moves cover 5 seconds of playback.
            const double x = ruler->posFromMsec(frame * 25.0);  // 40 moves a second of playback
            playMs.push_back(timed([&] {
                ruler->setMarkerLocation(x);
                pointer->setPointerLocation(x);
                ruler->repaint();
                pointer->repaint();
            }));
        }

        // ---- the baseline: the same rectangles in a QGraphicsView ----
        QGraphicsScene scene;
        int rectangles = 0;
        double rowY = 0;
        for (size_t row = 0; row < cells.size(); ++row) {
            for (const LTimelineClipView* view : cells[row]->clipCells()) {
                // The item itself stays at the scene's origin and only its rectangle is offset, so
                // the label, although its child, can be placed in scene coordinates. The label is
                // freed with the rectangle.
                auto* rect = scene.addRect(view->frame().translated(0, rowY), QPen(Qt::white), QBrush(QColor(30, 37, 54)));
                auto* label = new QGraphicsSimpleTextItem(QStringLiteral("clip %1").arg(++rectangles), rect);
                label->setBrush(Qt::white);
                label->setPos(view->frame().x() + 4, rowY + 4);
            }
            // Clip frames are relative to their own row, so the heights are added up to stack the
            // rows; the final sum is the length of the play-head line.
            rowY += rowHeights[row];
        }
        auto* playhead = scene.addLine(0, 0, 0, rowY, QPen(Qt::red));
        QGraphicsView view(&scene);
        view.resize(kWidth, kHeight);
        // Without this, a scene smaller than the viewport would be centred instead of starting at
        // the top left.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.show();
        QCoreApplication::processEvents();
        std::vector<double> baseScroll;
        // This run ends when the scene's right edge reaches the view's, without the blank view
        // width the timeline scrolls into, so it takes fewer samples.
        for (double x = 0; x < scene.sceneRect().width() - kWidth; x += kWidth / 10.0) {
            baseScroll.push_back(timed([&] {
                view.horizontalScrollBar()->setValue(static_cast<int>(x));
                view.viewport()->repaint();
            }));
        }
        std::vector<double> baseZoom;
        for (int step = 0; step < 50; ++step) {
            // QGraphicsView::scale multiplies the present transform, so each step passes a ratio,
            // where the ruler above is given the absolute factor.
            const double s = step < 25 ? 1.1 : 1 / 1.1;
            baseZoom.push_back(timed([&] {
                view.scale(s, 1.0);
                view.viewport()->repaint();
            }));
        }
        std::vector<double> basePlay;
        for (int frame = 0; frame < 200; ++frame) {
            basePlay.push_back(timed([&] {
                // 0.05 points a millisecond is 2 points per 40 ms frame, the unzoomed scale at 25
                // fps. The last move, 199, puts the line at 248.75.
                playhead->setX(frame * 25.0 * 0.05);
                view.viewport()->repaint();
            }));
        }

        // The count of rectangles is printed beside that of the clips, so a reader can see whether
        // the baseline draws as many.
        std::printf("timeline: %d clips on %zu rows, %d rectangles in the baseline, %dx%d\n", clips, cells.size(),
                    rectangles, kWidth, kHeight);
        Print("scroll", Summarise(scrollMs), Summarise(baseScroll), 16);
        Print("zoom", Summarise(zoomMs), Summarise(baseZoom), 16);
        Print("play-head", Summarise(playMs), Summarise(basePlay), 4);
        // The cells are freed while `table` still exists. Left to `window` they would outlive it,
        // since `table` is declared later and so destroyed first.
        for (LTimelineTableCellView* cell : cells) {
            delete cell;
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
