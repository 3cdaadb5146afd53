// The catalogue: every effect of the library in the order the host lists them, the 60 transitions
// first, then the 62 filters.

#include <memory>

#include "VideoEffectRegistry.h"
#include "catalogue/Cate1Filters.h"
#include "catalogue/StandaloneFilters.h"
#include "catalogue/Transitions.h"
#include "catalogue/vcr_filter.h"

namespace {

template <typename... Effects>
void install(FilterMap& filterMap) {
    // Each effect is appended as soon as it is built; a failure leaves the earlier ones in the map.
    (
        [&filterMap] {
            auto effect = std::make_unique<Effects>();
            const std::string id = effect->getId();
            filterMap.emplace_back(id, effect.release());
        }(),
        ...);
}

}  // namespace

void installShaders(FilterMap& filterMap) {
    install<Fade, FadeColor, FadeColorWhite, Fadegrayscale, ColourDistance, Luma, Dreamy, Ripple, LinearBlur,
            Colorphase, Multiply_blend, burn, Morph, Displacement, GlitchDisplace, GlitchMemories, SimpleZoom,
            CrossZoom, Rotate_scale_fade, Swap, WipeUp, WipeDown, WipeLeft, WipeRight, Angular, RAngular,
            BowTieHorizontal, BowTieVertical, Directionalwarp, Directionalwipe, Crosswarp, Pinwheel, Bounce,
            Directional, Doorway, Perlin, Polar_function, Heart, Circle, Circleopen, PolkaDotsCurtain, Squareswire,
            DoomScreenTransition, UndulatingBurnOut, Mosaic, GridFlip, Flyeye, Pixelize, CrazyParametricFun, Swirl,
            ButterflyWaveScrawler, WaterWave, Kaleidoscope, Shrinkage, Windowblinds, InvertedPageCurl, Cube,
            Squeeze, Crosshatch, Luminance_melt>(filterMap);
    install<vcr_filter, radial_flare_filter, denoise_filter, gradient_filter, mask_filter, time_filter,
            hand_drawing_filter, matrix3_filter, oled_filter, douyin_illusion_filter, rainbow1_filter,
            rainbow2_filter, aibao_filter, line1_filter, line2_filter, wave_filter, split_pic_filter, quake_filter,
            cartoon_filter, pixel_filter, rain_storm_filter, smoke_filter, color_noise_filter, off_signal_filter,
            disturb_filter, old_tv1_filter, old_tv2_filter, fire_filter, rock_roll_filter, matrix2_filter,
            matrix1_filter, fireworks2_filter, fireworks1_filter, douyin_rag_filter, douyin_ghost_filter,
            douyin_shake_filter, bw_noise_filter, negative_blue_filter, rain_screen_filter, color_bubble_filter,
            color_gray_filter, snow2_filter, snow1_filter, TapeWave, chromatic_aberration_filter, old_photo_filter,
            VideoOpacity, hor_color_filter, ver_color_filter, heart_filter, kaleidoscope_filter, magnifier_filter,
            wb3grid_filter, split2_2_filter, split2_3_filter, meteor1_filter, meteorite_filter, glowworm_filter,
            digitime_filter, digigrid_filter, spherize_filter, border_filter>(filterMap);
}
