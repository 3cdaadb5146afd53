// Speed of saving a project (serialise, write, fsync, rename) and of opening it to the end of the
// load, on a project of 400 clips over 10 small media files, with the medians of the save's stages
// (the document, its text, the file written and flushed, the rest: backup, recent list, events) and
// of the open's (close, file read, parse and project information, media probing, timeline), and the
// open once more with the media's key-frame results forgotten (as at the first open after a start).
// The baseline, measured in the same run on the same text, is a bare parse plus pretty write with
// the JSON library, run back to back. Targets: save and open (media probing left out) each within 2x
// the baseline. The ratios are also given to the same pass run once after each save and after each
// open, which meets the caches and the heap as the save and the open left them.
// Then the longest stall of an event loop (a 1 ms timer on the thread that asks for the save) while
// the project is saved and autosaved, the worst of five of each, beside the idle loop's own; target:
// 50 ms at most. Measured twice: through the engine's calls, and through the window's own path (the
// application wrapper the window's Save button and its autosave timer call, with the preview's
// snapshot picture and the save's events delivered to this thread's loop, over the same project
// opened anew).
// Then projects of 1000, 2000 and 20000 timeline markers: adding them all through the model, the save,
// the open, deleting them all as one step and its undo, beside a bare parse of the same text, with
// each cost's growth and the number of the open's progress messages (target: growth as the parse's,
// and messages that do not follow the markers' number). FW_BENCH_MARKER_PROJECTS=FOLDER keeps the
// projects there.
// Then projects of 1000, 2000 and 20000 markers on one clip, with the interface's clip mirrors
// watching as in the window: adding them one undoable step each, the save, the open with the
// mirrors built over it, deleting them all as one step and its undo, beside the same parse.
// The application runs over the staged install of the build.
// Run: build/<kind>/stage/bin/bench_project_save_open [runs]

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/CMacApplication.h"
#include "app/NewProjectSettings.h"
#include "app/ProjectJson.h"
#include "app/StreamThumbnailCache.h"
#include "app/VideoEffectLoader.h"
#include "base/AtomicFile.h"
#include "base/BuildPlace.h"
#include "base/FileUtil.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "library/AppNodeFactory.h"
#include "model/MainBlockArray.h"
#include "model/GraphicColor.h"
#include "model/GraphicItemHelper.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "platform/MainQueue.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "support/BenchAppWrapper.h"
#include "support/MediaFixtures.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/ImportedMedia.h"
#include "support/OffscreenQuiet.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "model/TrackBase.h"

namespace {

constexpr int kClips = 400;
constexpr int kMediaFiles = 10;
constexpr double kTargetRatio = 2.0;
constexpr double kStallTargetMs = 50.0;

struct Stats {
    double medianMs = 0.0;
    double worstMs = 0.0;
};

double TimeOnce(const std::function<void()>& step) {
    const auto begin = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

Stats StatsOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

Stats Measure(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeOnce(step));
    }
    return StatsOf(times);
}

// Each run of `step` is followed by a run of the baseline, whose time goes to `baselineTimes`: the
// two see the machine in the same state however its load drifts over the bench (a bare parse has
// been seen to take 13 ms in one minute and 22 ms in the next).
Stats MeasureBeside(int runs, const std::function<void()>& step, const std::function<void()>& baseline,
                    std::vector<double>& baselineTimes) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeOnce(step));
        baselineTimes.push_back(TimeOnce(baseline));
    }
    return StatsOf(times);
}

// The target (a ratio to the baseline's median, when given) holds for the median; the worst run
// is shown beside it.
void Report(const char* name, const Stats& stats, double baselineMs = 0.0, double excludedMs = 0.0) {
    std::printf("%-48s median %8.2f ms   worst %8.2f ms", name, stats.medianMs, stats.worstMs);
    if (baselineMs > 0.0) {
        const double ratio = (stats.medianMs - excludedMs) / baselineMs;
        std::printf("   %.2fx the baseline%s %s", ratio, excludedMs > 0.0 ? " (probing left out)" : "",
                    ratio <= kTargetRatio ? "within 2x" : "OVER 2x");
    }
    std::printf("\n");
}

// The same ratio to the pass run after each save or open.
void ReportBeside(const Stats& stats, double besideMs, double excludedMs = 0.0) {
    std::printf("  %.2fx the pass run after each\n", (stats.medianMs - excludedMs) / besideMs);
}

