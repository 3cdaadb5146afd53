#pragma once
// A font database over a private folder holding DejaVu Sans alone, made once per test process.

#include "support/ScratchDir.h"
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <string>

#include "text/LocalFontDB.h"

namespace fwtest {

inline constexpr const char* kDejaVuPsName = "DejaVuSans";

// Null when the fixture font cannot be copied.
// The shared folder (made once, by renaming a finished copy into place); "" when it cannot be made.
inline std::string DejaVuFolder() {
    namespace fs = std::filesystem;
    const std::string dir = fwtest::TestTmpDir() + "/dejavu-fixture-v1";
    if (fs::exists(dir + "/DejaVuSans.ttf")) {
        return dir;
    }
    std::error_code ec;
    fs::create_directories(fwtest::TestTmpDir(), ec);
    std::string work = dir + ".work-XXXXXX";
    if (mkdtemp(work.data()) == nullptr) {
        return {};
    }
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", work + "/DejaVuSans.ttf", ec);
    if (!ec) {
        fs::rename(work, dir, ec);  // fails when another test process was first: use its folder
    }
    fs::remove_all(work, ec);
    return fs::exists(dir + "/DejaVuSans.ttf") ? dir : std::string();
}

// Null when the fixture font cannot be copied.
inline const LocalFontDB* DejaVuDatabase() {
    static LocalFontDB* database = []() -> LocalFontDB* {
        const std::string dir = DejaVuFolder();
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
