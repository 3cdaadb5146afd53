/*
 * Draws effects taken from the catalogue by id and compares the pixels read back with values
 * worked out in each test. Input frames are solid colours, painted patterns or a ready-made
 * picture, uploaded as textures and handed to render together with a progress and a duration.
 * Where a test changes a property, it creates the item itself and keeps it across renders, because
 * the item holds the property values. The other tests render straight from the effect at its
 * defaults.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CUniversalItemVideoEffect.h"
#include "CVideoEffectFilter.h"
#include "CatalogueSupport.h"
#include "VEProperty.h"

namespace {

// A picture whose pixel (x, y) has colour f(x, y).
template <typename F>
Picture filterCataloguePaint(F f) {
    // The loops append, so their order is the memory layout: row 0 first, x running fastest, four
    // floats a pixel.
    Picture picture;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const std::array<float, 4> rgba = f(x, y);
            picture.rgba.insert(picture.rgba.end(), rgba.begin(), rgba.end());
        }
    }
    return picture;
}

// Gives null both for an index past the end and for a property that is no VEProperty, so a caller
// checks the pointer or the property count first. The item keeps the property; nobody deletes the
// pointer.
VEProperty* filterCatalogueProperty(IItemVideoEffect& item, size_t index) {
    const auto properties = item.getUniversalProperties();
    return index < properties.size() ? dynamic_cast<VEProperty*>(properties[index]) : nullptr;
}

}  // namespace

using FilterCatalogueTest = CatalogueTest;

// The three-band tints add the strength to one channel per third; transparent pixels stay.
TEST_F(FilterCatalogueTest, ColourBandsAddTheStrengthPerThird) {
    // Every fifth pixel is fully transparent.
    const Picture source = filterCataloguePaint([](int x, int y) -> std::array<float, 4> {
        // The transparent diagonals cross all three bands in both directions. Their colour is not
        // zero, so a filter that cleared them or tinted them regardless of alpha would be noticed.
        return (x + y) % 5 == 0 ? std::array<float, 4>{0.2f, 0.3f, 0.4f, 0.0f}
                                : std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f};
    });
    // The comparison below allows 1e-6, far finer than the 1/255 step of an eight-bit channel, so
    // the values must survive upload and drawing as floats.
    const GLuint frame = texture(source, true);
    for (const char* id : {"hor_color_filter", "ver_color_filter"}) {
        SCOPED_TRACE(id);
        const bool horizontal = std::string(id) == "hor_color_filter";
        const Picture out = render(effect(id), {frame}, 0.5, 5.0, true);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The band is chosen at the pixel centre. With 36 rows, y = 11 gives 11.5 / 36 =
                // 0.319 and lies in the first third, y = 12 gives 0.347 and lies in the second.
                // "hor" stacks its bands along y, "ver" along x.
                const double u = horizontal ? (y + 0.5) / kHeight : (x + 0.5) / kWidth;
                std::array<float, 4> expected = source.at(x, y);
                if (expected[3] != 0.0f) {
                    // Red, green or blue by band, with alpha left alone. The largest sum is 0.3 +
                    // 0.4 = 0.7, so clamping at 1 plays no part in the result.
                    expected[u <= 1.0 / 3 ? 0 : (u <= 2.0 / 3 ? 1 : 2)] += 0.4f;
                }
                const auto got = out.at(x, y);
                for (int c = 0; c < 4; ++c) {
                    // ASSERT leaves the test at the first wrong channel instead of printing a
                    // failure for each pixel of a misplaced band.
                    ASSERT_NEAR(got[c], expected[c], 1e-6) << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

// VideoOpacity lays the frame over the background; nothing over nothing is transparent black.
TEST_F(FilterCatalogueTest, VideoOpacityBlendsOverTheBackground) {
    CVideoEffectFilter* opacity = effect("VideoOpacity");
    std::unique_ptr<IItemVideoEffect> item(opacity->createItemVideoEffect());
    VEProperty* value = filterCatalogueProperty(*item, 0);
    // The helper may return null and the next line dereferences the pointer.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(CUniversalItemVideoEffect::jsonKey(*value), "Opacity");
    const GLuint frame = texture(solidPicture({0.8f, 0.2f, 0.4f, 1.0f}), true);
    const GLuint background = texture(solidPicture({0.1f, 0.6f, 0.3f, 1.0f}), true);
    const GLuint clear = texture(solidPicture({0.5f, 0.5f, 0.5f, 0.0f}), true);

    struct Case {
        double opacity;
        GLuint frame;
        GLuint background;
        std::array<float, 4> expected;
    };
    // At opacity 0.5 over an opaque background red is 0.8 * 0.5 + 0.1 * 0.5 = 0.45. Over a clear
    // one the alpha is 0.5 but the colour stays 0.8, so the result is not premultiplied and the
    // hidden grey does not leak in. With no alpha at all the colour is zero as well.
    const Case cases[] = {
        {1.0, frame, background, {0.8f, 0.2f, 0.4f, 1.0f}},
        {0.0, frame, background, {0.1f, 0.6f, 0.3f, 1.0f}},
        {0.5, frame, background, {0.45f, 0.4f, 0.35f, 1.0f}},
        {0.5, frame, clear, {0.8f, 0.2f, 0.4f, 0.5f}},
        {1.0, clear, clear, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.0, frame, clear, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        // One item serves all the cases; the next render picks up the new value.
        value->setDbl(c.opacity, nullptr);
        const Picture out = render(*item, {c.frame, c.background}, 0.5, 5.0, true);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(out.at(5, 5)[ch], c.expected[ch], 1e-5) << "channel " << ch;
        }
    }
}

// pixel_filter: 10x10 cells at its defaults, each the colour of its lower corner; the rectangle
// limits it; its properties keep their keys and ranges.
TEST_F(FilterCatalogueTest, PixelFilterPixelatesItsRectangle) {
    CVideoEffectFilter* pixelate = effect("pixel_filter");
    std::unique_ptr<IItemVideoEffect> item(pixelate->createItemVideoEffect());
    struct Expected {
        const char* key;
        VE_PROPERTY_TYPE kind;
        double value;
        double min;
        double max;
        double step;
    };
    // The order counts: properties are fetched by index, and the zero-width check further down
    // relies on "W" being number 3.
    const Expected expected[] = {{"Pixel Size", VE_PROPERTY_INT, 10, 3, 50, 1},
                                 {"X", VE_PROPERTY_DOUBLE, 0.0, 0.0, 1.0, 0.1},
                                 {"Y", VE_PROPERTY_DOUBLE, 0.0, 0.0, 1.0, 0.1},
                                 {"W", VE_PROPERTY_DOUBLE, 1.0, 0.0, 1.0, 0.1},
                                 {"H", VE_PROPERTY_DOUBLE, 1.0, 0.0, 1.0, 0.1}};
    // Must stop here on a mismatch, since the loop dereferences each property without a null
    // check.
    ASSERT_EQ(item->getUniversalProperties().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        VEProperty* p = filterCatalogueProperty(*item, i);
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(CUniversalItemVideoEffect::jsonKey(*p), expected[i].key);
        EXPECT_EQ(p->getPropertyType(), expected[i].kind);
        if (expected[i].kind == VE_PROPERTY_INT) {
            int v = 0, lo = 0, hi = 0;
            ASSERT_TRUE(p->getInt(&v, nullptr, &lo, &hi));
            EXPECT_EQ(v, expected[i].value);
            EXPECT_EQ(lo, expected[i].min);
            EXPECT_EQ(hi, expected[i].max);
        } else {
            double v = 0, lo = 0, hi = 0, step = 0;
            ASSERT_TRUE(p->getDbl(&v, nullptr, &lo, &hi, &step));
            EXPECT_EQ(v, expected[i].value);
            EXPECT_EQ(lo, expected[i].min);
            EXPECT_EQ(hi, expected[i].max);
            EXPECT_EQ(step, expected[i].step);
        }
    }

    // Every texel its own colour: column in red, row in green.
    const Picture source = filterCataloguePaint([](int x, int y) -> std::array<float, 4> {
        // The colour names the texel it came from, so the output shows which source pixel was
        // read. This needs a texture that holds values far above 1.
        return {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
    });
    const GLuint frame = texture(source, true);
    const Picture out = render(*item, {frame}, 0.5, 5.0, true);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto got = out.at(x, y);
            // Integer division finds the cell's lower corner: x = 37 gives 37 / 10 * 10 = 30.
            EXPECT_EQ(got[0], static_cast<float>(x / 10 * 10)) << x << "," << y;
            // The cell height 10/36 is not a binary fraction: its corner may round to the row below.
            const int row = y / 10 * 10;
            // For y = 25 the corner row is 20, and 19 is accepted too. The first cell has no row
            // below it, so there only 0 will do.
            EXPECT_TRUE(got[1] == static_cast<float>(row) || (row > 0 && got[1] == static_cast<float>(row - 1)))
                << x << "," << y << " read row " << got[1];
            // Whichever row was read, the cell must agree on it exactly; this catches a cell split
            // by the rounding allowed above.
            EXPECT_EQ(got, out.at(x / 10 * 10, y / 10 * 10)) << "one colour per cell at " << x << "," << y;
        }
    }

    // A rectangle of no width leaves the frame as it is.
    filterCatalogueProperty(*item, 3)->setDbl(0.0, nullptr);
    const Difference unchanged = largestDifference(render(*item, {frame}, 0.5, 5.0, true), source);
    EXPECT_EQ(unchanged.value, 0.0f) << "at " << unchanged.x << "," << unchanged.y;
}

// Sepia keeps the source alpha; colour fringes leave a flat grey frame grey.
TEST_F(FilterCatalogueTest, SepiaAndFringesOnFlatFrames) {
    const GLuint colour = texture(solidPicture({0.3f, 0.6f, 0.9f, 0.5f}), true);
    const auto sepia = render(effect("old_photo_filter"), {colour}, 0.5, 5.0, true).at(7, 9);
    // These are 1.2, 1.0 and 0.8 times 0.6, the mean of 0.3, 0.6 and 0.9.
    const std::array<float, 4> expected{0.72f, 0.6f, 0.48f, 0.5f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(sepia[c], expected[c], 1e-6) << "channel " << c;
    }

    const GLuint grey = texture(solidPicture({0.5f, 0.5f, 0.5f, 1.0f}), true);
    const Picture fringes = render(effect("chromatic_aberration_filter"), {grey}, 0.5, 5.0, true);
    // On a flat frame a channel read from a shifted place finds the same 0.5. The two outermost
    // pixels on each side are left out of the comparison.
    const Difference worst = largestDifference(fringes, solidPicture({0.5f, 0.5f, 0.5f, 1.0f}),
                                               [](int x, int y) { return x > 1 && y > 1 && x < kWidth - 2 && y < kHeight - 2; });
    EXPECT_LE(worst.value, 1e-6f) << "at " << worst.x << "," << worst.y;
}

// The tape filters move with the time; the flare does not. Drawn on the testsrc2 frame.
TEST_F(FilterCatalogueTest, TimeDrivesOnlyTheTapeFilters) {
    const GLuint frame = texture(sourceA());
    for (const char* id : {"vcr_filter", "TapeWave", "radial_flare_filter"}) {
        SCOPED_TRACE(id);
        // Progress stays at 0.5 while the duration grows from 2 to 3, so the time into the effect
        // goes from 1.0 to 1.5 seconds and nothing else changes.
        const Picture early = render(effect(id), {frame}, 0.5, 2.0);
        const Picture late = render(effect(id), {frame}, 0.5, 3.0);
        // A red of -1 marks a target that was not drawn on. Without this check two empty pictures
        // would be equal and the flare would pass.
        EXPECT_NE(early.at(0, 0)[0], -1.0f) << "nothing drawn";
        const bool moves = std::string(id) != "radial_flare_filter";
        EXPECT_EQ(largestDifference(early, late).value > 0.0f, moves);
    }
}
