#pragma once
// Draws a title's text view: the characters with borders and shadows, the caret and the selection
// go into an off-screen texture in the view's own coordinates (one pixel per unit), which is then
// composited onto the caller's framebuffer as one quad, zoomed about the frame centre, transformed
// by the view's model matrix and passed through the title's in or out filter program. While the
// user types it grows the frame downwards so that the text stays inside.
//
// Each title owns one MarkRenderer (its buffers and CPU meshes); each drawing context keeps one
// _MarkRendererPriv in a caller-owned renderer slot (VAOs, off-screen target, output quad), so the
// preview and the export can draw at the same time, each in its own context.

#include <memory>

#include <epoxy/gl.h>

#include "text/GLMesh.h"
#include "text/SsaRenderer.h"

class TextView;
class MarkRenderer;

class _MarkRendererPriv : public RendererPriv {
public:
    _MarkRendererPriv() : RendererPriv(Type::Mark) {}
    // Deletes the context's objects at once: its context must be current.
    ~_MarkRendererPriv() override;

    // Makes the off-screen target at least (w, h), at least 400 x 300, in whole pairs of pixels;
    // false (and no target) when the framebuffer cannot be completed.
    bool _ensure_target(float width, float height);

    std::shared_ptr<glte::TextShareMesh> textMesh;
    std::shared_ptr<glte::ColorShareMesh> colorMesh;
    const MarkRenderer* lastRenderer = nullptr;  // not owned
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    GLuint outputBuffer = 0;
    GLuint outputVao = 0;
    // Selection quads built last in this context (1 to 3).
    int selectionQuadCount = 0;
    // What the colour quads hold: 0 nothing yet, 1 the caret, 2 the selection.
    int colorContent = 0;

private:
    void deleteTarget();
};

class MarkRenderer {
public:
    // A GL context must be current (the engine's programs are built on first use).
    MarkRenderer();
    ~MarkRenderer();
    MarkRenderer(const MarkRenderer&) = delete;
    MarkRenderer& operator=(const MarkRenderer&) = delete;

    // Draws the view into the bound framebuffer of a target of targetWidth x targetHeight pixels
    // with filter `filter` at `progress`, zoomed by `zoom`. 1 when the view's frame grew during the
    // call, else 0. A title whose off-screen target cannot be made is skipped (0, nothing drawn).
    int rendering(RendererPriv** slot, TextView& view, int targetWidth, int targetHeight, int filter, float zoom,
                  float progress);

    const std::shared_ptr<glte::MeshData<glte::V4F_T2F_C1U_B4U_S4U>>& textMeshData() const { return textData_; }
    const std::shared_ptr<glte::MeshData<glte::V4F>>& colorMeshData() const { return colorData_; }

    // The filter drawn for `filter`: a horizontal wipe turned round for a title that reads right to
    // left, so that it reveals the text in reading order; any other filter as it is.
    static int readingOrderFilter(int filter, const TextView& view);

private:
    int _render_view(_MarkRendererPriv& priv, TextView& view, int targetWidth, int targetHeight, int filter,
                     float zoom, float progress);
    bool _ensure_text_mesh(_MarkRendererPriv& priv);
    bool _ensure_color_mesh(_MarkRendererPriv& priv);
    void _upload_glyph_textures(TextView& view);
    void _update_glyph_quads(_MarkRendererPriv& priv, TextView& view);
    void _update_glyph_styles(_MarkRendererPriv& priv, TextView& view);
    void _draw_glyphs(_MarkRendererPriv& priv, TextView& view);
    void _draw_cursor(_MarkRendererPriv& priv, TextView& view);
    void _draw_selection(_MarkRendererPriv& priv, TextView& view);

    std::shared_ptr<glte::BufferObject> textBuffers_;
    std::shared_ptr<glte::MeshData<glte::V4F_T2F_C1U_B4U_S4U>> textData_;
    std::shared_ptr<glte::BufferObject> colorBuffers_;
    std::shared_ptr<glte::MeshData<glte::V4F>> colorData_;
};
