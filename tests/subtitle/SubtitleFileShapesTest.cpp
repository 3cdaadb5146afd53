// Subtitle files in the shapes other programs write, read through the program's own path (the
// media factory, the subtitle file resource and the document of its clip) and compared with
// FFmpeg's subtitle decoder reading the same file.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "base/FileUtil.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleTestSupport.h"
#include "subtitle/TextDecoding.h"
#include "subtitle/subtitle_effect.h"
#include "support/LogCapture.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

namespace {

struct SubtitleFileShapesCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;
    bool operator==(const SubtitleFileShapesCue&) const = default;
};

void PrintTo(const SubtitleFileShapesCue& cue, std::ostream* os) {
    *os << cue.startMs << "-" << cue.endMs << " \"" << cue.text << "\"";
}

// The cues of the clip a file's import gives; nullopt when the import refuses the file.
std::optional<std::vector<SubtitleFileShapesCue>> ProgramCues(const std::string& path) {
    InstallSubtitleLibrary();
    MediaFileResource* media = MediaFileResourceFactory(nullptr, path.c_str(), nullptr);
    if (media == nullptr) {
        return std::nullopt;
    }
    SubtitleFileResource subtitle(nullptr, media, nullptr);
    std::unique_ptr<ObjectAttribute> attribute(subtitle.GetAttribute());
    if (attribute == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
    if (document == nullptr) {
        return std::nullopt;
    }
    std::vector<SubtitleFileShapesCue> cues;
    for (int i = 0; i < document->nbDialog(); ++i) {
        std::unique_ptr<ISubDialogueProperty> dialogue(document->getDialogProperty(i));
        cues.push_back(
            {dialogue->startTime(), dialogue->endTime(), morvanta::ass::Utf16ToUtf8(dialogue->text())});
    }
    return cues;
}

std::int64_t SrtTimeMs(const std::string& text) {
    int h = 0;
    int m = 0;
    int s = 0;
    int ms = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d,%d", &h, &m, &s, &ms) != 4) {
        ADD_FAILURE() << "not an SRT time: " << text;
    }
    return ((h * 3600LL + m * 60LL + s) * 1000LL) + ms;
}

// FFmpeg's cues of the file, written out as SubRip; the lines of a cue joined with "\N", as the
// program's SubRip reader joins them. `charset` names the set FFmpeg decodes the file from.
std::vector<SubtitleFileShapesCue> FfmpegCues(const std::string& path, const std::string& charset, const std::string& out) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    if (!charset.empty()) {
        args.insert(args.end(), {"-sub_charenc", charset});
    }
    // The demuxer is named by the file's ending: FFmpeg's probe wants a SubRip file to start with
    // a number, which the format does not ask for.
    const std::string ending = path.substr(path.size() - 3);
    args.insert(args.end(), {"-f", ending == "ssa" ? "ass" : ending, "-i", path, "-f", "srt", out});
    EXPECT_TRUE(fwtest::RunTool(args)) << path;
    std::istringstream lines(ReadFileToString(out));
    std::vector<SubtitleFileShapesCue> cues;
    std::string line;
    enum class State { Number, Time, Text } state = State::Number;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (state == State::Number) {
            state = line.empty() ? State::Number : State::Time;
        } else if (state == State::Time) {
            const std::size_t arrow = line.find(" --> ");
            cues.push_back({SrtTimeMs(line.substr(0, arrow)), SrtTimeMs(line.substr(arrow + 5)), ""});
            state = State::Text;
        } else if (line.empty()) {
            state = State::Number;
        } else {
            cues.back().text += (cues.back().text.empty() ? "" : "\\N") + line;
        }
    }
    return cues;
}

// The upper half of a code page (every character it defines from 0xA0 on), as UTF-8: text in
// which the detector finds no language and names no character set.
std::string UpperHalf(const char* charset) {
    std::string utf8;
    for (int byte = 0xA0; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        int status = -1;
        const std::string converted = morvanta::ass::_convert_text(charset, one.data(), one.size(), &status);
        if (status == 0) {
            utf8 += converted;
        }
    }
    return utf8;
}

std::string TableCues(const char* charset) {
    const std::string half = UpperHalf(charset);
    std::string text;
    for (int i = 0; i < 5; ++i) {
        text += std::to_string(i + 1) + "\n00:00:0" + std::to_string(i + 1) + ",000 --> 00:00:0" +
                std::to_string(i + 1) + ",800\nLine " + std::to_string(i + 1) + ": " + half + "\n\n";
    }
    return text;
}

