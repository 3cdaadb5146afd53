/*
 * Exercises a settings store kept as one JSON object in a file: Load reads the file, getters,
 * setters and Remove work on the document in memory through slash-separated key paths, and Save
 * writes it back. Load has to come first, since a store without a document refuses changes and
 * answers reads with the caller's default. Many checks compare the exact bytes on disk, so member
 * order and number format are part of the contract.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/CJsonConfigurations.h"
#include "base/FileUtil.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace {

// The config file does not exist yet when SetUp loads it, so each test starts with an empty
// document already bound to the path that Save writes to.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Load(path)); }
    std::string Saved() {
        EXPECT_TRUE(store.Save());
        return ReadFileToString(path);
    }

    // Has to be declared before path, whose initializer uses it; members are initialized in
    // declaration order.
    ScratchDir dir;
    std::string path = dir / "config.json";
    CJsonConfigurations store;
};

TEST_F(Settings, NestedPathsWriteCompactJson) {
    EXPECT_TRUE(store.SetInt("a/b/c", 1));
    EXPECT_EQ(Saved(), R"({"a":{"b":{"c":1}}})");
    EXPECT_EQ(store.GetInt("a/b/c", 0), 1);
    EXPECT_EQ(store.GetInt("a/b", 7), 7) << "a path ending on an object has no value";
    EXPECT_FALSE(store.Remove("a/b"));
    EXPECT_EQ(Saved(), R"({"a":{"b":{"c":1}}})");
}

TEST_F(Settings, MembersKeepInsertionOrderAndDoublesKeepFraction) {
    EXPECT_TRUE(store.SetString("lang", "fr"));
    EXPECT_TRUE(store.SetInt("a/b", 3));
    // The fraction has to survive in the text: saved as 2 it would come back as an integer, and
    // GetDouble would answer with its default.
    EXPECT_TRUE(store.SetDouble("d", 2.0));
    EXPECT_EQ(Saved(), R"({"lang":"fr","a":{"b":3},"d":2.0})");

    CJsonConfigurations reloaded;
    reloaded.Load(path);
    EXPECT_EQ(reloaded.GetString("lang", "en"), "fr");
    EXPECT_EQ(reloaded.GetDouble("d", 0.0), 2.0);
    EXPECT_EQ(reloaded.GetInt("a/b", 0), 3);
}

TEST_F(Settings, ConflictsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(store.SetInt("a/b/c", 1));
    ASSERT_TRUE(store.SetInt("x", 1));
    EXPECT_FALSE(store.SetString("a/b", "s")) << "an object is never overwritten";
    EXPECT_FALSE(store.SetInt("x/y", 2)) << "no path through a non-object";
    EXPECT_FALSE(store.SetString("x", "s")) << "a number stays a number";
    EXPECT_FALSE(store.SetStringArray("x", {"s"}));
    EXPECT_FALSE(store.SetInt("", 1));
    EXPECT_EQ(store.GetInt("x", 0), 1);
    // Integer and double may replace each other: x goes from 1 to 2.5 and then to 4, which is
    // saved without a fraction.
    EXPECT_TRUE(store.SetDouble("x", 2.5));
    EXPECT_EQ(store.GetDouble("x", 0.0), 2.5);
    EXPECT_TRUE(store.SetInt("x", 4)) << "and back to an integer";
    EXPECT_EQ(Saved(), R"({"a":{"b":{"c":1}},"x":4})");
}

TEST_F(Settings, WrongTypedReadsGiveTheDefault) {
    ASSERT_TRUE(
        WriteStringToFile(R"({"i":5,"d":2.5,"s":"t","big":5000000000,"arr":["p","q"],"e":[]})", path));
    store.Load(path);
    EXPECT_EQ(store.GetInt("d", -1), -1);
    EXPECT_EQ(store.GetDouble("i", -1.0), -1.0) << "an integer is not a double";
    EXPECT_EQ(store.GetInt("big", -1), -1) << "does not fit in 32 bits";
    EXPECT_EQ(store.GetString("i", "def"), "def");
    EXPECT_EQ(store.GetInt("s/deeper", -1), -1);

    // The starting element tells two rules apart: a failed read, for an empty array too, leaves
    // the list as it was, and a good one appends to it instead of replacing it.
    std::vector<std::string> list{"kept"};
    EXPECT_FALSE(store.GetStringArray("e", list));
    EXPECT_FALSE(store.GetStringArray("s", list));
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
    EXPECT_TRUE(store.GetStringArray("arr", list));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "p", "q"}));
    // JSON has no way to write infinity, so the value is turned down when set and not at Save.
    EXPECT_FALSE(store.SetDouble("d", std::numeric_limits<double>::infinity()));
}

TEST_F(Settings, KeyPathComponents) {
    // A leading slash makes an empty first name, a doubled one an empty name in between, while a
    // trailing slash adds nothing: b/ and b are the same key.
    EXPECT_TRUE(store.SetInt("/a", 1));
    EXPECT_TRUE(store.SetInt("b/", 2));
    EXPECT_TRUE(store.SetInt("c//d", 3));
    EXPECT_EQ(store.GetInt("b", 0), 2);
    EXPECT_EQ(Saved(), R"({"":{"a":1},"b":2,"c":{"":{"d":3}}})");
}

TEST_F(Settings, RemoveMovesLastMemberIntoPlace) {
    store.SetInt("o/first", 1);
    store.SetInt("o/second", 2);
    store.SetInt("o/third", 3);
    // The last member fills the gap instead of the rest shifting down: first, second, third
    // becomes third, second.
    EXPECT_TRUE(store.Remove("o/first"));
    EXPECT_FALSE(store.Remove("o/first"));
    EXPECT_FALSE(store.Remove("o/second/x"));
    EXPECT_EQ(Saved(), R"({"o":{"third":3,"second":2}})");
}

TEST(SettingsWithoutDocument, EverythingFailsBeforeLoad) {
    std::unique_ptr<CConfigurations> store(createConfigurations());
    std::vector<std::string> list;
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->SetInt("a", 1));
    EXPECT_FALSE(store->SetString("a", "b"));
    EXPECT_FALSE(store->SetStringArray("a", {"b"}));
    EXPECT_FALSE(store->SetDouble("a", 1.5));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    EXPECT_EQ(store->GetString("a", "d"), "d");
    EXPECT_FALSE(store->GetStringArray("a", list));
    EXPECT_EQ(store->GetDouble("a", 0.5), 0.5);
    EXPECT_FALSE(store->Remove("a"));
}

TEST(SettingsFile, BrokenFileIsKeptAsideAndStoreStartsEmpty) {
    // The first two do not parse; the last two are valid JSON but their root is not an object,
    // which counts as broken too.
    const char* broken[] = {"{\"a\":1,", "{\"a\":1} // comment", "[1,2]", "\"text\""};
    for (const char* text : broken) {
        ScratchDir dir;
        const std::string path = dir / "config.json";
        ASSERT_TRUE(WriteStringToFile(text, path));
        CJsonConfigurations store;
        EXPECT_TRUE(store.Load(path));
        EXPECT_EQ(store.GetInt("a", -1), -1) << text;
        EXPECT_EQ(ReadFileToString(path + ".broken"), text);
        EXPECT_TRUE(store.SetString("lang", "de"));
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(ReadFileToString(path), R"({"lang":"de"})");
    }
}

// Nesting this deep once overflowed the stack inside the parser.
TEST(SettingsFile, DeeplyNestedFileIsRefusedWithAClearError) {
    ScratchDir dir;
    const std::string path = dir / "config.json";
    const std::string deep(100000, '[');
    ASSERT_TRUE(WriteStringToFile(deep, path));
    LogCapture log;
    CJsonConfigurations store;
    EXPECT_TRUE(store.Load(path));
    EXPECT_TRUE(log.Has(LOG_WARN, "nests deeper than 256 levels")) << "the cause is named";
    EXPECT_EQ(ReadFileToString(path + ".broken"), deep);
    EXPECT_TRUE(store.SetString("lang", "de"));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFileToString(path), R"({"lang":"de"})");
}

TEST(SettingsFile, MissingOrEmptyFileStartsEmpty) {
    ScratchDir dir;
    CJsonConfigurations store;
    EXPECT_TRUE(store.Load(dir / "none.json"));
    EXPECT_EQ(store.GetString("lang", "en"), "en");
    ASSERT_TRUE(WriteStringToFile("", dir / "empty.json"));
    EXPECT_TRUE(store.Load(dir / "empty.json"));
    // An empty file holds nothing worth keeping, so it is treated like a missing one and no
    // .broken copy appears.
    EXPECT_FALSE(FileExists(dir / "empty.json.broken"));
    EXPECT_FALSE(CJsonConfigurations().Save());
}

TEST(SettingsFile, CrashBeforeRenameKeepsPreviousSettings) {
    ScratchDir dir;
    const std::string path = dir / "config.json";
    {
        CJsonConfigurations store;
        store.Load(path);
        store.SetString("lang", "ja");
        ASSERT_TRUE(store.Save());
    }
    {
        // Leaving this block destroys the writer before it has finished, as a crash would; the
        // partial text must not have reached the real path, or the next Load would find broken
        // JSON.
        AtomicFile interrupted;
        ASSERT_TRUE(interrupted.Begin(path));
        ASSERT_TRUE(interrupted.Write("{\"lang\":"));
    }
    CJsonConfigurations store;
    store.Load(path);
    EXPECT_EQ(store.GetString("lang", "en"), "ja");
    EXPECT_FALSE(FileExists(path + ".broken"));
}

TEST(SettingsFile, SaveIntoMissingFolderFailsAndCanRetry) {
    ScratchDir dir;
    CJsonConfigurations store;
    store.Load(dir / "later/config.json");
    store.SetInt("n", 1);
    // A failed Save keeps n in memory, so the second Save after the folder is made needs no new
    // SetInt.
    EXPECT_FALSE(store.Save());
    ASSERT_TRUE(EnsureDirectory(dir / "later"));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFileToString(dir / "later/config.json"), R"({"n":1})");
}

}  // namespace
