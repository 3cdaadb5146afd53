/*
 * Carries out the platform's part of start-up, project creation and closing for CApplication.
 * InitEnvironment settles the folder paths first, since the plug-in steps build their search
 * folders on them, and InitLanguage has to precede InitTextEffecPlugin, which hands language_ to
 * its loader. A new project's settings travel through newProjectSettings_: NewProject stores them
 * and ApplyNewProjectSettings checks them, copies them into the project and clears them. The
 * atomic modified_ flag is shared by three setters, which notify the interface when its value
 * changes. The loaders' progress callbacks watch IsStopRequested, so that a shutdown need not wait
 * for a whole scan.
 */
#include "app/CMacApplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/AppLog.h"
#include "app/FolderLoadProgress.h"
#include "app/MainThread.h"
#include "app/ProjectJson.h"
#include "app/UserFolders.h"
#include "base/CConfigurations.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/LanguageBundle.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/Resource.h"
#include "resource/ResourceLists.h"

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone. A failed lstat
// for whatever reason, a forbidden folder included, reads as absent.
bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

CMacApplication::CMacApplication(std::string name, BridgeHooks hooks, PluginFamilies families)
    : CApplication(std::move(name)), hooks_(std::move(hooks)), families_(std::move(families)) {
    // The constructing thread is recorded as the main thread, so the object must be made there;
    // RunOnMainThread notifications depend on it.
    MarkMainThread();
}

CMacApplication::~CMacApplication() {
    // No worker may still use the families or the log once they go.
    StopWorkers();
    CloseAppLogFile();
    // Released here rather than by member destruction, so that language_ and modified_ still exist
    // while the families shut down.
    families_ = PluginFamilies();
}

std::vector<std::string> CMacApplication::GetSystemFontDirectories() const {
    return families_.fonts ? families_.fonts->SystemFontDirectories() : SystemFontFolders();
}

// ---- environment ----

bool CMacApplication::InitEnvironment() {
    const std::string prefix = hooks_.installPrefix.empty() ? InstallPrefix() : hooks_.installPrefix;
    bundlePath_ = prefix;
    applicationPath_ = prefix;
    moviesPath_ = XdgUserFolder("XDG_VIDEOS_DIR", "Videos");
    musicPath_ = XdgUserFolder("XDG_MUSIC_DIR", "Music");
    picturesPath_ = XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
    pluginPath_ = prefix + "/lib/framewick/plugins";
    pluginDataPath_ = ResourceFolder(prefix);
    appDataPath_ = XdgDataHome() + "/Morvanta/" + GetName();
    userPluginPath_ = appDataPath_ + "/plugin";
    tempPath_ = appDataPath_ + "/__Temp";

    const std::string fontWork = appDataPath_ + "/fc_temp";
    const std::string fontCache = appDataPath_ + "/fc_cache";
    // The first folder that cannot be made ends start-up. environmentFailure_ then keeps the path
    // that failed, which may be a parent of the wanted folder, together with its error number.
    for (const std::string& folder : {userPluginPath_, tempPath_, fontWork, fontCache}) {
        std::string failed;
        int error = 0;
        if (!MakeFolders(folder, &failed, &error)) {
            FW_LOG(LOG_ERROR, "cannot create the folder %s for %s: %s", failed.c_str(), folder.c_str(),
                   std::strerror(error));
            environmentFailure_ = {failed, error};
            return false;
        }
    }
    // Comes after the loop because the font configuration is given the work and cache folders made
    // there.
    if (families_.fonts) {
        families_.fonts->SetupFontConfig(fontWork, fontCache, GetSystemFontDirectories());
    }
    const std::string lut = appDataPath_ + "/lut.json";
    // Copied just when no entry is there, so a lut.json already in the data folder survives later
    // starts.
    if (!EntryExists(lut)) {
        CopyFile(pluginDataPath_ + "/OpenColor/lut.json", lut);
    }
    const std::string logPath = appDataPath_ + "/backend_log.log";
    // Cleared so that a value left by an earlier call is not reported as the reason the log failed
    // to open. If it is still 0 after a failure, the general wording below is used.
    errno = 0;
    const bool logOpen = OpenAppLogFile(logPath);
    const int logError = errno;
    // The sink goes in before the log starts, and the warning below follows both so that it
    // reaches the log window. A log file that cannot be opened does not fail start-up.
    CLogSetLogFunc(&AppLogSink);
    CLogStart(CLogStartLevel(), 1024);
    if (!logOpen) {
        // Said once, on the error stream and in the log window: nobody looks for a file that is not
        // there.
        const char* reason = logError != 0 ? std::strerror(logError) : "it cannot be opened";
        std::fprintf(stderr, "the log file %s cannot be written: %s\n", logPath.c_str(), reason);
        FW_LOG(LOG_WARN, "the log file %s cannot be written: %s", logPath.c_str(), reason);
    }
    return true;
}

