// The chain's pixel filters (chroma key, colour editor, sharpen, vignette): their settings and valid
// rules, and their GL output against CPU references of the formulas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PixelReference.h"
#include "VfilterTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"

namespace {

using PixelFiltersGl = FilterGlFixture;

// ---- control mask and valid ------------------------------------------------------------------------

TEST_F(PixelFiltersGl, DrawOnlyWhenValidAndTheMaskAllowsIt) {
    // One row per filter: how to build it, the smallest change that makes it valid, and whether
    // the control mask can hold its pass back.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVideoProperty>()> make;
        // The casts in the table are right only because a row's makeValid is applied to the object
        // that the same row's make returned.
        std::function<void(CVideoProperty&)> makeValid;
        bool followsMask;
    };
    const Case cases[] = {
        {"chroma key", [] { return std::make_unique<CChromaKey>(); },
         [](CVideoProperty& p) { static_cast<CChromaKey&>(p).setEnabled(true); }, true},
        {"colour editor", [] { return std::make_unique<CColorEditor>(); },
         [](CVideoProperty& p) { static_cast<CColorEditor&>(p).setColorValue(CColorEditor::kContrast, nullptr, 20); },
         true},
        {"sharpen", [] { return std::make_unique<CSharpen>(); },
         [](CVideoProperty& p) { static_cast<CSharpen&>(p).setEnabled(true); }, true},
        {"vignette", [] { return std::make_unique<CVignetteEditor>(); },
         [](CVideoProperty& p) { static_cast<CVignetteEditor&>(p).setParam(CVignetteEditor::kAmount, -40, nullptr); },
         true},
        {"lens correction", [] { return std::make_unique<CLensCorrection>(); },
         [](CVideoProperty& p) { static_cast<CLensCorrection&>(p).setEnabled(true); }, false},
        {"denoise", [] { return std::make_unique<Denoise>(); },
         [](CVideoProperty& p) { static_cast<Denoise&>(p).setAutoLevelEnabled(true, nullptr); }, false},
    };
    const Picture input = randomPicture(16, 16, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = c.make();
        // The full mask is given here so that the missing picture can come from the filter not
        // being valid and not from the mask.
        EXPECT_FALSE(runPass(*filter, *fbo, quad(), input, kCtrlMaskFull).has_value()) << "not valid yet";
        c.makeValid(*filter);
        ASSERT_TRUE(filter->isValid());
        EXPECT_TRUE(runPass(*filter, *fbo, quad(), input, kCtrlMaskPixelFilters).has_value());
        // With an empty mask the four pixel filters must skip their pass, while lens correction
        // and denoise draw all the same.
        EXPECT_EQ(runPass(*filter, *fbo, quad(), input, 0).has_value(), !c.followsMask);
    }
}

// ---- chroma key -----------------------------------------------------------------------------------

