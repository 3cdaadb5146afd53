#pragma once
// The engine log of the application: each line goes to "backend_log.log" in the application-data
// folder (levels 0 to 4) and, with the time and the level's name and colour, to the in-app log
// window on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/CLog.h"

struct AppLogLine {
    int level = 0;
    std::string levelName;  // "DBG", "INFO", "WARN", "ERR", "FATL" or "Undef"
    uint32_t color = 0;     // 0xRRGGBB
    std::string text;       // "HH:MM:SS:[WARN] message\n"
};

// The in-app log window's append operation, installed by the user interface; always called on the
// main thread, possibly while the engine logger is busy with the line: it must not log itself.
// An empty function drops the lines.
using InAppLogFunc = std::function<void(const AppLogLine& line)>;
void SetInAppLog(InAppLogFunc append);

// Opens (truncating) the process's log file unless one is open already. Lines are written by the
// file's own flusher thread a moment after they were logged (in order, one write per batch);
// a warning, an error or a fatal line is written through at once with everything before it.
// Closing, the normal end of the process and a crash (a fatal signal) write whatever is still
// pending.
//
// The file is capped: once it holds about kAppLogFileCapBytes the next batch of lines goes to a
// fresh file and the full one is kept as "<name>.1.log" (the one before as "<name>.2.log", and so
// on; kAppLogFilesKept of them, the oldest dropped). Opening starts a new file and leaves the kept
// ones of earlier runs as they are until the next rotation.
bool OpenAppLogFile(const std::string& path);
inline constexpr std::size_t kAppLogFileCapBytes = 10u * 1024u * 1024u;
inline constexpr int kAppLogFilesKept = 3;
// Another cap and number of kept files (tests); takes effect at the next batch written.
void SetAppLogFileCap(std::size_t bytes, int keep);
// The name of the n-th kept file of the log at `path` ("backend_log.log" → "backend_log.<n>.log").
std::string RotatedAppLogPath(const std::string& path, int n);
void CloseAppLogFile();
bool HasAppLogFile();
// Writes the pending lines now.
void FlushAppLogFile();

// The sink handed to the engine logger.
void AppLogSink(LOGLEVEL level, const char* message, const char* file, int line);
