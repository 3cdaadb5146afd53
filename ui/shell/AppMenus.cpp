/*
 * Decides from a snapshot of facts which menu commands are enabled, and maps command tags to
 * editor events and titles to shortcut keys. Both enabling functions start from MenuGeneralRule,
 * so a blocked application disables every command whatever its own condition says. The functions
 * keep no state.
 */
#include "shell/AppMenus.h"

bool MenuGeneralRule(const MenuFacts& facts) {
    return !facts.hardwareTesting && facts.editorExists && !facts.sheetAttached && !facts.modalWindow;
}

bool MenuItemEnabled(int tag, const MenuFacts& facts) {
    if (!MenuGeneralRule(facts)) {
        return false;
    }
    switch (tag) {
    case MenuTag::kRippleDelete:
        return facts.rippleDeleteValid;
    case MenuTag::kSplitSelected:
        return facts.splitSelectedValid;
    case MenuTag::kSplitAll:
        return facts.splitAllValid;
    // Frame stepping gives way to a focused text input, whereas kPlayPause and kPause reach the
    // default and stay enabled.
    case MenuTag::kPreviousFrame:
    case MenuTag::kNextFrame:
        return !facts.textInputFocused;
    case MenuTag::kExportVideoAudio:
        return facts.playerHasAudio || facts.playerHasVideo;
    case MenuTag::kExportVideo:
        return facts.playerHasVideo;
    case MenuTag::kExportAudio:
        return facts.playerHasAudio;
    default:
        return true;
    }
}

bool MenuEditCommandEnabled(bool commandValid, const MenuFacts& facts) {
    return MenuGeneralRule(facts) && !facts.textInputFocused && commandValid;
}

int MenuTagEditorEvent(int tag) {
    switch (tag) {
    case MenuTag::kImportMedia:
        return 0;
    case MenuTag::kPlayPause:
        return 1;
    case MenuTag::kPause:
        return 2;
    case MenuTag::kPreviousFrame:
        return 3;
    case MenuTag::kNextFrame:
        return 4;
    case MenuTag::kExportVideoAudio:
        return 5;
    case MenuTag::kExportVideo:
        return 6;
    case MenuTag::kExportAudio:
        return 7;
    default:
        return -1;
    }
}

// Both three dots and the single ellipsis character are removed wherever they stand, then outer
// spaces go.
QString CommandNameOfTitle(const QString& title) {
    QString name = title;
    name.remove(QStringLiteral("..."));
    name.remove(QChar(0x2026));
    return name.trimmed();
}

// Only the title is normalised: a row must hold the name without dots and in the same case. The
// first matching row wins.
QString ShortcutForCommand(const QList<QVariantMap>& table, const QString& title) {
    const QString name = CommandNameOfTitle(title);
    for (const QVariantMap& row : table) {
        if (row.value(QStringLiteral("name")).toString() == name) {
            return row.value(QStringLiteral("shortcut")).toString();
        }
    }
    return {};
}
