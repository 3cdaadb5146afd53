#pragma once
// Frames that the export need not composite: a tree that shows nothing but one decoded clip picture,
// opaque, at the canvas size and untouched by the clip's filters, transform, crop, effects or
// opacity, would come out of the compositor as that very picture. (A speed change or reverse play
// picks which decoded picture a frame shows, never how it is drawn: such clips go on the same way.) Such a frame goes to the
// encoder as it was decoded (converted only when the encoder wants another pixel format), which
// spares the upload, the GL passes, the RGBA read-back and the conversion back to YUV.
//
// The export's video is BT.709 in limited range, and the compositor encodes its RGBA frames with that
// matrix. Only pictures that read as BT.709 limited range (as undescribed streams do) go on
// unconverted; the compositor reads the others with their stream's matrix and range, so both ways
// give the same picture within rounding.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoder/WritableFrames.h"
#include "frame/CColorParameter.h"
#include "gl/PixelChange.h"
#include "gl/TransitionMix.h"
#include "gl/YuvToRgba.h"

extern "C" {
struct AVFrame;
struct SwsContext;
}

struct AVPixFmtDescriptor;
class FrameNode;

namespace encoder {

// The layout of an 8-bit YUV `format` of three components, chroma subsampled at most twice each way
// (the planes the processor fills, places and blends), else null.
const AVPixFmtDescriptor* plainYuvLayout(int format);

// The decoded picture `tree` shows unchanged on a canvasWidth x canvasHeight canvas, else null.
const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight);

struct MixedPictures;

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

// Turns direct pictures into frames for the encoder. One per feed; not thread safe.
class DirectFrameConverter {
public:
    DirectFrameConverter() = default;
    ~DirectFrameConverter();
    DirectFrameConverter(const DirectFrameConverter&) = delete;
    DirectFrameConverter& operator=(const DirectFrameConverter&) = delete;

    // A new frame of `format` at the picture's size: a reference to the picture when it has that
    // format already, otherwise converted. Null with the reason in `error` when it cannot be made.
    AVFrame* convert(const AVFrame* picture, int format, std::string* error);
    // The same at width x height: scaled bilinearly in the picture's own matrix and range (a YUV
    // `format` of the same range), as ScaledPicture says.
    AVFrame* convert(const AVFrame* picture, int format, int width, int height, std::string* error);
    // The same into `placed` of a width x height frame whose other samples are `bars` (Y, Cb, Cr).
    // Takes 8-bit YUV formats of up to 4:2:0 subsampling.
    AVFrame* convert(const AVFrame* picture, int format, int width, int height, const yuvrgba::PlacedRect& placed,
                     const std::array<uint8_t, 3>& bars, std::string* error);

private:
    SwsContext* scaler_ = nullptr;
    WritableFrames frames_;  // the buffers of the frames made
};

// Turns the compositor's read-back (RGBA, bottom row first) into the encoder's YUV format at once,
// as the export's video filter would (BT.709 matrix, limited range, rows flipped): only the YUV
// frame then waits in the queues to the encoder, and one RGBA buffer serves every read-back. One
// per feed; not thread safe.
class CompositeFrameConverter {
public:
    CompositeFrameConverter() = default;
    ~CompositeFrameConverter();
    CompositeFrameConverter(const CompositeFrameConverter&) = delete;
    CompositeFrameConverter& operator=(const CompositeFrameConverter&) = delete;

    // Whether read-backs go to `format` here: a YUV format (the filter converts to RGB ones).
    static bool converts(int format);
    // A new frame of `format` at the read-back's size with its time. Null with the reason in `error`.
    AVFrame* convert(const AVFrame* readBack, int format, std::string* error);
    // The Y, Cb and Cr that a read-back of one colour (RGBA bytes) becomes in `format`, as convert()
    // makes them; null when `format` is not 8-bit YUV.
    std::optional<std::array<uint8_t, 3>> solidColour(const std::array<uint8_t, 4>& rgba, int format);
    // The scaler's threads for a canvas (the calling thread's RowSliceParts(); one for small ones).
    // Its slices give the same bytes as one pass: each thread makes whole output rows from the
    // whole source. Set before the first convert(); 0 chooses.
    void setThreads(int threads) { threads_ = threads; }

private:
    // The scaler of the conversion at width x height, made again when any of them changes.
    SwsContext* scalerFor(int width, int height, int from, int to, int* code);

    SwsContext* scaler_ = nullptr;
    AVFrame* source_ = nullptr;  // the read-back's rows as the scaler reads them (no buffers owned)
    WritableFrames frames_;      // the buffers of the frames made
    int threads_ = 0;
    int scalerKey_[5] = {0, 0, -1, -1, 0};  // width, height, from, to, threads
};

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
    // With `to`: sides placed apart (see directMix), each drawn into its own part of the canvas.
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

// A clip picture that a tree shows as ScaledPicture says (or at the canvas size over the whole
// canvas), changed by its group effects' filters, each of which states how it makes each pixel from
// that pixel alone (pixelChangedClipNode): drawn as a mix of one side is, then changed.
struct ChangedPicture {
    MixedPictures mix;                       // `to` null, `changes` the filters' changes
    std::shared_ptr<const AVFrame> cropped;  // as ScaledPicture::cropped; `mix.from` when set
};

// The changed picture `tree` shows on a canvasWidth x canvasHeight canvas, when the processor may
// draw it. A picture between bars only over an opaque black clear colour (`clear`, as the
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
// With `clear` opaque black also a crossfade of two sides placed apart (filteredMixNodes): each side
// shown as a scaled picture is (ScaledPicture: fitted between bars, enlarged, cropped to its middle) or
// at the canvas size changed by colour filters that have a processor form, the mix perhaps changed
// by filters stating their pixel change. The compositor draws each side into the canvas with its bars
// transparent, mixes the two (colour and alpha alike), changes the mix, and blends it over the clear
// colour: where one side is transparent the other shows at its weight, blended at that weight once more.
std::optional<MixedPictures> directMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>* clear = nullptr);

// Draws mixes into the encoder's YUV format: the RGBA picture on the processor, in slices of rows
// on several threads, then converted as a read-back is (CompositeFrameConverter). One canvas
// of RGBA (and a canvas-sized copy of each side that is scaled) is held while mixes come; `release`
// lets it go. One per feed; not thread safe.
class MixedFrameConverter {
public:
    // A new frame of `format` (one CompositeFrameConverter converts to). Null with the reason in
    // `error` when it cannot be made.
    AVFrame* convert(const MixedPictures& mix, int format, std::string* error);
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

    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> incoming_;  // the incoming side of a mix placed apart
    CompositeFrameConverter composite_;
    yuvrgba::PictureEnlarger sides_[2];  // each side at the canvas size
};

}  // namespace encoder
