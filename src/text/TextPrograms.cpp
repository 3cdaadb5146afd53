/*
 * Holds the GLSL sources of the text engine, builds them once into a process-wide set of programs
 * and supplies the matrices and uniforms they take. initEngineOnce must run with a GL context
 * current before the program accessors are of use; until then they return default-constructed
 * programs. A caller picks a program, directly or through filterProgram, sets its matrices and
 * draws. Uniform values stay in the program objects, so they persist between draws and are seen by
 * every context sharing them.
 */
#include "text/TextPrograms.h"

#include <atomic>
#include <mutex>
#include <string>

#include "gl/ShaderCompiler.h"
#include "text/GLMesh.h"
#include "text/GlyphCache.h"

namespace glte {

namespace {

std::atomic<int> gBuildCount{0};

struct Programs {
    ShaderProgram image, texture, color, text, shadow, fade, circle, blur, squeeze, wipeUp, wipeDown, wipeLeft,
        wipeRight;
};

Programs& programs() {
    static Programs all;
    return all;
}

// Vertices are column vectors, so the model matrix acts first and the projection last.
const char* const kMatrixVertex = R"GLSL(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec2 a_tex;
uniform mat4 project;
uniform mat4 view;
uniform mat4 model;
out vec2 v_texCoords;
void main() {
    gl_Position = project * view * model * a_pos;
    v_texCoords = a_tex;
}
)GLSL";

// Takes the three matrices already multiplied; setMatrices supplies this form as well as the
// separate one, so callers need not know which a program uses.
const char* const kMvpVertex = R"GLSL(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec2 a_tex;
uniform mat4 mvp;
out vec2 v_texCoords;
void main() {
    gl_Position = mvp * a_pos;
    v_texCoords = a_tex;
}
)GLSL";

// The locations must agree with the attributes of the text mesh. The border pair is an integer
// attribute and has to be fed as integers; integer outputs must also be flat, since they cannot be
// interpolated.
const char* const kTextVertex = R"GLSL(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec2 a_tex;
layout(location = 2) in vec4 a_textColor;
layout(location = 3) in vec4 a_borderColor;
layout(location = 4) in uvec2 a_borders;
layout(location = 5) in vec4 a_shadowColor;
layout(location = 6) in vec4 a_shadows;
uniform mat4 project;
uniform mat4 view;
uniform mat4 model;
out vec2 v_texCoords;
out vec4 v_textColor;
out vec4 v_borderColor;
flat out uvec2 v_borders;
out vec4 v_shadowColor;
flat out vec4 v_shadows;
void main() {
    gl_Position = project * view * model * a_pos;
    v_texCoords = a_tex;
    v_textColor = a_textColor;
    v_borderColor = a_borderColor;
    v_borders = a_borders;
    v_shadowColor = a_shadowColor;
    v_shadows = a_shadows;
}
)GLSL";

const char* const kColorVertex = R"GLSL(#version 330 core
layout(location = 0) in vec4 a_pos;
uniform mat4 project;
uniform mat4 view;
uniform mat4 model;
void main() {
    gl_Position = project * view * model * a_pos;
}
)GLSL";

// The red channel holds coverage, which scales the alpha of the tint and leaves its colour alone.
const char* const kImageFragment = R"GLSL(#version 330 core
in vec2 v_texCoords;
uniform sampler2D Sampler0;
uniform vec4 mycolor;
out vec4 FragColor;
void main() {
    FragColor = vec4(mycolor.rgb, mycolor.a * texture(Sampler0, v_texCoords).r);
}
)GLSL";

const char* const kTextureFragment = R"GLSL(#version 330 core
in vec2 v_texCoords;
uniform sampler2D Sampler0;
out vec4 FragColor;
void main() {
    FragColor = texture(Sampler0, v_texCoords);
}
)GLSL";

const char* const kColorFragment = R"GLSL(#version 330 core
uniform vec4 color;
out vec4 FragColor;
void main() {
    FragColor = color;
}
)GLSL";

