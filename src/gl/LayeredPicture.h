#pragma once
// Frames of at most two clip layers drawn on the processor as the compositor draws them on the
// software rasteriser: a canvas-sized 8-bit 4:2:0 picture, converted to RGBA as yuvrgba::convert
// does, optionally through the clip's unsharp mask or its colour filters' processor forms; and over it, optionally, an opaque inset: a
// second such picture converted at its own size, shrunk by the base transform's kernel and laid
// upright on whole pixels by its transformer, whose linear sampling then reads texel for pixel (an
// upright placement gets none of the edge bands the transformer draws around a turned one).
//
// The unsharp mask follows the GL filter's float steps: the horizontal blur rounded to 8 bits (the
// filter's scratch texture), the vertical blur kept in float, mask = (source - blur) * amount / 100
// added where the source's weighted brightness exceeds the threshold, clamped, rounded. Edges mirror
// (the textures repeat mirrored). Rows of every buffer run bottom first, as GL's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/KeptBuffers.h"

struct AVFrame;

namespace layered {

// The unsharp mask of a clip: weights[i] weighs the taps i texels either side (weights[0] the
// centre's), `taps` of them each side.
struct Sharpening {
    std::array<float, 11> weights{};
    int taps = 0;
    float amount = 0.0f;     // percent
    float threshold = 0.0f;  // levels of weighted brightness
};

// The base transform's kernels the processor draws: none (the picture at its own size), one linear
// sample at each pixel's centre, or the 4 x 4 triangular (bicubic-triangular) kernel at nearest taps.
enum class Shrink { None, Linear, Triangular };

// The chroma key filter's program without its edge passes (which read neighbouring pixels): the mask
// is pow(clamp((d - tolerance) / smoothness, 0, 1), 7) of the distance d between the pixel's and the
// key's chroma (a step at the tolerance when the smoothness is not positive), alpha times the mask;
// the colour loses its saturation where its hue lies in the key's spill range (grey at its largest
// component). Levels in 0..1.
struct ChromaKeying {
    std::array<float, 3> colour{0.0f, 1.0f, 0.0f};
    float tolerance = 0.0f;
    float smoothness = 0.0f;
};

// Keys `count` RGBA pixels in place as ChromaKeying says, storing each as the pass's target does.
void applyChromaKey(const ChromaKeying& key, uint8_t* pixels, int count);

// The inset's picture is 8-bit 4:2:0 (converted with `matrix`) or opaque RGB24 (its rows top first, a
// still picture's), which the clip chain's flip pass copies texel for texel into RGBA, rows bottom
// first, as the conversion lays out a YUV picture's.
struct Inset {
    const AVFrame* picture = nullptr;
    std::array<float, 16> matrix{};  // its yuvrgba::convert matrix (unused for RGB24)
    // Keyed by its chroma key filter (8-bit 4:2:0 pictures only): at the shrunk size when the base
    // transform shrinks it (that pass comes first), else at its own size before the transformer's
    // linear sampling enlarges it. A keyed inset is blended over the canvas (source alpha, one minus
    // source alpha, as the compositor lays each clip's picture over what lies under it); an inset
    // without one is opaque.
    std::optional<ChromaKeying> key;
    // Linear also stands for the transformer's own linear enlargement of a picture larger on the
    // canvas than it is (the base transform draws nothing then); the sampling is the same.
    Shrink shrink = Shrink::None;
    int width = 0;  // after the shrink: the placed size
    int height = 0;
    int left = 0;  // canvas pixel of its lower left corner, rows counted from the bottom
    int bottom = 0;
    bool still = false;  // a still picture's: the same buffer frame after frame
    // The clip's colour filters as the processor makes them (as Layers::colour), run on its placed
    // pixels: the chain runs them after the base transform's shrink, and the transformer then reads
    // texel for pixel. Never with a key, nor on a picture the transformer enlarges. Empty: none.
    std::function<void(uint8_t* pixels, int count)> colour;
    // What `colour` is made of (the identity CVideoAttribute::processorColourFilters gives); empty with
    // no colour, or when the filters cannot tell (such an inset is never kept).
    std::string colourIdentity;
};

struct Layers {
    // The bottom layer, at the canvas size; null: the canvas (canvasWidth x canvasHeight) is of the
    // colour the compositor clears it to, `clear` (RGBA bytes), with the inset over it.
    const AVFrame* picture = nullptr;
    std::array<float, 16> matrix{};
    std::optional<Sharpening> sharpen;
    // The bottom clip's colour filters as the processor makes them (each filter's program over runs
    // of RGBA pixels, in its chain's order), run on its rows as they are converted; never with
    // `sharpen`. Empty: none.
    std::function<void(uint8_t* pixels, int count)> colour;
    std::optional<Inset> inset;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::array<uint8_t, 4> clear{0, 0, 0, 255};
    int width() const;  // the canvas's: the bottom picture's or canvasWidth
    int height() const;
};

// A still picture alone over the cleared canvas (an unkeyed inset over no bottom picture, nothing
// sharpened; colour filters only when they tell what their change is made of), kept with what it was
// drawn as: a reference to its picture, held so that its buffers cannot come back as another picture,
// and its layout with its colour change (which holds what the change reads, such as a LUT's table).
// Layers that show the same buffers in the same layout, changed alike, draw the same pixels again, so
// what was drawn of them serves again. Pictures of clips are never held: each would keep a buffer of
// its decoder's pool out, and they change with every frame anyway. Not thread safe.
class StillLayout {
public:
    StillLayout() = default;
    ~StillLayout();
    StillLayout(const StillLayout&) = delete;
    StillLayout& operator=(const StillLayout&) = delete;

