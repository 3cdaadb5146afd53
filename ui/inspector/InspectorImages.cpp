/*
 * Copies a caller's pixel rows into a new QImage; the two public functions differ only in bytes
 * per pixel and image format and share one routine that checks the sizes first.
 */
#include "inspector/InspectorImages.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

QImage FromBuffer(const unsigned char* pixels, int bytesPerRow, double width, double height, int bytesPerPixel,
                  QImage::Format format) {
    if (pixels == nullptr || !(width >= 1.0) || !(height >= 1.0) || bytesPerRow <= 0) {
        return {};
    }
    constexpr double kMaxSide = static_cast<double>(std::numeric_limits<int>::max());
    // Tested before the casts, because converting a double outside the integer range is undefined;
    // infinity stops here too.
    if (width >= kMaxSide || height >= kMaxSide) {
        return {};
    }
    const auto w = static_cast<int64_t>(std::trunc(width));
    const auto h = static_cast<int64_t>(std::trunc(height));
    // A row must hold the whole width; the total must stay addressable.
    if (static_cast<int64_t>(bytesPerRow) < w * bytesPerPixel) {
        return {};
    }
    if (h > std::numeric_limits<int64_t>::max() / bytesPerRow ||
        static_cast<uint64_t>(h) * static_cast<uint64_t>(bytesPerRow) > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())) {
        return {};
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), format);
    if (image.isNull()) {
        return {};
    }
    const auto rowBytes = static_cast<size_t>(w * bytesPerPixel);
    // Rows are copied one at a time because the strides can differ: five RGB pixels take 15 bytes,
    // QImage pads the row to 16, and the source may use 20. Only the 15 pixel bytes are read from
    // each source row.
    for (int64_t y = 0; y < h; ++y) {
        std::memcpy(image.scanLine(static_cast<int>(y)), pixels + static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow),
                    rowBytes);
    }
    return image;
}

}  // namespace

QImage NSImageFromRGBBuffer(const unsigned char* pixels, int bytesPerRow, double width, double height) {
    return FromBuffer(pixels, bytesPerRow, width, height, 3, QImage::Format_RGB888);
}

QImage NSImageFromRGBABuffer(const unsigned char* pixels, int bytesPerRow, double width, double height) {
    return FromBuffer(pixels, bytesPerRow, width, height, 4, QImage::Format_RGBA8888_Premultiplied);
}
