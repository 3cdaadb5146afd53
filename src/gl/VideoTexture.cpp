/*
 * Moves pictures between processor memory and GL textures in both directions. A decoded frame
 * enters through upload, which either fills the textures at once or, with unpack buffers, only
 * sizes them and fills the buffers, leaving the transfer to finishPboUpload. The processor fills
 * write a whole RGBA picture into memory and upload it over a texture that allocateRGBA has
 * already sized. Every path that gives a texture its pixels or size goes through specify, except
 * the buffer transfer and reset, and storage_ records what each texture holds so that specify can
 * reuse it. Readback goes through mainBuffer_, started by startPackRead and mapped later.
 */
#include "gl/VideoTexture.h"

#include <cstdlib>
#include <cstring>

#include "frame/CColorParameter.h"
#include "frame/FrameNode.h"
#include "gl/TitlePicture.h"
#include "gl/YuvToRgba.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Chroma planes of 4:2:0 cover odd sizes too: the last row and column keep their own sample.
int half(int size) {
    // Rounds up: a width of 1920 gives 960 chroma samples, a width of 5 gives 3.
    return (size + 1) / 2;
}

// Writes `width` (U, V) pairs for each of `rows` rows into `out`, rows packed.
void interleaveChroma(uint8_t* out, const uint8_t* u, int uLineSize, const uint8_t* v, int vLineSize, int width,
                      int rows) {
    // The output rows have no padding, while each source plane steps by its own line size. U
    // samples 10, 11 and V samples 20, 21 come out as 10, 20, 11, 21.
    const size_t outLine = static_cast<size_t>(width) * 2;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* uRow = u + static_cast<ptrdiff_t>(y) * uLineSize;
        const uint8_t* vRow = v + static_cast<ptrdiff_t>(y) * vLineSize;
        uint8_t* pairs = out + static_cast<size_t>(y) * outLine;
        for (int x = 0; x < width; ++x) {
            pairs[2 * x] = uRow[x];
            pairs[2 * x + 1] = vRow[x];
        }
    }
}

// The name is taken by reference so that the member itself becomes 0: a second call then does
// nothing, and prepareTexture creates a new texture when one is needed again.
void deleteTexture(GLuint& name) {
    if (name != 0) {
        glDeleteTextures(1, &name);
        name = 0;
    }
}

void deleteBuffer(GLuint& name) {
    if (name != 0) {
        glDeleteBuffers(1, &name);
        name = 0;
    }
}

}  // namespace

VideoTexture::VideoTexture(bool useUnpackBuffers) : usePbo_(useUnpackBuffers) {}

void VideoTexture::releaseGL() {
    deleteTexture(mainTexture_);
    deleteTexture(yTexture_);
    deleteTexture(uTexture_);
    deleteTexture(vTexture_);
    deleteBuffer(mainBuffer_);
    deleteBuffer(yBuffer_);
    deleteBuffer(uBuffer_);
    deleteBuffer(vBuffer_);
    forgetStorage();
}

// Leaves the texture bound, which the glTex calls in specify depend on. Parameters belong to the
// texture object, so they are set only when it is created, and the border values of later calls
// have no effect.
void VideoTexture::prepareTexture(GLuint& texture, float borderR, float borderG) {
    if (texture != 0) {
        glBindTexture(GL_TEXTURE_2D, texture);
        return;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is ever given an image. GL's default minifying filter expects mipmaps and would
    // leave such a texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    const float border[4] = {borderR, borderG, 0.0f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

// Finds the record by the address of the member, not by the GL name, so callers must pass the
// member itself. A copy of the name would fall through to the main texture's record.
VideoTexture::Storage& VideoTexture::storageOf(const GLuint& texture) {
    if (&texture == &yTexture_) {
        return storage_[1];
    }
    if (&texture == &uTexture_) {
        return storage_[2];
    }
    if (&texture == &vTexture_) {
        return storage_[3];
    }
    return storage_[0];
}

void VideoTexture::forgetStorage() {
    for (Storage& storage : storage_) {
        storage = Storage{};
    }
}

// Gives the texture its size and, when `data` is not null, its pixels. `rowLength` counts texels,
// not bytes. No pixel-unpack buffer may be bound here, because GL would then read the data
// pointer, even a null one, as an offset into that buffer.
void VideoTexture::specify(GLuint& texture, GLenum format, int width, int height, const uint8_t* data,
                           int rowLength, float borderR, float borderG) {
    // Must be taken before prepareTexture, which replaces a 0 name with a new one. A texture just
    // created has no storage yet, whatever its record says.
    const bool known = texture != 0;
    prepareTexture(texture, borderR, borderG);
    Storage& storage = storageOf(texture);
    const bool same = known && storage.format == format && storage.width == width && storage.height == height &&
                      width > 0 && height > 0;
    if (same && data == nullptr) {
        return;  // the storage stays; its content is undefined to the caller either way
    }
    // A source row may be longer than the picture: 1920 luma samples in a line of 1984 bytes need
    // a row length of 1984, or each row would start 64 bytes too early after the one before.
    const bool customRow = data != nullptr && rowLength != width;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (customRow) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    }
    if (same) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                     data);
        storage = Storage{format, width, height};
    }
    // Row length and alignment are context state, so both go back to GL's defaults (0 and 4) for
    // whatever uploads next.
    if (customRow) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The picture stays empty, and getTexture returns 0, until setFilled or one of the fills marks it.
