#pragma once
// One entry of the LUT catalogue: a unique name, display names by language, the LUT file it reads,
// its flags, thumbnail, the user's groups and a digest of the file's content, and, once built, the
// GL program and the textures that apply it: the file's own tables at their own sizes (a 3D lattice,
// 1D curves), sampled the way the file defines.
//
// Copies share the built GL objects and LUT values: they stay alive while any copy (a drawing
// thread's, say) holds them, and are handed back to the manager for deletion in its compile context
// when the last copy lets go.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LutGLObjects;
class LutPixels;

// One texture the LUT's program samples, on its own texture unit.
struct LutTextureBinding {
    GLint unit = 0;
    std::string sampler;  // the program's uniform
    GLenum target = 0;    // GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_3D
    GLuint texture = 0;
};

class LutInfo {
public:
    std::string name;
    std::map<std::string, std::string> translation;  // language code -> display name
    std::string originalFilePath;  // imported: the source path; built-in: relative to openColorPath/luts
    std::string copiedFilePath;    // the copy in LutFiles; empty for built-in LUTs
    bool canBeDelete = true;
    bool favorite = false;
    std::string thumbnail;  // absolute, or relative to openColorPath/luts
    std::vector<std::string> categories;
    int32_t colorSpaceIndex = 0;
    // GL state, filled by a build and never persisted.
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    // The first of `textures` (the 3D lattice when the file has one); empty when there is none.
    GLint textureUnit = 0;
    std::string samplerName;
    GLenum textureTarget = 0;
    // The LUT evaluated on a 32-point lattice over 0..1 (RGB, blue fastest), for checks and
    // previews; drawing samples `textures`.
    std::shared_ptr<const std::vector<float>> lutData;
    // The program's processor form when it has one (LutPixels says which), else null.
    std::shared_ptr<const LutPixels> pixels;
    GLuint textureId = 0;
    std::vector<LutTextureBinding> textures;  // every texture of the program
    std::array<uint64_t, 2> md5{0, 0};  // digest bytes 0..7 and 8..15, each read little-endian
    std::shared_ptr<LutGLObjects> gl;   // owns program, shaders and texture

    bool isEmpty() const { return name.empty(); }
    // The name is set and the LUT file can be found (see getLutFilePath).
    bool isValid() const;
    // A program and LUT values are built.
    bool isReady() const { return !name.empty() && program != 0 && lutData != nullptr; }
    // translation[language] when present and not empty, else the name.
    std::string displayName(const std::string& language) const;
    // The LUT file to read: copiedFilePath when it exists, else originalFilePath. An absolute path
    // counts when it exists; a relative one (a built-in LUT's) names a file below openColorPath/luts
    // and never one of the working folder. "" when there is none.
    std::string getLutFilePath() const;
    // thumbnail, absolute or below openColorPath/luts as for the LUT file; "" when there is none.
    std::string getThumbnailPath() const;
    // Takes every GL field of `built` (a build of this entry made on a copy), the other fields
    // staying as they are.
    void adoptBuild(const LutInfo& built);
    // Program current, each LUT texture bound on its unit (the samplers were set at the build);
    // unit 0 is left active for the source picture.
    void bind() const;
    // Drops this entry's share of the GL objects and LUT values (freed with the last copy).
    void releaseGL();
};

// The GL names of one build. Deleting them needs the compile context, so the destructor hands them
// to the bin they came from, which the manager empties while it holds that context.
class LutGLBin {
public:
    void retire(const std::vector<GLuint>& programs, const std::vector<GLuint>& shaders,
                const std::vector<GLuint>& textures);
    // Deletes every retired name; the compile context must be current (without any context current
    // nothing happens).
    void deleteRetired();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<GLuint> programs_;
    std::vector<GLuint> shaders_;
    std::vector<GLuint> textures_;
};

class LutGLObjects {
public:
    LutGLObjects(std::shared_ptr<LutGLBin> bin, GLuint program, GLuint vertexShader, GLuint fragmentShader,
                 std::vector<GLuint> textures);
    ~LutGLObjects();
    LutGLObjects(const LutGLObjects&) = delete;
    LutGLObjects& operator=(const LutGLObjects&) = delete;

private:
    std::shared_ptr<LutGLBin> bin_;
    GLuint program_;
    GLuint vertexShader_;
    GLuint fragmentShader_;
    std::vector<GLuint> textures_;
};

using LutCatalogue = std::map<std::string, LutInfo>;
