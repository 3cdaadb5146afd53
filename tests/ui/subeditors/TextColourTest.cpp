// The text editor's fill, border and shadow groups over the real subtitle model, and the swatches
// they draw: the fill mode as one step with the gradient's controls shown, the four direction
// buttons drawn with the chosen one full size and framed, the checkerboard through a translucent
// fill, the opacity of the mode in use, the border and shadow groups greyed and disabled when off,
// and a shadow direction click as a step every time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <vector>

#include "TextValueFixture.h"
#include "controls/ArrowStepper.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextColourControls.h"
#include "subeditors/text/TextSwatchPainter.h"

namespace texttest {
namespace {

// Compares red, green and blue only. Alpha is left out, so a translucent pixel passes if its
// colour channels match. With the default slack of 12, a red of 243 passes for 255 and 242 fails.
bool Near(QColor c, QColor want, int slack = 12) {
    return std::abs(c.red() - want.red()) <= slack && std::abs(c.green() - want.green()) <= slack &&
           std::abs(c.blue() - want.blue()) <= slack;
}

// A chooser that answers the colours it was given, in order.
class ScriptedChooser : public ColorChooser {
public:
    // Each call uses up one answer and ignores the start colour. With none left it returns
    // nullopt, so a click on a well that a test did not prepare for brings no colour.
    std::optional<QColor> chooseColor(const QColor& /*start*/) override {
        if (answers.empty()) {
            return std::nullopt;
        }
        // Copied before the erase, because erasing the first element shifts or destroys what
        // front() refers to.
        QColor next = answers.front();
        answers.erase(answers.begin());
        return next;
    }
    std::vector<QColor> answers;
};

// ---- the swatch painter, without a model ----

TEST(TextSwatches, GradientRunsInTheDirectionOfItsAngle) {
    // Both points lie one pixel in from opposite edges, where the blend has gone about 1.5/40 of
    // the way. That moves a channel by about 10 of 255, inside the slack of 20 used below.
    struct Case {
        qint64 angle;
        QPoint redAt;   // where the first colour is
        QPoint blueAt;  // where the second is
    };
    // A 40 x 40 swatch; y grows downwards in the image.
    const Case cases[] = {{0, {1, 20}, {38, 20}},
                          {90, {20, 38}, {20, 1}},
                          {180, {38, 20}, {1, 20}},
                          {270, {20, 1}, {20, 38}},
                          {45, {1, 20}, {38, 20}}};
    // The 45 degree row expects the same picture as 0. A corner-to-corner blend would already be
    // about a quarter mixed at (1, 20), roughly 67 off in red, and would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const QImage image =
            TextSwatchPainter::createGradientImage(QSize(40, 40), Qt::red, Qt::blue, c.angle, false, 0);
        // An assertion and not an expectation, because the pixel reads below are valid only inside
        // a 40 x 40 image.
        ASSERT_EQ(image.size(), QSize(40, 40));
        EXPECT_TRUE(Near(image.pixelColor(c.redAt), Qt::red, 20))
            << image.pixelColor(c.redAt).name().toStdString();
        EXPECT_TRUE(Near(image.pixelColor(c.blueAt), Qt::blue, 20))
            << image.pixelColor(c.blueAt).name().toStdString();
    }
}

// The fill is fully transparent, so only the board is seen. With rows counted from the bottom, a
// pixel is light when x/4 + (11 - y)/4, each division rounded down, is even: (5, 4) gives 1 + 1
// and is light, (13, 8) gives 3 + 0 and is dark.
TEST(TextSwatches, CheckerboardAlternatesFourPointSquaresFromTheBottom) {
    const QImage image = TextSwatchPainter::createColorImage(QSize(16, 12), Qt::transparent);
    const QColor light = TextSwatchPainter::checkerLight();
    const QColor dark = TextSwatchPainter::checkerDark();
    // Bottom row (image rows 8..11): white, grey, white, grey; the row above starts grey.
    EXPECT_EQ(image.pixelColor(1, 11), light);
    EXPECT_EQ(image.pixelColor(5, 11), dark);
    EXPECT_EQ(image.pixelColor(9, 8), light);
    EXPECT_EQ(image.pixelColor(13, 8), dark);
    EXPECT_EQ(image.pixelColor(1, 7), dark);
    EXPECT_EQ(image.pixelColor(5, 4), light);
    EXPECT_EQ(image.pixelColor(1, 0), light);

    // A bordered gradient keeps the full size, a light grey frame and a 4-pt margin; unframed ones
    // shrink by `reduce`.
    const QImage framed =
        TextSwatchPainter::createGradientImage(QSize(32, 32), Qt::red, Qt::blue, 0, true, 8);
    // The frame flag decides whether the last argument, 8, counts: framed, the image stays 32 x
    // 32; unframed, it becomes 24 x 24.
    EXPECT_EQ(framed.size(), QSize(32, 32));
    EXPECT_EQ(framed.pixelColor(16, 1), TextSwatchPainter::frameColor());
    // Row 3 is in the gap between the frame and the gradient, which has to stay transparent. The
    // gradient starts at 4, so column 5 is the second one inside it.
    EXPECT_EQ(framed.pixelColor(16, 3).alpha(), 0);
    EXPECT_TRUE(Near(framed.pixelColor(5, 16), Qt::red, 30));
    EXPECT_EQ(TextSwatchPainter::createGradientImage(QSize(32, 32), Qt::red, Qt::blue, 0, false, 8).size(),
              QSize(24, 24));
}

// Sizes are passed in points and come back in pixels: 16 x 12 points at ratio 2 is 32 x 24 pixels,
// while the device-independent size stays 16 x 12.
TEST(TextSwatches, ImagesAtTwiceThePixelRatioKeepTheirPointGeometry) {
    const QImage checker = TextSwatchPainter::createColorImage(QSize(16, 12), Qt::transparent, 2.0);
    EXPECT_EQ(checker.size(), QSize(32, 24));
    EXPECT_EQ(checker.deviceIndependentSize(), QSizeF(16, 12));
    // A 4-pt square is 8 pixels: the bottom row's first square white, the next grey.
    EXPECT_EQ(checker.pixelColor(7, 23), TextSwatchPainter::checkerLight());
    // The samples sit right on the square edges: x 7 and 8 are on either side of a column edge,
    // and y 15 is the last pixel above the bottom row, which covers 16 to 23.
    EXPECT_EQ(checker.pixelColor(8, 23), TextSwatchPainter::checkerDark());
    EXPECT_EQ(checker.pixelColor(7, 15), TextSwatchPainter::checkerDark());

    const QImage framed =
        TextSwatchPainter::createGradientImage(QSize(32, 32), Qt::red, Qt::blue, 90, true, 8, 2.0);
    EXPECT_EQ(framed.size(), QSize(64, 64));
    // The 4-point margin is 8 pixels here, so the gradient covers rows 8 to 55. Rows 10 and 53 are
    // equally far from its two ends, and at 90 degrees the second colour is on top.
    EXPECT_TRUE(Near(framed.pixelColor(32, 10), Qt::blue, 40));
    EXPECT_TRUE(Near(framed.pixelColor(32, 53), Qt::red, 40));
    // The reduction is in points as well: (32 - 8) * 2 = 48 pixels.
    EXPECT_EQ(
        TextSwatchPainter::createGradientImage(QSize(32, 32), Qt::red, Qt::blue, 0, false, 8, 2.0).size(),
        QSize(48, 48));
}

// ---- the groups over the model ----

class TextColours : public TextGroupTest {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before host and window are used. The chooser goes in last, and the one it replaces is
    // kept for TearDown.
    void SetUp() override {
        TextGroupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        fill = new TextFillControls(host, window.get());
        border = new TextBorderControls(host, window.get());
        shadow = new TextShadowControls(host, window.get());
        border->move(0, 140);
        shadow->move(0, 300);
        window->show();
        previous = InstallColorChooser(&chooser);
    }
    // The chooser is a member of this fixture, so the earlier one has to be put back before the
    // fixture dies, or the installed pointer would dangle.
    void TearDown() override {
        InstallColorChooser(previous);
        TextGroupTest::TearDown();
    }
    // The tests write to the line directly, behind the controls. The groups must then re-read it
    // before their state is checked or clicked.
    void ReloadAll() {
        fill->reload();
        border->reload();
        shadow->reload();
    }

