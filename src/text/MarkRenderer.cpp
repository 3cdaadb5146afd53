/*
 * Draws a title in two stages: selection, glyphs and caret go into an off-screen texture, which is
 * then drawn as one quad over the view's frame with the chosen filter, zoom and progress.
 * MarkRenderer holds the vertex data and buffers of one title, while each _MarkRendererPriv, kept
 * in the caller's slot, holds the framebuffer, vertex arrays and meshes of one context. A call to
 * rendering() finds or makes that state, then _render_view lays the text out, refreshes textures
 * and the vertices whose change marks are set, and draws. The marks are cleared only after a
 * completed draw, so a skipped frame is tried again with the same work pending. Caret and
 * selection share one colour mesh, and colorContent records which of them it was last filled with.
 */
#include "text/MarkRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CLog.h"
#include "base/Check.h"
#include "gl/SharedProgramLock.h"
#include "text/GlStateGuards.h"
#include "text/GlyphCache.h"
#include "text/TextPrograms.h"
#include "text/TextView.h"

namespace {

// Lower bounds of the off-screen target, so a small title that grows while it is typed stays
// inside the same texture until it passes 400 by 300.
constexpr int kMinTargetWidth = 400;
constexpr int kMinTargetHeight = 300;
constexpr float kCursorWidth = 5.0f;
// Caret height for a text without characters, where there is no line to take a height from.
constexpr float kEmptyCursorHeight = 48.0f;

// Rounds up to an even whole number: 401 gives 2 * ceil(200.5) = 402, and 400 stays 400.
int evenCeil(float value) {
    return 2 * static_cast<int>(std::ceil(value / 2.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Per-context state

_MarkRendererPriv::~_MarkRendererPriv() {
    // These are direct GL deletions, and framebuffers and vertex arrays belong to a single
    // context, so the context that made them must be current when this runs.
    deleteTarget();
    if (outputBuffer != 0) {
        glDeleteBuffers(1, &outputBuffer);
    }
    if (outputVao != 0) {
        glDeleteVertexArrays(1, &outputVao);
    }
    textMesh.reset();
    colorMesh.reset();
}

// Names are reset to 0 so that a second call deletes nothing, and the size is reset so that
// _ensure_target cannot take its early return with a target that is gone.
void _MarkRendererPriv::deleteTarget() {
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (texture != 0) {
        glDeleteTextures(1, &texture);
    }
    if (renderbuffer != 0) {
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    framebuffer = texture = renderbuffer = 0;
    width = height = 0;
}

// Makes the framebuffer hold at least w by h, and returns false if it cannot be completed. When it
// builds a target it leaves that framebuffer bound, so the caller has to save the binding
// beforehand and restore it.
bool _MarkRendererPriv::_ensure_target(float w, float h) {
    // The target only grows: a wider title keeps the height a taller one needed, and the reverse.
    const int wantWidth = std::max({evenCeil(w), kMinTargetWidth, width});
    // With a 500 by 300 target and a frame of 300 by 640, the wanted size is 500 by 640: the
    // larger of the frame, the minimum and the present size on each axis.
    const int wantHeight = std::max({evenCeil(h), kMinTargetHeight, height});
    if (framebuffer != 0 && width >= wantWidth && height >= wantHeight) {
        return true;
    }
    // The wanted size was worked out above because this call sets width and height to 0.
    deleteTarget();
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage only, with no pixels: the contents are undefined until _render_view clears the
    // target.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, wantWidth, wantHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, wantWidth, wantHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        FW_LOG(LOG_WARN, "title renderer: the off-screen target of %d x %d cannot be completed", wantWidth,
               wantHeight);
        // This also forgets the former size, so the next attempt asks for no more than its own
        // frame and the minimum need.
        deleteTarget();
        return false;
    }
    // The size is recorded only for a complete framebuffer; the early return above relies on that.
    width = wantWidth;
    height = wantHeight;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Renderer

MarkRenderer::MarkRenderer() {
    glte::initEngineOnce();
}

MarkRenderer::~MarkRenderer() {
    // Drops just this object's references to the title's data. The per-context states in the
    // callers' slots are not touched here.
    colorData_.reset();
    colorBuffers_.reset();
    textData_.reset();
    textBuffers_.reset();
}

// Draws the title into the framebuffer bound on entry. Returns 1 when the text box had to grow to
// hold its lines, and 0 otherwise, including when nothing was drawn. A null *slot is filled with
// new state for the current context, which later calls from that context must pass again.
int MarkRenderer::rendering(RendererPriv** slot, TextView& view, int targetWidth, int targetHeight, int filter,
                            float zoom, float progress) {
    // The text programs serve every context: their uniforms stay ours until the last draw.
    const auto programsLock = LockSharedPrograms();
    glte::GLDeleteQueue::instance().flush();
    glte::BlendStateGuard blendState;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (slot == nullptr) {
        return 0;
    }
    if (*slot != nullptr) {
        // The slot is typed as the base class, so its kind is checked before the static_cast;
        // another renderer's state would be read with the wrong layout.
        FW_CHECK((*slot)->type == RendererPriv::Type::Mark);
        auto& priv = static_cast<_MarkRendererPriv&>(**slot);
        // Always point the context's meshes at this title (a no-op when they already do).
        if (priv.textMesh && textBuffers_ && textData_) {
            priv.textMesh->attach(textBuffers_, textData_);
        }
        if (priv.colorMesh && colorBuffers_ && colorData_) {
            priv.colorMesh->attach(colorBuffers_, colorData_);
        }
        priv.lastRenderer = this;
    } else {
        auto priv = std::make_unique<_MarkRendererPriv>();
        glGenBuffers(1, &priv->outputBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, priv->outputBuffer);
        // Room for the four corners of the output quad; _render_view fills it on each draw,
        // because frame and zoom may differ every time.
        glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(glte::V4F_T2F), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGenVertexArrays(1, &priv->outputVao);
        glte::ImageMeshBinder::bind(priv->outputVao, 0, priv->outputBuffer);
        priv->lastRenderer = this;
        *slot = priv.release();
        // From here the slot holds the raw pointer, and whoever owns the slot must delete it.
        auto& made = static_cast<_MarkRendererPriv&>(**slot);
        // When another context has already drawn this title, its shared buffers exist and only a
        // mesh for this context is needed. On the very first draw they do not exist yet, and
        // _render_view creates them.
        if (textBuffers_ && textData_) {
            _ensure_text_mesh(made);
        }
        if (colorBuffers_ && colorData_) {
            _ensure_color_mesh(made);
        }
    }
    return _render_view(static_cast<_MarkRendererPriv&>(**slot), view, targetWidth, targetHeight, filter, zoom,
                        progress);
}

int MarkRenderer::readingOrderFilter(int filter, const TextView& view) {
    // The horizontal wipes follow the reading: the right wipe (the Typewriter title's) reveals a
    // title that reads right to left from its right edge, the left wipe from its left one.
    constexpr int kWipeLeftIn = 7;
    constexpr int kWipeRightIn = 8;
    constexpr int kWipeLeftOut = 16;
    constexpr int kWipeRightOut = 17;
    const bool horizontal = filter == kWipeLeftIn || filter == kWipeRightIn || filter == kWipeLeftOut ||
                            filter == kWipeRightOut;
    // Filters other than the four horizontal wipes, and texts read from left to right, keep their
    // number.
    if (!horizontal || !view.readsRightToLeft()) {
        return filter;
    }
    // Swaps left with right and keeps in and out apart: 8 becomes 7, and 16 becomes 17. The
    // default can only be 17, since other values returned above.
    switch (filter) {
        case kWipeLeftIn: return kWipeRightIn;
        case kWipeRightIn: return kWipeLeftIn;
        case kWipeLeftOut: return kWipeRightOut;
        default: return kWipeLeftOut;
    }
}

int MarkRenderer::_render_view(_MarkRendererPriv& priv, TextView& view, int targetWidth, int targetHeight,
                               int filter, float zoom, float progress) {
    // A local copy of the marks, so that growth of the box can add the geometry bit below without
    // altering the view's own marks.
    int mask = view.changeMask();
    if ((mask & TextView::ChangeLayout) != 0) {
        view.layoutIfNeeded();
    }
    // No line is cut by the box: typed, set or styled, a text whose lines reach below the bottom edge
    // grows the box down to hold them (the line boxes decide; an in or out filter only changes how
    // the finished picture is drawn below).
    int grew = 0;
    if (view.growToHoldLines()) {
        mask |= TextView::ChangeGeometry;
        grew = 1;
    }
    // Must come before _draw_glyphs, which passes over a glyph whose texture id is still 0.
    _upload_glyph_textures(view);
    // A title without vertex data needs everything written, whatever the marks say. Quads go first
    // in both branches, because _update_glyph_styles checks that enough quads exist already.
    if (!textBuffers_ || !textData_) {
        _update_glyph_quads(priv, view);
        _update_glyph_styles(priv, view);
    } else {
        if ((mask & TextView::ChangeGeometry) != 0) {
            _update_glyph_quads(priv, view);
        }
        if ((mask & TextView::ChangeStyle) != 0) {
            _update_glyph_styles(priv, view);
        }
    }

    // Read before _ensure_target, which may bind its own framebuffer; the output quad has to land
    // in the caller's one.
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFramebuffer);
    // Taken after growToHoldLines, so the target is sized for the box as it is now.
    const TextRectF frame = view.frame();
    if (!priv._ensure_target(frame.width, frame.height)) {
        glte::BindFramebuffer(static_cast<GLuint>(boundFramebuffer));
        return 0;  // skipped this frame; the marks stay for the next try
    }
    // Clear colour and viewport belong to the caller and are put back once the off-screen pass is
    // done.
    GLfloat clearColor[4];
    GLint viewport[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, priv.framebuffer);
    glViewport(0, 0, priv.width, priv.height);
    // The target is reused and may be larger than the frame, so it is cleared to transparent to
    // remove what an earlier draw left.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glte::setMatricesAll(glte::orthoMatrices(static_cast<float>(priv.width), static_cast<float>(priv.height)));

    // Painting order decides what covers what: the selection lies behind the glyphs and the caret
    // on top of them.
    _draw_selection(priv, view);
    _draw_glyphs(priv, view);
    _draw_cursor(priv, view);

    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);

    // The output quad over the frame, zoomed about its centre.
    const float cx = frame.x + frame.width / 2.0f;
    const float cy = frame.y + frame.height / 2.0f;
    // Half sizes of the zoomed quad. A frame at x 100, 200 wide, with zoom 1.5 has its centre at
    // 200 and a half width of 150, so it covers 50 to 350.
    const float hw = frame.width * zoom / 2.0f;
    const float hh = frame.height * zoom / 2.0f;
    // The part of the texture the frame fills. A 300 by 120 frame in a 400 by 300 target gives u =
    // 0.75 and v = 0.4; sampling up to 1 would shrink the title and show empty margin.
    const float u = frame.width / static_cast<float>(priv.width);
    const float v = frame.height / static_cast<float>(priv.height);
    const glte::V4F_T2F quad[4] = {{cx - hw, cy - hh, 0, 1, 0, 0},
                                   {cx + hw, cy - hh, 0, 1, u, 0},
                                   {cx - hw, cy + hh, 0, 1, 0, v},
                                   {cx + hw, cy + hh, 0, 1, u, v}};
    glBindBuffer(GL_ARRAY_BUFFER, priv.outputBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // The filter gets the middle of the used part of the texture, not of the whole: 0.375 and 0.2
    // for u = 0.75 and v = 0.4.
    const glte::ShaderProgram& program =
        glte::filterProgram(readingOrderFilter(filter, view), progress, u / 2.0f, v / 2.0f);
    glte::setMatrices(program, glte::orthoMatrices(static_cast<float>(targetWidth), static_cast<float>(targetHeight),
                                                   view.modelMatrix()));
    glte::BindFramebuffer(static_cast<GLuint>(boundFramebuffer));
    program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, priv.texture);
    glBindVertexArray(priv.outputVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);

    view.clearChangeMarks();
    return grew;
}

// Joins the title's shared vertex data, made here if absent, to this context's mesh. An existing
// mesh is re-attached, since the same context may have drawn another title before. Returns true
// only when a mesh was created.
bool MarkRenderer::_ensure_text_mesh(_MarkRendererPriv& priv) {
    if (!textBuffers_ || !textData_) {
        textBuffers_ = std::make_shared<glte::BufferObject>();
        textData_ = std::make_shared<glte::MeshData<glte::V4F_T2F_C1U_B4U_S4U>>(96, 64);
    }
    if (priv.textMesh) {
        priv.textMesh->attach(textBuffers_, textData_);
        return false;
    }
    priv.textMesh = std::make_shared<glte::TextShareMesh>(textBuffers_, textData_);
    return true;
}

// Same scheme for the caret and selection quads. Here callers use the result: true means a new
// mesh with nothing uploaded through it, so they must write their quads even if the view is
// unchanged.
bool MarkRenderer::_ensure_color_mesh(_MarkRendererPriv& priv) {
    if (!colorBuffers_ || !colorData_) {
        colorBuffers_ = std::make_shared<glte::BufferObject>();
        colorData_ = std::make_shared<glte::MeshData<glte::V4F>>(12, 8);
    }
    if (priv.colorMesh) {
        priv.colorMesh->attach(colorBuffers_, colorData_);
        return false;
    }
    priv.colorMesh = std::make_shared<glte::ColorShareMesh>(colorBuffers_, colorData_);
    return true;
}

void MarkRenderer::_upload_glyph_textures(TextView& view) {
    if (view.isEmpty()) {
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Distance images are passed as one byte per pixel with rows packed tightly. With an alignment
    // of 4, GL would read each row of a 5 pixel wide image as 8 bytes and skew the picture.
    if (alignment != 1) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    const auto& chars = view.characters();
    for (const GlyphQuad& q : view.glyphQuads()) {
        // Whitespace has nothing to show, but the test applies only to a character's own glyph: a
        // shaped glyph counts even if the character it is assigned to is a space.
        if ((!q.shaped && glte::isWhitespace(chars[static_cast<std::size_t>(q.character)].codePoint())) ||
            q.glyph == nullptr || !q.glyph->image()) {
            continue;
        }
        glte::CharImage& image = *q.glyph->image();
        auto upload = [&image](GLint format, const std::uint8_t* pixels) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, format, image.imageWidth(), image.imageHeight(), 0,
                         static_cast<GLenum>(format), GL_UNSIGNED_BYTE, pixels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            return texture;
        };
        // The id is stored in the image, so 0 means not uploaded yet and glyphs that share an
        // image share one texture.
        if (image.textureId() == 0) {
            image.setTextureId(upload(GL_RED, image.data()));
        }
        // A colour glyph gets a second texture beside its distance image, because shadow and
        // border are still drawn from the latter.
        if (image.hasColour() && image.colourTextureId() == 0) {
            image.setColourTextureId(upload(GL_RGBA, image.colourData()));
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (alignment != 1) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
}

// Rewrites position, texture coordinates and style of each quad. For an empty view it just makes
// sure of the mesh and leaves old vertices in place; _draw_glyphs returns early for such a view
// too.
void MarkRenderer::_update_glyph_quads(_MarkRendererPriv& priv, TextView& view) {
    _ensure_text_mesh(priv);
    if (view.isEmpty()) {
        return;
    }
    // Quad i is glyph i of the view's drawing order: a character's own glyph (its quad kept in the
    // character) or a glyph of a shaped line, which wears its character's style.
    auto& chars = view.characters();
    const std::vector<GlyphQuad> quads = view.glyphQuads();
    const bool grew = glte::GLTextQuad::reserve(*textData_, quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const GlyphQuad& q = quads[i];
        StyledChar& c = chars[static_cast<std::size_t>(q.character)];
        glte::Margins m;
        if (q.glyph != nullptr) {
            m = q.glyph->quadMargins();
        }
        // The image reaches past the glyph's box by its margins, so the quad is widened to match.
        // A box at x 10, 20 wide, with margins of 4 runs from 6 to 34.
        const float x0 = q.box.x - m.left;
        const float y0 = q.box.y - m.bottom;
        const float x1 = q.box.x + q.box.width + m.right;
        const float y1 = q.box.y + q.box.height + m.top;
        // Each entry is x, y, s, t. Y grows upwards while the image's first row is the glyph's
        // top, so the lower corners take t = 1 and the upper ones t = 0.
        const float corners[4][4] = {{x0, y0, 0, 1}, {x1, y0, 1, 1}, {x0, y1, 0, 0}, {x1, y1, 1, 0}};
        glte::V4F_T2F_C1U_B4U_S4U shapedVertices[4];
        glte::V4F_T2F_C1U_B4U_S4U* vertices = c.vertices;
        // A shaped glyph works on a copy that starts with its character's style. Writing into the
        // character would replace the corners of its own quad, and several glyphs may belong to
        // one character.
        if (q.shaped) {
            std::memcpy(shapedVertices, c.vertices, sizeof(shapedVertices));
            vertices = shapedVertices;
        }
        for (int k = 0; k < 4; ++k) {
            vertices[k].x = corners[k][0];
            vertices[k].y = corners[k][1];
            vertices[k].z = 0.0f;
            vertices[k].w = 1.0f;
            vertices[k].s = corners[k][2];
            vertices[k].t = corners[k][3];
        }
        std::memcpy(&textData_->vertices[4 * i], vertices, sizeof(c.vertices));
    }
    priv.textMesh->upload(grew, 0, static_cast<long>(quads.size()));
}

// Copies only the style fields, so positions and texture coordinates from _update_glyph_quads stay
// valid and a change of colour or border needs no new geometry.
void MarkRenderer::_update_glyph_styles(_MarkRendererPriv& priv, TextView& view) {
    if (view.isEmpty()) {
        return;
    }
    _ensure_text_mesh(priv);
    const auto& chars = view.characters();
    const std::vector<GlyphQuad> quads = view.glyphQuads();
    // Guards the loop's writes: styles may not be written past the quads that the geometry step
    // reserved.
    FW_CHECK(textData_->hasData() && textData_->quadCount() >= quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const StyledChar& c = chars[static_cast<std::size_t>(quads[i].character)];
        for (int k = 0; k < 4; ++k) {
            const glte::V4F_T2F_C1U_B4U_S4U& from = c.vertices[k];
            glte::V4F_T2F_C1U_B4U_S4U& to = textData_->vertices[4 * i + static_cast<std::size_t>(k)];
            to.textColor = from.textColor;
            to.borderColor = from.borderColor;
            to.borderSize = from.borderSize;
            to.borderBlur = from.borderBlur;
            to.shadowColor = from.shadowColor;
            to.shadowX = from.shadowX;
            to.shadowY = from.shadowY;
            to.shadowSize = from.shadowSize;
            to.shadowBlur = from.shadowBlur;
        }
    }
    priv.textMesh->updateQuad(0, static_cast<long>(quads.size()));
}

void MarkRenderer::_draw_glyphs(_MarkRendererPriv& priv, TextView& view) {
    if (view.isEmpty() || !priv.textMesh) {
        return;
    }
    const auto& chars = view.characters();
    const std::vector<GlyphQuad> quads = view.glyphQuads();
    const int visible = view.visibleCharacterCount();
    // Bounded by both lists, so no index range beyond the stored quads is drawn.
    const std::size_t n = std::min(quads.size(), textData_->quadCount());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(priv.textMesh->vao());
    // All shadows are drawn before any text; in a single pass the shadow of a later glyph would
    // fall over the glyph before it.
    for (const glte::ShaderProgram* program : {&glte::shadowProgram(), &glte::textProgram()}) {
        program->use();
        // The text pass draws a colour glyph's own picture (texture unit 1) where a glyph takes its
        // fill colour; the shadow and the border come from the distance image of either.
        const bool textPass = program == &glte::textProgram();
        bool colourSet = false;
        for (std::size_t i = 0; i < n; ++i) {
            const GlyphQuad& q = quads[i];
            // Characters beyond the visible count are left out of both passes, which allows a
            // title to be revealed character by character without rebuilding the mesh.
            if (q.character >= visible || static_cast<std::size_t>(q.character) >= chars.size()) {
                continue;
            }
            if ((!q.shaped && glte::isWhitespace(chars[static_cast<std::size_t>(q.character)].codePoint())) ||
                q.glyph == nullptr || !q.glyph->image() || q.glyph->image()->textureId() == 0) {
                continue;
            }
            const glte::CharImage& image = *q.glyph->image();
            const bool colour = textPass && image.colourTextureId() != 0;
            if (colour) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, image.colourTextureId());
                glActiveTexture(GL_TEXTURE0);
            }
            // The uniform is set only when the kind of glyph changes. That works because colourSet
            // starts as false, matching the 0 that each text pass leaves behind.
            if (textPass && colour != colourSet) {
                program->setInt("colourGlyph", colour ? 1 : 0, false);
                colourSet = colour;
            }
            glBindTexture(GL_TEXTURE_2D, image.textureId());
            // One call per glyph, as each has its own texture. The offset follows the quad's index
            // even when earlier quads were skipped: quad 3 starts at 6 * 3 * 4 = 72 bytes.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(6 * i * sizeof(std::uint32_t)));
        }
        // The program is shared with other titles, so it is handed back with the plain setting.
        if (colourSet) {
            program->setInt("colourGlyph", 0, false);
        }
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws the caret while editing; a selection replaces it. The rectangle is worked out again only
// if the mesh is new, the view has changed, or the mesh last held something else.
void MarkRenderer::_draw_cursor(_MarkRendererPriv& priv, TextView& view) {
    if (!view.isEditing() || view.hasSelection()) {
        return;
    }
    const bool made = _ensure_color_mesh(priv);
    if (made || view.changed() || priv.colorContent != 1) {
        priv.colorContent = 1;
        const auto& lines = view.lines();
        const auto& chars = view.characters();
        const float ls = static_cast<float>(view.lineSpace());
        const TextRectF frame = view.frame();
        // Fallback for an empty text: in a frame 120 high the caret spans y 72 to 120, at the top
        // left.
        TextRectF r{0.0f, frame.height - kEmptyCursorHeight, 2.0f, kEmptyCursorHeight};
        const int count = view.characterCount();
        // The caret stands after this character; a negative value means before the first one.
        const int caret = std::min(view.cursorPos(), count - 1);
        auto onLine = [&](float x, const TextLine& line) {
            // Covers the line and the spacing beneath it: a line at y 100, 40 high, with spacing
            // 10 gives y 90 and height 50.
            return TextRectF{x, line.y - ls, kCursorWidth, line.height + ls};
        };
        auto lineOf = [&](int p) {
            const int line = view.lineOfPosition(p);
            return line == TextView::NotFound ? static_cast<int>(lines.size()) - 1 : line;
        };
        // With a final line feed the caret belongs on a new line that has no characters, so it is
        // kept out of the two-direction branch and placed from the last line below.
        const bool feedEnds = count > 0 && caret == count - 1 &&
                              chars[static_cast<std::size_t>(caret)].codePoint() == 10;
        if (!lines.empty() && count > 0 && !feedEnds && view.hasRightToLeft()) {
            // Where the caret's line puts it among characters of both directions.
            const TextView::CaretPlace place = view.caretPlace(caret);
            // The 5 wide bar starts 2 to the left of the rounded edge, so an edge at 50 gives 48
            // to 53.
            r = onLine(std::round(place.x) - 2.0f, lines[static_cast<std::size_t>(place.line)]);
        } else if (!lines.empty() && count > 0) {
            const TextLine& lastLine = lines.back();
            if (caret < 0) {
                r = onLine(std::round(view.leadingEdge(0)) - 2.0f, lines[0]);
            } else if (caret == count - 1) {
                const StyledChar& c = chars[static_cast<std::size_t>(caret)];
                if (c.codePoint() == 10) {
                    const int first = std::min(lastLine.first, count - 1);
                    // One line step below the last line: y 100, height 40 and spacing 10 give 100
                    // - 10 - 50 = 40, so the caret ends at 90, where the last line's own caret
                    // would begin.
                    r = {std::round(view.leadingEdge(first)), lastLine.y - ls - (lastLine.height + ls),
                         kCursorWidth, lastLine.height + ls};
                } else {
                    r = onLine(std::round(view.trailingEdge(caret)) - 2.0f, lastLine);
                }
            } else {
                const int l = lineOf(caret);
                const TextLine& line = lines[static_cast<std::size_t>(l)];
                if (caret == line.last && l + 1 < static_cast<int>(lines.size())) {
                    r = onLine(std::round(view.leadingEdge(caret + 1)) - 2.0f,
                               lines[static_cast<std::size_t>(l + 1)]);
                } else {
                    r = onLine(std::round(view.trailingEdge(caret)) - 2.0f, line);
                }
            }
        }
        const bool grew = glte::GLColorQuad::writeQuad(*colorData_, 0, r.x, r.y, r.width, r.height, 0, 0, 0.01f);
        priv.colorMesh->upload(grew, 0, 1);
    }
    const glte::ShaderProgram& program = glte::colorProgram();
    program.use();
    program.setVec4("color", 58.0f / 255.0f, 143.0f / 255.0f, 251.0f / 255.0f, 1.0f, false);
    glBindVertexArray(priv.colorMesh->vao());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// Draws the highlight behind the selected characters, both ends included. Without right-to-left
// text up to three rectangles are enough; otherwise each line may need several.
void MarkRenderer::_draw_selection(_MarkRendererPriv& priv, TextView& view) {
    if (!view.isEditing() || !view.hasSelection()) {
        return;
    }
    const bool made = _ensure_color_mesh(priv);
    if (made || view.changed() || priv.colorContent != 2) {
        priv.colorContent = 2;
        const auto& chars = view.characters();
        const auto& lines = view.lines();
        const int s = view.selectStart();
        const int e = view.selectEnd();
        const float ls = static_cast<float>(view.lineSpace());
        const float frameWidth = view.frame().width;
        // ls_ and le are the lines of the first and last selected character; ls without the
        // underscore is the line spacing.
        int ls_ = view.lineOfPosition(s);
        int le = view.lineOfPosition(e);
        if (lines.empty() || ls_ == TextView::NotFound || le == TextView::NotFound) {
            // Besides drawing nothing, this marks the mesh as holding neither caret nor selection,
            // so the next draw builds the rectangles again.
            priv.selectionQuadCount = 0;
            priv.colorContent = 0;
            return;  // nothing laid out to select on
        }
        FW_CHECK(le >= ls_);
        bool mixed = false;
        // A single right-to-left character is enough to choose the cell-by-cell way, so the search
        // stops there.
        for (int i = s; i <= e && i < view.characterCount() && !mixed; ++i) {
            mixed = view.isRightToLeft(i);
        }
        if (mixed) {
            // Right-to-left text in the selection: on each line, the cells of the selected
            // characters, neighbouring cells joined, wherever the line's order put them.
            bool grew = false;
            int quads = 0;
            for (int l = ls_; l <= le; ++l) {
                const TextLine& line = lines[static_cast<std::size_t>(l)];
                std::vector<std::pair<float, float>> spans;
                // Limits the selection to this line: 3 to 12 on a line holding 5 to 9 gives 5 to
                // 9.
                for (int i = std::max(s, line.first); i <= std::min(e, line.last); ++i) {
                    const TextRectF& box = chars[static_cast<std::size_t>(i)].box;
                    spans.emplace_back(box.x, box.x + box.width);
                }
                // Characters follow reading order, not their place on the line, and the joining
                // below needs the cells from left to right.
                std::sort(spans.begin(), spans.end());
                std::vector<std::pair<float, float>> joined;
                for (const auto& span : spans) {
                    // Gaps up to 0.5 are closed, so rounding leaves no slits: 10-20 and 20.3-30
                    // become 10-30, while 10-20 and 25-30 stay apart. The maximum keeps a cell
                    // lying inside the joined span from shortening it.
                    if (!joined.empty() && span.first <= joined.back().second + 0.5f) {
                        joined.back().second = std::max(joined.back().second, span.second);
                    } else {
                        joined.push_back(span);
                    }
                }
                for (const auto& [x0, x1] : joined) {
                    // The write stands to the left of the || on purpose: with grew first, a true
                    // value would skip the call and the rectangle would be missing.
                    grew = glte::GLColorQuad::writeQuad(*colorData_, static_cast<std::size_t>(quads), x0,
                                                        line.y - ls / 2.0f, x1 - x0, line.height + ls, 0, 0,
                                                        0) ||
                           grew;
                    ++quads;
                }
            }
            priv.selectionQuadCount = quads;
            priv.colorMesh->upload(grew, 0, quads);
        } else {
            const float xs = chars[static_cast<std::size_t>(s)].box.x;
            const float xe =
                chars[static_cast<std::size_t>(e)].box.x + chars[static_cast<std::size_t>(e)].box.width;
            const TextLine& first = lines[static_cast<std::size_t>(ls_)];
            const TextLine& last = lines[static_cast<std::size_t>(le)];
            // Half the spacing goes below the line and half above. At y 100, height 40 and spacing
            // 10 the band is 95 to 145, and that of a line at y 50 is 45 to 95, so the bands meet.
            const float firstBottom = first.y - ls / 2.0f;
            const float lastBottom = last.y - ls / 2.0f;
            bool grew = false;
            int quads = 1;
            if (ls_ == le) {
                grew = glte::GLColorQuad::writeQuad(*colorData_, 0, xs, firstBottom, xe - xs,
                                                    first.height + ls, 0, 0, 0);
            } else {
                // Over several lines, the first is filled from the selection's start to the
                // frame's right edge and the last from the left edge to the selection's end.
                grew = glte::GLColorQuad::writeQuad(*colorData_, 0, xs, firstBottom, frameWidth - xs,
                                                    first.height + ls, 0, 0, 0);
                grew = glte::GLColorQuad::writeQuad(*colorData_, 1, 0, lastBottom, xe, last.height + ls, 0, 0,
                                                    0) ||
                       grew;
                quads = 2;
                // One rectangle covers all the lines in between. For lines at y 150, 100, 50 and
                // 0, each 40 high with spacing 10, it runs from 45 up to 145.
                if (le - ls_ >= 2) {
                    const float gapBottom = lastBottom + last.height + ls;
                    grew = glte::GLColorQuad::writeQuad(*colorData_, 2, 0, gapBottom, frameWidth,
                                                        firstBottom - gapBottom, 0, 0, 0) ||
                           grew;
                    quads = 3;
                }
            }
            priv.selectionQuadCount = quads;
            priv.colorMesh->upload(grew, 0, quads);
        }
    }
    // The count is kept between draws, so this also holds when the rectangles were not rebuilt
    // this time.
    if (priv.selectionQuadCount == 0) {
        return;
    }
    const glte::ShaderProgram& program = glte::colorProgram();
    program.use();
    program.setVec4("color", 9.0f / 255.0f, 122.0f / 255.0f, 249.0f / 255.0f, 0.85f, false);
    glBindVertexArray(priv.colorMesh->vao());
    // Six indices per rectangle, starting at the first, so leftovers from a larger earlier
    // selection are not drawn.
    glDrawElements(GL_TRIANGLES, 6 * priv.selectionQuadCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
