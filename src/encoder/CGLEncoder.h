#pragma once
// The export's compositor: on an off-screen GL device of its own (sharing the compile context) it
// composites one frame tree per step with the frame renderer, reads the picture of the tree
// composited in the step before back into an RGBA frame and hands it to the output media file.
// In pass-through mode the decoded frame of a tree is handed on unchanged instead. With a direct
// format set, a tree that shows one decoded picture unchanged (see DirectFrame.h) skips GL: its
// picture goes on in that format, after the read-back of the composited tree before it; a YUV
// direct format also takes the read-backs, converted right away (CompositeFrameConverter), and
// (unless turned off) the point mixes of two such pictures, drawn on the processor without GL
// (MixedFrameConverter): a dissolve between untouched clips makes no context, textures or targets.
// A clip shown unchanged but for its size (enlarged onto the canvas, see ScaledPicture) is scaled on
// the processor as well: straight into the direct format when it reads as BT.709 limited range,
// otherwise through RGB as a mix of one side. A crossfade of two such clips fitted alike between
// black bars is mixed there too (see directMix).
// Either of those two under one text drawn alone (a title over the clip, see titledClipNodes) goes on
// the same way with the text blended onto the frame on the processor (TitleBlend): the text is drawn
// on GL alone and read back only when its picture key (ISubtitleEntryPoints::pictureKey) changes, and
// the kept picture serves every frame after it of the same key (a text without a key is drawn for
// each of its frames).
//
// A step runs on the caller's thread with the encoder's lock held, so `stop` and `reset` wait for
// a step in progress. The trees are never owned here; the video feed owns them.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "encoder/DirectFrame.h"
#include "encoder/TitleBlend.h"
#include "encoder/LayeredFrame.h"
#include "encoder/WritableFrames.h"

extern "C" {
struct AVBufferPool;
struct AVFrame;
}

class CFrameRenderer;
class CGLDevice;
class FrameNode;
class OutputMediaFile;
class TexturePool;
class TitlePicture;
class VideoTexture;

class CGLEncoder {
public:
    using ErrorFn = std::function<void(const std::string& message)>;

    // `onError` is called without the encoder's lock held, at most once per run (until `reset`).
    explicit CGLEncoder(ErrorFn onError);
    virtual ~CGLEncoder();
    CGLEncoder(const CGLEncoder&) = delete;
    CGLEncoder& operator=(const CGLEncoder&) = delete;

    void setOutput(OutputMediaFile* output);
    void setCanvasSize(int width, int height);
    void setClearColour(float red, float green, float blue, float alpha);
    void setPassThrough(bool passThrough);
    // The threads a step shares its passes over a picture's rows between (the processor's
    // conversions, mixes, layers and scalers; their slices give the bytes of one pass); 0, the
    // default: the usable processors.
    void setSliceThreads(int threads);
    // The pixel format direct pictures are handed on in, and (a YUV one) the format composited
    // pictures are converted to right after their read-back; negative: every tree is composited and
    // goes on as RGBA.
    void setDirectFormat(int pixelFormat);
    // Whether point mixes of two untouched clips are drawn on the processor (the default) or
    // composited on GL like any other tree.
    void setMixOnProcessor(bool onProcessor);
    // Whether a clip under a text is blended on the processor (the default) or composited on GL like
    // any other tree.
    void setTitleOnProcessor(bool onProcessor);

    // Frames handed on since the last reset: composited on GL, handed on as decoded (direct
    // pictures and pass-through frames), mixed on the processor (mixes of two sides, whatever their
    // sizes), one clip scaled onto the canvas on the processor, and a clip (as decoded or scaled)
    // under a text blended on the processor; of those last, the frames whose text was drawn on GL
    // (the first, each whose picture key changed, as an animation's frames, and each without a key).
    struct FrameCounts {
        int64_t composited = 0;
        int64_t direct = 0;
        int64_t mixed = 0;
        int64_t scaled = 0;
        int64_t titled = 0;
        int64_t titleDrawn = 0;
        int64_t layered = 0;  // drawn on the processor in layers (a sharpened clip, an inset)
        int64_t stillAgain = 0;  // of those, the frame of a still picture alone kept from the one before
        int64_t changed = 0;  // a clip picture changed by its filters' stated pixel changes on the processor
    };
    FrameCounts frameCounts();

