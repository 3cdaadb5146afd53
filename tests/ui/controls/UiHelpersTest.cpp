#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <limits>

#include "controls/UiHelpers.h"
#include "util/NSColorFromHex.h"

namespace {

struct Rgb {
    double r, g, b;
};

void ExpectColour(const QColor& c, Rgb want, double alpha, const char* what) {
    EXPECT_NEAR(c.redF(), want.r, 1e-4) << what;
    EXPECT_NEAR(c.greenF(), want.g, 1e-4) << what;
    EXPECT_NEAR(c.blueF(), want.b, 1e-4) << what;
    EXPECT_NEAR(c.alphaF(), alpha, 1e-4) << what;
}

TEST(UiHelpers, HexColoursScanDigitsUpToTheFirstOtherCharacter) {
    const struct {
        const char* text;
        Rgb rgb;
    } cases[] = {
        {"", {0, 0, 0}},
        {"#ff8000", {0, 0, 0}},
        {"0xff8000", {1, 128 / 255.0, 0}},
        {"  0XFF8000", {1, 128 / 255.0, 0}},
        {"0x11ff8000", {1, 128 / 255.0, 0}},  // eight digits: the last six
        {"0xff80zz", {0, 1, 128 / 255.0}},    // 0xff80
        {"0x2c2c2c", {44 / 255.0, 44 / 255.0, 44 / 255.0}},
    };
    for (const auto& c : cases) {
        ExpectColour(NSColorFromHex(QString::fromLatin1(c.text)), c.rgb, 1.0, c.text);
    }
    ExpectColour(NSColorFromHex(QString()), {0, 0, 0}, 1.0, "null");

    for (const char* refused : {"ff8000", "0XFF8000", "#zz", ""}) {
        EXPECT_FALSE(colorFromHexString(QString::fromLatin1(refused)).has_value()) << refused;
    }
    const auto hash = colorFromHexString(QStringLiteral("#ff8000"));
    const auto ox = colorFromHexString(QStringLiteral("0xff8000"));
    ASSERT_TRUE(hash && ox);
    EXPECT_EQ(*hash, *ox);
    ExpectColour(*hash, {1, 128 / 255.0, 0}, 1.0, "#ff8000");
}

TEST(UiHelpers, ComponentsAboveOneCountAsBytes) {
    ExpectColour(NSColorFromRGBA(1, 0, 255, 1.0), {1, 0, 1}, 1.0, "1,0,255");
    ExpectColour(NSColorFromRGBA(128, 128, 128, 128.0), {128 / 255.0, 128 / 255.0, 128 / 255.0}, 128 / 255.0, "grey");
    ExpectColour(NSColorFromRGB(2, 1, 0), {2 / 255.0, 1, 0}, 1.0, "rgb");
    ExpectColour(NSColorFromRGBA(0, 0, 0, 0.5), {0, 0, 0}, 0.5, "alpha");
}

TEST(UiHelpers, TimesNumbersAndRanges) {
    const SplitTime t = SplitMilliseconds(90061001);
    EXPECT_EQ(t.hours, 25);
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.milliseconds, 1);
    const SplitTime negative = SplitMilliseconds(-1);
    EXPECT_EQ(negative.hours + negative.minutes + negative.seconds + negative.milliseconds, 0);
    EXPECT_DOUBLE_EQ(HMSToSeconds(1, 2, 3, 500), 3723.5);
    EXPECT_DOUBLE_EQ(HMSToSeconds(0, 75, -1, 0), 4499.0);
    EXPECT_DOUBLE_EQ(IntPower(0, 7.0), 1.0);
    EXPECT_DOUBLE_EQ(IntPower(-3, 7.0), 1.0);
    EXPECT_DOUBLE_EQ(IntPower(3, 1.5), 3.375);

    const LRange r = LMakeRange(2.0, 3.0);
    EXPECT_TRUE(LLocationInRange(2.0, r));
    EXPECT_TRUE(LLocationInRange(5.0, r));
    EXPECT_FALSE(LLocationInRange(std::nextafter(5.0, 6.0), r));
    EXPECT_FALSE(LLocationInRange(std::nextafter(2.0, 1.0), r));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(LLocationInRange(nan, r));
    EXPECT_FALSE(LEqualRanges(LMakeRange(nan, 1), LMakeRange(nan, 1)));
    EXPECT_TRUE(LEqualRanges(r, LMakeRange(2.0, 3.0)));
    EXPECT_DOUBLE_EQ(TLWMaxRange(TLWMakeRange(100, -40)), 60);
}

TEST(UiHelpers, RectanglesAndImages) {
    EXPECT_EQ(CenteredRect(10, 4, QRectF(0, 0, 20, 10)), QRectF(5, 3, 10, 4));
    EXPECT_EQ(AspectFitRect(QSizeF(16, 9), QRectF(0, 0, 160, 160)), QRectF(0, 35, 160, 90));
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    const QImage dim = DimmedImage(red);
    EXPECT_EQ(dim.size(), red.size());
    EXPECT_NEAR(dim.pixelColor(1, 1).alphaF(), 0.5, 0.01);
    const QImage text = RotatedTextImage(QStringLiteral("Hi"), 90, Qt::white, Qt::blue, 30, 60);
    EXPECT_EQ(text.size(), QSize(30, 60));
    EXPECT_EQ(text.pixelColor(0, 0), QColor(Qt::blue));
}

class Fixed60 : public QPushButton {
public:
    QSize sizeHint() const override { return {60, 24}; }
};
class Field60 : public QLineEdit {
public:
    QSize sizeHint() const override { return {60, 24}; }
};

TEST(UiHelpers, FittedControlsPinTheirWidthPlusFiveForButtons) {
    QWidget window;  // controls sit in windows
    auto& button = *new Fixed60;
    button.setParent(&window);
    button.setFixedWidth(10);
    SizeToFitAndPinWidth(&button);
    EXPECT_EQ(FindWidthConstraint(&button), 65);
    auto& field = *new Field60;
    field.setParent(&window);
    field.setFixedWidth(10);
    SizeToFitAndPinWidth(&field);
    EXPECT_EQ(FindWidthConstraint(&field), 60);
    auto& loose = *new Fixed60;  // no width constraint: only resized
    loose.setParent(&window);
    SizeToFitAndPinWidth(&loose);
    EXPECT_FALSE(FindWidthConstraint(&loose).has_value());
    EXPECT_EQ(loose.width(), 60);
    SetWidthConstraint(&loose, 99);
    EXPECT_FALSE(FindWidthConstraint(&loose).has_value());
    SetWidthConstraint(&field, 99);
    EXPECT_EQ(FindWidthConstraint(&field), 99);
}

}  // namespace
