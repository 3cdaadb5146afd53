#pragma once
// An audio effect of the library's catalogue: wraps (and owns) one factory of a plug-in bundle.
// Its uuid is the effect's identifier and its title the effect's name. Must be destroyed while the
// bundle's library is still open.

#include <cstdint>
#include <string>

#include "resource/EffectResource.h"

class AudioEffectInfo;

class AudioEffectResource : public EffectResource {
public:
    static constexpr uint64_t kTypeId = 0x437884548c666931ULL;

    // Takes ownership of `info` (not null).
    explicit AudioEffectResource(AudioEffectInfo* info);
    ~AudioEffectResource() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    double GetDuration() override { return 0.0; }
    // A new AudioEffectAttribute around a new effect; the caller owns both.
    ObjectAttribute* GetAttribute() override;
    // The picture file of the state (0 normal, 1 on, 2 checked), or "".
    std::string getEffectPicture(int state);

    AudioEffectInfo* info() const { return info_; }

private:
    AudioEffectInfo* info_;
};
