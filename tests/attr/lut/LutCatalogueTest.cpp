// The catalogue file "lut.json" and the catalogue operations of the LUT manager.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "attr/lut/LutJsonLoader.h"
#include "LutTestSupport.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using fwtest::readText;
using fwtest::writeText;

namespace {

// An entry object naming the shipped Warm.cube, with extra members.
std::string entry(const std::string& members) {
    // The comma is added only when there are members, so entry("") gives
    // {"originalFilePath":"Warm.cube"}, valid JSON for an entry without a name. The path is part
    // of the text because the reader drops an entry whose LUT file it cannot find, which would
    // hide what a case is about.
    return R"({"originalFilePath":"Warm.cube")" + (members.empty() ? "" : "," + members) + "}";
}

// Commas between elements are the caller's job, which lets a case put a bare 7 between two
// entries.
std::string catalogueText(const std::string& elements) {
    return R"({"colorspace":[)" + elements + "]}";
}

}  // namespace

// The expected text is compared byte for byte, so the order of the members, the order of the
// languages and the closing newline are all part of the format.
TEST_F(LutTest, WritesOneCompactLineWithNineEmptyTranslationsAndReadsThemBack) {
    LutInfo info;
    info.name = "Teal";
    info.originalFilePath = "Warm.cube";
    info.canBeDelete = false;
    // Deliberately not in alphabetical order: both the text and the entry read back must keep B
    // before A.
    info.categories = {"B", "A"};
    // The second word is 2^64 - 1, the largest unsigned 64-bit value. It survives the round trip
    // only if no step passes it through a signed integer or a double.
    info.md5 = {1, 18446744073709551615ull};
    const std::string text = LutJsonLoader::serialize({{info.name, info}});
    EXPECT_EQ(text,
              R"({"colorspace":[{"name":"Teal","translation":{"de":"","en":"","es":"","fr":"","it":"","ja":"",)"
              R"("ko":"","zh-hans":"","zh-hant":""},"copiedFilePath":"","originalFilePath":"Warm.cube",)"
              R"("canBeDelete":false,"favorite":false,"thumbnail":"","categories":["B","A"],)"
              R"("md5":[1,18446744073709551615]}]})"
              "\n");

    const LutCatalogue back = LutJsonLoader::parse(text);
    ASSERT_EQ(back.count("Teal"), 1u);
    const LutInfo& read = back.at("Teal");
    EXPECT_EQ(read.translation.size(), 9u);
    // The translations exist but are empty, so displayName has to treat an empty text like a
    // missing one and fall back to the name.
    for (const char* language : {"de", "ja", "zh-hant"}) {
        EXPECT_EQ(read.displayName(language), "Teal") << language;
    }
    EXPECT_EQ(read.categories, info.categories);
    EXPECT_EQ(read.md5, info.md5);
    EXPECT_FALSE(read.canBeDelete);
}

