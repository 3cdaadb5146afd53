#include "encoder/CGLEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include "attr/UnchangedClip.h"
#include "attr/lut/LutMgr.h"
#include "base/AllocatorTuning.h"
#include "base/CLog.h"
#include "base/UsableProcessors.h"
#include "encoder/EncoderStages.h"
#include "encoder/OutputMediaFile.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ISubtitleEntryPoints.h"
#include "gl/ShaderCompiler.h"
#include "gl/TexturePool.h"
#include "gl/TitlePicture.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"

namespace {

constexpr const char* kWriteFailed = "Writing frame failed!";

int64_t microseconds(double seconds) { return static_cast<int64_t>(seconds * 1000000.0); }

// FFmpeg's text for an allocation failure, also to standard error.
std::string allocationError(int code) {
    std::string text = encoder::ffmpegErrorText(code, 64);
    std::fprintf(stderr, "%s\n", text.c_str());
    return text;
}

// A writable frame of that format and size; null with FFmpeg's text in `error` when it cannot be
// allocated.
AVFrame* allocateFrame(int format, int width, int height, int align, std::string* error) {
    AVFrame* frame = av_frame_alloc();
    int code = AVERROR(ENOMEM);
    if (frame != nullptr) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        code = av_frame_get_buffer(frame, align);
        if (code >= 0) {
            code = av_frame_make_writable(frame);
        }
    }
    if (code < 0) {
        av_frame_free(&frame);
        *error = allocationError(code);
    }
    return frame;
}

}  // namespace

CGLEncoder::CGLEncoder(ErrorFn onError) : onError_(std::move(onError)) {}

CGLEncoder::~CGLEncoder() {
    // Frames still queued elsewhere keep their buffers; the pool goes when the last returns.
    av_buffer_pool_uninit(&readBackPool_);
    if (device_ == nullptr) {
        return;
    }
    if (device_->isReady()) {
        device_->makeCurrent();
        renderer_.reset();
        pool_.reset();
        device_->doneCurrent();
    }
    device_.reset();
    // What the driver ran to make and release the context goes from the resident set with it, and
    // so do the heap pages its state held.
    base::ReturnFreedPagesToTheSystem();
    ShaderCompiler::releaseDriverCode(true);
}

void CGLEncoder::setOutput(OutputMediaFile* output) {
    std::lock_guard<std::mutex> guard(lock_);
    output_ = output;
}

void CGLEncoder::setCanvasSize(int width, int height) {
    std::lock_guard<std::mutex> guard(lock_);
    canvasWidth_ = width;
    canvasHeight_ = height;
    judged_ = nullptr;
    if (renderer_ != nullptr) {
        renderer_->setCanvasSize(width, height);
    }
}

void CGLEncoder::setClearColour(float red, float green, float blue, float alpha) {
    std::lock_guard<std::mutex> guard(lock_);
    clear_[0] = red;
    clear_[1] = green;
    clear_[2] = blue;
    clear_[3] = alpha;
    clearYuv_.reset();
    judged_ = nullptr;
    if (renderer_ != nullptr) {
        // Only called while no step runs; the renderer keeps the colour for its next render.
        renderer_->setClearColor(red, green, blue, alpha);
    }
}

void CGLEncoder::setSliceThreads(int threads) {
    std::lock_guard<std::mutex> guard(lock_);
    sliceThreads_ = threads;
}

void CGLEncoder::setPassThrough(bool passThrough) {
    std::lock_guard<std::mutex> guard(lock_);
    passThrough_ = passThrough;
}

void CGLEncoder::setDirectFormat(int pixelFormat) {
    std::lock_guard<std::mutex> guard(lock_);
    directFormat_ = pixelFormat;
    clearYuv_.reset();
    judged_ = nullptr;
}

std::array<uint8_t, 4> CGLEncoder::clearBytes() const {
    return storedColourBytes({clear_[0], clear_[1], clear_[2], clear_[3]});
}

const std::optional<std::array<uint8_t, 3>>& CGLEncoder::clearInDirectFormat() {
    if (!clearYuv_) {
        clearYuv_ = composite_.solidColour(clearBytes(), directFormat_);
    }
    return *clearYuv_;
}

CGLEncoder::FrameCounts CGLEncoder::frameCounts() {
    std::lock_guard<std::mutex> guard(lock_);
    return counts_;
}