TEST(ChromaKey, DefaultsColourAndParameters) {
    CChromaKey key;
    // The start values are ones the getter would not give, so an output that was left unwritten
    // shows up as a failure.
    int r = -1, g = -1, b = -1;
    bool isDefault = false;
    key.getColor(r, g, b, &isDefault);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(key.getParam(CChromaKey::kTolerance, nullptr), 26);
    EXPECT_EQ(key.getParam(CChromaKey::kSmoothness, nullptr), 23);
    EXPECT_FALSE(key.isValid());

    // One step off in one channel is enough to lose the default flag, and setting the exact
    // default again brings it back: the flag comes from the values, not from whether a setter was
    // called.
    key.setColor(0, 254, 0, &isDefault);
    EXPECT_FALSE(isDefault);
    key.setColor(0, 255, 0, &isDefault);
    EXPECT_TRUE(isDefault);

    key.setParam(CChromaKey::kTolerance, 40, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(key.isValid()) << "parameters never switch the key on";
    key.setEnabled(true);
    // Goes back to the default value while the key is on, to show that validity hangs on the
    // switch and not on parameters differing from their defaults.
    key.setParam(CChromaKey::kTolerance, 26, &isDefault);
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(key.isValid()) << "nor off";
    EXPECT_EQ(CChromaKey::getParamUniform(CChromaKey::kEdgeFeather), "edge_feather");
    EXPECT_EQ(CChromaKey::getParamUniform(4), "");
    key.setEnabled(false);
    EXPECT_EQ(key.getParam(CChromaKey::kTolerance, nullptr), 26) << "switching off keeps the parameters";
}

TEST_F(PixelFiltersGl, ChromaKeyMatchesTheFormulasAndRemovesTheSpill) {
    // Named pixels in the first row, random colours elsewhere.
    Picture input = randomPicture(16, 16, 7);
    // Green is the key itself, red is far from it, (128, 255, 0) is spill at hue (2 - 128 / 255) /
    // 6 = 0.25, and blue is a colour whose saturation must stay.
    const Rgba named[] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {128, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        // The pixels are 4 bytes each, so pixel i of the first row starts at i * 4. The alpha byte
        // is left as randomPicture() set it.
        uint8_t* p = &input.rgba[static_cast<size_t>(i) * 4];
        p[0] = static_cast<uint8_t>(named[i].r);
        p[1] = static_cast<uint8_t>(named[i].g);
        p[2] = static_cast<uint8_t>(named[i].b);
    }
    struct Case {
        int keyR, keyG, keyB, tolerance, smoothness;
    };
    // The default green key, a blue key with a narrow ramp, and a red key whose smoothness of 0
    // turns the ramp into a step.
    for (const Case& c : {Case{0, 255, 0, 26, 23}, Case{0, 0, 255, 20, 10}, Case{255, 0, 0, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.keyR << "," << c.keyG << "," << c.keyB << " smoothness "
                                        << c.smoothness);
        CChromaKey key;
        key.setEnabled(true);
        key.setColor(c.keyR, c.keyG, c.keyB, nullptr);
        key.setParam(CChromaKey::kTolerance, c.tolerance, nullptr);
        key.setParam(CChromaKey::kSmoothness, c.smoothness, nullptr);
        const auto out = runPass(key, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        // Settings are whole percentages and the reference takes fractions: tolerance 26 becomes
        // 0.26.
        auto ref = [&](int x, int y) {
            return reference::chromaKey(toColor(input.at(x, y)), c.keyR, c.keyG, c.keyB, c.tolerance / 100.0,
                                        c.smoothness / 100.0);
        };
        // Hues next to a spill window edge, and distances at a hard step, may go either way in float.
        auto nearEdge = [&](int x, int y) {
            const Color4 col = toColor(input.at(x, y));
            const double h = reference::rgb2hsv(col.r, col.g, col.b).h;
            for (double edge : {0.02, 0.06, 0.87, 0.98, 0.19, 0.43, 0.56, 0.67}) {
                if (std::abs(h - edge) < 0.003) {
                    return true;
                }
            }
            return false;
        };
        expectMatches(*out, input, ref, 1.0, nearEdge);
        // True for the first case alone, as the blue and red keys have a green part of 0. The
        // named pixels were chosen for the green key.
        if (c.keyG == 255) {
            EXPECT_EQ(out->at(0, 0).a, 0) << "pure green is keyed out";
            EXPECT_EQ(out->at(1, 0).a, 255) << "pure red stays";
            // Spill suppression takes the colour out of a pixel near the key, so the three
            // channels must end up equal, whatever grey that is.
            const Rgba spill = out->at(2, 0);  // hue 0.25
            EXPECT_EQ(spill.r, spill.g);
            EXPECT_EQ(spill.g, spill.b);
            EXPECT_EQ(out->at(3, 0).b, 255);
            EXPECT_EQ(out->at(3, 0).r, 0) << "blue keeps its saturation";
        }
        // Without a ramp an alpha can only be kept whole or removed. Anything between would mean
        // that the zero width had leaked into the arithmetic.
        if (c.smoothness == 0) {
            for (int i = 0; i < 16 * 16; ++i) {
                const int a = out->rgba[static_cast<size_t>(i) * 4 + 3];
                EXPECT_TRUE(a == 0 || a == 255) << "a hard step, never NaN: " << a;
            }
        }
    }
}

// ---- colour editor --------------------------------------------------------------------------------

TEST(ColorEditor, ValidFollowsTheValuesAndTheHslRanges) {
    // Validity here has no switch of its own: it follows whether some value or HSL shift is away
    // from zero, so putting the last one back makes the editor invalid again.
    CColorEditor editor;
    EXPECT_FALSE(editor.isValid());
    bool isDefault = true;
    editor.setColorValue(CColorEditor::kContrast, &isDefault, 20);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(editor.isValid());
    editor.setColorValue(CColorEditor::kContrast, &isDefault, 0);
    EXPECT_TRUE(isDefault);
    EXPECT_FALSE(editor.isValid());

    editor.setHSL(CColorEditor::kGreen, CColorEditor::kSat, -30, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(editor.isValid());
    // Resets the one range that was shifted. The contrast is already back at 0, so nothing is left
    // to keep the editor valid.
    editor.resetHSL(CColorEditor::kGreen);
    EXPECT_FALSE(editor.isValid());

    // HSL components run from 0 to 2, so 3 is the first one past the end. Both calls must be
    // dropped without writing anywhere, which the unchanged validity shows.
    editor.setColorValue(11, nullptr, 50);
    editor.setHSL(0, 3, 50, nullptr);
    EXPECT_FALSE(editor.isValid()) << "unknown types and components change nothing";

    const ColorValue temperature = editor.getColorValue(CColorEditor::kTemperature, nullptr);
    EXPECT_EQ(temperature.uniform, "temperature");
    // Temperature has a denominator of 100 and exposure a numerator equal to its denominator. This
    // goes with the uniforms read back below, where temperature is a float and exposure an int.
    EXPECT_EQ(temperature.precision_den, 100);
    const ColorValue exposure = editor.getColorValue(CColorEditor::kExposure, nullptr);
    EXPECT_EQ(exposure.min, -100);
    EXPECT_EQ(exposure.max, 100);
    EXPECT_EQ(exposure.precision_num, exposure.precision_den);

    CColorEditor copy;
    editor.setColorValue(CColorEditor::kBlacks, nullptr, 5);
    // The assignment comes before editor.reset(), so the blacks value of 5 must have been carried
    // over for the copy to be valid.
    copy = editor;
    EXPECT_TRUE(copy.isValid());
    editor.reset();
    EXPECT_FALSE(editor.isValid());
    EXPECT_EQ(editor.getColorValue(CColorEditor::kBlacks, nullptr).value, 0.0);
}

TEST(ColorEditor, ReadingOnlyTheExposureChangesOnlyTheExposure) {
    CColorEditor editor;
    // -12.25 has an exact binary form, so the comparison after reading can ask for strict
    // equality.
    editor.setColorValue(CColorEditor::kTint, nullptr, -12.25);
    editor.setHSL(CColorEditor::kBlue, CColorEditor::kHue, 8, nullptr);
    // Reading merges into the editor: a key that is absent from the JSON leaves its value as it
    // was instead of setting it back to the default.
    ASSERT_EQ(editor.readJson(parseJson(R"({"COLOR_EXPOSURE": 37})")), 0);
    EXPECT_EQ(editor.getColorValue(CColorEditor::kExposure, nullptr).value, 37.0);
    EXPECT_EQ(editor.getColorValue(CColorEditor::kTint, nullptr).value, -12.25);
    EXPECT_EQ(editor.getHSL(CColorEditor::kBlue, CColorEditor::kHue, nullptr), 8);
}

TEST_F(PixelFiltersGl, ColorEditorHandsIntsAndFloatsToTheShader) {
    CColorEditor editor;
    editor.setColorValue(CColorEditor::kExposure, nullptr, -50);
    editor.setColorValue(CColorEditor::kContrast, nullptr, 37);
    editor.setColorValue(CColorEditor::kTemperature, nullptr, 12.5);
    editor.setHSL(CColorEditor::kPurple, CColorEditor::kLum, -7, nullptr);
    // The pass has to run first, because the test reads the uniforms that drawing left in the
    // program; GL keeps them there after the draw.
    ASSERT_TRUE(runPass(editor, *fbo, quad(), randomPicture(16, 16, 1)).has_value());
    // getProgram() depends on the settings, as the test of the left-out stages shows. Nothing has
    // been set since the pass, so this is the program that drew.
    const GLuint program = editor.getProgram();
    GLint value = 0;
    glGetUniformiv(program, glGetUniformLocation(program, "exposure"), &value);
    // Reading the exposure as an int also checks the sign: -50 must come through as it was set.
    EXPECT_EQ(value, -50);
    // The contrast reaches the program as the slope it gives: tan(45 + 44 x 37 / 200 degrees).
    GLfloat slope = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "contrastSlope"), &slope);
    // Contrast 37 gives 45 + 44 x 0.185 = 53.14 degrees and a slope of about 1.334; contrast 0
    // would give tan(45) = 1, which changes nothing.
    EXPECT_NEAR(slope, std::tan((45.0 + 44.0 * 0.185) * 3.14159265358979 / 180.0), 1e-5);
    GLfloat temperature = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "temperature"), &temperature);
    // The half must survive. A conversion to int on the way would give 12.
    EXPECT_FLOAT_EQ(temperature, 12.5f);
    // Purple is range 6, the index that the formula test also uses for it in its settings.
    glGetUniformiv(program, glGetUniformLocation(program, "hsl_lum[6]"), &value);
    EXPECT_EQ(value, -7);
}

