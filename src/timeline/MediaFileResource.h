#pragma once
// The library entry of one media file: a video, an audio file, a still picture or a subtitle file.
// Abstract: a reader subclass probes the file and fills the fields; blocks only read them.

#include <atomic>
#include <cstdint>
#include <string>

#include "timeline/Resource.h"

class MediaFileResource : public Resource {
public:
    static constexpr uint64_t kTypeId = 0x2dd2424adb792b53ULL;

    // Media kinds found in the file (bit set).
    enum MediaTypeFlags : int32_t {
        MEDIA_VIDEO = 0x1,
        MEDIA_AUDIO = 0x2,
        MEDIA_IMAGE = 0x4,
        MEDIA_SUBTITLE = 0x8,
    };

    // A null or empty uuid makes a new one.
    MediaFileResource(void* application, const char* uuid);

    uint64_t GetTypeid() const override { return kTypeId; }
    // A still picture answers the process-wide default picture duration.
    double GetDuration() override;
    bool IsTimeBased() override { return !isImage_; }
    // The Resource keys, then "path" (the stored relative path) and "duration".
    rapidjson::Value Serialization(rapidjson::Document& doc) override;

    void setMediaType(int32_t flags) { mediaType_ = flags; }
    int32_t GetMediaType() const { return mediaType_; }
    const char* GetPath() const { return path_.c_str(); }
    const char* GetRelativePath() const { return relativePath_.c_str(); }
    bool IsImage() const { return isImage_; }
    // Ignores negative values.
    void SetDuration(double seconds);
    void* GetApplication() const { return application_; }

    // Milliseconds, 5000 at start; values that are not positive are ignored.
    static void SetDefaultPictureDurationMs(double durationMs);
    static double GetDefaultPictureDurationMs();

protected:
    // Filled by the readers while they probe the file.
    void SetPaths(const std::string& path, const std::string& relativePath);
    void SetIsImage(bool isImage) { isImage_ = isImage; }

private:
    int32_t mediaType_ = 0;
    std::string path_;
    std::string relativePath_;
    double durationSec_ = 0.0;
    bool isImage_ = false;
    void* application_ = nullptr;
};
