#include "app/AppLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "app/MainThread.h"
#include "base/CLog.h"
#include "base/FileUtil.h"

namespace {

struct LogState {
    std::mutex mutex;
    InAppLogFunc inAppLog;
    // Lines of other threads for the in-app log, in the order they were logged, until the main
    // thread takes them; one task on the main queue takes all that are waiting.
    std::vector<AppLogLine> waiting;
};

LogState& State() {
    static LogState* state = new LogState();  // lives to the very end: threads may log at exit
    return *state;
}

class BufferedLogFile;
BufferedLogFile& LogFile();

// "<folder>/backend_log.log" → "<folder>/backend_log.<n>.log".
std::string RotatedPath(const std::string& path, int n) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::string number = "." + std::to_string(n);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + number;
    }
    return path.substr(0, dot) + number + path.substr(dot);
}

// Writes all of `data` in as few calls as the kernel takes: one, for a regular file. A child forked
// from this process shares the open file (and its offset) with it, so a batch that went out in
// pieces could have the child's lines land inside one of its lines. Safe in a signal handler.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The log file. Callers only append their line to a buffer; the flusher thread writes the buffer
// out a moment later, in one write per batch (straight to the descriptor: the stream's own buffer
// would cut a large batch into several writes). A warning or worse is written through at once,
// with every line before it, so what explains a failure is on disk before the caller goes on.
// Each batch is taken out of the buffer while the write lock is held, so lines reach the file in
// the order they were logged.
class BufferedLogFile {
public:
    bool Open(const std::string& path) {
        std::lock_guard<std::mutex> writeGuard(writeMutex_);
        if (file_ != nullptr) {
            return true;
        }
        file_ = OpenFile(path, "w");
        if (file_ == nullptr) {
            return false;
        }
        path_ = path;
        written_ = 0;
        crashFd_.store(fileno(file_));
        InstallCrashFlush();
        {
            std::lock_guard<std::mutex> guard(bufferMutex_);
            open_ = true;
            stop_ = false;
        }
        flusher_ = std::thread(&BufferedLogFile::FlusherBody, this);
        static const bool atExit = std::atexit([] { LogFile().Close(); }) == 0;
        (void)atExit;
        // A child forked while the flusher held a lock would wait for it forever at its first line.
        static const bool atFork =
            pthread_atfork([] { LogFile().BeforeFork(); }, [] { LogFile().AfterForkInParent(); },
                           [] { LogFile().AfterForkInChild(); }) == 0;
        (void)atFork;
        return true;
    }

    // Around a fork the forking thread holds the log's lock and both of the file's, in the order
    // logging takes them, so that the child starts with none held.
    void BeforeFork() {
        CLog::Get().LockForFork();
        writeMutex_.lock();
        bufferMutex_.lock();
    }
    void AfterForkInParent() {
        bufferMutex_.unlock();
        writeMutex_.unlock();
        CLog::Get().UnlockAfterFork();
    }
    // The child has no flusher thread: its lines wait for a warning, the crash flush or the close.
    // The parent's pending lines stay the parent's to write. The copy of the parent's thread handle
    // is set aside unused (it names no thread of the child), so that a close neither joins it nor a
    // new open trips over it.
    void AfterForkInChild() {
        pending_.clear();
        capBytes_ = SIZE_MAX;  // the files are the parent's to set aside
        if (flusher_.joinable()) {
            alignas(std::thread) static unsigned char parked[sizeof(std::thread)];
            new (parked) std::thread(std::move(flusher_));  // never destroyed, never joined
        }
        bufferMutex_.unlock();
        writeMutex_.unlock();
        CLog::Get().UnlockAfterFork();
    }

    // Writes what is pending, stops the flusher and closes the file; later lines are dropped.
    void Close() {
        std::thread flusher;
        {
            std::lock_guard<std::mutex> writeGuard(writeMutex_);
            std::lock_guard<std::mutex> guard(bufferMutex_);
            open_ = false;
            stop_ = true;
            flusher = std::move(flusher_);
        }
        wake_.notify_all();
        if (flusher.joinable()) {
            flusher.join();
        }
        std::lock_guard<std::mutex> writeGuard(writeMutex_);
        WritePendingLocked();
        if (file_ != nullptr) {
            crashFd_.store(-1);
            std::fclose(file_);
            file_ = nullptr;
        }
    }

    // From a fatal signal's handler: the lines still waiting for the flusher go straight to the
    // file, unless the crash came while the buffer was being changed.
    void WriteOnCrash() {
        const int fd = crashFd_.load();
        if (fd < 0 || !bufferMutex_.try_lock()) {
            return;
        }
        WriteAll(fd, pending_.data(), pending_.size());
        pending_.clear();
        bufferMutex_.unlock();
    }

