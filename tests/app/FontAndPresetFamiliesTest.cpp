// The application's font and dialogue-preset families over the real text engine and subtitle
// library, run by the application's start-up on a scratch data folder and install tree: fontconfig
// is set up with the folders its own configuration names and the application's cache folder, the
// font database holds every family fontconfig lists with its styles (the user's fonts folder read
// too), the subtitle renderers get the program's fonts folder, and the "sub_styles" presets of the
// user's and the program's folders are listed.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppFakes.h"
#include "app/LocalFontConfiguration.h"
#include "subtitle/DialoguePresetAccess.h"
#include "subtitle/DialoguePresetLoader.h"
#include "text/FontConfig.h"
#include "text/LocalFontDB.h"

namespace fs = std::filesystem;

namespace {

std::string Preset(const std::string& name, int order) {
    return "{\"name\":\"" + name + "\",\"order\":" + std::to_string(order) +
           ",\"ffontname\":\"Liberation Serif\",\"fsize\":40.0,\"fblod\":1,\"fitalic\":false,\"ful\":false,"
           "\"tspace\":0.0,\"comp_bm\":0,\"comp_op\":100,\"cm_type\":0,\"cmf_v\":4294967295,\"cmf_op\":100,"
           "\"cmg_b\":4294901760,\"cmg_e\":4278190335,\"cmg_op\":100,\"cmg_a\":90,\"bd_st\":true,"
           "\"bd_c\":4278190080,\"bd_s\":3,\"bd_op\":100,\"bd_b\":0,\"sd_st\":false,\"sd_t\":0,"
           "\"sd_c\":4278190080,\"sd_op\":50,\"sd_d\":4,\"thumb\":\"\"}";
}

// The families fontconfig lists (each font's first family name), as `fc-list : family` shows them.
std::set<std::string> FontconfigFamilies() {
    std::set<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
            families.insert(reinterpret_cast<const char*>(family));
        }
    }
    if (set != nullptr) {
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return families;
}

class FontAndPresetFamiliesTest : public AppFixture {};

TEST_F(FontAndPresetFamiliesTest, StartUpSetsUpFontconfigBuildsTheFontDatabaseAndListsThePresets) {
    // A font of the user's own and a preset in each "sub_styles" folder.
    const std::string userFonts = AppData() + "/plugin/fonts";
    fs::create_directories(userFonts);
    const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(mono)) << "the setup script installs the DejaVu fonts";
    fs::copy_file(mono, userFonts + "/Mine.ttf");
    fs::create_directories(AppData() + "/plugin/sub_styles");
    std::ofstream(AppData() + "/plugin/sub_styles/mine.json") << Preset("Mine", 5);
    fs::create_directories(prefix + "/share/framewick/sub_styles");
    std::ofstream(prefix + "/share/framewick/sub_styles/serif.json") << Preset("Serif", 1);
    std::ofstream(prefix + "/share/framewick/sub_styles/broken.json") << "{\"name\":3}";

    PluginFamilies families;
    families.fonts = std::make_unique<LocalFontConfiguration>();
    families.dialoguePresets = std::make_unique<DialoguePresetLoader>();
    ASSERT_TRUE(Start(std::move(families)));

    // fontconfig: its own configuration's font folders and the application's cache folder.
    const std::vector<std::string> system = FontconfigFontFolders();
    ASSERT_NE(std::find(system.begin(), system.end(), "/usr/share/fonts"), system.end());
    const std::string& generated = GeneratedFontConfig();
    for (const std::string& folder : system) {
        EXPECT_NE(generated.find("<dir>" + folder + "</dir>"), std::string::npos) << folder;
    }
    EXPECT_NE(generated.find("<cachedir>" + AppData() + "/fc_cache</cachedir>"), std::string::npos) << generated;
    EXPECT_EQ(app->GetSystemFontDirectories(), system);
    // The subtitle renderers' folder: the program's own fonts.
    EXPECT_EQ(FontDirectories(), std::vector<std::string>{app->GetPluginDataPath() + "/fonts"});
    // The database was built over the system's, the user's and the program's folders.
    std::vector<std::string> scanned = system;
    scanned.push_back(userFonts);
    scanned.push_back(app->GetPluginDataPath() + "/fonts");
    EXPECT_EQ(LocalFontDB::scanDirectories(), scanned);

    // Every family fontconfig lists, with its styles; the user's copy is marked as the user's.
    std::set<std::string> listed;
    const LocalFontDB& db = LocalFontDB::instance();
    for (FontFamilyEntry* family : FontFamiliesForLanguage("en", false)) {
        listed.insert(family->name);
    }
    for (const std::string& family : FontconfigFamilies()) {
        EXPECT_EQ(listed.count(family), 1u) << family << " is missing from the font list";
    }
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "WenQuanYi Zen Hei"}) {
        EXPECT_EQ(listed.count(family), 1u) << family;
    }
    std::set<std::string> serifStyles;
    for (FontFamilyEntry* family : FontFamiliesForLanguage("en", false)) {
        if (family->name == "Liberation Serif") {
            for (const auto& style : family->styles) {
                serifStyles.insert(style->name);
            }
        }
    }
    EXPECT_EQ(serifStyles, (std::set<std::string>{"Regular", "Bold", "Italic", "Bold Italic"}));
    EXPECT_TRUE(std::any_of(db.fonts().begin(), db.fonts().end(), [&](const auto& font) {
        return font->filePath == userFonts + "/Mine.ttf" && font->isUserFont;
    })) << "the user's font";

    // The scan's progress: one event with no total.
    const std::vector<SeenEvent> events = pluginEvents.Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const SeenEvent& e) { return e.message == "scan font file" && e.total == -1; }),
              1);

    // The presets of both folders in their order; the broken one is left out.
    std::vector<std::string> presets;
    for (int i = 0; i < DialoguePresetCount(); ++i) {
        presets.push_back(DialoguePresetName(i).value_or(""));
    }
    EXPECT_EQ(presets, (std::vector<std::string>{"Serif", "Mine"}));
}

}  // namespace
