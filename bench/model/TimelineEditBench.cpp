// Speed of the main timeline's editing operations and of saving and reading its JSON, on a project
// of 400 clips on the main video track with a transition at every junction. Each edit is timed
// together with its undo; the report gives the median and the worst run in milliseconds against
// the 16.7 ms of one frame at 60 Hz, which an interactive edit must stay well under. The baseline,
// measured in the same run on the same timeline: one JSON write of the timeline (what a save
// serialises); every edit is also given as a multiple of it, to compare figures across machines. Run:
// build/bench/stage/bin/bench_timeline_edits [runs per operation]

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/JsonReader.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "support/TimelineDoubles.h"
#include "model/VideoTrack.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kClips = 400;
constexpr double kClipMs = 4000.0;
constexpr double kFrameMs = 1000.0 / 60.0;

double Millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double medianMs = 0.0;
    double worstMs = 0.0;
};

Stats Measure(int runs, const std::function<void(int)>& step) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        step(i);
        times.push_back(Millis(std::chrono::steady_clock::now() - begin));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// An edit is interactive when even its worst run takes well under a frame (a quarter of one). With a
// baseline, the median is also given as a multiple of the baseline's median.
void Report(const char* name, const Stats& stats, const Stats* baseline = nullptr, bool edit = true) {
    const char* verdict = "";
    if (edit) {
        verdict = stats.worstMs < kFrameMs / 4.0 ? "interactive" : "TOO SLOW";
    }
    char relative[48] = "";
    if (baseline != nullptr && baseline->medianMs > 0.0) {
        std::snprintf(relative, sizeof(relative), "%7.2f JSON writes", stats.medianMs / baseline->medianMs);
    }
    std::printf("%-40s median %8.3f ms   worst %8.3f ms   %-17s  %s\n", name, stats.medianMs, stats.worstMs,
                relative, verdict);
}

bool Drop(MainTimeline& timeline, Resource* resource, double y, double t) {
    MainBlockArray array;
    array.AddChild(resource);
    std::vector<int> candidates;
    if (!timeline.DragEnter(&array, candidates)) {
        timeline.DragLeave();
        return false;
    }
    if (!timeline.DragMove(&array, y, t)) {
        timeline.DragLeave();
        return false;
    }
    return timeline.DragDrop();
}

std::string Write(MainTimeline& timeline) {
    rapidjson::Document doc;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    timeline.Serialization(doc).Accept(writer);
    return buffer.GetString();
}

BlockBase* ClipAt(VideoTrack* track, int index) {
    return dynamic_cast<BlockBase*>(track->GetChild(index));
}

