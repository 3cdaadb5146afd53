/*
 * Writes package folders to disk and checks how TextEffectConfigReader turns a configure.json into
 * a TextEffectConfig or refuses it with a null result. The fixture's Read does the whole round: it
 * writes the package, makes a reader for a language, loads group.json so that group names can be
 * looked up, then reads the package. The tables change a few members at a time over a valid base,
 * and LogCapture shows whether a refusal was logged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "resource/TextEffectConfigReader.h"

namespace {

// A package folder with a configure.json built from `extra` members over a valid base.
class TextEffectPackageFolder {
public:
    explicit TextEffectPackageFolder(const fwtest::TempFolder& root)
        : root_(root.Path() + "/subtitle_effects") {
        std::filesystem::create_directories(root_);
    }

    const std::string& Path() const { return root_; }

    // `members` is a list of JSON members without braces or a trailing comma. The base has no
    // title, so a package that should be accepted has to bring one. A second call with the same
    // name rewrites the file in the same folder.
    void AddPackage(const std::string& name, const std::string& members) const {
        std::filesystem::create_directories(root_ + "/" + name);
        const std::string base =
            "\"id\":\"ID-" + name +
            "\",\"group\":\"basic\",\"thumb\":\"thumb.png\",\"type\":\"text\",\"init\":\"init.ass\","
            "\"script\":\"anim.lua\",\"sort\":\"text\",\"resize\":false,\"initdur\":3000,\"files\":[]";
        std::string json = "{" + members;
        if (!members.empty()) {
            json += ",";
        }
        json += base + "}";
        // Members given first win: rapidjson's FindMember answers the first of duplicate keys.
        fwtest::WriteText(root_ + "/" + name + "/configure.json", json);
    }

private:
    std::string root_;
};

class TextEffectConfigReaderTest : public ::testing::Test {
protected:
    fwtest::TempFolder temp_;
    // Built from temp_, which therefore has to be declared before it: members are initialised in
    // the order of declaration.
    TextEffectPackageFolder packages_{temp_};
    LogCapture log_;

    std::unique_ptr<TextEffectConfig> Read(const std::string& members, const std::string& language = "en") {
        packages_.AddPackage("pkg", members);
        TextEffectConfigReader reader(packages_.Path(), language);
        reader.LoadGroups();
        std::string sort;
        return reader.ReadPackage("pkg", sort);
    }
};

TEST_F(TextEffectConfigReaderTest, TitleFollowsTheLanguageWithFallbacks) {
    struct Case {
        const char* titles;
        const char* language;
        const char* expected;
    };
    // An exact match regardless of case comes first, then English, then "undef". With a longer
    // language such as zh-Hans the first two letters are enough to find zh-Hant, but plain zh
    // finds nothing there. The English fallback wants the key en itself, so en-GB does not serve,
    // and a title that is not a string is passed over.
    const Case cases[] = {
        {"{\"en\":\"Roll\",\"fr\":\"Rouleau\"}", "fr", "Rouleau"},
        {"{\"en\":\"Roll\",\"fr\":\"Rouleau\"}", "FR", "Rouleau"},
        {"{\"en\":\"Roll\",\"fr\":\"Rouleau\"}", "de", "Roll"},
        {"{\"ja\":\"Maki\"}", "de", "undef"},
        {"{\"zh-Hant\":\"Juan\"}", "zh-Hans", "Juan"},  // first two letters, language of 3+ chars
        {"{\"zh-Hant\":\"Juan\",\"EN\":\"Roll\"}", "zh", "Roll"},
        {"{\"zh-Hant\":\"Juan\"}", "zh", "undef"},
        {"{\"en-GB\":\"Roll\"}", "de", "undef"},
        {"{\"fr\":5,\"en\":\"Roll\"}", "fr", "Roll"},
    };
    for (const Case& c : cases) {
        const auto config = Read(std::string("\"title\":") + c.titles, c.language);
        ASSERT_NE(nullptr, config) << c.titles;
        EXPECT_EQ(c.expected, config->title) << c.titles << " in " << c.language;
    }
}

TEST_F(TextEffectConfigReaderTest, GroupNameComesFromGroupJson) {
    ASSERT_TRUE(
        fwtest::WriteText(packages_.Path() + "/group.json",
                          "{\"basic\":{\"en\":\"Basic\",\"fr\":\"Base\"},\"brit\":{\"en-GB\":\"Brit\"},"
                          "\"bad\":\"x\"}"));
    struct Case {
        const char* group;
        const char* language;
        const char* expected;
    };
    // Group names are looser than titles: fr-CA finds fr, and en-GB does serve as the English
    // fallback. A group that group.json lacks, or whose entry is not an object, is shown under its
    // own id.
    const Case cases[] = {
        {"basic", "fr", "Base"}, {"basic", "fr-CA", "Base"}, {"basic", "de", "Basic"},
        {"brit", "de", "Brit"},  {"other", "fr", "other"},   {"bad", "fr", "bad"},
        {"basic", "", "basic"},
    };
    for (const Case& c : cases) {
        const auto config =
            Read(std::string("\"title\":{\"en\":\"T\"},\"group\":\"") + c.group + "\"", c.language);
        ASSERT_NE(nullptr, config) << c.group;
        EXPECT_EQ(c.expected, config->group) << c.group << " in " << c.language;
    }
}

TEST_F(TextEffectConfigReaderTest, ValuesAndDefaults) {
    auto config = Read(
        "\"title\":{\"en\":\"T\"},\"force\":\"1280x720\",\"resize\":true,\"files\":[\"a.mp4\",\"b/c.png\"]");
    ASSERT_NE(nullptr, config);
    EXPECT_EQ(1280, config->forceWidth);
    EXPECT_EQ(720, config->forceHeight);
    EXPECT_TRUE(config->resize);
    EXPECT_EQ(3000, config->initdurMs);
    EXPECT_EQ(TextEffectConfig::kDefaultProperties, config->def);
    // Names in the package become paths under its folder. None of the named files is written by
    // this test, so being named is enough for the reader.
    EXPECT_EQ(packages_.Path() + "/pkg", config->folder);
    EXPECT_EQ(packages_.Path() + "/pkg/thumb.png", config->thumb);
    EXPECT_EQ(packages_.Path() + "/pkg/anim.lua", config->script);
    EXPECT_EQ((std::vector<std::string>{packages_.Path() + "/pkg/a.mp4", packages_.Path() + "/pkg/b/c.png"}),
              config->files);
    EXPECT_TRUE(config->IsText());
    EXPECT_EQ("ID-pkg", config->id);

    struct Case {
        const char* members;
        int initdurMs;
        bool resize;
    };
    // The base asks for 3000 ms, so 5000 shows that a duration of the wrong type falls back to a
    // default and not to the later duplicate. A resize that is not a boolean counts as false.
    const Case cases[] = {
        {"\"initdur\":2.5", 5000, false},
        {"\"initdur\":\"3000\"", 5000, false},
        {"\"resize\":1", 3000, false},
        {"\"resize\":\"true\"", 3000, false},
    };
    for (const Case& c : cases) {
        config = Read(std::string("\"title\":{\"en\":\"T\"},") + c.members);
        ASSERT_NE(nullptr, config) << c.members;
        EXPECT_EQ(c.initdurMs, config->initdurMs) << c.members;
        EXPECT_EQ(c.resize, config->resize) << c.members;
        EXPECT_EQ(0, config->forceWidth);
    }
    // An editor package is accepted without a script, and its own def takes the place of
    // kDefaultProperties.
    config = Read("\"title\":{\"en\":\"T\"},\"type\":\"editor\",\"script\":\"\",\"def\":\"time,pos\"");
    ASSERT_NE(nullptr, config);
    EXPECT_TRUE(config->script.empty());
    EXPECT_TRUE(config->IsEditor());
    EXPECT_EQ("time,pos", config->def);
}

// Each bad package is refused with its message (or silently for "force").
TEST_F(TextEffectConfigReaderTest, BadPackagesAreRefused) {
    struct Case {
        const char* members;
        const char* message;  // empty: no message expected
    };
    // One wrong entry in files refuses the whole package; it is not just skipped. A forced size
    // has to be a string with a usable width and height, so 0x720, a word and a bare number are
    // all refused.
    const Case cases[] = {
        {"\"title\":[\"T\"]", "titleis not a dict object"},
        {"\"id\":\"\",\"title\":{}", "idis not a string object"},
        {"\"title\":{},\"script\":\"\"", "scriptis not a string object"},
        {"\"title\":{},\"files\":\"a.mp4\"", "filesis not a array object"},
        {"\"title\":{},\"files\":[\"a.mp4\",3]", "filesis not a array object"},
        {"\"title\":{},\"force\":\"0x720\"", ""},
        {"\"title\":{},\"force\":\"wide\"", ""},
        {"\"title\":{},\"force\":1280", ""},
    };
    for (const Case& c : cases) {
        log_.Reset();
        EXPECT_EQ(nullptr, Read(c.members)) << c.members;
        if (c.message[0] != '\0') {
            EXPECT_TRUE(log_.Has(LOG_WARN, c.message)) << c.members;
        } else {
            EXPECT_EQ(0u, log_.Count()) << c.members;
        }
    }
    // A package without a title logs the missing key.
    log_.Reset();
    EXPECT_EQ(nullptr, Read(""));
    EXPECT_TRUE(log_.Has(LOG_WARN, "can not fond title Error"));
    EXPECT_EQ(nullptr, Read("\"title\":{}, broken"));
}

// Nesting this deep once overflowed the stack inside the parser.
TEST_F(TextEffectConfigReaderTest, DeeplyNestedPackageIsRefusedWithAClearError) {
    std::filesystem::create_directories(packages_.Path() + "/deep");
    ASSERT_TRUE(fwtest::WriteText(packages_.Path() + "/deep/configure.json", std::string(100000, '[')));
    ASSERT_TRUE(
        fwtest::WriteText(packages_.Path() + "/group.json", "{\"basic\":" + std::string(100000, '[')));
    // The brackets are never closed either, so a message about depth shows that the nesting limit
    // is met before the end of the text. Each file is refused on its own: the package is still
    // looked at after group.json failed.
    TextEffectConfigReader reader(packages_.Path(), "en");
    reader.LoadGroups();
    EXPECT_TRUE(log_.Has(LOG_WARN, "group.json refused: JSON nests deeper than 256 levels"));
    std::string sort;
    EXPECT_EQ(nullptr, reader.ReadPackage("deep", sort));
    EXPECT_TRUE(log_.Has(LOG_WARN, "text effect package deep refused: JSON nests deeper than 256 levels"));
}

// Paths a package names must stay in its folder, also through symbolic links.
TEST_F(TextEffectConfigReaderTest, PackageThatPointsOutsideIsRefused) {
    const std::string outside = temp_.File("secret.txt");
    ASSERT_TRUE(fwtest::WriteText(outside, "x"));
    std::filesystem::create_directories(packages_.Path() + "/pkg");
    ASSERT_EQ(0, symlink(outside.c_str(), (packages_.Path() + "/pkg/link.png").c_str()));
    // The folder is subtitle_effects/pkg inside the temporary folder, so ../../secret.txt leads to
    // the file written above, and sub/../../pkg2 climbs out although it starts inside. link.png
    // has no dots to climb with, so the link has to be resolved to see where it leads.
    const char* cases[] = {
        "\"thumb\":\"/etc/passwd\"",
        "\"init\":\"../../secret.txt\"",
        "\"script\":\"sub/../../pkg2/a.lua\"",
        "\"files\":[\"ok.mp4\",\"../other/clip.mp4\"]",
        "\"files\":[\"/tmp/clip.mp4\"]",
        "\"files\":[\"\"]",
        "\"thumb\":\"link.png\"",
    };
    for (const char* members : cases) {
        log_.Reset();
        EXPECT_EQ(nullptr, Read(std::string("\"title\":{},") + members)) << members;
        EXPECT_TRUE(log_.Has(LOG_WARN, "points outside its package")) << members;
    }
    // A name that merely contains dots stays inside.
    EXPECT_NE(nullptr, Read("\"title\":{},\"thumb\":\"..thumb.png\",\"files\":[\"./a..b.mp4\"]"));
}

}  // namespace
