/*
 * Locates the resource folder of the loaded module and serves pictures and translated texts from
 * it. Picture lookups scan the folder on every call, while texts come from a table that is read on
 * demand and kept until the language changes. setLanguage just stores the name; the next
 * localizedString call does the file work. One mutex guards the language and the table together,
 * so a lookup cannot see the language change halfway.
 */
#include "BundleResources.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace BundleResources {
namespace {

// "/a/b" gives "/a". A path without a slash gives an empty string, which then fails the folder
// name checks in resourcesDir.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string lastPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which non-ASCII bytes can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isImageExtension(const std::string& extension) {
    static const char* const kImages[] = {"png",  "jpg",  "jpeg", "gif", "bmp", "tif",
                                          "tiff", "webp", "svg",  "ico", "heic"};
    const std::string e = lower(extension);
    return std::any_of(std::begin(kImages), std::end(kImages), [&](const char* k) { return e == k; });
}

const char* suffixOf(int state) {
    switch (state) {
        case 0:
            return "Nor";
        case 1:
            return "On";
        default:
            return "Checked";
    }
}

struct Strings {
    std::mutex mutex;
    std::string language = "en";
    // Set even when no strings file was found, so a missing table is not looked for again on each
    // call.
    std::string loadedLanguage;
    bool loaded = false;
    std::map<std::string, std::string> table;
};

Strings& strings() {
    // Built on first use, so callers do not depend on the order of static initialisation.
    static Strings s;
    return s;
}

// Reads a quoted string starting at text[pos] == '"'; advances pos past the closing quote.
bool readQuoted(const std::string& text, size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') {
        return false;
    }
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        // An unescaped line break fails the string, which keeps an unclosed quote from swallowing
        // the entries below it.
        if (c == '\n') {
            return false;
        }
        // The character after a backslash is taken here, so an escaped quote does not end the
        // string; n and t become newline and tab, others stand for themselves.
        if (c == '\\' && pos + 1 < text.size()) {
            const char next = text[++pos];
            out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

void skipBlanks(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) {
        ++pos;
    }
}

}  // namespace

std::string resourcesDir() {
    Dl_info info{};
    // Asking for this function's own address yields the module that contains this copy of the
    // code, not the host executable.
    if (dladdr(reinterpret_cast<void*>(&resourcesDir), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string macos = parentOf(info.dli_fname);
    const std::string contents = parentOf(macos);
    // /x/Foo.component/Contents/MacOS/Foo gives /x/Foo.component/Contents/Resources; any other
    // layout gives an empty path. The folder's existence is not checked here.
    if (lastPart(macos) != "MacOS" || lastPart(contents) != "Contents") {
        return {};
    }
    return contents + "/Resources";
}

std::string findPictureIn(const std::string& dir, const std::string& base, int state) {
    if (dir.empty()) {
        return {};
    }
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) {
        return {};
    }
    // The dot belongs to the stem: base "Echo" with state 1 gives "EchoOn.", which matches
    // "EchoOn.png" but not "EchoOnline.png".
    const std::string stem = base + suffixOf(state) + ".";
    std::vector<std::string> found;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
            isImageExtension(name.substr(stem.size()))) {
            found.push_back(name);
        }
    }
    closedir(folder);
    if (found.empty()) {
        return {};
    }
    // readdir promises no order, so sorting makes the choice repeatable when several files match;
    // "EchoOn.jpg" wins over "EchoOn.png".
    std::sort(found.begin(), found.end());
    return dir + "/" + found.front();
}

std::string findPicture(const std::string& base, int state) {
    return findPictureIn(resourcesDir(), base, state);
}

void setLanguage(const std::string& language) {
    Strings& s = strings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.language = language;
}

std::string language() {
    Strings& s = strings();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.language;
}

std::string localizedString(const std::string& key) {
    Strings& s = strings();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.loaded || s.loadedLanguage != s.language) {
        // Clearing first means that a failed read leaves an empty table, and lookups then return
        // their keys.
        s.table.clear();
        s.loaded = true;
        s.loadedLanguage = s.language;
        const std::string dir = resourcesDir();
        // The language names a folder: keep it to one plain path part.
        if (!dir.empty() && s.language.find('/') == std::string::npos && s.language != ".." &&
            !s.language.empty()) {
            std::ifstream file(dir + "/" + s.language + ".lproj/Localizable.strings", std::ios::binary);
            if (file) {
                std::ostringstream text;
                text << file.rdbuf();
                s.table = parseStringsTable(text.str());
            }
        }
    }
    const auto it = s.table.find(key);
    return it != s.table.end() ? it->second : key;
}

std::map<std::string, std::string> parseStringsTable(const std::string& text) {
    std::map<std::string, std::string> table;
    size_t pos = 0;
    while (pos < text.size()) {
        // The clamp matters for a last line without a line break: npos + 1 would wrap to 0 and
        // start the loop again from the top.
        const size_t end = std::min(text.find('\n', pos), text.size());
        size_t p = pos;
        std::string key;
        std::string value;
        skipBlanks(text, p);
        if (readQuoted(text, p, key)) {
            skipBlanks(text, p);
            if (p < end && text[p] == '=') {
                ++p;
                skipBlanks(text, p);
                if (readQuoted(text, p, value)) {
                    skipBlanks(text, p);
                    if (p < text.size() && text[p] == ';') {
                        // A repeated key keeps its last value, and text after the semicolon is
                        // ignored.
                        table[key] = value;
                    }
                }
            }
        }
        pos = end + 1;
    }
    return table;
}

}  // namespace BundleResources
