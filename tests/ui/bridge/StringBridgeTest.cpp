// The text and colour crossings between the engine's encodings and QString/QColor.
#include <gtest/gtest.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <random>
#include <string>

#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/StringBridge.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"

namespace {

using namespace std::string_literals;

// Null is kept for text that cannot be decoded, so an empty input has to come back as an empty
// string that is not null. In the other direction a null QString gives the same as an empty one.
TEST(StringBridge, NothingAndEmptyGiveEmptyNeverNull) {
    EXPECT_EQ(NSStringToString(QString()), "");
    EXPECT_EQ(NSStringToString(QStringLiteral("")), "");
    EXPECT_EQ(NSStringToU16String(QString()), u"");
    for (const QString& text : {StringToNSString(""), U16StringToNSString(u""), WStringToNSString(U"")}) {
        EXPECT_TRUE(text.isEmpty());
        EXPECT_FALSE(text.isNull());
    }
}

TEST(StringBridge, TextSurvivesEveryRoundTrip) {
    // ASCII, accented letters, a CJK character and an emoji (a surrogate pair in UTF-16).
    const QString texts[] = {QStringLiteral("abc"), QString::fromUtf8("héllo wörld"),
                             QString::fromUtf8("字幕"), QString::fromUtf8("smile \xF0\x9F\x98\x80!")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(StringToNSString(NSStringToString(text)), text);
        EXPECT_EQ(U16StringToNSString(NSStringToU16String(text)), text);
        EXPECT_EQ(WStringToNSString(text.toStdU32String()), text);
    }
    EXPECT_EQ(NSStringToString(QStringLiteral("abc")), "abc");
    EXPECT_EQ(NSStringToU16String(QStringLiteral("abc")), u"abc");
    EXPECT_EQ(WStringToNSString(U"abc"), QStringLiteral("abc"));

    // The emoji's two UTF-16 units are kept as they are, both ways.
    const std::u16string pair = u"a\U0001F600b";
    // Four units: the letter a, the high and the low surrogate, the letter b.
    ASSERT_EQ(pair.size(), 4u);
    const QString shown = U16StringToNSString(pair);
    EXPECT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.at(1).isHighSurrogate());
    EXPECT_TRUE(shown.at(2).isLowSurrogate());
    EXPECT_EQ(NSStringToU16String(shown), pair);
    // The literal is split because a \x escape takes in all hex digits that follow it, and b is
    // one.
    EXPECT_EQ(NSStringToString(shown),
              "a\xF0\x9F\x98\x80"
              "b");
}

TEST(StringBridge, NulEndsTheUtf8FormButNotTheUtf16Form) {
    const QString withNul = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    EXPECT_EQ(NSStringToString(withNul), "ab");
    // The s suffix keeps all five units; a plain literal would be compared only up to its NUL.
    EXPECT_EQ(NSStringToU16String(withNul), u"ab\0cd"s);
    EXPECT_EQ(StringToNSString("ab\0cd"s), QStringLiteral("ab"));
    EXPECT_EQ(StringToNSString("\0cd"s), QStringLiteral(""));
    EXPECT_FALSE(StringToNSString("\0cd"s).isNull());
}