// On a white picture each output channel equals its balance factor, so the factors can be read
// straight from the pixels: at -100 the green of 0.4497 comes out as about 115.
TEST_F(PixelFiltersGl, ColorEditorWhiteBalanceOfAWhitePicture) {
    struct Case {
        double temperature;
        double r, g, b;
    };
    const Picture white = makePicture(16, 16, [](int, int) { return Rgba{255, 255, 255, 255}; });
    for (const Case& c : {Case{0.0, 1, 1, 1}, Case{-100.0, 1, 0.4497, 0}, Case{100.0, 0.7563, 0.8337, 1}}) {
        SCOPED_TRACE(c.temperature);
        // The CPU reference is held to the same literal numbers as the shader. A mistake in the
        // formula shared by both would otherwise go unseen.
        const auto factors = reference::whiteBalance(c.temperature);
        EXPECT_NEAR(factors[0], c.r, 1e-4);
        EXPECT_NEAR(factors[1], c.g, 1e-4);
        EXPECT_NEAR(factors[2], c.b, 1e-4);
        CColorEditor editor;
        editor.setColorValue(CColorEditor::kTemperature, nullptr, c.temperature);
        // Valid even at temperature 0; a hue shift has no weight on grey pixels.
        editor.setHSL(CColorEditor::kRed, CColorEditor::kHue, 10, nullptr);
        const auto out = runPass(editor, *fbo, quad(), white);
        ASSERT_TRUE(out.has_value());
        // The picture is one flat colour, so a single pixel stands for all of it.
        EXPECT_LE(byteDistance(out->at(5, 5), Color4{c.r, c.g, c.b, 1.0}), 1.0);
    }
}

