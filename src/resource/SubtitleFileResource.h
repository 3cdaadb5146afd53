#pragma once
// An imported subtitle file (".srt", ".lrc", ".ass", ".ssa"): wraps the probed media resource of
// the file and forwards the path operations to it.

#include <memory>
#include <string>

#include "resource/EffectResource.h"

class CApplication;
class MediaFileResource;

class SubtitleFileResource : public EffectResource {
public:
    static constexpr uint64_t kTypeId = 0x751e18a73704f863ULL;

    // Takes ownership of `mediaFile`. A null or empty uuid takes the media file's.
    SubtitleFileResource(CApplication* application, MediaFileResource* mediaFile, const char* uuid);
    ~SubtitleFileResource() override;

    // The resource keys, then "path" (the media file's relative path).
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    uint64_t GetTypeid() const override { return kTypeId; }
    // Unlike other effect-like resources, a subtitle file is unreferenced without blocks.
    bool IsUnreferenced() override { return Resource::IsUnreferenced(); }
    double GetDuration() override;
    // The subtitle model's file attribute over GetPath() ("" without a media file), made by the
    // installed factory (which runs its Init); null while no factory is installed or when it fails.
    ObjectAttribute* GetAttribute() override;

    // Installed by the subtitle library, so that this library does not link it.
    using AttributeFactory = ObjectAttribute* (*)(SubtitleFileResource* resource, const std::string& path);
    static void SetAttributeFactory(AttributeFactory factory);
    static AttributeFactory GetAttributeFactory();

    // What the subtitle reader makes of a file, read as a clip of it would read it: the cues it
    // could read (those it cannot are dropped) and the latest end among those that show (end after
    // start; among all when none shows), in seconds.
    struct CueSummary {
        int cues = 0;
        double endSec = 0.0;
        std::string assumedCharset;  // the character set taken for text the detector could not name
    };
    // Installed by the subtitle library too; null while it is not linked in.
    using CueReader = CueSummary (*)(const std::string& path);
    static void SetCueReader(CueReader reader);
    static CueReader GetCueReader();

    std::string GetPath() const;
    std::string GetRelativePath() const;
    void ResetPaht(const char* path);
    bool GetInfo(const char* path);
    void SetRelativePath(const char* projectFolder);
    bool IsProjectResource() const;

    MediaFileResource* GetMediaFile() const { return mediaFile_.get(); }
    CApplication* GetApplication() const { return application_; }

private:
    CApplication* application_ = nullptr;
    std::unique_ptr<MediaFileResource> mediaFile_;
};
