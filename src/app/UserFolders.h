#pragma once
// Where the application's and the user's files live on this platform.

#include <string>
#include <vector>

// HomeFolder, XdgDataHome and InstallPrefix come from the platform layer.
#include "platform/AppFolders.h"

// A folder of the user's "user-dirs.dirs" (key such as "XDG_VIDEOS_DIR"), else home + "/" + fallback.
std::string XdgUserFolder(const std::string& key, const std::string& fallbackName);
// The folders the font scan reads besides the application's own.
std::vector<std::string> SystemFontFolders();
// Creates the folder and its missing parents with mode 0755; true when it exists as a folder. On
// failure `failed` (when given) names the folder that could not be made and `error` its errno.
bool MakeFolders(const std::string& path, std::string* failed = nullptr, int* error = nullptr);
// The language code of the user interface: `uiLanguage` when set, else LANGUAGE, LC_ALL or LANG
// without territory encoding or modifier ("C" and "POSIX" count as none); lower-cased; "en" when none.
std::string SettledLanguage(const std::string& uiLanguage);