using Clock = std::chrono::steady_clock;

// When each stage of one open was reached: the load thread's start, the project information read,
// the timeline's start and the end.
struct OpenMarks {
    Clock::time_point begin, info, probeBegin, probeEnd, timeline, end;
};
OpenMarks g_marks;
std::atomic<bool> g_loadEnded{false};
std::atomic<int> g_loadMessages{0};
void OnProjectLoad(const LoadProcessMsg* msg, void*) {
    const Clock::time_point now = Clock::now();
    g_loadMessages.fetch_add(1);
    if (msg->process == LP_LOAD_PROJECT_BEGIN) {
        g_marks.begin = now;
    } else if (msg->process == LP_LOAD_PROJECT && msg->subProcess == LSP_LOAD_FILE && msg->total == 0 &&
               msg->current == 0 && msg->message == nullptr && g_marks.info < g_marks.begin) {
        g_marks.info = now;
    } else if (msg->process == LP_LOAD_PROJECT && msg->subProcess == LSP_LOAD_FILE && msg->total > 0) {
        // The media import: its first event (current 0) and its last one (current = total).
        if (msg->current == 0 && msg->item == nullptr) {
            g_marks.probeBegin = now;
        } else if (msg->item == nullptr) {
            g_marks.probeEnd = now;
        }
    } else if (msg->process == LP_LOAD_PROJECT && msg->subProcess == LSP_LOAD_TIMELINE) {
        g_marks.timeline = now;
    } else if (msg->process == LP_LOAD_PROJECT_END) {
        g_marks.end = now;
        g_loadEnded = true;
    }
}

