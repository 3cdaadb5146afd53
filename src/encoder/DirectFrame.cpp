#include "encoder/DirectFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "attr/CVideoAttribute.h"
#include "attr/UnchangedClip.h"
#include "base/UsableProcessors.h"
#include "encoder/EncoderStages.h"
#include "frame/EffectLayer.h"
#include "frame/FrameNode.h"
#include "gl/YuvToRgba.h"
#include "gl/color_util.h"

namespace encoder {

namespace {

// Formats the 8-bit programs read (with the stream's matrix and range) and no tone mapping.
bool isPlainYuv(const AVFrame* frame) {
    const bool format = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_NV12;
    return format && frame->color_range != AVCOL_RANGE_JPEG;
}

// Whether the node's picture covers a canvasWidth x canvasHeight canvas texel for pixel.
bool coversCanvas(const FrameNode* node, int canvasWidth, int canvasHeight) {
    const AVFrame* picture = node->frame;
    if (picture == nullptr || picture->width != canvasWidth || picture->height != canvasHeight) {
        return false;
    }
    return node->shownInOwnShape();
}

// The scaler's kernel for enlarging: bilinear, as the compositor's linear sampling (see
// yuvrgba::PictureEnlarger).
constexpr int kEnlarging = SWS_BILINEAR;

// Whether a side of a mix is drawn from its picture: at the canvas size or enlarged onto it.
bool mixableSide(const FrameNode* node, int canvasWidth, int canvasHeight) {
    if (coversCanvas(node, canvasWidth, canvasHeight)) {
        return true;
    }
    return node->frame != nullptr && node->shownInOwnShape() &&
           yuvrgba::enlargedOnto(node->frame->width, node->frame->height, canvasWidth, canvasHeight);
}


// Sets every sample of `frame` (a plainYuvLayout format) to `colour` (Y, Cb, Cr).
void fill(AVFrame* frame, const AVPixFmtDescriptor* layout, const std::array<uint8_t, 3>& colour) {
    for (int c = 0; c < 3; ++c) {
        const AVComponentDescriptor& component = layout->comp[c];
        const int columns = c == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, layout->log2_chroma_w);
        const int rows = c == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, layout->log2_chroma_h);
        for (int row = 0; row < rows; ++row) {
            uint8_t* at = frame->data[component.plane] +
                          static_cast<ptrdiff_t>(row) * frame->linesize[component.plane] + component.offset;
            if (component.step == 1) {
                std::memset(at, colour[static_cast<size_t>(c)], static_cast<size_t>(columns));
                continue;
            }
            for (int column = 0; column < columns; ++column) {
                at[static_cast<ptrdiff_t>(column) * component.step] = colour[static_cast<size_t>(c)];
            }
        }
    }
}

// The free function of a buffer reference to memory someone else owns.
void ownsNothing(void*, uint8_t*) {}

// A frame of `format` at width x height on a buffer of `frames`' pool, its samples not set; null
// with the reason in `code`.
AVFrame* frameWithBuffers(WritableFrames& frames, int format, int width, int height, int* code) {
    AVFrame* frame = width > 0 && height > 0 ? frames.frame(format, width, height) : nullptr;
    *code = frame != nullptr ? 0 : width > 0 && height > 0 ? AVERROR(ENOMEM) : AVERROR(EINVAL);
    return frame;
}

}  // namespace

const AVPixFmtDescriptor* plainYuvLayout(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (descriptor == nullptr || (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL |
                                                       AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) != 0 ||
        descriptor->nb_components != 3 || descriptor->log2_chroma_w > 1 || descriptor->log2_chroma_h > 1) {
        return nullptr;
    }
    for (int c = 0; c < 3; ++c) {
        if (descriptor->comp[c].depth != 8) {
            return nullptr;
        }
    }
    return descriptor;
}

bool ScaledPicture::barred() const { return !(placed == yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight}); }

MixedPictures ScaledPicture::alone(const std::array<uint8_t, 4>& bars) const {
    MixedPictures mix;
    mix.from = picture;
    mix.fromColour = colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    if (barred()) {
        mix.placed = placed;
        mix.bars = bars;
    }
    return mix;
}

