// The dialogue style presets, forwarded to the subtitle model's preset list.
#include "bridge/SubPreset.h"

#include "base/CLog.h"
#include "bridge/StringBridge.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "subtitle/DialoguePresetAccess.h"
#include "subtitle/DialoguePresets.h"
#include "util/Localize.h"

namespace {

// Static calls pass a preset index or name on to the program-wide preset list, converting text
// between QString and UTF-8 at the boundary. Calls that need a dialogue line first go through
// LiveDialogue, which tests isValid because c_property still returns the pointer after the line's
// document is gone. Saving checks the name, then the line, then writes, and its result selects the
// message in saveFailureMessage.
ISubDialogueProperty* LiveDialogue(const SubtitleDailogPropertyMgrWrapper* dialog) {
    return dialog != nullptr && dialog->isValid() ? dialog->c_property() : nullptr;
}

}  // namespace

int SubPreset::nbStyle() {
    return DialoguePresetCount();
}

QString SubPreset::nameStyle(int index) {
    const auto name = DialoguePresetName(index);
    return name ? StringToNSString(*name) : QString();
}

QImage SubPreset::thumbStyle(int index) {
    const auto bytes = DialoguePresetThumbnail(index);
    // A missing entry and an entry with zero bytes both end as a null image, so callers need one
    // isNull test.
    if (!bytes || bytes->empty()) {
        return {};
    }
    QImage image;
    if (!image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "PNG")) {
        return {};
    }
    // The ratio changes the shown size and leaves the pixels alone: 320 x 180 pixels are drawn as
    // 160 x 90.
    image.setDevicePixelRatio(2.0);
    return image;
}

void SubPreset::removeStyle(int index) {
    RemoveDialoguePreset(index);
}

SubPresetSaveResult SubPreset::saveAsTemplate(const QString& folder,
                                              const SubtitleDailogPropertyMgrWrapper* dialog,
                                              const QString& name) {
    const std::string utf8Name = NSStringToString(name);
    // A name that is not one plain file-name component never reaches the file system (a U+0000
    // would cut the name short: refused as well).
    if (name.contains(QChar(u'\0')) || !morvanta::ass::dialogue_preset_name_valid(utf8Name)) {
        // The name itself stays out of the log line.
        FW_LOG(LOG_WARN, "dialogue preset: refused name");
        return SubPresetSaveResult::RefusedName;
    }
    // The line is looked up after the name check, so a bad name on a dead line reports
    // RefusedName.
    ISubDialogueProperty* dialogue = LiveDialogue(dialog);
    if (dialogue == nullptr) {
        return SubPresetSaveResult::NoDialogue;
    }
    if (!SaveDialoguePreset(NSStringToString(folder), dialogue, utf8Name.c_str())) {
        FW_LOG(LOG_WARN, "dialogue preset: could not be saved");
        return SubPresetSaveResult::WriteFailed;
    }
    return SubPresetSaveResult::Saved;
}

QString SubPreset::saveFailureMessage(SubPresetSaveResult result, const QString& name) {
    switch (result) {
        case SubPresetSaveResult::Saved:
            return QString();
        case SubPresetSaveResult::RefusedName:
            // The text is localized before the name goes in, so the lookup key stays the same for
            // every name.
            return LocalizedString(
                       QStringLiteral("The name \"%1\" cannot be used for a style. Use a name without "
                                      "\"/\", \"\\\" or \"..\" that does not start with a dot."))
                .arg(name);
        case SubPresetSaveResult::NoDialogue:
            return LocalizedString(QStringLiteral("The style could not be saved: the subtitle has changed."));
        case SubPresetSaveResult::WriteFailed:
            return LocalizedString(QStringLiteral("The style \"%1\" could not be saved.")).arg(name);
    }
    // Reached when the value matches no enumerator, such as one cast from 7.
    return QString();
}

bool SubPreset::IsStyleExist(const QString& name) {
    const std::string utf8 = NSStringToString(name);
    return DialoguePresetExists(utf8.c_str());
}

QString SubPreset::toJson(const SubtitleDailogPropertyMgrWrapper* dialog, const QString& name) {
    ISubDialogueProperty* dialogue = LiveDialogue(dialog);
    if (dialogue == nullptr) {
        return QStringLiteral("");
    }
    const std::string utf8Name = NSStringToString(name);
    return StringToNSString(DialoguePresetToJson(dialogue, utf8Name.c_str()));
}