struct Shape {
    const char* name;
    const char* file;  // the name ends the way the file's kind does
    std::string bytes;
    // What FFmpeg reads instead, when it does not read this shape itself or reads it wrong:
    // the same cues written in the form it reads. Empty: FFmpeg reads the file itself.
    std::string ffmpegBytes;
    std::string charset;          // the set FFmpeg decodes from; empty: UTF-8
    const char* locale = "";      // LC_ALL while the program reads the file; empty: the test's own
    bool endsFromFfmpeg = true;   // lyrics end where the next line starts in FFmpeg, 1 ms sooner here
    bool noCharsetNamed = false;  // the detector names no character set for the file
};

Shape Make(const char* name, const char* file, std::string bytes, std::string ffmpegBytes = {}) {
    Shape shape;
    shape.name = name;
    shape.file = file;
    shape.bytes = std::move(bytes);
    shape.ffmpegBytes = std::move(ffmpegBytes);
    return shape;
}

Shape InCharset(const char* name, const char* file, std::string bytes, std::string charset) {
    Shape shape = Make(name, file, std::move(bytes));
    shape.charset = std::move(charset);
    return shape;
}

std::vector<Shape> Shapes() {
    Shape lyrics =
        Make("lyrics with bracket markup in the text", "markup.lrc",
             "[ti:Song]\n[00:10.00]\u7B2C\u4E00\u53E5\n[00:12.00]\u7B2C[hg:blue]\u4E09[/hg]\u53E5\n"
             "[00:14.00][00:20.00]Two [tags] here\n[00:16.50]  After blanks\n");
    lyrics.endsFromFfmpeg = false;
    std::vector<Shape> shapes = {
        Make("SubRip with '.' before the milliseconds", "dot.srt",
             "1\n00:00:01.500 --> 00:00:03.000\nDot one\n\n2\n00:00:03.250 --> 00:00:04.000\nDot two\n"),
        Make("SubRip without milliseconds", "no-ms.srt",
             "1\n00:00:01 --> 00:00:03\nNo milliseconds\n\n2\n00:00:04 --> 00:00:05\nSecond\n",
             "1\n00:00:01,000 --> 00:00:03,000\nNo milliseconds\n\n2\n00:00:04,000 --> "
             "00:00:05,000\nSecond\n"),
        Make("SubRip without cue numbers", "unnumbered.srt",
             "00:00:01,000 --> 00:00:02,000\nFirst\n\n00:00:03,000 --> 00:00:04,000\nSecond\nline two\n"),
        Make("SubRip numbered from 0", "zero.srt",
             "0\n00:00:00,500 --> 00:00:01,500\nZero\n\n1\n00:00:02,000 --> 00:00:03,000\nOne\n"),
        Make("SubRip with a number line missing", "missing.srt",
             "1\n00:00:01,000 --> 00:00:02,000\nThis is the first subtitle.\n00:00:02,345 --> "
             "00:00:03,000\nNo number\n\n"
             "3\n00:00:04,000 --> 00:00:05,000\nThird\n"),
        // FFmpeg reads "-0:00:04,567" as +4.567 s: it gets the cues as they are once clamped.
        Make("SubRip with negative times", "negative.srt",
             "1\n-0:00:04,567 --> 00:00:02,000\nClamped\n\n2\n-0:00:01,000 --> -0:00:00,500\nDropped\n\n"
             "3\n00:00:03,000 --> 00:00:04,000\nKept\n",
             "1\n00:00:00,000 --> 00:00:02,000\nClamped\n\n3\n00:00:03,000 --> 00:00:04,000\nKept\n"),
        Make("valid UTF-8 with one curly apostrophe", "apostrophe.srt",
             "1\n00:00:01,000 --> 00:00:02,000\nI don\u2019t know what you mean.\n\n"
             "2\n00:00:03,000 --> 00:00:04,000\nThen we will talk about it tomorrow.\n"),
        lyrics,
        Make("ASS without a styles section", "unstyled.ass",
             "[Script Info]\nTitle: none\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
             "MarginR, MarginV, "
             "Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello, world\n"
             "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,Second\n"),
        Make("SSA without a styles section", "unstyled.ssa",
             "[Script Info]\nTitle: none\n\n[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, "
             "MarginR, MarginV, "
             "Effect, Text\nDialogue: Marked=0,0:00:01.00,0:00:02.50,*Default,,0000,0000,0000,,Old style\n"),
        Make("ASS times written H:MM:SS:cc", "colon.ass",
             "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
             "PrimaryColour, "
             "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, "
             "ScaleY, Spacing, "
             "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
             "Style: "
             "Default,Arial,16,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,"
             "10,1\n\n"
             "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
             "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Dotted\n"
             "Dialogue: 0,0:00:04:56,0:00:06:00,Default,,0,0,0,,Colon\n"),
    };
    // Short legacy files in which the detector names no set: read in the set of the user's
    // locale, or in WINDOWS-1252.
    const std::pair<const char*, const char*> tables[] = {
        {"WINDOWS-1250", "cs_CZ.UTF-8"}, {"WINDOWS-1251", "ru_RU.UTF-8"}, {"WINDOWS-1252", "C"},
        {"WINDOWS-1253", "el_GR.UTF-8"}, {"WINDOWS-1254", "tr_TR.UTF-8"}, {"WINDOWS-1257", "lt_LT.UTF-8"},
        {"WINDOWS-1258", "vi_VN.UTF-8"}, {"WINDOWS-874", "th_TH.UTF-8"},  {"WINDOWS-1251", "bg_BG.CP1251"},
    };
    for (const auto& [charset, locale] : tables) {
        Shape shape = InCharset(charset, "", fwtest::EncodeAs(TableCues(charset), charset), charset);
        shape.locale = locale;
        shape.noCharsetNamed = true;
        shapes.push_back(shape);
    }
    // Short Hebrew in windows-1255, which the detector names ISO-8859-7; Greek stays Greek.
    const std::string hebrew =
        "1\n00:00:01,000 --> 00:00:02,000\n\u05E9\u05DC\u05D5\u05DD\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n\u05DB\u05DF\n";
    shapes.push_back(InCharset("short Hebrew in WINDOWS-1255", "hebrew.srt",
                               fwtest::EncodeAs(hebrew, "WINDOWS-1255"), "WINDOWS-1255"));
    const std::string pointed =
        "1\n00:00:01,000 --> 00:00:02,000\n\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD "
        "\u05E2\u05D5\u05B9\u05DC\u05B8\u05DD\n";
    shapes.push_back(InCharset("Hebrew with vowel points in WINDOWS-1255", "pointed.srt",
                               fwtest::EncodeAs(pointed, "WINDOWS-1255"), "WINDOWS-1255"));
    const std::string greek =
        "1\n00:00:01,000 --> 00:00:02,000\n\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1, "
        "\u03C4\u03B9 \u03BA\u03AC\u03BD\u03B5\u03B9\u03C2;\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n\u0393\u0395\u0399\u0391 \u03A3\u039F\u03A5\n";
    shapes.push_back(
        InCharset("Greek in ISO-8859-7", "greek.srt", fwtest::EncodeAs(greek, "ISO-8859-7"), "ISO-8859-7"));
    return shapes;
}

}  // namespace

