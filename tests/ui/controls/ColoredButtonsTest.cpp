// The dark pop-ups and the coloured buttons: their geometry, their state machines over synthetic
// pointer events, and what they paint (rendered into images, read at chosen points).
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "KitFixture.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/DarkPopups.h"
#include "controls/TitleColorButtons.h"

namespace {

// The widget painted on a transparent image.
QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without this fill the checks for alpha 0 would read
    // leftover memory.
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps the widget's own background out of the image, so a
    // pixel nobody painted stays at alpha 0. The widget need not be shown for this.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour the button's title is styled with now.
QColor Applied(const TrackingButton& b) {
    // The qualified call reads the base class's value even where a subclass has its own
    // titleColor(), which may hold a configured colour and not the one in use. With none set the
    // result is an invalid QColor.
    return b.TrackingButton::titleColor().value_or(QColor());
}

using Popups = KitTest;

TEST_F(Popups, LPPUButtonArrowFollowsStateAndIgnoresPointerWhileDisabled) {
    LPPUButton b;
    b.resize(120, 24);
    // Four separate pixmaps, told apart by cacheKey(): copies of a pixmap share the key, so
    // equality shows which image was picked without comparing pixels.
    const QPixmap nor = Filled(Qt::gray, 10, 10), on = Filled(Qt::white, 10, 10), down = Filled(Qt::blue, 10, 10), dis = Filled(Qt::black, 10, 10);
    b.setPullDownNorImage(nor);
    b.setPullDownOnImage(on);
    b.setPullDownDownImage(down);
    b.setPullDownDisImage(dis);
    b.addItems({QStringLiteral("25 fps"), QStringLiteral("30 fps")});
    b.awakeFromNib();
    EXPECT_EQ(b.drawingImage().cacheKey(), nor.cacheKey());
    Enter(&b);
    EXPECT_EQ(b.drawingImage().cacheKey(), on.cacheKey());
    b.showPopup();
    EXPECT_EQ(b.drawingImage().cacheKey(), down.cacheKey()) << "pressed while the menu is open";
    b.hidePopup();
    // Closing the menu goes straight to the normal image although no Leave has arrived yet; hover
    // is not restored.
    EXPECT_EQ(b.drawingImage().cacheKey(), nor.cacheKey());
    Leave(&b);

    b.setEnabled(false);
    EXPECT_EQ(b.drawingImage().cacheKey(), dis.cacheKey());
    // Enter, a full click and Leave in turn: none of the three may replace the disabled image, and
    // enabling afterwards must give the normal one, not a remembered hover.
    Enter(&b);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    Leave(&b);
    EXPECT_EQ(b.drawingImage().cacheKey(), dis.cacheKey());
    b.setEnabled(true);
    EXPECT_EQ(b.drawingImage().cacheKey(), nor.cacheKey());
}

TEST_F(Popups, LPPUButtonDrawsTransparentBodyGreyBorderAndMovesTheCheckMark) {
    LPPUButton b;
    b.resize(120, 24);
    b.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    // The separator takes index 1 and pushes \"Two\" to index 2, which is why the checks below ask
    // for 0 and 2.
    b.insertSeparator(1);
    b.setCurrentIndex(0);
    QImage image = Render(b);
    EXPECT_TRUE(b.itemIsOn(0));
    EXPECT_FALSE(b.itemIsOn(2));
    EXPECT_EQ(qAlpha(image.pixel(60, 12)), 0) << "no body colour: transparent";
    // Row 0 is the top edge. The alpha bound leaves room for antialiasing, and near-equal red and
    // blue are enough to call the line grey.
    const QColor edge = image.pixelColor(60, 0);
    EXPECT_GT(edge.alpha(), 60) << "a border";
    EXPECT_NEAR(edge.red(), edge.blue(), 2) << "grey";

    b.setCurrentIndex(2);
    image = Render(b);
    EXPECT_FALSE(b.itemIsOn(0)) << "the check mark follows the selection";
    EXPECT_TRUE(b.itemIsOn(2));

    b.setBackgroundColor(QColor(255, 0, 0));
    image = Render(b);
    EXPECT_EQ(image.pixelColor(100, 12), QColor(255, 0, 0));
    // Arrow and title places.
    EXPECT_EQ(LPPUButton::ArrowRect(QRectF(0, 0, 120, 24), QSizeF(20, 20)), QRectF(96, 2, 20, 20));
    // The arrow ends 4 pt from the right edge, 120 - 20 - 4 = 96, and is centred vertically, (24 -
    // 20) / 2 = 2. The title is centred too, (24 - 14) / 2 = 5, but moves 10 pt right while
    // keeping the full width of 120.
    EXPECT_EQ(LPPUButton::TitleRect(QRectF(0, 0, 120, 24), 14), QRectF(10, 5, 120, 14));
}

TEST_F(Popups, ColorWellPopupSwatchAndFace) {
    ColorWellPopup well;
    well.resize(60, 24);
    well.awakeFromNib();
    EXPECT_EQ(well.currentColor(), QColor(Qt::black));
    // Asserted because the next line goes through the pointer. The swatch view must exist once
    // awakeFromNib() has run, before a colour is set.
    ASSERT_NE(well.itemColorView(), nullptr);
    EXPECT_EQ(well.itemColorView()->size(), QSize(32, 20));
    well.setCurrentWellColor(QColor(0, 200, 0));
    EXPECT_EQ(well.currentColor(), QColor(0, 200, 0));
    const QImage image = Render(well);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 200, 0)) << "the swatch face at x 4";
    EXPECT_EQ(image.pixelColor(30, 1).red(), 255) << "the white outer line";
}

