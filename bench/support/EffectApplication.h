#pragma once
// The application of the export and playback benchmarks: started with the effect library (for the
// dissolve) from an install prefix staged in a scratch folder, with the player's pictures as the
// program has them, and its own data and configuration folders there. FW_SHARE_DIR_BUILD and
// FW_VIDFX_LIBRARY name the build's staged share folder and effect library. A benchmark that needs
// more of the program's start-up hands over the further families (fonts, dialogue presets) and the
// folders of the share folder they read (the title packages' "subtitle_effects", "sub_styles").

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <stdlib.h>

#include "app/CMacApplication.h"
#include "app/LocalFontConfiguration.h"
#include "app/VideoEffectLoader.h"
#include "base/BuildPlace.h"
#include "subtitle/DialoguePresetLoader.h"
#include "subtitle/subtitle_effect.h"

namespace fwbench {

// The started application once it finished loading; null with `why` set when staging or starting
// failed.
inline std::unique_ptr<CMacApplication> StartEffectApplication(const std::string& scratch, std::string* why,
                                                               PluginFamilies more = {},
                                                               const std::vector<std::string>& shareFolders = {}) {
    namespace fs = std::filesystem;
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    const std::string prefix = scratch + "/prefix";
    const std::string effects = prefix + "/lib/framewick/plugins/VideoEffect";
    std::error_code ec;
    fs::create_directories(effects, ec);
    fs::create_directories(prefix + "/share/framewick", ec);
    fs::copy(std::string(FW_SHARE_DIR_BUILD) + "/PlayerRC", prefix + "/share/framewick/PlayerRC",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    fs::copy_file(FW_VIDFX_LIBRARY, effects + "/libvidfx.so", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        *why = std::string("cannot stage ") + FW_VIDFX_LIBRARY + ": " + ec.message();
        return nullptr;
    }
    for (const std::string& folder : shareFolders) {
        fs::copy(std::string(FW_SHARE_DIR_BUILD) + "/" + folder, prefix + "/share/framewick/" + folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot stage the share folder's " + folder + ": " + ec.message();
            return nullptr;
        }
    }
    CMacApplication::BridgeHooks hooks;
    hooks.installPrefix = prefix;
    PluginFamilies families;
    families.videoEffects = std::make_unique<VideoEffectLoader>();
    families.audioEffects = std::move(more.audioEffects);
    families.fonts = std::move(more.fonts);
    families.dialoguePresets = std::move(more.dialoguePresets);
    auto app = std::make_unique<CMacApplication>("FramewickBench", std::move(hooks), std::move(families));
    if (!app->Init(true)) {
        *why = "the application did not start";
        return nullptr;
    }
    while (app->IsLoading()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return app;
}

// The same, with the share folder's colour configuration, which the LUT library reads at start-up
// as in the program (without it the library reports it missing); with `titles`, also what the
// program's start-up sets up for titles: the font configuration and the local font database over the
// system's, the user's and the program's font folders, the dialogue presets, and the title packages of
// the staged share folder.
inline std::unique_ptr<CMacApplication> StartEffectApplication(const std::string& scratch, std::string* why,
                                                               bool titles) {
    PluginFamilies more;
    std::vector<std::string> shareFolders{"OpenColor"};
    if (titles) {
        InstallSubtitleLibrary();
        more.fonts = std::make_unique<LocalFontConfiguration>();
        more.dialoguePresets = std::make_unique<DialoguePresetLoader>();
        shareFolders.insert(shareFolders.end(), {"subtitle_effects", "sub_styles"});
    }
    return StartEffectApplication(scratch, why, std::move(more), shareFolders);
}

}  // namespace fwbench
