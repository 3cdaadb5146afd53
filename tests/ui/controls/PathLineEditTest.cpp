// A path field keeps both ends of a long path in view, shortened in its middle, with the whole path
// as its tooltip and its text; while it is typed into it is a plain field.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include "KitFixture.h"
#include "controls/PathLineEdit.h"

namespace {

class PathLineEditTest : public KitTest {};

TEST_F(PathLineEditTest, ALongPathShowsItsStartAndItsLastNameWithTheWholePathInTheTooltip) {
    struct Case {
        const char* path;
        int width;
        bool whole;
    };
    const Case cases[] = {
        {"/home/ann/Videos", 300, true},
        {"/home/ann/Videos/Framewick/Projects/Holiday in the mountains 2026", 220, false},
        {"/media/ann/CARD/DCIM/100CANON", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.width));
        PathLineEdit field;
        field.setReadOnly(true);
        field.setText(QString::fromUtf8(c.path));
        field.resize(c.width, 26);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        const QString shown = field.shownText();
        EXPECT_EQ(field.text(), QString::fromUtf8(c.path)) << "the field's text stays the whole path";
        EXPECT_EQ(field.toolTip(), QString::fromUtf8(c.path));
        EXPECT_LE(QFontMetrics(field.font()).horizontalAdvance(shown), field.textRoom());
        if (c.whole) {
            EXPECT_EQ(shown, field.text());
            continue;
        }
        // Shortened in the middle: the start and the last name's end stay, the ellipsis between.
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        ASSERT_GT(dots, 0) << shown.toStdString();
        EXPECT_TRUE(field.text().startsWith(shown.left(dots))) << shown.toStdString();
        EXPECT_TRUE(field.text().endsWith(shown.mid(dots + 1))) << shown.toStdString();
        EXPECT_GE(shown.size() - dots - 1, 3) << "some of the last name stays: " << shown.toStdString();
    }
}

}  // namespace
