#pragma once
// A kept text picture (gl/TitlePicture.h) blended straight onto the encoder's YUV frames. The
// compositor blends the text over the clip in RGB and the export converts the result to BT.709
// limited range; that conversion being affine, colour x a + clip x (1 - a) converts to the text's
// colour in YUV x a + the clip's YUV x (1 - a). So each sample of the ink becomes weight x below +
// value, with the text's weight and premultiplied YUV worked out once per picture (chroma from the
// mean of the pixels each chroma sample covers), and only the ink's rectangle is touched.
//
// Not thread safe; one per feed.

#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
}

class TitlePicture;

namespace encoder {

class TitleBlend {
public:
    // Makes the blend of `picture` for frames of `format` (8-bit YUV, chroma subsampled at most twice
    // each way) of the picture's size; nothing when it is made already. False for another format.
    bool prepare(const TitlePicture& picture, int format);
    // Blends onto `frame` (writable, of the prepared format and size). False, the frame untouched,
    // when it is not such a frame.
    bool blendOnto(AVFrame* frame) const;
    void release();
    bool holdsMemory() const { return !planes_[0].weight.empty(); }

private:
    struct Plane {
        int x = 0;  // the ink's samples in this component
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> weight;  // of what lies below, 1 << 16 being all of it
        std::vector<uint32_t> value;   // the text's share, in levels << 16
    };
    Plane planes_[3];
    int format_ = -1;
    int width_ = 0;
    int height_ = 0;
    uint64_t revision_ = 0;
    bool prepared_ = false;
};

}  // namespace encoder
