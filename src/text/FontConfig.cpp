/*
 * Configures fontconfig for the process from generated XML, refreshes its font caches and finds
 * the file for a font family. SetupFontConfig stores its input in one shared FontSetup and makes
 * the resulting configuration current; FontFileForFamily then matches against the current one.
 * RunFontCache builds a private configuration from the same FontSetup, so setup has to come first
 * if the generated folders are to count. BuildFontCache wraps it and routes progress through
 * globals. The shared state has no lock, so calls that change it must not overlap with others that
 * use it.
 */
#include "text/FontConfig.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/CLog.h"
#include "text/LocalFontDB.h"

namespace {

const char* const kCacheSource = "fontconfig/fc_cache";

// Input for LoadConfiguration. An empty templateDir or text means that this source is skipped,
// which is the state before SetupFontConfig has run.
struct FontSetup {
    std::string templateDir;
    std::string cacheDir;
    std::string text;
};

// A local static exists from its first use, even if that happens during static initialisation.
// Only its construction is guarded against threads, not later reads and writes.
FontSetup& Setup() {
    static FontSetup setup;
    return setup;
}

// Set for the length of one BuildFontCache call: the plain pointer leads to ForwardScan, which
// calls g_progress.
FontScanCallback g_scanCallback = nullptr;
std::function<void(const char*)> g_progress;
// Replaces the real wait at the end of RunFontCache; while empty, the thread sleeps.
std::function<void(std::chrono::seconds)> g_sleeper;

// Folder names may hold characters that XML reserves. A raw ampersand in a name like R&B would
// make the text malformed, and LoadConfiguration would reject it as a whole. Bytes of multi-byte
// UTF-8 characters never equal these ASCII characters and pass unchanged.
void AppendXmlEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
}

// Tests existence only, so a folder also counts; symbolic links are followed.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

using ConfigPtr = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;
using StrSetPtr = std::unique_ptr<FcStrSet, decltype(&FcStrSetDestroy)>;
using StrListPtr = std::unique_ptr<FcStrList, decltype(&FcStrListDone)>;

// The system configuration (FONTCONFIG_FILE wins), the template folder's, then the generated text.
ConfigPtr LoadConfiguration() {
    ConfigPtr config(FcConfigCreate(), &FcConfigDestroy);
    if (!config) {
        return config;
    }
    // The variable is only tested here. Fontconfig reads it by itself when the file name passed is
    // null.
    const char* fileOverride = std::getenv("FONTCONFIG_FILE");
    FcChar8* systemFile = FcConfigFilename(nullptr);
    if ((fileOverride != nullptr && *fileOverride != '\0') || systemFile != nullptr) {
        // The result is ignored and complaints are off, so a missing or broken system file does
        // not prevent the later sources from loading. The template file below is treated the same
        // way.
        FcConfigParseAndLoad(config.get(), nullptr, FcFalse);
    }
    FcStrFree(systemFile);
    const FontSetup& setup = Setup();
    if (!setup.templateDir.empty() && FileExists(setup.templateDir + "/fonts.conf")) {
        const std::string path = setup.templateDir + "/fonts.conf";
        FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(path.c_str()), FcFalse);
    }
    // The generated text is the one source that must parse: if it fails, the configuration is
    // dropped and the caller gets null.
    if (!setup.text.empty() &&
        !FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(setup.text.c_str()), FcTrue)) {
        config.reset();
    }
    return config;
}

// The key of a folder in the set of processed folders: its real path, so a link back to a parent
// is recognised as the folder already visited.
std::string CanonicalFolder(const char* dir) {
    // The buffer must hold PATH_MAX bytes because realpath gets no size. If the path cannot be
    // resolved, the name itself becomes the key.
    char resolved[PATH_MAX];
    return realpath(dir, resolved) != nullptr ? std::string(resolved) : std::string(dir);
}

// State shared by all levels of the recursion. The pointers are borrowed from RunFontCache, which
// keeps both objects alive during the scan. The changed counter covers the folders for which a
// cache read was attempted, including those that failed.
struct CacheScan {
    FcConfig* config = nullptr;
    FcStrSet* processed = nullptr;
    bool reallyForce = false;
    int changed = 0;
};