TEST_F(PixelFiltersGl, ColorEditorMatchesTheFormulas) {
    using reference::ColorSettings;
    // Settings with one range shifted and the rest at zero, in the order hue, saturation,
    // lightness.
    auto hsl = [](int range, int h, int s, int l) {
        ColorSettings settings;
        settings.hsl[range] = {h, s, l};
        return settings;
    };
    struct Case {
        const char* name;
        ColorSettings settings;
    };
    // Each case sets one or two stages, so a failure's name points to the formula at fault. The
    // tone settings come with both signs, since raising and lowering are checked apart.
    std::vector<Case> cases = {
        {"temperature 12.5 and tint", [] { ColorSettings s; s.temperature = 12.5; s.tint = -30; return s; }()},
        {"cold", [] { ColorSettings s; s.temperature = -100; return s; }()},
        {"exposure and contrast", [] { ColorSettings s; s.exposure = -50; s.contrast = 37; return s; }()},
        {"highlights and shadows up", [] { ColorSettings s; s.highlights = 60; s.shadows = 45; return s; }()},
        {"highlights and shadows down", [] { ColorSettings s; s.highlights = -60; s.shadows = -45; return s; }()},
        {"whites and blacks up", [] { ColorSettings s; s.whites = 70; s.blacks = 30; return s; }()},
        {"whites and blacks down", [] { ColorSettings s; s.whites = -70; s.blacks = -30; return s; }()},
        {"saturation -100", [] { ColorSettings s; s.saturation = -100; return s; }()},
        {"saturation +60", [] { ColorSettings s; s.saturation = 60; return s; }()},
        {"green saturation -30", hsl(CColorEditor::kGreen, 0, -30, 0)},
        {"red hue and lightness", hsl(CColorEditor::kRed, 20, 0, -40)},
        {"orange", hsl(CColorEditor::kOrange, -15, 50, 10)},
        {"blue and purple", [] { ColorSettings s; s.hsl[5] = {10, 20, 30}; s.hsl[6] = {-10, -20, 30}; return s; }()},
    };
    const Picture input = randomPicture(32, 32, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorSettings& s = c.settings;
        CColorEditor editor;
        editor.setColorValue(CColorEditor::kTemperature, nullptr, s.temperature);
        editor.setColorValue(CColorEditor::kTint, nullptr, s.tint);
        editor.setColorValue(CColorEditor::kExposure, nullptr, s.exposure);
        editor.setColorValue(CColorEditor::kContrast, nullptr, s.contrast);
        editor.setColorValue(CColorEditor::kSaturation, nullptr, s.saturation);
        editor.setColorValue(CColorEditor::kHighlights, nullptr, s.highlights);
        editor.setColorValue(CColorEditor::kShadows, nullptr, s.shadows);
        editor.setColorValue(CColorEditor::kWhites, nullptr, s.whites);
        editor.setColorValue(CColorEditor::kBlacks, nullptr, s.blacks);
        // Writes all 21 HSL values, zeros included. Zero is neutral, so the validity checked
        // afterwards rests on what the case really shifts.
        for (int range = 0; range < 7; ++range) {
            for (int component = 0; component < 3; ++component) {
                editor.setHSL(range, component, s.hsl[range][component], nullptr);
            }
        }
        ASSERT_TRUE(editor.isValid());
        const auto out = runPass(editor, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        // The tolerance is one byte step for rounding. Pixels close to a hue window's edge are
        // passed to the second function, as float and double may put them on different sides.
        expectMatches(
            *out, input, [&](int x, int y) { return reference::colorEditor(toColor(input.at(x, y)), s); }, 1.0,
            [&](int x, int y) { return reference::nearHslWindowEdge(toColor(input.at(x, y)), s, 0.003); });
        // At -100 the colour is gone and the luma is left. The weights add up to 1, so greys keep
        // their level, while a pure green of 255 would become 0.7154 x 255, about 182.
        if (s.saturation == -100) {
            const Rgba grey = out->at(4, 4);
            const Color4 in = toColor(input.at(4, 4));
            const double y = 0.2125 * in.r + 0.7154 * in.g + 0.0721 * in.b;
            EXPECT_LE(byteDistance(grey, Color4{y, y, y, 1.0}), 1.0);
        }
    }
}

TEST_F(PixelFiltersGl, ColorEditorHue003FallsInTheRedWindowOnly) {
    // (255, 46, 0): hue 46 / 255 / 6 = 0.030, saturation 1.
    const Picture input = makePicture(16, 16, [](int, int) { return Rgba{255, 46, 0, 255}; });
    CColorEditor orange;
    // A large shift, so that even a small weight of the orange range on this pixel would exceed
    // the tolerance of one step.
    orange.setHSL(CColorEditor::kOrange, CColorEditor::kLum, -80, nullptr);
    const auto untouched = runPass(orange, *fbo, quad(), input);
    ASSERT_TRUE(untouched.has_value());
    EXPECT_LE(byteDistance(untouched->at(3, 3), toColor(input.at(3, 3))), 1.0);
    CColorEditor red;
    red.setHSL(CColorEditor::kRed, CColorEditor::kLum, -80, nullptr);
    const auto darker = runPass(red, *fbo, quad(), input);
    ASSERT_TRUE(darker.has_value());
    // The pixel's red starts at 255. The limit of 200 asks for a clear darkening by the red range
    // and leaves the exact amount to the formula test.
    EXPECT_LT(darker->at(3, 3).r, 200);
}

// ---- sharpen --------------------------------------------------------------------------------------

TEST(Sharpen, SigmaRangeAndDefaults) {
    // The values follow 0.3 x ((r - 1) x 0.5 - 1) + 0.8: radius 2 gives 0.3 x -0.5 + 0.8 = 0.65
    // and radius 10 gives 0.3 x 3.5 + 0.8 = 1.85.
    for (auto [radius, sigma] : {std::pair{1, 0.5}, std::pair{2, 0.65}, std::pair{10, 1.85}}) {
        EXPECT_NEAR(CSharpen::sigmaForRadius(radius), sigma, 1e-12) << radius;
    }
    CSharpen sharpen;
    bool isDefault = false;
    // None of these start values is an expected result, so each output has to be written for the
    // checks to pass.
    int min = -1, max = -1, num = 0, den = 0;
    EXPECT_EQ(sharpen.getValueRange(CSharpen::kRadius, &isDefault, &min, &max, &num, &den), 2);
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 10);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 1);
    // One below the default of 500, the smallest change that must clear the flag.
    sharpen.setValue(CSharpen::kAmount, 499, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(sharpen.isValid()) << "values never switch it on";
    sharpen.resetValue(CSharpen::kAmount);
    // The limits and the precision are optional outputs: null leaves them out while the value and
    // the flag still come back.
    EXPECT_EQ(sharpen.getValueRange(CSharpen::kAmount, &isDefault, nullptr, nullptr, nullptr, nullptr), 500);
    EXPECT_TRUE(isDefault);
}

TEST_F(PixelFiltersGl, SharpenTwoPassBlurEqualsTheTwoDimensionalKernel) {
    Picture input = randomPicture(32, 24, 5, true);
    input.rgba[3] = 0;  // pixel (0, 0) fully transparent
    struct Case {
        int radius, amount, threshold;
        // Covers half a byte step of rounding in the intermediate texture times amount / 100, plus
        // half a step in the result: 0.5 + 0.5 = 1 at amount 100, 2.5 + 0.5 = 3 at 500 and 1.25 +
        // 0.5 = 1.75 at 250.
        double tolerance;
    };
    // At amount 100 the blur itself is compared; the default amount 500 multiplies the 8-bit rounding
    // of the intermediate texture by 5.
    const Case cases[] = {{1, 100, 0, 1.0}, {2, 100, 0, 1.0}, {10, 100, 0, 1.0}, {2, 500, 0, 3.5},
                          {4, 250, 60, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " amount " << c.amount);
        CSharpen sharpen;
        sharpen.setEnabled(true);
        sharpen.setValue(CSharpen::kRadius, c.radius, nullptr);
        sharpen.setValue(CSharpen::kAmount, c.amount, nullptr);
        sharpen.setValue(CSharpen::kThreshold, c.threshold, nullptr);
        const auto out = runPass(sharpen, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        // A Gaussian weight splits into a part for x and a part for y, which is why a horizontal
        // pass followed by a vertical one can be held against a kernel summed over both directions
        // at once.
        expectMatches(*out, input,
                      [&](int x, int y) { return reference::sharpen(input, x, y, c.radius, c.amount, c.threshold); },
                      c.tolerance);
        // Distance 0 and not the case's tolerance: a pixel with alpha 0 has to come through with
        // its exact bytes, even though its neighbours are sharpened.
        EXPECT_EQ(byteDistance(out->at(0, 0), toColor(input.at(0, 0))), 0.0) << "transparent pixels stay";
    }
}

// The sharpen's passes as they were before its weights moved to the processor: the weights computed
// with exp() per tap and pixel in a loop over a uniform radius, linear sampling. Kept here as the
// picture the faster passes must still draw.
const char* const kEarlierSharpenKernel = R"(#version 330
uniform sampler2D TexSrc;
uniform float radius = 2.0;
uniform vec2 iResolution;
in vec2 texuv;
out vec4 out_color;

int kernelRadius() {
    return int(clamp(floor(radius + 0.5), 1.0, 10.0));
}

float kernelSigma(int r) {
    return 0.3 * ((float(r) - 1.0) * 0.5 - 1.0) + 0.8;
}

vec3 blur1d(sampler2D tex, vec2 direction) {
    int r = kernelRadius();
    float sigma = kernelSigma(r);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int i = -r; i <= r; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += texture(tex, texuv + direction * float(i) / iResolution).rgb * w;
        weights += w;
    }
    return sum / weights;
}
)";

