#pragma once
// A font database over a private folder holding faces of several scripts, made once per test
// process: Liberation Sans (Latin, Greek), WenQuanYi Zen Hei (CJK), DejaVu Sans (Arabic, Hebrew),
// Lohit Devanagari, Loma (Thai) and, when it is installed, Noto Color Emoji (colour bitmaps).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/ScratchDir.h"
#include "text/LocalFontDB.h"

namespace fwtest {

struct ScriptFont {
    const char* source;  // the installed file
    const char* file;    // its name in the folder
    const char* psName;
};

inline constexpr ScriptFont kLiberationSans{
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "LiberationSans-Regular.ttf",
    "LiberationSans"};
inline constexpr ScriptFont kZenHei{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "wqy-zenhei.ttc",
                                    "WenQuanYiZenHei"};
inline constexpr ScriptFont kDejaVuSans{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf",
                                        "DejaVuSans"};
inline constexpr ScriptFont kLohitDevanagari{
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", "Lohit-Devanagari.ttf",
    "Lohit-Devanagari"};
inline constexpr ScriptFont kLoma{"/usr/share/fonts/truetype/tlwg/Loma.ttf", "Loma.ttf", "Loma"};
inline constexpr ScriptFont kScriptFonts[] = {kLiberationSans, kZenHei, kDejaVuSans, kLohitDevanagari, kLoma};
// Copied only when installed: the tests that need it say so when it is not.
inline constexpr ScriptFont kColorEmoji{"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "NotoColorEmoji.ttf",
                                        "NotoColorEmoji"};

// The shared folder (made once, by renaming a finished copy into place); "" when it cannot be made.
inline std::string ScriptFontFolder() {
    namespace fs = std::filesystem;
    const std::string dir = fwtest::TestTmpDir() + "/script-fonts-v2";
    if (fs::exists(dir + "/.ready")) {
        return dir;
    }
    std::error_code ec;
    fs::create_directories(fwtest::TestTmpDir(), ec);
    std::string work = dir + ".work-XXXXXX";
    if (mkdtemp(work.data()) == nullptr) {
        return {};
    }
    bool copied = true;
    for (const ScriptFont& font : kScriptFonts) {
        fs::copy_file(font.source, work + "/" + font.file, ec);
        copied = copied && !ec;
    }
    if (fs::exists(kColorEmoji.source)) {
        fs::copy_file(kColorEmoji.source, work + "/" + kColorEmoji.file, ec);
        copied = copied && !ec;
    }
    if (copied) {
        std::FILE* ready = std::fopen((work + "/.ready").c_str(), "w");
        if (ready != nullptr) {
            std::fclose(ready);
            fs::rename(work, dir, ec);  // fails when another test process was first: use its folder
        }
    }
    fs::remove_all(work, ec);
    return fs::exists(dir + "/.ready") ? dir : std::string();
}

inline std::string ScriptFontPath(const ScriptFont& font) {
    return ScriptFontFolder() + "/" + font.file;
}

// Null when the fonts cannot be copied.
inline const LocalFontDB* ScriptFontDatabase() {
    static LocalFontDB* database = []() -> LocalFontDB* {
        const std::string dir = ScriptFontFolder();
        if (dir.empty()) {
            return nullptr;
        }
        auto* db = new LocalFontDB();  // lives as long as the fonts made from it: the process
        db->load({dir});
        return db;
    }();
    return database;
}

}  // namespace fwtest