namespace {

// The picture of `node` (found by croppedPlacedClipNode or pixelChangedClipNode, its transformer's
// size in `shown`, its crop's in `crop`) fitted on the canvas as scaledPicture says; with
// `wholeCanvas` also a picture of the canvas's size laid over the whole canvas.
std::optional<ScaledPicture> scaledPictureOf(const FrameNode* node, const std::pair<double, double>& shown,
                                             const std::pair<double, double>& crop, int canvasWidth,
                                             int canvasHeight, bool wholeCanvas) {
    if (node == nullptr || !yuvrgba::convertible(node->frame) || !node->shownInOwnShape()) {
        return std::nullopt;
    }
    ScaledPicture scaled;
    scaled.picture = node->frame;
    if (crop.first < 1.0 || crop.second < 1.0) {
        scaled.cropped = yuvrgba::croppedMiddle(node->frame, crop.first, crop.second);
        if (scaled.cropped == nullptr || !yuvrgba::convertible(scaled.cropped.get())) {
            return std::nullopt;
        }
        scaled.picture = scaled.cropped.get();
    }
    std::optional<yuvrgba::PlacedRect> placed = yuvrgba::placedOnto(
        scaled.picture->width, scaled.picture->height, shown.first, shown.second, canvasWidth, canvasHeight);
    const bool covers = scaled.cropped == nullptr && std::abs(shown.first - 1.0) < 1e-9 &&
                        std::abs(shown.second - 1.0) < 1e-9 && scaled.picture->width == canvasWidth &&
                        scaled.picture->height == canvasHeight;
    if (!placed && wholeCanvas && covers) {
        placed = yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight};
    }
    if (!placed) {
        return std::nullopt;
    }
    scaled.placed = *placed;
    scaled.canvasWidth = canvasWidth;
    scaled.canvasHeight = canvasHeight;
    scaled.colour = eightBitColour(node->colour, node->frame->format);
    scaled.asItIs = isPlainYuv(node->frame) && readsAsBt709Limited(node->colour, node->frame->format);
    return scaled;
}

}  // namespace

std::optional<ScaledPicture> scaledPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    std::pair<double, double> shown{1.0, 1.0};
    std::pair<double, double> crop{1.0, 1.0};
    const FrameNode* node = croppedPlacedClipNode(tree, &shown, &crop);
    return scaledPictureOf(node, shown, crop, canvasWidth, canvasHeight, false);
}

std::optional<ChangedPicture> changedPicture(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                             const std::array<uint8_t, 4>& clear) {
    std::pair<double, double> shown{1.0, 1.0};
    std::pair<double, double> crop{1.0, 1.0};
    std::vector<PixelChange> changes;
    const FrameNode* node = pixelChangedClipNode(tree, &shown, &crop, &changes);
    const std::optional<ScaledPicture> scaled =
        scaledPictureOf(node, shown, crop, canvasWidth, canvasHeight, true);
    if (!scaled) {
        return std::nullopt;
    }
    // The compositor changes the clip's picture with its bars left transparent, and the change of a
    // transparent black pixel is drawn over the clear colour: the processor's bars are the clear
    // colour changed, the same only for an opaque black one.
    if (scaled->barred() && (clear[0] != 0 || clear[1] != 0 || clear[2] != 0 || clear[3] != 255)) {
        return std::nullopt;
    }
    ChangedPicture changed;
    changed.cropped = scaled->cropped;
    changed.mix = scaled->alone(clear);
    changed.mix.changes = std::move(changes);
    return changed;
}

const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    const FrameNode* node = unchangedClipNode(tree);
    if (node == nullptr) {
        return nullptr;
    }
    const AVFrame* picture = node->frame;
    // A picture of another matrix or range is converted by the compositor.
    if (!isPlainYuv(picture) || !readsAsBt709Limited(node->colour, picture->format) ||
        picture->width != canvasWidth || picture->height != canvasHeight) {
        return nullptr;
    }
    if (!coversCanvas(node, canvasWidth, canvasHeight)) {
        return nullptr;
    }
    return picture;
}

