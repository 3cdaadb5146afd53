#pragma once
// Base of everything that draws with OpenGL in the renderer. Draws with the drawing programs of its
// context (each built when a painter of the context first draws with it, kept while a painter of it
// lives: a program's uniforms belong to the program, so two contexts drawing on two threads never
// share one), the full-viewport quad and the unit line, and the description of the target being drawn.
//
// Every frame operation draws into the bound framebuffer and viewport and leaves program 0 and
// vertex array 0 current. A painter has no lock: it lives on the thread that has its context current.

#include <epoxy/gl.h>

#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "gl/GLPainterShaders.h"
#include "frame/CColorParameter.h"

class CVideoFilterMgr;
class CVideoTransformer;
class NormalizedRect;

// Slot for a text renderer that the painter owns (deleted through its virtual destructor).
class IPainterTextRenderer {
public:
    virtual ~IPainterTextRenderer() = default;
};

class CGLPainter {
public:
    // Program indices, in compile order.
    enum Program : int {
        PROG_PASSTHROUGH = 0,
        PROG_COLOR,
        PROG_TRANSFORMED,
        PROG_YUV420P,
        PROG_HDR,
        PROG_NV12,
        PROG_DOT,
        PROG_RING,
        PROG_EDGE_BAND,
        PROG_SOLID,
        PROG_OUTSIDE_MASK,
        PROG_TINTED,
        PROG_DASHED,
        PROG_BLEND,
    };
    using ProgramIds = std::array<GLuint, kPainterProgramCount>;
    // The programs and samplers of one context (defined in the implementation).
    struct ContextPrograms;

    // The GL context must be current.
    CGLPainter();
    virtual ~CGLPainter();
    CGLPainter(const CGLPainter&) = delete;
    CGLPainter& operator=(const CGLPainter&) = delete;

    void setViewport(int width, int height, double scale);
    int width() const { return width_; }
    int height() const { return height_; }
    double aspect() const { return aspect_; }
    double scale() const { return scale_; }

    // Shader building, with a context current. Failures are logged and give 0.
    static GLuint compileShader(const char* source, GLenum stage);
    static GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader);
    // Compiles both stages and links them; 0 when any step failed, and no shader is left over then.
    static GLuint buildProgram(const char* vertexSource, const char* fragmentSource);
    // Builds `sources` in order into `ids`; stops at the first failure, leaving the rest 0.
    static bool compileProgramSet(const std::array<GLProgramSource, kPainterProgramCount>& sources,
                                  ProgramIds& ids);
    // Checks once per process, with a context current, that the programs build (compileProgramSet's
    // order and its log; the first that fails and the later ones are never built then) and releases
    // them. Start-up runs it in the compile context; else the first painter does. True when all build.
    static bool checkPrograms();
    // Called before an EGL context is destroyed: a later context that gets the same handle gets
    // programs of its own (painters still alive keep theirs, which are then never deleted by name).
    static void forgetContext(void* eglContext);
    // The program id of the calling thread's current context (0 when missing, or when no painter of
    // that context exists).
    static GLuint program(Program which);
    // How many of the programs the calling thread's current context holds (built on first use).
    static int heldProgramCount();

    void drawTexture(GLuint texture);
    void fillColor(float r, float g, float b, float a);
    // 8-bit YUV 4:2:0, converted with the stream's matrix and range (BT.709 limited by default).
    void drawYuv420p(GLuint y, GLuint u, GLuint v, const CColorParameter& colour = CColorParameter());
    void drawNv12(GLuint y, GLuint uv, const CColorParameter& colour = CColorParameter());
    // 10-bit YUV 4:2:0 through the HDR program, built for the frame's colour description (see
    // HdrVariant); the same picture as program 5.
    void drawYuv420p10(GLuint y, GLuint u, GLuint v, const CColorParameter& colour);
    void drawP010(GLuint y, GLuint uv, const CColorParameter& colour);
    // Sets the colour uniforms of the current program (program 5 when none is current) and draws the
    // quad.
    void drawHdr(const CColorParameter& colour);
    // The build of the HDR program that a frame of that colour description and layout needs, and its
    // program in the current context (made on first use, 0 when it failed to build or when no painter
    // of that context exists).
    static HdrVariant hdrVariant(const CColorParameter& colour, bool p010);
    static GLuint hdrProgram(const HdrVariant& variant);
    // Draws the texture rotated by `angle` degrees (clockwise) and, with flip, mirrored top to bottom
    // first, filling a target of the rotated size; width and height are swapped on return when the
    // angle is not a multiple of 180.
    void drawTransformed(GLuint texture, int& width, int& height, bool flip, int angle);
    // mix(src, tar, tar.a x strength) per channel.
    void blendTextures(GLuint src, GLuint tar, float strength);
    // Sets `projection` and `view` of `program` to the painter's camera.
    void setCameraUniforms(GLuint program);

    // Overlay primitives. Positions are normalised view coordinates ((0, 0) bottom left), sizes are
    // pixels, colours are 0..1; they draw into the bound framebuffer with the caller's blending and
    // use the viewport description of setViewport. Thick and smooth lines are drawn as quads.
    void drawDot(double x, double y, double radius, float r, float g, float b);
    void drawRing(double x, double y, double radius, float r, float g, float b);
    void drawLine(bool smooth, double x1, double y1, double x2, double y2, float r, float g, float b, float a,
                  float width);
    // Dashes of 10 pixels, starting with the foil colour at point 1; bold lines are 2 pixels wide.
    void drawDashedLine(bool bold, double x1, double y1, double x2, double y2, float baseR, float baseG,
                        float baseB, float baseA, float foilR, float foilG, float foilB, float foilA);
    void drawCross(double x, double y, double arm, float r, float g, float b, float a, float thickness);
    // Through the rectangle's own matrices (as last computed by updateMatrices).
    void drawRectOutline(const NormalizedRect& rect, float r, float g, float b, float a, float width);
    // Everything outside the rectangle (matrices computed in crop mode) in the colour.
    void drawOutsideMask(const NormalizedRect& rect, float r, float g, float b, float a);
    // The texture placed by the rectangle's matrices, its RGB replaced by the colour, its alpha kept.
    void drawTinted(const NormalizedRect& rect, GLuint texture, float r, float g, float b);
    // The number n (0-99) from the digit pictures in its colour, centred at (x, y) at the pictures'
    // pixel size; the two digits of n > 9 touch at x. The double-size pictures are used above scale
    // 1.5. Nothing is drawn for n outside 0-99 or when a picture it needs is missing.
    void drawNumber(int n, double x, double y, float r, float g, float b);
    // Where drawNumber takes the digit pictures from (null: the process-wide video-filter manager).
    void setDigitSource(const CVideoFilterMgr* source) { digitSource_ = source; }
    // One band of drawRectEdges: 3 pixels thick along p1-p2, opaque on its inner side.
    void drawEdgeBand(GLuint texture, bool outer, double x1, double y1, double x2, double y2, double borderU,
                      double borderV, float side);
    // The four edge bands between the rectangle's corner handles.
    void drawRectEdges(const NormalizedRect& rect, GLuint texture);

    CVideoTransformer* getTransformer() const { return nullptr; }
    // The full-viewport quad of this painter's context (4 vertices, triangle fan; position at
    // location 0, texture coordinate at location 1), for passes that draw with their own programs.
    GLuint quadVertexArray() const { return quadVao_; }

    std::unique_ptr<IPainterTextRenderer>& assRendererSlot() { return assRenderer_; }
    std::unique_ptr<IPainterTextRenderer>& titleRendererSlot() { return titleRenderer_; }

