#pragma once
// Composites one frame tree into one RGBA picture of a requested size: every media node through its
// clip's render chain, text nodes through the subtitle library, layer groups through their video
// effects, each result alpha-blended over the layers below it. Serves the preview (read-back off) and
// the export (read-back on: the output is read back one frame late through two alternating outputs).
//
// Single-threaded: every call on the thread whose GL context is current.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/CGLPainter.h"
#include "gl/IClipRenderChain.h"
#include "gl/MixedPicturePainter.h"
#include "gl/YuvToRgba.h"

class FrameBufferObject;
class MixedClipsPass;
class FrameNode;
class ISubtitleEntryPoints;
class TextSource;
class TitlePicture;
class VideoTexture;

class CFrameRenderer : public CGLPainter {
public:
    // The ways render draws a frame, in the order it tries them: one each frame.
    enum class FramePath {
        Empty,           // no tree or an empty one: the output cleared
        UnchangedClip,   // drawUnchangedClip: one untouched clip (or its cropped middle) converted once
        MixedClips,      // drawMixedClips: two untouched clips mixed in one pass
        ColourFiltered,  // drawColourFilteredClip
        TitledClip,      // drawTitledClip: a clip under its kept text picture
        LayeredClips,    // drawLayeredClips: layers drawn on the processor
        ProcessorFrame,  // drawProcessorFrame: the frame drawn whole on the processor as the export does
        FullChain,       // every node through its clip chain, layer groups through their effects
    };
    static constexpr int kFramePathCount = 8;
    using OverlayFn = std::function<void()>;
    using SubtitleRefreshFn = std::function<void(const FrameNode*)>;

    using ChainFactory = std::unique_ptr<IClipRenderChain> (*)();

    // `chain` runs the clips' attributes; null takes one from the installed factory. Without either,
    // media nodes are not drawn (logged once). The GL context must be current.
    explicit CFrameRenderer(bool readBack, std::unique_ptr<IClipRenderChain> chain = nullptr);
    // The factory of the clip chain for renderers made without one (the application installs the
    // model's chain once at start-up, before any renderer exists).
    static void setChainFactory(ChainFactory factory);
    ~CFrameRenderer() override;

    void setCtrlMask(int mask) { ctrlMask_ = mask; }
    int getCtrlMask() const { return ctrlMask_; }
    void setCanvasSize(int width, int height);
    void setClearColor(float r, float g, float b, float a);
    void setDrawBackground(bool draw);
    void setSubtitleEntryPoints(std::shared_ptr<ISubtitleEntryPoints> entryPoints);
    // Called (preview only) when the subtitle library asks for the controls of a text to refresh.
    void setSubtitleRefresh(SubtitleRefreshFn fn) { subtitleRefresh_ = std::move(fn); }

    // Composites the tree into the output. False when the output could not be cleared or, with
    // read-back on, its read-back could not be started: then the output holds no new frame.
    bool render(FrameNode* node, int width, int height, const OverlayFn& overlay, double scale);

    // Draws the text node's text alone, as a composite draws it before blending it over the layers
    // below, at width x height and reads it back into `into` with `key` (the entry points' picture
    // key the caller took before the drawing). False, `into` emptied, when it cannot be drawn.
    bool drawTitle(FrameNode* text, int width, int height, TitlePicture* into, std::string key);

