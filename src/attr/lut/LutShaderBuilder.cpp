/*
 * Takes an OCIO processor to a linked GL program with its tables uploaded, and works out the same
 * colour change for use on the processor. The static build steps in the unnamed namespace serve
 * LutShaderBuilder::build, which gets the shader text and tables from OCIO, does the CPU
 * evaluation first, then makes textures, shaders and program. Until the end the GL names sit in a
 * PendingNames, whose destructor deletes them if anything throws. Only after the last GL check
 * does build write to the entry and pass ownership to a LutGLObjects.
 */
#include "attr/lut/LutShaderBuilder.h"

#include <epoxy/egl.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "attr/lut/LutPixels.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// Positions go through unchanged, so the vertices must already be in clip space, with the position
// at attribute 0 and the texture coordinate at attribute 1. The output texuv must keep the name
// that the fragment body reads.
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
    // Zero means not made yet, and the destructor skips it; build also sets these back to zero to
    // give the names up.
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    std::vector<GLuint> textures;

    PendingNames() = default;
    // Two copies would delete the same GL names twice.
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
        if (!textures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        }
    }
};

// Reads a single error flag, and GL keeps a flag until it is read, so an error from earlier code
// would be reported here unless it was drained first.
void throwOnGlError() {
    if (glGetError() != GL_NO_ERROR) {
        throw std::runtime_error("OpenGL Error");
    }
}

// Works for both kinds of object, since GL has a separate call for each. GL counts the closing
// null within the 1000 it is given, so a longer log is cut to 999 characters.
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

// Returns a compiled shader that the caller must delete, or throws with GL's log followed by the
// whole source.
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
        // The log has to be read before the shader is deleted, and the deletion has to happen here
        // because the caller's PendingNames has not received the name yet.
        const std::string message = "OCIO Shader program compilation failed: " + infoLog(shader, false) + "\n" + text;
        glDeleteShader(shader);
        throw std::runtime_error(message);
    }
    return shader;
}

// The processor evaluated on the CPU on an edge^3 lattice over 0..1 (blue fastest, as OCIO lays out
// its 3D textures).
std::vector<float> evaluateLattice(const OCIO::ConstProcessorRcPtr& processor, int edge) {
    // Needs an edge of at least 2, since the step divides by edge - 1. With edge 33 the step is
    // 1/32, and the point r 1, g 2, b 3 starts at float (1 * 33 * 33 + 2 * 33 + 3) * 3 = 3474.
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
    // The image is described as one row of edge^3 RGB pixels over the vector's own memory, so
    // apply replaces the input colours with the results in place.
    OCIO::PackedImageDesc image(values.data(), static_cast<long>(values.size() / 3), 1, 3);
    processor->getDefaultCPUProcessor()->apply(image);
    return values;
}

