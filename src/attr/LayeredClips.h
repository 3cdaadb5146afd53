#pragma once
// Trees of one or two clip layers that the processor draws as the compositor does (see
// gl/LayeredPicture.h): a bottom clip at the canvas's size laid over the whole canvas, untouched or
// changed by nothing but its unsharp mask, or by nothing but colour filters that each have a processor
// form (CVideoAttribute::processorColourFilters); and over it, optionally, a clip (the overlay track's, say)
// shown unchanged but for its transformer's placement: upright, not mirrored, scaled uniformly or not
// at all, at the size the base transform's linear or triangular kernel shrinks it to and on whole
// pixels, inside the canvas, opaque. A lone untouched clip is no layered tree (it goes on as it was
// decoded). Every picture is 8-bit 4:2:0 in its own shape.

#include <array>
#include <cstdint>
#include <optional>

#include "gl/LayeredPicture.h"

class FrameNode;

struct LayeredClipNodes {
    const FrameNode* bottom = nullptr;
    const FrameNode* inset = nullptr;  // null without one
    layered::Layers layers;
};

// The layers `tree` shows on a canvasWidth x canvasHeight canvas, when the processor may draw them;
// the clips' speed is the caller's to judge.
std::optional<LayeredClipNodes> layeredClipNodes(const FrameNode* tree, int canvasWidth, int canvasHeight);

// A lone clip that `tree` shows as the inset above would be shown (placed by its transformer, at most
// shrunk by the base transform's linear or triangular kernel, on whole pixels inside the canvas,
// opaque) over nothing but the canvas's clear colour: a picture fitted between bars, a clip or still
// larger than the canvas fitted down (over the whole canvas too). Its picture may also be an RGB24 still,
// which the chain's flip pass shows upright. The layers have no bottom picture (`bottom` null) and the
// canvas's size; their clear colour is the caller's to set.
std::optional<LayeredClipNodes> placedClipLayer(const FrameNode* tree, int canvasWidth, int canvasHeight);

// The layers `tree` shows on a canvasWidth x canvasHeight canvas when the processor may draw them
// (the export's frames and the preview's): as layeredClipNodes says; with `clear` (the compositor's
// clear colour as its read-back holds it) also a lone placed clip over it, as placedClipLayer says.
std::optional<layered::Layers> directLayers(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                            const std::array<uint8_t, 4>* clear = nullptr);
