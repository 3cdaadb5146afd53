// The compositing: fade durations that follow the clip, the effective opacity, the valid rule, its
// JSON, and the 23 blend programs against CPU references of their formulas.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "VfilterTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/VideoTexture.h"
#include "vfilter/CCompositing.h"

namespace {

constexpr double kTol = 1e-9;

// A clip without cuts whose length is the given number of seconds. From 2 s up, setBaseInfo leaves
// both fades at 1 s, and the tests below build on that starting state.
CCompositing clip(double seconds) {
    CCompositing c;
    c.setBaseInfo(0.0, seconds, seconds, 0.0, 0.0, seconds);
    return c;
}

// The default fade is 1 s, or half the clip when it is shorter than 2 s: 1.5 s gives 0.75. If the
// fade-in switch is already on, both fades keep their 1 s.
TEST(Compositing, DefaultFadesHalveOnShortClips) {
    struct Case {
        double seconds;
        bool enabled;
        double fade;
    };
    const Case cases[] = {{1.5, false, 0.75}, {3.0, false, 1.0}, {2.0, false, 1.0}, {1.5, true, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CCompositing comp;
        // Has to come before setBaseInfo, because the choice between halving and keeping the fades
        // is made there.
        comp.setFadeEnabled(true, c.enabled);
        int calls = 0;
        // The counter travels through the user pointer, since a lambda that captures nothing is
        // what converts to a plain function pointer.
        comp.setCallback(&calls, [](void* u) { ++*static_cast<int*>(u); });
        comp.setBaseInfo(0.0, c.seconds, c.seconds, 0.0, 0.0, c.seconds);
        EXPECT_NEAR(comp.getFadeDuration(true), c.fade, kTol);
        EXPECT_NEAR(comp.getFadeDuration(false), c.fade, kTol);
        // Both fades are settled in one call, yet the listener hears of it once.
        EXPECT_EQ(calls, 1);
        bool isDefault = false;
        double maximum = 0.0;
        comp.getFadeDuration(true, &isDefault, &maximum);
        // The default depends on the clip length. On the 1.5 s clip it is 0.75, so the 1 s kept by
        // the enabled row counts as changed; from 2 s up, 1 s is the default itself.
        EXPECT_EQ(isDefault, !c.enabled || c.seconds >= 2.0);
        EXPECT_DOUBLE_EQ(maximum, c.seconds);
    }
}

TEST(Compositing, SettingAFadeShortensTheOtherToFit) {
    struct Case {
        bool fadeIn;
        double value;
        double wantIn;
        double wantOut;
    };
    // All rows use a 4 s clip that starts with 1 s fades. The new value is first limited to 0 up
    // to the clip length, then the other fade gives way: 3.5 leaves 0.5, 12 becomes 4 and leaves
    // 0, while 2 leaves room and the other stays at 1.
    const Case cases[] = {
        {true, 3.5, 3.5, 0.5}, {true, 12.0, 4.0, 0.0}, {false, 3.0, 1.0, 3.0},
        {true, 2.0, 2.0, 1.0}, {true, -1.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fadeIn ? "in " : "out ") << c.value);
        CCompositing comp = clip(4.0);
        int calls = 0;
        comp.setCallback(&calls, [](void* u) { ++*static_cast<int*>(u); });
        // Starts as true so that the check below proves the setter wrote to it.
        bool isDefault = true;
        comp.setFadeDuration(c.fadeIn, &isDefault, c.value);
        EXPECT_NEAR(comp.getFadeDuration(true), c.wantIn, kTol);
        EXPECT_NEAR(comp.getFadeDuration(false), c.wantOut, kTol);
        EXPECT_FALSE(isDefault);
        EXPECT_EQ(calls, 1);
    }
    // On a long clip a fixed limit applies in place of the clip length: 25 s is cut to 10 s
    // although the clip has 30. A null flag pointer is accepted.
    CCompositing longClip = clip(30.0);
    longClip.setFadeDuration(true, nullptr, 25.0);
    EXPECT_DOUBLE_EQ(longClip.getFadeDuration(true), 10.0);
}

TEST(Compositing, FadesFollowSpeedChangesAndTrims) {
    // Fades of 1 s and 2 s no longer fit when the clip shrinks to 2 s, so both are scaled by 2/3
    // to fill it exactly. Their proportion is kept, unlike in setFadeDuration, where only the
    // other fade gives way.
    CCompositing halved = clip(4.0);
    halved.setFadeDuration(false, nullptr, 2.0);
    halved.setBlockDuration(2.0);
    EXPECT_NEAR(halved.getFadeDuration(true), 2.0 / 3.0, kTol);
    EXPECT_NEAR(halved.getFadeDuration(false), 4.0 / 3.0, kTol);
    EXPECT_DOUBLE_EQ(halved.getBlockDuration(), 2.0);

    // A longer block leaves the fades alone; they are not stretched with the clip.
    CCompositing slowed = clip(4.0);
    slowed.setBlockDuration(8.0);
    EXPECT_DOUBLE_EQ(slowed.getFadeDuration(true), 1.0);

    struct Trim {
        double startCut;
        double endCut;
        double wantIn;
        double wantOut;
    };
    // A cut eats into the fade at its own end and leaves the other one alone. A start cut counts
    // as positive and an end cut as negative: 0.4 leaves 0.6 of the 1 s fade-in, -0.3 leaves 0.7
    // of the fade-out, and a cut longer than the fade leaves 0, not a negative length.
    const Trim trims[] = {{0.4, 0.0, 0.6, 1.0}, {1.5, 0.0, 0.0, 1.0}, {0.0, -0.3, 1.0, 0.7}, {0.0, -2.0, 1.0, 0.0}};
    for (const Trim& t : trims) {
        SCOPED_TRACE(testing::Message() << t.startCut << " " << t.endCut);
        // The first setBaseInfo, inside clip(), gives the 1 s fades; the second one below then
        // applies the cuts to them.
        CCompositing comp = clip(5.0);
        comp.setFadeEnabled(true, true);
        comp.setBaseInfo(0.0, 4.0, 5.0, t.startCut, t.endCut, 4.0);
        EXPECT_NEAR(comp.getFadeDuration(true), t.wantIn, kTol);
        EXPECT_NEAR(comp.getFadeDuration(false), t.wantOut, kTol);
    }
}

TEST(Compositing, OverlayFadesScaleTheOpacity) {
    struct Case {
        bool overlay;
        bool in;
        bool out;
        double t;
        double want;
    };
    // A 4 s clip at opacity 0.8 with a 2 s fade-in and a 1 s fade-out.
    const Case cases[] = {
        {true, true, false, 1.0, 0.4},  {true, true, false, 0.0, 0.0},  {true, true, false, 2.5, 0.8},
        {true, false, false, 1.0, 0.8}, {true, false, true, 3.5, 0.4},  {true, true, true, 3.75, 0.2},
        {false, true, true, 1.0, 0.8},  {true, false, true, 4.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " in " << c.in << " out " << c.out);
        CCompositing comp = clip(4.0);
        comp.setOverlay(c.overlay);
        comp.setOpacity(0.8);
        // 2 s and 1 s fit into 4 s together, so neither call shortens the fade set by the other.
        comp.setFadeDuration(true, nullptr, 2.0);
        comp.setFadeDuration(false, nullptr, 1.0);
        comp.setFadeEnabled(true, c.in);
        comp.setFadeEnabled(false, c.out);
        EXPECT_NEAR(comp.effectiveOpacity(c.t), c.want, kTol);
    }
    // Overlapping fades: the fade-out wins.
    CCompositing overlap = clip(2.0);
    overlap.setOverlay(true);
    // 1.5 s and 0.5 s fill the 2 s clip exactly, so both lengths stay as set. At 1.6 s there are
    // 0.4 s left of the 0.5 s fade-out, which gives 0.8.
    overlap.setFadeDuration(true, nullptr, 1.5);
    overlap.setFadeDuration(false, nullptr, 0.5);
    overlap.setFadeEnabled(true, true);
    overlap.setFadeEnabled(false, true);
    EXPECT_NEAR(overlap.effectiveOpacity(1.6), 0.4 / 0.5, kTol);
}

// A clip at mode 0, full opacity and with no working fade has nothing to do and is not valid. Each
// step below changes one of these and checks that validity follows.
TEST(Compositing, ValidUnlessEverythingIsAtItsDefault) {
    CCompositing comp = clip(4.0);
    EXPECT_FALSE(comp.isValid());
    bool isDefault = true;
    comp.setMode(3, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(comp.isValid());
    comp.setMode(0, &isDefault);
    EXPECT_TRUE(isDefault);
    EXPECT_FALSE(comp.isValid());
    // Off by 1e-7: the setter compares exactly and reports a changed value, while isValid() and
    // the getter allow a small tolerance and still treat it as 1.
    comp.setOpacity(0.9999999, &isDefault);
    EXPECT_FALSE(isDefault);  // the setter asks for exactly 1
    EXPECT_FALSE(comp.isValid());
    comp.getOpacity(&isDefault);
    EXPECT_TRUE(isDefault);
    // A switched-on fade makes the clip valid only while it has a length, so setting that length
    // to 0 below undoes it.
    comp.setFadeEnabled(false, true);
    EXPECT_TRUE(comp.isValid());
    comp.setFadeDuration(false, nullptr, 0.0);
    EXPECT_FALSE(comp.isValid());
    comp.setMode(5);
    comp.setOpacity(0.5);
    // Puts mode and opacity back but leaves the fade-out switch on. The clip is still not valid
    // because that fade's length was set to 0 above.
    comp.reset();
    EXPECT_FALSE(comp.isValid());
    EXPECT_EQ(comp.getMode(), 0);
    EXPECT_TRUE(comp.isFadeEnabled(false));  // the fades stay
}

TEST(Compositing, JsonKeepsTheFileKeyOfTheFadeInSwitch) {
    CCompositing comp = clip(4.0);
    comp.setFadeEnabled(true, true);
    rapidjson::Document doc;
    const rapidjson::Value object = comp.writeJson(doc.GetAllocator());
    // The key is matched letter for letter. Writing it in another spelling would change the format
    // that stored projects are read by.
    ASSERT_TRUE(object.HasMember("fadeInEnabeld"));
    EXPECT_TRUE(object["fadeInEnabeld"].GetBool());
    EXPECT_FALSE(object.HasMember("fadeInEnabled"));
    // The expected order of the members, not just their presence. The loop walks both lists
    // together and stops at the end of the object before reading past it.
    const char* keys[] = {"version", "baseData", "mode", "opacity", "fadeInDuration", "fadeOutDuration",
                          "fadeInEnabeld", "fadeOutEnabled"};
    auto it = object.MemberBegin();
    for (const char* key : keys) {
        ASSERT_NE(it, object.MemberEnd());
        EXPECT_STREQ(it->name.GetString(), key);
        ++it;
    }
}

// ---- GL --------------------------------------------------------------------------------------------

struct Rgbad {
    double v[4];
};

// The three weights add up to 1, so white gives 1 and a grey gives its own value.
double lum(const Rgbad& c) {
    return 0.2125 * c.v[0] + 0.7154 * c.v[1] + 0.0721 * c.v[2];
}

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// Joins two formulas without a visible edge: the first up to a luminance of 0.45, the second above
// 0.55, and a linear mix between them. The band is 0.1 wide, hence the factor 10; at 0.5 each
// counts half.
std::array<double, 3> pick(const std::array<double, 3>& t1, const std::array<double, 3>& t2, double l) {
    if (l <= 0.45) {
        return t1;
    }
    if (l > 0.55) {
        return t2;
    }
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = t1[i] + (t2[i] - t1[i]) * (l - 0.45) * 10.0;
    }
    return out;
}

std::array<double, 3> rgb2hsv(const Rgbad& c) {
    // The same meaning and argument order as step() in GLSL: the edge comes first, and x equal to
    // the edge gives 1.
    auto step = [](double edge, double x) { return x < edge ? 0.0 : 1.0; };
    auto mix4 = [](std::array<double, 4> a, std::array<double, 4> b, double t) {
        for (int i = 0; i < 4; ++i) {
            a[i] = a[i] + (b[i] - a[i]) * t;
        }
        return a;
    };
    const double r = c.v[0];
    const double g = c.v[1];
    const double b = c.v[2];
    const std::array<double, 4> k{0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0};
    // The two mixes act as branches that sort the channels, so that q[0] ends up as the largest,
    // with the hue offset that belongs to it in q[2]. Pure green gives q = 1, 0, -1/3, 0, so hue
    // 1/3, saturation 1 and value 1.
    const auto p = mix4({b, g, k[3], k[2]}, {g, b, k[0], k[1]}, step(b, g));
    const auto q = mix4({p[0], p[1], p[3], r}, {r, p[1], p[2], p[0]}, step(p[0], r));
    const double d = q[0] - std::min(q[3], q[1]);
    // Keeps both divisions finite. For a grey d is 0 and so is q[3] - q[1], which gives hue 0 and
    // saturation 0; for black the saturation becomes 0 / e.
    const double e = 1.0e-10;
    return {std::abs(q[2] + (q[3] - q[1]) / (6.0 * d + e)), d / (q[0] + e), q[0]};
}

// Inverse of rgb2hsv. Each channel reads the same trapezoid curve at the hue shifted by a third,
// then saturation fades it towards white and value scales it. Hue 1/3 at full saturation and value
// gives 0, 1, 0 again.
std::array<double, 3> hsv2rgb(const std::array<double, 3>& c) {
    const double k[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double x = c[0] + k[i];
        const double p = std::abs((x - std::floor(x)) * 6.0 - 3.0);
        out[i] = c[2] * (1.0 + (clamp01(p - 1.0) - 1.0) * c[1]);
    }
    return out;
}

// The formula of each mode, in double precision, clamped to what an 8-bit target holds.
Rgbad blend(int mode, const Rgbad& b, const Rgbad& s, double opacity) {
    const double eps = 1e-5;
    // Mode 0 returns early because it weighs the colours by both alphas, while the other modes
    // share the mix at the end. Opaque red 200 under an opaque clip of 0 at opacity 0.5 gives a2 =
    // 0.5, a = 1 and 100.
    if (mode == 0) {
        const double a2 = s.v[3] * opacity;
        const double a = b.v[3] + a2 - b.v[3] * a2;
        // With both pixels transparent the division by a would be 0 / 0, so the result is defined
        // as transparent black.
        if (a < eps) {
            return {{0, 0, 0, 0}};
        }
        Rgbad out{};
        for (int i = 0; i < 3; ++i) {
            out.v[i] = clamp01((b.v[i] * b.v[3] * (1.0 - a2) + s.v[i] * a2) / a);
        }
        out.v[3] = clamp01(a);
        return out;
    }
    // Alpha starts at 1 and stays there for the modes that go through rgb, lights or hsv; only
    // those using all run their formula on alpha too.
    Rgbad t{{0, 0, 0, 1}};
    auto rgb = [&](auto f) {
        for (int i = 0; i < 3; ++i) {
            t.v[i] = f(b.v[i], s.v[i]);
        }
    };
    auto all = [&](auto f) {
        for (int i = 0; i < 4; ++i) {
            t.v[i] = f(b.v[i], s.v[i]);
        }
    };
    auto lights = [&](auto f1, auto f2, double l) {
        std::array<double, 3> t1{};
        std::array<double, 3> t2{};
        for (int i = 0; i < 3; ++i) {
            t1[i] = f1(b.v[i], s.v[i]);
            t2[i] = f2(b.v[i], s.v[i]);
        }
        const auto r = pick(t1, t2, l);
        for (int i = 0; i < 3; ++i) {
            t.v[i] = r[i];
        }
    };
    auto overlayLow = [](double x, double y) { return clamp01(2 * x * y); };
    auto overlayHigh = [](double x, double y) { return clamp01(1 - 2 * (1 - x) * (1 - y)); };
    // Each flag picks where a component comes from: nonzero takes it from the clip s, 0 from the
    // background b. Mode 20 takes the hue of the clip, 21 its hue and saturation, 22 its value.
    auto hsv = [&](int hueFrom, int satFrom, int valFrom) {
        const auto hb = rgb2hsv(b);
        const auto hs = rgb2hsv(s);
        const auto r = hsv2rgb({(hueFrom ? hs : hb)[0], (satFrom ? hs : hb)[1], (valFrom ? hs : hb)[2]});
        for (int i = 0; i < 3; ++i) {
            t.v[i] = clamp01(r[i]);
        }
    };
    switch (mode) {
        case 1: all([](double x, double y) { return std::min(x, y); }); break;
        case 2: all([](double x, double y) { return x * y; }); break;
        // With y = 0 the numerator is x - 1, at most 0, so dividing by eps gives a large negative
        // number or 0 and the clamp makes it 0.
        case 3: rgb([&](double x, double y) { return clamp01((x + y - 1) / std::max(y, eps)); }); break;
        case 4: rgb([](double x, double y) { return clamp01(x + y - 1); }); break;
        case 5: all([](double x, double y) { return std::max(x, y); }); break;
        case 6: rgb([](double x, double y) { return clamp01(1 - (1 - x) * (1 - y)); }); break;
        // With y = 1 the divisor is eps: a black x stays 0, and the other probe values shoot past
        // 1 and are clamped to 1.
        case 7: rgb([&](double x, double y) { return clamp01(x / std::max(1 - y, eps)); }); break;
        case 8: rgb([](double x, double y) { return clamp01(x + y); }); break;
        // Modes 9 and 11 use the same two formulas. They differ in whose luminance chooses between
        // them: the background here, the clip in mode 11.
        case 9: lights(overlayLow, overlayHigh, lum(b)); break;
        case 10:
            lights([](double x, double y) { return clamp01(x + (2 * y - 1) * (x - x * x)); },
                   [](double x, double y) { return clamp01(x + (2 * y - 1) * (std::sqrt(x) - x)); }, lum(s));
            break;
        case 11: lights(overlayLow, overlayHigh, lum(s)); break;
        case 12:
            lights([&](double x, double y) { return clamp01(1 - (1 - x) / std::max(2 * y, eps)); },
                   [&](double x, double y) { return clamp01(x / std::max(2 * (1 - y), eps)); }, lum(s));
            break;
        case 13: rgb([](double x, double y) { return clamp01(2 * y + x - 1); }); break;
        case 14: rgb([](double x, double y) { return std::min(std::max(x, clamp01(2 * y - 1)), clamp01(2 * y)); }); break;
        // A hard jump from 0 to 1 where the sum reaches 1, so a tiny rounding difference would
        // flip the result. Two white channels give 2, which the clamp in the final mix brings back
        // to 1.
        case 15: rgb([](double x, double y) { return std::floor(x + y); }); break;
        case 16: rgb([](double x, double y) { return std::abs(y - x); }); break;
        case 17: rgb([](double x, double y) { return clamp01(x + y - 2 * x * y); }); break;
        case 18: rgb([](double x, double y) { return clamp01(x - y); }); break;
        case 19: rgb([&](double x, double y) { return clamp01(x / std::max(y, eps)); }); break;
        case 20: hsv(1, 0, 0); break;
        case 21: hsv(1, 1, 0); break;
        default: hsv(0, 0, 1); break;
    }
    // The blended colour counts by the clip's alpha times the opacity: alpha 128 at 0.75 gives
    // about 0.376. The background's alpha doesn't change this weight; it is only mixed as the
    // fourth channel.
    const double k = s.v[3] * opacity;
    Rgbad out{};
    for (int i = 0; i < 4; ++i) {
        out.v[i] = clamp01(b.v[i] * (1 - k) + t.v[i] * k);
    }
    return out;
}

// Probe colours: channel values whose pairwise sums never land on 255 except with 0 (so floor() of
// the hard mix is exact), with transparent, translucent and opaque alphas.
const Rgba kProbes[16] = {
    {0, 0, 0, 255},       {255, 255, 255, 255}, {255, 0, 0, 255},     {0, 255, 0, 180},
    {20, 64, 230, 255},   {230, 180, 20, 128},  {128, 128, 128, 255}, {100, 20, 180, 64},
    {180, 230, 100, 255}, {64, 100, 128, 0},    {255, 128, 0, 230},   {20, 20, 20, 255},
    {230, 230, 230, 100}, {128, 0, 255, 255},   {100, 180, 64, 20},   {0, 64, 100, 255},
};

Rgbad unit(const Rgba& c) {
    return {{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}};
}

// Draws all 256 pairs of probe colours in one 16x16 pass. A test calls composite() to fill the
// destination and then expectBlend() to compare it with blend(); the destination is shared, so the
// order matters.
class CompositingGl : public FilterGlFixture {
protected:
    void SetUp() override {
        FilterGlFixture::SetUp();
        // Without a current context the textures can't be created, so SetUp stops here and leaves
        // the pointers empty.
        if (!current_) {
            return;
        }
        background = std::make_unique<TextureHolder>();
        source = std::make_unique<TextureHolder>();
        destination = std::make_unique<TextureHolder>();
        // Background pixel (x, y) holds probe x, the clip's pixel probe y: every pair once.
        upload(background->get(), makePicture(16, 16, [](int x, int) { return kProbes[x]; }));
        upload(source->get(), makePicture(16, 16, [](int, int y) { return kProbes[y]; }));
    }