namespace {

// The crossfade of two clips fitted alike between black bars (see directMix), else none.
std::optional<MixedPictures> placedMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>& clear) {
    if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0) {
        return std::nullopt;
    }
    std::pair<double, double> fromShown{1.0, 1.0};
    std::pair<double, double> toShown{1.0, 1.0};
    const MixedClipNodes found = placedMixedClipNodes(tree, &fromShown, &toShown);
    if (found.from == nullptr || found.to == nullptr || found.mix == nullptr || !found.weights) {
        return std::nullopt;
    }
    std::optional<yuvrgba::PlacedRect> placed;
    for (const auto& [node, shown] : {std::pair{found.from, fromShown}, std::pair{found.to, toShown}}) {
        if (!yuvrgba::convertible(node->frame) || !node->shownInOwnShape()) {
            return std::nullopt;
        }
        const std::optional<yuvrgba::PlacedRect> rect = yuvrgba::placedOnto(
            node->frame->width, node->frame->height, shown.first, shown.second, canvasWidth, canvasHeight);
        if (!rect || (placed && !(*placed == *rect))) {
            return std::nullopt;
        }
        placed = rect;
    }
    MixedPictures mix;
    mix.weights = found.weights->weightsAt(found.mix->progress);
    // Colour mixed into the bars would be blended over the clear colour once more.
    if (mix.weights.colour != 0.0f) {
        return std::nullopt;
    }
    mix.from = found.from->frame;
    mix.to = found.to->frame;
    mix.fromColour = eightBitColour(found.from->colour, mix.from->format);
    mix.toColour = eightBitColour(found.to->colour, mix.to->format);
    mix.colour = found.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    mix.placed = placed;
    mix.bars = clear;
    return mix;
}

}  // namespace

namespace {

// One side of a mix placed apart: its picture (or the view of its middle), where it lies, its reading
// and its colour filters; false when the processor may not draw it.
bool apartSide(const FrameNode* node, const std::pair<double, double>& shown,
               const std::pair<double, double>& crop, bool coloured, int canvasWidth, int canvasHeight,
               const AVFrame** picture, std::shared_ptr<const AVFrame>* view, yuvrgba::PlacedRect* placed,
               CColorParameter* colour, yuvrgba::RowChange* filters) {
    if (coloured) {
        // Colour filters on a picture of the canvas's size over the whole canvas, as they run in the chain.
        if (node->videoAttribute == nullptr || !yuvrgba::convertible(node->frame) ||
            !coversCanvas(node, canvasWidth, canvasHeight)) {
            return false;
        }
        *filters = node->videoAttribute->processorColourFilters();
        if (!*filters) {
            return false;
        }
        *picture = node->frame;
        *placed = yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight};
        *colour = eightBitColour(node->colour, node->frame->format);
        return true;
    }
    const std::optional<ScaledPicture> scaled =
        scaledPictureOf(node, shown, crop, canvasWidth, canvasHeight, true);
    if (!scaled) {
        return false;
    }
    *picture = scaled->picture;
    *view = scaled->cropped;
    *placed = scaled->placed;
    *colour = scaled->colour;
    return true;
}

// The crossfade of two sides placed apart (see directMix), else none.
std::optional<MixedPictures> apartMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                      const std::array<uint8_t, 4>& clear) {
    if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0 || clear[3] != 255) {
        return std::nullopt;
    }
    const std::optional<FilteredMixNodes> found = filteredMixNodes(tree);
    if (!found || found->nodes.from == nullptr || found->nodes.to == nullptr || !found->nodes.weights) {
        return std::nullopt;
    }
    MixedPictures mix;
    mix.weights = found->nodes.weights->weightsAt(found->nodes.mix->progress);
    // A colour of the mix's own would be drawn into the transparent parts as well.
    if (mix.weights.colour != 0.0f) {
        return std::nullopt;
    }
    if (!apartSide(found->nodes.from, found->fromShown, found->fromCrop, found->fromColoured, canvasWidth,
                   canvasHeight, &mix.from, &mix.views[0], &mix.fromPlaced, &mix.fromColour,
                   &mix.fromFilters) ||
        !apartSide(found->nodes.to, found->toShown, found->toCrop, found->toColoured, canvasWidth,
                   canvasHeight, &mix.to, &mix.views[1], &mix.toPlaced, &mix.toColour, &mix.toFilters)) {
        return std::nullopt;
    }
    mix.apart = true;
    mix.colour = found->nodes.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    mix.changes = found->changes;
    return mix;
}

}  // namespace

