/*
 * Runs two child passes on a worker thread to turn a video into a GIF: the first writes a palette
 * image, the second applies it. start checks its arguments, builds both command lines under mutex_
 * and spawns the worker, which copies them and runs the passes in order. The tool's output flows
 * back through parseProgress and takeLine into progress reports and the last error text. running_
 * is the shared cancel flag: stop clears it, and the worker reads it around each pass. The result
 * is committed or aborted before the final report goes out.
 */
#include "encoder/CGifTransformer.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "audioeditor/Directory.h"
#include "base/CLog.h"
#include "base/FileUtil.h"

namespace {

// Longest error line kept for the final report.
constexpr size_t kMaxMessageBytes = 512;

// The rate as "%lf" would print it, whatever the process's numeric locale.
std::string FixedSix(double value) {
    // For example, 29.97 becomes "29.970000". A decimal comma would break the filter string, where
    // commas separate filters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// An empty path yields the current directory plus "/", not "", so start tests its raw arguments as
// well as these results.
std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) {
        return std::string();
    }
    return std::string(cwd) + "/" + path;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, std::min(last - first + 1, kMaxMessageBytes));
}

// The number after the first "frame=" (blanks skipped, optional sign, up to 20 characters); 0 when
// there are no digits.
long FrameNumber(const std::string& line, size_t at) {
    // The 6 is the length of "frame=", so "frame=  120 fps=25" gives 120: strtol skips the blanks
    // and stops at the next one.
    std::string field = line.substr(at + 6, 20);
    return std::strtol(field.c_str(), nullptr, 10);
}

}  // namespace

// The folder can exist without any conversion, because workFolder makes it on request, so it is
// removed here too.
CGifTransformer::~CGifTransformer() {
    join();
    removeWorkFolder();
}

void CGifTransformer::setCallback(Callback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = std::move(callback);
}

std::string CGifTransformer::workFolder() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (workFolder_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
        pattern += "/framewick-gif-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated
        // buffer.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            FW_LOG(LOG_ERROR, "GIF export: no private folder for its temporary files");
            return std::string();
        }
        workFolder_ = buffer.data();
    }
    return workFolder_;
}

void CGifTransformer::removeWorkFolder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the name out under the lock means one caller deletes the folder, outside the
        // lock, and the next workFolder call makes a new one.
        folder.swap(workFolder_);
    }
    if (!folder.empty()) {
        Directory::removeDirectory(folder, true);
    }
}

bool CGifTransformer::start(const std::string& input, const std::string& gifPath, int width, int /*height*/,
                            double fps, double duration) {
    // workFolder locks mutex_ itself, so it has to run before the lock below; std::mutex is not
    // recursive.
    const std::string folder = workFolder();
    const std::string inputPath = AbsolutePath(input);
    const std::string outputPath = AbsolutePath(gifPath);
    if (toolPath_.empty() || folder.empty() || input.empty() || inputPath.empty() || gifPath.empty() ||
        outputPath.empty() || width <= 0 || !std::isfinite(fps) || fps <= 0.0 || !std::isfinite(duration)) {
        FW_LOG(LOG_ERROR, "GIF export cannot start (tool \"%s\", width %d, rate %f)", toolPath_.c_str(), width, fps);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A worker that has finished stays joinable until join, and assigning a new thread over a
    // joinable one would end the process.
    if (running_ || worker_.joinable()) {
        return false;
    }
    // The tool writes beside the target and the result takes the target's name only once it is
    // complete: a cancel or a failure leaves an earlier file there as it was.
    if (!output_.Begin(outputPath, GetFileExtension(GetLastPathComponent(outputPath)))) {
        FW_LOG(LOG_ERROR, "GIF export cannot start: no temporary file beside \"%s\"", outputPath.c_str());
        return false;
    }
    running_ = true;
    const double frames = duration * fps;
    // 2.5 s at 10 frames per second give 25. Below one frame, or beyond the int32_t range where
    // the cast would be undefined, the total is 0 and progress stays at 0.
    totalFrames_ = frames >= 1.0 && frames < INT32_MAX ? static_cast<int32_t>(frames) : 0;
    const std::string palette = folder + "/GIFTempPallete.png";
    const std::string rate = FixedSix(fps);
    const std::string scale = "scale=" + std::to_string(width) + ":-1:flags=lanczos";
    // Both passes use the same rate and scale, so the palette is computed from the very frames it
    // is later applied to.
    paletteArgs_ = {"-v", "warning", "-i", inputPath, "-vf", "fps=" + rate + "," + scale + ",palettegen",
                    "-y", palette};
    convertArgs_ = {"-i", inputPath, "-i", palette, "-lavfi",
                    "fps=" + rate + "," + scale + " [x]; [x][1:v] paletteuse", "-y", output_.TempPath()};
    progress_ = 0.0;
    worker_ = std::thread([this] { convert(); });
    return true;
}

// convert tests running_ and launches under this same lock, so a stop comes either before the
// launch, which is then skipped, or after it, when terminate has a child to end. It does not wait
// for the worker; join does.
void CGifTransformer::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    terminate();
}