    void TearDown() override {
        // The textures go while the context is still current.
        background.reset();
        source.reset();
        destination.reset();
        FilterGlFixture::TearDown();
    }

    bool composite(CCompositing& comp, double clipTime, int mask = kCtrlMaskFull) {
        FrameNode node;
        // The time within the clip reaches the fades through the frame node, which only has to
        // live as long as the render call.
        node.blockTime = clipTime;
        int width = 16;
        int height = 16;
        return comp.render(&painter(), mask, fbo.get(), quad(), destination->get(), source->get(), background->get(),
                           nullptr, &node, 16, 16, width, height);
    }

    void expectBlend(int mode, double opacity) {
        const Picture out = download(destination->get());
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep the
        // loops below from reading a picture of the wrong size.
        ASSERT_EQ(out.width, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const Rgbad want = blend(mode, unit(kProbes[x]), unit(kProbes[y]), opacity);
                const Rgba got = out.at(x, y);
                const int values[4] = {got.r, got.g, got.b, got.a};
                for (int k = 0; k < 4; ++k) {
                    // Two 8-bit steps of tolerance between the shader's result and the
                    // double-precision reference.
                    EXPECT_NEAR(values[k], want.v[k] * 255.0, 2.0)
                        << "mode " << mode << " background " << x << " clip " << y << " channel " << k;
                }
            }
        }
    }

