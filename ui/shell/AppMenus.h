#pragma once
// The application menu's rules without widgets: the tags of the commands the application dispatches
// by number, when each is enabled, and the key of a command from the shortcut table.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace MenuTag {
constexpr int kImportMedia = 2008;
constexpr int kRippleDelete = 3008;
constexpr int kSplitSelected = 3011;
constexpr int kSplitAll = 3012;
constexpr int kPlayPause = 5005;
constexpr int kPause = 5006;
constexpr int kPreviousFrame = 5007;
constexpr int kNextFrame = 5008;
constexpr int kExportVideoAudio = 6001;
constexpr int kExportVideo = 6002;
constexpr int kExportAudio = 6003;
constexpr int kUserGuide = 8001;
constexpr int kHomePage = 8003;
}  // namespace MenuTag

// What the enabling of the application's menu items looks at.
struct MenuFacts {
    bool hardwareTesting = false;
    bool editorExists = false;
    bool sheetAttached = false;  // a window-modal dialog hangs on the main window
    bool modalWindow = false;    // an application-modal window runs
    // The timeline's answers to validateButton with -999, 1 and 2.
    bool rippleDeleteValid = false;
    bool splitSelectedValid = false;
    bool splitAllValid = false;
    bool textInputFocused = false;  // the main window's focus is in a text input
    bool playerHasAudio = false;
    bool playerHasVideo = false;
};

// The rule for every item of the application: nothing while the hardware test runs, before the editor
// exists, while a sheet hangs on the main window or a modal window runs.
bool MenuGeneralRule(const MenuFacts& facts);
// The general rule and then the tag's own condition (untagged items and other tags: the rule alone).
bool MenuItemEnabled(int tag, const MenuFacts& facts);
// The timeline's edit commands of the Edit menu (undo, the clipboard, delete, select all, markers),
// which reach the timeline wherever the focus is in the main window: the general rule, no text input
// focused (it keeps its own editing keys) and the command's own answer (`commandValid`).
bool MenuEditCommandEnabled(bool commandValid, const MenuFacts& facts);
// The editor event a tag sends (import 0, play/pause 1, pause 2, frames 3 and 4, exports 5 to 7); -1
// for a tag that is not an editor event.
int MenuTagEditorEvent(int tag);

// The key text of the command named `title` (trailing "..." ignored) in the shortcut table of
// {"name", "shortcut"} rows; empty when the table has none.
QString ShortcutForCommand(const QList<QVariantMap>& table, const QString& title);
// "Save Project As..." → "Save Project As".
QString CommandNameOfTitle(const QString& title);
