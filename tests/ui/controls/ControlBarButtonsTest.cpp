// The full-screen bar's buttons: their sizes, icons, pressed look and action on release inside.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "controls/DNControlButtons.h"

namespace {

// The corner points of a path's polygons, in order.
std::vector<QPointF> Points(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    }
    return points;
}

// What the button paints, on transparent.
QImage Rendered(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(ControlBarButtons, EachClassHasItsOwnSize) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DNBarControl>()> make;
        QSize size;
    };
    const std::vector<Case> cases = {
        {"base", [] { return std::unique_ptr<DNBarControl>(DNBarControl::barControl()); }, {25, 25}},
        {"play/pause", [] { return std::unique_ptr<DNBarControl>(DNControlPlayPause::barControl()); }, {25, 25}},
        {"forward", [] { return std::unique_ptr<DNBarControl>(DNControlForward::barControl()); }, {36, 18}},
        {"backward", [] { return std::unique_ptr<DNBarControl>(DNControlBackward::barControl()); }, {36, 18}},
        {"sound", [] { return std::unique_ptr<DNBarControl>(DNControlSound::barControl()); }, {18, 18}},
        {"play list", [] { return std::unique_ptr<DNBarControl>(DNControlPlayList::barControl()); }, {18, 20}},
        {"exit", [] { return std::unique_ptr<DNBarControl>(DNControlAirPlay::barControl()); }, {25, 25}},
    };
    for (const Case& c : cases) {
        const auto control = c.make();
        EXPECT_EQ(c.size, control->size()) << c.name;
        EXPECT_EQ(c.size, control->sizeHint()) << c.name;
        EXPECT_EQ(QPoint(0, 0), control->pos()) << c.name;
    }
    // A frame of the caller's choosing, and the base class draws nothing.
    std::unique_ptr<DNControlForward> placed(DNControlForward::barControl(QRect(4, 6, 50, 20)));
    EXPECT_EQ(QRect(4, 6, 50, 20), placed->geometry());
    std::unique_ptr<DNBarControl> base(DNBarControl::barControl());
    EXPECT_TRUE(base->controlShape().isEmpty());
    EXPECT_EQ(0, Rendered(*base).pixelColor(12, 12).alpha());
    // The sound control starts with no arc from a frame (barControl too) and with one without.
    std::unique_ptr<DNControlSound> sound(DNControlSound::barControl());
    EXPECT_EQ(0, sound->volume());
    DNControlSound plain;
    EXPECT_EQ(1, plain.volume());
    // Each control is named for assistive technology.
    EXPECT_EQ(QStringLiteral("Volume"), sound->accessibleName());
    EXPECT_EQ(QStringLiteral("Forward"), placed->accessibleName());
}

TEST(ControlBarButtons, PlayPauseIconFollowsItsState) {
    std::unique_ptr<DNControlPlayPause> button(DNControlPlayPause::barControl());
    QSignalSpy changes(button.get(), &DNControlPlayPause::stateChanged);
    EXPECT_EQ(0, button->state());

    // Pause: bars from 0.08w to 0.42w and from 0.58w to 0.92w, full height.
    QPainterPath pause = button->controlShape();
    EXPECT_EQ(QRectF(2, 0, 21, 25), pause.boundingRect());
    EXPECT_TRUE(pause.contains(QPointF(5, 1)));
    EXPECT_TRUE(pause.contains(QPointF(20, 24)));
    EXPECT_FALSE(pause.contains(QPointF(12.5, 12.5)));  // the gap between the bars
    EXPECT_FALSE(pause.contains(QPointF(1, 12.5)));

    // Play: apex (25, 12.5), base line at x = 3.75.
    button->setState(1);
    const std::vector<QPointF> play = Points(button->controlShape());
    ASSERT_GE(play.size(), 3u);
    EXPECT_EQ(QPointF(25, 12.5), play[0]);
    EXPECT_EQ(QPointF(3.75, 0), play[1]);  // (3.75, 25) in the y-up frame
    EXPECT_EQ(QPointF(3.75, 25), play[2]);
    EXPECT_EQ(QRectF(3.75, 0, 21.25, 25), button->controlShape().boundingRect());

    // Stop: a 23-point square at (1, 1).
    button->setState(2);
    EXPECT_EQ(QRectF(1, 1, 23, 23), button->controlShape().boundingRect());

    // Anything else: nothing drawn.
    button->setState(7);
    EXPECT_TRUE(button->controlShape().isEmpty());
    EXPECT_EQ(0, Rendered(*button).pixelColor(12, 12).alpha());

    ASSERT_EQ(3, changes.count());
    EXPECT_EQ(1, changes.at(0).at(0).toInt());
    EXPECT_EQ(7, changes.at(2).at(0).toInt());
    EXPECT_EQ(7, button->property("state").toInt());
    button->setState(1);
    EXPECT_EQ(QStringLiteral("Play"), button->accessibleName());
}