// Walks the folders depth first and returns the number of errors at this level and below. An error
// skips to the next folder or is just counted; it does not end the walk. The list is used up by
// the loop.
int ScanCacheDirectories(FcStrList* list, CacheScan& scan) {
    int errors = 0;
    const FcChar8* sysroot = FcConfigGetSysRoot(scan.config);
    while (const FcChar8* entry = FcStrListNext(list)) {
        const char* dir = reinterpret_cast<const char*>(entry);
        if (sysroot != nullptr) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "[%s]", reinterpret_cast<const char*>(sysroot));
        }
        CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "%s: ", dir);
        const std::string canonical = CanonicalFolder(dir);
        if (FcStrSetMember(scan.processed, reinterpret_cast<const FcChar8*>(canonical.c_str()))) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "skipping, looped directory detected");
            continue;
        }
        // The file system check needs the sysroot in front: with /target and /usr/share/fonts it
        // looks at /target/usr/share/fonts. The fontconfig calls get the plain entry together with
        // the configuration, which knows the sysroot.
        const std::string onDisk = sysroot != nullptr ? std::string(reinterpret_cast<const char*>(sysroot)) + dir : dir;
        struct stat st {};
        if (stat(onDisk.c_str(), &st) != 0) {
            // An absent folder is normal for a configured path and is not an error. Other
            // failures, such as a denied permission, count and make the final result false.
            if (errno == ENOENT || errno == ENOTDIR) {
                CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "skipping, no such directory.");
            } else {
                std::fprintf(stderr, "\"%s\": %s\n", dir, std::strerror(errno));
                ++errors;
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "\"%s\": not a directory, skipping.", dir);
            continue;
        }
        // Deletes the existing cache files before the folder is read again.
        if (scan.reallyForce) {
            FcDirCacheUnlink(entry, scan.config);
        }
        if (g_scanCallback != nullptr) {
            g_scanCallback(dir);
        }
        ++scan.changed;
        // FcTrue makes fontconfig scan the folder instead of accepting an existing cache. The
        // returned cache must be unloaded on every path below.
        FcCache* cache = FcDirCacheRead(entry, FcTrue, scan.config);
        if (cache == nullptr) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "\"%s\": scanning error.", dir);
            ++errors;
            continue;
        }
        CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "caching, new cache contents: %d fonts, %d dirs",
                 FcCacheNumFont(cache), FcCacheNumSubdir(cache));
        // Checks that the cache just made can be found and is current on disk. If not, it is
        // removed and counted, yet the walk still goes into the subfolders, whose names are in
        // memory.
        if (!FcDirCacheValid(entry)) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "%s: failed to write cache.", dir);
            FcDirCacheUnlink(entry, scan.config);
            ++errors;
        }
        StrSetPtr subdirs(FcStrSetCreate(), &FcStrSetDestroy);
        if (!subdirs) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "%s: Can't create subdir set.", dir);
            ++errors;
            FcDirCacheUnload(cache);
            continue;
        }
        // The names belong to the cache, while the set stores copies. Filling the set therefore
        // has to come before the unload.
        for (int i = 0; i < FcCacheNumSubdir(cache); ++i) {
            FcStrSetAdd(subdirs.get(), FcCacheSubdir(cache, i));
        }
        FcDirCacheUnload(cache);
        StrListPtr sublist(FcStrListCreate(subdirs.get()), &FcStrListDone);
        if (!sublist) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "%s: Can't create subdir list.", dir);
            ++errors;
            continue;
        }
        // The folder is marked before going down, so a link inside it that leads back here is met
        // as already processed. Marking it after the recursion would let such a loop run on.
        FcStrSetAdd(scan.processed, reinterpret_cast<const FcChar8*>(canonical.c_str()));
        errors += ScanCacheDirectories(sublist.get(), scan);
    }
    return errors;
}

// Joins the plain function pointer, which cannot carry captured state, to the std::function in
// g_progress.
void ForwardScan(const char* folder) {
    if (folder != nullptr && g_progress) {
        g_progress(folder);
    }
}

}  // namespace

// Builds the XML that LoadConfiguration parses from memory. Folder names are escaped. The xdg
// fonts entry is written along with each folder, so an empty list produces no dir element at all.
std::string MakeFontConfigText(const std::vector<std::string>& fontDirs, const std::string& cacheDir) {
    std::string text = "<fontconfig>\n";
    for (const std::string& dir : fontDirs) {
        text += "  <dir>";
        AppendXmlEscaped(text, dir);
        text += "</dir>\n  <dir prefix=\"xdg\">fonts</dir>\n";
    }
    text += "  <cachedir>";
    AppendXmlEscaped(text, cacheDir);
    text += "</cachedir>\n";
    text += "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n";
    // With ignore_missing, a user without these files still gets a valid configuration.
    text += "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>\n";
    text += "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>\n";
    text += "</fontconfig>";
    return text;
}

