#pragma once
// What the video-effect loader needs of the application that hosts it: its folders and settings,
// the steps of start-up that live above the GL layer (the built-in filter programs, the LUT
// manager) and the effect catalogue. The application core implements it; the loader stays below
// the model and the application.

#include <string>
#include <vector>

class IVideoEffectFilter;

// One library filter as it enters the catalogue.
struct VideoEffectCatalogueEntry {
    std::string id;
    std::string name;
    std::string describe;
    std::string imagePath;  // library folder + "/" + the filter's image name
    std::string typeName;   // "VideoEffectResource" or "VideoTransiResource"
    int listIndex = 0;      // 0 video effects, 1 video transitions
    std::vector<std::string> folders;  // catalogue folders below the list, outermost first
    double defaultDurationSec = 0.0;
    // How far the loading is once this entry is in: `loaded` of `total` (both -1 when the loader
    // does not know how many libraries it loads).
    int loaded = -1;
    int total = -1;
};

class IVideoEffectHost {
public:
    virtual ~IVideoEffectHost() = default;

    // The settings string "lang" (default "en").
    virtual std::string language() = 0;
    // The built-in plug-in folder (lib/framewick/plugins) and the user's (<app data>/plugin).
    virtual std::string pluginPath() = 0;
    virtual std::string userPluginPath() = 0;
    // Whether libraries of the user plug-in folder may be loaded at all (a setting).
    virtual bool userPluginsEnabled() = 0;
    // The install prefix, its read-only data folder (share/framewick), the user's Pictures folder,
    // the application-data folder and the open project's folder ("" without one).
    virtual std::string bundlePath() = 0;
    virtual std::string resourcePath() = 0;
    virtual std::string picturesPath() = 0;
    virtual std::string appDataPath() = 0;
    virtual std::string projectFolder() = 0;
    // The universal parameter panel handed to every library (may be null).
    virtual void* universalEditor() = 0;

    // Start-up steps run with the compile context current.
    virtual void compileBuiltinPrograms() = 0;
    virtual void startLutManager() = 0;

    // Makes the catalogue entry, hands it to `filter` (setEffectRes), files it in its folders and
    // reports the progress. Called on the loading thread.
    virtual void addCatalogueEntry(IVideoEffectFilter* filter, const VideoEffectCatalogueEntry& entry) = 0;
    // The current duration of new uses of a catalogue entry that addCatalogueEntry made.
    virtual double catalogueDuration(void* effectResource) = 0;
    // A library that added no entry (it did not open, or it has no filters) still counts: library
    // `loaded` of `total` is done. Called on the loading thread.
    virtual void libraryDone(int /*loaded*/, int /*total*/, const std::string& /*name*/) {}
};
