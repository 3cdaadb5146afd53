/*
 * Checks the generated fontconfig text, the list of font folders and the cache building, using
 * scratch folders and the private fixture fonts. The fixture supplies an empty temporary folder
 * and a sleeper that records the pauses asked for, so pauses are checked without waiting.
 * Fontconfig's current configuration and the folder list belong to the whole process, so the tests
 * that change them put them back or empty them.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FontFixture.h"
#include "support/LogCapture.h"
#include "text/FontConfig.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

class FontConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // folder name afterwards.
        std::string pattern = fwtest::TestTmpDir() + "/fontcfg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        SetFontCacheSleeper([this](std::chrono::seconds s) { pauses_.push_back(s); });
    }
    void TearDown() override {
        // The recorder captures this fixture, so it must be unset before the fixture is destroyed.
        SetFontCacheSleeper(nullptr);
        // With an error code, a failed removal does not throw out of the tear-down.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
    std::vector<std::chrono::seconds> pauses_;
};

TEST_F(FontConfigTest, GeneratedTextWithoutFoldersHoldsOnlyCacheAndIncludeLines) {
    EXPECT_EQ(MakeFontConfigText({}, "/c"),
              "<fontconfig>\n"
              "  <cachedir>/c</cachedir>\n"
              "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
              "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>\n"
              "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>\n"
              "</fontconfig>");
}

TEST_F(FontConfigTest, FolderWithXmlCharactersAndLongPathStillGivesItsFonts) {
    // A name that would break unescaped XML, and a path far beyond any fixed-size piece.
    const std::string part(200, 'd');
    // Three parts of 200 characters make a path of over 600, while each part stays under the usual
    // 255-byte limit for a single name.
    const std::string fonts = dir_ + "/A & B <x>/" + part + "/" + part + "/" + part;
    fs::create_directories(fonts);
    fs::copy_file(fwtest::PrivateFontEnvironment::Fonts() + "/ZetaSans.ttf", fonts + "/ZetaSans.ttf");
    // The set-up changes the process's configuration: put the fixture's back afterwards.
    FcInit();
    // Takes a reference of its own, so the configuration survives being replaced as the current
    // one.
    FcConfig* saved = FcConfigReference(nullptr);
    SetupFontConfig(dir_ + "/tmpl", dir_ + "/fc_cache", {fonts});
    EXPECT_NE(GeneratedFontConfig().find("A &amp; B &lt;x&gt;"), std::string::npos);
    // The current configuration now holds the font of that folder.
    bool found = false;
    // The set belongs to the configuration and the file strings to its patterns, so neither is
    // freed here. The set can be null.
    FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            found = found || reinterpret_cast<const char*>(file) == fonts + "/ZetaSans.ttf";
        }
    }
    EXPECT_TRUE(found);
    // Made current again before the reference taken above is dropped, so it is not freed in
    // between.
    FcConfigSetCurrent(saved);
    FcConfigDestroy(saved);
}

TEST_F(FontConfigTest, AddFontDirectoryKeepsOrClears) {
    // False replaces the list and true appends to it. Starting with false makes the result
    // independent of earlier contents.
    AddFontDirectory("A", false);
    AddFontDirectory("B", true);
    EXPECT_EQ(FontDirectories(), (std::vector<std::string>{"A", "B"}));
    AddFontDirectory("C", false);
    EXPECT_EQ(FontDirectories(), (std::vector<std::string>{"C"}));
    SetFontDirectories({});
}

TEST_F(FontConfigTest, MissingFolderOrFileIsSkippedWithoutPause) {
    LogCapture log;
    std::ofstream(dir_ + "/plain.txt") << "x";
    const std::string missing = dir_ + "/missing";
    const std::string plain = dir_ + "/plain.txt";
    const char* dirs[] = {missing.c_str(), plain.c_str(), nullptr};
    // The array ends with a null pointer. Skipped entries do not count as failures, and with
    // nothing cached no pause is asked for.
    EXPECT_TRUE(RunFontCache(dirs, false));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "skipping, no such directory."));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "not a directory, skipping."));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "load: succeeded"));
    EXPECT_TRUE(pauses_.empty());
}

TEST_F(FontConfigTest, CachingVisitsEveryFolderOnceThroughLinkLoopsThenPauses) {
    LogCapture log;
    const std::string fonts = dir_ + "/fonts";
    fs::create_directories(fonts + "/sub");
    fs::copy_file(fwtest::PrivateFontEnvironment::Fonts() + "/ZetaSans.ttf", fonts + "/sub/ZetaSans.ttf");
    // The link makes fonts/sub/back lead to fonts again. Without loop detection the walk would go
    // round through ever longer paths.
    fs::create_directory_symlink(fonts, fonts + "/sub/back");
    std::vector<std::string> visited;
    EXPECT_TRUE(BuildFontCache({fonts}, true, [&](const char* dir) { visited.emplace_back(dir); }));
    EXPECT_EQ(visited, (std::vector<std::string>{fonts, fonts + "/sub"}));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "skipping, looped directory detected"));
    // The folder sub directly holds one font file and one directory, the link, which matches these
    // counts although the link is not followed.
    EXPECT_TRUE(log.Has(LOG_DEBUG, "caching, new cache contents: 1 fonts, 1 dirs"));
    // One pause of 3 seconds for the whole run, not one for each of the two folders.
    EXPECT_EQ(pauses_, (std::vector<std::chrono::seconds>{std::chrono::seconds(3)}));
}

TEST_F(FontConfigTest, UnknownFamilyStillMatchesSomeFileAndNullFamilyNone) {
    EXPECT_EQ(FontFileForFamily(nullptr, false, false, 12), "");
    EXPECT_FALSE(FontFileForFamily("Liberation Sans", true, false, 12).empty());
    // The first flag asks for the bold face, recognised here by its path.
    EXPECT_NE(FontFileForFamily("Liberation Sans", true, false, 12).find("Bold"), std::string::npos);
}

}  // namespace
