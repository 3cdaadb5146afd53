// The base transform: orientation set-up, the ratio and kernel rule, its JSON, and its seven scale
// programs against CPU references of their kernels.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "VfilterTestSupport.h"
#include "geometry/NormalizedRect.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"

namespace {

// Restores the process-wide scale-function override when a test ends.
struct OverrideGuard {
    // Runs on every way out of a test, including the early return of a failed ASSERT, so a kernel
    // forced in one test can't leak into the next. With 0 set, each instance goes back to the
    // program of its own mode.
    ~OverrideGuard() { CBaseTransform::setScaleFunctionOverride(0); }
};

TEST(BaseTransform, SetBaseInfoTurnsValidOnlyForARotationOrFlipAndSetsTheMatrices) {
    struct Step {
        int angle;
        bool flip;
        // What isValid() must give after this step, given the steps before it in the same
        // sequence.
        bool validAfter;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{0, false, false}},
        {{90, false, true}, {0, false, true}},  // never made invalid here
        {{0, true, true}},
        {{-90, false, true}},
    };
    for (const auto& sequence : sequences) {
        // One filter lives through a whole sequence and a new one starts the next. The second
        // sequence depends on this: 0 degrees without a flip leaves a new filter invalid, but one
        // that was turned to 90 first stays valid.
        CBaseTransform filter;
        for (const Step& step : sequence) {
            SCOPED_TRACE(testing::Message() << "angle " << step.angle << " flip " << step.flip);
            filter.setBaseInfo(1920, 1080, step.angle, step.flip);
            EXPECT_EQ(filter.isValid(), step.validAfter);
            EXPECT_EQ(filter.getAngle(), step.angle);
            EXPECT_EQ(filter.isVFlip(), step.flip);
        }
        // These numbers are a perspective with a 90 degree field of view, aspect 1, near 1 and far
        // 100: -(100 + 1) / 99 and -2 * 100 * 1 / 99. The 1920x1080 size doesn't enter. With the
        // view one unit back, a point at z = 0 gets w = 1, so its x and y pass unscaled, and its
        // depth is 101/99 - 200/99 = -1, the near plane.
        const glm::mat4& p = filter.projection;
        EXPECT_FLOAT_EQ(p[0][0], 1.0f);
        EXPECT_FLOAT_EQ(p[1][1], 1.0f);
        EXPECT_FLOAT_EQ(p[2][2], -101.0f / 99.0f);
        EXPECT_FLOAT_EQ(p[2][3], -1.0f);
        EXPECT_FLOAT_EQ(p[3][2], -200.0f / 99.0f);
        EXPECT_FLOAT_EQ(p[3][3], 0.0f);
        EXPECT_EQ(filter.view, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -1.0f)));
        // Identity even after 90, -90 or a flip: setBaseInfo stores the orientation but does not
        // put it into the model matrix.
        EXPECT_EQ(filter.model, glm::mat4(1.0f));
    }
}