bool CGLEncoder::push(FrameNode* toRender, FrameNode* toPrepare) {
    std::string error;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopped_ || failed_) {
            return false;
        }
        toRender_ = toRender;
        toPrepare_ = toPrepare;
        // The step's passes over rows (conversions, mixes, layers, the scaler's slices) share out
        // their rows between this many threads; each slice gives the bytes one pass gives.
        const RowSliceScope slices(sliceThreads_ > 0 ? sliceThreads_ : UsableProcessors());
        error = step();
        if (!error.empty()) {
            failed_ = true;
        }
    }
    if (!error.empty() && onError_) {
        onError_(error);
    }
    return error.empty();
}

void CGLEncoder::waitIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    signal_.wait(guard, [this] { return toRender_ == nullptr && toPrepare_ == nullptr; });
}

void CGLEncoder::stop() {
    std::lock_guard<std::mutex> guard(lock_);
    output_ = nullptr;
    stopped_ = true;
    toRender_ = nullptr;
    pending_ = nullptr;
    toPrepare_ = nullptr;
    judged_ = nullptr;
    judgement_ = {};  // a cropped view holds its decoded picture's samples
    signal_.notify_all();
}

void CGLEncoder::reset() {
    std::lock_guard<std::mutex> guard(lock_);
    stopped_ = false;
    failed_ = false;
    pending_ = nullptr;
    judged_ = nullptr;
    judgement_ = {};
    counts_ = {};
    stepsWithoutGl_ = 0;
    title_.reset();
    titleBlend_.release();
}

void CGLEncoder::releaseTextures(const std::vector<VideoTexture*>& textures) {
    std::lock_guard<std::mutex> guard(lock_);
    if (pool_ == nullptr) {
        return;
    }
    for (VideoTexture* texture : textures) {
        pool_->release(texture);
    }
}

bool CGLEncoder::holdsTree() {
    std::lock_guard<std::mutex> guard(lock_);
    return toRender_ != nullptr || pending_ != nullptr || toPrepare_ != nullptr;
}