std::optional<MixedPictures> directMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>* clear) {
    const MixedClipNodes found = mixedClipNodes(tree);
    if (found.from == nullptr || found.to == nullptr || found.mix == nullptr || !found.weights) {
        if (clear == nullptr) {
            return std::nullopt;
        }
        std::optional<MixedPictures> placed = placedMix(tree, canvasWidth, canvasHeight, *clear);
        return placed ? placed : apartMix(tree, canvasWidth, canvasHeight, *clear);
    }
    for (const FrameNode* node : {found.from, found.to}) {
        if (!mixableSide(node, canvasWidth, canvasHeight) || !yuvrgba::convertible(node->frame)) {
            return std::nullopt;
        }
    }
    MixedPictures mix;
    mix.from = found.from->frame;
    mix.to = found.to->frame;
    mix.fromColour = eightBitColour(found.from->colour, mix.from->format);
    mix.toColour = eightBitColour(found.to->colour, mix.to->format);
    mix.weights = found.weights->weightsAt(found.mix->progress);
    mix.colour = found.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    return mix;
}

int MixedPictures::canvasWidth() const { return width > 0 ? width : from->width; }

int MixedPictures::canvasHeight() const { return height > 0 ? height : from->height; }

DirectFrameConverter::~DirectFrameConverter() { sws_freeContext(scaler_); }

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, std::string* error) {
    return convert(picture, format, picture->width, picture->height, error);
}

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, int width, int height,
                                       std::string* error) {
    const bool sameSize = picture->width == width && picture->height == height;
    if (picture->format == format && sameSize) {
        AVFrame* frame = av_frame_clone(picture);
        if (frame == nullptr) {
            *error = ffmpegErrorText(AVERROR(ENOMEM));
        }
        return frame;
    }
    const auto from = static_cast<AVPixelFormat>(picture->format);
    const auto to = static_cast<AVPixelFormat>(format);
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height, from, width, height, to,
                                   sameSize ? SWS_POINT : kEnlarging, nullptr, nullptr, nullptr);
    int code = AVERROR(EINVAL);
    AVFrame* frame = scaler_ != nullptr ? frameWithBuffers(frames_, format, width, height, &code) : nullptr;
    if (frame != nullptr) {
        const int rows =
            sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, frame->data, frame->linesize);
        code = rows == height ? av_frame_copy_props(frame, picture) : AVERROR(EINVAL);
    }
    if (code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
    }
    return frame;
}

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, int width, int height,
                                       const yuvrgba::PlacedRect& placed, const std::array<uint8_t, 3>& bars,
                                       std::string* error) {
    const AVPixFmtDescriptor* layout = plainYuvLayout(format);
    const bool inside = placed.x >= 0 && placed.y >= 0 && placed.width > 0 && placed.height > 0 &&
                        placed.x + placed.width <= width && placed.y + placed.height <= height;
    const bool aligned = layout != nullptr && (placed.x >> layout->log2_chroma_w) << layout->log2_chroma_w == placed.x &&
                         (placed.y >> layout->log2_chroma_h) << layout->log2_chroma_h == placed.y;
    if (!inside || !aligned) {
        *error = ffmpegErrorText(AVERROR(EINVAL));
        return nullptr;
    }
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                   placed.width, placed.height, static_cast<AVPixelFormat>(format), kEnlarging, nullptr,
                                   nullptr, nullptr);
    int code = AVERROR(EINVAL);
    AVFrame* frame = scaler_ != nullptr ? frameWithBuffers(frames_, format, width, height, &code) : nullptr;
    if (frame != nullptr) {
        fill(frame, layout, bars);
        // The scaler writes the placed part through plane pointers moved to its corner.
        uint8_t* corner[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int c = 0; c < 3; ++c) {
            const AVComponentDescriptor& component = layout->comp[c];
            const int x = c == 0 ? placed.x : placed.x >> layout->log2_chroma_w;
            const int y = c == 0 ? placed.y : placed.y >> layout->log2_chroma_h;
            if (corner[component.plane] == nullptr) {
                corner[component.plane] = frame->data[component.plane] +
                                          static_cast<ptrdiff_t>(y) * frame->linesize[component.plane] +
                                          static_cast<ptrdiff_t>(x) * component.step;
            }
        }
        const int rows =
            sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, corner, frame->linesize);
        code = rows == placed.height ? av_frame_copy_props(frame, picture) : AVERROR(EINVAL);
    }
    if (code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
    }
    return frame;
}

