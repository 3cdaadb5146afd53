#include "attr/lut/LutShaderBuilder.h"

#include <epoxy/egl.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

const char* const kVertexShader =
    "#version 330\n"
    "layout (location = 0) in vec4 vertexIn;\n"
    "layout (location = 1) in vec2 textureIn;\n"
    "out vec2 texuv;\n"
    "void main(void)\n"
    "{   gl_Position = vertexIn;\n"
    "   texuv = textureIn;\n"
    "}";

// OCIO's function declares its own LUT sampler and takes only the colour.
const char* const kFragmentBody =
    "uniform sampler2D TexSrc;\n"
    "\n"
    "in vec2 texuv;\n"
    "out vec4 out_color;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec4 col = texture(TexSrc, texuv);\n"
    "    out_color = OCIODisplay(col);\n"
    "}\n";

// The GL names of a build in progress; deleted unless handed over.
struct PendingNames {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint texture = 0;

    PendingNames() = default;
    PendingNames(const PendingNames&) = delete;
    PendingNames& operator=(const PendingNames&) = delete;
    ~PendingNames() {
        if (program != 0) {
            glDeleteProgram(program);
        }
        if (vertexShader != 0) {
            glDeleteShader(vertexShader);
        }
        if (fragmentShader != 0) {
            glDeleteShader(fragmentShader);
        }
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
    }
};

void throwOnGlError() {
    if (glGetError() != GL_NO_ERROR) {
        throw std::runtime_error("OpenGL Error");
    }
}

std::string infoLog(GLuint object, bool isProgram) {
    std::vector<char> log(1001, '\0');
    GLsizei length = 0;
    if (isProgram) {
        glGetProgramInfoLog(object, 1000, &length, log.data());
    } else {
        glGetShaderInfoLog(object, 1000, &length, log.data());
    }
    return std::string(log.data(), static_cast<size_t>(std::clamp(length, 0, 1000)));
}

GLuint compileShader(GLenum type, const std::string& text) {
    throwOnGlError();
    if (text.empty()) {
        throw std::runtime_error("Invalid fragment shader program");
    }
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string message = "OCIO Shader program compilation failed: " + infoLog(shader, false) + "\n" + text;
        glDeleteShader(shader);
        throw std::runtime_error(message);
    }
    return shader;
}

// The lattice of a processor that needs no 3D LUT, evaluated on the CPU (blue fastest, as OCIO lays
// out its textures).
std::vector<float> evaluateLattice(const OCIO::ConstProcessorRcPtr& processor, int edge) {
    std::vector<float> values(static_cast<size_t>(edge) * edge * edge * 3);
    const float step = 1.0f / static_cast<float>(edge - 1);
    size_t i = 0;
    for (int r = 0; r < edge; ++r) {
        for (int g = 0; g < edge; ++g) {
            for (int b = 0; b < edge; ++b) {
                values[i++] = static_cast<float>(r) * step;
                values[i++] = static_cast<float>(g) * step;
                values[i++] = static_cast<float>(b) * step;
            }
        }
    }
    OCIO::PackedImageDesc image(values.data(), static_cast<long>(values.size() / 3), 1, 3);
    processor->getDefaultCPUProcessor()->apply(image);
    return values;
}

}  // namespace

LutShaderBuilder::LutShaderBuilder(std::shared_ptr<LutGLBin> bin) : bin_(std::move(bin)) {}

const char* LutShaderBuilder::vertexShaderText() {
    return kVertexShader;
}

const char* LutShaderBuilder::fragmentBodyText() {
    return kFragmentBody;
}

std::string LutShaderBuilder::fragmentSource(const char* ocioShaderText) {
    // OCIO writes GLSL 1.30; the shim lets it compile as 3.30 core.
    return std::string("#version 330 core\n\n") +
           "vec4 texture3D(sampler3D sampler, vec3 pos){ return texture(sampler, pos); }\n" +
           (ocioShaderText != nullptr ? ocioShaderText : "") + "\n" + kFragmentBody + "\n";
}