// Turning unpack buffers off makes finishPboUpload do nothing here, so it cannot overwrite what
// was drawn.
void VideoTexture::allocateRGBA(int width, int height) {
    empty_ = true;
    specify(mainTexture_, GL_RGBA, width, height, nullptr, width);
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = width;
    height_ = height;
    layout_ = VTT_RGBA;
    usePbo_ = false;
}

void VideoTexture::uploadPlane(GLuint& texture, GLuint& buffer, GLenum format, int width, int height,
                               const uint8_t* data, int lineSize, int bytesPerTexel, int rows, float borderR,
                               float borderG) {
    if (usePbo_) {
        specify(texture, format, width, height, nullptr, width, borderR, borderG);
        // Whole source rows are copied, padding included, so the later transfer has to skip the
        // padding with a row length taken from lineSizes_.
        uploadToPbo(buffer, data, static_cast<size_t>(rows) * static_cast<size_t>(lineSize));
    } else {
        specify(texture, format, width, height, data, lineSize / bytesPerTexel, borderR, borderG);
    }
}

void VideoTexture::uploadChromaPairs(const uint8_t* u, int uLineSize, const uint8_t* v, int vLineSize,
                                     int width, int height) {
    const size_t length = static_cast<size_t>(width) * 2 * static_cast<size_t>(height);
    // Frames with separate chroma planes and NV12 frames share one layout but differ in chroma row
    // length: packed here, the frame's own line size for NV12. finishPboUpload cannot tell them
    // apart by layout_ and reads this value instead.
    chromaRowTexels_ = width;
    if (usePbo_) {
        specify(uTexture_, GL_RG, width, height, nullptr, width, 0.5f, 0.5f);
        if (void* mapped = mapFreshUnpackBuffer(uBuffer_, length, true)) {
            interleaveChroma(static_cast<uint8_t*>(mapped), u, uLineSize, v, vLineSize, width, height);
            // The buffer has to be unmapped before GL may read from it, and unbound afterwards so
            // that the next specify with null data allocates instead of reading from it.
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        return;
    }
    // The scratch buffer only grows until reset frees it. A smaller frame uses its beginning, and
    // the rest is not read because rows are packed to the current width.
    if (chromaPairs_.size() < length) {
        chromaPairs_.resize(length);
    }
    interleaveChroma(chromaPairs_.data(), u, uLineSize, v, vLineSize, width, height);
    specify(uTexture_, GL_RG, width, height, chromaPairs_.data(), width, 0.5f, 0.5f);
}

void VideoTexture::upload(FrameNode* node) {
    empty_ = false;
    AVFrame* frame = node != nullptr ? node->frame : nullptr;
    if (frame == nullptr || frame->format < 0) {
        empty_ = true;
        // A size of 0 never counts as the same storage in specify, so this really shrinks the
        // texture to nothing.
        specify(mainTexture_, GL_RGBA, 0, 0, nullptr, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    sourceNode_ = node;
    const int w = frame->width;
    const int h = frame->height;
    const int cw = half(w);
    const int ch = half(h);
    const uint8_t* const* d = frame->data;
    const int* line = frame->linesize;
    bool known = true;
    switch (frame->format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
            uploadPlane(yTexture_, yBuffer_, GL_RED, w, h, d[0], line[0], 1, h);
            uploadChromaPairs(d[1], line[1], d[2], line[2], cw, ch);
            layout_ = VTT_NV12;
            break;
        case AV_PIX_FMT_RGB24:
            uploadPlane(mainTexture_, mainBuffer_, GL_RGB, w, h, d[0], line[0], 3, h);
            layout_ = VTT_RGB;
            break;
        case AV_PIX_FMT_NV12:
            uploadPlane(yTexture_, yBuffer_, GL_RED, w, h, d[0], line[0], 1, h);
            uploadPlane(uTexture_, uBuffer_, GL_RG, cw, ch, d[1], line[1], 2, ch, 0.5f, 0.5f);
            chromaRowTexels_ = line[1] / 2;
            layout_ = VTT_NV12;
            break;
        case AV_PIX_FMT_RGBA:
            uploadPlane(mainTexture_, mainBuffer_, GL_RGBA, w, h, d[0], line[0], 4, h);
            layout_ = VTT_RGBA;
            break;
        case AV_PIX_FMT_YUV420P10LE:
            // Each 16-bit little-endian sample travels as two 8-bit channels, low byte in red and
            // high byte in green, so whoever samples the texture has to put the two back together.
            uploadPlane(yTexture_, yBuffer_, GL_RG, w, h, d[0], line[0], 2, h);
            uploadPlane(uTexture_, uBuffer_, GL_RG, cw, ch, d[1], line[1], 2, ch);
            uploadPlane(vTexture_, vBuffer_, GL_RG, cw, ch, d[2], line[2], 2, ch);
            layout_ = VTT_YUV420P10LE;
            break;
        case AV_PIX_FMT_P010LE:
            uploadPlane(yTexture_, yBuffer_, GL_RG, w, h, d[0], line[0], 2, h);
            // One texel holds a whole chroma pair: U's low and high byte in red and green, V's in
            // blue and alpha. This makes it 4 bytes, hence the division by 4 in finishPboUpload.
            uploadPlane(uTexture_, uBuffer_, GL_RGBA, cw, ch, d[1], line[1], 4, ch);
            layout_ = VTT_P010LE;
            break;
        default:
            known = false;
            break;
    }
    width_ = w;
    height_ = h;
    // finishPboUpload runs without the frame and rebuilds each transfer from layout_, the size and
    // these line sizes.
    for (int i = 0; i < 3; ++i) {
        lineSizes_[i] = line[i];
    }
    (void)known;  // an unlisted format keeps the layout and textures it held
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void* VideoTexture::mapFreshUnpackBuffer(GLuint& buffer, size_t length, bool map) {
    if (buffer == 0) {
        glGenBuffers(1, &buffer);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // A store of the same size is kept (the map below invalidates its content): fresh storage for every
    // frame costs a software rasteriser newly mapped, zeroed memory, each frame's planes again.
    GLint64 storage = -1;
    glGetBufferParameteri64v(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &storage);
    if (storage != static_cast<GLint64>(length)) {
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(length), nullptr, GL_STREAM_DRAW);
    }
    // GL refuses to map an empty range, so a length of 0 is treated like a call that asked for no
    // mapping.
    if (!map || length == 0) {
        return nullptr;
    }
    return glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(length),
                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
}

bool VideoTexture::uploadToPbo(GLuint& buffer, const uint8_t* bytes, size_t length) {
    void* mapped = mapFreshUnpackBuffer(buffer, length, bytes != nullptr);
    if (mapped != nullptr) {
        std::memcpy(mapped, bytes, length);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return mapped != nullptr;
}

// Copies from the buffer into storage that specify must already have given the texture at this
// size. With the unpack buffer bound, the null pointer below means offset 0 in it.
void VideoTexture::uploadPlaneFromPbo(GLuint texture, GLuint buffer, int width, int height, int rowLength,
                                      GLenum format) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (rowLength != width) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, nullptr);
    if (rowLength != width) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Call after upload and before the textures are sampled. Without unpack buffers upload has already
// delivered the pixels and nothing is left to do.
void VideoTexture::finishPboUpload() {
    if (!usePbo_) {
        return;
    }
    const int w = width_;
    const int h = height_;
    const int cw = half(w);
    const int ch = half(h);
    switch (layout_) {
        case VTT_RGB:
            uploadPlaneFromPbo(mainTexture_, mainBuffer_, w, h, lineSizes_[0] / 3, GL_RGB);
            break;
        case VTT_RGBA:
            uploadPlaneFromPbo(mainTexture_, mainBuffer_, w, h, lineSizes_[0] / 4, GL_RGBA);
            break;
        case VTT_YUV420P10LE:
            uploadPlaneFromPbo(yTexture_, yBuffer_, w, h, lineSizes_[0] / 2, GL_RG);
            uploadPlaneFromPbo(uTexture_, uBuffer_, cw, ch, lineSizes_[1] / 2, GL_RG);
            uploadPlaneFromPbo(vTexture_, vBuffer_, cw, ch, lineSizes_[2] / 2, GL_RG);
            break;
        case VTT_NV12:
            uploadPlaneFromPbo(yTexture_, yBuffer_, w, h, lineSizes_[0], GL_RED);
            uploadPlaneFromPbo(uTexture_, uBuffer_, cw, ch, chromaRowTexels_, GL_RG);
            break;
        case VTT_P010LE:
            uploadPlaneFromPbo(yTexture_, yBuffer_, w, h, lineSizes_[0] / 2, GL_RG);
            uploadPlaneFromPbo(uTexture_, uBuffer_, cw, ch, lineSizes_[1] / 4, GL_RGBA);
            break;
    }
}

bool VideoTexture::takesPicture(const AVFrame* frame) const {
    return frame != nullptr && mainTexture_ != 0 && layout_ == VTT_RGBA && frame->width == width_ &&
           frame->height == height_ && yuvrgba::convertible(frame);
}

bool VideoTexture::fillConverted(const std::function<bool(uint8_t* out, size_t stride, int first, int rows)>& rows) {
    const size_t stride = static_cast<size_t>(width_) * 4;
    const size_t length = stride * static_cast<size_t>(height_);
    // The vector gets its final size before the slices start, since they write through one pointer
    // into it. At an unchanged size the old picture is left in place and each slice writes over
    // its own rows.
    if (converted_.size() != length) {
        converted_.assign(length, 0);
    }
    uint8_t* picture = converted_.data();
    if (!yuvrgba::inSlices(height_, [&](int first, int count) {
            return rows(picture + stride * static_cast<size_t>(first), stride, first, count);
        })) {
        // Returning before specify keeps the texture as it was, even though converted_ may be
        // partly rewritten.
        return false;
    }
    specify(mainTexture_, GL_RGBA, width_, height_, converted_.data(), width_);
    glBindTexture(GL_TEXTURE_2D, 0);
    empty_ = false;
    return true;
}

bool VideoTexture::fillFromPixels(const uint8_t* pixels, int width, int height) {
    // Null pixels are refused because specify takes null as a request for storage alone and would
    // upload nothing, yet the picture would be marked filled.
    if (pixels == nullptr || mainTexture_ == 0 || layout_ != VTT_RGBA || width != width_ || height != height_) {
        return false;
    }
    specify(mainTexture_, GL_RGBA, width_, height_, pixels, width_);
    glBindTexture(GL_TEXTURE_2D, 0);
    empty_ = false;
    return true;
}

bool VideoTexture::fillFromYuv(const AVFrame* frame, const CColorParameter& colour) {
    if (!takesPicture(frame)) {
        return false;
    }
    const std::array<float, 16> matrix = yuvrgba::matrixFor(colour);
    return fillConverted([&](uint8_t* out, size_t stride, int first, int rows) {
        return yuvrgba::convert(frame, matrix, out, static_cast<int>(stride), first, rows);
    });
}

bool VideoTexture::fillFromYuv(const AVFrame* frame, const CColorParameter& colour,
                               const TitlePicture& title) {
    if (!takesPicture(frame) || title.width() != width_ || title.height() != height_) {
        return false;
    }
    const std::array<float, 16> matrix = yuvrgba::matrixFor(colour);
    return fillConverted([&](uint8_t* out, size_t stride, int first, int rows) {
        if (!yuvrgba::convert(frame, matrix, out, static_cast<int>(stride), first, rows)) {
            return false;
        }
        // The blend needs the converted pixels beneath it, so it follows the conversion within the
        // same slice. The size check above ensures that row numbers mean the same rows in both
        // pictures.
        title.blendRows(out, stride, first, rows);
        return true;
    });
}

bool VideoTexture::fillFromYuv(const AVFrame* frame, const CColorParameter& colour,
                               const std::function<void(uint8_t* pixels, int count)>& change) {
    if (!takesPicture(frame) || !change) {
        return false;
    }
    const std::array<float, 16> matrix = yuvrgba::matrixFor(colour);
    const int width = width_;
    return fillConverted([&](uint8_t* out, size_t stride, int first, int rows) {
        if (!yuvrgba::convert(frame, matrix, out, static_cast<int>(stride), first, rows)) {
            return false;
        }
        for (int row = 0; row < rows; ++row) {
            // Slices are shared between threads, so `change` can run for several rows at once and
            // must not depend on row order or on unguarded shared state.
            change(out + stride * static_cast<size_t>(row), width);
        }
        return true;
    });
}

bool VideoTexture::fillFromMix(const AVFrame* from, const CColorParameter& fromColour, const AVFrame* to,
                               const CColorParameter& toColour, const std::array<float, 3>& weights,
                               const std::array<float, 3>& colour) {
    // Both frames must have exactly this picture's size, as the mix pairs pixels by position and
    // does not scale. Each has its own matrix because the two may differ in colour description.
    if (!takesPicture(from) || !takesPicture(to)) {
        return false;
    }
    const std::array<float, 16> fromMatrix = yuvrgba::matrixFor(fromColour);
    const std::array<float, 16> toMatrix = yuvrgba::matrixFor(toColour);
    const yuvrgba::PointMix mix{weights, colour};
    return fillConverted([&](uint8_t* out, size_t stride, int first, int rows) {
        return yuvrgba::convertMixed(from, fromMatrix, to, toMatrix, mix, out, static_cast<int>(stride), first, rows);
    });
}

void VideoTexture::reset() {
    empty_ = true;
    for (GLuint texture : {mainTexture_, yTexture_, uTexture_, vTexture_}) {
        if (texture != 0) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    // The loop above resized the textures without specify. With the old records kept, a next frame
    // of the former size would be sent by glTexSubImage2D into a 0x0 texture and GL would reject
    // it.
    forgetStorage();
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLuint buffer : {mainBuffer_, yBuffer_, uBuffer_, vBuffer_}) {
        if (buffer != 0) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_UNPACK_BUFFER, 0, nullptr, GL_STREAM_DRAW);
        }
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(chromaPairs_);
    std::vector<uint8_t>().swap(converted_);
    // The main buffer now has 0 bytes, so a readback begun earlier has nothing left to deliver.
    readbackPending_ = false;
}

// Needs the framebuffer to be read bound by the caller. mainBuffer_ also serves RGB and RGBA
// uploads through unpack buffers, so a pending readback must be copied out before such an upload
// or another read reuses it.
void VideoTexture::startPackRead() {
    const GLsizeiptr size = static_cast<GLsizeiptr>(width_) * height_ * 4;
    if (mainBuffer_ == 0) {
        glGenBuffers(1, &mainBuffer_);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mainBuffer_);
    // The previous picture in the buffer has been read (mapped) by now: the storage is reused, since
    // fresh storage for every frame costs a software rasteriser newly mapped, zeroed memory.
    GLint64 storage = 0;
    glGetBufferParameteri64v(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &storage);
    if (storage != size) {
        glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_IMAGE_HEIGHT, height_);
    glPixelStorei(GL_PACK_ROW_LENGTH, width_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // With the pack buffer bound, the null pointer is offset 0 in it, and the call need not wait
    // for the pixels. Rows of 4-byte pixels always meet the alignment of 4, so the result is
    // packed.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool VideoTexture::readPixelsAlloc(uint8_t** bytes, size_t* length) {
    if (bytes == nullptr || length == nullptr) {
        return false;
    }
    *bytes = nullptr;
    *length = 0;
    if (width_ <= 0 || height_ <= 0) {
        return false;
    }
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    startPackRead();
    // This read has replaced the contents of the shared buffer, so the result of an earlier
    // beginReadback can no longer be fetched.
    readbackPending_ = false;
    uint8_t* memory = static_cast<uint8_t*>(std::malloc(size));
    if (memory == nullptr) {
        return false;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mainBuffer_);
    // Mapping for reading waits until GL has finished writing the pixels, which makes this method
    // synchronous.
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        std::memcpy(memory, mapped, size);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (!ok) {
        // Never hand on memory that holds no picture.
        std::free(memory);
        return false;
    }
    *bytes = memory;
    *length = size;
    return true;
}

void VideoTexture::beginReadback() {
    if (width_ <= 0 || height_ <= 0) {
        return;
    }
    startPackRead();
    readbackPending_ = true;
}

bool VideoTexture::readPixels(uint8_t* destination, size_t length) {
    if (destination == nullptr || mainBuffer_ == 0 || !readbackPending_) {
        return false;
    }
    const size_t available = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    // A shorter length is allowed and yields the first bytes, that is the bottom rows: for 1920 x
    // 1080 the limit is 8294400 bytes.
    if (length > available) {
        return false;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mainBuffer_);
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(length), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        std::memcpy(destination, mapped, length);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The pending flag stays set, so the same picture can be copied again until reset or
    // readPixelsAlloc clears it.
    return ok;
}
