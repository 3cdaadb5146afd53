#pragma once
// A GL framebuffer that renders into one VideoTexture at a time, with an optional depth-stencil
// buffer and a stored clear colour. Every operation that draws into it ends with unbind, so that
// framebuffer 0 is bound between operations. A GL context must be current.

#include <epoxy/gl.h>

class CGLPainter;
class VideoTexture;

class FrameBufferObject {
public:
    explicit FrameBufferObject(CGLPainter* owner);
    ~FrameBufferObject();
    FrameBufferObject(const FrameBufferObject&) = delete;
    FrameBufferObject& operator=(const FrameBufferObject&) = delete;

    // Makes `texture` the target and sets the viewport to its size; with clear, clears to the colour
    // (negative r, g, b take the stored components). A null texture binds framebuffer 0 and succeeds.
    // False (logged) when the framebuffer is not complete.
    bool bind(VideoTexture* texture, bool clear, bool depth, float r, float g, float b, float a);
    // Forgets the attachment and binds framebuffer 0; with markFilled the texture counts as a picture.
    void unbind(bool markFilled);
    // Re-allocates `texture` at its own size and clears it; the texture is left empty.
    bool clearTexture(VideoTexture* texture, float r, float g, float b, float a);
    // Copies source's picture into destination (re-specified at the source's size).
    void copyTexture(VideoTexture* source, VideoTexture* destination);

    void setClearColor(float r, float g, float b, float a);
    void getClearColor(float* r, float* g, float* b, float* a) const;
    GLuint getId() const { return framebuffer_; }
    void setDrawBackground(bool draw) { paintBackground_ = draw; }
    // While on, bind() leaves the target as it is even when asked to clear: for a run of passes each
    // of which writes every pixel of its target.
    void setClearsSkipped(bool skipped) { clearsSkipped_ = skipped; }
    bool clearsSkipped() const { return clearsSkipped_; }

    VideoTexture* attachedTexture() const { return attached_; }
    GLuint depthStencilBuffer() const { return depthStencil_; }

private:
    void forget();

    CGLPainter* owner_ = nullptr;
    GLuint framebuffer_ = 0;
    int attachedWidth_ = -1;
    int attachedHeight_ = -1;
    VideoTexture* attached_ = nullptr;
    GLuint depthStencil_ = 0;
    bool depthRequested_ = false;
    float clear_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool paintBackground_ = false;
    bool clearsSkipped_ = false;
};
