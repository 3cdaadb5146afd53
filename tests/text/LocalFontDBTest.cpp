#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "text/FontReaders.h"
#include "text/FontTestEnvironment.h"
#include "text/LocalFontDB.h"
#include "text/SystemFonts.h"

namespace {

// One database over the fixture per process: building it scans every face once.
LocalFontDB& FixtureDB() {
    static LocalFontDB* db = [] {
        auto* made = new LocalFontDB;
        made->load({FixtureFonts()});
        return made;
    }();
    return *db;
}

std::set<std::string> PsNames(const std::vector<std::unique_ptr<LocalFontInfo>>& fonts) {
    std::set<std::string> names;
    for (const auto& font : fonts) {
        names.insert(font->psName);
    }
    return names;
}

const std::set<std::string> kFixturePsNames = {
    "LiberationSans",      "LiberationSans-Bold", "LiberationSans-Italic", "DemoSans-Bold",       "AuroraSans",
    "ZetaSans",            "WenQuanYiZenHei",     "WenQuanYiZenHeiMono",   "WenQuanYiZenHeiSharp"};

}  // namespace

TEST(LocalFontDBTest, FontconfigReadsEveryUsableFaceSortedByGlyphCount) {
    LocalFontDB& db = FixtureDB();
    const auto& fonts = db.fonts();
    // Skip-listed ("SFNS.TTF") and private (".Hidden Sans") fonts are left out; "sub/" is read.
    EXPECT_EQ(PsNames(fonts), kFixturePsNames);
    ASSERT_EQ(fonts.size(), kFixturePsNames.size());
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(fonts[i]->index, static_cast<int>(i));
        EXPECT_EQ(fonts[i]->width, 100);
        EXPECT_FALSE(fonts[i]->filePath.ends_with("SFNS.TTF"));
        if (i > 0) {
            EXPECT_GE(fonts[i - 1]->glyphCount, fonts[i]->glyphCount);
        }
    }
    EXPECT_GT(db.firstFont()->glyphCount, db.findByPSName("DemoSans-Bold")->glyphCount);

    // The faces of the collection keep their own index.
    for (const auto& [psName, face] : std::map<std::string, int>{
             {"WenQuanYiZenHei", 0}, {"WenQuanYiZenHeiMono", 1}, {"WenQuanYiZenHeiSharp", 2}}) {
        const LocalFontInfo* font = db.findByPSName(psName);
        ASSERT_NE(font, nullptr) << psName;
        EXPECT_EQ(font->fcIndex, face);
        EXPECT_TRUE(font->filePath.ends_with("wqy-zenhei.ttc"));
        EXPECT_NE(font->family("zh-cn"), font->family("en"));
    }
    const LocalFontInfo* bold = db.findByPSName("LiberationSans-Bold");
    const LocalFontInfo* italic = db.findByPSName("LiberationSans-Italic");
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(bold->weight, 700);
    EXPECT_EQ(bold->slant, 0);
    EXPECT_EQ(italic->weight, 400);
    EXPECT_EQ(italic->slant, 100);
    EXPECT_FALSE(bold->isUserFont);
    EXPECT_FALSE(bold->priv->isPostScriptFont());  // TrueType outlines
}

TEST(LocalFontDBTest, LookupsByNameFamilyAndStyle) {
    LocalFontDB& db = FixtureDB();
    EXPECT_EQ(db.findByPSName(""), nullptr);
    EXPECT_EQ(db.findByPSName("liberationsans-bold"), nullptr);  // exact
    EXPECT_EQ(db.findFont("Liberation Sans", "Italic", "en"), db.findByPSName("LiberationSans-Italic"));
    EXPECT_EQ(db.findFont("Liberation Sans", "Oblique", "en"), nullptr);
    EXPECT_EQ(db.findFont("文泉驿正黑", "", "zh-cn"), db.findByPSName("WenQuanYiZenHei"));
    // No "Arial" here: the fallback is the default sans face, not the font with the most glyphs (here
    // a CJK face whose Latin letters all take one width).
    EXPECT_EQ(db.findFontOrFallback("No Such Family", "Bold", "en"), db.defaultFace());
    EXPECT_NE(db.defaultFace(), db.firstFont());
    // A family without a face of the style's name (a template's "Regular" where the regular face is
    // named "Book") gives the family's face nearest what the name asks for, not a font of another
    // family: "Book" the upright regular one, "Oblique" the family's italic.
    ASSERT_NE(db.firstFont(), db.findByPSName("LiberationSans"));
    EXPECT_EQ(db.findFontOrFallback("Liberation Sans", "Book", "en"), db.findByPSName("LiberationSans"));
    EXPECT_EQ(db.findFontOrFallback("Liberation Sans", "Oblique", "en"), db.findByPSName("LiberationSans-Italic"));
    EXPECT_EQ(db.findFontOrFallback("Demo Sans", "Regular", "en"), db.findByPSName("DemoSans-Bold"));
    EXPECT_TRUE(db.findByPSName("LiberationSans-Bold")->matchesFamilyStyle("liberation sans", "BOLD"));
    EXPECT_TRUE(db.findByPSName("LiberationSans-Bold")->hasFullName("liberation sans bold"));
}

