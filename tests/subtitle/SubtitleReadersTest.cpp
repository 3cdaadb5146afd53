/*
 * Feeds small subtitle texts and files through AssDocument and checks the dialogues, styles and
 * play size that come out. SubRip, lyrics and ASS input are tried in turn, first as single
 * readers, then as whole paths: choice by file ending, conversion to an ASS file, and decode,
 * format, export and read back. The tests share the helpers in the unnamed namespace, which
 * flatten a document into a list of cues that can be compared and printed. Files are written into
 * a scratch folder before the call that reads them, and log capture starts before the call whose
 * message is expected.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/FileUtil.h"
#include "subtitle/AssExport.h"
#include "subtitle/DialogueFormat.h"
#include "subtitle/SubtitleReaders.h"
#include "subtitle/SubtitleTestSupport.h"
#include "subtitle/TextDecoding.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;

namespace {

const std::string kTwoCues =
    "1\n00:00:01,000 --> 00:00:02,500\nHello\nWorld\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n";

// Start and end are in milliseconds: 00:00:02,500 is 2500. The text is in the document's form,
// where a line break is the two characters backslash and N.
struct Cue {
    std::int64_t start;
    std::int64_t end;
    std::u16string text;
    // Compares member by member, which is what lets EXPECT_EQ work on whole vectors of cues.
    bool operator==(const Cue&) const = default;
};

// Keeps the document's own order, so comparing with an expected list checks sorting and count as
// well as the content.
std::vector<Cue> Cues(const AssDocument& document) {
    std::vector<Cue> cues;
    for (const AssDialogue& d : document.dialogues()) {
        cues.push_back({d.Start(), d.End(), d.Text()});
    }
    return cues;
}

// Expects bare newlines: a text that already has CR-LF would come out with two CRs before the
// newline.
std::string CrLf(std::string text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// gtest finds this by argument-dependent lookup when a comparison fails, so it has to stay in the
// namespace of Cue. Without it the failure message shows the raw bytes of the struct.
void PrintTo(const Cue& cue, std::ostream* os) {
    *os << cue.start << "-" << cue.end << " " << Utf16ToUtf8(cue.text);
}

}  // namespace

TEST(SubtitleReadersTest, SubRipCuesBecomeDialogues) {
    ScratchDir dir;
    // One list serves all three documents, so line endings and the way in must make no difference.
    // No CR may be left at the end of a text line.
    const std::vector<Cue> expected = {{1000, 2500, u"Hello\\NWorld"}, {3000, 4000, u"Bye"}};
    // Must come before the array below, whose last entry reads this file while it is being
    // initialised.
    ASSERT_TRUE(fwtest::WriteBytes(dir / "crlf.srt", CrLf(kTwoCues)));
    const std::pair<const char*, AssDocument> documents[] = {
        {"text", AssDocument::fromText(kTwoCues, kAssTextSrt)},
        {"CR-LF text", AssDocument::fromText(CrLf(kTwoCues), kAssTextSrt)},
        {"CR-LF file", AssDocument::fromFile(dir / "crlf.srt")},
    };
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(document.isNull());
        EXPECT_EQ(Cues(document), expected);
        EXPECT_EQ(document.playSize(), (AssSize{1920, 1080}));
        ASSERT_EQ(document.styleCount(), 1);
        EXPECT_EQ(document.style(0).Name(), "Default");
        EXPECT_FLOAT_EQ(document.style(0).Fontsize(), 48.0f);
        for (const AssDialogue& d : document.dialogues()) {
            EXPECT_EQ(d.Style(), "Default");
        }
    }
}

// A line with just a number starts a cue when a time line follows it; otherwise it is text. So
// "2019", followed by "it rained", stays in the first cue, while "2", followed by times, ends it
// even with no empty line between.
TEST(SubtitleReadersTest, SubRipOddLinesKeepTheRightCues) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Cue> cues;
    };
    // The digits after the comma are read as a count of milliseconds, not as a decimal fraction:
    // 01:00:00,5 is 3600000 + 5 = 3600005.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + kTwoCues, {{1000, 2500, u"Hello\\NWorld"}, {3000, 4000, u"Bye"}}},
        {"number with a trailing space", "1 \n00:00:01,000 --> 00:00:02,000\nOne\n 2\t\n00:00:03,000 --> 00:00:04,000\nTwo\n",
         {{1000, 2000, u"One"}, {3000, 4000, u"Two"}}},
        {"a year in the text, no empty line before the next cue", "1\n00:00:01,000 --> 00:00:02,000\nBack in\n2019\nit rained\n2\n00:00:03,000 --> 00:00:04,000\nYes\n",
         {{1000, 2000, u"Back in\\N2019\\Nit rained"}, {3000, 4000, u"Yes"}}},
        {"bad time line drops only its cue",
         "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:0x,000 -> soon\nLost\n\n3\n00:00:05,000 --> 00:00:06,000\nThree\n",
         {{1000, 2000, u"One"}, {5000, 6000, u"Three"}}},
        {"position after the times", "7\n01:00:00,5 --> 01:00:01,000 X1:10 X2:20\nHi\n",
         {{3600005, 3601000, u"Hi"}}},
        {"huge hours are refused, not overflowed", "1\n99999999999:00:00,000 --> 00:00:01,000\nNo\n", {}},
        {"no cue at all", "just text\n", {}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssDocument document = AssDocument::fromText(c.text, kAssTextSrt);
        // SubRip text with no usable cue still gives a document, with no dialogues but with its
        // default style at index 0. Lyrics differ: without a timed line they give a null document.
        ASSERT_FALSE(document.isNull());
        EXPECT_EQ(Cues(document), c.cues);
        EXPECT_EQ(document.defaultStyleIndex(), 0);
    }
    EXPECT_TRUE(log.Has(LOG_WARN, "00:00:0x,000 -> soon"));
}

// A line ends one millisecond before the next one starts, and the last is shown for 2000 ms:
// starts 12500 and 62500 give ends 62499 and 64500. Lines are sorted by start before the ends are
// set, so one tag line can yield dialogues far apart.
TEST(SubtitleReadersTest, LyricsTagsBecomeTimedLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Cue> cues;
    };
    // Here the digits after the point are a decimal fraction, so .50 and .500 are both 500 ms. An
    // offset is added to lines before it too: A moves from 1000 to 1500. Two lines at zero would
    // give the first an end of -1, which is held at 0.
    const Case cases[] = {
        {"two tags, one text", "[ti:Song]\n[00:12.50][01:02.500]La\n",
         {{12500, 62499, u"La"}, {62500, 64500, u"La"}}},
        {"offset anywhere, second ignored", "[00:01.00]A\n[offset:+500]\n[00:02.00]B\n[OFFSET:-9000]\n",
         {{1500, 2499, u"A"}, {2500, 4500, u"B"}}},
        {"sorted, minutes only, empty text", "[00:05]Late\nnot a tag\n[00:01.10]\n",
         {{1100, 4999, u""}, {5000, 7000, u"Late"}}},
        {"start at zero ends at zero", "[00:00.00]First\n[00:00.00]Second\n[00:03.00]Third\n",
         {{0, 0, u"First"}, {0, 2999, u"Second"}, {3000, 5000, u"Third"}}},
        {"hours are not read", "[01:02:03.00]x\n[00:01.00]y\n", {{1000, 3000, u"y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssDocument document = AssDocument::fromText(c.text, kAssTextLrc);
        ASSERT_FALSE(document.isNull());
        EXPECT_EQ(Cues(document), c.cues);
        EXPECT_EQ(document.style(0).Name(), "Default");
    }
    EXPECT_TRUE(AssDocument::fromText("[ti:Only a title]\nplain\n", kAssTextLrc).isNull());
    EXPECT_TRUE(AssDocument::fromText("", kAssTextLrc).isNull());
}

// All the tags carry the same time, so the count also shows that equal starts are not merged. The
// number of tags has to stay above kMaxLrcTagsPerLine, or the cap is not reached.
TEST(SubtitleReadersTest, LyricsTagsPerLineAreCapped) {
    std::string line;
    for (int i = 0; i < 5000; ++i) {
        line += "[00:01.00]";
    }
    const AssDocument document = AssDocument::fromText(line + std::string(1000, 'x') + "\n", kAssTextLrc);
    ASSERT_FALSE(document.isNull());
    EXPECT_EQ(document.dialogueCount(), kMaxLrcTagsPerLine);
}

TEST(SubtitleReadersTest, AssFilesAreReadThroughLibass) {
    ScratchDir dir;
    const std::string script =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding\n"
        "Style: Tiny,Arial,0,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n"
        "Style: Default,Liberation Sans,36,&H00FFFFFF,&H000000FF,&H80000000,&H00000000,-1,0,0,0,150,90,2,5,1,1.5,2,8,"
        "11,12,13,1\n"
        "Style: Side,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,1,0,0,100,100,0,0,1,2,2,4,10,10,10,1\n\n"
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 1,0:00:02.00,0:00:03.50,Default,Ann,1,2,3,,{\\i1}Hi\\Nthere\n"
        "Dialogue: 0,0:00:04.00,0:00:05.00,Side,,0,0,0,,Left\n"
        "Dialogue: 0,0:00:06.00,0:00:07.00,Tiny,,0,0,0,,Small\n";
    ASSERT_TRUE(fwtest::WriteBytes(dir / "show.ass", script));
    const AssDocument document = AssDocument::fromFile(dir / "show.ass");
    ASSERT_FALSE(document.isNull());
    EXPECT_EQ(document.playSize(), (AssSize{640, 360}));

    // libass puts a built-in "Default" before the file's; only the file's, which the events use, is kept.
    int defaults = 0;
    for (const AssStyle& s : document.styles()) {
        defaults += s.Name() == "Default" ? 1 : 0;
    }
    EXPECT_EQ(defaults, 1);
    const AssDialogue first = document.dialogue(0);
    // Takes the index of a dialogue, not of a style; the style is looked up through the dialogue's
    // style name.
    const AssStyle style = document.styleOfDialogue(0);
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(first.Style(), "Default");
    EXPECT_EQ(Cues(document)[0], (Cue{2000, 3500, u"{\\i1}Hi\\Nthere"}));
    EXPECT_EQ(first.Layer(), 1);
    EXPECT_EQ(first.Name(), "Ann");
    EXPECT_EQ(first.MarginV(), 3);

    EXPECT_EQ(style.Fontname(), "Liberation Sans");
    EXPECT_EQ(style.PrimaryColour(), 0xFFFFFFFFu);
    // ASS colours store transparency, with 00 as opaque, while the document stores opacity: &H80
    // becomes 255 - 128 = 127, or 0x7F. White above goes the same way, from 00 to FF.
    EXPECT_EQ(style.OutlineColour(), 0x7F000000u);
    // libass keeps alignment in a numbering of its own, so this checks that the script's keypad
    // number (8, top centre) is restored.
    EXPECT_EQ(style.Alignment(), 8);
    EXPECT_FLOAT_EQ(style.Fontsize(), 36.0f);
    EXPECT_TRUE(style.Bold());
    // libass holds the scales as factors, 1.5 for 150, and the document gives them back in
    // percent.
    EXPECT_EQ(style.ScaleX(), 150);
    EXPECT_EQ(style.ScaleY(), 90);
    EXPECT_FLOAT_EQ(style.Outline(), 1.5f);
    EXPECT_EQ(style.MarginL(), 11);

    // "Side" (alignment 4, middle left) and the left-out "Tiny" (size 0).
    EXPECT_EQ(document.styleOfDialogue(1).Alignment(), 4);
    // The event named the style that was left out, so it is moved to "Default" rather than dropped
    // or left pointing at nothing.
    EXPECT_EQ(document.dialogue(2).Style(), "Default");
    for (const AssStyle& s : document.styles()) {
        EXPECT_NE(s.Name(), "Tiny");
    }
    for (int i = 0; i < document.dialogueCount(); ++i) {
        EXPECT_FALSE(document.styleOfDialogue(i).isNull()) << i;
    }
}

// A script's [Script Info] with PlayResX, PlayResY, both or neither: the document's play size is the
// resolution libass completes it to (and FFmpeg's burn-in draws the file at).
TEST(SubtitleReadersTest, AMissingPlayResolutionIsCompletedAsLibassDoes) {
    struct Case {
        const char* info;
        AssSize size;
    };
    // A missing side follows from the other at 4:3, rounded down: 640 * 3 / 4 = 480 and 720 * 4 /
    // 3 = 960. The exception is 1280 with 1024, in both directions. Zero counts as missing, and a
    // result of 0 is raised to 1, as for a width of 1.
    const Case cases[] = {
        {"", {384, 288}},
        {"PlayResX: 640\n", {640, 480}},
        {"PlayResX: 1280\n", {1280, 1024}},
        {"PlayResY: 720\n", {960, 720}},
        {"PlayResY: 1024\n", {1280, 1024}},
        {"PlayResX: 1280\nPlayResY: 720\n", {1280, 720}},
        {"PlayResX: 0\nPlayResY: 0\n", {384, 288}},
        {"PlayResX: 1\n", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        const std::string script = std::string("[Script Info]\nScriptType: v4.00+\n") + c.info +
                                   "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                                   "Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n";
        const AssDocument document = load_ass_memory(script.data(), script.size());
        ASSERT_FALSE(document.isNull());
        EXPECT_EQ(document.playSize(), c.size);
    }
    EXPECT_EQ(script_play_resolution(-5, 0), (AssSize{384, 288})) << "a negative value counts as missing";
    // Three times this width does not fit in 32 bits, so the product needs a wider type. Dividing
    // by 4 first would lose the remainder and give 0x5FFFFFFD.
    EXPECT_EQ(script_play_resolution(0x7FFFFFFF, 0), (AssSize{0x7FFFFFFF, 0x5FFFFFFF}));
}

// The ending is compared without regard to case and without needing a dot, so "nodotsrt" counts as
// SubRip. A name shorter than an ending, such as "rt", must give null and not be read out of
// bounds.
TEST(SubtitleReadersTest, FilesAreChosenByTheirEnding) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "a.SRT", kTwoCues));
    ASSERT_TRUE(fwtest::WriteBytes(dir / "nodotsrt", kTwoCues));
    ASSERT_TRUE(fwtest::WriteBytes(dir / "a.lrc", "[00:01.00]x\n"));
    ASSERT_TRUE(fwtest::WriteBytes(dir / "a.txt", kTwoCues));
    EXPECT_EQ(parse_file(dir / "a.SRT").dialogueCount(), 2);
    EXPECT_EQ(parse_file(dir / "nodotsrt").dialogueCount(), 2);
    EXPECT_EQ(parse_file(dir / "a.lrc").dialogueCount(), 1);
    EXPECT_TRUE(parse_file(dir / "a.txt").isNull());
    EXPECT_TRUE(parse_file("rt").isNull());
    EXPECT_TRUE(parse_file(dir / "missing.ass").isNull());
    // A missing SubRip file is checked by its dialogue count, while a missing ASS file gives a
    // null document.
    EXPECT_EQ(parse_file(dir / "missing.srt").dialogueCount(), 0);
    EXPECT_TRUE(AssDocument::fromText(kTwoCues, 7).isNull());

    LogCapture log;
    const std::string big = dir / "big.srt";
    ASSERT_TRUE(fwtest::WriteBytes(big, kTwoCues));
    // Lengthens the file to one byte over the limit without writing the data. It still begins with
    // two good cues, so a count of 0 comes from the size check and not from unreadable content.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kMaxSubtitleFileBytes + 1)), 0);
    EXPECT_EQ(parse_file(big).dialogueCount(), 0);
    EXPECT_TRUE(log.Has(LOG_WARN, "refused"));
}

TEST(SubtitleReadersTest, ConversionToAssWritesSortedDialoguesAndReportsTheWrite) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "in.srt",
                                   "1\n00:00:05,000 --> 00:00:06,000\nLater\n\n2\n00:00:01,000 --> 00:00:02,000\nSooner\n"));
    const std::string out = dir / "out.ass";
    ASSERT_TRUE(convert_subtitle_to_ass_file(dir / "in.srt", out));
    const std::string text = ReadFileToString(out);
    // Both entry points must produce the same bytes, so a change to one has to reach the other.
    EXPECT_EQ(text, convert_subtitle_to_ass_text(dir / "in.srt"));
    EXPECT_LT(text.find("Sooner"), text.find("Later"));

    const AssDocument back = AssDocument::fromFile(out);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(Cues(back), (std::vector<Cue>{{1000, 2000, u"Sooner"}, {5000, 6000, u"Later"}}));

    // The input is good here and the folder does not exist, so the false result reports the failed
    // write. The two calls after it fail on the input instead: an empty path and an ending no
    // reader takes.
    EXPECT_FALSE(convert_subtitle_to_ass_file(dir / "in.srt", dir / "no/such/folder/out.ass"));
    EXPECT_FALSE(convert_subtitle_to_ass_file("", out));
    EXPECT_FALSE(convert_subtitle_to_ass_file(dir / "in.txt", out));
    EXPECT_EQ(convert_subtitle_to_ass_text(""), "");
}

TEST(SubtitleReadersTest, ACodePageFileDecodedFormattedAndExportedReadsBackThroughLibass) {
    // The path of a subtitle track: decode the file, read the text, give each dialogue its look,
    // write the script and let libass parse it again.
    ScratchDir dir;
    const std::string cues =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\nПривет, как дела? Сегодня хорошая погода.\r\n\r\n"
        "2\r\n00:00:03,000 --> 00:00:04,500\r\nЭто проверка русского текста, вторая строка.\r\n";
    ASSERT_TRUE(fwtest::WriteBytes(dir / "ru.srt", fwtest::EncodeAs(cues, "CP1251")));
    // Starts at a value other than 0, so the check below proves that the call set it.
    int status = -1;
    std::string text = convert_file_to_utf8(dir / "ru.srt", &status);
    ASSERT_EQ(status, 0);
    // Each CR-LF becomes two newlines, which puts empty lines after the number and after the
    // times. The reader has to pass over them and still find both cues.
    std::replace(text.begin(), text.end(), '\r', '\n');
    AssDocument document = AssDocument::fromText(text, kAssTextSrt);
    ASSERT_EQ(document.dialogueCount(), 2);
    for (const AssDialogue& d : document.dialogues()) {
        // The loop variable is const, so a copy is taken to reach extra(). The copy shares its
        // state with the document: the look set here shows up in the export of document below.
        AssDialogue dialogue = d;
        DialogueExtra& look = dialogue.extra();
        look.fontname = "LiberationSans-Bold";
        look.posX = 0.5;
        look.posY = 0.9;
        look.beginTags();
        // Reads the fields set above, so they come first, and runs between beginTags and endTags.
        // Positions are fractions of the play size: 0.5 * 1920 = 960 and 0.9 * 1080 = 972. The
        // face name is split into the family "Liberation Sans" and weight 700.
        formatAll(look, document.playSize().width, document.playSize().height, dialogue.index());
        look.endTags();
    }
    const AssDocument back = AssDocument::fromText(document_format(document), kAssTextAss);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.playSize(), (AssSize{1920, 1080}));
    EXPECT_EQ(Cues(back),
              (std::vector<Cue>{
                  {1000, 2000, u"{\\fnLiberation Sans\\b700\\fs12\\an2\\pos(960,972)\\did0\\c&HFFFFFF&\\1a&H00&\\bord0"
                               u"\\shad0}Привет, как дела? Сегодня хорошая погода."},
                  {3000, 4500, u"{\\fnLiberation Sans\\b700\\fs12\\an2\\pos(960,972)\\did0\\c&HFFFFFF&\\1a&H00&\\bord0"
                               u"\\shad0}Это проверка русского текста, вторая строка."}}));
    // The look travels as override tags in the dialogue text, so the style keeps its size of 48
    // although the tags say 12.
    EXPECT_EQ(back.styleOfDialogue(1).Fontsize(), 48.0f);
}
