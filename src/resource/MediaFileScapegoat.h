#pragma once
// A library entry that stands for one media resource in a media folder. It answers every media
// question by asking the linked resource, but keeps its own uuid, title, status, parent, users
// and in-use blocks. In the project file it is a link object naming the linked resource's id.
// The linked resource must outlive its proxies.

#include "resource/MediaFileResource.h"

class ResourceListBase;

class MediaFileScapegoat : public MediaFileResource {
public:
    // A fresh uuid; the title of `linked`.
    explicit MediaFileScapegoat(MediaFileResource* linked);

    MediaFileResource* GetLinked() const { return linked_; }

    // {"type":"link","resid":<linked uuid>,"uuid":<own uuid>}, nothing else.
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // Needs "resid" and "uuid" (strings); takes the uuid. -1 and no change otherwise.
    int Deserialization(const rapidjson::Value& value) override;
    // Showing a hidden entry shows its folder.
    void ClearStatusFlag(uint64_t bits) override;

    uint64_t GetTypeid() const override;
    double GetDuration() override;
    ObjectAttribute* GetAttribute() override;
    void SetDefaultDuration(double /*seconds*/) override {}
    // Registered with the linked resource as well as with the proxy.
    void AddReference(BlockResource* block) override;
    void RemoveReference(BlockResource* block) override;

    // A proxy never opens a file or changes the media kind.
    bool GetInfo(const char* path) override;
    void setMediaType(int32_t flags) override;
    bool ProbeFormat() override { return true; }

    std::string OpenWith() override;
    int32_t GetMediaType() const override;
    const char* GetPath() const override;
    const char* GetRelativePath() const override;
    void ResetPaht(const char* path) override;
    int64_t GetBitrate() override;
    void SetRelativePath(const char* projectFolder) override;
    bool IsImage() const override;
    Thumbnail* GetThumbnail() override;
    void GetMetadataKey(std::vector<std::string>& keys) override;
    const char* GetMetadata(const char* key) override;
    size_t GetTrackCount() override;
    CTrack* GetTrack(size_t index) override;
    CVideoTrack* GetBastVideoTrack() override;
    CAudioTrack* GetBastAudioTrack() override;
    bool IsProjectResource() override;

    // Moves the entry to the end of `target`. Another entry of the same media already there is
    // merged into this one (its blocks follow) and deleted; a folder the move empties is deleted.
    bool MoveToList(ResourceListBase* target);
    // As MoveToList; also reports the merged entry and the emptied folder it deleted (or null).
    bool MoveToList(ResourceListBase* target, MediaFileScapegoat** mergedEntry, GraphicItem** removedFolder);

private:
    MediaFileResource* Linked() const;

    MediaFileResource* linked_ = nullptr;
};
