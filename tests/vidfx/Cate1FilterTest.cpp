// The filters on the common program header: every program runs clean over its whole property range
// and over time, the items carry their property rows, and the still image filters match CPU
// references of their formulas on 64x36 frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/LogCapture.h"
#include "CCate1BaseFilter.h"
#include "CUniversalItemVideoEffect.h"
#include "CatalogueSupport.h"
#include "VEProperty.h"

namespace {

using Pixel = std::array<float, 4>;

// Calls f(x, y) row by row from the bottom row up, the order in which Picture::at() indexes the
// floats.
template <typename F>
Picture paint(F f) {
    Picture picture;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const Pixel rgba = f(x, y);
            picture.rgba.insert(picture.rgba.end(), rgba.begin(), rgba.end());
        }
    }
    return picture;
}

// Null when the index is past the end or the entry is not a VEProperty. The index is the row
// number in the table of ItemsCarryTheirPropertyRows.
VEProperty* property(IItemVideoEffect& item, size_t index) {
    const auto properties = item.getUniversalProperties();
    return index < properties.size() ? dynamic_cast<VEProperty*>(properties[index]) : nullptr;
}

// A property at its minimum (low) or maximum; a bool property switched on.
void setToEnd(VEProperty& p, bool low) {
    // A bool has no range, so both ends give the same setting. Numbers take their limits from the
    // property itself and follow a changed range without an edit here.
    if (p.getPropertyType() == VE_PROPERTY_BOOL) {
        p.setBool(true, nullptr);
    } else if (p.getPropertyType() == VE_PROPERTY_INT) {
        int value = 0, lo = 0, hi = 0;
        p.getInt(&value, nullptr, &lo, &hi);
        p.setInt(low ? lo : hi, nullptr);
    } else {
        double value = 0, lo = 0, hi = 0, step = 0;
        p.getDbl(&value, nullptr, &lo, &hi, &step);
        p.setDbl(low ? lo : hi, nullptr);
    }
}

// Pixel centres in texture coordinates.
double u(int x) { return (x + 0.5) / kFrameWidth; }
// Row 0 is the bottom one. Centres miss the middle of the frame: v(17) is about 0.486 and v(18)
// about 0.514, so a comparison with 0.5 has no tie.
double v(int y) { return (y + 0.5) / kFrameHeight; }

double smooth(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The lightness curve over sRGB and CIE L*a*b* (D65).
Pixel lightness(const Pixel& c) {
    // The white point is on a scale of 0 to 100, which is why the linear channels below are
    // multiplied by 100 before the matrix.
    const double white[3] = {95.047, 100.0, 108.883};
    double l[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = 100.0 * (c[i] > 0.04045 ? std::pow((c[i] + 0.055) / 1.055, 2.4) : c[i] / 12.92);
    }
    const double xyz[3] = {0.4124 * l[0] + 0.3576 * l[1] + 0.1805 * l[2], 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2],
                           0.0193 * l[0] + 0.1192 * l[1] + 0.9505 * l[2]};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double t = xyz[i] / white[i];
        // The straight piece replaces the cube root near black, where the root is too steep. The
        // way back below has to switch at the same point, or dark colours would not return to
        // themselves.
        f[i] = t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
    }
    double L = 116.0 * f[1] - 16.0;
    const double a = 500.0 * (f[0] - f[1]);
    const double b = 200.0 * (f[1] - f[2]);
    // The curve sends 100 to 100 and 15 to 0, and cuts everything under 10 to 0. Between 10 and 15
    // the result dips below 0, to about -8 at 10. The grey 0.35 comes in at about 37.9 and leaves
    // at about 34.8. The max() keeps the base of pow() from going negative when rounding lifts L
    // above 100, which would give NaN.
    L = L < 10.0 ? 0.0 : 100.0 * (1.0 - std::pow(std::max(1.0 - (L - 15.0) / 85.0, 0.0), 1.36));
    const double fy = (L + 16.0) / 116.0;
    // a and b are those taken before the curve, so the lightness moves while the two colour axes
    // stay.
    const double g[3] = {a / 500.0 + fy, fy, fy - b / 200.0};
    double back[3];
    for (int i = 0; i < 3; ++i) {
        // The threshold applies to the cube, since that is the quantity the forward step compared.
        const double t3 = g[i] * g[i] * g[i];
        back[i] = (t3 > 0.008856 ? t3 : (g[i] - 16.0 / 116.0) / 7.787) * white[i] / 100.0;
    }
    const double rgb[3] = {3.2406 * back[0] - 1.5372 * back[1] - 0.4986 * back[2],
                           -0.9689 * back[0] + 1.8758 * back[1] + 0.0415 * back[2],
                           0.0557 * back[0] - 0.2040 * back[1] + 1.0570 * back[2]};
    Pixel out{0, 0, 0, c[3]};
    for (int i = 0; i < 3; ++i) {
        // Channels are not clamped and may leave 0 to 1. A negative one takes the straight branch,
        // so pow() gets no negative base.
        out[i] = static_cast<float>(rgb[i] > 0.0031308 ? 1.055 * std::pow(rgb[i], 1.0 / 2.4) - 0.055 : rgb[i] * 12.92);
    }
    return out;
}

// Hue is in degrees, from 0 up to but not including 360. A hue of 90 at full saturation and value
// is sector 1 with f = 0.5, giving (0.5, 1, 0). The default case serves sector 5. Alpha is
// returned as 0, and rainbow() puts the source's alpha in its place.
Pixel hsvToRgb(double h, double s, double value) {
    const float vv = static_cast<float>(value);
    if (s <= 0.00001) {
        return {vv, vv, vv, 0};
    }
    const double sector = std::floor(h / 60.0);
    const double f = h / 60.0 - sector;
    const auto p = static_cast<float>(value * (1 - s));
    const auto q = static_cast<float>(value * (1 - s * f));
    const auto t = static_cast<float>(value * (1 - s * (1 - f)));
    switch (static_cast<int>(sector)) {
        case 0: return {vv, t, p, 0};
        case 1: return {q, vv, p, 0};
        case 2: return {p, vv, t, 0};
        case 3: return {p, q, vv, 0};
        case 4: return {t, p, vv, 0};
        default: return {vv, p, q, 0};
    }
}

// The rainbow filters give (blue, green, red) of the converted colour with the source alpha.
Pixel rainbow(const Pixel& c, double y, bool second) {
    const double value = std::max({c[0], c[1], c[2]});
    // Black has no saturation: without the test this would be 0 / 0.
    const double s = value < 0.00001 ? 0.0 : (value - std::min({c[0], c[1], c[2]})) / value;
    const double t = y;  // zoom 1
    // The first filter runs through the hue circle from bottom to top at the source's saturation.
    // The second goes from hue 120 at the bottom to 30 at the top at full saturation. Both keep
    // the source's value, so black stays black.
    const Pixel rgb = second ? hsvToRgb(30.0 + (1.0 - t) * 90.0, 1.0, value) : hsvToRgb(360.0 * t, s, value);
    return {rgb[2], rgb[1], rgb[0], c[3]};
}

