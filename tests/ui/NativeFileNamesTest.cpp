// File names kept in QStrings without loss: every byte string the system can hold comes back as it
// was, well-formed UTF-8 reads as Qt reads it, and the readable form shows what no font can.
#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "util/NativeFileNames.h"

namespace {

TEST(NativeFileNames, EveryNameSurvivesTheRoundTripAndUtf8ReadsAsQtReadsIt) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain", "clip.mp4", true},
        {"accents and a pair", "caf\xc3\xa9 \xf0\x9f\x8e\xac.mp4", true},
        {"a pair whose low half is in the escape range", "\xf0\x90\x82\x80", true},
        {"Latin-1", "caf\xe9.mp4", false},
        {"stray bytes", "\xff\xfe\x80", false},
        {"cut sequence at the end", "abc\xe2\x82", false},
        {"overlong slash", "a\xc0\xaf" "b", false},
        {"encoded surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"quotes, newline, tab", "say \"hi\"\n\t.mp4", true},
        {"a bad byte after a pair", "\xf0\x90\x82\x80\xff", false},
    };
    for (const Case& c : cases) {
        const QByteArray native = QByteArray::fromStdString(c.bytes);
        const QString name = FileNameFromNative(native);
        EXPECT_EQ(NativeFileName(name), native) << c.what;
        if (c.utf8) {
            EXPECT_EQ(name, QFile::decodeName(native)) << c.what;
        } else {
            EXPECT_NE(QFile::encodeName(QFile::decodeName(native)), native) << c.what << ": Qt's own loses it";
        }
    }
    // Any QString Qt made gives its UTF-8.
    EXPECT_EQ(NativeFileName(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), QByteArray("\xc3\xa9t\xc3\xa9"));
}

TEST(NativeFileNames, TheReadableFormShowsNoControlCharacterOrEscape) {
    EXPECT_EQ(ReadableFileName(FileNameFromNative("caf\xe9 two\nlines\t.mp4")),
              QString::fromUtf8("caf\xef\xbf\xbd two\xe2\x90\x8alines\xe2\x90\x89.mp4"));
    EXPECT_EQ(ReadableFileName(FileNameFromNative("\xf0\x90\x82\x80")), QString::fromUtf8("\xf0\x90\x82\x80"));
}

}  // namespace
