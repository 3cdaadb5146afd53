#include "attr/CVideoAttribute.h"

#include <cmath>

#include "base/CLog.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoTransformer.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr int kDefaultFrameRate = 25;

bool near(double a, double b) {
    return std::fabs(a - b) <= kTolerance;
}

void report(bool* isDefault, bool value) {
    if (isDefault != nullptr) {
        *isDefault = value;
    }
}

void assign(double* out, double value) {
    if (out != nullptr) {
        *out = value;
    }
}

// The other of the two ping-pong textures.
VideoTexture* otherOf(VideoTexture* texture, VideoTexture* textureA, VideoTexture* textureB) {
    return texture == textureA ? textureB : textureA;
}

}  // namespace

// ---- construction ----

CVideoAttribute::CVideoAttribute(MediaFileResource* resource, int streamIndex)
    : IVideoAttribute(resource),
      streamIndex_(streamIndex),
      baseTransform_(std::make_unique<CBaseTransform>()),
      lensCorrection_(std::make_unique<CLensCorrection>()),
      chromaKey_(std::make_unique<CChromaKey>()),
      colorEditor_(std::make_unique<CColorEditor>()),
      vignette_(std::make_unique<CVignetteEditor>()),
      transformer_(std::make_unique<CVideoTransformer>()),
      compositing_(std::make_unique<CCompositing>()),
      sharpen_(std::make_unique<CSharpen>()),
      denoise_(std::make_unique<Denoise>()) {
    // The cropper is made here with this timing once it is part of the build.
    const auto [isPicture, frameRate] = cropperTiming(resource, streamIndex);
    isPicture_ = isPicture;
    cropFrameRate_ = frameRate;
    buildChain();
}

CVideoAttribute::CVideoAttribute(const CVideoAttribute& other)
    : IVideoAttribute(other.GetResource()),
      streamIndex_(other.streamIndex_),
      baseTransform_(std::make_unique<CBaseTransform>(*other.baseTransform_)),
      lensCorrection_(std::make_unique<CLensCorrection>(*other.lensCorrection_)),
      chromaKey_(std::make_unique<CChromaKey>(*other.chromaKey_)),
      colorEditor_(std::make_unique<CColorEditor>(*other.colorEditor_)),
      vignette_(std::make_unique<CVignetteEditor>(*other.vignette_)),
      transformer_(std::make_unique<CVideoTransformer>(*other.transformer_)),
      compositing_(std::make_unique<CCompositing>(*other.compositing_)),
      sharpen_(std::make_unique<CSharpen>(*other.sharpen_)),
      denoise_(std::make_unique<Denoise>(*other.denoise_)),
      trackDurationSec_(other.trackDurationSec_),
      deinterlace_(other.deinterlace_),
      baseInfoInited_(other.baseInfoInited_),
      isPicture_(other.isPicture_),
      cropFrameRate_(other.cropFrameRate_) {
    buildChain();
    dropEditorCallbacks();
}

CVideoAttribute::~CVideoAttribute() = default;

void CVideoAttribute::buildChain() {
    // Running order; the cropper goes between the lens correction and the base transform, the LUT
    // filter between the chroma key and the colour editor, once they are part of the build.
    chain_ = {lensCorrection_.get(), baseTransform_.get(), chromaKey_.get(), colorEditor_.get(),
              sharpen_.get(),        denoise_.get(),       vignette_.get(),  transformer_.get(),
              compositing_.get()};
}

CVideoAttribute& CVideoAttribute::operator=(const CVideoAttribute& other) {
    if (this != &other) {
        streamIndex_ = other.streamIndex_;
        copyFiltersFrom(other);
        trackDurationSec_ = other.trackDurationSec_;
        deinterlace_ = other.deinterlace_;
        baseInfoInited_ = other.baseInfoInited_;
        isPicture_ = other.isPicture_;
        cropFrameRate_ = other.cropFrameRate_;
        dropEditorCallbacks();
    }
    return *this;
}

void CVideoAttribute::copyFiltersFrom(const CVideoAttribute& other) {
    *baseTransform_ = *other.baseTransform_;
    *lensCorrection_ = *other.lensCorrection_;
    *chromaKey_ = *other.chromaKey_;
    *colorEditor_ = *other.colorEditor_;
    *vignette_ = *other.vignette_;
    *transformer_ = *other.transformer_;
    *compositing_ = *other.compositing_;
    *sharpen_ = *other.sharpen_;
    *denoise_ = *other.denoise_;
}

