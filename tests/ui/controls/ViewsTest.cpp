// The plain views: geometry without painting, then grabs sampled at chosen pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "controls/ColorView.h"
#include "controls/GrandientView.h"
#include "controls/LoseFocusView.h"
#include "controls/ViewGeometry.h"

namespace {

const QColor kBg(0x20, 0x40, 0x60);
const QColor kFg(0xe0, 0x30, 0x10);

QImage Grab(QWidget& w) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool ViewsNear(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ViewGeometry, ProgressFillsItsShareAndNothingAtTheEnds) {
    const QRectF bounds(0, 0, 200, 10);
    struct Case {
        double progress;
        std::optional<double> width;
    };
    for (const Case& c : {Case{50, 100.0}, Case{0.5, 1.0}, Case{0, std::nullopt}, Case{100, std::nullopt},
                          Case{150, 300.0}, Case{-10, -20.0}}) {
        const std::optional<QRectF> fill = ProgressFillRect(bounds, c.progress);
        ASSERT_EQ(fill.has_value(), c.width.has_value()) << c.progress;
        if (fill) {
            EXPECT_DOUBLE_EQ(fill->width(), *c.width) << c.progress;
            EXPECT_EQ(fill->topLeft(), QPointF(0, 0));
            EXPECT_DOUBLE_EQ(fill->height(), 10);
        }
    }
}

TEST(ViewGeometry, DirectionsMapToAnglesAndRadialKinds) {
    struct Case {
        int direction;
        std::optional<double> angle;
    };
    for (const Case& c : {Case{0, 0.0}, Case{1, 270.0}, Case{2, 0.0}, Case{3, 90.0}, Case{4, 180.0},
                          Case{5, 315.0}, Case{6, 225.0}, Case{7, 45.0}, Case{8, 135.0},
                          Case{9, std::nullopt}, Case{10, std::nullopt}, Case{11, 0.0}, Case{-1, 0.0}}) {
        EXPECT_EQ(GradientAngle(c.direction), c.angle) << c.direction;
        EXPECT_EQ(IsRadialGradient(c.direction), !c.angle.has_value()) << c.direction;
    }
    EXPECT_TRUE(IsInwardGradient(10));
    EXPECT_FALSE(IsInwardGradient(9));
    EXPECT_DOUBLE_EQ(RadialGradientRadius(QSizeF(300, 400)), 250);
}

TEST(ViewGeometry, GradientLinesRunFromStartEdgeToEndEdgeWithYDown) {
    const QRectF r(0, 0, 100, 60);
    struct Case {
        double angle;
        QPointF start, end;
    };
    for (const Case& c : {Case{0, {0, 30}, {100, 30}}, Case{180, {100, 30}, {0, 30}},
                          Case{270, {50, 0}, {50, 60}}, Case{90, {50, 60}, {50, 0}}}) {
        const QLineF line = LinearGradientLine(r, c.angle);
        EXPECT_NEAR(line.p1().x(), c.start.x(), 1e-9) << c.angle;
        EXPECT_NEAR(line.p1().y(), c.start.y(), 1e-9) << c.angle;
        EXPECT_NEAR(line.p2().x(), c.end.x(), 1e-9) << c.angle;
        EXPECT_NEAR(line.p2().y(), c.end.y(), 1e-9) << c.angle;
    }
    // Diagonal (315: top left to bottom right): both corners lie on the line's end normals.
    const QLineF diagonal = LinearGradientLine(r, 315);
    const QPointF d = diagonal.p2() - diagonal.p1();
    const auto along = [&](QPointF p) {
        return QPointF::dotProduct(p - diagonal.p1(), d) / QPointF::dotProduct(d, d);
    };
    EXPECT_NEAR(along(r.topLeft()), 0.0, 1e-9);
    EXPECT_NEAR(along(r.bottomRight()), 1.0, 1e-9);
}

TEST(Views, ColorViewFillsOnlyWithAColourAndMakesARoundedSwatch) {
    ColorView view;
    view.resize(40, 20);
    EXPECT_TRUE(view.inherits("MorvantaView"));
    view.setBackgroundColor(kBg);
    const QImage image = Grab(view);
    EXPECT_EQ(image.pixelColor(0, 0), kBg);
    EXPECT_EQ(image.pixelColor(39, 19), kBg);
    const QImage swatch = view.colorImage().toImage();
    EXPECT_EQ(swatch.size(), QSize(40, 20));
    EXPECT_TRUE(ViewsNear(swatch.pixelColor(20, 10), kBg));
    EXPECT_LT(swatch.pixelColor(0, 0).alpha(), 200);  // the rounded corner is left (partly) clear

    ColorView clear;
    clear.resize(10, 10);
    EXPECT_EQ(clear.colorImage().toImage().pixelColor(5, 5).alpha(), 0);
}

TEST(Views, ProgressBarFillsItsShareOfTheWidth) {
    struct Case {
        double progress;
        int lastFilled;  // -1: no foreground at all
    };
    for (const Case& c : {Case{50, 99}, Case{0, -1}, Case{100, -1}, Case{0.5, 0}}) {
        ProgressColorView view;
        view.resize(200, 6);
        view.setBackgroundColor(kBg);
        view.setForegroundColor(kFg);
        view.updateProgress(c.progress);
        const QImage image = Grab(view);
        if (c.lastFilled >= 0) {
            EXPECT_EQ(image.pixelColor(0, 3), kFg) << c.progress;
            EXPECT_EQ(image.pixelColor(c.lastFilled, 3), kFg) << c.progress;
        }
        EXPECT_EQ(image.pixelColor(c.lastFilled + 1, 3), kBg) << c.progress;
        EXPECT_EQ(image.pixelColor(199, 3), kBg) << c.progress;
    }
    ProgressColorView noForeground;
    noForeground.resize(200, 6);
    noForeground.setBackgroundColor(kBg);
    noForeground.setProgress(50);
    EXPECT_EQ(Grab(noForeground).pixelColor(10, 3), kBg);
}

TEST(Views, DashBorderClampsANegativeRadiusWhenDrawnAndDashesItsBorder) {
    DashBorderColorView view;
    view.resize(60, 30);
    view.setBackgroundColor(kBg);
    view.setBorderColor(kFg);
    view.setDashLength(4);
    view.setCornerRadius(-3);
    EXPECT_EQ(view.cornerRadius(), -3);
    const QImage image = Grab(view);
    EXPECT_EQ(view.cornerRadius(), 0);
    // Along the top edge: 4 pt dash, 5 pt gap.
    EXPECT_TRUE(ViewsNear(image.pixelColor(1, 0), kFg));
    EXPECT_TRUE(ViewsNear(image.pixelColor(6, 0), kBg, 40));
    EXPECT_TRUE(ViewsNear(image.pixelColor(10, 0), kFg));
    EXPECT_EQ(image.pixelColor(30, 15), kBg);
}

TEST(Views, BorderedAndLineViewsDrawTheirEdges) {
    BorderedColorView bordered;
    bordered.resize(40, 20);
    bordered.setBackgroundColor(kBg);
    bordered.setBorderColor(kFg);
    QImage image = Grab(bordered);
    EXPECT_TRUE(ViewsNear(image.pixelColor(20, 0), kFg));
    EXPECT_TRUE(ViewsNear(image.pixelColor(39, 10), kFg));
    EXPECT_EQ(image.pixelColor(20, 10), kBg);

    BorderedColorView rounded;
    rounded.resize(40, 20);
    rounded.setBackgroundColor(kBg);
    rounded.setCornerRadius(8);
    image = Grab(rounded);
    EXPECT_EQ(image.pixelColor(20, 10), kBg);
    EXPECT_FALSE(ViewsNear(image.pixelColor(0, 0), kBg, 20));  // outside the rounded corner

    LeftLineColorView line;
    line.resize(30, 10);
    line.setBackgroundColor(kBg);
    image = Grab(line);
    EXPECT_TRUE(ViewsNear(image.pixelColor(29, 5), LeftLineColorView::lineColor(), 1));
    EXPECT_EQ(image.pixelColor(28, 5), kBg);
}

TEST(Views, RoundCornerViewFillsOnlyInsideItsCorners) {
    QWidget host;
    host.resize(40, 40);
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    auto* view = new RoundCornerView(&host);  // owned by host
    view->setGeometry(0, 0, 40, 40);
    view->setBackgroundColor(kBg);
    view->setCornerRadius(10);
    const QImage image = Grab(host);
    EXPECT_EQ(image.pixelColor(20, 20), kBg);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(39, 39), QColor(Qt::white));
}

