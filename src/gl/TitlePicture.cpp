/*
 * Keeps the inked part of a title picture and blends it over canvas rows. Taking a picture crops
 * it to the pixels with non-zero alpha and stores the crop top row first, though both the input
 * and the canvas run bottom first, so each side flips rows. The key and full size are kept to
 * recognise the same picture later. The revision moves on every take and release, by two when a
 * take is refused, so only a difference in it has meaning.
 */
#include "gl/TitlePicture.h"

#include <algorithm>
#include <cstring>

namespace {

// a x source + (255 - a) x below, rounded to the nearest level.
uint8_t blended(int source, int below, int alpha) {
    // Source 200 over 101 at alpha 128 sums to 38427, which is 150.69 levels; the added 127 makes
    // it 151 where plain division gives 150.
    return static_cast<uint8_t>((source * alpha + below * (255 - alpha) + 127) / 255);
}

}  // namespace

bool TitlePicture::take(const uint8_t* bottomFirst, int width, int height, std::string key) {
    ++revision_;
    if (bottomFirst == nullptr || width <= 0 || height <= 0) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    key_ = std::move(key);
    const size_t stride = static_cast<size_t>(width) * 4;
    // The ink's bounds in rows from the top.
    int left = width;
    // The bounds start inside out, so `right` is still -1 after the scan when no pixel has any
    // alpha.
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int row = 0; row < height; ++row) {
        const uint8_t* line = bottomFirst + stride * static_cast<size_t>(height - 1 - row);
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (line[static_cast<size_t>(x) * 4 + 3] != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, row);
            // Rows are scanned downwards, so the latest inked row is the lowest.
            bottom = row;
        }
    }
    rgba_.clear();
    // A fully transparent picture is a success with empty ink, for which blendRows returns at
    // once.
    if (right < 0) {
        ink_ = {};
        rgba_.shrink_to_fit();
        return true;
    }
    // On even pixels each way, so that 4:2:0 chroma samples lie wholly inside or outside.
    left &= ~1;
    top &= ~1;
    // The bound changes from the last inked column to one past it, rounded up to even: 6 and 7
    // both give 8. The minimum keeps it inside an odd width, so column 6 of 7 gives 7.
    right = std::min(width, (right + 2) & ~1);
    bottom = std::min(height, (bottom + 2) & ~1);
    ink_ = {left, top, right - left, bottom - top};
    const size_t inkStride = static_cast<size_t>(ink_.width) * 4;
    rgba_.resize(inkStride * static_cast<size_t>(ink_.height));
    for (int row = 0; row < ink_.height; ++row) {
        const uint8_t* line = bottomFirst + stride * static_cast<size_t>(height - 1 - (top + row)) +
                              static_cast<size_t>(left) * 4;
        std::memcpy(rgba_.data() + inkStride * static_cast<size_t>(row), line, inkStride);
    }
    return true;
}

bool TitlePicture::matches(const std::string& key, int width, int height) const {
    // An empty key matches nothing, not even the empty key left by a release.
    return !key.empty() && key == key_ && width == width_ && height == height_;
}

void TitlePicture::release() {
    key_.clear();
    width_ = 0;
    height_ = 0;
    ink_ = {};
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(rgba_);
    ++revision_;
}

void TitlePicture::blendRows(uint8_t* out, size_t stride, int first, int count) const {
    if (ink_.width <= 0 || ink_.height <= 0 || out == nullptr) {
        return;
    }
    const size_t inkStride = static_cast<size_t>(ink_.width) * 4;
    for (int i = 0; i < count; ++i) {
        // Row `first + i` from the bottom is row height - 1 - (first + i) from the top.
        const int fromTop = height_ - 1 - (first + i);
        // With height 100 and ink at rows 10 to 29 from the top, canvas rows 70 to 89 from the
        // bottom are touched.
        if (fromTop < ink_.y || fromTop >= ink_.y + ink_.height) {
            continue;
        }
        const uint8_t* source = rgba_.data() + inkStride * static_cast<size_t>(fromTop - ink_.y);
        // `out` points at canvas row `first`, not at row 0, so the offset uses `i` alone.
        uint8_t* below = out + stride * static_cast<size_t>(i) + static_cast<size_t>(ink_.x) * 4;
        for (int x = 0; x < ink_.width; ++x, source += 4, below += 4) {
            const int alpha = source[3];
            if (alpha == 0) {
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                below[c] = blended(source[c], below[c], alpha);
            }
        }
    }
}