// The kaleidoscope's sampling point for a pixel position, in pixels.
std::array<double, 2> kaleidoscopePoint(double j, double i) {
    const double W = kFrameWidth, H = kFrameHeight;
    // An equilateral triangle with its apex at the top centre and its base on y0. At 64x36 the
    // apex is near (32, 31.8), the height is 28.8, and half the base is 28.8 * tan(30°), about
    // 16.6, so the lower corners are near x = 15.4 and x = 48.6.
    const double Tx = 0.5 * W, Ty = 0.88333 * H, y0 = 0.08333 * H;
    const double k = (Ty - y0) * std::tan(M_PI / 6.0);
    const double Lx = Tx - k, Rx = Tx + k;
    // Degrees as atan2 gives them, from -180 to 180, measured at a corner towards the pixel.
    const auto angle = [&](double ox, double oy) { return std::atan2(i - oy, j - ox) * 180.0 / M_PI; };
    const double aT = angle(Tx, Ty), aL = angle(Lx, y0), aR = angle(Rx, y0);
    const double dT = std::hypot(j - Tx, i - Ty), dL = std::hypot(j - Lx, i - y0), dR = std::hypot(j - Rx, i - y0);
    // Turns a distance and an angle at a corner back into a position. The branches below mostly
    // keep the distance and change the angle, which rotates the pixel about a corner.
    const auto at = [](double ox, double oy, double d, double a) {
        return std::array<double, 2>{ox + d * std::cos(a * M_PI / 180.0), oy + d * std::sin(a * M_PI / 180.0)};
    };
    // The sectors overlap, so the first match decides and the order of these tests is part of the
    // formula. Here a pixel left of the triangle is turned by 60 degrees about the apex: 10 pixels
    // out at -150 degrees becomes -90, straight below the apex and inside the triangle.
    if (i <= Ty && aL > 60 && aL <= 120) return at(Tx, Ty, dT, aT + 60);
    if (i <= Ty && aR > 60 && aR <= 120) return at(Tx, Ty, dT, aT - 60);
    if (aT >= 0 && aT < 60) return at(Tx, Ty, dT, aT - 120);
    if (aT >= 60 && aT < 120) return at(Tx, Ty, dT, aT + 180);
    if (aT >= 120 && aT < 180) return at(Tx, Ty, dT, aT + 120);
    if (aR >= 0 && aR < 60) return at(Rx, y0, dR, aR + 120);
    if (aR >= -60 && aR < 0) return at(Rx, y0, dR, 120 - aR);
    // The distance is measured from the right corner but laid off from the left one, so this
    // sector is moved as well as turned.
    if (aR >= -120 && aR < -60) return at(Lx, y0, dR, aR + 120);
    // The strip under the base is flipped within itself: y0 is about 3, so the row centres 0.5,
    // 1.5 and 2.5 read from 2.5, 1.5 and 0.5.
    if (aR >= -180 && aR < -120 && aL >= -60 && aL < 0) return {j, y0 - i};
    if (aL >= -120 && aL < -60) return at(Rx, y0, dL, aL - 120);
    if (aL > -180 && aL < -120) return at(Lx, y0, dL, -aL - 120);
    // atan2 does not exceed 180, so the bound of 181 simply takes in 180 itself.
    if (aL > 120 && aL <= 181) return at(Lx, y0, dL, aL - 120);
    // The inside of the triangle matches none of the sectors and is shown unmoved. The frame's
    // centre, for one, sees the left corner at about 42 degrees, the right at 138 and the apex at
    // -90.
    return {j, i};
}

// The edge-preserving blur at one pixel.
Pixel denoiseAt(const Picture& s, int px, int py, double sigma, double kSigma, double tau) {
    // The radius is rounded to whole pixels: 2.0 * 5.0 gives 10.
    const int r = static_cast<int>(std::floor(kSigma * sigma + 0.5));
    const Pixel c = s.at(px, py);
    double sum[4] = {0, 0, 0, 0};
    double total = 0;
    for (int x = -r; x <= r; ++x) {
        // The window is a disc. At x = 6 the column runs from -8 to 8, but at x = 5 it starts at
        // about -8.66 and still steps by 1, so it samples between texel centres. Looping over
        // whole y offsets would weigh other points and no longer be the same formula.
        const double reach = std::sqrt(static_cast<double>(r * r - x * x));
        for (double y = -reach; y <= reach; y += 1.0) {
            const Pixel sample = s.sample(u(px) + x / double(kFrameWidth), v(py) + y / double(kFrameHeight));
            double dv = 0;
            for (int ch = 0; ch < 4; ++ch) {
                dv += (sample[ch] - c[ch]) * (sample[ch] - c[ch]);
            }
            // Nearness in space times nearness in colour, with alpha counted in the colour
            // distance. A difference of 0.3 in one channel at tau = 0.3 scales a sample by
            // exp(-0.5), about 0.61, so strong edges contribute little to each other.
            const double w = std::exp(-(x * x + y * y) / (2 * sigma * sigma)) * std::exp(-dv / (2 * tau * tau));
            for (int ch = 0; ch < 4; ++ch) {
                sum[ch] += w * sample[ch];
            }
            total += w;
        }
    }
    // The total cannot be 0, because the column x = 0 includes the pixel itself with a weight of
    // 1.
    return {float(sum[0] / total), float(sum[1] / total), float(sum[2] / total), float(sum[3] / total)};
}

// testsrc2 in 2x2 blocks, so that sampling exactly on an odd texel edge reads one colour.
Picture blocks() {
    return paint([](int x, int y) -> Pixel {
        // 32 by 18 blocks. Red tells the block column and green the block row, so a sample taken
        // from a wrong block differs in at least one channel.
        return {(x / 2) / 31.0f, (y / 2) / 17.0f, ((x / 2 + y / 2) % 3) / 2.0f, 1.0f};
    });
}

}  // namespace

// Picks the filters under test out of the shared catalogue and draws them with changed properties
// into the float target, where values outside 0 to 1 and NaN survive to be checked.
class Cate1FilterTest : public CatalogueTest {
protected:
    // Chosen by class and not from a list of names, so a filter newly derived from
    // CCate1BaseFilter is picked up by itself and then shows in the expected count.
    static std::vector<std::string> cate1Ids() {
        std::vector<std::string> ids;
        for (const auto& entry : catalogue()) {
            if (dynamic_cast<CCate1BaseFilter*>(entry.second) != nullptr) {
                ids.push_back(entry.first);
            }
        }
        return ids;
    }
    // The setter runs on a fresh item before the draw, so its changes end with this call. The id
    // must exist, as the lookup is not checked. An effect's time in seconds is progress times
    // duration, here 0.5 * 5.0 = 2.5 by default.
    Picture renderWith(const char* id, const std::function<void(IItemVideoEffect&)>& set, GLuint frame,
                       double progress = 0.5, double duration = 5.0) {
        std::unique_ptr<IItemVideoEffect> item(effect(id)->createItemVideoEffect());
        set(*item);
        return render(*item, {frame}, progress, duration, true);
    }
};

// Every program builds and draws finite colours at its defaults and at both ends of each property,
// at the start, the middle and the end of an effect and at one minute in.
TEST_F(Cate1FilterTest, EveryProgramDrawsFiniteColoursOverItsRanges) {
    const std::vector<std::string> ids = cate1Ids();
    // Besides noticing an added or lost filter, this keeps the loop below from passing over an
    // empty list.
    ASSERT_EQ(ids.size(), 53u);
    const GLuint frame = texture(sourceA(), true);
    struct When {
        double progress;
        double duration;
    };
    // In seconds these are 0, 1.7 and 60.
    const When whens[] = {{0.0, 2.0}, {0.5, 3.4}, {1.0, 60.0}};
    // Capturing starts ahead of the first program lookup, so messages logged while the loop builds
    // and draws are there for the check at the end.
    LogCapture log;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        CVideoEffectFilter* filter = effect(id);
        ASSERT_NE(filter->getProgram(), 0u) << "the program did not build";
        // A throwaway item serves just to count the properties.
        const size_t count = std::unique_ptr<IItemVideoEffect>(filter->createItemVideoEffect())
                                 ->getUniversalProperties()
                                 .size();
        // Case 0: defaults; then each property at its minimum and at its maximum.
        for (size_t c = 0; c < 1 + 2 * count; ++c) {
            // Each case has its own item, so one property is moved while the rest keep their
            // defaults. Four properties give nine cases; case 6 is property (6 - 1) / 2 = 2 at its
            // maximum, because 5 is odd.
            std::unique_ptr<IItemVideoEffect> item(filter->createItemVideoEffect());
            if (c > 0) {
                setToEnd(*property(*item, (c - 1) / 2), (c - 1) % 2 == 0);
            }
            for (const When& when : whens) {
                const Picture out = render(*item, {frame}, when.progress, when.duration, true);
                // Asks for finite values and not for a range, since some filters write values
                // above 1 on purpose, such as an alpha of 2 from "snow_2".
                const auto bad = std::find_if(out.rgba.begin(), out.rgba.end(), [](float f) { return !std::isfinite(f); });
                ASSERT_EQ(bad, out.rgba.end()) << "case " << c << " at progress " << when.progress << ": pixel "
                                               << (bad - out.rgba.begin()) / 4;
            }
        }
    }
    // Lines below LOG_ERROR are accepted, so a warning does not fail the test.
    for (const LoggedLine& line : log.All()) {
        EXPECT_LT(line.level, LOG_ERROR) << line.message;
    }
}