TEST(LocalFontDBTest, FacesOpenLazilyAndAnswerForCharacters) {
    LocalFontDB& db = FixtureDB();
    const LocalFontInfo* latin = db.findByPSName("LiberationSans");
    const LocalFontInfo* cjk = db.findByPSName("WenQuanYiZenHei");
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(cjk, nullptr);
    EXPECT_TRUE(latin->hasChar(U'A'));
    EXPECT_FALSE(latin->hasChar(0x6211));
    EXPECT_TRUE(cjk->hasChar(0x6211));
    EXPECT_TRUE(latin->hasChar(0));
    ASSERT_NE(cjk->face(), nullptr);
    EXPECT_EQ(cjk->face(), cjk->face());  // kept
    EXPECT_STREQ(cjk->face()->family_name, "WenQuanYi Zen Hei");
}

TEST(LocalFontDBTest, SimilarFontPrefersAnExactMatchOverAnEarlierCloseOne) {
    LocalFontDB& db = FixtureDB();
    const LocalFontInfo* bold = db.findByPSName("LiberationSans-Bold");
    ASSERT_NE(bold, nullptr);
    // Liberation Sans (regular, distance 300) comes first by glyph count; Demo Sans Bold is exact.
    ASSERT_LT(db.findByPSName("LiberationSans")->index, db.findByPSName("DemoSans-Bold")->index);
    EXPECT_EQ(db.similarFontForChar(bold, U'A'), db.findByPSName("DemoSans-Bold"));
    // Only the CJK faces have this one; the first of them (with most glyphs) is closest.
    const LocalFontInfo* cjk = db.similarFontForChar(bold, 0x6211);
    ASSERT_NE(cjk, nullptr);
    EXPECT_TRUE(cjk->filePath.ends_with("wqy-zenhei.ttc"));
    EXPECT_EQ(db.similarFontForChar(bold, 0x10FFFD), nullptr);
}

TEST(LocalFontDBTest, FamiliesAreGroupedAndListedByTheirFirstByte) {
    LocalFontDB& db = FixtureDB();
    const std::vector<FontFamilyEntry*> chinese = db.familiesForLanguage("zh-cn", false);
    ASSERT_EQ(chinese.size(), 7u);
    // CJK names first (their lead bytes count as negative), then A..., last Z.
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(static_cast<signed char>(chinese[static_cast<std::size_t>(i)]->name[0]), 0);
    }
    EXPECT_EQ(chinese[3]->name, "Aurora Sans");
    EXPECT_EQ(chinese.back()->name, "Zeta Sans");
    // Families with the same first byte keep database order.
    for (std::size_t i = 1; i < chinese.size(); ++i) {
        if (chinese[i - 1]->name[0] == chinese[i]->name[0]) {
            EXPECT_LT(chinese[i - 1]->styles.front()->font->index, chinese[i]->styles.front()->font->index);
        }
    }
    EXPECT_EQ(db.familiesForLanguage("zh-cn", false), chinese);  // cached

    const std::vector<FontFamilyEntry*> english = db.familiesForLanguage("en", false);
    const auto liberation = std::find_if(english.begin(), english.end(),
                                         [](const FontFamilyEntry* f) { return f->name == "Liberation Sans"; });
    ASSERT_NE(liberation, english.end());
    std::vector<std::string> styles;
    for (const auto& style : (*liberation)->styles) {
        styles.push_back(style->name);
        EXPECT_EQ(style->family, *liberation);
    }
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<std::string>{"Bold", "Italic", "Regular"}));

    EXPECT_EQ(FindFamilyStyleFont(english, "Liberation Sans", "Bold"), db.findByPSName("LiberationSans-Bold"));
    EXPECT_EQ(FindFamilyStyleFont(english, "No Such", "Whatever"), english.front()->styles.front()->font);
    EXPECT_EQ(FindStyleEntryByPSName(english, "ZetaSans")->family->name, "Zeta Sans");
    EXPECT_EQ(FindStyleEntryByPSName(english, "Demo Sans")->psName(), "DemoSans-Bold");
    EXPECT_EQ(FindStyleEntryByPSName(english, "Nothing"), english.front()->styles.front().get());
    EXPECT_EQ(FindFamilyStyleFont({}, "x", "y"), nullptr);
}