// The distance image has the outline at 0.5, softened by 1/16 to either side. A border moves the
// outer edge to o = (10 - width) / 20: width 4 gives 0.3, and width 0 gives 0.5, which selects the
// branches without a border. Vertex colours arrive with blue first, hence the bgr swizzles. A
// colour glyph's picture is divided by its alpha to undo the premultiplication, with a guard for
// alpha 0.
const char* const kTextFragment = R"GLSL(#version 330 core
in vec2 v_texCoords;
in vec4 v_textColor;
in vec4 v_borderColor;
flat in uvec2 v_borders;
in vec4 v_shadowColor;
flat in vec4 v_shadows;
uniform sampler2D Sampler0;
// A colour glyph: its picture (premultiplied RGBA) takes the place of the fill colour, whose alpha
// still makes it transparent; Sampler0 holds the distance image of its coverage.
uniform sampler2D Sampler1;
uniform int colourGlyph = 0;
out vec4 FragColor;
void main() {
    const float s = 1.0 / 16.0;
    float d = texture(Sampler0, v_texCoords).r;
    float o = (10.0 - float(v_borders.x)) / 20.0;
    vec4 textColor = vec4(v_textColor.bgr, v_textColor.a);
    vec4 color;
    if (colourGlyph != 0) {
        vec4 picture = texture(Sampler1, v_texCoords);
        vec3 rgb = picture.a > 0.0 ? picture.rgb / picture.a : vec3(0.0);
        if (o > 0.49999) {
            color = vec4(rgb, picture.a * textColor.a);
        } else {
            vec4 c = mix(vec4(v_borderColor.bgr, v_borderColor.a), vec4(rgb, textColor.a), picture.a);
            color = vec4(c.rgb, c.a * max(picture.a, smoothstep(o - s, o + s, d)));
        }
    } else if (o > 0.49999) {
        color = vec4(textColor.rgb, textColor.a * smoothstep(0.5 - s, 0.5 + s, d));
    } else {
        float f = smoothstep(0.5 - s, 0.5 + s, d);
        vec4 c = mix(vec4(v_borderColor.bgr, v_borderColor.a), textColor, f);
        color = vec4(c.rgb, c.a * smoothstep(o - s, o + s, d));
    }
    FragColor = mix(vec4(0.0), color, color.a);
}
)GLSL";

// The shadow is the glyph's own distance image sampled at a shifted place: direction (1, 1) with
// size 20 shifts it by 0.05 in texture coordinates. A size below 0.5 draws nothing. The blur
// widens the edge around 0.5, so 5 softens it from about 0.26 to 0.74.
const char* const kShadowFragment = R"GLSL(#version 330 core
in vec2 v_texCoords;
in vec4 v_textColor;
in vec4 v_borderColor;
flat in uvec2 v_borders;
in vec4 v_shadowColor;
flat in vec4 v_shadows;
uniform sampler2D Sampler0;
out vec4 FragColor;
void main() {
    float size = v_shadows.z;
    if (size < 0.5) {
        FragColor = vec4(0.0);
        return;
    }
    float d = texture(Sampler0, v_texCoords - v_shadows.xy * size / 400.0).r;
    // smoothstep needs two distinct edges: no blur is the sharpest edge, not an undefined one.
    float s = max(v_shadows.w / 21.0, 0.0001);
    FragColor = vec4(v_shadowColor.bgr, v_shadowColor.a * smoothstep(0.5 - s, 0.5 + s, d));
}
)GLSL";

// filterProgram sets fliterTime by exactly this spelling. If only one side were renamed, the
// uniform would not be found and would keep its default of 1, leaving the title fully visible.
const char* const kFadeFragment = R"GLSL(#version 330 core
in vec2 v_texCoords;
uniform sampler2D Sampler0;
uniform float fliterTime = 1.0;
out vec4 FragColor;
void main() {
    vec4 c = texture(Sampler0, v_texCoords);
    FragColor = vec4(c.rgb, c.a * fliterTime);
}
)GLSL";

