#pragma once
// The process-wide video-filter manager. At start-up (on the application's plug-in loading thread)
// it compiles the built-in filter programs, starts the LUT manager, loads every video-effect library
// of the "VideoEffect" plug-in folders into the effect and transition catalogues and uploads the
// digit pictures of the preview. Afterwards the player, the export and the filters ask it for new
// effect items, the digit textures, the player's translator, the interface language and folders.
//
// The maps are written only by init; the getters only read them (lookups never insert). Libraries
// and their filters stay loaded until the process ends.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "effectapi/VideoEffectEntry.h"

class CConfigurations;
class CTranslator;
class IItemVideoEffect;
class IVideoEffectFilter;
class IVideoEffectHost;
class VideoTexture;

class CVideoFilterMgr {
public:
    // The extension of a library file (the platform's shared objects).
    static constexpr const char* kLibraryExtension = ".so";
    // The settings key that turns the user plug-in folder off (integer, 0 = off; default on).
    static constexpr const char* kUserPluginsSetting = "userVideoEffectPlugins";

    static CVideoFilterMgr& instance();
    // Runs init on the instance.
    static void setup(IVideoEffectHost* host);
    // Routes FFmpeg's messages to the engine log, then checks the compile context for OpenGL 3.3;
    // logs "OpenGL check failed!" when it fails. Start-up goes on either way.
    static bool checkOpenGL();
    // The host's translate function for every library opened afterwards (null: none).
    static void setTranslateFunc(VideoEffectTranslateFunc func);

    // The process uses instance(); a manager of its own serves tests and tools.
    CVideoFilterMgr() = default;
    ~CVideoFilterMgr();
    CVideoFilterMgr(const CVideoFilterMgr&) = delete;
    CVideoFilterMgr& operator=(const CVideoFilterMgr&) = delete;

    // The start-up sequence; nothing for a null host or when it already ran.
    void init(IVideoEffectHost* host);
    // Forgets a host that is going away (its application ends); items then keep their own duration.
    void detachHost(IVideoEffectHost* host);
    // Loads every library below `folder` (recursively) with `folder` + "/" as their base path. A
    // user folder admits only files and folders that pass the user plug-in checks (see the .cpp).
    void loadPlugins(IVideoEffectHost* host, const std::string& folder, bool userFolder = false);
    // Calls `perFile` for every file below `folder` whose name ends in ".so" (case-sensitive);
    // folders are searched, never loaded.
    template <typename PerFile>
    static void scanPluginDir(const std::string& folder, PerFile&& perFile);
    // Loads one library file: `openPath` is what the dynamic loader opens (it may be a descriptor
    // path), `path` the name to log, `baseFolder` the "VideoEffect" folder it was found under.
    void loadLibrary(IVideoEffectHost* host, const std::string& openPath, const std::string& path,
                     const std::string& baseFolder);
    void compileBuiltinShaders(IVideoEffectHost* host);
    void loadDigitImages(const std::string& folder);

    // A new item (owned by the caller) of the effect with that id, with its catalogue entry's
    // current duration; null for an id no library provides.
    IItemVideoEffect* createItemVideoEffect(const std::string& effectId);
    void releaseItemVideoEffect(IItemVideoEffect* item);
    // The filter of an id, null when none (never inserts).
    IVideoEffectFilter* findFilter(const std::string& effectId) const;
    size_t filterCount() const;
    VideoTexture* getDigitTexture(int digit, bool doubleSize) const;
    // The player's translator ("Player_Translation" of the translations folder), made on first use.
    CTranslator* getTranslator();

    // Application folders. Empty strings clear them; init sets them from its host.
    void setApplicationPaths(const std::string& bundlePath, const std::string& pluginPath,
                             const std::string& appSupportPath);
    // The interface language: the settings string "lang", "en" when it is absent or empty.
    void readLanguage(CConfigurations& configurations);
    void setLanguage(const std::string& language);

    std::string getBundlePath() const;
    // The bundle path; also writes the user's Pictures folder into `picturesPath` (unchanged while
    // no application is set).
    std::string getBundleAndPicturesPath(std::string& picturesPath) const;
    std::string getProjectFolder() const;
    std::string getLanguage() const;
    // The read-only data folder + "/OpenColor"; empty while no application paths are set.
    std::string getOpenColorPath() const;
    std::string getAppSupportPath() const;
    std::string getPlayerResourcePath() const;
    bool isInitialized() const;

private:
    static void scanFolder(const std::string& folder, const std::function<void(const std::string&)>& perFile);
    // A library file found in a plug-in folder: what the loader opens, the name to log and the
    // "VideoEffect" folder it was found under.
    struct FoundLibrary {
        std::string openPath;
        std::string path;
        std::string baseFolder;
    };
    // The one walk of a plug-in folder (a user folder with the user plug-in checks, each refusal
    // logged): every library it admits, in the order found.
    static std::vector<FoundLibrary> findLibraries(const std::string& folder, bool userFolder);
    // Opens one library and files its filters, library `index` of the start-up's count; whether the
    // entry of its last filter reported the library's end.
    bool loadLibraryEntries(IVideoEffectHost* host, const std::string& openPath, const std::string& path,
                            const std::string& baseFolder, int index);

    mutable std::mutex mutex_;
    IVideoEffectHost* host_ = nullptr;
    bool initialized_ = false;
    std::map<std::string, IVideoEffectFilter*> filters_;
    std::string playerResourcePath_;
    std::map<int, VideoTexture*> digitTextures_;
    std::map<int, VideoTexture*> digitTextures2x_;
    CTranslator* translator_ = nullptr;
    // The start-up's count of libraries and how many of them are done (loading thread only);
    // a total of 0 reports no counted progress.
    int libraryTotal_ = 0;
    int librariesDone_ = 0;
    std::string bundlePath_;
    std::string pluginPath_;
    std::string appSupportPath_;
    std::string language_ = "en";
};

template <typename PerFile>
void CVideoFilterMgr::scanPluginDir(const std::string& folder, PerFile&& perFile) {
    scanFolder(folder, std::function<void(const std::string&)>(std::forward<PerFile>(perFile)));
}
