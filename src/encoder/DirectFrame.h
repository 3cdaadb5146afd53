#pragma once
// Frames that the export need not composite (judged in attr/ProcessorPictures.h, which the preview
// shares): a tree that shows nothing but one decoded clip picture, opaque, at the canvas size and
// untouched by the clip's filters, transform, crop, effects or opacity, would come out of the
// compositor as that very picture. Such a frame goes to the encoder as it was decoded (converted only
// when the encoder wants another pixel format), which spares the upload, the GL passes, the RGBA
// read-back and the conversion back to YUV; pictures fitted, changed or mixed are drawn on the
// processor and converted as a read-back is.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attr/ProcessorPictures.h"
#include "encoder/WritableFrames.h"
#include "gl/MixedPicturePainter.h"
#include "gl/YuvToRgba.h"

extern "C" {
struct AVFrame;
struct SwsContext;
}

struct AVPixFmtDescriptor;
class FrameNode;

namespace encoder {

// The judgements of such trees, in the export's own names.
using ::ChangedPicture;
using ::MixedPictures;
using ::ScaledPicture;
using ::changedPicture;
using ::directMix;
using ::directPicture;
using ::scaledPicture;

// The layout of an 8-bit YUV `format` of three components, chroma subsampled at most twice each way
// (the planes the processor fills, places and blends), else null.
const AVPixFmtDescriptor* plainYuvLayout(int format);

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
    yuvrgba::SlicedScaler scaler_;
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

// Draws mixes into the encoder's YUV format: the RGBA picture on the processor (MixedPicturePainter),
// then converted as a read-back is (CompositeFrameConverter). One canvas of RGBA (and a canvas-sized
// copy of each side that is scaled) is held while mixes come; `release` lets it go. One per feed;
// not thread safe.
class MixedFrameConverter {
public:
    // A new frame of `format` (one CompositeFrameConverter converts to). Null with the reason in
    // `error` when it cannot be made.
    AVFrame* convert(const MixedPictures& mix, int format, std::string* error);
    // The RGBA picture of the mix (bottom row first, as the pass's read-back), held until the next
    // call or `release`; null when it cannot be drawn.
    const uint8_t* draw(const MixedPictures& mix) { return painter_.draw(mix); }
    void release() { painter_.release(); }
    bool holdsMemory() const { return painter_.holdsMemory(); }

private:
    MixedPicturePainter painter_;
    CompositeFrameConverter composite_;
};

}  // namespace encoder
