/*
 * Keeps named export settings in memory and copies them to and from the owner's current fields.
 * Profiles are grouped by the owner's format and option sets by its current encoder name, so the
 * owner's format and encoder must be set before a call here. Saving and deleting also write the
 * settings out, while applying changes only memory. The profile methods hold mutex_ while they
 * work on the stored profiles. A save under a taken name stores nothing and hands back a free name
 * to try next.
 */
#include "encoder/ProfileStorage.h"

#include <utility>

#include "audioeditor/Directory.h"
#include "encoder/CEncodeProfle.h"
#include "platform/AppFolders.h"

namespace {

// The one name that may be saved again over its old contents; other names have to be free.
const char* const kRecently = "recently";
// Reserved: it heads the list of profiles, but saving under it is refused.
const char* const kDefault = "default";

// The requested name when it is free, else the first free name_N, N counting from 1.
template <typename Taken>
std::string FreeSettingsName(const std::string& requested, Taken taken) {
    if (!taken(requested)) {
        return requested;
    }
    // With "Web" and "Web_1" taken, the result is "Web_2".
    for (int n = 1;; ++n) {
        std::string candidate = requested + "_" + std::to_string(n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

// Holds a reference to the owner, which must therefore outlive this object. Both stores are loaded
// here, so that the lists can be asked for right after construction.
ProfileStorage::ProfileStorage(CEncodeProfle& owner, std::string settingsFolder)
    : owner_(owner), settingsFolder_(std::move(settingsFolder)) {
    loadProfiles();
    loadOptions();
}

// Uses the folder given at construction, or the application's support folder when that is empty.
std::string ProfileStorage::settingsFilePath(const char* fileName) const {
    std::string folder = settingsFolder_.empty() ? AppSupportFolder() : settingsFolder_;
    // With no folder at all, the bare name is relative to the working directory.
    if (folder.empty()) {
        return fileName;
    }
    // "/data/cfg//" becomes "/data/cfg". The size check keeps a lone "/" from being emptied, and
    // the return below then adds no second slash to it.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    if (!Directory::pathExists(folder)) {
        Directory::makePath(folder);
    }
    return folder == "/" ? folder + fileName : folder + "/" + fileName;
}

std::string ProfileStorage::formatKey() const {
    // Profiles are grouped by extension, so formats that give the same extension share one list.
    return GetFormatExtension(owner_.format);
}

std::string ProfileStorage::encoderName(bool isVideo) const {
    return isVideo ? owner_.videoEncoderName_ : owner_.audioEncoderName_;
}

// Returns a reference into the owner, so assigning to it changes the settings in use.
EncoderOptionSet& ProfileStorage::current(bool isVideo) {
    return isVideo ? owner_.videoOptions : owner_.audioOptions;
}

// ---- Stored export profiles

std::vector<std::string> ProfileStorage::listProfiles() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names{kDefault};
    const std::string key = formatKey();
    // find is used instead of [], so that listing a format does not create an empty entry for it.
    const auto it = profiles_.find(key);
    if (!key.empty() && it != profiles_.end()) {
        for (const auto& entry : it->second) {
            names.push_back(entry.first);
        }
    }
    return names;
}

// `name` is also an output. If it is taken, it is replaced by a free one and the result is false
// with nothing saved, so the caller can offer the new name and call again.
bool ProfileStorage::saveProfile(std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty() || name == kDefault) {
        return false;
    }
    const std::string key = formatKey();
    if (name != kRecently) {
        const auto& stored = profiles_[key];
        const std::string free = FreeSettingsName(name, [&](const std::string& n) { return stored.count(n) != 0; });
        if (free != name) {
            name = free;
            return false;
        }
    }
    const CEncodeProfle& p = owner_;
    StoredProfile record;
    // Each half is recorded only when the format has it. A half left out is flagged as disabled,
    // and applyProfile then leaves the owner's matching fields alone.
    record.videoEnabled = p.format < 100;
    if (record.videoEnabled) {
        record.videoCodec = p.videoCodec_;
        record.frameRateNum = p.frameRate_.num;
        record.frameRateDen = p.frameRate_.den;
        record.bestQuality = p.highQualityEngine;
        record.quality = p.quality_;
        record.bitrateMode = p.bitrateMode_;
        record.bitrate = p.bitrate_;
        record.crf = p.crfText;
    }
    // GIF carries no sound, so its profiles hold no audio settings.
    record.audioEnabled = p.format != EXPORT_FORMAT_GIF;
    if (record.audioEnabled) {
        record.audioCodec = p.audioCodec_;
        record.audioCodecText = p.audioCodecText;
        record.sampleRate = p.sampleRate_;
        record.audioBitrate = p.audioBitrate_;
        record.channelCount = p.channelCount;
        record.channelLayout = p.channelLayout_;
        record.audioBitrateMode = p.audioBitrateMode;
        record.compressionLevel = p.compressionLevel_;
        record.audioQuality = p.audioQuality_;
    }
    profiles_[key][name] = record;
    writeProfiles();
    return true;
}

// Every check comes before the first assignment, so false means the owner is unchanged. The format
// is not restored, because the profile was found under the current one.
bool ProfileStorage::applyProfile(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty() || name == kDefault) {
        return false;
    }
    const auto format = profiles_.find(formatKey());
    if (format == profiles_.end()) {
        return false;
    }
    const auto found = format->second.find(name);
    if (found == format->second.end()) {
        return false;
    }
    const StoredProfile& record = found->second;
    CEncodeProfle& p = owner_;
    if (record.videoEnabled) {
        p.videoCodec_ = record.videoCodec;
        p.frameRate_ = {record.frameRateNum, record.frameRateDen};
        p.highQualityEngine = record.bestQuality;
        p.quality_ = record.quality;
        p.bitrateMode_ = record.bitrateMode;
        p.bitrate_ = record.bitrate;
        p.crfText = record.crf;
    }
    if (record.audioEnabled) {
        p.audioCodec_ = record.audioCodec;
        p.audioCodecText = record.audioCodecText;
        p.sampleRate_ = record.sampleRate;
        p.audioBitrate_ = record.audioBitrate;
        p.channelCount = record.channelCount;
        p.audioQuality_ = record.audioQuality;
        p.compressionLevel_ = record.compressionLevel;
        p.audioBitrateMode = record.audioBitrateMode;
        p.channelLayout_ = record.channelLayout;
    }
    return true;
}

