#pragma once
// A thumbnail made from one decoded FFmpeg frame: scaled to cover a box, converted to packed
// RGBA and turned upright by the stream's rotation.

#include "resource/Thumbnail.h"

struct AVFrame;

class AVFrameThumbnail : public Thumbnail {
public:
    AVFrameThumbnail() = default;
    // Keeps a reference copy of `frame` as it is.
    explicit AVFrameThumbnail(const AVFrame* frame);
    ~AVFrameThumbnail() override;
    AVFrameThumbnail(const AVFrameThumbnail&) = delete;
    AVFrameThumbnail& operator=(const AVFrameThumbnail&) = delete;

    int GetHeight() const override;
    int GetWidth() const override;
    int GetLineSize() const override;
    const uint8_t* GetData() const override;

    // Builds the picture from `frame` (any pixel format; it stays the caller's) so that it covers
    // boxWidth x boxHeight, turned by rotationDeg (0, 90, 180 or 270). On failure the object has
    // no picture and the answer is false.
    bool MakeFromFrame(const AVFrame* frame, int boxWidth, int boxHeight, int rotationDeg);
    // The picture as an FFmpeg frame (RGBA, packed rows), null without one.
    const AVFrame* GetFrame() const { return result_; }

private:
    void Release();

    AVFrame* result_ = nullptr;
};