TEST_F(Popups, LCBBoxCellArrowBodyAndEditingFlag) {
    // The arrow keeps 2 pt to the right edge, 100 - 20 - 2 = 78, and sits half a point above the
    // centre: (24 - 20) / 2 - 0.5 = 1.5.
    EXPECT_EQ(LCBBoxCell::ArrowRect(QRectF(0, 0, 100, 24)), QRectF(78, 1.5, 20, 20));
    LCBBoxCell box;
    box.resize(100, 24);
    box.addItems({QStringLiteral("1920"), QStringLiteral("1080")});
    const QImage image = Render(box);
    EXPECT_EQ(image.pixelColor(40, 20), QColor(0x25, 0x25, 0x25));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Keyboard focus takes effect only in an active window, so activation is awaited before the
    // line edit is focused. The flag is then polled for up to two seconds.
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isEditingOrSelecting(); }, 2000));
    box.clearFocus();
    EXPECT_FALSE(box.isEditingOrSelecting());
}

using ColourButtons = KitTest;

TEST_F(ColourButtons, ColorBGButtonShapesClampAndDim) {
    struct Case {
        double left, right;
        double leftAfter, rightAfter;
        bool clips, border;
    };
    // Equal or unequal radii on both sides keep a border and do not clip; a radius on one side
    // alone clips and drops the border. One-sided radii are limited to half the height, 30 / 2 =
    // 15, so 20 becomes 15 while 10 stays.
    for (const Case& c : {Case{0, 0, 0, 0, false, true}, Case{4, 8, 4, 8, false, true}, Case{0, 20, 0, 15, true, false},
                          Case{20, 0, 15, 0, true, false}, Case{0, 10, 0, 10, true, false}}) {
        // BackgroundShape writes the clamped radii back through its arguments, so it gets copies
        // and the table row stays available for the messages.
        double l = c.left, r = c.right;
        const ColorBGButton::Shape shape = ColorBGButton::BackgroundShape(QRectF(0, 0, 80, 30), l, r);
        EXPECT_EQ(l, c.leftAfter) << c.left << "/" << c.right;
        EXPECT_EQ(r, c.rightAfter) << c.left << "/" << c.right;
        EXPECT_EQ(shape.clips, c.clips);
        EXPECT_EQ(!shape.border.isEmpty(), c.border);
    }
    // Radius 4 and 8: a rounded rectangle of radius 4 (the corner point is outside).
    double l = 4, r = 8;
    const ColorBGButton::Shape rounded = ColorBGButton::BackgroundShape(QRectF(0, 0, 80, 30), l, r);
    // The corner circle is centred at (4, 4). The point (0.3, 0.3) is about 5.2 from it, beyond
    // the radius of 4, while (2, 2) is about 2.8 away and inside.
    EXPECT_FALSE(rounded.fill.contains(QPointF(0.3, 0.3)));
    EXPECT_TRUE(rounded.fill.contains(QPointF(2, 2)));

    ColorBGButton b;
    b.resize(80, 30);
    b.setBgColor(QColor(0, 0, 255));
    b.setBorderColor(QColor(255, 0, 0));
    b.setRightCornerRadius(20);
    // Painting is what clamps the stored radius, so the button must be rendered before the getter
    // shows 15.
    Render(b);
    EXPECT_EQ(b.rightCornerRadius(), 15);
    // At 60 high a radius of 20 would fit, yet 15 remains: the value set at first was overwritten
    // by the clamp. Set the radius again after enlarging a button if the larger one is wanted.
    b.resize(80, 60);
    Render(b);
    EXPECT_EQ(b.rightCornerRadius(), 15) << "a clamped radius stays clamped";

    ColorBGButton square;
    square.resize(40, 20);
    square.setBgColor(QColor(0, 0, 255));
    square.setBorderColor(QColor(255, 0, 0));
    square.setEnabled(false);
    const QImage image = Render(square);
    // Disabling dims the fill alone. The middle pixel shows the background at half alpha, the one
    // on row 0 the border at full alpha.
    EXPECT_NEAR(image.pixelColor(20, 10).alphaF(), 0.5, 0.01) << "the background at half alpha";
    EXPECT_EQ(image.pixelColor(20, 0).red(), 255) << "the border keeps its colour";
    EXPECT_EQ(image.pixelColor(20, 0).alpha(), 255);
}

