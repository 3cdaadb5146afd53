#pragma once
// The attribute of a media block: which video and audio streams are used and whether each is on,
// and the three sub-attributes it owns: the video attribute (when a video stream is used), the
// clip audio property (when an audio stream is used) and the speed attribute (always).
//
// Each attribute gets two source ids, the keys of its streams in the player's source maps: the
// video id is odd and the audio id the next even number. Ids come from one process-wide counter,
// are never reused and never stored.

#include <atomic>
#include <cstdint>

#include "attr/MediaAttribute.h"

class CApplication;
class CSpeedAttribute;
class CVideoAttribute;
class ItemAudioProperty;

class CMediaAttribute : public MediaAttribute {
public:
    // Media type: 0 picture, 1 video without audio, 2 audio only, 3 video with audio.
    enum Type : int { TYPE_PICTURE = 0, TYPE_VIDEO = 1, TYPE_AUDIO = 2, TYPE_VIDEO_AUDIO = 3 };

    // A new attribute for a block of `resource`, initialised; null when that fails.
    static CMediaAttribute* create(Resource* resource, int type, CApplication* application);
    // Deletes `attribute` (null ignored), first releasing its audio speed filters and video
    // resources when `releaseFilters` is set.
    static void destroy(CMediaAttribute* attribute, bool releaseFilters);

    ~CMediaAttribute() override;
    CMediaAttribute& operator=(const CMediaAttribute&) = delete;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override;
    double GetDuration() override;
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    void StartCutLimit(double& minimumSec, double& maximumSec) override;
    void EndCutLimit(double& minimumSec, double& maximumSec) override;
    bool SetPlayDuration(double seconds) override;
    ObjectAttribute* Clone() override;
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override;
    bool CanAdjustSpeed() override { return true; }
    bool CanDrag() override;

    bool setType(int type) override;
    int getType() override { return type_; }
    bool setVideoIndex(int index) override;
    int getVideoIndex() override { return videoEnabled_ ? videoIndex_ : -1; }
    bool setVideoEnabled(bool enabled) override;
    bool isVideoEnabled() override { return videoEnabled_; }
    bool setAudioIndex(int index) override;
    int getAudioIndex() override { return audioEnabled_ ? audioIndex_ : -1; }
    bool setAudioEnabled(bool enabled) override;
    bool isAudioEnabled() override { return audioEnabled_; }
    ObjectAttribute* getVideoAttribute() override;
    ObjectAttribute* getAudioAttribute() override;
    ObjectAttribute* getSpeedAttribute() override;

    void releaseAudioSpeedFilters();
    void releaseVideoResources();
    uint64_t getVideoSourceId() const { return videoSourceId_; }
    uint64_t getAudioSourceId() const { return audioSourceId_; }

    // Reported by the speed and audio sub-attributes (and by setType with 2): keeps the video
    // timing current, then tells every listener.
    void onSpeedChanged(uint64_t flags);
    // Asked by the speed attribute before reverse play is switched.
    bool canChangeReversePlay();
    // Called by the speed attribute when reverse play is forced although it was not allowed.
    void prepareReversePlay();

    // The inspector editor type for this block (0 media, 1 pure video, 2 pure-video overlay,
    // 3 audio, 4 picture, 5 picture overlay), or -1 for none.
    int GetEditType();

    CApplication* getApplication() const { return application_; }

private:
    CMediaAttribute(Resource* resource, int type, CApplication* application);
    CMediaAttribute(const CMediaAttribute& other);

    static uint64_t TakeSourceIds();
    void bindSubAttributes();
    bool isOnOverlayTrack() const;

    static std::atomic<uint64_t> nextSourceId_;

    CApplication* application_ = nullptr;
    int type_ = 0;
    CVideoAttribute* videoAttribute_ = nullptr;
    ItemAudioProperty* audioAttribute_ = nullptr;
    CSpeedAttribute* speedAttribute_ = nullptr;
    int videoIndex_ = -1;
    bool videoEnabled_ = false;
    int audioIndex_ = -1;
    bool audioEnabled_ = false;
    uint64_t videoSourceId_ = 0;
    uint64_t audioSourceId_ = 0;
};
