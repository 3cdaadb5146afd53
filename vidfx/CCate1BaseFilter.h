#pragma once
// Base of the single-input filters whose program is a body behind a common header. The header
// declares TexSrc, progress, iResolution, global_time, global_date, texuv and out_color, the reader
// INPUT(uv) and a main that writes transition(texuv); the body defines vec4 transition(vec2 uv) and
// declares any further uniforms itself.

#include "CVideoEffectFilter.h"

class CCate1BaseFilter : public CVideoEffectFilter {
public:
    CCate1BaseFilter(int32_t type, const char* id, const char* image, const char* body);

    IItemVideoEffect* createItemVideoEffect() override;

    static const char* const kShaderHeader;

private:
    std::string shaderSource;
};
