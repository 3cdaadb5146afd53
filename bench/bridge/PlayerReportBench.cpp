// The cost of a preview player's time report on the GUI thread: reports sent by an engine thread
// through the player wrapper (filter, hop, weak-handle check) to a delegate that only counts them,
// against the baseline of the same number of bare queued calls (QMetaObject::invokeMethod) to a
// counting object, in the same run. Each figure is the GUI thread's time from the first post to
// the last delivery, divided by the number of reports.
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/bench/stage/bin/bench_player_reports [reports]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "util/MainThread.h"
#include "bridge/MediaPlayerWrapper.h"
#include "support/QuietPlayerDelegate.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

class CountingDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double, double) override { ++times; }
    long times = 0;
};

// Runs the GUI thread's events until `done` holds; the elapsed microseconds since `timer` started.
template <typename Done>
double RunUntil(const QElapsedTimer& timer, Done done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

double ThroughWrapper(MediaPlayerWrapper& player, CountingDelegate& delegate, int count) {
    delegate.times = 0;
    void* record = player.timeRecord();
    QElapsedTimer timer;
    timer.start();
    std::thread engine([record, count] {
        for (int i = 0; i < count; ++i) {
            MediaPlayerWrapper::EngineTime(record, nullptr, i / 1000.0, 10.0, -1.0, -1.0);
        }
    });
    const double us = RunUntil(timer, [&] { return delegate.times >= count; });
    engine.join();
    return us;
}

double BareQueuedCalls(int count) {
    QObject receiver;
    long delivered = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread engine([&receiver, &delivered, count] {
        for (int i = 0; i < count; ++i) {
            QMetaObject::invokeMethod(&receiver, [&delivered] { ++delivered; }, Qt::QueuedConnection);
        }
    });
    const double us = RunUntil(timer, [&] { return delivered >= count; });
    engine.join();
    return us;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_player_reports [REPORTS]\n"
                         "  REPORTS  time reports sent (default 10000)\n"
                         "Prints the GUI thread's time per report through the player wrapper beside bare queued calls.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QGuiApplication app(argc, argv);
    InstallMainThreadDispatcher();
    CountingDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player =
        MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, PlayerEngineContext{}, nullptr);
    // One warm-up round of each, then the measured ones.
    ThroughWrapper(*player, delegate, 100);
    BareQueuedCalls(100);
    const double baseline = BareQueuedCalls(count);
    const double wrapper = ThroughWrapper(*player, delegate, count);
    std::printf("%d time reports from an engine thread to the GUI thread\n", count);
    std::printf("  baseline, bare queued invokeMethod: %8.3f us per report\n", baseline / count);
    std::printf("  through MediaPlayerWrapper:         %8.3f us per report (%.2fx the baseline)\n", wrapper / count,
                baseline > 0 ? wrapper / baseline : 0.0);
    player->stop();
    player->prepareRemove();
    player.reset();
    RemoveMainThreadDispatcher();
    return 0;
}