// The ratio is the smaller of the two axis ratios, capped at 1. In the fit rows an axis ratio is
// canvas over cropped size: 1000x2000 in 1920x1080 gives 1.92 and 0.54, so 0.54. In the full rows
// the canvas equals the cropped size, so the absolute transformer size alone decides. The rows pin
// mode 1 from 0.5 up, mode 4 at 0.45 and one third, and mode 2 at 0.2 and 0.05.
TEST(BaseTransform, RatioAndKernelFollowTheShownSize) {
    struct Case {
        const char* what;
        double croppedWidth;
        double croppedHeight;
        double sizeX;  // transformer size, used with the full mask
        double sizeY;
        int canvasWidth;
        int canvasHeight;
        int mask;
        float ratio;
        int mode;
        int taps;  // LinearEx taps, 0 when another kernel
    };
    const Case cases[] = {
        {"fit: exactly one half", 3840, 2160, 1, 1, 1920, 1080, kCtrlMaskPixelFilters, 0.5f, 1, 0},
        {"fit: one third as a float", 3000, 3000, 1, 1, 1000, 1000, kCtrlMaskPixelFilters, float(1.0 / 3.0), 4, 0},
        {"fit: a twentieth", 2000, 2000, 1, 1, 100, 100, kCtrlMaskPixelFilters, 0.05f, 2, 10},
        {"fit: by the height", 1000, 2000, 1, 1, 1920, 1080, kCtrlMaskPixelFilters, 0.54f, 1, 0},
        {"fit: shown larger never enlarges", 100, 100, 1, 1, 1920, 1080, kCtrlMaskPixelFilters, 1.0f, 1, 0},
        {"full: flipped size counts by its absolute value", 1920, 1080, -0.5, 0.5, 1920, 1080, kCtrlMaskFull, 0.5f,
         1, 0},
        {"full: the smaller axis wins", 1920, 1080, -0.2, 0.5, 1920, 1080, kCtrlMaskFull, 0.2f, 2, 6},
        {"full: just below one half", 1920, 1080, 0.45, 0.9, 1920, 1080, kCtrlMaskFull, 0.45f, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NormalizedRect rect;
        rect.sizeX = c.sizeX;
        rect.sizeY = c.sizeY;
        CBaseTransform filter;
        filter.updateScale(c.croppedWidth, c.croppedHeight, &rect, c.canvasWidth, c.canvasHeight, c.mask);
        EXPECT_FLOAT_EQ(filter.getRatio(), c.ratio);
        EXPECT_EQ(filter.getMode(), c.mode);
        // Only the mode 2 rows carry a tap count. It grows as the ratio falls: 6 taps at 0.2, 10
        // at 0.05.
        if (c.taps != 0) {
            EXPECT_EQ(CBaseTransform::linearExTaps(filter.getRatio()), c.taps);
        }
    }
}

TEST(BaseTransform, ResetClearsOrientationButKeepsTheScaleChoice) {
    CBaseTransform filter;
    filter.setBaseInfo(640, 480, 90, true);
    // With the pixel-filter mask a null rect is accepted. 1600 / 4000 gives 0.4, below one half,
    // so the mode moves off its starting value and the checks after reset() can tell a kept choice
    // from a default one.
    filter.updateScale(4000, 4000, nullptr, 1600, 1600, kCtrlMaskPixelFilters);
    filter.reset();
    EXPECT_EQ(filter.getAngle(), 0);
    EXPECT_FALSE(filter.isVFlip());
    EXPECT_FALSE(filter.isValid());
    EXPECT_FLOAT_EQ(filter.getRatio(), 0.4f);
    EXPECT_EQ(filter.getMode(), CBaseTransform::BiCubicTriangular);
}

TEST(BaseTransform, JsonKeepsTheAngleAsWrittenAndDefaultsMissingOrientation) {
    CBaseTransform filter;
    filter.setBaseInfo(1920, 1080, -90, false);
    // The document owns the allocator behind the written value, so it has to be declared first and
    // outlive it.
    rapidjson::Document doc;
    const rapidjson::Value object = filter.writeJson(doc.GetAllocator());
    ASSERT_TRUE(object["angle"].IsInt());
    // The sign is kept: -90 is not turned into 270.
    EXPECT_EQ(object["angle"].GetInt(), -90);
    EXPECT_FALSE(object["vFlip"].GetBool());
    // Members keep the order in which they were added, so this pins "vFlip" as the last one
    // written.
    const auto last = object.MemberEnd() - 1;
    EXPECT_STREQ(last->name.GetString(), "vFlip");

    // Without "angle" and "vFlip": upright, and valid as "baseData" says.
    CBaseTransform read;
    // Start from a turned and flipped filter. On a new one, angle 0 and no flip would hold even if
    // readJson left missing fields untouched.
    read.setBaseInfo(1920, 1080, 180, true);
    const rapidjson::Document bare = parseJson(
        R"({"version":0,"baseData":{"version":0,"valid":true,"fileTotalDuration":1,"fileCuttedStart":0,)"
        R"("fileCuttedDuration":1,"blockDuration":1}})");
    ASSERT_EQ(read.readJson(bare), 0);
    EXPECT_EQ(read.getAngle(), 0);
    EXPECT_FALSE(read.isVFlip());
    EXPECT_TRUE(read.isValid());
    EXPECT_EQ(read.model, glm::mat4(1.0f));
}

// ---- GL --------------------------------------------------------------------------------------------

using BaseTransformGl = FilterGlFixture;

// The channels depend on x and y in different ways, so a swapped axis or a shift by one texel
// changes the result. Pixel (2, 1), for example, is 123, 59, 48, 138. Alpha stays within 128 to
// 255.
Picture pattern(int size) {
    return makePicture(size, size, [](int x, int y) {
        return Rgba{(x * 53 + y * 17) % 256, (x * x * 7 + y * 31) % 256, ((x ^ y) * 16) % 256,
                    128 + (x * y * 5) % 128};
    });
}

// Reflects an index at the border and repeats the edge texel: for n = 16, -1 gives 0, -2 gives 1,
// 16 gives 15 and 17 gives 14. It reflects once, so i must lie within -n to 2n - 1.
int mirror(int i, int n) {
    if (i < 0) {
        return -1 - i;
    }
    if (i >= n) {
        return 2 * n - 1 - i;
    }
    return i;
}

struct BaseTransformColor4 {
    double c[4] = {0, 0, 0, 0};
};

BaseTransformColor4 texel(const Picture& p, int x, int y) {
    const Rgba v = p.at(mirror(x, p.width), mirror(y, p.height));
    return BaseTransformColor4{{v.r / 255.0, v.g / 255.0, v.b / 255.0, v.a / 255.0}};
}

double triangular(double x) {
    return 1.0 - std::abs(x) / 2.0;
}

// The factor 0.75 stretches a curve that ends at 1.5 so that it ends at a distance of 2, the reach
// of four taps. Distances 0.5 and 1.5 weigh about 0.609 and 0.070.
double bell(double x) {
    const double f = 0.75 * x;
    if (f > -1.5 && f < -0.5) {
        return 0.5 * (f + 1.5) * (f + 1.5);
    }
    if (f > -0.5 && f < 0.5) {
        return 0.75 - f * f;
    }
    if (f > 0.5 && f < 1.5) {
        return 0.5 * (f - 1.5) * (f - 1.5);
    }
    return 0.0;
}

// Distances 0.5 and 1.5 weigh about 0.479 and 0.021. No weight is negative, so this kernel blurs
// but never overshoots.
double bspline(double x) {
    const double f = std::abs(x);
    if (f <= 1.0) {
        return 2.0 / 3.0 + f * f * f / 2.0 - f * f;
    }
    return f <= 2.0 ? (2.0 - f) * (2.0 - f) * (2.0 - f) / 6.0 : 0.0;
}

// With b = 0 and c = 0.5, distances 0.5 and 1.5 weigh 0.5625 and -0.0625. The negative outer taps
// can push a sum below 0 or above 1, which is why expectNear clamps the reference.
double catmullRom(double x) {
    const double b = 0.0;
    const double c = 0.5;
    const double f = std::abs(x);
    if (f < 1.0) {
        return ((12 - 9 * b - 6 * c) * f * f * f + (-18 + 12 * b + 6 * c) * f * f + (6 - 2 * b)) / 6.0;
    }
    if (f < 2.0) {
        return ((-b - 6 * c) * f * f * f + (6 * b + 30 * c) * f * f + (-12 * b - 48 * c) * f + 8 * b + 24 * c) / 6.0;
    }
    return 0.0;
}

// The output pixel (x, y) of a same-size pass: the fragment sits at a texel centre, so the fraction
// of each axis is one half and every tap lands on a texel.
BaseTransformColor4 reference(int kernel, const Picture& p, int x, int y) {
    BaseTransformColor4 out;
    auto add = [&](const BaseTransformColor4& c, double w) {
        for (int k = 0; k < 4; ++k) {
            out.c[k] += c.c[k] * w;
        }
    };
    switch (kernel) {
        case 1:
            return texel(p, x, y);
        case 2:  // 2 x 2 box at ratio 1
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    add(texel(p, x + i, y + j), 0.25);
                }
            }
            return out;
        // Bilinear filtering with both fractions at one half gives all four neighbours the same
        // weight, so at this size the result equals that of kernel 2.
        case 3:
            add(texel(p, x, y), 0.25);
            add(texel(p, x + 1, y), 0.25);
            add(texel(p, x, y + 1), 0.25);
            add(texel(p, x + 1, y + 1), 0.25);
            return out;
        default: {
            const std::function<double(double)> kernels[] = {triangular, bell, bspline, catmullRom};
            // Kernels 4 to 7 map to entries 0 to 3; a number outside that range would index past
            // the array.
            const auto& k = kernels[kernel - 4];
            double weights = 0.0;
            for (int m = -1; m <= 2; ++m) {
                for (int n = -1; n <= 2; ++n) {
                    // The fragment lies half a texel past texel (x, y), so m and n from -1 to 2
                    // give distances of 1.5, 0.5, 0.5 and 1.5 on each axis. The four curves are
                    // symmetric, so the opposite signs for m and n don't matter.
                    const double w = k(m - 0.5) * k(0.5 - n);
                    add(texel(p, x + m, y + n), w);
                    weights += w;
                }
            }
            // Not every kernel sums to 1: the triangular weights add up to 2 per axis, so 4 over
            // the 16 taps. Without this division the colour would be four times too bright.
            for (double& v : out.c) {
                v /= weights;
            }
            return out;
        }
    }
}

