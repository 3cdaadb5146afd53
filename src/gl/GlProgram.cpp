/*
 * Builds a linked program from a vertex and a fragment source. A stage that does not compile is
 * only logged and its shader still goes on to the link, so the link status alone decides between
 * returning the program and the clean-up that returns 0.
 */
#include "gl/GlProgram.h"

#include <string>

#include "base/CLog.h"

const char* const kPlainVertexShader = R"(#version 330
layout(location = 0) in vec4 vertexIn;
layout(location = 1) in vec2 textureIn;
out vec2 texuv;
void main() {
    gl_Position = vertexIn;
    texuv = textureIn;
}
)";

namespace {

GLuint compileStage(GLenum stage, const char* source, const char* moduleName) {
    GLuint shader = glCreateShader(stage);
    // The length is passed explicitly, so GL reads exactly this many bytes and does not look for a
    // terminator.
    const GLint length = static_cast<GLint>(std::char_traits<char>::length(source));
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Zero-filled, so it prints as an empty string if the driver writes nothing.
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        if (stage == GL_VERTEX_SHADER) {
            FW_LOG(LOG_WARN, "\nError vertex shader module name: %s\n", moduleName);
            FW_LOG(LOG_WARN, "%s", log);
        } else {
            FW_LOG(LOG_WARN, "\nError fragment shader module name: %s\n", moduleName);
            FW_LOG(LOG_WARN, "%s\n", log);
        }
    }
    return shader;
}

}  // namespace

GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource, const char* moduleName) {
    const char* name = moduleName != nullptr ? moduleName : "";
    if (vertexSource == nullptr || vertexSource[0] == '\0') {
        vertexSource = kPlainVertexShader;
    }
    GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, name);
    // A null fragment source becomes an empty one, because compileStage measures the string and
    // would read through null.
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource != nullptr ? fragmentSource : "", name);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
        return program;
    }
    char log[512] = {};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    FW_LOG(LOG_WARN, "\nOpengl program link error module name: %s\n", name);
    FW_LOG(LOG_WARN, "%s", log);
    // Both shaders are still attached, so these calls only mark them; they go when the program is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteProgram(program);
    return 0;
}
