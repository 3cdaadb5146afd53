/*
 * Checks how a strings table is parsed, which picture file a state picks, and what a key becomes
 * without resources. The parser and the picture lookup get their text and directory from the test
 * itself, so they need no bundle. The translator cases then set a language on singletons shared by
 * the whole process, look at what their inner translator stored, and leave them at "en".
 */
#include <gtest/gtest.h>

#include <fstream>

#include "BundleResources.h"
#include "support/ScratchDir.h"

namespace {

TEST(BundleResources, StringsTableReadsEntriesAndSkipsMalformedLines) {
    // The break inside the "multi" value is a real newline, so that entry splits into two
    // malformed lines. The last entry ends without a newline and must still be read.
    const std::string text =
        "// comment line\n"
        "\"speed\" = \"Speed\";\n"
        "  \"cut frequency\"\t=\t\"Cut \\\"f\\\" (Hz)\";\r\n"
        "\"no semicolon\" = \"x\"\n"
        "\"unterminated = \"x\";\n"
        "\"multi\" = \"line\nbroken\";\n"
        "\"\" = \"empty key\";\n"
        "garbage\n"
        "\"feed level\" = \"Feed \\\\ level\";";
    const auto table = BundleResources::parseStringsTable(text);
    const std::map<std::string, std::string> expected = {
        {"speed", "Speed"},
        {"cut frequency", "Cut \"f\" (Hz)"},
        {"", "empty key"},
        {"feed level", "Feed \\ level"},
    };
    EXPECT_EQ(table, expected);
}

TEST(BundleResources, PictureOfAStateHasAnyImageExtensionAndOtherStatesMeanChecked) {
    ScratchDir dir;
    for (const char* name :
         {"EQFooNor.png", "EQFooOn.JPG", "EQFooChecked.webp", "EQFooOn.txt", "EQBarNor.png"}) {
        std::ofstream(dir / name) << "x";
    }
    struct Case {
        const char* base;
        int state;
        std::string expected;
    };
    // State 0 picks Nor, 1 picks On, and the others shown, 2, 7 and -1, pick Checked. EQBar has
    // just a Nor picture, so state 1 gives an empty path and does not fall back to it.
    const Case cases[] = {
        {"EQFoo", 0, dir / "EQFooNor.png"},
        {"EQFoo", 1, dir / "EQFooOn.JPG"},
        {"EQFoo", 2, dir / "EQFooChecked.webp"},
        {"EQFoo", 7, dir / "EQFooChecked.webp"},
        {"EQFoo", -1, dir / "EQFooChecked.webp"},
        {"EQBar", 1, ""},
        {"EQBaz", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BundleResources::findPictureIn(dir.path(), c.base, c.state), c.expected)
            << c.base << " state " << c.state;
    }
    EXPECT_EQ(BundleResources::findPictureIn(dir / "missing", "EQFoo", 0), "");
}

TEST(BundleResources, OutsideABundleEveryKeyIsItsOwnText) {
    // The test program is no bundle: no resources, so a key shows itself.
    EXPECT_EQ(BundleResources::resourcesDir(), "");
    EXPECT_EQ(BundleResources::localizedString("cut frequency"), "cut frequency");
}

}  // namespace

#include "base/CTranslator.h"
#include "sonaclean/SonacleanTranslator.h"
#include "sonafeed/SonafeedTranslator.h"
#include "sonatempo/SonatempoTranslator.h"

namespace {

TEST(BundleTranslators, StoreTheLanguageWithTheirOwnClassNameAsContext) {
    struct Case {
        BundleTranslator& translator;
        const char* context;
    };
    const Case cases[] = {
        {SonacleanTranslator::GetInstance(), "SonacleanTranslator"},
        {SonatempoTranslator::GetInstance(), "SonatempoTranslator"},
        {SonafeedTranslator::GetInstance(), "SonafeedTranslator"},
    };
    for (const Case& c : cases) {
        c.translator.setLanguage("fr");
        EXPECT_EQ(c.translator.translator().language(), "fr");
        EXPECT_EQ(c.translator.translator().context(), c.context);
        EXPECT_EQ(c.translator.translator().name(), ":/translation");
        EXPECT_EQ(c.translator.translate("speed"), "speed");
        EXPECT_EQ(BundleTranslator::tr("speed"), "speed");
        c.translator.setLanguage("en");
    }
    // The struct member is a reference, so its address is that of the singleton itself.
    EXPECT_EQ(&SonacleanTranslator::GetInstance(), &cases[0].translator) << "one instance per bundle";
}

}  // namespace