    // Whether `layers` show such a still (what may be kept).
    static bool keepable(const Layers& layers);
    // Whether `layers` draw what is kept.
    bool same(const Layers& layers) const;
    // Keeps `layers` in place of what was kept; nothing when they cannot be kept (false).
    bool keep(const Layers& layers);
    void drop();

private:
    AVFrame* picture_ = nullptr;
    Inset inset_;  // its picture not read
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    std::array<uint8_t, 4> clear_{};
};

// Whether `frame` is a picture an inset may show: convertible (yuvrgba::convertible) or RGB24 of
// positive size.
bool insetPictureTaken(const AVFrame* frame);

// The width x height of the base transform's shrink of a width x height picture by `ratio` (a float,
// as the pass computes it).
std::pair<int, int> shrunkSize(int width, int height, float ratio);

// Draws layer frames; holds its work buffers between frames. Not thread safe (its passes run in row
// slices on several threads).
class LayerPainter {
public:
    // Draws `layers` into `out` (the bottom picture's size, RGBA, bottom row first, `outStride` bytes
    // apart). False (the output unreliable) when a picture is not convertible or the inset does not
    // lie inside the canvas.
    bool draw(const Layers& layers, uint8_t* out, int outStride);
    // Draws rows [first, first + count) (counted from the bottom) of that picture into `out`, which
    // holds row `first`: the bytes draw writes there, for a frame made a band of rows at a time.
    // `threads` as setThreads (0: the painter's own); calls for other bands may run at once on other
    // threads. False also for rows outside the picture.
    bool drawRows(const Layers& layers, int first, int count, uint8_t* out, int outStride, int threads = 0);
    void release();
    bool holdsMemory() const;
    // The threads the passes share (their slices draw the same bytes as one pass); 0 chooses: the
    // calling thread's RowSliceParts().
    void setThreads(int threads) { threads_ = threads; }

private:
    // The rows being drawn, where they go (`out` holds row `first`) and the threads drawing them.
    struct Band {
        int first = 0;
        int count = 0;
        int threads = 1;
        uint8_t* out = nullptr;
        int stride = 0;
        uint8_t* line(int row) const { return out + static_cast<ptrdiff_t>(row - first) * stride; }
        // Where the inset's row j (in the band) starts.
        uint8_t* insetLine(const Inset& inset, int j) const {
            return line(inset.bottom + j) + static_cast<ptrdiff_t>(inset.left) * 4;
        }
    };
    bool drawOverClear(const Layers& layers, const Band& band);
    bool drawSharpened(const Layers& layers, const std::optional<Inset>& covering, const Band& band);
    bool drawInset(const Inset& inset, const Band& band, int canvasWidth, int canvasHeight);
    // The inset's rows [from, from + count), which lie in the band.
    bool drawKeyedInset(const Inset& inset, const Band& band, int from, int count);
    int threads() const;
    // Rows [first, first + count) in slices on the band's threads.
    bool inSlices(const Band& band, int first, int count, const std::function<bool(int first, int count)>& rows) const;

    int threads_ = 0;
    base::KeptBuffers rings_;  // the slices' rings of converted (and blurred) rows
};

}  // namespace layered
