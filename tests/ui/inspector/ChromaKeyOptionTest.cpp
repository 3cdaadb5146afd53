// The chroma key option over the real clip property wrappers: a new clip's defaults, the switch as
// the only change the module counts, whole-number tolerance and smoothness, per-row resets, the
// swatch (faint while off, none in a view under a point) and the colour well through a scripted
// colour chooser, where a cancel records nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "LookTestSupport.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "inspector/GreenScreenOpt.h"
#include "inspector/OptionRows.h"
#include "util/NSColorFromHex.h"

namespace inspectortest {
namespace {

class ChromaKeyOption : public LookTest {};

TEST_F(ChromaKeyOption, ANewClipShowsTheDefaultsAndTheSwitchAloneMarksTheModule) {
    auto w = OverlayF();
    auto module = ShowModule<GreenScreenOpt>(w);
    EXPECT_FALSE(module->chromaEnableButton()->isChecked());
    EXPECT_EQ(module->chromaColorButton()->getColor().rgb(), QColor(0, 255, 0).rgb());
    // Row 0 holds the tolerance and row 1 the smoothness, the same indices that chromaKeyParam
    // takes.
    EXPECT_DOUBLE_EQ(module->row(0).field->doubleValue(), 26.0);
    EXPECT_DOUBLE_EQ(module->row(1).slider->doubleValue(), 23.0);
    for (int p = 0; p < 2; ++p) {
        // isHidden() reports the widget's own hidden state, whereas isVisible() would also be
        // false if just a parent were hidden.
        EXPECT_TRUE(module->row(p).reset->isHidden()) << p;
        EXPECT_FALSE(module->row(p).slider->isEnabled()) << p;
        EXPECT_FALSE(module->row(p).field->isEnabled()) << p;
        EXPECT_EQ(CaptionColour(module->row(p).label), NSColorFromHex(QStringLiteral("0x4d4d4d"))) << p;
    }
    EXPECT_FALSE(module->chromaColorIconView()->isEnabled());
    EXPECT_TRUE(module->chromaColorButton()->isEnabled());  // the well stays usable
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    // Off: the swatch is the key colour at alpha 0.1.
    ASSERT_FALSE(module->swatchImage().isNull());
    // An alpha of 0.1 falls between two 8-bit steps, 25/255 = 0.098 and 26/255 = 0.102, hence the
    // tolerance. pixelColor gives the colour without alpha multiplied in, so green still reads
    // 255.
    const QColor faint = module->swatchImage().pixelColor(2, 2);
    EXPECT_NEAR(faint.alphaF(), 0.1, 0.01);
    EXPECT_EQ(faint.green(), 255);

    ClickCheckBox(module->chromaEnableButton());
    EXPECT_TRUE(w->chromaKeyEnable());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    EXPECT_TRUE(module->row(0).slider->isEnabled());
    EXPECT_EQ(CaptionColour(module->chromaColorLabel()), NSColorFromHex(QStringLiteral("0xb2b2b2")));
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(0), 26.0);
    EXPECT_EQ(module->swatchImage().pixelColor(2, 2).alpha(), 255);

    // A changed colour does not count: off hides the label again.
    w->setChromaKeyColor(QColor(0, 0, 255));
    // The undo count goes from 1 to 2 over this click, so the colour set directly on the wrapper
    // just before adds no step of its own.
    ClickCheckBox(module->chromaEnableButton());
    EXPECT_FALSE(w->chromaKeyEnable());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(ChromaKeyOption, ParametersAreWholeNumbersWithTheirOwnResets) {
    auto w = OverlayF();
    // Switched on through the wrapper, which leaves the undo count at 0; the first step counted
    // below is the tolerance change.
    w->setChromaKeyEnable(true);
    auto module = ShowModule<GreenScreenOpt>(w);
    StepSlider* tolerance = module->row(0).slider;
    // The slider is set and its handler called by hand to get an exact fraction in. 40.7 becomes
    // 40, cut and not rounded to 41, and the whole number is written back to slider and field.
    tolerance->setDoubleValue(40.7);
    module->updateChromaToleranceWithSlider(tolerance);
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(0), 40.0);
    EXPECT_DOUBLE_EQ(tolerance->doubleValue(), 40.0);
    EXPECT_DOUBLE_EQ(module->row(0).field->doubleValue(), 40.0);
    EXPECT_TRUE(module->row(0).reset->isVisible());
    EXPECT_EQ(UndoSteps(), 1);