TEST(ControlBarButtons, TrianglesAndTwinArrows) {
    // The triangle runs from y = 0 to the height whatever the rectangle's y.
    const std::vector<QPointF> right = Points(TriangleShapeInRect(true, QRectF(10, 7, 20, 8)));
    EXPECT_EQ(QPointF(30, 4), right[0]);
    EXPECT_EQ(QPointF(13, 8), right[1]);
    EXPECT_EQ(QPointF(13, 0), right[2]);
    const std::vector<QPointF> left = Points(TriangleShapeInRect(false, QRectF(10, 7, 20, 8)));
    EXPECT_EQ(QPointF(10, 4), left[0]);
    EXPECT_EQ(QPointF(27, 8), left[1]);

    // Forward on 36 x 18: triangles over {0, 0, 18, 18} and {15, 0, 18, 18}, overlapping by 3.
    std::unique_ptr<DNControlForward> forward(DNControlForward::barControl());
    const QPainterPath f = forward->controlShape();
    EXPECT_EQ(QRectF(2.7, 0, 30.3, 18), f.boundingRect());
    EXPECT_TRUE(f.contains(QPointF(17, 9)));    // next to the first apex
    EXPECT_TRUE(f.contains(QPointF(32, 9)));    // next to the second apex
    EXPECT_FALSE(f.contains(QPointF(34, 9)));
    EXPECT_FALSE(f.contains(QPointF(17, 1)));   // above the first triangle's slope
    EXPECT_FALSE(f.contains(QPointF(1, 9)));    // left of the first base line

    std::unique_ptr<DNControlBackward> backward(DNControlBackward::barControl());
    const QPainterPath b = backward->controlShape();
    EXPECT_EQ(QRectF(0, 0, 30.3, 18), b.boundingRect());
    EXPECT_TRUE(b.contains(QPointF(1, 9)));
    EXPECT_FALSE(b.contains(QPointF(35, 9)));
}

TEST(ControlBarButtons, SoundArcsAndPlayListRows) {
    std::unique_ptr<DNControlSound> sound(DNControlSound::barControl());
    // The box from y 6 to 12 and the cone 14 high at x = 8.
    EXPECT_EQ(QRectF(0, 2, 8, 14), sound->controlShape().boundingRect());
    EXPECT_TRUE(sound->controlShape().contains(QPointF(2, 9)));
    EXPECT_FALSE(sound->controlShape().contains(QPointF(2, 4)));
    // One arc per volume step; 0 and anything above 3 give none.
    EXPECT_TRUE(sound->volumeShape(0).isEmpty());
    EXPECT_TRUE(sound->volumeShape(4).isEmpty());
    const QRectF one = sound->volumeShape(1).boundingRect();
    EXPECT_NEAR(11, one.right(), 1e-6);  // centre x 5, radius 6
    EXPECT_NEAR(9 - 6 * std::sin(35 * M_PI / 180), one.top(), 1e-3);  // Bezier arcs: close, not exact
    const QRectF two = sound->volumeShape(2).boundingRect();
    EXPECT_NEAR(14, two.right(), 1e-6);  // centre x 6, radius 8
    EXPECT_NEAR(17, sound->volumeShape(3).boundingRect().right(), 1e-6);
    // Two arcs make two subpaths: a stroke reaches the second ring but not the third.
    sound->setVolume(2);
    const QImage drawn = Rendered(*sound);
    EXPECT_GT(drawn.pixelColor(13, 9).alpha(), 60);
    EXPECT_EQ(0, drawn.pixelColor(17, 9).alpha());
    sound->setVolume(0);
    EXPECT_EQ(0, Rendered(*sound).pixelColor(11, 9).alpha());

    // The play list on 18 x 20: rows at y-up 0, 5, 10 and the arrow's apex at the top (y-down 1).
    std::unique_ptr<DNControlPlayList> list(DNControlPlayList::barControl());
    const QPainterPath shape = list->controlShape();
    EXPECT_EQ(QRectF(0, 1, 16, 18.5), shape.boundingRect());
    EXPECT_TRUE(shape.contains(QPointF(10, 18)));   // the bottom row's bar: y-up 1..3
    EXPECT_FALSE(shape.contains(QPointF(10, 15.5))); // between the rows
    EXPECT_TRUE(shape.contains(QPointF(9, 2.5)));   // the arrow
    const std::vector<QPointF> arrow = Points(DNControlPlayList::arrowInRect(QRectF(5.5, 16, 7, 3)));
    EXPECT_EQ(QPointF(9, 19), arrow[0]);
    EXPECT_EQ(QPointF(5.5, 16), arrow[1]);
    EXPECT_EQ(QPointF(12.5, 16), arrow[2]);
}

