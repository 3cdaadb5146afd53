/*
 * Draws video pictures and overlay shapes as small pieces of static geometry, into whatever
 * framebuffer and viewport the caller has made current; blending is left to the caller as well. A
 * painter joins the program set of the EGL context it is created in, and a drawing method takes a
 * program from that set, fills its uniforms and textures, and draws the shared quad or line
 * through the painter's own vertex arrays. The set is shared by the painters of one context, the
 * vertex buffers by the whole process. Overlay methods turn pixel sizes into world units with the
 * size given to setViewport, so that call comes first.
 */
#include "gl/CGLPainter.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <epoxy/egl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/CLog.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/GlProgram.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"
#include "geometry/NormalizedRect.h"

// One context's painter programs and samplers. Made with that context current, deleted when the last
// painter of the context goes (with a context of the share group current, as painters are deleted).
// A program is built when the context first draws with it: most contexts draw with a few of the
// fourteen (an export never draws a control's dots, rings or dashes).
struct CGLPainter::ContextPrograms {
    // Program name by Program index; 0 means either not built yet or failed, and tried tells the
    // two apart.
    std::array<std::atomic<GLuint>, kPainterProgramCount> programs{};
    // Set once a build has been attempted or ruled out, so a program that cannot be built costs
    // one attempt and not one per draw.
    std::array<std::atomic<bool>, kPainterProgramCount> tried{};
    // Serialises first builds in get(), so two threads asking for the same program do not both
    // compile it.
    std::mutex buildMutex;
    std::mutex hdrMutex;
    std::map<int, GLuint> hdrVariants;  // HdrVariant::key -> program (0 when it failed)
    // Samplers for passes whose texture coordinates stay within the quad: there clamping to the edge
    // reads exactly what mirroring reads, and is the software rasteriser's fast path. The nearest one
    // serves a texture that maps texel for pixel onto the target, where linear filtering gives the
    // texel itself at twice the cost.
    GLuint linearSampler = 0;
    GLuint nearestSampler = 0;
    // The context they were built in, and whether it is gone: then the names are not deleted (they may
    // name another group's objects by now).
    EGLContext context = EGL_NO_CONTEXT;
    // Atomic because forgetContext sets it under the registry's lock, while the destructor reads
    // it without that lock.
    std::atomic<bool> contextGone{false};

    ContextPrograms();
    ~ContextPrograms();
    ContextPrograms(const ContextPrograms&) = delete;
    ContextPrograms& operator=(const ContextPrograms&) = delete;
    GLuint hdrProgram(const HdrVariant& variant);
    // The program, built now in the current context (this one) when this is its first use and the
    // process's check found it builds; 0 otherwise.
    GLuint get(Program which);
};

namespace {

const char* kPainterSource = "player/PlayerPrivate/VideoPlayer/Renderer/GLPainter/GLPainter";

// The vertex data every painter draws from: written once, only read afterwards, so one copy serves every
// context of the share group.
struct SharedGeometry {
    // Guards created and the one-time upload in the painter's constructor.
    std::mutex mutex;
    bool created = false;
    GLuint quadBuffer = 0;
    GLuint lineBuffer = 0;
};

SharedGeometry& sharedGeometry() {
    static SharedGeometry* geometry = new SharedGeometry();  // kept for the life of the process
    return *geometry;
}

// The painters' programs of each context, by the EGL context they were built in. Programs are objects
// of the whole share group, and a program's uniforms are part of the program: painters of two contexts
// drawing with one program at once (the preview and an export, on their own threads) would draw with
// each other's uniforms. So every context gets programs of its own, kept while a painter of it lives.
struct ContextRegistry {
    std::mutex mutex;
    // Weak pointers: the painters own the sets and the registry only finds them. An entry can
    // therefore outlive its set until acquireContextPrograms sweeps it out.
    std::map<EGLContext, std::weak_ptr<CGLPainter::ContextPrograms>> byContext;
};

ContextRegistry& registry() {
    static ContextRegistry* contexts = new ContextRegistry();  // kept for the life of the process
    return *contexts;
}

// The process's one check of the painter programs: which of them build (in order; the first that fails
// stops it, the rest count as failed too).
struct PainterProgramCheck {
    std::mutex mutex;
    bool done = false;
    // Written once under the mutex by checkPrograms and read without it by ContextPrograms::get,
    // hence atomic.
    std::array<std::atomic<bool>, kPainterProgramCount> builds{};
};

PainterProgramCheck& painterProgramCheck() {
    static PainterProgramCheck* check = new PainterProgramCheck();  // kept for the life of the process
    return *check;
}

// The set of the calling thread's current context, null when none was built there.
std::shared_ptr<CGLPainter::ContextPrograms> currentContextPrograms() {
    ContextRegistry& contexts = registry();
    std::lock_guard<std::mutex> guard(contexts.mutex);
    auto found = contexts.byContext.find(eglGetCurrentContext());
    // An entry whose set has already died gives null too. The returned pointer keeps the set alive
    // while the caller uses it, even if the last painter goes meanwhile.
    return found != contexts.byContext.end() ? found->second.lock() : nullptr;
}

// Four corner positions, then the four matching texture coordinates from byte 32 on. The corners
// run round the edge, (-1,-1), (-1,1), (1,1), (1,-1), so the same order serves as a triangle fan
// for filled quads and as a line loop for the thin outline.
const float kQuad[16] = {-1, -1, -1, 1, 1, 1, 1, -1, 0, 0, 0, 1, 1, 1, 1, 0};
// A segment along the y axis from -1 to 1 with x always 0, so a model matrix's x scale has no
// effect on it.
const float kLine[4] = {0, -1, 0, 1};

// Gives -1 for a uniform the linked program does not use, and glUniform calls ignore that
// location. This is what lets the HDR methods send one list of uniforms to both the general
// program and its reduced variants.
GLint uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

// Leaves the given unit active; bindQuadSource relies on that when it queries the size of the
// texture just bound.
void bindTexture(int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Unbinds the textures of units 0..count-1, and any sampler bound to them.
void unbindTextures(int count) {
    // Counts down so that unit 0 is the active one afterwards. The samplers have to go as well,
    // because a sampler left on a unit would override the filtering of the next texture bound
    // there.
    for (int unit = count - 1; unit >= 0; --unit) {
        glBindSampler(static_cast<GLuint>(unit), 0);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void setMatrix(GLuint program, const char* name, const std::array<float, 16>& m) {
    glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, m.data());
}

void setMatrix(GLuint program, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, glm::value_ptr(m));
}

// The rect supplies all three matrices, so programs set up this way do not use the painter's own
// camera or aspect_.
void setRectMatrices(GLuint program, const NormalizedRect& rect) {
    setMatrix(program, "projection", rect.projection);
    setMatrix(program, "view", rect.view);
    setMatrix(program, "model", rect.model);
}

constexpr double kDegToRad = M_PI / 180.0;

}  // namespace

namespace {

// While a sampler object is bound to a unit, its filter and wrap modes replace the texture's own,
// so one texture can be drawn either way without changing its state.
GLuint makeSampler(GLint filter) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
}

}  // namespace