void FinishFontConfigAtExit() {
    // Registered once, when fontconfig is first started here: the handlers of anything made later
    // (the subtitle renderers and their fontconfig state) run before it.
    static std::once_flag registered;
    // Concurrent first callers still register a single handler. SetupFontConfig,
    // FontconfigFontFolders and FontFileForFamily come here before they touch fontconfig, because
    // exit handlers run in reverse order of registration.
    std::call_once(registered, [] { std::atexit(&FcFini); });
}

// The setup is stored first because LoadConfiguration reads it from there. If loading fails, the
// previous current configuration stays in use, although GeneratedFontConfig already returns the
// new text.
void SetupFontConfig(const std::string& templateDir, const std::string& cacheDir,
                     const std::vector<std::string>& fontDirs) {
    FinishFontConfigAtExit();
    FontSetup& setup = Setup();
    setup.templateDir = templateDir;
    setup.cacheDir = cacheDir;
    setup.text = MakeFontConfigText(fontDirs, cacheDir);
    FW_LOG(LOG_DEBUG, "fontconfig default xml:\n%s", setup.text.c_str());
    ConfigPtr config = LoadConfiguration();
    if (!config) {
        CLogLog1(LOG_ERROR, __FILE__, __LINE__, "the font configuration could not be loaded");
        return;
    }
    // The current configuration holds its own reference.
    FcConfigSetCurrent(config.get());
}

// Refers to the stored text itself, so the content changes with the next SetupFontConfig; copy it
// to keep it.
const std::string& GeneratedFontConfig() { return Setup().text; }

namespace {

std::vector<std::string> ReadFontconfigFontFolders() {
    std::vector<std::string> folders;
    ConfigPtr config(FcConfigCreate(), &FcConfigDestroy);
    if (!config) {
        return folders;
    }
    // Only parsed: the fonts are not built, so the list holds the configured folders alone. Without
    // a system configuration (FONTCONFIG_FILE or fonts.conf) the parse fails and none are listed.
    if (!FcConfigParseAndLoad(config.get(), nullptr, FcFalse)) {
        return folders;
    }
    StrListPtr list(FcConfigGetFontDirs(config.get()), &FcStrListDone);
    // If no list could be made, the condition gives null at once and the result is empty.
    while (const FcChar8* dir = list ? FcStrListNext(list.get()) : nullptr) {
        folders.emplace_back(reinterpret_cast<const char*>(dir));
    }
    return folders;
}

}  // namespace

// Returns a copy of a list filled by the first call. An empty list from a failed read is kept as
// well and not tried again.
std::vector<std::string> FontconfigFontFolders() {
    FinishFontConfigAtExit();
    // Read once: the system configuration does not change while the program runs.
    static const std::vector<std::string> folders = ReadFontconfigFontFolders();
    return folders;
}

// Hands out the list itself, so callers can change it directly. Nothing here passes it on to
// fontconfig.
std::vector<std::string>& FontDirectories() {
    static std::vector<std::string> dirs;
    return dirs;
}

// With A and B stored, adding C gives A, B, C if keep is true and only C if it is false.
// Duplicates are not filtered out.
void AddFontDirectory(const std::string& path, bool keep) {
    if (!keep) {
        FontDirectories().clear();
    }
    FontDirectories().push_back(path);
}

void SetFontDirectories(const std::vector<std::string>& dirs) { FontDirectories() = dirs; }

// Opens no font files: it hands the folders to LocalFontDB and returns true in every case. The
// progress call gets a fixed text, not a folder as in BuildFontCache.
bool ScanFontDirectories(const std::vector<std::string>& dirs, const std::function<void(const char*)>& progress) {
    if (progress) {
        progress("scan font file");
    }
    LocalFontDB::setScanDirectories(dirs);
    return true;
}

// BuildFontCache sets its own callback and clears it at the end, so one installed here does not
// outlast that call.
void SetFontScanCallback(FontScanCallback callback) { g_scanCallback = callback; }

void SetFontCacheSleeper(std::function<void(std::chrono::seconds)> sleeper) { g_sleeper = std::move(sleeper); }

