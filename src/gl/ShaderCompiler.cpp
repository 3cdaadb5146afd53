/*
 * Keeps one GL device for the life of the process and builds programs and textures in whatever
 * context is current. The functions that create GL objects do not make a context current
 * themselves, so callers put them between makeCurrent and doneCurrent; checkGL does its own
 * pairing. The direct-render program is kept after its first successful build and handed out again
 * from then on.
 */
#include "gl/ShaderCompiler.h"

#include <epoxy/egl.h>

#include <string>
#include <string_view>

#include "base/CLog.h"
#include "base/ResidentCode.h"
#include "gl/CGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/GLPainterShaders.h"
#include "gl/GlProgram.h"
#include "gl/VideoTexture.h"
#include "frame/FrameNode.h"

namespace {

// The input `texuv` has to keep the name that the passthrough vertex shader writes, or the program
// does not link.
const char* kDirectRenderFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc;
void main() {
    out_color = texture(TexSrc, texuv);
}
)";

// The libraries of the rasterising driver: its code generator, and the driver itself.
constexpr std::string_view kDriverCodeGenerator = "libLLVM";
constexpr std::string_view kDriverLibraryDri = "_dri.so";
constexpr std::string_view kDriverLibraryGallium = "libgallium";

}  // namespace

ShaderCompiler& ShaderCompiler::instance() {
    // Constructed once, thread-safe; deleted at normal process exit.
    static ShaderCompiler compiler;
    return compiler;
}

ShaderCompiler::ShaderCompiler() : device_(genGLDevice(nullptr, true, true)) {}

ShaderCompiler::~ShaderCompiler() = default;

bool ShaderCompiler::isVersionSupported(int major, int minor) {
    // 3.3 and 4.0 pass and 3.2 does not; from major version 4 on, the minor number is not looked
    // at.
    return major >= 4 || (major == 3 && minor >= 3);
}

bool ShaderCompiler::checkGL() {
    // This return comes before the context is taken, so there is nothing to give back.
    if (!device_->isReady()) {
        return false;
    }
    device_->prepare();
    device_->makeCurrent();
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // Contexts older than 3.0 do not know these two queries and leave the variables untouched; the
    // zeros then make the version 0.0, which is refused.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // glGetString may return null, which must not reach a %s.
    FW_LOG(LOG_INFO, "GL vendor:%s", vendor != nullptr ? vendor : "");
    FW_LOG(LOG_INFO, "GL version(s):%s", version != nullptr ? version : "");
    FW_LOG(LOG_INFO, "GL version(d):%d,%d", major, minor);
    FW_LOG(LOG_INFO, "GLSL version:%s", glsl != nullptr ? glsl : "");
    device_->doneCurrent();
    return isVersionSupported(major, minor);
}

void ShaderCompiler::makeCurrent() {
    device_->prepare();
    device_->makeCurrent();
}

void ShaderCompiler::doneCurrent() {
    device_->doneCurrent();
}

bool ShaderCompiler::hasCurrentContext() {
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

void* ShaderCompiler::getShareContext() const {
    return device_->getContext();
}

GLuint ShaderCompiler::createProgram(const char* vertexSource, const char* fragmentSource,
                                     const char* moduleName) {
    return BuildGlProgram(vertexSource, fragmentSource, moduleName);
}

GLuint ShaderCompiler::getDirectRenderProgram() {
    // 0 stands for both "not built yet" and "build failed", so a failed build is tried again on
    // the next call.
    if (directRenderProgram_ == 0) {
        directRenderProgram_ = createProgram(nullptr, kDirectRenderFragment, "directDraw");
    }
    return directRenderProgram_;
}

void ShaderCompiler::releaseDriverCode(bool driverToo) {
    if (driverToo) {
        base::ReleaseResidentCode({kDriverCodeGenerator, kDriverLibraryDri, kDriverLibraryGallium});
    } else {
        base::ReleaseResidentCode({kDriverCodeGenerator});
    }
}

VideoTexture* ShaderCompiler::createTexture(AVFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    // The upload takes a node, so a temporary one carries the frame. Keep the order: upload, let
    // the texture forget the node, then delete the node, so that the texture is not left referring
    // to a deleted one.
    FrameNode* node = new FrameNode();
    node->frame = frame;
    VideoTexture* texture = new VideoTexture(false);
    texture->upload(node);
    texture->forgetSourceNode();  // the node goes now
    FrameNode::deleteNode(&node);
    return texture;
}
