#pragma once
// FFmpeg's own messages in the engine log.

// Sets FFmpeg's log level to errors and routes its messages (errors and worse) to the engine logger,
// one log line per message. Safe to call more than once.
void setupFFmpegLog();
