/*
 * Holds the pixel storage of bitmaps and RGBA frames and writes frames out as PNG or animated GIF.
 * Both PNG paths share writePngFile, which sends its output to an open file or appends it to a
 * byte vector. The GIF writer only queues frames as they arrive; the encoding happens in finish,
 * which runs them through the scaler, the FFmpeg encoder and the muxer in turn. Frames in one GIF
 * must share the size of the first.
 */
#include "subtitle/AssFrame.h"

#include <png.h>

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "subtitle/AssBitmap.h"

namespace morvanta::ass {

// ---- bitmap ----

AssBitmap::AssBitmap(int x, int y, int width, int height, int bytesPerPixel, std::uint32_t color)
    : color_(color), bytesPerPixel_(bytesPerPixel), x_(x), y_(y), width_(width), height_(height) {
    // Widening to size_t before multiplying keeps large sizes out of int arithmetic. An empty
    // bitmap still gets one byte, so data() is not null after construction.
    const std::size_t size = width > 0 && height > 0 && bytesPerPixel > 0
                                 ? static_cast<std::size_t>(width) * height * bytesPerPixel
                                 : 0;
    data_.reset(new std::uint8_t[size > 0 ? size : 1]);
}

void AssBitmap::fillOpaque() {
    if (width_ > 0 && height_ > 0) {
        std::memset(data_.get(), 255, static_cast<std::size_t>(bytesPerRow()) * height_);
    }
}

// ---- frame ----

ImageData::~ImageData() {
    traceRecordRelease("~ImageData", this);
}

AssFrame AssFrame::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    auto data = std::make_shared<ImageData>();
    // Rows are packed without padding and start as transparent black: a 100 by 50 frame takes 400
    // bytes per row, 20000 in all.
    data->buffer.assign(static_cast<std::size_t>(width) * 4 * height, 0);
    data->bits = data->buffer.data();
    data->width = width;
    data->height = height;
    data->bytesPerRow = 4 * width;
    return AssFrame(std::move(data));
}

void AssFrame::clear() {
    std::memset(d_->buffer.data(), 0, static_cast<std::size_t>(d_->bytesPerRow) * d_->height);
}

void AssFrame::fill(AssColor color) {
    // Bytes are laid out as red, green, blue, alpha whatever the machine's byte order; copying the
    // packed colour directly would give blue first on a little-endian one. 0x80FF0000 is stored as
    // FF 00 00 80.
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(colorRed(color)),
                                   static_cast<std::uint8_t>(colorGreen(color)),
                                   static_cast<std::uint8_t>(colorBlue(color)),
                                   static_cast<std::uint8_t>(colorAlpha(color))};
    std::uint8_t* out = d_->buffer.data();
    const std::size_t count = static_cast<std::size_t>(d_->width) * d_->height;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(out + i * 4, pixel, 4);
    }
}

namespace {

// libpng reports errors by longjmp; this keeps the jump inside one plain C-style function with no
// objects that need destructors.
// Writes to `file`, or through `sink` (a byte vector) when file is null; a compression level of -1
// keeps zlib's default.
bool writePngFile(std::FILE* file, const std::uint8_t* pixels, int width, int height, int stride,
                  std::vector<std::uint8_t>* sink = nullptr, int compression = -1) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back here with a non-zero value, and the write
    // structure is freed on that path. The info test comes first, and destroying accepts a null
    // info.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file != nullptr) {
        png_init_io(png, file);
    } else {
        // libpng hands over the output in pieces, and each is appended to the vector passed as the
        // I/O pointer. The empty flush callback is enough because nothing is buffered outside the
        // vector.
        png_set_write_fn(
            png, sink,
            [](png_structp p, png_bytep data, png_size_t length) {
                auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
                out->insert(out->end(), data, data + length);
            },
            [](png_structp) {});
    }
    if (compression >= 0) {
        png_set_compression_level(png, compression);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) {
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(row) * stride));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Bytes are added after whatever `out` already holds, and a failure midway can leave part of a PNG
// there.
bool write_png_to_buffer(const AssFrame& frame, std::vector<std::uint8_t>& out, int compressionLevel) {
    if (frame.isNull()) {
        return false;
    }
    return writePngFile(nullptr, frame.constData(), frame.width(), frame.height(), frame.bytesPerRow(), &out,
                        compressionLevel);
}

// Needs a non-null frame, unlike write_png_to_buffer, which returns false for one.
bool AssFrame::writePNG(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "Failed to create image file for %s\n", path.c_str());
        return false;
    }
    const bool written = writePngFile(file, d_->buffer.data(), d_->width, d_->height, d_->bytesPerRow);
    // Closing can fail too, because buffered bytes may reach the disk only then. Either failure
    // removes the file, so no partial image stays behind.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "Failed to write image to %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// ---- GIF ----

