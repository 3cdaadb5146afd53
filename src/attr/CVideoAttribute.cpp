/*
 * Turns a decoded frame into the clip's finished picture by running it through a fixed chain of
 * filters, and passes the editor's settings on to the filter that owns each of them. render
 * converts and turns the frame first, then lets the filters draw back and forth between two work
 * textures. The same chain serves saving, loading and the two colour-only paths, one on the GPU
 * and one on the processor. The cropper, the transformer and the compositing filter share the
 * clip's timing, so setBaseInfo feeds them together and fade lengths are kept equal in two of
 * them. Copies own their filters and are cut off from the editor's callbacks.
 */
#include "attr/CVideoAttribute.h"

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

#include "base/CLog.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/SharedEffectDraw.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CLensCorrection.h"
#include "attr/lut/LutMgr.h"
#include "gl/ShaderCompiler.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoLUT.h"
#include "vfilter/CVideoTransformer.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"

namespace {

// An absolute tolerance, used for seconds, degrees and canvas fractions alike; setScale also takes
// it as the smallest scale.
constexpr double kTolerance = 1e-6;
// Stands in where no usable frame rate exists: pictures, a missing stream, and a rate that is
// unknown or rounds to zero.
constexpr int kVideoAttributeDefaultFrameRate = 25;

bool near(double a, double b) {
    return std::fabs(a - b) <= kTolerance;
}

// The out-parameters of the editor methods are optional; null means that the caller does not want
// the value.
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

// Two values with their ranges into optional out-parameters.
void assignRanges(const CVideoCropper::Range& a, const CVideoCropper::Range& b, double* aValue, double* bValue,
                  double* aMin, double* aMax, double* bMin, double* bMax) {
    assign(aValue, a.value);
    assign(bValue, b.value);
    assign(aMin, a.min);
    assign(aMax, a.max);
    assign(bMin, b.min);
    assign(bMax, b.max);
}

// The other of the two ping-pong textures.
VideoTexture* otherOf(VideoTexture* texture, VideoTexture* textureA, VideoTexture* textureB) {
    // Anything that is not textureA gives textureA, so a frame that is still in its source texture
    // is answered as well.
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
      videoLUT_(std::make_unique<CVideoLUT>()),
      colorEditor_(std::make_unique<CColorEditor>()),
      vignette_(std::make_unique<CVignetteEditor>()),
      transformer_(std::make_unique<CVideoTransformer>()),
      compositing_(std::make_unique<CCompositing>()),
      sharpen_(std::make_unique<CSharpen>()),
      denoise_(std::make_unique<Denoise>()) {
    // The cropper needs the kind of clip and its frame rate at construction, so it cannot be made
    // in the initialiser list with the other filters.
    const auto [isPicture, frameRate] = cropperTiming(resource, streamIndex);
    isPicture_ = isPicture;
    cropFrameRate_ = frameRate;
    cropper_ = std::make_unique<CVideoCropper>(isPicture, frameRate);
    // The chain holds plain pointers, so it is built only now that cropper_, the last filter to be
    // made, exists.
    buildChain();
}

// Every filter is duplicated, while the resource is the same one. The chain is built anew instead
// of being copied, because the other object's chain points at the other object's filters.
CVideoAttribute::CVideoAttribute(const CVideoAttribute& other)
    : IVideoAttribute(other.GetResource()),
      streamIndex_(other.streamIndex_),
      baseTransform_(std::make_unique<CBaseTransform>(*other.baseTransform_)),
      lensCorrection_(std::make_unique<CLensCorrection>(*other.lensCorrection_)),
      chromaKey_(std::make_unique<CChromaKey>(*other.chromaKey_)),
      videoLUT_(std::make_unique<CVideoLUT>(*other.videoLUT_)),
      colorEditor_(std::make_unique<CColorEditor>(*other.colorEditor_)),
      vignette_(std::make_unique<CVignetteEditor>(*other.vignette_)),
      cropper_(std::make_unique<CVideoCropper>(*other.cropper_)),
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

// Deleting the filters through unique_ptr needs their complete types, which the includes above
// provide.
CVideoAttribute::~CVideoAttribute() = default;

// The order is part of the look of a clip. The crop comes before the colour passes and the
// vignette, so these work on the cropped picture, and the transformer comes near the end, so they
// are done before the clip is placed on the canvas. render also uses the transformer's place to
// insert the clip effects. Saved data does not depend on the order, since Deserialization finds
// each filter by name.
void CVideoAttribute::buildChain() {
    chain_ = {lensCorrection_.get(), cropper_.get(), baseTransform_.get(), chromaKey_.get(),
              videoLUT_.get(),       colorEditor_.get(), sharpen_.get(),  denoise_.get(),
              vignette_.get(),       transformer_.get(), compositing_.get()};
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

// Assigns the contents of the filters and never replaces the objects, so the pointers in chain_
// stay good and operator= need not build the chain again.
void CVideoAttribute::copyFiltersFrom(const CVideoAttribute& other) {
    *baseTransform_ = *other.baseTransform_;
    *lensCorrection_ = *other.lensCorrection_;
    *chromaKey_ = *other.chromaKey_;
    *videoLUT_ = *other.videoLUT_;
    *colorEditor_ = *other.colorEditor_;
    *vignette_ = *other.vignette_;
    *cropper_ = *other.cropper_;
    *transformer_ = *other.transformer_;
    *compositing_ = *other.compositing_;
    *sharpen_ = *other.sharpen_;
    *denoise_ = *other.denoise_;
}

void CVideoAttribute::dropEditorCallbacks() {
    // The copy belongs to no editor. The copied crop edit is ended without its commit, which
    // would resize the source attribute's transformer.
    transformer_->clearCallbacks();
    // The copied cropper may still hold the target-size callback that startCrop bound to the
    // source attribute's `this`. Starting with empty callbacks replaces it, which is why this call
    // must come before stopCrop.
    cropper_->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    cropper_->stopCrop();
    compositing_->setCallback(nullptr, nullptr);
}

// Returns whether the clip is a picture, and a whole frame rate above zero. No resource at all is
// treated as a picture, which is what createBuiltinPrograms relies on.
std::pair<bool, int> CVideoAttribute::cropperTiming(MediaFileResource* resource, int streamIndex) {
    if (resource == nullptr || resource->IsImage()) {
        return {true, kVideoAttributeDefaultFrameRate};
    }
    for (size_t i = 0; i < resource->GetTrackCount(); ++i) {
        auto* video = dynamic_cast<CVideoTrack*>(resource->GetTrack(i));
        // The stream is found by the index the track reports, not by its position in the list; the
        // cast skips tracks that are not video.
        if (video == nullptr || video->GetIndex() != streamIndex) {
            continue;
        }
        // Rounds to the nearest whole rate: 30000/1001 is 29.97 and becomes 30, 24000/1001 is
        // 23.98 and becomes 24. A zero denominator is caught before the division.
        const TrackRational rate = video->GetFrameRate();
        const double value = rate.den != 0 ? static_cast<double>(rate.num) / rate.den : 0.0;
        // An unknown rate (0/1) would put every key frame on a grid of zero width.
        const int rounded = std::isfinite(value) && value > 0.0 ? static_cast<int>(value + 0.5) : 0;
        return {false, rounded > 0 ? rounded : kVideoAttributeDefaultFrameRate};
    }
    return {false, kVideoAttributeDefaultFrameRate};
}

std::optional<std::pair<double, double>> CVideoAttribute::clampMotionTime(double s0, double s1, double fps,
                                                                          double start, double duration) {
    // The start is first brought into the range from s0 to s1; a start within the tolerance of s0
    // becomes s0 itself.
    if (start <= s0 + kTolerance) {
        start = s0;
    } else if (start > s1 + kTolerance) {
        start = s1;
    }
    const double clampedStart = start;
    // The two ends are left alone because a cut need not lie on a frame. The test of fps keeps the
    // next line from dividing by zero.
    if (!near(start, s0) && !near(start, s1) && fps > 0.0) {
        const double frame = 1.0 / fps;
        const double n = std::floor(start / frame);
        if (!near(start / frame, n)) {
            // A start less than 4 ms behind a frame falls back to it, a later one moves on to the
            // next frame. At 25 frames per second, with frames 0.04 s apart, 1.003 becomes 1.00
            // and 1.01 becomes 1.04.
            start = std::fabs(n * frame - start) < 0.004 ? n * frame : (n + 1.0) * frame;
        }
    }
    // At the end of the range nothing is left to animate, so there is no result and the callers
    // return an empty list.
    if (near(start, s1)) {
        return std::nullopt;
    }
    // A motion that runs past the end is shortened: in a range from 0 to 10, a start of 8 with a
    // duration of 5 keeps 2.
    if (clampedStart + duration > s1 + kTolerance) {
        duration = s1 - clampedStart;
    }
    return std::make_pair(start, duration);
}

// ---- ObjectAttribute ----

bool CVideoAttribute::Init() {
    // The duration is that of the whole resource; without a resource it is 0 and initialisation
    // still succeeds.
    Resource* resource = GetResource();
    trackDurationSec_ = resource != nullptr ? resource->GetDuration() : 0.0;
    return true;
}

ObjectAttribute* CVideoAttribute::Clone() {
    return new CVideoAttribute(*this);
}

// Null or an attribute of another type leaves this one unchanged, because the cast then gives
// null.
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
        // Each filter is saved under its own name, the key by which Deserialization looks it up,
        // so renaming a filter would orphan its saved values. The allocator argument makes the
        // document keep its own copy of the key.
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
    // All three required members are checked before the first one is stored, so a rejected value
    // leaves the attribute as it was.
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
    // Optional. When it is loaded as true, initBaseInfo later leaves the saved geometry alone
    // instead of fitting the clip to the canvas anew.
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
        // One unreadable filter makes the result -1, but the loop goes on so that the filters
        // after it still get their saved values.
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
    // These three work with the clip's times and must agree on them: motionTime reads the range
    // from the cropper, the getters below read it from compositing_.
    for (CVideoProperty* filter : {static_cast<CVideoProperty*>(cropper_.get()),
                                   static_cast<CVideoProperty*>(compositing_.get()),
                                   static_cast<CVideoProperty*>(transformer_.get())}) {
        filter->setBaseInfo(fileCuttedStartSec, fileCuttedDurationSec, fileTotalDurationSec, startDeltaSec,
                            endDeltaSec, blockDurationSec);
    }
    // Read only after compositing_ has received the new block length, so that the transformer gets
    // the fade lengths valid for it.
    transformer_->setFadeDuration(true, compositing_->getFadeDuration(true));
    transformer_->setFadeDuration(false, compositing_->getFadeDuration(false));
}

void CVideoAttribute::initBaseInfo(bool onOverlayTrack, int width, int height, std::pair<int, int> canvasSize,
                                   int rotation) {
    // The overlay flag is set on each call, ahead of the early return, because it must follow the
    // clip's track even when the geometry is already fixed.
    for (CVideoProperty* filter : chain_) {
        filter->setOverlay(onOverlayTrack);
    }
    // The rest runs once in the life of a clip. Repeating it would put the default fit over a
    // placement the user has changed or a project has loaded.
    if (baseInfoInited_) {
        return;
    }
    baseInfoInited_ = true;
    baseTransform_->setBaseInfo(width, height, rotation, true);
    // A quarter turn swaps the sides: 1920 x 1080 with a rotation of 90 counts as 1080 x 1920 for
    // the transformer, the cropper and the lens correction. Only baseTransform_ gets the unturned
    // size, together with the rotation itself.
    const bool upright = rotation % 180 == 0;
    const int w = upright ? width : height;
    const int h = upright ? height : width;
    transformer_->setBaseInfo(onOverlayTrack, w, h, canvasSize, true);
    cropper_->initBaseInfo(w, h);
    lensCorrection_->setAspect(w, h);
}

void CVideoAttribute::createBuiltinPrograms() {
    // A throwaway attribute without resource or stream serves to reach one filter of each kind
    // through the chain, so a filter added to buildChain gets its program made here without
    // further work.
    const CVideoAttribute attribute(nullptr, -1);
    for (CVideoProperty* filter : attribute.getFilters()) {
        filter->createProgram();
    }
}

void CVideoAttribute::resetAll() {
    baseTransform_->reset();
    lensCorrection_->reset();
    resetChromaKey();
    resetLut();
    resetColorValues();
    resetColorEditor();
    resetVignette();
    // The key-framed crop and the static crop are separate states of the cropper, and each needs
    // its own reset.
    resetDynamicCrop();
    resetStaticCrop();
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

// The cropper calls this through the callback handed over in startCrop, so that the transformer
// learns the new size while the crop is being edited.
void CVideoAttribute::onCropTargetSize(int width, int height) {
    transformer_->setTargetSize(width, height);
}

// ---- rendering ----

VideoTexture* CVideoAttribute::render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo,
                                      unsigned int quadVao, VideoTexture* textureA, VideoTexture* scratch,
                                      VideoTexture* textureB, VideoTexture* source, VideoTexture* background,
                                      FrameNode* node, int canvasWidth, int canvasHeight, int& width,
                                      int& height) {
    const int rotation = baseTransform_->getAngle();
    bool flip = false;
    // From here on `current` is the texture holding the latest picture and `free` the work texture
    // the next pass may overwrite. The two must never be the same, since a pass reads one while
    // drawing into the other.
    VideoTexture* current = source;
    const bool yuv420p = node->isYuv420p();
    const bool yuv420p10 = node->isYuv420p10();
    const bool nv12 = node->isNv12();
    const bool p010 = node->isP010();
    // The filters sample RGBA, so each of the four YUV layouts is first converted into textureA.
    // If the bind fails, `current` stays on the source.
    if (yuv420p || yuv420p10 || nv12 || p010) {
        textureA->allocateRGBA(width, height);
        if (fbo->bind(textureA, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            if (yuv420p || nv12) {
                // 4:2:0 chroma is interleaved at upload; the stream's matrix and range apply.
                painter->drawNv12(source->yTexture(), source->uTexture(),
                                  eightBitColour(node->colour, node->frame->format));
            } else if (yuv420p10) {
                painter->drawYuv420p10(source->yTexture(), source->uTexture(), source->vTexture(), node->colour);
            } else {
                painter->drawP010(source->yTexture(), source->uTexture(), node->colour);
            }
            fbo->unbind(true);
            current = textureA;
        }
    } else {
        // The vertical flip is looked up only for frames that skip the conversion above; for
        // converted frames `flip` stays false.
        flip = baseTransform_->isVFlip();
    }
    // textureA may hold the converted frame by now, so textureB is the one to draw into next.
    VideoTexture* free = textureB;

    // Rotation and flip are done in a single pass before the chain, so the filters see the picture
    // already turned. Afterwards the roles of the two work textures are exchanged.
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

    // The scale works from the cropped size in whole pixels (what the crop pass draws): the cropper's
    // size keeps the rounding's half pixel, which would shrink every uncropped frame that exactly
    // fills the canvas by one resampling pass.
    const auto [croppedWidth, croppedHeight] = cropper_->getCroppedSize(width, height);
    baseTransform_->updateScale(std::floor(croppedWidth), std::floor(croppedHeight), transformer_.get(), canvasWidth,
                                canvasHeight, ctrlMask);

    for (CVideoProperty* filter : chain_) {
        // Clip effects belong to the clip's own picture: they are drawn after crop and colour but
        // before the transformer places the clip on the canvas. The test sits inside the loop
        // because their position is defined by the transformer's place in the chain.
        if (filter == transformer_.get() && !node->clipEffects.empty()) {
            applyVideoEffects(node, current, free, textureA, textureB, background, fbo, quadVao, width, height);
        }
        // A filter returns true when it has drawn into `free`, and only then do the textures
        // change roles. After false the next filter reads the same `current`, so an inactive
        // filter costs no copy.
        if (filter->render(painter, ctrlMask, fbo, quadVao, free, current, background, scratch, node, canvasWidth,
                           canvasHeight, width, height)) {
            current = free;
            free = otherOf(current, textureA, textureB);
        }
    }

    if (current == textureA || current == textureB) {
        return current;
    }
    // No pass drew: an RGBA picture is handed on as it is (the renderer draws over none of the
    // pictures it gets); any other layout gets a copy in the work texture.
    if (current != nullptr && current->getLayout() == VTT_RGBA && current->getTexture() != 0) {
        return current;
    }
    // textureB can be overwritten here because `current` is known to be neither work texture.
    textureB->allocateRGBA(width, height);
    fbo->copyTexture(current, textureB);
    return textureB;
}

bool CVideoAttribute::renderColourFilters(CGLPainter* painter, FrameBufferObject* fbo, unsigned int quadVao,
                                          VideoTexture* picture, VideoTexture* workA, VideoTexture* workB,
                                          VideoTexture* scratch, VideoTexture* destination, FrameNode* node,
                                          int width, int height) {
    // Collected beforehand because the last pass has to be known: it draws straight into the
    // destination and saves a copy.
    std::vector<CVideoProperty*> passes;
    for (CVideoProperty* filter : chain_) {
        if (filter->isValid() && filter->changesColourPointwise()) {
            passes.push_back(filter);
        }
    }
    // False tells the caller that nothing was drawn, so the destination must not be used.
    if (passes.empty() || painter == nullptr || fbo == nullptr || picture == nullptr || destination == nullptr) {
        return false;
    }
    // Every pass covers its whole target with an opaque quad: what a target held before is never seen.
    const bool skipped = fbo->clearsSkipped();
    fbo->setClearsSkipped(true);
    // With blending on, a pass would mix with whatever the target held before, which is no longer
    // cleared.
    glDisable(GL_BLEND);
    VideoTexture* current = picture;
    for (size_t i = 0; i < passes.size(); ++i) {
        // The passes alternate between the work textures and the last goes to the destination.
        // With three passes the picture goes to workA, then workB, then the destination.
        VideoTexture* out = i + 1 == passes.size() ? destination : (current == workA ? workB : workA);
        // Fresh copies for each pass, so that a filter writing to its size arguments cannot change
        // the size the next one gets.
        int w = width;
        int h = height;
        if (passes[i]->render(painter, kCtrlMaskFull, fbo, quadVao, out, current, nullptr, scratch, node, width,
                              height, w, h)) {
            current = out;
        }
    }
    // Reached when the last pass did not draw. The result is then still in `current`, be it a work
    // texture or the untouched picture, and is copied so that the destination holds it in either
    // case.
    if (current != destination) {
        destination->allocateRGBA(width, height);
        if (fbo->bind(destination, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            painter->drawTexture(current->getTexture());
            fbo->unbind(true);
        }
    }
    // The setting belongs to the shared frame buffer object, so the value found on entry is put
    // back rather than simply false.
    fbo->setClearsSkipped(skipped);
    return true;
}

std::function<void(uint8_t* pixels, int count)> CVideoAttribute::processorColourFilters(std::string* identity) const {
    using Change = std::function<void(uint8_t* pixels, int count)>;
    // Picks the filters by the same test and in the same order as renderColourFilters, so that
    // both paths apply the same set.
    std::vector<Change> changes;
    std::string joined;
    bool told = true;  // whether every filter said what its change is made of
    for (const CVideoProperty* filter : chain_) {
        if (!filter->isValid() || !filter->changesColourPointwise()) {
            continue;
        }
        std::string own;
        Change change = filter->processorChange(identity != nullptr ? &own : nullptr);
        // One filter without a processor version makes the whole chain unavailable here, because
        // leaving it out would change the colours. The caller also gets an empty function when no
        // filter is active, so the empty result alone does not tell the two cases apart.
        if (!change) {
            if (identity != nullptr) {
                identity->clear();
            }
            return {};
        }
        changes.push_back(std::move(change));
        // One filter that cannot describe its change is enough to leave `identity` empty in the
        // end, since a partial description could match a different chain.
        told = told && !own.empty();
        // Each filter's part with its name and length, so that no two chains' parts run together alike.
        joined += filter->getName();
        joined += ' ';
        // A filter named N whose part is "abc" adds "N 3 abc" to the text.
        joined += std::to_string(own.size());
        joined += ' ';
        joined += own;
    }
    if (identity != nullptr) {
        *identity = told && !changes.empty() ? std::move(joined) : std::string{};
    }
    // A single change is handed out directly, without the cost of the loop around it.
    if (changes.size() <= 1) {
        return changes.empty() ? Change{} : std::move(changes.front());
    }
    // The changes are moved into the returned function, which therefore does not depend on the
    // local list. They run one after the other over the same pixels, each seeing the result of the
    // one before.
    return [changes = std::move(changes)](uint8_t* pixels, int count) {
        for (const Change& change : changes) {
            change(pixels, count);
        }
    };
}

void CVideoAttribute::applyVideoEffects(FrameNode* node, VideoTexture*& current, VideoTexture*& free,
                                        VideoTexture* textureA, VideoTexture* textureB, VideoTexture* background,
                                        FrameBufferObject* fbo, unsigned int quadVao, int width, int height) {
    // Each layer draws over the result of the one before. `current` and `free` are references, so
    // render continues with the last texture drawn here.
    for (const EffectLayer& layer : node->clipEffects) {
        if (layer.effect == nullptr) {
            continue;
        }
        free->allocateRGBA(width, height);
        // A layer that cannot be drawn is left out; `current` is unchanged and the picture simply
        // goes on without that effect.
        if (!fbo->bind(free, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            continue;
        }
        // An effect finds its inputs by position: the clip's picture first, then one entry for
        // each attached node, then the background if its type asks for one.
        std::vector<uint32_t> textures = {current->getTexture()};
        for (FrameNode* attached : layer.nodes) {
            VideoTexture* texture = attached != nullptr ? attached->getTexture() : nullptr;
            // A node without a picture still takes its place as texture 0, otherwise the inputs
            // after it would move up by one.
            textures.push_back(texture != nullptr ? texture->getTexture() : 0u);
        }
        // An empty background texture is no background.
        if (background != nullptr && background->getTexture() != 0 &&
            (layer.effect->getType() & kVideoEffectBackgroundBit) != 0) {
            textures.push_back(background->getTexture());
        }
        DrawSharedEffect(*layer.effect, fbo->getId(), quadVao, std::move(textures), layer.progress, layer.duration,
                         width, height);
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

// The editor counts the angle the opposite way round from the transformer, so 90 is stored as 270.
// An angle of 0 gives 360 and is wrapped to 0. The single subtraction is enough for angles from 0
// to 360.
void CVideoAttribute::setAngle(bool* isDefault, double angle) {
    double stored = 360.0 - angle;
    if (stored > 359.999999) {
        stored -= 360.0;
    }
    transformer_->setAngle(stored);
    report(isDefault, near(stored, 0.0) || near(stored, 360.0));
}

// `scale` is a ratio of areas, so each side gets its square root: scale 4 turns a fitted 0.8 x
// 0.45 into 1.6 x 0.9. The sign of `scale` is ignored, while the signs of the present size are
// kept on both axes.
void CVideoAttribute::setScale(bool* isDefault, double scale) {
    // A scale of zero would collapse the size to nothing; 1e-6 leaves each side at a thousandth of
    // its fitted length.
    const double s = std::fabs(scale) < kTolerance ? kTolerance : scale;
    const auto [fitX, fitY] = transformer_->getFitSize();
    const auto [sizeX, sizeY] = transformer_->getSize();
    const double factor = std::sqrt(std::fabs(s));
    transformer_->setSize(std::copysign(fitX * factor, sizeX), std::copysign(fitY * factor, sizeY));
    report(isDefault, near(std::fabs(s), 1.0));
}

// Positions are fractions of the canvas, and 0.5, 0.5 is the default.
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
    // The qualified name calls the version of NormalizedRect itself, even if the transformer has a
    // getAngle of its own. The result is turned back as in setAngle, 270 being shown as 90.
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
    // The inverse of setScale: a size of 1.6 x 0.9 against a fit of 0.8 x 0.45 is 1.44 / 0.36 = 4.
    // Without a fitted size yet the scale counts as 1 instead of dividing by zero.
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
    // The limits let the clip move until it just leaves the canvas: at xMin its rightmost corner
    // lies at 0, at xMax its leftmost corner lies at 1. For a centre of 0.5 and corners at 0.25
    // and 0.75 they are -0.25 and 1.25. The corners are used, not the size, so that a turned clip
    // is measured correctly.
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

// ---- crop ----

void CVideoAttribute::startCrop(void* user, CropChanged changed, CropEditBegins begins, CropEditEnds ends,
                                bool staticMode) {
    // The target-size callback is added here and not left to the editor. It captures `this`, which
    // is sound for this attribute's own cropper but not for a copied one; dropEditorCallbacks
    // takes it out of copies.
    cropper_->startCrop(
        user, std::move(changed), std::move(begins), std::move(ends),
        [this](int width, int height) { onCropTargetSize(width, height); }, staticMode);
}

void CVideoAttribute::stopCrop() { cropper_->stopCrop(); }
int CVideoAttribute::getCropRatio(double time) { return cropper_->getRatioMode(time); }
void CVideoAttribute::setCropRatio(int ratio, double time) { cropper_->setRatioMode(ratio, time); }

void CVideoAttribute::getCropSize(double* width, double* height, double* widthMin, double* widthMax,
                                  double* heightMin, double* heightMax, double time) {
    CVideoCropper::Range w;
    CVideoCropper::Range h;
    // When the cropper has no answer for this time, the out-parameters are not written, so callers
    // need to give them starting values.
    if (cropper_->getCropSize(time, w, h)) {
        assignRanges(w, h, width, height, widthMin, widthMax, heightMin, heightMax);
    }
}

// The cropper takes the value first and the time second, the reverse of this method. Both are
// doubles, so the compiler would not notice a mix-up.
void CVideoAttribute::setCropWidth(double time, double width) { cropper_->setCropWidth(width, time); }
void CVideoAttribute::setCropHeight(double time, double height) { cropper_->setCropHeight(height, time); }

void CVideoAttribute::getCropPos(double* x, double* y, double* xMin, double* xMax, double* yMin, double* yMax,
                                 double time) {
    CVideoCropper::Range rx;
    CVideoCropper::Range ry;
    if (cropper_->getCropPos(time, rx, ry)) {
        assignRanges(rx, ry, x, y, xMin, xMax, yMin, yMax);
    }
}

void CVideoAttribute::setCropPos(double time, double x, double y) { cropper_->setCropPos(time, x, y); }

double CVideoAttribute::getCropDegree(double* min, double* max, double time) {
    double low = 0.0;
    double high = 0.0;
    cropper_->getRotateRange(time, low, high);
    assign(min, low);
    assign(max, high);
    return cropper_->getRotateDegree(time);
}

// The begin and end calls frame a series of setCropDegree calls: the cropper remembers the crop
// size at the start and drops it at the end, so a begin without an end leaves an old size behind.
void CVideoAttribute::beginCropRotate(double time) { cropper_->rememberSize(time); }
void CVideoAttribute::endCropRotate() { cropper_->forgetSize(); }
void CVideoAttribute::setCropDegree(double time, double degree) { cropper_->setRotateDegree(time, degree); }
bool CVideoAttribute::isDynamicCropChanged() { return cropper_->hasDynamicNodes(); }
void CVideoAttribute::resetDynamicCrop() { cropper_->resetCrop(false); }
void CVideoAttribute::resetStaticCrop() { cropper_->resetCrop(true); }

// Gives out copies. Changing one has no effect on the crop; edits go through the methods below,
// which address a node by its time.
std::vector<CropNode> CVideoAttribute::getCropNodes() {
    std::vector<CropNode> nodes;
    for (const auto& [time, node] : cropper_->getDynamicNodes()) {
        nodes.push_back(node);
    }
    return nodes;
}

bool CVideoAttribute::canAddCropNodeAt(double time) { return cropper_->canAddNodeAt(time); }
double CVideoAttribute::addCropNodeAt(double time) { return cropper_->addNodeAt(time); }

void CVideoAttribute::queryCropNodeRange(double& min, double& max, double time) {
    cropper_->queryNodeRange(time, min, max);
}

void CVideoAttribute::moveCropNode(double from, double to) { cropper_->moveNode(from, to); }
void CVideoAttribute::deleteCropNode(double time) { cropper_->deleteNode(time); }

// The result stays at -1 if the cropper writes no time.
double CVideoAttribute::getChosenCropNode() {
    double time = -1.0;
    cropper_->getChosenNode(time);
    return time;
}

bool CVideoAttribute::chooseCropNode(double time) { return cropper_->chooseNode(time); }
void CVideoAttribute::cancelChosenCropNode() { cropper_->cancelChosenNode(); }

double CVideoAttribute::getCropNodeDuration(double* max, double time) {
    double longest = 0.0;
    const double duration = cropper_->getNodeDuration(time, longest);
    assign(max, longest);
    return duration;
}

void CVideoAttribute::setCropNodeDuration(double time, double duration) {
    cropper_->setNodeDuration(time, duration);
}

bool CVideoAttribute::isCropNodeSmooth(double time) { return cropper_->isNodeSmooth(time); }
void CVideoAttribute::setCropNodeSmooth(bool smooth, double time) { cropper_->setNodeSmooth(smooth, time); }
int CVideoAttribute::getCropSmoothType(double time) { return cropper_->getSmoothType(time); }
void CVideoAttribute::setCropSmoothType(int type, double time) { cropper_->setSmoothType(type, time); }

// ---- motion presets ----

std::vector<MotionPresetInfo> CVideoAttribute::getMotionPresets() {
    return cropper_->getMotionPresets();
}

std::optional<std::pair<double, double>> CVideoAttribute::motionTime(double start, double duration) const {
    // The range is the part of the file that the cut leaves, in file seconds: a cut starting at 5
    // and lasting 10 allows motions between 5 and 15.
    const double s0 = cropper_->getFileCuttedStart();
    return clampMotionTime(s0, s0 + cropper_->getFileCuttedDuration(), cropFrameRate_, start, duration);
}

std::vector<double> CVideoAttribute::previewMotion(const MotionPresetInfo& preset, double start, double duration) {
    // Uses the same clamping as addMotion, so the times shown in a preview are those the motion
    // would get when it is added.
    const auto time = motionTime(start, duration);
    if (!time) {
        return {};
    }
    return cropper_->getMotionPresetTimes(preset.id, time->first, time->second);
}

std::vector<double> CVideoAttribute::addMotion(const MotionPresetInfo& preset, double start, double duration) {
    const auto time = motionTime(start, duration);
    if (!time) {
        return {};
    }
    std::vector<double> times = cropper_->applyMotionPreset(preset.id, time->first, time->second);
    // The chosen node is given up only when the preset was really applied; after a failure the
    // user's selection stays.
    if (!times.empty()) {
        cropper_->cancelChosenNode();
    }
    return times;
}

// ---- LUT ----

void CVideoAttribute::setLutStrength(bool* isDefault, float strength) { videoLUT_->setStrength(strength, isDefault); }
float CVideoAttribute::getLutStrength(bool* isDefault) { return videoLUT_->getStrength(isDefault); }
void CVideoAttribute::resetLutStrength() { videoLUT_->resetStrength(); }
std::vector<LutDescriptor> CVideoAttribute::getAllLuts() { return videoLUT_->getAllLuts(); }
void CVideoAttribute::setLut(const std::string& name, bool* isEmpty) { videoLUT_->setLut(name, isEmpty); }
LutDescriptor CVideoAttribute::getLut(bool* isEmpty) { return videoLUT_->getLut(videoLUT_->getLutName(), isEmpty); }

void CVideoAttribute::setLutFavorite(const std::string& name, bool favorite) {
    videoLUT_->setFavorite(name, favorite);
}

bool CVideoAttribute::isLutFavorite(const std::string& name) { return videoLUT_->isFavorite(name); }

void CVideoAttribute::addLutToCategory(const std::string& name, const std::string& category) {
    videoLUT_->addCategory(name, category);
}

void CVideoAttribute::removeLutFromCategory(const std::string& name, const std::string& category) {
    videoLUT_->removeCategory(name, category);
}

LutDescriptor CVideoAttribute::setLutThumbnail(const std::string& name, const std::string& imagePath) {
    return videoLUT_->setThumbnail(name, imagePath);
}

std::string CVideoAttribute::importLutFile(const std::string& path, const std::string& group) {
    return videoLUT_->importLut(path, group);
}

void CVideoAttribute::deleteLut(const std::string& name, const std::string& group) {
    videoLUT_->deleteLut(name, group);
}

void CVideoAttribute::resetLut() { videoLUT_->reset(); }

// The LUT manager is one instance for the whole process. A callback set through this attribute is
// therefore not tied to its clip, and the same holds for the two setters below.
void CVideoAttribute::setLutProgressCallback(void* user, LutProgressCallback callback) {
    LutMgr::instance().setLutProgressCallback(user, callback);
}

void CVideoAttribute::setLutDoneCallback(void* user, LutDoneCallback callback) {
    LutMgr::instance().setLutDoneCallback(user, callback);
}

void CVideoAttribute::setLutChangedCallback(void* user, LutChangedCallback callback) {
    LutMgr::instance().setLutChangedCallback(user, callback);
}

// Stops the shared manager, which concerns every clip that uses LUTs and not this one alone.
void CVideoAttribute::stopLutManager() { LutMgr::instance().stop(); }

void CVideoAttribute::importLutFiles(const std::vector<std::string>& paths, const std::string& group) {
    videoLUT_->importLuts(paths, group);
}

void CVideoAttribute::deleteLuts(const std::vector<std::string>& names, const std::string& group) {
    videoLUT_->deleteLuts(names, group);
}

void CVideoAttribute::saveLutCatalogue() { videoLUT_->saveCatalogue(); }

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
    // The stored angles are read back so that the caller gets the diagonal the filter holds now,
    // not merely the argument repeated.
    lensCorrection_->getDegrees(storedH, storedV, storedD, nullptr);
    return storedD;
}

void CVideoAttribute::getFishEyeDegrees(double& h, double& v, double& d, bool* isDefault) {
    lensCorrection_->getDegrees(h, v, d, isDefault);
}

double CVideoAttribute::setFishEyeAdjustValue(bool* isDefault, double value) {
    lensCorrection_->setK2(value, isDefault);
    // Returned as the filter stores it, for the same reason as in setFishEyeDegrees.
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

// One second for blocks of about two seconds or more, half the block for shorter ones, so that a
// fade at each end never overlaps the other: a block of 1.2 s gives 0.6. The limit sits just below
// 2 so that a rounding error in a two-second block makes no difference.
double CVideoAttribute::defaultOverlayDuration() const {
    const double block = compositing_->getBlockDuration();
    return block > 1.999999 ? 1.0 : block / 2.0;
}

double CVideoAttribute::getOverlayAnimationDuration(bool which, bool* isDefault, double* max) {
    const double duration = compositing_->getFadeDuration(which);
    report(isDefault, near(duration, defaultOverlayDuration()));
    // A fade can be no longer than the block, nor longer than the fixed upper limit.
    assign(max, std::min(compositing_->getBlockDuration(), CCompositing::kMaxFadeSeconds));
    return duration;
}

// The opacity side and the movement side of an animation live in different filters and must run
// over the same time, so the length is written to both.
void CVideoAttribute::setOverlayAnimationDuration(bool which, bool* isDefault, double duration) {
    compositing_->setFadeDuration(which, isDefault, duration);
    transformer_->setFadeDuration(which, duration);
}

// The direction is kept by the transformer alone, whereas isFadeInOutOverlay asks the compositing
// filter, which holds the on/off state.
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

// The default length depends on the block, so it is worked out at the time of the reset. All four
// settings of this animation are put back: both copies of the length, the on/off state and the
// direction.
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
    // Denoise and auto level share one filter, so the result describes the filter as a whole and
    // not just the switch set here. The auto level methods below return it in the same sense.
    return denoise_->isValid();
}

bool CVideoAttribute::isDenoiseEnabled() { return denoise_->isDenoiseEnabled(nullptr); }

bool CVideoAttribute::setDenoiseParam(int type, bool* isDefault, double value) {
    // A local flag is needed because the result is also the return value, even when the caller
    // passes null.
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
    // The comparison uses the value as given, while the filter stores it as a float.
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