TEST(ControlBarButtons, ActionRunsOnReleaseInsideOnly) {
    std::unique_ptr<DNControlPlayPause> button(DNControlPlayPause::barControl());
    button->setState(1);
    button->show();
    std::vector<DNBarControl*> sent;
    button->setAction([&sent](DNBarControl* b) { sent.push_back(b); });
    QSignalSpy downs(button.get(), &DNBarControl::mouseDownChanged);

    const QPoint apexSide(20, 12);  // inside the triangle
    EXPECT_EQ(191, Rendered(*button).pixelColor(apexSide).alpha());  // white at 0.75
    QTest::mousePress(button.get(), Qt::LeftButton, {}, apexSide);
    EXPECT_TRUE(button->mouseDown());
    const QColor pressed = Rendered(*button).pixelColor(apexSide);
    EXPECT_EQ(255, pressed.alpha());
    EXPECT_EQ(255, pressed.red());
    EXPECT_TRUE(sent.empty());  // nothing until the release
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, apexSide);
    EXPECT_FALSE(button->mouseDown());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(button.get(), sent[0]);
    EXPECT_EQ(2, downs.count());

    // Pressed, dragged out and released outside: no action, the normal look again.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, apexSide);
    QTest::mouseMove(button.get(), QPoint(40, 12));
    EXPECT_TRUE(button->mouseDown());  // dragging changes nothing
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_FALSE(button->mouseDown());
    EXPECT_EQ(1u, sent.size());
    EXPECT_EQ(191, Rendered(*button).pixelColor(apexSide).alpha());
    // The bottom and right edges are outside.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, apexSide);
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(25, 12));
    EXPECT_EQ(1u, sent.size());

    // The right button does not press it.
    QTest::mousePress(button.get(), Qt::RightButton, {}, apexSide);
    EXPECT_FALSE(button->mouseDown());
    QTest::mouseRelease(button.get(), Qt::RightButton, {}, apexSide);
    EXPECT_EQ(1u, sent.size());

    // Without an action a release inside sends nothing and only clears the pressed look.
    button->setAction(nullptr);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, apexSide);
    EXPECT_FALSE(button->mouseDown());
    EXPECT_EQ(1u, sent.size());
}

TEST(ControlBarButtons, ExitControlDrawsItsImageScaledAndIgnoresPressedColour) {
    std::unique_ptr<DNControlAirPlay> exit(DNControlAirPlay::barControl());
    EXPECT_TRUE(exit->exitImage().isNull());
    const QImage first = Rendered(*exit);
    ASSERT_FALSE(exit->exitImage().isNull());  // the default picture, set by the first paint
    // The top-left arrow's head near (10, 10): white; the centre stays clear.
    EXPECT_GT(first.pixelColor(10, 10).alpha(), 128);
    EXPECT_EQ(0, first.pixelColor(12, 12).alpha());
    exit->setMouseDown(true);
    EXPECT_EQ(first, Rendered(*exit));

    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    exit->setExitImage(red);
    exit->setHighlight(true);
    const QImage scaled = Rendered(*exit);
    EXPECT_EQ(QColor(Qt::red), scaled.pixelColor(0, 0));
    EXPECT_EQ(QColor(Qt::red), scaled.pixelColor(24, 24));
}

}  // namespace
