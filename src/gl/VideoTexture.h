#pragma once
// The GPU side of one picture: one RGBA (or RGB) texture, or the plane textures of a decoded YUV
// frame, with the pixel-unpack buffers used to upload it and the pixel-pack buffer used to read it
// back. Textures and buffers are created once and re-specified in place. A GL context must be current
// for every operation except construction.
//
// Every 8-bit 4:2:0 picture is held as NV12: planar YUV420P / YUVJ420P frames have their two chroma
// planes interleaved into the one two-channel chroma texture while they are copied for the upload
// (into the unpack buffer, or into a scratch buffer kept for the next frame). A software rasteriser
// converts that layout markedly faster than three single-channel textures, and linear filtering of
// the two channels gives each exactly what filtering two separate planes gives.

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CColorParameter;
class FrameNode;
class TitlePicture;
struct AVFrame;

enum VideoTextureType : int32_t {
    VTT_RGB = 0,
    VTT_RGBA = 1,
    VTT_YUV420P10LE = 3,  // three 16-bit planes
    VTT_NV12 = 4,         // 8-bit luma, interleaved 8-bit chroma (NV12, YUV420P and YUVJ420P frames)
    VTT_P010LE = 5,       // 16-bit luma, interleaved 16-bit chroma
};

class VideoTexture {
public:
    explicit VideoTexture(bool useUnpackBuffers);
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    // Deletes every GL name; call before the object is deleted, with the context current.
    void releaseGL();

    // 0 while empty, else the main texture.
    GLuint getTexture() const { return empty_ ? 0 : mainTexture_; }
    void setFilled() { empty_ = false; }
    bool isEmpty() const { return empty_; }
    void setUsePbo(bool use) { usePbo_ = use; }
    bool usesPbo() const { return usePbo_; }
    void setKeepClearColor(bool keep) { keepClearColor_ = keep; }
    bool keepClearColor() const { return keepClearColor_; }

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    VideoTextureType getLayout() const { return layout_; }
    GLuint mainTexture() const { return mainTexture_; }
    GLuint yTexture() const { return yTexture_; }
    GLuint uTexture() const { return uTexture_; }  // the interleaved chroma for NV12 and P010
    GLuint vTexture() const { return vTexture_; }  // YUV420P10LE only
    const int* lineSizes() const { return lineSizes_; }  // the last uploaded frame's
    FrameNode* sourceNode() const { return sourceNode_; }
    void forgetSourceNode() { sourceNode_ = nullptr; }

    // Empty RGBA picture of that size (undefined content), drawn into through a framebuffer.
    void allocateRGBA(int width, int height);
    // Uploads the node's decoded frame. With unpack buffers the data reaches the textures at
    // finishPboUpload.
    void upload(FrameNode* node);
    void finishPboUpload();
    // Copies `length` bytes into `buffer` (created when 0) as a fresh pixel-unpack store; false when
    // the buffer cannot be mapped (nothing is copied then).
    bool uploadToPbo(GLuint& buffer, const uint8_t* bytes, size_t length);
    void uploadPlaneFromPbo(GLuint texture, GLuint buffer, int width, int height, int rowLength,
                            GLenum format);
    // Fills this RGBA picture (allocated at the frame's own size) with the 8-bit 4:2:0 `frame` converted
    // on the processor as read with `colour` (see YuvToRgba.h); what the NV12 program draws texel for
    // pixel. False, the picture untouched, when the frame or the picture's size does not fit.
    bool fillFromYuv(const AVFrame* frame, const CColorParameter& colour);
    // The same with `title` (a kept text picture of this size) blended over it, as the compositor
    // blends a text over the clip below. False, the picture untouched, when the sizes do not fit.
    bool fillFromYuv(const AVFrame* frame, const CColorParameter& colour, const TitlePicture& title);
    // The same with `change` (yuvrgba::RowChange) made to every row just converted, in the same pass.
    bool fillFromYuv(const AVFrame* frame, const CColorParameter& colour,
                     const std::function<void(uint8_t* pixels, int count)>& change);
    // Fills this RGBA picture with two such frames converted the same way and mixed point by point:
    // `from` x weights[0] + `to` x weights[1] + `colour` x weights[2], rounded to the nearest level.
    // False, the picture untouched, when a frame or the picture's size does not fit.
    bool fillFromMix(const AVFrame* from, const CColorParameter& fromColour, const AVFrame* to,
                     const CColorParameter& toColour, const std::array<float, 3>& weights,
                     const std::array<float, 3>& colour);
    // Fills this RGBA picture with one drawn on the processor: width x height RGBA, bottom row first,
    // rows packed. False, the picture untouched, when the sizes differ or this is no RGBA picture.
    bool fillFromPixels(const uint8_t* pixels, int width, int height);
    // Empty again; every texture becomes RGBA 0x0 and every buffer 0 bytes, names kept.
    void reset();

