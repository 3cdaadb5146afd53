#pragma once
// Mixes of one or two clip pictures drawn on the processor as the compositor's mix pass draws them
// (see MixedPictures), into an RGBA canvas whose rows run bottom first as a read-back's. The export
// converts such a canvas for its encoder; the preview fills its output with it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "frame/CColorParameter.h"
#include "gl/PixelChange.h"
#include "gl/TransitionMix.h"
#include "gl/YuvToRgba.h"

extern "C" {
struct AVFrame;
}

// Two decoded pictures that a tree mixes point by point with one transition (each clip shown
// unchanged, both 8-bit 4:2:0 in their own shape, each at the canvas size or enlarged onto it as
// yuvrgba::enlargedOnto says): the compositor's one mix pass would draw from x wFrom + to x wTo +
// colour x wColour, each side resampled to the canvas and converted to RGB with its own matrix and
// range. The processor draws the same picture (a side of another size scaled bilinearly first, then
// the conversion and the float steps of the pass), so such a frame needs no GL context, no uploads,
// no targets and no read-back. With `to` null, `from` is shown alone (weights and colour unused).
struct MixedPictures {
    const AVFrame* from = nullptr;
    const AVFrame* to = nullptr;
    CColorParameter fromColour;  // each side's 8-bit reading
    CColorParameter toColour;
    MixWeights weights;
    std::array<float, 3> colour{0.0f, 0.0f, 0.0f};
    int width = 0;  // the canvas; not above 0: the size of `from`
    int height = 0;
    int canvasWidth() const;
    int canvasHeight() const;
    // With `to` null, `from` may be fitted into this part of the canvas (ScaledPicture), the rest
    // being `bars` (the compositor's clear colour as its read-back holds it). With `to`, both sides
    // may be fitted into it alike (two clips of one shape between bars): the mix is drawn there.
    std::optional<yuvrgba::PlacedRect> placed;
    std::array<uint8_t, 4> bars{0, 0, 0, 255};
    // Changes made to every pixel of the drawn canvas (bars included), in order.
    std::vector<PixelChange> changes;
    // With `to`: sides placed apart (see directMix), each drawn into its own part of the canvas, the
    // mix blended over black of the alpha of `bars` (the clear colour, black).
    bool apart = false;
    yuvrgba::PlacedRect fromPlaced;
    yuvrgba::PlacedRect toPlaced;
    // A canvas-sized side's colour filters, made on each converted row as the processor makes them
    // (empty: none).
    yuvrgba::RowChange fromFilters;
    yuvrgba::RowChange toFilters;
    // The views of the decoded frames' middles that `from` and `to` are when cropped.
    std::array<std::shared_ptr<const AVFrame>, 2> views;
};

// Draws mixes: the RGBA picture on the processor, in slices of rows on up to four threads. One
// canvas of RGBA (and a canvas-sized copy of each side that is scaled) is held while mixes come;
// `release` lets it go. Not thread safe.
class MixedPicturePainter {
public:
    // The RGBA picture of the mix (bottom row first, as the pass's read-back), held until the next
    // call or `release`; null when it cannot be drawn.
    const uint8_t* draw(const MixedPictures& mix);
    void release();
    bool holdsMemory() const {
        return !rgba_.empty() || !incoming_.empty() || sides_[0].holdsMemory() || sides_[1].holdsMemory();
    }

private:
    const uint8_t* drawMix(const MixedPictures& mix);
    const uint8_t* drawApart(const MixedPictures& mix, int width, int height);
    const uint8_t* drawPlaced(const MixedPictures& mix, int width, int height);
    static uint8_t* sizedCanvas(std::vector<uint8_t>& buffer, int width, int height);
    // Both sides of `mix` (`to` null for a mix of one side) at width x height; false when either
    // cannot be made so.
    bool sidesAt(const MixedPictures& mix, int width, int height, const AVFrame** from, const AVFrame** to);

    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> incoming_;      // the incoming side of a mix placed apart
    yuvrgba::PictureEnlarger sides_[2];  // each side at the canvas size
};
