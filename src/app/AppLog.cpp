#include "app/AppLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "app/MainThread.h"
#include "base/FileUtil.h"

namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    InAppLogFunc inAppLog;
};

LogState& State() {
    static LogState* state = new LogState();  // lives to the very end: threads may log at exit
    return *state;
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

std::string TimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {0};
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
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

}  // namespace

void SetInAppLog(InAppLogFunc append) {
    std::lock_guard<std::mutex> guard(State().mutex);
    State().inAppLog = std::move(append);
}

bool OpenAppLogFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(State().mutex);
    if (State().file == nullptr) {
        State().file = OpenFile(path, "w");
    }
    return State().file != nullptr;
}

void CloseAppLogFile() {
    std::lock_guard<std::mutex> guard(State().mutex);
    if (State().file != nullptr) {
        std::fclose(State().file);
        State().file = nullptr;
    }
}

bool HasAppLogFile() {
    std::lock_guard<std::mutex> guard(State().mutex);
    return State().file != nullptr;
}

void AppLogSink(LOGLEVEL level, const char* message, const char* file, int line) {
    const char* text = message != nullptr ? message : "";
    const std::string fileName = file != nullptr && *file != '\0' ? GetLastPathComponent(file) : "";
    const int levelValue = static_cast<int>(level);
    if (levelValue >= LOG_DEBUG && levelValue <= LOG_FATAL) {
        std::lock_guard<std::mutex> guard(State().mutex);
        if (State().file != nullptr) {
            std::fprintf(State().file, "%s[%3d]: %s\n", fileName.c_str(), line, text);
            std::fflush(State().file);
        }
    }
    const LevelLook look = LookOf(levelValue);
    AppLogLine entry;
    entry.level = levelValue;
    entry.levelName = look.name;
    entry.color = look.color;
    entry.text = TimeNow() + ":[" + look.name + "] " + text + "\n";
    RunOnMainThread([entry = std::move(entry)] { DeliverToInAppLog(entry); });
}
