// File names kept in QStrings without loss: every byte string the system can hold comes back as it
// was, well-formed UTF-8 reads as Qt reads it, and the readable form shows what no font can.
#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "util/NativeFileNames.h"

namespace {

// Takes each row from bytes to QString and back. The utf8 flag picks the second check: a valid
// name must equal what QFile::decodeName gives, while an invalid one must be a name that Qt's own
// decoding and encoding changes, which shows that the row needs the special handling.
TEST(NativeFileNames, EveryNameSurvivesTheRoundTripAndUtf8ReadsAsQtReadsIt) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    // F0 90 82 80 is U+10080, which UTF-16 holds as D800 DC80. Code that took every DC80 for an
    // escaped byte would tear this valid pair apart; the last row puts a really bad byte right
    // behind such a pair.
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

// A byte that is no UTF-8 shows as U+FFFD, a newline as the picture U+240A and a tab as U+2409.
TEST(NativeFileNames, TheReadableFormShowsNoControlCharacterOrEscape) {
    EXPECT_EQ(ReadableFileName(FileNameFromNative("caf\xe9 two\nlines\t.mp4")),
              QString::fromUtf8("caf\xef\xbf\xbd two\xe2\x90\x8alines\xe2\x90\x89.mp4"));
    // The low half DC80 belongs to a real character here, so it must not be replaced.
    EXPECT_EQ(ReadableFileName(FileNameFromNative("\xf0\x90\x82\x80")), QString::fromUtf8("\xf0\x90\x82\x80"));
}

// URI lists as file managers and browsers put them on a drag: the local paths, bytes kept, in order.
TEST(NativeFileNames, AUriListGivesItsLocalPathsWithTheirBytes) {
    struct Case {
        const char* what;
        QByteArray list;
        std::vector<std::string> paths;
    };
    // Percent escapes stand for raw bytes: %E9 gives the one byte E9 and %C3%A9 gives two. Another
    // host, another scheme, a path without a scheme, an empty path and a path with %00 in it give
    // no entry.
    const Case cases[] = {
        {"CRLF lines, Latin-1 and UTF-8 bytes", "file:///m/caf%E9%20%FF.mp4\r\nfile:///m/%C3%A9t%C3%A9.mov\r\n",
         {"/m/caf\xe9 \xff.mp4", "/m/\xc3\xa9t\xc3\xa9.mov"}},
        {"LF only, no end of line", "file:///a.mp4\nfile:///b.mp4", {"/a.mp4", "/b.mp4"}},
        {"comments and blank lines", "# from a browser\r\n\r\nfile:///a.mp4\r\n", {"/a.mp4"}},
        {"localhost and upper-case scheme", "file://localhost/a%20b.mp4\r\nFILE:///c.mp4\r\n", {"/a b.mp4", "/c.mp4"}},
        {"quote, newline and percent encoded", "file:///say%20%22hi%22%0A%25.mp4", {"/say \"hi\"\n%.mp4"}},
        {"another machine, the web, a bare path", "file://nas/a.mp4\r\nhttps://x/y.mp4\r\n/plain.mp4\r\n", {}},
        {"no path, a NUL byte", "file://\r\nfile:///a%00b.mp4\r\n", {}},
    };
    for (const Case& c : cases) {
        const QStringList paths = LocalPathsOfUriList(c.list);
        std::vector<std::string> native;
        // The paths are compared as bytes, so the expected values can hold names that are no valid
        // UTF-8.
        for (const QString& path : paths) {
            native.push_back(NativeFileName(path).toStdString());
        }
        EXPECT_EQ(native, c.paths) << c.what;
    }
}

}  // namespace