bool CGLEncoder::ensureDevice() {
    if (device_ == nullptr && !deviceFailed_) {
        device_.reset(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
        deviceFailed_ = device_ == nullptr || !device_->isReady();
        if (deviceFailed_) {
            FW_LOG(LOG_ERROR, "the export has no GL context");
        }
    }
    return !deviceFailed_;
}

void CGLEncoder::setMixOnProcessor(bool onProcessor) {
    std::lock_guard<std::mutex> guard(lock_);
    mixOnProcessor_ = onProcessor;
    judged_ = nullptr;
}

void CGLEncoder::setTitleOnProcessor(bool onProcessor) {
    std::lock_guard<std::mutex> guard(lock_);
    titleOnProcessor_ = onProcessor;
    judged_ = nullptr;
}

const CGLEncoder::DirectJudgement& CGLEncoder::directOf(const FrameNode* tree) {
    static const DirectJudgement kComposited;
    if (tree == nullptr || passThrough_ || directFormat_ < 0) {
        return kComposited;
    }
    if (tree != judged_) {
        judged_ = tree;
        judgement_ = {};
        if (!encoder::CompositeFrameConverter::converts(directFormat_)) {
            judgement_.picture = encoder::directPicture(tree, canvasWidth_, canvasHeight_);
        } else {
            const std::optional<encoder::ScaledPicture> scaled = judgeYuvPicture(tree);
            if (!judgement_ && mixOnProcessor_ && scaled) {
                // Scaled through RGB, as a mix of one side.
                judgement_.cropped = scaled->cropped;
                judgement_.mix = scaled->alone(clearBytes());
            } else if (!judgement_ && mixOnProcessor_) {
                const std::array<uint8_t, 4> clear = clearBytes();
                judgement_.mix = encoder::directMix(tree, canvasWidth_, canvasHeight_, &clear);
                if (!judgement_.mix) {
                    judgement_.layers = encoder::directLayers(tree, canvasWidth_, canvasHeight_, &clear);
                }
                if (!judgement_) {
                    std::optional<encoder::ChangedPicture> changed =
                        encoder::changedPicture(tree, canvasWidth_, canvasHeight_, clear);
                    if (changed) {
                        judgement_.cropped = std::move(changed->cropped);
                        judgement_.mix = std::move(changed->mix);
                    }
                }
            }
            if (!judgement_ && titleOnProcessor_) {
                judgeTitled(tree);
            }
        }
    }
    return judgement_;
}

std::optional<encoder::ScaledPicture> CGLEncoder::judgeYuvPicture(const FrameNode* clip) {
    judgement_.picture = encoder::directPicture(clip, canvasWidth_, canvasHeight_);
    if (judgement_.picture != nullptr) {
        return std::nullopt;
    }
    std::optional<encoder::ScaledPicture> scaled = encoder::scaledPicture(clip, canvasWidth_, canvasHeight_);
    // Bars are the compositor's clear colour: in the encoder's format when it has one, else in the
    // read-back's bytes through RGB.
    const bool barred = scaled && scaled->barred();
    if (scaled && scaled->asItIs && (!barred || clearInDirectFormat())) {
        judgement_.scaled = scaled->picture;
        judgement_.cropped = scaled->cropped;
        if (barred) {
            judgement_.placed = scaled->placed;
        }
    }
    return scaled;
}

std::string CGLEncoder::titleKey(const FrameNode* text) const {
    const auto timeMs = text->sourceTimeMs();
    return ISubtitleEntryPoints::installed()->pictureKey(text->textSource, timeMs, canvasWidth_,
                                                         canvasHeight_, canvasWidth_, canvasHeight_);
}

void CGLEncoder::judgeTitled(const FrameNode* tree) {
    // A text without a picture key (a subtitle document, a title being edited, one not yet drawn at
    // the canvas size) is drawn alone for each of its frames: still less than compositing them whole,
    // which reads the canvas back as well and converts it all.
    const TitledClipNodes found = titledClipNodes(tree);
    if (found.text == nullptr) {
        return;
    }
    judgeYuvPicture(found.clip);
    if (judgement_) {
        // The tree's own node: steps hand it to the renderer as the tree came in.
        judgement_.title = const_cast<FrameNode*>(found.text);
    }
}

void CGLEncoder::ensureRenderer() {
    if (pool_ == nullptr) {
        pool_ = std::make_unique<TexturePool>();
    }
    if (renderer_ == nullptr) {
        renderer_ = std::make_unique<CFrameRenderer>(true);
        renderer_->setCanvasSize(canvasWidth_, canvasHeight_);
        renderer_->setClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    }
}

bool CGLEncoder::blendTitle(AVFrame** frame, FrameNode* text, bool current, bool* drew, std::string* error) {
    if (title_ == nullptr) {
        title_ = std::make_unique<TitlePicture>();
    }
    // The key before the drawing: it says what the drawing reads.
    std::string key = titleKey(text);
    if (!title_->matches(key, canvasWidth_, canvasHeight_)) {
        glForTextsOnly_ = glForTextsOnly_ || (!current && device_ == nullptr);
        if (!current && !ensureDevice()) {
            *error = "No GL context for the export!";
            return false;
        }
        if (!current) {
            device_->makeCurrent();
        }
        ensureRenderer();
        const bool drawn =
            renderer_->drawTitle(text, canvasWidth_, canvasHeight_, title_.get(), std::move(key));
        if (!current) {
            device_->doneCurrent();
        }
        *drew = true;
        ++counts_.titleDrawn;
        if (!drawn) {
            *error = "Drawing title failed!";
            return false;
        }
    }
    if (!titleBlend_.prepare(*title_, directFormat_) || !writableFrames_.makeWritable(*frame) ||
        !titleBlend_.blendOnto(*frame)) {
        *error = "Blending title failed!";
        return false;
    }
    return true;
}

std::string CGLEncoder::step() {
    std::string error;
    // The pictures made below wait for the encoder's queue with their buffers; waiting first, the
    // step holds none of them meanwhile (nor the canvases and read-backs they come from).
    if (output_ != nullptr) {
        output_->waitForVideoRoom();
    }
    // At most the read-back of the tree composited before and a direct picture, in that order.
    AVFrame* produced[2] = {nullptr, nullptr};
    bool titleDrew = false;  // a text drawn on GL for the processor's blend
    // A copy: judging the tree to prepare below replaces the judgement held.
    const DirectJudgement direct = directOf(toRender_);
    const bool render = !passThrough_ && toRender_ != nullptr && !direct;
    // Judged now, the tree keeps this judgement for its render in the next step.
    const bool prepare = !passThrough_ && toPrepare_ != nullptr && !directOf(toPrepare_);
    // Pass-through and direct pictures need no compositing, no textures and no context.
    const bool needsGl = render || prepare || (!passThrough_ && pending_ != nullptr);
    if (needsGl && !ensureDevice()) {
        error = "No GL context for the export!";
    } else {
        if (needsGl) {
            device_->makeCurrent();
            ensureRenderer();
            glForTextsOnly_ = false;
        }
        if (passThrough_) {
            if (toRender_ != nullptr) {
                produced[0] = convert(toRender_, nullptr, &error);
                counts_.direct += produced[0] != nullptr ? 1 : 0;
            }
        } else {
            FrameNode* rendered = nullptr;
            if (render) {
                // Every clip with its own LUT: an export waits for one still being built, where a
                // preview shows the one drawn last meanwhile.
                const bool wasOffscreen = LutMgr::isOffscreenRendering();
                LutMgr::setOffscreenRendering(true);
                const bool drawn = renderer_->render(toRender_, canvasWidth_, canvasHeight_, {}, 1.0);
                LutMgr::setOffscreenRendering(wasOffscreen);
                if (drawn) {
                    rendered = toRender_;
                    ++counts_.composited;
                } else {
                    // The output holds no new picture: this frame cannot be encoded.
                    error = "Rendering frame failed!";
                }
            }
            if (error.empty() && pending_ != nullptr) {
                if (rendered == nullptr) {
                    renderer_->swapOutput();
                }
                produced[0] = convert(pending_, renderer_->getOutputTexture(), &error);
            }
            pending_ = rendered;
            if (error.empty() && direct.picture != nullptr) {
                produced[1] = direct_.convert(direct.picture, directFormat_, &error);
                if (produced[1] != nullptr) {
                    produced[1]->pts = microseconds(toRender_->time);
                    ++(direct.title != nullptr ? counts_.titled : counts_.direct);
                }
            } else if (error.empty() && direct.scaled != nullptr) {
                produced[1] = direct.placed ? scaler_.convert(direct.scaled, directFormat_, canvasWidth_, canvasHeight_,
                                                              *direct.placed, *clearInDirectFormat(), &error)
                                            : scaler_.convert(direct.scaled, directFormat_, canvasWidth_, canvasHeight_,
                                                              &error);
                if (produced[1] != nullptr) {
                    produced[1]->pts = microseconds(toRender_->time);
                    ++(direct.title != nullptr ? counts_.titled : counts_.scaled);
                }
            } else if (error.empty() && direct.mix) {
                produced[1] = mixer_.convert(*direct.mix, directFormat_, &error);
                if (produced[1] != nullptr) {
                    produced[1]->pts = microseconds(toRender_->time);
                    ++(direct.mix->to != nullptr      ? counts_.mixed
                       : !direct.mix->changes.empty() ? counts_.changed
                                                      : counts_.scaled);
                }
            } else if (error.empty() && direct.layers) {
                produced[1] = layerer_.convert(*direct.layers, directFormat_, &error);
                if (produced[1] != nullptr) {
                    produced[1]->pts = microseconds(toRender_->time);
                    ++counts_.layered;
                    counts_.stillAgain += layerer_.lastWasKeptStill() ? 1 : 0;
                }
            }
            if (error.empty() && direct.title != nullptr && produced[1] != nullptr) {
                blendTitle(&produced[1], direct.title, needsGl, &titleDrew, &error);
            }
            if (!direct.mix && toRender_ != nullptr) {
                // Mixes come in runs (a transition): its canvas goes when the run has ended.
                mixer_.release();
            }
            if (!direct.layers && toRender_ != nullptr) {
                layerer_.release();
            }
        }
        if (needsGl) {
            if (prepare && error.empty()) {
                pool_->prepareFrame(toPrepare_);
            }
            device_->doneCurrent();
            stepsWithoutGl_ = 0;
        } else if (titleDrew) {
            stepsWithoutGl_ = 0;
        } else if (!passThrough_) {
            noteStepWithoutGl();
        }
        if (needsGl || titleDrew) {
            // Programs are built as they are first drawn: the code that built them is not needed
            // while the export holds its pictures.
            ShaderCompiler::releaseDriverCode(false);
        }
    }
    toRender_ = nullptr;
    toPrepare_ = nullptr;
    if (++stepsSinceHeapTrim_ >= kStepsBetweenHeapTrims) {
        stepsSinceHeapTrim_ = 0;
        base::ReturnFreedPagesToTheSystem();
    }
    for (AVFrame*& frame : produced) {
        if (frame == nullptr) {
            continue;
        }
        if (!error.empty() || output_ == nullptr || !output_->addVideoFrame(frame)) {
            av_frame_free(&frame);
            if (error.empty()) {
                error = kWriteFailed;
            }
        }
    }
    signal_.notify_all();
    return error;
}

bool CGLEncoder::holdsCompositingMemory() {
    std::lock_guard<std::mutex> guard(lock_);
    return pool_ != nullptr || renderer_ != nullptr || readBackPool_ != nullptr;
}

void CGLEncoder::noteStepWithoutGl() {
    if (pool_ == nullptr && renderer_ == nullptr && readBackPool_ == nullptr) {
        return;
    }
    // A texture still out belongs to a tree the feed has not released yet; the pool waits for it.
    const int idleSteps = glForTextsOnly_ ? kIdleStepsAfterTexts : kIdleStepsBeforeRelease;
    if (++stepsWithoutGl_ < idleSteps || pending_ != nullptr ||
        (pool_ != nullptr && !pool_->allReturned())) {
        return;
    }
    // Frames still queued keep their read-back buffers; the pool goes when the last returns.
    av_buffer_pool_uninit(&readBackPool_);
    readBackPoolSize_ = 0;
    if (device_ != nullptr && device_->isReady()) {
        device_->makeCurrent();
        renderer_.reset();
        pool_.reset();
        device_->doneCurrent();
    }
    device_.reset();
    stepsWithoutGl_ = 0;
    glForTextsOnly_ = false;
    // The context's state (its programs' builds, its drawing state) was freed in many small blocks,
    // whose pages the heap would keep below the pictures still in use until the export ends.
    base::ReturnFreedPagesToTheSystem();
    ShaderCompiler::releaseDriverCode(true);
}

AVFrame* CGLEncoder::readBackFrame(std::string* error) {
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGBA, canvasWidth_, canvasHeight_, 1);
    if (size <= 0) {
        *error = "Reading frame back failed!";
        return nullptr;
    }
    if (readBackPool_ == nullptr || readBackPoolSize_ != size) {
        av_buffer_pool_uninit(&readBackPool_);
        readBackPool_ = av_buffer_pool_init(static_cast<size_t>(size), nullptr);
        readBackPoolSize_ = size;
    }
    AVFrame* frame = av_frame_alloc();
    AVBufferRef* buffer = readBackPool_ != nullptr ? av_buffer_pool_get(readBackPool_) : nullptr;
    if (frame == nullptr || buffer == nullptr) {
        av_buffer_unref(&buffer);
        av_frame_free(&frame);
        *error = allocationError(AVERROR(ENOMEM));
        return nullptr;
    }
    frame->buf[0] = buffer;
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = canvasWidth_;
    frame->height = canvasHeight_;
    av_image_fill_arrays(frame->data, frame->linesize, buffer->data, AV_PIX_FMT_RGBA, canvasWidth_, canvasHeight_, 1);
    return frame;
}