    // Held by pointer so that SetUp can create the textures after the context is current and
    // TearDown can release them before it goes.
    std::unique_ptr<TextureHolder> background;
    std::unique_ptr<TextureHolder> source;
    std::unique_ptr<TextureHolder> destination;
};

TEST_F(CompositingGl, EveryModeMatchesItsFormula) {
    for (int mode = 0; mode < CCompositing::kModeCount; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ASSERT_NE(CCompositing::getProgramForMode(mode), 0u);
        CCompositing comp = clip(4.0);
        // The overlay flag is needed for the chosen mode to be used at all. No fade is switched
        // on, so the opacity at 2 s is the plain 0.75.
        comp.setOverlay(true);
        comp.setMode(mode);
        comp.setOpacity(0.75);
        ASSERT_TRUE(composite(comp, 2.0));
        expectBlend(mode, 0.75);
    }
}

TEST_F(CompositingGl, NormalModeAtHalfOpacityAveragesOverAnOpaqueBackground) {
    upload(background->get(), makePicture(16, 16, [](int, int) { return Rgba{200, 40, 100, 255}; }));
    upload(source->get(), makePicture(16, 16, [](int, int) { return Rgba{0, 240, 50, 255}; }));
    CCompositing comp = clip(4.0);
    comp.setOpacity(0.5);
    ASSERT_TRUE(composite(comp, 2.0));
    const Rgba got = download(destination->get()).at(5, 5);
    // Half of each colour: (200 + 0) / 2, (40 + 240) / 2 and (100 + 50) / 2. The clip isn't on an
    // overlay track here, so opacity applies there as well.
    EXPECT_NEAR(got.r, 100, 1);
    EXPECT_NEAR(got.g, 140, 1);
    EXPECT_NEAR(got.b, 75, 1);
    EXPECT_EQ(got.a, 255);
}

