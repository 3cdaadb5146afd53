/*
 * Holds a project's identity (name, folder, file, save time) and moves it to and from JSON,
 * together with the player settings and a separate environment file beside the project.
 * InitSettings creates the player and environment objects and has to run before Deserialization,
 * which skips whichever of them is absent. Player settings take two steps: Deserialization parks a
 * copy in loadedPlayer_, and ApplyLoadedPlayerSettings later hands it to the player and refreshes
 * the picture fields. Until then, saving writes the parked copy back.
 */
#include "app/ProjectInfo.h"

#include <string_view>
#include <utility>

#include "app/ProjectJson.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"

namespace {

using rapidjson::Value;

// The order is shared with the value arrays in SerializeSummary and Deserialization and with the
// arguments of SetSaveTime; change them together.
constexpr const char* kSaveTimeKeys[] = {"year", "month", "day", "hour", "minute", "second"};

// The name becomes part of the file names next to the project file (N.userdata, N.png): one that
// could lead elsewhere, or that no file can carry, is not a name.
bool IsUsableName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Copies only identity and save time. Size, frame rate and colour start at their defaults, and the
// copy has no player or environment objects until InitSettings is called on it.
ProjectInfo::ProjectInfo(const ProjectInfo& other)
    : CDataPersistence(),
      saveYear(other.saveYear),
      saveMonth(other.saveMonth),
      saveDay(other.saveDay),
      saveHour(other.saveHour),
      saveMinute(other.saveMinute),
      saveSecond(other.saveSecond),
      name(other.name),
      folder(other.folder),
      projectFile(other.projectFile) {}

ProjectInfo& ProjectInfo::operator=(const ProjectInfo& other) {
    // Without this test, assigning an object to itself would reset its picture settings and drop
    // its player and environment objects. The rest leaves the same state as the copy constructor.
    if (this != &other) {
        const ProjectInfo defaults;
        width = defaults.width;
        height = defaults.height;
        frameRateNum = defaults.frameRateNum;
        frameRateDen = defaults.frameRateDen;
        red = green = blue = 0;
        SetSaveTime(other.saveYear, other.saveMonth, other.saveDay, other.saveHour, other.saveMinute,
                    other.saveSecond);
        name = other.name;
        folder = other.folder;
        projectFile = other.projectFile;
        playerInfo_.reset();
        loadedPlayer_.reset();
        environment_.reset();
    }
    return *this;
}

void ProjectInfo::GetSaveDate(int& year, int& month, int& day) const {
    year = saveYear;
    month = saveMonth;
    day = saveDay;
}

void ProjectInfo::GetSaveTime(int& hour, int& minute, int& second) const {
    hour = saveHour;
    minute = saveMinute;
    second = saveSecond;
}

void ProjectInfo::SetSaveTime(int year, int month, int day, int hour, int minute, int second) {
    saveYear = year;
    saveMonth = month;
    saveDay = day;
    saveHour = hour;
    saveMinute = minute;
    saveSecond = second;
}

void ProjectInfo::SetProjectFile(const std::string& path) {
    projectFile = path;
    folder = GetParentPath(path);
    name = LimitName(GetFileStem(path));
}

// Cuts after at most 128 characters and 200 bytes, never inside a UTF-8 character. 150 ASCII
// letters are cut to 128; of 100 three-byte characters 66 remain (198 bytes), because the next one
// would end at byte 201.
std::string ProjectInfo::LimitName(const std::string& name) {
    constexpr size_t kMaxCharacters = 128;
    constexpr size_t kMaxBytes = 200;
    size_t characters = 0;
    size_t end = 0;
    while (end < name.size()) {
        // A character is its lead byte and the continuation bytes (10xxxxxx) after it.
        size_t next = end + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) {
            ++next;
        }
        if (characters == kMaxCharacters || next > kMaxBytes) {
            break;
        }
        ++characters;
        end = next;
    }
    return name.substr(0, end);
}

// Folder and name must be set first, as the project path is built from them. That path is never
// empty afterwards, so a later Deserialization keeps it instead of the stored one. A null player
// leaves any existing player settings object in place, and it still receives the current size,
// rate and colour.
void ProjectInfo::InitSettings(IMainPlayer* player) {
    if (player != nullptr) {
        playerInfo_.reset(player->CreatePlayerInfo());
    }
    environment_.reset(CreateEnvironmentInfo());
    projectFile = folder + "/" + name + "." + GetProjectFileExtension();
    if (playerInfo_) {
        playerInfo_->SetResolution(width, height);
        playerInfo_->SetFrameRate(frameRateNum, frameRateDen);
        playerInfo_->SetBackgroundColor(red, green, blue);
    }
}

