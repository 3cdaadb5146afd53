#pragma once
// Base of every effect and transition of the library: its identity, its GLSL sources and the program
// built from them. It makes the per-clip items and draws an item's frame: binds the inputs, feeds the
// item's properties and the standard uniforms, and draws one quad into the caller's framebuffer.
//
// The program is built when it is first asked for (the first draw, in whichever context of the share
// group draws), not when the library loads: a project uses a handful of the library's effects, and
// every built program costs the driver memory and start-up time.
//
// Also holds the library's translator: every display name, title and catalogue path goes through
// translate().

#include <epoxy/gl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "effectapi/IVideoEffectFilter.h"
#include "effectapi/VideoEffectTypes.h"

class CTranslator;

class CVideoEffectFilter : public IVideoEffectFilter {
public:
    // id is copied; image, fragment and vertex sources are static text (a null or empty vertex
    // source takes the default vertex shader; a null or empty image name is built by getImage).
    CVideoEffectFilter(int32_t type, const char* id, const char* image, const char* fragmentSource,
                       const char* vertexSource);
    ~CVideoEffectFilter() override;
    CVideoEffectFilter(const CVideoEffectFilter&) = delete;
    CVideoEffectFilter& operator=(const CVideoEffectFilter&) = delete;

    void init(const std::string& prefix, const std::string& basePath) override;
    int32_t getType() override { return type; }
    std::string getId() override { return id; }
    std::string getName() override { return id; }
    std::string getDescribe() override { return {}; }
    std::string getLogicPath() override;
    const char* getImage() override;
    double getDefaultDuration() override { return 5.0; }
    void deleteItemVideoEffect(IItemVideoEffect* item) override;
    void setEffectRes(void* resource) override { effectRes = resource; }
    void* getEffectRes() override { return effectRes; }
    void* GetUI() override;
    void handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs, double progress,
                      double durationSec, IItemVideoEffect* item, int width, int height) override;

    std::string getMixDescription() override { return mixDescription_ != nullptr ? mixDescription_ : ""; }

    void registerUniversalUI(void* ui) { universalUI = ui; }
    // The mix description the filter hands out (static text of the library; null: none).
    void setMixDescription(const char* description) { mixDescription_ = description; }
    // The program reads every picture only where it writes (at texuv itself). Pictures of the output's
    // size are then read without filtering: the same texels, at a fraction of a software rasteriser's
    // cost for linear filtering. Their own filtering is restored after the draw.
    void setPointwise(bool pointwise) { pointwise_ = pointwise; }
    bool isPointwise() const { return pointwise_; }
    void setDirectRenderProgram(GLuint programId) { directRenderProgram = programId; }
    int getAttachedFrameCount() const { return attachedFrameCount; }
    // The program, built on the first call with the current context (once, also when the build
    // fails: 0 then, logged).
    GLuint getProgram();
    const std::string& getBasePath() const { return basePath; }

    // A linked program, or 0 after logging the module name and the driver's log. A null or empty
    // vertex source takes the plain vertex stage (vertexIn, textureIn -> texuv).
    static GLuint createProgram(const char* vertexSource, const char* fragmentSource, const char* moduleName);
    // Draws the texture unchanged with the host's direct-render program.
    void directRender(GLuint texture, GLuint vertexArray);

    // The translation of text, or text itself when there is none.
    static std::string translate(const char* text);
    // Replaces the library's translator: one for folder, with the language and the context
    // "VideoEffect_Translation".
    static void setTranlationEnv(const std::string& folder, const std::string& language);
    // The library's translator; null before setTranlationEnv.
    static const CTranslator* getTranslator() { return translator.get(); }

    // The wall clock behind "global_date"; tests install a fixed one (null restores the system clock).
    using WallClock = std::chrono::system_clock::time_point (*)();
    static void setWallClock(WallClock clock);

protected:
    int32_t type;
    std::string id;
    const char* image;
    const char* shaderVSrc;
    const char* shaderFSrc;
    int attachedFrameCount = 0;
    const char* srcSamplerName = "TexSrc";
    void* universalUI = nullptr;
    void* ui = nullptr;
    GLuint program = 0;
    GLuint directRenderProgram = 0;
    std::string basePath;
    void* effectRes = nullptr;

private:
    // A uniform of the program: its location (-1 when the program lacks it) and GLSL type.
    struct UniformSlot {
        GLint location = -1;
        GLenum type = 0;
    };
    // Looked up once per program and name.
    UniformSlot uniform(const char* name);
    GLint uniformLocation(const char* name) { return uniform(name).location; }
    // A number to a scalar uniform in the form its type takes (a float, or an integer truncated), so
    // an int property may drive a float uniform and the reverse.
    void setScalar(const char* name, double value);
    // How many textures the item's draw samples (unbound pictures excepted).
    size_t requiredTextureCount(size_t pictureCount) const;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, UniformSlot, NameHash, std::equal_to<>> uniforms_;
    std::string rawId_;
    std::string imageStorage_;
    bool missingTexturesLogged_ = false;
    bool pointwise_ = false;
    const char* mixDescription_ = nullptr;
    std::mutex programMutex_;
    bool programBuilt_ = false;

    static std::unique_ptr<CTranslator> translator;
};
