// The cost of one time report of the playing preview as the editor handles it, over the generated
// 400-clip project at 1920x1080: the time and duration labels, the seek bar, the full-screen
// controls' values, and the play-head moved through the real ruler and play-head pointer (their
// adapters) over the project's row cells with their clip views; then the event loop paints what
// changed. The baseline, in the same run: a bare QLabel::setText of both labels with their repaint by
// the event loop. Printed: median and 95th percentile in microseconds, and the row cells (with their
// clip views) repainted per report. Measured twice: with the play-head line on its own surface (as
// the track table shows it) and painted in the overlay (for comparison).
// Target: 95th percentile under 2 ms and no row cell repainted.
// Run on a display to see what the window system asks of the widgets:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/editor_playback/bench_editor_playback [reports]
// Without a display it runs on the offscreen platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/MainProgressSilder.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "support/PaintCounter.h"
#include "support/EditorHostStandIn.h"
#include "support/GeneratedTimeline.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using fwtest::PaintCounter;

// The editor's time display and timeline pane in a shown window: labels and seek bar above the
// ruler and the scroll area whose viewport holds the row cells and, over them, the pointer, as the
// track table holds them.
class PaneHost : public benchsupport::EditorHostStandIn {
public:
    PaneHost() : EditorHostStandIn(1) {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(timeLabel);
        column->addWidget(slider);
        column->addWidget(durLabel);
        column->addWidget(durationLabel);
        ruler = new LTimelineRulerView(&window);
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setFixedHeight(49);
        column->addWidget(ruler);
        area = new QScrollArea(&window);
        area->setFrameShape(QFrame::NoFrame);
        column->addWidget(area, 1);
        area->setWidget(new QWidget);
        ruler->setScrollView(area);
        table.ruler = ruler;
    }
    // The rows of `project` in the viewport, the pointer over them; the window shown.
    void showRows(fwbench::GeneratedTimeline& project) {
        window.resize(kWidth, kHeight);
        window.show();
        QApplication::processEvents();
        QWidget* viewport = area->viewport();
        const double documentWidth = ruler->posFromMsec(project.timeline().GetLength()) + kWidth;
        std::vector<double> heights;
        cells = project.makeRowCells(viewport, &table, viewport->width(), 0, heights);
        double rowsHeight = 0.0;
        for (double h : heights) {
            rowsHeight += h;
        }
        area->widget()->resize(static_cast<int>(documentWidth), static_cast<int>(rowsHeight));
        pointer = new LTimelinePointer(viewport);
        pointer->setScrollView(area);
        pointer->setGeometry(0, 0, static_cast<int>(std::min(documentWidth, 16000000.0)), viewport->height());
        table.pointer = pointer;
        for (LTimelineTableCellView* cell : cells) {
            cell->setVisibleDocumentRect(0, viewport->width());
            cell->createClipsView();
            cell->show();
            counter.watch(cell);
        }
        pointer->show();
        pointer->raise();
        QApplication::processEvents();
    }
    double cursorLocation() const override { return cursor; }
    void setCursorLocation(double pos) override {
        cursor = pos;
        if (timelineArea != nullptr) {
            timelineArea->applyCursorLocation(pos);
        }
    }
    size_t clipViews() const {
        size_t n = 0;
        for (const LTimelineTableCellView* cell : cells) {
            n += cell->clipCells().size();
        }
        return n;
    }

    LTimelineRulerView* ruler = nullptr;
    QScrollArea* area = nullptr;
    LTimelinePointer* pointer = nullptr;
    fwbench::GeneratedTimelineTable table{kWidth};
    std::vector<LTimelineTableCellView*> cells;
    PaintCounter counter;
    EditorTimelineArea* timelineArea = nullptr;
    double cursor = 0.0;
};

struct Figures {
    double median = 0.0;
    double p95 = 0.0;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    Figures f;
    f.median = micros[micros.size() / 2];
    f.p95 = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
    return f;
}

