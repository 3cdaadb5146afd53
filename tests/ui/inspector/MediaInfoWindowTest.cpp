// The media information window's report: parsing the library's plain-text report into sections,
// the styled text with padded field names, and the window over a real lavfi MP4 read by the real
// library on its background thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>

#include <filesystem>

#include "bridgeviews/MediaInfoWndController.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "util/MediaInfoText.h"

namespace {

// Follows a media report through three stages: plain text parsed into sections, sections written
// as styled text, and a window that reads a file in the background and shows the result. The first
// two are tested on hand-written input, without a file. The window tests have to run the event
// loop until readingDone, because the text and the stopped indicator are checked only after that.
std::vector<std::string> Names(const std::vector<MediaInfoSection>& sections) {
    std::vector<std::string> names;
    for (const MediaInfoSection& s : sections) {
        names.push_back(s.name.toStdString());
    }
    return names;
}

TEST(MediaInfoReport, ParsesClosedSectionsInOrder) {
    // The report mixes the line endings CRLF, LF and CR, and each must end a line. Orphan comes
    // before any section title and is dropped. A blank line is what admits a section to the
    // result: Text has none after it and is missing, while the second blank line after Video adds
    // nothing. Late follows General's blank line but still joins General, as no new title has come
    // between them.
    const QString report = QStringLiteral(
        "Orphan : dropped\r\n"
        "General\r\n"
        "Format                                   : MPEG-4\r\n"
        "Comment                                  : hello\r\n"
        "Title                                    : a: b\r\n"
        "Title                                    : later\r\n"
        "\r\n"
        "Late                                     : joins General\r\n"
        "Video\n"
        "Width                                    : 320 pixels\n"
        "\n"
        "\n"
        "Audio\r"
        "Channel(s)                               : 2 channels\r"
        "\r"
        "Text\n"
        "Format                                   : never closed\n");
    const std::vector<MediaInfoSection> sections = ParseMediaInfoReport(report);
    EXPECT_EQ(Names(sections), (std::vector<std::string>{"General", "Video", "Audio"}));
    // Fatal because the sections are indexed below.
    ASSERT_EQ(sections.size(), 3u);
    const MediaInfoSection& general = sections[0];
    // Title is listed twice, since the names keep every line in order, while the values hold one
    // entry per name and the later line wins. The line "a: b" also shows that the name ends at the
    // first colon.
    EXPECT_EQ(general.fieldNames, (QStringList{"Format", "Comment", "Title", "Title", "Late"}));
    EXPECT_EQ(general.values.value("Title"), QStringLiteral("later"));
    EXPECT_EQ(general.values.value("Late"), QStringLiteral("joins General"));
    EXPECT_EQ(sections[1].values.value("Width"), QStringLiteral("320 pixels"));
    EXPECT_EQ(sections[2].values.value("Channel(s)"), QStringLiteral("2 channels"));
}

TEST(MediaInfoReport, StyledTextPadsNamesDropsCommentsAndEndsWithoutAnEmptyLine) {
    MediaInfoSection general{QStringLiteral("General"), {}, {}};
    // Longer than the 30-character name column, so it must be cut to "A field name that is much
    // long" before the separator. Its value holds a colon, which has to come through unchanged.
    const QString longName = QStringLiteral("A field name that is much longer than thirty");
    for (const auto& [name, value] : std::vector<std::pair<QString, QString>>{
             {"Format", "MPEG-4"}, {"Comment", "secret"}, {"Description", "also secret"}, {longName, "x: y"}}) {
        general.fieldNames << name;
        general.values.insert(name, value);
    }
    MediaInfoSection video{QStringLiteral("Video"), {QStringLiteral("Width")}, {{QStringLiteral("Width"), QStringLiteral("320 pixels")}}};
    MediaInfoSection audio{QStringLiteral("Audio"), {QStringLiteral("Channel(s)")}, {{QStringLiteral("Channel(s)"), QStringLiteral("1 channel")}}};
    QTextDocument doc;
    BuildMediaInfoReportText(&doc, {general, video, audio});
    const QString text = doc.toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("General"));
    // Format has 6 characters, so 24 spaces fill the column to 30 and the colon follows.
    EXPECT_EQ(lines.value(1), QStringLiteral("Format                        : MPEG-4"));
    EXPECT_EQ(lines.value(2), longName.left(30) + QStringLiteral(": x: y"));
    // One search covers both dropped fields, because "also secret" contains "secret" too.
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    EXPECT_EQ(lines.value(3), QString());
    EXPECT_EQ(lines.value(4), QStringLiteral("Video"));
    EXPECT_EQ(text.count(QStringLiteral("\n\n")), 2);  // three blocks, no empty line at the end
    EXPECT_FALSE(text.endsWith(QStringLiteral("\n\n")));
    // Title lines white and bold, field lines grey.
    QTextBlock title = doc.findBlockByNumber(0);
    QTextBlock field = doc.findBlockByNumber(1);
    // The first fragment of a block is its first run of equally formatted text, so these formats
    // are those at the start of each line.
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    const QTextCharFormat fieldFormat = field.begin().fragment().charFormat();
    EXPECT_EQ(titleFormat.foreground().color(), QColor(255, 255, 255));
    EXPECT_TRUE(titleFormat.font().bold());
    EXPECT_EQ(titleFormat.font().pointSize(), 15);
    // 0.698 is 178 / 255. The tolerance of 0.003 is smaller than one 8-bit step, about 0.0039, so
    // the neighbouring greys 177 and 179 fail.
    EXPECT_NEAR(fieldFormat.foreground().color().redF(), 0.698, 0.003);
    EXPECT_EQ(fieldFormat.font().pointSize(), 13);
    // The padded name alone is 30 characters; the colon and space are not part of it.
    EXPECT_EQ(PadMediaInfoFieldName(QStringLiteral("ab")).size(), 30);
}

