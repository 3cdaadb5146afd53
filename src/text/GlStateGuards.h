/*
 * Snapshots GL blending on construction and puts it back on destruction, so code in between may
 * change it freely. The enable flag and the four blend factors are kept; the blend equation and
 * blend colour are not.
 */
#pragma once
// Saves a piece of GL state on construction and restores it on every exit (current context).

#include <epoxy/gl.h>

namespace glte {

class BlendStateGuard {
public:
    BlendStateGuard() {
        enabled_ = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb_);
        glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb_);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha_);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha_);
    }
    ~BlendStateGuard() {
        if (enabled_) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        // Set even when blending was off, since GL keeps the factors apart from the enable flag.
        glBlendFuncSeparate(static_cast<GLenum>(srcRgb_), static_cast<GLenum>(dstRgb_),
                            static_cast<GLenum>(srcAlpha_), static_cast<GLenum>(dstAlpha_));
    }
    BlendStateGuard(const BlendStateGuard&) = delete;
    BlendStateGuard& operator=(const BlendStateGuard&) = delete;

private:
    GLboolean enabled_ = GL_FALSE;
    GLint srcRgb_ = GL_ONE;
    GLint dstRgb_ = GL_ZERO;
    GLint srcAlpha_ = GL_ONE;
    GLint dstAlpha_ = GL_ZERO;
};

}  // namespace glte
