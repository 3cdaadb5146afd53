#pragma once
// Conversion of an 8-bit 4:2:0 picture (planar YUV420P / YUVJ420P or NV12) to opaque RGBA on the
// processor, pixel for pixel, as the painter's NV12 program draws it into an output of the picture's
// own size on the software rasteriser: chroma filtered linearly between the samples around each pixel
// in the rasteriser's 8-bit steps (across, then down, each rounded to the nearest level; the edges
// repeat the outermost samples), the colour matrix applied to (Y, Cb, Cr, 1) with normalised samples,
// rounded to the nearest level. Rows are written bottom row first, the order of a GL texture's rows.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct AVFrame;
struct SwsContext;
class CColorParameter;

namespace yuvrgba {

// A change made to a run of RGBA pixels in place (`count` of them from `pixels` on), each from
// itself alone; called for many runs at once from the threads of inSlices.
using RowChange = std::function<void(uint8_t* pixels, int count)>;

// The matrix convert() takes for a picture read with `colour` (its matrix and range).
std::array<float, 16> matrixFor(const CColorParameter& colour);

// Runs `rows(first, count)` over [0, height) in slices of at least 64 rows, shared between the
// calling thread's RowSliceParts() of the processors this process may use (the calling thread takes
// one): on a software rasteriser a conversion is most of a full-size frame's work. True when every slice returned true.
bool inSlices(int height, const std::function<bool(int first, int count)>& rows);

// Whether the processor runs AVX2, asked once, and the plain versions are not asked for: the
// processor's loops pick their version by it.
bool hasAvx2();

// Makes every loop that picks its version by hasAvx2() take the plain one (false) or the processor's
// best again (true). Both versions draw the same bytes; tests compare them with this.
void setAvx2Allowed(bool allowed);

// Whether `frame` is a picture convert() takes: 8-bit 4:2:0 (planar or NV12) of even, positive size.
bool convertible(const AVFrame* frame);

// Writes rows [firstRow, firstRow + rowCount) of the output (counted from the bottom) into `out`,
// `outStride` bytes apart, the first of them at `out`. `matrix` is column-major 4x4 over
// (Y, Cb, Cr, 1). False (nothing written) when the frame is not convertible or the rows fall outside.
bool convert(const AVFrame* frame, const std::array<float, 16>& matrix, uint8_t* out, int outStride, int firstRow,
             int rowCount);

// Converts a convertible picture's rows one at a time as convert() converts them, keeping the chroma
// rows it filtered across between calls (rows asked for in order share them). Not thread safe: one
// per thread.
class RowConverter {
public:
    RowConverter(const AVFrame* frame, const std::array<float, 16>& matrix);
    ~RowConverter();
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    // The pixels [from, to) of output row `row` (counted from the bottom; in range, and the frame
    // convertible, as the caller checked), written from `out` on (out holds pixel `from`).
    void row(int row, uint8_t* out, int from, int to);

private:
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

// A point mix of two pictures in the program's float steps: each of R, G and B becomes
// from * weights[0] + to * weights[1] + colour * weights[2] (levels, truncated after the clamp to
// 0..255), alpha 255.
struct PointMix {
    std::array<float, 3> weights{};
    std::array<float, 3> colour{};
};

// Rows [firstRow, firstRow + rowCount) of the mix of two pictures of one size, each converted as
// convert() converts it, written as convert() writes them. False (nothing reliable written) when
// either picture is not convertible, their sizes differ or the rows fall outside.
bool convertMixed(const AVFrame* from, const std::array<float, 16>& fromMatrix, const AVFrame* to,
                  const std::array<float, 16>& toMatrix, const PointMix& mix, uint8_t* out, int outStride,
                  int firstRow, int rowCount);

// Whether the compositor draws a width x height picture, shown in its own shape and otherwise
// unchanged, over a whole canvasWidth x canvasHeight output by enlarging it with one linear
// resampling: the output's shape, smaller than it and at least half its size each way (the clip chain
// enlarges more than twice with a cubic kernel and shrinks with the base transform's own).
bool enlargedOnto(int width, int height, int canvasWidth, int canvasHeight);

// A rectangle of the canvas in pixels, from its top left corner.
struct PlacedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PlacedRect&) const = default;
};

