#pragma once
// The program's list of dialogue style presets (saved looks of a dialogue line, each with a PNG
// thumbnail): counting, naming, thumbnails, deleting, saving a line's look under a name the user
// typed, and the preset JSON of a line. No state of its own; GUI thread.

#include <QImage>
#include <QString>

class SubtitleDailogPropertyMgrWrapper;

// How a save ended. Anything but Saved means no preset was made: the caller tells the user with
// SubPreset::saveFailureMessage.
enum class SubPresetSaveResult : int {
    Saved = 0,
    // Empty, not one file-name component ("..", a separator, a leading "."), or control characters.
    RefusedName = 1,
    // No line, or a line whose document the clip no longer shows.
    NoDialogue = 2,
    // The preset file could not be written.
    WriteFailed = 3,
};

class SubPreset {
public:
    SubPreset() = delete;

    static int nbStyle();
    // Null outside the list.
    static QString nameStyle(int index);
    // The preset's thumbnail at a device pixel ratio of 2 (shown at half its pixel size); null when
    // the preset has none, its bytes do not decode or the index is outside the list.
    static QImage thumbStyle(int index);
    // Deletes a user preset and its file; built-in presets and indices outside the list stay.
    static void removeStyle(int index);
    // Saves the line's look as "<folder>/<name>.json" and lists it. The name is checked before
    // anything is written.
    static SubPresetSaveResult saveAsTemplate(const QString& folder,
                                              const SubtitleDailogPropertyMgrWrapper* dialog,
                                              const QString& name);
    // The text to show the user after a save that did not happen ("" for Saved).
    static QString saveFailureMessage(SubPresetSaveResult result, const QString& name);
    static bool IsStyleExist(const QString& name);
    // The line's look as preset JSON text; nothing is saved. "" for an invalid or null line.
    static QString toJson(const SubtitleDailogPropertyMgrWrapper* dialog, const QString& name);
};
