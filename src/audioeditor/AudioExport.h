#pragma once
// Writes the audio editor's piece store into a new 32-bit float WAV file beside the project, with
// the track volumes, the track switches and the editor's equaliser applied, on a task thread with
// progress and one final result. When nothing was edited and the clip plays its whole media file
// unchanged, it hands back the media file's own path instead of writing a file.
//
// The output is "<base>-export-<n>.wav" in the folder: base is the source file's name without
// folder, extension and one trailing "-export-<digits>"; n is the first number whose file could be
// created exclusively, so an existing file is never overwritten.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

class AudioEqualizer;
class BlockBase;
class WavSequence;
class WavWriter;

class AudioExport {
public:
    // Writes one block; answers the writer's result (-1 on failure). Replaceable for tests.
    using BlockWriter = std::function<int64_t(WavWriter&, const void*, int32_t)>;

    static constexpr int kBlockFrames = 400;

    AudioExport() = default;
    ~AudioExport();
    AudioExport(const AudioExport&) = delete;
    AudioExport& operator=(const AudioExport&) = delete;

    // 0 when the task started (or the media file was handed back at once, on this thread), -1 for
    // an empty folder. Ends an earlier task first. The equaliser's settings are copied; the
    // sequence must stay unedited until the result is reported.
    int exportWav(BlockBase* block, bool unedited, WavSequence* sequence, AudioEqualizer* equalizer,
                  std::string folder);
    // Stops a running task at its next block and waits for it (called from the task's own report
    // it only asks); the task then reports (false, "").
    void cancel();
    std::string getOutputPath() const;

    // The base name of an export of the media file at `sourcePath`.
    static std::string exportBaseName(const std::string& sourcePath);

    std::function<void(double)> progressCallback;
    std::function<void(bool, std::string)> resultCallback;
    BlockWriter blockWriter;

private:
    struct Settings;

    // The unedited shortcut: true (and reported) when the media file itself is the result.
    bool handBackSource(BlockBase* block, WavSequence* sequence, AudioEqualizer* equalizer);
    // Creates the output file exclusively; "" when no name could be taken.
    std::string reserveOutput(const std::string& folder, const std::string& base) const;
    bool run(WavSequence* sequence, const Settings& settings, const std::string& path);
    void waitTask();

    std::future<void> task_;
    std::atomic<bool> cancel_{false};
    std::atomic<std::thread::id> taskThread_{};
    mutable std::mutex pathMutex_;
    std::string outputPath_;
};
