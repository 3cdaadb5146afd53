#pragma once
// Named export settings per output format ("recently" is what the last export used) and named
// encoder option sets per encoder, for one export profile, kept in "EncoderProfile.json" and
// "EncoderOption.json" in the settings folder (the project's folder, else the user's application
// data folder).
//
// Both files are read once, when the storage is made, with every member's type checked: a damaged
// member falls back to its default and the file gets one log line. Option sets read from the file
// keep only the options that the encoder catalogue lists for the encoder with a value that fits
// them. Writes replace a file whole (temporary file and rename).
//
// The profile operations take the storage's mutex; the option-set operations take none (they run
// on the one thread that uses the profile at a time).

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

    static constexpr const char* kProfileFileName = "EncoderProfile.json";
    static constexpr const char* kOptionFileName = "EncoderOption.json";

    // settingsFolder: the project's folder; empty without a project. Reads both files.
    explicit ProfileStorage(CEncodeProfle& owner, std::string settingsFolder = {});
    ProfileStorage(const ProfileStorage&) = delete;
    ProfileStorage& operator=(const ProfileStorage&) = delete;

    // The path of one of the two files; creates the folder when it is missing.
    std::string settingsFilePath(const char* fileName) const;

    // Profile half, per the owner's output format.
    void loadProfiles();
    std::vector<std::string> listProfiles();
    // False for "" and "default"; a name already taken comes back as name_N (free) and is not stored.
    bool saveProfile(std::string& name);
    // Copies a stored profile into the owner as it is; false when none is stored under the name.
    bool applyProfile(const std::string& name);
    void removeProfile(const std::string& name);
    void removeAllProfiles();

    // Option half, per the owner's current video (isVideo) or audio encoder.
    void loadOptions();
    std::vector<std::string> listOptionSets(bool isVideo);
    std::string chosenOptionSet(bool isVideo);
    bool saveOptionSet(bool isVideo, std::string& name);
    // "" applies the chosen set (its name comes back in name). A missing set empties the current options.
    bool applyOptionSet(bool isVideo, std::string& name);
    void deleteOptionSet(bool isVideo, const std::string& name);
    void clearEncoderOptions(bool isVideo);
    void clearChosenOptionSet(bool isVideo);
    void writeOptions();

private:
    using OptionSets = std::map<std::string, std::map<std::string, EncoderOptionSet>>;
    using ChosenSets = std::map<std::string, std::string>;

    void writeProfiles();  // with mutex_ held
    std::string formatKey() const;
    std::string encoderName(bool isVideo) const;
    EncoderOptionSet& current(bool isVideo);
    OptionSets& optionSets(bool isVideo) { return isVideo ? videoOptionSets_ : audioOptionSets_; }
    ChosenSets& chosen(bool isVideo) { return isVideo ? videoChosenSet_ : audioChosenSet_; }

    CEncodeProfle& owner_;
    std::string settingsFolder_;
    std::mutex mutex_;
    bool profilesLoaded_ = false;
    bool optionsLoaded_ = false;
    OptionSets videoOptionSets_;
    OptionSets audioOptionSets_;
    ChosenSets videoChosenSet_;
    ChosenSets audioChosenSet_;
    std::map<std::string, std::map<std::string, StoredProfile>> profiles_;
};
