#pragma once
// Captures the engine logger's lines while alive, so tests can check what was reported.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/CLog.h"

struct LoggedLine {
    LOGLEVEL level = LOG_DEBUG;
    std::string message;
};

class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        CLogEnd();
        CLogSetLogFunc(&LogCapture::Sink);
        CLogStart(LOG_DEBUG, 1024);
    }
    ~LogCapture() {
        CLogEnd();
        CLogSetLogFunc(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when a line at `level` contains `text`.
    bool Has(LOGLEVEL level, const std::string& text) const {
        std::lock_guard<std::mutex> guard(Mutex());
        return std::any_of(Lines().begin(), Lines().end(), [&](const LoggedLine& line) {
            return line.level == level && line.message.find(text) != std::string::npos;
        });
    }
    // Number of lines captured since the start or the last Reset.
    size_t Count() const {
        std::lock_guard<std::mutex> guard(Mutex());
        return Lines().size();
    }
    // A copy of the lines captured so far.
    std::vector<LoggedLine> All() const {
        std::lock_guard<std::mutex> guard(Mutex());
        return Lines();
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(Mutex());
        Lines().clear();
    }

private:
    static std::vector<LoggedLine>& Lines() {
        static std::vector<LoggedLine> lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static void Sink(LOGLEVEL level, const char* message, const char* /*file*/, int /*line*/) {
        std::lock_guard<std::mutex> guard(Mutex());
        Lines().push_back({level, message != nullptr ? message : ""});
    }
};
