#pragma once
// Trees whose composite is one clip's picture as it was decoded: a tree that shows nothing but one
// decoded clip picture, opaque, untouched by the clip's filters, crop, transform, effects or opacity,
// and laid upright over the whole canvas. The export hands such a picture to the encoder as it is; the
// preview converts it once, straight into the view's picture.

#include <optional>
#include <utility>
#include <vector>

#include "gl/PixelChange.h"
#include "gl/TransitionMix.h"

class CVideoAttribute;
struct EffectLayer;
class FrameNode;
class IItemVideoEffect;

// A track's opacity layer at full opacity draws its input as it is; any other layer changes or adds
// to it.
bool isFullTrackOpacity(const EffectLayer& layer);

// The clip's attribute leaves its picture as it is: no filter passes, the transformer places it
// upright over the whole canvas and no overlay animation moves it. (The base transform's vertical
// flip applies to RGB pictures only; a forced scaling kernel counts as a change.)
bool attributeIsIdentity(const CVideoAttribute& attribute);

// What a clip's attribute does to its picture: nothing (as attributeIsIdentity), nothing but colour
// changes that each filter states to work pixel by pixel (CVideoProperty::changesColourPointwise), or
// anything more.
enum class AttributeChange { None, ColourOnly, Other };
AttributeChange attributeChangeOf(const CVideoAttribute& attribute);

// The one media node whose decoded picture `tree` shows unchanged over the whole canvas, else null.
// Groups of one child whose only layer is the track's opacity at full strength are looked through.
// The picture's pixel format and size are the caller's to judge.
const FrameNode* unchangedClipNode(const FrameNode* tree);

// The one media node that `tree` shows as unchangedClipNode would but for where its transformer puts
// it: upright and centred at a size of its own (the fit of a stream of another shape inside the
// canvas), given in `shown` (fractions of the canvas; 1 x 1 over the whole canvas, as for a node
// without an attribute). Null for any other tree. The picture's format and size are the caller's to
// judge against `shown`.
const FrameNode* placedClipNode(const FrameNode* tree, std::pair<double, double>* shown);

// The one media node that `tree` shows as placedClipNode would, its picture also cropped to its
// middle by its attribute (upright, centred, the same window at every time): the window's size in
// `crop` (fractions of the picture; 1 x 1 without a crop), the transformer's fit of the cropped
// picture in `shown`. The picture's format and size are the caller's to judge.
const FrameNode* croppedPlacedClipNode(const FrameNode* tree, std::pair<double, double>* shown,
                                       std::pair<double, double>* crop);

// The one media node that `tree` shows as unchangedClipNode would but for its attribute's colour
// filters, at least one of which changes the picture and each of which works pixel by pixel, else
// null. The picture's pixel format and size are the caller's to judge.
const FrameNode* colourFilteredClipNode(const FrameNode* tree);

// The one media node that `tree` shows as croppedPlacedClipNode would but for its own group effects:
// besides full track opacity, filters each of which states that it makes each pixel from that pixel
// alone (PixelChangeOf), at least one, given in `changes` in their order. Null for any other tree.
const FrameNode* pixelChangedClipNode(const FrameNode* tree, std::pair<double, double>* shown,
                                      std::pair<double, double>* crop, std::vector<PixelChange>* changes);

// A clip under one text: a group (under groups of one child that change nothing) of two children
// whose layers change nothing, the lower one the clip's track (`clip`, judged by the caller, e.g. by
// unchangedClipNode), the upper one a text node (a title or subtitle block) that draws its text alone
// (no children, no picture, no clip effects, group effects of full track opacity at most, not
// dropped). Both null for any other tree.
struct TitledClipNodes {
    const FrameNode* clip = nullptr;
    const FrameNode* text = nullptr;
};
TitledClipNodes titledClipNodes(const FrameNode* tree);

// Two untouched clips that a tree mixes point by point: the outgoing clip's media node, whose group
// effects are the mix and nothing but full track opacity, and the incoming clip, the mix's one input,
// which shows its decoded picture unchanged as unchangedClipNode judges. All null for any other tree.
struct MixedClipNodes {
    const FrameNode* from = nullptr;
    const FrameNode* to = nullptr;
    const EffectLayer* mix = nullptr;  // the layer of the mix (its effect states a point mix)
    std::optional<TransitionMix> weights;  // the mix that effect states
};
MixedClipNodes mixedClipNodes(const FrameNode* tree);

// Two clips mixed as mixedClipNodes says but for where their transformers put them: each upright and
// centred at a size of its own (as placedClipNode judges a clip alone), given in `fromShown` and
// `toShown`. All null for any other tree; the sizes are the caller's to judge.
MixedClipNodes placedMixedClipNodes(const FrameNode* tree, std::pair<double, double>* fromShown,
                                    std::pair<double, double>* toShown);

// Two clips that a tree crossfades or mixes point by point as mixedClipNodes says, each shown as
// croppedPlacedClipNode judges a clip alone (upright and centred at a size of its own, perhaps cropped
// to its middle) or changed by nothing but colour filters that each work pixel by pixel, and the
// outgoing clip's group effects after the mix perhaps filters that state their pixel change.
struct FilteredMixNodes {
    MixedClipNodes nodes;
    std::pair<double, double> fromShown{1.0, 1.0};
    std::pair<double, double> toShown{1.0, 1.0};
    std::pair<double, double> fromCrop{1.0, 1.0};
    std::pair<double, double> toCrop{1.0, 1.0};
    bool fromColoured = false;  // changed by colour filters (then neither placed nor cropped)
    bool toColoured = false;
    std::vector<PixelChange> changes;  // made to the mix, in order
};
std::optional<FilteredMixNodes> filteredMixNodes(const FrameNode* tree);

// The mix a transition item states in its description, or none (a damaged description is logged once).
std::optional<TransitionMix> TransitionMixOf(IItemVideoEffect& effect);

// The change a filter item states in its description (see gl/PixelChange.h), or none (a damaged
// description is logged once).
std::optional<PixelChange> PixelChangeOf(IItemVideoEffect& effect);
