/*
 * Draws one picture, or a mix of two, on the processor into an RGBA canvas kept between calls.
 * draw has drawMix choose the way: each side in its own rectangle (drawApart), both in one
 * rectangle between bars (drawPlaced), or both over the full canvas. The sides are first brought
 * to the size they are drawn at, then the rows are worked in slices that each write only their own
 * part of the canvas. The result points into rgba_, so the next draw overwrites it and release
 * ends it; null means that nothing usable was drawn.
 */
#include "gl/MixedPicturePainter.h"

#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

// A size of zero or less stands for the outgoing picture's own, so `from` must not be null here;
// drawMix checks it before asking.
int MixedPictures::canvasWidth() const { return width > 0 ? width : from->width; }

int MixedPictures::canvasHeight() const { return height > 0 ? height : from->height; }

// `buffer` as an RGBA canvas of width x height (its bytes left as they were when it has that size).
uint8_t* MixedPicturePainter::sizedCanvas(std::vector<uint8_t>& buffer, int width, int height) {
    // Widened before multiplying, so a large canvas does not overflow int. 1920 x 1080 takes
    // 8,294,400 bytes.
    const size_t length = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
    // Only the length is compared: 200 x 100 and 100 x 200 share one buffer. Old pixels stay in
    // it, so whoever draws must write every pixel.
    if (buffer.size() != length) {
        buffer.assign(length, 0);
    }
    return buffer.data();
}

bool MixedPicturePainter::sidesAt(const MixedPictures& mix, int width, int height, const AVFrame** from,
                                  const AVFrame** to) {
    *from = sides_[0].atSize(mix.from, width, height);
    *to = mix.to != nullptr ? sides_[1].atSize(mix.to, width, height) : nullptr;
    // A mix without an incoming picture succeeds with *to null; a null for a picture that was
    // given is a failure.
    return *from != nullptr && (mix.to == nullptr || *to != nullptr);
}

const uint8_t* MixedPicturePainter::draw(const MixedPictures& mix) {
    const uint8_t* picture = drawMix(mix);
    // A mix placed apart is changed before its blend, as it is drawn.
    if (picture == nullptr || mix.changes.empty() || mix.apart) {
        return picture;
    }
    const int width = mix.canvasWidth();
    const size_t stride = static_cast<size_t>(width) * 4;
    // Runs only after drawMix has finished the canvas, since the changes work on the mixed pixels
    // in place.
    const bool changed = yuvrgba::inSlices(mix.canvasHeight(), [&](int first, int rows) {
        uint8_t* at = rgba_.data() + stride * static_cast<size_t>(first);
        // Each change sees what the one before it wrote, so their order counts. The canvas has no
        // padding between rows, which lets a slice go through as one run of width * rows pixels.
        for (const PixelChange& change : mix.changes) {
            change.apply(at, width * rows);
        }
        return true;
    });
    return changed ? picture : nullptr;
}

const uint8_t* MixedPicturePainter::drawMix(const MixedPictures& mix) {
    // Has to come before the canvas size is asked for, which may read from->width and
    // from->height.
    if (mix.from == nullptr || !yuvrgba::convertible(mix.from) ||
        (mix.to != nullptr && !yuvrgba::convertible(mix.to))) {
        return nullptr;
    }
    const int width = mix.canvasWidth();
    const int height = mix.canvasHeight();
    // Tested before `placed`: when both are set and there is an incoming picture, the sides' own
    // rectangles decide.
    if (mix.apart && mix.to != nullptr) {
        return drawApart(mix, width, height);
    }
    if (mix.placed) {
        return drawPlaced(mix, width, height);
    }
    const AVFrame* from = nullptr;
    const AVFrame* to = nullptr;
    if (!sidesAt(mix, width, height, &from, &to)) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    uint8_t* picture = sizedCanvas(rgba_, width, height);
    const std::array<float, 16> fromMatrix = yuvrgba::matrixFor(mix.fromColour);
    // A picture alone is converted straight into the canvas; the weights and the mix colour play
    // no part.
    if (to == nullptr) {
        const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
            // The pointer is moved to the slice's first row while `first` tells which picture row
            // that is. At a stride of 7680, a slice from row 270 writes from byte 2,073,600.
            return yuvrgba::convert(from, fromMatrix, picture + stride * static_cast<size_t>(first),
                                    static_cast<int>(stride), first, rows);
        });
        return drawn ? picture : nullptr;
    }
    const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
    // The pass's float steps, the incoming side a few rows at a time: the mix never holds a second canvas.
    const yuvrgba::PointMix pointMix{{mix.weights.from, mix.weights.to, mix.weights.colour}, mix.colour};
    const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
        return yuvrgba::convertMixed(from, fromMatrix, to, toMatrix, pointMix,
                                     picture + stride * static_cast<size_t>(first), static_cast<int>(stride), first,
                                     rows);
    });
    return drawn ? picture : nullptr;
}

