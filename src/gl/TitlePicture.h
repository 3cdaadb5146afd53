#pragma once
// The picture of a text drawn alone (a title or subtitle block over a clip), kept while its drawing
// stays the same: the compositor draws such a text into a cleared canvas-sized picture and blends that
// over the layers below it (colour x alpha + below x (1 - alpha)), so a picture read back once serves
// every frame whose text draws the same. Only its ink is kept: the smallest rectangle on even pixels
// that holds every sample of any coverage (the blend leaves the rest as it is), top row first.
//
// Not thread safe; one per drawing feed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gl/YuvToRgba.h"

class TitlePicture {
public:
    // Takes a width x height RGBA read-back (bottom row first) of the text drawn for `key` (empty: a
    // drawing no later frame may reuse). False, the picture emptied, for a size not above 0.
    bool take(const uint8_t* bottomFirst, int width, int height, std::string key);
    // Whether the picture is the one a drawing of `key` at width x height makes (never for an empty key).
    bool matches(const std::string& key, int width, int height) const;
    void release();

    int width() const { return width_; }
    int height() const { return height_; }
    // Where the ink lies, from the top left corner (0 x 0 when the text covers nothing).
    const yuvrgba::PlacedRect& ink() const { return ink_; }
    // The ink's RGBA, top row first, ink().width * 4 bytes a row.
    const uint8_t* inkRows() const { return rgba_.data(); }
    // Changes with every picture taken, so that what is made of a picture knows when to make it again.
    uint64_t revision() const { return revision_; }
    bool holdsMemory() const { return !rgba_.empty(); }

    // Blends the ink over rows [first, first + count) (counted from the bottom) of a picture of this
    // size whose row `first` starts at `out`, rows `stride` bytes apart: as an 8-bit target blends
    // (source alpha, one minus source alpha, for alpha too), rounded to the nearest level.
    void blendRows(uint8_t* out, size_t stride, int first, int count) const;

private:
    std::string key_;
    int width_ = 0;
    int height_ = 0;
    yuvrgba::PlacedRect ink_;
    std::vector<uint8_t> rgba_;
    uint64_t revision_ = 0;
};