    void Flush() {
        std::lock_guard<std::mutex> writeGuard(writeMutex_);
        WritePendingLocked();
    }

    bool IsOpen() {
        std::lock_guard<std::mutex> guard(bufferMutex_);
        return open_;
    }

    void Append(const std::string& line, bool urgent) {
        bool wasEmpty = false;
        bool full = false;
        {
            std::lock_guard<std::mutex> guard(bufferMutex_);
            if (!open_) {
                return;
            }
            wasEmpty = pending_.empty();
            // The flusher is woken when the buffer gets its first line and when it fills up; it sees
            // both under the lock before it waits, so lines after those need not wake it again.
            full = pending_.size() < kBatchBytes && pending_.size() + line.size() >= kBatchBytes;
            pending_ += line;
        }
        if (urgent) {
            Flush();
        } else if (wasEmpty || full) {
            wake_.notify_one();
        }
    }

    void SetCap(std::size_t bytes, int keep) {
        std::lock_guard<std::mutex> writeGuard(writeMutex_);
        capBytes_ = std::max<std::size_t>(bytes, 1);
        keptFiles_ = std::max(keep, 0);
    }

private:
    static constexpr std::size_t kBatchBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kBatchDelay{50};

    void FlusherBody() {
        std::unique_lock<std::mutex> lock(bufferMutex_);
        while (!stop_) {
            wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
            // Give a burst of lines a moment to gather into one write.
            wake_.wait_for(lock, kBatchDelay, [this] { return stop_ || pending_.size() >= kBatchBytes; });
            lock.unlock();
            Flush();
            lock.lock();
        }
    }

    // Called with writeMutex_ held. A batch that would take the file past its cap goes to a fresh
    // file once the full one has been set aside (the file is never cut inside a batch, so a line
    // stays whole in one file).
    void WritePendingLocked() {
        {
            std::lock_guard<std::mutex> guard(bufferMutex_);
            batch_.swap(pending_);
        }
        if (file_ != nullptr && !batch_.empty()) {
            if (written_ > 0 && written_ + batch_.size() > capBytes_) {
                RotateLocked();
            }
            if (file_ != nullptr) {
                WriteAll(fileno(file_), batch_.data(), batch_.size());
                written_ += batch_.size();
            }
        }
        batch_.clear();
    }

    // "<name>.log" becomes "<name>.1.log", each older one moves one number up and the oldest kept
    // one goes; a new, empty "<name>.log" takes the following lines.
    void RotateLocked() {
        crashFd_.store(-1);
        std::fclose(file_);
        file_ = nullptr;
        for (int n = keptFiles_; n >= 1; --n) {
            const std::string older = RotatedPath(path_, n);
            if (n == keptFiles_) {
                std::remove(older.c_str());
            } else {
                std::rename(older.c_str(), RotatedPath(path_, n + 1).c_str());
            }
        }
        if (keptFiles_ > 0) {
            std::rename(path_.c_str(), RotatedPath(path_, 1).c_str());
        }
        file_ = OpenFile(path_, "w");
        written_ = 0;
        if (file_ != nullptr) {
            crashFd_.store(fileno(file_));
        }
    }

    static void InstallCrashFlush();

    std::mutex writeMutex_;  // taken before bufferMutex_ when both are held
    std::FILE* file_ = nullptr;
    std::string path_;
    std::size_t written_ = 0;  // bytes in the current file
    std::size_t capBytes_ = kAppLogFileCapBytes;
    int keptFiles_ = kAppLogFilesKept;
    std::atomic<int> crashFd_{-1};
    std::string batch_;
    std::thread flusher_;
    std::mutex bufferMutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool open_ = false;
    bool stop_ = false;
};

BufferedLogFile& LogFile() {
    static BufferedLogFile* file = new BufferedLogFile();  // lives to the very end, as the state does
    return *file;
}

// A crash must not take the last lines with it, since they are the ones that tell what happened:
// the fatal signals write what is still buffered, then go on to whoever handled them before (a
// sanitizer's reporter, or the default action that ends the process).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousCrashActions[std::size(kCrashSignals)];

void OnCrashSignal(int signo, siginfo_t* info, void* /*context*/) {
    LogFile().WriteOnCrash();
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (kCrashSignals[i] == signo) {
            sigaction(signo, &previousCrashActions[i], nullptr);
        }
    }
    // A fault happens again when the handler returns, now to the previous handler; a signal that
    // was sent is sent again (it waits until this handler returns).
    if (info == nullptr || info->si_code <= 0) {
        raise(signo);
    }
}

void BufferedLogFile::InstallCrashFlush() {
    static const bool installed = [] {
        for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
            struct sigaction action {};
            action.sa_sigaction = &OnCrashSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(kCrashSignals[i], &action, &previousCrashActions[i]);
        }
        return true;
    }();
    (void)installed;
}

