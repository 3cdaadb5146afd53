/*
 * Checks small interface helpers: colours read from hex text, preset border colours, fresh
 * identifiers, a widget's resizing mask and labels shortened to a given room. The tests share no
 * state of their own, so their order does not matter. The widget and the application font need a
 * QApplication to exist before the tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QWidget>

#include "util/NSColorFromHex.h"
#include "util/ViewConveniences.h"

namespace {

// The prefix may be 0x, 0X or absent, and text that is no hex number gives opaque black. 0x0196FF
// splits into 01, 96 and FF, which are 1, 150 and 255.
TEST(Colours, HexTextsReadAsOpaqueSrgb) {
    const struct {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"0x0196FF", 1, 150, 255}, {"DFDFDF", 223, 223, 223}, {"", 0, 0, 0},
        {"nonsense", 0, 0, 0},     {"0X102030", 16, 32, 48},
    };
    for (const auto& c : cases) {
        const QColor colour = NSColorFromHex(QString::fromLatin1(c.text));
        EXPECT_EQ(colour.red(), c.r) << c.text;
        EXPECT_EQ(colour.green(), c.g) << c.text;
        EXPECT_EQ(colour.blue(), c.b) << c.text;
        EXPECT_EQ(colour.alpha(), 255) << c.text;
    }
}

TEST(Colours, PresetBorders) {
    const QColor over = collectionPresetMouseOverStateBorderColor();
    EXPECT_NEAR(over.redF(), 1.0 / 255.0, 1e-6);
    EXPECT_NEAR(over.greenF(), 150.0 / 255.0, 1e-6);
    EXPECT_NEAR(over.blueF(), 1.0, 1e-6);
    EXPECT_NEAR(over.alphaF(), 0.7, 1e-3);
    EXPECT_EQ(collectionPresetNormalStateBorderColor().alpha(), 0);
    EXPECT_EQ(collectionPresetSelectedStateBorderColor(), QColor(0xDF, 0xDF, 0xDF));
}

TEST(Identifiers, UuidsAreFreshCanonicalText) {
    const QString a = UUID();
    const QString b = UUID();
    EXPECT_NE(a, b);
    for (const QString& id : {a, b}) {
        // Asserted first because the loop reads up to index 23. Groups of 8, 4, 4, 4 and 12
        // characters put the dashes at 8, 13, 18 and 23.
        ASSERT_EQ(id.size(), 36);
        for (int i : {8, 13, 18, 23}) {
            EXPECT_EQ(id[i], QLatin1Char('-'));
        }
        EXPECT_EQ(id, id.toUpper());
    }
}

// Passing false sets the bit of an edge or size and passing true clears it. The first three calls
// give 1 + 2 + 32 = 35; fixing the left edge takes 1 away and the other calls add 4, 8 and 16,
// which makes 62.
TEST(Resizing, FixingAnEdgeClearsItsFlexibleBit) {
    QWidget view;
    fixLeftEdge(&view, false);
    fixWidth(&view, false);
    fixBottomEdge(&view, false);
    EXPECT_EQ(autoresizingMask(&view), 1 | 2 | 32);
    fixLeftEdge(&view, true);
    fixRightEdge(&view, false);
    fixTopEdge(&view, false);
    fixHeight(&view, false);
    EXPECT_EQ(autoresizingMask(&view), 2 | 4 | 8 | 16 | 32);
}

}  // namespace

namespace {

// Labels fitted to rooms of every width from none to more than the text: the whole text where it
// fits; else a beginning of it and "…" that never overflow the room, lose no more than they must,
// and never end on a space or half a character pair; nothing where "…" alone does not fit.
TEST(Labels, ElidedToTheirRoomEndWithDotsInside) {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString dots(QChar(0x2026));
    const QString texts[] = {QStringLiteral("Plain Title"), QStringLiteral("Title and Subtitle"),
                             QStringLiteral("Temperature"), QString::fromUtf8("Ab \xF0\x9F\x98\x80\xF0\x9F\x98\x80 cd"),
                             QString()};
    for (const QString& text : texts) {
        const double whole = metrics.horizontalAdvance(text);
        for (double room = 0.0; room <= whole + 10.0; room += 0.5) {
            SCOPED_TRACE(text.toStdString() + " in " + std::to_string(room));
            const QString shown = ElidedToRoom(text, metrics, room);
            if (whole <= room) {
                EXPECT_EQ(shown, text);
                continue;
            }
            if (metrics.horizontalAdvance(dots) > room) {
                EXPECT_TRUE(shown.isEmpty());
                continue;
            }
            ASSERT_TRUE(shown.endsWith(dots)) << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), room);
            // The dots are a single UTF-16 unit, so chopping one leaves the kept beginning. It may
            // be empty, hence the test before back().
            const QString head = shown.chopped(1);
            EXPECT_TRUE(text.startsWith(head));
            EXPECT_FALSE(!head.isEmpty() && (head.back().isSpace() || head.back().isHighSurrogate()));
            // One more character (a whole pair) would not have fitted.
            qsizetype next = head.size() + 1;
            // Moves on to the next length at which a cut is allowed, neither inside a pair nor
            // right after a space. In the text with two emoji, a head of "Ab" starts at 3, just
            // after the space, passes 4, which would split the first pair, and stops at 5.
            while (next < text.size() && (text.at(next).isLowSurrogate() || text.at(next - 1).isSpace())) {
                ++next;
            }
            // At the end of the text there is no longer shortened form to compare with.
            if (next < text.size()) {
                EXPECT_GT(metrics.horizontalAdvance(text.left(next) + dots), room);
            }
        }
    }
}

}  // namespace