void CVideoAttribute::dropEditorCallbacks() {
    // The copy belongs to no editor: the cropper's edit stops here too once it is part of the build.
    transformer_->clearCallbacks();
    compositing_->setCallback(nullptr, nullptr);
}

std::pair<bool, int> CVideoAttribute::cropperTiming(MediaFileResource* resource, int streamIndex) {
    if (resource == nullptr || resource->IsImage()) {
        return {true, kDefaultFrameRate};
    }
    for (size_t i = 0; i < resource->GetTrackCount(); ++i) {
        auto* video = dynamic_cast<CVideoTrack*>(resource->GetTrack(i));
        if (video == nullptr || video->GetIndex() != streamIndex) {
            continue;
        }
        const TrackRational rate = video->GetFrameRate();
        const double value = rate.den != 0 ? static_cast<double>(rate.num) / rate.den : 0.0;
        // An unknown rate (0/1) would put every key frame on a grid of zero width.
        const int rounded = std::isfinite(value) && value > 0.0 ? static_cast<int>(value + 0.5) : 0;
        return {false, rounded > 0 ? rounded : kDefaultFrameRate};
    }
    return {false, kDefaultFrameRate};
}

std::optional<std::pair<double, double>> CVideoAttribute::clampMotionTime(double s0, double s1, double fps,
                                                                          double start, double duration) {
    if (start <= s0 + kTolerance) {
        start = s0;
    } else if (start > s1 + kTolerance) {
        start = s1;
    }
    const double clampedStart = start;
    if (!near(start, s0) && !near(start, s1) && fps > 0.0) {
        const double frame = 1.0 / fps;
        const double n = std::floor(start / frame);
        if (!near(start / frame, n)) {
            start = std::fabs(n * frame - start) < 0.004 ? n * frame : (n + 1.0) * frame;
        }
    }
    if (near(start, s1)) {
        return std::nullopt;
    }
    if (clampedStart + duration > s1 + kTolerance) {
        duration = s1 - clampedStart;
    }
    return std::make_pair(start, duration);
}

// ---- ObjectAttribute ----

bool CVideoAttribute::Init() {
    Resource* resource = GetResource();
    trackDurationSec_ = resource != nullptr ? resource->GetDuration() : 0.0;
    return true;
}

ObjectAttribute* CVideoAttribute::Clone() {
    return new CVideoAttribute(*this);
}

void CVideoAttribute::CopyFrom(const ObjectAttribute* other) {
    if (const auto* video = dynamic_cast<const CVideoAttribute*>(other)) {
        *this = *video;
    }
}

rapidjson::Value CVideoAttribute::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    object.AddMember("streamIndex", streamIndex_, allocator);
    object.AddMember("trackDuration", trackDurationSec_, allocator);
    object.AddMember("deinterlace", deinterlace_, allocator);
    object.AddMember("baseInfoInited", baseInfoInited_, allocator);
    for (CVideoProperty* filter : chain_) {
        object.AddMember(rapidjson::Value(filter->getName(), allocator), filter->writeJson(allocator), allocator);
    }
    return object;
}

int CVideoAttribute::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        FW_LOG(LOG_WARN, "%p: the video attribute is not an object", static_cast<void*>(this));
        return -1;
    }
    const auto streamIndex = value.FindMember("streamIndex");
    const auto trackDuration = value.FindMember("trackDuration");
    const auto deinterlace = value.FindMember("deinterlace");
    if (streamIndex == value.MemberEnd() || !streamIndex->value.IsInt() ||
        trackDuration == value.MemberEnd() || !trackDuration->value.IsNumber() ||
        deinterlace == value.MemberEnd() || !deinterlace->value.IsBool()) {
        FW_LOG(LOG_WARN, "%p: the video attribute lacks streamIndex, trackDuration or deinterlace",
               static_cast<void*>(this));
        return -1;
    }
    streamIndex_ = streamIndex->value.GetInt();
    trackDurationSec_ = trackDuration->value.GetDouble();
    deinterlace_ = deinterlace->value.GetBool();
    const auto baseInfoInited = value.FindMember("baseInfoInited");
    if (baseInfoInited != value.MemberEnd() && baseInfoInited->value.IsBool()) {
        baseInfoInited_ = baseInfoInited->value.GetBool();
    }
    int result = 0;
    for (CVideoProperty* filter : chain_) {
        const auto member = value.FindMember(filter->getName());
        if (member == value.MemberEnd()) {
            continue;  // saved before the filter existed: it keeps its values
        }
        if (filter->readJson(member->value) != 0) {
            FW_LOG(LOG_WARN, "%p: cannot read the video filter %s", static_cast<void*>(this), filter->getName());
            result = -1;
        }
    }
    return result;
}

