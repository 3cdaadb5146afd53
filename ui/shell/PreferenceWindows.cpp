#include "shell/PreferenceWindows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

#include "controls/ModalRunner.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HardwareAccelManager.h"
#include "shell/PreferenceEditorPane.h"
#include "shell/PreferenceFolderPane.h"
#include "shell/PreferenceGeneralPane.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/VEGPUSettingViewController.h"
#include "shell/VideoEditorWndController.h"
#include "util/Localize.h"

std::vector<PreferencePaneEntry> MakePreferencePanes(VideoEditorAppWrapper* app, AlertService* alerts) {
    std::vector<PreferencePaneEntry> panes;
    panes.push_back({QStringLiteral("General"), QStringLiteral("VEPreferencesGeneralNor"),
                     QStringLiteral("VEPreferencesGeneralOn"), std::make_unique<VEGeneralSettingViewController>(app)});
    panes.push_back({QStringLiteral("Folder"), QStringLiteral("VEPreferencesFolderNor"),
                     QStringLiteral("VEPreferencesFolderOn"), std::make_unique<VEFolderSettingViewController>(app)});
    panes.push_back({QStringLiteral("Editor"), QStringLiteral("VEPreferencesEditorNor"),
                     QStringLiteral("VEPreferencesEditorOn"), std::make_unique<VEEditorSettingViewController>(app)});
    panes.push_back({QStringLiteral("GPU Setting"), QStringLiteral("VEPreferencesGPUNor"),
                     QStringLiteral("VEPreferencesGPUOn"), std::make_unique<VEGPUSettingViewController>(app)});
    for (PreferencePaneEntry& entry : panes) {
        entry.pane->setAlertService(alerts);
    }
    return panes;
}

void RunPreferencesWindow(QWidget* main, std::vector<PreferencePaneEntry>& panes) {
    QDialog window(main);
    window.setObjectName(QStringLiteral("PreferencesWindow"));
    window.setWindowTitle(LocalizedString(QStringLiteral("Preferences")));
    auto* row = new QHBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("paneList"));
    list->setFixedWidth(160);
    auto* stack = new QStackedWidget(&window);
    for (PreferencePaneEntry& entry : panes) {
        list->addItem(LocalizedString(entry.title));
        stack->addWidget(entry.pane.get());
    }
    row->addWidget(list);
    row->addWidget(stack, 1);
    QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    list->setCurrentRow(0);
    window.resize(780, 460);
    if (main != nullptr) {
        window.move(main->frameGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
    }
    window.setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(window);
    for (PreferencePaneEntry& entry : panes) {
        entry.pane->storeSetting();
    }
    // The panes go with their entries, not with the window.
    for (PreferencePaneEntry& entry : panes) {
        entry.pane->setParent(nullptr);
    }
}

void ShowShortcutsWindow(QWidget* main, const QList<QVariantMap>& shortcuts) {
    VEAppShortcutsWindowController window(main);
    window.configureShortcuts(shortcuts);
    window.showWindow(main);
}

void RegisterPreferenceWindows(ShellWindowRegistry& registry, AlertService* alerts, HardwareAccelManager* manager) {
    registry.hardwareDetected = [manager] { return (manager != nullptr ? *manager : HardwareAccelManager::ins()).detected(); };
    registry.makeFirstRunView = [manager]() -> std::unique_ptr<FirstRunHardwareView> {
        return std::make_unique<HADFirstRunViewController>(manager);
    };
    registry.showShortcuts = [](QWidget* main, const QList<QVariantMap>& shortcuts) {
        ShowShortcutsWindow(main, shortcuts);
    };
    registry.showPreferences = [alerts](QWidget* main) {
        auto* window = qobject_cast<VideoEditorWndController*>(main);
        if (window == nullptr || window->app() == nullptr) {
            return;
        }
        std::vector<PreferencePaneEntry> panes = MakePreferencePanes(window->app(), alerts);
        RunPreferencesWindow(main, panes);
    };
}
