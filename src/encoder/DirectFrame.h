#pragma once
// Frames that the export need not composite: a tree that shows nothing but one decoded clip picture,
// opaque, at the canvas size and untouched by the clip's filters, transform, crop, effects, speed
// change or opacity, would come out of the compositor as that very picture. Such a frame goes to the
// encoder as it was decoded (converted only when the encoder wants another pixel format), which
// spares the upload, the GL passes, the RGBA read-back and the conversion back to YUV.
//
// The export's video is BT.709 in limited range, and the compositor encodes its RGBA frames with that
// matrix. Only pictures that read as BT.709 limited range (as undescribed streams do) go on
// unconverted; the compositor reads the others with their stream's matrix and range, so both ways
// give the same picture within rounding.

#include <string>

extern "C" {
struct AVFrame;
struct SwsContext;
}

class FrameNode;

namespace encoder {

// The decoded picture `tree` shows unchanged on a canvasWidth x canvasHeight canvas, else null.
const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight);

// Turns direct pictures into frames for the encoder. One per feed; not thread safe.
class DirectFrameConverter {
public:
    DirectFrameConverter() = default;
    ~DirectFrameConverter();
    DirectFrameConverter(const DirectFrameConverter&) = delete;
    DirectFrameConverter& operator=(const DirectFrameConverter&) = delete;

    // A new frame of `format` at the picture's size: a reference to the picture when it has that
    // format already, otherwise converted. Null with the reason in `error` when it cannot be made.
    AVFrame* convert(const AVFrame* picture, int format, std::string* error);

private:
    SwsContext* scaler_ = nullptr;
};

// Turns the compositor's read-back (RGBA, bottom row first) into the encoder's YUV format at once,
// as the export's video filter would (BT.709 matrix, limited range, rows flipped): only the YUV
// frame then waits in the queues to the encoder, and one RGBA buffer serves every read-back. One
// per feed; not thread safe.
class CompositeFrameConverter {
public:
    CompositeFrameConverter() = default;
    ~CompositeFrameConverter();
    CompositeFrameConverter(const CompositeFrameConverter&) = delete;
    CompositeFrameConverter& operator=(const CompositeFrameConverter&) = delete;

    // Whether read-backs go to `format` here: a YUV format (the filter converts to RGB ones).
    static bool converts(int format);
    // A new frame of `format` at the read-back's size with its time. Null with the reason in `error`.
    AVFrame* convert(const AVFrame* readBack, int format, std::string* error);

private:
    SwsContext* scaler_ = nullptr;
};

}  // namespace encoder
