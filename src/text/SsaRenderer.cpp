/*
 * Draws a list of bitmaps one at a time through one shared quad and two shared textures, one for
 * each pixel size. A draw call fits the render frame into the target, then for each bitmap sets
 * the matrices, refills the texture, rewrites the quad and draws it, so later bitmaps cover
 * earlier ones. Buffers, mesh and textures belong to the process-wide renderer, while the slot's
 * state holds the mesh object whose vertex array is bound for drawing. A release leaves the
 * renderer usable, as the next draw makes its GL objects again.
 */
#include "text/SsaRenderer.h"

#include <cmath>

#include "base/CLog.h"
#include "gl/SharedProgramLock.h"
#include "text/GlStateGuards.h"
#include "text/GlyphCache.h"
#include "text/TextPrograms.h"

namespace {

// Serves as tolerance both for sizes in pixels and for aspect ratios.
constexpr float kSameSize = 0.0002f;
constexpr float kTinyRatio = 0.00002f;

std::once_flag gRendererOnce;
SsaRenderer* gRenderer = nullptr;

// A zero height gives infinity or NaN and a zero width gives 0; these all count as square, so the
// comparisons of ratios stay meaningful.
float ratioOf(float width, float height) {
    const float ratio = width / height;
    return std::fabs(ratio) < kTinyRatio || !std::isfinite(ratio) ? 1.0f : ratio;
}

}  // namespace

SsaPlacement placeRenderFrame(SizeF canvas, SizeF target, SizeF render) {
    SsaPlacement place;
    if (std::fabs(render.width - canvas.width) < kSameSize && std::fabs(render.height - canvas.height) < kSameSize) {
        place.scale = target;
        return place;
    }
    const float rR = ratioOf(render.width, render.height);
    const float rT = ratioOf(target.width, target.height);
    if (std::fabs(rR - rT) < kSameSize) {
        place.scale = target;
    } else if (rR < rT) {
        place.scale = {render.width * target.height / render.height, target.height};
    } else {
        place.scale = {target.width, render.height * target.width / render.width};
    }
    place.offset = {(target.width - place.scale.width) / 2.0f, (target.height - place.scale.height) / 2.0f};
    return place;
}

SsaRenderer& SsaRenderer::instance() {
    glte::initEngineOnce();
    std::call_once(gRendererOnce, [] { gRenderer = new SsaRenderer(); });
    return *gRenderer;
}

SsaRenderer* SsaRenderer::existing() {
    return gRenderer;
}

void SsaRenderer::rendering(RendererPriv** slot, const std::vector<SsaImage>& images, SizeF canvas, SizeF target,
                            SizeF render) {
    // The text programs, and this renderer's textures, serve every context: they stay ours until the
    // last image is drawn.
    const auto programsLock = LockSharedPrograms();
    glte::GLDeleteQueue::instance().flush();
    glte::BlendStateGuard blendState;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // True on the first draw and again after releaseGL, which drops both.
    if (!buffers_ || !mesh_) {
        buffers_ = std::make_shared<glte::BufferObject>();
        mesh_ = std::make_shared<glte::MeshData<glte::V4F_T2F>>(12, 8);
    }
    if (slot == nullptr) {
        return;
    }
    // Vertex array objects are not shared between contexts, so each slot wraps the shared buffers
    // in a mesh object of its own. The caller owns the new state from here on.
    if (*slot == nullptr) {
        auto priv = std::make_unique<_AssRendererPriv>();
        priv->mesh = std::make_shared<glte::ImageShareMesh>(buffers_, mesh_);
        *slot = priv.release();
    } else if ((*slot)->type != RendererPriv::Type::Ass) {
        FW_LOG(LOG_WARN, "subtitle renderer: the renderer slot belongs to another renderer");
        return;
    }
    auto& priv = static_cast<_AssRendererPriv&>(**slot);
    const glte::RenderMatrices matrices =
        glte::orthoMatrices(std::trunc(target.width), std::trunc(target.height));
    const SsaPlacement place = placeRenderFrame(canvas, target, render);
    for (const SsaImage& image : images) {
        if (image.bytesPerPixel != 1 && image.bytesPerPixel != 4) {
            FW_LOG(LOG_WARN, "subtitle renderer: skipped an image of %d bytes per pixel",
                     image.bytesPerPixel);
            continue;
        }
        const glte::ShaderProgram& program =
            image.bytesPerPixel == 1 ? glte::imageProgram() : glte::textureProgram();
        glte::setMatrices(program, matrices);
        drawImage(priv, image, target, render, place);
    }
    if (!images.empty()) {
        // The textures and the vertex buffer belong to the share group: another context may refill
        // them as soon as the lock is released, so these draws must have read them by then.
        glFinish();
    }
}

