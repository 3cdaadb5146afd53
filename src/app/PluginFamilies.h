#pragma once
// The plug-in families the application loads at start, each behind a small interface so that the
// application core does not depend on the libraries that implement them. Every progress function
// answers whether loading should go on (false once the application shuts down).

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CApplication;
class Resource;

// The video-effect manager: reads the effect libraries of the plug-in and user plug-in folders
// into lists 0 (effects) and 1 (transitions), reporting each library through
// CApplication::ReportPluginLoadProgress.
class IVideoEffectLoader {
public:
    virtual ~IVideoEffectLoader() = default;
    virtual bool Setup(CApplication* application) = 0;
    // Probes for OpenGL 3.3 and logs when it is missing.
    virtual void CheckOpenGL() = 0;
};

// The audio-effect host: scans a folder for effect bundles and keeps the loaded ones open until it
// is destroyed. Progress hands over one resource per effect found (owned by the receiver; null when
// the bundle gave no effect) with the bundle path.
class IAudioEffectHost {
public:
    using Progress = std::function<bool(Resource* effect, int current, int total, const char* bundlePath)>;
    virtual ~IAudioEffectHost() = default;
    virtual void SetPluginPath(const std::string& path) = 0;
    virtual void ModuleLoad(const Progress& progress, const std::string& language) = 0;
};

// The font configuration and the local font database.
class IFontConfiguration {
public:
    using Progress = std::function<bool(const char* text)>;
    virtual ~IFontConfiguration() = default;
    // The system's font folders, in scan order (the folders the font configuration names).
    virtual std::vector<std::string> SystemFontDirectories() = 0;
    virtual bool SetupFontConfig(const std::string& workFolder, const std::string& cacheFolder,
                                 const std::vector<std::string>& fontFolders) = 0;
    // With keep false the engine's folder list is emptied first.
    virtual void AddFontDirectory(const std::string& folder, bool keep) = 0;
    virtual bool ScanFontDirectories(const std::vector<std::string>& folders, const Progress& progress) = 0;
};

// The dialogue style presets of the subtitle library.
class IDialoguePresets {
public:
    // `current`: the folder's presets done, counting the one being read (1 for the first);
    // `total`: the folder's own count of them, or -1 when it has none.
    using Progress = std::function<bool(int current, int total, const char* name)>;
    virtual ~IDialoguePresets() = default;
    // Loads the presets of a folder; answers the number loaded.
    virtual int LoadDialoguePresets(const std::string& folder, const Progress& progress) = 0;
};

// The families a platform application is built with; a family left empty loads nothing.
struct PluginFamilies {
    std::unique_ptr<IVideoEffectLoader> videoEffects;
    std::unique_ptr<IAudioEffectHost> audioEffects;
    std::unique_ptr<IFontConfiguration> fonts;
    std::unique_ptr<IDialoguePresets> dialoguePresets;
};
