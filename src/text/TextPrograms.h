#pragma once
// The text engine's GL programs, built once per process on the first renderer that needs them
// (initEngineOnce) through the engine's one compile path, then shared by every drawing context
// (contexts share objects with the compile context). Their uniforms are therefore shared too: a
// pass holds LockSharedPrograms (gl/SharedProgramLock.h) from its first uniform to its last draw.
// Also the matrices every program receives and the output program of a title's in and out filters.

#include <epoxy/gl.h>

#include <array>

namespace glte {

class ShaderProgram {
public:
    // Compiles and links; a failure is logged by the compile path and leaves program 0.
    static ShaderProgram build(const char* vertexSource, const char* fragmentSource, const char* name);
    // Programs built so far in this process.
    static int buildCount();

    ShaderProgram() = default;
    GLuint id() const { return program_; }
    void use() const;
    // Each looks the location up by name; with useFirst the program is made current first.
    void setFloat(const char* name, float value, bool useFirst) const;
    void setInt(const char* name, int value, bool useFirst) const;
    // Skips the upload when the program has no such uniform.
    void setVec2(const char* name, float x, float y, bool useFirst) const;
    void setVec4(const char* name, float x, float y, float z, float w, bool useFirst) const;
    void setMat4(const char* name, const float* matrix, bool useFirst) const;

private:
    explicit ShaderProgram(GLuint program) : program_(program) {}
    GLint location(const char* name, bool useFirst) const;
    GLuint program_ = 0;
};

using Mat4 = std::array<float, 16>;  // column-major

struct RenderMatrices {
    Mat4 project{};
    Mat4 view{};
    Mat4 model{};
};

Mat4 identityMatrix();
Mat4 multiply(const Mat4& a, const Mat4& b);
// One unit per pixel of a w x h target, origin at the bottom left; identity view and model.
RenderMatrices orthoMatrices(float width, float height);
RenderMatrices orthoMatrices(float width, float height, const Mat4& model);

// Runs the set-up once per process; a GL context must be current.
void initEngineOnce();
void setUpEngine();

void setMatrices(const ShaderProgram& program, const RenderMatrices& matrices);
void setMatricesAll(const RenderMatrices& matrices);

const ShaderProgram& imageProgram();
const ShaderProgram& textureProgram();
const ShaderProgram& colorProgram();
const ShaderProgram& textProgram();
const ShaderProgram& shadowProgram();
const ShaderProgram& fadeProgram();
const ShaderProgram& circleProgram();
const ShaderProgram& blurProgram();
const ShaderProgram& squeezeProgram();
const ShaderProgram& wipeUpProgram();
const ShaderProgram& wipeDownProgram();
const ShaderProgram& wipeLeftProgram();
const ShaderProgram& wipeRightProgram();

// The output program of a title for in filters 1-8 and out filters 10-17 at progress p (anything
// else: textureProgram), with its uniforms set and "center" set to the title's centre.
const ShaderProgram& filterProgram(int filter, float progress, float centerX, float centerY);

// Binds a framebuffer (0 = the default target).
void BindFramebuffer(GLuint framebuffer);

}  // namespace glte