TEST_F(CompositingGl, MainTrackClipsBlendNormallyAndFadesFollowTheClipTime) {
    CCompositing comp = clip(4.0);
    comp.setMode(9);
    ASSERT_TRUE(composite(comp, 2.0));
    expectBlend(0, 1.0);  // not on an overlay track: mode 0

    CCompositing fading = clip(4.0);
    fading.setOverlay(true);
    fading.setFadeDuration(true, nullptr, 2.0);
    fading.setFadeEnabled(true, true);
    // One second into a two second fade-in gives an effective opacity of 0.5.
    ASSERT_TRUE(composite(fading, 1.0));
    expectBlend(0, 0.5);
}

TEST_F(CompositingGl, NothingIsDrawnOutsideAFullRenderOrWithoutAProgram) {
    // Uploaded to the destination before each case. It is 2x2 while the pass would be 16x16, so a
    // target that was only resized would show up as well as one that was drawn on.
    const Picture marker = makePicture(2, 2, [](int, int) { return Rgba{5, 6, 7, 8}; });
    struct Case {
        int mode;
        int mask;
    };
    // The first two cases have a usable mode but a mask other than the full one. The last two have
    // the full mask and a mode just past either end of the range 0 to 22.
    for (const Case& c : {Case{3, kCtrlMaskPixelFilters}, Case{3, 0xfffe}, Case{23, kCtrlMaskFull},
                          Case{-1, kCtrlMaskFull}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mask " << c.mask);
        upload(destination->get(), marker);
        CCompositing comp = clip(4.0);
        comp.setOverlay(true);
        comp.setMode(c.mode);
        EXPECT_FALSE(composite(comp, 1.0, c.mask));
        EXPECT_EQ(download(destination->get()).rgba, marker.rgba);
    }
}

// Every program drawn into a float target: transparent pixels and the dividing modes at 0 and 1 must
// give finite numbers, which an 8-bit target could not show.
TEST_F(CompositingGl, NoModeWritesNaN) {
    // Black and white, each transparent and opaque. Crossing them as columns and rows covers the
    // zero divisors and the case where the combined alpha is 0.
    const Rgba edges[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 255}, {255, 255, 255, 255}};
    upload(background->get(), makePicture(4, 4, [&](int x, int) { return edges[x]; }));
    upload(source->get(), makePicture(4, 4, [&](int, int y) { return edges[y]; }));
    GLuint target = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // Float storage keeps NaN and infinity as they are. The programs are driven by hand below,
    // without CCompositing::render, so that they write to this target.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 4, 4);
    for (int mode = 0; mode < CCompositing::kModeCount; ++mode) {
        for (float opacity : {0.0f, 1.0f}) {
            const GLuint program = CCompositing::getProgramForMode(mode);
            glUseProgram(program);
            // Uniforms go to the program in use, so these calls must follow glUseProgram. The unit
            // numbers have to match the bindings below: the clip on unit 0, the background on unit
            // 1.
            glUniform1i(glGetUniformLocation(program, "BlendTex"), 0);
            glUniform1i(glGetUniformLocation(program, "BaseTex"), 1);
            glUniform1f(glGetUniformLocation(program, "opacity"), opacity);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source->get()->getTexture());
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, background->get()->getTexture());
            glBindVertexArray(quad());
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            glBindVertexArray(0);
            // 16 pixels of four channels, the 64 values checked below.
            float pixels[4 * 4 * 4] = {};
            glReadPixels(0, 0, 4, 4, GL_RGBA, GL_FLOAT, pixels);
            for (int i = 0; i < 64; ++i) {
                EXPECT_TRUE(std::isfinite(pixels[i])) << "mode " << mode << " opacity " << opacity << " value " << i;
            }
        }
    }
    // Unbinds both units and the program before the objects are deleted, and leaves unit 0 active
    // for whatever runs next in this context.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
}

}  // namespace
