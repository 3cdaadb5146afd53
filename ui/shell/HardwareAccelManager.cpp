/*
 * Runs ffmpeg encoder tests one at a time in a child process, keeps the last configuration that
 * passed for H.264 and H.265, and stores that pair as JSON between runs of the application. A
 * series goes through runTestSeries, which calls testHardwareAccel for each configuration on the
 * caller's thread and then either saves the results or, after a cancel, reloads the stored ones.
 * While a program runs, a watchdog thread enforces the time-out and carries out cancels that
 * arrive from other threads. mutex_ guards the manager's result pointers, settings and cancel
 * flag, while each running test has a mutex of its own.
 */
#include "shell/HardwareAccelManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/AtomicFile.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "platform/AppFolders.h"
#include "platform/ChildProcess.h"
#include "util/DNLogger.h"

namespace {

// Milliseconds a program gets to exit after terminate() before the watchdog calls kill().
constexpr int kKillGraceMs = 2000;

// The characters go through unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The last non-empty line of a program's error output.
std::string LastLine(const std::string& text) {
    // Trailing line breaks are skipped first, so for "a\nb\r\n" end is 2, the break before it is
    // at 1, and the result is "b". Text made of nothing but line breaks gives an empty string.
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) {
        return std::string();
    }
    const size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// A fixed record with all outcomes passed; no test is run for the software encoders.
std::shared_ptr<AccelConfig> SoftwareRecord(const char* codec) {
    return std::make_shared<AccelConfig>(codec, "4K (4096x2160)", "", "", AccelConfig::kPassed, AccelConfig::kPassed,
                                         AccelConfig::kPassed);
}

// A null config becomes {}, which ReadRecord turns back into null, so a codec without a passing
// test survives the round trip. The keys must match those ReadRecord looks up.
void WriteRecord(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::shared_ptr<AccelConfig>& config) {
    writer.StartObject();
    if (config) {
        writer.Key("codec");
        writer.String(config->codec().c_str());
        writer.Key("dims");
        writer.String(config->dims().c_str());
        writer.Key("profile");
        writer.String(config->profile().c_str());
        writer.Key("level");
        writer.String(config->level().c_str());
        writer.Key("available");
        writer.Int64(config->available());
        writer.Key("allowDecode");
        writer.Int64(config->allowDecode());
        writer.Key("allowEncode");
        writer.Int64(config->allowEncode());
    }
    writer.EndObject();
}

// One record of the cache: an empty object is no result; otherwise every member must be there with
// its type, the outcomes -1, 0 or 1. False when the record is damaged.
bool ReadRecord(const rapidjson::Value* value, std::shared_ptr<AccelConfig>* config, std::string* error,
                const char* key) {
    // Cleared first, so the caller holds null on each path that does not reach the end, damaged
    // records included.
    config->reset();
    if (value == nullptr) {
        return true;  // a missing entry gives none
    }
    if (!value->IsObject()) {
        *error = std::string("\"") + key + "\" is not an object";
        return false;
    }
    if (value->MemberCount() == 0) {
        return true;
    }
    std::string texts[4];
    const char* textKeys[4] = {"codec", "dims", "profile", "level"};
    for (int i = 0; i < 4; ++i) {
        const rapidjson::Value* member = FindJsonMember(*value, textKeys[i]);
        if (member == nullptr || !member->IsString()) {
            *error = std::string("\"") + key + "." + textKeys[i] + "\" is not a text";
            return false;
        }
        texts[i].assign(member->GetString(), member->GetStringLength());
    }
    int64_t outcomes[3] = {0, 0, 0};
    const char* outcomeKeys[3] = {"available", "allowDecode", "allowEncode"};
    for (int i = 0; i < 3; ++i) {
        const rapidjson::Value* member = FindJsonMember(*value, outcomeKeys[i]);
        // The type check must come before GetInt64, which requires an integer value. 2 is refused
        // for its range and 1.0 for its type.
        if (member == nullptr || !member->IsInt64() || member->GetInt64() < -1 || member->GetInt64() > 1) {
            *error = std::string("\"") + key + "." + outcomeKeys[i] + "\" is not -1, 0 or 1";
            return false;
        }
        outcomes[i] = member->GetInt64();
    }
    *config = std::make_shared<AccelConfig>(texts[0], texts[1], texts[2], texts[3], outcomes[0], outcomes[1],
                                            outcomes[2]);
    return true;
}

}  // namespace

