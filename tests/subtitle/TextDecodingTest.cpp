#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "subtitle/TextDecoding.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "subtitle/SubtitleTestSupport.h"

using namespace morvanta::ass;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

const std::string kRussian =
    "1\n00:00:01,000 --> 00:00:02,000\nПривет, как дела? Сегодня хорошая погода, и мы идём гулять в парк.\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nЭто проверка русского текста в кодировке Windows для субтитров.\n";
const std::string kJapanese =
    "1\n00:00:01,000 --> 00:00:02,000\nこんにちは、今日はいい天気ですね。公園に散歩に行きましょう。\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\n字幕の文字コードを確認するためのテストです。よろしくお願いします。\n";
const std::string kChinese =
    "1\n00:00:01,000 --> 00:00:02,000\n你好，今天天气很好，我们一起去公园散步吧。\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\n这是一个用于检查字幕文字编码的测试，谢谢大家的支持。\n";

}  // namespace

TEST(TextDecodingTest, SubtitlesInCommonCharacterSetsDecodeToUtf8WithoutAMark) {
    const DecodeCase cases[] = {
        {"CP1251", fwtest::EncodeAs(kRussian, "CP1251"), kRussian},
        {"Shift_JIS", fwtest::EncodeAs(kJapanese, "SHIFT_JIS"), kJapanese},
        {"GB18030", fwtest::EncodeAs(kChinese, "GB18030"), kChinese},
        {"UTF-16LE with mark", fwtest::EncodeAs("\uFEFF" + kChinese, "UTF-16LE"), kChinese},
        {"UTF-8 with mark", kBom + kJapanese, kJapanese},
        {"CP1251 behind a UTF-8 mark", kBom + fwtest::EncodeAs(kRussian, "CP1251"), kRussian},
        {"ASCII", "1\n00:00:01,000 --> 00:00:02,000\nplain text\n", "1\n00:00:01,000 --> 00:00:02,000\nplain text\n"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        int status = -1;
        EXPECT_EQ(convert_string_to_utf8(c.bytes, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
}

TEST(TextDecodingTest, Cp1252HeavyInThreeByteCharactersConvertsWhole) {
    // "€" and "…" are one byte in CP1252 and three in UTF-8: more than twice the input.
    std::string text = "Price list for the shop, all in euro: ";
    for (int i = 0; i < 200; ++i) {
        text += "€…€";
    }
    text += " That's all, thank you.";
    const std::string bytes = fwtest::EncodeAs(text, "CP1252");
    ASSERT_EQ(bytes.size() * 2 < text.size(), true);
    int status = -1;
    EXPECT_EQ(_convert_text("WINDOWS-1252", bytes.data(), bytes.size(), &status), text);
    EXPECT_EQ(status, 0);
}

TEST(TextDecodingTest, FailuresReportTheirStatus) {
    LogCapture log;
    int status = -1;
    EXPECT_EQ(convert_string_to_utf8("", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(convert_buffer_to_utf8(nullptr, 5, &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(convert_file_to_utf8(std::string("/nonexistent/file.srt"), &status), "");
    EXPECT_EQ(status, 1);

    // Bytes the detector cannot name (and WINDOWS-1252 does not define) are read all the same, in the
    // set that reads them as a word, which is said to be assumed.
    const std::string unknown = "\x81\x8d\x8f\x90\x9d";
    TextCharset read;
    EXPECT_EQ(convert_string_to_utf8(unknown, &status, &read), "ЃЌЏђќ");
    EXPECT_EQ(status, 0);
    EXPECT_EQ("WINDOWS-1251", read.name);
    EXPECT_TRUE(read.assumed);
    EXPECT_TRUE(log.Has(LOG_INFO, "parse text encoding failed."));
    // A set the detector names is not assumed; an ISO set named for text with the Windows set's
    // quotes is read in the Windows set.
    EXPECT_EQ(convert_string_to_utf8(fwtest::EncodeAs(kRussian, "CP1251"), &status, &read), kRussian);
    EXPECT_FALSE(read.assumed);

    // Invalid bytes for the named set: the prefix converted before them.
    const std::string broken = "abc\x82\xA0" "def\xFF\xFF\xFFtail";
    EXPECT_EQ(_convert_text("SHIFT_JIS", broken.data(), broken.size(), &status).substr(0, 3), "abc");
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(log.Has(LOG_INFO, "error in codpage conversion"));

    // A cut multibyte sequence at the very end is dropped quietly.
    status = 0;
    const std::string cut = fwtest::EncodeAs("日本", "SHIFT_JIS") + "\x82";
    EXPECT_EQ(_convert_text("SHIFT_JIS", cut.data(), cut.size(), &status), "日本");
    EXPECT_EQ(status, 0);

    // A character set iconv does not know.
    status = 0;
    EXPECT_EQ(_convert_text("NO-SUCH-CHARSET", "abc", 3, &status), "");
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(log.Has(LOG_INFO, "NO-SUCH-CHARSET"));
}

TEST(TextDecodingTest, FilesAreDecodedAndOversizedOnesRefused) {
    ScratchDir dir;
    const std::string path = dir / "ru.srt";
    ASSERT_TRUE(fwtest::WriteBytes(path, fwtest::EncodeAs(kRussian, "CP1251")));
    int status = -1;
    EXPECT_EQ(convert_file_to_utf8(path.c_str(), &status), kRussian);
    EXPECT_EQ(status, 0);

    LogCapture log;
    const std::string big = dir / "big.srt";
    ASSERT_TRUE(fwtest::WriteBytes(big, "x"));
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kMaxSubtitleFileBytes + 1)), 0);
    EXPECT_EQ(convert_file_to_utf8(big, &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.Has(LOG_WARN, "refused"));
}

TEST(TextDecodingTest, Utf16ConversionsRoundTripAndReplaceBrokenInput) {
    const std::string text = "Hi \xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80";  // é, 日, an emoji
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Hi \u00E9 \u65E5 \U0001F600");
    EXPECT_EQ(wide.size(), 9u);  // the emoji is a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf8BytesToUtf16(text.data(), static_cast<int>(text.size())), wide);

    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a" + fffd + "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), fffd);
    EXPECT_EQ(Utf16CharToUtf8(char16_t(0xD83D)), fffd);
    EXPECT_EQ(Utf16CharToUtf8(u'\u00E9'), "\xC3\xA9");
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");       // overlong
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
    EXPECT_EQ(Utf8ToUtf16("ab\xE6\x97"), u"ab\uFFFD\uFFFD");    // cut at the end
    EXPECT_EQ(Utf8ToUtf16("\xEF\xBB\xBFx"), u"\uFEFFx");        // a mark is a character here
}
