/*
 * Filters FFmpeg's messages by level, formats each into one line and passes it to the engine
 * logger under a mapped level.
 */
#include "gl/FFmpegLog.h"

#include <cstdarg>
#include <cstring>

#include "base/CLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// FFmpeg's numbers grow as severity falls, so the first threshold that holds wins; AV_LOG_PANIC
// lies below AV_LOG_FATAL and also becomes LOG_FATAL.
LOGLEVEL engineLevel(int ffmpegLevel) {
    if (ffmpegLevel <= AV_LOG_FATAL) {
        return LOG_FATAL;
    }
    if (ffmpegLevel <= AV_LOG_ERROR) {
        return LOG_ERROR;
    }
    if (ffmpegLevel <= AV_LOG_WARNING) {
        return LOG_WARN;
    }
    if (ffmpegLevel <= AV_LOG_INFO) {
        return LOG_INFO;
    }
    return LOG_DEBUG;
}

void forwardToEngineLog(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg applies its level only in its default callback, so a replacement has to test it
    // itself.
    if (level > av_log_get_level()) {
        return;
    }
    char line[1024];
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, line, sizeof(line), &printPrefix);
    va_end(copy);
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
        line[--length] = '\0';
    }
    if (length == 0) {
        return;
    }
    FW_LOG(engineLevel(level), "ffmpeg: %s", line);
}

}  // namespace

void setupFFmpegLog() {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(forwardToEngineLog);
}
