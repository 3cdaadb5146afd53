/*
 * Answers each window request with one line in the rough log and returns at once, so a caller gets
 * no modal wait here.
 */
#include "shell/ShellServices.h"

#include "util/DNLogger.h"

void NullShellWindows::showUpgradeWindow(const QString&, std::shared_ptr<const UpdateReply>) {
    DNRoughLog("upgrade window: not available");
}

void NullShellWindows::showNewsWindow() {
    DNRoughLog("news window: not available");
}

void NullShellWindows::showForcedUpdateWindow() {
    DNRoughLog("forced update window: not available");
}

void NullShellWindows::showNewProjectWindow() {
    DNRoughLog("new project window: not available");
}
