/*
 * Blends a source over a background through a mask picture's alpha; the created item supplies the
 * picture and the flip switch that the shader reads.
 */
#include "CMask.h"

#include "CUniversalItemVideoEffect.h"

// With flip 0 the source shows where the mask is transparent: a mask alpha of 0.25 gives an opaque
// source a weight of 0.75, and flip 1 gives it 0.25.
const char* const CMask::kMaskShader = R"(#version 330
uniform sampler2D TexBg;
uniform sampler2D TexSrc;
uniform sampler2D TexMask;
uniform float flip = 0.0;
in vec2 texuv;
out vec4 out_color;
void main() {
    vec4 bg = texture(TexBg, texuv);
    vec4 src = texture(TexSrc, texuv);
    float maskAlpha = texture(TexMask, texuv).a;
    float flipped = max(sign(flip - 0.5), 0.0);
    float factor = mix(1.0 - maskAlpha, maskAlpha, flipped);
    out_color = mix(bg, src, src.a * factor);
}
)";

CMask::CMask(const char* id, const char* image, const char* maskFile)
    : CVideoEffectFilter(VE_TYPE_MASK, id, image, kMaskShader, nullptr), maskFile(maskFile) {
    attachedFrameCount = 2;
}

std::string CMask::getName() { return translate("mask"); }

IItemVideoEffect* CMask::createItemVideoEffect() {
    auto* item = new CUniversalItemVideoEffect(this);
    item->addPic("Mask", "", basePath + (maskFile != nullptr ? maskFile : ""), "TexMask");
    item->addValue(VE_PROPERTY_INT, "Flip", "", 0, 0, 0, 1, 1, "flip");
    return item;
}
