/*
 * Turns a folder of text-effect packages into TextEffectConfig objects. LoadGroups fills the
 * group-name table from group.json; ReadPackage then reads one package, checks its keys, resolves
 * its paths and picks the title and group name for the language given to the constructor.
 * ReadPackage only reads the table, so LoadGroups has to run first; otherwise a package shows its
 * raw group key. One failed check refuses the whole package with a null result, while a bad group
 * file costs only the translated names.
 */
#include "resource/TextEffectConfigReader.h"

#include <rapidjson/document.h>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/CLog.h"
#include "base/JsonReader.h"

namespace fs = std::filesystem;

namespace {

// An empty file counts as read and gives empty text, which is why ReadPackage also tests the text
// itself.
bool TextEffectConfigReaderReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The first two characters of both are equal, ignoring case (both need two characters).
bool SameFirstTwo(const std::string& a, const std::string& b) {
    return a.size() >= 2 && b.size() >= 2 && strncasecmp(a.c_str(), b.c_str(), 2) == 0;
}

// What CheckKey demands of a key. AnyKind asks only that it is present, because ReadPackage falls
// back to a default for a value of the wrong kind; String also admits an empty string.
enum class Need { NonEmptyString, Object, AnyKind, StringArray, String };

// Checks one required key; logs the key's message and answers false when it fails.
bool CheckKey(const rapidjson::Value& root, const char* key, Need need) {
    const auto it = root.FindMember(key);
    if (it == root.MemberEnd()) {
        FW_LOG(LOG_WARN, "can not fond %s Error", key);
        return false;
    }
    const rapidjson::Value& value = it->value;
    bool good = true;
    const char* kind = "string";
    switch (need) {
        case Need::NonEmptyString:
            good = value.IsString() && value.GetStringLength() > 0;
            break;
        case Need::String:
            good = value.IsString();
            break;
        case Need::Object:
            good = value.IsObject();
            kind = "dict";
            break;
        case Need::StringArray:
            kind = "array";
            good = value.IsArray();
            if (good) {
                for (const rapidjson::Value& element : value.GetArray()) {
                    good = good && element.IsString();
                }
            }
            break;
        case Need::AnyKind:
            break;
    }
    if (!good) {
        FW_LOG(LOG_WARN, "%sis not a %s object", key, kind);
    }
    return good;
}

// Joins `value` to the package folder and checks that the result stays inside it: no absolute
// value, no ".." component, and the resolved path (symbolic links followed) under the folder.
bool PackagePath(const fs::path& packageFolder, const std::string& value, std::string& out) {
    const fs::path relative(value);
    // Joining an absolute path with operator/ would discard the package folder, so such values are
    // refused before the join below.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        return false;
    }
    for (const fs::path& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    // The error_code overloads turn a file system failure into a refusal instead of an exception.
    // weakly_canonical accepts a tail that does not exist, so a missing file is not refused here.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(packageFolder, error);
    if (error) {
        return false;
    }
    const fs::path resolved = fs::weakly_canonical(packageFolder / relative, error);
    if (error) {
        return false;
    }
    // With the base /fx/wave, a link that resolves to /fx/other/a.png gives ../other/a.png and is
    // refused. An empty value, or one that names the folder itself, gives "." and is refused as
    // well.
    const fs::path inside = resolved.lexically_relative(base);
    if (inside.empty() || inside == "." || *inside.begin() == "..") {
        return false;
    }
    // The stored path is the plain join with links left unresolved: folder /fx/wave and value
    // img/a.png give /fx/wave/img/a.png.
    out = packageFolder.string() + "/" + value;
    return true;
}

}  // namespace

TextEffectConfigReader::TextEffectConfigReader(std::string folder, std::string language)
    : folder_(std::move(folder)), language_(std::move(language)) {}

void TextEffectConfigReader::LoadGroups() {
    groups_.clear();
    std::string text;
    if (!TextEffectConfigReaderReadWholeFile(folder_ + "/group.json", text)) {
        return;
    }
    rapidjson::Document document;
    const JsonReadResult read = ParseJson(text, document);
    if (!read.ok || !document.IsObject()) {
        FW_LOG(LOG_WARN, "text effect groups %s/group.json refused: %s", folder_.c_str(),
               read.ok ? "not a JSON object" : read.error.c_str());
        return;
    }
    for (const auto& group : document.GetObject()) {
        // When a key occurs twice the first group wins, and emplace below does the same for a
        // repeated language code.
        if (!group.value.IsObject() || groups_.count(group.name.GetString()) != 0) {
            continue;
        }
        std::map<std::string, std::string>& names = groups_[group.name.GetString()];
        for (const auto& name : group.value.GetObject()) {
            if (name.value.IsString()) {
                names.emplace(name.name.GetString(), name.value.GetString());
            }
        }
    }
}

// Tries the whole language code, then its first two letters, then an English name, and falls back
// to the key itself. The map is sorted by code, so the earliest match wins: for zh-HK with names
// for zh-CN and zh-TW, the second pass returns the zh-CN one.
std::string TextEffectConfigReader::GroupNameFor(const std::string& groupKey) const {
    const auto group = groups_.find(groupKey);
    if (group == groups_.end() || language_.empty() || group->second.empty()) {
        return groupKey;
    }
    const auto& names = group->second;
    for (const auto& [code, name] : names) {
        if (SameIgnoringCase(code, language_)) {
            return name;
        }
    }
    for (const auto& [code, name] : names) {
        if (SameFirstTwo(code, language_)) {
            return name;
        }
    }
    for (const auto& [code, name] : names) {
        if (SameFirstTwo(code, "en")) {
            return name;
        }
    }
    return groupKey;
}

