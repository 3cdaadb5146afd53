#include "base/CLog.h"

#include <cstdio>
#include <new>

CLog& CLog::Get() {
    static CLog instance;
    return instance;
}

CLog::~CLog() { End(); }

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

void CLog::Log2(LOGLEVEL level, const char* file, int line, const char* format, va_list args) {
    std::lock_guard lock(mutex_);
    if (!buffer_ || static_cast<int>(level) < static_cast<int>(minLevel_)) {
        return;
    }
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

void CLogLog2(LOGLEVEL level, const char* file, int line, const char* format, va_list args) {
    CLog::Get().Log2(level, file, line, format, args);
}

void CLogLog1(LOGLEVEL level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    CLog::Get().Log2(level, file, line, format, args);
    va_end(args);
}
