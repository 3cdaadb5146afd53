#pragma once
// The renderer's clip chain over the clips' video attributes: a node's own CVideoAttribute, or the
// chain's canvas attribute for nodes that carry none, is reset and given the frame's geometry, then
// rendered.

#include <memory>

#include "gl/IClipRenderChain.h"

class CVideoAttribute;

class AttributeRenderChain : public IClipRenderChain {
public:
    AttributeRenderChain();
    ~AttributeRenderChain() override;

    void prepare(FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) override;
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& width, int& height) override;
    FrameNode* unchangedClip(FrameNode* tree) const override;
    FrameNode* colourFilteredClip(FrameNode* tree) const override;
    bool renderColourFilters(FrameNode* clip, const ClipRenderTargets& targets, VideoTexture* picture,
                             VideoTexture* destination, int width, int height) override;
    std::function<void(uint8_t* pixels, int count)> processorColourFilters(FrameNode* clip) const override;
    MixedClips mixedClips(FrameNode* tree) const override;
    TitledClip titledClip(FrameNode* tree) const override;
    CroppedClip croppedClip(FrameNode* tree) const override;
    std::optional<layered::Layers> layeredClips(const FrameNode* tree, int canvasWidth,
                                                int canvasHeight) const override;
    ProcessorFrame processorFrame(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                  const std::array<uint8_t, 4>& clear) const override;
    bool layerChangesNothing(const EffectLayer& layer) const override;

    // For CFrameRenderer::setChainFactory.
    static std::unique_ptr<IClipRenderChain> make();

private:
    CVideoAttribute* attributeOf(FrameNode* node) const;

    std::unique_ptr<CVideoAttribute> canvas_;
};
