/*
 * Formats printf-style messages and appends them to a log file, flushing after each write. The
 * DNRoughLog functions fetch the shared logger, hold its lock while they format, and pass the text
 * through logex to saveString, which writes and counts it. The member functions take no lock
 * themselves, so callers that share a logger between threads must hold objectLock around them.
 * DNConsoleLog bypasses the logger and prints to standard error.
 */
#include "util/DNLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/FileUtil.h"
#include "platform/AppFolders.h"
#include "util/AppBundleName.h"

namespace {

// Formats in two passes: the first has no buffer and only measures, the second writes. Measuring
// uses up a va_list, hence the copy. With "%d" and 42 the size is 2, the buffer 3 to hold the
// closing NUL, and the returned string 2. A formatting error gives an empty string, just as empty
// output does.
std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string VFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

std::string AppName() {
    const std::string name = AppBundleName().toStdString();
    return name.empty() ? std::string("Framewick") : name;
}

}  // namespace

DNLogger& DNLogger::shareRoughLog() {
    // Built once, on the first call, and never deleted, so the destructor does not run for it. The
    // aboutToQuit handler closes the file instead, provided an application object exists at that
    // first call.
    static DNLogger* shared = [] {
        const std::string name = AppName();
        auto* logger = new DNLogger(XdgDataHome() + "/Morvanta/" + name, name);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [logger] {
                std::lock_guard<std::mutex> lock(logger->objectLock());
                logger->onNSApplicationWillTerminateNotification();
            });
        }
        return logger;
    }();
    return *shared;
}

DNLogger::DNLogger(const std::string& folder, const std::string& appName) : folder_(folder) {
    for (char c : appName) {
        if (c != ' ') {
            fileStem_ += c;
        }
    }
    // The roll-over has to come first: once the stream is open, a rename would carry it along to
    // the old file's new name.
    backupPreviousLogFile();
    createNewLogFile();
}

DNLogger::~DNLogger() {
    onNSApplicationWillTerminateNotification();
}

std::string DNLogger::logFilePath() const {
    EnsureDirectory(folder_);
    return folder_ + "/" + fileStem_ + ".log";
}

std::string DNLogger::previousLogFilePath() const {
    return folder_ + "/" + fileStem_ + " (prev).log";
}

void DNLogger::backupPreviousLogFile() {
    const std::string path = logFilePath();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    // A file of exactly kRollOverBytes stays and is appended to, and so does one whose size ftell
    // reports as -1.
    if (size > kRollOverBytes) {
        const std::string previous = previousLogFilePath();
        std::remove(previous.c_str());
        std::rename(path.c_str(), previous.c_str());
    }
}

void DNLogger::createNewLogFile() {
    const std::string path = logFilePath();
    // Cleared so that a zero afterwards means fopen gave no reason.
    errno = 0;
    logOutputStream_ = std::fopen(path.c_str(), "a");
    if (logOutputStream_ == nullptr) {
        // Named once: the lines of this run go nowhere.
        const int error = errno;
        std::fprintf(stderr, "the log file %s cannot be written: %s\n", path.c_str(),
                     error != 0 ? std::strerror(error) : "it cannot be opened");
        return;
    }
    const QString now = QLocale::system().toString(QDateTime::currentDateTime());
    saveString("\nLog Created on " + now.toStdString() + "\n\n");
}

void DNLogger::saveString(const std::string& text) {
    // The test sees only the bytes counted before this text, so the text that crosses the limit is
    // written whole and the next one is dropped.
    if (writeSize_ > kRunBudgetBytes) {
        return;
    }
    if (logOutputStream_ != nullptr) {
        std::fwrite(text.data(), 1, text.size(), logOutputStream_);
        std::fflush(logOutputStream_);
    }
    writeSize_ += static_cast<std::int64_t>(text.size());
}

void DNLogger::logex(const std::string& text) {
    if (logOutputStream_ != nullptr) {
        saveString(text);
    }
}

void DNLogger::log(const char* format, ...) {
    if (logOutputStream_ == nullptr || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    saveString(text);
}

void DNLogger::onNSApplicationWillTerminateNotification() {
    // The null pointer marks the log as closed: log and logex return early on it, and a second
    // call does nothing.
    if (logOutputStream_ != nullptr) {
        std::fclose(logOutputStream_);
        logOutputStream_ = nullptr;
    }
}

void DNRoughLog(const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    DNLogger& logger = DNLogger::shareRoughLog();
    std::lock_guard<std::mutex> lock(logger.objectLock());
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    // The C locale keeps the stamp independent of the system language, with a time such as "2:07
    // PM".
    const QString date =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy:MM:dd h:mm AP"));
    logger.logex(date.toStdString() + " [" + AppBundleName().toStdString() + "]: " + message + "\n");
}

void DNRoughLogRaw(const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    DNLogger& logger = DNLogger::shareRoughLog();
    std::lock_guard<std::mutex> lock(logger.objectLock());
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    logger.logex(message);
}

void DNConsoleLog(const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", message.c_str());
}