TEST(MediaInfoWindow, ReadsARealFileInTheBackground) {
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/info clip.mp4";
    // The clip carries a comment tag so that the window test can show that it is left out of a
    // real report as well. The space in the file name must survive both the reading and the label.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=1", "-f", "lavfi",
                                   "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
                                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-metadata", "comment=do not show",
                                   "-shortest", path}));
    // An empty path gives no window at all, unlike an unreadable file, which gets a window with a
    // message.
    EXPECT_EQ(MediaInfoWndController::initWithMediaFilePath(QString()), nullptr);
    auto window = MediaInfoWndController::initWithMediaFilePath(QString::fromStdString(path));
    ASSERT_NE(window, nullptr);
    window->show();
    EXPECT_EQ(window->windowTitle(), QString());
    EXPECT_EQ(window->fileNameLabel()->text(), QStringLiteral("info clip.mp4"));
    EXPECT_TRUE(window->indicatorAnimating());
    // Commands are told apart by object name, not by title. While the reading runs, the quit
    // command is refused and any other, such as this copy, stays enabled.
    QAction quit(QStringLiteral("Quit"));
    quit.setObjectName(QString::fromLatin1(MediaInfoWndController::kQuitCommand));
    QAction other(QStringLiteral("Copy"));
    other.setObjectName(QStringLiteral("copy:"));
    EXPECT_FALSE(window->validateMenuItem(&quit));
    EXPECT_TRUE(window->validateMenuItem(&other));

    // Spinning lets the window take its report while the test waits; after 15 seconds without one
    // the test stops here.
    ASSERT_TRUE(SpinUntil([&] { return window->readingDone(); }, 15000));
    EXPECT_FALSE(window->indicatorAnimating());
    const QString text = window->textView()->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("General")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Video")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Audio")));
    EXPECT_FALSE(text.contains(QStringLiteral("do not show")));
    // Without this flag the loop would pass on a report that has no Width line.
    bool sawWidth = false;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Width"))) {
            sawWidth = true;
            EXPECT_EQ(line.indexOf(QStringLiteral(": ")), 30) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("320"))) << line.toStdString();
        }
    }
    EXPECT_TRUE(sawWidth);
}

TEST(MediaInfoWindow, AnUnreadableFileStopsTheIndicatorAndSaysSo) {
    fwtest::TempFolder folder;
    // One path does not exist and the other exists but is a directory, so both a failed lookup and
    // an unsuitable target are covered.
    for (const std::string& name : {std::string("/missing.mp4"), std::string("/directory")}) {
        const std::string path = folder.Path() + name;
        if (name == "/directory") {
            std::filesystem::create_directory(path);
        }
        // The reader is called directly first, so that a failure can be placed either in the
        // reading or in how the window handles it.
        EXPECT_FALSE(MediaInfoWndController::ReadMediaInfoReport(QString::fromStdString(path)).has_value()) << name;
        MediaInfoWndController window(QString::fromStdString(path));
        window.show();
        ASSERT_TRUE(SpinUntil([&] { return window.readingDone(); }, 15000)) << name;
        EXPECT_FALSE(window.indicatorAnimating());
        EXPECT_EQ(window.textView()->toPlainText(), MediaInfoWndController::UnreadableMessage());
    }
}

TEST(MediaInfoWindow, WindowsClosedBeforeTheirReportArrivesLeaveTheOthersWorking) {
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/quick.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(path, 1.0));
    // Created before the five others, so that their readings start, and their windows go away,
    // while this one still waits for its own report.
    auto kept = MediaInfoWndController::initWithMediaFilePath(QString::fromStdString(path));
    for (int i = 0; i < 5; ++i) {
        auto closed = MediaInfoWndController::initWithMediaFilePath(QString::fromStdString(path));
        closed->show();
        closed->dismissController();
    }  // each destroyed while its reading runs
    kept->show();
    ASSERT_TRUE(SpinUntil([&] { return kept->readingDone(); }, 15000));
    EXPECT_TRUE(kept->textView()->toPlainText().startsWith(QStringLiteral("General")));
    // Keeps the event loop running a little longer, so that a late result reaching for a destroyed
    // window would show up inside this test and not in a later one.
    QTest::qWait(300);  // the other readings' results arrive with no window to take them
}

}  // namespace