// Needs a current context, which is recorded for the destructor. The check runs before anything
// can call get(), which reads its results. acquireContextPrograms runs this constructor with the
// registry locked, so nothing called from here may take that lock again.
CGLPainter::ContextPrograms::ContextPrograms() : context(eglGetCurrentContext()) {
    checkPrograms();
    linearSampler = makeSampler(GL_LINEAR);
    nearestSampler = makeSampler(GL_NEAREST);
}

// Deletes names only while the context recorded at construction is current and not marked gone.
// With a different context current, the names are left alone.
CGLPainter::ContextPrograms::~ContextPrograms() {
    if (contextGone.load() || eglGetCurrentContext() != context) {
        return;
    }
    for (const std::atomic<GLuint>& program : programs) {
        if (program.load() != 0) {
            glDeleteProgram(program.load());
        }
    }
    for (const auto& [key, program] : hdrVariants) {
        if (program != 0) {
            glDeleteProgram(program);
        }
    }
    for (GLuint sampler : {linearSampler, nearestSampler}) {
        if (sampler != 0) {
            glDeleteSamplers(1, &sampler);
        }
    }
}

// The lock is held through the compile, so a second thread wanting the same variant waits and then
// finds it in the map.
GLuint CGLPainter::ContextPrograms::hdrProgram(const HdrVariant& variant) {
    std::lock_guard<std::mutex> guard(hdrMutex);
    auto found = hdrVariants.find(variant.key());
    if (found != hdrVariants.end()) {
        return found->second;
    }
    // The temporary source string lives until the end of this statement, so the pointer from
    // c_str() stays valid during the build.
    const GLuint prog = buildProgram(kPlainVertexShader, hdrFragmentSource(variant).c_str());
    // A failed variant is remembered too: it is not compiled again for every frame.
    hdrVariants.emplace(variant.key(), prog);
    return prog;
}

// Builds on first use, so the set's context must be current on the calling thread. Gives 0 for an
// index out of range and for a program that does not build.
GLuint CGLPainter::ContextPrograms::get(Program which) {
    if (which < 0 || which >= kPainterProgramCount) {
        return 0;
    }
    const auto index = static_cast<size_t>(which);
    const GLuint program = programs[index].load(std::memory_order_acquire);
    if (program != 0 || tried[index].load(std::memory_order_acquire)) {
        return program;
    }
    std::lock_guard<std::mutex> guard(buildMutex);
    // Tested again under the lock, since another thread may have finished the build while this one
    // waited.
    if (!tried[index].load()) {
        // A program that failed the process-wide check is not compiled again in each context; it
        // is just marked as tried and stays 0.
        if (painterProgramCheck().builds[index].load()) {
            const GLProgramSource& source = painterProgramSources()[index];
            programs[index].store(buildProgram(source.vertex, source.fragment), std::memory_order_release);
        }
        tried[index].store(true, std::memory_order_release);
    }
    return programs[index].load(std::memory_order_acquire);
}

// Runs the compile once per process in whichever context asks first; later calls return the stored
// result, and callers arriving during the check wait on the mutex.
bool CGLPainter::checkPrograms() {
    PainterProgramCheck& check = painterProgramCheck();
    std::lock_guard<std::mutex> guard(check.mutex);
    if (!check.done) {
        check.done = true;
        ProgramIds ids{};
        compileProgramSet(painterProgramSources(), ids);
        for (int i = 0; i < kPainterProgramCount; ++i) {
            check.builds[static_cast<size_t>(i)].store(ids[static_cast<size_t>(i)] != 0);
            if (ids[static_cast<size_t>(i)] != 0) {
                // Only the check used it: each context builds what it draws with.
                glDeleteProgram(ids[static_cast<size_t>(i)]);
            }
        }
    }
    // The set is built in order and stops at the first failure, so the last entry is true only if
    // every program built. If index 5 fails, entries 0 to 4 are true, the rest are false, and this
    // returns false.
    return check.builds[kPainterProgramCount - 1].load();
}

