#pragma once
// The small picture a media reader makes of its file for the library: packed 8-bit RGBA rows
// from the top. The resource keeps it; callers never free it.

#include <cstdint>

class Thumbnail {
public:
    virtual ~Thumbnail() = default;

    virtual int GetHeight() const = 0;           // pixels, 0 without a picture
    virtual int GetWidth() const = 0;            // pixels, 0 without a picture
    virtual int GetLineSize() const = 0;         // bytes per row, 0 without a picture
    virtual const uint8_t* GetData() const = 0;  // first pixel (R, G, B, A), null without a picture

protected:
    Thumbnail() = default;
    Thumbnail(const Thumbnail&) = default;
    Thumbnail& operator=(const Thumbnail&) = default;
};
