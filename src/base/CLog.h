#pragma once
// The engine's process logger: one formatting buffer, one installable sink.
//
// Messages below the minimum level, or logged before Start / after End, are dropped.
// Formats are always constant strings; user text travels as an argument.

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <mutex>

enum LOGLEVEL : int {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARN = 2,
    LOG_ERROR = 3,
    LOG_FATAL = 4,
};

using CLogSink = void (*)(LOGLEVEL level, const char* message, const char* file, int line);

class CLog {
public:
    static CLog& Get();

    // Sets the minimum level and provides a buffer of `size` bytes (a message holds size - 1 chars).
    bool Start(LOGLEVEL level, unsigned long size);
    void End();
    // True between Start and End.
    bool IsStarted();
    void SetLogFunc(CLogSink sink);
    // The minimum level of the lines delivered, changed while the logger runs.
    void SetLevel(LOGLEVEL level);
    LOGLEVEL Level();
    // Whether a line of `level` would be delivered now: lines made per item (a clip, a sample range)
    // ask first, so that nothing is formatted for a level nobody turned on.
    bool Accepts(LOGLEVEL level);

    void Log2(LOGLEVEL level, const char* file, int line, const char* format, va_list args)
        __attribute__((format(printf, 5, 0)));
    void Log1(LOGLEVEL level, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Held by the forking thread across a fork (the log sink's own fork handler takes it before its
    // locks), so that a child never starts with a line half-logged by a thread it does not have.
    void LockForFork() { mutex_.lock(); }
    void UnlockAfterFork() { mutex_.unlock(); }

    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    CLog() = default;

    CLogSink sink_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    unsigned long bufferSize_ = 0;
    LOGLEVEL minLevel_ = LOG_DEBUG;
    std::mutex mutex_;
};

bool CLogStart(LOGLEVEL level, unsigned long size);
void CLogEnd();
bool CLogIsStarted();
void CLogSetLogFunc(CLogSink sink);
void CLogSetLevel(LOGLEVEL level);
LOGLEVEL CLogLevel();

// The level the program's log starts with: "FW_LOG_LEVEL" in the environment ("debug", "info",
// "warn", "error", "fatal" or the level's number), else LOG_INFO. Debug lines (a line per clip or
// per sample range in places) are for a developer who asks for them.
LOGLEVEL CLogStartLevel();
void CLogLog2(LOGLEVEL level, const char* file, int line, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
void CLogLog1(LOGLEVEL level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Convenience for engine code: passes the calling file and line.
#define FW_LOG(level, ...) CLogLog1((level), __FILE__, __LINE__, __VA_ARGS__)