    // Unless stopped: composites `toRender`, reads back the tree composited in the previous step
    // (with nothing to render: the last composited tree) and uploads the textures of `toPrepare`.
    // False when the step did nothing (stopped, or a failed run).
    bool push(FrameNode* toRender, FrameNode* toPrepare);
    // Waits until no tree waits for a step.
    void waitIdle();
    // Forgets the output and every tree; later pushes do nothing until `reset`.
    void stop();
    // A new run: pushes are accepted again and nothing is pending.
    void reset();
    // Returns textures of released trees to the pool (nothing before the first step).
    void releaseTextures(const std::vector<VideoTexture*>& textures);
    // Whether a tree waits for a step or for its read-back.
    bool holdsTree();
    // Whether compositing textures, targets, read-back buffers and the GL context are held. They
    // are made on the first composited tree and let go after a run of trees that go on without GL
    // (kIdleStepsBeforeRelease steps, then as soon as no texture is out), so an export whose
    // composited stretch has ended does not carry them to its end. The run is long (five seconds
    // at 30 frames/s) so that making them again, programs included, stays rare.
    // When the context was made for nothing but drawing texts alone (no tree composited since), they
    // go after kIdleStepsAfterTexts such steps: a kept text serves the frames after it without GL.
    bool holdsCompositingMemory();
    static constexpr int kIdleStepsBeforeRelease = 150;
    static constexpr int kIdleStepsAfterTexts = 5;
    // Every so many steps the heaps' free pages go back to the system: the decoders', filters' and
    // encoder's threads free small blocks (packets, audio, side data) in one thread's heap that
    // another allocated, and the heaps keep those pages below the blocks still in use.
    static constexpr int kStepsBetweenHeapTrims = 60;

private:
    // One step with the lock held; returns the error to report, empty when none.
    std::string step();
    bool ensureDevice();
    // The tree as a frame to encode: read back from `texture`, or (no texture) its decoded frame or
    // black. Null with `error` set when it cannot be made.
    AVFrame* convert(FrameNode* tree, VideoTexture* texture, std::string* error);
    // How a tree goes on without GL: the picture it shows unchanged, the picture it shows enlarged
    // (scaled straight into the direct format), or the mix of two it shows (or of one, `to` null:
    // a scaled picture of another matrix or range).
    struct DirectJudgement {
        const AVFrame* picture = nullptr;
        const AVFrame* scaled = nullptr;
        std::optional<yuvrgba::PlacedRect> placed;  // of `scaled`, when it leaves bars
        std::optional<encoder::MixedPictures> mix;
        FrameNode* title = nullptr;  // a text over `picture` or `scaled`, blended on the processor
        std::shared_ptr<const AVFrame> cropped;  // the view `scaled` or the mix's side is, when cropped
        std::optional<layered::Layers> layers;
        explicit operator bool() const {
            return picture != nullptr || scaled != nullptr || mix.has_value() || layers.has_value();
        }
    };
    // The judgement of `tree` (empty when it is composited). A tree is judged once, when it is
    // prepared: its textures are uploaded or not by that judgement, whatever changes after.
    const DirectJudgement& directOf(const FrameNode* tree);
    // The judgement of a clip under a text (`judgement_` left empty for any other tree).
    void judgeTitled(const FrameNode* tree);
    // Judges `clip` for a YUV direct format: its picture as decoded, or scaled (and placed between
    // bars of the clear colour) in one pass into the encoder's format. Returns the clip's scaled
    // picture, taken or not (null when it is shown as decoded or cannot be scaled).
    std::optional<encoder::ScaledPicture> judgeYuvPicture(const FrameNode* clip);
    // The text's picture key at the canvas size (empty: no key).
    std::string titleKey(const FrameNode* text) const;
    // Blends the text onto `frame` (made writable first), drawing it on GL when the kept picture is not
    // of its key (`current`: the step has the context current already; `*drew` then set). False, with
    // the reason in `error`, when it cannot.
    bool blendTitle(AVFrame** frame, FrameNode* text, bool current, bool* drew, std::string* error);
    // Makes the texture pool and the renderer (the context current).
    void ensureRenderer();
    // An RGBA canvas frame whose memory comes from the read-back pool.
    AVFrame* readBackFrame(std::string* error);
    // Counts a step without GL and lets the compositing memory go after enough of them in a row.
    void noteStepWithoutGl();

    FrameNode* toRender_ = nullptr;
    FrameNode* pending_ = nullptr;
    FrameNode* toPrepare_ = nullptr;
    std::mutex lock_;
    bool stopped_ = false;
    bool failed_ = false;
    std::condition_variable signal_;
    std::unique_ptr<TexturePool> pool_;
    std::unique_ptr<CFrameRenderer> renderer_;
    std::unique_ptr<CGLDevice> device_;
    bool deviceFailed_ = false;
    OutputMediaFile* output_ = nullptr;
    int canvasWidth_ = 1920;
    int canvasHeight_ = 1080;
    ErrorFn onError_;
    float clear_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The clear colour as a read-back holds it, and as the direct format's Y, Cb and Cr (made when
    // first asked for; null when that format has none).
    std::array<uint8_t, 4> clearBytes() const;
    const std::optional<std::array<uint8_t, 3>>& clearInDirectFormat();
    std::optional<std::optional<std::array<uint8_t, 3>>> clearYuv_;
    bool passThrough_ = false;
    int sliceThreads_ = 0;
    int directFormat_ = -1;
    bool mixOnProcessor_ = true;
    bool titleOnProcessor_ = true;
    bool glForTextsOnly_ = false;  // the context has drawn nothing but texts alone since it was made
    const FrameNode* judged_ = nullptr;  // the tree judged last, and how it goes on
    DirectJudgement judgement_;
    encoder::DirectFrameConverter direct_;
    encoder::DirectFrameConverter scaler_;
    encoder::MixedFrameConverter mixer_;
    encoder::LayeredFrameConverter layerer_;
    encoder::CompositeFrameConverter composite_;
    std::unique_ptr<TitlePicture> title_;  // the kept text picture of titled frames
    encoder::TitleBlend titleBlend_;
    encoder::WritableFrames writableFrames_;  // the copies the title is blended onto
    AVBufferPool* readBackPool_ = nullptr;
    int readBackPoolSize_ = 0;
    int stepsWithoutGl_ = 0;
    int stepsSinceHeapTrim_ = 0;
    FrameCounts counts_;
};
