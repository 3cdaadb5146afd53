#pragma once
// Named export settings per output format ("recently" is what the last export used) and named
// encoder option sets per encoder, for one export profile. The store lives in memory; reading and
// writing it to the project's "EncoderProfile.json" and "EncoderOption.json" comes with the export
// driver.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "encoder/EncoderOptionSet.h"

class CEncodeProfle;

class ProfileStorage {
public:
    // One stored export profile.
    struct StoredProfile {
        bool videoEnabled = true;
        int videoCodec = 0;
        int frameRateNum = 25;
        int frameRateDen = 1;
        bool bestQuality = false;
        int quality = 3;
        int bitrateMode = 0;
        int bitrate = 5000000;
        std::string crf;
        bool audioEnabled = true;
        int audioCodec = 0;
        std::string audioCodecText;
        int sampleRate = 44100;
        int audioBitrate = 128000;
        int channelCount = 2;
        int channelLayout = 3;
        int audioBitrateMode = 0;
        int compressionLevel = 0;
        int audioQuality = 0;
    };

    explicit ProfileStorage(CEncodeProfle& owner) : owner_(owner) {}
    ProfileStorage(const ProfileStorage&) = delete;
    ProfileStorage& operator=(const ProfileStorage&) = delete;

    // Profile half, per the owner's output format.
    std::vector<std::string> listProfiles();
    // False for "" and "default"; a name already taken comes back as name_N (free) and is not stored.
    bool saveProfile(std::string& name);
    // Copies a stored profile into the owner as it is; false when none is stored under the name.
    bool applyProfile(const std::string& name);
    void removeProfile(const std::string& name);
    void removeAllProfiles();

    // Option half, per the owner's current video (isVideo) or audio encoder.
    std::vector<std::string> listOptionSets(bool isVideo);
    std::string chosenOptionSet(bool isVideo);
    bool saveOptionSet(bool isVideo, std::string& name);
    // "" applies the chosen set (its name comes back in name). A missing set empties the current options.
    bool applyOptionSet(bool isVideo, std::string& name);
    void deleteOptionSet(bool isVideo, const std::string& name);
    void clearEncoderOptions(bool isVideo);
    void clearChosenOptionSet(bool isVideo);

private:
    using OptionSets = std::map<std::string, std::map<std::string, EncoderOptionSet>>;

    std::string formatKey() const;
    std::string encoderName(bool isVideo) const;
    EncoderOptionSet& current(bool isVideo);
    OptionSets& optionSets(bool isVideo) { return isVideo ? videoOptionSets_ : audioOptionSets_; }
    std::map<std::string, std::string>& chosen(bool isVideo) { return isVideo ? videoChosenSet_ : audioChosenSet_; }

    CEncodeProfle& owner_;
    std::mutex mutex_;
    OptionSets videoOptionSets_;
    OptionSets audioOptionSets_;
    std::map<std::string, std::string> videoChosenSet_;
    std::map<std::string, std::string> audioChosenSet_;
    std::map<std::string, std::map<std::string, StoredProfile>> profiles_;
};
