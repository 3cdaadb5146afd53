/*
 * Renders into textures through one framebuffer name and remembers the texture, size and depth
 * request last attached, so that bind can skip the attachment work when none of them changed. bind
 * attaches, checks completeness, sets the viewport and may clear; unbind marks the texture filled
 * on request, detaches it and returns to framebuffer 0. clearTexture and copyTexture borrow the
 * same framebuffer, so whatever was attached before them is dropped and the next bind attaches
 * afresh.
 */
#include "gl/FrameBufferObject.h"

#include "base/CLog.h"
#include "gl/CGLPainter.h"
#include "gl/VideoTexture.h"

namespace {

const char* kFboSource = "player/PlayerPrivate/VideoPlayer/Renderer/FrameBufferObject";

const char* statusText(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_UNDEFINED:
            return "GL_FRAMEBUFFER_UNDEFINED";
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
            return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
            return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "GL_FRAMEBUFFER_UNSUPPORTED";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
            return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
        default:
            return "unknown framebuffer status";
    }
}

}  // namespace

FrameBufferObject::FrameBufferObject(CGLPainter* owner) : owner_(owner) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameBufferObject::~FrameBufferObject() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (depthStencil_ != 0) {
        glDeleteRenderbuffers(1, &depthStencil_);
    }
}

// Detaches from whichever framebuffer is bound to GL_FRAMEBUFFER, so callers bind framebuffer_
// first. The depth-stencil buffer stays allocated, but the size of -1 makes the next bind see a
// size change and replace it.
void FrameBufferObject::forget() {
    attachedWidth_ = -1;
    attachedHeight_ = -1;
    attached_ = nullptr;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameBufferObject::bind(VideoTexture* texture, bool clear, bool depth, float r, float g, float b,
                             float a) {
    // Negative r, g and b take the stored components, while a negative alpha becomes 0 further
    // down. With (0.1, 0.2, 0.3, 1) stored, the arguments (-1, 0.5, -1, -1) give (0.1, 0.5, 0.3,
    // 0).
    if (r < 0.0f) {
        r = clear_[0];
    }
    if (g < 0.0f) {
        g = clear_[1];
    }
    if (b < 0.0f) {
        b = clear_[2];
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // A texture without a GL name is treated like a null one: the previous target is marked filled
    // and released, and neither the viewport nor any pixel changes.
    if (texture == nullptr || texture->mainTexture() == 0) {
        unbind(true);
        return true;
    }
    // Such a texture gets all four stored components, whatever colour the caller passed.
    if (texture->keepClearColor()) {
        r = clear_[0];
        g = clear_[1];
        b = clear_[2];
        a = clear_[3];
    } else if (a < 0.0f) {
        a = 0.0f;
    }
    // The size is compared as well as the pointer, because the same VideoTexture may have been
    // re-allocated at another size.
    const bool same = texture == attached_ && texture->getWidth() == attachedWidth_ &&
                      texture->getHeight() == attachedHeight_ && depth == depthRequested_;
    if (!same) {
        const bool sizeChanged =
            texture->getWidth() != attachedWidth_ || texture->getHeight() != attachedHeight_;
        attached_ = texture;
        attachedWidth_ = texture->getWidth();
        attachedHeight_ = texture->getHeight();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->mainTexture(),
                               0);
        // Colour and depth should agree in size, so a buffer of the old size is detached and
        // deleted before one of the new size is made.
        if (sizeChanged && depthStencil_ != 0) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &depthStencil_);
            depthStencil_ = 0;
        }
        depthRequested_ = depth;
        if (depth) {
            if (depthStencil_ == 0) {
                glGenRenderbuffers(1, &depthStencil_);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, attachedWidth_, attachedHeight_);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depthStencil_);
        } else {
            // Only detaches: the buffer object is kept and serves a later depth request of the
            // same size if no unbind comes between.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // Checked only after the attachments changed; a repeated bind of the same target skips
        // this query.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            CLogLog1(LOG_ERROR, kFboSource, __LINE__, "fbo glFramebufferTexture2D failed: %s!",
                     statusText(status));
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            // unbind also resets the record, so the next bind of this texture attaches and checks
            // again instead of taking it for unchanged.
            unbind(true);
            return false;
        }
    }
    glViewport(0, 0, attachedWidth_, attachedHeight_);
    if (clear && !clearsSkipped_) {
        glClearColor(r, g, b, a);
        glClearStencil(0);
        // GL ignores the depth and stencil bits when no such buffer is attached, so one mask
        // serves both kinds of target.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (paintBackground_ && owner_ != nullptr) {
            owner_->fillColor(r, g, b, a);
        }
    }
    return true;
}

// The texture is marked before forget() clears the pointer to it. framebuffer_ is bound again
// because other code may have bound another framebuffer since bind.
void FrameBufferObject::unbind(bool markFilled) {
    if (attached_ != nullptr && markFilled) {
        attached_->setFilled();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    forget();
}

// Detaches before re-allocating, so the storage is not replaced while attached, and bind then sees
// a new target. It ends with forget() instead of unbind(true), which is why the texture is not
// marked filled.
bool FrameBufferObject::clearTexture(VideoTexture* texture, float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    forget();
    if (texture == nullptr) {
        return bind(nullptr, true, false, r, g, b, a);
    }
    texture->allocateRGBA(texture->getWidth(), texture->getHeight());
    bool ok = bind(texture, true, false, r, g, b, a);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    forget();
    return ok;
}

void FrameBufferObject::copyTexture(VideoTexture* source, VideoTexture* destination) {
    if (source == nullptr || destination == nullptr) {
        return;
    }
    const int w = source->getWidth();
    const int h = source->getHeight();
    destination->allocateRGBA(w, h);
    // With the source attached for reading, glCopyTexSubImage2D copies from it straight into the
    // bound destination texture, without a shader or a draw call.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, w, h);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->mainTexture(),
                           0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, destination->mainTexture());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    // Attaching the source has displaced the earlier target, which counts as finished, as in
    // unbind(true).
    if (attached_ != nullptr) {
        attached_->setFilled();
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Resets the record by hand: forget() detaches through GL_FRAMEBUFFER, which means the draw
    // binding, while here framebuffer_ is bound for reading only.
    attachedWidth_ = -1;
    attachedHeight_ = -1;
    attached_ = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    destination->setFilled();
}

void FrameBufferObject::setClearColor(float r, float g, float b, float a) {
    clear_[0] = r;
    clear_[1] = g;
    clear_[2] = b;
    clear_[3] = a;
}

void FrameBufferObject::getClearColor(float* r, float* g, float* b, float* a) const {
    if (r != nullptr) {
        *r = clear_[0];
    }
    if (g != nullptr) {
        *g = clear_[1];
    }
    if (b != nullptr) {
        *b = clear_[2];
    }
    if (a != nullptr) {
        *a = clear_[3];
    }
}
