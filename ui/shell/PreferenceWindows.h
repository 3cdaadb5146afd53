#pragma once
// The windows of this part of the shell in the program's window registry: the first-run hardware
// view (while no encoder test result is saved), the preferences window with its four panes, and the
// keyboard-shortcuts window.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class AlertService;
class HardwareAccelManager;
class PreferencePaneBase;
class QWidget;
class VideoEditorAppWrapper;
struct ShellWindowRegistry;

// One pane of the preferences window: its title key, its two icon names and the pane.
struct PreferencePaneEntry {
    QString title;
    QString image;
    QString highlightedImage;
    std::unique_ptr<PreferencePaneBase> pane;
};

// The four panes in window order ("General", "Folder", "Editor", "GPU Setting"), made anew for every
// opening over `app`; their questions go to `alerts` (null: the kit's alert panel).
std::vector<PreferencePaneEntry> MakePreferencePanes(VideoEditorAppWrapper* app, AlertService* alerts);

// Shows the panes in the preferences window over `main`, modally; when the window closes every pane
// stores its settings, in list order, and the call returns.
void RunPreferencesWindow(QWidget* main, std::vector<PreferencePaneEntry>& panes);

// Shows the shortcuts window with `shortcuts` ("name", "shortcut") over `main`; returns when closed.
void ShowShortcutsWindow(QWidget* main, const QList<QVariantMap>& shortcuts);

// Registers the three windows; `alerts` and `manager` (null: the process's encoder test manager) are
// not owned and outlive the registry's use.
void RegisterPreferenceWindows(ShellWindowRegistry& registry, AlertService* alerts,
                               HardwareAccelManager* manager = nullptr);