// The property rows of each item: JSON key, uniform, kind, default, range and step, in order.
TEST_F(Cate1FilterTest, ItemsCarryTheirPropertyRows) {
    // Numbers are held as double for all kinds; the small integers used here are exact in it. The
    // step is compared for double properties alone, and of a bool row just the default.
    struct Row {
        const char* key;
        const char* uniform;
        VE_PROPERTY_TYPE kind;
        double value, min, max, step;
    };
    const auto D = VE_PROPERTY_DOUBLE;
    const auto I = VE_PROPERTY_INT;
    const auto B = VE_PROPERTY_BOOL;
    // The order of the rows matters beyond this test: other tests address properties by index,
    // such as 4 for the alpha of "border" or 3 for the switch of "denoise".
    const std::vector<std::pair<const char*, std::vector<Row>>> table = {
        {"denoise",
         {{"Deviation", "uSigma", D, 5.0, 3.5, 6.5, 0.1},
          {"Coefficient", "uKSigma", D, 2.0, 0.5, 3.5, 0.1},
          {"Threshold", "uThreshold", D, 0.3, 0.01, 2.0, 0.1},
          {"Auto Levels", "enable_aibao", B, 0, 0, 0, 0}}},
        {"gradient", {{"Radius", "gRadius", D, 1.0, 0.0, 1.0, 0.1}, {"Gradient", "gGradientRadius", D, 0.1, 0.0, 1.0, 0.1}}},
        {"mask", {{"Radius", "radius", D, 1.0, 0.0, 1.0, 0.1}}},
        {"hand_drawing", {{"Size", "mSize", I, 9, 1, 100, 1}}},
        {"oled", {{"Display Size", "oled_display_scale", D, 1.0, 0.1, 5.0, 1.0}}},
        {"rainbow1", {{"Zoom Factor", "zoom_factor", D, 1.0, 0.1, 10.0, 0.1}}},
        {"rainbow2", {{"Zoom Factor", "zoom_factor", D, 1.0, 0.1, 10.0, 0.1}}},
        {"aibao", {}},
        {"line1", {}},
        {"line2", {}},
        {"cartoon", {}},
        {"negative_blue", {{"Strength", "strength", D, 0.8, 0.0, 1.0, 0.1}}},
        {"color_gray", {}},
        {"kaleidoscope_filter", {}},
        {"magnifier",
         {{"X", "center_x", D, 0.5, 0.0, 1.0, 0.1},
          {"Y", "center_y", D, 0.5, 0.0, 1.0, 0.1},
          {"Zoom", "magnification", D, 2.0, 1.0, 10.0, 0.1},
          {"Radius", "lens_radius", D, 0.3, 0.1, 1.0, 0.1},
          {"Thickness", "border_thickness", D, 3.0, 0.0, 20.0, 0.1},
          {"Alpha", "border_alpha", D, 0.6, 0.0, 1.0, 0.1}}},
        {"wb3", {}},
        {"2_2", {}},
        {"2_3", {}},
        {"spherize",
         {{"X", "center_x", D, 0.5, 0.0, 1.0, 0.1},
          {"Y", "center_y", D, 0.5, 0.0, 1.0, 0.1},
          {"Radius", "fRadius", D, 0.3, 0.1, 1.0, 0.1}}},
        {"border",
         {{"Size", "border_size", D, 5.0, 0.0, 100.0, 1.0},
          {"R", "col_r", D, 1.0, 0.0, 1.0, 0.1},
          {"G", "col_g", D, 1.0, 0.0, 1.0, 0.1},
          {"B", "col_b", D, 1.0, 0.0, 1.0, 0.1},
          {"Alpha", "col_a", D, 1.0, 0.0, 1.0, 0.1}}},
        {"douyin_illusion", {{"Duration", "duration", D, 2.0, 0.1, 10.0, 0.1}}},
        {"wave", {{"Herz", "HERZ", D, 0.3, 0.1, 1.0, 0.1}, {"Speed", "SPEED", D, 6.1, 1.0, 10.0, 1.0}}},
        {"split_pic", {{"Amount", "splitTimes", D, 50.0, 1.0, 100.0, 1.0}}},
        {"quake", {{"Amount", "maxshake", D, 0.1, 0.01, 1.0, 0.1}}},
        {"color_noise", {{"Strength", "strength", D, 2.0, 0.0, 10.0, 0.1}}},
        {"off_signal", {}},
        {"disturb", {}},
        {"old_tv_1", {}},
        {"old_tv_2", {{"Frequency", "FREQUENCY", D, 11.0, 1.0, 50.0, 1.0}}},
        // The period never reaches 0.
        {"douyin_rag", {{"Strength", "duration", D, 0.3, 0.01, 1.0, 0.1}}},
        {"douyin_ghost",
         {{"Duration", "duration", D, 0.7, 0.1, 10.0, 0.1},
          {"Max Alpha", "maxAlpha", D, 0.4, 0.0, 1.0, 0.1},
          {"Max Scale", "maxScale", D, 1.8, 0.1, 10.0, 0.1}}},
        {"douyin_shake", {}},
        {"bw_noise", {}},
        {"rain_screen", {}},
        {"smoke", {}},
        {"heart_filter", {{"Seconds", "seconds", D, 1.0, 0.1, 10.0, 1.0}}},
        {"meteor", {}},
        {"meteorite", {}},
        {"digigrid", {}},
        {"matrix_1", {{"Amount", "char_rows", I, 64, 1, 128, 1}}},
        {"glowworm", {}},
        {"color_bubble", {{"Bubble Number", "bub_num", D, 35.0, 1.0, 50.0, 1.0}}},
        {"rock_roll", {}},
        {"fire", {}},
        {"digitime", {}},
        {"rain_storm", {{"March Steps", "MARCH_STEPS", I, 100, 1, 100, 1}, {"Rain Steps", "RAIN_STEPS", I, 50, 1, 100, 1}}},
        {"matrix_3", {{"Amount", "char_rows", I, 64, 1, 128, 1}}},
        {"matrix_2", {}},
        {"fireworks_2", {}},
        {"snow_1", {{"Speed", "speed", D, 0.3, 0.0, 5.0, 0.1}, {"Distance", "distance", D, 0.5, 0.0, 5.0, 0.1}}},
        {"time", {{"X", "textPositionX", D, 0.85, 0.0, 1.0, 0.1}, {"Y", "textPositionY", D, 0.93, 0.0, 1.0, 0.1}}},
        {"snow_2", {{"Amount", "LAYERS", I, 66, 0, 100, 1}, {"Speed", "speed", D, 0.5, 0.0, 1.0, 0.1}}},
        {"fireworks_1",
         {{"Explosions", "NUM_EXPLOSIONS", D, 8.0, 1.0, 10.0, 1.0}, {"Particles", "NUM_PARTICLES", D, 70.0, 1.0, 100.0, 1.0}}},
    };
    for (const auto& [id, rows] : table) {
        SCOPED_TRACE(id);
        ASSERT_NE(effect(id), nullptr);
        std::unique_ptr<IItemVideoEffect> item(effect(id)->createItemVideoEffect());
        // Fatal, so that the loop does not go on with rows that have no property.
        ASSERT_EQ(item->getUniversalProperties().size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            VEProperty* p = property(*item, i);
            SCOPED_TRACE(row.key);
            ASSERT_NE(p, nullptr);
            // Each property has two names: the key under which it is stored in JSON, and the
            // uniform name that getLocName() returns.
            EXPECT_EQ(CUniversalItemVideoEffect::jsonKey(*p), row.key);
            EXPECT_STREQ(p->getLocName(), row.uniform);
            ASSERT_EQ(p->getPropertyType(), row.kind);
            if (row.kind == B) {
                // Starts as true, the opposite of the default in the table, so a getter that left
                // it untouched would be noticed.
                bool value = true;
                ASSERT_TRUE(p->getBool(&value, nullptr));
                EXPECT_EQ(value, row.value != 0.0);
            } else if (row.kind == I) {
                int value = 0, lo = 0, hi = 0;
                ASSERT_TRUE(p->getInt(&value, nullptr, &lo, &hi));
                EXPECT_EQ(value, row.value);
                EXPECT_EQ(lo, row.min);
                EXPECT_EQ(hi, row.max);
            } else {
                double value = 0, lo = 0, hi = 0, step = 0;
                ASSERT_TRUE(p->getDbl(&value, nullptr, &lo, &hi, &step));
                // Exact comparison is intended. A default or limit that had passed through float
                // on its way would fail, as 0.1f is not equal to 0.1.
                EXPECT_EQ(value, row.value);
                EXPECT_EQ(lo, row.min);
                EXPECT_EQ(hi, row.max);
                EXPECT_EQ(step, row.step);
            }
        }
    }
}

