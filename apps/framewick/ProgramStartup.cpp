#include "ProgramStartup.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include "base/LanguageBundle.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "app/AlertService.h"
#include "app/LocalFontConfiguration.h"
#include "app/VideoEffectLoader.h"
#include "audioeditor/AudioEffectBundleHost.h"
#include "platform/AppFolders.h"
#include "library/AppNodeFactory.h"
#include "shell/FCUpdateService.h"
#include "shell/PreferenceWindows.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/VideoEditorWndController.h"
#include "subtitle/DialoguePresetLoader.h"
#include "subeditors/crop/CommandWrapper.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "util/UiLanguage.h"

void PrepareProgramApplication() {
    QApplication::setApplicationName(QStringLiteral("Framewick"));
    QApplication::setOrganizationName(QStringLiteral("Morvanta"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(VideoEditorWndController::DarkPalette());
}

void InstallProgramServices() {
    SettleUILanguage(UserDefaults(), SystemPreferredLanguage());
    InstallTranslateCallbacks();
    InstallMainThreadDispatcher();
    InstallLibraryNodeFactory();       // before the bridge reads the catalogues
    InstallTimelineObjectFactory();    // before a project's timeline is mirrored
    InstallTimelineBookmarkMaker();    // its bookmark mirrors are the ruler's bookmark wrappers
    // The crop and motion editors' key-frame changes, recorded through a video clip's wrapper.
    SetSubChangeCommandMaker([](const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event) {
        CommandWrapper built(arguments, attribute, event);
        return built.takeCommand();
    });
    // The update window of the check-for-updates command.
    CurrentShellWindowRegistry().showUpgradeWindow = [](QWidget* main, const QString& serviceURL) {
        ShowCheckingUpgradeWindow(main, serviceURL);
    };
}

void RemoveProgramServices() {
    SetSubChangeCommandMaker(nullptr);
    RemoveMainThreadDispatcher();
}

AppDelegate::Options ProgramDelegateOptions(AlertService* alerts, bool exitAfterShow, QStringList relaunchOptions,
                                            const QString& installPrefix) {
    AppDelegate::Options options;
    options.alerts = alerts;
    // The update and news service of the process (it sends nothing without a service host).
    static FCUpdateService updates;
    options.updates = &updates;
    options.exitAfterShow = exitAfterShow;
    options.relaunchOptions = std::move(relaunchOptions);
    // The first-run hardware view, the preferences and the shortcuts windows.
    RegisterPreferenceWindows(CurrentShellWindowRegistry(), alerts);
    // Every window's icon (and the about window's picture): the one the install tree carries.
    const QString prefix = installPrefix.isEmpty() ? QString::fromStdString(InstallPrefix()) : installPrefix;
    const QIcon icon(prefix + QStringLiteral("/share/icons/hicolor/256x256/apps/framewick.png"));
    if (!icon.pixmap(64, 64).isNull()) {
        QApplication::setWindowIcon(icon);
    }
    options.makeWrapper = [alerts, installPrefix](AppWrapperDelegate* delegate) {
        VideoEditorAppWrapper::Options wrapperOptions;
        wrapperOptions.name = QStringLiteral("Framewick");
        wrapperOptions.alerts = alerts;
        if (!installPrefix.isEmpty()) {
            wrapperOptions.installPrefix = installPrefix.toStdString();
        }
        // The effect libraries of the install tree: the video effects and the transitions, and the
        // audio-effect bundles the audio editor offers.
        wrapperOptions.families.videoEffects = std::make_unique<VideoEffectLoader>();
        wrapperOptions.families.audioEffects = std::make_unique<AudioEffectBundleHost>();
        // The fonts (fontconfig's set-up and the local font database over the system's, the user's
        // and the program's font folders) and the dialogue style presets of the "sub_styles" folders.
        wrapperOptions.families.fonts = std::make_unique<LocalFontConfiguration>();
        wrapperOptions.families.dialoguePresets = std::make_unique<DialoguePresetLoader>();
        return VideoEditorAppWrapper::create(delegate, std::move(wrapperOptions));
    };
    return options;
}