const uint8_t* MixedPicturePainter::drawPlaced(const MixedPictures& mix, int width, int height) {
    const yuvrgba::PlacedRect& placed = *mix.placed;
    // The conversion writes straight into the canvas at this offset, so a rectangle reaching past
    // an edge is refused before anything is drawn.
    if (placed.x < 0 || placed.y < 0 || placed.x + placed.width > width || placed.y + placed.height > height) {
        return nullptr;
    }
    const AVFrame* from = nullptr;
    const AVFrame* to = nullptr;
    if (!sidesAt(mix, placed.width, placed.height, &from, &to)) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    uint8_t* picture = sizedCanvas(rgba_, width, height);
    // Fills the whole canvas, the picture's place included, in a pass of its own: the conversion
    // then overwrites that place, so the fill must be finished first.
    yuvrgba::inSlices(height, [&](int first, int rows) {
        const size_t end = stride * static_cast<size_t>(first + rows);
        for (size_t i = stride * static_cast<size_t>(first); i < end; i += 4) {
            std::memcpy(picture + i, mix.bars.data(), 4);
        }
        return true;
    });
    // Rows run bottom first: the placed part starts `bottom` rows up and `placed.x` pixels in.
    const int bottom = height - placed.y - placed.height;
    // placed.y counts from the top: in a canvas 1080 high, a part 800 high at y 100 starts at row
    // 1080 - 100 - 800 = 180 from the bottom.
    uint8_t* corner = picture + stride * static_cast<size_t>(bottom) + static_cast<size_t>(placed.x) * 4;
    const std::array<float, 16> matrix = yuvrgba::matrixFor(mix.fromColour);
    if (to != nullptr) {
        const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
        const yuvrgba::PointMix pointMix{{mix.weights.from, mix.weights.to, mix.weights.colour}, mix.colour};
        const bool mixed = yuvrgba::inSlices(placed.height, [&](int first, int rows) {
            return yuvrgba::convertMixed(from, matrix, to, toMatrix, pointMix,
                                         corner + stride * static_cast<size_t>(first), static_cast<int>(stride), first,
                                         rows);
        });
        return mixed ? picture : nullptr;
    }
    // Slices count the placed part's rows, not the canvas's, but step by the canvas's stride,
    // which carries each row past the bars at its sides.
    const bool drawn = yuvrgba::inSlices(placed.height, [&](int first, int rows) {
        return yuvrgba::convert(from, matrix, corner + stride * static_cast<size_t>(first), static_cast<int>(stride),
                                first, rows);
    });
    return drawn ? picture : nullptr;
}