// The still image filters draw the same frame at any time.
TEST_F(Cate1FilterTest, ImageFiltersIgnoreTime) {
    const GLuint frame = texture(sourceA());
    for (const char* id : {"denoise", "gradient", "mask", "hand_drawing", "oled", "rainbow1", "rainbow2", "aibao",
                           "line1", "line2", "cartoon", "negative_blue", "color_gray", "kaleidoscope_filter",
                           "magnifier", "wb3", "2_2", "2_3", "spherize", "border"}) {
        SCOPED_TRACE(id);
        // Progress and seconds both change between the two draws, from 0.1 and 0.2 s to 0.9 and 63
        // s, so a dependence on either one would show.
        const Picture early = render(effect(id), {frame}, 0.1, 2.0);
        const Picture late = render(effect(id), {frame}, 0.9, 70.0);
        EXPECT_NE(early.at(3, 3)[0], -1.0f) << "nothing drawn";
        EXPECT_EQ(largestDifference(early, late).value, 0.0f);
    }
}

// Each image filter against its formula computed on the CPU, over every pixel of a float frame.
TEST_F(Cate1FilterTest, ImageFiltersMatchTheirCpuReferences) {
    const Picture& testsrc = sourceA();
    // Used where a filter halves or rotates coordinates and its sampling points can fall on a
    // border between texels.
    const Picture blocky = blocks();
    const Picture grey = solidPicture({0.35f, 0.35f, 0.35f, 1.0f});
    // 64 even grey steps from 0 to 1, so the lightness curve is tested along its whole length, the
    // cut near black included.
    const Picture ramp = paint([](int x, int) -> Pixel {
        const float g = x / 63.0f;
        return {g, g, g, 1.0f};
    });
    // testsrc2 with a black band (no hue there).
    const Picture darkened = paint([&](int x, int y) -> Pixel { return x < 4 ? Pixel{0, 0, 0, 1} : testsrc.at(x, y); });
    const Pixel white{1, 1, 1, 1};

    using Set = std::function<void(IItemVideoEffect&)>;
    using Reference = std::function<Pixel(const Picture&, int, int)>;
    // Captures by value, because the returned setter runs after this call's parameters are gone.
    const auto setDbl = [](size_t index, double value) -> Set {
        return [=](IItemVideoEffect& item) { property(item, index)->setDbl(value, nullptr); };
    };
    const Set none = [](IItemVideoEffect&) {};
    const auto keep = [](const Picture& s, int x, int y) { return s.at(x, y); };
    const auto withAlpha = [](Pixel p, float a) {
        p[3] = a;
        return p;
    };
    const double W = kFrameWidth, H = kFrameHeight;

    // One filter with its settings, its input and the expected colour of each pixel. The tolerance
    // applies to a single channel, while mismatches counts whole pixels. The source is a plain
    // pointer, so the pictures are declared above and outlive the table.
    struct Case {
        const char* name;
        const char* id;
        Set set;
        const Picture* source;
        Reference reference;
        float tolerance;
        int mismatches;  // pixels allowed to differ (sampling exactly between texels)
    };
    // The references recompute the formulas in double precision. A tolerance of 0 is used where
    // the filter just copies or selects values, and a small one where it does arithmetic on them.
    const std::vector<Case> cases = {
        {"mask at radius 0 is opaque", "mask", setDbl(0, 0.0), &testsrc,
         [&](const Picture& s, int x, int y) { return withAlpha(s.at(x, y), 1.0f); }, 0, 0},
        {"mask at radius 1 cuts the corners", "mask", none, &testsrc,
         [&](const Picture& s, int x, int y) {
             // At radius 1 the corner radius is half the shorter side, 18 pixels. The corner pixel
             // (0, 0) gets px = py = 17.5, a length of about 24.7, and is cut. The pixel (32, 18)
             // gets 0 and 0.5, well inside, and stays opaque.
             const double R = 18.0;
             const double px = std::max(std::abs(x + 0.5 - 32.0) - 32.0 + R, 0.0);
             const double py = std::max(std::abs(y + 0.5 - 18.0) - 18.0 + R, 0.0);
             return withAlpha(s.at(x, y), std::hypot(px, py) - R <= 0.0 ? 1.0f : 0.0f);
         },
         0, 0},
        {"gradient at its defaults", "gradient", none, &testsrc,
         [&](const Picture& s, int x, int y) {
             // With the defaults the circle has a radius of 18 pixels, and its alpha falls from 1
             // to 0 over the outer tenth, between 16.2 and 18.
             const double d = std::hypot(x + 0.5 - 32.0, y + 0.5 - 18.0);
             return withAlpha(s.at(x, y), static_cast<float>(1.0 - smooth(0.9 * 18.0, 18.0, d)));
         },
         1e-4f, 0},
        {"border at size 0", "border", setDbl(0, 0.0), &testsrc, keep, 0, 0},
        {"border at 100 covers the frame", "border",
         [](IItemVideoEffect& item) {
             // Size, red and alpha are set; green and blue keep their default of 1, which gives
             // the expected (0.2, 1, 1, 0.7).
             property(item, 0)->setDbl(100.0, nullptr);
             property(item, 1)->setDbl(0.2, nullptr);
             property(item, 4)->setDbl(0.7, nullptr);
         },
         &testsrc, [](const Picture&, int, int) { return Pixel{0.2f, 1.0f, 1.0f, 0.7f}; }, 1e-6f, 0},
        {"border at 50: a quarter of the shorter side", "border", setDbl(0, 50.0), &testsrc,
         [&](const Picture& s, int x, int y) {
             // 36 / 4 = 9 pixels on each side, so columns 0 to 8 and 55 to 63 are border.
             const double w = 9.0;
             return (x + 0.5 < w || x + 0.5 > W - w || y + 0.5 < w || y + 0.5 > H - w) ? white : s.at(x, y);
         },
         0, 0},
        {"2_2 shows four copies", "2_2", none, &blocky,
         [&](const Picture& s, int x, int y) {
             // Doubling puts the samples exactly on texel borders: column 10 reads 2 * 10.5 = 21,
             // between texels 20 and 21. Those two belong to one block of the source, so either
             // choice gives the same colour.
             const double a = u(x) <= 0.5 ? 2 * u(x) : 2 * u(x) - 1, b = v(y) <= 0.5 ? 2 * v(y) : 2 * v(y) - 1;
             return s.sample(a, b);
         },
         0, 0},
        {"2_3 shows six cropped copies", "2_3", none, &blocky,
         [&](const Picture& s, int x, int y) {
             // Three columns and two rows. Each copy shows the middle two thirds of the width,
             // from 1/6 to 5/6, at full height, which halves the picture in both directions and so
             // keeps its shape.
             const double c = std::floor(3 * u(x)), r = std::floor(2 * v(y));
             return s.sample((3 * u(x) - c) * 2.0 / 3.0 + 1.0 / 6.0, 2 * v(y) - r);
         },
         0, 0},
        {"denoise leaves a flat frame", "denoise", none, &grey, keep, 1e-5f, 0},
        {"denoise blurs within the threshold", "denoise", none, &testsrc,
         [&](const Picture& s, int x, int y) { return denoiseAt(s, x, y, 5.0, 2.0, 0.3); }, 2e-3f, 0},
        {"color_gray takes the largest channel", "color_gray", none, &testsrc,
         [](const Picture& s, int x, int y) {
             const Pixel c = s.at(x, y);
             // The largest channel, not a weighted brightness. Alpha is set to 1 whatever the
             // source holds.
             const float g = std::max({c[0], c[1], c[2]});
             return Pixel{g, g, g, 1};
         },
         0, 0},
        {"magnifier at zoom 1", "magnifier", setDbl(2, 1.0), &testsrc,
         [&](const Picture& s, int x, int y) {
             const double d = std::hypot(x + 0.5 - 32.0, y + 0.5 - 18.0);
             const Pixel c = s.at(x, y);
             // The lens has a radius of 0.3 * 36 = 10.8 pixels and its ring reaches to 13.8. At
             // zoom 1 the inside equals the source, so the ring alone is seen.
             if (d < 0.3 * 36.0 || d >= 0.3 * 36.0 + 3.0) {
                 return c;
             }
             // On the ring a colour keeps 0.6 of its distance from white: black turns into 0.4 and
             // white stays 1.
             return Pixel{1 + (c[0] - 1) * 0.6f, 1 + (c[1] - 1) * 0.6f, 1 + (c[2] - 1) * 0.6f, 1};
         },
         1e-5f, 0},
        {"magnifier at zoom 2, off centre", "magnifier",
         [](IItemVideoEffect& item) {
             property(item, 0)->setDbl(0.3, nullptr);
             property(item, 4)->setDbl(0.0, nullptr);
         },
         &blocky,
         [&](const Picture& s, int x, int y) {
             // Measured in pixels, as equal steps in u and v are not equally long on a 64x36 frame
             // and the lens would not be round.
             const double d = std::hypot((u(x) - 0.3) * W, (v(y) - 0.5) * H);
             // Zoom 2 halves the offset from the centre: column 25 lies 6.3 pixels right of 19.2
             // and so reads from 22.35, which is texel 22.
             return d < 0.3 * 36.0 ? s.sample(0.3 + (u(x) - 0.3) / 2, 0.5 + (v(y) - 0.5) / 2) : s.at(x, y);
         },
         0, 2},
        {"aibao's lightness curve on a grey ramp", "aibao", none, &ramp,
         [](const Picture& s, int x, int y) { return lightness(s.at(x, y)); }, 2.0f / 255, 0},
        {"denoise with auto levels on a flat frame", "denoise",
         [](IItemVideoEffect& item) { property(item, 3)->setBool(true, nullptr); }, &grey,
         [](const Picture& s, int x, int y) { return lightness(s.at(x, y)); }, 2.0f / 255, 0},
        {"rainbow1", "rainbow1", none, &darkened,
         [](const Picture& s, int x, int y) { return rainbow(s.at(x, y), v(y), false); }, 1e-4f, 0},
        {"rainbow2", "rainbow2", none, &darkened,
         [](const Picture& s, int x, int y) { return rainbow(s.at(x, y), v(y), true); }, 1e-4f, 0},
        {"negative_blue", "negative_blue", none, &testsrc,
         [](const Picture& s, int x, int y) {
             const Pixel c = s.at(x, y);
             const float g = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
             const float c1 = 0.9f, c2 = 0.1f;
             // Two broken lines over the brightness with their bend at 0.5. This lower one passes
             // 0, 0.1 and 0.2 for brightness 0, 0.5 and 1 and feeds green and blue.
             const float lo = g <= 0.5f ? 2 * c2 * g : c2 + (1 - c1) * (g - 0.5f) / 0.5f;
             // The upper line passes 0, 0.9 and 1 at the same places and feeds red.
             const float hi = g <= 0.5f ? 2 * c1 * g : c1 + (1 - c1) * (g - 0.5f) / 0.5f;
             return Pixel{hi, lo, lo, c[3]};
         },
         1e-5f, 0},
        {"oled at 64 cells keeps green", "oled", setDbl(0, 0.5), &testsrc,
         [](const Picture& s, int x, int y) {
             // With 64 cells a cell is as wide as a pixel, so each pixel centre falls in the
             // middle of its cell, where the green third lies. The rows have 64 cells too, and the
             // colour is read at the cell's centre.
             const Pixel c = s.sample((std::floor(64 * u(x)) + 0.5) / 64, (std::floor(64 * v(y)) + 0.5) / 64);
             return Pixel{0, c[1], 0, c[3]};
         },
         0, 0},
        {"oled at 32 cells: blue then red within a cell", "oled", setDbl(0, 0.25), &blocky,
         [](const Picture& s, int x, int y) {
             const Pixel c = s.sample((std::floor(32 * u(x)) + 0.5) / 32, (std::floor(32 * v(y)) + 0.5) / 32);
             // A cell spans two pixels here, whose centres lie at 0.25 and 0.75 of it. They hit
             // the first and the last third, and the green one in the middle is skipped.
             const double f = 32 * u(x) - std::floor(32 * u(x));
             return f < 1.0 / 3 ? Pixel{0, 0, c[2], c[3]} : Pixel{c[0], 0, 0, c[3]};
         },
         0, 0},
        {"wb3: grey magnified bands, a lifted middle", "wb3", none, &testsrc,
         [](const Picture& s, int x, int y) {
             // Rows 0 to 10 and 25 to 35 are the bands. They show the picture enlarged three times
             // about its centre, with the grey value written to alpha as well.
             if (v(y) > 0.7 || v(y) < 0.3) {
                 Pixel z = s.sample((u(x) - 0.5) / 3 + 0.5, (v(y) - 0.5) / 3 + 0.5);
                 const float g = std::clamp(std::max({z[0], z[1], z[2]}), 0.0f, 1.0f);
                 return Pixel{g, g, g, g};
             }
             Pixel c = s.at(x, y);
             // Alpha is part of the sum, so an opaque black pixel has k = 1 and is lifted by
             // 0.075, and an opaque white one has k = 2 and is lifted by 0.225. Alpha itself
             // becomes 1.075, which the float target can hold.
             const float k = 0.3f * c[0] + 0.6f * c[1] + 0.1f * c[2] + c[3];
             return Pixel{c[0] + (k - 0.5f) * 0.15f, c[1] + (k - 0.5f) * 0.15f, c[2] + (k - 0.5f) * 0.15f,
                          c[3] + 0.5f * 0.15f};
         },
         1e-5f, 0},
        {"kaleidoscope", "kaleidoscope_filter", none, &blocky,
         [](const Picture& s, int x, int y) {
             // The function works in pixels, so the centre is passed as x + 0.5 and the result is
             // divided back. Points outside the frame are clamped by sample().
             const auto p = kaleidoscopePoint(x + 0.5, y + 0.5);
             return s.sample(p[0] / kFrameWidth, p[1] / kFrameHeight);
         },
         0, 8},
        {"spherize", "spherize", none, &blocky,
         [&](const Picture& s, int x, int y) {
             const double m = 0.3 * 36.0;
             const double dx = x + 0.5 - 32.0, dy = y + 0.5 - 18.0, rho = std::hypot(dx, dy);
             const Pixel c = s.at(x, y);
             // Returning here also keeps the argument of asin() below 1.
             if (rho >= m) {
                 return withAlpha(c, 1.0f);
             }
             // Scales the offset so that 5.4 pixels, half the radius, reads from 10.8 / 3 = 3.6
             // pixels. The middle is enlarged and the rim stays in place. The max() guards the
             // division at the exact centre.
             const double k = std::asin(rho / m) / (M_PI / 2) * m / std::max(rho, 1e-9);
             const Pixel lens = s.sample((32.0 + k * dx) / W, (18.0 + k * dy) / H);
             // Blends the last pixel before the rim towards the source: at 10.3 pixels t is about
             // 0.16.
             const double t = smooth(-1, 1, rho - m);
             Pixel out{0, 0, 0, 1};
             for (int ch = 0; ch < 3; ++ch) {
                 out[ch] = static_cast<float>(lens[ch] + (c[ch] - lens[ch]) * t);
             }
             return out;
         },
         1e-5f, 4},
        {"hand_drawing on a flat frame is white", "hand_drawing", none, &grey,
         [](const Picture&, int, int) { return Pixel{1, 1, 1, 1}; }, 1e-5f, 0},
        {"line2 sees no edge in a flat frame", "line2", none, &grey,
         [](const Picture&, int, int) { return Pixel{1, 1, 1, 1}; }, 0, 0},
        {"cartoon on a flat frame", "cartoon", none, &grey, [](const Picture&, int, int) { return Pixel{1, 1, 1, 1}; },
         0, 0},
        {"line1 lights blue peaks", "line1", none, &testsrc,
         [](const Picture& s, int x, int y) {
             const Pixel c = s.at(x, y);
             // The pixel's own red and green serve as the offset of the two samples. If both are
             // 0, the samples are the pixel itself, and as the comparison is strict it stays dark.
             const float b1 = s.sample(u(x) + c[0], v(y) + c[1])[2];
             const float b2 = s.sample(u(x) - c[0], v(y) - c[1])[2];
             const float lit = c[2] > 0.03f && c[2] > b1 && c[2] > b2 ? 1.0f : 0.0f;
             return Pixel{lit, lit, lit, 1};
         },
         0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture out = renderWith(c.id, c.set, texture(*c.source, true));
        int differing = 0;
        Difference worst;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                const Pixel want = c.reference(*c.source, x, y);
                const Pixel got = out.at(x, y);
                bool same = true;
                for (int ch = 0; ch < 4; ++ch) {
                    const float d = std::abs(want[ch] - got[ch]);
                    // Written as "within tolerance", so a NaN counts as a difference. It does not
                    // enter worst, however, so a message with the place -1,-1 next to differing
                    // pixels points to NaN.
                    same = same && d <= c.tolerance;
                    if (d > worst.value) {
                        worst = {d, x, y, ch};
                    }
                }
                differing += same ? 0 : 1;
            }
        }
        EXPECT_LE(differing, c.mismatches) << "worst " << worst.value << " at " << worst.x << "," << worst.y
                                           << " channel " << worst.channel;
    }
}