// Scans the given folders, or the configured ones if dirs is null. The array must end with a null
// pointer; one holding nothing else scans no folder and succeeds. Any error gives false, even
// though caches of other folders may have been written.
bool RunFontCache(const char* const* dirs, bool reallyForce) {
    // A configuration of its own, never made current: the fonts the process already uses stay.
    ConfigPtr config = LoadConfiguration();
    if (!config) {
        CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "Can't initialize font config library.");
        return false;
    }
    StrListPtr list(nullptr, &FcStrListDone);
    if (dirs != nullptr) {
        StrSetPtr set(FcStrSetCreate(), &FcStrSetDestroy);
        if (!set) {
            CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "Can't create list of directories.");
            return false;
        }
        for (const char* const* dir = dirs; *dir != nullptr; ++dir) {
            // Stores a copy of the name and replaces a leading tilde with the home folder.
            if (!FcStrSetAddFilename(set.get(), reinterpret_cast<const FcChar8*>(*dir))) {
                CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "Can't add directory.");
                return false;
            }
        }
        // The set goes out of scope right after this, but the list holds its own reference to it.
        list.reset(FcStrListCreate(set.get()));
    } else {
        list.reset(FcConfigGetFontDirs(config.get()));
    }
    StrSetPtr processed(FcStrSetCreate(), &FcStrSetDestroy);
    if (!list || !processed) {
        CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "Out of Memory");
        return false;
    }
    CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "Font directories:");
    while (const FcChar8* dir = FcStrListNext(list.get())) {
        CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "\t%s", reinterpret_cast<const char*>(dir));
    }
    // The logging loop has read the list to its end. Without this rewind the scan would find no
    // folders and still report success.
    FcStrListFirst(list.get());
    CacheScan scan{config.get(), processed.get(), reallyForce, 0};
    const int errors = ScanCacheDirectories(list.get(), scan);
    list.reset();
    processed.reset();
    // Tidies the cache folders and stops at the first one that fails; this has no influence on the
    // result.
    if (FcStrList* caches = FcConfigGetCacheDirs(config.get())) {
        while (const FcChar8* cacheDir = FcStrListNext(caches)) {
            if (!FcDirCacheClean(cacheDir, FcFalse)) {
                break;
            }
        }
        FcStrListDone(caches);
    }
    config.reset();
    // Blocks the caller for three seconds if at least one folder reached the read step, even when
    // that read failed. With no such folder it returns at once.
    if (scan.changed > 0) {
        if (g_sleeper) {
            g_sleeper(std::chrono::seconds(3));
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
    }
    CLogLog1(LOG_DEBUG, kCacheSource, __LINE__, "load: %s", errors != 0 ? "failed" : "succeeded");
    return errors == 0;
}

// Runs a scan with progress reports; g_progress receives each folder just before it is read. An
// empty dirs scans nothing, since RunFontCache falls back to the configured folders only for a
// null array.
bool BuildFontCache(const std::vector<std::string>& dirs, bool reallyForce,
                    const std::function<void(const char*)>& progress) {
    g_progress = progress;
    SetFontScanCallback(&ForwardScan);
    // Borrows the characters of the strings in dirs, which must stay unchanged until RunFontCache
    // returns. Two folders make three entries, the last being the null that ends the array.
    std::vector<const char*> array;
    array.reserve(dirs.size() + 1);
    for (const std::string& dir : dirs) {
        array.push_back(dir.c_str());
    }
    array.push_back(nullptr);
    const bool result = RunFontCache(array.data(), reallyForce);
    // Drops the callback and the stored function, so that nothing the function captured is used
    // after this call.
    SetFontScanCallback(nullptr);
    g_progress = nullptr;
    return result;
}

std::string FontFileForFamily(const char* family, bool bold, bool italic, float size) {
    if (family == nullptr) {
        return {};
    }
    FinishFontConfigAtExit();
    // Loads the default configuration if none is current yet; otherwise the one from
    // SetupFontConfig stays.
    if (!FcInit()) {
        return {};
    }
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) {
        return {};
    }
    FcPatternAddDouble(pattern.get(), FC_SIZE, size);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Both substitutions have to come before the match: first the rules of the current
    // configuration, then defaults for the properties that are still missing.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Returns the closest font, not necessarily the requested family. An unknown name therefore
    // usually gives the file of a substitute, and the family is not compared afterwards.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                   &FcPatternDestroy);
    if (!match) {
        CLogLog1(LOG_ERROR, __FILE__, __LINE__, "fontconfig error: could not match family '%s'", family);
        CLogLog1(LOG_ERROR, __FILE__, __LINE__, "cound not find font");
        return {};
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        CLogLog1(LOG_ERROR, __FILE__, __LINE__, "fontconfig error: could not match family '%s'", family);
        return {};
    }
    // The characters belong to the match pattern, which is freed on return, so they are copied
    // into the returned string here.
    return reinterpret_cast<const char*>(file);
}