// Joined after the kernel text, which holds the #version line that must come first and the shared
// uniforms. The alpha is written as 1, so the scratch texture holds no coverage and the combine
// pass has to take it from the source. At radius 2, where sigma is 0.65, the normalised weights
// are about 0.61 for the centre and 0.19 for each direct neighbour.
const char* const kEarlierSharpenHorizontal = R"(
void main() {
    out_color = vec4(blur1d(TexSrc, vec2(1.0, 0.0)), 1.0);
}
)";

// Blurs the horizontal result vertically and adds the difference from the source: source 0.6, blur
// 0.5 and amount 250 give 0.6 + 0.1 x 2.5 = 0.85. The threshold is in byte levels of luma times
// alpha and the comparison is strict, so a black or fully transparent pixel has level 0 and stays
// as it is even at threshold 0.
const char* const kEarlierSharpenCombine = R"(
uniform sampler2D TexBlur;
uniform float amount = 500.0;
uniform float threshold = 0.0;

void main() {
    vec4 src = texture(TexSrc, texuv);
    vec3 blur = blur1d(TexBlur, vec2(0.0, 1.0));
    vec3 mask = (src.rgb - blur) * amount / 100.0;
    float l = dot(src.rgb, vec3(0.299, 0.587, 0.114)) * src.a * 255.0;
    out_color = vec4(l > threshold ? clamp(src.rgb + mask, 0.0, 1.0) : src.rgb, src.a);
}
)";

// Runs the earlier passes over `input`: source -> scratch, then source and scratch -> destination.
std::optional<Picture> earlierSharpen(FrameBufferObject& fbo, GLuint quad, const Picture& input, int radius,
                                      int amount, int threshold) {
    // Built on the first call and kept for the rest of the process, so later calls must run with
    // the same GL context or one that shares its objects. A failed build is kept as well: the 0
    // stays and every call then returns nullopt.
    static const GLuint horizontal = ShaderCompiler::instance().createProgram(
        nullptr, (std::string(kEarlierSharpenKernel) + kEarlierSharpenHorizontal).c_str(), "EarlierSharpenBlur");
    static const GLuint combine = ShaderCompiler::instance().createProgram(
        nullptr, (std::string(kEarlierSharpenKernel) + kEarlierSharpenCombine).c_str(), "EarlierSharpen");
    if (horizontal == 0 || combine == 0) {
        return std::nullopt;
    }
    // Three textures, because GL leaves it undefined to sample a texture while drawing into it.
    // The source must also survive the first pass, since the combine pass reads it again.
    TextureHolder source;
    TextureHolder scratch;
    TextureHolder destination;
    upload(source.get(), input);
    // glUniform calls act on the program in use, hence glUseProgram() first. The radius is set on
    // each call because the static programs keep their values from the case before. iResolution
    // turns a tap distance in pixels into texture coordinates: one tap across is 1 / width.
    const auto setCommon = [&](GLuint program) {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "iResolution"), static_cast<float>(input.width),
                    static_cast<float>(input.height));
        glUniform1f(glGetUniformLocation(program, "radius"), static_cast<float>(radius));
    };
    setCommon(horizontal);
    // First pass, from source to scratch. Its result feeds the combine pass, so a failure here
    // ends the run without a picture.
    if (!CVideoProperty::drawQuad(&fbo, quad, horizontal, input.width, input.height, source.get(), scratch.get(),
                                  true, false)) {
        return std::nullopt;
    }
    setCommon(combine);
    glUniform1f(glGetUniformLocation(combine, "amount"), static_cast<float>(amount));
    glUniform1f(glGetUniformLocation(combine, "threshold"), static_cast<float>(threshold));
    // TexBlur reads from texture unit 1. TexSrc is not set here: a sampler uniform starts at 0, so
    // it reads unit 0.
    glUniform1i(glGetUniformLocation(combine, "TexBlur"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scratch.get()->getTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Taps beyond the border read the picture mirrored: at column 0 the tap one to the left reads
    // column 0 again and the next one column 1. The border pixels would differ from the current
    // passes under another wrap mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // Makes unit 0 active again before drawQuad(), so that texture calls made from there do not
    // replace the blur on unit 1.
    glActiveTexture(GL_TEXTURE0);
    const bool drawn = CVideoProperty::drawQuad(&fbo, quad, combine, input.width, input.height, source.get(),
                                                destination.get(), true, false);
    // Unbinds the scratch texture from unit 1 before the result is looked at, so a failed draw
    // leaves no binding behind for the next pass either.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (!drawn) {
        return std::nullopt;
    }
    return download(destination.get());
}

