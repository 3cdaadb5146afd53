#pragma once
// Where the program's own files and the user's application data live on this platform. The install
// tree (or the build's stage tree, which has the same layout) holds bin/framewick and share/framewick;
// the application data lives in $XDG_DATA_HOME/Morvanta/Framewick.

#include <string>

// $HOME, else the password database's home folder; "" when neither is known.
std::string HomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else home + "/.local/share".
std::string XdgDataHome();
// The install prefix of the running program: the folder above the one that holds the executable
// (found through /proc/self/exe); "" when it cannot be read.
std::string InstallPrefix();
// The read-only data folder of an install prefix: prefix + "/share/framewick".
std::string ResourceFolder(const std::string& prefix);
// The application-support folder: XdgDataHome() + "/Morvanta/Framewick".
std::string AppSupportFolder();
// The program's own folder for its temporary and cache files: AppSupportFolder() + "/__Temp" (the
// application makes it at start-up).
std::string AppTempFolder();
// The per-user folder for caches that may be lost: $XDG_CACHE_HOME + "/Morvanta/Framewick" when
// that variable is an absolute path, else $TMPDIR when absolute, else "/tmp". Not created here.
std::string UserCacheFolder();
