#pragma once
// The windows of the application menu that other modules build: the first-run hardware view, the
// preferences and keyboard-shortcut windows, the update window, the about, log and debug windows
// and the colour panel. Each registers a maker here; a command whose window has no maker stays
// disabled, and without a first-run view start-up goes straight on to the main window.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The first-run hardware-encoder test view hosted by the start-up's check window.
class FirstRunHardwareView {
public:
    virtual ~FirstRunHardwareView() = default;
    // The view; the check window takes it as its content.
    virtual QWidget* view() = 0;
    // Called once when the user finished the test ("Next Step").
    virtual void setFinishBlock(std::function<void()> finish) = 0;
};

struct ShellWindowRegistry {
    // Whether a hardware-test result is cached; empty: as if it were (no test to run).
    std::function<bool()> hardwareDetected;
    std::function<std::unique_ptr<FirstRunHardwareView>()> makeFirstRunView;
    // Each shows its window over `main` (modal ones return when the window closed).
    std::function<void(QWidget* main)> showAbout;
    std::function<void(QWidget* main, const QList<QVariantMap>& shortcuts)> showShortcuts;
    std::function<void(QWidget* main)> showPreferences;
    std::function<void(QWidget* sender)> showLog;
    std::function<void(QWidget* sender)> showDebugSettings;
    std::function<void(QWidget* main, const QString& serviceURL)> showUpgradeWindow;
    // The colour panel starting at `start`; none when the user cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& start)> pickColor;
};

// The registry of the running program (empty until modules register). Not owned.
ShellWindowRegistry& CurrentShellWindowRegistry();
