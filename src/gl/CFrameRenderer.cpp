/*
 * Composites one frame tree into an RGBA output texture with OpenGL. render() offers the tree to a
 * row of shortcuts; one that answers true has put the finished picture in output_, and when none
 * does the output is cleared and prepareTargets walks the tree, calling drawNode to blend pictures
 * onto their targets. The shortcuts fill the output with pixels made on the processor or with GL
 * passes, while chain_ decides which trees qualify and draws the clips themselves. The work
 * textures and mainFbo_ are shared by these paths, so a picture left in one lasts only until the
 * next step that draws there. readBack_ separates the export from the preview: it closes several
 * shortcuts and makes each rendered frame end in a readback and a swap of the two outputs.
 */
#include "gl/CFrameRenderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/CLog.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/FrameBufferObject.h"
#include "gl/IClipRenderChain.h"
#include "gl/ISubtitleEntryPoints.h"
#include "gl/MixedClipsPass.h"
#include "gl/SharedEffectDraw.h"
#include "gl/TitlePicture.h"
#include "gl/TransitionMix.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr const char* kSource = "CFrameRenderer.cpp";
std::atomic<CFrameRenderer::ChainFactory> gChainFactory{nullptr};
// Shared by all renderers, so the missing chain is logged once per process and not for each node
// of each frame.
std::atomic<bool> gMissingChainLogged{false};

}  // namespace

// The factory is read only in the constructor, so setting it later has no effect on renderers that
// exist already.
void CFrameRenderer::setChainFactory(ChainFactory factory) { gChainFactory.store(factory); }