TEST(Views, GradientViewDrawsLinearAndRadialGradients) {
    // Radial from the centre: grey level follows distance / 250 on a 300 x 400 view.
    GrandientView radial;
    radial.resize(300, 400);
    radial.setStartColor(Qt::black);
    radial.setEndColor(Qt::white);
    radial.setDirection(9);
    QImage image = Grab(radial);
    EXPECT_LE(image.pixelColor(150, 200).red(), 3);
    EXPECT_NEAR(image.pixelColor(150, 400 - 1).red(), 255 * 199.5 / 250, 4);    // 199.5 pt below the centre
    EXPECT_NEAR(image.pixelColor(150 + 100, 200).red(), 255 * 100.5 / 250, 4);  // 100.5 pt right of it

    radial.setDirection(10);  // inwards: the start colour at the rim
    image = Grab(radial);
    EXPECT_GE(image.pixelColor(150, 200).red(), 252);
    EXPECT_NEAR(image.pixelColor(150, 399).red(), 255 - 255 * 199.5 / 250, 4);

    // Linear with a middle colour; direction 11 draws like 0.
    GrandientView linear;
    linear.resize(101, 20);
    linear.setStartColor(Qt::red);
    linear.setMiddleColor(Qt::green);
    linear.setEndColor(Qt::blue);
    linear.setDirection(0);
    const QImage zero = Grab(linear);
    EXPECT_TRUE(ViewsNear(zero.pixelColor(0, 10), Qt::red, 8));
    EXPECT_TRUE(ViewsNear(zero.pixelColor(50, 10), Qt::green, 8));
    EXPECT_TRUE(ViewsNear(zero.pixelColor(100, 10), Qt::blue, 8));
    linear.setDirection(11);
    EXPECT_EQ(Grab(linear), zero);
    linear.setDirection(1);  // top to bottom
    image = Grab(linear);
    EXPECT_TRUE(ViewsNear(image.pixelColor(50, 0), Qt::red, 30));
    EXPECT_TRUE(ViewsNear(image.pixelColor(50, 19), Qt::blue, 30));

    GrandientView missingEnd;
    missingEnd.setStartColor(Qt::red);
    EXPECT_FALSE(missingEnd.gradient().has_value());
}

TEST(Views, FocusViewsHandTheFocusToTheirController) {
    QWidget window;
    window.resize(200, 100);
    auto* field = new QLineEdit(&window);  // owned by window
    field->setGeometry(0, 0, 100, 20);
    auto* controller = new QWidget(&window);  // owned by window
    controller->setGeometry(0, 30, 200, 70);
    auto* background = new LoseFocusColorView(controller);  // owned by controller
    background->setGeometry(0, 0, 200, 70);
    auto* plain = new QWidget(controller);  // owned by controller
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    SetLoseFocusController(plain, controller);  // not a focus view: nothing to set, nothing breaks
    EXPECT_EQ(background->currController(), nullptr);

    // No controller: a click on the background takes the focus from the field.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_FALSE(field->hasFocus());

    SetLoseFocusController(background, controller);
    EXPECT_EQ(background->currController(), controller);
    field->setFocus();
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_TRUE(controller->hasFocus());

    LoseFocusView own;
    AttachLoseFocusView(&own);
    EXPECT_EQ(own.currController(), &own);
}

}  // namespace
