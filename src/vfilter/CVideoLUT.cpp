/*
 * Applies the chosen look-up table to a frame, either in a GL pass or as a function over pixels in
 * memory, and passes catalogue work on to the LUT manager. The filter keeps only a name and a
 * strength; programs and tables are fetched from the manager by name at each use. The inherited
 * valid flag goes with the name: selecting, importing, deleting and loading set both together, and
 * rendering stops early without it. At full strength one pass writes the destination, while a
 * lower strength needs the scratch texture and a blend.
 */
#include "vfilter/CVideoLUT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "attr/lut/LutMgr.h"
#include "attr/lut/LutPixels.h"
#include "gl/CGLPainter.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/PropertyJson.h"

namespace {

// Strengths this close to 1 count as full, which saves the second pass.
constexpr float kStrengthEpsilon = 1e-6f;

}  // namespace

CVideoLUT::CVideoLUT(LutMgr* manager) : manager_(manager) {}

LutMgr& CVideoLUT::manager() const {
    return manager_ != nullptr ? *manager_ : LutMgr::instance();
}

GLuint CVideoLUT::getProgram() const {
    const LutInfo info = manager().getLutInfo(lutName_);
    return info.isReady() ? info.program : 0;
}

bool CVideoLUT::render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                       VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                       VideoTexture* scratch, FrameNode* /*node*/, int /*canvasWidth*/, int /*canvasHeight*/,
                       int& width, int& height) {
    if ((ctrlMask & kCtrlMaskPixelFilters) == 0 || !valid || fbo == nullptr) {
        return false;
    }
    bool ok = false;
    // The entry (and with it the LUT's program and texture) stays alive while this copy holds it.
    const LutInfo lut = manager().useLut(lutName_, ok);
    if (!ok) {
        return false;
    }
    const bool full = std::fabs(strength_ - 1.0f) <= kStrengthEpsilon;
    // A partial strength reads source and scratch while writing the destination, so scratch must
    // be a texture of its own. Sampling a texture that is being drawn into gives undefined results
    // in GL.
    if (!full && (painter == nullptr || scratch == nullptr || scratch == source || scratch == destination)) {
        return false;
    }
    // Held until return, so the lock covers the LUT pass and the blend alike.
    const auto lock = lockSharedPrograms();
    lut.bind();
    // When source and output have the same size, each pixel falls on one texel and nearest
    // sampling reads it exactly; otherwise the picture is scaled and needs linear filtering.
    const bool linear = !samplesTexelForPixel(source, width, height);
    if (full) {
        return drawQuad(fbo, quadVao, lut.program, width, height, source, destination, linear, false);
    }
    if (!drawQuad(fbo, quadVao, lut.program, width, height, source, scratch, linear, false)) {
        return false;
    }
    destination->allocateRGBA(width, height);
    if (fbo->bind(destination, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        // Mixes the untouched source with the graded copy in scratch by the strength.
        painter->blendTextures(source->getTexture(), scratch->getTexture(), strength_);
        fbo->unbind(true);
    }
    return true;
}

std::function<void(uint8_t* pixels, int count)> CVideoLUT::processorChange(std::string* identity) const {
    if (identity != nullptr) {
        // Cleared first, so that each early return with an empty function also leaves an empty
        // identity.
        identity->clear();
    }
    if (!valid || lutName_.empty()) {
        return {};
    }
    const LutInfo lut = manager().getLutInfo(lutName_);
    if (!lut.isReady() || lut.pixels == nullptr) {
        return {};
    }
    // Near-full strengths become exactly 1, so they produce the same identity bytes.
    const float strength = std::fabs(strength_ - 1.0f) <= kStrengthEpsilon ? 1.0f : strength_;
    if (identity != nullptr) {
        // The table's address names it only while it lives: whoever compares identities holds the
        // change (and with it the table) made with the one it keeps.
        const auto address = reinterpret_cast<std::uintptr_t>(lut.pixels.get());
        *identity = "lut ";
        // Raw bytes may include zeros, so identities must be compared as whole strings and not as
        // C strings.
        identity->append(reinterpret_cast<const char*>(&address), sizeof address);
        identity->append(reinterpret_cast<const char*>(&strength), sizeof strength);
    }
    // Captures the table and strength by value and not the filter, so the function keeps working
    // after the filter changes its LUT or is destroyed.
    return [pixels = lut.pixels, strength](uint8_t* rgba, int count) { pixels->apply(rgba, count, strength); };
}

void CVideoLUT::reset() {
    lutName_.clear();
    strength_ = 1.0f;
    valid = false;
}

rapidjson::Value CVideoLUT::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("LutName", rapidjson::Value(lutName_.c_str(), allocator), allocator);
    object.AddMember("strength", static_cast<double>(strength_), allocator);
    return object;
}