TEST_F(ColourButtons, MouseOverColorBGFollowsHoverPressAndRelease) {
    MouseOverColorBGButton b;
    b.resize(40, 20);
    b.setNorBGColor(Qt::red);
    b.setOnBGColor(Qt::green);
    b.setDownBGColor(Qt::blue);
    b.awakeFromNib();
    EXPECT_EQ(b.privColor(), QColor(Qt::red));
    Enter(&b);
    EXPECT_EQ(b.privColor(), QColor(Qt::green));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.privColor(), QColor(Qt::blue));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // The release drops to the normal colour though no Leave was sent, so hover shows again only
    // after another Enter.
    EXPECT_EQ(b.privColor(), QColor(Qt::red));
    EXPECT_EQ(Render(b).pixelColor(20, 10), QColor(Qt::red));
}

TEST_F(ColourButtons, ArrowButtonPaintsItsArrowOrTheParentsRectangle) {
    ArrowMouseOverButton arrow;
    arrow.resize(60, 20);
    arrow.setNorBGColor(QColor(0, 0, 255));
    arrow.setDirection(1);
    arrow.awakeFromNib();
    QImage image = Render(arrow);
    // With direction 1 the shape narrows towards the left, so the corner pixel stays clear while
    // (50, 10) lies in the body.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "left of the tip's slope";
    EXPECT_EQ(image.pixelColor(50, 10), QColor(0, 0, 255));
    EXPECT_TRUE(arrow.inherits());

    // Direction 0 hands the painting to the parent, and this is not undone: once painted so, the
    // button keeps drawing the rectangle even with direction 3 set. Use a new button to test
    // another arrow.
    arrow.setDirection(0);
    image = Render(arrow);
    EXPECT_FALSE(arrow.inherits());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 255)) << "the parent's rectangle";
    arrow.setDirection(3);
    image = Render(arrow);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 255)) << "from then on";

    // The pentagons: tips and notches.
    const QPainterPath up = ArrowMouseOverButton::ArrowPath(QRectF(0, 0, 100, 50), 0, 0, 2);
    EXPECT_TRUE(up.contains(QPointF(50, 48)));
    EXPECT_FALSE(up.contains(QPointF(3, 48)));
    const QPainterPath right = ArrowMouseOverButton::ArrowPath(QRectF(0, 0, 100, 50), 0, 0, 3);
    EXPECT_TRUE(right.contains(QPointF(97, 25)));
    EXPECT_FALSE(right.contains(QPointF(97, 3)));
    // A direction without an arrow gives an empty path, not some default shape.
    EXPECT_TRUE(ArrowMouseOverButton::ArrowPath(QRectF(0, 0, 100, 50), 0, 0, 5).isEmpty());
}