// Waits on this (the main) thread for the load's end, running the tasks the engine posts to the
// main thread meanwhile (its log lines for the log window), as the program's event loop runs them.
void WaitForLoadEnd() {
    while (!g_loadEnded) {
        if (MainQueue::runPending() == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    MainQueue::runPending();
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The longest gap between the ticks of a 1 ms timer on this thread's event loop while `start` (run
// from the loop) and the work it begins last, until `finished` says so; the idle loop's own longest
// gap over the same time is measured first.
struct Stall {
    double idleMs = 0.0;
    double workMs = 0.0;
};
Stall LongestStall(const std::function<void()>& start, const std::function<bool()>& finished) {
    Stall stall;
    for (const bool working : {false, true}) {
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        Clock::time_point last = Clock::now();
        const Clock::time_point begin = last;
        double longest = 0.0;
        bool started = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, Ms(last, now));
            last = now;
            if (!working) {
                if (Ms(begin, now) > 300.0) {
                    loop.quit();
                }
            } else if (!started) {
                started = true;
                start();
                last = Clock::now();
                longest = std::max(longest, Ms(now, last));
            } else if (finished()) {
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        (working ? stall.workMs : stall.idleMs) = longest;
    }
    return stall;
}

// What the window's delegates hear of: the plug-ins loaded, saves ended, loads ended.
using BenchDelegate = fwbench::BenchAppDelegate;

// Runs this thread's event loop until `done` or 60 s; false on the time-out.
bool SpinUntil(const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void ReportStalls(const char* path, const Stall& save, const Stall& autosave) {
    for (const auto& [name, stall] : {std::pair{"save", save}, std::pair{"autosave", autosave}}) {
        std::printf("longest event-loop stall during a%s %-8s %8.2f ms   (idle loop %.2f ms; worst of 5; %s)   %s\n",
                    name[0] == 'a' ? "n" : "", name, stall.workMs, stall.idleMs, path,
                    stall.workMs <= kStallTargetMs ? "within 50 ms" : "OVER 50 ms");
    }
}

// The preview's picture as the window's snapshot source gives it: the preview area's pixels, 746x420
// in the program's first window on a 1920x1080 screen (a test pattern with detail, as a frame of
// video has).
QImage PreviewPicture(const std::string& folder) {
    const std::string path = folder + "/preview.png";
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=746x420:rate=1", "-frames:v", "1", path})) {
        return {};
    }
    QImage picture(QString::fromStdString(path));
    std::filesystem::remove(path);
    return picture.convertToFormat(QImage::Format_RGBA8888);
}

// A new empty project of the name in the folder, in place of the open one; its file, empty when
// it could not be made.
std::string NewRowProject(CMacApplication& app, const std::string& work, const std::string& name) {
    app.CloseProject();
    NewProjectSettings settings;
    settings.name = name;
    settings.path = work;
    if (!app.NewProject(settings)) {
        return {};
    }
    app.JoinProjectThreads();
    return app.GetCurrentProject()->projectFile;
}

// Writes the project and reads back the text written.
bool WrittenText(CMacApplication& app, const std::string& file, std::string& text) {
    if (!app.WriteProject(file)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// A bare parse of the text with the JSON library: the marker rows' baseline.
std::function<void()> BareParse(const std::string& text) {
    return [&text] {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
    };
}

// Deleting every marker of the block (one step) and its undo, each run beside the parse; the
// row gets the medians of the three.
template <class Row>
void TimeDeleteAllAndUndo(MainTimeline* timeline, BlockBase* on, int runs, const std::function<void()>& parse,
                          std::vector<double>& parseMs, Row& row) {
    std::vector<double> deleteMs, undoMs;
    for (int i = 0; i < runs; ++i) {
        deleteMs.push_back(TimeOnce([&] { timeline->RemoveBookmark(on, nullptr); }));
        undoMs.push_back(TimeOnce([&] { timeline->Undo(); }));
        parseMs.push_back(TimeOnce(parse));
    }
    row.deleteMs = Median(deleteMs);
    row.undoMs = Median(undoMs);
    row.parseMs = Median(parseMs);
}

// Projects of many timeline markers: each marker's add through the model, the save, and the open
// to the load's end, beside a bare parse of the same text in the same run, at 1000, 2000 and 20000
// markers, with each cost's growth. The open's progress messages are counted: they wait for the
// window one by one, so their number must not follow the markers'. With FW_BENCH_MARKER_PROJECTS
// naming a folder, the projects are copied there (to open them in the program).
struct MarkerRow {
    int markers = 0;
    double addMs = 0.0, saveMs = 0.0, openMs = 0.0, parseMs = 0.0, deleteMs = 0.0, undoMs = 0.0;
    int messages = 0;
    std::string file;
    double windowOpenMs = 0.0;  // through the application wrapper, its progress hopping to this thread
};

bool MarkerRowOf(CMacApplication& app, const std::string& work, int markers, int runs, MarkerRow& row) {
    const std::string file = NewRowProject(app, work, "Markers" + std::to_string(markers));
    if (file.empty()) {
        return false;
    }
    MainTimeline* timeline = app.GetMainTimeline();
    row.markers = markers;
    row.file = file;
    row.addMs = TimeOnce([&] {
        for (int i = 0; i < markers; ++i) {
            TMBookmark* marker = GraphicItemHelper::Instance().CreateBookmark("Bookmark");
            marker->SetStartTime(40.0 * i);
            marker->SetTitle("m" + std::to_string(i));
            marker->SetBackgroundColor(GraphicColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i / 256), 200, 255));
            timeline->AddBookmark(marker);
        }
    });
    timeline->ResetUndoHistory();
    std::string text;
    if (!WrittenText(app, file, text)) {
        return false;
    }
    const std::function<void()> parse = BareParse(text);
    std::vector<double> parseMs;
    row.saveMs = MeasureBeside(runs, [&] { app.WriteProject(file); }, parse, parseMs).medianMs;
    row.openMs = MeasureBeside(runs, [&] {
        app.CloseProject();
        g_loadEnded = false;
        g_loadMessages = 0;
        app.OpenProject(file);
        WaitForLoadEnd();
        app.JoinProjectThreads();
    }, parse, parseMs).medianMs;
    row.messages = g_loadMessages.load();
    // "Delete Markers in Timeline" (one step) and its undo, on the opened project.
    MainTimeline* opened = app.GetMainTimeline();
    TimeDeleteAllAndUndo(opened, opened, runs, parse, parseMs, row);
    if (!app.IsProjectLoadSucceeded() ||
        app.GetMainTimeline()->GetBookmarks(std::string()).size() != static_cast<size_t>(markers)) {
        std::fprintf(stderr, "the project of %d markers did not come back whole\n", markers);
        return false;
    }
    if (const char* keep = getenv("FW_BENCH_MARKER_PROJECTS"); keep != nullptr && keep[0] != '\0') {
        std::error_code ec;
        std::filesystem::copy_file(file, std::string(keep) + "/" + GetLastPathComponent(file),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return true;
}

void ReportMarkerRows(const std::vector<MarkerRow>& rows) {
    std::printf("timeline markers (baseline: rapidjson parse of the same text, run beside each save and open)\n");
    std::printf("%8s %11s %11s %11s %14s %11s %11s %11s %10s %9s\n", "markers", "add all ms", "save ms", "open ms",
                "window open ms", "delete ms", "undo ms", "parse ms", "open/parse", "messages");
    for (const MarkerRow& row : rows) {
        std::printf("%8d %11.2f %11.2f %11.2f %14.2f %11.2f %11.2f %11.2f %9.2fx %9d\n", row.markers, row.addMs,
                    row.saveMs, row.openMs, row.windowOpenMs, row.deleteMs, row.undoMs, row.parseMs,
                    row.openMs / row.parseMs, row.messages);
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        const MarkerRow& a = rows[i - 1];
        const MarkerRow& b = rows[i];
        const double factor = static_cast<double>(b.markers) / a.markers;
        std::printf("growth %d to %d markers (%.0fx the markers): add %.2fx, save %.2fx, open %.2fx, window open %.2fx, "
                    "delete %.2fx, undo %.2fx, parse %.2fx\n",
                    a.markers, b.markers, factor, b.addMs / a.addMs, b.saveMs / a.saveMs, b.openMs / a.openMs,
                    b.windowOpenMs / a.windowOpenMs, b.deleteMs / a.deleteMs, b.undoMs / a.undoMs,
                    b.parseMs / a.parseMs);
    }
}

// Projects of many markers on one clip, the interface's mirrors watching the clip as the window's
// do: each marker's add as its own undoable step, the save, the open with the mirrors built over
// the opened timeline, deleting them all (one step) and its undo, beside a bare parse.
struct ClipMarkerRow {
    int markers = 0;
    double addMs = 0.0, saveMs = 0.0, openMs = 0.0, parseMs = 0.0, deleteMs = 0.0, undoMs = 0.0;
};

// The first clip's block on the timeline's first track, and its mirror among the wrapper's.
BlockBase* FirstBlock(MainTimeline* timeline) {
    auto* track = timeline->GetChildCount() > 0 ? dynamic_cast<TrackBase*>(timeline->GetChild(0)) : nullptr;
    return track != nullptr && track->GetChildCount() > 0 ? dynamic_cast<BlockBase*>(track->GetChild(0)) : nullptr;
}

const TimelineAVClip* ClipMirrorOf(const TimelineWrapper& mirrors, const BlockBase* block) {
    for (const auto& track : mirrors.tracks()) {
        if (auto* row = dynamic_cast<TimelineTrackWrapper*>(track.get())) {
            for (const auto& clip : row->resClips()) {
                if (clip->c_resourceHandle() == block) {
                    return dynamic_cast<const TimelineAVClip*>(clip.get());
                }
            }
        }
    }
    return nullptr;
}

bool ClipMarkerRowOf(CMacApplication& app, const std::string& work, const std::string& media, int markers, int runs,
                     ClipMarkerRow& row) {
    const std::string file = NewRowProject(app, work, "ClipMarkers" + std::to_string(markers));
    if (file.empty()) {
        return false;
    }
    MediaFileResource* resource = fwbench::ImportInto(app, media, CApplication::LIST_VIDEO);
    MainTimeline* timeline = app.GetMainTimeline();
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    if (resource == nullptr) {
        return false;
    }
    {
        // Gone before the project: it holds the resource.
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        if (!timeline->DragEnter(&array, candidates) || !timeline->DragMove(&array, 0.5, 0.0) ||
            !timeline->DragDrop()) {
            std::fprintf(stderr, "the clip for %d markers was not dropped\n", markers);
            return false;
        }
    }
    BlockBase* block = FirstBlock(timeline);
    if (block == nullptr) {
        return false;
    }
    row.markers = markers;
    const double start = block->GetStart();
    const double step = block->GetDuration() / (markers + 1);
    {
        TimelineWrapper mirrors(timeline, nullptr);
        row.addMs = TimeOnce([&] {
            for (int i = 1; i <= markers; ++i) {
                timeline->AddBookmark(block, start + step * i);
            }
        });
        const TimelineAVClip* clip = ClipMirrorOf(mirrors, block);
        if (clip == nullptr || clip->tags().size() != static_cast<size_t>(markers)) {
            std::fprintf(stderr, "the clip's mirror does not show its %d markers\n", markers);
            return false;
        }
        mirrors.clearWatcher();
    }
    timeline->ResetUndoHistory();
    std::string text;
    if (!WrittenText(app, file, text)) {
        return false;
    }
    const std::function<void()> parse = BareParse(text);
    std::vector<double> parseMs;
    row.saveMs = MeasureBeside(runs, [&] { app.WriteProject(file); }, parse, parseMs).medianMs;
    std::unique_ptr<TimelineWrapper> mirrors;
    row.openMs = MeasureBeside(runs, [&] {
        if (mirrors) {
            mirrors->clearWatcher();
            mirrors.reset();
        }
        app.CloseProject();
        g_loadEnded = false;
        app.OpenProject(file);
        WaitForLoadEnd();
        app.JoinProjectThreads();
        mirrors = std::make_unique<TimelineWrapper>(app.GetMainTimeline(), nullptr);
    }, parse, parseMs).medianMs;
    MainTimeline* opened = app.GetMainTimeline();
    BlockBase* openedBlock = FirstBlock(opened);
    const TimelineAVClip* clip = openedBlock != nullptr ? ClipMirrorOf(*mirrors, openedBlock) : nullptr;
    if (clip == nullptr || clip->tags().size() != static_cast<size_t>(markers) ||
        openedBlock->GetBookmarks(std::string()).size() != static_cast<size_t>(markers)) {
        std::fprintf(stderr, "the project of %d clip markers did not come back whole\n", markers);
        return false;
    }
    TimeDeleteAllAndUndo(opened, openedBlock, runs, parse, parseMs, row);
    const bool whole = clip->tags().size() == static_cast<size_t>(markers);
    mirrors->clearWatcher();
    mirrors.reset();
    if (!whole) {
        std::fprintf(stderr, "the undo did not bring the %d clip markers back\n", markers);
    }
    return whole;
}

void ReportClipMarkerRows(const std::vector<ClipMarkerRow>& rows) {
    std::printf("markers on one clip, its mirror watching (baseline: rapidjson parse of the same text)\n");
    std::printf("%8s %11s %11s %11s %11s %11s %11s %10s\n", "markers", "add all ms", "save ms", "open ms",
                "delete ms", "undo ms", "parse ms", "open/parse");
    for (const ClipMarkerRow& row : rows) {
        std::printf("%8d %11.2f %11.2f %11.2f %11.2f %11.2f %11.2f %9.2fx\n", row.markers, row.addMs, row.saveMs,
                    row.openMs, row.deleteMs, row.undoMs, row.parseMs, row.openMs / row.parseMs);
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        const ClipMarkerRow& a = rows[i - 1];
        const ClipMarkerRow& b = rows[i];
        std::printf("growth %d to %d clip markers (%.0fx the markers): add %.2fx, save %.2fx, open %.2fx, "
                    "delete %.2fx, undo %.2fx, parse %.2fx\n",
                    a.markers, b.markers, static_cast<double>(b.markers) / a.markers, b.addMs / a.addMs,
                    b.saveMs / a.saveMs, b.openMs / a.openMs, b.deleteMs / a.deleteMs, b.undoMs / a.undoMs,
                    b.parseMs / a.parseMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_project_save_open [RUNS]\n"
                         "  RUNS  saves and opens timed (default 20)\n"
                         "Prints the medians of saving and opening a 400-clip project and of their stages beside a bare JSON\n"
                         "parse plus write of the same text, then the longest event-loop stall while the project is saved and\n"
                         "autosaved beside the idle loop's own, and the costs of projects of 1000, 2000 and 20000\n"
                         "timeline markers and of markers on one clip, with their growth.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string work = fwbench::MakeScratchHome("fw_bench_project");
    if (work.empty()) {
        return 1;
    }
    if (getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int qtArgc = 1;
    QApplication loopApp(qtArgc, argv);
    std::string file;
    size_t textSize = 0;
    std::vector<MarkerRow> markerRows;
    std::vector<ClipMarkerRow> clipMarkerRows;
    {
        // The staged install with the video-effect family, as the program runs: the clips' filters
        // find the presets the install ships.
        CMacApplication::BridgeHooks hooks;
        hooks.installPrefix = FW_STAGE_DIR;
        PluginFamilies families;
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        CMacApplication app("FramewickBench", hooks, std::move(families));
        if (!app.Init(true)) {
            return 1;
        }
        while (app.IsLoading()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app.SetProjectLoadCallback(&OnProjectLoad, nullptr);
        NewProjectSettings settings;
        settings.name = "Bench";
        settings.path = work;
        if (!app.NewProject(settings)) {
            return 1;
        }
        app.JoinProjectThreads();
        const std::string folder = app.GetProjectFolder();
        file = app.GetCurrentProject()->projectFile;
        std::vector<MediaFileResource*> media;
        for (int i = 0; i < kMediaFiles; ++i) {
            const std::string path = folder + "/clip" + std::to_string(i) + ".mp4";
            if (!fwtest::MakeVideoOnly(path, 1.0)) {
                std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
                return 1;
            }
            MediaFileResource* resource = fwbench::ImportInto(app, path, CApplication::LIST_VIDEO);
            if (resource == nullptr) {
                return 1;
            }
            media.push_back(resource);
        }
        MainTimeline* timeline = app.GetMainTimeline();
        timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
        for (int i = 0; i < kClips; ++i) {
            MainBlockArray array;
            array.AddChild(media[static_cast<size_t>(i % kMediaFiles)]);
            std::vector<int> candidates;
            if (!timeline->DragEnter(&array, candidates) || !timeline->DragMove(&array, 0.5, DBL_MAX / 4) ||
                !timeline->DragDrop()) {
                std::fprintf(stderr, "clip %d was not dropped\n", i);
                return 1;
            }
        }
        timeline->ResetUndoHistory();

        // The text as the save writes it: the baseline's input.
        if (!app.WriteProject(file)) {
            return 1;
        }
        std::string text;
        {
            std::ifstream in(file, std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            text = buffer.str();
        }
        textSize = text.size();
        const std::function<void()> bareJsonPass = [&] {
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            rapidjson::StringBuffer out;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
            writer.SetIndent(' ', 4);
            doc.Accept(writer);
        };
        std::vector<double> saveBaselineMs;
        const Stats save = MeasureBeside(runs, [&] { app.WriteProject(file); }, bareJsonPass, saveBaselineMs);
        // The save's stages, each on its own as the save does them: the document of the model (built in
        // memory kept from the previous build, as large as that build took), its text written into a
        // file beside the project, and that file flushed and put in place.
        std::vector<double> documentMs, textMs, fileMs;
        std::vector<char> arena(64 * 1024);
        for (int i = 0; i < runs; ++i) {
            size_t took = 0;
            {
                const Clock::time_point begin = Clock::now();
                rapidjson::MemoryPoolAllocator<> pool(arena.data(), arena.size());
                rapidjson::Document doc(&pool);
                doc.SetObject();
                if (!app.SerializeProject(doc, doc)) {
                    return 1;
                }
                took = pool.Capacity();
                const Clock::time_point built = Clock::now();
                AtomicFile staged;
                if (!staged.Begin(file + ".stage") || !WriteJsonText(doc, staged)) {
                    return 1;
                }
                const Clock::time_point texted = Clock::now();
                if (!staged.Commit()) {
                    return 1;
                }
                const Clock::time_point flushed = Clock::now();
                documentMs.push_back(Ms(begin, built));
                textMs.push_back(Ms(built, texted));
                fileMs.push_back(Ms(texted, flushed));
            }
            // Grown once the document and its pool are gone, as the save grows its memory.
            if (took > arena.size()) {
                arena.resize(took);
            }
        }
        ::unlink((file + ".stage").c_str());
        std::vector<double> openBaselineMs;
        std::vector<double> closing, starting, info, mediaImport, probing, timelineRead;
        const Stats open = MeasureBeside(runs, [&] {
            const Clock::time_point start = Clock::now();
            app.CloseProject();
            const Clock::time_point closed = Clock::now();
            g_loadEnded = false;
            app.OpenProject(file);
            WaitForLoadEnd();
            app.JoinProjectThreads();
            closing.push_back(Ms(start, closed));
            starting.push_back(Ms(closed, g_marks.begin));
            info.push_back(Ms(g_marks.begin, g_marks.info));
            mediaImport.push_back(Ms(g_marks.info, g_marks.timeline));
            probing.push_back(Ms(g_marks.probeBegin, g_marks.probeEnd));
            timelineRead.push_back(Ms(g_marks.timeline, g_marks.end));
        }, bareJsonPass, openBaselineMs);
        // The same open with the key-frame results of the media forgotten, as the first open of a
        // project after the program starts.
        const Stats coldOpen = Measure(std::max(1, runs / 4), [&] {
            app.CloseProject();
            StreamThumbnailCache::Instance().Clear();
            g_loadEnded = false;
            app.OpenProject(file);
            WaitForLoadEnd();
            app.JoinProjectThreads();
        });
        // The event loop of the thread that asks for the save through the engine's calls: the save
        // on its thread, then an autosave. The worst of five of each.
        Stall saveStall, autosaveStall;
        for (int i = 0; i < 5; ++i) {
            for (Stall* stall : {&saveStall, &autosaveStall}) {
                const Stall one = LongestStall([&] { stall == &saveStall ? app.SaveProject() : app.AutoSave(); },
                                               [&] { return !app.IsSaving() && !app.IsAutoSaving(); });
                app.JoinProjectThreads();
                stall->idleMs = std::max(stall->idleMs, one.idleMs);
                stall->workMs = std::max(stall->workMs, one.workMs);
            }
        }
        std::printf("project of %d clips over %d media files, %zu bytes, %d runs\n", kClips, kMediaFiles, text.size(),
                    runs);
        const Stats baseline = Measure(runs, bareJsonPass);
        const Stats saveBaseline = StatsOf(saveBaselineMs);
        const Stats openBaseline = StatsOf(openBaselineMs);
        Report("baseline: rapidjson parse + pretty write", baseline);
        Report("  the same, run once after each save", saveBaseline);
        Report("  the same, run once after each open", openBaseline);
        Report("save to SP_END (serialise, write, fsync)", save, baseline.medianMs);
        ReportBeside(save, saveBaseline.medianMs);
        // The stages are timed in runs of their own: what the whole save takes beyond them is the
        // difference of two medians, which the runs' noise can make negative when the rest is small.
        std::vector<double> stagesMs(documentMs.size());
        for (size_t i = 0; i < stagesMs.size(); ++i) {
            stagesMs[i] = documentMs[i] + textMs[i] + fileMs[i];
        }
        const double saveRest = save.medianMs - Median(stagesMs);
        std::printf("  save stages (medians): document %.2f ms (in %.1f MiB kept between saves), text into the file "
                    "%.2f ms, flushed and in place %.2f ms, ",
                    Median(documentMs), static_cast<double>(arena.size()) / (1024.0 * 1024.0), Median(textMs),
                    Median(fileMs));
        if (saveRest >= 0.0) {
            std::printf("the rest (backup, recent list, events) %.2f ms\n", saveRest);
        } else {
            std::printf("the rest (backup, recent list, events) under the runs' noise (the stages' own runs took "
                        "%.2f ms, %.2f ms more than the whole save's median)\n",
                        Median(stagesMs), -saveRest);
        }
        Report("open to LP_LOAD_PROJECT_END", open, baseline.medianMs, Median(probing));
        ReportBeside(open, openBaseline.medianMs, Median(probing));
        std::printf("  open stages (medians): close %.2f ms, read and start %.2f ms, parse and project information "
                    "%.2f ms, media %.2f ms (probing %.2f ms), timeline %.2f ms\n",
                    Median(closing), Median(starting), Median(info), Median(mediaImport), Median(probing),
                    Median(timelineRead));
        Report("open, media probed afresh (first open)", coldOpen);
        ReportStalls("engine calls", saveStall, autosaveStall);
        if (!app.IsProjectLoadSucceeded()) {
            std::fprintf(stderr, "the project did not load\n");
        }
        for (const int markers : {1000, 2000, 20000}) {
            MarkerRow row;
            if (!MarkerRowOf(app, work, markers, markers > 2000 ? std::max(1, runs / 4) : runs, row)) {
                return 1;
            }
            markerRows.push_back(row);
        }
        InstallTimelineObjectFactory();
        for (const int markers : {1000, 2000, 20000}) {
            ClipMarkerRow row;
            if (!ClipMarkerRowOf(app, work, folder + "/clip0.mp4", markers, markers > 2000 ? std::max(1, runs / 4) : runs,
                                 row)) {
                return 1;
            }
            clipMarkerRows.push_back(row);
        }
        // The window's path below opens the 400-clip project.
        app.CloseProject();
    }

    // The window's path: the wrapper that the window's Save button (saveProject(false)) and its
    // autosave timer (autoSave) call, with the preview's picture as the snapshot source and the
    // engine's events hopping to this thread, as in the program.
    {
        InstallMainThreadDispatcher();
        InstallLibraryNodeFactory();
        BenchDelegate delegate;
        std::unique_ptr<VideoEditorAppWrapper> wrapper = fwbench::StartAppWrapper(delegate);
        if (!wrapper) {
            return 1;
        }
        // The copy of the last autosave above would be offered for restoring.
        std::filesystem::remove(file + ".autosave");
        if (!wrapper->openProject(QString::fromStdString(file)) || !SpinUntil([&] { return delegate.loadEnds > 0; }) ||
            !delegate.loaded) {
            std::fprintf(stderr, "the window's path did not open the project\n");
            return 1;
        }
        const QImage picture = PreviewPicture(work);
        if (picture.isNull()) {
            std::fprintf(stderr, "ffmpeg could not make the preview picture\n");
            return 1;
        }
        wrapper->setSnapshotSource([&picture] { return picture; });
        CMacApplication* engine = wrapper->c_app();
        Stall saveStall, autosaveStall;
        for (int i = 0; i < 5; ++i) {
            // A save ends for the window once its end event reached the delegate and the snapshot
            // picture is written; an autosave once its thread wrote the copy.
            const int ends = delegate.saveEnds;
            Stall one = LongestStall([&] { wrapper->saveProject(false); },
                                     [&] {
                                         return delegate.saveEnds > ends && !engine->IsSaving() &&
                                                !wrapper->isWritingSnapshots();
                                     });
            wrapper->waitForSnapshots();
            engine->JoinProjectThreads();
            saveStall.idleMs = std::max(saveStall.idleMs, one.idleMs);
            saveStall.workMs = std::max(saveStall.workMs, one.workMs);
            // The timer writes a copy only of a modified project, at most once a second.
            wrapper->setNeedSaveProject(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            one = LongestStall([&] { wrapper->autoSave(); }, [&] { return !engine->IsAutoSaving(); });
            engine->JoinProjectThreads();
            autosaveStall.idleMs = std::max(autosaveStall.idleMs, one.idleMs);
            autosaveStall.workMs = std::max(autosaveStall.workMs, one.workMs);
        }
        if (delegate.saveFailed || !std::filesystem::exists(file + ".autosave") ||
            !std::filesystem::exists(GetParentPath(file) + "/" + GetFileStem(file) + ".png")) {
            std::fprintf(stderr, "a save, the snapshot or the autosave copy of the window's path failed\n");
        }
        ReportStalls("window's path", saveStall, autosaveStall);
        wrapper->setNeedSaveProject(false);
        // The marker projects opened as the window opens them (the median of three).
        for (MarkerRow& row : markerRows) {
            std::vector<double> times;
            for (int i = 0; i < 3; ++i) {
                const int ends = delegate.loadEnds;
                times.push_back(TimeOnce([&] {
                    if (!wrapper->openProject(QString::fromStdString(row.file)) ||
                        !SpinUntil([&] { return delegate.loadEnds > ends; }) || !delegate.loaded) {
                        std::fprintf(stderr, "the window's path did not open %s\n", row.file.c_str());
                    }
                }));
                engine->JoinProjectThreads();
                // Opened anew each time: the current project is not opened again.
                wrapper->openProject(QString::fromStdString(file));
                SpinUntil([&] { return delegate.loadEnds > ends + 1; });
                engine->JoinProjectThreads();
            }
            row.windowOpenMs = Median(times);
        }
        ReportMarkerRows(markerRows);
        ReportClipMarkerRows(clipMarkerRows);
        wrapper->setSnapshotSource({});
        wrapper.reset();
        RemoveMainThreadDispatcher();
    }
    std::printf("(%zu bytes of project text)\n", textSize);
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