// Where the compositor draws a width x height picture that a clip's transformer shows upright and
// centred at shownWidth x shownHeight (fractions of the canvas: the clip's fit inside the canvas, the
// canvas's clear colour around it), when the processor may draw it the same: in its own shape, at its
// own size or enlarged with one linear resampling (at most twice, as enlargedOnto), inside the canvas,
// on whole pixels and on even ones, so that the picture's 4:2:0 chroma falls on the canvas's. Null
// for any other, and for a picture of the canvas's size over the whole canvas. (At 1 x 1 this is
// enlargedOnto's whole canvas.)
std::optional<PlacedRect> placedOnto(int width, int height, double shownWidth, double shownHeight, int canvasWidth,
                                     int canvasHeight);

// A view of the middle of `picture` that keeps `widthFraction` x `heightFraction` of its sides (its
// samples referenced, not copied), when each side of the window lies on whole pixels and an even
// number of them from either edge, so that its 4:2:0 chroma falls on the picture's; else null.
std::shared_ptr<const AVFrame> croppedMiddle(const AVFrame* picture, double widthFraction, double heightFraction);

// The threads FFmpeg's scaler shares an output of width x height between: the calling thread's
// RowSliceParts(), or one for an output smaller than 640 x 360, where slices do not pay off.
int scalerThreads(int width, int height);

// A new scaler from srcWidth x srcHeight of `srcFormat` to dstWidth x dstHeight of `dstFormat` with
// the scaler's `flags`, as sws_getContext makes it, its output rows shared between `threads` threads
// (each of them makes whole output rows from the whole source, so the bytes are those of one pass).
// Null, with FFmpeg's error code in `code`, when it cannot be made.
SwsContext* threadedScaler(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight, int dstFormat,
                           int flags, int threads, int* code);

// FFmpeg's scaler from pictures of one size and format to frames of another, made again when either
// changes, its output rows shared between the calling thread's RowSliceParts() threads (one for an
// output smaller than 640 x 360): each of its threads makes whole output rows from the whole picture,
// so the bytes are those of one pass. Not thread safe.
class SlicedScaler {
public:
    SlicedScaler() = default;
    ~SlicedScaler();
    SlicedScaler(const SlicedScaler&) = delete;
    SlicedScaler& operator=(const SlicedScaler&) = delete;

    // Scales `picture`, read as `pictureFormat`, to width x height of `format` with the scaler's
    // `flags` into `planes` (rows `target`'s linesizes apart) of `target`'s buffers: its own planes or
    // a part of them. False when it cannot.
    bool scale(const AVFrame* picture, int pictureFormat, int format, int width, int height, int flags,
               AVFrame* target, uint8_t* const planes[4]);
    void release();

private:
    SwsContext* context_ = nullptr;
    std::array<int, 8> key_{};  // the source's size and format, the output's, the flags and threads
};

// Enlarges 8-bit 4:2:0 pictures (planar or NV12) as enlargedOnto says, on the processor: bilinearly,
// in the picture's own layout, matrix and range, into a frame it holds. The compositor samples the
// picture linearly at the output's pixels; the matrix being linear, resampling before the conversion
// differs from it by rounding, and where the chroma changes sharply by the second linear step the
// conversion adds to the scaler's. Not thread safe.
class PictureEnlarger {
public:
    PictureEnlarger() = default;
    ~PictureEnlarger();
    PictureEnlarger(const PictureEnlarger&) = delete;
    PictureEnlarger& operator=(const PictureEnlarger&) = delete;

    // `picture` at width x height: itself at that size already, else enlarged into the frame held
    // (valid until the next call or release); null when it is neither convertible nor enlarged so.
    const AVFrame* atSize(const AVFrame* picture, int width, int height);
    void release();
    bool holdsMemory() const { return scaled_ != nullptr; }

private:
    SlicedScaler scaler_;
    AVFrame* scaled_ = nullptr;
};

}  // namespace yuvrgba