TEST(LocalFontDBTest, FreeTypeScannerReadsTheSameFonts) {
    LogCapture log;
    LocalFontDB filter;
    const LocalFontList fonts =
        scanFreeTypeFonts({FixtureFonts()}, [&filter](const char* path) { return filter.isSkippedFile(path); });
    std::set<std::string> names = PsNames(fonts);
    EXPECT_TRUE(names.count(".HiddenSans"));  // the scanner itself keeps private fonts
    names.erase(".HiddenSans");
    EXPECT_EQ(names, kFixturePsNames);
    for (const auto& font : fonts) {
        if (font->psName == "WenQuanYiZenHeiSharp") {
            EXPECT_EQ(font->fcIndex, 2);
            EXPECT_EQ(font->family("zh-cn"), "文泉驿点阵正黑");
        }
        if (font->psName == "LiberationSans-Italic") {
            EXPECT_EQ(font->slant, 110);
            EXPECT_EQ(font->weight, 400);
            EXPECT_EQ(font->style("en"), "Italic");
        }
    }
    EXPECT_EQ(faceIndexForPSName(FixtureFonts() + "/wqy-zenhei.ttc", "wenquanyizenheimono"), 1);
    EXPECT_EQ(faceIndexForPSName(FixtureFonts() + "/wqy-zenhei.ttc", ""), -1);
    const std::unique_ptr<LocalFontInfo> first = firstFaceInfo(FixtureFonts() + "/wqy-zenhei.ttc", "WenQuanYiZenHei");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->psName, "WenQuanYiZenHeiMono");

    EXPECT_TRUE(scanFreeTypeFonts({FixtureFonts() + "/missing"}, {}).empty());
    EXPECT_TRUE(log.Has(LOG_INFO, "Couldn't open the directory"));
}

TEST(LocalFontDBTest, AFolderLinkedIntoItselfIsScannedOnce) {
    ScratchDir dir;
    std::filesystem::copy_file(FixtureFonts() + "/ZetaSans.ttf", dir / "ZetaSans.ttf");
    std::filesystem::create_directory_symlink(dir.path(), dir / "loop");
    LocalFontDB db;
    db.load({dir.path()});
    ASSERT_EQ(db.fonts().size(), 1u);
    EXPECT_EQ(db.fonts()[0]->psName, "ZetaSans");
}

