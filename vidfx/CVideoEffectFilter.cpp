/*
 * Gives an effect its id and paths, builds its GL program on demand and draws an item's frame with
 * it. init() sets the prefixed id and forgets the program; the first draw then builds it through
 * getProgram(). handleEffect() checks the textures, hands out texture units in the order source,
 * incoming frame, pictures, background, sets the uniforms and draws a four-vertex fan. uniforms_
 * holds locations of the current program, so it is cleared whenever that program is dropped or
 * built. The translator and the wall clock are shared by all filters.
 */
#include "CVideoEffectFilter.h"

#include <cmath>
#include <ctime>

#include "VEProperty.h"
#include "base/CLog.h"
#include "base/CTranslator.h"
#include "base/Check.h"
#include "effectapi/IItemVideoEffect.h"
#include "gl/GlProgram.h"

namespace {

std::chrono::system_clock::time_point systemClock() { return std::chrono::system_clock::now(); }

// Never null, since setWallClock(nullptr) puts systemClock back; handleEffect() can therefore call
// it unchecked.
CVideoEffectFilter::WallClock gWallClock = &systemClock;

}  // namespace

std::unique_ptr<CTranslator> CVideoEffectFilter::translator;

// rawId_ copies the member this->id and not the parameter, which may be null. That works because
// id is declared before rawId_ and so is initialised first.
CVideoEffectFilter::CVideoEffectFilter(int32_t type, const char* id, const char* image, const char* fragmentSource,
                                       const char* vertexSource)
    : type(type),
      id(id != nullptr ? id : ""),
      image(image),
      shaderVSrc(vertexSource),
      shaderFSrc(fragmentSource),
      rawId_(this->id) {}

CVideoEffectFilter::~CVideoEffectFilter() = default;

void CVideoEffectFilter::init(const std::string& prefix, const std::string& path) {
    FW_CHECK(shaderFSrc != nullptr);
    {
        // No GL here: the library may be set up with no context current.
        std::lock_guard<std::mutex> guard(programMutex_);
        // Cached locations mean nothing for another program, and clearing programBuilt_ makes the
        // next getProgram() build afresh.
        uniforms_.clear();
        program = 0;
        programBuilt_ = false;
    }
    // Starting from rawId_ keeps prefixes from piling up: raw id "Blur" initialised with "a" and
    // later "b" ends as "b_Blur", not "b_a_Blur".
    id = prefix + "_" + rawId_;
    basePath = path;
    // "res" becomes "res/", and either kind of slash at the end is kept. An empty path stays
    // empty, as a lone "/" would point to the root.
    if (!basePath.empty() && basePath.back() != '/' && basePath.back() != '\\') {
        basePath += '/';
    }
}

std::string CVideoEffectFilter::getLogicPath() { return translate("effect") + "/" + translate("Filters"); }

const char* CVideoEffectFilter::getImage() {
    if (image != nullptr && image[0] != '\0') {
        return image;
    }
    // The name is built once and kept, so init() has to run first for the prefix to be in it: id
    // "a_Blur" gives "img/a_Blur.png". The returned pointer refers to imageStorage_ and lives no
    // longer than the filter.
    imageStorage_ = "img/" + id + ".png";
    image = imageStorage_.c_str();
    return image;
}

void CVideoEffectFilter::deleteItemVideoEffect(IItemVideoEffect* item) { delete item; }

void* CVideoEffectFilter::GetUI() {
    // The first non-null universalUI sticks: registering another one later does not change what is
    // returned.
    if (ui == nullptr) {
        ui = universalUI;
    }
    return ui;
}

GLuint CVideoEffectFilter::getProgram() {
    std::lock_guard<std::mutex> guard(programMutex_);
    if (!programBuilt_) {
        // Set before building, so a failed build leaves program at 0 and is not tried again on
        // every frame. The lock makes two threads that ask at once share one build.
        programBuilt_ = true;
        uniforms_.clear();
        program = createProgram(shaderVSrc, shaderFSrc, rawId_.c_str());
    }
    return program;
}

GLuint CVideoEffectFilter::createProgram(const char* vertexSource, const char* fragmentSource,
                                         const char* moduleName) {
    return BuildGlProgram(vertexSource, fragmentSource, moduleName);
}