// The watch over one running test: ends the program after the time-out or on a cancel.
struct HardwareAccelManager::RunningTest {
    ChildProcess child;
    std::mutex mutex;
    std::condition_variable changed;
    bool exited = false;
    bool stopAsked = false;
};

HardwareAccelManager& HardwareAccelManager::ins() {
    static HardwareAccelManager manager;
    return manager;
}

// Loads the stored results, so they can be shown before a test has run in this process.
HardwareAccelManager::HardwareAccelManager() { readTestedAccelInfo(); }

HardwareAccelManager::~HardwareAccelManager() = default;

// The lock covers the pointer, not the AccelConfig behind it. The caller shares that object with
// the manager, as with the other three getters.
std::shared_ptr<AccelConfig> HardwareAccelManager::h264Accel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return h264Accel_;
}

std::shared_ptr<AccelConfig> HardwareAccelManager::hevcAccel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hevcAccel_;
}

std::shared_ptr<AccelConfig> HardwareAccelManager::h264Accel_cpu() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return h264AccelCpu_;
}

std::shared_ptr<AccelConfig> HardwareAccelManager::hevcAccel_cpu() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hevcAccelCpu_;
}

void HardwareAccelManager::setFfmpegProgramForTesting(std::string program) {
    std::lock_guard<std::mutex> lock(mutex_);
    ffmpegProgram_ = std::move(program);
}

void HardwareAccelManager::setRenderNodeFolderForTesting(std::string folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    renderNodeFolder_ = std::move(folder);
}

void HardwareAccelManager::setTestTimeoutMs(int milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero and negative values become 1 ms. A test copies the value when it starts, so a change
    // applies from the next test on.
    timeoutMs_ = std::max(1, milliseconds);
}

std::string HardwareAccelManager::ffmpegProgram() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ffmpegProgram_.empty() ? FindHelperProgram("ffmpeg") : ffmpegProgram_;
}

// Returns the first render node that can be opened for reading and writing, or an empty string
// when there is none. A folder that cannot be opened gives no entries and ends the same way.
std::string HardwareAccelManager::renderNode() const {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = renderNodeFolder_;
    }
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0) {
            nodes.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the choice stable: renderD128 is tried
    // before renderD129.
    std::sort(nodes.begin(), nodes.end());
    for (const std::string& node : nodes) {
        // Opening the node proves that this process has access to it; being listed in the folder
        // does not. O_CLOEXEC keeps the descriptor from being inherited by a program started
        // meanwhile.
        const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return node;
        }
    }
    return std::string();
}