rapidjson::Value ProjectInfo::SerializeSummary(rapidjson::Document& doc) const {
    auto& alloc = doc.GetAllocator();
    Value object(rapidjson::kObjectType);
    // The explicit length keeps text after an embedded null character, and the allocator makes the
    // document own its copy of the string.
    object.AddMember("name", Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), alloc), alloc);
    object.AddMember("projectfile",
                     Value(projectFile.c_str(), static_cast<rapidjson::SizeType>(projectFile.size()), alloc), alloc);
    Value time(rapidjson::kObjectType);
    const int32_t values[] = {saveYear, saveMonth, saveDay, saveHour, saveMinute, saveSecond};
    for (size_t i = 0; i < 6; ++i) {
        time.AddMember(rapidjson::StringRef(kSaveTimeKeys[i]), values[i], alloc);
    }
    object.AddMember("savetime", time, alloc);
    return object;
}

// Also writes the environment file to disk; SerializeRecord builds the same JSON without that side
// effect. A failed environment write does not stop the record from being built.
rapidjson::Value ProjectInfo::Serialization(rapidjson::Document& doc) {
    SaveEnvironment();
    return SerializeRecord(doc);
}

rapidjson::Value ProjectInfo::SerializeRecord(rapidjson::Document& doc) {
    Value object = SerializeSummary(doc);
    if (loadedPlayer_) {
        // Read from the file and not yet given to the player: written back as read.
        object.AddMember("player", Value(*loadedPlayer_, doc.GetAllocator()), doc.GetAllocator());
    } else if (playerInfo_) {
        object.AddMember("player", playerInfo_->Serialization(doc), doc.GetAllocator());
    }
    return object;
}

// Returns 0 on success, -1 for a bad name, -2 for a bad path and -3 for player settings that are
// not an object. The first two leave the object untouched; at -3 the path, name, save time and
// environment have already been taken over.
int ProjectInfo::Deserialization(const rapidjson::Value& value) {
    const Value* nameValue = FindJsonMember(value, "name");
    if (nameValue == nullptr || !nameValue->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid project name");
        return -1;
    }
    const Value* fileValue = FindJsonMember(value, "projectfile");
    if (fileValue == nullptr || !fileValue->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid project file path");
        return -2;
    }
    // A path set beforehand wins over the stored one, so a project file that was moved keeps the
    // location it was opened from.
    if (projectFile.empty()) {
        projectFile.assign(fileValue->GetString(), fileValue->GetStringLength());
    }
    folder = GetParentPath(projectFile);
    // Named after the file that was opened, as a new project is: the stored name may belong to
    // another file (a copy, a loose project file beside others) or be no file's name at all.
    name = LimitName(GetFileStem(projectFile));
    const std::string_view storedName(nameValue->GetString(), nameValue->GetStringLength());
    if (!IsUsableName(std::string(storedName))) {
        FW_LOG(LOG_WARN, "the stored project name is not usable; the project is named %s", name.c_str());
    } else if (name != storedName) {
        FW_LOG(LOG_INFO, "the project is named after its file: %s", name.c_str());
    }

    if (const Value* time = FindJsonMember(value, "savetime"); time != nullptr && time->IsObject()) {
        int32_t values[6] = {};
        // The save time is taken whole or not at all: if only "second" is missing, all six fields
        // keep their previous values.
        bool complete = true;
        for (size_t i = 0; i < 6 && complete; ++i) {
            const Value* member = FindJsonMember(*time, kSaveTimeKeys[i]);
            complete = member != nullptr && member->IsInt();
            if (complete) {
                values[i] = member->GetInt();
            }
        }
        if (complete) {
            SetSaveTime(values[0], values[1], values[2], values[3], values[4], values[5]);
        }
    }
    // Has to follow the assignment of folder and name, which form the path of the environment
    // file. The result is ignored, so a project still loads without its environment.
    LoadEnvironment();

    const Value* player = FindJsonMember(value, "player");
    if (!playerInfo_ || player == nullptr) {
        return 0;
    }
    if (!player->IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid player settings");
        return -3;
    }
    loadedPlayer_ = std::make_unique<rapidjson::Document>();
    // A deep copy into a document of its own, because the value passed in belongs to the caller's
    // document and may be gone before the settings are applied.
    loadedPlayer_->CopyFrom(*player, loadedPlayer_->GetAllocator());
    return 0;
}