bool CMacApplication::InitLanguage() {
    language_ = SettledLanguage(hooks_.uiLanguage);
    // The settled code is written back so that readers of "lang" see the same language as
    // GetLanguage; without a store only language_ holds it.
    if (CConfigurations* store = GetConfigurations()) {
        store->SetString("lang", language_);
    }
    if (families_.videoEffects) {
        families_.videoEffects->CheckOpenGL();
    }
    return true;
}

bool CMacApplication::InitEditors() {
    if (!hooks_.editorFactory) {
        return true;
    }
    // The creation order comes from the registry, and each editor is made with the submodule order
    // of its own type. No factory means no editors, which still counts as success.
    for (int type : EditorCreationOrder()) {
        RegisterEditor(type, hooks_.editorFactory(type, GetSubmodulesOrder(type)));
    }
    return true;
}

// ---- project state ----

std::string TruncateUtf16Units(const std::string& text, size_t limit) {
    // Counts UTF-16 units while stepping over whole UTF-8 characters, so a character is never
    // split. With limit 3, "a", a four-byte character and "b" cost 1 + 2 + 1: the "b" would make
    // 4, so the first 5 bytes are returned.
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        if (lead < 0x80) {
            // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so they are
            // refused as malformed.
            length = 1;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            // Leads above 0xF4 would encode values past U+10FFFF, the end of Unicode.
            length = 3;
        } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
            length = 4;
        } else {
            // Malformed text yields an empty string, which ApplyNewProjectSettings refuses just
            // like a missing name. Bytes after the cut are not examined.
            return std::string();
        }
        if (i + length > text.size()) {
            return std::string();
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return std::string();
            }
        }
        // Four-byte characters lie above U+FFFF and take a surrogate pair in UTF-16, hence two
        // units.
        const size_t need = length == 4 ? 2 : 1;
        if (units + need > limit) {
            break;
        }
        units += need;
        i += length;
    }
    return text.substr(0, i);
}