// The colour functions of the transitions: exchange 1 goes from nothing to the title, 0 back.
const char* const kTransitionPrelude = R"GLSL(#version 330 core
in vec2 v_texCoords;
uniform sampler2D Sampler0;
uniform float exchange = 0.0;
uniform float progress = 0.0;
uniform vec2 center = vec2(0.5, 0.5);
out vec4 FragColor;
vec4 fromColor(vec2 uv) { return mix(texture(Sampler0, uv), vec4(0.0), exchange); }
vec4 toColor(vec2 uv) { return mix(vec4(0.0), texture(Sampler0, uv), exchange); }
)GLSL";

// With the centre at 0.5, the square root of 2 scales the distance to a corner to 1. The factor
// 1.3 is that 1 plus the 0.3 of soft edge, so when opening, progress 0 shows nothing and progress
// 1 has passed the corners completely.
const char* const kCircleBody = R"GLSL(
uniform bool opening = true;
void main() {
    vec2 uv = v_texCoords;
    float x = opening ? progress : 1.0 - progress;
    float m = smoothstep(-0.3, 0.0, 1.414213562373 * distance(center, uv) - x * 1.3);
    FragColor = mix(fromColor(uv), toColor(uv), opening ? 1.0 - m : m);
}
)GLSL";

// Averages 36 samples around each point. Their spread is 0 at both ends and greatest halfway,
// where disp is 0.1 * 0.5 = 0.05, so the picture is sharp at the start and the end.
const char* const kBlurBody = R"GLSL(
uniform float intensity = 0.1;
const int passes = 6;
void main() {
    vec2 uv = v_texCoords;
    vec4 c1 = vec4(0.0);
    vec4 c2 = vec4(0.0);
    float disp = intensity * (0.5 - distance(0.5, progress));
    for (int xi = 0; xi < passes; xi++) {
        for (int yi = 0; yi < passes; yi++) {
            vec2 v = vec2(float(xi) / float(passes) - 0.5, float(yi) / float(passes) - 0.5);
            c1 += fromColor(uv + disp * v);
            c2 += toColor(uv + disp * v);
        }
    }
    c1 /= float(passes * passes);
    c2 /= float(passes * passes);
    FragColor = mix(c1, c2, progress);
}
)GLSL";

// Squeezes the "from" picture towards the centre line: at progress 0.5 and centre 0.5 it fills
// uv.y from 0.25 to 0.75, and the "to" picture shows outside. The lower bound on the divisor
// avoids dividing by zero at progress 1. Red and blue are sampled up to 0.04 apart from green.
// Twice the centre is taken as the picture's upper limit, so the picture may fill only part of the
// texture.
const char* const kSqueezeBody = R"GLSL(
void main() {
    vec2 uv = v_texCoords;
    float maxy = 2.0 * center.y;
    float y = center.y + (uv.y - center.y) / max(1.0 - progress, 0.000001);
    if (y < 0.0 || y > maxy) {
        FragColor = toColor(uv);
        return;
    }
    vec2 p = vec2(uv.x, y);
    vec2 off = progress * vec2(0.0, 0.04);
    vec4 c = fromColor(p);
    FragColor = vec4(fromColor(p - off).r, c.g, fromColor(p + off).b, c.a);
}
)GLSL";

std::string wipeBody(const char* position) {
    return std::string("\nvoid main() {\n    vec2 uv = v_texCoords;\n    float q = ") + position +
           ";\n    float a = clamp((q * 0.84 + 0.08 - progress) / 0.08, 0.0, 1.0);\n"
           "    a = (cos(a * 3.1415926) + 1.0) / 2.0;\n    FragColor = mix(fromColor(uv), toColor(uv), a);\n}\n";
}

// The prelude must come first, as it carries the #version line and declares what the bodies use.
ShaderProgram transition(const std::string& body, const char* name) {
    const std::string source = kTransitionPrelude + body;
    return ShaderProgram::build(kMvpVertex, source.c_str(), name);
}

std::once_flag gEngineOnce;

}  // namespace

// Counts each attempt, before the outcome of compiling is known.
ShaderProgram ShaderProgram::build(const char* vertexSource, const char* fragmentSource, const char* name) {
    ++gBuildCount;
    return ShaderProgram(ShaderCompiler::instance().createProgram(vertexSource, fragmentSource, name));
}

int ShaderProgram::buildCount() {
    return gBuildCount.load();
}

void ShaderProgram::use() const {
    glUseProgram(program_);
}