TEST_F(LutTest, ReaderKeepsWhatItCanOfHostileEntries) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const LutCatalogue&)> check;
    };
    // Each case pairs a catalogue text with a check of the parsed result. Damage is contained at
    // different levels: a bad member costs that member, a nameless entry costs that entry, a
    // non-object ends the walk, and a bad root or unparsable text costs the whole catalogue.
    const Case cases[] = {
        {"walk stops at the first non-object",
         catalogueText(entry(R"("name":"A")") + ",7," + entry(R"("name":"B")")),
         [](const LutCatalogue& c) { EXPECT_EQ(c.size(), 1u); EXPECT_EQ(c.count("A"), 1u); }},
        {"of two equal names the first wins",
         catalogueText(entry(R"("name":"A","favorite":true)") + "," + entry(R"("name":"A")")),
         [](const LutCatalogue& c) { ASSERT_EQ(c.size(), 1u); EXPECT_TRUE(c.at("A").favorite); }},
        {"an entry without a name is dropped",
         catalogueText(entry("") + "," + entry(R"("name":5)") + "," + entry(R"("name":"C")")),
         [](const LutCatalogue& c) { EXPECT_EQ(c.size(), 1u); EXPECT_EQ(c.count("C"), 1u); }},
        {"md5 with three numbers gives 0, 0",
         catalogueText(entry(R"("name":"A","md5":[1,2,3])")),
         [](const LutCatalogue& c) { EXPECT_EQ(c.at("A").md5, (LutMgr::Md5{0, 0})); }},
        {"a negative md5 word gives 0, 0",
         catalogueText(entry(R"("name":"A","md5":[-1,2])")),
         [](const LutCatalogue& c) { EXPECT_EQ(c.at("A").md5, (LutMgr::Md5{0, 0})); }},
        {"mistyped members keep their defaults",
         catalogueText(entry(R"("name":"A","favorite":"yes","canBeDelete":0,"thumbnail":[],)"
                             R"("categories":["x",3,"y"],"translation":{"de":"D","fr":1,"de":"E"})")),
         [](const LutCatalogue& c) {
             const LutInfo& a = c.at("A");
             EXPECT_FALSE(a.favorite);
             // The text holds the number 0, which is not a boolean, so true here is the default of
             // LutInfo and not a converted value.
             EXPECT_TRUE(a.canBeDelete);
             EXPECT_EQ(a.thumbnail, "");
             // Unlike the walk over entries, the walk over categories skips the mistyped 3 and
             // goes on to "y".
             EXPECT_EQ(a.categories, (std::vector<std::string>{"x", "y"}));
             // Of the two "de" members the first wins, giving "D", and the number under "fr"
             // leaves no entry at all.
             EXPECT_EQ(a.translation, (std::map<std::string, std::string>{{"de", "D"}}));
             EXPECT_EQ(a.displayName("fr"), "A");
         }},
        {"an entry whose LUT file cannot be found is dropped",
         catalogueText(R"({"name":"A","originalFilePath":"Gone.cube"})"),
         [](const LutCatalogue& c) { EXPECT_TRUE(c.empty()); }},
        {"wrong roots give an empty catalogue",
         R"({"colorspace":{}})",
         [](const LutCatalogue& c) { EXPECT_TRUE(c.empty()); }},
        {"unparsable text gives an empty catalogue",
         R"({"colorspace":[)" + std::string(300, '['),
         [](const LutCatalogue& c) { EXPECT_TRUE(c.empty()); }},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message. An ASSERT inside a check leaves only that lambda,
        // so the remaining cases still run.
        SCOPED_TRACE(c.what);
        c.check(LutJsonLoader::parse(c.text));
    }
}

TEST_F(LutTest, LoadPrefersTheUsersCatalogueAndWarnsWhenNoneOpens) {
    LutJsonLoader loader;
    // The shipped default: the three built-in LUTs.
    EXPECT_EQ(loader.load().size(), 3u);
    // The user's file replaces the shipped one and is not merged with it: the next load gives 1
    // entry, not 4. The same loader serves all loads, so each one has to read the files again.
    writeText(env->appSupport + "/lut.json", catalogueText(entry(R"("name":"Mine")")));
    const LutCatalogue mine = loader.load();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.begin()->first, "Mine");

    // Both places must be emptied, since either file alone would still give a catalogue.
    fs::remove(env->appSupport + "/lut.json");
    fs::remove(env->openColor + "/lut.json");
    LogCapture log;
    EXPECT_TRUE(loader.load().empty());
    EXPECT_TRUE(log.Has(LOG_WARN, "Default lut json file open failed!"));
}

TEST_F(LutTest, EntryWhoseFilesVanishedStaysInMemoryButLeavesTheFile) {
    const std::string lut = writeLut("src/Gone.cube", fwtest::cubeText(2, fwtest::identityColour));
    LutInfo info;
    info.name = "Z-Gone";
    info.originalFilePath = lut;
    // The configuration is not loaded in this test, so this is the only entry, and the text
    // expected at the end can be an empty list.
    mgr->storeLutInfo(info);
    ASSERT_TRUE(mgr->saveCatalogue());
    EXPECT_NE(readText(env->appSupport + "/lut.json").find("Z-Gone"), std::string::npos);

    fs::remove(lut);
    // Leaving an entry out is no failure: the save still reports success, and only the written
    // text loses the entry.
    ASSERT_TRUE(mgr->saveCatalogue());
    EXPECT_TRUE(mgr->hasLut("Z-Gone"));
    EXPECT_EQ(readText(env->appSupport + "/lut.json"), "{\"colorspace\":[]}\n");
}

