/*
 * Resolves user folders, creates folder chains and settles the interface language from the
 * environment and the user's configuration. Unset and empty variables are treated alike
 * throughout, so each lookup falls through to its next source or its default.
 */
#include "app/UserFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "base/FileUtil.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string XdgUserFolder(const std::string& key, const std::string& fallbackName) {
    const std::string home = HomeFolder();
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    if (config.empty() || config[0] != '/') {
        config = home + "/.config";
    }
    // Lines such as XDG_VIDEOS_DIR="$HOME/Videos"; only "$HOME/..." and absolute values count.
    std::istringstream lines(ReadFileToString(config + "/user-dirs.dirs"));
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const std::string prefix = key + "=\"";
        // The prefix itself ends in a quote, so the length test makes sure the closing quote is a
        // second one and the substr length below cannot wrap.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.find('\\') != std::string::npos) {
            continue;
        }
        if (value.compare(0, 6, "$HOME/") == 0) {
            // Index 5 is the slash after "$HOME", so "$HOME/Videos" becomes the home folder plus
            // "/Videos".
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        // Also turns "$HOME/" into the bare home path, which the comparison after the loop depends
        // on. A lone "/" is kept.
        while (value.size() > 1 && value.back() == '/') {
            value.pop_back();
        }
        // No break here: when a key occurs more than once, the last usable line wins.
        found = value;
    }
    // The home folder itself means the user switched the folder off.
    if (!found.empty() && found != home) {
        return found;
    }
    return home + "/" + fallbackName;
}

std::vector<std::string> SystemFontFolders() {
    return {"/usr/share/fonts", "/usr/local/share/fonts", XdgDataHome() + "/fonts", HomeFolder() + "/.fonts"};
}

bool MakeFolders(const std::string& path, std::string* failed, int* error) {
    auto fail = [failed, error](const std::string& folder, int number) {
        if (failed != nullptr) {
            *failed = folder;
        }
        if (error != nullptr) {
            *error = number;
        }
        return false;
    };
    if (path.empty()) {
        return fail(path, ENOENT);
    }
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one before a leading slash is
        // skipped.
        partial = path.substr(0, end);
        if (!partial.empty() && !IsFolder(partial)) {
            // Another process may create the folder between the check and mkdir, so EEXIST counts
            // as success when a folder is now there.
            if (::mkdir(partial.c_str(), 0755) != 0 && !(errno == EEXIST && IsFolder(partial))) {
                // Something not a folder in the way reads as such.
                return fail(partial, errno == EEXIST ? ENOTDIR : errno);
            }
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return IsFolder(path) || fail(path, ENOTDIR);
}

std::string SettledLanguage(const std::string& uiLanguage) {
    std::string chosen = uiLanguage;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
        if (!chosen.empty()) {
            break;
        }
        std::string value = Env(name);
        value = value.substr(0, value.find(':'));  // LANGUAGE holds a list
        value = value.substr(0, value.find('.'));
        value = value.substr(0, value.find('@'));
        // Tested after the cuts, so "C.UTF-8" is passed over too. "pt_BR.UTF-8" is taken as
        // "pt_BR" and returned as "pt_br".
        if (value != "C" && value != "POSIX") {
            chosen = value;
        }
    }
    return chosen.empty() ? "en" : Lower(chosen);
}
