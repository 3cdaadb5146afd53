#pragma once
// Images from raw pixel buffers, for the inspector and whoever hands it pixels: packed 24-bit RGB,
// or 32-bit RGBA with premultiplied alpha last. The bytes are copied (the caller keeps its buffer).
// Width and height are truncated to whole pixels; the result is null when the pointer is null, a
// size is below 1, bytes per row is not positive or too small for the width, or the sizes overflow.

#include <QImage>

QImage NSImageFromRGBBuffer(const unsigned char* pixels, int bytesPerRow, double width, double height);
QImage NSImageFromRGBABuffer(const unsigned char* pixels, int bytesPerRow, double width, double height);