void LutShaderBuilder::build(const OCIO::ConstProcessorRcPtr& processor, int edge, LutInfo& entry) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        throw std::runtime_error("No GL context current");
    }
    const OCIO::ConstGPUProcessorRcPtr gpu =
        processor->getOptimizedLegacyGPUProcessor(OCIO::OPTIMIZATION_DEFAULT, static_cast<unsigned>(edge));
    OCIO::GpuShaderDescRcPtr shaderDesc = OCIO::GpuShaderDesc::CreateShaderDesc();
    shaderDesc->setLanguage(OCIO::GPU_LANGUAGE_GLSL_1_3);
    shaderDesc->setFunctionName("OCIODisplay");
    gpu->extractGpuShaderInfo(shaderDesc);
    if (shaderDesc->getNum3DTextures() > 1 || shaderDesc->getNumTextures() != 0 || shaderDesc->getNumUniforms() != 0) {
        throw std::runtime_error("Unsupported OCIO shader resources");
    }

    std::string samplerName;
    std::shared_ptr<std::vector<float>> values;
    if (shaderDesc->getNum3DTextures() == 1) {
        const char* textureName = nullptr;
        const char* sampler = nullptr;
        unsigned edgeLength = 0;
        OCIO::Interpolation interpolation = OCIO::INTERP_LINEAR;
        shaderDesc->get3DTexture(0, textureName, sampler, edgeLength, interpolation);
        const float* data = nullptr;
        shaderDesc->get3DTextureValues(0, data);
        if (data == nullptr || sampler == nullptr || edgeLength != static_cast<unsigned>(edge)) {
            throw std::runtime_error("Missing texture data");
        }
        values = std::make_shared<std::vector<float>>(data, data + static_cast<size_t>(edge) * edge * edge * 3);
        samplerName = sampler;
    } else {
        values = std::make_shared<std::vector<float>>(evaluateLattice(processor, edge));
    }

    PendingNames names;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!samplerName.empty()) {
        glGenTextures(1, &names.texture);
        glActiveTexture(GL_TEXTURE0 + kTextureUnit);
        glBindTexture(GL_TEXTURE_3D, names.texture);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB32F, edge, edge, edge, 0, GL_RGB, GL_FLOAT, values->data());
        glBindTexture(GL_TEXTURE_3D, 0);
        glActiveTexture(GL_TEXTURE0);
        throwOnGlError();
    }

    names.vertexShader = compileShader(GL_VERTEX_SHADER, kVertexShader);
    names.fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource(shaderDesc->getShaderText()));
    names.program = glCreateProgram();
    throwOnGlError();
    glAttachShader(names.program, names.vertexShader);
    glAttachShader(names.program, names.fragmentShader);
    glLinkProgram(names.program);
    GLint linked = GL_FALSE;
    glGetProgramiv(names.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        throw std::runtime_error("Shader link error:\n" + infoLog(names.program, true));
    }
    if (!samplerName.empty()) {
        // The sampler's unit never changes, so the value is set once, here.
        glUseProgram(names.program);
        glUniform1i(glGetUniformLocation(names.program, samplerName.c_str()), kTextureUnit);
        glUseProgram(0);
    }
    // Other contexts of the share group see the texture and program once this one has finished.
    glFinish();

    entry.program = names.program;
    entry.vertexShader = names.vertexShader;
    entry.fragmentShader = names.fragmentShader;
    entry.textureUnit = kTextureUnit;
    entry.samplerName = samplerName;
    entry.textureTarget = GL_TEXTURE_3D;
    entry.lutData = values;
    entry.textureId = names.texture;
    entry.gl = std::make_shared<LutGLObjects>(bin_, names.program, names.vertexShader, names.fragmentShader,
                                              names.texture);
    names.program = names.vertexShader = names.fragmentShader = names.texture = 0;
}