// Everything the window system still has to say, taken in.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        QGuiApplication::sync();
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_editor_playback [REPORTS]\n"
                         "  REPORTS  time reports handled (default 2000, at least 20)\n"
                         "Prints median and 95th percentile per report in microseconds and the row cells repainted per\n"
                         "report, beside a bare QLabel::setText of both labels.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int count = argc > 1 ? std::max(20, std::atoi(argv[1])) : 2000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("fw-bench-playback-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    {
        fwbench::GeneratedTimeline project;
        if (!project.build(folder)) {
            std::fprintf(stderr, "ffmpeg could not make the media\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        PaneHost host;
        host.showRows(project);
        EditorTimelineArea area(host);
        host.timelineArea = &area;
        EditorRulerAdapter rulerAdapter(host.ruler, [] { return nullptr; });
        EditorPointerAdapter pointerAdapter(host.pointer, [] { return nullptr; });
        EditorScrollAreaAdapter scrollAdapter(host.area);
        area.setTimelineViews({&scrollAdapter, &rulerAdapter, &pointerAdapter, nullptr, nullptr});
        area.setupRulerView();
        EditorPlayHead playHead(host, area);
        Settle();

        const double total = project.timeline().GetLength();
        // The play-head stays within the visible width: 40 ms steps over the first 1500 points.
        const double visibleMs = std::max(1000.0, host.ruler->msecFromPos(1500.0));
        const int steps = std::max(2, static_cast<int>(visibleMs / 40.0));
        // A report as the playing editor handles it: the display, then the play-head; the window
        // paints what changed.
        const auto report = [&](int i) {
            const double t = 40.0 * (i % steps);
            playHead.lazySeekOperation(t, total);
            playHead.setMarkTime(t);
            QApplication::processEvents();
        };
        const auto bare = [&](int i) {
            host.timeLabel->setText(QString::number(i));
            host.durLabel->setText(QString::number(i + 1));
            QApplication::processEvents();
        };
        struct Run {
            Figures figures;
            double rowPaintsPerReport = 0.0;
        };
        QElapsedTimer timer;
        const auto measureReports = [&] {
            for (int i = 0; i < 50; ++i) {
                report(i);
            }
            Settle();
            std::vector<double> micros;
            const long long before = host.counter.paints;
            for (int i = 0; i < count; ++i) {
                timer.start();
                report(i);
                micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
            }
            Settle();
            return Run{Summarise(micros), static_cast<double>(host.counter.paints - before) / count};
        };
        const auto measureBaseline = [&] {
            for (int i = 0; i < 50; ++i) {
                bare(i);
            }
            std::vector<double> micros;
            for (int i = 0; i < count; ++i) {
                timer.start();
                bare(i);
                micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
            }
            return Summarise(micros);
        };

        const Figures baseline = measureBaseline();
        host.pointer->setPlayHeadOnOwnSurface(true);
        const Run own = measureReports();
        host.pointer->setPlayHeadOnOwnSurface(false);
        const Run overlay = measureReports();

        std::printf("%d time reports on the %s platform; %d clips, %zu row cells with %zu clip views, %dx%d\n"
                    "  (row widgets: the row cells and their clip views, each paint event counted)\n",
                    count,
                    qPrintable(QGuiApplication::platformName()), project.clips(), host.cells.size(), host.clipViews(),
                    kWidth, kHeight);
        std::printf("  baseline, two QLabel::setText and repaints:     median %8.1f us, p95 %8.1f us\n", baseline.median,
                    baseline.p95);
        std::printf("  time report, play-head on its own surface:      median %8.1f us, p95 %8.1f us, row widgets painted per "
                    "report %.3f\n",
                    own.figures.median, own.figures.p95, own.rowPaintsPerReport);
        std::printf("  time report, play-head painted in the overlay:  median %8.1f us, p95 %8.1f us, row widgets painted per "
                    "report %.3f\n",
                    overlay.figures.median, overlay.figures.p95, overlay.rowPaintsPerReport);
        std::printf("  target (own surface): p95 < 2000 us and no row cell repainted: %s\n",
                    own.figures.p95 < 2000.0 && own.rowPaintsPerReport == 0.0 ? "met" : "MISSED");
        // The adapters go before the timeline area that holds them; the rows before the project.
        area.setTimelineViews({});
        for (LTimelineTableCellView* cell : host.cells) {
            delete cell;
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
