// The in-app log and the level meter under load.
// 1. 100,000 engine lines logged from two threads through the application's log sink into an open
//    log window (the collector mirrors each into the window's text view), against
//    QPlainTextEdit::appendPlainText of the same lines in the same run: lines per second, and the
//    process's peak resident memory after each phase. A second round of 100,000 lines past the cap
//    shows whether memory stays flat once the collector keeps its newest 100,000.
// 2. 10,000 level-meter updates (each repainting only the bars that changed) against a bare
//    QWidget::update of the same rectangle, both followed by the repaint.
// Target: within 2x of each baseline; memory flat after the cap.
// Run headless: QT_QPA_PLATFORM=offscreen build/release/stage/bin/bench_shell_log

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/AppLog.h"
#include "base/CLog.h"
#include "controls/ARAudioLevelView.h"
#include "shell/AppLogger.h"
#include "shell/LogWindowController.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

constexpr int kLines = 100000;

// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), in kB.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(std::string(key).size()));
        }
    }
    return -1;
}

long ResidentKb() { return StatusKb("VmRSS:"); }
long PeakResidentKb() { return StatusKb("VmHWM:"); }

// Logs `count` lines from two threads through the engine logger and waits until all arrived.
double LogThroughTheSink(int count) {
    const size_t start = AppLogger::Instance().log().size() + AppLogger::Instance().droppedLines();
    QElapsedTimer clock;
    clock.start();
    auto writer = [count](int half) {
        for (int i = 0; i < count / 2; ++i) {
            FW_LOG(i % 4 == 0 ? LOG_WARN : LOG_INFO, "worker %d line %d of the benchmark, file \"clip.mp4\"", half, i);
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    while (AppLogger::Instance().log().size() + AppLogger::Instance().droppedLines() < start + count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    a.join();
    b.join();
    return clock.elapsed() / 1000.0;
}

double AppendPlain(QPlainTextEdit& view, int count) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        view.appendPlainText(QStringLiteral("12:00:00:[INFO] worker %1 line %2 of the benchmark, file \"clip.mp4\"")
                                 .arg(i % 2)
                                 .arg(i));
        if (i % 256 == 0) {
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    return clock.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_shell_log\n"
                         "Prints lines per second and peak memory of the log window beside QPlainTextEdit, and level-meter\n"
                         "updates beside a bare QWidget::update.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    QApplication application(argc, argv);
    InstallMainThreadDispatcher();
    AppLogger::Instance();
    CLogSetLogFunc(&AppLogSink);
    CLogStart(LOG_DEBUG, 4096);

    std::printf("in-app log, %d lines from two threads\n", kLines);
    const long before = ResidentKb();
    {
        QPlainTextEdit baseline;
        baseline.resize(720, 420);
        baseline.show();
        const double seconds = AppendPlain(baseline, kLines);
        std::printf("  baseline appendPlainText: %8.0f lines/s  rss %ld kB (peak %ld kB)\n", kLines / seconds,
                    ResidentKb(), PeakResidentKb());
    }
    LogWindowController* window = showLogWindow(nullptr);
    const double first = LogThroughTheSink(kLines);
    const long atCap = ResidentKb();
    std::printf("  log window, first %d:    %8.0f lines/s  rss %ld kB (peak %ld kB; %ld kB before)\n", kLines,
                kLines / first, atCap, PeakResidentKb(), before);
    for (int round = 1; round <= 3; ++round) {
        const double seconds = LogThroughTheSink(kLines);
        std::printf("  past the cap, round %d:   %8.0f lines/s  rss %ld kB (peak %ld kB); kept %zu, dropped %zu\n",
                    round, kLines / seconds, ResidentKb(), PeakResidentKb(), AppLogger::Instance().log().size(),
                    AppLogger::Instance().droppedLines());
    }
    CLogEnd();
    delete window;

    constexpr int kUpdates = 10000;
    std::printf("level meter, %d updates\n", kUpdates);
    QWidget host;
    host.resize(240, 40);
    auto* meter = new ARAudioLevelView(&host);
    meter->setGeometry(10, 10, 200, 20);
    auto* bare = new QWidget(&host);
    bare->setGeometry(10, 10, 200, 20);
    bare->lower();
    host.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kUpdates; ++i) {
        bare->update(QRect(0, 0, 200, 20));
        QCoreApplication::processEvents();
    }
    const double bareSeconds = clock.elapsed() / 1000.0;
    clock.restart();
    for (int i = 0; i < kUpdates; ++i) {
        meter->updateAudioLevel((i * 37) % 120 / 100.0, true);
        QCoreApplication::processEvents();
    }
    const double meterSeconds = clock.elapsed() / 1000.0;
    std::printf("  baseline QWidget::update: %8.1f us/update\n", bareSeconds * 1e6 / kUpdates);
    std::printf("  meter update:             %8.1f us/update (%d repaint rectangles)\n",
                meterSeconds * 1e6 / kUpdates, meter->repaintRequests());
    return 0;
}
