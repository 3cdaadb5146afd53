#include "gl/CGLPainter.h"

#include <cmath>
#include <mutex>

#include "core/CLog.h"
#include "gl/color_util.h"

namespace {

const char* kPainterSource = "player/PlayerPrivate/VideoPlayer/Renderer/GLPainter/GLPainter";

struct SharedResources {
    std::mutex mutex;
    bool created = false;
    CGLPainter::ProgramIds programs{};
    GLuint quadBuffer = 0;
    GLuint lineBuffer = 0;
};

SharedResources& shared() {
    static SharedResources* resources = new SharedResources();  // kept for the life of the process
    return *resources;
}

const float kQuad[16] = {-1, -1, -1, 1, 1, 1, 1, -1, 0, 0, 0, 1, 1, 1, 1, 0};
const float kLine[4] = {0, -1, 0, 1};

GLint uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

void bindTexture(int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void unbindTextures(int count) {
    for (int unit = count - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void setMatrix(GLuint program, const char* name, const std::array<float, 16>& m) {
    glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, m.data());
}

}  // namespace

CGLPainter::CGLPainter() {
    SharedResources& res = shared();
    {
        std::lock_guard<std::mutex> guard(res.mutex);
        if (!res.created) {
            compilePrograms();
            glGenBuffers(1, &res.lineBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, res.lineBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(kLine), kLine, GL_STATIC_DRAW);
            glGenBuffers(1, &res.quadBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, res.quadBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            res.created = true;  // also after a failure: there is no second attempt
        }
    }
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, res.quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(32));
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, res.lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

CGLPainter::~CGLPainter() {
    if (quadVao_ != 0) {
        glDeleteVertexArrays(1, &quadVao_);
    }
    if (lineVao_ != 0) {
        glDeleteVertexArrays(1, &lineVao_);
    }
}

void CGLPainter::setViewport(int width, int height, double scale) {
    width_ = width;
    height_ = height;
    aspect_ = static_cast<double>(width) / static_cast<double>(height);
    scale_ = scale;
}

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

bool CGLPainter::compileProgramSet(const std::array<GLProgramSource, kPainterProgramCount>& sources,
                                   ProgramIds& ids) {
    ids.fill(0);
    for (int i = 0; i < kPainterProgramCount; ++i) {
        GLuint vertex = compileShader(sources[i].vertex, GL_VERTEX_SHADER);
        GLuint fragment = compileShader(sources[i].fragment, GL_FRAGMENT_SHADER);
        GLuint program = linkProgram(vertex, fragment);
        if (program == 0) {
            // A half-built pair is not kept.
            if (vertex != 0 && fragment == 0) {
                glDeleteShader(vertex);
            }
            if (fragment != 0 && vertex == 0) {
                glDeleteShader(fragment);
            }
            return false;
        }
        ids[i] = program;
    }
    return ids[kPainterProgramCount - 1] != 0;
}

bool CGLPainter::compilePrograms() {
    return compileProgramSet(painterProgramSources(), shared().programs);
}

GLuint CGLPainter::program(Program which) {
    return shared().programs[which];
}

void CGLPainter::drawQuad() {
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

void CGLPainter::drawTexture(GLuint texture) {
    if (texture == 0) {
        return;
    }
    GLuint prog = program(PROG_PASSTHROUGH);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    bindTexture(0, texture);
    drawQuad();
    unbindTextures(1);
}

void CGLPainter::fillColor(float r, float g, float b, float a) {
    GLuint prog = program(PROG_COLOR);
    if (prog == 0) {
        return;
    }
    glUseProgram(prog);
    glUniform4f(uniform(prog, "color"), r, g, b, a);
    drawQuad();
    glFlush();
}

void CGLPainter::setConvMatrix(GLuint prog, const CColorParameter& colour) {
    ColorSpaceParams params = getColorSpaceParams(colour);
    setMatrix(prog, "ConvMatrix", getYuvToRgbMatrix(params.matrix, params.range));
}

void CGLPainter::drawYuv420p(GLuint y, GLuint u, GLuint v, const CColorParameter& colour) {
    GLuint prog = program(PROG_YUV420P);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_U"), 1);
    glUniform1i(uniform(prog, "TexSrc_V"), 2);
    setConvMatrix(prog, colour);
    bindTexture(0, y);
    bindTexture(1, u);
    bindTexture(2, v);
    drawQuad();
    unbindTextures(3);
}

void CGLPainter::drawNv12(GLuint y, GLuint uv, const CColorParameter& colour) {
    GLuint prog = program(PROG_NV12);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_UV"), 1);
    setConvMatrix(prog, colour);
    bindTexture(0, y);
    bindTexture(1, uv);
    drawQuad();
    unbindTextures(2);
}

void CGLPainter::drawYuv420p10(GLuint y, GLuint u, GLuint v, const CColorParameter& colour) {
    GLuint prog = program(PROG_HDR);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "isP010LE"), 0);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_U"), 1);
    glUniform1i(uniform(prog, "TexSrc_V"), 2);
    bindTexture(0, y);
    bindTexture(1, u);
    bindTexture(2, v);
    drawHdr(colour);
    unbindTextures(3);
}

void CGLPainter::drawP010(GLuint y, GLuint uv, const CColorParameter& colour) {
    GLuint prog = program(PROG_HDR);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "isP010LE"), 1);
    glUniform1i(uniform(prog, "TexSrc_Y"), 0);
    glUniform1i(uniform(prog, "TexSrc_U"), 1);
    glUniform1i(uniform(prog, "TexSrc_V"), 2);
    bindTexture(0, y);
    bindTexture(1, uv);
    drawHdr(colour);
    unbindTextures(2);
}

