#pragma once
// Where the application's and the user's files live on this platform.

#include <string>
#include <vector>

// $HOME, else the password database's home folder; "" when neither is known.
std::string HomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else home + "/.local/share".
std::string XdgDataHome();
// A folder of the user's "user-dirs.dirs" (key such as "XDG_VIDEOS_DIR"), else home + "/" + fallback.
std::string XdgUserFolder(const std::string& key, const std::string& fallbackName);
// The install prefix of the running program: the folder above the one that holds the executable.
std::string InstallPrefix();
// The folders the font scan reads besides the application's own.
std::vector<std::string> SystemFontFolders();
// Creates the folder and its missing parents with mode 0755; true when it exists as a folder.
bool MakeFolders(const std::string& path);
// The language code of the user interface: `uiLanguage` when set, else LANGUAGE, LC_ALL or LANG
// without territory encoding or modifier ("C" and "POSIX" count as none); lower-cased; "en" when none.
std::string SettledLanguage(const std::string& uiLanguage);
