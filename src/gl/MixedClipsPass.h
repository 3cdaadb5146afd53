#pragma once
// One pass that draws a point mix of two 8-bit YUV 4:2:0 pictures (luma plus interleaved chroma, as
// the textures hold them): each side converted to RGB with its own matrix and range, then
// from x wFrom + to x wTo + colour x wColour, opaque, into the bound framebuffer over its viewport.
// Each picture is sampled as the painter samples a full-viewport source: texel for pixel without
// filtering, any other size linearly.
//
// Owned by one renderer: made, used and destroyed with its GL context current.

#include <epoxy/gl.h>

#include <array>

#include "frame/CColorParameter.h"
#include "gl/TransitionMix.h"

class MixedClipsPass {
public:
    struct Side {
        GLuint luma = 0;
        GLuint chroma = 0;
        CColorParameter colour;  // its 8-bit reading (eightBitColour)
    };

    MixedClipsPass() = default;
    ~MixedClipsPass();
    MixedClipsPass(const MixedClipsPass&) = delete;
    MixedClipsPass& operator=(const MixedClipsPass&) = delete;

    // Draws the quad of `quadVao`; leaves program, vertex array, samplers and units 0-3 unbound.
    // False (nothing drawn) when the program failed to build (logged once by the builder).
    bool draw(GLuint quadVao, const Side& from, const Side& to, const MixWeights& weights,
              const std::array<float, 3>& colour);

private:
    // One build of the program: each side's luma fetched texel for pixel or sampled.
    struct Variant {
        bool built = false;
        GLuint program = 0;
        GLint fromMatrix = -1;
        GLint toMatrix = -1;
        GLint weights = -1;
        GLint colour = -1;
        GLint viewHeight = -1;
    };
    const Variant& variant(bool exactFrom, bool exactTo);
    // Binds the texture to the unit with the sampler the painter would use; whether it maps texel for
    // pixel onto the viewport.
    bool bindSource(GLuint unit, GLuint texture, const GLint viewport[4]);

    std::array<Variant, 4> variants_;
    GLuint nearest_ = 0;
    GLuint linear_ = 0;
};