bool ProjectInfo::ApplyLoadedPlayerSettings() {
    // Moving the pointer out clears the member at once, so the settings are tried a single time.
    // Even after a refusal, later saves take the player's current settings.
    const std::unique_ptr<rapidjson::Document> loaded = std::move(loadedPlayer_);
    if (!loaded || !playerInfo_) {
        return false;
    }
    if (const int result = playerInfo_->Deserialization(*loaded); result != 0) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Player settings refused (%d)", result);
        return false;
    }
    // Read back from the player object, so these fields hold what it actually stored.
    playerInfo_->GetResolution(width, height);
    playerInfo_->GetFrameRate(frameRateNum, frameRateDen);
    playerInfo_->GetBackgroundColor(red, green, blue);
    return true;
}

// A name such as "a..b" fails IsUsableName, but is accepted when it is the stem of the project
// file, since a file of that name is already in use there.
bool ProjectInfo::HasLocalName() const {
    return IsUsableName(name) || (!name.empty() && name == GetFileStem(projectFile));
}

bool ProjectInfo::SaveEnvironment() {
    return WriteEnvironment(EnvironmentText());
}

// Builds path and text without writing anything. An empty path in the result means there is
// nothing to write, and WriteEnvironment then returns false with the error at 0.
ProjectInfo::EnvironmentFile ProjectInfo::EnvironmentText() {
    if (folder.empty() || !environment_ || !HasLocalName()) {
        return {};
    }
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("environment", environment_->Serialization(doc), doc.GetAllocator());
    std::string text = WriteJsonText(doc);
    if (text.empty()) {
        FW_LOG(LOG_ERROR, "Serialization environment failed!!");
        return {};
    }
    return {folder + "/" + name + ".userdata", std::move(text)};
}

bool ProjectInfo::WriteEnvironment(const EnvironmentFile& file, int* error) {
    int written = 0;
    if (error != nullptr) {
        *error = 0;
    }
    if (file.path.empty()) {
        return false;
    }
    // Every save writes the environment; unchanged, the file is not replaced and flushed again.
    if (!AtomicWriteFileIfChanged(file.path, file.text, &written)) {
        FW_LOG(LOG_ERROR, "write environment file error (%d) !!", written);
        if (error != nullptr) {
            *error = written;
        }
        return false;
    }
    return true;
}

// Needs the environment object from InitSettings. True only when the file was parsed and its
// object accepted.
bool ProjectInfo::LoadEnvironment() {
    if (folder.empty() || !environment_ || !HasLocalName()) {
        return false;
    }
    rapidjson::Document doc;
    if (!ParseJson(ReadFileToString(folder + "/" + name + ".userdata"), doc).ok) {
        FW_LOG(LOG_WARN, "Deserialization Error. Invalid userdata");
        return false;
    }
    const Value* environment = FindJsonMember(doc, "environment");
    if (environment == nullptr) {
        return false;
    }
    if (!environment->IsObject()) {
        FW_LOG(LOG_WARN, "Deserialization Error. Invalid userdata");
        return false;
    }
    return environment_->Deserialization(*environment) == 0;
}

// The ".userdata" name must stay in step with the paths built in EnvironmentText and
// LoadEnvironment.
std::vector<std::string> ProjectInfo::OwnFileNames(const std::string& name, const std::string& fileName) {
    return {fileName, fileName + ".autosave", fileName + ".bak", name + ".userdata", name + ".png"};
}

// Matches a dot, one of the given names, a dot and six letters or digits. ".Film.png.a1B2c3" has
// 16 characters; without the first and the last 7, "Film.png" remains and is looked up in the
// list. The length test requires at least 9 characters, which also keeps the index from the end in
// range.
bool ProjectInfo::IsLeftTemporaryFile(const std::string& entry, const std::vector<std::string>& names) {
    constexpr size_t kSuffix = 7;  // "." and the six characters mkstemp fills in
    if (entry.size() < 1 + kSuffix + 1 || entry[0] != '.' || entry[entry.size() - kSuffix] != '.') {
        return false;
    }
    for (size_t i = entry.size() - kSuffix + 1; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    const std::string_view inner = std::string_view(entry).substr(1, entry.size() - 1 - kSuffix);
    for (const std::string& name : names) {
        if (!name.empty() && inner == name) {
            return true;
        }
    }
    return false;
}
