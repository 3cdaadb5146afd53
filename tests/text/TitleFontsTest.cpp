// The face a title's font name draws in: a PostScript name, a full name, a family name (as the
// shipped templates give "DejaVu Sans") or a font that is not installed, over the real font database
// and fontconfig's own matching with the system's rules, and the glyphs a title then draws.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_ADVANCES_H
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchDir.h"
#include "text/FontTestEnvironment.h"
#include "text/GlyphCache.h"
#include "text/LocalFontDB.h"
#include "text/ScriptFontsFixture.h"
#include "text/TextView.h"

namespace {

// The fixture fonts, which the private fontconfig configuration of the tests also lists.
const LocalFontDB& FixtureDB() {
    static LocalFontDB* db = [] {
        auto* made = new LocalFontDB;
        made->load({FixtureFonts()});
        return made;
    }();
    return *db;
}

// Latin letters of one width: "i" as wide as "W" (a monospaced face, a CJK face's half-width Latin).
bool Monospaced(const LocalFontInfo* font) {
    FT_Face face = font != nullptr ? font->face() : nullptr;
    if (face == nullptr) {
        return false;
    }
    FT_Fixed narrow = 0;
    FT_Fixed wide = 0;
    FT_Get_Advance(face, FT_Get_Char_Index(face, 'i'), FT_LOAD_NO_SCALE, &narrow);
    FT_Get_Advance(face, FT_Get_Char_Index(face, 'W'), FT_LOAD_NO_SCALE, &wide);
    return narrow == wide;
}

// A fontconfig configuration over `folder` with the system's rules (aliases, generic families).
FcConfig* SystemRulesOver(const std::string& folder) {
    const std::string cache = fwtest::TestTmpDir() + "/fc-system-rules-cache";
    const std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + folder + "</dir>\n  <cachedir>" +
                             cache + "</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n" +
                             "</fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

}  // namespace

TEST(TitleFonts, NamesFindTheirFaceElseTheNearestElseTheDefaultSans) {
    const LocalFontDB& db = FixtureDB();
    struct Case {
        const char* name;
        const char* face;  // PostScript name; "" for the default face
    };
    const Case cases[] = {
        {"LiberationSans-Bold", "LiberationSans-Bold"},
        {"Liberation Sans", "LiberationSans"},  // a family: its upright regular face
        {"liberation sans", "LiberationSans"},
        {"Liberation Sans Bold", "LiberationSans-Bold"},  // a full name
        {"Liberation Sans Italic", "LiberationSans-Italic"},
        {"Demo Sans", "DemoSans-Bold"},  // a family of one bold face: that face
        {"WenQuanYi Zen Hei Mono", "WenQuanYiZenHeiMono"},
        {"No Such Font", ""},
        {"", ""},
    };
    const LocalFontInfo* fallback = db.defaultFace();
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(Monospaced(fallback)) << fallback->psName;
    EXPECT_EQ(fallback->slant, 0);
    EXPECT_TRUE(Monospaced(db.findByPSName("WenQuanYiZenHeiMono")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalFontInfo* face = db.faceForName(c.name);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->psName, *c.face != '\0' ? std::string(c.face) : fallback->psName);
        EXPECT_EQ(db.faceForName(c.name), face) << "the same face the second time";
    }
    LocalFontDB empty;
    EXPECT_EQ(empty.faceForName("Liberation Sans"), nullptr);
    EXPECT_EQ(empty.defaultFace(), nullptr);
}

// The preview's and the export's drawing threads and the inspector ask at once: one face per name.
TEST(TitleFonts, NamesAreResolvedTheSameFromSeveralThreads) {
    LocalFontDB db;
    db.load({FixtureFonts()});
    const char* names[] = {"No Such Font", "Liberation Sans", "Liberation Sans Bold", "Zeta Sans", "Other Missing"};
    std::vector<std::vector<const LocalFontInfo*>> seen(4);
    std::vector<std::thread> threads;
    for (auto& answers : seen) {
        threads.emplace_back([&db, &names, &answers] {
            for (int round = 0; round < 3; ++round) {
                for (const char* name : names) {
                    answers.push_back(db.faceForName(name));
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const auto& answers : seen) {
        ASSERT_EQ(answers.size(), 15u);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            ASSERT_NE(answers[i], nullptr);
            EXPECT_EQ(answers[i], seen[0][i]);
            EXPECT_EQ(answers[i], answers[i % 5]);
        }
    }
    EXPECT_EQ(seen[0][2]->psName, "LiberationSans-Bold");
}

// With the system's fontconfig rules: a font that is not installed draws in the configured sans face
// (DejaVu Sans), a well-known family that is not installed in the face of the same metrics.
TEST(TitleFonts, FontconfigPutsItsSubstitutesInPlaceOfAMissingFamily) {
    const LocalFontDB* db = fwtest::ScriptFontDatabase();
    ASSERT_NE(db, nullptr);
    FcConfig* config = SystemRulesOver(fwtest::ScriptFontFolder());
    ASSERT_NE(config, nullptr);
    struct Case {
        const char* name;
        const char* face;
    };
    const Case cases[] = {
        {"No Such Font", fwtest::kDejaVuSans.psName},
        {"Arial", fwtest::kLiberationSans.psName},
        {"sans-serif", fwtest::kDejaVuSans.psName},
        {"DejaVu Sans", fwtest::kDejaVuSans.psName},
        {"Lohit Devanagari", fwtest::kLohitDevanagari.psName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalFontInfo* face = db->faceForName(c.name, config);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->psName, c.face);
    }
    EXPECT_EQ(db->defaultFace(config)->psName, fwtest::kDejaVuSans.psName);
    FcConfigDestroy(config);
}

// A title naming a font that is not installed, and one naming the family "DejaVu Sans", draw in a
// proportional sans face: "i" and "W" take different widths, and the face is the one the name finds.
TEST(TitleFonts, AMissingFontOrAFamilyNameDrawsInAProportionalFace) {
    const LocalFontDB* db = fwtest::ScriptFontDatabase();
    ASSERT_NE(db, nullptr);
    LocalFontDB::setScanDirectories({FixtureFonts()});
    glte::FontCache fonts(db);
    for (const char* name : {"No Such Font", "DejaVu Sans", "dejavu sans"}) {
        SCOPED_TRACE(name);
        TextView view(&fonts);
        view.setFrame({0, 0, 2000, 200});
        view.setText(U"iW");
        view.setFontName(name);
        view.setFontSize(40);
        view._layout(0);
        const auto& chars = view.characters();
        ASSERT_TRUE(chars[0].glyph && chars[1].glyph);
        const glte::Font* font = chars[0].glyph->font();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->info(), db->faceForName(name));
        EXPECT_FALSE(Monospaced(font->info())) << font->name();
        EXPECT_LT(chars[0].glyph->metrics().advance * 2, chars[1].glyph->metrics().advance);
        EXPECT_EQ(fonts.fontByName(name).get(), font) << "one font for the name";
    }
    EXPECT_EQ(fonts.fontByName("DejaVu Sans")->name(), fwtest::kDejaVuSans.psName) << "the face's own name";
}
