/*
 * Builds the preference panes with their icons and plugs the shell's windows into the registry as
 * callables. A request for the preferences travels from the registry's showPreferences through
 * MakePreferencePanes to RunPreferencesWindow, so panes are created when the window is asked for,
 * not at registration. The lambdas capture the raw alert and manager pointers, which therefore
 * have to stay valid as long as the registry can call them.
 */
#include "shell/PreferenceWindows.h"

#include <QPainter>

#include "shell/HADFirstRunViewController.h"
#include "shell/HardwareAccelManager.h"
#include "shell/PWKPreferenceWindowController.h"
#include "shell/PreferenceEditorPane.h"
#include "shell/PreferenceFolderPane.h"
#include "shell/PreferenceGeneralPane.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/VEGPUSettingViewController.h"
#include "shell/VideoEditorWndController.h"
#include "util/Localize.h"

QPixmap PreferencePaneIcon(const QString& name) {
    QPixmap icon(24, 24);
    // A new pixmap's contents are undefined, so it is cleared before the glyph is drawn.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the ending decides the colour: a name ending in "Nor", or in anything else but "On",
    // gives the grey pen.
    const bool on = name.endsWith(QLatin1String("On"));
    QPen pen(on ? QColor(Qt::white) : QColor(0x9a, 0x9a, 0x9a), 1.8);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name.contains(QLatin1String("General"))) {
        painter.drawEllipse(QRectF(5, 5, 14, 14));
        painter.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    } else if (name.contains(QLatin1String("Folder"))) {
        painter.drawRect(QRectF(4, 8, 16, 11));
        painter.drawLine(QPointF(4, 8), QPointF(8, 5));
        painter.drawLine(QPointF(8, 5), QPointF(12, 5));
    } else if (name.contains(QLatin1String("Editor"))) {
        painter.drawRect(QRectF(4, 5, 16, 14));
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
    } else {
        // The fallback for names that match none of the three words, which is how the "GPU" icons
        // get their glyph: a square with three short strokes above and below, at x = 9, 12 and 15.
        painter.drawRect(QRectF(6, 6, 12, 12));
        for (int i = 0; i < 3; ++i) {
            painter.drawLine(QPointF(9 + 3 * i, 3), QPointF(9 + 3 * i, 6));
            painter.drawLine(QPointF(9 + 3 * i, 18), QPointF(9 + 3 * i, 21));
        }
    }
    return icon;
}

std::vector<PWKPreferenceObject> MakePreferencePanes(VideoEditorAppWrapper* app, AlertService* alerts,
                                                     HardwareAccelManager* manager) {
    // Made apart from the others because setAccelManager is called on the concrete type, while the
    // table below holds base pointers.
    auto* gpu = new VEGPUSettingViewController(app);
    gpu->setAccelManager(manager);
    const std::pair<const char*, PreferencePaneBase*> panes[] = {
        {"General", new VEGeneralSettingViewController(app)},
        {"Folder", new VEFolderSettingViewController(app)},
        {"Editor", new VEEditorSettingViewController(app)},
        {"GPU Setting", gpu},
    };
    // Runs parallel to the table above, index by index. The last entry differs from its title:
    // "GPU Setting" is shown, but the icon name is built from "GPU", as in "VEPreferencesGPUNor".
    // A new pane needs an entry in both arrays and a higher loop bound.
    const char* const icons[] = {"General", "Folder", "Editor", "GPU"};
    std::vector<PWKPreferenceObject> objects;
    for (size_t i = 0; i < 4; ++i) {
        const auto& [title, pane] = panes[i];
        // Set before the pane is handed over, so the service is in place by the time the pane is
        // shown.
        pane->setAlertService(alerts);
        const QString icon = QStringLiteral("VEPreferences") + QString::fromLatin1(icons[i]);
        objects.emplace_back(PreferencePaneIcon(icon + QStringLiteral("Nor")), PreferencePaneIcon(icon + QStringLiteral("On")),
                             LocalizedString(QString::fromLatin1(title)), pane);
    }
    return objects;
}

void RunPreferencesWindow(QWidget* main, std::vector<PWKPreferenceObject> panes) {
    // The window lives on the stack and is destroyed when this function returns, so showWindow
    // must not return before the window is closed.
    PWKPreferenceWindowController window(std::move(panes), main);
    window.showWindow(main);
}

void ShowShortcutsWindow(QWidget* main, const QList<QVariantMap>& shortcuts) {
    VEAppShortcutsWindowController window(main);
    window.configureShortcuts(shortcuts);
    window.showWindow(main);
}

void RegisterPreferenceWindows(ShellWindowRegistry& registry, AlertService* alerts, HardwareAccelManager* manager) {
    // A null manager is resolved to the shared one when the question is asked, not at
    // registration.
    registry.hardwareDetected = [manager] { return (manager != nullptr ? *manager : HardwareAccelManager::ins()).detected(); };
    registry.makeFirstRunView = [manager]() -> std::unique_ptr<FirstRunHardwareView> {
        return std::make_unique<HADFirstRunViewController>(manager);
    };
    registry.showShortcuts = [](QWidget* main, const QList<QVariantMap>& shortcuts) {
        ShowShortcutsWindow(main, shortcuts);
    };
    registry.showPreferences = [alerts, manager](QWidget* main) {
        auto* window = qobject_cast<VideoEditorWndController*>(main);
        // A main window of another class, or one without a wrapper, has no settings to edit, so
        // the request is dropped silently.
        if (window == nullptr || window->app() == nullptr) {
            return;
        }
        RunPreferencesWindow(main, MakePreferencePanes(window->app(), alerts, manager));
    };
}
