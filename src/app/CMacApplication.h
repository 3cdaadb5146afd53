#pragma once
// The application of this platform: builds the folders (XDG data folder, user media folders, the
// install tree's plug-in and data folders), installs the engine log, settles the UI language, runs
// the plug-in families and tells the user interface when the project becomes modified or closes.
// Made on the main thread by the user interface's application wrapper.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "app/AlertService.h"
#include "app/CApplication.h"
#include "app/EditorRegistry.h"
#include "app/NewProjectSettings.h"
#include "app/PluginFamilies.h"

class CMacApplication : public CApplication {
public:
    static constexpr const char* kSaveStatusChanged = "AppSaveStatusChanged";

    // What the user interface hands over. Hooks may be empty.
    struct BridgeHooks {
        // Posts a notification (e.g. "AppSaveStatusChanged") to the interface's observers.
        std::function<void(const char* name)> postNotification;
        // The open project is about to be cleared.
        std::function<void()> willClearProject;
        // The language the interface settled; empty: taken from the environment.
        std::string uiLanguage;
        // The install tree's prefix; empty: the one of the running program.
        std::string installPrefix;
        // Makes the inspector editors at start-up; empty: no editors.
        EditorFactory editorFactory;
        // Asks the user; null: every question is answered with its default (first) button.
        AlertService* alerts = nullptr;
    };

    CMacApplication(std::string name, BridgeHooks hooks, PluginFamilies families);
    ~CMacApplication() override;

    bool IsProjectModified() const { return modified_.load(); }
    // Stores the flag; a change posts "AppSaveStatusChanged" on the calling thread.
    void SetProjectModified(bool modified);
    // The language code stored under "lang" at start ("en" when none).
    const std::string& GetLanguage() const { return language_; }
    // The font folders of the system, in scan order: the font family's (the folders its font
    // configuration names); the usual folders without a font family.
    std::vector<std::string> GetSystemFontDirectories() const;

    // Stores the settings and creates the project from them, then saves it on the save thread.
    bool NewProject(const NewProjectSettings& settings);
    // Splits the chosen path into its folder and its stem and starts save-as.
    bool SaveProjectAs(const std::string& path);

    bool WillCloseProject() override;
    void SetModifiedState(bool modified) override;
    // Raises the modified flag; the first raise posts "AppSaveStatusChanged" on the main thread.
    void OnModelModified(bool modified) override;
    bool ApplyNewProjectSettings(ProjectInfo& project) override;

protected:
    bool InitEnvironment() override;
    bool InitLanguage() override;
    bool InitEditors() override;
    bool InitPluginHost() override;
    bool InitVideoEffectPlugin() override;
    bool InitAudioEffectPlugin() override;
    bool InitFontConfigure() override;
    bool InitTextEffecPlugin() override;

private:
    BridgeHooks hooks_;
    PluginFamilies families_;
    std::atomic<bool> modified_{false};
    std::string language_ = "en";
    std::optional<NewProjectSettings> newProjectSettings_;
};
