// The file half of ProfileStorage: reading and writing "EncoderProfile.json" and
// "EncoderOption.json".

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "encoder/CEncodeProfle.h"
#include "encoder/FFmpegCodecCatalogue.h"
#include "encoder/ProfileStorage.h"

namespace {

using rapidjson::Value;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Settings files are a few kilobytes; anything this large is not one.
constexpr std::streamoff kMaxSettingsBytes = 16 << 20;

// Text from a file, shortened and without control characters, for a log line.
std::string Printable(const std::string& text) {
    // Cut by bytes, at most 64 of them. The cast matters where char is signed: without it the
    // bytes from 0x80 up, which make up UTF-8 letters, would count as below 0x20 and turn into
    // '?'.
    std::string out;
    for (const char c : text.substr(0, 64)) {
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    return out;
}

// Serves string values as well as member names. The length is passed along, so a text with a NUL
// inside comes through whole. The value must be a string: callers test IsString() first or pass a
// member name.
std::string NameOf(const Value& name) {
    return std::string(name.GetString(), name.GetStringLength());
}

// Collects what was wrong with one file, for a single log line.
class Damage {
public:
    // Keeps the pointer, not a copy, so the name has to outlive this object; the loaders pass the
    // class's constants.
    explicit Damage(const char* fileName) : fileName_(fileName) {}
    const char* fileName() const { return fileName_; }
    void note(const std::string& what) {
        // Only the first note's text is kept, the later ones just raise the count, so a badly
        // broken file still ends in one short line.
        if (count_++ == 0) {
            first_ = what;
        }
    }
    void report() const {
        if (count_ > 0) {
            FW_LOG(LOG_WARN, "%s: %d damaged part(s) ignored, their defaults are used (first: %s)", fileName_,
                   count_, first_.c_str());
        }
    }

private:
    const char* fileName_;
    std::string first_;
    int count_ = 0;
};

// Missing means the file could not be opened, Damaged that it was opened but must not be used
// (another version included), Readable that the root is an object of version 1. The document may
// be looked into only when the state is Readable.
enum class FileState { Missing, Damaged, Readable };

// Reads and parses a settings file and checks its "version" member. A file that cannot be opened
// gets its warning here.
FileState ReadSettingsFile(const std::string& path, rapidjson::Document& doc, Damage& damage) {
    // Binary mode keeps the size measured below equal to the bytes read, with no line-end
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The name is cut at its first dot: "EncoderProfile.json" is logged as "EncoderProfile".
        const std::string name = damage.fileName();
        FW_LOG(LOG_WARN, "Default %s json file open failed!", name.substr(0, name.find('.')).c_str());
        return FileState::Missing;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // Checked before the content is brought into memory. tellg() gives -1 when it fails, which the
    // first half catches; a file of exactly 16 << 20 = 16777216 bytes is still read.
    if (size < 0 || size > kMaxSettingsBytes) {
        damage.note("the file's size");
        return FileState::Damaged;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const JsonReadResult parsed = ParseJson(text, doc);
    if (!parsed.ok) {
        damage.note(parsed.error);
        return FileState::Damaged;
    }
    if (!doc.IsObject()) {
        damage.note("the root is not an object");
        return FileState::Damaged;
    }
    const Value* version = FindJsonMember(doc, "version");
    if (version == nullptr || !version->IsInt()) {
        damage.note("\"version\"");
        return FileState::Damaged;
    }
    // Another version is no damage: it gets its own line and no note, so report() stays silent
    // about it. Returning Damaged merely keeps the callers away from the content.
    if (version->GetInt() != 1) {
        FW_LOG(LOG_INFO, "%s is of version %d, not read", path.c_str(), version->GetInt());
        return FileState::Damaged;
    }
    return FileState::Readable;
}

// A failed write is logged and goes no further: callers get no result, and what the storage holds
// in memory stays as it was.
void WriteSettingsFile(const std::string& path, const rapidjson::StringBuffer& buffer) {
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    if (!AtomicWriteFile(path, text)) {
        FW_LOG(LOG_WARN, "%s could not be written; the previous file is kept", path.c_str());
    }
}

// An absent member leaves `out` at the default the caller put there and is not damage; one of the
// wrong type leaves it too, but is noted. IsInt() also turns down 25.0 and numbers beyond 32 bits
// such as 3000000000. The range of the number is not checked here.
void TakeInt(const Value& object, const char* key, int& out, Damage& damage) {
    if (const Value* value = FindJsonMember(object, key)) {
        if (value->IsInt()) {
            out = value->GetInt();
        } else {
            damage.note(std::string("\"") + key + "\"");
        }
    }
}

void TakeBool(const Value& object, const char* key, bool& out, Damage& damage) {
    if (const Value* value = FindJsonMember(object, key)) {
        if (value->IsBool()) {
            out = value->GetBool();
        } else {
            damage.note(std::string("\"") + key + "\"");
        }
    }
}

void TakeString(const Value& object, const char* key, std::string& out, Damage& damage) {
    if (const Value* value = FindJsonMember(object, key)) {
        if (value->IsString()) {
            out = NameOf(*value);
        } else {
            damage.note(std::string("\"") + key + "\"");
        }
    }
}

// The "video" or "audio" part of a profile, when present and an object.
const Value* PartOf(const Value& profile, const char* key, Damage& damage) {
    // Null stands for both an absent part and one of the wrong type, so the caller skips it either
    // way; only the wrong type is noted.
    const Value* part = FindJsonMember(profile, key);
    if (part != nullptr && !part->IsObject()) {
        damage.note(std::string("\"") + key + "\"");
        return nullptr;
    }
    return part;
}

ProfileStorage::StoredProfile ReadStoredProfile(const Value& profile, Damage& damage) {
    // Starts out with the defaults of StoredProfile, and each member read replaces just its own
    // field. One bad member therefore costs that member and not the profile.
    ProfileStorage::StoredProfile record;
    if (const Value* video = PartOf(profile, "video", damage)) {
        TakeInt(*video, "vCodec", record.videoCodec, damage);
        const Value* num = FindJsonMember(*video, "framerateNum");
        const Value* den = FindJsonMember(*video, "framerateDen");
        // Numerator and denominator are taken together or not at all. With 30000 and 1001 both are
        // stored; with 30000 and 0, or with one of them absent, the rate stays 25/1, so a read
        // value is never paired with a default one and the denominator is never 0.
        if (num != nullptr && den != nullptr) {
            if (num->IsInt() && den->IsInt() && num->GetInt() >= 1 && den->GetInt() >= 1) {
                record.frameRateNum = num->GetInt();
                record.frameRateDen = den->GetInt();
            } else {
                damage.note("the frame rate");
            }
        }
        TakeBool(*video, "bestQuality", record.bestQuality, damage);
        TakeInt(*video, "quality", record.quality, damage);
        TakeInt(*video, "brMode", record.bitrateMode, damage);
        TakeInt(*video, "bitrate", record.bitrate, damage);
        TakeString(*video, "crf", record.crf, damage);
    }
    if (const Value* audio = PartOf(profile, "audio", damage)) {
        TakeInt(*audio, "aCodec", record.audioCodec, damage);
        // "aCodec" and "audioCodec" are separate members, a number and a text; neither is derived
        // from the other here.
        TakeString(*audio, "audioCodec", record.audioCodecText, damage);
        TakeInt(*audio, "audioSampleRate", record.sampleRate, damage);
        TakeInt(*audio, "audioBitrate", record.audioBitrate, damage);
        TakeInt(*audio, "audioChannel", record.channelCount, damage);
        TakeInt(*audio, "audioChannelLayout", record.channelLayout, damage);
        TakeInt(*audio, "audioBtMode", record.audioBitrateMode, damage);
        TakeInt(*audio, "audioCompressionLevel", record.compressionLevel, damage);
        TakeInt(*audio, "audioQuality", record.audioQuality, damage);
    }
    return record;
}

void WriteStoredProfile(JsonWriter& w, const ProfileStorage::StoredProfile& record) {
    w.StartObject();
    if (record.videoEnabled) {
        w.Key("video");
        w.StartObject();
        w.Key("videoEnabled");
        w.Bool(true);
        w.Key("vCodec");
        w.Int(record.videoCodec);
        w.Key("framerateNum");
        w.Int(record.frameRateNum);
        w.Key("framerateDen");
        w.Int(record.frameRateDen);
        w.Key("bestQuality");
        w.Bool(record.bestQuality);
        w.Key("quality");
        w.Int(record.quality);
        w.Key("brMode");
        w.Int(record.bitrateMode);
        w.Key("bitrate");
        w.Int(record.bitrate);
        w.Key("crf");
        w.String(record.crf.data(), static_cast<rapidjson::SizeType>(record.crf.size()), true);
        w.EndObject();
    }
    if (record.audioEnabled) {
        w.Key("audio");
        w.StartObject();
        w.Key("audioEnabled");
        w.Bool(true);
        w.Key("aCodec");
        w.Int(record.audioCodec);
        w.Key("audioCodec");
        w.String(record.audioCodecText.data(), static_cast<rapidjson::SizeType>(record.audioCodecText.size()), true);
        w.Key("audioSampleRate");
        w.Int(record.sampleRate);
        w.Key("audioBitrate");
        w.Int(record.audioBitrate);
        w.Key("audioChannel");
        w.Int(record.channelCount);
        w.Key("audioChannelLayout");
        w.Int(record.channelLayout);
        w.Key("audioBtMode");
        w.Int(record.audioBitrateMode);
        w.Key("audioCompressionLevel");
        w.Int(record.compressionLevel);
        w.Key("audioQuality");
        w.Int(record.audioQuality);
        w.EndObject();
    }
    w.EndObject();
}

// Passing the length writes names with a NUL inside whole, and the writer escapes quotes and
// control characters, so names from the user need no preparation.
void Key(JsonWriter& w, const std::string& text) {
    w.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
}

// The options of one stored set, keeping only what may reach the encoder.
EncoderOptionSet ReadOptionSet(const std::string& encoder, const Value& object, Damage& damage) {
    EncoderOptionSet set;
    for (const auto& member : object.GetObject()) {
        // Option values are strings in the file even when they are numbers, as WriteOptionSide()
        // writes them: "23" is taken, a bare 23 is noted as damage.
        if (!member.value.IsString()) {
            damage.note("an option value");
            continue;
        }
        const std::string key = NameOf(member.name);
        const std::string value = NameOf(member.value);
        std::string why;
        // A refused option gets its own log line with the reason and is not counted as damage. The
        // rest of the set is still read, so a set can end up with fewer options, or none, and
        // still exist.
        if (!FFmpegWrapper::checkStoredOption(encoder, key, value, &why)) {
            FW_LOG(LOG_WARN, "EncoderOption.json: option \"%s\" of encoder \"%s\" dropped: %s", Printable(key).c_str(),
                   Printable(encoder).c_str(), why.c_str());
            continue;
        }
        CEncodeProfle::setOptionIn(set, key, value);
    }
    return set;
}

// A template because the map types are private to ProfileStorage: a free function cannot name
// them, but it can deduce them from the members that loadOptions() passes in.
template <typename OptionSets, typename ChosenSets>
void ReadOptionSide(const Value& root, const char* side, OptionSets& store, ChosenSets& chosen, Damage& damage) {
    // A side that is absent is simply empty; only one that is not an object counts as damage.
    const Value* encoders = FindJsonMember(root, side);
    if (encoders == nullptr) {
        return;
    }
    if (!encoders->IsObject()) {
        damage.note(std::string("\"") + side + "\"");
        return;
    }
    for (const auto& entry : encoders->GetObject()) {
        if (!entry.value.IsObject()) {
            damage.note("an encoder entry");
            continue;
        }
        const std::string encoder = NameOf(entry.name);
        // Makes the encoder's entry even if no set follows. WriteOptionSide() goes through these
        // entries, so an encoder with nothing but a chosen name is still written back.
        auto& sets = store[encoder];
        for (const auto& member : entry.value.GetObject()) {
            const std::string name = NameOf(member.name);
            // The chosen set's name lies in the same object as the sets and is told apart by this
            // key alone. An object under "chosen" is noted as damage, not read as a set.
            if (name == "chosen") {
                if (member.value.IsString()) {
                    chosen[encoder] = NameOf(member.value);
                } else {
                    damage.note("\"chosen\"");
                }
            } else if (member.value.IsObject()) {
                // Assignment, not emplace: were a name to come twice, the later set would win.
                sets[name] = ReadOptionSet(encoder, member.value, damage);
            } else {
                damage.note("an option set");
            }
        }
    }
}

template <typename OptionSets, typename ChosenSets>
void WriteOptionSide(JsonWriter& w, const char* side, const OptionSets& store, const ChosenSets& chosen) {
    w.Key(side);
    w.StartObject();
    // The store decides which encoders are written; a chosen name whose encoder has no entry there
    // is left out. The maps are sorted, so the same content gives the same text.
    for (const auto& [encoder, sets] : store) {
        Key(w, encoder);
        w.StartObject();
        for (const auto& [name, set] : sets) {
            Key(w, name);
            w.StartObject();
            for (const auto& [key, value] : set.options) {
                Key(w, key);
                w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()), true);
            }
            w.EndObject();
        }
        const auto it = chosen.find(encoder);
        // Without a choice an empty string is written, so each encoder's object has its "chosen"
        // member.
        const std::string choice = it == chosen.end() ? std::string() : it->second;
        w.Key("chosen");
        w.String(choice.data(), static_cast<rapidjson::SizeType>(choice.size()), true);
        w.EndObject();
    }
    w.EndObject();
}

}  // namespace