// A chain passed in takes precedence over the factory. With neither, chain_ stays null: the
// shortcuts decline, drawNode leaves media out, and text is still drawn.
CFrameRenderer::CFrameRenderer(bool readBack, std::unique_ptr<IClipRenderChain> chain)
    : output_(std::make_unique<VideoTexture>(false)),
      secondOutput_(std::make_unique<VideoTexture>(false)),
      preview_(std::make_unique<VideoTexture>(false)),
      workA_(std::make_unique<VideoTexture>(false)),
      workB_(std::make_unique<VideoTexture>(false)),
      workC_(std::make_unique<VideoTexture>(false)),
      mainFbo_(std::make_unique<FrameBufferObject>(this)),
      textFbo_(std::make_unique<FrameBufferObject>(this)),
      chain_(std::move(chain)),
      subtitles_(ISubtitleEntryPoints::installed()),
      readBack_(readBack) {
    if (!chain_) {
        if (ChainFactory factory = gChainFactory.load(); factory != nullptr) {
            chain_ = factory();
        }
    }
    output_->setKeepClearColor(true);
    secondOutput_->setKeepClearColor(true);
    mainFbo_->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    textFbo_->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The blend function is set once, here; drawNode only switches GL_BLEND on and off and relies
    // on this setting being in force.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The GL names are released before the objects that hold them are destroyed, so this has to run
// with the GL context current. The framebuffers hold a pointer to this renderer and go while it is
// still whole.
CFrameRenderer::~CFrameRenderer() {
    for (auto* texture : {&output_, &secondOutput_, &preview_, &workA_, &workB_, &workC_}) {
        (*texture)->releaseGL();
        texture->reset();
    }
    mainFbo_.reset();
    textFbo_.reset();
    chain_.reset();
    mixPass_.reset();
}

void CFrameRenderer::setCanvasSize(int width, int height) {
    canvasWidth_ = width;
    canvasHeight_ = height;
}

// Only the main framebuffer takes the colour. The text framebuffer keeps the transparent black
// from the constructor, so text is drawn on a transparent ground whatever the background is.
void CFrameRenderer::setClearColor(float r, float g, float b, float a) { mainFbo_->setClearColor(r, g, b, a); }

void CFrameRenderer::setDrawBackground(bool draw) {
    mainFbo_->setDrawBackground(draw);
    textFbo_->setDrawBackground(draw);
}

// A null argument goes back to the installed entry points.
void CFrameRenderer::setSubtitleEntryPoints(std::shared_ptr<ISubtitleEntryPoints> entryPoints) {
    subtitles_ = entryPoints ? std::move(entryPoints) : ISubtitleEntryPoints::installed();
}

// The pointers stay owned by the renderer. When reading back, output_ changes places after each
// frame: frame 1 is drawn into A and leaves B here, frame 2 is drawn into B and leaves A, whose
// readback began one frame earlier. Ask again after each render instead of keeping the pointer.
VideoTexture* CFrameRenderer::getOutputTexture(FrameBufferObject** fbo) const {
    if (fbo != nullptr) {
        *fbo = mainFbo_.get();
    }
    return output_.get();
}

VideoTexture* CFrameRenderer::getPreviewTexture(FrameBufferObject** fbo) const {
    if (fbo != nullptr) {
        *fbo = mainFbo_.get();
    }
    return preview_.get();
}

void CFrameRenderer::swapOutput() {
    if (readBack_) {
        std::swap(output_, secondOutput_);
    }
}

// Starts the readback while the output is attached to the framebuffer, then swaps, so the next
// frame is drawn into the other texture and not over the one being read. On failure nothing is
// swapped and render() passes the false on.
bool CFrameRenderer::startReadback() {
    if (!mainFbo_->bind(output_.get(), false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        CLogLog1(LOG_ERROR, kSource, __LINE__, "the output cannot be read back");
        return false;
    }
    output_->beginReadback();
    mainFbo_->unbind(true);
    swapOutput();
    return true;
}

bool CFrameRenderer::render(FrameNode* node, int width, int height, const OverlayFn& overlay, double scale) {
    setViewport(width, height, scale);
    output_->allocateRGBA(width, height);
    // An untouched clip covers the whole output with an opaque picture: nothing to clear beneath it.
    FramePath path = FramePath::Empty;
    // The first shortcut to answer true ends the search, so the order decides which one takes a
    // tree that several could draw. A shortcut may have touched the output or a work texture
    // before it declined; that does no harm, as the next one draws over it or the output is
    // cleared below.
    if (node != nullptr && !node->isEmpty()) {
        path = drawUnchangedClip(node)        ? FramePath::UnchangedClip
               : drawMixedClips(node)         ? FramePath::MixedClips
               : drawColourFilteredClip(node) ? FramePath::ColourFiltered
               : drawTitledClip(node)         ? FramePath::TitledClip
               : drawLayeredClips(node)       ? FramePath::LayeredClips
               : drawProcessorFrame(node)     ? FramePath::ProcessorFrame
                                              : FramePath::FullChain;
    }
    ++framesByPath_[static_cast<size_t>(path)];
    // A shortcut has already put the whole picture in the output, and clearing now would wipe it.
    // An empty tree and the full chain both need the cleared ground.
    const bool direct = path != FramePath::Empty && path != FramePath::FullChain;
    if (!direct && !mainFbo_->clearTexture(output_.get(), -1.0f, -1.0f, -1.0f, -1.0f)) {
        CLogLog1(LOG_ERROR, kSource, __LINE__, "the output cannot be cleared");
        return false;
    }
    // No tree at all: the textures are emptied but the VideoTexture objects stay, unlike in the
    // destructor, so the renderer can be used again. Nothing is read back and the outputs are not
    // swapped.
    if (node == nullptr) {
        for (auto* texture : {&output_, &secondOutput_, &preview_, &workA_, &workB_, &workC_}) {
            (*texture)->reset();
        }
        return true;
    }
    bool ok = true;
    // An empty tree keeps the cleared output and gets no preview or overlay, yet it is still read
    // back below, so the export receives a blank frame for it.
    if (!node->isEmpty()) {
        output_->setFilled();
        if (!direct) {
            prepareTargets(node, output_.get());
        }
        // The overlay draws on the small preview copy, never on the output, so it does not reach
        // the picture that is read back.
        if (overlay) {
            renderPreview(width, height);
            if (mainFbo_->bind(preview_.get(), false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
                overlay();
                mainFbo_->unbind(true);
            }
        }
    }
    // This comes after the preview because startReadback() swaps output_; done earlier,
    // renderPreview() would copy the other texture.
    if (readBack_) {
        ok = startReadback();
    }
    mainFbo_->unbind(true);
    return ok;
}

// Gets a clip ready for a single conversion pass and returns its texture with the planes uploaded.
// Null has two meanings: with *filled set, the processor has already put the converted picture in
// fillTarget (or the output when that is null); otherwise the clip does not qualify. Callers that
// pass `filled` must therefore test it before the pointer.
VideoTexture* CFrameRenderer::directSource(FrameNode* clip, bool* eightBit, bool* filled, VideoTexture* fillTarget,
                                           const std::function<void(uint8_t* pixels, int count)>& change) {
    if (clip == nullptr || clip->frame == nullptr) {
        return nullptr;
    }
    *eightBit = clip->isYuv420p() || clip->isNv12();
    if (!*eightBit && !clip->isYuv420p10() && !clip->isP010()) {
        return nullptr;
    }
    const int pictureWidth = clip->frame->width;
    int pictureHeight = clip->frame->height;
    if (!clip->shownInOwnShape()) {
        // The height the picture is shown with, rounded to the nearest pixel: 720 wide at an
        // aspect of 4:3 gives 540, whatever the stored height. The bounds below are tested against
        // this height.
        pictureHeight = static_cast<int>(pictureWidth / clip->displayAspect + 0.5);
    }
    // The clip chain scales a picture larger than the canvas with the base transform's own kernel and
    // one magnified more than twice with a cubic kernel; both stay with the chain. Within those bounds
    // its passes come down to one linear resampling, which a single pass does at the output's size.
    if (pictureWidth <= 0 || pictureHeight <= 0 || pictureWidth > canvasWidth_ || pictureHeight > canvasHeight_ ||
        width() > 2 * pictureWidth || height() > 2 * pictureHeight) {
        // For an output 1920 wide, a picture 960 wide still passes, while one of 959 is refused
        // because 1920 exceeds 1918.
        return nullptr;
    }
    VideoTexture* source = clip->getTexture();
    if (source == nullptr) {
        return nullptr;
    }
    // Tried only for callers that pass `filled`. A failed fill is no error: the code goes on to
    // the uploaded texture.
    if (const AVFrame* picture = filled != nullptr ? outputSizedPicture(clip, 0) : nullptr; picture != nullptr) {
        VideoTexture* fill = fillTarget != nullptr ? fillTarget : output_.get();
        fill->allocateRGBA(width(), height());
        const CColorParameter colour = eightBitColour(clip->colour, clip->frame->format);
        if (change ? fill->fillFromYuv(picture, colour, change) : fill->fillFromYuv(picture, colour)) {
            *filled = true;
            return nullptr;
        }
    }
    // The flag makes the upload finish once per node, and drawNode tests the same flag. A picture
    // filled by the processor returned above, so its upload is left unfinished and the flag stays
    // false.
    if (!clip->uploaded) {
        source->finishPboUpload();
        clip->uploaded = true;
    }
    if (source->yTexture() == 0 || source->uTexture() == 0) {
        return nullptr;
    }
    return source;
}

// True for an 8-bit picture that matches the output pixel for pixel. As the sizes are equal by
// then, the canvas test only matters when the output is larger than the canvas.
bool CFrameRenderer::fillsOutputAsItIs(const FrameNode* clip) const {
    if (clip == nullptr || clip->frame == nullptr || !(clip->isYuv420p() || clip->isNv12())) {
        return false;
    }
    const int pictureWidth = clip->frame->width;
    const int pictureHeight = clip->frame->height;
    return clip->shownInOwnShape() && pictureWidth == width() && pictureHeight == height() && pictureWidth <= canvasWidth_ &&
           pictureHeight <= canvasHeight_;
}

// The clip's picture at the output's size for conversion on the processor: its own frame when that
// fits, else an enlarged one, or null. The caller must not free it. `slot` picks the enlarger, so
// two pictures needed at the same time must use different slots.
const AVFrame* CFrameRenderer::outputSizedPicture(const FrameNode* clip, int slot) {
    if (fillsOutputAsItIs(clip)) {
        return clip->frame;
    }
    // When reading back, only a picture that already has the output's size is accepted; nothing is
    // enlarged on the processor for the export.
    if (readBack_ || clip == nullptr || clip->frame == nullptr || !(clip->isYuv420p() || clip->isNv12()) ||
        !clip->shownInOwnShape() || clip->frame->width > canvasWidth_ || clip->frame->height > canvasHeight_ ||
        !yuvrgba::enlargedOnto(clip->frame->width, clip->frame->height, width(), height())) {
        return nullptr;
    }
    return enlargers_[slot].atSize(clip->frame, width(), height());
}

bool CFrameRenderer::drawUnchangedClip(FrameNode* tree) {
    // The export hands such pictures to its encoder before they reach a renderer; the built-in
    // controls' masks show pictures other than the clip's own settings describe.
    if (readBack_ || !chain_ || ctrlMask_ != 0xffff) {
        return false;
    }
    FrameNode* clip = chain_->unchangedClip(tree);
    // A clip that is not wholly unchanged may still be just a crop, which is then counted as
    // UnchangedClip too.
    if (clip == nullptr) {
        return drawCroppedClip(tree);
    }
    bool eightBit = false;
    bool filled = false;
    VideoTexture* source = directSource(clip, &eightBit, &filled);
    if (filled) {
        return true;
    }
    return source != nullptr && drawConverted(clip, source, eightBit, output_.get());
}

// Relies on drawUnchangedClip having checked that chain_ exists, that nothing is read back and
// that the control mask is at its full value; it tests none of these itself.
bool CFrameRenderer::drawCroppedClip(FrameNode* tree) {
    const IClipRenderChain::CroppedClip cropped = chain_->croppedClip(tree);
    const FrameNode* clip = cropped.clip;
    // Within the bounds directSource keeps to: the chain converts the picture, copies the window
    // texel for texel and enlarges it at most twice with one linear resampling.
    if (clip == nullptr || clip->frame == nullptr || !(clip->isYuv420p() || clip->isNv12()) ||
        !clip->shownInOwnShape() || clip->frame->width > canvasWidth_ || clip->frame->height > canvasHeight_) {
        return false;
    }
    // `picture` may point straight at this window, so the shared pointer has to live until
    // fillFromYuv has run.
    const std::shared_ptr<const AVFrame> window = yuvrgba::croppedMiddle(clip->frame, cropped.width, cropped.height);
    if (window == nullptr || !yuvrgba::convertible(window.get())) {
        return false;
    }
    const AVFrame* picture = nullptr;
    if (window->width == width() && window->height == height()) {
        picture = window.get();
    } else if (yuvrgba::enlargedOnto(window->width, window->height, width(), height())) {
        picture = enlargers_[0].atSize(window.get(), width(), height());
    }
    if (picture == nullptr) {
        return false;
    }
    output_->allocateRGBA(width(), height());
    return output_->fillFromYuv(picture, eightBitColour(clip->colour, clip->frame->format));
}

// Converts the uploaded planes into `target` at the output's size. It uses mainFbo_, so no other
// texture may be bound there when it is called.
bool CFrameRenderer::drawConverted(FrameNode* clip, VideoTexture* source, bool eightBit, VideoTexture* target) {
    target->allocateRGBA(width(), height());
    if (!mainFbo_->bind(target, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return false;
    }
    // Both 8-bit layouts go through the same program with a Y and one chroma texture; only planar
    // 10-bit takes a third.
    if (eightBit) {
        drawNv12(source->yTexture(), source->uTexture(), eightBitColour(clip->colour, clip->frame->format));
    } else if (clip->isYuv420p10()) {
        drawYuv420p10(source->yTexture(), source->uTexture(), source->vTexture(), clip->colour);
    } else {
        drawP010(source->yTexture(), source->uTexture(), clip->colour);
    }
    mainFbo_->unbind(true);
    return true;
}

bool CFrameRenderer::drawColourFilteredClip(FrameNode* tree) {
    // The built-in controls' masks show pictures other than the clip's own settings describe. The
    // export composites these frames too (its encoder takes only untouched pictures as decoded).
    if (!chain_ || ctrlMask_ != 0xffff) {
        return false;
    }
    FrameNode* clip = chain_->colourFilteredClip(tree);
    if (clip == nullptr) {
        return false;
    }
    // The picture at the output's size in the first work texture: for the preview on the processor
    // when it is 8-bit of that very size, else with the conversion program resampling it there (the
    // export keeps the program, as for its mixed frames). When the processor converts it and the
    // filters have a processor form, they change the rows as they are converted, straight into the
    // output: no filter pass then.
    bool eightBit = false;
    bool filled = false;
    // Empty when reading back or when the filters have no processor form; the tests of `change`
    // below then choose the filter passes.
    const std::function<void(uint8_t*, int)> change =
        readBack_ ? std::function<void(uint8_t*, int)>{} : chain_->processorColourFilters(clip);
    VideoTexture* source = directSource(clip, &eightBit, readBack_ ? nullptr : &filled,
                                        change ? output_.get() : workA_.get(), change);
    // Three outcomes: filled with `change`, the output is finished; filled without it, the
    // converted picture waits in workA_ for the filters; not filled, the program converts it into
    // workA_ first, even if `change` exists.
    if (filled && change) {
        return true;
    }
    if (!filled && (source == nullptr || !drawConverted(clip, source, eightBit, workA_.get()))) {
        return false;
    }
    // The clip's picture is already converted in workA_, so the targets carry no source texture.
    return chain_->renderColourFilters(clip, clipTargets(nullptr, output_.get()), workA_.get(), output_.get(),
                                       width(), height());
}

// The layers are painted at the canvas size and uploaded unscaled, hence the demand that output
// and canvas are equal.
bool CFrameRenderer::drawLayeredClips(FrameNode* tree) {
    if (readBack_ || !chain_ || ctrlMask_ != 0xffff || width() != canvasWidth_ || height() != canvasHeight_) {
        return false;
    }
    const std::optional<layered::Layers> layers = chain_->layeredClips(tree, canvasWidth_, canvasHeight_);
    if (!layers) {
        return false;
    }
    if (drawLayerPixels(*layers) == nullptr) {
        return false;
    }
    output_->allocateRGBA(width(), height());
    return output_->fillFromPixels(layerPixels_.data(), canvasWidth_, canvasHeight_);
}

// Paints the layers into layerPixels_, or finds them there from an earlier call. The returned
// pointer belongs to the renderer and holds until the next call, which may resize or repaint the
// buffer. A 1920 by 1080 canvas takes rows of 7680 bytes, 8294400 in all.
const uint8_t* CFrameRenderer::drawLayerPixels(const layered::Layers& layers) {
    const size_t stride = static_cast<size_t>(canvasWidth_) * 4;
    const size_t size = stride * static_cast<size_t>(canvasHeight_);
    // A still shown as in the frame before: its pixels are there already.
    if (layerPixels_.size() == size && layerPixelsStill_.same(layers)) {
        ++stillsShownAgain_;
        return layerPixels_.data();
    }
    layerPixels_.resize(size);
    if (!layerPainter_.draw(layers, layerPixels_.data(), static_cast<int>(stride))) {
        // The buffer may be partly painted now; without dropping the record, the next frame with
        // the same layers would show it as a finished still.
        layerPixelsStill_.drop();
        return nullptr;
    }
    layerPixelsStill_.keep(layers);
    return layerPixels_.data();
}

bool CFrameRenderer::drawProcessorFrame(FrameNode* tree) {
    if (readBack_ || !chain_ || ctrlMask_ != 0xffff || width() != canvasWidth_ || height() != canvasHeight_) {
        return false;
    }
    std::array<float, 4> colour{};
    mainFbo_->getClearColor(&colour[0], &colour[1], &colour[2], &colour[3]);
    // The chain gets the background as bytes, so that it can plan the frame on the same colour the
    // full path clears the output to.
    const std::array<uint8_t, 4> clear = storedColourBytes(colour);
    const IClipRenderChain::ProcessorFrame frame = chain_->processorFrame(tree, canvasWidth_, canvasHeight_, clear);
    const uint8_t* pixels = nullptr;
    // A mix takes precedence over layers, and either is used only if it was planned for the
    // current canvas size; otherwise the frame goes to the full chain.
    if (frame.mix) {
        pixels = frame.mix->canvasWidth() == canvasWidth_ && frame.mix->canvasHeight() == canvasHeight_
                     ? mixPainter_.draw(*frame.mix)
                     : nullptr;
    } else if (frame.layers && frame.layers->width() == canvasWidth_ && frame.layers->height() == canvasHeight_) {
        pixels = drawLayerPixels(*frame.layers);
    }
    if (pixels == nullptr) {
        return false;
    }
    output_->allocateRGBA(width(), height());
    return output_->fillFromPixels(pixels, canvasWidth_, canvasHeight_);
}

// Bundles borrowed pointers and the current mask and viewport for one call into the chain. It is
// built anew each time, since the size, the mask and the output texture can change between frames.
ClipRenderTargets CFrameRenderer::clipTargets(VideoTexture* source, VideoTexture* target) {
    ClipRenderTargets targets;
    targets.painter = this;
    targets.ctrlMask = ctrlMask_;
    targets.fbo = mainFbo_.get();
    targets.quadVao = quadVertexArray();
    targets.workA = workA_.get();
    targets.workB = workB_.get();
    targets.workC = workC_.get();
    targets.source = source;
    targets.target = target;
    targets.viewportWidth = width();
    targets.viewportHeight = height();
    return targets;
}

bool CFrameRenderer::drawMixedClips(FrameNode* tree) {
    // The export composites these frames too (no clip of them goes to its encoder as decoded): the
    // one pass serves it as it serves the preview.
    if (!chain_ || ctrlMask_ != 0xffff) {
        return false;
    }
    const IClipRenderChain::MixedClips clips = chain_->mixedClips(tree);
    if (clips.from == nullptr || clips.to == nullptr || clips.mix == nullptr || clips.from->frame == nullptr ||
        clips.to->frame == nullptr) {
        return false;
    }
    const std::optional<TransitionMix>& mix = clips.weights;
    if (!mix) {
        return false;
    }
    const MixWeights weights = mix->weightsAt(clips.mix->progress);
    const CColorParameter fromColour = eightBitColour(clips.from->colour, clips.from->frame->format);
    const CColorParameter toColour = eightBitColour(clips.to->colour, clips.to->frame->format);
    // Both pictures of the output's own size (or enlarged onto it on the processor): converted and
    // mixed on the processor straight into the preview's output (the export keeps the pass, whose
    // picture it reads back anyway).
    if (!readBack_) {
        // Separate slots keep the second enlargement from overwriting the first, as both pictures
        // are read together in fillFromMix. The second is not prepared when the first is
        // unavailable.
        const AVFrame* fromPicture = outputSizedPicture(clips.from, 0);
        const AVFrame* toPicture = fromPicture != nullptr ? outputSizedPicture(clips.to, 1) : nullptr;
        if (toPicture != nullptr && output_->fillFromMix(fromPicture, fromColour, toPicture, toColour,
                                                         {weights.from, weights.to, weights.colour}, mix->colour)) {
            return true;
        }
    }
    bool fromEightBit = false;
    bool toEightBit = false;
    // No `filled` is passed, so directSource cannot convert one clip into the output; this pass
    // needs the plane textures of both.
    VideoTexture* from = directSource(clips.from, &fromEightBit);
    VideoTexture* to = from != nullptr ? directSource(clips.to, &toEightBit) : nullptr;
    // Both pictures converted in one program: 8-bit 4:2:0 (planar or NV12) on both sides.
    if (to == nullptr || !fromEightBit || !toEightBit) {
        return false;
    }
    if (!mixPass_) {
        mixPass_ = std::make_unique<MixedClipsPass>();
    }
    if (!mainFbo_->bind(output_.get(), false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return false;
    }
    const MixedClipsPass::Side sides[2] = {{from->yTexture(), from->uTexture(), fromColour},
                                           {to->yTexture(), to->uTexture(), toColour}};
    const bool drawn = mixPass_->draw(quadVertexArray(), sides[0], sides[1], weights, mix->colour);
    mainFbo_->unbind(true);
    return drawn;
}

// Draws a text into workC_ on the text framebuffer's clear colour. On true textFbo_ is still bound
// and the caller must unbind it: drawTitle reads the pixels first, drawNode unbinds at once.
bool CFrameRenderer::drawTextAlone(FrameNode* text, int width, int height) {
    workC_->allocateRGBA(width, height);
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    textFbo_->getClearColor(&r, &g, &b, &a);
    if (!textFbo_->bind(workC_.get(), true, true, r, g, b, a)) {
        return false;
    }
    const auto timeMs = text->sourceTimeMs();
    const int answer = subtitles_->rendering(assRendererSlot(), titleRendererSlot(), text->textSource, 0, timeMs,
                                             width, height, canvasWidth_, canvasHeight_);
    // The controls belong to the preview; the export never calls into them.
    if (answer == 1 && !readBack_ && subtitleRefresh_) {
        subtitleRefresh_(text);
    }
    // True says that workC_ was prepared and bound, whatever the subtitle library answered; a text
    // that draws nothing leaves just the cleared ground.
    return true;
}

// Renders a text once and keeps its pixels in `into` under `key`. Each failure releases `into`, so
// that an older title cannot be taken for this one.
bool CFrameRenderer::drawTitle(FrameNode* text, int width, int height, TitlePicture* into, std::string key) {
    if (into == nullptr) {
        return false;
    }
    if (text == nullptr || text->textSource == nullptr || width <= 0 || height <= 0) {
        into->release();
        return false;
    }
    if (this->width() != width || this->height() != height) {
        // The renderer keeps this viewport afterwards; render() sets its own at the start of each
        // frame.
        setViewport(width, height, scale());
    }
    // As drawNode draws a text.
    if (!drawTextAlone(text, width, height)) {
        into->release();
        return false;
    }
    uint8_t* bytes = nullptr;
    size_t length = 0;
    // The pixels have to be read before textFbo_ is unbound.
    const bool read = workC_->readPixelsAlloc(&bytes, &length);
    textFbo_->unbind(true);
    // Four bytes per pixel: a 1280 by 720 title must come back as exactly 3686400 bytes, or it is
    // not kept.
    const bool taken = read && length == static_cast<size_t>(width) * static_cast<size_t>(height) * 4 &&
                       into->take(bytes, width, height, std::move(key));
    // The buffer is freed on both outcomes, so nothing may use `bytes` after this.
    std::free(bytes);
    if (!taken) {
        into->release();
    }
    return taken;
}

bool CFrameRenderer::drawTitledClip(FrameNode* tree) {
    // The export blends its kept text on its encoder's frames; the controls' masks show other pictures.
    if (readBack_ || !chain_ || ctrlMask_ != 0xffff) {
        return false;
    }
    const IClipRenderChain::TitledClip titled = chain_->titledClip(tree);
    const AVFrame* picture = titled.clip != nullptr ? outputSizedPicture(titled.clip, 0) : nullptr;
    if (picture == nullptr || titled.text == nullptr) {
        return false;
    }
    const auto timeMs = titled.text->sourceTimeMs();
    std::string key = subtitles_->pictureKey(titled.text->textSource, timeMs, width(), height(), canvasWidth_,
                                             canvasHeight_);
    if (key.empty()) {
        return false;  // drawn each frame with its clip
    }
    if (!title_) {
        title_ = std::make_unique<TitlePicture>();
    }
    // While key and size stay the same, the kept title is blended again without calling the
    // subtitle library to draw; a new key or size redraws it.
    if (!title_->matches(key, width(), height()) &&
        !drawTitle(titled.text, width(), height(), title_.get(), key)) {
        return false;
    }
    output_->allocateRGBA(width(), height());
    return output_->fillFromYuv(picture, eightBitColour(titled.clip->colour, titled.clip->frame->format),
                                *title_);
}

void CFrameRenderer::renderPreview(int width, int height) {
    const int w = 200;
    // The preview is 200 wide with the output's proportions, rounded down: 1920 by 1080 gives 112.
    // The width test avoids a division by zero, and the height is raised to at least 1 below.
    const int h = width > 0 ? static_cast<int>(height * 200.0 / width) : 0;
    preview_->allocateRGBA(w, std::max(h, 1));
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    mainFbo_->getClearColor(&r, &g, &b, &a);
    if (mainFbo_->bind(preview_.get(), true, false, r, g, b, 0.0f)) {
        drawTexture(output_->getTexture());
        mainFbo_->unbind(true);
    }
}

void CFrameRenderer::prepareCanvas(VideoTexture* texture) {
    texture->allocateRGBA(width(), height());
    mainFbo_->clearTexture(texture, -1.0f, -1.0f, -1.0f, -1.0f);
    texture->setFilled();
}

// Works from the inside out: group inputs of this node's effects first, then its children, then
// the node itself, so each texture is complete before something samples it.
void CFrameRenderer::prepareTargets(FrameNode* node, VideoTexture* target) {
    for (const EffectLayer& layer : node->groupEffects) {
        for (FrameNode* input : layer.nodes) {
            // Only groups are composed here; drawLayers just clears other inputs when their
            // texture is empty.
            if (input == nullptr || !input->isGroup || input->getTexture() == nullptr) {
                continue;
            }
            VideoTexture* texture = input->getTexture();
            texture->allocateRGBA(width(), height());
            // Cleared even if the input turns out to be empty, so the effect samples blank pixels
            // and not the picture of an earlier frame.
            mainFbo_->clearTexture(texture, -1.0f, -1.0f, -1.0f, -1.0f);
            if (!input->isEmpty()) {
                prepareTargets(input, texture);
            }
        }
    }
    if (node->isGroup) {
        if (node->children.empty()) {
            return;
        }
        VideoTexture* own = node->getTexture();
        // Without effects a group needs no picture of its own and its children are drawn straight
        // onto the parent's target. With effects they are gathered in the group's texture, which
        // drawNode then passes through the effects.
        const bool direct = node->groupEffects.empty() || own == nullptr;
        if (own != nullptr && own == target) {
            own->setFilled();  // an effect's input: cleared just before
        } else if (own != nullptr) {
            prepareCanvas(own);
        }
        VideoTexture* childTarget = direct ? target : own;
        // Children are blended in list order, so later ones lie over earlier ones.
        for (FrameNode* child : node->children) {
            if (child != nullptr && !child->isEmpty()) {
                prepareTargets(child, childTarget);
            }
        }
        // The children are on the target already; going on to drawNode would draw the group a
        // second time.
        if (direct) {
            return;
        }
    }
    drawNode(node, target);
}

void CFrameRenderer::drawNode(FrameNode* node, VideoTexture* target) {
    if (node == nullptr || node->isEmpty() || target == nullptr) {
        return;
    }
    // A text is laid out at the target's size; for a clip these are replaced below by the size of
    // its frame or its texture.
    int w = std::max(target->getWidth(), 1);
    int h = std::max(target->getHeight(), 1);
    // The node's own picture, before its layers: the text's or the clip chain's.
    VideoTexture* picture = workC_.get();
    if (node->textSource != nullptr) {
        if (!drawTextAlone(node, w, h)) {
            return;
        }
        textFbo_->unbind(true);
    } else {
        VideoTexture* r = node->getTexture();
        if (r != nullptr && !node->uploaded) {
            r->finishPboUpload();
            node->uploaded = true;
        }
        if (r != nullptr && r->isEmpty()) {
            prepareCanvas(r);
        }
        if (node->frame != nullptr) {
            w = node->frame->width;
            h = node->frame->height;
        } else if (r != nullptr) {
            w = std::max(r->getWidth(), 1);
            h = std::max(r->getHeight(), 1);
        }
        if (!chain_) {
            if (!gMissingChainLogged.exchange(true)) {
                CLogLog1(LOG_ERROR, kSource, __LINE__, "no clip render chain is installed; media is not drawn");
            }
            return;
        }
        chain_->prepare(node, canvasWidth_, canvasHeight_, w, h);
        // For the preview an odd size is raised to the next even one, 853 to 854, but only after
        // prepare() has seen the real size.
        if (!readBack_) {
            w += w % 2;
            h += h % 2;
        }
        if (VideoTexture* drawn = chain_->render(node, clipTargets(r, target), w, h); drawn != nullptr) {
            picture = drawn;
        }
    }
    VideoTexture* result = drawLayers(node, target, picture, w, h);
    // The chain is given the target and may have drawn there itself; then nothing is left to copy.
    // Otherwise the result is blended over what earlier nodes put on the target.
    if (result != target && result->getTexture() != 0 &&
        mainFbo_->bind(target, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        glEnable(GL_BLEND);
        drawTexture(result->getTexture());
        glDisable(GL_BLEND);
        mainFbo_->unbind(true);
    }
}

// Runs the node's effects as passes that alternate between workA_ and workC_ and returns the
// texture with the last result, or `picture` itself when there are no effects.
VideoTexture* CFrameRenderer::drawLayers(FrameNode* node, VideoTexture* target, VideoTexture* picture,
                                         int width, int height) {
    VideoTexture* in = picture;
    VideoTexture* out = picture == workA_.get() ? workC_.get() : workA_.get();
    if (node->groupEffects.empty()) {
        return in;
    }
    // The background that effects may ask for: what the target held before this node (copied only
    // when one of the layers reads it).
    const bool background = target != nullptr && std::any_of(node->groupEffects.begin(), node->groupEffects.end(),
                                                              [](const EffectLayer& layer) {
                                                                  return layer.effect != nullptr &&
                                                                         (layer.effect->getType() &
                                                                          kVideoEffectBackgroundBit) != 0;
                                                              });
    // The copy goes to workB_ because the passes below write to workA_ and workC_ in turn.
    if (background) {
        mainFbo_->copyTexture(target, workB_.get());
    }
    for (const EffectLayer& layer : node->groupEffects) {
        // Skipping leaves `in` and `out` as they are, so the next layer reads the same picture.
        // Text nodes can get here without a chain, hence the null test.
        if (chain_ && chain_->layerChangesNothing(layer)) {
            continue;  // a pass that would leave every pixel as it is
        }
        out->allocateRGBA(width, height);
        for (FrameNode* input : layer.nodes) {
            if (input != nullptr && input->getTexture() != nullptr && input->getTexture()->isEmpty()) {
                prepareCanvas(input->getTexture());
            }
        }
        if (layer.effect != nullptr && mainFbo_->bind(out, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            // The order is what the effect sees: the picture so far, the inputs in layer order,
            // then the background. A missing input is passed as 0 so that later ones keep their
            // places: two inputs with the first missing give picture, 0, second input, background.
            std::vector<uint32_t> textures{in->getTexture()};
            for (FrameNode* input : layer.nodes) {
                VideoTexture* texture = input != nullptr ? input->getTexture() : nullptr;
                textures.push_back(texture != nullptr ? texture->getTexture() : 0);
            }
            if (background && (layer.effect->getType() & kVideoEffectBackgroundBit) != 0) {
                textures.push_back(workB_->getTexture());
            }
            DrawSharedEffect(*layer.effect, mainFbo_->getId(), quadVertexArray(), std::move(textures), layer.progress,
                             layer.duration, width, height);
            mainFbo_->unbind(true);
        }
        in = out;  // the next pass draws into the other work texture, never into the picture handed in
        // Starting from a picture in workC_, three layers draw into workA_, workC_ and workA_, and
        // workA_ is returned.
        out = in == workA_.get() ? workC_.get() : workA_.get();
    }
    return in;
}