TEST_F(PixelFiltersGl, SharpenDrawsThePictureOfTheEarlierPasses) {
    // Every radius, the stored radii outside 1..10 (which both bound), on a picture large enough for
    // the widest kernel to meet both edges and the middle.
    const Picture input = randomPicture(67, 45, 13);
    struct Case {
        int radius, amount, threshold;
    };
    std::vector<Case> cases;
    // Radius 0 is raised to 1 and 11 lowered to 10 by the earlier shader's clamp, and the current
    // filter has to bound them alike. The 25 added below lies far outside the range.
    for (int radius = 0; radius <= 11; ++radius) {
        cases.push_back({radius, 100, 0});
    }
    cases.push_back({2, 500, 0});
    cases.push_back({7, 500, 40});
    cases.push_back({25, 300, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " amount " << c.amount);
        CSharpen sharpen;
        sharpen.setEnabled(true);
        sharpen.setValue(CSharpen::kRadius, c.radius, nullptr);
        sharpen.setValue(CSharpen::kAmount, c.amount, nullptr);
        sharpen.setValue(CSharpen::kThreshold, c.threshold, nullptr);
        const auto now = runPass(sharpen, *fbo, quad(), input);
        // Gets the unbounded radius just as the filter does, so the bounding itself is part of
        // what is compared.
        const auto before = earlierSharpen(*fbo, quad(), input, c.radius, c.amount, c.threshold);
        ASSERT_TRUE(now.has_value());
        ASSERT_TRUE(before.has_value());
        // Both round the horizontal blur to 8 bits: where float sums of another order round one
        // intermediate byte the other way, the result moves by amount / 100 steps at most (plus its
        // own rounding). Such pixels are rare: nearly every pixel is the same byte for byte.
        const double tolerance = c.amount / 100.0 + 1.0;
        int differing = 0;
        double largest = 0.0;
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < input.width; ++x) {
                const double d = byteDistance(now->at(x, y), toColor(before->at(x, y)));
                largest = std::max(largest, d);
                differing += d > 0.0 ? 1 : 0;
            }
        }
        EXPECT_LE(largest, tolerance);
        // The size limit alone would let every pixel be slightly off. This one allows 67 x 45 /
        // 100 = 30 of the 3015 pixels to differ at all, so a systematic shift fails.
        EXPECT_LE(differing, input.width * input.height / 100) << "pixels that differ at all";
    }
}

TEST_F(PixelFiltersGl, SharpenAtThreshold255ChangesNothing) {
    const Picture input = randomPicture(16, 16, 9);
    CSharpen sharpen;
    sharpen.setEnabled(true);
    // The luma of pure white is 255 and only levels above the threshold are sharpened, so no pixel
    // qualifies. The amount stays at its default of 500, which would make any slip plain to see.
    sharpen.setValue(CSharpen::kThreshold, 255, nullptr);
    const auto out = runPass(sharpen, *fbo, quad(), input);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->rgba, input.rgba);
}

// ---- vignette -------------------------------------------------------------------------------------