std::unique_ptr<AssGifWriter> AssGifWriter::create(const std::string& path, double frameRate, int loopCount) {
    // Written as a negated comparison so that a NaN rate is rejected along with zero and negative
    // ones.
    if (path.empty() || !(frameRate > 0)) {
        return nullptr;
    }
    // A negative loop count becomes 0, which the GIF muxer takes as looping forever.
    return std::unique_ptr<AssGifWriter>(new AssGifWriter(path, frameRate, loopCount < 0 ? 0 : loopCount));
}

AssGifWriter::AssGifWriter(std::string path, double frameRate, int loopCount)
    : path_(std::move(path)), frameRate_(frameRate), loopCount_(loopCount) {}

AssGifWriter::~AssGifWriter() = default;

void AssGifWriter::write_gif_frame(const AssFrame& frame) {
    if (!frame.isNull()) {
        frames_.push_back(frame);
    }
}

namespace {

// Owns the FFmpeg objects of one encode, so encodeGif can return at any step without its own
// cleanup. The members start null, and the free functions accept null.
struct GifOutput {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool opened = false;

    ~GifOutput() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            // The file is closed before the format context is freed, since `pb` is reached through
            // that context.
            if (opened) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    // Moves the packets that are ready from the encoder to the muxer. EAGAIN means the encoder
    // wants another frame and EOF that it is flushed; both end the loop successfully.
    bool drain(AVStream* stream) {
        while (true) {
            const int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                return false;
            }
            // The muxer may replace the stream's time base when the header is written. With GIF's
            // hundredths of a second, frame 1 at 25 fps moves from 1 in units of 1/25 to 4 in
            // units of 1/100.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }
};

bool encodeGif(const std::string& path, double frameRate, int loopCount, const std::vector<AssFrame>& frames) {
    if (frames.empty()) {
        return false;
    }
    const int width = frames.front().width();
    const int height = frames.front().height();
    GifOutput out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "gif", path.c_str()) < 0) {
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVStream* stream = encoder != nullptr ? avformat_new_stream(out.format, nullptr) : nullptr;
    out.codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
    if (stream == nullptr || out.codec == nullptr) {
        return false;
    }
    out.codec->width = width;
    out.codec->height = height;
    out.codec->pix_fmt = AV_PIX_FMT_RGB8;
    // One tick lasts one frame, 1/25 s at 25 fps, so the timestamps below simply count frames.
    out.codec->time_base = av_inv_q(av_d2q(frameRate, 100000));
    if (avcodec_open2(out.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, out.codec) < 0) {
        // The muxer takes the picture size and format from codecpar, so these are copied before
        // the header is written.
        return false;
    }
    stream->time_base = out.codec->time_base;
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        return false;
    }
    out.opened = true;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "loop", loopCount, 0);
    const int headerRc = avformat_write_header(out.format, &options);
    // The options are freed before the header's result is tested, so no failure path leaks them.
    av_dict_free(&options);
    // Converts pixel format only, at the same size. RGB8 packs a pixel into one byte and has no
    // alpha, so transparency is not kept.
    out.scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_RGB8, SWS_POINT, nullptr,
                                nullptr, nullptr);
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (headerRc < 0 || out.scaler == nullptr || out.frame == nullptr || out.packet == nullptr) {
        return false;
    }
    out.frame->format = AV_PIX_FMT_RGB8;
    out.frame->width = width;
    out.frame->height = height;
    if (av_frame_get_buffer(out.frame, 0) < 0) {
        return false;
    }
    std::int64_t pts = 0;
    for (const AssFrame& source : frames) {
        // The encoder may still hold a reference to the previous picture; making the frame
        // writable gives it a separate buffer in that case, so the scaler does not overwrite
        // pixels in use.
        if (source.width() != width || source.height() != height || av_frame_make_writable(out.frame) < 0) {
            return false;
        }
        const std::uint8_t* planes[1] = {source.constData()};
        const int strides[1] = {source.bytesPerRow()};
        sws_scale(out.scaler, planes, strides, 0, height, out.frame->data, out.frame->linesize);
        out.frame->pts = pts++;
        if (avcodec_send_frame(out.codec, out.frame) < 0 || !out.drain(stream)) {
            return false;
        }
    }
    // A null frame starts the flush, and draining then collects the packets the encoder held back.
    // This has to precede the trailer, which ends the file.
    if (avcodec_send_frame(out.codec, nullptr) < 0 || !out.drain(stream)) {
        return false;
    }
    return av_write_trailer(out.format) >= 0;
}

}  // namespace

bool AssGifWriter::finish() {
    const bool ok = encodeGif(path_, frameRate_, loopCount_, frames_);
    if (!ok) {
        std::fprintf(stderr, "failed to finalize image destination\n");
    }
    // The queue is emptied on failure as well, so calling finish again without new frames returns
    // false before touching the file.
    frames_.clear();
    return ok;
}

}  // namespace morvanta::ass