// Sketch and edge looks react to the picture: an edge darkens them, a larger pencil changes the sketch.
TEST_F(Cate1FilterTest, SketchAndEdgeLooksFollowThePicture) {
    const GLuint frame = texture(sourceA(), true);
    for (const char* id : {"line2", "cartoon", "hand_drawing"}) {
        SCOPED_TRACE(id);
        const Picture out = render(effect(id), {frame}, 0.5, 5.0, true);
        // The minimum runs over all four channels. On a flat frame these looks are white, as the
        // references above expect, so a value under 0.5 comes from an edge in the picture.
        const auto darkest = std::min_element(out.rgba.begin(), out.rgba.end());
        EXPECT_LT(*darkest, 0.5f) << "no edge found in testsrc2";
    }
    // 1 and 100 are the two ends of the size property.
    const Picture small = renderWith("hand_drawing", [](IItemVideoEffect& item) { property(item, 0)->setInt(1, nullptr); },
                                     frame);
    const Picture large = renderWith("hand_drawing", [](IItemVideoEffect& item) { property(item, 0)->setInt(100, nullptr); },
                                     frame);
    EXPECT_GT(largestDifference(small, large).value, 0.1f);
}

// Pure blue is white in grey; a black pixel keeps a grey value through the rainbow (no NaN).
TEST_F(Cate1FilterTest, ColourEdgeCases) {
    // A brightness weighted by channel would give blue a dark grey; the largest channel gives 1.
    const GLuint blue = texture(solidPicture({0, 0, 1, 1}), true);
    const Pixel grey = render(effect("color_gray"), {blue}, 0.5, 5.0, true).at(10, 10);
    EXPECT_EQ(grey, (Pixel{1, 1, 1, 1}));
    // Black is where saturation and hue would divide by 0. The alpha of 0.5 shows that it is
    // carried over, and since NaN equals nothing, the exact comparison catches it too.
    const GLuint black = texture(solidPicture({0, 0, 0, 0.5f}), true);
    for (const char* id : {"rainbow1", "rainbow2"}) {
        EXPECT_EQ(render(effect(id), {black}, 0.5, 5.0, true).at(10, 10), (Pixel{0, 0, 0, 0.5f})) << id;
    }
}

