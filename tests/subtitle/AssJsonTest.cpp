/*
 * Checks that a subtitle document survives the trip to JSON and back, and that damaged JSON is
 * refused as a whole. RichDocument supplies one filled style and one filled dialogue, so that a
 * lost or swapped member shows when the JSON of the reread document is compared with the first
 * JSON. Edited takes the same JSON and replaces or removes one member, which feeds the tests on
 * stored positions and on bad members. The last test takes the same path through files on disk and
 * looks for the warning in a log capture.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/JsonReader.h"
#include "subtitle/AssJson.h"
#include "subtitle/SubtitleTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;

namespace {

AssDocument RichDocument() {
    AssDocument document = AssDocument::create(1280, 720);
    AssStyle style = AssStyle::create();
    style.setName("Title");
    style.setFontname("Liberation Sans");
    style.setFontsize(33.5f);
    style.setPrimaryColour(0x80102030);
    style.setSecondaryColour(1);
    style.setOutlineColour(2);
    style.setBackColour(0xFFFFFFFF);
    style.setBold(true);
    style.setStrikeOut(true);
    style.setScale(-120, 80);  // a mirrored style, as libass reads it from files
    style.setSpacing(-2);
    style.setAngle(15);
    style.setBorderStyle(3);
    style.setOutline(1.25f);
    style.setShadow(0.5f);
    style.setAlignment(7);
    style.setMarginL(1);
    style.setMarginR(2);
    style.setMarginV(3);
    style.setEncoding(128);
    document.appendStyle(style);
    // "Title" does not count as a default style, so this appends a second one. The filled style
    // keeps position 0, which is where Edited and the direct checks look for it.
    document.ensureDefaultStyle();

    AssDialogue dialogue = AssDialogue::create();
    dialogue.setLayer(2);
    dialogue.setStart(1500);
    // Larger than 2147483647, so a reader or writer that squeezes times into 32 signed bits fails
    // the round trip.
    dialogue.setEnd(4000000000LL);
    dialogue.setStyle("Title");
    dialogue.setName("Ann");
    dialogue.setMarginL(4);
    dialogue.setMarginR(5);
    dialogue.setMarginV(6);
    dialogue.setEffect("Banner;10");
    // Mixes an ASS line break, three-byte characters, a four-byte emoji (two units in UTF-16) and
    // an override block, because the text is set as UTF-8 but compared as UTF-16.
    dialogue.setTextUtf8("Line\\N日本 \xF0\x9F\x98\x80 {\\b1}");
    DialogueExtra& e = dialogue.extra();
    e.hasAnimation = true;
    e.animateType = 7;
    e.animateDelay = 100;
    e.animateTime = 900;
    e.fontname = "LiberationSans-Bold";
    e.fontsize = 40.5f;
    e.bold = 700;
    e.italic = true;
    e.underline = true;
    e.textAlign = 2;
    e.alignment = 5;
    e.textSpace = 1.5;
    e.rotation = -30.25;
    e.scale = 110;
    e.posX = 0.125;
    e.posY = 0.875;
    e.compositionBlend = 3;
    e.compositionOpacity = 70;
    e.colorMode = 1;
    e.fillColor = 0xFF00FF00;
    e.fillOpacity = 60;
    e.gdtStartColor = 0xFF0000FF;
    e.gdtStopColor = 0x80FFFF00;
    e.gdtOpacity = 90;
    e.gdtAngle = 45;
    e.borderEnabled = true;
    e.borderColor = 0xFF123456;
    e.borderSize = 4;
    e.borderOpacity = 80;
    e.borderBlur = 3;
    e.shadowEnabled = true;
    e.shadowType = 6;
    e.shadowColor = 0xFF654321;
    e.shadowOpacity = 40;
    e.shadowDist = 9;
    document.appendDialogue(dialogue);
    // Left as created, so the values of an untouched dialogue have to survive the round trip too.
    document.appendDialogue(AssDialogue::create());
    return document;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
// parse failure is recorded with its text, and the caller still gets a document.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document json;
    EXPECT_TRUE(ParseJson(text, json).ok) << text;
    return json;
}

// The document's JSON with one member of the first dialogue (or style) replaced by raw JSON, or
// removed when `raw` is null.
rapidjson::Document Edited(const char* list, const char* key, const char* raw) {
    rapidjson::Document json;
    json.SetObject();
    // The copy is made with json's own allocator, so the returned document owns the whole tree and
    // nothing in it points into the temporary.
    json.CopyFrom(DocumentToJson(RichDocument(), json.GetAllocator()), json.GetAllocator());
    rapidjson::Value& element = json[list][0];
    // Done for replacements as well: AddMember does not look for an existing key, so without this
    // the element would hold the old and the new member side by side.
    element.RemoveMember(key);
    if (raw != nullptr) {
        rapidjson::Document value = Parse(raw);
        // A deep copy into json's allocator, since the memory of the parsed value goes away with
        // it at the end of this block.
        rapidjson::Value copy(value, json.GetAllocator());
        element.AddMember(rapidjson::Value(key, json.GetAllocator()), copy, json.GetAllocator());
    }
    return json;
}

}  // namespace

TEST(AssJsonTest, ARoundTripKeepsEveryField) {
    const AssDocument original = RichDocument();
    rapidjson::Document json;
    // The value's memory belongs to json's allocator, so json has to outlive every use of it.
    const rapidjson::Value value = DocumentToJson(original, json.GetAllocator());
    // The counts change as soon as a member is added to or dropped from the written form, and have
    // to be updated together with it.
    ASSERT_EQ(value["dialogues"][0].MemberCount(), 46u);
    ASSERT_EQ(value["styles"][0].MemberCount(), 24u);
    EXPECT_EQ(value["version"].GetInt(), 1);

    // Starts at the failure value, so the 0 expected below must have been written by the reader.
    int result = -1;
    const AssDocument back = DocumentFromJson(value, &result);
    ASSERT_EQ(result, 0);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.playSize(), original.playSize());
    ASSERT_EQ(back.styleCount(), 2);
    ASSERT_EQ(back.dialogueCount(), 2);

    // Field for field: the records' own JSON must be the same.
    rapidjson::Document again;
    const rapidjson::Value second = DocumentToJson(back, again.GetAllocator());
    // RapidJSON compares objects without regard to member order, but arrays position by position.
    // A value written wrongly in the same way both times would still compare equal, so the next
    // lines read a few values through the getters.
    EXPECT_TRUE(second == value);
    EXPECT_EQ(back.dialogue(0).Text(), original.dialogue(0).Text());
    EXPECT_EQ(back.dialogue(0).extra().gdtStopColor, 0x80FFFF00u);
    EXPECT_EQ(back.style(0).Encoding(), 128);
    EXPECT_EQ(back.dialogue(0).End(), 4000000000LL);

    // An empty document.
    int emptyResult = -1;
    const rapidjson::Value empty = DocumentToJson(AssDocument::create(10, 20), json.GetAllocator());
    const AssDocument none = DocumentFromJson(empty, &emptyResult);
    EXPECT_EQ(emptyResult, 0);
    EXPECT_EQ(none.styleCount() + none.dialogueCount(), 0);
}

TEST(AssJsonTest, StoredIndicesAreReplacedByPositions) {
    // The stored numbers 7, 3 and 9 all differ from the real positions 0, 1 and 0. The read must
    // succeed and ignore them, not fail or reorder the lists.
    rapidjson::Document json = Edited("dialogues", "idx", "7");
    json["dialogues"][1]["idx"] = 3;
    json["styles"][0]["idx"] = 9;
    int result = -1;
    const AssDocument back = DocumentFromJson(json, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(back.dialogue(0).index(), 0);
    EXPECT_EQ(back.dialogue(1).index(), 1);
    EXPECT_EQ(back.style(0).index(), 0);
}

TEST(AssJsonTest, MissingOrMistypedMembersFailTheRead) {
    struct Case {
        const char* list;
        const char* key;
        const char* raw;  // null: removed
    };
    // Each row spoils one member of an otherwise good document. Several values sit just outside a
    // range: 2147483648 is one more than a signed 32-bit integer holds, 4294967296 one more than
    // an unsigned one, and 1e300 is far beyond a float. A bare -100 is refused for scalex although
    // the fixture's setScale(-120, 80) survives the round trip. Types are not converted either: 1
    // is no bool and "1500" is no number.
    const Case cases[] = {
        {"dialogues", "sdDist", nullptr},       {"dialogues", "start", "\"1500\""},
        {"dialogues", "start", "-5"},           {"dialogues", "end", "1.5"},
        {"dialogues", "layer", "2147483648"},   {"dialogues", "fColor", "-1"},
        {"dialogues", "italic", "1"},           {"dialogues", "text", "null"},
        {"dialogues", "has_default", nullptr},  {"dialogues", "animation_time", nullptr},
        {"dialogues", "posX", "\"0.5\""},       {"dialogues", "fontsize", "1e300"},
        {"styles", "encoding", nullptr},        {"styles", "scalex", "-100"},
        {"styles", "c1", "4294967296"},         {"styles", "bold", "\"true\""},
        {"styles", "fsize", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + "." + c.key + " = " + (c.raw ? c.raw : "(missing)"));
        // Starts at the success value, so the -1 below shows that the reader reports the failure
        // itself.
        int result = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(DocumentFromJson(Edited(c.list, c.key, c.raw), &result).isNull());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        // A missing dialogue member is named on stderr, while a missing style member, checked
        // below, fails without a word. The text is compared whole, so a change of wording breaks
        // this test.
        if (std::string(c.key) == "sdDist") {
            EXPECT_EQ(said, "error: dialog attribute not found:sdDist\n");
        }
        if (std::string(c.key) == "encoding") {
            EXPECT_EQ(said, "");
        }
    }

    // All of these are valid JSON, so Parse succeeds and the refusal comes from DocumentFromJson.
    // They go from a wrong root, through absent or mistyped lists and a width given as a string,
    // to a style that is a number.
    const char* const documents[] = {
        "[]", "{}", "{\"width\":1,\"height\":1,\"version\":1}",
        "{\"width\":1,\"height\":1,\"version\":1,\"styles\":{},\"dialogues\":[]}",
        "{\"width\":1,\"height\":1,\"version\":1,\"styles\":[],\"dialogues\":7}",
        "{\"width\":\"1\",\"height\":1,\"version\":1,\"styles\":[],\"dialogues\":[]}",
        "{\"width\":1,\"height\":1,\"version\":1,\"styles\":[5],\"dialogues\":[]}",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        int result = 0;
        EXPECT_TRUE(DocumentFromJson(Parse(text), &result).isNull());
        EXPECT_EQ(result, -1);
    }
}

TEST(AssJsonTest, DocumentFilesSaveAndLoad) {
    ScratchDir dir;
    const std::string path = dir / "doc.json";
    ASSERT_TRUE(SaveDocumentJson(RichDocument(), path));
    const AssDocument back = LoadDocumentJson(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.dialogue(0).extra().fontname, "LiberationSans-Bold");

    LogCapture log;
    // A parser that recurses for each bracket would need 100000 nested calls here. The load has to
    // come back with a null document instead of running out of stack.
    ASSERT_TRUE(fwtest::WriteBytes(dir / "deep.json", std::string(100000, '[')));
    EXPECT_TRUE(LoadDocumentJson(dir / "deep.json").isNull());
    ASSERT_TRUE(fwtest::WriteBytes(dir / "noroot.json", "{\"other\":{}}"));
    EXPECT_TRUE(LoadDocumentJson(dir / "noroot.json").isNull());
    EXPECT_TRUE(LoadDocumentJson(dir / "missing.json").isNull());
    EXPECT_TRUE(log.Has(LOG_WARN, "holds no valid document"));
    // The parent directory does not exist, and saving must report that by returning false.
    EXPECT_FALSE(SaveDocumentJson(RichDocument(), dir / "missing/doc.json"));
}