TEST(Vignette, ValidFollowsTheParameters) {
    // Like the colour editor, the vignette has no switch: moving the amount off 0 makes it valid
    // and moving it back undoes that.
    CVignetteEditor vignette;
    EXPECT_FALSE(vignette.isValid());
    bool isDefault = true;
    EXPECT_TRUE(vignette.setParam(CVignetteEditor::kAmount, -40, &isDefault));
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(vignette.isValid());
    vignette.setParam(CVignetteEditor::kAmount, 0, &isDefault);
    EXPECT_TRUE(isDefault);
    EXPECT_FALSE(vignette.isValid());
    // 50 is the feather's own default, so the flag must compare with each parameter's default and
    // not with 0.
    vignette.setParam(CVignetteEditor::kFeather, 50, &isDefault);
    EXPECT_TRUE(isDefault);
    int min = 0, max = 0;
    EXPECT_EQ(vignette.getParam(CVignetteEditor::kAmount, &isDefault, &min, &max), 0);
    EXPECT_EQ(min, -100);
    EXPECT_EQ(max, 100);
    // The amount runs to both sides of 0 and the size starts at 0, so the limits belong to the
    // single parameter asked for.
    vignette.getParam(CVignetteEditor::kSize, &isDefault, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(CVignetteEditor::getParamUniform(CVignetteEditor::kInnerLight), "innerlight");
    EXPECT_EQ(CVignetteEditor::getParamUniform(5), "");
}

TEST_F(PixelFiltersGl, VignetteMatchesTheFormulas) {
    using reference::VignetteSettings;
    Picture input = randomPicture(64, 36, 13);
    // Byte 3 is the alpha of pixel (0, 0), the first pixel of the buffer.
    input.rgba[3] = 0;  // a transparent corner pixel
    const VignetteSettings cases[] = {
        {-40, 100, 0, 50, 0}, {100, 100, 0, 0, 0}, {-100, 30, 100, 80, 0}, {60, 70, 40, 20, 0}, {0, 100, 0, 50, 100},
    };
    // The cases cover darkening and lightening amounts, and the last one has amount 0, so that the
    // inner light alone makes the filter valid.
    for (const VignetteSettings& s : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << s.amount << " size " << s.size << " inner light "
                                        << s.innerLight);
        CVignetteEditor vignette;
        vignette.setParam(CVignetteEditor::kAmount, s.amount, nullptr);
        vignette.setParam(CVignetteEditor::kSize, s.size, nullptr);
        vignette.setParam(CVignetteEditor::kRoundness, s.roundness, nullptr);
        vignette.setParam(CVignetteEditor::kFeather, s.feather, nullptr);
        vignette.setParam(CVignetteEditor::kInnerLight, s.innerLight, nullptr);
        const auto out = runPass(vignette, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        expectMatches(*out, input, [&](int x, int y) {
            // The formula wants the pixel's centre as a fraction of the picture: column 63 is 63.5
            // / 64 = 0.992. The size goes along too, because the distance depends on the picture's
            // shape.
            return reference::vignette(toColor(input.at(x, y)), (x + 0.5) / 64.0, (y + 0.5) / 36.0, 64, 36, s);
        }, 1.0);
        // Held to exact bytes just where there is no inner light; with one, the pixel is covered
        // by the comparison with the formula alone.
        if (s.innerLight == 0) {
            EXPECT_EQ(byteDistance(out->at(0, 0), toColor(input.at(0, 0))), 0.0) << "transparent pixels stay";
        }
        // Looks at the corner opposite the transparent one. The sum of three channels must fall by
        // more than 3, so one step of rounding in each channel does not count as darkening.
        if (s.amount == -40) {
            const Color4 corner = toColor(input.at(63, 35));
            EXPECT_LT(out->at(63, 35).r + out->at(63, 35).g + out->at(63, 35).b,
                      (corner.r + corner.g + corner.b) * 255.0 - 3.0)
                << "the corners darken";
        }
    }
}

// On a 1920 x 1080 picture with amount 100, size 100 and feather 0 the transition starts at radius
// 0.5 and is 10 / 1080 wide.
TEST(Vignette, HardTransitionOnFullHd) {
    const reference::VignetteSettings s{100, 100, 0, 0, 0};
    // Runs the CPU reference alone, without GL, which is why this is a plain TEST. The input is
    // black, so the value returned is just the light that the vignette adds.
    auto f = [&](double len) {
        // Along the vertical centre line len = |v - 0.5|.
        return reference::vignette(Color4{0, 0, 0, 1}, 0.5, 0.5 + len, 1920, 1080, s).r;
    };
    EXPECT_EQ(f(0.4999), 0.0);
    // 0.0005 x 1080 is about half a pixel past the start, where the rise must have begun; at
    // 0.4999, just inside, it must still be exactly 0.
    EXPECT_GT(f(0.5005), 0.0);
    // The far end of the transition, 10 pixels out. One pixel earlier the value must still be
    // below 0.93, so the ramp is neither shorter nor reached too soon.
    EXPECT_NEAR(f(0.5 + 10.0 / 1080.0), 0.93, 1e-9);
    EXPECT_LT(f(0.5 + 9.0 / 1080.0), 0.93);
}

// ---- hostile values -------------------------------------------------------------------------------

TEST_F(PixelFiltersGl, OutOfRangeValuesFromAFileRenderBoundedAndFinite) {
    const Picture input = randomPicture(32, 24, 21);
    {
        CSharpen sharpen;
        // The radius is stored as read and bounded for drawing, hence the reference with radius
        // 10. Taken literally it would mean 200001 taps per pixel in each pass.
        ASSERT_EQ(sharpen.readJson(parseJson(R"({"radius": 100000, "threshold": 0, "amount": 100})")), 0);
        EXPECT_EQ(sharpen.getValueRange(CSharpen::kRadius, nullptr, nullptr, nullptr, nullptr, nullptr), 100000)
            << "the file's value is kept";
        sharpen.setEnabled(true);
        const auto out = runPass(sharpen, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        expectMatches(*out, input, [&](int x, int y) { return reference::sharpen(input, x, y, 10, 100, 0); }, 1.0);
    }
    {
        // Extremes on both sides together with a smoothness of 0. The check here is that the pass
        // still draws; its pixels are not compared.
        CChromaKey key;
        key.setEnabled(true);
        key.setParam(CChromaKey::kSmoothness, 0, nullptr);
        key.setParam(CChromaKey::kEdgeFeather, -1000000, nullptr);
        key.setParam(CChromaKey::kEdgeThickness, 1000000, nullptr);
        ASSERT_TRUE(runPass(key, *fbo, quad(), input).has_value());
    }
    // Zero, huge and negative settings in turn. The second leaves edgeThreshold out, so that one
    // keeps its default.
    for (const char* json : {R"({"enableDenoise": true, "deviation": 0, "coefficient": 100000, "edgeThreshold": 0})",
                             R"({"enableDenoise": true, "deviation": 100000, "coefficient": 100000})",
                             R"({"enableDenoise": true, "deviation": -3, "coefficient": -2, "edgeThreshold": -1})"}) {
        SCOPED_TRACE(json);
        Denoise denoise;
        ASSERT_EQ(denoise.readJson(parseJson(json)), 0);
        // The settings keep what the file gave, while these are the bounded values for the shader.
        // Sigma and threshold must end above 0 even from zero or negative input, and the radius,
        // sigma x kSigma rounded, must stay within kMaxRadius even from 100000.
        const Denoise::ShaderParams p = denoise.shaderParams();
        EXPECT_GT(p.sigma, 0.0f);
        EXPECT_GT(p.threshold, 0.0f);
        EXPECT_LE(std::floor(p.sigma * p.kSigma + 0.5f), Denoise::kMaxRadius);
        const auto out = runPass(denoise, *fbo, quad(), input);
        ASSERT_TRUE(out.has_value());
        // The picture is predictable without a reference only for such tiny values. In the other
        // cases it is enough that the pass draws.
        if (p.sigma < 0.1f || p.threshold < 0.01f) {
            // Only the centre sample (or identical colours) count: the picture passes unchanged.
            expectMatches(*out, input, [&](int x, int y) { return toColor(input.at(x, y)); }, 1.0);
        }
    }
    {
        // Enabled first and then given the angle, so it is the angle of 0 and not the switch that
        // keeps the pass from drawing.
        CLensCorrection lens;
        lens.setEnabled(true);
        ASSERT_EQ(lens.readJson(parseJson(R"({"vDeg": 0})")), 0);
        EXPECT_FALSE(runPass(lens, *fbo, quad(), input).has_value()) << "a vertical angle of 0 skips the pass";
    }
}

}  // namespace

// Settings that leave the white balance, the four tone settings and the HSL ranges at zero draw with
// the program that leaves those stages out, and that program draws the general program's picture:
// the reference here is the general program, chosen by a shift of the cyan range, which no pixel of
// the red-to-orange picture reaches (so it changes nothing).
TEST_F(PixelFiltersGl, ColorEditorLeavesOutOnlyStagesThatChangeNothing) {
    struct Case {
        const char* name;
        // Applied to both editors of a case, so the cyan shift is the sole difference between
        // them. It may touch only stages that the smaller program contains.
        std::function<void(CColorEditor&)> set;
    };
    const Case cases[] = {
        {"brightness", [](CColorEditor& e) { e.setColorValue(CColorEditor::kBrightness, nullptr, 30); }},
        {"exposure and contrast",
         [](CColorEditor& e) {
             e.setColorValue(CColorEditor::kExposure, nullptr, -50);
             e.setColorValue(CColorEditor::kContrast, nullptr, 37);
         }},
        {"tint, saturation and vibrance",
         [](CColorEditor& e) {
             e.setColorValue(CColorEditor::kTint, nullptr, 20.5);
             e.setColorValue(CColorEditor::kSaturation, nullptr, 60);
             e.setColorValue(CColorEditor::kVibrance, nullptr, -40);
         }},
    };
    // Hues from red to orange (0 to about 40 degrees), every lightness and saturation.
    const Picture warm = makePicture(32, 32, [](int x, int y) {
        // Red is the highest channel and blue the lowest, so the hue is about 60 x (x % 8) / 16
        // degrees, at most 26 and far from cyan. Row 0 is fully saturated as low is 0 there; x 31
        // in that row gives high 255 and green 255 x 7 / 16 = 111.
        const int high = 40 + (x * 215) / 31;
        const int low = (y * high) / 40;
        return Rgba{high, low + (high - low) * (x % 8) / 16, low, 255};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorEditor plain;
        c.set(plain);
        CColorEditor general;
        c.set(general);
        // One non-zero HSL value is enough to select the general program. The shift is large, so
        // if it did reach these hues the comparison would show it.
        general.setHSL(CColorEditor::kCyan, CColorEditor::kHue, 50, nullptr);
        general.setHSL(CColorEditor::kCyan, CColorEditor::kSat, -40, nullptr);
        ASSERT_TRUE(plain.isValid());
        const auto fast = runPass(plain, *fbo, quad(), warm);
        const GLuint fastProgram = plain.getProgram();
        const auto full = runPass(general, *fbo, quad(), warm);
        ASSERT_TRUE(fast.has_value() && full.has_value());
        // Without this the comparison below could hold for the trivial reason that both pictures
        // came from one program.
        EXPECT_NE(fastProgram, general.getProgram()) << "both drew with the general program";
        int largest = 0;
        for (size_t i = 0; i < fast->rgba.size(); ++i) {
            largest = std::max(largest, std::abs(static_cast<int>(fast->rgba[i]) - static_cast<int>(full->rgba[i])));
        }
        // One step is left for rounding, as the two programs may order their float arithmetic
        // differently.
        EXPECT_LE(largest, 1);
        // Rules out two passes that agree only because neither applied the settings.
        EXPECT_NE(fast->rgba, warm.rgba) << "the settings changed nothing";
    }
    // Any of the left-out stages set takes the general program.
    const std::function<void(CColorEditor&)> general[] = {
        [](CColorEditor& e) { e.setColorValue(CColorEditor::kTemperature, nullptr, 0.5); },
        [](CColorEditor& e) { e.setColorValue(CColorEditor::kHighlights, nullptr, 10); },
        [](CColorEditor& e) { e.setColorValue(CColorEditor::kShadows, nullptr, -10); },
        [](CColorEditor& e) { e.setColorValue(CColorEditor::kWhites, nullptr, 1); },
        [](CColorEditor& e) { e.setColorValue(CColorEditor::kBlacks, nullptr, -1); },
        [](CColorEditor& e) { e.setHSL(CColorEditor::kPurple, CColorEditor::kLum, 3, nullptr); },
    };
    // Contrast alone keeps to the smaller program. getProgram() is asked without drawing, so it
    // picks the program from the settings by itself.
    CColorEditor reference;
    reference.setColorValue(CColorEditor::kContrast, nullptr, 10);
    const GLuint plainProgram = reference.getProgram();
    for (const auto& set : general) {
        CColorEditor editor;
        // Each editor has the same contrast as the one above, so a different program can only come
        // from the added stage. Values as small as 0.5 and 1 must count: the choice is between
        // zero and not zero, with no lower limit.
        editor.setColorValue(CColorEditor::kContrast, nullptr, 10);
        set(editor);
        EXPECT_NE(editor.getProgram(), plainProgram);
    }
}

namespace {

// A pass that reads its source texel for pixel samples it without filtering, draws the levels a
// filtered read draws, and leaves the source's own filtering linear for whoever samples it next at
// another size.
TEST_F(PixelFiltersGl, ATexelForPixelPassLeavesItsSourceLinearlyFiltered) {
    // Exposure and contrast alone, so this pass runs in the program without the white balance,
    // tone and HSL stages.
    CColorEditor editor;
    editor.setColorValue(CColorEditor::kExposure, nullptr, -50);
    editor.setColorValue(CColorEditor::kContrast, nullptr, 37);
    const Picture input = randomPicture(16, 16, 5);
    // The textures are held here instead of going through runPass(), because the source's filter
    // state has to be looked at after the pass.
    TextureHolder source;
    TextureHolder destination;
    upload(source.get(), input);
    FrameNode node;
    int width = input.width;
    int height = input.height;
    // Source and target sizes are the same, so each pixel reads exactly one texel; that is the
    // case in which the pass samples without filtering.
    ASSERT_TRUE(editor.render(nullptr, kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                              nullptr, &node, width, height, width, height));
    // Filter modes belong to the texture object, so binding the source again shows what the pass
    // left on it. A nearest filter left behind would make the next reader at another size draw
    // blocks.
    glBindTexture(GL_TEXTURE_2D, source.get()->getTexture());
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    const Picture out = download(destination.get());
    // Unfiltered sampling must give the same levels as the formula. The last function is false for
    // each pixel, as no HSL window is in use whose edge could excuse one.
    expectMatches(
        out, input,
        [&](int x, int y) {
            reference::ColorSettings s;
            s.exposure = -50;
            s.contrast = 37;
            return reference::colorEditor(toColor(input.at(x, y)), s);
        },
        1.0, [](int, int) { return false; });
}

}  // namespace