// The animated filters move with the time; "off_signal" only with the progress.
TEST_F(Cate1FilterTest, DistortionsFollowTimeOrProgress) {
    const GLuint frame = texture(sourceA(), true);
    for (const char* id : {"douyin_illusion", "wave", "split_pic", "quake", "color_noise", "disturb", "old_tv_1",
                           "old_tv_2", "douyin_rag", "douyin_ghost", "douyin_shake", "bw_noise", "rain_screen", "smoke",
                           "heart_filter", "meteor", "meteorite", "digigrid", "matrix_1", "glowworm", "color_bubble",
                           "rock_roll", "snow_2", "fireworks_1", "fire", "time", "matrix_3", "matrix_2",
                           "fireworks_2", "snow_1", "rain_storm", "digitime"}) {
        SCOPED_TRACE(id);
        // The progress is the same in the three draws while the time is 1.7, 2.5 and 4 seconds, so
        // a difference comes from the time.
        const Picture early = render(effect(id), {frame}, 0.5, 3.4, true);
        // Two later times: a filter may rest at one of them (a period's quiet phase, a sub-texel shift).
        const Picture later = render(effect(id), {frame}, 0.5, 5.0, true);
        const Picture latest = render(effect(id), {frame}, 0.5, 8.0, true);
        EXPECT_GT(std::max(largestDifference(early, later).value, largestDifference(early, latest).value), 0.0f);
    }
    // Both values lie past the middle. Up to 0.5 this filter leaves the frame as it is, and equal
    // pictures there would show nothing about time.
    const Picture sameProgress = render(effect("off_signal"), {frame}, 0.55, 2.0, true);
    EXPECT_EQ(largestDifference(sameProgress, render(effect("off_signal"), {frame}, 0.55, 50.0, true)).value, 0.0f);
    EXPECT_GT(largestDifference(sameProgress, render(effect("off_signal"), {frame}, 0.6, 2.0, true)).value, 0.0f);
}