void ProfileStorage::removeProfile(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto format = profiles_.find(formatKey());
    if (format != profiles_.end()) {
        // Erasing an unknown name does nothing, though the file is still written again.
        format->second.erase(name);
        writeProfiles();
    }
}

void ProfileStorage::removeAllProfiles() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops the profiles of the current format only; those of other formats stay.
    profiles_.erase(formatKey());
    writeProfiles();
}

// ---- Stored encoder option sets

std::vector<std::string> ProfileStorage::listOptionSets(bool isVideo) {
    // An encoder seen for the first time gets an empty entry here, and so an empty list.
    auto& sets = optionSets(isVideo)[encoderName(isVideo)];
    std::vector<std::string> names;
    // "recently" goes first whatever its place in the store. deleteOptionSet relies on this order
    // when it picks a new choice.
    if (sets.count(kRecently) != 0) {
        names.emplace_back(kRecently);
    }
    for (const auto& entry : sets) {
        if (entry.first != kRecently) {
            names.push_back(entry.first);
        }
    }
    return names;
}

// An empty result means that no set is chosen for the current encoder.
std::string ProfileStorage::chosenOptionSet(bool isVideo) {
    const auto& chosenSets = chosen(isVideo);
    const auto it = chosenSets.find(encoderName(isVideo));
    return it == chosenSets.end() ? std::string() : it->second;
}

// Treats a taken name as saveProfile does. A successful save also makes the set the chosen one.
bool ProfileStorage::saveOptionSet(bool isVideo, std::string& name) {
    if (name.empty() || name == kDefault) {
        return false;
    }
    const std::string encoder = encoderName(isVideo);
    auto& sets = optionSets(isVideo)[encoder];
    if (name == kRecently) {
        // Saving would move the choice to "recently", so it is refused while a named set is
        // chosen: with "fast" chosen the call returns false and "fast" stays.
        const std::string chosenName = chosenOptionSet(isVideo);
        if (!chosenName.empty() && chosenName != kRecently) {
            return false;
        }
    } else {
        const std::string free = FreeSettingsName(name, [&](const std::string& n) { return sets.count(n) != 0; });
        if (free != name) {
            name = free;
            return false;
        }
    }
    sets[name] = current(isVideo);
    // The choice is recorded before the write, so that the file keeps it too.
    chosen(isVideo)[encoder] = name;
    writeOptions();
    return true;
}

// An empty `name` asks for the set chosen last and receives its name. On failure the owner's
// options are cleared, so that those of another encoder are not left in use.
bool ProfileStorage::applyOptionSet(bool isVideo, std::string& name) {
    const std::string encoder = encoderName(isVideo);
    EncoderOptionSet& target = current(isVideo);
    if (name.empty()) {
        const auto& chosenSets = chosen(isVideo);
        const auto it = chosenSets.find(encoder);
        if (it == chosenSets.end()) {
            target.options.clear();
            return false;
        }
        name = it->second;
    }
    const auto& store = optionSets(isVideo);
    const auto sets = store.find(encoder);
    // The chosen name may point to a set that is not stored, so it is checked like one passed in.
    if (sets == store.end() || sets->second.count(name) == 0) {
        target.options.clear();
        return false;
    }
    target = sets->second.at(name);
    // Changes the choice in memory only; it reaches the file with the next writeOptions.
    chosen(isVideo)[encoder] = name;
    return true;
}

void ProfileStorage::deleteOptionSet(bool isVideo, const std::string& name) {
    const std::string encoder = encoderName(isVideo);
    auto& store = optionSets(isVideo);
    const auto sets = store.find(encoder);
    if (sets == store.end()) {
        return;
    }
    sets->second.erase(name);
    auto& chosenSets = chosen(isVideo);
    const auto it = chosenSets.find(encoder);
    // The choice moves only if it was the deleted set. With "recently", "a" and "b" stored and "b"
    // chosen, deleting "b" makes "recently" the choice; if none remain, there is no choice.
    if (it != chosenSets.end() && it->second == name) {
        chosenSets.erase(it);
        // Listed after the erase, so the deleted name cannot be picked again.
        const std::vector<std::string> remaining = listOptionSets(isVideo);
        if (!remaining.empty()) {
            chosenSets[encoder] = remaining.front();
        }
    }
    writeOptions();
}

// Sets and choice go together, so that no choice is left naming a removed set. The owner's current
// options are not touched.
void ProfileStorage::clearEncoderOptions(bool isVideo) {
    const std::string encoder = encoderName(isVideo);
    optionSets(isVideo).erase(encoder);
    chosen(isVideo).erase(encoder);
    writeOptions();
}

// The sets stay stored. Afterwards applyOptionSet with an empty name clears the options, and
// "recently" can be saved again.
void ProfileStorage::clearChosenOptionSet(bool isVideo) {
    chosen(isVideo).erase(encoderName(isVideo));
}