// Replaces the whole texture of this kind with the image. One-byte rows are tightly packed, so
// they need alignment 1: at alignment 4 a row 5 pixels wide would be read as 8 bytes and the
// picture would shear. The previous alignment is put back for other uploads.
void SsaRenderer::upload(int kind, const SsaImage& image) {
    const GLint alignment = kind == 0 ? 1 : 4;
    GLint previous = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
    if (previous != alignment) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    const GLenum format = kind == 0 ? GL_RED : GL_RGBA;
    const GLint internal = kind == 0 ? GL_R8 : GL_RGBA8;
    GLuint& texture = textures_[kind];
    if (texture == 0) {
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, image.data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Without this the default minifying filter expects mipmaps, and the texture would be
        // incomplete. The parameters stay with the texture object, so the refill below need not
        // repeat them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, image.data);
    }
    if (previous != alignment) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, previous);
    }
    uploaded_[kind] = {static_cast<float>(image.width), static_cast<float>(image.height)};
}

void SsaRenderer::drawImage(_AssRendererPriv& priv, const SsaImage& image, SizeF /*target*/, SizeF render,
                            SsaPlacement place) {
    const int kind = image.bytesPerPixel == 1 ? 0 : 1;
    upload(kind, image);
    const float s1 = static_cast<float>(image.width) / uploaded_[kind].width;
    const float t1 = static_cast<float>(image.height) / uploaded_[kind].height;

    glte::MeshData<glte::V4F_T2F>& mesh = *priv.mesh->mesh();
    const bool grew = glte::GLImageQuad::reserve(mesh, 1);
    // Image y runs downward and GL y upward, so the lower edge is measured from the frame's
    // bottom. With a 1920 x 1080 frame scaled to 960 x 540 without offset, an image at (100, 900)
    // of 400 x 100 spans x 50 to 250 and y 40 to 90.
    const float x0 = static_cast<float>(image.x) / render.width * place.scale.width + place.offset.width;
    const float y0 = (render.height - static_cast<float>(image.y + image.height)) / render.height *
                         place.scale.height +
                     place.offset.height;
    const float x1 = x0 + static_cast<float>(image.width) / render.width * place.scale.width;
    const float y1 = y0 + static_cast<float>(image.height) / render.height * place.scale.height;
    // The first row of the bitmap sits at t = 0, so the upper corners take 0 and the lower ones
    // t1; swapping them would turn the picture upside down.
    mesh.vertices[0] = {x0, y0, 0.0f, 1.0f, 0.0f, t1};
    mesh.vertices[1] = {x1, y0, 0.0f, 1.0f, s1, t1};
    mesh.vertices[2] = {x0, y1, 0.0f, 1.0f, 0.0f, 0.0f};
    mesh.vertices[3] = {x1, y1, 0.0f, 1.0f, s1, 0.0f};
    priv.mesh->upload(grew, 0, 1);

    const glte::ShaderProgram& program = kind == 0 ? glte::imageProgram() : glte::textureProgram();
    if (kind == 0) {
        // The low byte is transparency, hence the inversion: 0x40 gives an alpha of 1 - 64/255,
        // about 0.75.
        const std::uint32_t c = image.color;
        program.setVec4("mycolor", static_cast<float>((c >> 24) & 0xFF) / 255.0f,
                        static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                        1.0f - static_cast<float>(c & 0xFF) / 255.0f, true);
    }
    program.use();
    glBindVertexArray(priv.mesh->vao());
    glBindTexture(GL_TEXTURE_2D, textures_[kind]);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The handles are zeroed so that the next upload generates new textures instead of binding queued
// ones.
void SsaRenderer::releaseGL() {
    for (GLuint& texture : textures_) {
        glte::GLDeleteQueue::instance().deleteTexture(texture);
        texture = 0;
    }
    buffers_.reset();
    mesh_.reset();
}

void SsaRenderer::releaseShared() {
    if (gRenderer != nullptr) {
        gRenderer->releaseGL();
    }
}

// The flush follows the releases, so that the textures queued by them are deleted within this
// call.
void ReleaseTextEngineResources() {
    SsaRenderer::releaseShared();
    glte::FontCache::instance().clear();
    glte::GLDeleteQueue::instance().flush();
    glte::textureReleaseHook() = nullptr;
}