TEST(LocalFontDBTest, ProcessDatabaseIsBuiltOnceFromTheScanDirectories) {
    // The first callers on several threads wait for one build.
    std::vector<const LocalFontInfo*> found(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i) {
        threads.emplace_back([&found, i] {
            LocalFontDB::setScanDirectories({FixtureFonts()});
            found[i] = FindFontByPSName("LiberationSans-Bold");
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(found[0], nullptr);
    EXPECT_EQ(std::count(found.begin(), found.end(), found[0]), 4);
    EXPECT_EQ(LocalFontDB::instance().fonts().size(), kFixturePsNames.size());
    EXPECT_EQ(LookupFontPSName("Liberation Sans", "Italic"), "LiberationSans-Italic");
    // Neither argument: "Arial", which the fixture lacks, so the default sans face.
    EXPECT_EQ(LookupFontPSName(nullptr, nullptr), LocalFontDB::instance().defaultFace()->psName);
    EXPECT_EQ(FontFamiliesForLanguage("en", true).size(), 7u);
}

TEST(SystemFontsTest, QueriesMatchThePrivateFontSet) {
    const FontNameAndPath named = systemFontNamed("Liberation Sans");
    EXPECT_EQ(named.psName, "LiberationSans");
    EXPECT_TRUE(named.filePath.starts_with(FixtureFonts())) << named.filePath;

    const FontNameAndPath fallback = systemFontNamed("No Such Family");
    EXPECT_TRUE(fallback.filePath.starts_with(FixtureFonts())) << fallback.filePath;
    EXPECT_EQ(fallback.psName, systemFontNamed("").psName);

    ::testing::internal::CaptureStderr();
    const FontNameAndPath cjk = defaultTextFont();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cjk.psName.starts_with("WenQuanYiZenHei")) << cjk.psName;
    EXPECT_NE(said.find("Using it as text default font."), std::string::npos);

    ::testing::internal::CaptureStderr();
    dumpFontFaces(FixtureFonts());
    const std::string listing = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(listing.find("wqy-zenhei.ttc faces:3\n"), std::string::npos);
    EXPECT_NE(listing.find("    Liberation Sans,Bold\n"), std::string::npos);

    const std::uint32_t units[] = {U'a', 0x6211, 0x1F600, 0xD800};
    EXPECT_EQ(utf32ToUtf8String(units, 4), "a\xE6\x88\x91\xF0\x9F\x98\x80\xEF\xBF\xBD");
    EXPECT_EQ(utf32ToUtf8String(nullptr, 3), "");
}

// Over the machine's installed fonts (the fonts the test packages install), read by the same
// fontconfig reader the program uses. DejaVu names its regular face "Book" and files its Condensed
// and ExtraLight faces under the family "DejaVu Sans" too; WenQuanYi Zen Hei has by far the most
// glyphs, so one of its faces is the database's first font, the last fallback. A title template
// asks for its family's "Regular" face: before, "DejaVu Sans" then fell through to that CJK face.
TEST(LocalFontDBTest, AnInstalledFamilyKeepsARequestForAStyleItNamesOtherwise) {
    static LocalFontDB* installed = [] {
        auto* made = new LocalFontDB;
        made->load({"/usr/share/fonts"});
        return made;
    }();
    const LocalFontDB& db = *installed;
    ASSERT_NE(db.findByPSName("DejaVuSans"), nullptr) << "fonts-dejavu-core is not installed";
    ASSERT_NE(db.findByPSName("DejaVuSans-Oblique"), nullptr) << "fonts-dejavu-extra is not installed";
    ASSERT_NE(db.findByPSName("LiberationSerif-Bold"), nullptr) << "fonts-liberation2 is not installed";
    ASSERT_TRUE(db.firstFont()->psName.starts_with("WenQuanYiZenHei")) << db.firstFont()->psName;

    struct Case {
        const char* family;
        const char* style;
        const char* psName;  // the face the look-up must give
        const char* file;    // its file's name
    };
    const Case cases[] = {
        {"DejaVu Sans", "Regular", "DejaVuSans", "DejaVuSans.ttf"},  // what a title template asks
        {"DejaVu Sans", "", "", ""},                                 // no style: the family's first face
        {"DejaVu Sans", "Book", "DejaVuSans", "DejaVuSans.ttf"},
        {"DejaVu Sans", "Bold", "DejaVuSans-Bold", "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", "Italic", "DejaVuSans-Oblique", "DejaVuSans-Oblique.ttf"},
        {"DejaVu Sans", "Bold Italic", "DejaVuSans-BoldOblique", "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Serif", "Regular", "DejaVuSerif", "DejaVuSerif.ttf"},
        {"Liberation Serif", "Book", "LiberationSerif", "LiberationSerif-Regular.ttf"},
        {"Liberation Serif", "Bold", "LiberationSerif-Bold", "LiberationSerif-Bold.ttf"},
        {"WenQuanYi Zen Hei", "Book", "WenQuanYiZenHei", "wqy-zenhei.ttc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " / " + c.style);
        const LocalFontInfo* font = db.findFontOrFallback(c.family, c.style, "en");
        ASSERT_NE(font, nullptr);
        if (std::string(c.style).empty()) {
            // Whichever face comes first, it is one of the family's.
            EXPECT_EQ(font->family("en"), c.family);
            continue;
        }
        EXPECT_EQ(font->psName, c.psName);
        EXPECT_TRUE(font->filePath.ends_with(std::string("/") + c.file)) << font->filePath;
        ASSERT_NE(font->face(), nullptr);
        EXPECT_STREQ(font->face()->family_name, c.family);
    }
    // A family that is not installed falls back to the default sans face.
    EXPECT_EQ(db.findFontOrFallback("No Such Family", "Regular", "en"), db.defaultFace());
    EXPECT_EQ(db.findFamilyFace("No Such Family", "Regular", "en"), nullptr);
}