// The moments at which a distortion leaves the frame as it is, and the switched-off set's end colour.
TEST_F(Cate1FilterTest, DistortionsAtRest) {
    const Picture& source = sourceA();
    const GLuint frame = texture(source, true);
    // Property 0 is the duration in both filters that use this, "douyin_ghost" and "douyin_rag".
    // The value is captured by copy, as the setter is called later.
    const auto setPeriod = [](double seconds) {
        return [=](IItemVideoEffect& item) { property(item, 0)->setDbl(seconds, nullptr); };
    };
    const std::function<void(IItemVideoEffect&)> none = [](IItemVideoEffect&) {};
    struct Case {
        const char* name;
        const char* id;
        std::function<void(IItemVideoEffect&)> set;
        double progress;
        double duration;
        bool unchanged;
    };
    // Seconds are progress times duration. With a period of 0.5 the ghost rests at 1.0 s, a whole
    // multiple, and not at 1.2 s. The rag leaves the frame alone at 0.6 s and 1.8 s, in the second
    // and fourth stretch of 0.5 s, and changes it at 0.25 s, in the first.
    const Case cases[] = {
        {"off_signal before the middle", "off_signal", none, 0.3, 5.0, true},
        {"off_signal at the middle", "off_signal", none, 0.5, 5.0, true},
        {"off_signal while collapsing", "off_signal", none, 0.75, 5.0, false},
        {"wave at t = 0", "wave", none, 0.0, 5.0, true},
        {"wave later", "wave", none, 0.5, 10.0, false},
        {"split_pic at t = 0", "split_pic", none, 0.0, 5.0, true},
        {"split_pic later", "split_pic", none, 0.5, 2.0, false},
        {"ghost at t = 0", "douyin_ghost", none, 0.0, 5.0, true},
        {"ghost at the start of its second period", "douyin_ghost", setPeriod(0.5), 0.5, 2.0, true},
        {"ghost within a period", "douyin_ghost", setPeriod(0.5), 0.6, 2.0, false},
        {"rag in [D, 2D)", "douyin_rag", setPeriod(0.5), 0.3, 2.0, true},
        {"rag in [3D, 4D)", "douyin_rag", setPeriod(0.5), 0.9, 2.0, true},
        {"rag in [0, D)", "douyin_rag", setPeriod(0.5), 0.125, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture out = renderWith(c.id, c.set, frame, c.progress, c.duration);
        const float worst = largestDifference(out, source).value;
        // The two limits lie far apart: rest allows for rounding only, and movement has to be
        // clearly visible.
        if (c.unchanged) {
            EXPECT_LE(worst, 1e-6f);
        } else {
            EXPECT_GT(worst, 0.01f);
        }
    }

    // Near its end the filter shows one flat colour, the same at the three values of progress.
    for (double progress : {0.92, 0.95, 1.0}) {
        SCOPED_TRACE(progress);
        const Picture out = render(effect("off_signal"), {frame}, progress, 5.0, true);
        EXPECT_LE(largestDifference(out, solidPicture({0.0859f, 0.0937f, 0.1328f, 1.0f})).value, 1e-6f);
    }

    // The curved tube leaves its corners transparent black, over a target that held other colours.
    for (double progress : {0.0, 0.5}) {
        const Picture tv = render(effect("old_tv_1"), {frame}, progress, 3.0, true);
        for (const auto& [x, y] : {std::pair{0, 0}, {kFrameWidth - 1, 0}, {0, kFrameHeight - 1}, {kFrameWidth - 1, kFrameHeight - 1}}) {
            // render() clears the float target to -1 first, so an exact 0 means that the corner
            // was written and not skipped.
            EXPECT_EQ(tv.at(x, y), (Pixel{0, 0, 0, 0})) << x << "," << y;
        }
        EXPECT_EQ(tv.at(kFrameWidth / 2, kFrameHeight / 2)[3], 1.0f);
    }
}

// Snow without layers adds no flakes (only 1 to alpha); one rocket with one particle is one light.
TEST_F(Cate1FilterTest, ParticleEdgeCases) {
    const Picture& source = sourceA();
    const GLuint frame = texture(source, true);
    const Picture snow =
        renderWith("snow_2", [](IItemVideoEffect& item) { property(item, 0)->setInt(0, nullptr); }, frame, 0.5, 7.0);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const Pixel got = snow.at(x, y), want = source.at(x, y);
            // Colour is compared without alpha and exactly: with no layers nothing may be added to
            // it.
            ASSERT_EQ((std::array<float, 3>{got[0], got[1], got[2]}), (std::array<float, 3>{want[0], want[1], want[2]}))
                << x << "," << y;
            // The sum reaches 2 for an opaque source, which is readable because renderWith() draws
            // into the float target.
            ASSERT_EQ(got[3], want[3] + 1.0f);
        }
    }
    EXPECT_GT(largestDifference(render(effect("snow_2"), {frame}, 0.5, 7.0, true), source).value, 0.1f)
        << "the default layers draw flakes";

    const GLuint black = texture(solidPicture({0, 0, 0, 1}), true);
    // Times without light are skipped below, so this count is needed to keep the test from passing
    // on black frames alone.
    int drawn = 0;
    // From 3.4 s on: the first rocket (number 0) hashes to black.
    for (double seconds : {3.5, 4.0, 5.0, 6.0, 7.0, 8.5}) {
        SCOPED_TRACE(seconds);
        const Picture out = renderWith("fireworks_1",
                                       [](IItemVideoEffect& item) {
                                           property(item, 0)->setDbl(1.0, nullptr);
                                           property(item, 1)->setDbl(1.0, nullptr);
                                       },
                                       black, 0.5, 2.0 * seconds);
        // Lit pixels, then a flood fill from the first: every lit pixel must be reached.
        std::vector<int> lit(kFrameWidth * kFrameHeight, 0);
        int count = 0;
        int first = -1;
        for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
            const Pixel p = out.at(i % kFrameWidth, i / kFrameWidth);
            // On a black source any light belongs to the firework; the threshold leaves out its
            // faintest tail.
            if (std::max({p[0], p[1], p[2]}) > 0.02f) {
                lit[i] = 1;
                ++count;
                first = first < 0 ? i : first;
            }
        }
        if (count == 0) {
            continue;
        }
        ++drawn;
        std::vector<int> stack{first};
        // 0 is dark, 1 is lit and 2 is already queued. Marking a pixel when it is pushed, not when
        // it is popped, puts it on the stack once, so reached counts no pixel twice.
        lit[first] = 2;
        int reached = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++reached;
            const int x = i % kFrameWidth, y = i / kFrameWidth;
            // Eight neighbours, so pixels that touch at a corner belong together.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds come before the lookup: without the test on nx, the right
                    // neighbour of column 63 would be column 0 of the next row.
                    if (nx >= 0 && ny >= 0 && nx < kFrameWidth && ny < kFrameHeight && lit[ny * kFrameWidth + nx] == 1) {
                        lit[ny * kFrameWidth + nx] = 2;
                        stack.push_back(ny * kFrameWidth + nx);
                    }
                }
            }
        }
        // The fill starts at one pixel, so reaching all lit ones means that they form a single
        // connected patch.
        EXPECT_EQ(reached, count) << "the light falls apart";
    }
    EXPECT_GT(drawn, 0) << "no light at any of the times";
}

// Fire draws inside a circle that covers frames up to 3.25 times as wide as high; on a wider frame
// the left edge lies outside it and keeps the source.
TEST_F(Cate1FilterTest, FireLeavesTheLeftEdgeOfAWideFrame) {
    const Picture& source = sourceA();
    const GLuint frame = texture(source, true);
    std::unique_ptr<IItemVideoEffect> item(effect("fire")->createItemVideoEffect());
    // 256 / 36 is about 7.1 and lies beyond the limit of 3.25; 100 / 36 is about 2.8 and lies
    // within it.
    for (const int width : {256, 100}) {
        SCOPED_TRACE(width);
        // Drawn by hand because render() passes the target's own width to the item, and here the
        // width told to the item has to differ.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kWidth, kHeight);
        const float sentinel[] = {-1.0f, -1.0f, -1.0f, -1.0f};
        glClearBufferfv(GL_COLOR, 0, sentinel);
        // The program sees a 256x36 (or 100x36) output drawn into the 64x36 target.
        item->handleEffect(framebuffer_, vertexArray_, {frame}, 0.5, 4.0, width, kHeight);
        Picture out;
        out.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, out.rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The two leftmost columns, where a wide frame is farthest from the circle.
        const Difference leftEdge = largestDifference(out, source, [](int x, int) { return x < 2; });
        if (width == 256) {
            EXPECT_EQ(leftEdge.value, 0.0f) << "at " << leftEdge.x << "," << leftEdge.y;
        } else {
            EXPECT_GT(largestDifference(out, source).value, 0.05f) << "a frame under 3.25:1 burns everywhere";
        }
    }
}

