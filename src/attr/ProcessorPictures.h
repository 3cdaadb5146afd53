#pragma once
// Trees whose frames the processor draws whole as the compositor draws them, judged here for the
// export and the preview alike: a decoded picture shown as it is (directPicture), fitted inside the
// canvas (ScaledPicture), changed by filters stating their pixel change (ChangedPicture), or two
// pictures mixed by one transition (directMix). The pictures are drawn by gl/MixedPicturePainter.
// (A speed change or reverse play picks which decoded picture a frame shows, never how it is
// drawn: such clips are judged the same way.)
//
// The export's video is BT.709 in limited range, and the compositor encodes its RGBA frames with that
// matrix. Only pictures that read as BT.709 limited range (as undescribed streams do) go on
// unconverted; the compositor reads the others with their stream's matrix and range, so both ways
// give the same picture within rounding.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "frame/CColorParameter.h"
#include "gl/MixedPicturePainter.h"
#include "gl/YuvToRgba.h"

extern "C" {
struct AVFrame;
}

class FrameNode;

// The decoded picture `tree` shows unchanged on a canvasWidth x canvasHeight canvas, else null.
const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight);

// A clip picture that a tree shows unchanged but for its size: fitted inside the canvas as
// yuvrgba::placedOnto says (enlarged over the whole canvas when it has the canvas's shape, else
// centred by its transformer between bars of the canvas's clear colour). The compositor resamples it linearly and reads
// it with its stream's matrix and range; the processor draws the same picture by scaling it
// bilinearly in YUV (the matrix is linear, so resampling before or after it differs by rounding
// only) and fills the bars with the colour the compositor's clear colour becomes.
struct ScaledPicture {
    const AVFrame* picture = nullptr;
    // The middle of the decoded picture that its attribute's crop keeps, when it has one: `picture`
    // is this view of the decoded frame's samples (on whole even pixels, so that its chroma falls on
    // the frame's), and lives as long as it.
    std::shared_ptr<const AVFrame> cropped;
    CColorParameter colour;  // its 8-bit reading
    // It reads as the export's BT.709 limited range: one scaling pass makes the encoder's frame.
    // Otherwise it goes through RGB as a mix of one side does (MixedPictures with `to` null).
    bool asItIs = false;
    yuvrgba::PlacedRect placed;  // where it lies on the canvas
    bool barred() const;         // whether it leaves bars of the canvas uncovered
    int canvasWidth = 0;
    int canvasHeight = 0;
    // The picture as a mix of one side over the canvas, its bars (if any) `bars`.
    MixedPictures alone(const std::array<uint8_t, 4>& bars) const;
};

// The picture `tree` shows fitted so on a canvasWidth x canvasHeight canvas, when the processor may
// draw it: an 8-bit 4:2:0 picture (planar or NV12) in limited or full range, as decoded or cropped
// to its middle on whole even pixels (the compositor converts it, copies the crop's window texel for
// texel and resamples that; the processor resamples the window of the decoded samples).
std::optional<ScaledPicture> scaledPicture(const FrameNode* tree, int canvasWidth, int canvasHeight);

// A clip picture that a tree shows as ScaledPicture says (or at the canvas size over the whole
// canvas), changed by its group effects' filters, each of which states how it makes each pixel from
// that pixel alone (pixelChangedClipNode): drawn as a mix of one side is, then changed.
struct ChangedPicture {
    MixedPictures mix;                       // `to` null, `changes` the filters' changes
    std::shared_ptr<const AVFrame> cropped;  // as ScaledPicture::cropped; `mix.from` when set
};

// The changed picture `tree` shows on a canvasWidth x canvasHeight canvas, when the processor may
// draw it. A picture between bars only over a black clear colour of any alpha (`clear`, as the
// compositor's read-back holds it): the compositor changes the picture with its bars transparent.
std::optional<ChangedPicture> changedPicture(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                             const std::array<uint8_t, 4>& clear);

// The mix `tree` shows on a canvasWidth x canvasHeight canvas, when the processor may draw it.
// With `clear` (the compositor's clear colour as its read-back holds it) also a crossfade of two
// clips fitted between bars into one and the same part of the canvas (placedOnto): the compositor
// draws each side into the canvas with bars left transparent, mixes them with the transition and
// blends the mix over the canvas's clear colour, so that the bars come out as that colour only when
// it is black and the mix adds no colour of its own; only such a mix goes to the processor.
//
// With `clear` black (of any alpha) also a crossfade of two sides placed apart (filteredMixNodes): each side
// shown as a scaled picture is (ScaledPicture: fitted between bars, enlarged, cropped to its middle) or
// at the canvas size changed by colour filters that have a processor form, the mix perhaps changed
// by filters stating their pixel change. The compositor draws each side into the canvas with its bars
// transparent, mixes the two (colour and alpha alike), changes the mix, and blends it over the clear
// colour: where one side is transparent the other shows at its weight, blended at that weight once more.
std::optional<MixedPictures> directMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>* clear = nullptr);