TEST_F(LutTest, DeleteLutRemovesTheGroupThenTheEntryAndItsCopyAndAlwaysSaves) {
    mgr->loadConfig();
    const std::string name = import(writeLut("warm.cube", fwtest::cubeText(2, fwtest::swapRedBlue)), "A");
    ASSERT_EQ(name, "Z-warm");
    // With two groups, A and B, the first deletion below can take away a group without taking the
    // LUT.
    mgr->addLutToCategory(name, "B");
    const std::string copy = env->lutFiles + "/Z-warm.cube";
    ASSERT_TRUE(fs::exists(copy));
    // Counted after the import, so the later checks depend only on the saves made by deleteLut.
    const int saves = mgr->saveCount();

    mgr->deleteLut(name, "A");
    EXPECT_EQ(mgr->getLutInfo(name).categories, (std::vector<std::string>{"B"}));
    EXPECT_EQ(mgr->saveCount(), saves + 1);
    EXPECT_NE(readText(env->appSupport + "/lut.json").find(R"("categories":["B"])"), std::string::npos);

    // B is the last group, so this call removes the entry itself together with its copy in
    // LutFiles.
    mgr->deleteLut(name, "B");
    EXPECT_FALSE(mgr->hasLut(name));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(dir / "warm.cube"));  // the user's source stays
    EXPECT_EQ(mgr->saveCount(), saves + 2);
    EXPECT_EQ(readText(env->appSupport + "/lut.json").find("Z-warm"), std::string::npos);

    // A built-in LUT cannot be deleted; the file is saved all the same.
    mgr->deleteLut("Warm", "");
    EXPECT_TRUE(mgr->hasLut("Warm"));
    EXPECT_TRUE(fs::exists(env->openColor + "/luts/Warm.cube"));
    EXPECT_EQ(mgr->saveCount(), saves + 3);
}

TEST_F(LutTest, ThumbnailsAreCopiedIntoLutFilesAndNothingReachesOutOfIt) {
    mgr->loadConfig();
    const std::string image = dir / "look.PNG";
    writeText(image, "png");
    // The copy takes its stem from the LUT's name and its extension from the image, case included:
    // "look.PNG" for "Warm" becomes "Warm.PNG".
    ASSERT_TRUE(mgr->setThumbnail("Warm", image));
    EXPECT_EQ(mgr->getLutInfo("Warm").thumbnail, env->lutFiles + "/Warm.PNG");
    EXPECT_EQ(readText(env->lutFiles + "/Warm.PNG"), "png");
    EXPECT_TRUE(mgr->isDirty());

    // An image without a plain extension: the copy's name ends in ".".
    const std::string odd = dir / "shot.p?g";
    writeText(odd, "odd");
    mgr->setThumbnail("Cool", odd);
    EXPECT_EQ(mgr->getLutInfo("Cool").thumbnail, env->lutFiles + "/Cool.");

    // Names that are no file names are refused.
    for (const char* bad : {"../escape", "a/b", "a\\b", ".."}) {
        LutInfo info;
        info.name = bad;
        info.originalFilePath = "Warm.cube";
        // Storing accepts such a name, so the refusal has to come from setThumbnail, before it
        // builds a path from the name.
        mgr->storeLutInfo(info);
        EXPECT_FALSE(mgr->setThumbnail(bad, image)) << bad;
        EXPECT_EQ(mgr->getLutInfo(bad).thumbnail, "") << bad;
    }
    // Followed from LutFiles, "../escape" would put the copy one folder up.
    EXPECT_FALSE(fs::exists(env->appSupport + "/escape.PNG"));

    // Paths of a deletable entry that lead out of LutFiles, by ".." or through a link, stay.
    const std::string outside = dir / "outside";
    writeText(outside + "/keep.png", "keep");
    writeText(outside + "/keep.cube", "keep");
    fs::create_symlink(outside, env->lutFiles + "/link");
    LutInfo hostile;
    hostile.name = "Hostile";
    hostile.originalFilePath = "Warm.cube";
    hostile.copiedFilePath = env->lutFiles + "/link/keep.cube";
    hostile.thumbnail = env->lutFiles + "/../../../../../../outside/keep.png";
    // Makes sure the chain of ".." really leads to keep.png. If it led nowhere, the file's
    // survival below would prove nothing.
    ASSERT_TRUE(fs::exists(hostile.thumbnail));
    mgr->storeLutInfo(hostile);
    // The entry goes and the call reports success, although both of its paths are left alone.
    EXPECT_TRUE(mgr->removeLut("Hostile"));
    EXPECT_TRUE(fs::exists(outside + "/keep.png"));
    EXPECT_TRUE(fs::exists(outside + "/keep.cube"));
}