// Blocks until the program has ended. A null config or an empty command returns false and leaves
// the outcome untouched; all other paths set it to passed or failed.
bool HardwareAccelManager::testHardwareAccel(const std::shared_ptr<AccelConfig>& config) {
    if (!config || config->command().empty()) {
        return false;
    }
    auto fail = [&](const char* why) {
        config->setOutcome(AccelConfig::kFailed);
        DNRoughLog("test %s @ %s failed: %s", config->codec().c_str(), config->dims().c_str(), why);
        return false;
    };
    // A copy, so the device inserted below does not end up in the configuration's own command. The
    // check for an empty command above makes begin() + 1 valid: {"-hide_banner", "-i"} becomes
    // {"-hide_banner", "-vaapi_device", node, "-i"}.
    std::vector<std::string> args = config->command();
    if (config->usesDevice()) {
        const std::string node = renderNode();
        if (node.empty()) {
            return fail("no render node");
        }
        // The device is named before the input; "-hide_banner" stays first.
        args.insert(args.begin() + 1, {"-vaapi_device", node});
    }
    const std::string program = ffmpegProgram();
    if (program.empty()) {
        return fail("no ffmpeg program");
    }
    auto running = std::make_shared<RunningTest>();
    int timeoutMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timeoutMs = timeoutMs_;
        // Published before the start, so a cancel can reach the test while the program is still
        // starting. A stop asked that early is kept in the flag, and the watchdog finds it on its
        // first check.
        running_ = running;
    }
    std::string startError;
    if (!running->child.start(program, args, std::string(), &startError)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_.reset();
        }
        DNRoughLog("%s", startError.c_str());
        return fail("the program did not start");
    }
    bool timedOut = false;
    // wait_for returns false only when the time ran out with neither flag set, which tells a
    // time-out from a cancel. With a time-out of 5000 ms, a program that ignores terminate() is
    // killed after about 7000 ms.
    std::thread watchdog([running, timeoutMs, &timedOut] {
        std::unique_lock<std::mutex> lock(running->mutex);
        if (!running->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return running->exited || running->stopAsked; })) {
            timedOut = true;
        }
        if (running->exited) {
            return;
        }
        running->child.terminate();
        if (!running->changed.wait_for(lock, std::chrono::milliseconds(kKillGraceMs), [&] { return running->exited; })) {
            running->child.kill();
        }
    });
    std::string errorOutput;
    const int code = running->child.waitForExit(
        [&errorOutput](std::string_view text) {
            errorOutput.append(text);
            // Bounds the memory for a talkative program while keeping the end, which LastLine
            // needs: at 8193 bytes the first 4097 are dropped and 4096 remain.
            if (errorOutput.size() > 8192) {
                errorOutput.erase(0, errorOutput.size() - 4096);
            }
        },
        200);
    {
        // Set under the mutex so the change cannot fall between the watchdog's check and its
        // sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(running->mutex);
        running->exited = true;
    }
    running->changed.notify_all();
    // The join must come before timedOut is read, and before this function returns, because the
    // watchdog writes to that local variable by reference.
    watchdog.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_.reset();
    }
    const std::string last = LastLine(errorOutput);
    if (!last.empty()) {
        DNRoughLog("ffmpeg: %s", last.c_str());
    }
    // A program may exit with 0 after being asked to terminate, so a time-out counts as a failure
    // whatever the code.
    if (code != 0 || timedOut) {
        return fail(timedOut ? "timed out" : "the program failed");
    }
    config->setOutcome(AccelConfig::kPassed);
    const std::string codec = Lower(config->codec());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each pass replaces the one before it, so the order of the series decides what remains.
        // If 1080P and UHD pass and 4K fails, UHD stays.
        if (codec == "h264" || codec == "h.264") {
            h264Accel_ = config;
        } else if (codec == "hevc" || codec == "h.265") {
            hevcAccel_ = config;
        }
    }
    DNRoughLog("test %s @ %s ok", config->codec().c_str(), config->dims().c_str());
    return true;
}

// Returns without waiting for the program to end. cancelled_ keeps the series from starting its
// next test, and stopAsked wakes the watchdog of the current one. The two mutexes are taken one
// after the other, never nested.
void HardwareAccelManager::cancelRunningTest() {
    std::shared_ptr<RunningTest> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        running = running_;
    }
    if (running) {
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->stopAsked = true;
        }
        running->changed.notify_all();
    }
}

// Affects memory alone: the stored file and the software records stay as they are.
void HardwareAccelManager::clearGpuResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    h264Accel_.reset();
    hevcAccel_.reset();
}