TEST_F(ColourButtons, GradientNeedsBothColours) {
    GradienBGMouseOverButton b;
    b.resize(100, 20);
    b.setEnableGradient(true);
    b.setStartColor(Qt::red);
    // The enabling flag and one colour are not enough; until the second colour is set nothing is
    // painted, not even a flat fill in the first.
    EXPECT_FALSE(b.drawsGradient());
    EXPECT_EQ(qAlpha(Render(b).pixel(5, 10)), 0);
    b.setEndColor(Qt::blue);
    EXPECT_TRUE(b.drawsGradient());
    const QImage image = Render(b);
    EXPECT_GT(image.pixelColor(2, 10).red(), 200);
    EXPECT_GT(image.pixelColor(97, 10).blue(), 200);
    // At 90 degrees the line spans the height from y 0 to 20. The small tolerance allows for
    // rounding in the trigonometry.
    const auto [start, end] = GradienBGMouseOverButton::GradientLine(QRectF(0, 0, 100, 20), 90);
    EXPECT_NEAR(start.y(), 0, 1e-9);
    EXPECT_NEAR(end.y(), 20, 1e-9);
}

TEST_F(ColourButtons, TitledColorBGMouseOverbuttonColoursPerState) {
    TitledColorBGMouseOverbutton b;
    b.resize(80, 30);
    b.setText(QStringLiteral("New"));
    b.setNorBGColor(QColor(10, 10, 10));
    b.setOnBGColor(QColor(20, 20, 20));
    b.setDownBGColor(QColor(30, 30, 30));
    b.setDisBGColor(QColor(40, 40, 40));
    b.setNorTitleColor(Qt::white);
    b.setOnTitleColor(Qt::yellow);
    b.setDownTitleColor(Qt::green);
    b.setDisTitleColor(Qt::gray);
    // Hover is tracked while the application is active; the pointer starts outside.
    b.show();
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    Leave(&b);
    b.awakeFromNib();
    // awakeFromNib() and setEnabled() put the title recolouring off to the next turn of the event
    // loop, so the queue has to run before the colour is read. The pointer events further down act
    // at once and need no such step.
    QCoreApplication::processEvents();
    EXPECT_EQ(Applied(b), QColor(Qt::white)) << "recoloured on the next turn";

    b.setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(Applied(b), QColor(Qt::gray));
    Enter(&b);
    // The entry is not even recorded while disabled; otherwise enabling the button later could
    // bring up hover colours for a pointer that has left.
    EXPECT_FALSE(b.isMouseEntered());
    EXPECT_EQ(b.backgroundColor(), QColor(40, 40, 40));
    EXPECT_EQ(Applied(b), QColor(Qt::gray)) << "entered while disabled keeps the disabled colours";
    Leave(&b);

    b.setEnabled(true);
    QCoreApplication::processEvents();
    Enter(&b);
    EXPECT_EQ(b.backgroundColor(), QColor(20, 20, 20));
    EXPECT_EQ(Applied(b), QColor(Qt::yellow));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.backgroundColor(), QColor(30, 30, 30));
    EXPECT_EQ(Applied(b), QColor(Qt::green));
    // Here a release inside returns to the hover colour, unlike MouseOverColorBGButton and
    // MouseOverTitledColorBGButton, which go back to normal.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Applied(b), QColor(Qt::yellow)) << "still inside";
    Leave(&b);
    EXPECT_EQ(Applied(b), QColor(Qt::white));

    // Square background 1 pt inside; a radius is clamped to half the inset height and kept.
    double radius = 0;
    EXPECT_EQ(TitledColorBGMouseOverbutton::BackgroundShape(QRectF(0, 0, 80, 30), radius).boundingRect(),
              QRectF(1, 1, 78, 28));
    // The radius is passed as a variable because the clamp is written back to it: the inset height
    // is 30 - 2 = 28, so 40 becomes 14.
    radius = 40;
    TitledColorBGMouseOverbutton::BackgroundShape(QRectF(0, 0, 80, 30), radius);
    EXPECT_EQ(radius, 14);
    const QImage image = Render(b);
    // The two neighbouring pixels pin the inset: x 0 is outside the background and untouched, x 1
    // is its first column.
    EXPECT_EQ(qAlpha(image.pixel(0, 15)), 0);
    EXPECT_EQ(image.pixelColor(1, 15), QColor(10, 10, 10));
}