namespace {

// Reads text such as "{1920, 1080}"; blanks in the pattern match any amount of white space,
// including none. The numbers may be used only on true, since a partial match can already have set
// the width.
bool ParseSizeString(const std::string& text, double& width, double& height) {
    return std::sscanf(text.c_str(), " { %lf , %lf }", &width, &height) == 2;
}

uint8_t ColorByte(double component) {
    const double scaled = component * 255.0;
    // Written as a negation so that NaN, which fails every comparison, gives 0 along with zero and
    // negative values. Other values are cut, not rounded: 0.5 gives 127.5 and so 127.
    if (!(scaled > 0.0)) {
        return 0;
    }
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

}  // namespace

bool CMacApplication::ApplyNewProjectSettings(ProjectInfo& project) {
    if (!newProjectSettings_) {
        FW_LOG(LOG_WARN, "no new-project settings to apply");
        return false;
    }
    // A reference into the optional, so it dies with the reset at the end; nothing may read it
    // after that.
    const NewProjectSettings& settings = *newProjectSettings_;
    auto ask = [this](const std::string& text, const std::vector<std::string>& buttons) {
        std::vector<std::string> localized;
        for (const std::string& button : buttons) {
            localized.push_back(LocalizedStringFromBundle(button));
        }
        // Answers are numbered from 1000 in button order, so 1001 below is "Cancel". Without an
        // alert service the result is the first button, which means an existing folder is accepted
        // for replacement.
        return hooks_.alerts != nullptr ? hooks_.alerts->RunModal(text, localized) : 1000;
    };
    const std::string name = TruncateUtf16Units(settings.name.value_or(std::string()), 128);
    // A slash in the name would put the project in another folder, and a NUL would end the path
    // early in C calls such as lstat.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || !settings.path || settings.path->empty()) {
        FW_LOG(LOG_ERROR, "the new project needs a file name and a folder");
        ask(LocalizedStringFromBundle("The project name is not valid!"), {"OK"});
        return false;
    }
    project.name = name;
    IPlayerInfo* player = project.GetPlayerInfo();
    double width = 0;
    double height = 0;
    // A missing or unreadable resolution leaves the size that the project already has.
    if (settings.resolution && ParseSizeString(*settings.resolution, width, height)) {
        project.width = static_cast<int32_t>(width);
        project.height = static_cast<int32_t>(height);
        if (player != nullptr) {
            player->SetResolution(project.width, project.height);
        }
    }
    if (settings.color) {
        project.red = ColorByte(settings.color->red);
        project.green = ColorByte(settings.color->green);
        project.blue = ColorByte(settings.color->blue);
        if (player != nullptr) {
            player->SetBackgroundColor(project.red, project.green, project.blue);
        }
    }
    // The rate is held as whole frames over 1: "25" becomes 25/1, and a missing setting becomes
    // 30/1.
    project.frameRateNum = settings.framerate ? static_cast<int32_t>(std::atof(settings.framerate->c_str())) : 30;
    project.frameRateDen = 1;
    if (player != nullptr) {
        player->SetFrameRate(project.frameRateNum, project.frameRateDen);
    }
    const std::string folder = *settings.path + "/" + name + "." + GetProjectBundleExtension();
    // Both prefix tests below include the closing slash, so that "/v/ab" is not taken for the
    // parent of "/v/abc/file".
    const ProjectInfo* open = GetCurrentProject();
    // Neither over the open project nor inside its folder.
    if (open != nullptr && (open->projectFile.compare(0, folder.size() + 1, folder + "/") == 0 ||
                            (!open->folder.empty() && folder.compare(0, open->folder.size() + 1, open->folder + "/") == 0))) {
        ask(LocalizedStringFromBundle("The project is editing!"), {"OK"});
        return false;
    }
    if (EntryExists(folder)) {
        const std::string question =
            LocalizedStringFromBundle("The project has existed, Do you want to replace it?") + "\n" + folder;
        if (ask(question, {"OK", "Cancel"}) == 1001) {
            return false;
        }
        // CreateNewProject replaces the folder once the new project is written.
    }
    project.folder = folder;
    // Cleared on success only; after a refusal the settings stay until NewProject overwrites them.
    newProjectSettings_.reset();
    return true;
}

bool CMacApplication::NewProject(const NewProjectSettings& settings) {
    // Must be stored before CreateNewProject, which takes no argument; ApplyNewProjectSettings
    // picks them up from here.
    newProjectSettings_ = settings;
    if (!CreateNewProject()) {
        return false;
    }
    return SaveProject();
}

bool CMacApplication::SaveProjectAs(const std::string& path) {
    return SaveAsProject(GetParentPath(path), GetFileStem(path));
}

void CMacApplication::SetModifiedState(bool modified) {
    // The exchange sets the flag and tells its old value in one step, so of several threads making
    // the same change just one posts. The hook is copied into the closure, which therefore does
    // not need this object when it runs.
    if (modified_.exchange(modified) == modified || !hooks_.postNotification) {
        return;
    }
    RunOnMainThread([post = hooks_.postNotification] { post(kSaveStatusChanged); });
}

