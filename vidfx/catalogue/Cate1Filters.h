#pragma once
// The single-input filters built on the common header: one class per filter with its identifier and
// display-name key. Each program body defines the colour at uv (Cate1ImageFilters.cpp,
// Cate1DistortionFilters.cpp, Cate1OverlayFilters.cpp); each item carries the filter's property rows
// in order.

#include <initializer_list>

#include "CCate1BaseFilter.h"

// One property of a filter item: title, uniform, kind, default, minimum, maximum, step (a bool
// property uses only the default).
struct Cate1Row {
    VE_PROPERTY_TYPE kind;
    const char* title;
    const char* uniform;
    double value;
    double min;
    double max;
    double step;
};

// A fresh item of the filter with these properties added in order.
IItemVideoEffect* cate1Item(CVideoEffectFilter* filter, std::initializer_list<Cate1Row> rows);

#define FW_CATE1_CLASS(Name, nameKey)                                  \
    class Name : public CCate1BaseFilter {                             \
    public:                                                            \
        Name();                                                        \
        std::string getName() override { return translate(nameKey); }   \
        IItemVideoEffect* createItemVideoEffect() override;            \
    };

FW_CATE1_CLASS(denoise_filter, "denoise")
FW_CATE1_CLASS(gradient_filter, "Gradient")
FW_CATE1_CLASS(mask_filter, "Mask")
FW_CATE1_CLASS(time_filter, "Time")
FW_CATE1_CLASS(hand_drawing_filter, "Hand Drawing")
FW_CATE1_CLASS(matrix3_filter, "Matrix 3")
FW_CATE1_CLASS(oled_filter, "OLED")
FW_CATE1_CLASS(douyin_illusion_filter, "Illusion")
FW_CATE1_CLASS(rainbow1_filter, "Rainbow 1")
FW_CATE1_CLASS(rainbow2_filter, "Rainbow 2")
FW_CATE1_CLASS(aibao_filter, "Aibao")
FW_CATE1_CLASS(line1_filter, "Line 1")
FW_CATE1_CLASS(line2_filter, "Line 2")
FW_CATE1_CLASS(wave_filter, "Wave")
FW_CATE1_CLASS(split_pic_filter, "Split Picture")
FW_CATE1_CLASS(quake_filter, "Quake")
FW_CATE1_CLASS(cartoon_filter, "Cartoon")
FW_CATE1_CLASS(rain_storm_filter, "Rain Storm")
FW_CATE1_CLASS(smoke_filter, "Smoke")
FW_CATE1_CLASS(color_noise_filter, "color_noise")
FW_CATE1_CLASS(off_signal_filter, "Off Signal")
FW_CATE1_CLASS(disturb_filter, "disturb")
FW_CATE1_CLASS(old_tv1_filter, "Old TV 1")
FW_CATE1_CLASS(old_tv2_filter, "Old TV 2")
FW_CATE1_CLASS(fire_filter, "Fire")
FW_CATE1_CLASS(rock_roll_filter, "Rock Roll")
FW_CATE1_CLASS(matrix2_filter, "Matrix 2")
FW_CATE1_CLASS(matrix1_filter, "Matrix 1")
FW_CATE1_CLASS(fireworks2_filter, "Fireworks 2")
FW_CATE1_CLASS(fireworks1_filter, "Fireworks 1")
FW_CATE1_CLASS(douyin_rag_filter, "Rag")
FW_CATE1_CLASS(douyin_ghost_filter, "Ghost")
FW_CATE1_CLASS(douyin_shake_filter, "Shake")
FW_CATE1_CLASS(bw_noise_filter, "Noise")
FW_CATE1_CLASS(negative_blue_filter, "Negative Blue")
FW_CATE1_CLASS(rain_screen_filter, "Rain Screen")
FW_CATE1_CLASS(color_bubble_filter, "color_bubble")
FW_CATE1_CLASS(color_gray_filter, "Gray Color")
FW_CATE1_CLASS(snow2_filter, "Snow 2")
FW_CATE1_CLASS(snow1_filter, "Snow 1")
FW_CATE1_CLASS(heart_filter, "Heart")
FW_CATE1_CLASS(kaleidoscope_filter, "Kaleidoscope")
FW_CATE1_CLASS(magnifier_filter, "Magnifier")
FW_CATE1_CLASS(wb3grid_filter, "White Black 3")
FW_CATE1_CLASS(split2_2_filter, "2 x 2")
FW_CATE1_CLASS(split2_3_filter, "2 x 3")
FW_CATE1_CLASS(meteor1_filter, "Meteor")
FW_CATE1_CLASS(meteorite_filter, "Meteorite")
FW_CATE1_CLASS(glowworm_filter, "Glowworm")
FW_CATE1_CLASS(digitime_filter, "Digital Times")
FW_CATE1_CLASS(digigrid_filter, "Digital Grid")
FW_CATE1_CLASS(spherize_filter, "Spherize")
FW_CATE1_CLASS(border_filter, "Border")

#undef FW_CATE1_CLASS

// Program text written as GLSL tokens (no preprocessor lines; comments vanish).
#define FW_GLSL(...) #__VA_ARGS__ "\n"

// The constructor and item maker of a filter: identifier, program body, then its property rows.
#define FW_CATE1(Name, id, body, ...)                                                    \
    Name::Name() : CCate1BaseFilter(VE_TYPE_FILTER, id, "", body) {}                      \
    IItemVideoEffect* Name::createItemVideoEffect() { return cate1Item(this, {__VA_ARGS__}); }

// A filter as above whose colour at uv is made from the input at uv alone, as `change` (a JSON text,
// see the host's PixelChange.h) describes it, without properties.
#define FW_CATE1_PIXEL_CHANGE(Name, id, body, change)               \
    Name::Name() : CCate1BaseFilter(VE_TYPE_FILTER, id, "", body) { \
        setPointwise(true);                                         \
        setMixDescription(change);                                  \
    }                                                               \
    IItemVideoEffect* Name::createItemVideoEffect() {               \
        return cate1Item(this, {});                                 \
    }