    // These stay null until SetUp has passed its skip check.
    TextFillControls* fill = nullptr;
    TextBorderControls* border = nullptr;
    TextShadowControls* shadow = nullptr;
    ScriptedChooser chooser;
    ColorChooser* previous = nullptr;
};

TEST_F(TextColours, PlainToGradientIsOneStepAndShowsTheGradientControls) {
    host.line->setColorMode(0);
    ReloadAll();
    EXPECT_TRUE(fill->flatColorType()->isChecked());
    EXPECT_FALSE(fill->textColor2()->isVisibleTo(window.get()));
    // angleButton takes the angle in degrees, not an index. isVisibleTo asks whether the widget
    // would show along with the window, so it reports the group's own hiding.
    EXPECT_FALSE(fill->angleButton(0)->isVisibleTo(window.get()));

    // Plain clicked while plain: nothing.
    QTest::mouseClick(fill->flatColorType(), Qt::LeftButton);
    // Zero also shows that setColorMode(0) above, written straight to the line, is not counted.
    // Only edits made through the controls are steps.
    EXPECT_EQ(host.Steps(), 0);
    EXPECT_TRUE(fill->flatColorType()->isChecked());

    QTest::mouseClick(fill->gradientColorType(), Qt::LeftButton);
    EXPECT_EQ(host.line->colorMode(), 1);
    EXPECT_EQ(host.Steps(), 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_FALSE(fill->flatColorType()->isChecked());
    EXPECT_TRUE(fill->gradientColorType()->isChecked());
    EXPECT_TRUE(fill->textColor2()->isVisibleTo(window.get()));
    EXPECT_TRUE(fill->angleLabel()->isVisibleTo(window.get()));
    for (int angle : {0, 90, 180, 270}) {
        EXPECT_TRUE(fill->angleButton(angle)->isVisibleTo(window.get())) << angle;
    }
    // Gradient clicked again: the buttons stay right, no step.
    QTest::mouseClick(fill->gradientColorType(), Qt::LeftButton);
    // A checkable button on its own would switch off at a second click, so the group has to keep
    // the active mode checked, and without recording an edit.
    EXPECT_TRUE(fill->gradientColorType()->isChecked());
    EXPECT_EQ(host.Steps(), 1);
}

TEST_F(TextColours, ChosenDirectionIsFullSizeFramedAndTheOthersSmaller) {
    host.line->setColorMode(1);
    host.line->setGdtStartColorNS(Qt::red);
    host.line->setGdtStopColorNS(Qt::blue);
    host.line->setGdtAngle(90);
    ReloadAll();
    // The size of the button itself is the same whether or not its direction is chosen; only the
    // image drawn for it shrinks. That makes any button good as the reference.
    const QSize full = fill->angleButton(0)->size();
    const QImage chosen = fill->angleButton(90)->image();
    ASSERT_EQ(chosen.size(), full);
    EXPECT_EQ(chosen.pixelColor(full.width() / 2, 1), TextSwatchPainter::frameColor());
    // Row 5 and row height - 6 mirror each other, both just inside the 4-pixel margin. At 90
    // degrees the start colour is at the bottom, so blue is on top.
    EXPECT_TRUE(Near(chosen.pixelColor(full.width() / 2, 5), Qt::blue, 40));                 // top
    EXPECT_TRUE(Near(chosen.pixelColor(full.width() / 2, full.height() - 6), Qt::red, 40));  // bottom
    for (int angle : {0, 180, 270}) {
        SCOPED_TRACE(angle);
        const QImage other = fill->angleButton(angle)->image();
        EXPECT_EQ(other.size(), full - QSize(8, 8));
        EXPECT_NE(other.pixelColor(other.width() / 2, 1), TextSwatchPainter::frameColor());
    }
    // The swatch always shows the left-to-right gradient.
    const QImage swatch = fill->textGradientColor()->pixmap().toImage();
    // The stored angle is still 90 here, yet red is on the left: the swatch does not follow the
    // angle.
    EXPECT_TRUE(Near(swatch.pixelColor(1, swatch.height() / 2), Qt::red, 30));
    EXPECT_TRUE(Near(swatch.pixelColor(swatch.width() - 2, swatch.height() / 2), Qt::blue, 30));

    // Another direction: one step; the active one clicked again: none.
    QTest::mouseClick(fill->angleButton(180), Qt::LeftButton);
    EXPECT_EQ(host.line->gdtAngle(), 180);
    EXPECT_EQ(fill->angleButton(180)->image().size(), full);
    EXPECT_EQ(fill->angleButton(90)->image().size(), full - QSize(8, 8));
    QTest::mouseClick(fill->angleButton(180), Qt::LeftButton);
    // Two clicks on 180 but one step, since the second changed nothing.
    EXPECT_EQ(host.Steps(), 1);
}

TEST_F(TextColours, TranslucentFillShowsTheCheckerboard) {
    host.line->setColorMode(0);
    host.line->setFillColorNS(QColor(255, 0, 0, 128));
    ReloadAll();
    QImage swatch = fill->textGradientColor()->pixmap().toImage();
    // The board is anchored at the bottom, so near the bottom edge column 1 is on a white square
    // and column 5 on a grey one, whatever the swatch height.
    const int bottom = swatch.height() - 2;
    const QColor overWhite = swatch.pixelColor(1, bottom);
    const QColor overGrey = swatch.pixelColor(5, bottom);
    EXPECT_GT(overWhite.red(), 200);
    // Red at alpha 128 over white leaves green at about 127. Half opacity also halves the board's
    // contrast, so a difference of 20 here needs squares about 40 apart.
    EXPECT_GT(overWhite.green(), overGrey.green() + 20);  // the white square shows lighter
    EXPECT_LT(overWhite.green(), 200);                    // and red lies over it

    // An opaque colour chosen in the well covers it: one step, the swatch all red.
    chooser.answers = {QColor(255, 0, 0)};
    QTest::mouseClick(fill->textColor1(), Qt::LeftButton);
    // rgb() always reports full alpha, so this compares the colour alone.
    EXPECT_EQ(host.line->fillColorNS().rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(host.Steps(), 1);
    swatch = fill->textGradientColor()->pixmap().toImage();
    // The two samples differ as long as the board shows through, so equality means the fill is
    // opaque.
    EXPECT_EQ(swatch.pixelColor(1, bottom), swatch.pixelColor(5, bottom));
}

TEST_F(TextColours, OpacityEditsTheOpacityOfTheModeInUse) {
    struct Case {
        int mode;
        const char* typed;
        int fill;
        int gradient;
    };
    // Mode 1 typed 25 changes the gradient's opacity and leaves the fill at 80; mode 0 typed 60
    // changes the fill and leaves the gradient at 40. The order matters, as the second case leaves
    // the fill at 60.
    const Case cases[] = {{1, "25", 80, 25}, {0, "60", 60, 40}};
    host.line->setFillOpacity(80);
    host.line->setGdtOpacity(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        host.line->setColorMode(c.mode);
        ReloadAll();
        QLineEdit* field = fill->textOpacity().field();
        EXPECT_EQ(field->text(), QString::number(c.mode != 0 ? 40 : 80));
        // Selected first so that the typed digits replace the old value instead of joining it.
        // Return then commits the entry.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(host.line->fillOpacity(), c.fill);
        EXPECT_EQ(host.line->gdtOpacity(), c.gradient);
        // Puts back the 40 that the first case overwrote with 25, which the second case expects to
        // find untouched.
        host.line->setGdtOpacity(40);
    }
}

TEST_F(TextColours, BorderAndShadowOffAreGreyedAndDisabled) {
    host.line->setBorderEnable(true);
    host.line->setShadowEnable(false);
    ReloadAll();
    EXPECT_TRUE(border->borderState()->isChecked());
    EXPECT_TRUE(border->size().slider()->isEnabled());
    EXPECT_EQ(border->bdColorLabel()->palette().color(QPalette::WindowText), TextCaptionColor(true));
    EXPECT_FALSE(shadow->shadowState()->isChecked());
    EXPECT_FALSE(shadow->typeButton(4)->isEnabled());
    EXPECT_FALSE(shadow->distance().field()->isEnabled());
    EXPECT_EQ(shadow->sdTypeLabel()->palette().color(QPalette::WindowText), TextCaptionColor(false));

    // Clicks near the left edge, where the box is drawn. The default, the widget's centre, can
    // miss the clickable part when the check box is wider than its text.
    QTest::mouseClick(border->borderState(), Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(host.line->isBorderEnabled());
    EXPECT_EQ(host.Steps(), 1);
    EXPECT_FALSE(border->borderColor()->isEnabled());
    for (TextValueControl* row : {&border->opacity(), &border->size(), &border->blur()}) {
        EXPECT_FALSE(row->slider()->isEnabled());
        EXPECT_FALSE(row->stepper()->isEnabled());
        EXPECT_EQ(row->titleLabel()->palette().color(QPalette::WindowText), TextCaptionColor(false));
        EXPECT_EQ(row->field()->palette().color(QPalette::Text), TextCaptionColor(false));
    }
    // The tolerance is less than one 8-bit level (1/255 is about 0.0039), so only 85 passes for
    // the greyed caption and only 178 for the active one.
    EXPECT_NEAR(TextCaptionColor(false).redF(), 0.333, 0.003);
    EXPECT_NEAR(TextCaptionColor(true).redF(), 0.698, 0.003);

    QTest::mouseClick(shadow->shadowState(), Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_TRUE(host.line->isShadowEnabled());
    // Both groups record on the same stack: border off was the first step, shadow on is the
    // second.
    EXPECT_EQ(host.Steps(), 2);
    EXPECT_TRUE(shadow->typeButton(4)->isEnabled());
    EXPECT_EQ(shadow->sdColorLabel()->palette().color(QPalette::WindowText), TextCaptionColor(true));
}

TEST_F(TextColours, ShadowDirectionIsAStepEveryTimeAndAStrayOneShowsNone) {
    host.line->setShadowEnable(true);
    host.line->setShadowType(12);  // outside the nine
    ReloadAll();
    for (int type = 0; type < 9; ++type) {
        EXPECT_FALSE(shadow->typeButton(type)->isChecked()) << type;
    }
    // Loading a stray value must not repair it. The 12 stays stored, no button is checked and no
    // step appears until the user picks a direction.
    EXPECT_EQ(host.line->shadowType(), 12);
    EXPECT_EQ(host.Steps(), 0);

    QTest::mouseClick(shadow->typeButton(2), Qt::LeftButton);
    EXPECT_EQ(host.line->shadowType(), 2);
    EXPECT_EQ(shadow->typeButton(2)->objectName(), QStringLiteral("shadowTypeRT"));
    QTest::mouseClick(shadow->typeButton(2), Qt::LeftButton);  // the active one again
    EXPECT_TRUE(shadow->typeButton(2)->isChecked());
    // Unlike the gradient direction, clicking the active shadow direction again is recorded, so
    // two clicks give two steps.
    EXPECT_EQ(host.Steps(), 2);
    QTest::mouseClick(shadow->typeButton(6), Qt::LeftButton);
    EXPECT_FALSE(shadow->typeButton(2)->isChecked());
    EXPECT_TRUE(shadow->typeButton(6)->isChecked());
    EXPECT_EQ(host.line->shadowType(), 6);

    // The shadow colour through its well: stored, swatch redrawn, one step.
    chooser.answers = {QColor(0, 200, 0)};
    QTest::mouseClick(shadow->shadowColor(), Qt::LeftButton);
    EXPECT_EQ(host.line->shadowColorNS().rgb(), QColor(0, 200, 0).rgb());
    EXPECT_TRUE(Near(shadow->shadowColorImage()->pixmap().toImage().pixelColor(5, 5), QColor(0, 200, 0), 2));
    // Two clicks on direction 2, one on direction 6 and one colour make four.
    EXPECT_EQ(host.Steps(), 4);
}

TEST_F(TextColours, AfterSwitchingLinesAStepperStepsFromThatLinesValue) {
    host.line->setBorderEnable(true);
    host.line->setBorderSize(10);
    auto third = host.doc->getDialogProperty(2);
    third->setBorderEnable(true);
    third->setBorderSize(40);
    third->setShadowEnable(true);
    third->setShadowOpacity(70);
    ReloadAll();
    host.Select(2);
    ReloadAll();
    // A click near the top of a stepper raises the value by one, 40 to 41; one near the bottom
    // lowers it, 70 to 69.
    QTest::mouseClick(border->size().stepper(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseClick(shadow->opacity().stepper(), Qt::LeftButton, {},
                      QPoint(7, border->size().stepper()->height() - 3));
    EXPECT_EQ(host.line->borderSize(), 41);
    EXPECT_EQ(host.line->shadowOpacity(), 69);
    EXPECT_EQ(border->size().field()->text(), QStringLiteral("41"));
    EXPECT_EQ(host.doc->getDialogProperty(0)->borderSize(), 10);
    EXPECT_EQ(host.Steps(), 2);
}

}  // namespace
}  // namespace texttest
