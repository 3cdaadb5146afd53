/*
 * Finds the files behind a LUT entry and looks after the GL names of its build. Copies of an entry
 * share one owner through gl; when the last share goes, the destructor only puts the names in a
 * LutGLBin, since that can happen on a thread with no context. deleteRetired later deletes them
 * under the compile context. An entry must therefore hold its share of gl for as long as its ids
 * are used.
 */
#include "attr/lut/LutInfo.h"

#include <epoxy/egl.h>

#include "base/FileUtil.h"
#include "gl/CVideoFilterMgr.h"

namespace {

// An absolute path when it exists; a relative one below openColorPath/luts when that exists (the
// working folder may hold a file of the same name: it is never the one meant); else "".
std::string existingOrBuiltin(const std::string& path) {
    // An empty path has no front() to look at, and joined below it would name the luts folder
    // itself.
    if (path.empty()) {
        return {};
    }
    if (path.front() == '/') {
        return FileExists(path) ? path : std::string();
    }
    const std::string openColor = CVideoFilterMgr::instance().getOpenColorPath();
    // Without a folder the path would become "/luts/..." at the root of the file system.
    if (openColor.empty()) {
        return {};
    }
    const std::string builtin = openColor + "/luts/" + path;
    return FileExists(builtin) ? builtin : std::string();
}

}  // namespace

bool LutInfo::isValid() const {
    return !name.empty() && !getLutFilePath().empty();
}

std::string LutInfo::displayName(const std::string& language) const {
    const auto it = translation.find(language);
    return it != translation.end() && !it->second.empty() ? it->second : name;
}

std::string LutInfo::getLutFilePath() const {
    if (name.empty()) {
        return {};
    }
    // A copy that has been removed is no error: the original is tried next.
    if (!copiedFilePath.empty() && FileExists(copiedFilePath)) {
        return copiedFilePath;
    }
    return existingOrBuiltin(originalFilePath);
}

std::string LutInfo::getThumbnailPath() const {
    return existingOrBuiltin(thumbnail);
}

// gl travels with the plain ids it owns; ids taken without it would go stale once the built copy
// is gone.
void LutInfo::adoptBuild(const LutInfo& built) {
    program = built.program;
    vertexShader = built.vertexShader;
    fragmentShader = built.fragmentShader;
    textureUnit = built.textureUnit;
    samplerName = built.samplerName;
    textureTarget = built.textureTarget;
    lutData = built.lutData;
    pixels = built.pixels;
    textureId = built.textureId;
    textures = built.textures;
    gl = built.gl;
}

void LutInfo::bind() const {
    glUseProgram(program);
    for (const LutTextureBinding& binding : textures) {
        if (binding.texture == 0) {
            continue;
        }
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + binding.unit));
        glBindTexture(binding.target, binding.texture);
    }
    glActiveTexture(GL_TEXTURE0);
}

void LutInfo::releaseGL() {
    // lutData becoming null is what makes isReady false; program and the texture ids keep their
    // numbers but must not be used any more.
    gl.reset();
    lutData.reset();
    pixels.reset();
}

void LutGLBin::retire(const std::vector<GLuint>& programs, const std::vector<GLuint>& shaders,
                      const std::vector<GLuint>& textures) {
    std::lock_guard<std::mutex> lock(mutex_);
    programs_.insert(programs_.end(), programs.begin(), programs.end());
    shaders_.insert(shaders_.end(), shaders.begin(), shaders.end());
    textures_.insert(textures_.end(), textures.begin(), textures.end());
}

void LutGLBin::deleteRetired() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        return;  // kept for a caller that holds a context
    }
    std::vector<GLuint> programs;
    std::vector<GLuint> shaders;
    std::vector<GLuint> textures;
    {
        // The lock covers only the swap, so a retire on another thread never waits for GL calls;
        // names it adds meanwhile stay for the next call.
        std::lock_guard<std::mutex> lock(mutex_);
        programs.swap(programs_);
        shaders.swap(shaders_);
        textures.swap(textures_);
    }
    for (GLuint program : programs) {
        glDeleteProgram(program);
    }
    for (GLuint shader : shaders) {
        glDeleteShader(shader);
    }
    if (!textures.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
}

bool LutGLBin::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return programs_.empty() && shaders_.empty() && textures_.empty();
}

LutGLObjects::LutGLObjects(std::shared_ptr<LutGLBin> bin, GLuint program, GLuint vertexShader,
                           GLuint fragmentShader, std::vector<GLuint> textures)
    : bin_(std::move(bin)),
      program_(program),
      vertexShader_(vertexShader),
      fragmentShader_(fragmentShader),
      textures_(std::move(textures)) {}

LutGLObjects::~LutGLObjects() {
    std::vector<GLuint> programs;
    std::vector<GLuint> shaders;
    std::vector<GLuint> textures;
    for (GLuint texture : textures_) {
        // 0 stands for no GL object and is left out, so that a build without any leaves the bin as
        // it was.
        if (texture != 0) {
            textures.push_back(texture);
        }
    }
    if (program_ != 0) {
        programs.push_back(program_);
    }
    for (GLuint shader : {vertexShader_, fragmentShader_}) {
        if (shader != 0) {
            shaders.push_back(shader);
        }
    }
    bin_->retire(programs, shaders, textures);
}
