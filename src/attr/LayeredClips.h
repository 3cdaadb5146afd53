#pragma once
// Trees of one or two clip layers that the processor draws as the compositor does (see
// gl/LayeredPicture.h): a bottom clip at the canvas's size laid over the whole canvas, untouched or
// changed by nothing but its unsharp mask, or by nothing but colour filters that each have a processor
// form (CVideoAttribute::processorColourFilters); and over it, optionally, a clip (the overlay track's, say)
// shown unchanged but for its transformer's placement: upright, not mirrored, scaled uniformly or not
// at all, at the size the base transform's linear or triangular kernel shrinks it to and on whole
// pixels, inside the canvas, opaque. A lone untouched clip is no layered tree (it goes on as it was
// decoded). Every picture is 8-bit 4:2:0 in its own shape.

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
