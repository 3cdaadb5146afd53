#pragma once
// Decodes the first picture of a local file (a PNG, a still, the first frame of a video) into a new
// RGBA frame. Stateless; every file goes through the safe local media open.

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;

class ImageFrameLoader {
public:
    static ImageFrameLoader& instance();

    // The first picture of the file's first video stream as an RGBA frame of the decoded size, owned
    // by the caller (av_frame_free); null when the file cannot be opened or yields no picture.
    AVFrame* load(const std::string& path);
    // Reads packets of stream `streamIndex` from `input` into the opened `decoder` until a picture
    // comes out (draining the decoder at the end of the file) and converts it. Closes the decoder
    // and the input in every case.
    AVFrame* decodeFirstFrame(AVFormatContext* input, AVCodecContext* decoder, int streamIndex);

    ImageFrameLoader(const ImageFrameLoader&) = delete;
    ImageFrameLoader& operator=(const ImageFrameLoader&) = delete;

private:
    ImageFrameLoader() = default;
};
