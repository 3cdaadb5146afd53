#pragma once
// The library resource of one media file: a video, an audio file, a still picture or a subtitle
// file. A reader subclass opens and probes the file (ProbeFormat); this class keeps what it found:
// path, media kind, duration, bitrate, stream records, container metadata and a thumbnail.
// Everybody but the readers and the proxy makes media resources through MediaFileResourceFactory.
//
// The uuid (the "resid" blocks store) is the upper-case MD5 of the path.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resource/CAudioTrack.h"
#include "resource/CTrack.h"
#include "resource/CVideoTrack.h"
#include "resource/Resource.h"
#include "resource/Thumbnail.h"

class CApplication;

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

    // A null or empty uuid makes a new one (GetInfo replaces it with the path's id).
    MediaFileResource(CApplication* application, const char* uuid);
    ~MediaFileResource() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    uint64_t GetTypeid() const override { return kTypeId; }
    // Deletes the stream records (nothing else).
    void Clear() override;
    // A still picture lasts the default picture duration; anything else its own duration (seconds).
    double GetDuration() override;
    // A new media attribute for a block of this file, or null (no usable stream).
    ObjectAttribute* GetAttribute() override;
    bool IsTimeBased() override { return !IsImage(); }

    // Opens and probes the file at `path` (see the class comment); false when it cannot be read.
    virtual bool GetInfo(const char* path);
    // The reader's name: "FFMPEG", "HEIC"; empty without a reader.
    virtual std::string OpenWith() { return std::string(); }
    virtual void setMediaType(int32_t flags) { mediaType_ = flags; }
    virtual int32_t GetMediaType() const { return mediaType_; }
    virtual const char* GetPath() const { return path_.c_str(); }
    virtual const char* GetRelativePath() const { return relativePath_.c_str(); }
    // Replaces the path without probing again; the uuid stays.
    virtual void ResetPaht(const char* path);
    virtual int64_t GetBitrate() { return bitrate_; }
    // Stores the path relative to `projectFolder` when the file lies directly in it, else absolute.
    virtual void SetRelativePath(const char* projectFolder);
    virtual bool IsImage() const { return isImage_; }
    // The reader's thumbnail (kept by the resource), or null.
    virtual Thumbnail* GetThumbnail() { return nullptr; }
    virtual void GetMetadataKey(std::vector<std::string>& keys);
    virtual const char* GetMetadata(const char* key);
    virtual size_t GetTrackCount();
    virtual CTrack* GetTrack(size_t index);
    virtual CVideoTrack* GetBastVideoTrack();
    virtual CAudioTrack* GetBastAudioTrack();
    // The stored relative path does not begin with "/".
    virtual bool IsProjectResource();
    // Reader: opens the path, fills streams, metadata, bitrate, duration and thumbnail. Without a
    // reader nothing can be read.
    virtual bool ProbeFormat() { return false; }

    // Ignored when negative.
    void SetDuration(double seconds);
    // Ignored unless positive.
    void SetBitrate(int64_t bitsPerSecond);
    CApplication* GetApplication() const { return application_; }

    // The resource id GetInfo gives the file at `path`.
    static std::string MakeResourceId(const char* path);

    // A resource for a file that is missing at `path`: it keeps what the project stored for it
    // (uuid, title, the stored path as its relative path, duration, the media kind of its list)
    // so that the project is written back as it was read. It has no streams and gives clips no
    // attribute: players leave its clips out, which shows black and plays silence.
    static MediaFileResource* MakeOffline(CApplication* application, const std::string& uuid,
                                          const std::string& title, const std::string& path,
                                          const std::string& storedPath, double durationSec, int32_t mediaType);
    bool IsOffline() const { return offline_; }

    // What the import has to tell of how it read the file ("" when nothing): a subtitle file whose
    // character set had to be assumed, say.
    const std::string& GetImportNote() const { return importNote_; }
    void SetImportNote(std::string note) { importNote_ = std::move(note); }

    // Process-wide duration of still pictures in milliseconds (5000 at start); values that are
    // not positive are ignored.
    static void SetDefaultImageDurationMs(int64_t durationMs);
    static int64_t GetDefaultImageDurationMs();

protected:
    // For the readers.
    std::vector<std::unique_ptr<CTrack>>& Tracks() { return tracks_; }
    std::map<std::string, std::string>& MetadataMap() { return metadata_; }
    double GetThumbnailWidth() const { return thumbnailWidth_; }
    double GetThumbnailHeight() const { return thumbnailHeight_; }
    double GetStoredDuration() const { return durationSec_; }
    // For resources that are filled without a probe.
    void SetIsImage(bool isImage) { isImage_ = isImage; }

private:
    static std::atomic<int64_t> defaultImageDurationMs_;

    std::vector<std::unique_ptr<CTrack>> tracks_;
    std::map<std::string, std::string> metadata_;
    double thumbnailWidth_ = 300.0;
    double thumbnailHeight_ = 200.0;
    int32_t mediaType_ = 0;
    std::string path_;
    std::string relativePath_;
    double durationSec_ = 0.0;
    int64_t bitrate_ = 0;
    bool isImage_ = false;
    bool offline_ = false;
    std::string importNote_;
    CApplication* application_ = nullptr;
};

// The media-resource factory: a probed resource for `path` owned by the caller, or null.
using MediaFileResourceFactoryFunc = MediaFileResource* (*)(CApplication* application, const char* path,
                                                            const char* uuid);
// Set to the application core's CreateMediaFileResource; the library and the player make media
// resources only through it.
extern const MediaFileResourceFactoryFunc MediaFileResourceFactory;
