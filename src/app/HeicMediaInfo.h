#pragma once
// The media-file resource of a ".heic" picture. Its probe runs the HEIC loader once to learn the
// picture's size, codec and EXIF rotation and to make the library thumbnail; the loader is not kept.

#include <memory>
#include <string>

#include "app/AVFrameThumbnail.h"
#include "resource/MediaFileResource.h"

class HeicMediaInfo : public MediaFileResource {
public:
    HeicMediaInfo(CApplication* application, const char* uuid);
    ~HeicMediaInfo() override;
    HeicMediaInfo(const HeicMediaInfo&) = delete;
    HeicMediaInfo& operator=(const HeicMediaInfo&) = delete;

    bool IsTimeBased() override { return false; }
    std::string OpenWith() override { return "HEIC"; }
    // The thumbnail of the last successful probe, or null.
    Thumbnail* GetThumbnail() override { return thumbnail_.get(); }
    // Decodes the picture and makes one still video track (25/1, the EXIF rotation) and the
    // thumbnail. False, with a log line, when the loader fails or the picture has no size.
    bool ProbeFormat() override;

private:
    std::unique_ptr<AVFrameThumbnail> thumbnail_;
};