CompositeFrameConverter::~CompositeFrameConverter() {
    sws_freeContext(scaler_);
    av_frame_free(&source_);
}

SwsContext* CompositeFrameConverter::scalerFor(int width, int height, int from, int to, int* code) {
    // Slices pay off on a canvas of some size only.
    const int threads = threads_ > 0                     ? threads_
                        : width * height < 640 * 360 ? 1
                                                       : RowSliceParts();
    const int key[5] = {width, height, from, to, threads};
    if (scaler_ != nullptr && std::equal(key, key + 5, scalerKey_)) {
        *code = 0;
        return scaler_;
    }
    sws_freeContext(scaler_);
    std::fill(scalerKey_, scalerKey_ + 5, -1);
    // The filter's scaler: bicubic, the RGB read as it is, BT.709 limited range out.
    scaler_ = sws_alloc_context();
    *code = scaler_ == nullptr ? AVERROR(ENOMEM) : 0;
    const std::pair<const char*, int64_t> options[] = {{"srcw", width},     {"srch", height},
                                                       {"src_format", from}, {"dstw", width},
                                                       {"dsth", height},     {"dst_format", to},
                                                       {"sws_flags", SWS_BICUBIC}, {"threads", threads}};
    for (const auto& [name, value] : options) {
        if (*code == 0) {
            *code = av_opt_set_int(scaler_, name, value, 0);
        }
    }
    if (*code == 0) {
        *code = sws_init_context(scaler_, nullptr, nullptr);
    }
    if (*code == 0 && sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16) < 0) {
        *code = AVERROR(EINVAL);
    }
    if (*code < 0) {
        sws_freeContext(scaler_);
        scaler_ = nullptr;
        return nullptr;
    }
    std::copy(key, key + 5, scalerKey_);
    return scaler_;
}

std::optional<std::array<uint8_t, 3>> CompositeFrameConverter::solidColour(const std::array<uint8_t, 4>& rgba,
                                                                           int format) {
    const AVPixFmtDescriptor* layout = plainYuvLayout(format);
    if (layout == nullptr) {
        return std::nullopt;
    }
    // A block of the colour, large enough for the scaler's filters to see nothing but it at its middle.
    constexpr int kSide = 16;
    std::vector<uint8_t> block(static_cast<size_t>(kSide) * kSide * 4);
    for (size_t i = 0; i < block.size(); i += 4) {
        std::memcpy(block.data() + i, rgba.data(), 4);
    }
    AVFrame* canvas = av_frame_alloc();
    if (canvas == nullptr) {
        return std::nullopt;
    }
    canvas->format = AV_PIX_FMT_RGBA;
    canvas->width = kSide;
    canvas->height = kSide;
    canvas->data[0] = block.data();
    canvas->linesize[0] = kSide * 4;
    std::string error;
    AVFrame* converted = convert(canvas, format, &error);
    av_frame_free(&canvas);
    if (converted == nullptr) {
        return std::nullopt;
    }
    std::array<uint8_t, 3> colour{};
    for (int c = 0; c < 3; ++c) {
        const AVComponentDescriptor& component = layout->comp[c];
        const int middle = c == 0 ? kSide / 2 : (kSide / 2) >> layout->log2_chroma_w;
        const int row = c == 0 ? kSide / 2 : (kSide / 2) >> layout->log2_chroma_h;
        colour[static_cast<size_t>(c)] =
            converted->data[component.plane][static_cast<ptrdiff_t>(row) * converted->linesize[component.plane] +
                                             component.offset + static_cast<ptrdiff_t>(middle) * component.step];
    }
    av_frame_free(&converted);
    return colour;
}

