/*
 * Fills a tightly packed buffer once at construction, four bytes a pixel in the order red, green,
 * blue, alpha, and afterwards only hands it out for reading.
 */
#pragma once
// An engine frame thumbnail of one opaque colour, as a media reader would have decoded it.

#include <QColor>

#include <cstdint>
#include <vector>

#include "resource/Thumbnail.h"

class SolidThumbnail : public Thumbnail {
public:
    SolidThumbnail(int width, int height, QRgb colour) : width_(width), height_(height) {
        // Each factor is widened before multiplying so that the product is not computed in int; 2
        // by 3 pixels give 24 bytes.
        pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            pixels_[i] = static_cast<uint8_t>(qRed(colour));
            pixels_[i + 1] = static_cast<uint8_t>(qGreen(colour));
            pixels_[i + 2] = static_cast<uint8_t>(qBlue(colour));
            pixels_[i + 3] = 255;
        }
    }
    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    int GetLineSize() const override { return width_ * 4; }
    const uint8_t* GetData() const override { return pixels_.data(); }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};