// The program's processor form: what `shader` runs when it is one trilinear 3D lattice, after at most
// one matrix of the processor's that scales and offsets each channel apart and leaves alpha alone
// (the domain of a ".cube" file). Null for any other program; the identity when it runs nothing.
std::shared_ptr<const LutPixels> processorForm(const OCIO::ConstProcessorRcPtr& processor,
                                               const OCIO::GpuShaderDescRcPtr& shader) {
    // Uses the same lossless optimisation as build does for the GPU processor, so that the steps
    // counted here can be compared with the sections of the shader.
    const OCIO::ConstGroupTransformRcPtr group =
        processor->getOptimizedProcessor(OCIO::OPTIMIZATION_LOSSLESS)->createGroupTransform();
    const int steps = group->getNumTransforms();
    // A 1D or 2D table means curves, which LutPixels cannot run.
    if (shader->getNumTextures() != 0) {
        return nullptr;
    }
    if (steps == 0) {
        return shader->getNum3DTextures() == 0 ? LutPixels::identity() : nullptr;
    }
    if (shader->getNum3DTextures() != 1 || steps > 2) {
        return nullptr;
    }
    // The program runs a section for each of the processor's steps, and nothing else.
    const std::string text = shader->getShaderText() != nullptr ? shader->getShaderText() : "";
    // Counts the marker comments that OCIO writes ahead of each operation in its shader text. Two
    // steps need two markers, one of them the matrix; one step needs one marker that is not a
    // matrix. Any other count means the program does something the group does not show, so the
    // form is refused.
    int sections = 0;
    for (size_t at = text.find("// Add "); at != std::string::npos; at = text.find("// Add ", at + 1)) {
        ++sections;
    }
    const bool matrixSection = text.find("// Add Matrix processing") != std::string::npos;
    if (sections != steps || matrixSection != (steps == 2)) {
        return nullptr;
    }
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 3> offset{0.0f, 0.0f, 0.0f};
    if (steps == 2) {
        const auto matrix = OCIO::DynamicPtrCast<const OCIO::MatrixTransform>(group->getTransform(0));
        if (matrix == nullptr || matrix->getDirection() != OCIO::TRANSFORM_DIR_FORWARD) {
            return nullptr;
        }
        double m[16];
        double o[4];
        matrix->getMatrix(m);
        matrix->getOffset(o);
        // LutPixels looks up each channel from that channel's level alone, so a matrix that mixes
        // channels cannot be expressed and any non-zero value off the diagonal ends the attempt.
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const bool diagonal = row == column;
                if (!diagonal && m[4 * row + column] != 0.0) {
                    return nullptr;
                }
            }
        }
        // Alpha must come through untouched, as LutPixels keeps it.
        if (m[15] != 1.0 || o[3] != 0.0) {
            return nullptr;
        }
        for (size_t c = 0; c < 3; ++c) {
            // Elements 0, 5 and 10 are the diagonal of the row-major 4x4 matrix. A domain of 0 to
            // 2, for example, gives a scale of 0.5 and an offset of 0.
            scale[c] = static_cast<float>(m[5 * c]);
            offset[c] = static_cast<float>(o[c]);
        }
    }
    // The lattice is the last step: index 0 when alone, index 1 after a matrix.
    const auto lattice = OCIO::DynamicPtrCast<const OCIO::Lut3DTransform>(group->getTransform(steps - 1));
    const char* textureName = nullptr;
    const char* sampler = nullptr;
    unsigned edge = 0;
    OCIO::Interpolation interpolation = OCIO::INTERP_LINEAR;
    shader->get3DTexture(0, textureName, sampler, edge, interpolation);
    const float* values = nullptr;
    shader->get3DTextureValues(0, values);
    // The texture must be the transform's own grid at its own size, run forward. Nearest and
    // tetrahedral sampling are refused because LutPixels blends trilinearly.
    if (lattice == nullptr || lattice->getDirection() != OCIO::TRANSFORM_DIR_FORWARD || values == nullptr ||
        edge != lattice->getGridSize() || edge < 2 || edge > 256 ||
        (interpolation != OCIO::INTERP_LINEAR && interpolation != OCIO::INTERP_DEFAULT)) {
        return nullptr;
    }
    // The values belong to the shader description, so they are copied into a vector. An edge of 33
    // gives 35937 points, or 107811 floats.
    const size_t count = static_cast<size_t>(edge) * edge * edge * 3;
    return LutPixels::lattice(static_cast<int>(edge), std::vector<float>(values, values + count), scale, offset);
}

}  // namespace

LutShaderBuilder::LutShaderBuilder(std::shared_ptr<LutGLBin> bin) : bin_(std::move(bin)) {}

const char* LutShaderBuilder::vertexShaderText() {
    return kVertexShader;
}

const char* LutShaderBuilder::fragmentBodyText() {
    return kFragmentBody;
}

