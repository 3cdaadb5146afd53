#pragma once
// The font set-up of the process: the fontconfig configuration (the system's own, then one text
// generated from the application's font folders and cache folder), the list of font folders that
// the subtitle renderers hand to libass, the font database scan at start, a cache rebuild over
// chosen folders and a best-match lookup of a family's font file.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Builds the generated configuration text, loads it (after the system configuration, when there
// is one) and makes it fontconfig's current configuration. Every piece of text is XML-escaped.
void SetupFontConfig(const std::string& templateDir, const std::string& cacheDir,
                     const std::vector<std::string>& fontDirs);
// The font folders the system's fontconfig configuration names (its <dir> entries, FONTCONFIG_FILE
// honoured), in its order, without the folders below them; none when it has no configuration.
std::vector<std::string> FontconfigFontFolders();
// The text SetupFontConfig generated last ("" before the first call).
const std::string& GeneratedFontConfig();
// The configuration text for these folders and this cache folder.
std::string MakeFontConfigText(const std::vector<std::string>& fontDirs, const std::string& cacheDir);

// fontconfig keeps the configuration it loads, and memory of its own, for the life of the process;
// once anything of the text engine has started it, its finaliser runs at exit, so that nothing it
// took outlives the process's own objects. Called by every entry point that starts fontconfig.
void FinishFontConfigAtExit();

// The process-wide font folders; set at start-up, read afterwards.
std::vector<std::string>& FontDirectories();
void AddFontDirectory(const std::string& path, bool keep);
void SetFontDirectories(const std::vector<std::string>& dirs);

// Reports "scan font file" and builds the process's font database over the folders; true.
bool ScanFontDirectories(const std::vector<std::string>& dirs, const std::function<void(const char*)>& progress);

using FontScanCallback = void (*)(const char* folder);
void SetFontScanCallback(FontScanCallback callback);

// Rescans and rewrites the caches of the folders and of every folder below them; the progress
// function hears each folder's name. True when every folder was cached without error.
bool BuildFontCache(const std::vector<std::string>& dirs, bool reallyForce,
                    const std::function<void(const char*)>& progress);
// Null (no folders given) means the configuration's own font folders. After a folder was cached it
// pauses 3 s so that later file times are newer than the caches written.
bool RunFontCache(const char* const* dirs, bool reallyForce);
// Replaces the pause (tests); an empty function restores the real sleep.
void SetFontCacheSleeper(std::function<void(std::chrono::seconds)> sleeper);

// The file of fontconfig's best match for the family, or "" when there is none.
std::string FontFileForFamily(const char* family, bool bold, bool italic, float size);