namespace {

// Needs `titles` to be an object, which ReadPackage has checked. Only a language code of three or
// more characters gets the prefix pass: pt-BR can take a pt title, while pt matches only itself.
// After that, only a title keyed en is accepted.
std::string TitleFor(const rapidjson::Value& titles, const std::string& language) {
    for (const auto& entry : titles.GetObject()) {
        if (entry.value.IsString() && SameIgnoringCase(entry.name.GetString(), language)) {
            return entry.value.GetString();
        }
    }
    if (language.size() >= 3) {
        for (const auto& entry : titles.GetObject()) {
            if (entry.value.IsString() && SameFirstTwo(entry.name.GetString(), language)) {
                return entry.value.GetString();
            }
        }
    }
    for (const auto& entry : titles.GetObject()) {
        if (entry.value.IsString() && SameIgnoringCase(entry.name.GetString(), "en")) {
            return entry.value.GetString();
        }
    }
    return "undef";
}

}  // namespace

std::unique_ptr<TextEffectConfig> TextEffectConfigReader::ReadPackage(const std::string& entry,
                                                                      std::string& sort) const {
    const fs::path packageFolder = fs::path(folder_) / entry;
    std::string text;
    if (!TextEffectConfigReaderReadWholeFile((packageFolder / "configure.json").string(), text) || text.empty()) {
        return nullptr;
    }
    rapidjson::Document root;
    const JsonReadResult read = ParseJson(text, root);
    if (!read.ok || !root.IsObject()) {
        FW_LOG(LOG_WARN, "text effect package %s refused: %s", entry.c_str(),
               read.ok ? "configure.json is not a JSON object" : read.error.c_str());
        return nullptr;
    }

    // The checks stop at the first failure, so a refusal logs one key. They have to come before
    // the reads below, since GetString asserts on a value of another kind.
    if (!CheckKey(root, "id", Need::NonEmptyString) || !CheckKey(root, "title", Need::Object) ||
        !CheckKey(root, "group", Need::NonEmptyString) || !CheckKey(root, "thumb", Need::NonEmptyString) ||
        !CheckKey(root, "type", Need::NonEmptyString) || !CheckKey(root, "init", Need::NonEmptyString)) {
        return nullptr;
    }
    const std::string type = root["type"].GetString();
    if (!CheckKey(root, "script", type == "editor" ? Need::String : Need::NonEmptyString) ||
        !CheckKey(root, "sort", Need::NonEmptyString) || !CheckKey(root, "resize", Need::AnyKind) ||
        !CheckKey(root, "initdur", Need::AnyKind) || !CheckKey(root, "files", Need::StringArray)) {
        return nullptr;
    }

    auto config = std::make_unique<TextEffectConfig>();
    const auto force = root.FindMember("force");
    if (force != root.MemberEnd()) {
        // The size is optional, but a malformed one refuses the package without a log line.
        // 1280x720 gives 1280 and 720; 1280 alone fills one number and 0x720 has a zero width, so
        // both are refused.
        int width = 0;
        int height = 0;
        if (!force->value.IsString() ||
            std::sscanf(force->value.GetString(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
            return nullptr;
        }
        config->forceWidth = width;
        config->forceHeight = height;
    }

    config->folder = packageFolder.string();
    config->id = root["id"].GetString();
    config->type = type;

    // Paths named by the package must stay inside the package folder.
    struct PathMember {
        const char* key;
        std::string* field;
    };
    const PathMember pathMembers[] = {
        {"thumb", &config->thumb}, {"init", &config->init}, {"script", &config->script}};
    for (const PathMember& member : pathMembers) {
        const std::string value = root[member.key].GetString();
        if (value.empty()) {
            member.field->clear();  // only "script" of an editor package may be empty
            continue;
        }
        if (!PackagePath(packageFolder, value, *member.field)) {
            FW_LOG(LOG_WARN, "text effect %s: %s \"%s\" points outside its package", entry.c_str(),
                   member.key, value.c_str());
            return nullptr;
        }
    }
    for (const rapidjson::Value& file : root["files"].GetArray()) {
        std::string path;
        if (!PackagePath(packageFolder, file.GetString(), path)) {
            FW_LOG(LOG_WARN, "text effect %s: %s \"%s\" points outside its package", entry.c_str(), "files",
                   file.GetString());
            return nullptr;
        }
        config->files.push_back(std::move(path));
    }

    // Only a whole JSON number is taken as milliseconds; 2.5 or a quoted 3000 yields the default
    // 5000.
    config->initdurMs =
        root["initdur"].IsInt() ? root["initdur"].GetInt() : TextEffectConfig::kDefaultInitDurationMs;
    config->resize = root["resize"].IsTrue();
    const auto def = root.FindMember("def");
    if (def != root.MemberEnd() && def->value.IsString()) {
        config->def = def->value.GetString();
    }
    config->title = TitleFor(root["title"], language_);
    config->group = GroupNameFor(root["group"].GetString());
    // Written only on success; a refused package leaves the caller's `sort` as it was.
    sort = root["sort"].GetString();
    return config;
}