// Returns the current context's set, creating it for the first painter there. Lookup and creation
// happen under one lock, so two painters made at once in the same context cannot end up with two
// sets.
std::shared_ptr<CGLPainter::ContextPrograms> CGLPainter::acquireContextPrograms() {
    ContextRegistry& contexts = registry();
    std::lock_guard<std::mutex> guard(contexts.mutex);
    // Sweeps out dead sets before slot is taken, because erasing the entry a reference points into
    // would leave the reference dangling.
    std::erase_if(contexts.byContext, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<ContextPrograms>& slot = contexts.byContext[eglGetCurrentContext()];
    std::shared_ptr<ContextPrograms> programs = slot.lock();
    if (!programs) {
        programs = std::make_shared<ContextPrograms>();
        slot = programs;
    }
    return programs;
}

// For a context that is going away. Painters that still hold the set keep it, but its destructor
// will then delete no GL names. Removing the entry means a later context that gets the same handle
// value starts with a fresh set.
void CGLPainter::forgetContext(void* eglContext) {
    ContextRegistry& contexts = registry();
    std::lock_guard<std::mutex> guard(contexts.mutex);
    auto found = contexts.byContext.find(static_cast<EGLContext>(eglContext));
    if (found == contexts.byContext.end()) {
        return;
    }
    if (const std::shared_ptr<ContextPrograms> programs = found->second.lock()) {
        // Set before the local pointer is released: if the last painter went in the meantime, the
        // set is destroyed at the end of this block and must already see the flag.
        programs->contextGone.store(true);
    }
    contexts.byContext.erase(found);
}

// The set is acquired first, so the context the painter will draw in must be current here.
CGLPainter::CGLPainter() : programs_(acquireContextPrograms()) {
    SharedGeometry& res = sharedGeometry();
    {
        std::lock_guard<std::mutex> guard(res.mutex);
        // The first painter of the process uploads the geometry; later ones only refer to the two
        // buffers, which works because buffer objects are visible throughout a share group.
        if (!res.created) {
            glGenBuffers(1, &res.lineBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, res.lineBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(kLine), kLine, GL_STATIC_DRAW);
            glGenBuffers(1, &res.quadBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, res.quadBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            res.created = true;
        }
    }
    // Vertex array objects, unlike buffers, are not shared between contexts, so each painter makes
    // its own pair. Each attribute remembers the buffer bound when its pointer was set, which is
    // why the buffer can be unbound at the end.
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, res.quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(1);
    // Attribute 1 is the texture coordinate: it starts after four positions of two 4-byte floats,
    // 4 * 2 * 4 = 32 bytes. The stride of 8 is one such pair.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(32));
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, res.lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The vertex arrays belong to one context, so that context must be current. The shared buffers
// stay; programs_ is released after this body, and the last painter of the context takes the
// program set with it.
CGLPainter::~CGLPainter() {
    if (quadVao_ != 0) {
        glDeleteVertexArrays(1, &quadVao_);
    }
    if (lineVao_ != 0) {
        glDeleteVertexArrays(1, &lineVao_);
    }
}

// Only stores numbers and does not touch the GL viewport, which the caller sets separately to the
// same size; drawSegmentQuad and bindQuadSource read the GL one. The height must not be 0, since
// aspect_ and the pixel conversions divide by it.
void CGLPainter::setViewport(int width, int height, double scale) {
    width_ = width;
    height_ = height;
    aspect_ = static_cast<double>(width) / static_cast<double>(height);
    scale_ = scale;
}

// Returns 0 after logging when the compile fails, with the shader object already deleted. A null
// source is treated as empty text, and the log is cut to 511 characters to keep its terminating
// zero.
GLuint CGLPainter::compileShader(const char* source, GLenum stage) {
    GLuint shader = glCreateShader(stage);
    const GLint length = static_cast<GLint>(std::char_traits<char>::length(source != nullptr ? source : ""));
    const char* text = source != nullptr ? source : "";
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        CLogLog1(LOG_WARN, kPainterSource, __LINE__, "shader compile failed: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes 0 for a shader that failed to compile and then returns 0 without touching the other one.
// When the link itself fails, both shaders are deleted here, so the caller must not delete them
// again.
GLuint CGLPainter::linkProgram(GLuint vertexShader, GLuint fragmentShader) {
    if (vertexShader == 0 || fragmentShader == 0) {
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        CLogLog1(LOG_WARN, kPainterSource, __LINE__, "shader link failed: %s", log);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Both stages are compiled even if the first fails, so errors in either reach the log.
GLuint CGLPainter::buildProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compileShader(vertexSource, GL_VERTEX_SHADER);
    GLuint fragment = compileShader(fragmentSource, GL_FRAGMENT_SHADER);
    GLuint program = linkProgram(vertex, fragment);
    // Three ways to get here: both shaders failed and nothing is left; exactly one compiled, and
    // it is deleted below because linkProgram returned early; or the link failed, and linkProgram
    // has already deleted both.
    if (program == 0) {
        // A half-built pair is not kept.
        if (vertex != 0 && fragment == 0) {
            glDeleteShader(vertex);
        }
        if (fragment != 0 && vertex == 0) {
            glDeleteShader(fragment);
        }
    }
    return program;
}

// Stops at the first failure and leaves the rest of ids at 0. Programs built before it stay in
// ids, and the caller has to delete them.
bool CGLPainter::compileProgramSet(const std::array<GLProgramSource, kPainterProgramCount>& sources,
                                   ProgramIds& ids) {
    ids.fill(0);
    for (int i = 0; i < kPainterProgramCount; ++i) {
        GLuint program = buildProgram(sources[i].vertex, sources[i].fragment);
        if (program == 0) {
            return false;
        }
        ids[i] = program;
    }
    return ids[kPainterProgramCount - 1] != 0;
}

// Looks the set up by the calling thread's context instead of through a painter, and gives 0 when
// no painter lives in that context. Like programOf, it may build the program now.
GLuint CGLPainter::program(Program which) {
    const std::shared_ptr<ContextPrograms> programs = currentContextPrograms();
    return programs ? programs->get(which) : 0;
}

// Counts what has been built so far without building anything; the HDR variants are kept in a
// separate map and are not counted.
int CGLPainter::heldProgramCount() {
    const std::shared_ptr<ContextPrograms> programs = currentContextPrograms();
    int held = 0;
    for (size_t i = 0; programs && i < programs->programs.size(); ++i) {
        held += programs->programs[i].load() != 0 ? 1 : 0;
    }
    return held;
}

// Uses the painter's own set, so drawing needs no registry lookup or lock. The painter's context
// must be current, as the program may be built here.
GLuint CGLPainter::programOf(Program which) const {
    return programs_->get(which);
}

// Expects the program to be in use with its uniforms and textures set. It leaves no program bound,
// so a method that draws again must call glUseProgram first.
void CGLPainter::drawQuad() {
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Compares the texture's size with the GL viewport. In a 1920x1080 viewport a 1920x1080 luma plane
// gets the nearest sampler, and its 960x540 chroma plane the linear one. Callers follow the draw
// with unbindTextures to take the sampler off again.
void CGLPainter::bindQuadSource(int unit, GLuint texture) {
    bindTexture(unit, texture);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint textureWidth = 0;
    GLint textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    const bool texelForPixel = textureWidth == viewport[2] && textureHeight == viewport[3];
    glBindSampler(static_cast<GLuint>(unit),
                  texelForPixel ? programs_->nearestSampler : programs_->linearSampler);
}

void CGLPainter::drawTexture(GLuint texture) {
    if (texture == 0) {
        return;
    }
    GLuint prog = programOf(PROG_PASSTHROUGH);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    bindQuadSource(0, texture);
    drawQuad();
    unbindTextures(1);
}

void CGLPainter::fillColor(float r, float g, float b, float a) {
    GLuint prog = programOf(PROG_COLOR);
    if (prog == 0) {
        return;
    }
    glUseProgram(prog);
    glUniform4f(uniform(prog, "color"), r, g, b, a);
    drawQuad();
    // Hands the fill to the GL for execution without waiting for it to finish.
    glFlush();
}

// The program must already be in use, since glUniform calls write to the current program.
void CGLPainter::setConvMatrix(GLuint prog, const CColorParameter& colour) {
    ColorSpaceParams params = getColorSpaceParams(colour);
    setMatrix(prog, "ConvMatrix", getYuvToRgbMatrix(params.matrix, params.range));
}

// The unit numbers given to the TexSrc uniforms have to match the units the planes are bound to
// below: Y on 0, U on 1, V on 2.
void CGLPainter::drawYuv420p(GLuint y, GLuint u, GLuint v, const CColorParameter& colour) {
    GLuint prog = programOf(PROG_YUV420P);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_U"), 1);
    glUniform1i(uniform(prog, "TexSrc_V"), 2);
    setConvMatrix(prog, colour);
    bindQuadSource(0, y);
    bindQuadSource(1, u);
    bindQuadSource(2, v);
    drawQuad();
    unbindTextures(3);
}

void CGLPainter::drawNv12(GLuint y, GLuint uv, const CColorParameter& colour) {
    GLuint prog = programOf(PROG_NV12);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_UV"), 1);
    setConvMatrix(prog, colour);
    bindQuadSource(0, y);
    bindQuadSource(1, uv);
    drawQuad();
    unbindTextures(2);
}

// Works in two halves: useHdrProgram leaves its program current and drawHdr picks it up from the
// GL state, so nothing between them may change the program.
void CGLPainter::drawYuv420p10(GLuint y, GLuint u, GLuint v, const CColorParameter& colour) {
    // The 16-bit samples are split over two 8-bit channels: they keep the textures' own sampling, which
    // filters them in full precision (a filter in 8-bit steps would round the high byte).
    useHdrProgram(colour, false);
    bindTexture(0, y);
    bindTexture(1, u);
    bindTexture(2, v);
    drawHdr(colour);
    unbindTextures(3);
}

// The interleaved chroma plane goes on unit 1, which useHdrProgram names TexSrc_U; unit 2 gets no
// texture in this layout.
void CGLPainter::drawP010(GLuint y, GLuint uv, const CColorParameter& colour) {
    useHdrProgram(colour, true);  // the textures' own sampling, as for drawYuv420p10
    bindTexture(0, y);
    bindTexture(1, uv);
    drawHdr(colour);
    unbindTextures(2);
}

// Works out from the colour description which steps of the HDR shader this picture needs, so that
// a shorter program can be generated and cached under the variant's key.
HdrVariant CGLPainter::hdrVariant(const CColorParameter& colour, bool p010) {
    const ColorSpaceParams params = getColorSpaceParams(colour);
    HdrVariant variant;
    variant.p010 = p010;
    variant.transfer = params.transfer;
    variant.light = params.light;
    // The program's own test, in its single precision: the highlight curve applies when the peak,
    // scaled by the average's slope, exceeds 1 + 1e-6. Only a peak clearly at or below white leaves
    // it out; near the threshold the program still decides.
    const float peak = params.peak * params.scale;
    const float average = params.average * params.scale;
    // The slope drops below 1 once the scaled average passes 0.25. With an average of 0.5 it is
    // 0.25 / 0.5 = 0.5, so a peak of 1.5 becomes 0.75 and the highlight curve is left out, while a
    // peak of 4 becomes 2 and keeps it.
    const float slope = std::min(1.0f, 0.25f / average);
    // Written as a negated test so that a peak that is not a number keeps the curve in.
    variant.peakAboveWhite = !(peak * slope <= 1.0f);
    // Exact comparison is intended: this holds only for a scaled peak of exactly 1 with an average
    // low enough (0.25 or less) to leave the slope at 1.
    variant.whitePeak = peak == 1.0f && slope == 1.0f;
    variant.mapsGamut = params.primaries != PRIM_BT709;
    variant.needClipping = getColorMappingMatrix(params.primaries, PRIM_BT709).needClipping;
    return variant;
}

// Serves the calling thread's current context and gives 0 if no painter lives there.
GLuint CGLPainter::hdrProgram(const HdrVariant& variant) {
    const std::shared_ptr<ContextPrograms> programs = currentContextPrograms();
    return programs ? programs->hdrProgram(variant) : 0;
}

// Leaves the chosen program in use for drawHdr. Uniforms the variant has no use for are ignored
// when set, so the same calls suit both programs.
void CGLPainter::useHdrProgram(const CColorParameter& colour, bool p010) {
    GLuint prog = programs_->hdrProgram(hdrVariant(colour, p010));
    if (prog == 0) {
        prog = programOf(PROG_HDR);  // the general program draws the same picture, more slowly
    }
    glUseProgram(prog);
    glUniform1i(uniform(prog, "isP010LE"), p010 ? 1 : 0);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_U"), 1);
    glUniform1i(uniform(prog, "TexSrc_V"), 2);
}

void CGLPainter::drawHdr(const CColorParameter& colour) {
    GLint current = 0;
    // Picks up the program useHdrProgram made current, which may be a variant and not PROG_HDR;
    // the general program is used only when none is bound.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const GLuint prog = current != 0 ? static_cast<GLuint>(current) : programOf(PROG_HDR);
    glUseProgram(prog);
    ColorSpaceParams params = getColorSpaceParams(colour);
    setMatrix(prog, "ConvMatrix", getYuvToRgbMatrix(params.matrix, params.range));
    glUniform1i(uniform(prog, "src_color_transfer"), params.transfer);
    glUniform1i(uniform(prog, "src_light"), params.light);
    glUniform1f(uniform(prog, "src_sig_peak"), params.peak);
    glUniform1f(uniform(prog, "src_sig_avg"), params.average);
    glUniform1f(uniform(prog, "src_sig_scale"), params.scale);
    // The target is always BT.709; the mapping also carries the luma weights of both colour spaces
    // and the clipping flag, so these come from one call and agree with each other.
    ColorMapping mapping = getColorMappingMatrix(params.primaries, PRIM_BT709);
    glUniformMatrix3fv(uniform(prog, "colorMappingMatrix"), 1, GL_FALSE, mapping.matrix.data());
    glUniform3fv(uniform(prog, "src_luma_coeff"), 1, mapping.srcLuma.data());
    glUniform3fv(uniform(prog, "dst_luma_coeff"), 1, mapping.dstLuma.data());
    glUniform1i(uniform(prog, "needClipping"), mapping.needClipping ? 1 : 0);
    // The gamma depends on the peak and is sent only for HLG; for other transfers the uniform
    // keeps its earlier value, as uniforms last as long as the program.
    if (params.transfer == TRC_HLG) {
        glUniform1f(uniform(prog, "src_hlg_gamma"), hlgSystemGamma(params.peak));
    }
    drawQuad();
}

// Seen from cameraView, the plane z = 0 is at distance 1, where w is 1. There world y from -1 to 1
// fills the height and x from -aspect to aspect the width, which worldPoint relies on. Depth comes
// out as 101/99 - 200/99 = -1, exactly on the near plane, so geometry moved towards the camera
// would be clipped.
std::array<float, 16> CGLPainter::perspective(double aspect) {
    // 90 degrees vertical field of view, near 1, far 100; column-major.
    std::array<float, 16> m{};
    m[0] = static_cast<float>(1.0 / aspect);
    m[5] = 1.0f;
    m[10] = -101.0f / 99.0f;
    m[11] = -1.0f;
    m[14] = -200.0f / 99.0f;
    return m;
}

std::array<float, 16> CGLPainter::cameraView() {
    // Camera at (0, 0, 1) looking at the origin, y up: a translation by (0, 0, -1).
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
}

// Needs the program in use and setViewport called before, since the projection is built from
// aspect_.
void CGLPainter::setCameraUniforms(GLuint prog) {
    setMatrix(prog, "projection", perspective(aspect_));
    setMatrix(prog, "view", cameraView());
}

// Draws the picture turned by angle so that it fills the target; width and height must not be 0.
// They are changed for the caller too: a turn of 90 or 270 swaps them to the size of the result.
// The projection uses this aspect and not aspect_, so setViewport plays no part.
void CGLPainter::drawTransformed(GLuint texture, int& width, int& height, bool flip, int angle) {
    const double w = width;
    const double h = height;
    double projAspect = w / h;
    double sx = w / h;
    double sy = 1.0;
    // For 1920x1080 turned by 90, projAspect is 1080/1920 = 0.5625 and the quad is scaled to 1 by
    // 0.5625. Turning it makes it 0.5625 wide and 1 high, which is just what that projection
    // shows. Only multiples of 90 fill the target exactly.
    if (angle % 180 != 0) {
        std::swap(width, height);
        projAspect = h / w;
        sx = 1.0;
        sy = h / w;
    }
    // The scale is applied before the rotation, so the flip mirrors the picture along its own
    // vertical axis, whatever the angle.
    if (flip) {
        sy = -sy;
    }
    // Negated because a positive angle in this matrix turns anticlockwise with y up, while the
    // parameter turns the quad clockwise.
    const double rad = -angle * M_PI / 180.0;
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    // model = rotation x scale, column-major.
    std::array<float, 16> model = {static_cast<float>(c * sx),
                                   static_cast<float>(s * sx),
                                   0,
                                   0,
                                   static_cast<float>(-s * sy),
                                   static_cast<float>(c * sy),
                                   0,
                                   0,
                                   0,
                                   0,
                                   1,
                                   0,
                                   0,
                                   0,
                                   0,
                                   1};
    GLuint prog = programOf(PROG_TRANSFORMED);
    glUseProgram(prog);
    setMatrix(prog, "projection", perspective(projAspect));
    setMatrix(prog, "view", cameraView());
    setMatrix(prog, "model", model);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    // Bound without a sampler object, so the texture's own filter and wrap modes apply.
    bindTexture(0, texture);
    drawQuad();
    unbindTextures(1);
}

// Both pictures cover the whole quad and may differ in size, as bindQuadSource picks a sampler for
// each. The strength goes to the shader as given, without clamping.
void CGLPainter::blendTextures(GLuint src, GLuint tar, float strength) {
    GLuint prog = programOf(PROG_BLEND);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    glUniform1i(uniform(prog, "TexTar"), 1);
    glUniform1f(uniform(prog, "strength"), strength);
    bindQuadSource(0, src);
    bindQuadSource(1, tar);
    drawQuad();
    unbindTextures(2);
}

// ---- Overlay primitives ----

glm::vec3 CGLPainter::worldPoint(double x, double y) const {
    // Turns a position in 0..1, with (0, 0) at the bottom left, into the world the camera sees. At
    // an aspect of 2, (0.75, 0.75) becomes (1, 0.5): x is stretched by the aspect so that one unit
    // is the same number of pixels both ways.
    return glm::vec3(static_cast<float>((x - 0.5) * 2.0 * aspect_), static_cast<float>((y - 0.5) * 2.0),
                     0.0f);
}

// Places the unit quad or unit line on a segment given in 0..1 coordinates. The width is half the
// line's width in pixels, and extendPx lengthens the segment by that many pixels at each end.
glm::mat4 CGLPainter::segmentModel(double x1, double y1, double x2, double y2, double halfWidthPx,
                                   double extendPx) const {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    // This is half the segment's world length, since a 0..1 difference counts double in the world.
    // That is the scale needed, because the unit shapes reach from -1 to 1.
    const double length = std::sqrt(aspect_ * dx * aspect_ * dx + dy * dy);
    // The direction of p1 - p2 in the (isotropic) world; atan2 is the quadrant-corrected atan.
    const double angle = std::atan2(dy, aspect_ * dx) / kDegToRad;
    // The world is 2 high over height_ pixels, so at a height of 1000 one pixel is 0.002 units.
    const double pixel = 2.0 / static_cast<double>(height_);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), worldPoint((x1 + x2) / 2.0, (y1 + y2) / 2.0));
    // The unit shapes run along y while the angle is measured from x, hence the extra 90 degrees.
    // The product applies scale first, then rotation, then translation; in another order the width
    // would be skewed or the centre moved.
    model = glm::rotate(model, static_cast<float>((angle + 90.0) * kDegToRad), glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(model, glm::vec3(static_cast<float>(halfWidthPx * pixel),
                                       static_cast<float>(length + extendPx * pixel), 1.0f));
}

// The caller must have made the program current and set its camera and colour. The program stays
// in use afterwards, so drawRectOutline can draw its four edges in a row.
void CGLPainter::drawSegmentQuad(GLuint prog, double x1, double y1, double x2, double y2, double widthPx,
                                 bool smooth, double extendPx) {
    const double halfWidth = widthPx / 2.0;
    // A smooth quad is one pixel wider on each side for the fall-off.
    setMatrix(prog, "model", segmentModel(x1, y1, x2, y2, smooth ? halfWidth + 1.0 : halfWidth, extendPx));
    // The end points are also sent in window pixels, taken from the GL viewport including its
    // offset: x = 0.5 in a viewport that starts at 100 and is 800 wide gives 500.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const auto toWindow = [&viewport](double x, double y) {
        return glm::vec2(static_cast<float>(viewport[0] + x * viewport[2]),
                         static_cast<float>(viewport[1] + y * viewport[3]));
    };
    const glm::vec2 from = toWindow(x1, y1);
    const glm::vec2 to = toWindow(x2, y2);
    glUniform1f(uniform(prog, "smooth_half_width"), smooth ? static_cast<float>(halfWidth) : 0.0f);
    glUniform2f(uniform(prog, "smooth_from"), from.x, from.y);
    glUniform2f(uniform(prog, "smooth_to"), to.x, to.y);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    // Uniform values outlast the draw, and the thin lines, crosses and outlines drawn with the
    // same program do not set this one; without the reset they would inherit the fall-off.
    glUniform1f(uniform(prog, "smooth_half_width"), 0.0f);
}

// Differs from drawRing only in the program, the name of its colour uniform and the width of the
// soft edge in pixels.
void CGLPainter::drawDot(double x, double y, double radius, float r, float g, float b) {
    drawRound(PROG_DOT, "color", 1.4, x, y, radius, r, g, b);
}

void CGLPainter::drawRing(double x, double y, double radius, float r, float g, float b) {
    drawRound(PROG_RING, "in_color", 1.15, x, y, radius, r, g, b);
}

// Position is in 0..1 and radius in pixels. A radius of 0 or less draws nothing, which also keeps
// the division by the radius below valid.
void CGLPainter::drawRound(Program which, const char* colorUniform, double fadePixels, double x, double y,
                           double radius, float r, float g, float b) {
    if (radius <= 0.0) {
        return;
    }
    GLuint prog = programOf(which);
    glUseProgram(prog);
    setCameraUniforms(prog);
    // Half the quad's side in world units: a radius of 10 at a height of 1000 gives 0.02, which is
    // 10 pixels.
    const float s = static_cast<float>(2.0 * radius / static_cast<double>(height_));
    glm::mat4 model = glm::translate(glm::mat4(1.0f), worldPoint(x, y));
    setMatrix(prog, "model", glm::scale(model, glm::vec3(s, s, 1.0f)));
    glUniform3f(uniform(prog, colorUniform), r, g, b);
    // The fade in pixels as a fraction of the diameter: for a dot of radius 7 it is 1.4 / 14 =
    // 0.1, so the soft edge keeps its pixel width at every size.
    glUniform1f(uniform(prog, "antialias"), static_cast<float>(fadePixels / (2.0 * radius)));
    drawQuad();
}

// End points are in 0..1, width in pixels. Smooth or wide lines are drawn as a quad; a plain line
// of width 1 or less uses the GL line primitive. The small tolerance keeps a width that is 1 apart
// from rounding on the line path.
void CGLPainter::drawLine(bool smooth, double x1, double y1, double x2, double y2, float r, float g, float b,
                          float a, float width) {
    const double dx = aspect_ * (x1 - x2);
    const double dy = y1 - y2;
    if (dx * dx + dy * dy <= 0.0) {
        return;  // no direction to draw along
    }
    GLuint prog = programOf(PROG_SOLID);
    glUseProgram(prog);
    setCameraUniforms(prog);
    glUniform4f(uniform(prog, "in_color"), r, g, b, a);
    if (smooth || width > 1.0f + 1e-6f) {
        // Smooth lines thinner than a pixel are raised to one pixel.
        drawSegmentQuad(prog, x1, y1, x2, y2, std::max(1.0f, width), smooth, 0.0);
    } else {
        // The half width given here has no effect, as both points of the unit line have x = 0;
        // only the length, angle and centre matter.
        setMatrix(prog, "model", segmentModel(x1, y1, x2, y2, 1.0, 0.0));
        glBindVertexArray(lineVao_);
        glDrawArrays(GL_LINES, 0, 2);
        glBindVertexArray(0);
    }
    glUseProgram(0);
}

// Takes the segment in 0..1 coordinates and draws nothing when it has no length. One program draws
// both colours, so the dash pattern needs no geometry of its own.
void CGLPainter::drawDashedLine(bool bold, double x1, double y1, double x2, double y2, float baseR,
                                float baseG, float baseB, float baseA, float foilR, float foilG, float foilB,
                                float foilA) {
    const double dx = aspect_ * (x1 - x2);
    const double dy = y1 - y2;
    if (dx * dx + dy * dy <= 0.0) {
        return;
    }
    GLuint prog = programOf(PROG_DASHED);
    glUseProgram(prog);
    setCameraUniforms(prog);
    glUniform4f(uniform(prog, "base_color"), baseR, baseG, baseB, baseA);
    glUniform4f(uniform(prog, "foil_color"), foilR, foilG, foilB, foilA);
    // The start is sent in 0..1 coordinates and not in world units, with the aspect ratio sent
    // separately below. It is the first point given, so the order of the end points matters.
    glUniform2f(uniform(prog, "in_start_pos"), static_cast<float>(x1), static_cast<float>(y1));
    // 20 pixels as a fraction of the target height, for example 0.02 at a height of 1000, so the
    // pattern does not stretch with the target.
    glUniform1f(uniform(prog, "dot_dist"), static_cast<float>(20.0 / static_cast<double>(height_)));
    glUniform1f(uniform(prog, "outputWhRatio"), static_cast<float>(aspect_));
    // Bold: a quad one pixel either side of the segment; otherwise the unit line, 1 pixel wide.
    setMatrix(prog, "model", segmentModel(x1, y1, x2, y2, 1.0, 0.0));
    if (bold) {
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    } else {
        glBindVertexArray(lineVao_);
        glDrawArrays(GL_LINES, 0, 2);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

// Two bars across each other, centred on a 0..1 position, with arm and thickness in pixels.
void CGLPainter::drawCross(double x, double y, double arm, float r, float g, float b, float a,
                           float thickness) {
    GLuint prog = programOf(PROG_SOLID);
    glUseProgram(prog);
    setCameraUniforms(prog);
    glUniform4f(uniform(prog, "in_color"), r, g, b, a);
    const float h = static_cast<float>(height_);
    // These are half sizes in world units. At a height of 1000, a thickness of 4 and an arm of 10
    // give 0.004 and 0.02: a bar 4 pixels wide and 20 long, so arm is measured from the centre to
    // a tip.
    const glm::vec3 bar(thickness / h, static_cast<float>(2.0 * arm) / h, 1.0f);
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), worldPoint(x, y));
    setMatrix(prog, "model", glm::scale(at, bar));
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    const glm::mat4 turned =
        glm::rotate(at, static_cast<float>(90.0 * kDegToRad), glm::vec3(0.0f, 0.0f, 1.0f));
    setMatrix(prog, "model", glm::scale(turned, bar));
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Thin outlines are drawn directly with the rect's own matrices. Wide ones need widths in pixels
// along each edge, so the corners are first brought into the 0..1 coordinates that drawSegmentQuad
// takes.
void CGLPainter::drawRectOutline(const NormalizedRect& rect, float r, float g, float b, float a,
                                 float width) {
    if (width <= 1.0f + 1e-6f) {
        GLuint prog = programOf(PROG_SOLID);
        glUseProgram(prog);
        setRectMatrices(prog, rect);
        glUniform4f(uniform(prog, "in_color"), r, g, b, a);
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_LINE_LOOP, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
        return;
    }
    // Wide outlines are four smooth quads along the edges of the rectangle as its matrices place it,
    // each lengthened by half the width so that the corners are filled.
    const glm::mat4 mvp = rect.projection * rect.view * rect.model;
    const float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    double points[4][2] = {};
    // Does on the CPU what the vertex stage and viewport would do: divide by w, then map -1..1 to
    // 0..1, so a clip x of 0.5 becomes 0.75. A w of almost 0 is replaced by 1 to avoid dividing by
    // it.
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 clip = mvp * glm::vec4(corners[i][0], corners[i][1], 0.0f, 1.0f);
        const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1.0f;
        points[i][0] = clip.x / w / 2.0 + 0.5;
        points[i][1] = clip.y / w / 2.0 + 0.5;
    }
    GLuint prog = programOf(PROG_SOLID);
    glUseProgram(prog);
    // The points already contain the rect's matrices, so the painter's own camera is used from
    // here on; applying the rect's again would move them twice.
    setCameraUniforms(prog);
    glUniform4f(uniform(prog, "in_color"), r, g, b, a);
    for (int i = 0; i < 4; ++i) {
        const double* p = points[i];
        const double* q = points[(i + 1) % 4];
        const double dx = aspect_ * (p[0] - q[0]);
        const double dy = p[1] - q[1];
        // A rect collapsed in one direction has edges without length or direction; those are
        // skipped and the others still drawn.
        if (dx * dx + dy * dy > 0.0) {
            drawSegmentQuad(prog, p[0], p[1], q[0], q[1], width, true, width / 2.0);
        }
    }
    glUseProgram(0);
}

// Only the rect's matrices and the colour are sent from here; which pixels receive the colour is
// settled in the program's shaders.
void CGLPainter::drawOutsideMask(const NormalizedRect& rect, float r, float g, float b, float a) {
    GLuint prog = programOf(PROG_OUTSIDE_MASK);
    glUseProgram(prog);
    setRectMatrices(prog, rect);
    glUniform4f(uniform(prog, "in_color"), r, g, b, a);
    drawQuad();
}

// The picture is placed by the rect's matrices and keeps its own sampling. drawDigit draws its
// pictures through here.
void CGLPainter::drawTinted(const NormalizedRect& rect, GLuint texture, float r, float g, float b) {
    GLuint prog = programOf(PROG_TINTED);
    glUseProgram(prog);
    setRectMatrices(prog, rect);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    glUniform3f(uniform(prog, "incolor"), r, g, b);
    bindTexture(0, texture);
    drawQuad();
    unbindTextures(1);
}

// Draws 0 to 99 centred on x, y in 0..1 coordinates; other values draw nothing. 42 is split into
// 42 / 10 = 4 and 42 % 10 = 2, and 7 has no leading zero.
void CGLPainter::drawNumber(int n, double x, double y, float r, float g, float b) {
    if (n < 0 || n > 99) {
        return;
    }
    // A digit source set on the painter takes precedence over the process-wide manager.
    const CVideoFilterMgr& digits = digitSource_ != nullptr ? *digitSource_ : CVideoFilterMgr::instance();
    const bool doubleSize = scale_ > 1.5;
    const VideoTexture* tens = n > 9 ? digits.getDigitTexture(n / 10, doubleSize) : nullptr;
    const VideoTexture* units = digits.getDigitTexture(n % 10, doubleSize);
    auto missing = [](const VideoTexture* picture) { return picture == nullptr || picture->getTexture() == 0; };
    // Both pictures are checked before either is drawn, so 42 never appears as a lone 4 or 2.
    if (missing(units) || (n > 9 && missing(tens))) {
        return;
    }
    // The digits meet at x: each moves outwards by half its own width. With pictures 20 wide on a
    // target 1000 wide, x = 0.5 puts the tens at 0.49 and the units at 0.51.
    if (n > 9) {
        drawDigit(tens->getTexture(), tens->getWidth(), tens->getHeight(),
                  x - static_cast<double>(tens->getWidth()) / width_ * 0.5, y, r, g, b);
        x += static_cast<double>(units->getWidth()) / width_ * 0.5;
    }
    drawDigit(units->getTexture(), units->getWidth(), units->getHeight(), x, y, r, g, b);
}

void CGLPainter::drawDigit(GLuint texture, int pictureWidth, int pictureHeight, double x, double y, float r,
                           float g, float b) {
    // The placement is made on first use and reused for later digits; reset() below clears what
    // the previous digit left in it.
    if (!digitPlacement_) {
        digitPlacement_ = std::make_unique<NormalizedRect>();
    }
    NormalizedRect& place = *digitPlacement_;
    place.reset();
    // Unfitted: the picture keeps its pixel size on the painter's target.
    place.setSizes(pictureWidth, pictureHeight, width_, height_, false);
    place.centerPosX = x;
    place.centerPosY = y;
    place.sizeY = -place.sizeY;  // the pictures are stored top row first
    // The updates come after the centre and the flipped size are set, because drawTinted reads
    // only the finished matrices.
    place.updateDragAreas();
    place.updateMatrices(width_, height_, false);
    drawTinted(place, texture, r, g, b);
}

// Draws a thin textured band along one edge, given in 0..1 coordinates; an edge without length
// draws nothing. Unlike segmentModel, it lays the quad's x axis along the edge, so no extra 90
// degrees are added to the angle.
void CGLPainter::drawEdgeBand(GLuint texture, bool outer, double x1, double y1, double x2, double y2,
                              double borderU, double borderV, float side) {
    const double dx = aspect_ * (x1 - x2);
    const double dy = y1 - y2;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0) {
        return;
    }
    const double h = static_cast<double>(height_);
    // In world units, 1.6 / h is 0.8 pixels added at each end of an outer band; inner bands keep
    // the exact length of the edge.
    const double e = outer ? 1.6 / h : 0.0;
    const double angle = std::atan2(dy, dx);
    GLuint prog = programOf(PROG_EDGE_BAND);
    glUseProgram(prog);
    setCameraUniforms(prog);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), worldPoint((x1 + x2) / 2.0, (y1 + y2) / 2.0));
    model = glm::rotate(model, static_cast<float>(angle), glm::vec3(0.0f, 0.0f, 1.0f));
    // The half height of 3 / h makes the band 3 pixels thick, 1.5 on each side of the edge.
    setMatrix(
        prog, "model",
        glm::scale(model, glm::vec3(static_cast<float>(length + e), static_cast<float>(3.0 / h), 1.0f)));
    glUniform1i(uniform(prog, "TexSrc"), 0);
    glUniform2f(uniform(prog, "border"), static_cast<float>(borderU), static_cast<float>(borderV));
    // The share of the lengthened quad taken up by half the real edge. Without extension it is
    // 0.5; at a height of 1000 and a length of 0.2, it is 0.5 * 0.2 / 0.2016, about 0.496.
    glUniform1f(uniform(prog, "len"), static_cast<float>(0.5 * length / (length + e)));
    glUniform1f(uniform(prog, "outter"), side);
    bindTexture(0, texture);
    drawQuad();
    unbindTextures(1);
}

// Draws the four edges between drag areas 0, 2, 4 and 6. Each of these is used twice, so the bands
// close into a loop; the rect's drag areas must be up to date before the call.
void CGLPainter::drawRectEdges(const NormalizedRect& rect, GLuint texture) {
    const double h = static_cast<double>(height_);
    // The product is negative when just one of the two sizes is, that is, when the rect is
    // mirrored along one axis. Mirroring swaps the sides of an edge, so the sign passed to the
    // bands is swapped too. With both sizes negative the two effects cancel.
    const float k = rect.sizeX * rect.sizeY < 0.0 ? -1.0f : 1.0f;
    struct Band {
        int from;
        int to;
        bool outer;
        double u;
        double v;
        float side;
    };
    // Opposite edges run in the same direction, 4 to 2 beside 6 to 0 and 6 to 4 beside 0 to 2, so
    // they need opposite side signs. The texture point is central on one axis and 1 / h from the
    // border on the other: 0.001 or 0.999 at a height of 1000.
    const Band bands[4] = {
        {4, 2, true, 0.5, (h - 1.0) / h, k},
        {6, 0, true, 0.5, 1.0 / h, -k},
        {6, 4, false, (h - 1.0) / h, 0.5, k},
        {0, 2, false, 1.0 / h, 0.5, -k},
    };
    for (const Band& band : bands) {
        const DragArea& p1 = rect.dragAreas[band.from];
        const DragArea& p2 = rect.dragAreas[band.to];
        drawEdgeBand(texture, band.outer, p1.x, p1.y, p2.x, p2.y, band.u, band.v, band.side);
    }
}
