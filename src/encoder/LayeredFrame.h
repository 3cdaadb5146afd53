#pragma once
// Export frames of one or two clip layers drawn on the processor (see attr/LayeredClips.h and
// gl/LayeredPicture.h): a canvas-sized clip at most sharpened, with or without an opaque inset placed
// on whole pixels over it. The RGBA picture is drawn as the compositor draws it, then converted as a
// read-back is (to YUV420P by its own pass, within a level of CompositeFrameConverter's scaler; to
// other formats by CompositeFrameConverter), so such a frame needs no GL context, no uploads and no
// read-back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attr/LayeredClips.h"
#include "base/KeptBuffers.h"
#include "encoder/DirectFrame.h"
#include "encoder/WritableFrames.h"
#include "gl/LayeredPicture.h"

extern "C" {
struct AVFrame;
}

class FrameNode;

namespace encoder {

// The judgement of such trees (attr/LayeredClips.h), in the export's own name.
using ::directLayers;

// Draws layer frames into the encoder's YUV format. YUV420P frames are drawn a band of rows at a time
// (each of the threads converting them holds its band); another format, or `draw`, holds one canvas
// of RGBA. These and the painter's work buffers are kept while such frames come; `release` lets them
// go. One per feed; not thread safe.
class LayeredFrameConverter {
public:
    LayeredFrameConverter() = default;
    ~LayeredFrameConverter();
    LayeredFrameConverter(const LayeredFrameConverter&) = delete;
    LayeredFrameConverter& operator=(const LayeredFrameConverter&) = delete;

    // A new frame of `format` (one CompositeFrameConverter converts to) at the bottom picture's size.
    // Null with the reason in `error` when it cannot be made.
    AVFrame* convert(const layered::Layers& layers, int format, std::string* error);
    // The RGBA picture (bottom row first), held until the next call or `release`; null when it
    // cannot be drawn.
    const uint8_t* draw(const layered::Layers& layers);
    void release();
    bool holdsMemory() const;
    // Whether the last frame converted was the kept frame of a still picture again (see KeptStill).
    bool lastWasKeptStill() const { return lastWasKeptStill_; }
    // The chroma rows a band of a YUV420P frame makes at a time (at least 1): the band's picture rows,
    // with the chroma kernel's three and four rows beyond them, are what a converting thread holds.
    void setChromaRowsPerBand(int rows) { chromaRowsPerBand_ = rows > 0 ? rows : 1; }

private:
    // The last frame of a still picture alone over the cleared canvas (layered::StillLayout) and its
    // format: layers of the same still in the same layout make that frame again.
    struct KeptStill {
        layered::StillLayout layout;
        int format = -1;
        AVFrame* made = nullptr;
    };
    // The kept frame again (a new reference to its buffers) when `layers` draw it, else null.
    AVFrame* keptStill(const layered::Layers& layers, int format) const;
    void keepStill(const layered::Layers& layers, int format, const AVFrame* made);
    void dropStill();
    AVFrame* drawFrame(const layered::Layers& layers, int format, std::string* error);

    bool toYuv420(const layered::Layers& layers, int width, int height, int threads, AVFrame* frame);

    int chromaRowsPerBand_ = 64;
    std::vector<uint8_t> rgba_;
    base::KeptBuffers bands_;  // the converting threads' bands of RGBA rows
    layered::LayerPainter painter_;
    WritableFrames frames_;  // the buffers of the YUV420P frames it writes itself
    CompositeFrameConverter composite_;  // the other formats
    KeptStill still_;
    bool lastWasKeptStill_ = false;
};

}  // namespace encoder
