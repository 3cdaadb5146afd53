// The colourful progress bar: its slot and fill for values across and outside the range, and the
// drawn pixels with the default and the layout's own slot height and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KitFixture.h"
#include "PressSequence.h"
#include "controls/ColorfulProgress.h"

namespace {

using namespace presses;

class ProgressBar : public KitTest {};

TEST_F(ProgressBar, SlotAndFillFollowTheValueWithinTheRange) {
    ColorfulProgressGeometry g;
    g.width = 200;
    g.height = 20;
    g.value = 50;
    EXPECT_EQ(g.slotRect(), QRectF(0, 7, 200, 5));
    EXPECT_EQ(g.fillRect(), QRectF(0, 7, 100, 5));
    EXPECT_EQ(g.radius(), 2.5);
    struct Case {
        double min, max, value, fill;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : std::vector<Case>{{0, 100, 0, 0},
                                           {0, 100, 100, 200},
                                           {0, 100, 250, 200},  // clamped to the slot
                                           {0, 100, -5, 0},
                                           {10, 10, 10, 0},     // an empty range draws no fill
                                           {10, 10, 50, 0},
                                           {20, 10, 15, 0},
                                           {-1, 1, 0, 100},
                                           {0, 1, nan, 0}}) {
        g.minValue = c.min;
        g.maxValue = c.max;
        g.value = c.value;
        EXPECT_DOUBLE_EQ(g.fillRect().width(), c.fill) << c.min << ".." << c.max << " at " << c.value;
    }
    g.height = 9;
    g.slotHeight = 8;
    EXPECT_EQ(g.slotRect(), QRectF(0, 0, 200, 8));
}

TEST_F(ProgressBar, DrawsTheDarkSlotAndTheBlueFill) {
    ColorfulProgress bar;
    bar.resize(200, 20);
    EXPECT_EQ(bar.slotHeight(), 5);
    EXPECT_EQ(bar.progressColor(), QColor(0x16, 0x68, 0xef));
    EXPECT_EQ(bar.backgroundColor(), QColor(0x1c, 0x1c, 0x1c));
    bar.setDoubleValue(50);
    QImage image = GrabOn(&bar, Qt::white);
    EXPECT_TRUE(Near(image.pixelColor(50, 9), QColor(0x16, 0x68, 0xef), 2));
    EXPECT_TRUE(Near(image.pixelColor(98, 9), QColor(0x16, 0x68, 0xef), 2));
    EXPECT_TRUE(Near(image.pixelColor(102, 9), QColor(0x1c, 0x1c, 0x1c), 2));
    EXPECT_TRUE(Near(image.pixelColor(150, 9), QColor(0x1c, 0x1c, 0x1c), 2));
    EXPECT_TRUE(Near(image.pixelColor(150, 6), Qt::white, 0));
    EXPECT_TRUE(Near(image.pixelColor(150, 12), Qt::white, 0));
    EXPECT_FALSE(Near(image.pixelColor(0, 7), QColor(0x16, 0x68, 0xef), 40));  // a rounded corner

    // Empty at the minimum, full at the maximum, empty for an empty range.
    bar.setDoubleValue(0);
    image = GrabOn(&bar, Qt::white);
    EXPECT_TRUE(Near(image.pixelColor(5, 9), QColor(0x1c, 0x1c, 0x1c), 2));
    bar.setDoubleValue(100);
    image = GrabOn(&bar, Qt::white);
    EXPECT_TRUE(Near(image.pixelColor(195, 9), QColor(0x16, 0x68, 0xef), 2));
    bar.setMaxValue(0);
    bar.setDoubleValue(0);
    image = GrabOn(&bar, Qt::white);
    EXPECT_TRUE(Near(image.pixelColor(100, 9), QColor(0x1c, 0x1c, 0x1c), 2));

    // The layout's own slot height and colours stay.
    ColorfulProgress own;
    own.resize(200, 20);
    own.setSlotHeight(10);
    own.setBackgroundColor(QColor(0, 80, 0));
    own.setProgressColor(QColor(200, 0, 0));
    own.setDoubleValue(25);
    image = GrabOn(&own, Qt::white);
    EXPECT_TRUE(Near(image.pixelColor(25, 6), QColor(200, 0, 0), 2));
    EXPECT_TRUE(Near(image.pixelColor(100, 13), QColor(0, 80, 0), 2));
    EXPECT_TRUE(Near(image.pixelColor(100, 4), Qt::white, 0));
    EXPECT_EQ(own.slotHeight(), 10);
}

}  // namespace