struct LevelLook {
    const char* name;
    uint32_t color;
};

LevelLook LookOf(int level) {
    switch (level) {
        case LOG_DEBUG: return {"DBG", 0xC0C0C0};
        case LOG_INFO: return {"INFO", 0x00A000};
        case LOG_WARN: return {"WARN", 0xE0C000};
        case LOG_ERROR: return {"ERR", 0xE00000};
        case LOG_FATAL: return {"FATL", 0xE00000};
        default: return {"Undef", 0x000000};
    }
}

// "HH:MM:SS", formatted once per second and thread: a burst of lines shares it.
std::string TimeNow() {
    thread_local std::time_t formattedSecond = -1;
    thread_local char text[16] = {0};
    const std::time_t now = std::time(nullptr);
    if (now != formattedSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(text, sizeof(text), "%H:%M:%S", &local);
        formattedSecond = now;
    }
    return text;
}

// The last component of the source file's path (as GetLastPathComponent answers it), without a copy.
std::string_view SourceFileName(const char* file) {
    if (file == nullptr || *file == '\0') {
        return {};
    }
    std::string_view path = file;
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path == "/") {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "[%3d]: " of the line number, without the formatted printing (every printf of the process takes
// its slow path once a library registers a conversion of its own, as the quad-precision one does).
// The field lives in a buffer of the calling thread until its next line.
std::string_view LineNumberField(int line) {
    thread_local char field[24];
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof(digits), line);
    const std::size_t length = error == std::errc() ? static_cast<std::size_t>(end - digits) : 0;
    std::size_t at = 0;
    field[at++] = '[';
    for (std::size_t pad = length; pad < 3; ++pad) {
        field[at++] = ' ';
    }
    std::memcpy(field + at, digits, length);
    at += length;
    field[at++] = ']';
    field[at++] = ':';
    field[at++] = ' ';
    return {field, at};
}

void DeliverToInAppLog(const AppLogLine& line) {
    InAppLogFunc append;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        append = State().inAppLog;
    }
    if (append) {
        append(line);
    }
}

// On the main thread: every line waiting, in order.
void DeliverWaitingLines() {
    std::vector<AppLogLine> lines;
    InAppLogFunc append;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        lines.swap(State().waiting);
        append = State().inAppLog;
    }
    if (append) {
        for (const AppLogLine& line : lines) {
            append(line);
        }
    }
}

// A line of another thread waits with the others; the first of a batch posts the task that takes
// them all, so a burst of lines (a large project's load logs a few per clip) costs the main queue
// one task, not one per line.
void QueueForInAppLog(AppLogLine line) {
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        first = State().waiting.empty();
        State().waiting.push_back(std::move(line));
    }
    if (first) {
        MainQueue::post(&DeliverWaitingLines);
    }
}

}  // namespace

void SetInAppLog(InAppLogFunc append) {
    std::lock_guard<std::mutex> guard(State().mutex);
    State().inAppLog = std::move(append);
}

bool OpenAppLogFile(const std::string& path) { return LogFile().Open(path); }

void SetAppLogFileCap(std::size_t bytes, int keep) { LogFile().SetCap(bytes, keep); }

std::string RotatedAppLogPath(const std::string& path, int n) { return RotatedPath(path, n); }

void CloseAppLogFile() { LogFile().Close(); }

bool HasAppLogFile() { return LogFile().IsOpen(); }

void FlushAppLogFile() { LogFile().Flush(); }

void AppLogSink(LOGLEVEL level, const char* message, const char* file, int line) {
    const std::string_view text = message != nullptr ? message : "";
    const int levelValue = static_cast<int>(level);
    // Each line is put together in one string of its final size: the loads and closes of large
    // projects log a few lines per clip.
    if (levelValue >= LOG_DEBUG && levelValue <= LOG_FATAL) {
        const std::string_view number = LineNumberField(line);
        const std::string_view name = SourceFileName(file);
        std::string fileLine;
        fileLine.reserve(name.size() + number.size() + text.size() + 1);
        fileLine.append(name).append(number).append(text).push_back('\n');
        LogFile().Append(fileLine, levelValue >= LOG_WARN);
    }
    const LevelLook look = LookOf(levelValue);
    AppLogLine entry;
    entry.level = levelValue;
    entry.levelName = look.name;
    entry.color = look.color;
    const std::string time = TimeNow();
    const std::string_view levelName = look.name;
    entry.text.reserve(time.size() + levelName.size() + text.size() + 5);
    entry.text.append(time).append(":[").append(levelName).append("] ").append(text).push_back('\n');
    if (IsMainThread()) {
        DeliverToInAppLog(entry);
    } else {
        QueueForInAppLog(std::move(entry));
    }
}
