#pragma once
// Draws rendered subtitle bitmaps onto the bound GL target: each bitmap becomes a textured quad,
// one-byte coverage bitmaps are tinted with their colour, four-byte bitmaps are drawn as they are,
// all alpha-blended, with the blend state restored afterwards.
//
// One renderer per process; its per-context state lives in a caller-owned renderer slot (one per
// GL context and renderer kind), which the caller deletes with that context current.
// Drawing holds the shared-program lock throughout: the renderer's textures and the text programs
// serve every context, so the preview and an export draw their subtitles one after the other.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <epoxy/gl.h>

#include "text/GLMesh.h"

// Per-context renderer state kept in a renderer slot.
class RendererPriv {
public:
    enum class Type : int { Mark = 1, Ass = 2 };
    explicit RendererPriv(Type kind) : type(kind) {}
    virtual ~RendererPriv() = default;
    RendererPriv(const RendererPriv&) = delete;
    RendererPriv& operator=(const RendererPriv&) = delete;

    Type type;
};

class _AssRendererPriv : public RendererPriv {
public:
    _AssRendererPriv() : RendererPriv(Type::Ass) {}
    std::shared_ptr<glte::ImageShareMesh> mesh;
};

// One bitmap to draw: position and size in pixels of the render frame (y downward), 1 or 4 bytes
// per pixel, tightly packed rows, and libass's colour 0xRRGGBBAA (AA = transparency).
struct SsaImage {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 1;
    std::uint32_t color = 0;
    const std::uint8_t* data = nullptr;
};

struct SizeF {
    float width = 0;
    float height = 0;
};

// Where the render frame R lands inside the target T: scale S and offset O (pixels of T).
struct SsaPlacement {
    SizeF scale;
    SizeF offset;
};
SsaPlacement placeRenderFrame(SizeF canvas, SizeF target, SizeF render);

class SsaRenderer {
public:
    // Sets the text engine up once, then makes the renderer once. A GL context must be current.
    static SsaRenderer& instance();
    // The renderer without making it: null before the first instance().
    static SsaRenderer* existing();

    // Draws the images, in order, into the bound framebuffer. `slot` is the caller's renderer slot
    // for the current context. Images of another pixel size than 1 or 4 are skipped (logged).
    void rendering(RendererPriv** slot, const std::vector<SsaImage>& images, SizeF canvas, SizeF target,
                   SizeF render);
    // Queues both textures for deletion and drops the buffers and mesh.
    void releaseGL();
    static void releaseShared();

    GLuint coverageTexture() const { return textures_[0]; }
    GLuint colorTexture() const { return textures_[1]; }

private:
    SsaRenderer() = default;
    void drawImage(_AssRendererPriv& priv, const SsaImage& image, SizeF target, SizeF render, SsaPlacement place);
    void upload(int kind, const SsaImage& image);

    std::shared_ptr<glte::BufferObject> buffers_;
    std::shared_ptr<glte::MeshData<glte::V4F_T2F>> mesh_;
    GLuint textures_[2] = {0, 0};  // one-byte images, four-byte images
    SizeF uploaded_[2] = {{-1, -1}, {-1, -1}};
};

// Frees the process-wide GL state of the text engine (the renderer's textures and buffers, the font
// cache, pending deletions) and clears the texture-release hook. Its GL context must be current.
void ReleaseTextEngineResources();
