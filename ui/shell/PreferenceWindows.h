#pragma once
// The windows of this part of the shell in the program's window registry: the first-run hardware
// view (while no encoder test result is saved), the preferences window with its four panes, and the
// keyboard-shortcuts window.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

#include "shell/PWKPreferenceObject.h"

class AlertService;
class HardwareAccelManager;
class QWidget;
class VideoEditorAppWrapper;
struct ShellWindowRegistry;

// The icon of a pane in the window's list: "VEPreferencesGeneralNor", "VEPreferencesGeneralOn" and
// the same for "Folder", "Editor" and "GPU" (drawn here; a grey glyph, white when highlighted).
QPixmap PreferencePaneIcon(const QString& name);

// The four panes in window order ("General", "Folder", "Editor", "GPU Setting", titles translated),
// made anew for every opening over `app`; their questions go to `alerts` (null: the kit's alert
// panel), the GPU pane's encoder test to `manager` (null: the process's). The window the descriptors
// are handed to owns the panes.
std::vector<PWKPreferenceObject> MakePreferencePanes(VideoEditorAppWrapper* app, AlertService* alerts,
                                                     HardwareAccelManager* manager = nullptr);

// Shows the panes in the preferences window over `main`, modally; when the window closes every pane
// stores its settings, in list order, and the call returns.
void RunPreferencesWindow(QWidget* main, std::vector<PWKPreferenceObject> panes);

// Shows the shortcuts window with `shortcuts` ("name", "shortcut") over `main`; returns when closed.
void ShowShortcutsWindow(QWidget* main, const QList<QVariantMap>& shortcuts);

// Registers the three windows; `alerts` and `manager` (null: the process's encoder test manager) are
// not owned and outlive the registry's use.
void RegisterPreferenceWindows(ShellWindowRegistry& registry, AlertService* alerts,
                               HardwareAccelManager* manager = nullptr);