void ProfileStorage::loadProfiles() {
    if (profilesLoaded_) {
        return;
    }
    // Set before the reading, so a missing or damaged file is not tried again: later calls return
    // at once and leave the profiles in memory alone.
    profilesLoaded_ = true;
    rapidjson::Document doc;
    Damage damage(kProfileFileName);
    const FileState state = ReadSettingsFile(settingsFilePath(kProfileFileName), doc, damage);
    // Stays null unless the file is Readable, since otherwise the document may hold no object to
    // search. The next test can then note a missing "profiles" without adding to the damage of a
    // file already turned down.
    const Value* formats = state == FileState::Readable ? FindJsonMember(doc, "profiles") : nullptr;
    if (state == FileState::Readable && (formats == nullptr || !formats->IsObject())) {
        damage.note("\"profiles\"");
    }
    if (formats != nullptr && formats->IsObject()) {
        for (const auto& format : formats->GetObject()) {
            if (!format.value.IsObject()) {
                damage.note("a format entry");
                continue;
            }
            std::map<std::string, StoredProfile> byName;
            for (const auto& profile : format.value.GetObject()) {
                if (!profile.value.IsObject()) {
                    damage.note("a profile");
                    continue;
                }
                // emplace keeps the first of two profiles with the same name. A profile that is
                // not an object is skipped alone, and its neighbours are still read.
                byName.emplace(NameOf(profile.name), ReadStoredProfile(profile.value, damage));
            }
            profiles_.emplace(NameOf(format.name), std::move(byName));
        }
    }
    damage.report();
}