TEST_F(ColourButtons, MouseOverTitledColorBGShowsNormalColoursAfterAClick) {
    MouseOverTitledColorBGButton b;
    b.resize(60, 24);
    b.setBgColor(Qt::red);
    b.setBorderColor(Qt::black);
    b.setHoverColor(Qt::green);
    b.setHoverBorderColor(Qt::white);
    b.setDownColor(Qt::blue);
    b.setDownBorderColor(Qt::yellow);
    b.awakeFromNib();
    b.show();
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    // Fill and border change as a pair, so both are read after each step; checking one would miss
    // a state that updates half of them.
    Enter(&b);
    EXPECT_EQ(b.bgColor(), QColor(Qt::green));
    EXPECT_EQ(b.borderColor(), QColor(Qt::white));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.bgColor(), QColor(Qt::blue));
    EXPECT_EQ(b.borderColor(), QColor(Qt::yellow));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.bgColor(), QColor(Qt::red)) << "normal, though the pointer is inside";
    EXPECT_EQ(b.borderColor(), QColor(Qt::black));
}

TEST_F(ColourButtons, ColoredMouseOverButtonTitleColourOverAnInteraction) {
    ColoredMouseOverButton b;
    b.resize(60, 20);
    b.setText(QStringLiteral("Go"));
    b.setTitleColor(Qt::white);
    b.awakeFromNib();
    // Without hover and press colours the colour stays.
    Enter(&b);
    // A missing hover or press colour means no change: the title stays white and does not turn to
    // a default.
    EXPECT_EQ(Applied(b), QColor(Qt::white));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Applied(b), QColor(Qt::white));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    Leave(&b);

    b.setOnTitleColor(Qt::yellow);
    b.setDownTitleColor(Qt::green);
    Enter(&b);
    EXPECT_EQ(Applied(b), QColor(Qt::yellow));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Applied(b), QColor(Qt::green));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Applied(b), QColor(Qt::white));
    // The release above left the normal colour, so a new Enter is needed to bring hover back
    // before the title is replaced.
    Enter(&b);
    // A new title has to be styled again, and the colour for that is the one in use, yellow, and
    // not the configured white.
    b.setTitle(QStringLiteral("Again"));
    EXPECT_EQ(Applied(b), QColor(Qt::yellow)) << "a new title keeps the colour in use";
    Leave(&b);
    EXPECT_EQ(Applied(b), QColor(Qt::white));
}

TEST_F(ColourButtons, ColoredMouseOverButton2GrowsTheFontAndFallsBackWithoutHoverColour) {
    ColoredMouseOverButton2 b;
    b.setText(QStringLiteral("Tip"));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(12);
    b.setFont(f);
    b.setNorTitleColor(Qt::red);
    b.setFontSizeChange(true);
    b.awakeFromNib();
    EXPECT_EQ(Applied(b), QColor(Qt::red));
    Enter(&b);
    // Hover adds one point, 12 to 13, and keeps the family; Leave must return to exactly 12, or
    // repeated hovering would make the text grow step by step.
    EXPECT_EQ(b.font().pointSizeF(), 13);
    EXPECT_EQ(b.font().family(), QStringLiteral("DejaVu Sans"));
    // This class differs from ColoredMouseOverButton: without a hover colour it falls back to the
    // palette's button text and not to the normal red.
    EXPECT_EQ(Applied(b), b.palette().color(QPalette::ButtonText)) << "no hover colour: the default title colour";
    Leave(&b);
    EXPECT_EQ(b.font().pointSizeF(), 12);
    EXPECT_EQ(Applied(b), QColor(Qt::red));
}

TEST_F(ColourButtons, SwitchButtonSwapsImagesAndTitles) {
    MouseOverSwitchButton b;
    const QPixmap onNor = Filled(Qt::red, 10, 10), onOver = Filled(Qt::green, 10, 10), offNor = Filled(Qt::blue, 10, 10);
    // The plain image, mouseover image and text describe state 1, and the alternate title and
    // off-state image describe state 0. They are set before awakeFromNib(), and the return to
    // state 1 below shows that the originals outlive the swap.
    b.setImage(onNor);
    b.setMouseoverImage(onOver);
    b.setText(QStringLiteral("Hide"));
    b.setAlternateTitle(QStringLiteral("Show"));
    b.setOffStateNormalImage(offNor);
    b.awakeFromNib();
    b.setState(0);
    EXPECT_EQ(b.text(), QStringLiteral("Show"));
    EXPECT_EQ(b.normalImage().cacheKey(), offNor.cacheKey());
    b.setState(1);
    EXPECT_EQ(b.text(), QStringLiteral("Hide"));
    EXPECT_EQ(b.normalImage().cacheKey(), onNor.cacheKey());
    EXPECT_EQ(b.mouseoverImage().cacheKey(), onOver.cacheKey());
}