bool CompositeFrameConverter::converts(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
           descriptor->nb_components >= 3;
}

AVFrame* CompositeFrameConverter::convert(const AVFrame* readBack, int format, std::string* error) {
    const int width = readBack->width;
    const int height = readBack->height;
    int code = 0;
    SwsContext* scaler = scalerFor(width, height, readBack->format, format, &code);
    if (scaler != nullptr && source_ == nullptr) {
        source_ = av_frame_alloc();
        code = source_ == nullptr ? AVERROR(ENOMEM) : 0;
    }
    AVFrame* frame = code == 0 ? frameWithBuffers(frames_, format, width, height, &code) : nullptr;
    if (frame != nullptr) {
        // GL's rows run bottom up: the source is read from its last row with a negative stride.
        source_->width = width;
        source_->height = height;
        source_->format = readBack->format;
        source_->data[0] = readBack->data[0] + static_cast<ptrdiff_t>(readBack->linesize[0]) * (height - 1);
        source_->linesize[0] = -readBack->linesize[0];
        // A reference that owns nothing: a source without one the scaler would copy whole first.
        source_->buf[0] = av_buffer_create(readBack->data[0], static_cast<size_t>(readBack->linesize[0]) * height,
                                           ownsNothing, nullptr, AV_BUFFER_FLAG_READONLY);
        code = source_->buf[0] == nullptr ? AVERROR(ENOMEM) : sws_scale_frame(scaler, frame, source_);
        av_buffer_unref(&source_->buf[0]);
        source_->data[0] = nullptr;
        code = code < 0 ? code : 0;
    }
    if (frame == nullptr || code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
        return nullptr;
    }
    frame->pts = readBack->pts;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    return frame;
}

const uint8_t* MixedFrameConverter::draw(const MixedPictures& mix) {
    const uint8_t* picture = drawMix(mix);
    // A mix placed apart is changed before its blend, as it is drawn.
    if (picture == nullptr || mix.changes.empty() || mix.apart) {
        return picture;
    }
    const int width = mix.canvasWidth();
    const size_t stride = static_cast<size_t>(width) * 4;
    const bool changed = yuvrgba::inSlices(mix.canvasHeight(), [&](int first, int rows) {
        uint8_t* at = rgba_.data() + stride * static_cast<size_t>(first);
        for (const PixelChange& change : mix.changes) {
            change.apply(at, width * rows);
        }
        return true;
    });
    return changed ? picture : nullptr;
}

const uint8_t* MixedFrameConverter::drawMix(const MixedPictures& mix) {
    if (mix.from == nullptr || !yuvrgba::convertible(mix.from) ||
        (mix.to != nullptr && !yuvrgba::convertible(mix.to))) {
        return nullptr;
    }
    const int width = mix.canvasWidth();
    const int height = mix.canvasHeight();
    if (mix.apart && mix.to != nullptr) {
        return drawApart(mix, width, height);
    }
    if (mix.placed) {
        return drawPlaced(mix, width, height);
    }
    const AVFrame* from = sides_[0].atSize(mix.from, width, height);
    const AVFrame* to = mix.to != nullptr ? sides_[1].atSize(mix.to, width, height) : nullptr;
    if (from == nullptr || (mix.to != nullptr && to == nullptr)) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t length = stride * static_cast<size_t>(height);
    if (rgba_.size() != length) {
        rgba_.assign(length, 0);
    }
    const std::array<float, 16> fromMatrix = yuvrgba::matrixFor(mix.fromColour);
    uint8_t* picture = rgba_.data();
    if (to == nullptr) {
        const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
            return yuvrgba::convert(from, fromMatrix, picture + stride * static_cast<size_t>(first),
                                    static_cast<int>(stride), first, rows);
        });
        return drawn ? picture : nullptr;
    }
    const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
    // The pass's float steps, the incoming side a few rows at a time: the mix never holds a second canvas.
    const yuvrgba::PointMix pointMix{{mix.weights.from, mix.weights.to, mix.weights.colour}, mix.colour};
    const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
        return yuvrgba::convertMixed(from, fromMatrix, to, toMatrix, pointMix,
                                     picture + stride * static_cast<size_t>(first), static_cast<int>(stride), first,
                                     rows);
    });
    return drawn ? picture : nullptr;
}

