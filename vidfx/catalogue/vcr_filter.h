#pragma once
// A worn video tape: a wobbling, banded picture with a slipped blue channel, moving scan lines and a
// vignette. Animated by "global_time"; no properties.

#include "CVideoEffectFilter.h"

class vcr_filter : public CVideoEffectFilter {
public:
    vcr_filter();
    std::string getName() override { return translate("vcr_filter"); }
    IItemVideoEffect* createItemVideoEffect() override;

    static const char* const kShader;
};
