/*
 * Joins a shared GLSL header and a filter's own body into one fragment shader and hands its text
 * to the base class.
 */
#include "CCate1BaseFilter.h"

#include "CUniversalItemVideoEffect.h"

const char* const CCate1BaseFilter::kShaderHeader = R"(#version 330
uniform sampler2D TexSrc;
uniform float progress;
uniform vec2 iResolution;
uniform float global_time;
uniform vec4 global_date;
in vec2 texuv;
out vec4 out_color;
vec4 INPUT(vec2 uv) { return texture(TexSrc, uv); }
vec4 transition(vec2 uv);
void main() { out_color = transition(texuv); }
)";

CCate1BaseFilter::CCate1BaseFilter(int32_t type, const char* id, const char* image, const char* body)
    : CVideoEffectFilter(type, id, image, nullptr, nullptr),
      shaderSource(std::string(kShaderHeader) + (body != nullptr ? body : "")) {
    // Points into shaderSource's own buffer, so that string must stay unchanged while the pointer
    // is in use.
    shaderFSrc = shaderSource.c_str();
}

IItemVideoEffect* CCate1BaseFilter::createItemVideoEffect() { return new CUniversalItemVideoEffect(this); }