const uint8_t* MixedFrameConverter::drawPlaced(const MixedPictures& mix, int width, int height) {
    const yuvrgba::PlacedRect& placed = *mix.placed;
    if (placed.x < 0 || placed.y < 0 || placed.x + placed.width > width || placed.y + placed.height > height) {
        return nullptr;
    }
    const AVFrame* from = sides_[0].atSize(mix.from, placed.width, placed.height);
    const AVFrame* to = mix.to != nullptr ? sides_[1].atSize(mix.to, placed.width, placed.height) : nullptr;
    if (from == nullptr || (mix.to != nullptr && to == nullptr)) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t length = stride * static_cast<size_t>(height);
    if (rgba_.size() != length) {
        rgba_.assign(length, 0);
    }
    uint8_t* picture = rgba_.data();
    for (size_t i = 0; i < length; i += 4) {
        std::memcpy(picture + i, mix.bars.data(), 4);
    }
    // Rows run bottom first: the placed part starts `bottom` rows up and `placed.x` pixels in.
    const int bottom = height - placed.y - placed.height;
    uint8_t* corner = picture + stride * static_cast<size_t>(bottom) + static_cast<size_t>(placed.x) * 4;
    const std::array<float, 16> matrix = yuvrgba::matrixFor(mix.fromColour);
    if (to != nullptr) {
        const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
        const yuvrgba::PointMix pointMix{{mix.weights.from, mix.weights.to, mix.weights.colour}, mix.colour};
        const bool mixed = yuvrgba::inSlices(placed.height, [&](int first, int rows) {
            return yuvrgba::convertMixed(from, matrix, to, toMatrix, pointMix,
                                         corner + stride * static_cast<size_t>(first), static_cast<int>(stride), first,
                                         rows);
        });
        return mixed ? picture : nullptr;
    }
    const bool drawn = yuvrgba::inSlices(placed.height, [&](int first, int rows) {
        return yuvrgba::convert(from, matrix, corner + stride * static_cast<size_t>(first), static_cast<int>(stride),
                                first, rows);
    });
    return drawn ? picture : nullptr;
}

namespace {

// Draws `picture` (at rect's size already) into `rect` of a width x height canvas (rows bottom first,
// `stride` bytes apart), transparent black around it, the colour filters made on each row: the side
// of a mix as the compositor draws it before the mix. Rows [first, first + rows) of the canvas.
bool drawSideRows(const AVFrame* picture, const std::array<float, 16>& matrix,
                  const yuvrgba::RowChange& filters, const yuvrgba::PlacedRect& rect, int width, int height,
                  uint8_t* canvas, size_t stride, int first, int rows) {
    // Rect rows counted from the bottom, as the canvas's.
    const int bottom = height - rect.y - rect.height;
    for (int row = first; row < first + rows; ++row) {
        uint8_t* line = canvas + stride * static_cast<size_t>(row);
        const bool inside = row >= bottom && row < bottom + rect.height;
        if (!inside) {
            std::memset(line, 0, static_cast<size_t>(width) * 4);
            continue;
        }
        std::memset(line, 0, static_cast<size_t>(rect.x) * 4);
        const size_t right = static_cast<size_t>(rect.x + rect.width);
        std::memset(line + right * 4, 0, (static_cast<size_t>(width) - right) * 4);
        uint8_t* at = line + static_cast<size_t>(rect.x) * 4;
        if (!yuvrgba::convert(picture, matrix, at, static_cast<int>(stride), row - bottom, 1)) {
            return false;
        }
        if (filters) {
            filters(at, rect.width);
        }
    }
    return true;
}

// out = the mix of out's and in's pixels (colour and alpha by the weights, rounded as the mix pass
// rounds), changed, then blended over opaque black as the compositor blends a layer (colour times
// alpha), opaque.
void mixApartRow(uint8_t* out, const uint8_t* in, int count, const MixWeights& weights,
                 const std::vector<PixelChange>& changes) {
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = out + static_cast<ptrdiff_t>(i) * 4;
        const uint8_t* other = in + static_cast<ptrdiff_t>(i) * 4;
        for (int c = 0; c < 4; ++c) {
            const float v = static_cast<float>(pixel[c]) * weights.from +
                            static_cast<float>(other[c]) * weights.to + 0.5f;
            pixel[c] = static_cast<uint8_t>(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v);
        }
    }
    for (const PixelChange& change : changes) {
        change.apply(out, count);
    }
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = out + static_cast<ptrdiff_t>(i) * 4;
        const unsigned alpha = pixel[3];
        if (alpha != 255) {
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<uint8_t>((pixel[c] * alpha * 2 + 255) / 510);
            }
            pixel[3] = 255;
        }
    }
}

}  // namespace

