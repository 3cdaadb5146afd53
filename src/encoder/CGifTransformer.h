#pragma once
// Turns an intermediate video file into an animated GIF with the ffmpeg tool, in two passes run on
// a worker thread of its own: one computes a 256-colour palette, the other maps the video onto it.
// Progress comes from the "frame=" lines of the tool's error output.
//
// Every successful start ends in exactly one final report (finished true), when a callback is set:
// (1.0, true, "") for a GIF written; (progress, true, "cancelled") after stop; (progress, true, the
// tool's last error line) when a pass fails. The palette and the intermediate video live in a
// private folder (workFolder) that is removed when the conversion ends, whichever way. The GIF is
// written to a temporary file beside the target and renamed over it only when both passes
// succeeded; otherwise the temporary file is removed and a file already at the target stays as it
// was.
//
// Threads: start, stop and join on the owner's thread; the passes, progress and final report on
// the worker. The owner calls stop and join before destroying the converter.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/ChildProcess.h"

class CGifTransformer {
public:
    using Callback = std::function<void(double progress, bool finished, const std::string& message)>;
    static constexpr const char* kCancelled = "cancelled";

    // toolPath: the ffmpeg program (absolute).
    explicit CGifTransformer(std::string toolPath) : toolPath_(std::move(toolPath)) {}
    virtual ~CGifTransformer();
    CGifTransformer(const CGifTransformer&) = delete;
    CGifTransformer& operator=(const CGifTransformer&) = delete;

    void setCallback(Callback callback);
    // The private folder (mode 0700) for the intermediate video and the palette, made on first use;
    // "" when it cannot be made.
    std::string workFolder();
    // Starts both passes. The height is not used: the GIF keeps the input's aspect ratio. False,
    // without a report, when there is no tool, no work folder, a conversion runs, the width or rate
    // is unusable, or the target's folder takes no temporary file. Not to be called again before
    // join.
    bool start(const std::string& input, const std::string& gifPath, int width, int height, double fps,
               double duration);
    // Ends the conversion: the running pass is terminated, no further pass starts.
    void stop();
    void join();

    // The command lines of the last start (the conversion writes to the temporary file) and the
    // progress denominator.
    std::vector<std::string> paletteArguments() const;
    std::vector<std::string> convertArguments() const;
    int32_t totalFrameCount() const;

protected:
    virtual bool launch(const std::string& workingFolder, const std::string& tool,
                        const std::vector<std::string>& args, std::string* error) = 0;
    // The pass's exit code, or negative when a signal ended it.
    virtual int waitForExit() = 0;
    virtual void terminate() = 0;
    // The tool's error output as it comes, in pieces of any size.
    void parseProgress(std::string_view text);

private:
    void convert();
    void takeLine(const std::string& line);
    void report(double progress, bool finished, const std::string& message);
    void removeWorkFolder();

    const std::string toolPath_;
    mutable std::mutex mutex_;
    Callback callback_;
    std::thread worker_;
    std::string workFolder_;
    std::vector<std::string> paletteArgs_;
    std::vector<std::string> convertArgs_;
    bool running_ = false;
    int32_t totalFrames_ = 0;
    // Set up by start, then the worker's.
    AtomicFile output_;
    // Worker only.
    std::string pending_;
    std::string lastError_;
    double progress_ = 0.0;
};

// Runs the tool as a child process.
class CProcessGifTransformer : public CGifTransformer {
public:
    // toolPath: empty for the ffmpeg beside the program, else the one on PATH.
    explicit CProcessGifTransformer(const std::string& toolPath = {});
    ~CProcessGifTransformer() override;

    // The ffmpeg found beside the program or on PATH, looked up once; "" when there is none.
    static const std::string& defaultToolPath();

protected:
    bool launch(const std::string& workingFolder, const std::string& tool, const std::vector<std::string>& args,
                std::string* error) override;
    int waitForExit() override;
    void terminate() override;

private:
    ChildProcess child_;
};
