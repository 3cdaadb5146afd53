// The time ruler strip: its ticks and labels for a width and a duration, the cache that an equal
// duration keeps, and the ticks, band and labels on a grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "controls/JTimeSecsNotify.h"

namespace {

TEST(TimeRulerLayoutTest, SixHundredPointsForAMinuteGiveFiftyTicksAndFourLabels) {
    const TimeRulerLayout l = TimeRulerLayout::For(600, 20, 60000);
    EXPECT_EQ(l.shortTop, 5.5);
    EXPECT_EQ(l.longTop, 11.5);
    ASSERT_EQ(l.ticks.size(), 50u);
    std::vector<double> longX;
    for (const TimeRulerLayout::Tick& t : l.ticks) {
        if (t.isLong) {
            longX.push_back(t.x);
            EXPECT_EQ(t.top, 11.5);
        } else {
            EXPECT_EQ(t.top, 5.5);
        }
    }
    EXPECT_EQ(longX, (std::vector<double>{0.5, 120.5, 240.5, 360.5, 480.5}));
    EXPECT_EQ(l.ticks[1].x, 12.5);
    EXPECT_EQ(l.ticks[49].x, 588.5);
    EXPECT_EQ(l.labels, (QStringList{QStringLiteral("00:00:12.000"), QStringLiteral("00:00:24.000"),
                                     QStringLiteral("00:00:36.000"), QStringLiteral("00:00:48.000")}));
    EXPECT_EQ(TimeRulerLayout::LabelX(0), 89.5);
    EXPECT_EQ(TimeRulerLayout::LabelX(3), 449.5);
}

TEST(TimeRulerLayoutTest, NarrowStripsDropLabelsThenTicks) {
    struct Case {
        double width;
        std::size_t ticks;
        qsizetype labels;
    };
    const Case cases[] = {{239, 19, 0}, {240, 20, 1}, {24, 2, 0}, {11.9, 0, 0}, {0, 0, 0}, {-50, 0, 0}};
    for (const Case& c : cases) {
        const TimeRulerLayout l = TimeRulerLayout::For(c.width, 20, 60000);
        EXPECT_EQ(l.ticks.size(), c.ticks) << c.width;
        EXPECT_EQ(l.labels.size(), c.labels) << c.width;
    }
    // Label times are truncated to whole milliseconds; a long duration shows hours.
    EXPECT_EQ(TimeRulerLayout::For(700, 20, 1000).labels.first(), QStringLiteral("00:00:00.171"));
    EXPECT_EQ(TimeRulerLayout::For(240, 20, 7200000 * 2).labels.first(), QStringLiteral("02:00:00.000"));
}

TEST(TimeRuler, AnEqualDurationKeepsTheCacheAChangeOrResizeRebuildsIt) {
    // Shown: a hidden widget gets a resize event at every grab.
    JTimeSecsNotify ruler;
    ruler.resize(600, 20);
    ruler.setMsSecond(60000);
    ruler.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
    (void)ruler.grab();
    ASSERT_TRUE(ruler.path().has_value());
    const int built = ruler.rebuildCount();
    EXPECT_EQ(ruler.timestr().size(), 4);
    ruler.setMsSecond(60000);
    EXPECT_TRUE(ruler.path().has_value());
    (void)ruler.grab();
    EXPECT_EQ(ruler.rebuildCount(), built);
    ruler.setMsSecond(120000);
    EXPECT_FALSE(ruler.path().has_value());
    (void)ruler.grab();
    EXPECT_EQ(ruler.rebuildCount(), built + 1);
    EXPECT_EQ(ruler.timestr().first(), QStringLiteral("00:00:24.000"));
    ruler.resize(200, 20);
    EXPECT_FALSE(ruler.path().has_value());
    (void)ruler.grab();
    EXPECT_TRUE(ruler.timestr().isEmpty());
}

TEST(TimeRuler, TicksStandOnTheBottomEdgeOverTheBandAndLabelsSitAboveTheLongTicks) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QWidget host;
    QPalette p = host.palette();
    p.setColor(QPalette::Window, Qt::black);
    host.setPalette(p);
    host.setAutoFillBackground(true);
    host.resize(600, 30);
    auto* ruler = new JTimeSecsNotify(&host);
    ruler->setGeometry(0, 10, 600, 20);
    ruler->setMsSecond(60000);
    ruler->setKeduBackground(QColor(0, 0, 160));
    const QImage image = host.grab().toImage();
    const auto at = [&image](int x, int y) { return image.pixelColor(x, 10 + y); };
    const auto isTick = [](QColor c) {
        return c.red() > 150 && c.blue() > 150 && std::abs(c.red() - c.green()) < 10;
    };
    // The long tick at the left edge and at 120 reach 11.5 up; the short one at 12 only 5.5.
    EXPECT_TRUE(isTick(at(0, 19)));
    EXPECT_TRUE(isTick(at(120, 10)));
    EXPECT_TRUE(isTick(at(12, 16)));
    EXPECT_FALSE(isTick(at(12, 12)));
    // The band behind the ticks reaches the long ticks' tops.
    EXPECT_EQ(at(6, 12), QColor(0, 0, 160));
    EXPECT_EQ(at(6, 9), QColor(0, 0, 160));
    EXPECT_EQ(at(6, 3).blue(), 0);
    // Label text above the band, from 30.5 left of the long tick at 120.
    int bright = 0;
    for (int x = 90; x < 150; ++x) {
        for (int y = -10; y < 8; ++y) {
            bright += image.pixelColor(x, 10 + y).red() > 100;
        }
    }
    EXPECT_GT(bright, 10);
    int leftOfFirstLabel = 0;
    for (int x = 10; x < 88; ++x) {
        for (int y = -10; y < 8; ++y) {
            leftOfFirstLabel += image.pixelColor(x, 10 + y).red() > 100;
        }
    }
    EXPECT_EQ(leftOfFirstLabel, 0);
}

}  // namespace
