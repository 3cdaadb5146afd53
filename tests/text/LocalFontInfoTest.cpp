/*
 * Checks how fontconfig patterns become LocalFontInfo records, and how those records reduce and
 * look up their localized names. DemoPattern supplies a pattern that converts successfully; the
 * rejection tests mostly spoil one property of it, so that a null result and its log line can be
 * traced to that property. The remaining tests fill in name lists by hand or ask LocalFontDB
 * directly about file paths, without any pattern.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/LogCapture.h"
#include "text/FontReaders.h"
#include "text/LocalFontDB.h"

namespace {

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// The weight is on fontconfig's scale, not OpenType's. No PostScript name or width is set, which
// the first test relies on. The returned pointer owns the pattern and destroys it when it leaves
// scope.
PatternPtr DemoPattern(int weight) {
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*>("/fonts/DemoSans.ttf"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pattern.get(), FC_INDEX, 0);
    FcPatternAddInteger(pattern.get(), FC_SLANT, 0);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("Demo Sans"));
    FcPatternAddString(pattern.get(), FC_FAMILYLANG, reinterpret_cast<const FcChar8*>("en"));
    return pattern;
}

// Appends to the values already stored under the object rather than replacing them; fontconfig
// keeps its own copy of the text.
void AddString(FcPattern* pattern, const char* object, const char* value) {
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(value));
}

const FontFileFilter kNoSkip;

}  // namespace

TEST(LocalFontInfoTest, PatternsBecomeFontsWithMadeUpPostScriptNamesAndOpenTypeWeights) {
    LogCapture log;
    struct Case {
        int fcWeight;
        const char* psName;
        int weight;
    };
    // Fontconfig's 80, 210 and 200 must come out as 400, 900 and 700. The made-up name carries the
    // converted weight and a hyphen for the family's space: "Demo Sans" at 80 gives
    // "Demo-Sans-400-0".
    for (const Case& c : {Case{80, "Demo-Sans-400-0", 400}, Case{210, "Demo-Sans-900-0", 900},
                          Case{200, "Demo-Sans-700-0", 700}}) {
        SCOPED_TRACE(c.fcWeight);
        PatternPtr pattern = DemoPattern(c.fcWeight);
        std::unique_ptr<LocalFontInfo> font = makeFontInfoFromPattern(pattern.get(), kNoSkip);
        // An assertion rather than an expectation, because the lines below dereference the font.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->psName, c.psName);
        EXPECT_EQ(font->weight, c.weight);
        EXPECT_EQ(font->fcIndex, 0);
        EXPECT_EQ(font->width, 0);  // no width in the pattern: the database makes it 100
        EXPECT_EQ(font->family("en"), "Demo Sans");
    }
    // The capture spans the whole loop, so this holds if at least one of the three patterns logged
    // the message.
    EXPECT_TRUE(log.Has(LOG_INFO, "font: meta info parse failed."));
}

TEST(LocalFontInfoTest, PatternsThatCannotBeUsedAreSkipped) {
    LogCapture log;
    PatternPtr noFile(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddBool(noFile.get(), FC_SCALABLE, FcTrue);
    EXPECT_EQ(makeFontInfoFromPattern(noFile.get(), kNoSkip), nullptr);
    EXPECT_TRUE(log.Has(LOG_INFO, "font: file path parse failed."));

    PatternPtr bitmap = DemoPattern(80);
    // Adding alone would leave FcTrue as the first value and FcFalse as the second, so the old
    // value has to go first.
    FcPatternDel(bitmap.get(), FC_SCALABLE);
    FcPatternAddBool(bitmap.get(), FC_SCALABLE, FcFalse);
    EXPECT_EQ(makeFontInfoFromPattern(bitmap.get(), kNoSkip), nullptr);

    PatternPtr skipped = DemoPattern(80);
    // Returning true from the filter means skip. The same pattern converts with kNoSkip, so the
    // null comes from the filter.
    EXPECT_EQ(makeFontInfoFromPattern(skipped.get(), [](const char*) { return true; }), nullptr);
    EXPECT_TRUE(log.Has(LOG_INFO, "font: file skipped by user defined. [/fonts/DemoSans.ttf]"));

    PatternPtr hidden = DemoPattern(80);
    // The leading dot of the full name is what makes the font private.
    AddString(hidden.get(), FC_FULLNAME, ".Demo Hidden");
    AddString(hidden.get(), FC_FULLNAMELANG, "en");
    EXPECT_EQ(makeFontInfoFromPattern(hidden.get(), kNoSkip), nullptr);
    EXPECT_TRUE(log.Has(LOG_INFO, "font: private font, skipped."));

    // A PostScript name that no face of the file has: fontconfig and FreeType disagree.
    PatternPtr stray = DemoPattern(80);
    AddString(stray.get(), FC_POSTSCRIPT_NAME, "DemoSans");
    EXPECT_EQ(makeFontInfoFromPattern(stray.get(), kNoSkip), nullptr);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "is not found by freetype"));
}

TEST(LocalFontInfoTest, OnlyTheShortestFamilyOfALanguageIsKept) {
    LocalFontInfo font;
    // Both families are "en", so only the 9-character "Demo Sans" stays and the 14-character one
    // goes. The styles shrink with them, leaving the entry at the same index.
    font.families = {{"en", "Demo Sans"}, {"en", "Demo Sans Bold"}};
    font.styles = {{"en", "Bold"}, {"en", "Regular"}};
    font.keepShortestFamilies();
    EXPECT_EQ(font.families, (LocalizedNames{{"en", "Demo Sans"}}));
    EXPECT_EQ(font.styles, (LocalizedNames{{"en", "Bold"}}));

    LocalFontInfo uneven;  // lists of different lengths are left alone
    uneven.families = {{"en", "Demo Sans"}, {"en", "Demo Sans Bold"}};
    uneven.styles = {{"en", "Bold"}};
    uneven.keepShortestFamilies();
    EXPECT_EQ(uneven.families.size(), 2u);

    LocalFontInfo languages;  // one name per language: nothing to drop
    languages.families = {{"en", "Demo Sans"}, {"ja", "デモ"}};
    languages.styles = {{"en", "Bold"}, {"ja", "太字"}};
    languages.keepShortestFamilies();
    EXPECT_EQ(languages.families.size(), 2u);
}

TEST(LocalFontInfoTest, NamesArePickedByLanguage) {
    const LocalizedNames names = {{"en", "Demo"}, {"ja", "デモ"}};
    // Without an English entry, an unmatched language gets the first name in the list, here the
    // German one.
    const LocalizedNames noEnglish = {{"de", "Beispiel"}, {"ja", "デモ"}};
    struct Case {
        const LocalizedNames* names;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {&names, "ja", "デモ"},         {&names, "ja-jp", "Demo"},  {&names, "fr", "Demo"},
        {&names, "", "Demo"},           {&names, "en", "Demo"},     {&noEnglish, "fr", "Beispiel"},
        {&noEnglish, "j", "Beispiel"},  {&noEnglish, "ja", "デモ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(LocalFontInfo::nameForLanguage(*c.names, c.language), c.expected);
    }
    // A bare "zh" finds "zh-cn", yet above "j" does not find "ja", and the longer "ja-jp" does not
    // fall back to "ja".
    const LocalizedNames prefixed = {{"en", "Demo"}, {"zh-cn", "演示"}};
    EXPECT_EQ(LocalFontInfo::nameForLanguage(prefixed, "zh"), "演示");
    EXPECT_EQ(LocalFontInfo::nameForLanguage({}, "en"), "");
}

TEST(LocalFontInfoTest, SkipListMatchesFileNameEndingsInAnyCase) {
    LocalFontDB db;
    struct Case {
        const char* path;
        bool skipped;
    };
    // The ending need not start at a slash, so "MySfns.Ttf" matches, but something must precede
    // it: the bare "sfns.ttf" does not. Text after the ending, as in ".bak", also prevents a
    // match.
    for (const Case& c : {Case{"/fonts/SFNS.TTF", true}, Case{"/fonts/sfnsitalic.ttf", true},
                          Case{"/fonts/MySfns.Ttf", true}, Case{"sfns.ttf", false},
                          Case{"/fonts/sfns.ttf.bak", false}, Case{"/fonts/Demo.ttf", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(db.isSkippedFile(c.path), c.skipped);
    }
    // A null path counts as skipped, so a font without a file name is left out.
    EXPECT_TRUE(db.isSkippedFile(nullptr));
}