void expectNear(const Rgba& got, const BaseTransformColor4& want, int x, int y) {
    const int values[4] = {got.r, got.g, got.b, got.a};
    for (int k = 0; k < 4; ++k) {
        const double expected = std::clamp(want.c[k], 0.0, 1.0) * 255.0;
        // One 8-bit step of tolerance, with a tiny extra so that a difference of exactly 1 isn't
        // lost to rounding in the double.
        EXPECT_NEAR(values[k], expected, 1.0 + 1e-9) << "pixel " << x << "," << y << " channel " << k;
    }
}

TEST_F(BaseTransformGl, EachKernelMatchesItsFormula) {
    OverrideGuard guard;
    const Picture input = pattern(16);
    TextureHolder source;
    upload(source.get(), input);
    for (int kernel = 1; kernel <= CBaseTransform::kScaleFunctionCount; ++kernel) {
        SCOPED_TRACE(testing::Message() << "kernel " << kernel);
        ASSERT_NE(CBaseTransform::getProgramForMode(kernel), 0u);
        CBaseTransform filter;
        filter.setBaseInfo(16, 16, 0, true);  // valid, same size
        CBaseTransform::setScaleFunctionOverride(kernel);
        ASSERT_EQ(filter.getProgram(), CBaseTransform::getProgramForMode(kernel));
        // A new destination for each kernel, so a pass that draws nothing can't be matched against
        // the previous kernel's output.
        TextureHolder destination;
        int width = 16;
        int height = 16;
        ASSERT_TRUE(filter.render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(),
                                  nullptr, nullptr, nullptr, 16, 16, width, height));
        EXPECT_EQ(width, 16);
        const Picture out = download(destination.get());
        ASSERT_EQ(out.width, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                expectNear(out.at(x, y), reference(kernel, input, x, y), x, y);
            }
        }
    }
}

