/*
 * Draws the catalogue's transitions through the GL fixture and compares the pictures read back
 * with the input pictures or with the same formula computed on the CPU. SetUp uploads the two
 * sources once per test, draw() renders an effect over them at a given progress, and reference()
 * builds the expected picture from a function of the pixel. largestDifference then reports the
 * worst channel and its position. Tests of exact values, infinities or large numbers ask for a
 * floating target, because an 8-bit one clamps and rounds. Loops over the transitions rely on
 * their being the first entries of the catalogue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "CVideoEffectFilter.h"
#include "CatalogueSupport.h"
#include "effectapi/IItemVideoEffect.h"
#include "gl/TransitionMix.h"

namespace {

// The loops below visit catalogue entries 0 to 59. A transition placed after those is not covered
// by them until this number is raised.
constexpr int kTransitionCount = 60;
constexpr double kPi = 3.14159265358979323846;

using Colour = std::array<float, 4>;

// The texture coordinate of a pixel's centre.
double centreU(int x) { return (x + 0.5) / kFrameWidth; }
// Sampling at the centre, not the corner, matches where the GPU evaluates a fragment; without the
// half, the formulas would be off by half a pixel.
double centreV(int y) { return (y + 0.5) / kFrameHeight; }

// The weight is not clamped, and UndulatingBurnOut depends on that: a weight of -1 gives a - (b -
// a) = 2a - b.
Colour mixed(const Colour& a, const Colour& b, double w) {
    Colour out{};
    for (int c = 0; c < 4; ++c) {
        out[c] = static_cast<float>(a[c] + (b[c] - a[c]) * w);
    }
    return out;
}

// Follows the GLSL built-in of the same name. e0 must be below e1, or the division breaks down;
// halfway between them the result is 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A picture computed pixel by pixel, each channel clamped as an 8-bit target stores it.
Picture reference(const std::function<Colour(int x, int y)>& pixel) {
    // Values are appended row by row from y = 0 with x running fastest, four per pixel, the same
    // layout as the index picture in the GlitchMemories test.
    Picture picture;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            for (float value : pixel(x, y)) {
                picture.rgba.push_back(std::clamp(value, 0.0f, 1.0f));
            }
        }
    }
    return picture;
}

// The fraction of a turn where the clock wipes stand (n of the Angular formula).
double clockTurn(int x, int y) {
    // From the centre, the direction of growing v gives 0, growing u 0.25, falling v 0.5 and
    // falling u 0.75. The floor below is needed because the raw value can go down to -0.25, which
    // wraps to 0.75.
    const double angle = std::atan2(centreV(y) - 0.5, centreU(x) - 0.5) + kPi / 2.0;
    const double n = 1.0 - (angle + kPi) / (2.0 * kPi);
    return n - std::floor(n);
}

// The weight of B is 1 up to p, then falls to 0 over the next hundredth of a turn. With p = 0.5, n
// = 0.504 gives (0.01 - 0.004) / 0.01 = 0.6.
double clockWeight(double n, double p) {
    const double diff = n - p;
    return diff > 0.01 ? 0.0 : (diff > 0.0 ? (0.01 - diff) / 0.01 : 1.0);
}

// InvertedPageCurl's formula on the CPU.
Colour pageCurl(const Picture& A, const Picture& B, double u, double v, double p) {
    // With this radius the cylinder's circumference is exactly 1, so a full turn of the curl takes
    // up one page length.
    const double rho = 1.0 / kPi / 2.0;
    // Runs from -0.16 at p = 0 to 1.5 at p = 1. The start lies just below -rho (-0.159).
    const double amount = p * 1.66 - 0.16;
    const double cylinderAngle = 2 * kPi * amount;
    const double angle = 100.0 * kPi / 180.0;
    struct V3 {
        double x, y, z;
    };
    const double c = std::cos(-angle), s = std::sin(-angle);
    const double rc = std::cos(angle), rs = std::sin(angle);
    auto rotate = [&](double px, double py) { return V3{c * px - s * py - 0.801, s * px + c * py + 0.89, 1.0}; };
    // Turns an angle on the cylinder into a place on the flat page: h / (2 pi) is the length of
    // paper rolled up to there, and the rotation goes back to page coordinates. The point is taken
    // by value, so the caller's x and y stay intact.
    auto hit = [&](double h, V3 point) {
        point.y = h / (2 * kPi);
        return V3{rc * point.x - rs * point.y + 0.985 * point.z, rs * point.x + rc * point.y + 0.985 * point.z, point.z};
    };
    auto offPage = [](const V3& q) { return q.x < 0 || q.y < 0 || q.x > 1 || q.y > 1; };
    // Blends from c2 to c1 across 2/512 of the page. At a distance of 1/512, d becomes 1 and c2
    // keeps (1 - 0.5)^3 = 0.125; a negative distance gives c2 alone.
    auto antiAlias = [](const Colour& c1, const Colour& c2, double d) {
        d *= 512.0;
        if (d < 0) return c2;
        if (d > 2) return c1;
        return mixed(c1, c2, std::pow(1.0 - d / 2.0, 3.0));
    };
    // Distance to the nearest page border, from inside or outside. Diagonally outside a corner,
    // the nearest border point is the corner itself, hence the square root.
    auto edge = [](const V3& q) {
        double dx = std::abs(q.x > 0.5 ? 1.0 - q.x : q.x);
        double dy = std::abs(q.y > 0.5 ? 1.0 - q.y : q.y);
        if (q.x < 0) dx = -q.x;
        if (q.x > 1) dx = q.x - 1;
        if (q.y < 0) dy = -q.y;
        if (q.y > 1) dy = q.y - 1;
        if ((q.x < 0 || q.x > 1) && (q.y < 0 || q.y > 1)) return std::sqrt(dx * dx + dy * dy);
        return std::min(dx, dy);
    };
    const Colour a = A.sample(u, v);
    const Colour b = B.sample(u, v);
    // What is visible through the curl at this height. It may only be called with yc between -rho
    // and rho, or acos gets an argument outside its domain; both early returns further down ensure
    // that.
    auto seeThrough = [&](double yc) {
        // This angle and the h computed further down mirror each other about cylinderAngle: they
        // are the two points of the cylinder that share one yc.
        const double h = kPi - (std::acos(yc / rho) - cylinderAngle);
        const V3 q = hit(h, rotate(u, v));
        if (yc <= 0 && offPage(q)) return b;
        if (yc > 0) return a;
        return antiAlias(A.sample(q.x, q.y), Colour{0, 0, 0, 0}, edge(q));
    };
    auto seeThroughWithShadow = [&](double yc, const V3& q) {
        // A third at the page's edge, falling to zero 1/30 of a page away, then scaled by amount.
        double shadow = (1.0 - edge(q) * 30.0) / 3.0;
        shadow = shadow < 0 ? 0 : shadow * amount;
        Colour col = seeThrough(yc);
        for (int i = 0; i < 3; ++i) col[i] -= static_cast<float>(shadow);
        return col;
    };
    V3 point = rotate(u, v);
    // Signed distance from the cylinder's axis. Below -rho the page has already been lifted off
    // and B lies open, above rho A is still flat, and between them the curl is in view.
    const double yc = point.y - amount;
    if (yc < -rho) {
        double shado = 0;
        const double y2 = -2 * rho - yc;
        // True only for yc between -2 rho and -rho, the strip beside the curl that can receive its
        // shadow. There y2 / rho lies between -1 and 0, which keeps acos valid and the cube
        // positive.
        if (y2 < 0) {
            const double h2 = std::acos(y2 / rho) + cylinderAngle - kPi;
            const V3 q = hit(h2, point);
            if (!offPage(q) && (h2 < kPi || amount > 0.5)) {
                shado = (1.0 - std::hypot(q.x - 0.5, q.y - 0.5) / 0.71) * std::pow(-y2 / rho, 3.0) * 0.5;
            }
        }
        return Colour{static_cast<float>(b[0] - shado), static_cast<float>(b[1] - shado),
                      static_cast<float>(b[2] - shado), 1.0f};
    }
    if (yc > rho) return a;
    const double h = std::acos(yc / rho) + cylinderAngle - kPi;
    // The floor form equals GLSL's mod and gives a result from 0 up to 2 pi. std::fmod would keep
    // the sign, and h is negative early on: at p = 0 it ranges from about -4.15 to -1.0.
    const double hMod = h - 2 * kPi * std::floor(h / (2 * kPi));
    if ((hMod > kPi && amount < 0.5) || (hMod > kPi / 2 && amount < 0)) return seeThrough(yc);
    // From here on point is a place on the page, no longer in the rotated frame. yc was taken
    // earlier and still describes the screen position.
    point = hit(h, point);
    if (offPage(point)) return seeThroughWithShadow(yc, point);
    const Colour back = A.sample(point.x, point.y);
    // The back of the sheet is a pale grey: a fifth of the picture's mean plus a shade of 0.8 at
    // yc = 0 that drops to 0.4 at the cylinder's sides. A white page gives 0.2 + 0.8 = 1 in the
    // middle.
    const double grey = (back[0] + back[1] + back[2]) / 15.0 +
                        0.8 * (std::pow(1.0 - std::abs(yc / rho), 0.2) / 2.0 + 0.5);
    Colour col{static_cast<float>(grey), static_cast<float>(grey), static_cast<float>(grey), back[3]};
    Colour below = a;
    // On the B side, the colour behind the cylinder's outline is black with the shadow strength as
    // alpha; on the other side it is A.
    if (yc < 0) {
        const double shado = (1.0 - std::hypot(point.x - 0.5, point.y - 0.5) / 0.71) * std::pow(-yc / rho, 3.0) * 0.5;
        below = Colour{0, 0, 0, static_cast<float>(shado)};
    }
    // Two edges are softened in turn: first the cylinder's outline, then the border of the page on
    // it. The second needs the result of the first as its inner colour.
    col = antiAlias(col, below, rho - std::abs(yc));
    return antiAlias(col, seeThroughWithShadow(yc, point), edge(point));
}

}  // namespace

class TransitionDrawTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here; otherwise the textures would be created on a fixture that is not ready.
        if (HasFatalFailure()) {
            return;
        }
        a_ = texture(sourceA());
        b_ = texture(sourceB());
    }

    // A missing effect is reported with EXPECT_NE because gtest's ASSERT macros cannot be used in
    // a function that returns a value. The picture of -1 returned then matches no ordinary
    // picture, so a caller's comparison fails as well instead of crashing.
    Picture draw(const std::string& id, double progress, double durationSec = 2.0, bool floating = false) {
        CVideoEffectFilter* transition = effect(id);
        EXPECT_NE(transition, nullptr) << id;
        if (transition == nullptr) {
            return solidPicture({-1, -1, -1, -1});
        }
        return render(transition, {a_, b_}, progress, durationSec, floating);
    }

    static std::string transitionId(int index) { return catalogue()[static_cast<size_t>(index)].first; }

    GLuint a_ = 0;
    GLuint b_ = 0;
};

// The cross dissolve, the wipes and the cross warp start on exactly A and end on exactly B; the
// luminance melt returns its inputs untouched at both ends.
TEST_F(TransitionDrawTest, ExactEnds) {
    // Compared with no tolerance at all, unlike the next test, which allows two 8-bit steps.
    for (const char* id : {"Fade", "WipeUp", "WipeDown", "WipeLeft", "WipeRight", "Crosswarp", "Luminance_melt"}) {
        SCOPED_TRACE(id);
        const Difference start = largestDifference(draw(id, 0.0), sourceA());
        EXPECT_EQ(start.value, 0.0f) << "at " << start.x << "," << start.y;
        const Difference end = largestDifference(draw(id, 1.0), sourceB());
        EXPECT_EQ(end.value, 0.0f) << "at " << end.x << "," << end.y;
    }
}

// Every transition starts on A and ends on B, except where its own formula says otherwise: those
// pixels are checked against the formula instead.
TEST_F(TransitionDrawTest, EndsShowTheInputs) {
    const Picture& A = sourceA();
    const Picture& B = sourceB();
    struct Exception {
        const char* reason;
        std::function<Colour(int x, int y)> pixel;
    };
    // (id, progress) -> the formula's picture.
    const std::map<std::pair<std::string, double>, Exception> exceptions = {
        {{"Luma", 1.0},
         {"the threshold is A's red: where it is 1.0, A stays",
          [&](int x, int y) { return A.at(x, y)[0] >= 1.0f ? A.at(x, y) : B.at(x, y); }}},
        {{"Angular", 0.0},
         {"the hundredth of a turn below the start line is already partly B",
          [&](int x, int y) { return mixed(A.at(x, y), B.at(x, y), clockWeight(clockTurn(x, y), 0.0)); }}},
        {{"RAngular", 0.0},
         {"the hundredth of a turn below the start line is already partly B",
          [&](int x, int y) {
              // Runs the turn the other way round. The floor taken below maps a result of exactly
              // 1 back to 0.
              const double n = 1.0 - clockTurn(x, y);
              return mixed(A.at(x, y), B.at(x, y), clockWeight(n - std::floor(n), 0.0));
          }}},
        {{"UndulatingBurnOut", 0.0},
         {"at radius 0 the rim (2A - B) and the soft edge still cover the centre",
          [&](int x, int y) {
              const double dist = std::hypot(centreU(x) - 0.5, centreV(y) - 0.5);
              // The weight of -1 within 0.005 of the centre produces the rim. Outside it, the soft
              // edge reaches to where 1.03 * dist equals 0.03, a radius of about 0.029.
              const double m = dist <= 0.005 ? -1.0 : smoothstep(-0.03, 0.0, -1.03 * dist);
              return mixed(A.at(x, y), B.at(x, y), m);
          }}},
        {{"Shrinkage", 1.0},
         {"the corners (|q| near 2) are still shrinking at p = 1",
          [&](int x, int y) {
              const double qx = 2 * centreU(x) - 1;
              const double qy = 2 * centreV(y) - 1;
              // At a corner the hypot is 1.414, so l is 0.841 and k about 0.86. B is then still
              // sampled at 0.86 of its distance from the centre; with k = 1 it would be read at
              // its own place.
              const double l = std::sqrt(std::hypot(qx, qy)) / std::sqrt(2.0);
              const double k = smoothstep(l - 0.3, l + 0.3, 1.0);
              return mixed(A.sample(qx * (1 + k) / 2 + 0.5, qy * (1 + k) / 2 + 0.5),
                           B.sample(qx * k / 2 + 0.5, qy * k / 2 + 0.5), smoothstep(l - 0.04, l + 0.04, 1.0));
          }}},
        {{"InvertedPageCurl", 0.0},
         {"the page starts curled (amount -0.16): the top right corner shows the fold",
          [&](int x, int y) { return pageCurl(A, B, centreU(x), centreV(y), 0.0); }}},
    };
    for (int i = 0; i < kTransitionCount; ++i) {
        const std::string id = transitionId(i);
        for (double progress : {0.0, 1.0}) {
            SCOPED_TRACE(id + " at " + std::to_string(progress));
            Picture expected = progress == 0.0 ? A : B;
            // Doubles work as map keys here because both the keys and the loop use the literals
            // 0.0 and 1.0, which compare equal exactly.
            const auto exception = exceptions.find({id, progress});
            if (exception != exceptions.end()) {
                SCOPED_TRACE(exception->second.reason);
                expected = reference(exception->second.pixel);
                // An entry must differ from the plain input by more than the tolerance of 2/255
                // used below. One that does not is no longer needed and fails here, so the table
                // cannot hide a transition that meets the general rule.
                EXPECT_GT(largestDifference(expected, progress == 0.0 ? A : B).value, 2.5f / 255)
                    << "not an exception";
            }
            const Difference worst = largestDifference(draw(id, progress), expected);
            EXPECT_LE(worst.value, 2.0f / 255) << "at " << worst.x << "," << worst.y << " channel " << worst.channel;
        }
    }
}

// No transition writes a NaN or an infinity, even where its formula divides by the progress.
TEST_F(TransitionDrawTest, OutputIsFinite) {
    for (int i = 0; i < kTransitionCount; ++i) {
        const std::string id = transitionId(i);
        for (double progress : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(id + " at " + std::to_string(progress));
            // A floating target is required, as an 8-bit one cannot hold a NaN or an infinity and
            // would turn it into an ordinary colour.
            const Picture out = draw(id, progress, 2.0, true);
            size_t bad = 0;
            for (float value : out.rgba) {
                bad += std::isfinite(value) ? 0 : 1;
            }
            EXPECT_EQ(bad, 0u);
        }
    }
}

// Only WaterWave moves with the time at a fixed progress.
TEST_F(TransitionDrawTest, OnlyWaterWaveDependsOnTime) {
    for (int i = 0; i < kTransitionCount; ++i) {
        const std::string id = transitionId(i);
        SCOPED_TRACE(id);
        // Both draws use progress 0.5 and differ only in the duration, 2 and 3 seconds.
        const Difference d = largestDifference(draw(id, 0.5, 2.0), draw(id, 0.5, 3.0));
        if (id == "WaterWave") {
            EXPECT_GT(d.value, 0.0f);
        } else {
            EXPECT_EQ(d.value, 0.0f);
        }
    }
}

// Blends against the formula at p = 0.3.
TEST_F(TransitionDrawTest, BlendsFollowTheFormula) {
    const double p = 0.3;
    const std::map<std::string, std::function<Colour(const Colour&, const Colour&)>> formulas = {
        {"Fade", [p](const Colour& a, const Colour& b) { return mixed(a, b, p); }},
        {"FadeColor",
         [p](const Colour& a, const Colour& b) {
             const Colour black{0, 0, 0, 1};
             // At p = 0.3 the first smoothstep is 0.5 and the second 0, so A is half black and B
             // fully black: the colour is 0.7 * 0.5 = 0.35 of A.
             return mixed(mixed(black, a, 1.0 - smoothstep(0.0, 0.6, p)), mixed(black, b, smoothstep(0.4, 1.0, p)), p);
         }},
        {"burn",
         [p](const Colour& a, const Colour& b) {
             const double k[3] = {0.9, 0.4, 0.2};
             Colour a2 = a;
             Colour b2 = b;
             for (int c = 0; c < 3; ++c) {
                 // For red at p = 0.3, A gains 0.27 and B gains 0.63; mixed, they add 0.7 * 0.27 +
                 // 0.3 * 0.63 = 0.378. The alpha raised by 1 is brought back to 1 by the clamp in
                 // reference().
                 a2[c] += static_cast<float>(p * k[c]);
                 b2[c] += static_cast<float>((1.0 - p) * k[c]);
             }
             a2[3] += 1.0f;
             b2[3] += 1.0f;
             return mixed(a2, b2, p);
         }},
        {"Colorphase",
         [p](const Colour& a, const Colour& b) {
             // Each channel crosses over in its own span. At p = 0.3 red is at 0.5, green at about
             // 0.07, blue still at 0 and alpha at 0.216.
             const double from[4] = {0.0, 0.2, 0.4, 0.0};
             const double to[4] = {0.6, 0.8, 1.0, 1.0};
             Colour out{};
             for (int c = 0; c < 4; ++c) {
                 out[c] = static_cast<float>(a[c] + (b[c] - a[c]) * smoothstep(from[c], to[c], p));
             }
             return out;
         }},
        {"Multiply_blend",
         [p](const Colour& a, const Colour& b) {
             Colour m{};
             for (int c = 0; c < 4; ++c) {
                 m[c] = a[c] * b[c];
             }
             // The product is the halfway picture. At p = 0.3 the first branch applies, with the
             // product at weight 0.6.
             return p < 0.5 ? mixed(a, m, 2 * p) : mixed(m, b, 2 * p - 1);
         }},
    };
    for (const auto& [id, formula] : formulas) {
        SCOPED_TRACE(id);
        // The init-capture copies the formula because C++17 does not let a lambda capture a
        // structured binding.
        const Picture expected = reference(
            [&, f = formula](int x, int y) { return f(sourceA().at(x, y), sourceB().at(x, y)); });
        const Difference worst = largestDifference(draw(id, p), expected);
        // One 8-bit step for rounding, plus a little for float arithmetic.
        EXPECT_LE(worst.value, 1.0f / 255 + 1e-4f) << "at " << worst.x << "," << worst.y;
    }
}

// Luma thresholds on the outgoing image's red: at 1 only its full-red pixels stay.
TEST_F(TransitionDrawTest, LumaThresholdsOnTheOutgoingRed) {
    EXPECT_EQ(largestDifference(draw("Luma", 0.0), sourceA()).value, 0.0f);
    const Picture end = draw("Luma", 1.0);
    int kept = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool fullRed = sourceA().at(x, y)[0] == 1.0f;
            // Counted so that the test cannot pass on a source without full-red pixels, where the
            // end would simply equal B.
            kept += fullRed ? 1 : 0;
            EXPECT_EQ(end.at(x, y), fullRed ? sourceA().at(x, y) : sourceB().at(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(kept, 0) << "the fixture has no full red";
}

// Angular at one half: B over half the turn, a soft band of a hundredth of a turn, A elsewhere.
TEST_F(TransitionDrawTest, AngularSweepsHalfTheTurn) {
    // With black going out and white coming in, the red channel of the result is the weight of B
    // itself.
    const Picture black = solidPicture({0, 0, 0, 1});
    const Picture white = solidPicture({1, 1, 1, 1});
    const Picture out = render(effect("Angular"), {texture(black), texture(white)}, 0.5);
    int incoming = 0;
    int band = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double n = clockTurn(x, y);
            const double w = clockWeight(n, 0.5);
            EXPECT_NEAR(out.at(x, y)[0], w, 1.0 / 255) << x << "," << y;
            incoming += n <= 0.5 ? 1 : 0;
            band += (n > 0.5 && n <= 0.51) ? 1 : 0;
            if (n <= 0.5) {
                EXPECT_EQ(out.at(x, y)[0], 1.0f);
            } else if (n > 0.51) {
                EXPECT_EQ(out.at(x, y)[0], 0.0f);
            }
        }
    }
    // Half the turn: the pixels with n <= 0.5 lie right of the vertical centre line.
    EXPECT_EQ(incoming, kWidth * kHeight / 2);
    EXPECT_GT(band, 0);
}

// GlitchMemories shifts every pixel of one channel by the same offset.
TEST_F(TransitionDrawTest, GlitchMemoriesShiftsTheWholeFrame) {
    // Each texel holds its own index, so a read-back value names the texel it came from.
    Picture indexed;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float index = static_cast<float>(y * kWidth + x);
            indexed.rgba.insert(indexed.rgba.end(), {index, index, index, 1.0f});
        }
    }
    const GLuint frame = texture(indexed, true);
    const double p = 0.1;
    // The same frame goes in as both pictures, so mixing them at one offset leaves the index
    // unchanged. The output is floating because indices above 1 would be clamped in an 8-bit
    // target.
    const Picture out = render(effect("GlitchMemories"), {frame, frame}, p, 2.0, true);
    // The formula's offsets at p = 0.1 in pixels: 0.2, 0.3 and 0.5 of dist for red, green and blue.
    const double nx = std::floor(p * 1200) / 64;
    // nx is 120 / 64 = 1.875, so the bracket is 0.875 - 0.5 = 0.375 and distX comes to 0.10125 of
    // the width. Adding a half before the floor rounds to the nearest whole texel.
    const double distX = (nx - std::floor(nx) - 0.5) * 0.3 * (1 - p) * kWidth;
    const int expectedShift[3] = {static_cast<int>(std::floor(0.5 + 0.2 * distX)),
                                  static_cast<int>(std::floor(0.5 + 0.3 * distX)),
                                  static_cast<int>(std::floor(0.5 + 0.5 * distX))};
    // Guards the check itself: the shifts are not zero, and red and blue differ, so a frame left
    // in place or moved as one cannot pass.
    EXPECT_EQ(expectedShift[0], 1);
    EXPECT_EQ(expectedShift[2], 3);
    for (int c = 0; c < 3; ++c) {
        std::set<std::pair<int, int>> shifts;
        // The margins keep the source texels inside the frame. With a shift of 3, the last x
        // visited reads column kWidth - 2, so no wrapping at the border disturbs the set.
        for (int y = 2; y < kHeight - 2; ++y) {
            for (int x = 0; x < kWidth - 4; ++x) {
                const int source = static_cast<int>(out.at(x, y)[c]);
                // Splits the index back into column and row and subtracts the pixel's own
                // position. One entry in the set means that the whole area moved alike.
                shifts.insert({source % kWidth - x, source / kWidth - y});
            }
        }
        ASSERT_EQ(shifts.size(), 1u) << "channel " << c;
        EXPECT_EQ(shifts.begin()->first, expectedShift[c]) << "channel " << c;
    }
}

// Effects that read their pictures only where they write skip filtering for pictures of the output's
// size: over detailed frames sampled as render targets are (linear, mirrored repeat) they draw
// exactly what they draw with filtering, and the textures keep their own filtering afterwards.
TEST_F(TransitionDrawTest, PointwiseEffectsDrawTheSameUnfiltered) {
    // The loop variable hides the fixture's texture() helper inside this block.
    for (GLuint texture : {a_, b_}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    std::set<std::string> pointwise;
    for (const auto& [id, filter] : catalogue()) {
        if (!filter->isPointwise()) {
            continue;
        }
        pointwise.insert(id);
        SCOPED_TRACE(id);
        for (double progress : {0.37, 0.81}) {
            const Picture unfiltered = render(filter, {a_, b_}, progress);
            filter->setPointwise(false);
            const Picture filtered = render(filter, {a_, b_}, progress);
            // Set back before the next progress value; otherwise its first draw would be filtered
            // too and the comparison would prove nothing.
            filter->setPointwise(true);
            const Difference difference = largestDifference(unfiltered, filtered);
            EXPECT_EQ(difference.value, 0.0f) << "at " << difference.x << "," << difference.y;
        }
        for (GLuint texture : {a_, b_}) {
            glBindTexture(GL_TEXTURE_2D, texture);
            GLint minFilter = 0;
            GLint magFilter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
            EXPECT_EQ(minFilter, GL_LINEAR);
            EXPECT_EQ(magFilter, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The dissolve and the track opacity of every export are among them.
    EXPECT_TRUE(pointwise.count("Fade") == 1 && pointwise.count("VideoOpacity") == 1);
}

// A transition that states a point mix draws exactly that mix: the host draws such a transition with
// a program of its own from the description alone, so description and program must agree at every
// progress. Only the dissolve and the two dips state one.
TEST_F(TransitionDrawTest, AStatedPointMixIsWhatTheProgramDraws) {
    const std::set<std::string> mixes = {"Fade", "FadeColor", "FadeColorWhite"};
    const Picture& A = sourceA();
    const Picture& B = sourceB();
    for (int i = 0; i < kTransitionCount; ++i) {
        const std::string id = transitionId(i);
        SCOPED_TRACE(id);
        CVideoEffectFilter* transition = effect(id);
        ASSERT_NE(transition, nullptr);
        const std::string description = transition->getMixDescription();
        if (mixes.count(id) == 0) {
            // An empty description is how a transition says that it states no mix.
            EXPECT_EQ(description, "");
            continue;
        }
        std::string why;
        const std::optional<TransitionMix> mix = ReadTransitionMix(description, &why);
        ASSERT_TRUE(mix.has_value()) << why;
        IItemVideoEffect* item = transition->createItemVideoEffect();
        EXPECT_EQ(item->getMixDescription(), description) << "the item hands out its effect's description";
        // The item is returned to the effect that created it before any drawing starts.
        transition->deleteItemVideoEffect(item);
        for (double progress : {0.0, 0.1, 0.3, 0.5, 0.62, 0.9, 1.0}) {
            SCOPED_TRACE(progress);
            const MixWeights w = mix->weightsAt(progress);
            const Picture expected = reference([&](int x, int y) {
                Colour out{};
                const Colour a = A.at(x, y);
                const Colour b = B.at(x, y);
                for (int c = 0; c < 3; ++c) {
                    // The three weights apply to A, B and the fixed colour. Alpha is not mixed:
                    // the program is expected to write 1.
                    out[c] = a[c] * w.from + b[c] * w.to + mix->colour[static_cast<size_t>(c)] * w.colour;
                }
                out[3] = 1.0f;
                return out;
            });
            const Difference d = largestDifference(draw(id, progress, 2.0, true), expected);
            // Far finer than an 8-bit step of about 0.004, which is why these draws use a floating
            // target.
            EXPECT_LE(d.value, 1e-4f) << "at " << d.x << "," << d.y << " channel " << d.channel;
        }
    }
}
