#pragma once
// A shared RGBA frame (bytes red, green, blue, alpha) placed in the play area, into which rendered
// bitmaps are composed. Copies of the handle share the pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "subtitle/AssColor.h"
#include "subtitle/AssHandle.h"

namespace morvanta::ass {

struct ImageData {
    std::vector<std::uint8_t> buffer;  // width * 4 * height, zero at creation
    std::uint8_t* bits = nullptr;      // where writers put pixels
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerRow = 0;

    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData();
};

struct AssRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class AssFrame : public AssHandle<ImageData> {
public:
    AssFrame() = default;
    static AssFrame create(int width, int height);  // null for a size of 0 or less

    AssRect rect() const { return {d_->x, d_->y, d_->width, d_->height}; }
    int x() const { return d_->x; }
    int y() const { return d_->y; }
    int width() const { return d_->width; }
    int height() const { return d_->height; }
    int bytesPerRow() const { return d_->bytesPerRow; }
    std::uint8_t* data() { return d_->buffer.data(); }
    const std::uint8_t* constData() const { return d_->buffer.data(); }
    std::uint8_t* bits() { return d_->bits; }
    void setPosition(int x, int y) {
        d_->x = x;
        d_->y = y;
    }
    void clear();
    void fill(AssColor color);  // 0xAARRGGBB into every pixel
    // Writes an RGBA PNG; false (with a line on standard error) when the file cannot be written.
    bool writePNG(const std::string& path) const;

private:
    using AssHandle<ImageData>::AssHandle;
};

// Appends the frame as an RGBA PNG (zlib level 0-9) to `out`; false on a libpng error, with the
// bytes written so far left in place.
bool write_png_to_buffer(const AssFrame& frame, std::vector<std::uint8_t>& out, int compressionLevel);

// Collects frames into an animated GIF (FFmpeg's gif encoder).
class AssGifWriter {
public:
    // Null for an empty path or a frame rate of 0 or less; a negative loop count is taken as 0
    // (0 = loop for ever).
    static std::unique_ptr<AssGifWriter> create(const std::string& path, double frameRate, int loopCount);
    ~AssGifWriter();
    AssGifWriter(const AssGifWriter&) = delete;
    AssGifWriter& operator=(const AssGifWriter&) = delete;

    void write_gif_frame(const AssFrame& frame);  // frame must not be null
    // Encodes every frame (the first frame's size) with the delay 1 / frame rate; false (and a line
    // on standard error) when the file could not be written.
    bool finish();

private:
    AssGifWriter(std::string path, double frameRate, int loopCount);
    std::string path_;
    double frameRate_ = 0;
    int loopCount_ = 0;
    std::vector<AssFrame> frames_;
};

}  // namespace morvanta::ass
