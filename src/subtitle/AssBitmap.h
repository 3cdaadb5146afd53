#pragma once
// One bitmap made from a libass image (1 byte per pixel, drawn with `color`) or a composed RGBA
// bitmap (4 bytes per pixel). Owns its pixels, which start uninitialised.

#include <cstdint>
#include <memory>

namespace morvanta::ass {

class AssBitmap {
public:
    // `color` is libass's 0xRRGGBBAA with AA the transparency.
    AssBitmap(int x, int y, int width, int height, int bytesPerPixel, std::uint32_t color);

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t color) { color_ = color; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerPixel_ * width_; }
    int group() const { return group_; }
    void setGroup(int group) { group_ = group; }
    void move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
    }
    void fillOpaque();  // every pixel byte becomes 255

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t color_ = 0;
    int bytesPerPixel_ = 1;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    int group_ = 0;
};

}  // namespace morvanta::ass
