#pragma once
// The record of a project: its name N, its folder F (N + ".mfw"), the absolute path of its project
// file (F/N + ".fwd"), the time of its last save, the canvas settings it was created with, and the
// player settings and editing environment it owns. Copies (the recent-project list) carry only
// name, folder, project file and save time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/EnvironmentInfo.h"
#include "app/PlayerInfo.h"
#include "base/CDataPersistence.h"

class ProjectInfo : public CDataPersistence {
public:
    ProjectInfo() = default;
    ~ProjectInfo() override = default;
    ProjectInfo(const ProjectInfo& other);
    ProjectInfo& operator=(const ProjectInfo& other);

    void GetSaveDate(int& year, int& month, int& day) const;
    void GetSaveTime(int& hour, int& minute, int& second) const;
    void SetSaveTime(int year, int month, int day, int hour, int minute, int second);
    // Project file = path, folder = its parent, name = its stem (LimitName).
    void SetProjectFile(const std::string& path);
    // `name` cut, at a character's boundary, to what names the files beside the project file
    // (N.userdata, N.png and their temporary forms) within a file system's limit of 255 bytes a
    // name: 128 characters (as the new-project window cuts) and 200 bytes.
    static std::string LimitName(const std::string& name);
    // Player settings from the main player (when there is one), a new environment, the project
    // file F/N + ".fwd", and the canvas fields pushed into the player settings.
    void InitSettings(IMainPlayer* player);

    // The full form: "name", "projectfile", "savetime" and, with player settings, "player".
    // Also rewrites N + ".userdata".
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // The same full form without touching N + ".userdata": a save takes the environment's text
    // (EnvironmentText) with the document and writes both on its own thread.
    rapidjson::Value SerializeRecord(rapidjson::Document& doc);
    // 0; -1 without a string "name", -2 without a string "projectfile"; the player's own failure.
    // The name is the project file's stem (LimitName), not the stored one: the files beside it
    // follow the file that was opened, so that two loose project files in one folder keep apart.
    int Deserialization(const rapidjson::Value& value) override;
    // The short form: "name", "projectfile", "savetime".
    rapidjson::Value SerializeSummary(rapidjson::Document& doc) const;

    // True when N names a file inside F: no separator, "..", NUL or control character in it, or it
    // is the project file's own stem. A stored name that is not is replaced by that stem when read.
    bool HasLocalName() const;

    // F/N + ".userdata"; false without folder or environment, or when it cannot be written.
    bool SaveEnvironment();
    // What SaveEnvironment writes and where (both empty without folder, environment or a local
    // name, and when the environment has no text).
    struct EnvironmentFile {
        std::string path;
        std::string text;
    };
    EnvironmentFile EnvironmentText();
    // Writes what EnvironmentText gave (unchanged, the file is not replaced); false when it has no
    // path or cannot be written (`error`, when given, gets the system's error number then; 0
    // without a path).
    static bool WriteEnvironment(const EnvironmentFile& file, int* error = nullptr);
    // True when the file held a complete environment object.
    bool LoadEnvironment();

    // The names of the files a project named `name` with the project file named `fileName` writes
    // beside that file: the project file, its autosave copy and backup, N.userdata and N.png.
    static std::vector<std::string> OwnFileNames(const std::string& name, const std::string& fileName);
    // Whether the file name `entry` is what a write of one of `names` leaves when it is killed
    // before its end: "." + the name + "." + six letters or digits.
    static bool IsLeftTemporaryFile(const std::string& entry, const std::vector<std::string>& names);

    IPlayerInfo* GetPlayerInfo() const { return playerInfo_.get(); }
    // Deserialization runs on the engine's load thread, while the player draws on its own: it keeps
    // the file's player settings for this call, made on the player's thread once the load thread is
    // done with the record. Gives them to the player settings and takes canvas, frame rate and
    // colour from there; false when none were kept or the settings refused them. Until then a
    // serialisation writes the kept settings as they were read.
    bool ApplyLoadedPlayerSettings();
    MyEnvironmentInfo* GetEnvironment() const { return environment_.get(); }
    void SetEnvironment(std::unique_ptr<MyEnvironmentInfo> environment) { environment_ = std::move(environment); }

    int32_t saveYear = 1900;
    int32_t saveMonth = 1;
    int32_t saveDay = 1;
    int32_t saveHour = 0;
    int32_t saveMinute = 0;
    int32_t saveSecond = 0;
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t frameRateNum = -1;
    int32_t frameRateDen = -1;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    std::string name;
    std::string folder;
    std::string projectFile;

private:
    std::unique_ptr<IPlayerInfo> playerInfo_;
    std::unique_ptr<rapidjson::Document> loadedPlayer_;  // the file's "player" object, until applied
    std::unique_ptr<MyEnvironmentInfo> environment_;
};