TEST_F(ColourButtons, BorderButtonsStrokeByState) {
    ColoredBorderButton b;
    b.resize(40, 24);
    b.setOnStateBorderColor(Qt::green);
    b.setState(1);
    Enter(&b);
    // The on-state colour serves as the hover variant of the border and does not produce one by
    // itself; the plain border colour must be valid first.
    EXPECT_FALSE(b.strokeColor().isValid()) << "on without a border colour: no border";
    b.setBorderColor(Qt::red);
    EXPECT_EQ(b.strokeColor(), QColor(Qt::green));
    Leave(&b);
    EXPECT_EQ(b.strokeColor(), QColor(Qt::red));
    b.setState(0);
    // State 0 has a colour of its own: the red border colour still set does not carry over, so
    // nothing is stroked until the off-state colour is given.
    EXPECT_FALSE(b.strokeColor().isValid());
    b.setOffStateBorderColor(Qt::blue);
    b.setOffStateImage(Filled(Qt::yellow, 6, 6));
    const QImage image = Render(b);
    // The 6 x 6 image centred in 40 x 24 covers x 17 to 23 and y 9 to 15, so the middle pixel must
    // show it.
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::yellow)) << "the centred off-state image";
    EXPECT_EQ(image.pixelColor(20, 2).blue(), 255) << "the border 2.5 pt down";
    // The path is inset by 1.5 pt at the sides and 2.5 pt at top and bottom: 40 - 3 = 37 wide and
    // 24 - 5 = 19 high.
    EXPECT_EQ(ColoredBorderButton::BorderPath(QRectF(0, 0, 40, 24)).boundingRect(), QRectF(1.5, 2.5, 37, 19));

    ColoredBorderMouseOverButton m;
    m.setBorderColor(Qt::red);
    m.setOnBorderColor(Qt::green);
    m.setDownBorderColor(Qt::blue);
    Enter(&m);
    EXPECT_EQ(m.drawingBorderColor(), QColor(Qt::green));
    QTest::mousePress(&m, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(m.drawingBorderColor(), QColor(Qt::blue));
    QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(2, 2));
    // The release point is still inside, yet the normal border returns, not the hover one.
    EXPECT_EQ(m.drawingBorderColor(), QColor(Qt::red));
}

TEST_F(ColourButtons, MultiStateBackgroundTogglesOnReleaseInside) {
    MultiStateImageBGMouseOverButton b;
    b.resize(30, 30);
    const QPixmap off = Filled(Qt::red, 10, 10), on = Filled(Qt::green, 10, 10), hover = Filled(Qt::blue, 10, 10);
    b.setOffStateBG(off);
    b.setOnStateBG(on);
    b.setHoverBG(hover);
    b.awakeFromNib();
    EXPECT_EQ(b.currentBG().cacheKey(), off.cacheKey());
    // No Enter is sent first, so the background that follows depends on the state alone and the
    // hover image stays out of the comparison.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(b.currentBG().cacheKey(), on.cacheKey());
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // x 50 is beyond the 30 pt width. The press alone must not have changed the state either, or
    // the check below would read 0.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(b.state(), 1) << "a release outside does not toggle";
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.state(), 0);
    EXPECT_EQ(Render(b).pixelColor(15, 15), QColor(Qt::red));

    LinkButton link;
    link.setTitleColor(Qt::cyan);
    link.setTitle(QStringLiteral("plain"));
    EXPECT_FALSE(link.font().underline());
    // The underline is read after a new title has been set, the step that styles the text; the
    // first title, set without it, gives the plain font to compare with.
    link.setUnderline(true);
    link.setTitle(QStringLiteral("more"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(Applied(link), QColor(Qt::cyan));
}

}  // namespace
