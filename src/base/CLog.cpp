/*
 * Formats log lines into a single shared buffer and hands each to the installed sink, or to
 * standard error when there is none. The buffer doubles as the started flag: Start allocates it,
 * End frees it, and lines are dropped while it is absent. One mutex guards the buffer, sink and
 * level, and the free functions forward to the single CLog instance.
 */
#include "base/CLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <strings.h>
#include <new>

CLog& CLog::Get() {
    static CLog instance;
    return instance;
}

CLog::~CLog() { End(); }

// The level takes effect even when the call returns false. A running logger keeps its buffer if
// the size is unchanged; otherwise the old one is freed first, so a failed allocation leaves the
// logger stopped.
bool CLog::Start(LOGLEVEL level, unsigned long size) {
    std::lock_guard lock(mutex_);
    minLevel_ = level;
    if (buffer_ && bufferSize_ == size) {
        return true;
    }
    buffer_.reset();
    bufferSize_ = 0;
    if (size == 0) {
        return false;
    }
    buffer_.reset(new (std::nothrow) char[size]);
    if (!buffer_) {
        return false;
    }
    bufferSize_ = size;
    return true;
}

// The sink and level survive, so a later Start continues with the same sink.
void CLog::End() {
    std::lock_guard lock(mutex_);
    buffer_.reset();
    bufferSize_ = 0;
}

bool CLog::IsStarted() {
    std::lock_guard lock(mutex_);
    return buffer_ != nullptr;
}

void CLog::SetLogFunc(CLogSink sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

void CLog::SetLevel(LOGLEVEL level) {
    std::lock_guard lock(mutex_);
    minLevel_ = level;
}

LOGLEVEL CLog::Level() {
    std::lock_guard lock(mutex_);
    return minLevel_;
}

bool CLog::Accepts(LOGLEVEL level) {
    std::lock_guard lock(mutex_);
    return buffer_ != nullptr && static_cast<int>(level) >= static_cast<int>(minLevel_);
}

// The mutex stays held until the sink returns, because the message lives in the shared buffer. A
// sink must therefore not log or call other locking methods of this class, and must copy the text
// if it needs it later.
void CLog::Log2(LOGLEVEL level, const char* file, int line, const char* format, va_list args) {
    std::lock_guard lock(mutex_);
    if (!buffer_ || static_cast<int>(level) < static_cast<int>(minLevel_)) {
        return;
    }
    // Longer messages are cut: a buffer of 8 bytes keeps 7 characters.
    std::vsnprintf(buffer_.get(), bufferSize_, format, args);
    buffer_[bufferSize_ - 1] = '\0';
    if (sink_) {
        sink_(level, buffer_.get(), file, line);
    } else {
        std::fprintf(stderr, "%s\n", buffer_.get());
        std::fflush(stderr);
    }
}

void CLog::Log1(LOGLEVEL level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log2(level, file, line, format, args);
    va_end(args);
}

bool CLogStart(LOGLEVEL level, unsigned long size) { return CLog::Get().Start(level, size); }
void CLogEnd() { CLog::Get().End(); }
bool CLogIsStarted() { return CLog::Get().IsStarted(); }
void CLogSetLogFunc(CLogSink sink) { CLog::Get().SetLogFunc(sink); }
void CLogSetLevel(LOGLEVEL level) { CLog::Get().SetLevel(level); }
LOGLEVEL CLogLevel() { return CLog::Get().Level(); }

LOGLEVEL CLogStartLevel() {
    const char* set = std::getenv("FW_LOG_LEVEL");
    if (set == nullptr || *set == '\0') {
        return LOG_INFO;
    }
    const std::string text(set);
    static const std::pair<const char*, LOGLEVEL> kNames[] = {
        {"debug", LOG_DEBUG}, {"info", LOG_INFO}, {"warn", LOG_WARN}, {"error", LOG_ERROR}, {"fatal", LOG_FATAL},
        {"0", LOG_DEBUG},     {"1", LOG_INFO},    {"2", LOG_WARN},    {"3", LOG_ERROR},     {"4", LOG_FATAL},
    };
    // The whole text must match, ignoring case: "WARN" and "2" both give LOG_WARN, while "5" or
    // "warning" fall through to LOG_INFO.
    for (const auto& [name, level] : kNames) {
        if (strcasecmp(text.c_str(), name) == 0) {
            return level;
        }
    }
    return LOG_INFO;
}

void CLogLog2(LOGLEVEL level, const char* file, int line, const char* format, va_list args) {
    CLog::Get().Log2(level, file, line, format, args);
}

void CLogLog1(LOGLEVEL level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    CLog::Get().Log2(level, file, line, format, args);
    va_end(args);
}