int CVideoLUT::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    std::string name;
    double strength = 1.0;
    // The name is read as optional, so its presence is checked separately. readEnvelope comes last
    // because it writes the base fields: a bad LUT member must fail before that.
    if (!readOptionalString(value, "LutName", name) || !value.HasMember("LutName") ||
        !readOptionalDouble(value, "strength", strength) || readEnvelope(value) != 0) {
        return -1;
    }
    strength_ = std::clamp(static_cast<float>(strength), 0.0f, 1.0f);
    lutName_.clear();
    // Overrides the flag the envelope has just loaded. Only setLut may set it again, so a saved
    // clip whose LUT is not in the catalogue loads without error but has no effect.
    valid = false;
    if (manager().hasLut(name)) {
        setLut(name, nullptr);
    }
    return 0;
}

// isEmpty reports the outcome and not the argument: it is also true when the name is unknown or
// the manager refuses the request.
void CVideoLUT::setLut(const std::string& name, bool* isEmpty) {
    lutName_ = manager().hasLut(name) ? name : std::string();
    if (!lutName_.empty() && !manager().requestLut(lutName_)) {
        lutName_.clear();
    }
    valid = !lutName_.empty();
    reportDefault(isEmpty, lutName_.empty());
}

LutDescriptor CVideoLUT::describe(const std::string& name) const {
    const LutInfo info = manager().getLutInfo(name);
    LutDescriptor descriptor;
    descriptor.name = info.name;
    descriptor.localizedName = info.displayName(CVideoFilterMgr::instance().getLanguage());
    descriptor.favorite = info.favorite;
    descriptor.canBeDelete = info.canBeDelete;
    descriptor.thumbnail = info.getThumbnailPath();
    descriptor.categories = info.categories;
    return descriptor;
}

// Here isEmpty tells whether the name asked for is empty; the clip's own selection plays no part.
LutDescriptor CVideoLUT::getLut(const std::string& name, bool* isEmpty) const {
    reportDefault(isEmpty, name.empty());
    return describe(name);
}

std::vector<LutDescriptor> CVideoLUT::getAllLuts() const {
    std::vector<LutDescriptor> all;
    for (const auto& [name, info] : manager().getAllLutInfos()) {
        all.push_back(describe(name));
    }
    return all;
}

void CVideoLUT::setFavorite(const std::string& name, bool favorite) {
    if (!name.empty()) {
        manager().setFavorite(name, favorite);
    }
}

bool CVideoLUT::isFavorite(const std::string& name) const {
    return !name.empty() && manager().isFavorite(name);
}

void CVideoLUT::addCategory(const std::string& name, const std::string& category) {
    manager().addLutToCategory(name, category);
}

void CVideoLUT::removeCategory(const std::string& name, const std::string& category) {
    manager().removeLutFromCategory(name, category);
}

LutDescriptor CVideoLUT::setThumbnail(const std::string& name, const std::string& imagePath) {
    manager().setThumbnail(name, imagePath);
    return describe(name);
}

std::string CVideoLUT::importLut(const std::string& filePath, const std::string& category) {
    std::string path = filePath;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    compiler.makeCurrent();
    const std::string name = manager().importLutFile(path, category, false);
    compiler.doneCurrent();
    // A failed import leaves the previous selection in place.
    if (!name.empty()) {
        lutName_ = name;
        valid = true;
    }
    return name;
}

void CVideoLUT::importLuts(const std::vector<std::string>& filePaths, const std::string& category) {
    manager().startImport(filePaths, category);
}

void CVideoLUT::deleteLut(const std::string& name, const std::string& category) {
    if (name.empty()) {
        return;
    }
    ShaderCompiler& compiler = ShaderCompiler::instance();
    compiler.makeCurrent();
    manager().deleteLut(name, category);
    compiler.doneCurrent();
    // Deletion names a category, and the LUT may still be in the catalogue afterwards. The
    // selection is dropped only when the name is really gone.
    if (name == lutName_ && !manager().hasLut(name)) {
        lutName_.clear();
        valid = false;
    }
}

void CVideoLUT::deleteLuts(const std::vector<std::string>& names, const std::string& category) {
    for (const std::string& name : names) {
        deleteLut(name, category);
    }
}

void CVideoLUT::saveCatalogue() {
    manager().saveIfDirty();
}

void CVideoLUT::setStrength(float strength, bool* isDefault) {
    // Non-finite values are replaced before the clamp, since std::clamp would let NaN through. So
    // 1.7 gives 1, -0.2 gives 0 and NaN gives 1.
    strength_ = std::clamp(std::isfinite(strength) ? strength : 1.0f, 0.0f, 1.0f);
    reportDefault(isDefault, std::fabs(strength_ - 1.0f) <= kStrengthEpsilon);
}

float CVideoLUT::getStrength(bool* isDefault) const {
    reportDefault(isDefault, std::fabs(strength_ - 1.0f) <= kStrengthEpsilon);
    return strength_;
}

void CVideoLUT::resetStrength() {
    strength_ = 1.0f;
}
