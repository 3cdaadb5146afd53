#pragma once
// The one way the engine opens a media file with FFmpeg.
//
// Every path handed to FFmpeg comes from a project file, a drop or a package, so it is opened as a
// plain local file and nothing else: only the "file" protocol is allowed, the path must name an
// existing regular file, readers that follow references to other files or hosts (playlists,
// concat lists, session descriptions, ...) are refused, and any attempt of a reader to open a
// second file or address is refused too. The importer, the player and the exporter all open
// their inputs here.

#include <string>

struct AVFormatContext;

// Opens `path` for demuxing. On success stores a new context in `*context` (release it with
// CloseLocalMediaInput) and returns 0. On failure returns a negative FFmpeg error code, leaves
// `*context` null and, when `reason` is given, describes why in plain words.
int OpenLocalMediaInput(const std::string& path, AVFormatContext** context, std::string* reason);

// Closes a context made by OpenLocalMediaInput and sets `*context` to null. Null is ignored.
void CloseLocalMediaInput(AVFormatContext** context);

// True when FFmpeg would pick `readerName` as a demuxer that reaches beyond the opened file.
bool IsRefusedMediaReader(const char* readerName);