TEST_F(BaseTransformGl, OverrideSelectsTheProgramForEveryInstance) {
    OverrideGuard guard;
    CBaseTransform linear;
    CBaseTransform box;
    // 100 / 1000 gives ratio 0.1 and so a mode other than the default one. The two filters start
    // on different programs, which lets the override be seen to replace both.
    box.updateScale(1000, 1000, nullptr, 100, 100, kCtrlMaskPixelFilters);
    ASSERT_EQ(box.getMode(), CBaseTransform::LinearEx);
    EXPECT_EQ(linear.getProgram(), CBaseTransform::getProgramForMode(1));
    EXPECT_EQ(box.getProgram(), CBaseTransform::getProgramForMode(2));
    CBaseTransform::setScaleFunctionOverride(6);
    EXPECT_EQ(linear.getProgram(), CBaseTransform::getProgramForMode(6));
    EXPECT_EQ(box.getProgram(), CBaseTransform::getProgramForMode(6));
    CBaseTransform::setScaleFunctionOverride(9);  // no such program: no pass
    EXPECT_EQ(linear.getProgram(), 0u);
    // The rotation makes the filter valid, so the refused render below comes from the missing
    // program and not from an unset orientation.
    linear.setBaseInfo(16, 16, 90, false);
    TextureHolder source;
    TextureHolder destination;
    upload(source.get(), pattern(16));
    int width = 16;
    int height = 16;
    EXPECT_FALSE(linear.render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(),
                               nullptr, nullptr, nullptr, 16, 16, width, height));
}