namespace {

// Draws `picture` (at rect's size already) into `rect` of a width x height canvas (rows bottom first,
// `stride` bytes apart), transparent black around it, the colour filters made on each row: the side
// of a mix as the compositor draws it before the mix. Rows [first, first + rows) of the canvas.
bool drawMixedPictureSide(const AVFrame* picture, const std::array<float, 16>& matrix,
                  const yuvrgba::RowChange& filters, const yuvrgba::PlacedRect& rect, int width, int height,
                  uint8_t* canvas, size_t stride, int first, int rows) {
    // Rect rows counted from the bottom, as the canvas's.
    const int bottom = height - rect.y - rect.height;
    for (int row = first; row < first + rows; ++row) {
        uint8_t* line = canvas + stride * static_cast<size_t>(row);
        const bool inside = row >= bottom && row < bottom + rect.height;
        if (!inside) {
            // The buffer still holds an earlier frame, and the mix reads every pixel with its
            // alpha, so rows outside the rectangle must be zeroed.
            std::memset(line, 0, static_cast<size_t>(width) * 4);
            continue;
        }
        // Only the margins are cleared, as the conversion writes the rest. For a rectangle 960
        // wide at x 480 in a row of 1920, these are pixels 0 to 479 and 1440 to 1919.
        std::memset(line, 0, static_cast<size_t>(rect.x) * 4);
        const size_t right = static_cast<size_t>(rect.x + rect.width);
        std::memset(line + right * 4, 0, (static_cast<size_t>(width) - right) * 4);
        uint8_t* at = line + static_cast<size_t>(rect.x) * 4;
        // One row at a time, with row - bottom turning the canvas row into the picture's, so that
        // the filters can run on it at once.
        if (!yuvrgba::convert(picture, matrix, at, static_cast<int>(stride), row - bottom, 1)) {
            return false;
        }
        // Given the picture's pixels alone, so the surround stays transparent black whatever the
        // filters do.
        if (filters) {
            filters(at, rect.width);
        }
    }
    return true;
}

// out = the mix of out's and in's pixels (colour and alpha by the weights, rounded as the mix pass
// rounds), changed, then blended over a black clear colour of alpha `under` as the compositor blends a
// layer (source alpha, one minus source alpha, for the colour and the alpha alike).
void mixApartPictureRow(uint8_t* out, const uint8_t* in, int count, const MixWeights& weights,
                        const std::vector<PixelChange>& changes, unsigned under) {
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = out + static_cast<ptrdiff_t>(i) * 4;
        const uint8_t* other = in + static_cast<ptrdiff_t>(i) * 4;
        for (int c = 0; c < 4; ++c) {
            // Adding a half before the cast cuts the fraction rounds to nearest: 200 and 100 at
            // weights 0.25 and 0.75 give 125.5, stored as 125. The clamp comes before the cast
            // because converting a float outside the byte's range is undefined.
            const float v = static_cast<float>(pixel[c]) * weights.from +
                            static_cast<float>(other[c]) * weights.to + 0.5f;
            pixel[c] = static_cast<uint8_t>(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v);
        }
    }
    // Placed between mix and blend, so the changes see the mixed alpha before the blend replaces
    // it.
    for (const PixelChange& change : changes) {
        change.apply(out, count);
    }
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = out + static_cast<ptrdiff_t>(i) * 4;
        const unsigned alpha = pixel[3];
        // At alpha 255 the blend would give back the same pixel, so it is skipped.
        if (alpha != 255) {
            for (int c = 0; c < 3; ++c) {
                // Division by 255 rounded to nearest, with both sides doubled so that the half is
                // a whole number: 200 at alpha 128 gives 51455 / 510 = 100. The black underneath
                // adds nothing to the colour.
                pixel[c] = static_cast<uint8_t>((pixel[c] * alpha * 2 + 255) / 510);
            }
            // The alpha is weighed by itself, then what lies under it is added: 128 over 255 gives
            // 97793 / 510 = 191, over 0 it gives 64.
            pixel[3] = static_cast<uint8_t>((alpha * alpha * 2 + under * (255 - alpha) * 2 + 255) / 510);
        }
    }
}

}  // namespace

const uint8_t* MixedPicturePainter::drawApart(const MixedPictures& mix, int width, int height) {
    const yuvrgba::PlacedRect* rects[2] = {&mix.fromPlaced, &mix.toPlaced};
    for (const yuvrgba::PlacedRect* rect : rects) {
        // Both rectangles must be non-empty and inside the canvas: the margin lengths in
        // drawMixedPictureSide are unsigned and would wrap if one reached past the right edge.
        if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
            rect->x + rect->width > width || rect->y + rect->height > height) {
            return nullptr;
        }
    }
    // Each side is brought to its own rectangle's size, which may differ, so sidesAt with its
    // single size does not serve here.
    const AVFrame* from = sides_[0].atSize(mix.from, mix.fromPlaced.width, mix.fromPlaced.height);
    const AVFrame* to = sides_[1].atSize(mix.to, mix.toPlaced.width, mix.toPlaced.height);
    if (from == nullptr || to == nullptr) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    uint8_t* picture = sizedCanvas(rgba_, width, height);
    // The incoming side needs a full canvas of its own, as its filters must run before its pixels
    // meet the other side's.
    uint8_t* incoming = sizedCanvas(incoming_, width, height);
    const std::array<float, 16> fromMatrix = yuvrgba::matrixFor(mix.fromColour);
    const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
    const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
        // Both sides of a slice are drawn before its rows are mixed. The mix reads only those same
        // rows, so slices need not wait for each other.
        if (!drawMixedPictureSide(from, fromMatrix, mix.fromFilters, mix.fromPlaced, width, height, picture, stride,
                          first, rows) ||
            !drawMixedPictureSide(to, toMatrix, mix.toFilters, mix.toPlaced, width, height, incoming, stride, first,
                          rows)) {
            return false;
        }
        for (int row = first; row < first + rows; ++row) {
            // Of the bars only the alpha is used here, as that of the black the mix is blended
            // over.
            mixApartPictureRow(picture + stride * static_cast<size_t>(row),
                               incoming + stride * static_cast<size_t>(row), width, mix.weights, mix.changes,
                               mix.bars[3]);
        }
        return true;
    });
    return drawn ? picture : nullptr;
}

void MixedPicturePainter::release() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Pointers that draw returned are invalid from here on.
    std::vector<uint8_t>().swap(rgba_);
    std::vector<uint8_t>().swap(incoming_);
    sides_[0].release();
    sides_[1].release();
}