TEST(SubtitleFileShapesTest, FilesOtherProgramsWriteReadAsFfmpegReadsThem) {
    ScratchDir dir;
    int index = 0;
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_FALSE(shape.bytes.empty());
        const std::string stem = dir / ("shape" + std::to_string(index++));
        const std::string path = shape.file[0] != '\0' ? stem + "-" + shape.file : stem + ".srt";
        ASSERT_TRUE(fwtest::WriteBytes(path, shape.bytes));
        std::string ffmpegPath = path;
        if (!shape.ffmpegBytes.empty()) {
            ffmpegPath = stem + "-as-ffmpeg-reads-it.srt";
            ASSERT_TRUE(fwtest::WriteBytes(ffmpegPath, shape.ffmpegBytes));
        }
        const std::vector<SubtitleFileShapesCue> expected = FfmpegCues(ffmpegPath, shape.charset, stem + "-ffmpeg.srt");
        ASSERT_FALSE(expected.empty());

        LogCapture log;
        std::optional<std::vector<SubtitleFileShapesCue>> read;
        {
            std::optional<ScopedEnv> locale;
            if (shape.locale[0] != '\0') {
                locale.emplace("LC_ALL", shape.locale);
            }
            read = ProgramCues(path);
        }
        if (!read.has_value()) {
            ADD_FAILURE() << "the import refused the file";
            continue;
        }
        EXPECT_EQ(shape.noCharsetNamed, log.Has(LOG_INFO, "parse text encoding failed."));
        if (shape.endsFromFfmpeg) {
            EXPECT_EQ(*read, expected);
            continue;
        }
        ASSERT_EQ(read->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*read)[i].startMs, expected[i].startMs) << i;
            EXPECT_EQ((*read)[i].text, expected[i].text) << i;
        }
    }
}
