#pragma once
// A font database over a private folder holding DejaVu Sans alone, made once per test process.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "text/LocalFontDB.h"

namespace fwtest {

inline constexpr const char* kDejaVuPsName = "DejaVuSans";

// Null when the fixture font cannot be copied.
inline const LocalFontDB* DejaVuDatabase() {
    static LocalFontDB* database = [] () -> LocalFontDB* {
        namespace fs = std::filesystem;
        std::string pattern = std::string(FW_TEST_TMP_DIR) + "/dejavu-XXXXXX";
        fs::create_directories(FW_TEST_TMP_DIR);
        if (mkdtemp(pattern.data()) == nullptr) {
            return nullptr;
        }
        std::error_code ec;
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", pattern + "/DejaVuSans.ttf", ec);
        if (ec) {
            return nullptr;
        }
        auto* db = new LocalFontDB();  // lives as long as the fonts made from it: the process
        db->load({pattern});
        return db;
    }();
    return database;
}

}  // namespace fwtest
