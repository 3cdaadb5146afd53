#pragma once
// The filters with complete programs of their own (beside vcr_filter): a flare, pixelation, tape
// noise, colour fringes, sepia, an opacity blend over the background and two three-band tints.

#include "CBlend.h"
#include "CVideoEffectFilter.h"

// A filter class with its name key and program; Extra adds members.
#define FW_FILTER_CLASS(Name, Base, nameKey, ...)                          \
    class Name : public Base {                                             \
    public:                                                                \
        Name();                                                            \
        std::string getName() override { return translate(nameKey); }      \
        IItemVideoEffect* createItemVideoEffect() override;                \
        __VA_ARGS__                                                        \
        static const char* const kShader;                                  \
    };

FW_FILTER_CLASS(radial_flare_filter, CVideoEffectFilter, "radial_flare_filter")
FW_FILTER_CLASS(pixel_filter, CVideoEffectFilter, "pixel_filter")
FW_FILTER_CLASS(TapeWave, CVideoEffectFilter, "TapeWave")
FW_FILTER_CLASS(chromatic_aberration_filter, CVideoEffectFilter, "chromatic_aberration_filter")
FW_FILTER_CLASS(old_photo_filter, CVideoEffectFilter, "old_photo_filter")
FW_FILTER_CLASS(hor_color_filter, CVideoEffectFilter, "3 Horizontal Color")
FW_FILTER_CLASS(ver_color_filter, CVideoEffectFilter, "3 Vertical Color")

// Shown under its own name in every language and in no category.
class VideoOpacity : public CBlend {
public:
    VideoOpacity();
    std::string getName() override { return "VideoOpacity"; }
    std::string getLogicPath() override { return {}; }
    IItemVideoEffect* createItemVideoEffect() override;

    static const char* const kShader;
};

#undef FW_FILTER_CLASS
