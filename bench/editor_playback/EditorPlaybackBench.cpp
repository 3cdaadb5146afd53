// The cost of one time report of the playing preview as the editor handles it: the time and
// duration labels, the seek bar, the full-screen controls' values, and the play-head moved through
// the real ruler and play-head pointer (their adapters), then the shown widgets repaint. The
// baseline, in the same run, is a bare QLabel::setText of both labels with their repaint by the event loop. Printed:
// median and 95th percentile in microseconds, and the track rows repainted per report (the rows
// count their paint events; a report must repaint none). Target: 95th percentile under 2 ms.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/tests/bench_editor_playback [reports] [rows]

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/MainProgressSilder.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "support/EditorHostStandIn.h"

namespace {

// A track row that counts its paints.
class CountingRow : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    long long paintedWidth = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        paintedWidth += event->rect().width();
    }
};

// The editor's time display and timeline pane in a shown window: labels and seek bar above a
// scroll area whose document holds the rows, the ruler above it and the pointer over the rows.
class PaneHost : public benchsupport::EditorHostStandIn {
public:
    explicit PaneHost(int rows) : EditorHostStandIn(1) {
        auto* column = new QVBoxLayout(&window);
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
        column->addWidget(area, 1);
        auto* document = new QWidget;
        document->resize(40000, rows * 30);
        for (int i = 0; i < rows; ++i) {
            auto* row = new CountingRow(document);
            row->setGeometry(0, i * 30, 40000, 30);
            rowViews.push_back(row);
        }
        area->setWidget(document);
        ruler->setScrollView(area);
        pointer = new LTimelinePointer(document);
        pointer->setGeometry(document->rect());
        window.resize(1920, 1080);
        window.show();
    }
    double cursorLocation() const override { return cursor; }
    void setCursorLocation(double pos) override {
        cursor = pos;
        if (timelineArea != nullptr) {
            timelineArea->applyCursorLocation(pos);
        }
    }
    int rowPaints() const {
        int paints = 0;
        for (const CountingRow* row : rowViews) {
            paints += row->paints;
        }
        return paints;
    }
    long long rowPaintedWidth() const {
        long long width = 0;
        for (const CountingRow* row : rowViews) {
            width += row->paintedWidth;
        }
        return width;
    }

    LTimelineRulerView* ruler = nullptr;
    QScrollArea* area = nullptr;
    LTimelinePointer* pointer = nullptr;
    std::vector<CountingRow*> rowViews;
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

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(20, std::atoi(argv[1])) : 2000;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    QApplication app(argc, argv);
    PaneHost host(rows);
    EditorTimelineArea area(host);
    host.timelineArea = &area;
    EditorRulerAdapter rulerAdapter(host.ruler, [] { return nullptr; });
    EditorPointerAdapter pointerAdapter(host.pointer, [] { return nullptr; });
    EditorScrollAreaAdapter scrollAdapter(host.area);
    area.setTimelineViews({&scrollAdapter, &rulerAdapter, &pointerAdapter, nullptr, nullptr});
    area.setupRulerView();
    EditorPlayHead playHead(host, area);
    QApplication::processEvents();

    // A report as the playing editor handles it: the display, then the play-head; the window
    // paints what changed.
    const auto report = [&](int i) {
        const double t = 40.0 * (i % 1500);
        playHead.lazySeekOperation(t, 600000.0);
        playHead.setMarkTime(t);
        // The changed widgets asked for their repaint; the event loop paints them.
        QApplication::processEvents();
    };
    const auto bare = [&](int i) {
        host.timeLabel->setText(QString::number(i));
        host.durLabel->setText(QString::number(i + 1));
        QApplication::processEvents();
    };
    for (int i = 0; i < 50; ++i) {
        bare(i);
        report(i);
    }
    std::vector<double> baseline;
    std::vector<double> reports;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        bare(i);
        baseline.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    const int paintsBefore = host.rowPaints();
    const long long widthBefore = host.rowPaintedWidth();
    for (int i = 0; i < count; ++i) {
        timer.start();
        report(i);
        reports.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    const int rowPaints = host.rowPaints() - paintsBefore;
    const long long rowWidth = host.rowPaintedWidth() - widthBefore;
    const Figures b = Summarise(baseline);
    const Figures r = Summarise(reports);
    std::printf("%d time reports, %d track rows, 1920x1080\n", count, rows);
    std::printf("  baseline, two QLabel::setText and repaints: median %8.1f us, p95 %8.1f us\n", b.median, b.p95);
    std::printf("  time report (display and play-head):        median %8.1f us, p95 %8.1f us\n", r.median, r.p95);
    std::printf("  track rows repainted per report: %.3f (mean painted width %.1f points)\n",
                static_cast<double>(rowPaints) / count, rowPaints > 0 ? static_cast<double>(rowWidth) / rowPaints : 0.0);
    // The adapters go before the timeline area that holds them.
    area.setTimelineViews({});
    return 0;
}