    // Reads colour attachment 0 of the bound framebuffer (width x height RGBA, bottom row first) into
    // new memory that the caller frees with free(). False, with *bytes null, when nothing could be read.
    bool readPixelsAlloc(uint8_t** bytes, size_t* length);
    // Starts the same read into the main buffer; it completes asynchronously.
    void beginReadback();
    // Copies the result of beginReadback into `destination`. False when there is nothing to read or
    // the buffer cannot be mapped; `destination` is then left alone.
    bool readPixels(uint8_t* destination, size_t length);

private:
    // Whether the processor fills take `frame`: an RGBA texture of the picture's own size, and a
    // picture the processor converts.
    bool takesPicture(const AVFrame* frame) const;
    // Fills this RGBA picture with rows the processor writes (`rows(out, stride, first, count)` writes
    // rows [first, first + count) counted from the bottom, the first at `out`), shared between threads,
    // then uploads it. False, the upload not made, when any slice fails.
    bool fillConverted(const std::function<bool(uint8_t* out, size_t stride, int first, int rows)>& rows);
    void prepareTexture(GLuint& texture, float borderR, float borderG);
    void specify(GLuint& texture, GLenum format, int width, int height, const uint8_t* data, int rowLength,
                 float borderR = 0.0f, float borderG = 0.0f);
    void uploadPlane(GLuint& texture, GLuint& buffer, GLenum format, int width, int height,
                     const uint8_t* data, int lineSize, int bytesPerTexel, int rows, float borderR = 0.0f,
                     float borderG = 0.0f);
    // The U and V planes (width x height samples each) into the two-channel chroma texture, U in red
    // and V in green, rows packed.
    void uploadChromaPairs(const uint8_t* u, int uLineSize, const uint8_t* v, int vLineSize, int width,
                           int height);
    // Binds `buffer` (created when 0) as the pixel-unpack buffer with a store of `length` bytes (the one
    // it has when that is its size) and, with `map`, maps it for writing, its old content discarded;
    // null when not mapped (nothing to map, or the map failed). The buffer stays bound.
    void* mapFreshUnpackBuffer(GLuint& buffer, size_t length, bool map);
    void startPackRead();
    // The storage a texture name holds: specify keeps it (and only replaces the pixels) when a frame of
    // the same format and size follows, which spares the software rasteriser a fresh allocation of
    // every picture at every frame.
    struct Storage {
        GLenum format = 0;
        int width = 0;
        int height = 0;
    };
    Storage& storageOf(const GLuint& texture);
    void forgetStorage();

    int width_ = 0;
    int height_ = 0;
    GLuint mainTexture_ = 0;
    GLuint yTexture_ = 0;
    GLuint uTexture_ = 0;
    GLuint vTexture_ = 0;
    FrameNode* sourceNode_ = nullptr;
    bool keepClearColor_ = false;
    VideoTextureType layout_ = VTT_RGBA;
    bool usePbo_ = false;
    GLuint mainBuffer_ = 0;
    GLuint yBuffer_ = 0;
    GLuint uBuffer_ = 0;
    GLuint vBuffer_ = 0;
    Storage storage_[4];  // of mainTexture_, yTexture_, uTexture_, vTexture_
    int lineSizes_[3] = {0, 0, 0};
    int chromaRowTexels_ = 0;            // row length of the NV12 layout's chroma in its unpack buffer
    std::vector<uint8_t> chromaPairs_;   // interleaved chroma of a planar frame, without unpack buffers
    std::vector<uint8_t> converted_;     // fillFromYuv's picture, kept for the next frame of its size
    bool empty_ = true;
    bool readbackPending_ = false;
};
