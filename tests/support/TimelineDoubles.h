/*
 * TestLibrary owns its resources, and its static Resolve finds one by uuid and type name through
 * an untyped application pointer. A TestMediaFile hands out SwitchingMediaAttribute objects, which
 * hold the audio and video switches as plain public flags, so a test can read them directly after
 * the code under test has called the setters. TestTimeline reports success for its default tracks
 * without making them here and refuses to add a track by type name.
 */
#pragma once
// Doubles for the main timeline tests: a probed media file, a media attribute that remembers its
// audio/video switches, a small library that resolves "restype"/"resid", and a concrete timeline
// base for tests of the base alone.

#include <map>
#include <memory>
#include <string>

#include "model/TimelineBase.h"
#include "support/ModelDoubles.h"
#include "resource/MediaFileResource.h"

class SwitchingMediaAttribute : public FakeMediaAttribute {
public:
    SwitchingMediaAttribute(Resource* resource, double durationSec)
        : FakeMediaAttribute(resource, durationSec) {}
    SwitchingMediaAttribute(const SwitchingMediaAttribute& other) = default;

    // Goes through the copy constructor, so a clone starts with the current switches and then
    // changes apart from the original.
    ObjectAttribute* Clone() override { return new SwitchingMediaAttribute(*this); }
    bool setVideoEnabled(bool enabled) override {
        videoEnabled = enabled;
        return true;
    }
    bool isVideoEnabled() override { return videoEnabled; }
    bool setAudioEnabled(bool enabled) override {
        audioEnabled = enabled;
        return true;
    }
    bool isAudioEnabled() override { return audioEnabled; }

    bool videoEnabled = true;
    bool audioEnabled = true;
};

class TestMediaFile : public MediaFileResource {
public:
    TestMediaFile(const char* uuid, double durationSec, bool image = false)
        : MediaFileResource(nullptr, uuid) {
        SetDuration(durationSec);
        SetIsImage(image);
        // The bitwise or binds tighter than the conditional: an image gets MEDIA_IMAGE alone,
        // another file gets video and audio together.
        setMediaType(image ? MEDIA_IMAGE : MEDIA_VIDEO | MEDIA_AUDIO);
        SetTitle(uuid);
    }
    ObjectAttribute* GetAttribute() override { return new SwitchingMediaAttribute(this, GetDuration()); }
};

// Library resources by uuid; its address is the resolver's application pointer.
struct TestLibrary {
    std::map<std::string, std::unique_ptr<Resource>> resources;

    // T's constructor must take the uuid first. Adding a uuid again destroys the earlier resource,
    // so pointers returned for it are no longer valid.
    template <typename T, typename... Args>
    T* Add(const char* uuid, Args&&... args) {
        auto resource = std::make_unique<T>(uuid, std::forward<Args>(args)...);
        T* raw = resource.get();
        resources[uuid] = std::move(resource);
        return raw;
    }

    static Resource* Resolve(const std::string& typeName, const std::string& uuid, void* application) {
        auto* library = static_cast<TestLibrary*>(application);
        const auto it = library->resources.find(uuid);
        // A known uuid under another type name counts as not found.
        if (it == library->resources.end() || it->second->GetTypeName() != typeName) {
            return nullptr;
        }
        return it->second.get();
    }
};

class TestTimeline : public TimelineBase {
public:
    TestTimeline() {
        SetTypeName("TestTimeline");
        UpdateVisibleRange(false, 0.0, 1e9);
    }
    uint64_t GetTypeid() const override { return 0x7e571e; }
    bool InitDefaultTracks() override { return true; }
    bool AddTrack(const std::string& /*trackTypeName*/) override { return false; }
};