bool HardwareAccelManager::runTestSeries(const std::vector<std::shared_ptr<AccelConfig>>& series,
                                         const std::function<void(size_t index)>& afterEach) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A cancel left over from an earlier series must not stop this one.
        cancelled_ = false;
    }
    // Without this, a codec whose tests all fail now would keep its earlier pass and be saved with
    // it.
    clearGpuResults();
    for (size_t i = 0; i < series.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelled_) {
                break;
            }
        }
        // The return value is not needed: the outcome is in the configuration, and a failure does
        // not stop the series. afterEach runs on this thread without mutex_ held, so it may call
        // the getters, and it also runs for a test that was cut by a cancel.
        testHardwareAccel(series[i]);
        if (afterEach) {
            afterEach(i);
        }
    }
    // Read again after the loop, because a cancel during the last test ends the loop normally and
    // would otherwise go unnoticed.
    bool cancelled = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled = cancelled_;
    }
    if (cancelled) {
        // A series cut short says nothing: the saved results stand.
        DNRoughLog("hardware encoder test cancelled");
        // Passes from the cut series are already in memory; reading the file replaces them.
        readTestedAccelInfo();
        return false;
    }
    saveTestedAccelInfo();
    return true;
}

std::string HardwareAccelManager::hwinfoFilePath() const {
    const std::string folder = AppSupportFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);  // a failure shows when the file is written
    return folder + "/hwaccel";
}

void HardwareAccelManager::saveTestedAccelInfo() {
    const std::string path = hwinfoFilePath();
    std::shared_ptr<AccelConfig> h264;
    std::shared_ptr<AccelConfig> hevc;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        h264 = h264Accel_;
        hevc = hevcAccel_;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("h264");
    WriteRecord(writer, h264);
    writer.Key("hevc");
    WriteRecord(writer, hevc);
    writer.Key("detected");
    // Written even when both records are {}, which tells a finished series without a pass from one
    // that was never run.
    writer.Bool(true);
    char date[32] = {0};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%SZ", &utc);
    writer.Key("date");
    writer.String(date);
    writer.EndObject();
    // Set before the write, so the flag holds for this process even if the file cannot be written.
    detected_.store(true);
    int error = 0;
    if (!AtomicWriteFile(path, std::string_view(buffer.GetString(), buffer.GetSize()), &error)) {
        DNRoughLog("cannot write the hardware test result (errno %d)", error);
    }
}

// The file counts as a whole: one damaged record discards both results and the flag. "detected" is
// required, while "date" may be missing.
void HardwareAccelManager::readTestedAccelInfo() {
    std::shared_ptr<AccelConfig> h264;
    std::shared_ptr<AccelConfig> hevc;
    bool detected = false;
    rapidjson::Document doc;
    const std::string path = hwinfoFilePath();
    const JsonReadResult read = ReadJsonFile(path, doc);
    std::string error;
    if (!read.ok) {
        error = read.error;
    } else if (!doc.IsObject()) {
        error = "the root is not an object";
    } else {
        const rapidjson::Value* flag = FindJsonMember(doc, "detected");
        const rapidjson::Value* date = FindJsonMember(doc, "date");
        if (flag == nullptr || !flag->IsBool()) {
            error = "\"detected\" is not a boolean";
        } else if (date != nullptr && !date->IsString()) {
            error = "\"date\" is not a text";
        } else if (ReadRecord(FindJsonMember(doc, "h264"), &h264, &error, "h264") &&
                   ReadRecord(FindJsonMember(doc, "hevc"), &hevc, &error, "hevc")) {
            detected = flag->GetBool();
        }
    }
    if (!error.empty()) {
        h264.reset();
        hevc.reset();
        detected = false;
        // A missing file is the normal state before the first saved series, so it is not logged.
        if (std::filesystem::exists(path)) {
            DNRoughLog("hardware test result ignored: %s", error.c_str());
        }
    }
    // Taken after the file has been read and parsed, so getters on other threads do not wait for
    // the disk.
    std::lock_guard<std::mutex> lock(mutex_);
    h264Accel_ = h264;
    hevcAccel_ = hevc;
    // These do not come from the file, so they are present even when it is missing or damaged.
    h264AccelCpu_ = SoftwareRecord("H.264");
    hevcAccelCpu_ = SoftwareRecord("H.265");
    // Once a series was saved in this run the flag stays, whatever the file says now.
    if (detected) {
        detected_.store(true);
    }
}
