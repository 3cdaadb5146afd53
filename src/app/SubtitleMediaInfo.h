#pragma once
// The media-file resource of a subtitle file that the media probe cannot read (one cue with a bad
// time line can make it refuse the whole file): the subtitle reader, which drops only the cues it
// cannot read, gives one subtitle stream lasting to the latest end among the cues it read.

#include <optional>
#include <string>

#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"

class SubtitleMediaInfo : public MediaFileResource {
public:
    SubtitleMediaInfo(CApplication* application, const char* uuid) : MediaFileResource(application, uuid) {}
    // With what the subtitle reader already answered for the file: the first probe uses it instead
    // of reading the file again.
    SubtitleMediaInfo(CApplication* application, const char* uuid, SubtitleFileResource::CueSummary read)
        : MediaFileResource(application, uuid), read_(read) {}

    std::string OpenWith() override { return "SUBTITLE"; }
    // False when the subtitle reader is not installed or reads no cue.
    bool ProbeFormat() override;

private:
    std::optional<SubtitleFileResource::CueSummary> read_;
};

// Whether the path names a subtitle file (".srt", ".ass", ".ssa", ".lrc", any case).
bool HasSubtitleExtension(const std::string& path);

// A subtitle file for the library, owned by the caller, or null. The file goes to the subtitle
// reader first: without a readable cue it is refused with a log line. The media probe's resource
// is kept when it reads the file as a subtitle, lasting at least until the latest cue the reader
// read ends; otherwise the reader's resource is. Null too when no subtitle reader is installed.
MediaFileResource* CreateSubtitleMediaResource(CApplication* application, const char* path, const char* uuid);