// ---- base information ----

void CVideoAttribute::setBaseInfo(double fileCuttedStartSec, double fileCuttedDurationSec,
                                  double fileTotalDurationSec, double startDeltaSec, double endDeltaSec,
                                  double blockDurationSec) {
    // The cropper takes the same values first once it is part of the build.
    for (CVideoProperty* filter : {static_cast<CVideoProperty*>(compositing_.get()),
                                   static_cast<CVideoProperty*>(transformer_.get())}) {
        filter->setBaseInfo(fileCuttedStartSec, fileCuttedDurationSec, fileTotalDurationSec, startDeltaSec,
                            endDeltaSec, blockDurationSec);
    }
    transformer_->setFadeDuration(true, compositing_->getFadeDuration(true));
    transformer_->setFadeDuration(false, compositing_->getFadeDuration(false));
}

void CVideoAttribute::initBaseInfo(bool onOverlayTrack, int width, int height, std::pair<int, int> canvasSize,
                                   int rotation) {
    for (CVideoProperty* filter : chain_) {
        filter->setOverlay(onOverlayTrack);
    }
    if (baseInfoInited_) {
        return;
    }
    baseInfoInited_ = true;
    baseTransform_->setBaseInfo(width, height, rotation, true);
    const bool upright = rotation % 180 == 0;
    const int w = upright ? width : height;
    const int h = upright ? height : width;
    transformer_->setBaseInfo(onOverlayTrack, w, h, canvasSize, true);
    // The cropper's initBaseInfo (w, h) follows here once it is part of the build.
    lensCorrection_->setAspect(w, h);
}

void CVideoAttribute::resetAll() {
    baseTransform_->reset();
    lensCorrection_->reset();
    resetChromaKey();
    // The LUT filter's reset follows here once it is part of the build.
    resetColorValues();
    resetColorEditor();
    resetVignette();
    resetDynamicCrop();
    // The static crop's reset follows here once the cropper is part of the build.
    resetTransform();
    resetBlend();
    resetOverlayAnimation(true);
    resetOverlayAnimation(false);
    resetDenoise();
}

double CVideoAttribute::getFileCuttedStart() const { return compositing_->getFileCuttedStart(); }
double CVideoAttribute::getFileCuttedDuration() const { return compositing_->getFileCuttedDuration(); }
double CVideoAttribute::getFileTotalDuration() const { return compositing_->getFileTotalDuration(); }
double CVideoAttribute::getBlockDuration() const { return compositing_->getBlockDuration(); }

void CVideoAttribute::onCropTargetSize(int width, int height) {
    transformer_->setTargetSize(width, height);
}

// ---- rendering ----