void CGLPainter::drawHdr(const CColorParameter& colour) {
    GLuint prog = program(PROG_HDR);
    glUseProgram(prog);
    ColorSpaceParams params = getColorSpaceParams(colour);
    setMatrix(prog, "ConvMatrix", getYuvToRgbMatrix(params.matrix, params.range));
    glUniform1i(uniform(prog, "src_color_transfer"), params.transfer);
    glUniform1i(uniform(prog, "src_light"), params.light);
    glUniform1f(uniform(prog, "src_sig_peak"), params.peak);
    glUniform1f(uniform(prog, "src_sig_avg"), params.average);
    glUniform1f(uniform(prog, "src_sig_scale"), params.scale);
    ColorMapping mapping = getColorMappingMatrix(params.primaries, PRIM_BT709);
    glUniformMatrix3fv(uniform(prog, "colorMappingMatrix"), 1, GL_FALSE, mapping.matrix.data());
    glUniform3fv(uniform(prog, "src_luma_coeff"), 1, mapping.srcLuma.data());
    glUniform3fv(uniform(prog, "dst_luma_coeff"), 1, mapping.dstLuma.data());
    glUniform1i(uniform(prog, "needClipping"), mapping.needClipping ? 1 : 0);
    if (params.transfer == TRC_HLG) {
        glUniform1f(uniform(prog, "src_hlg_gamma"), hlgSystemGamma(params.peak));
    }
    drawQuad();
}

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

void CGLPainter::setCameraUniforms(GLuint prog) {
    setMatrix(prog, "projection", perspective(aspect_));
    setMatrix(prog, "view", cameraView());
}

void CGLPainter::drawTransformed(GLuint texture, int& width, int& height, bool flip, int angle) {
    const double w = width;
    const double h = height;
    double projAspect = w / h;
    double sx = w / h;
    double sy = 1.0;
    if (angle % 180 != 0) {
        std::swap(width, height);
        projAspect = h / w;
        sx = 1.0;
        sy = h / w;
    }
    if (flip) {
        sy = -sy;
    }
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
    GLuint prog = program(PROG_TRANSFORMED);
    glUseProgram(prog);
    setMatrix(prog, "projection", perspective(projAspect));
    setMatrix(prog, "view", cameraView());
    setMatrix(prog, "model", model);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    bindTexture(0, texture);
    drawQuad();
    unbindTextures(1);
}

void CGLPainter::blendTextures(GLuint src, GLuint tar, float strength) {
    GLuint prog = program(PROG_BLEND);
    glUseProgram(prog);
    glUniform1i(uniform(prog, "TexSrc"), 0);
    glUniform1i(uniform(prog, "TexTar"), 1);
    glUniform1f(uniform(prog, "strength"), strength);
    bindTexture(0, src);
    bindTexture(1, tar);
    drawQuad();
    unbindTextures(2);
}