const uint8_t* MixedFrameConverter::drawApart(const MixedPictures& mix, int width, int height) {
    const yuvrgba::PlacedRect* rects[2] = {&mix.fromPlaced, &mix.toPlaced};
    for (const yuvrgba::PlacedRect* rect : rects) {
        if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
            rect->x + rect->width > width || rect->y + rect->height > height) {
            return nullptr;
        }
    }
    const AVFrame* from = sides_[0].atSize(mix.from, mix.fromPlaced.width, mix.fromPlaced.height);
    const AVFrame* to = sides_[1].atSize(mix.to, mix.toPlaced.width, mix.toPlaced.height);
    if (from == nullptr || to == nullptr) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t length = stride * static_cast<size_t>(height);
    if (rgba_.size() != length) {
        rgba_.assign(length, 0);
    }
    if (incoming_.size() != length) {
        incoming_.assign(length, 0);
    }
    const std::array<float, 16> fromMatrix = yuvrgba::matrixFor(mix.fromColour);
    const std::array<float, 16> toMatrix = yuvrgba::matrixFor(mix.toColour);
    uint8_t* picture = rgba_.data();
    uint8_t* incoming = incoming_.data();
    const bool drawn = yuvrgba::inSlices(height, [&](int first, int rows) {
        if (!drawSideRows(from, fromMatrix, mix.fromFilters, mix.fromPlaced, width, height, picture, stride,
                          first, rows) ||
            !drawSideRows(to, toMatrix, mix.toFilters, mix.toPlaced, width, height, incoming, stride, first,
                          rows)) {
            return false;
        }
        for (int row = first; row < first + rows; ++row) {
            mixApartRow(picture + stride * static_cast<size_t>(row),
                        incoming + stride * static_cast<size_t>(row), width, mix.weights, mix.changes);
        }
        return true;
    });
    return drawn ? picture : nullptr;
}

AVFrame* MixedFrameConverter::convert(const MixedPictures& mix, int format, std::string* error) {
    const uint8_t* picture = draw(mix);
    if (picture == nullptr) {
        *error = "Mixing frame failed!";
        return nullptr;
    }
    const int width = mix.canvasWidth();
    const int height = mix.canvasHeight();
    const size_t stride = static_cast<size_t>(width) * 4;
    // A frame over the canvas, without buffers of its own: the converter only reads it.
    AVFrame* canvas = av_frame_alloc();
    if (canvas == nullptr) {
        *error = ffmpegErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    canvas->format = AV_PIX_FMT_RGBA;
    canvas->width = width;
    canvas->height = height;
    canvas->data[0] = const_cast<uint8_t*>(picture);
    canvas->linesize[0] = static_cast<int>(stride);
    canvas->pts = 0;
    AVFrame* frame = composite_.convert(canvas, format, error);
    av_frame_free(&canvas);
    return frame;
}

void MixedFrameConverter::release() {
    std::vector<uint8_t>().swap(rgba_);
    std::vector<uint8_t>().swap(incoming_);
    sides_[0].release();
    sides_[1].release();
}

}  // namespace encoder