AVFrame* CGLEncoder::convert(FrameNode* tree, VideoTexture* texture, std::string* error) {
    AVFrame* frame = nullptr;
    if (texture != nullptr) {
        frame = readBackFrame(error);
        if (frame == nullptr) {
            return nullptr;
        }
        if (!texture->readPixels(frame->data[0], static_cast<size_t>(readBackPoolSize_))) {
            // Nothing was read back: the frame must not be encoded.
            av_frame_free(&frame);
            *error = "Reading frame back failed!";
            return nullptr;
        }
        if (directFormat_ >= 0 && encoder::CompositeFrameConverter::converts(directFormat_)) {
            // The encoder's format at once: the RGBA buffer goes back to the pool for the next one.
            AVFrame* converted = composite_.convert(frame, directFormat_, error);
            av_frame_free(&frame);
            if (converted == nullptr) {
                return nullptr;
            }
            frame = converted;
        }
    } else if (AVFrame* decoded = tree->firstFrame(); decoded != nullptr) {
        frame = av_frame_clone(decoded);
        if (frame == nullptr) {
            *error = allocationError(AVERROR(ENOMEM));
            return nullptr;
        }
    } else {
        frame = allocateFrame(AV_PIX_FMT_YUV420P, canvasWidth_, canvasHeight_, 32, error);
        if (frame == nullptr) {
            return nullptr;
        }
        std::memset(frame->data[0], 0, static_cast<size_t>(frame->linesize[0]) * static_cast<size_t>(canvasHeight_));
        const size_t chromaRows = static_cast<size_t>((canvasHeight_ + 1) / 2);
        std::memset(frame->data[1], 128, static_cast<size_t>(frame->linesize[1]) * chromaRows);
        std::memset(frame->data[2], 128, static_cast<size_t>(frame->linesize[2]) * chromaRows);
    }
    frame->pts = microseconds(tree->time);
    return frame;
}
