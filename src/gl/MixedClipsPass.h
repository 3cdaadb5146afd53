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

    MixedClipsPass();
    ~MixedClipsPass();
    MixedClipsPass(const MixedClipsPass&) = delete;
    MixedClipsPass& operator=(const MixedClipsPass&) = delete;

    // Whether the program built.
    bool ready() const { return program_ != 0; }
    // Draws the quad of `quadVao`; leaves program, vertex array, samplers and units 0-3 unbound.
    void draw(GLuint quadVao, const Side& from, const Side& to, const MixWeights& weights,
              const std::array<float, 3>& colour);

private:
    void bindSource(GLuint unit, GLuint texture, const GLint viewport[4]);

    GLuint program_ = 0;
    GLuint nearest_ = 0;
    GLuint linear_ = 0;
    GLint fromLuma_ = -1;
    GLint fromChroma_ = -1;
    GLint toLuma_ = -1;
    GLint toChroma_ = -1;
    GLint fromMatrix_ = -1;
    GLint toMatrix_ = -1;
    GLint weights_ = -1;
    GLint colour_ = -1;
};