TEST_F(BaseTransformGl, StrongReductionAveragesTenByTenTexels) {
    const Picture input = pattern(15);  // odd, so the single output pixel samples texel centres
    TextureHolder source;
    upload(source.get(), input);
    CBaseTransform filter;
    // 15 / 300 is 0.05, and 15 * 0.05 = 0.75 pixel still has to give a 1x1 output. Its centre maps
    // to 7.5 in the source, the centre of texel 7.
    filter.updateScale(300, 300, nullptr, 15, 15, kCtrlMaskPixelFilters);
    ASSERT_EQ(filter.getMode(), CBaseTransform::LinearEx);
    ASSERT_FLOAT_EQ(filter.getRatio(), 0.05f);
    TextureHolder destination;
    int width = 15;
    int height = 15;
    ASSERT_TRUE(filter.render(&painter(), kCtrlMaskPixelFilters, fbo.get(), quad(), destination.get(),
                              source.get(), nullptr, nullptr, nullptr, 15, 15, width, height));
    ASSERT_EQ(width, 1);
    ASSERT_EQ(height, 1);
    BaseTransformColor4 mean;
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            // The ten taps per axis start at texel 7 and run to 16, two past the edge of a 15
            // texel picture; mirror() turns 15 into 14 and 16 into 13.
            const BaseTransformColor4 c = texel(input, 7 + i, 7 + j);
            for (int k = 0; k < 4; ++k) {
                mean.c[k] += c.c[k] / 100.0;
            }
        }
    }
    expectNear(download(destination.get()).at(0, 0), mean, 0, 0);
}

TEST_F(BaseTransformGl, ATinyFrameNeverShrinksBelowOnePixel) {
    TextureHolder source;
    upload(source.get(), makePicture(1, 1, [](int, int) { return Rgba{10, 20, 30, 255}; }));
    CBaseTransform filter;
    // The ratio 1 / 5 would make the output 0.2 pixel wide. The size must stay 1, and averaging
    // equal texels must return the colour unchanged.
    filter.updateScale(5, 5, nullptr, 1, 1, kCtrlMaskPixelFilters);
    ASSERT_FLOAT_EQ(filter.getRatio(), 0.2f);
    TextureHolder destination;
    int width = 1;
    int height = 1;
    ASSERT_TRUE(filter.render(&painter(), kCtrlMaskPixelFilters, fbo.get(), quad(), destination.get(),
                              source.get(), nullptr, nullptr, nullptr, 1, 1, width, height));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    const Rgba got = download(destination.get()).at(0, 0);
    EXPECT_EQ(got.r, 10);
    EXPECT_EQ(got.b, 30);
}

}  // namespace
