/*
 * Holds the complete GLSL program of a dissolve weighted by progress and passes it to the
 * transition base class.
 */
#include "catalogue/Fade.h"

const char* const Fade::kShader = R"(#version 330
uniform sampler2D from;
uniform sampler2D to;
uniform float progress;
in vec2 texuv;
out vec4 out_color;
vec4 transition(vec2 uv) {
    return mix(texture(from, uv), texture(to, uv), progress);
}
void main() {
    out_color = transition(texuv);
}
)";

Fade::Fade() : CTransition("Fade", "", kShader, nullptr) {}
