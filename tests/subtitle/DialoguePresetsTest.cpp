/*
 * Drives the process-wide list of dialogue presets through loading from JSON folders, saving a
 * styled line, applying a preset to a line and removing one. The fixture empties the list around
 * each test and provides a fresh scratch root with a user and a built-in folder. Presets are
 * addressed by their place in the sorted list, so an index can mean another preset after a load,
 * save or removal. Several tests check the list and the files on disk together, since the two have
 * to agree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/JsonReader.h"
#include "support/LogCapture.h"
#include "subtitle/DialoguePresets.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;
namespace fs = std::filesystem;

namespace {

// The rm text is pasted in raw after the order, so it has to bring its own leading comma and can
// carry a value of the wrong type. Without withAngle the "cmg_a" key is left out, which makes the
// loader reject the file. Colours are ARGB in decimal: 4294901760 is 0xFFFF0000.
std::string PresetText(const std::string& name, int order, const char* rm, const std::string& thumb = "",
                       bool withAngle = true) {
    std::string text = "{\"name\":\"" + name + "\",\"order\":" + std::to_string(order) + std::string(rm) +
                       ",\"ffontname\":\"Liberation Sans\",\"fsize\":40.0,\"fblod\":1,\"fitalic\":true,\"ful\":false,"
                       "\"tspace\":3.0,\"comp_bm\":2,\"comp_op\":90,\"cm_type\":1,\"cmf_v\":4294901760,\"cmf_op\":80,"
                       "\"cmg_b\":4294901760,\"cmg_e\":4278190335,\"cmg_op\":70,";
    if (withAngle) {
        text += "\"cmg_a\":90,";
    }
    text += "\"bd_st\":true,\"bd_c\":4278190080,\"bd_s\":3,\"bd_op\":60,\"bd_b\":1,\"sd_st\":true,\"sd_t\":2,"
            "\"sd_c\":4294967295,\"sd_op\":50,\"sd_d\":4,\"thumb\":\"" +
            thumb + "\"}";
    return text;
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// following load reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class DialoguePresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives a single test, so entries left by an earlier one would shift the
        // indices used here.
        dialogue_preset_clear();
        // mkdtemp writes the final name over the X characters in place, which is why it gets a
        // modifiable string.
        std::string pattern = fwtest::TestTmpDir() + "/presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        user_ = root_ + "/user";
        builtin_ = root_ + "/builtin";
        fs::create_directories(user_);
        fs::create_directories(builtin_);
    }
    void TearDown() override {
        dialogue_preset_clear();
        // With an error code, a failing cleanup doesn't throw out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < dialogue_preset_count(); ++i) {
            names.push_back(dialogue_preset_name(i));
        }
        return names;
    }
    AssDialogue Styled() const {
        AssDialogue d = AssDialogue::create();
        // This is a reference into the dialogue, so the assignments below change the line that is
        // returned.
        DialogueExtra& e = d.extra();
        e.fontname = "Liberation Sans";
        e.fontsize = 36.7f;
        e.bold = 1;
        e.fillColor = 0xFF00FF00;
        e.borderEnabled = true;
        e.borderSize = 2;
        e.gdtAngle = 180;
        return d;
    }
    std::string root_, user_, builtin_;
};

TEST_F(DialoguePresetsTest, LoadingCountsEntriesKeepsPresetsAndSortsAcrossFolders) {
    LogCapture log;
    Write(builtin_ + "/warm.json", PresetText("Warm", 2, "", "!!not base64"));
    Write(builtin_ + "/.DS_Store", "\x00\x01");
    Write(builtin_ + "/notes.txt", "just text");
    std::vector<std::string> progress;
    // The result counts the entries looked at, not the presets kept: warm.json and notes.txt make
    // 2, .DS_Store is passed over, and only warm.json ends up in the list.
    EXPECT_EQ(dialogue_preset_load(builtin_, [&](int, int, const char* name) { progress.emplace_back(name); }), 2);
    EXPECT_EQ(progress.size(), 2u);
    ASSERT_EQ(dialogue_preset_count(), 1);
    EXPECT_FALSE(dialogue_preset_removable(0));
    EXPECT_TRUE(dialogue_preset_thumb(0).empty());  // a thumb that does not decode

    Write(user_ + "/late.json", PresetText("Late", 3, ",\"rm\":true"));
    Write(user_ + "/first.json", PresetText("First", 0, ",\"rm\":true"));
    Write(user_ + "/broken.json", PresetText("Broken", 1, "", "", false));
    Write(user_ + "/typed.json", PresetText("Typed", 1, ",\"rm\":\"yes\""));
    // All four files count, though broken.json lacks a key and typed.json has a string where a
    // boolean belongs. Those two are dropped with a warning that names the key.
    EXPECT_EQ(dialogue_preset_load(user_, nullptr), 4);
    // A second load adds to the list, and the order values 0, 2 and 3 then sort the presets of
    // both folders together.
    EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Warm", "Late"}));
    EXPECT_TRUE(log.Has(LOG_WARN, "\"cmg_a\""));
    EXPECT_TRUE(log.Has(LOG_WARN, "\"rm\""));

    DialoguePreset warm;
    ASSERT_TRUE(dialogue_preset_get(1, warm));
    EXPECT_EQ(warm.look.gdtAngle, 90);
    EXPECT_EQ(warm.look.fillColor, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(warm.look.fontsize, 40.0f);
    EXPECT_EQ(warm.path, builtin_ + "/warm.json");

    EXPECT_EQ(dialogue_preset_load(root_ + "/missing", nullptr), 0);
    EXPECT_TRUE(log.Has(LOG_WARN, "Couldn't open the directory"));
}

TEST_F(DialoguePresetsTest, SaveWritesAReadableFileWithAThumbnailAndOrderOne) {
    ASSERT_TRUE(dialogue_preset_save(user_, Styled(), "Green"));
    ASSERT_EQ(dialogue_preset_count(), 1);
    EXPECT_TRUE(dialogue_preset_removable(0));
    EXPECT_EQ(dialogue_preset_path(0), user_ + "/Green.json");

    rapidjson::Document doc;
    ASSERT_TRUE(ReadJsonFile(user_ + "/Green.json", doc).ok);
    EXPECT_EQ(doc["order"].GetInt(), 1);
    EXPECT_TRUE(doc["rm"].GetBool());
    // 0xFF00FF00 doesn't fit a signed int, so the value has to be read as unsigned.
    EXPECT_EQ(doc["cmf_v"].GetUint(), 0xFF00FF00u);
    std::ifstream in(user_ + "/Green.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The raw text is searched because parsing would hide the digits: the float 36.7f widened to
    // double is about 36.7000008, yet the file has to say 36.7.
    EXPECT_NE(text.find("\"fsize\":36.7,"), std::string::npos);
    EXPECT_NE(text.find("\"tspace\":0.0,"), std::string::npos);

    std::vector<std::uint8_t> png;
    ASSERT_TRUE(Base64DecodeString(doc["thumb"].GetString(), png));
    // The PNG signature takes 8 bytes and the header chunk 25, so the header bytes read below are
    // within the data once it is longer than 33.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // PNG numbers are big-endian. Width starts at 16, after the signature, the chunk length and
    // the chunk type, and height follows at 20.
    const auto be32 = [&](std::size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
    EXPECT_EQ(be32(16), 180);
    EXPECT_EQ(be32(20), 180);
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 6);  // RGBA
    EXPECT_EQ(dialogue_preset_thumb(0), png);
    // Stored uncompressed: the sample's opaque green ink shows as runs of 0xFF bytes.
    EXPECT_GT(std::count(png.begin(), png.end(), 0xFF), 1000);

    // Read back from the file, the look is the saved one.
    dialogue_preset_clear();
    // The list was emptied just before, so entry 0 can only come from the file.
    EXPECT_EQ(dialogue_preset_load(user_, nullptr), 1);
    DialoguePreset read;
    ASSERT_TRUE(dialogue_preset_get(0, read));
    EXPECT_EQ(read.look.fillColor, 0xFF00FF00u);
    EXPECT_EQ(read.look.gdtAngle, 180);
    EXPECT_TRUE(read.look.borderEnabled);
}

TEST_F(DialoguePresetsTest, SavingUnderAUserNameReplacesItButABuiltInNameAddsOne) {
    Write(builtin_ + "/Classic.json", PresetText("Classic", 5, ""));
    Write(user_ + "/Mine.json", PresetText("Mine", 1, ",\"rm\":true"));
    dialogue_preset_load(builtin_, nullptr);
    dialogue_preset_load(user_, nullptr);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Mine", "Classic"}));

    ASSERT_TRUE(dialogue_preset_save(user_, Styled(), "Mine"));
    // The replacement goes to the end: the old Mine had order 1 and stood before Classic with 5.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Classic", "Mine"}));
    EXPECT_TRUE(dialogue_preset_removable(1));

    ASSERT_TRUE(dialogue_preset_save(user_, Styled(), "Classic"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Classic", "Mine", "Classic"}));
    EXPECT_TRUE(fs::exists(builtin_ + "/Classic.json"));
    // Two presets now share the name, and the search gives the saved one at 2 rather than the
    // built-in at 0.
    EXPECT_EQ(dialogue_preset_find("Classic"), 2);
}

TEST_F(DialoguePresetsTest, ApplyCopiesTheLookButKeepsFontSizeSpacingAndPlace) {
    Write(builtin_ + "/warm.json", PresetText("Warm", 2, ""));
    dialogue_preset_load(builtin_, nullptr);
    AssDialogue d = AssDialogue::create();
    DialogueExtra& e = d.extra();
    // These values differ from the preset's own, such as size 40 and spacing 3, so a field copied
    // by mistake would show.
    e.fontname = "Zeta Sans";
    e.fontsize = 22;
    e.textSpace = 1;
    e.alignment = 7;
    e.posX = 0.25;
    e.posY = 0.75;
    dialogue_preset_apply(d, 0);
    EXPECT_EQ(e.fontname, "Zeta Sans");
    EXPECT_FLOAT_EQ(e.fontsize, 22);
    EXPECT_EQ(e.textSpace, 1);
    EXPECT_EQ(e.alignment, 7);
    EXPECT_EQ(e.posX, 0.25);
    EXPECT_EQ(e.posY, 0.75);
    EXPECT_EQ(e.bold, 1);
    EXPECT_TRUE(e.italic);
    EXPECT_EQ(e.colorMode, 1);
    EXPECT_EQ(e.gdtStopColor, 4278190335u);
    EXPECT_EQ(e.shadowDist, 4);
    dialogue_preset_apply(d, 5);  // outside the list: nothing
    EXPECT_EQ(e.shadowDist, 4);
}

TEST_F(DialoguePresetsTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // The last name needs its explicit length, or the string would end at the NUL character and
    // become a plain "nul".
    const std::vector<std::string> names = {"../x", "a/b", "a\\b", ".hidden", "..", "", "tab\tname",
                                            std::string("nul\0x", 5)};
    for (const std::string& name : names) {
        EXPECT_FALSE(dialogue_preset_save(user_, Styled(), name)) << name;
    }
    EXPECT_EQ(dialogue_preset_count(), 0);
    EXPECT_TRUE(fs::is_empty(user_));
    // This is where "../x" would have landed if it had been joined to the user folder.
    EXPECT_FALSE(fs::exists(root_ + "/x.json"));
    EXPECT_TRUE(dialogue_preset_save(user_, Styled(), "Été 2 (bold)"));
}

TEST_F(DialoguePresetsTest, OnlyUserPresetsCanBeRemoved) {
    Write(builtin_ + "/Classic.json", PresetText("Classic", 5, ""));
    dialogue_preset_load(builtin_, nullptr);
    ASSERT_TRUE(dialogue_preset_save(user_, Styled(), "Mine"));
    // Classic stands at 0 because the saved preset was placed after it. The refusal must leave
    // both its file and its list entry.
    EXPECT_FALSE(dialogue_preset_remove(0));
    EXPECT_TRUE(fs::exists(builtin_ + "/Classic.json"));
    EXPECT_EQ(dialogue_preset_count(), 2);
    EXPECT_TRUE(dialogue_preset_remove(1));
    EXPECT_FALSE(fs::exists(user_ + "/Mine.json"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Classic"}));
    EXPECT_FALSE(dialogue_preset_remove(7));
}

TEST_F(DialoguePresetsTest, AFailedWriteLeavesTheListAlone) {
    ASSERT_TRUE(dialogue_preset_save(user_, Styled(), "Mine"));
    // The name is one that is already in the list, so a save that replaced the entry before
    // writing the file would be caught by the path check below.
    EXPECT_FALSE(dialogue_preset_save(root_ + "/no/such/folder", Styled(), "Mine"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(dialogue_preset_path(0), user_ + "/Mine.json");
}

}  // namespace
