/*
 * Holds the process's one translation table behind a mutex and answers look-ups from it.
 * LoadLanguageBundle takes the language set beforehand, fills a new bundle from JSON files and
 * only then publishes it, so setting the language later changes nothing until the next load.
 * Look-ups take a shared pointer to the current bundle and search it without the lock.
 * TranslateWithLanguageBundle is the entry that InstallTranslateCallbacks hands to the translator.
 */
#include "base/LanguageBundle.h"

#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "base/BuildPlace.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonReader.h"
#include "base/MacTranslator.h"

namespace {

// The mutex guards the language and the pointer, not the bundle's contents: those are const once
// published, so readers need no lock for them.
struct BundleState {
    std::mutex mutex;
    std::string language = "en";
    std::shared_ptr<const LanguageBundle> bundle;
};

BundleState& State() {
    static BundleState state;
    return state;
}

// The copy made under the lock keeps the bundle alive for the caller even if a load replaces it
// meanwhile.
std::shared_ptr<const LanguageBundle> CurrentBundle() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().bundle;
}

// "<prefix>/bin/framewick" -> "<prefix>/share/framewick/translations".
std::string InstalledBundleFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty result makes Open refuse the folder, which sends LoadLanguageBundle on to the build
    // tree.
    if (ec) {
        return {};
    }
    return (exe.parent_path().parent_path() / "share/framewick/translations").string();
}

// Adds to `table` without clearing it. Members that are not strings are skipped, and a repeated
// key keeps its last text. False means the file gave no JSON object; an empty object still counts
// as read.
bool ReadTable(const std::string& file, std::map<std::string, std::string>& table) {
    const std::string text = ReadFileToString(file);
    if (text.empty()) {
        return false;
    }
    rapidjson::Document doc;
    const JsonReadResult read = ParseJson(text, doc);
    if (!read.ok) {
        FW_LOG(LOG_WARN, "language table %s refused: %s", file.c_str(), read.error.c_str());
        return false;
    }
    if (!doc.IsObject()) {
        FW_LOG(LOG_WARN, "language table %s is not a JSON object; ignored", file.c_str());
        return false;
    }
    for (const auto& member : doc.GetObject()) {
        if (member.value.IsString()) {
            table[std::string(member.name.GetString(), member.name.GetStringLength())] =
                std::string(member.value.GetString(), member.value.GetStringLength());
        }
    }
    return true;
}

// Checks lead bytes and their continuation bytes. C0 and C1 are refused because they could only
// start overlong forms, F5 and above because they lie past the last code point.
bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end: with the two bytes E2 82, i = 0 and extra = 2, and 0 + 2
        // >= 2 refuses it before text[2] is read.
        if (i + extra >= text.size() && extra > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

// Only a missing folder fails, and it does so before any member changes, so the same object can
// try another folder. Missing or refused tables just leave keys untranslated.
bool LanguageBundle::Open(const std::string& folder, const std::string& language) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        return false;
    }
    folder_ = folder;
    table_.clear();
    // English first: a key the language's table lacks (or a language without a table) reads in
    // English, never as the bare key.
    ReadTable(folder + "/en.json", table_);
    if (language != "en") {
        std::map<std::string, std::string> own;
        if (ReadTable(folder + "/" + language + ".json", own)) {
            for (auto& [key, text] : own) {
                table_[key] = std::move(text);
            }
        }
    }
    return true;
}

std::string LanguageBundle::Lookup(const std::string& key) const {
    const auto it = table_.find(key);
    return it == table_.end() ? key : it->second;
}

void SetLanguageBundleLanguage(const std::string& language) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().language = language;
}

std::string GetLanguageBundleLanguage() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().language;
}

bool LoadLanguageBundle(const std::string& path) {
    // Read before the lock below is taken: the getter locks the same mutex, which is not
    // recursive.
    const std::string language = GetLanguageBundleLanguage();
    auto bundle = std::make_shared<LanguageBundle>();
    const std::string first = path.empty() ? InstalledBundleFolder() : path;
    if (!bundle->Open(first, language) &&
        !bundle->Open(std::string(FW_SHARE_DIR_BUILD) + "/translations", language)) {
        FW_LOG(LOG_WARN, "no language bundle found at %s", first.c_str());
        return false;
    }
    // Locked only for the swap, so look-ups go on during the file reads. A failed load has
    // returned by now and leaves the earlier bundle in place.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().bundle = std::move(bundle);
    return true;
}

bool HasLanguageTable(const std::string& language) {
    if (language == "en") {
        return true;
    }
    // The name becomes part of a file path, so separators and ".." are refused.
    if (language.empty() || language.find('/') != std::string::npos || language.find("..") != std::string::npos) {
        return false;
    }
    std::vector<std::string> folders;
    if (const auto bundle = CurrentBundle()) {
        folders.push_back(bundle->Folder());
    } else {
        folders = {InstalledBundleFolder(), std::string(FW_SHARE_DIR_BUILD) + "/translations"};
    }
    std::error_code ec;
    for (const std::string& folder : folders) {
        if (std::filesystem::is_regular_file(folder + "/" + language + ".json", ec)) {
            return true;
        }
    }
    return false;
}

bool IsLanguageBundleLoaded() {
    return CurrentBundle() != nullptr;
}

std::string LocalizedStringFromBundle(const std::string& key) {
    const auto bundle = CurrentBundle();
    return bundle ? bundle->Lookup(key) : key;
}

std::string TranslateWithLanguageBundle(const std::string& text) {
    if (text.empty() || !IsValidUtf8(text)) {
        return text;
    }
    return LocalizedStringFromBundle(text);
}

void InstallTranslateCallbacks() {
    MacSetTranslatorCallbackFunc(TranslateWithLanguageBundle);
}