// Writes the profiles of all formats each time, not just the owner's current one, because the file
// is replaced whole.
void ProfileStorage::writeProfiles() {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("profiles");
    w.StartObject();
    for (const auto& [format, byName] : profiles_) {
        Key(w, format);
        w.StartObject();
        for (const auto& [name, record] : byName) {
            Key(w, name);
            WriteStoredProfile(w, record);
        }
        w.EndObject();
    }
    w.EndObject();
    // Must match the number that ReadSettingsFile() accepts, or the next start would ignore the
    // file. Its place after the profiles does not matter, as members are looked up by name.
    w.Key("version");
    w.Int(1);
    w.EndObject();
    WriteSettingsFile(settingsFilePath(kProfileFileName), buffer);
}

void ProfileStorage::loadOptions() {
    if (optionsLoaded_) {
        return;
    }
    // As with the profiles, set first so that the file is read once whatever comes of it.
    optionsLoaded_ = true;
    rapidjson::Document doc;
    Damage damage(kOptionFileName);
    if (ReadSettingsFile(settingsFilePath(kOptionFileName), doc, damage) == FileState::Readable) {
        ReadOptionSide(doc, "video_options", videoOptionSets_, videoChosenSet_, damage);
        ReadOptionSide(doc, "audio_options", audioOptionSets_, audioChosenSet_, damage);
    }
    damage.report();
}

// Writes both sides from memory, whichever one changed. Options that loading dropped are not in
// memory, so they are gone from the file after the next write.
void ProfileStorage::writeOptions() {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    WriteOptionSide(w, "video_options", videoOptionSets_, videoChosenSet_);
    WriteOptionSide(w, "audio_options", audioOptionSets_, audioChosenSet_);
    w.Key("version");
    w.Int(1);
    w.EndObject();
    WriteSettingsFile(settingsFilePath(kOptionFileName), buffer);
}