void CVideoAttribute::render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, unsigned int quadVao,
                             VideoTexture* textureA, VideoTexture* scratch, VideoTexture* textureB,
                             VideoTexture* source, VideoTexture* background, FrameNode* node, int canvasWidth,
                             int canvasHeight, int& width, int& height) {
    const int rotation = baseTransform_->getAngle();
    bool flip = false;
    VideoTexture* current = source;
    const bool yuv420p = node->isYuv420p();
    const bool yuv420p10 = node->isYuv420p10();
    const bool nv12 = node->isNv12();
    const bool p010 = node->isP010();
    if (yuv420p || yuv420p10 || nv12 || p010) {
        textureA->allocateRGBA(width, height);
        if (fbo->bind(textureA, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            if (yuv420p) {
                painter->drawYuv420p(source->yTexture(), source->uTexture(), source->vTexture());
            } else if (yuv420p10) {
                painter->drawYuv420p10(source->yTexture(), source->uTexture(), source->vTexture(), node->colour);
            } else if (nv12) {
                painter->drawNv12(source->yTexture(), source->uTexture());
            } else {
                painter->drawP010(source->yTexture(), source->uTexture(), node->colour);
            }
            fbo->unbind(true);
            current = textureA;
        }
    } else {
        flip = baseTransform_->isVFlip();
    }
    VideoTexture* free = textureB;

    if (rotation != 0 || flip) {
        const bool upright = rotation % 180 == 0;
        textureB->allocateRGBA(upright ? width : height, upright ? height : width);
        if (fbo->bind(textureB, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            painter->drawTransformed(current->getTexture(), width, height, flip, rotation);
            fbo->unbind(true);
            current = textureB;
            free = textureA;
        }
    }

    // The cropper's cropped size replaces the frame size here once it is part of the build.
    baseTransform_->updateScale(width, height, transformer_.get(), canvasWidth, canvasHeight, ctrlMask);

    for (CVideoProperty* filter : chain_) {
        if (filter == transformer_.get() && !node->clipEffects.empty()) {
            applyVideoEffects(node, current, free, textureA, textureB, background, fbo, quadVao, width, height);
        }
        if (filter->render(painter, ctrlMask, fbo, quadVao, free, current, background, scratch, node, canvasWidth,
                           canvasHeight, width, height)) {
            current = free;
            free = otherOf(current, textureA, textureB);
        }
    }

    if (current != textureB) {
        textureB->allocateRGBA(width, height);
        fbo->copyTexture(current, textureB);
    }
}

void CVideoAttribute::applyVideoEffects(FrameNode* node, VideoTexture*& current, VideoTexture*& free,
                                        VideoTexture* textureA, VideoTexture* textureB, VideoTexture* background,
                                        FrameBufferObject* fbo, unsigned int quadVao, int width, int height) {
    for (const EffectLayer& layer : node->clipEffects) {
        if (layer.effect == nullptr) {
            continue;
        }
        free->allocateRGBA(width, height);
        if (!fbo->bind(free, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            continue;
        }
        std::vector<uint32_t> textures = {current->getTexture()};
        for (FrameNode* attached : layer.nodes) {
            VideoTexture* texture = attached != nullptr ? attached->getTexture() : nullptr;
            textures.push_back(texture != nullptr ? texture->getTexture() : 0u);
        }
        // An empty background texture is no background.
        if (background != nullptr && background->getTexture() != 0 &&
            (layer.effect->getType() & kVideoEffectBackgroundBit) != 0) {
            textures.push_back(background->getTexture());
        }
        layer.effect->handleEffect(fbo->getId(), quadVao, textures, layer.progress, layer.duration, width, height);
        fbo->unbind(true);
        current = free;
        free = otherOf(current, textureA, textureB);
    }
}

// ---- transform ----

void CVideoAttribute::setTransformCallbacks(void* user, TransformChanged changed, TransformEditBegins begins,
                                            TransformEditEnds ends) {
    transformer_->setCallbacks(user, std::move(changed), std::move(begins), std::move(ends));
}

bool CVideoAttribute::isTransformChanged() {
    return transformer_->isChanged();
}

void CVideoAttribute::setHFlip(bool flip, bool* isDefault) {
    transformer_->setHFlip(flip);
    report(isDefault, !flip);
}

void CVideoAttribute::setVFlip(bool flip, bool* isDefault) {
    transformer_->setVFlip(flip);
    report(isDefault, !flip);
}

void CVideoAttribute::setAngle(bool* isDefault, double angle) {
    double stored = 360.0 - angle;
    if (stored > 359.999999) {
        stored -= 360.0;
    }
    transformer_->setAngle(stored);
    report(isDefault, near(stored, 0.0) || near(stored, 360.0));
}

void CVideoAttribute::setScale(bool* isDefault, double scale) {
    const double s = std::fabs(scale) < kTolerance ? kTolerance : scale;
    const auto [fitX, fitY] = transformer_->getFitSize();
    const auto [sizeX, sizeY] = transformer_->getSize();
    const double factor = std::sqrt(std::fabs(s));
    transformer_->setSize(std::copysign(fitX * factor, sizeX), std::copysign(fitY * factor, sizeY));
    report(isDefault, near(std::fabs(s), 1.0));
}

void CVideoAttribute::setPos(bool* isDefault, double x, double y) {
    transformer_->setPos(x, y);
    report(isDefault, near(x, 0.5) && near(y, 0.5));
}

int CVideoAttribute::adapt(int mode) {
    return transformer_->adapt(mode) ? 1 : 0;
}

bool CVideoAttribute::isHFlip(bool* isDefault) {
    const bool flipped = transformer_->isHFlip();
    report(isDefault, !flipped);
    return flipped;
}

bool CVideoAttribute::isVFlip(bool* isDefault) {
    const bool flipped = transformer_->isVFlip();
    report(isDefault, !flipped);
    return flipped;
}

double CVideoAttribute::getAngle(bool* isDefault) {
    const double stored = transformer_->NormalizedRect::getAngle();
    double shown = 360.0 - stored;
    if (shown > 359.999999) {
        shown -= 360.0;
    }
    report(isDefault, near(stored, 360.0) || near(stored, 0.0));
    return shown;
}

double CVideoAttribute::getScale(bool* isDefault) {
    const auto [sizeX, sizeY] = transformer_->getSize();
    const auto [fitX, fitY] = transformer_->getFitSize();
    const double fitArea = fitX * fitY;
    const double scale = fitArea != 0.0 ? std::fabs(sizeX * sizeY / fitArea) : 1.0;
    report(isDefault, near(scale, 1.0));
    return scale;
}

void CVideoAttribute::getPos(double& x, double& y, double* xMin, double* xMax, double* yMin, double* yMax,
                             bool* isDefault) {
    std::tie(x, y) = transformer_->getCenter();
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    transformer_->getMinXCorner(&minX);
    transformer_->getMinYCorner(&minY);
    transformer_->getMaxXCorner(&maxX);
    transformer_->getMaxYCorner(&maxY);
    assign(xMin, x - maxX);
    assign(xMax, x + 1.0 - minX);
    assign(yMin, y - maxY);
    assign(yMax, y + 1.0 - minY);
    report(isDefault, near(x, 0.5) && near(y, 0.5));
}

void CVideoAttribute::resetAngle() { transformer_->resetAngle(); }
void CVideoAttribute::resetFlip() { transformer_->resetFlip(); }
void CVideoAttribute::resetScale() { transformer_->resetScale(); }
void CVideoAttribute::resetPos() { transformer_->resetPos(); }
void CVideoAttribute::resetTransform() { transformer_->reset(); }

// ---- colour and HSL ----

void CVideoAttribute::setColorValue(int type, bool* isDefault, double value) {
    colorEditor_->setColorValue(type, isDefault, value);
}

double CVideoAttribute::getColorValue(int type, bool* isDefault, int* min, int* max, std::string* uniform) {
    const ColorValue value = colorEditor_->getColorValue(type, isDefault);
    if (min != nullptr) {
        *min = value.min;
    }
    if (max != nullptr) {
        *max = value.max;
    }
    if (uniform != nullptr) {
        *uniform = value.uniform;
    }
    return value.value;
}

void CVideoAttribute::resetColorValue(int type) { colorEditor_->resetColorValue(type); }
void CVideoAttribute::resetColorValues() { colorEditor_->resetColorValues(); }

void CVideoAttribute::setHSL(int colour, int component, int value, bool* isDefault) {
    colorEditor_->setHSL(colour, component, value, isDefault);
}

int CVideoAttribute::getHSL(int colour, int component, bool* isDefault) {
    return colorEditor_->getHSL(colour, component, isDefault);
}

void CVideoAttribute::resetHSLComponent(int colour, int component) {
    colorEditor_->resetHSLComponent(colour, component);
}

void CVideoAttribute::resetHSL(int colour) { colorEditor_->resetHSL(colour); }
void CVideoAttribute::resetColorEditor() { colorEditor_->reset(); }

// ---- vignette ----

int CVideoAttribute::getVignetteParam(int type, bool* isDefault, int* min, int* max) {
    return vignette_->getParam(type, isDefault, min, max);
}

bool CVideoAttribute::setVignetteParam(int type, int value, bool* isDefault) {
    return vignette_->setParam(type, value, isDefault);
}

void CVideoAttribute::resetVignetteParam(int type) { vignette_->resetParam(type); }
void CVideoAttribute::resetVignette() { vignette_->reset(); }

// ---- fish-eye ----

void CVideoAttribute::setFishEyeEnabled(bool enabled) { lensCorrection_->setEnabled(enabled); }
bool CVideoAttribute::isFishEyeEnabled() { return lensCorrection_->isEnabled(); }

std::vector<std::pair<std::string, std::string>> CVideoAttribute::getFishEyeCameraList() {
    return lensCorrection_->getCameraList();
}

void CVideoAttribute::setFishEyeCamera(const std::string& id) { lensCorrection_->setCameraID(id); }
std::string CVideoAttribute::getFishEyeCamera() { return lensCorrection_->getCameraID(); }

std::vector<std::pair<std::string, std::string>> CVideoAttribute::getFishEyeFovList() {
    return lensCorrection_->getFovList();
}

void CVideoAttribute::setFishEyeFov(const std::string& lensId) { lensCorrection_->setFovID(lensId); }
std::string CVideoAttribute::getFishEyeFov() { return lensCorrection_->getFovID(); }

double CVideoAttribute::setFishEyeDegrees(bool* isDefault, double h, double v, double d) {
    lensCorrection_->setDegrees(h, v, d, isDefault);
    double storedH = 0.0;
    double storedV = 0.0;
    double storedD = 0.0;
    lensCorrection_->getDegrees(storedH, storedV, storedD, nullptr);
    return storedD;
}

void CVideoAttribute::getFishEyeDegrees(double& h, double& v, double& d, bool* isDefault) {
    lensCorrection_->getDegrees(h, v, d, isDefault);
}

double CVideoAttribute::setFishEyeAdjustValue(bool* isDefault, double value) {
    lensCorrection_->setK2(value, isDefault);
    return lensCorrection_->getK2(nullptr);
}

double CVideoAttribute::getFishEyeAdjustValue(bool* isDefault) { return lensCorrection_->getK2(isDefault); }
void CVideoAttribute::resetFishEyeDegrees() { lensCorrection_->resetDegrees(); }
void CVideoAttribute::resetFishEyeAdjustValue() { lensCorrection_->resetK2(); }
void CVideoAttribute::resetFishEye() { lensCorrection_->reset(); }

// ---- blend ----

void CVideoAttribute::setBlendMode(int mode, bool* isDefault) {
    compositing_->setMode(mode);
    report(isDefault, mode == 0);
}

int CVideoAttribute::getBlendMode(bool* isDefault) { return compositing_->getMode(isDefault); }

double CVideoAttribute::getBlendOpacity(bool* isDefault) {
    const double opacity = compositing_->getOpacity();
    report(isDefault, near(opacity, 1.0));
    return opacity;
}

void CVideoAttribute::setBlendOpacity(bool* isDefault, double opacity) {
    compositing_->setOpacity(opacity);
    report(isDefault, opacity == 1.0);
}

void CVideoAttribute::resetBlend() { compositing_->reset(); }

// ---- chroma key ----

void CVideoAttribute::setChromaKeyEnable(bool enabled) { chromaKey_->setEnabled(enabled); }
bool CVideoAttribute::chromaKeyEnable() { return chromaKey_->isEnabled(); }

void CVideoAttribute::setChromaKeyColor(int red, int green, int blue, bool* isDefault) {
    chromaKey_->setColor(red, green, blue, isDefault);
}

void CVideoAttribute::getChromaKeyColor(int& red, int& green, int& blue, bool* isDefault) {
    chromaKey_->getColor(red, green, blue, isDefault);
}

void CVideoAttribute::setChromaKeyParam(int type, int value, bool* isDefault) {
    chromaKey_->setParam(type, value, isDefault);
}

int CVideoAttribute::getChromaKeyParam(int type, bool* isDefault) { return chromaKey_->getParam(type, isDefault); }
void CVideoAttribute::resetChromaKeyColor() { chromaKey_->resetColor(); }
void CVideoAttribute::resetChromaKeyParam(int type) { chromaKey_->resetParam(type); }
void CVideoAttribute::resetChromaKey() { chromaKey_->reset(); }

// ---- overlay animation ----

void CVideoAttribute::setCompositingCallback(void* user, CompositingChanged callback) {
    compositing_->setCallback(user, std::move(callback));
}

double CVideoAttribute::defaultOverlayDuration() const {
    const double block = compositing_->getBlockDuration();
    return block > 1.999999 ? 1.0 : block / 2.0;
}

double CVideoAttribute::getOverlayAnimationDuration(bool which, bool* isDefault, double* max) {
    const double duration = compositing_->getFadeDuration(which);
    report(isDefault, near(duration, defaultOverlayDuration()));
    assign(max, std::min(compositing_->getBlockDuration(), CCompositing::kMaxFadeSeconds));
    return duration;
}

void CVideoAttribute::setOverlayAnimationDuration(bool which, bool* isDefault, double duration) {
    compositing_->setFadeDuration(which, isDefault, duration);
    transformer_->setFadeDuration(which, duration);
}

int CVideoAttribute::getOverlayAnimationDirection(bool which, bool* isDefault) {
    return transformer_->getFadeDirection(which, isDefault);
}

void CVideoAttribute::setOverlayAnimationDirection(bool which, int direction, bool* isDefault) {
    transformer_->setFadeDirection(which, direction, isDefault);
}

bool CVideoAttribute::isFadeInOutOverlay(bool which, bool* isDefault) {
    return compositing_->isFadeEnabled(which, isDefault);
}

void CVideoAttribute::setFadeInOutOverlay(bool which, bool enabled, bool* isDefault) {
    compositing_->setFadeEnabled(which, enabled, isDefault);
}

void CVideoAttribute::resetOverlayAnimation(bool which) {
    const double duration = defaultOverlayDuration();
    compositing_->setFadeDuration(which, nullptr, duration);
    compositing_->setFadeEnabled(which, false);
    transformer_->setFadeDirection(which, CVideoTransformer::kNoFade);
    transformer_->setFadeDuration(which, duration);
}

// ---- denoise and auto level ----

bool CVideoAttribute::setDenoiseEnabled(bool enabled) {
    denoise_->setDenoiseEnabled(enabled, nullptr);
    return denoise_->isValid();
}

bool CVideoAttribute::isDenoiseEnabled() { return denoise_->isDenoiseEnabled(nullptr); }

bool CVideoAttribute::setDenoiseParam(int type, bool* isDefault, double value) {
    bool isDefaultValue = false;
    denoise_->setParam(type, value, &isDefaultValue);
    report(isDefault, isDefaultValue);
    return isDefaultValue;
}

double CVideoAttribute::getDenoiseParam(int type, bool* isDefault, double* min, double* max,
                                        std::pair<int, int>* pair) {
    if (pair != nullptr) {
        *pair = {1, 10};
    }
    return denoise_->getParam(type, isDefault, min, max);
}

void CVideoAttribute::resetDenoiseParam(int type) { denoise_->resetParam(type); }
void CVideoAttribute::resetDenoise() { denoise_->resetDenoise(); }

bool CVideoAttribute::setAutoLevelEnabled(bool enabled) {
    denoise_->setAutoLevelEnabled(enabled, nullptr);
    return denoise_->isValid();
}

bool CVideoAttribute::isAutoLevelEnabled() { return denoise_->isAutoLevelEnabled(nullptr); }

void CVideoAttribute::setAutoLevelValue(bool* isDefault, double value) {
    denoise_->setAutoLevelK1(static_cast<float>(value), nullptr);
    report(isDefault, near(value, Denoise::kDefaultAutoLevelK1));
}

float CVideoAttribute::getAutoLevelValue(bool* isDefault) { return denoise_->getAutoLevelK1(isDefault); }

bool CVideoAttribute::resetAutoLevelParam() {
    denoise_->resetAutoLevelK1();
    return denoise_->isValid();
}

bool CVideoAttribute::resetAutoLevel() {
    denoise_->resetAutoLevel();
    return denoise_->isValid();
}

// ---- sharpen ----

void CVideoAttribute::setSharpenEnable(bool enabled) { sharpen_->setEnabled(enabled); }
bool CVideoAttribute::isSharpenEnabled() { return sharpen_->isEnabled(); }

void CVideoAttribute::setSharpenValue(int type, int value, bool* isDefault) {
    sharpen_->setValue(type, value, isDefault);
}

int CVideoAttribute::getSharpenValue(int type, bool* isDefault, int* min, int* max) {
    return sharpen_->getValueRange(type, isDefault, min, max, nullptr, nullptr);
}

void CVideoAttribute::resetSharpenValue(int type) { sharpen_->resetValue(type); }
void CVideoAttribute::resetSharpen() { sharpen_->reset(); }