// Draws into whatever framebuffer is bound. The location is looked up on each call because
// uniforms_ covers program, not directRenderProgram.
void CVideoEffectFilter::directRender(GLuint texture, GLuint vertexArray) {
    glUseProgram(directRenderProgram);
    glUniform1i(glGetUniformLocation(directRenderProgram, "TexSrc"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

CVideoEffectFilter::UniformSlot CVideoEffectFilter::uniform(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return {};
    }
    // The string_view lookup avoids building a std::string for each uniform of each frame.
    const auto found = uniforms_.find(std::string_view(name));
    if (found != uniforms_.end()) {
        return found->second;
    }
    // A name the program lacks is cached too, with location -1, so it is not asked for again.
    UniformSlot slot;
    slot.location = glGetUniformLocation(program, name);
    if (slot.location >= 0) {
        GLuint index = GL_INVALID_INDEX;
        // The type query takes a uniform's index, which is not its location, hence this extra
        // step. Without a valid index the type stays 0 and setScalar() sends an integer.
        glGetUniformIndices(program, 1, &name, &index);
        GLint type = 0;
        if (index != GL_INVALID_INDEX) {
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
        }
        slot.type = static_cast<GLenum>(type);
    }
    uniforms_.emplace(name, slot);
    return slot;
}

void CVideoEffectFilter::setScalar(const char* name, double value) {
    const UniformSlot slot = uniform(name);
    if (slot.location < 0) {
        return;
    }
    // GL rejects glUniform1i on a float uniform and leaves it unchanged, so the call must follow
    // the declared type. A value of 2.7 reaches a float as 2.7 and an int as 2.
    if (slot.type == GL_FLOAT) {
        glUniform1f(slot.location, static_cast<GLfloat>(value));
    } else {
        glUniform1i(slot.location, static_cast<GLint>(value));
    }
}

// Pictures count only when there is a background, since its index lies behind them; otherwise a
// missing picture is tolerated. A background effect with two pictures needs 0 + 2 + 2 = 4
// textures: source 0, pictures 1 and 2, background 3. Without the background it needs just 1.
size_t CVideoEffectFilter::requiredTextureCount(size_t pictureCount) const {
    const size_t afterSource = type == VE_TYPE_TRANSITION ? 1 : 0;
    if ((type & kVideoEffectBackgroundBit) != 0) {
        // The background follows the second frame and every picture.
        return afterSource + pictureCount + 2;
    }
    return afterSource + 1;
}

void CVideoEffectFilter::handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs,
                                      double progress, double durationSec, IItemVideoEffect* item, int width,
                                      int height) {
    std::vector<IVEProperty*> properties;
    if (item != nullptr) {
        properties = item->getUniversalProperties();
    }
    size_t pictures = 0;
    for (IVEProperty* property : properties) {
        if (property->getPropertyType() == VE_PROPERTY_PICTURE) {
            ++pictures;
        }
    }
    // Checked before getProgram(), so a call that cannot draw builds nothing; the texs indexing
    // below relies on it.
    if (texs.size() < requiredTextureCount(pictures)) {
        // Draws repeat for every frame, so the message is logged once per filter.
        if (!missingTexturesLogged_) {
            missingTexturesLogged_ = true;
            FW_LOG(LOG_ERROR, "effect %s needs %zu textures but got %zu; nothing drawn", id.c_str(),
                   requiredTextureCount(pictures), texs.size());
        }
        return;
    }
    if (getProgram() == 0) {
        return;  // the program failed to build (logged then)
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glUseProgram(program);
    glUniform1i(uniformLocation(srcSamplerName), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texs[0]);
    // The last unit handed out; the next input goes to texIndex + 1.
    size_t texIndex = 0;
    if (type == VE_TYPE_TRANSITION) {
        glUniform1i(uniformLocation("to"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texs[1]);
        texIndex = 1;
    }

    for (IVEProperty* base : properties) {
        auto* property = dynamic_cast<VEProperty*>(base);
        if (property == nullptr) {
            continue;
        }
        const char* name = property->getLocName();
        // May be -1 when the program lacks the name; glUniform calls ignore that location
        // silently.
        const GLint location = uniformLocation(name);
        switch (property->getPropertyType()) {
        case VE_PROPERTY_BOOL:
            setScalar(name, std::abs(property->value()) >= 0.000001 ? 1.0 : 0.0);
            break;
        case VE_PROPERTY_INT:
            // A loaded int property may hold 3.9, as Deserialization() does not round; truncating
            // here gives 3 even to a float uniform.
            setScalar(name, std::trunc(property->value()));
            break;
        case VE_PROPERTY_DOUBLE:
            setScalar(name, property->value());
            break;
        case VE_PROPERTY_VEC2:
            glUniform2f(location, static_cast<GLfloat>(property->value()), static_cast<GLfloat>(property->value2()));
            break;
        case VE_PROPERTY_COLOR:
            // Scales 0 to 255 down to 0 to 1: 51 becomes 0.2.
            glUniform3f(location, property->red() / 255.0f, property->green() / 255.0f, property->blue() / 255.0f);
            break;
        case VE_PROPERTY_TRANSI_TYPE:
            break;
        case VE_PROPERTY_PICTURE:
            // The sampler names the next unit even when the caller has no texture for it.
            glUniform1i(location, static_cast<GLint>(texIndex + 1));
            if (texs.size() > texIndex + 1) {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(texIndex + 1));
                glBindTexture(GL_TEXTURE_2D, texs[texIndex + 1]);
            }
            // Advances even without a texture, so later inputs keep their units. With two pictures
            // but only texs[0] and texs[1], the first uses unit 1 and the second names unit 2 with
            // nothing newly bound.
            ++texIndex;
            break;
        }
    }

    if ((type & kVideoEffectBackgroundBit) != 0) {
        glUniform1i(uniformLocation("TexBg"), static_cast<GLint>(texIndex + 1));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(texIndex + 1));
        glBindTexture(GL_TEXTURE_2D, texs[texIndex + 1]);
    }

    GLint location = uniformLocation("iResolution");
    if (location >= 0) {
        glUniform2f(location, static_cast<GLfloat>(width), static_cast<GLfloat>(height));
    }
    location = uniformLocation("global_time");
    if (location >= 0) {
        // Seconds into the item: progress 0.25 of 8 seconds gives 2.0.
        glUniform1f(location, static_cast<GLfloat>(progress * durationSec));
    }
    location = uniformLocation("global_date");
    if (location >= 0) {
        const std::time_t now = std::chrono::system_clock::to_time_t(gWallClock());
        std::tm local{};
        localtime_r(&now, &local);
        // The month counts from 0, and the last component is the second of the local day: 13:05:09
        // gives 46800 + 300 + 9 = 47109.
        glUniform4f(location, static_cast<GLfloat>(local.tm_year + 1900), static_cast<GLfloat>(local.tm_mon),
                    static_cast<GLfloat>(local.tm_mday),
                    static_cast<GLfloat>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec));
    }
    if ((type & kVideoEffectTimedBit) != 0) {
        location = uniformLocation("progress");
        if (location >= 0) {
            glUniform1f(location, static_cast<GLfloat>(progress));
        }
        location = uniformLocation("BlockDuration");
        if (location >= 0) {
            glUniform1f(location, static_cast<GLfloat>(durationSec));
        }
    }

    // Texel for pixel, a pointwise program reads what linear filtering reads without filtering.
    struct Unfiltered {
        GLenum unit;
        GLint minFilter;
        GLint magFilter;
    };
    std::vector<Unfiltered> unfiltered;
    if (pointwise_) {
        // The source, the incoming frame and the pictures on units 0 to texIndex, then the background.
        const size_t units = texIndex + 1 + ((type & kVideoEffectBackgroundBit) != 0 ? 1 : 0);
        for (GLenum unit = 0; unit < static_cast<GLenum>(units); ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            // The unit itself is asked, because a picture without a texture leaves whatever was
            // bound there before.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            GLint textureWidth = 0;
            GLint textureHeight = 0;
            if (bound != 0) {
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
            }
            // A texture of another size is scaled by the draw and keeps its own filtering.
            if (bound == 0 || textureWidth != width || textureHeight != height) {
                continue;
            }
            Unfiltered state{unit, 0, 0};
            // Filters belong to the texture and not to the unit, so other users of the texture
            // would see the change unless it is undone.
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &state.minFilter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &state.magFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            unfiltered.push_back(state);
        }
    }

    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
    // Backwards: a texture on two units gets back what it had before the first.
    for (auto state = unfiltered.rbegin(); state != unfiltered.rend(); ++state) {
        // With one linear texture on units 0 and 1, the first entry saved linear and the second
        // nearest; undoing 1 and then 0 ends at linear.
        glActiveTexture(GL_TEXTURE0 + state->unit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, state->minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, state->magFilter);
    }
    if (!unfiltered.empty()) {
        glActiveTexture(GL_TEXTURE0);
    }
}

std::string CVideoEffectFilter::translate(const char* text) {
    const std::string key = text != nullptr ? text : "";
    if (!translator) {
        return key;
    }
    std::string answer = translator->translate(key);
    // An empty answer counts as no translation, so the key itself is shown.
    return answer.empty() ? key : answer;
}

void CVideoEffectFilter::setTranlationEnv(const std::string& folder, const std::string& language) {
    // Takes ownership of the new translator and destroys the old one, so a pointer obtained
    // earlier from getTranslator() must not be used after this.
    translator.reset(createTranslator(folder));
    translator->setEnv(language, "VideoEffect_Translation");
}


void CVideoEffectFilter::setWallClock(WallClock clock) { gWallClock = clock != nullptr ? clock : &systemClock; }
