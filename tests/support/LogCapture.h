#pragma once
// Captures the engine log for the life of the object, so tests can look for a message.

#include <mutex>
#include <string>
#include <vector>

#include "core/CLog.h"

namespace fwtest {

class LogCapture {
public:
    struct Line {
        LOGLEVEL level = LOG_DEBUG;
        std::string message;
    };

    LogCapture() {
        Clear();
        CLogStart(LOG_DEBUG, 1024);
        CLogSetLogFunc(&LogCapture::Sink);
    }
    ~LogCapture() { CLogSetLogFunc(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

    // True when a line at `level` contains `text`.
    static bool Has(LOGLEVEL level, const std::string& text) {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const Line& line : Lines()) {
            if (line.level == level && line.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // True when any line contains `text`.
    static bool HasText(const std::string& text) {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const Line& line : Lines()) {
            if (line.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static size_t Count() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines().size();
    }

private:
    static void Sink(LOGLEVEL level, const char* message, const char* /*file*/, int /*line*/) {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back({level, message != nullptr ? message : ""});
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
};

}  // namespace fwtest
