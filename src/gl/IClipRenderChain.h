#pragma once
// The render chain that turns one media or group node's uploaded picture into the clip's picture.
// The renderer owns one; the clip attributes that run it live above the GL library, which reaches
// them only through this interface.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gl/LayeredPicture.h"
#include "gl/MixedPicturePainter.h"
#include "gl/TransitionMix.h"

extern "C" {
struct AVFrame;
}

class CGLPainter;
struct EffectLayer;
class FrameBufferObject;
class FrameNode;
class VideoTexture;

struct ClipRenderTargets {
    CGLPainter* painter = nullptr;
    int ctrlMask = 0xffff;
    FrameBufferObject* fbo = nullptr;
    unsigned int quadVao = 0;
    VideoTexture* workA = nullptr;
    VideoTexture* workB = nullptr;
    VideoTexture* workC = nullptr;
    VideoTexture* source = nullptr;
    VideoTexture* target = nullptr;
    int viewportWidth = 0;
    int viewportHeight = 0;
};

class IClipRenderChain {
public:
    virtual ~IClipRenderChain() = default;
    // Resets the node's own attribute (or the chain's canvas attribute when the node has none) and
    // hands it this frame's geometry. (width, height) come in as the picture's size and leave as the
    // size the chain processes (the display aspect applied).
    virtual void prepare(FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) = 0;
    // Runs the prepared attribute. The picture ends in targets.workA or targets.workC, whichever is
    // returned, or is targets.source itself when no pass changed an RGBA source (null when there was
    // nothing to draw); its size in (width, height). The caller draws over none of them.
    virtual VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& width,
                                 int& height) = 0;
    // The one media node whose decoded picture `tree` shows unchanged, laid upright over the whole
    // canvas (no filter, crop, transform, effect or opacity below full), else null. The renderer may
    // then draw that picture straight into its output.
    virtual FrameNode* unchangedClip(FrameNode* /*tree*/) const { return nullptr; }

    // The one media node that `tree` shows as unchangedClip judges but for its attribute's colour
    // filters, each of which states that it changes a pixel from that pixel alone and keeps its alpha
    // (at least one of them changing the picture); else null. The renderer may then convert the
    // picture once at the output's size and run those filters there.
    virtual FrameNode* colourFilteredClip(FrameNode* /*tree*/) const { return nullptr; }
    // Runs those filters of `clip` over `picture` (RGBA, width x height, one of targets' work textures),
    // the last pass drawing straight into `destination`; the other work textures hold the passes
    // between and the targets are not cleared. False (`destination` untouched) when there was no such
    // filter to run.
    virtual bool renderColourFilters(FrameNode* /*clip*/, const ClipRenderTargets& /*targets*/,
                                     VideoTexture* /*picture*/, VideoTexture* /*destination*/, int /*width*/,
                                     int /*height*/) {
        return false;
    }

    // Those filters of `clip` as one change the processor makes to runs of RGBA pixels as it
    // converts the picture (yuvrgba::RowChange), drawing what renderColourFilters draws within a
    // level; empty when any of them has no such form.
    virtual std::function<void(uint8_t* pixels, int count)> processorColourFilters(FrameNode* /*clip*/) const {
        return {};
    }

    // Two clips, each shown unchanged as unchangedClip judges, that the tree mixes point by point
    // with one transition (its effect states the mix); all null for any other tree. The renderer may
    // then draw the mix from both pictures straight into its output.
    struct MixedClips {
        FrameNode* from = nullptr;
        FrameNode* to = nullptr;
        const EffectLayer* mix = nullptr;
        std::optional<TransitionMix> weights;  // the point mix `mix` states
    };
    virtual MixedClips mixedClips(FrameNode* /*tree*/) const { return {}; }
    // A clip shown unchanged as unchangedClip judges under one text node that draws its text alone
    // (attr/UnchangedClip.h, titledClipNodes); both null for any other tree. The renderer may then
    // draw the clip's picture straight into its output and blend a kept picture of the text over it.
    struct TitledClip {
        FrameNode* clip = nullptr;
        FrameNode* text = nullptr;
    };
    virtual TitledClip titledClip(FrameNode* /*tree*/) const { return {}; }
    // The one clip `tree` shows as unchangedClip would but for its attribute's crop to the middle of
    // its picture (upright, the same window throughout), the window's picture laid over the whole
    // canvas in its own shape (attr/UnchangedClip.h, croppedPlacedClipNode): its media node and the
    // window's sides as fractions of the picture's; a null node for any other tree. The renderer may
    // then draw that window of the picture straight into its output.
    struct CroppedClip {
        FrameNode* clip = nullptr;
        double width = 1.0;
        double height = 1.0;
    };
    virtual CroppedClip croppedClip(FrameNode* /*tree*/) const { return {}; }
    // Whether drawing the layer leaves every pixel of its input as it is (the track's opacity at full
    // strength), so that the renderer may leave the pass out.
    virtual bool layerChangesNothing(const EffectLayer& /*layer*/) const { return false; }
    // The layers of a tree the processor draws as the chain would on a canvasWidth x canvasHeight
    // output (see gl/LayeredPicture.h), else none.
    virtual std::optional<layered::Layers> layeredClips(const FrameNode* /*tree*/, int /*canvasWidth*/,
                                                        int /*canvasHeight*/) const {
        return std::nullopt;
    }
    // A frame that the processor draws whole as the export draws it without GL, on a canvasWidth x
    // canvasHeight canvas cleared to `clear` (RGBA bytes, as the clear colour is stored): a clip
    // fitted inside the canvas, perhaps cropped to its middle, or changed by filters stating their
    // pixel change, or a crossfade of two clips fitted alike or placed apart (`mix`); or a lone clip
    // or still placed over the clear colour (`layers`). Neither for any other tree.
    struct ProcessorFrame {
        std::optional<MixedPictures> mix;
        std::optional<layered::Layers> layers;
        std::shared_ptr<const AVFrame> cropped;  // the view of a decoded frame that `mix` shows, if any
    };
    virtual ProcessorFrame processorFrame(const FrameNode* /*tree*/, int /*canvasWidth*/, int /*canvasHeight*/,
                                          const std::array<uint8_t, 4>& /*clear*/) const {
        return {};
    }
};
