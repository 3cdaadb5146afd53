// A title clip's thumbnail drawn from its text: over the package picture's background colour, at the
// package picture's size, the text fitted into the middle of it in the title's colour and placed as
// the title aligns it (a line too long to read there cut with "…"); an empty text leaves the
// background alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "timeline/TitleThumbPicture.h"

namespace {

// The columns and rows holding ink: pixels more than 80 from the background in a channel.
QRect InkOf(const QImage& image, const QColor& background) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                          std::abs(c.blue() - background.blue())}) > 80) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Whether a pixel of the picture is the ink colour (within 40 in each channel).
bool HasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

TEST(TitleThumbPicture, TheTextIsFittedIntoTheMiddleInItsColourAndAlignment) {
    QImage package(200, 100, QImage::Format_ARGB32);
    package.fill(QColor(20, 30, 40));
    const QColor ink(250, 220, 0);
    struct Case {
        const char* what;
        QString text;
        int align;
    };
    const Case cases[] = {
        {"a word, centred", QStringLiteral("Title"), 2},
        {"a long line, centred", QStringLiteral("A much longer line than the picture holds at its height"), 2},
        {"a line too long at any readable size, cut with dots", QString(60, QLatin1Char('W')), 2},
        {"two lines, left", QStringLiteral("Main Title\nsubtitle"), 0},
        {"two lines, right", QStringLiteral("Main Title\nsubtitle"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = TitleThumbPicture(package, {c.text, QString(), ink, c.align});
        ASSERT_EQ(picture.size(), package.size());
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(20, 30, 40)) << "the package's background";
        EXPECT_EQ(picture.pixelColor(199, 99), QColor(20, 30, 40));
        const QRect drawn = InkOf(picture, QColor(20, 30, 40));
        ASSERT_FALSE(drawn.isNull()) << "the text is drawn";
        EXPECT_TRUE(HasColour(picture, ink)) << "in its colour";
        // Within the middle 84 % x 70 % (a point of antialiasing either way).
        EXPECT_GE(drawn.left(), 15);
        EXPECT_LE(drawn.right(), 184);
        EXPECT_GE(drawn.top(), 14);
        EXPECT_LE(drawn.bottom(), 85);
        EXPECT_GT(drawn.width(), 20) << "large enough to read";
        if (c.align == 0) {
            EXPECT_LE(drawn.left(), 20);
        } else if (c.align == 1) {
            EXPECT_GE(drawn.right(), 178);
        } else {
            EXPECT_NEAR(drawn.center().x(), 100, 4);
        }
    }
    // Letters as large in the picture as on the title's canvas: a sixth of its height, not more
    // (though a larger size would fit), and never larger than fits.
    const QRect sixth = InkOf(TitleThumbPicture(package, {QStringLiteral("TTT"), QString(), ink, 2, 1.0 / 6.0}), QColor(20, 30, 40));
    EXPECT_LE(sixth.height(), 100 / 6 + 2);
    EXPECT_GE(sixth.height(), 100 / 6 - 6);
    const QRect huge = InkOf(TitleThumbPicture(package, {QStringLiteral("TTT"), QString(), ink, 2, 3.0}), QColor(20, 30, 40));
    EXPECT_LE(huge.height(), 72);
    EXPECT_GE(huge.top(), 14);
    // Nothing but the background for an empty text; a default picture without a package one.
    EXPECT_TRUE(InkOf(TitleThumbPicture(package, {QString(), QString(), ink, 2}), QColor(20, 30, 40)).isNull());
    EXPECT_EQ(TitleThumbPicture(QImage(), {QStringLiteral("x"), QString(), ink, 2}).size(), QSize(160, 90));
}

TEST(TitleThumbPicture, TheFontSizeIsTheLargestThatFits) {
    const QStringList one{QStringLiteral("Title")};
    const int size = TitleThumbFontSize(one, QString(), 160, 60);
    EXPECT_GT(size, 10);
    EXPECT_LE(size, 60);
    EXPECT_LT(TitleThumbFontSize(QStringList{QStringLiteral("Title"), QStringLiteral("Two")}, QString(), 160, 60), size)
        << "two lines share the height";
    EXPECT_LT(TitleThumbFontSize(QStringList{QStringLiteral("Title Title Title Title")}, QString(), 160, 60), size)
        << "a wide line shrinks to the width";
    EXPECT_EQ(TitleThumbFontSize(QStringList{QString(200, QLatin1Char('W'))}, QString(), 160, 60), 7)
        << "never below the smallest readable size";
    EXPECT_EQ(TitleThumbFontSize({}, QString(), 160, 60), 7);
    EXPECT_EQ(TitleThumbFontSize(one, QString(), 0, 60), 7);
}

}  // namespace
