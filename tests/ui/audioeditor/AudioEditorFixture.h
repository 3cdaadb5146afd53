#pragma once
// A real clip for the audio editor's tests: a lavfi tone written by ffmpeg, probed into a media
// clip block (trimmed as asked) and offered to the manager with its markers and a project folder;
// and an agent that records what the manager tells its window.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "ClipSupport.h"
#include "audioeditor/LWaveManager.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"

namespace aetest {

using fwtest::RunFfmpeg;
using fwtest::TempFolder;

// `seconds` of a stereo tone whose level steps every second through `levels` (repeating).
inline bool MakeSteppedTone(const std::string& path, double seconds, const std::vector<double>& levels) {
    // Level i while floor(t mod n) == i.
    std::string sum;
    const std::string n = std::to_string(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        sum += (i ? "+" : "") + std::to_string(levels[i]) + "*eq(floor(mod(t," + n + "))," + std::to_string(i) + ")";
    }
    std::string channel = "(" + sum + ")*sin(2*PI*440*t)";
    // Commas inside a filter's arguments are escaped (the tool gets the text as one argument).
    std::string escaped;
    for (const char c : channel) {
        escaped += c == ',' ? std::string("\\,") : std::string(1, c);
    }
    channel = escaped;
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=" + channel + "|" + channel + ":s=44100:d=" + std::to_string(seconds), "-c:a",
                      "pcm_s16le", path});
}

class TestClip : public AudioEditorClip {
public:
    TestClip(const std::string& media, double start, double end) : clip(media, start, end), media_(media) {}
    BlockBase* c_pointer() const override { return clip.block.get(); }
    std::vector<Tag> tags() const override { return tagList; }
    QString projectBundlePath() const override { return projectFolder; }
    int64_t allowedMinDuration() const override { return minDuration; }
    QString mediaFilePath() const override { return QString::fromStdString(media_); }

    cliptest::Clip clip;
    std::vector<Tag> tagList;
    QString projectFolder;
    int64_t minDuration = 33;

private:
    std::string media_;
};

// Records every report in order; the window's answers are set by the test.
struct RecordingAgent : LWaveManagerAgent {
    void displayLoadProgress(double p) override { loadProgress.push_back(p); }
    void loadFileFinished(bool ok) override { loadResults.push_back(ok); }
    void applyEffectProgress(double p) override { effectProgress.push_back(p); }
    void applyEffectResult(bool ok) override { effectResults.push_back(ok); }
    void updatePlayingButtonStatus(int s) override { states.push_back(s); }
    void pasteFinishedCallback(double d) override { durations.push_back(d); }
    void playingAudioLevel(double l, double r) override { levels.emplace_back(l, r); }
    void updateWaveForm() override { ++waveUpdates; }
    void updateSelectionRange(LRange r) override { regions.push_back(r); }
    void playProgressCallback(double s) override { positions.push_back(s); }
    void displayExportProgress(double p) override { exportProgress.push_back(p); }
    void exportFileFinished(const QString& path, bool ok) override { exports.emplace_back(path, ok); }
    void updateUndoRedoStatus(int code) override { codes.push_back(code); }
    bool undoButtonEnabled() const override { return undoEnabled; }
    double waveViewRowHeight() const override { return rowHeight; }
    void closeDirectly() override { ++closes; }

    std::vector<double> loadProgress, effectProgress, durations, positions, exportProgress;
    std::vector<bool> loadResults, effectResults;
    std::vector<int> states, codes;
    std::vector<std::pair<double, double>> levels;
    std::vector<LRange> regions;
    std::vector<std::pair<QString, bool>> exports;
    int waveUpdates = 0;
    int closes = 0;
    bool undoEnabled = false;
    double rowHeight = 272.0;
};

// A manager over a tone file, loaded (or failed) before the test goes on.
struct LoadedManager {
    LoadedManager(const std::string& media, double clipStart, double clipEnd, double cut = 0.0, int option = 0,
                  std::vector<AudioEditorClip::Tag> tags = {}) {
        clip = std::make_shared<TestClip>(media, clipStart, clipEnd);
        clip->tagList = std::move(tags);
        clip->projectFolder = QString::fromStdString(folder.Path());
        manager = LWaveManager::create(clip, cut, option);
        manager->setAgentWindowController(&agent);
        finished = SpinUntil([this] { return !agent.loadResults.empty(); }, 60000);
    }
    ~LoadedManager() {
        if (manager != nullptr) {
            manager->setAgentWindowController(nullptr);
        }
    }
    bool ok() const { return finished && agent.loadResults.front(); }

    TempFolder folder;
    std::shared_ptr<TestClip> clip;
    RecordingAgent agent;
    std::shared_ptr<LWaveManager> manager;
    bool finished = false;
};

}  // namespace aetest