protected:
    void drawQuad();
    // A dot or ring of `radius` pixels around (x, y), its edge faded over `fadePixels`.
    void drawRound(Program which, const char* colorUniform, double fadePixels, double x, double y,
                   double radius, float r, float g, float b);
    static std::array<float, 16> perspective(double aspect);
    static std::array<float, 16> cameraView();

private:
    static std::shared_ptr<ContextPrograms> acquireContextPrograms();
    // Binds a texture that a full-viewport quad samples within its edges, with the sampler that reads
    // it fastest for the same picture: nearest when it maps texel for pixel onto the viewport.
    void bindQuadSource(int unit, GLuint texture);
    GLuint programOf(Program which) const;
    // Model matrix that places the unit geometry (x and y in [-1, 1]) along the segment p1-p2: its y
    // axis along the segment, x scaled to `halfWidthPx`, y lengthened by `extendPx` at each end.
    glm::mat4 segmentModel(double x1, double y1, double x2, double y2, double halfWidthPx,
                           double extendPx) const;
    // The solid program's quad along a segment, `widthPx` wide; smooth fades its long edges.
    void drawSegmentQuad(GLuint prog, double x1, double y1, double x2, double y2, double widthPx, bool smooth,
                         double extendPx);
    glm::vec3 worldPoint(double x, double y) const;
    void setConvMatrix(GLuint prog, const CColorParameter& colour);
    // Makes the frame's HDR program current with its sampler units.
    void useHdrProgram(const CColorParameter& colour, bool p010);

    // Places one digit picture at (x, y) at its pixel size and draws it tinted.
    void drawDigit(GLuint texture, int pictureWidth, int pictureHeight, double x, double y, float r, float g,
                   float b);

    std::shared_ptr<ContextPrograms> programs_;
    std::unique_ptr<IPainterTextRenderer> assRenderer_;
    std::unique_ptr<IPainterTextRenderer> titleRenderer_;
    int width_ = 1920;
    int height_ = 1080;
    double aspect_ = 16.0 / 9.0;
    double scale_ = 1.0;
    GLuint quadVao_ = 0;
    GLuint lineVao_ = 0;
    const CVideoFilterMgr* digitSource_ = nullptr;
    // The rectangle the digits are placed with; each painter has its own, since painters of
    // different threads draw numbers at the same time.
    std::unique_ptr<NormalizedRect> digitPlacement_;
};