void CMacApplication::SetProjectModified(bool modified) {
    // Counted even if the flag is already raised, because the count follows edits and the flag
    // only follows the saved state.
    if (modified) {
        CountModelChange();
    }
    if (modified_.exchange(modified) != modified && hooks_.postNotification) {
        hooks_.postNotification(kSaveStatusChanged);
    }
}

void CMacApplication::OnModelModified(bool /*modified*/) {
    CountModelChange();
    // The argument is ignored: a model change can raise the flag but never lower it. Later edits
    // are counted above and leave here without another notification.
    if (modified_.exchange(true)) {
        return;
    }
    if (hooks_.postNotification) {
        RunOnMainThread([post = hooks_.postNotification] { post(kSaveStatusChanged); });
    }
}

bool CMacApplication::WillCloseProject() {
    // A project that never loaded completely leaves its folder as it found it.
    if (const ProjectInfo* project = GetCurrentProject(); project != nullptr && IsProjectReady()) {
        const std::string autosave = project->projectFile + ".autosave";
        if (EntryExists(autosave) && std::remove(autosave.c_str()) != 0) {
            // Saved at once, as the logging call could change errno before it is printed.
            const int error = errno;
            FW_LOG(LOG_ERROR, "cannot delete the autosave copy %s (errno %d: %s)", autosave.c_str(), error,
                   std::strerror(error));
            return false;
        }
    }
    // Reached only when no autosave copy stands in the way; a failed deletion returns earlier, so
    // the interface is not told of a clearing that is refused.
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
            // A null effect is logged but neither added nor shown as progress.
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
    // Unlike the video and audio steps, a missing family is a failure here.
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
        // The scan hands over names without a total, so -1 is passed in its place and only the
        // running count grows.
        ReportPluginLoadProgress(counter, -1, text);
        return !IsStopRequested();
    });
}

bool CMacApplication::InitTextEffecPlugin() {
    ResourceLists* target = GetResourceLists(LIST_TEXT_EFFECTS);
    const std::vector<std::string> roots{GetUserPluginPath(), GetPluginDataPath()};
    std::vector<std::string> folders;
    for (const std::string& root : roots) {
        folders.push_back(root + "/subtitle_effects");
    }
    // These folders are listed only when the preset loader exists, which is what lets the loop
    // below call it without a test.
    if (families_.dialoguePresets) {
        for (const std::string& root : roots) {
            folders.push_back(root + "/sub_styles");
        }
    }
    // Every folder's entries are counted first (the preset loader visits the same entries), so
    // the reports of all folders run against one total and never pass it.
    std::vector<int> counted;
    for (const std::string& folder : folders) {
        counted.push_back(CountTextEffectEntries(folder));
    }
    // The counts are in folder order, the same order in which the loop below loads and calls
    // nextFolder; the two must stay in step.
    FolderLoadProgress overall(std::move(counted));
    auto progress = [this, &overall](int current, int total, const char* name) {
        const char* text = name != nullptr ? name : "";
        FW_LOG(LOG_DEBUG, "subtitle plugin %s (%d/%d)", text, current, total);
        const auto [position, whole] = overall.report(current, total);
        ReportPluginLoadProgress(position, whole, text);
        return !IsStopRequested();
    };
    for (size_t i = 0; i < folders.size(); ++i) {
        // The effect loader's callback returns nothing, so the stop answer of `progress` is
        // dropped there; this test keeps the next folder from starting.
        if (IsStopRequested()) {
            return false;
        }
        // With two roots, indexes 0 and 1 are effect folders and 2 and 3 preset folders, the
        // user's folder first in each pair.
        const bool presets = i >= roots.size();
        const int items = presets ? families_.dialoguePresets->LoadDialoguePresets(folders[i], progress)
                                  : LoadTextEffectPackages(this, target, folders[i],
                                                           [&progress](int visited, int total, const char* name) {
                                                               // The entry being read counts as done.
                                                               progress(visited + 1, total, name);
                                                           },
                                                           language_);
        overall.nextFolder(items);
    }
    // Success depends on the effect list alone; the preset loader is not given this list, so
    // presets by themselves do not count.
    return target->GetChildCount() > 0;
}
