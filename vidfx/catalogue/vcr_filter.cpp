/*
 * Supplies the fragment shader text to the base class and hands out effect objects bound to this
 * filter.
 */
#include "catalogue/vcr_filter.h"

#include "CUniversalItemVideoEffect.h"

// min(0.0, tan(...)) drops positive values, so the band only ever shifts sampling left. The
// vignette subtracts nothing at the centre, where both sines are 1, and 0.15 at the edges.
const char* const vcr_filter::kShader = R"(#version 330
uniform sampler2D TexSrc;
uniform vec2 iResolution;
uniform float global_time;
in vec2 texuv;
out vec4 out_color;
const float PI = 3.14159265;
float rand(vec2 co) {
    return fract(sin(dot(co, vec2(12.9898, 78.233))) * 43758.5453);
}
void main() {
    vec2 uv = texuv;
    float t = global_time;
    float y = uv.y * iResolution.y;
    vec2 wobble = vec2(0.003 * rand(vec2(t, y)), 0.0);
    vec2 band = vec2(wobble.x * min(0.0, tan(0.25 * t + uv.y * PI * 0.67)), 0.0);
    vec4 c1 = texture(TexSrc, uv + wobble + band);
    vec4 c2 = texture(TexSrc, (uv + 1.5 * wobble + 1.3 * band) * 1.005);
    vec4 color = vec4(c2.r, c2.g, pow(c1.b, 0.67), 1.0);
    color.rgb = (color.rgb + texture(TexSrc, uv + band).rgb) * 0.5;
    color += ((sin(2.0 * PI * uv.y + 20.0 * t) + sin(2.0 * PI * uv.y)) / 2.0) * 0.015 * sin(t);
    color -= 0.15 * (1.0 - sin(PI * uv.x) * sin(PI * uv.y));
    out_color = color;
}
)";

// kShader is constant-initialised, so it is valid even during static construction.
vcr_filter::vcr_filter() : CVideoEffectFilter(VE_TYPE_FILTER, "vcr_filter", "", kShader, nullptr) {}

// Each call allocates a new object and keeps no pointer to it here.
IItemVideoEffect* vcr_filter::createItemVideoEffect() { return new CUniversalItemVideoEffect(this); }
