#pragma once
// Engine resources for library tests without an engine: a media file with a settable title, length
// and thumbnail, an effect, and a block that puts a resource on a track.

#include <memory>
#include <string>

#include "model/BlockResource.h"
#include "resource/EffectResource.h"
#include "resource/MediaFileResource.h"
#include "resource/Thumbnail.h"

// A media file resource with a settable title and length and, once "decoded", a thumbnail.

class TestMediaFile : public MediaFileResource {
public:
    TestMediaFile(const std::string& uuid, const std::string& title, double seconds)
        : MediaFileResource(nullptr, uuid.c_str()) {
        SetTitle(title);
        SetDuration(seconds);
    }
    Thumbnail* GetThumbnail() override { return thumbnail.get(); }
    const char* GetPath() const override { return path.empty() ? MediaFileResource::GetPath() : path.c_str(); }
    std::unique_ptr<Thumbnail> thumbnail;
    std::string path;  // the file's path when set
};

class FakeEffect : public EffectResource {
public:
    explicit FakeEffect(const std::string& title) : EffectResource(("fx-" + title).c_str()) { SetTitle(title); }
    uint64_t GetTypeid() const override { return 0xef; }
    double GetDuration() override { return 0.0; }
    ObjectAttribute* GetAttribute() override { return nullptr; }
};

class TestResourceBlock : public BlockResource {
public:
    explicit TestResourceBlock(Resource* resource) : BlockResource(resource) {}
    BlockResource* Clone() const override { return nullptr; }
    uint64_t GetTypeid() const override { return 0xb1; }
};