// glUniform calls write to the program in use, so useFirst may be false only when this program is
// already bound. A name the program lacks gives -1, which those calls ignore while a program is in
// use.
GLint ShaderProgram::location(const char* name, bool useFirst) const {
    if (useFirst) {
        use();
    }
    return glGetUniformLocation(program_, name);
}

void ShaderProgram::setFloat(const char* name, float value, bool useFirst) const {
    glUniform1f(location(name, useFirst), value);
}

void ShaderProgram::setInt(const char* name, int value, bool useFirst) const {
    glUniform1i(location(name, useFirst), value);
}

void ShaderProgram::setVec2(const char* name, float x, float y, bool useFirst) const {
    const GLint where = location(name, useFirst);
    // filterProgram may get here with the plain texture program chosen and nothing bound. That
    // program has no such uniform, and without the test glUniform2f would raise an error when no
    // program is in use.
    if (where != -1) {
        glUniform2f(where, x, y);
    }
}

void ShaderProgram::setVec4(const char* name, float x, float y, float z, float w, bool useFirst) const {
    glUniform4f(location(name, useFirst), x, y, z, w);
}

void ShaderProgram::setMat4(const char* name, const float* matrix, bool useFirst) const {
    glUniformMatrix4fv(location(name, useFirst), 1, GL_FALSE, matrix);
}

Mat4 identityMatrix() {
    Mat4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

// Matrices are stored by columns, as GL expects, with element (row, column) at column * 4 + row.
// The product applies b first and then a.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
    return out;
}

// Maps (0, 0) to the lower left corner of the viewport and (width, height) to the upper right:
// with width 400, x = 0, 200 and 400 become -1, 0 and 1. Both sizes must be non-zero, as they are
// divisors.
RenderMatrices orthoMatrices(float width, float height, const Mat4& model) {
    RenderMatrices matrices;
    matrices.project = Mat4{};
    matrices.project[0] = 2.0f / width;
    matrices.project[5] = 2.0f / height;
    matrices.project[10] = -1.0f;
    matrices.project[12] = -1.0f;
    matrices.project[13] = -1.0f;
    matrices.project[15] = 1.0f;
    matrices.view = identityMatrix();
    matrices.model = model;
    return matrices;
}

RenderMatrices orthoMatrices(float width, float height) {
    return orthoMatrices(width, height, identityMatrix());
}

// Sets both forms of the matrices; names the program lacks are ignored. The program stays in use
// afterwards.
void setMatrices(const ShaderProgram& program, const RenderMatrices& matrices) {
    program.use();
    program.setMat4("project", matrices.project.data(), false);
    program.setMat4("view", matrices.view.data(), false);
    program.setMat4("model", matrices.model.data(), false);
    const Mat4 mvp = multiply(multiply(matrices.project, matrices.view), matrices.model);
    program.setMat4("mvp", mvp.data(), false);
}

// Leaves the colour program in use. The filter programs are not covered, apart from the plain
// texture one, so a transition needs setMatrices of its own.
void setMatricesAll(const RenderMatrices& matrices) {
    for (const ShaderProgram* program :
         {&imageProgram(), &textureProgram(), &textProgram(), &shadowProgram(), &colorProgram()}) {
        setMatrices(*program, matrices);
    }
}

