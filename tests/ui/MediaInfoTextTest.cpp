/*
 * Builds the media information text in a scratch document and checks its lines, point sizes and
 * colour. The title is localised, so the test takes it from the finished document and uses it to
 * look up the title's format.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "util/MediaInfoText.h"

namespace {

// The character format at the position of the first character of `text` in the document.
QTextCharFormat FormatAt(QTextDocument& doc, const QString& text) {
    const int pos = doc.toPlainText().indexOf(text);
    EXPECT_GE(pos, 0) << text.toStdString();
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // match: a text found at 0 is read from position 1.
    QTextCursor c(&doc);
    c.setPosition(pos + 1);
    return c.charFormat();
}

}  // namespace

TEST(MediaInfoText, TitleLineThenInformationInTheirFonts) {
    QTextDocument doc;
    doc.setPlainText("old contents");
    BuildMediaInfoText(&doc, "Codec: h264\nSize: 160x90");
    // U+2029 and newline both count as line ends, so the expected three lines come out whichever
    // of the two separates them.
    const QStringList lines = doc.toPlainText().split(QChar(0x2029)).join("\n").split("\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].isEmpty());  // the localised title
    EXPECT_EQ(lines[1], "Codec: h264");
    EXPECT_EQ(lines[2], "Size: 160x90");

    const QTextCharFormat title = FormatAt(doc, lines[0]);
    const QTextCharFormat info = FormatAt(doc, "Codec");
    EXPECT_EQ(title.font().pointSize(), 13);
    EXPECT_EQ(info.font().pointSize(), 12);
    for (const QTextCharFormat& f : {title, info}) {
        const QColor c = f.foreground().color();
        EXPECT_NEAR(c.redF(), 0.85, 0.005);
        EXPECT_NEAR(c.greenF(), 0.85, 0.005);
        EXPECT_NEAR(c.blueF(), 0.85, 0.005);
        EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
    }
}
