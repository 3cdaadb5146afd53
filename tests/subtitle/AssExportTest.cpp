/*
 * Checks the text that subtitle documents turn into, comparing small in-memory documents with
 * exact ASS output. Each document is built from styles and dialogues, formatted to a string, and
 * then matched whole, searched for line prefixes, parsed again, or exported to a scratch
 * directory. The whole-text check relies on the fixed header and the one-style document agreeing
 * on a 1280 by 720 size.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/FileUtil.h"
#include "subtitle/AssExport.h"
#include "subtitle/SubtitleReaders.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;

namespace {

const char* const kHeader =
    "[Script Info]\nPlayResX: 1280\nPlayResY: 720\nTitle: untitle\nOriginal Translation:\n"
    "Update Details: nothing\nScriptType: v4.00+\nTimer: 100.0000\nSynch Point:\nWrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n\n";

AssDocument OneStyleDocument() {
    AssDocument document = AssDocument::create(1280, 720);
    AssStyle style = AssStyle::create();
    style.setPrimaryColour(packArgb(0x10, 0x20, 0x30, 255));
    style.setItalic(true);
    style.setFontsize(20.5f);
    document.appendStyle(style);
    return document;
}

int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // Advancing by one character also counts overlapping matches, so "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(AssExportTest, TimesAreCentisecondClockText) {
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    // Milliseconds are cut, not rounded: 3723459 is 1 h 2 min 3 s 459 ms and ends in .45, and 999
    // stays at .99 instead of carrying into the next second. Hours have no upper limit or padding,
    // hence 100:00:00.00.
    for (const Case& c : {Case{0, "0:00:00.00"}, Case{3723459, "1:02:03.45"}, Case{359999999, "99:59:59.99"},
                          Case{999, "0:00:00.99"}, Case{360000000, "100:00:00.00"}}) {
        EXPECT_EQ(time_format(c.ms), c.text);
    }
}

TEST(AssExportTest, ADocumentIsWrittenSectionBySection) {
    AssDocument document = OneStyleDocument();
    // Colours come out as inverted alpha, then blue, green, red, so 0x10, 0x20, 0x30 with alpha
    // 255 reads &H00302010. With no dialogue yet, the text stops after the styles and has no
    // events header.
    EXPECT_EQ(document_format(document),
              std::string(kHeader) + styles_header() +
                  "\nStyle: Default,Arial,20.5,&H00302010,&H23000000,&H00000000,&H23000000,0,1,0,0,100,100,0,0,1,2,2,"
                  "2,10,10,10,1\n\n");

    AssDialogue dialogue = AssDialogue::create();
    dialogue.setStart(1000);
    dialogue.setEnd(2500);
    dialogue.setTextUtf8("a\nb\r, c");
    dialogue.extra().fmtText = "{\\b1}";
    document.appendDialogue(dialogue);
    const std::string text = document_format(document);
    // The line feed becomes \N and the carriage return vanishes, while the comma stays because
    // text is the last field. The fmtText override goes in front unescaped.
    EXPECT_TRUE(text.ends_with("\n\n" + events_header() + "\nDialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\b1}a\\Nb, c"))
        << text;

    EXPECT_EQ(document_format(AssDocument::create(1, 1)), "");
    // A probe line ignores the dialogue's own 1000 to 2500 ms range and its text, and spans zero
    // to one hour instead.
    EXPECT_EQ(probe_dialogue_format(dialogue, ""), "\nDialogue: 0,0:00:00.00,1:00:00.00,Default,,0,0,0,,");
    EXPECT_EQ(probe_dialogue_format(dialogue, "Other"), "\nDialogue: 0,0:00:00.00,1:00:00.00,Other,,0,0,0,,");
}

TEST(AssExportTest, NamesCannotAddFieldsOrLines) {
    AssDocument document = AssDocument::create(1280, 720);
    AssStyle style = AssStyle::create();
    style.setName("Top, Left\nStyle: Evil");
    style.setFontname("Demo,\rSans");
    document.appendStyle(style);
    AssDialogue dialogue = AssDialogue::create();
    dialogue.setStyle("Top, Left\nStyle: Evil");
    dialogue.setName("Ann,\nDialogue: 0");
    dialogue.setEffect("Scroll up;1,2");
    dialogue.setTextUtf8("keeps, commas");
    document.appendDialogue(dialogue);
    AssDialogue orphan = AssDialogue::create();  // its style is missing: still written
    orphan.setStyle("Nowhere");
    document.appendDialogue(orphan);

    const std::string text = document_format(document);
    // The leading line feed in the pattern matters: the cleaned name still contains "Style: Evil",
    // but only a real line start may count.
    EXPECT_EQ(CountOf(text, "\nStyle: "), 1);
    EXPECT_EQ(CountOf(text, "\nDialogue: "), 2);
    // In names a comma turns into a semicolon and line breaks are dropped. Style definition and
    // dialogue reference must get the same treatment, or the lookup by name after reading back
    // would fail.
    EXPECT_NE(text.find("\nStyle: Top; LeftStyle: Evil,Demo;Sans,"), std::string::npos) << text;
    EXPECT_NE(text.find("\nDialogue: 0,0:00:00.00,0:00:00.00,Top; LeftStyle: Evil,Ann;Dialogue: 0,0,0,0,"
                        "Scroll up;1;2,keeps, commas"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(",Nowhere,"), std::string::npos);

    // Written out and read back by libass, the style reference still holds.
    const AssDocument back = AssDocument::fromText(text, kAssTextAss);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.dialogueCount(), 2);
    EXPECT_FALSE(back.styleOfDialogue(0).isNull());
    EXPECT_EQ(back.styleOfDialogue(0).Fontname(), "Demo;Sans");
}

TEST(AssExportTest, ExportReportsTheWrite) {
    ScratchDir dir;
    const AssDocument document = OneStyleDocument();
    const std::string path = dir / "out.ass";
    EXPECT_TRUE(document_export(document, path));
    EXPECT_EQ(ReadFileToString(path), document_format(document));

    const std::string locked = dir / "locked";
    // Mode 0500 lets the owner list and enter the directory but not create files in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    if (geteuid() == 0) {
        // root writes anywhere: a path under a regular file cannot be written by anyone.
        EXPECT_FALSE(document_export(document, path + "/x.ass"));
    } else {
        EXPECT_FALSE(document_export(document, locked + "/x.ass"));
    }
    // Export does not create missing parent directories; it returns false.
    EXPECT_FALSE(document_export(document, dir / "missing/x.ass"));
}
