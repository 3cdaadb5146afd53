/*
 * Turns the callbacks of an AudioEditor into data that a test can wait for and compare. A Recorder
 * gets a report through its user pointer, stores the value and an event name under one mutex and
 * wakes whoever waits in waitUntil(). LoadedEditor wires such a recorder to an editor before it
 * starts a load, then blocks until the load result, so a test begins with a settled `loaded` flag.
 * The free functions at the end inspect what an editor leaves behind: files of floats and running
 * threads.
 */
#pragma once
// Helpers of the audio editor facade tests: a recorder of every report in arrival order, a loaded
// editor over a real probed clip, and reading an exported WAV file back.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ClipSupport.h"
#include "audioeditor/AudioEditor.h"
#include "support/ScratchDir.h"

namespace editortest {

using namespace std::chrono_literals;

// Every report of one editor. `events` keeps the order across kinds ("duration", "region", ...).
struct Recorder {
    // Guards the fields below, since reports may come from other threads than the test's. While
    // the editor is at work, read them inside a waitUntil() predicate or under this lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::vector<double> loadProgress, effectProgress, exportProgress, positions, durations;
    std::vector<std::pair<double, double>> regions;
    std::vector<bool> loadResults, effectResults;
    std::vector<std::pair<bool, std::string>> exportResults;
    std::vector<int> states, statuses;
    int volumeChanges = 0;
    int fadeReports = 0;
    std::thread::id exportResultThread;

    // The event name and its value change under one lock, so a waiter never sees one without the
    // other. `change` must not lock `mutex` again, as std::mutex is not recursive.
    template <typename F>
    void note(const char* event, F&& change) {
        std::lock_guard lock(mutex);
        events.emplace_back(event);
        change();
        changed.notify_all();
    }
    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }

    // The lambdas capture nothing and find the recorder through the pointer given as last
    // argument, so the recorder must stay at its address and outlive the editor's reports.
    void attach(AudioEditor& editor) {
        editor.setLoadAudioProgressCallback([](double v, void* u) { of(u).note("loadProgress", [&] { of(u).loadProgress.push_back(v); }); }, this);
        editor.setLoadAudioResultCallback([](bool ok, void* u) { of(u).note("loadResult", [&] { of(u).loadResults.push_back(ok); }); }, this);
        editor.setApplyAudioEffectProgressCallback([](double v, void* u) { of(u).note("effectProgress", [&] { of(u).effectProgress.push_back(v); }); }, this);
        editor.setApplyAudioEffectResultCallback([](bool ok, void* u) { of(u).note("effectResult", [&] { of(u).effectResults.push_back(ok); }); }, this);
        editor.setApplyAudioFadeProgressCallback([](double, void* u) { of(u).note("fadeProgress", [&] { ++of(u).fadeReports; }); }, this);
        editor.setApplyAudioFadeResultCallback([](bool, void* u) { of(u).note("fadeResult", [&] { ++of(u).fadeReports; }); }, this);
        editor.setAudioExportProgressCallback([](double v, void* u) { of(u).note("exportProgress", [&] { of(u).exportProgress.push_back(v); }); }, this);
        editor.setAudioExportResultCallback(
            [](bool ok, std::string path, void* u) {
                of(u).note("exportResult", [&] {
                    of(u).exportResults.emplace_back(ok, path);
                    of(u).exportResultThread = std::this_thread::get_id();
                });
            },
            this);
        editor.setAudioTimeChangedCallback([](double s, void* u) { of(u).note("time", [&] { of(u).positions.push_back(s); }); }, this);
        editor.setAudioStateChangedCallback([](AudioEditor::State s, void* u) { of(u).note("state", [&] { of(u).states.push_back(s); }); }, this);
        editor.setAudioDurationChangedCallback([](double s, void* u) { of(u).note("duration", [&] { of(u).durations.push_back(s); }); }, this);
        editor.setAudioRegionChangedCallback(
            [](AudioEditor::Region r, void* u) {
                of(u).note("region", [&] { of(u).regions.emplace_back(std::get<0>(r), std::get<1>(r)); });
            },
            this);
        editor.setAudioUndoRedoStatusChangedCallback([](CommandManagerStatus s, void* u) { of(u).note("status", [&] { of(u).statuses.push_back(s); }); }, this);
        editor.setTrackVolumeChangedCallback([](void* u) { of(u).note("volume", [&] { ++of(u).volumeChanges; }); }, this);
    }
    // The predicate runs with `mutex` held: it may read the fields but not call milestones() or
    // reset(), which lock again. A report that came before the call counts, as the predicate is
    // tested first. Returns false if it still fails after the timeout.
    template <typename P>
    bool waitUntil(P predicate, std::chrono::milliseconds timeout = 60s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }
    // Forgets what was reported so far.
    void reset() {
        std::lock_guard lock(mutex);
        events.clear();
        loadProgress.clear(), effectProgress.clear(), exportProgress.clear(), positions.clear(), durations.clear();
        regions.clear(), loadResults.clear(), effectResults.clear(), exportResults.clear();
        states.clear(), statuses.clear();
        volumeChanges = 0;
        fadeReports = 0;
    }
    // The events other than the frequent ones (progress, time, status).
    std::vector<std::string> milestones() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const std::string& e : events) {
            // Drops `loadProgress` or `time`, for example, and keeps `loadResult` and `region`, so
            // a test can compare the order without depending on how often progress came.
            if (e.find("Progress") == std::string::npos && e != "time" && e != "status") {
                out.push_back(e);
            }
        }
        return out;
    }
};

// An editor with a clip of `media` loaded (the clip changed by `adjust` before the load). Members
// go in reverse order: the editor first, the clip and the scratch folder last.
struct LoadedEditor {
    template <typename Adjust>
    LoadedEditor(const std::string& media, Adjust adjust) : clip(media, 0.0, 0.0) {
        adjust(clip);
        // Folder and recorder come before loadAudio(), so that the load has its cache folder and
        // no early report is missed.
        editor.updateTempFolderPath(dir.path());
        recorder.attach(editor);
        editor.loadAudio(clip.block.get(), 0.0, CutNone);
        // A timeout leaves `loaded` false; the && keeps front() from being called on an empty
        // vector.
        loaded = recorder.waitUntil([this] { return !recorder.loadResults.empty(); }) && recorder.loadResults.front();
    }
    explicit LoadedEditor(const std::string& media) : LoadedEditor(media, [](cliptest::Clip&) {}) {}

    ScratchDir dir;
    cliptest::Clip clip;
    Recorder recorder;
    // Declared after the recorder, so a report during the editor's destruction still finds it
    // alive.
    AudioEditor editor;
    bool loaded = false;
};

// The samples of a 32-bit float WAV file with a 44-byte header, interleaved.
inline std::vector<float> readFloatWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(44);
    std::vector<float> samples;
    float value = 0.0f;
    // A missing file gives an empty vector, and up to three odd bytes at the end are dropped,
    // because read() fails on them.
    while (in.read(reinterpret_cast<char*>(&value), sizeof(value))) {
        samples.push_back(value);
    }
    return samples;
}

inline std::vector<float> readRawFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float value = 0.0f;
    while (in.read(reinterpret_cast<char*>(&value), sizeof(value))) {
        samples.push_back(value);
    }
    return samples;
}

// Linux keeps one entry per thread of the process here, the calling thread included, so comparing
// two counts shows threads left running.
inline size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

}  // namespace editortest
