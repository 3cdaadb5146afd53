#pragma once
// Which GPU video encoders of the machine work, and up to which picture size: each test encodes a few
// seconds of generated video with the ffmpeg program (a child process with an argument vector, never
// a shell) through a VAAPI encoder on the first render node that opens, and counts as passed exactly
// when the program exits with 0. The results of a test series are kept in the cache file "hwaccel"
// (JSON) in the application-support folder, so the first-run test runs once.
//
// A test blocks its caller for the whole run, so callers run a series on a background thread and
// read the results on the GUI thread once told that the series ended. Results and the detected flag
// may be read from any thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/AccelConfig.h"

class HardwareAccelManager {
public:
    // The process's manager, made on first use (safely from any thread); making it reads the cache.
    static HardwareAccelManager& ins();

    // A manager of its own (tests); reads the cache like the shared one.
    HardwareAccelManager();
    ~HardwareAccelManager();
    HardwareAccelManager(const HardwareAccelManager&) = delete;
    HardwareAccelManager& operator=(const HardwareAccelManager&) = delete;

    // A series was saved, in this run or (read from the cache) in an earlier one.
    bool detected() const { return detected_.load(); }
    // The H.264 / H.265 GPU configuration that passed last (the largest size in test order), or null.
    std::shared_ptr<AccelConfig> h264Accel() const;
    std::shared_ptr<AccelConfig> hevcAccel() const;
    // The software records: supported up to 4K on every machine.
    std::shared_ptr<AccelConfig> h264Accel_cpu() const;
    std::shared_ptr<AccelConfig> hevcAccel_cpu() const;

    // Runs one test and records the outcome in `config` and, when it passed, as the codec's result.
    // A configuration without a command (read from the cache) returns false at once and keeps its
    // outcomes. Blocks until the program exited (or was ended after the time-out).
    bool testHardwareAccel(const std::shared_ptr<AccelConfig>& config);
    // Ends the test that runs now (SIGTERM, SIGKILL 2 s later); a running series stops after it
    // without saving and the results of the cache are read again. Any thread.
    void cancelRunningTest();
    // The whole series as both callers run it: clears the GPU results (a failing re-test never
    // leaves an older pass behind), tests each configuration in order, calling `afterEach` with its
    // index after each test (on the calling thread), then saves. False when it was cancelled.
    bool runTestSeries(const std::vector<std::shared_ptr<AccelConfig>>& series,
                       const std::function<void(size_t index)>& afterEach = {});

    // Writes the cache (both results, "detected" true, the date) and sets `detected`.
    void saveTestedAccelInfo();
    // Loads the cache and makes the software records again. A missing, unreadable or malformed cache
    // (any member of the wrong type) counts as none: no GPU results, `detected` false.
    void readTestedAccelInfo();
    // The cache path: the application-support folder (created when missing) joined with "hwaccel".
    std::string hwinfoFilePath() const;

    // The render node a device encoder uses: the first "renderD*" of the render-node folder that
    // opens for reading and writing; empty when none does.
    std::string renderNode() const;

    // For tests: the ffmpeg program (empty: found beside the program or on PATH), the folder that
    // holds the render nodes ("/dev/dri"), and the time a test may run before it is ended (30 s).
    void setFfmpegProgramForTesting(std::string program);
    void setRenderNodeFolderForTesting(std::string folder);
    void setTestTimeoutMs(int milliseconds);

private:
    struct RunningTest;
    void clearGpuResults();
    std::string ffmpegProgram() const;

    mutable std::mutex mutex_;
    std::shared_ptr<AccelConfig> h264Accel_;
    std::shared_ptr<AccelConfig> hevcAccel_;
    std::shared_ptr<AccelConfig> h264AccelCpu_;
    std::shared_ptr<AccelConfig> hevcAccelCpu_;
    std::string ffmpegProgram_;
    std::string renderNodeFolder_ = "/dev/dri";
    int timeoutMs_ = 30000;
    std::shared_ptr<RunningTest> running_;  // the test that runs now, under mutex_
    bool cancelled_ = false;                // under mutex_: a cancel since the series started
    std::atomic<bool> detected_{false};
};