void setUpEngine() {
    missingGlyphImage() = makeMissingGlyphImage();
    // Queues the texture instead of deleting it on the spot, so the deletion waits for a flush of
    // the queue. Zeroing the caller's handle keeps it from being used or queued again.
    textureReleaseHook() = [](GLuint& texture) {
        GLDeleteQueue::instance().deleteTexture(texture);
        texture = 0;
    };
    Programs& p = programs();
    p.image = ShaderProgram::build(kMatrixVertex, kImageFragment, "text.image");
    p.texture = ShaderProgram::build(kMvpVertex, kTextureFragment, "text.texture");
    p.text = ShaderProgram::build(kTextVertex, kTextFragment, "text.text");
    // The colour picture is read from texture unit 1. Setting this once is enough because the
    // program keeps it; Sampler0 needs nothing, since samplers start at unit 0.
    p.text.setInt("Sampler1", 1, true);
    glUseProgram(0);
    p.shadow = ShaderProgram::build(kTextVertex, kShadowFragment, "text.shadow");
    p.color = ShaderProgram::build(kColorVertex, kColorFragment, "text.color");
    p.fade = ShaderProgram::build(kMvpVertex, kFadeFragment, "text.fade");
    p.circle = transition(kCircleBody, "text.circle");
    p.blur = transition(kBlurBody, "text.blur");
    p.squeeze = transition(kSqueezeBody, "text.squeeze");
    // The name gives the direction of travel in texture coordinates: "up" starts at uv.y = 0,
    // "left" at the largest uv.x. Dividing by twice the centre makes the sweep end at the
    // picture's edge: with centre.x 0.3 that is uv.x = 0.6.
    p.wipeUp = transition(wipeBody("uv.y / (2.0 * center.y)"), "text.wipeUp");
    p.wipeDown = transition(wipeBody("1.0 - uv.y / (2.0 * center.y)"), "text.wipeDown");
    p.wipeLeft = transition(wipeBody("1.0 - uv.x / (2.0 * center.x)"), "text.wipeLeft");
    p.wipeRight = transition(wipeBody("uv.x / (2.0 * center.x)"), "text.wipeRight");
}

void initEngineOnce() {
    std::call_once(gEngineOnce, setUpEngine);
}

const ShaderProgram& imageProgram() { return programs().image; }
const ShaderProgram& textureProgram() { return programs().texture; }
const ShaderProgram& colorProgram() { return programs().color; }
const ShaderProgram& textProgram() { return programs().text; }
const ShaderProgram& shadowProgram() { return programs().shadow; }
const ShaderProgram& fadeProgram() { return programs().fade; }
const ShaderProgram& circleProgram() { return programs().circle; }
const ShaderProgram& blurProgram() { return programs().blur; }
const ShaderProgram& squeezeProgram() { return programs().squeeze; }
const ShaderProgram& wipeUpProgram() { return programs().wipeUp; }
const ShaderProgram& wipeDownProgram() { return programs().wipeDown; }
const ShaderProgram& wipeLeftProgram() { return programs().wipeLeft; }
const ShaderProgram& wipeRightProgram() { return programs().wipeRight; }

const ShaderProgram& filterProgram(int filter, float progress, float centerX, float centerY) {
    // 3-8 and their out forms 12-17, in this order.
    const ShaderProgram* transitions[] = {&blurProgram(),     &squeezeProgram(),  &wipeUpProgram(),
                                          &wipeDownProgram(), &wipeLeftProgram(), &wipeRightProgram()};
    // Stays chosen for filter numbers outside the ranges below, such as 0 or 9, which draw the
    // title unchanged.
    const ShaderProgram* chosen = &textureProgram();
    if (filter == 1 || filter == 10) {
        chosen = &fadeProgram();
        chosen->setFloat("fliterTime", filter == 1 ? progress : 1.0f - progress, true);
    } else if (filter == 2 || filter == 11) {
        chosen = &circleProgram();
        // The out form is the opening circle run backwards, so the exchange and opening values are
        // the same for both.
        chosen->setFloat("progress", filter == 2 ? progress : 1.0f - progress, true);
        chosen->setFloat("exchange", 1.0f, false);
        chosen->setInt("opening", 1, false);
    } else if ((filter >= 3 && filter <= 8) || (filter >= 12 && filter <= 17)) {
        // Here progress runs forward for both forms, and exchange decides whether the title is the
        // picture arrived at or the one left. Filter 14 gives index 2, the upward wipe, with
        // exchange 0.
        const bool in = filter <= 8;
        chosen = transitions[in ? filter - 3 : filter - 12];
        chosen->setFloat("progress", progress, true);
        chosen->setFloat("exchange", in ? 1.0f : 0.0f, false);
    }
    // The transitions were bound by their first uniform call above, so this does not bind again.
    chosen->setVec2("center", centerX, centerY, false);
    return *chosen;
}

void BindFramebuffer(GLuint framebuffer) {
    // This target sets the framebuffer for both reading and drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace glte