TEST(StringBridge, UndecodableTextIsNullNeverReplaced) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The overlong slash spells 0x2F in two bytes where one is enough, and the encoded surrogate
    // is U+D800 in three bytes. Both have well-formed lead and continuation bits, so they fail
    // only in a decoder that also checks the resulting value.
    const Case cases[] = {
        {"stray continuation byte",
         "a\x80"
         "b"},
        {"byte 0xFF", "\xFF"},
        {"sequence cut at the end", "ok\xC3"},
        {"four-byte sequence cut short", "\xF0\x9F\x98"},
        {"overlong slash", "\xC0\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const Case& c : cases) {
        const QString text = StringToNSString(c.bytes);
        EXPECT_TRUE(text.isNull()) << c.what << ": " << text.toStdString();
    }
    // A leading byte-order mark is a character like any other.
    EXPECT_EQ(StringToNSString("\xEF\xBB\xBFx"), QString(QChar(0xFEFF)) + QLatin1Char('x'));

    // The first and last surrogate, the first value past the end of Unicode, and the largest
    // 32-bit value. The valid "ok" in front must not rescue the string.
    for (const char32_t bad :
         {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        EXPECT_TRUE(WStringToNSString(std::u32string(U"ok") + bad).isNull())
            << std::hex << static_cast<std::uint32_t>(bad);
    }
    // The highest code point is still accepted, which fixes the upper limit exactly.
    EXPECT_EQ(WStringToNSString(U"\U0010FFFF"), QString::fromUcs4(U"\U0010FFFF", 1));
}

// UTF-16 text is passed on unit by unit without checking the pairs. For UTF-8 the whole result is
// empty, even when valid text stands before or after the lone half.
TEST(StringBridge, LoneSurrogatePassesAsUtf16AndHasNoUtf8Form) {
    for (const char16_t lone : {char16_t(0xD83D), char16_t(0xDE00)}) {
        const QString text = QStringLiteral("x") + QChar(lone);
        EXPECT_EQ(NSStringToU16String(text), std::u16string(u"x") + lone);
        EXPECT_EQ(U16StringToNSString(std::u16string(u"x") + lone), text);
        EXPECT_EQ(NSStringToString(text), "");
        EXPECT_EQ(NSStringToString(QChar(lone) + QStringLiteral("tail")), "");
    }
}

TEST(ColourBridge, PackedColoursAsDeviceRgb) {
    struct Case {
        std::uint32_t packed;
        int red, green, blue, alpha;
    };
    // The packing is 0xAARRGGBB: 0x80FF0000 splits into alpha 0x80 = 128, red 0xFF = 255, and
    // green and blue 0.
    const Case cases[] = {
        {0xFF0000FFu, 0, 0, 255, 255},    // opaque pure blue
        {0x00FFFFFFu, 255, 255, 255, 0},  // fully transparent white
        {0x80FF0000u, 255, 0, 0, 128},    // red at 128/255
        {0xFF123456u, 0x12, 0x34, 0x56, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        // Two entry points for one conversion, which have to agree.
        for (const QColor& colour :
             {AssColorToNSColor(c.packed), SubtitleDailogPropertyMgrWrapper::toNSColor(c.packed)}) {
            EXPECT_EQ(colour.spec(), QColor::Rgb);
            EXPECT_EQ(colour.red(), c.red);
            EXPECT_EQ(colour.green(), c.green);
            EXPECT_EQ(colour.blue(), c.blue);
            EXPECT_EQ(colour.alpha(), c.alpha);
            // The tolerance allows for alphaF() being computed in floating point.
            EXPECT_NEAR(colour.alphaF(), c.alpha / 255.0, 1e-6);
        }
    }
}

TEST(ColourBridge, ComponentsRoundHalfAwayFromZeroAndStayInRange) {
    struct Case {
        const char* what;
        QColor colour;
        std::uint32_t packed;
    };
    // In the clamped case 1.5 becomes 255, -0.25 becomes 0 and 0.5 becomes 128, giving 0xFFFF0080.
    // An invalid colour packs to 0, alpha included, so it differs from opaque black.
    const Case cases[] = {
        {"orange: 0.5 x 255 = 127.5 rounds up", QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF8000u},
        {"grey through HSV", QColor::fromHsv(0, 0, 128), 0xFF808080u},
        {"CMYK black", QColor::fromCmyk(0, 0, 0, 255), 0xFF000000u},
        {"extended range is clamped", QColor::fromRgbF(1.5f, -0.25f, 0.5f, 1.0f), 0xFFFF0080u},
        {"invalid colour", QColor(), 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NSColorToAssColor(c.colour), c.packed) << c.what;
        EXPECT_EQ(SubtitleDailogPropertyMgrWrapper::fromNSColor(c.colour), c.packed) << c.what;
        EXPECT_EQ(MarkPropertyMgrWrapper::FromNSColor(c.colour), c.packed) << c.what;
    }
}

TEST(ColourBridge, IntegerToColourAndBackIsExact) {
    std::mt19937 random(20261217u);
    // The default range covers all 32-bit values, so low alphas turn up too; the fixed seed lets a
    // failure be repeated.
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 1000; ++i) {
        // The first four rounds fill one byte each: 0x000000FF, 0x0000FF00, 0x00FF0000,
        // 0xFF000000. In the first three alpha is 0, and the colour bytes must survive that.
        const std::uint32_t packed = i < 4 ? std::uint32_t{0xFFu} << (8 * i) : any(random);
        ASSERT_EQ(NSColorToAssColor(AssColorToNSColor(packed)), packed) << std::hex << packed;
    }
}

}  // namespace