// The order matters: the version line must come first, the shims before OCIO's text that calls
// them, and the body last because it calls OCIODisplay. Null text leaves that function undefined,
// so the shader then fails to compile.
std::string LutShaderBuilder::fragmentSource(const char* ocioShaderText) {
    // OCIO writes GLSL 1.30; the shims let it compile as 3.30 core.
    return std::string("#version 330 core\n\n") +
           "vec4 texture3D(sampler3D sampler, vec3 pos){ return texture(sampler, pos); }\n" +
           "vec4 texture2D(sampler2D sampler, vec2 pos){ return texture(sampler, pos); }\n" +
           "vec4 texture1D(sampler1D sampler, float pos){ return texture(sampler, pos); }\n" +
           (ocioShaderText != nullptr ? ocioShaderText : "") + "\n" + kFragmentBody + "\n";
}

void LutShaderBuilder::build(const OCIO::ConstProcessorRcPtr& processor, int edge, LutInfo& entry) {
    // GL calls have no defined effect without a current context, so this comes before everything
    // else.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        throw std::runtime_error("No GL context current");
    }
    // Every table stays as the file holds it (no folding of curves into one another or into a
    // lattice), so the program samples each at the file's own size and domain.
    const OCIO::ConstGPUProcessorRcPtr gpu = processor->getOptimizedGPUProcessor(OCIO::OPTIMIZATION_LOSSLESS);
    OCIO::GpuShaderDescRcPtr shaderDesc = OCIO::GpuShaderDesc::CreateShaderDesc();
    shaderDesc->setLanguage(OCIO::GPU_LANGUAGE_GLSL_1_3);
    // Must match the function that the fragment body calls.
    shaderDesc->setFunctionName("OCIODisplay");
    gpu->extractGpuShaderInfo(shaderDesc);
    // Only sampler uniforms are set below, so a program wanting other values from OCIO is refused.
    if (shaderDesc->getNumUniforms() != 0) {
        throw std::runtime_error("Unsupported OCIO shader resources");
    }
    const unsigned curves = shaderDesc->getNumTextures();
    const unsigned lattices = shaderDesc->getNum3DTextures();
    GLint maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    // Unit 0 is left for the source picture. With 16 units, 15 tables fit on units 1 to 15, and a
    // 16th is refused.
    if (static_cast<GLint>(curves + lattices) + kTextureUnit > maxUnits) {
        throw std::runtime_error("Unsupported OCIO shader resources");
    }
    // Both CPU forms are made before any GL name exists, so a throw from OCIO here leaves nothing
    // to delete.
    auto values = std::make_shared<std::vector<float>>(evaluateLattice(processor, edge));
    std::shared_ptr<const LutPixels> pixels = processorForm(processor, shaderDesc);

    PendingNames names;
    std::vector<LutTextureBinding> bindings;
    // Drains errors left by earlier GL work, so that the checks below report only what this build
    // causes.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Makes a texture, records its name at once so that a later throw deletes it, and returns with
    // it still bound for the upload. The unit comes from the number of bindings, so the caller
    // must push each binding before making the next: two lattices take units 1 and 2, and the
    // first curve takes 3.
    auto makeTexture = [&](GLenum target, OCIO::Interpolation interpolation) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        names.textures.push_back(texture);
        LutTextureBinding binding;
        binding.unit = kTextureUnit + static_cast<GLint>(bindings.size());
        binding.target = target;
        binding.texture = texture;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + binding.unit));
        glBindTexture(target, texture);
        // For tetrahedral interpolation OCIO's shader does the blending itself from exact lattice
        // points, so the sampler must not filter them.
        const GLint filter = interpolation == OCIO::INTERP_NEAREST || interpolation == OCIO::INTERP_TETRAHEDRAL
                                 ? GL_NEAREST
                                 : GL_LINEAR;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        // GL repeats by default, which would blend the first and last entries of a table for
        // colours near its ends.
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        return binding;
    };
    // Rows of floats are always a multiple of 4 bytes long, so this alignment adds no padding
    // between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (unsigned i = 0; i < lattices; ++i) {
        const char* textureName = nullptr;
        const char* sampler = nullptr;
        unsigned edgeLength = 0;
        OCIO::Interpolation interpolation = OCIO::INTERP_LINEAR;
        shaderDesc->get3DTexture(i, textureName, sampler, edgeLength, interpolation);
        const float* data = nullptr;
        shaderDesc->get3DTextureValues(i, data);
        if (data == nullptr || sampler == nullptr || edgeLength < 2) {
            throw std::runtime_error("Missing texture data");
        }
        LutTextureBinding binding = makeTexture(GL_TEXTURE_3D, interpolation);
        binding.sampler = sampler;
        const auto size = static_cast<GLsizei>(edgeLength);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB32F, size, size, size, 0, GL_RGB, GL_FLOAT, data);
        glBindTexture(GL_TEXTURE_3D, 0);
        bindings.push_back(std::move(binding));
    }
    for (unsigned i = 0; i < curves; ++i) {
        const char* textureName = nullptr;
        const char* sampler = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        OCIO::GpuShaderDesc::TextureType channel = OCIO::GpuShaderDesc::TEXTURE_RGB_CHANNEL;
        OCIO::Interpolation interpolation = OCIO::INTERP_LINEAR;
        shaderDesc->getTexture(i, textureName, sampler, width, height, channel, interpolation);
        const float* data = nullptr;
        shaderDesc->getTextureValues(i, data);
        if (data == nullptr || sampler == nullptr || width == 0 || height == 0) {
            throw std::runtime_error("Missing texture data");
        }
        const bool red = channel == OCIO::GpuShaderDesc::TEXTURE_RED_CHANNEL;
        // The target has to agree with the sampler type declared in OCIO's text: a table of
        // several rows is 2D, a single row 1D.
        const GLenum target = height > 1 ? GL_TEXTURE_2D : GL_TEXTURE_1D;
        LutTextureBinding binding = makeTexture(target, interpolation);
        binding.sampler = sampler;
        // A red table holds one float per texel and others three, so the format must follow the
        // channel type or the upload would read the data wrongly.
        const GLint internal = red ? GL_R32F : GL_RGB32F;
        const GLenum format = red ? GL_RED : GL_RGB;
        if (target == GL_TEXTURE_2D) {
            glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                         format, GL_FLOAT, data);
        } else {
            glTexImage1D(GL_TEXTURE_1D, 0, internal, static_cast<GLsizei>(width), 0, format, GL_FLOAT, data);
        }
        glBindTexture(target, 0);
        bindings.push_back(std::move(binding));
    }
    // Later code that binds without choosing a unit expects unit 0, not the last table's.
    glActiveTexture(GL_TEXTURE0);
    throwOnGlError();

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
    // The samplers' units never change, so their values are set once, here.
    glUseProgram(names.program);
    for (const LutTextureBinding& binding : bindings) {
        // A sampler the GLSL compiler dropped has location -1, which glUniform1i ignores without
        // an error.
        glUniform1i(glGetUniformLocation(names.program, binding.sampler.c_str()), binding.unit);
    }
    glUseProgram(0);
    throwOnGlError();
    // Other contexts of the share group see the textures and program once this one has finished.
    glFinish();

    entry.program = names.program;
    entry.vertexShader = names.vertexShader;
    entry.fragmentShader = names.fragmentShader;
    // A program without tables still fills the single-texture fields: texture 0, an empty sampler
    // name, the default unit and the 3D target.
    const LutTextureBinding first = bindings.empty() ? LutTextureBinding() : bindings.front();
    entry.textureUnit = bindings.empty() ? kTextureUnit : first.unit;
    entry.samplerName = first.sampler;
    entry.textureTarget = bindings.empty() ? static_cast<GLenum>(GL_TEXTURE_3D) : first.target;
    entry.lutData = values;
    entry.pixels = std::move(pixels);
    entry.textureId = first.texture;
    entry.textures = std::move(bindings);
    entry.gl = std::make_shared<LutGLObjects>(bin_, names.program, names.vertexShader, names.fragmentShader,
                                              names.textures);
    // Given up only once LutGLObjects holds the names; otherwise the destructor of names would
    // delete the objects that the entry now uses.
    names.program = names.vertexShader = names.fragmentShader = 0;
    names.textures.clear();
}