    VideoTexture* getOutputTexture(FrameBufferObject** fbo = nullptr) const;
    // The frames of a still picture alone drawn on the processor whose pixels were those of the
    // frame before (not drawn again), since the renderer was made.
    int64_t stillsShownAgain() const { return stillsShownAgain_; }
    // The frames rendered by each way since the renderer was made.
    int64_t framesBy(FramePath path) const { return framesByPath_[static_cast<size_t>(path)]; }
    VideoTexture* getPreviewTexture(FrameBufferObject** fbo = nullptr) const;
    void swapOutput();
    bool isReadBack() const { return readBack_; }

private:
    void renderPreview(int width, int height);
    // A tree that shows one clip's picture unchanged over the whole canvas: the picture is converted
    // once, straight into the output at the output's size; so is the middle of a clip's picture that
    // its crop keeps (drawCroppedClip). False (nothing drawn) for any other tree.
    bool drawUnchangedClip(FrameNode* tree);
    // A tree of a clip cropped to its middle (IClipRenderChain::croppedClip) whose window fills the
    // output at its size or enlarged as yuvrgba::enlargedOnto says (the preview only): the window of
    // the decoded samples enlarged on the processor and converted into the output. False (nothing
    // drawn) for any other tree.
    bool drawCroppedClip(FrameNode* tree);
    // A tree that mixes two untouched clips point by point with one transition: both pictures are
    // converted and mixed in one pass, straight into the output at the output's size (preview and
    // export). False (nothing drawn) for any other tree.
    bool drawMixedClips(FrameNode* tree);
    // A tree of an untouched clip under a text drawn alone (the preview only): the clip's picture at
    // the output's size converted on the processor with the text's kept picture blended over it; the
    // text is drawn again only when its picture key changes. False (nothing drawn) for any other tree
    // and for a text without a key.
    bool drawTitledClip(FrameNode* tree);
    // A tree that shows one clip changed by nothing but colour filters that work pixel by pixel: the
    // picture is converted once at the output's size, then the filters run at that size, the last one
    // straight into the output (preview and export). The preview's processor conversion makes filters
    // that have a processor form (IClipRenderChain::processorColourFilters) as it converts, straight
    // into the output. False (the output untouched) for any other tree.
    bool drawColourFilteredClip(FrameNode* tree);
    // A tree of a canvas-sized clip at most sharpened and an opaque inset placed on whole pixels over
    // it (IClipRenderChain::layeredClips), the output at the canvas's size: the preview draws it on
    // the processor straight into the output (the export draws such frames before its renderer).
    // False (the output untouched) for any other tree.
    bool drawLayeredClips(FrameNode* tree);
    // The pixels of `layers` at the canvas size in layerPixels_, drawn unless they hold them already
    // (a still shown as before); null when they cannot be drawn.
    const uint8_t* drawLayerPixels(const layered::Layers& layers);
    // A tree whose frame the export draws without GL (IClipRenderChain::processorFrame), the output
    // at the canvas's size (the preview only): drawn on the processor as the export draws it, over
    // the renderer's clear colour, straight into the output. False (the output untouched) for any
    // other tree.
    bool drawProcessorFrame(FrameNode* tree);
    // The uploaded picture of a clip the single passes may draw (YUV 4:2:0 no larger than the canvas
    // and magnified at most twice; `eightBit` says which depth), else null. Given `filled`, an 8-bit
    // picture of the output's own size is converted on the processor straight into `fillTarget` (the
    // output when null; allocated at the output's size) instead: then `*filled` is set and null
    // returned.
    // With `change`, it is made to the converted rows in the same pass.
    VideoTexture* directSource(FrameNode* clip, bool* eightBit, bool* filled = nullptr,
                               VideoTexture* fillTarget = nullptr,
                               const std::function<void(uint8_t* pixels, int count)>& change = {});
    // Draws the picture directSource handed back converted with the clip's own program (8-bit 4:2:0,
    // 10-bit planar or P010) over the whole of `target`, without clearing it first.
    bool drawConverted(FrameNode* clip, VideoTexture* source, bool eightBit, VideoTexture* target);
    // The renderer's painter, work textures and viewport for a clip chain's pass from `source` into
    // `target`.
    ClipRenderTargets clipTargets(VideoTexture* source, VideoTexture* target);
    // Whether the clip's picture is 8-bit 4:2:0 of the output's own size, shown in its own shape and
    // no larger than the canvas: what the processor conversion fills the output with.
    bool fillsOutputAsItIs(const FrameNode* clip) const;
    // The clip's picture at the output's size for the processor conversion: the picture itself when
    // it fills the output as it is, or (the preview only) enlarged on the processor into enlargers_[slot]
    // when it is 8-bit 4:2:0 in its own shape, no larger than the canvas and enlarged onto the output as
    // yuvrgba::enlargedOnto says, which the clip's program would resample linearly; else null.
    const AVFrame* outputSizedPicture(const FrameNode* clip, int slot);
    void prepareTargets(FrameNode* node, VideoTexture* target);
    void drawNode(FrameNode* node, VideoTexture* target);
    // Draws the text of `text` alone into workC_ at width x height, the text target cleared to its
    // colour, and leaves the target bound (for a read-back; the caller unbinds it). False when the
    // target cannot be bound.
    bool drawTextAlone(FrameNode* text, int width, int height);
    VideoTexture* drawLayers(FrameNode* node, VideoTexture* target, VideoTexture* picture, int width,
                             int height);
    // Allocates the texture at the viewport size, clears it to the stored colour, marks it filled.
    void prepareCanvas(VideoTexture* texture);
    bool startReadback();

    int ctrlMask_ = 0xffff;
    int canvasWidth_ = 1920;
    int canvasHeight_ = 1080;
    std::unique_ptr<VideoTexture> output_;
    std::unique_ptr<VideoTexture> secondOutput_;
    std::unique_ptr<VideoTexture> preview_;
    std::unique_ptr<VideoTexture> workA_;
    std::unique_ptr<VideoTexture> workB_;
    std::unique_ptr<VideoTexture> workC_;
    std::unique_ptr<FrameBufferObject> mainFbo_;
    std::unique_ptr<FrameBufferObject> textFbo_;
    std::unique_ptr<IClipRenderChain> chain_;
    std::unique_ptr<MixedClipsPass> mixPass_;  // made on the first mixed frame
    yuvrgba::PictureEnlarger enlargers_[2];    // a clip's (or each mixed side's) enlarged picture
    std::unique_ptr<TitlePicture> title_;      // the preview's kept text picture (drawTitledClip)
    layered::LayerPainter layerPainter_;       // the preview's layered frames
    MixedPicturePainter mixPainter_;           // the preview's frames drawn as mixes on the processor
    std::vector<uint8_t> layerPixels_;
    layered::StillLayout layerPixelsStill_;  // the still whose drawing layerPixels_ holds, if any
    int64_t stillsShownAgain_ = 0;
    std::array<int64_t, kFramePathCount> framesByPath_{};
    std::shared_ptr<ISubtitleEntryPoints> subtitles_;
    SubtitleRefreshFn subtitleRefresh_;
    bool readBack_ = false;
};
