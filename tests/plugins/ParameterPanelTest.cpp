/*
 * Drives the parameter panels with a RecordingEffect in place of a real effect: it builds the
 * property list a panel shows, counts the lists handed back and keeps their values. The tests find
 * sliders by tag and labels by their top edge, 11 for values and 157 for names, so they depend on
 * the fixed layout. A moved slider is followed from the widget through the panel's property list
 * to the effect and back to the value label. The fixture makes the QApplication first, since Qt
 * allows no widget without one.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "AEBaseUIViewController.h"
#include "CustomBarSliderCell.h"
#include "PluginTestSupport.h"
#include "sonaclean/DenoiseViewController.h"
#include "sonafeed/BS2BViewController.h"
#include "sonatempo/SpeedViewController.h"

namespace {

using plugintest::RecordingEffect;

// The value of 1 in a range of 0 to 10 is what an untouched value label shows as "1".
std::vector<RecordingEffect::Param> intParams(int n) {
    std::vector<RecordingEffect::Param> params;
    for (int i = 0; i < n; ++i) {
        params.push_back({2, "p" + std::to_string(i), 0, 10, 1});
    }
    return params;
}

// Gives null when no slider has the tag; callers use the result directly, so the column must
// exist.
AEParamSlider* sliderOf(QWidget& panel, int index) {
    for (AEParamSlider* s : panel.findChildren<AEParamSlider*>()) {
        if (s->tag() == AEBaseUIViewController::kSliderTag + index) {
            return s;
        }
    }
    return nullptr;
}

// The labels of the panel at the given top edge, left to right.
std::vector<QLabel*> labelsAtY(QWidget& panel, int y) {
    std::vector<QLabel*> found;
    for (QLabel* l : panel.findChildren<QLabel*>()) {
        if (l->geometry().y() == y) {
            found.push_back(l);
        }
    }
    // findChildren gives no order by position, so sorting by x is what makes an index into the
    // result a column number.
    std::sort(found.begin(), found.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    return found;
}

class ParameterPanel : public ::testing::Test {
protected:
    void SetUp() override { plugintest::qtApp(); }
};

TEST_F(ParameterPanel, ColumnsAreSpreadEvenlyWithLabelsAboveAndBelowTheSlider) {
    struct Case {
        int params;
        std::vector<double> centres;
    };
    // The columns share the 729 pixels less 20 at each side: centre i of n lies at 20 + (i + 0.5)
    // * 689 / n. For n = 3 the first is 20 + 114.8333 = 134.8333.
    const Case cases[] = {
        {1, {364.5}},
        {3, {134.8333, 364.5, 594.1667}},
        {8, {63.0625, 149.1875, 235.3125, 321.4375, 407.5625, 493.6875, 579.8125, 665.9375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // The panel works on a pointer to the effect, so the effect is declared first and
        // destroyed last.
        RecordingEffect effect(intParams(c.params));
        AEBaseUIViewController panel(&effect);
        ASSERT_EQ(panel.paramCenterPoints().size(), c.centres.size());
        for (size_t i = 0; i < c.centres.size(); ++i) {
            EXPECT_NEAR(panel.paramCenterPoints()[i].x(), c.centres[i], 1e-3);
            EXPECT_DOUBLE_EQ(panel.paramCenterPoints()[i].y(), 92.0);
        }
        EXPECT_EQ(panel.size(), QSize(729, 184));
        // Qt's y axis points down: values on top (11..27), names at the bottom (157..173).
        const auto values = labelsAtY(panel, 11);
        const auto names = labelsAtY(panel, 157);
        ASSERT_EQ(values.size(), static_cast<size_t>(c.params));
        ASSERT_EQ(names.size(), static_cast<size_t>(c.params));
        EXPECT_EQ(names[0]->height(), 16);
        EXPECT_EQ(names[0]->text(), "p0");
        EXPECT_EQ(values[0]->text(), "1");
        // The slider spans 35 to 149, which leaves 8 pixels to the labels on both sides and puts
        // its middle at 92, half the panel's height.
        const QRect slider = sliderOf(panel, 0)->geometry();
        EXPECT_EQ(slider.y(), 35);
        EXPECT_EQ(slider.height(), 114);
        EXPECT_EQ(slider.width(), 15);
        // QRect::center rounds down to a whole pixel: for a width of 15 it gives x + 7, while the
        // true middle is x + 7.5.
        EXPECT_NEAR(slider.center().x() + 0.5, c.centres[0], 1.0);
    }
}

TEST_F(ParameterPanel, NoParametersLeaveTheViewEmpty) {
    RecordingEffect effect({});
    AEBaseUIViewController panel(&effect);
    EXPECT_TRUE(panel.paramCenterPoints().empty());
    EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
}

TEST_F(ParameterPanel, LabelWidthAndFontFollowTheBundleAndTheParameterCount) {
    using Maker = void* (*)(AudioEffect*);
    struct Case {
        const char* panel;
        Maker make;
        int params;
        int width;
        double fontSize;
    };
    // Widths depend on the count: the base panel goes from 195 with two parameters to 130 with
    // three. A null maker stands for the base panel, whose font is 11 instead of 12.
    const Case cases[] = {
        {"Sonaclean", makeDenoiseViewController, 1, 240, 12},
        {"Sonaclean", makeDenoiseViewController, 3, 120, 12},
        {"Sonatempo", makeSpeedViewController, 2, 120, 12},
        {"Sonatempo", makeSpeedViewController, 3, 80, 12},
        {"Sonafeed", makeBS2BViewController, 2, 195, 12},
        {"Sonafeed", makeBS2BViewController, 4, 130, 12},
        {"base", nullptr, 2, 195, 11},
        {"base", nullptr, 3, 130, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " with " + std::to_string(c.params));
        RecordingEffect effect(intParams(c.params));
        // The makers return void*, and the cast back is valid only for a pointer that was a
        // QWidget* when it was converted. The unique_ptr then owns the panel.
        std::unique_ptr<QWidget> panel(c.make != nullptr ? static_cast<QWidget*>(c.make(&effect))
                                                         : new AEBaseUIViewController(&effect));
        EXPECT_EQ(panel->size(), QSize(729, 184));
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            EXPECT_EQ(label->width(), c.width);
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), c.fontSize);
            EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        }
    }
}

TEST_F(ParameterPanel, IntSliderStoresTruncatedValueButKeepsItsPosition) {
    RecordingEffect effect({{3, "gain", 0, 1, 0.5}, {2, "count", 0, 10, 1}});
    AEBaseUIViewController panel(&effect);
    EXPECT_EQ(panel.subviewFieldWithIndex(0)->text(), "0.50");
    const QString nameBefore = labelsAtY(panel, 157)[1]->text();

    AEParamSlider* slider = sliderOf(panel, 1);
    // Setting the value from code does not reach the effect by itself: after the explicit call
    // below the count is 1, not 2.
    slider->setDoubleValue(2.9);
    panel.updateAudioEffectParamsWithSlider(slider);
    EXPECT_EQ(effect.updates, 1);
    EXPECT_EQ(effect.value(1), 2.0);
    EXPECT_EQ(panel.audioEffectProperties()->getPropertyIntValue(1), 2);
    EXPECT_EQ(panel.subviewFieldWithIndex(1)->text(), "2");
    // 2.9 is cut to 2 for the property, the effect and the label, but the slider is not moved back
    // to 2.
    EXPECT_EQ(slider->doubleValue(), 2.9);
    EXPECT_EQ(labelsAtY(panel, 157)[1]->text(), nameBefore);
    EXPECT_EQ(panel.subviewFieldWithIndex(0)->text(), "0.50") << "only the moved column changes";
}

TEST_F(ParameterPanel, BoolParameterWritesNothingButStillUpdatesTheEffect) {
    RecordingEffect effect({{1, "switch", 0, 0, 1}});
    AEBaseUIViewController panel(&effect);
    AEParamSlider* slider = sliderOf(panel, 0);
    EXPECT_EQ(slider->minDoubleValue(), 0.0);
    EXPECT_EQ(slider->maxDoubleValue(), 0.0);
    EXPECT_EQ(slider->doubleValue(), 0.0);
    EXPECT_EQ(panel.subviewFieldWithIndex(0)->text(), "");
    // Writing 0.0 would have switched the parameter off. It stays true, so the false result means
    // nothing was stored, yet the effect still gets the list.
    EXPECT_FALSE(panel.updateParamValue(0.0, 0));
    EXPECT_EQ(effect.updates, 1);
    EXPECT_TRUE(panel.audioEffectProperties()->getPropertyBoolValue(0)) << "nothing was written";
    // A setter refusing a bad index still hands the list over.
    EXPECT_FALSE(panel.updateParamValue(3.0, 5));
    EXPECT_EQ(effect.updates, 2);
}

TEST_F(ParameterPanel, MovingBySliderReachesTheEffectAndARebuildShowsMovedValues) {
    RecordingEffect effect({{3, "speed", 0.2, 5.0, 1.5}});
    AEBaseUIViewController panel(&effect);
    AEParamSlider* slider = sliderOf(panel, 0);
    // Unlike setDoubleValue, setValue acts as a drag does and notifies the panel. Position kScale
    // maps to the maximum, 5.0.
    slider->setValue(AEParamSlider::kScale);  // the user drags it to the top
    EXPECT_EQ(effect.updates, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(effect.value(0)), 5.0f);
    EXPECT_EQ(panel.subviewFieldWithIndex(0)->text(), "5.00");

    // A rebuild must replace the old controls, so one parameter still has two labels and not four.
    // The value shown is the moved 5.00, not the initial 1.5.
    panel.configureViewControllerParamControls();
    EXPECT_EQ(panel.findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(panel.subviewFieldWithIndex(0)->text(), "5.00");
    EXPECT_FLOAT_EQ(static_cast<float>(sliderOf(panel, 0)->doubleValue()), 5.0f);
}

TEST_F(ParameterPanel, NameWithoutTranslationShowsItsKeyAsPlainText) {
    RecordingEffect effect({{2, "<b>no such key</b>", 0, 1, 0}});
    AEBaseUIViewController panel(&effect);
    QLabel* name = labelsAtY(panel, 157)[0];
    EXPECT_EQ(name->text(), "<b>no such key</b>");
    // With automatic format detection a QLabel would take the tags in the name for rich text and
    // hide them.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST_F(ParameterPanel, BarSliderPaintsLevelFromTheBottomAndNoLevelForAnEmptyRange) {
    // grab renders the widget without showing it on screen; the pixel is taken in the middle
    // column, away from the side edges.
    auto colourAt = [](CustomBarSliderCell& s, int y) {
        return s.grab().toImage().pixelColor(s.width() / 2, y).rgb();
    };
    CustomBarSliderCell slider;
    slider.resize(15, 100);
    slider.setDoubleRange(0.0, 10.0);
    // 2.5 of 10 fills the lowest quarter, from about y = 75 down in a height of 100. So 90 lies in
    // the level, while 50 and 10 lie above it.
    slider.setDoubleValue(2.5);
    const QRgb tint = slider.normalTintColor.rgb();
    const QRgb bar = slider.normalBarColor.rgb();
    EXPECT_EQ(colourAt(slider, 90), tint);
    EXPECT_EQ(colourAt(slider, 50), bar);
    EXPECT_EQ(colourAt(slider, 10), bar);

    slider.setEnabled(false);
    EXPECT_EQ(colourAt(slider, 90), slider.disTintColor.rgb());
    EXPECT_EQ(colourAt(slider, 50), slider.disBarColor.rgb());

    slider.setEnabled(true);
    // With equal ends, the level as a share of the range would be 0 / 0. The slider must paint
    // just the bar instead.
    slider.setDoubleRange(3.0, 3.0);
    slider.setDoubleValue(3.0);
    for (int y : {10, 50, 90}) {
        EXPECT_EQ(colourAt(slider, y), bar) << y;
    }
}

}  // namespace
