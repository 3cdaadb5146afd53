#pragma once
// The interface's own plain-text log of application events, separate from the engine's logger.
//
// One shared instance appends UTF-8 lines to "<data>/Morvanta/<app name>/<AppName>.log" (spaces
// removed from the file name). At start a file above 5 MiB is moved to "<AppName> (prev).log"; a run
// writes at most 10 MiB, then drops further messages. Formats are constant strings; user text goes in
// as arguments only.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class DNLogger {
public:
    static DNLogger& shareRoughLog();

    // Opens the log of `appName` inside `folder` (created when missing), rolling over a large old log.
    DNLogger(const std::string& folder, const std::string& appName);
    ~DNLogger();
    DNLogger(const DNLogger&) = delete;
    DNLogger& operator=(const DNLogger&) = delete;

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logex(const std::string& text);
    void saveString(const std::string& text);

    std::string logFilePath() const;
    std::string previousLogFilePath() const;
    void backupPreviousLogFile();
    void createNewLogFile();
    // Closes the file; every later write is ignored.
    void onNSApplicationWillTerminateNotification();

    std::int64_t writeSize() const { return writeSize_; }
    std::mutex& objectLock() { return lock_; }

    static constexpr std::int64_t kRollOverBytes = 5242880;    // 5 MiB
    static constexpr std::int64_t kRunBudgetBytes = 10485759;  // one byte below 10 MiB

private:
    std::string folder_;
    std::string fileStem_;
    std::FILE* logOutputStream_ = nullptr;
    std::int64_t writeSize_ = 0;
    std::mutex lock_;
};

// "<date> [<app name>]: <message>\n" to the shared log.
void DNRoughLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Only the message, without date, name or line end.
void DNRoughLogRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// To the console (standard error) only.
void DNConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
