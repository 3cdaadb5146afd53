/*
 * Builds folder paths as plain strings from environment variables, the password database and the
 * /proc/self/exe link, without checking or creating a folder. AppTempFolder builds on
 * AppSupportFolder, that on XdgDataHome, and that on HomeFolder when its own variable is unusable,
 * so a change low in the chain moves everything above it. Nothing is cached: the sources are read
 * again on every call.
 */
#include "platform/AppFolders.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    // For "/bin" the slash is at 0, and cutting there would give "" instead of the root.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string HomeFolder() {
    const std::string home = Env("HOME");
    if (!home.empty()) {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // The call also returns 0 when the user has no entry; only found tells the two apart. pw_dir
    // points into buffer, so it must be copied into the returned string here.
    if (getpwuid_r(::getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return std::string();
}

std::string XdgDataHome() {
    const std::string data = Env("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/') {
        return data;
    }
    return HomeFolder() + "/.local/share";
}

std::string InstallPrefix() {
    char buffer[PATH_MAX + 1] = {0};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) {
        return std::string();
    }
    const std::string executable(buffer, static_cast<size_t>(length));
    // The first step drops the file name, the second its folder: /opt/x/bin/app gives /opt/x.
    return ParentFolder(ParentFolder(executable));
}

std::string ResourceFolder(const std::string& prefix) {
    return prefix + "/share/framewick";
}

std::string AppSupportFolder() {
    return XdgDataHome() + "/Morvanta/Framewick";
}

std::string AppTempFolder() {
    return AppSupportFolder() + "/__Temp";
}

std::string UserCacheFolder() {
    const std::string cache = Env("XDG_CACHE_HOME");
    if (!cache.empty() && cache[0] == '/') {
        return cache + "/Morvanta/Framewick";
    }
    const std::string tmp = Env("TMPDIR");
    return !tmp.empty() && tmp[0] == '/' ? tmp : std::string("/tmp");
}
