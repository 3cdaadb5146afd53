// The cost of one update of the editor's time display as playback and seeking call it:
// EditorPlayHead::lazySeekOperation(t, total) sets the time and duration labels, the duration
// text, the seek bar's range and value and the full-screen controls' values, then the shown
// widgets repaint. The baseline, in the same run, is a bare QLabel::setText with its repaint.
// Each figure is the mean over the updates; the target is far below 25 ms.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/stage/bin/bench_seek_display [updates]

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/MainProgressSilder.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineArea.h"
#include "support/EditorHostStandIn.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// The editor view's time display in a shown window; no player or timeline is needed for it.
class DisplayHost : public benchsupport::EditorHostStandIn {
public:
    DisplayHost() : EditorHostStandIn(2) {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(timeLabel);
        layout->addWidget(slider, 1);
        layout->addWidget(durLabel);
        layout->addWidget(durationLabel);
        window.resize(900, 40);
        window.show();
    }
};

double SeekDisplayUpdates(DisplayHost& host, EditorPlayHead& playHead, int count) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        playHead.lazySeekOperation(40.0 * i, 600000.0);
        host.window.repaint();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1.0e6;
}

double BareLabelUpdates(QLabel& label, int count) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        label.setText(QString::number(i));
        label.repaint();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1.0e6;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_seek_display [UPDATES]\n"
                         "  UPDATES  time display updates (default 2000)\n"
                         "Prints the mean time of an update beside a bare QLabel::setText with its repaint.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QApplication app(argc, argv);
    DisplayHost host;
    EditorTimelineArea area(host);
    EditorPlayHead playHead(host, area);
    QLabel bare;
    bare.resize(120, 20);
    bare.show();
    QApplication::processEvents();
    // One warm-up round of each, then the measured ones.
    BareLabelUpdates(bare, 50);
    SeekDisplayUpdates(host, playHead, 50);
    const double baseline = BareLabelUpdates(bare, count);
    const double display = SeekDisplayUpdates(host, playHead, count);
    std::printf("%d time display updates\n", count);
    std::printf("  baseline, QLabel::setText and repaint: %8.4f ms per update\n", baseline / count);
    std::printf("  lazySeekOperation and repaint:         %8.4f ms per update (%.2fx the baseline)\n",
                display / count, baseline > 0 ? display / baseline : 0.0);
    return 0;
}
