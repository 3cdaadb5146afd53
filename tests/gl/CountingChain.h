#pragma once
// The real clip chain, counting the media nodes it renders in full and its colour-filter runs. Each
// short way the renderer may take (an untouched clip, a mix of two, a clip changed only by colour
// filters, on GL or as the processor converts the picture, a clip under a title) is named only where it
// is switched on; with all of them off the renderer
// composites every tree through the chain, which gives the reference picture.

#include <cstdint>
#include <functional>

#include "attr/AttributeRenderChain.h"
#include "gl/IClipRenderChain.h"

struct ShortWays {
    bool unchanged = false;
    bool mixed = false;
    bool colour = false;
    bool titled = false;
    // With `colour`: whether the filters that have a processor form hand it out (else their programs
    // run after the conversion).
    bool colourOnProcessor = true;
};

class CountingChain : public IClipRenderChain {
public:
    explicit CountingChain(ShortWays ways) : ways_(ways) {}
    void prepare(FrameNode* node, int cw, int ch, int& w, int& h) override { real_.prepare(node, cw, ch, w, h); }
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        ++renders;
        return real_.render(node, targets, w, h);
    }
    FrameNode* unchangedClip(FrameNode* tree) const override {
        return ways_.unchanged ? real_.unchangedClip(tree) : nullptr;
    }
    MixedClips mixedClips(FrameNode* tree) const override { return ways_.mixed ? real_.mixedClips(tree) : MixedClips{}; }
    CroppedClip croppedClip(FrameNode* tree) const override {
        return ways_.unchanged ? real_.croppedClip(tree) : CroppedClip{};
    }
    TitledClip titledClip(FrameNode* tree) const override {
        return ways_.titled ? real_.titledClip(tree) : TitledClip{};
    }
    FrameNode* colourFilteredClip(FrameNode* tree) const override {
        return ways_.colour ? real_.colourFilteredClip(tree) : nullptr;
    }
    bool renderColourFilters(FrameNode* clip, const ClipRenderTargets& targets, VideoTexture* picture,
                             VideoTexture* destination, int width, int height) override {
        ++colourRuns;
        return real_.renderColourFilters(clip, targets, picture, destination, width, height);
    }
    std::function<void(uint8_t* pixels, int count)> processorColourFilters(FrameNode* clip) const override {
        if (!ways_.colour || !ways_.colourOnProcessor) {
            return {};
        }
        std::function<void(uint8_t* pixels, int count)> change = real_.processorColourFilters(clip);
        processorChanges += change ? 1 : 0;
        return change;
    }
    int renders = 0;
    int colourRuns = 0;
    mutable int processorChanges = 0;  // colour filters handed to the processor's conversion

private:
    AttributeRenderChain real_;
    ShortWays ways_;
};
