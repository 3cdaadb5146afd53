#pragma once
// The audio settings of one clip (mute, volume, fades, pitch) and the operations that apply them
// to its decoded audio: interleaved float stereo at 44100 Hz, positions in frames from the clip's
// start in play time.
//
// The user interface writes the settings while the player's audio threads apply them: every
// setting is an atomic, and the pitch shifter is swapped under a small lock that only guards the
// pointer, so a block is processed with settings that were each valid when it started.
//
// The pitch shifter (tens of kilobytes of buffers) is made when the clip's audio first goes
// through it, not when the settings are made or copied: the copies an undo record keeps, the clips
// of a long project that are never played and those played at their own pitch hold none.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "attr/audioproperty/IAudioAttribute.h"

class AudioPitchShift;
class AudioSampleBuffer;

class ItemAudioProperty : public IAudioAttribute {
public:
    using ChangeCallback = std::function<void(uint64_t)>;

    ItemAudioProperty(Resource* resource, int streamIndex);
    ~ItemAudioProperty() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override;
    double GetDuration() override { return duration.load(); }
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    void StartCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    void EndCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    ObjectAttribute* Clone() override;
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }

    void setVolume(float factor) override { volume.store(factor); }
    float getVolume() override { return volume.load(); }
    void setMute(bool flag) override { mute.store(flag); }
    bool isMute() override { return mute.load(); }
    void setFadeIn(double seconds) override;
    double getFadeIn() override { return fadeIn.load(); }
    void setFadeOut(double seconds) override;
    double getFadeOut() override { return fadeOut.load(); }
    double getPitch() override { return pitch.load(); }
    void setPitch(double factor) override;
    double setPitchType(int type) override;
    int getPitchType() override { return pitchType.load(); }

    void setChangeCallback(ChangeCallback callback) { changeCallback = std::move(callback); }
    // New play duration: the fades scale with it.
    void setDuration(double seconds);
    // Duration without touching the fades (after loading).
    void assignDuration(double seconds) { duration.store(seconds); }

    // Mute, volume and fades in place on `frames` frames whose first lies at `position`.
    void applyVolumeAndFade(float* block, int frames, long position);
    void silence(float* block, int frames) const;
    void applyVolume(float* block, int frames, float factor) const;
    void applyFadeIn(float* block, int frames, long position);
    void applyFadeOut(float* block, int frames, long position);
    // Gain of fade curve `shape` at `position` of `length` frames, clamped to 0..1.
    static double fadeGain(int shape, long position, long length);

    // Empties the pitch shifter before playback starts at `seconds` into the clip.
    double resetPitchShift(double seconds);
    void pitchShiftFilter(const float* frames, int count, AudioSampleBuffer& out, bool last);
    long getPitchShiftPosition() const;
    // Whether the shifter has been made (audio went through it since it was set up or copied).
    bool hasPitchShifter() const;

    float getVolumeDb() { return linearToDb(volume.load()); }
    static float linearToDb(float x);
    static float dbToLinear(float dB);

    int getChannels() const { return channels; }
    int getSampleRate() const { return sampleRate.load(); }
    void setSampleRate(int rateHz) { sampleRate.store(rateHz); }
    int getStreamIndex() const { return streamIndex; }

private:
    // The shifter if it has been made; playingShifter makes it first.
    std::shared_ptr<AudioPitchShift> shifter() const;
    std::shared_ptr<AudioPitchShift> playingShifter();
    // Drops the shifter: a fresh one is made at the next play.
    void replaceShifter();

    int channels = 2;
    std::atomic<int> sampleRate{44100};
    int bytesPerSample = 4;
    int streamIndex = 0;
    std::atomic<double> duration{0.0};
    int fadeShape = 0;
    std::atomic<double> fadeIn{0.0};
    std::atomic<double> fadeOut{0.0};
    std::atomic<bool> mute{false};
    std::atomic<float> volume{1.0f};
    mutable std::mutex shifterMutex;  // guards the pointer only
    std::shared_ptr<AudioPitchShift> pitchShifter;
    bool shifterWanted = false;  // set up (by Init or a copy): without, the audio passes unchanged
    std::atomic<long> pitchStart{0};
    ChangeCallback changeCallback;
    std::atomic<double> pitch{1.0};
    std::atomic<int> pitchType{0};
};