// Takes no lock, since the worker needs mutex_ to finish. Calling it from the callback would make
// the worker join itself.
void CGifTransformer::join() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::vector<std::string> CGifTransformer::paletteArguments() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paletteArgs_;
}

std::vector<std::string> CGifTransformer::convertArguments() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return convertArgs_;
}

int32_t CGifTransformer::totalFrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalFrames_;
}

void CGifTransformer::convert() {
    bool cancelled = false;
    std::string failure;
    std::string folder;
    std::vector<std::string> passes[2];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = workFolder_;
        passes[0] = paletteArgs_;
        passes[1] = convertArgs_;
    }
    for (const auto& args : passes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_) {
                cancelled = true;
                break;
            }
            std::string error;
            if (!launch(folder, toolPath_, args, &error)) {
                failure = error.empty() ? std::string("the ffmpeg tool could not be started") : error;
                break;
            }
        }
        // Cleared per pass, so a warning from the palette pass is never given as the reason the
        // second one failed.
        pending_.clear();
        lastError_.clear();
        // Waits without mutex_, so that stop can get in and takeLine can lock it.
        const int code = waitForExit();
        // A last line without a line end is still held here, and it may be the error message.
        if (!pending_.empty()) {
            takeLine(pending_);
            pending_.clear();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Tested before the exit code, because a terminated pass also ends with a nonzero code
            // and would otherwise count as a failure.
            if (!running_) {
                cancelled = true;
                break;
            }
        }
        if (code != 0) {
            failure = !lastError_.empty() ? lastError_ : "the ffmpeg tool ended with status " + std::to_string(code);
            break;
        }
    }
    removeWorkFolder();
    if (!cancelled && failure.empty()) {
        if (!output_.Commit()) {
            failure = "the GIF could not take its name (error " + std::to_string(output_.LastError()) + ")";
        }
    } else {
        output_.Abort();
    }
    if (cancelled) {
        report(progress_, true, kCancelled);
    } else if (!failure.empty()) {
        FW_LOG(LOG_ERROR, "GIF export failed: %s", failure.c_str());
        report(progress_, true, failure);
    } else {
        report(1.0, true, std::string());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

void CGifTransformer::report(double progress, bool finished, const std::string& message) {
    Callback callback;
    {
        // The callback is copied and then called unlocked, so it may itself call stop or
        // setCallback.
        std::lock_guard<std::mutex> lock(mutex_);
        callback = callback_;
    }
    if (callback) {
        callback(progress, finished, message);
    }
}

// Text after the last line end waits in pending_ for the next piece: "frame= 1" followed by "20
// fps\r" is read as 120. ffmpeg ends its status lines with "\r", hence both terminators; the empty
// line inside "\r\n" is ignored by takeLine.
void CGifTransformer::parseProgress(std::string_view text) {
    pending_.append(text);
    size_t start = 0;
    while (true) {
        const size_t end = pending_.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            break;
        }
        takeLine(pending_.substr(start, end - start));
        start = end + 1;
    }
    pending_.erase(0, start);
}

void CGifTransformer::takeLine(const std::string& line) {
    const size_t at = line.find("frame=");
    if (at == std::string::npos) {
        const std::string trimmed = Trimmed(line);
        if (!trimmed.empty()) {
            lastError_ = trimmed;
        }
        return;
    }
    const int32_t total = totalFrameCount();
    double progress = total > 0 ? static_cast<double>(FrameNumber(line, at)) / total : 0.0;
    // The estimate can overshoot, as 130 frames of 120 would, so it is held at 0.99; 1.0 is left
    // to the final report of success.
    if (progress > 0.989999) {
        progress = 0.99;
    }
    if (progress < 0.0) {
        progress = 0.0;
    }
    progress_ = progress;
    report(progress, false, std::string());
}

CProcessGifTransformer::CProcessGifTransformer(const std::string& toolPath)
    : CGifTransformer(toolPath.empty() ? defaultToolPath() : toolPath) {}

// Has to happen here, not just in the base destructor: by then child_ is gone and the worker's
// virtual calls no longer reach this class.
CProcessGifTransformer::~CProcessGifTransformer() {
    stop();
    join();
}

const std::string& CProcessGifTransformer::defaultToolPath() {
    // The result is kept for the life of the process, an empty one included.
    static const std::string tool = FindHelperProgram("ffmpeg");
    return tool;
}

bool CProcessGifTransformer::launch(const std::string& workingFolder, const std::string& tool,
                                    const std::vector<std::string>& args, std::string* error) {
    return child_.start(tool, args, workingFolder, error);
}

int CProcessGifTransformer::waitForExit() {
    return child_.waitForExit([this](std::string_view text) { parseProgress(text); });
}

void CProcessGifTransformer::terminate() {
    child_.terminate();
}
