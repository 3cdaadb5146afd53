#include "app/CMacApplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/AppLog.h"
#include "app/MainThread.h"
#include "app/UserFolders.h"
#include "base/CConfigurations.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/Resource.h"
#include "resource/ResourceLists.h"

namespace {

bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

CMacApplication::CMacApplication(std::string name, BridgeHooks hooks, PluginFamilies families)
    : CApplication(std::move(name)), hooks_(std::move(hooks)), families_(std::move(families)) {
    MarkMainThread();
}

CMacApplication::~CMacApplication() {
    // No worker may still use the families or the log once they go.
    StopWorkers();
    CloseAppLogFile();
    families_ = PluginFamilies();
}

std::vector<std::string> CMacApplication::GetSystemFontDirectories() { return SystemFontFolders(); }

// ---- environment ----

bool CMacApplication::InitEnvironment() {
    const std::string prefix = hooks_.installPrefix.empty() ? InstallPrefix() : hooks_.installPrefix;
    bundlePath_ = prefix;
    applicationPath_ = prefix;
    moviesPath_ = XdgUserFolder("XDG_VIDEOS_DIR", "Videos");
    musicPath_ = XdgUserFolder("XDG_MUSIC_DIR", "Music");
    picturesPath_ = XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
    pluginPath_ = prefix + "/lib/framewick/plugins";
    pluginDataPath_ = prefix + "/share/framewick";
    appDataPath_ = XdgDataHome() + "/Morvanta/" + GetName();
    userPluginPath_ = appDataPath_ + "/plugin";
    tempPath_ = appDataPath_ + "/__Temp";

    const std::string fontWork = appDataPath_ + "/fc_temp";
    const std::string fontCache = appDataPath_ + "/fc_cache";
    for (const std::string& folder : {userPluginPath_, tempPath_, fontWork, fontCache}) {
        if (!MakeFolders(folder)) {
            FW_LOG(LOG_ERROR, "cannot create the folder %s (errno %d)", folder.c_str(), errno);
            return false;
        }
    }
    if (families_.fonts) {
        families_.fonts->SetupFontConfig(fontWork, fontCache, GetSystemFontDirectories());
    }
    const std::string lut = appDataPath_ + "/lut.json";
    if (!EntryExists(lut)) {
        CopyFile(pluginDataPath_ + "/OpenColor/lut.json", lut);
    }
    OpenAppLogFile(appDataPath_ + "/backend_log.log");
    CLogSetLogFunc(&AppLogSink);
    CLogStart(LOG_DEBUG, 1024);
    return true;
}

bool CMacApplication::InitLanguage() {
    language_ = SettledLanguage(hooks_.uiLanguage);
    if (CConfigurations* store = GetConfigurations()) {
        store->SetString("lang", language_);
    }
    if (families_.videoEffects) {
        families_.videoEffects->CheckOpenGL();
    }
    return true;
}

bool CMacApplication::InitEditors() {
    // The inspector editors register themselves once the editor registry exists; until then every
    // slot stays empty.
    return true;
}

// ---- project state ----

bool CMacApplication::ApplyNewProjectSettings(ProjectInfo& /*project*/) {
    // The new-project settings arrive with the editor registry; until then a project cannot be
    // created from them.
    FW_LOG(LOG_WARN, "no new-project settings to apply");
    return false;
}

void CMacApplication::SetProjectModified(bool modified) {
    if (modified_.exchange(modified) != modified && hooks_.postNotification) {
        hooks_.postNotification(kSaveStatusChanged);
    }
}

void CMacApplication::OnModelModified(bool /*modified*/) {
    if (modified_.exchange(true)) {
        return;
    }
    if (hooks_.postNotification) {
        RunOnMainThread([post = hooks_.postNotification] { post(kSaveStatusChanged); });
    }
}

bool CMacApplication::WillCloseProject() {
    if (const ProjectInfo* project = GetCurrentProject()) {
        const std::string autosave = project->projectFile + ".autosave";
        if (EntryExists(autosave) && std::remove(autosave.c_str()) != 0) {
            const int error = errno;
            FW_LOG(LOG_ERROR, "cannot delete the autosave copy %s (errno %d: %s)", autosave.c_str(), error,
                   std::strerror(error));
            return false;
        }
    }
    if (hooks_.willClearProject) {
        hooks_.willClearProject();
    }
    return true;
}

// ---- plug-in families ----

bool CMacApplication::InitPluginHost() { return true; }

bool CMacApplication::InitVideoEffectPlugin() {
    if (families_.videoEffects) {
        families_.videoEffects->Setup(this);
    }
    return true;
}

bool CMacApplication::InitAudioEffectPlugin() {
    if (!families_.audioEffects) {
        return true;
    }
    ResourceLists* target = GetResourceLists(LIST_AUDIO_EFFECTS);
    families_.audioEffects->SetPluginPath(GetPluginPath() + "/AudioEffect");
    families_.audioEffects->ModuleLoad(
        [this, target](Resource* effect, int current, int total, const char* bundlePath) {
            FW_LOG(LOG_DEBUG, "audioEffect plugin %s (%d/%d)", bundlePath != nullptr ? bundlePath : "", current,
                   total);
            if (effect != nullptr) {
                target->AddChild(effect);
                if (bundlePath != nullptr) {
                    ReportPluginLoadProgress(current, total, GetLastPathComponent(bundlePath).c_str());
                }
            }
            return !IsStopRequested();
        },
        "en");
    return true;
}

bool CMacApplication::InitFontConfigure() {
    if (!families_.fonts) {
        return false;
    }
    const std::string userFonts = GetUserPluginPath() + "/fonts";
    const std::string builtinFonts = GetPluginDataPath() + "/fonts";
    MakeFolders(userFonts);
    std::vector<std::string> folders = GetSystemFontDirectories();
    folders.push_back(userFonts);
    folders.push_back(builtinFonts);
    families_.fonts->AddFontDirectory(builtinFonts, false);
    int counter = 0;
    return families_.fonts->ScanFontDirectories(folders, [this, &counter](const char* text) {
        ++counter;
        ReportPluginLoadProgress(counter, -1, text);
        return !IsStopRequested();
    });
}

bool CMacApplication::InitTextEffecPlugin() {
    ResourceLists* target = GetResourceLists(LIST_TEXT_EFFECTS);
    int loaded = 0;
    // Numbers of a later folder continue after the items of the earlier ones.
    auto progress = [this, &loaded](int current, int total, const char* name) {
        const char* text = name != nullptr ? name : "";
        FW_LOG(LOG_DEBUG, "subtitle plugin %s (%d/%d)", text, current, total);
        ReportPluginLoadProgress(current + loaded, total, text);
        return !IsStopRequested();
    };
    for (const std::string& root : {GetUserPluginPath(), GetPluginDataPath()}) {
        if (IsStopRequested()) {
            return false;
        }
        loaded += LoadTextEffectPackages(this, target, root + "/subtitle_effects",
                                         [&progress](int current, int total, const char* name) {
                                             progress(current, total, name);
                                         },
                                         language_);
    }
    if (families_.dialoguePresets) {
        for (const std::string& root : {GetUserPluginPath(), GetPluginDataPath()}) {
            if (IsStopRequested()) {
                return false;
            }
            loaded += families_.dialoguePresets->LoadDialoguePresets(root + "/sub_styles", progress);
        }
    }
    return target->GetChildCount() > 0;
}