    TypeInto(module->row(1).field, QStringLiteral("61"));
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(1), 61.0);
    EXPECT_EQ(UndoSteps(), 2);
    DragSliderTo(module->row(1).slider, 80.0);
    // Where a drag lands depends on the slider's pixels, so only a lower bound is checked. The
    // whole drag counts as one undo step.
    EXPECT_GT(w->chromaKeyParam(1), 70.0);
    EXPECT_EQ(UndoSteps(), 3);
    // Kept to show that resetting row 0 leaves row 1 as it was.
    const double smoothness = w->chromaKeyParam(1);

    QTest::mouseClick(module->row(0).reset, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(0), 26.0);
    EXPECT_DOUBLE_EQ(module->row(0).slider->doubleValue(), 26.0);
    EXPECT_DOUBLE_EQ(module->row(0).field->doubleValue(), 26.0);
    EXPECT_TRUE(module->row(0).reset->isHidden());
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(1), smoothness);
    EXPECT_DOUBLE_EQ(module->row(1).field->doubleValue(), smoothness);
    EXPECT_EQ(UndoSteps(), 4);
    // The default typed again stores nothing.
    TypeInto(module->row(0).field, QStringLiteral("26"));
    // Row 0 already holds 26 after the reset, so an entry that changes nothing must not add a
    // step.
    EXPECT_EQ(UndoSteps(), 4);
}

TEST_F(ChromaKeyOption, TheWellAsksTheChooserAndACancelRecordsNothing) {
    auto w = OverlayF();
    w->setChromaKeyEnable(true);
    auto module = ShowModule<GreenScreenOpt>(w);
    ScriptedChooser chooser;
    // Declared after the chooser, so it is destroyed first, while the chooser it was given still
    // exists.
    ChooserScope scope(&chooser);

    // No answer is set yet, so this click plays the cancel: the chooser is asked once, starting
    // from the clip's green, and neither colour nor undo count moves.
    QTest::mouseClick(module->chromaColorButton(), Qt::LeftButton);
    ASSERT_EQ(chooser.starts.size(), 1u);
    EXPECT_EQ(chooser.starts[0].rgb(), QColor(0, 255, 0).rgb());
    EXPECT_EQ(w->chromaKeyColor().rgb(), QColor(0, 255, 0).rgb());
    EXPECT_EQ(UndoSteps(), 0);

    chooser.answer = QColor(10, 20, 250);
    QTest::mouseClick(module->chromaColorButton(), Qt::LeftButton);
    EXPECT_EQ(w->chromaKeyColor().rgb(), QColor(10, 20, 250).rgb());
    // rgba() includes alpha, so this also checks that the swatch is opaque while the key is on.
    EXPECT_EQ(module->swatchImage().pixelColor(1, 1).rgba(), QColor(10, 20, 250).rgba());
    EXPECT_EQ(UndoSteps(), 1);
    timeline->GetCommandManager().Undo();
    EXPECT_EQ(w->chromaKeyColor().rgb(), QColor(0, 255, 0).rgb());
}

TEST(ChromaSwatch, ASwatchNeedsAtLeastOnePointEachWay) {
    struct Case {
        QSizeF size;
        bool drawn;
    };
    // One side below 1 is enough to get a null image, as 0.9 x 20 and 20 x 0.5 show; 1 x 1 is the
    // smallest size drawn, and zero or negative sizes give null too.
    const Case cases[] = {{{22, 22}, true}, {{1, 1}, true}, {{0.9, 20}, false}, {{20, 0.5}, false}, {{0, 0}, false},
                          {{-3, 5}, false}};
    for (const Case& c : cases) {
        const QImage image = GreenScreenOpt::createColorImage(c.size, QColor(255, 0, 0));
        EXPECT_EQ(!image.isNull(), c.drawn) << c.size.width() << "x" << c.size.height();
        // A null image has no pixels to read, so the colour is checked only where one is expected.
        if (c.drawn) {
            EXPECT_EQ(image.pixelColor(0, 0).rgba(), QColor(255, 0, 0).rgba());
        }
    }
}

}  // namespace
}  // namespace inspectortest