namespace {

// The clock's light at a texture coordinate, rasterised from the segment rule: fields hh, mm and ss
// 3.5 units apart with colons between them, local x mirrored.
bool clockLit(double su, double sv, double ax, double ay, const int fields[3]) {
    // One bar: dx runs across it and dy along it. It fades between 0.08 and 0.11 from its axis and
    // ends between 0.46 and 0.49 along it. Adding |dx| to the length makes the ends pointed, so
    // neighbouring bars meet at a slant.
    const auto seg = [](double dx, double dy) {
        return (1 - smooth(0.08, 0.11, std::abs(dx))) * (1 - smooth(0.46, 0.49, std::abs(dy) + std::abs(dx)));
    };
    // Segments lit per digit, named a (top) b (upper right) c (lower right) d (bottom) e (lower left)
    // f (upper left) g (middle).
    const char* const patterns[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    // The strongest bar wins, so overlaps do not add up. The value indexes the pattern table and
    // must be 0 to 9.
    const auto digit = [&](double x, double y, int value) {
        // Screen x is the negative of the mirrored local x.
        double lit = 0;
        for (const char* s = patterns[value]; *s != 0; ++s) {
            switch (*s) {
                // Horizontal bars swap the two arguments, because their length runs along x.
                case 'a': lit = std::max(lit, seg(y - 1, x)); break;
                // The right-hand bars sit at x = -0.5 because local x is mirrored.
                case 'b': lit = std::max(lit, seg(x + 0.5, y - 0.5)); break;
                case 'c': lit = std::max(lit, seg(x + 0.5, y + 0.5)); break;
                case 'd': lit = std::max(lit, seg(y + 1, x)); break;
                case 'e': lit = std::max(lit, seg(x - 0.5, y + 0.5)); break;
                case 'f': lit = std::max(lit, seg(x - 0.5, y - 0.5)); break;
                case 'g': lit = std::max(lit, seg(y, x)); break;
            }
        }
        return lit;
    };
    // 0.03 of the frame is two units, in both directions. At 320x180 a unit is therefore 4.8
    // pixels wide and 2.7 high.
    const double fx = (su - ax) / 0.03 * 2, fy = (sv - ay) / 0.03 * 2;
    double lit = 0;
    for (int field = 0; field < 3; ++field) {
        // The field centres lie 0.5, 4 and 7.5 units to the right of the anchor and 1 unit above
        // it. The minus before fx does the mirroring.
        const double px = 0.5 - fx + 3.5 * field, py = fy - 1;
        if (std::abs(px) <= 3 && std::abs(py) <= 1.2) {
            // The tens sit at local +0.75, which is the left side on screen, and the units at
            // -0.75. A field of 5 is drawn as 0 and 5, so fields must stay below 100.
            lit = std::max({lit, digit(px - 0.75, py, fields[field] / 10), digit(px + 0.75, py, fields[field] % 10)});
        }
        // Three fields have two colons, each halfway between its neighbours: two dots, half a unit
        // above and below the middle.
        if (field < 2) {
            const double cx = px + 1.75;
            lit = std::max({lit, 1 - smooth(0.11, 0.13, std::hypot(cx, py - 0.5)), 1 - smooth(0.11, 0.13, std::hypot(cx, py + 0.5))});
        }
    }
    // Partly lit borders count as lit, which makes this the widest area the clock may cover.
    return lit > 0;
}

}  // namespace

// At 3725 s the clock reads 01:02:05: white only where the segments lie, the source elsewhere. Drawn
// 320x180 so that the bars are a pixel or more wide.
TEST_F(Cate1FilterTest, TimeShowsTheRunningClock) {
    // The fixture's targets are 64x36, so this test makes a target of its own. Each source texel
    // covers 5x5 output pixels, which keeps the sampling points off the texel borders.
    constexpr int W = 320, H = 180;
    GLuint target = 0, framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, W, H, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const Picture& source = sourceB();
    const GLuint frame = texture(source, true);
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    const int fields[3] = {1, 2, 5};
    struct Anchor {
        double x, y;
    };
    // The default place and another one, to show that the clock follows its position properties.
    for (const Anchor anchor : {Anchor{0.85, 0.93}, Anchor{0.2, 0.4}}) {
        SCOPED_TRACE(anchor.x);
        std::unique_ptr<IItemVideoEffect> item(effect("time")->createItemVideoEffect());
        property(*item, 0)->setDbl(anchor.x, nullptr);
        property(*item, 1)->setDbl(anchor.y, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, W, H);
        // Half of 7450 seconds is 3725.
        item->handleEffect(framebuffer, vertexArray_, {frame}, 0.5, 7450.0, W, H);
        std::vector<float> rgba(static_cast<size_t>(W) * H * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, rgba.data());
        int white = 0, wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const float* p = &rgba[(static_cast<size_t>(y) * W + x) * 4];
                const double su = (x + 0.5) / W, sv = (y + 0.5) / H;
                const bool isWhite = p[0] == 1 && p[1] == 1 && p[2] == 1 && p[3] == 1;
                const Pixel s = source.sample(su, sv);
                // A white pixel must lie on a segment, and any other must be exactly the source. A
                // segment pixel that shows the source is not counted as wrong, so the minimum of
                // white pixels below is what notices a missing clock.
                if (isWhite) {
                    ++white;
                    wrong += clockLit(su, sv, anchor.x, anchor.y, fields) ? 0 : 1;
                } else {
                    wrong += (Pixel{p[0], p[1], p[2], p[3]} == s) ? 0 : 1;
                }
            }
        }
        EXPECT_GT(white, 40);
        EXPECT_LE(wrong, 4) << "pixels off the segment rule";
        // Another time gives other digits.
        int differing = 0;
        // One second later the last digit turns from 5 to 6, which adds just the lower left bar.
        // The read framebuffer bound above is used again for this picture.
        item->handleEffect(framebuffer, vertexArray_, {frame}, 0.5, 2.0 * 3726.0, W, H);
        std::vector<float> other(rgba.size());
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, other.data());
        for (size_t i = 0; i < rgba.size(); ++i) {
            differing += rgba[i] != other[i] ? 1 : 0;
        }
        EXPECT_GT(differing, 0);
    }
    // These names were made here and are unknown to the fixture's teardown, so the test releases
    // them itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
}

// The storm brightens every pixel by the gamma 0.4545 and its rain only adds light; alpha is 1.
TEST_F(Cate1FilterTest, RainStormOnlyAddsLight) {
    const Picture& source = sourceA();
    const GLuint frame = texture(source, true);
    for (double seconds : {0.0, 1.3, 9.0}) {
        SCOPED_TRACE(seconds);
        // Doubling the seconds cancels the progress of 0.5, so the effect's time is exactly the
        // listed value, 0 included.
        const Picture out = render(effect("rain_storm"), {frame}, 0.5, 2.0 * seconds, true);
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                const Pixel got = out.at(x, y), s = source.at(x, y);
                for (int c = 0; c < 3; ++c) {
                    // A lower bound, as the amount of rain is left open. The power maps 0.5 to
                    // about 0.73 and leaves 0 and 1 where they are; the small allowance is for
                    // float rounding.
                    ASSERT_GE(got[c], std::pow(s[c], 0.4545f) - 1e-5f) << x << "," << y << " channel " << c;
                }
                ASSERT_EQ(got[3], 1.0f);
            }
        }
    }
}

