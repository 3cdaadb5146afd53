#pragma once
// The dictionary of translated interface strings, shared by the interface and the engine.
//
// A bundle is a folder of per-language tables "<language>.json", each one JSON object mapping the
// source text to its translation. The installed bundle is "share/framewick/translations"; a key
// without an entry is its own translation. One bundle is loaded at start-up and then only read, from
// any thread.

#include <map>
#include <memory>
#include <string>

class LanguageBundle {
public:
    // Opens the folder and reads the English table "en.json" with the table of `language` over it, so
    // that a key without an entry of its language reads in English. False when the folder does not
    // exist.
    bool Open(const std::string& folder, const std::string& language);
    // The translation of `key`, or `key` itself.
    std::string Lookup(const std::string& key) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::map<std::string, std::string> table_;
};

// The language whose table the next LoadLanguageBundle reads ("en" until set at program entry).
void SetLanguageBundleLanguage(const std::string& language);
std::string GetLanguageBundleLanguage();

// Loads the process's bundle from `path`, or from the installed share folder when `path` is empty; when
// that fails, from the share folder staged in the build tree. False when neither opens.
bool LoadLanguageBundle(const std::string& path = std::string());
bool IsLanguageBundleLoaded();
// Whether a table of `language` is there to load: in the loaded bundle's folder, else in the installed
// or the staged share folder. English always is (a bundle without its table reads every key as itself).
bool HasLanguageTable(const std::string& language);
// The bundle's translation of `key`; `key` itself when no bundle is loaded or it has no entry.
std::string LocalizedStringFromBundle(const std::string& key);
// The translate function handed to every translator: empty text and text that is not UTF-8 come back
// unchanged.
std::string TranslateWithLanguageBundle(const std::string& text);
// Program entry: makes TranslateWithLanguageBundle this process's translate function. The video-effect
// library loader installs the same function into every library it opens.
void InstallTranslateCallbacks();
