#pragma once
// Fonts for the text and subtitle tests: a folder of fonts copied from the Debian font packages plus
// variants made by fontTools (renamed, subset, hidden), and a private fontconfig configuration so
// the tests never see the machine's own fonts.
//
// The folder is made once (under a lock, since ctest runs test processes side by side) below the
// build's scratch area and reused; it is read-only afterwards.
//
//   LiberationSans-Regular.ttf, -Bold.ttf, -Italic.ttf   copies
//   wqy-zenhei.ttc                                       three CJK faces in one file
//   DemoSansBold.ttf     family "Demo Sans", bold, Latin letters only (few glyphs)
//   sub/AuroraSans.ttf   family "Aurora Sans" (regular, basic Latin), one folder down
//   ZetaSans.ttf         family "Zeta Sans" (regular, basic Latin)
//   HiddenSans.ttf       family ".Hidden Sans": a private font
//   SFNS.TTF             a copy of the regular font under a skip-listed name

#include "support/ScratchDir.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunTool.h"

namespace fwtest {

inline const char* kFontVariantScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools import subset

src, out = sys.argv[1], sys.argv[2]

def variant(source, target, family, ps, text, weight=None):
    font = TTFont(source)
    options = subset.Options()
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    names = font['name']
    style = names.getDebugName(2) or 'Regular'
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(family, 1, *platform)
        names.setName(family + ' ' + style, 4, *platform)
        names.setName(ps, 6, *platform)
    if weight is not None:
        font['OS/2'].usWeightClass = weight
    font.save(target)

letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'
latin = ''.join(chr(c) for c in range(0x20, 0x7f))
variant(src + '/LiberationSans-Bold.ttf', out + '/DemoSansBold.ttf', 'Demo Sans', 'DemoSans-Bold', letters, 700)
variant(src + '/LiberationSans-Regular.ttf', out + '/sub/AuroraSans.ttf', 'Aurora Sans', 'AuroraSans', latin)
variant(src + '/LiberationSans-Regular.ttf', out + '/ZetaSans.ttf', 'Zeta Sans', 'ZetaSans', latin)
variant(src + '/LiberationSans-Regular.ttf', out + '/HiddenSans.ttf', '.Hidden Sans', '.HiddenSans', latin)
)PY";

inline bool BuildFontFixture(const std::string& dir) {
    namespace fs = std::filesystem;
    const std::string liberation = "/usr/share/fonts/truetype/liberation2";
    std::error_code ec;
    fs::create_directories(dir + "/sub", ec);
    for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"}) {
        fs::copy_file(liberation + "/" + name, dir + "/" + name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return false;
        }
    }
    fs::copy_file(liberation + "/LiberationSans-Regular.ttf", dir + "/SFNS.TTF", fs::copy_options::overwrite_existing,
                  ec);
    fs::copy_file("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", dir + "/wqy-zenhei.ttc",
                  fs::copy_options::overwrite_existing, ec);
    return !ec && RunTool({"/usr/bin/python3", "-c", kFontVariantScript, liberation, dir});
}

// The shared fixture folder; "" when it could not be made.
inline std::string FontFixtureDir() {
    namespace fs = std::filesystem;
    const std::string root = fwtest::TestTmpDir();
    const std::string dir = root + "/font-fixture-v1";
    if (fs::exists(dir + "/.ready")) {
        return dir;
    }
    fs::create_directories(root);
    const int lock = open((root + "/font-fixture.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        return {};
    }
    std::string result;
    if (fs::exists(dir + "/.ready")) {
        result = dir;
    } else {
        const std::string work = dir + ".work";
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::remove_all(dir, ec);
        if (BuildFontFixture(work)) {
            std::ofstream(work + "/.ready") << "ok\n";
            fs::rename(work, dir, ec);
            result = ec ? std::string() : dir;
        }
    }
    flock(lock, LOCK_UN);
    close(lock);
    return result;
}

// Points fontconfig at a configuration of its own listing only `fontDirs`, with its cache in
// `cacheDir`. Call before anything in the process starts fontconfig.
inline bool UsePrivateFontConfig(const std::vector<std::string>& fontDirs, const std::string& cacheDir) {
    std::filesystem::create_directories(cacheDir);
    const std::string conf = cacheDir + "/fonts.conf";
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const std::string& dir : fontDirs) {
        out << "  <dir>" << dir << "</dir>\n";
    }
    out << "  <cachedir>" << cacheDir << "</cachedir>\n</fontconfig>\n";
    out.close();
    return out && setenv("FONTCONFIG_FILE", conf.c_str(), 1) == 0;
}

// The fixture folder for a whole test executable, with fontconfig pointed at it alone (a cache
// folder of this process's own). Register once per executable with AddGlobalTestEnvironment.
class PrivateFontEnvironment : public ::testing::Environment {
public:
    static const std::string& Fonts() {
        static const std::string dir = FontFixtureDir();
        return dir;
    }
    void SetUp() override {
        ASSERT_FALSE(Fonts().empty()) << "the font fixture could not be made";
        std::string pattern = fwtest::TestTmpDir() + "/fc-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        cache_ = pattern;
        ASSERT_TRUE(UsePrivateFontConfig({Fonts()}, cache_));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(cache_, ignored);
    }

private:
    std::string cache_;
};

}  // namespace fwtest