// Picks up a clip and moves it, live, three clips later (the gesture is still open).
void DragThreeClipsLater(MainTimeline& timeline, BlockBase* clip) {
    timeline.UnselectAll();
    clip->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    timeline.Drag(candidates);
    const double fromMs = clip->GetStart();
    for (int step = 1; step <= 3; ++step) {
        timeline.DragMove(clip, 0.5, fromMs + step * kClipMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_timeline_edits [RUNS]\n"
                         "  RUNS  runs per operation (default 50)\n"
                         "Prints the median and worst time of each edit with its undo, and as a multiple of one JSON write\n"
                         "of the timeline.\n");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    TestLibrary library;
    auto* video = library.Add<TestMediaFile>("VIDEO", kClipMs / 1000.0);
    auto* wipe = library.Add<FakeResource>("WIPE", 1.0, "VideoTransiResource", 0x7aULL);
    // Pictures do not count against the 400 media clips, so one can still be dropped in.
    auto* picture = library.Add<TestMediaFile>("PICTURE", 0.0, true);

    MainTimeline timeline(&library, &TestLibrary::Resolve);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    VideoTrack* mainTrack = timeline.GetMainVideoTrack();

    const auto buildBegin = std::chrono::steady_clock::now();
    for (int i = 0; i < kClips; ++i) {
        if (!Drop(timeline, video, 0.5, DBL_MAX / 4)) {
            std::fprintf(stderr, "clip %d was not dropped\n", i);
            return 1;
        }
    }
    for (int i = 1; i < kClips; ++i) {
        if (!Drop(timeline, wipe, 0.5, i * kClipMs - 500.0)) {
            std::fprintf(stderr, "transition %d was not dropped\n", i);
            return 1;
        }
    }
    const double buildMs = Millis(std::chrono::steady_clock::now() - buildBegin);
    timeline.ResetUndoHistory();
    // Every clip may be trimmed and split by up to most of its length.
    for (int i = 0; i < mainTrack->GetChildCount(); ++i) {
        auto* clip = dynamic_cast<MediaFileBlock*>(mainTrack->GetChild(i));
        if (auto* media =
                clip != nullptr ? dynamic_cast<FakeMediaAttribute*>(clip->GetAttribute()) : nullptr) {
            media->startMinSec = -2.0;
            media->startMaxSec = 3.5;
            media->endMinSec = -3.5;
            media->endMaxSec = 2.0;
        }
    }
    std::printf("timeline of %d clips and %zu transitions built by drops in %.1f ms (%.3f ms a drop)\n",
                mainTrack->GetChildCount(), mainTrack->GetTransitions().size(), buildMs,
                buildMs / (2 * kClips - 1));

    std::string json;
    json = Write(timeline);  // warm-up
    const Stats write = Measure(runs, [&](int) { json = Write(timeline); });
    Report("baseline: one JSON write of the timeline", write, nullptr, false);
    Report("drop a picture in the middle + undo", Measure(runs, [&](int) {
               Drop(timeline, picture, 0.5, kClips / 2 * kClipMs + 100.0);
               timeline.Undo();
           }),
           &write);
    Report("trim a clip's end + undo", Measure(runs, [&](int i) {
               timeline.TrimeEnd(ClipAt(mainTrack, (i * 7) % kClips), -300.0);
               timeline.Undo();
           }),
           &write);
    Report("split at the play-head + undo", Measure(runs, [&](int i) {
               BlockBase* clip = ClipAt(mainTrack, (i * 11) % kClips);
               timeline.UnselectAll();
               clip->SetStatusFlag(GIS_SELECTED);
               timeline.SetPointerPosition(clip->GetStart() + 2000.0);
               timeline.Clip();
               timeline.Undo();
           }),
           &write);
    Report("drag a clip 3 clips later and cancel", Measure(runs, [&](int i) {
               DragThreeClipsLater(timeline, ClipAt(mainTrack, 100 + i % 200));
               timeline.DragLeave();
           }),
           &write);
    Report("drag a clip 3 clips later, drop + undo", Measure(runs, [&](int i) {
               DragThreeClipsLater(timeline, ClipAt(mainTrack, 100 + i % 200));
               if (timeline.DragDrop()) {
                   timeline.Undo();
               }
           }),
           &write);
    Report("delete a clip + undo", Measure(runs, [&](int i) {
               timeline.UnselectAll();
               ClipAt(mainTrack, (i * 13) % kClips)->SetStatusFlag(GIS_SELECTED);
               timeline.Delete();
               timeline.Undo();
           }),
           &write);
    timeline.UnselectAll();

    Report("one JSON write again, after the edits", Measure(runs, [&](int) { json = Write(timeline); }),
           &write, false);
    Report("read the timeline from JSON",
           Measure(std::max(1, runs / 5),
                   [&](int) {
                       rapidjson::Document doc;
                       if (ParseJson(json, doc).ok) {
                           MainTimeline copy(&library, &TestLibrary::Resolve);
                           copy.Deserialization(doc);
                       }
                   }),
           &write, false);
    std::printf("JSON size %zu bytes; a frame is %.1f ms\n", json.size(), kFrameMs);
    return 0;
}
