/*
 * Decides from the first frame of a source how later frames are treated, and keeps that decision
 * until resetFilter clears it. For video, convertVideo calls configureFilter once, which either
 * leaves frames untouched or has buildFilterGraph set up a chain that runFilter then feeds frame
 * by frame. For audio, convertAudio builds the resampler from the first frame and audioTransform
 * numbers the output with a running sample count. The setters store values that are read when a
 * graph or resampler is built, so they belong before the first frame or before a reset.
 * transferHwFrame, convertVideo and convertAudio take over the frame they are given, on failure
 * too.
 */
#include "player/FrameConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/CLog.h"
#include "player/FileFmt.h"

namespace {

// The box for large still pictures in the forward preview; configureFilter compares against 16:9,
// the shape of these two numbers, so they must change together.
constexpr int kPreviewWidth = 1920;
constexpr int kPreviewHeight = 1080;

// Whether every pixel of `frame` is opaque: a layout without alpha, or one whose alpha (a palette's
// for a palette layout) is at its largest everywhere.
bool opaquePicture(const AVFrame* frame) {
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // False also covers "cannot tell", which makes configureFilter keep the alpha rather than drop
    // it.
    if (layout == nullptr || frame->width <= 0 || frame->height <= 0) {
        return false;
    }
    if ((layout->flags & AV_PIX_FMT_FLAG_ALPHA) == 0) {
        return true;
    }
    if (frame->format == AV_PIX_FMT_PAL8) {
        // The entries the pixels use, each 0xAARRGGBB in native order.
        if (frame->data[0] == nullptr || frame->data[1] == nullptr) {
            return false;
        }
        const auto* entries = reinterpret_cast<const uint32_t*>(frame->data[1]);
        for (int y = 0; y < frame->height; ++y) {
            const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
            for (int x = 0; x < frame->width; ++x) {
                if ((entries[row[x]] >> 24) != 0xffu) {
                    return false;
                }
            }
        }
        return true;
    }
    // Alpha is a layout's last component (grey and alpha: the second; colour and alpha: the fourth).
    const int last = layout->nb_components - 1;
    // The loops below need samples that can be read from memory byte by byte or through the
    // descriptor, so device surfaces and bit-packed layouts count as not opaque.
    if ((last != 1 && last != 3) ||
        (layout->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL)) != 0) {
        return false;
    }
    const AVComponentDescriptor& alpha = layout->comp[last];
    // The largest value of the component: a depth of 8 gives 255, a depth of 10 gives 1023.
    const uint32_t opaque = (1u << alpha.depth) - 1u;
    const uint8_t* data[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    if (data[alpha.plane] == nullptr) {
        return false;
    }
    if (alpha.depth == 8 && alpha.shift == 0) {
        // Bytes a step apart (RGBA and the other packed orders, grey with alpha, planar alpha).
        for (int y = 0; y < frame->height; ++y) {
            // Widening before the multiplication keeps tall pictures from overflowing int. For
            // RGBA the offset is 3 and the step 4, so pixel 2 is tested at byte 11 of its row.
            const uint8_t* row = data[alpha.plane] + static_cast<ptrdiff_t>(y) * frame->linesize[alpha.plane] + alpha.offset;
            for (int x = 0; x < frame->width; ++x) {
                if (row[static_cast<ptrdiff_t>(x) * alpha.step] != 0xffu) {
                    return false;
                }
            }
        }
        return true;
    }
    // Other depths and shifts go through FFmpeg's reader, which unpacks one row at a time; its
    // last argument, 4, is the size of an element of this vector and must match it.
    std::vector<uint32_t> row(static_cast<size_t>(frame->width));
    for (int y = 0; y < frame->height; ++y) {
        av_read_image_line2(row.data(), data, frame->linesize, layout, 0, y, last, frame->width, 0, 4);
        for (const uint32_t value : row) {
            if (value != opaque) {
                return false;
            }
        }
    }
    return true;
}

// The second test in transferHwFrame, for a surface that carries no frames context.
bool IsHardwareSurface(int format) {
    switch (format) {
        case AV_PIX_FMT_DXVA2_VLD:
        case AV_PIX_FMT_QSV:
        case AV_PIX_FMT_D3D11VA_VLD:
        case AV_PIX_FMT_CUDA:
        case AV_PIX_FMT_VIDEOTOOLBOX:
        case AV_PIX_FMT_D3D11:
        case AV_PIX_FMT_VAAPI:
            return true;
        default:
            return false;
    }
}

std::string ErrorText(int code) {
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

FrameConverter::FrameConverter(Mode modeIn) : mode(modeIn) {}

// Frees just what the converter builds itself; file, codec, stream and device are borrowed and
// must outlive their use here.
FrameConverter::~FrameConverter() {
    resetFilter();
    resetResampler();
}

// Files are compared by address. Codec and stream are read while a graph is being built, so they
// have to be set before the first convertVideo call.
void FrameConverter::setSource(const FileFmt* fileIn, AVCodecContext* codecIn, const AVStream* streamIn,
                               AVBufferRef* hwDeviceIn) {
    if (fileIn != file) {
        resetFilter();
    }
    file = fileIn;
    codec = codecIn;
    stream = streamIn;
    hwDevice = hwDeviceIn;
}

// The resampler is built with these values, while audioTransform also stamps them on each output
// frame. After a change resetResampler must come before the next frame, or the two disagree and
// the conversion fails.
void FrameConverter::setAudioFormat(uint64_t layoutMask, int rate, int format) {
    channelLayout = layoutMask;
    sampleRate = rate;
    sampleFormat = format;
}

// The count doubles as the timestamp of the next output frame, so each run starts at 0. In forward
// mode a budget of 0, the initial value, drops every frame.
void FrameConverter::beginAudioRun(int64_t budget) {
    samplesOut = 0;
    expectedSamples = budget;
}

// Freeing the graph frees its filters as well, so the source and sink pointers would dangle if
// kept. The description is emptied because convertVideo uses it to tell "no graph needed" from
// "graph failed".
void FrameConverter::dropGraph() {
    avfilter_graph_free(&filterGraph);
    bufferSource = nullptr;
    bufferSink = nullptr;
    graphReady = false;
    description.clear();
}

// Clearing the flag makes the next convertVideo decide again from its own frame; until then the
// output size and format read -1.
void FrameConverter::resetFilter() {
    filterConfigured = false;
    dropGraph();
    filterInputFormat = -1;
    filterWidth = -1;
    filterHeight = -1;
    filterFormat = -1;
}

void FrameConverter::resetResampler() {
    swr_free(&resampler);
}

// Any frame that lives on a device (it carries a hardware frames context, or is a surface format)
// is copied to memory; others pass.
AVFrame* FrameConverter::transferHwFrame(AVFrame* frame) {
    // Without a device even a surface frame is passed on as it is.
    if (frame == nullptr || hwDevice == nullptr) {
        return frame;
    }
    if (frame->hw_frames_ctx == nullptr && !IsHardwareSurface(frame->format)) {
        return frame;
    }
    AVFrame* copy = av_frame_alloc();
    // The copy has no format yet, so FFmpeg picks one the device can deliver and allocates the
    // buffers.
    if (copy == nullptr || av_hwframe_transfer_data(copy, frame, 0) < 0) {
        FW_LOG(LOG_WARN, "error transferring the data to system memory");
        av_frame_free(&copy);
        // The input is freed on failure too, so the caller must go on with the returned pointer
        // alone.
        av_frame_free(&frame);
        return nullptr;
    }
    // The transfer moves pixels, not timing, and runFilter later reads the timestamp from this
    // frame.
    copy->pts = frame->pts;
    av_frame_free(&frame);
    return copy;
}

bool FrameConverter::rendererDraws(int format) const {
    switch (format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_RGB24:
        case AV_PIX_FMT_NV12:
        case AV_PIX_FMT_RGBA:
        case AV_PIX_FMT_YUV420P10LE:
        case AV_PIX_FMT_P010LE:
            return true;
        case AV_PIX_FMT_YUVJ420P:
            return mode == REVERSE;
        default:
            return false;
    }
}

// The flag is set before anything can fail, so a graph that cannot be built is not retried for
// each frame: convertVideo returns null until resetFilter.
void FrameConverter::configureFilter(const AVFrame* frame) {
    filterConfigured = true;
    dropGraph();
    filterWidth = frame->width;
    filterHeight = frame->height;
    filterInputFormat = frame->format;
    filterFormat = frame->format;
    const bool picture = file != nullptr && file->kind == FILE_KIND_PICTURE;
    // A still picture that nothing shows through (a photograph's JPEG above all, a screenshot saved
    // with alpha) becomes opaque RGB24, which draws as RGBA of full alpha would and which the export
    // and the preview can lay out on the processor; anything else in RGBA, with its alpha. A still
    // is one picture: its alpha is looked at once.
    const bool opaqueStill = picture && (frame->format == AV_PIX_FMT_RGBA || !rendererDraws(frame->format)) &&
                             opaquePicture(frame);
    if (opaqueStill) {
        filterFormat = AV_PIX_FMT_RGB24;
    } else if (!rendererDraws(frame->format)) {
        filterFormat = AV_PIX_FMT_RGBA;
    }
    // An explicitly requested format comes last and overrides both choices above, alpha or not.
    if (pixelFormat >= 0) {
        filterFormat = pixelFormat;
    }
    bool downscale = false;
    if (mode == FORWARD && picture && !exporting && (frame->width > 1929 || frame->height >= 1081) &&
        frame->width > 0 && frame->height > 0) {
        const double ratio = static_cast<double>(frame->width) / frame->height;
        // The side that meets the box first is fixed and the other follows: 6000x2000 has ratio 3
        // and becomes 1920x640, 4000x3000 has ratio 1.33 and becomes 1440x1080.
        if (ratio > 16.0 / 9.0) {
            filterWidth = kPreviewWidth;
            filterHeight = static_cast<int>(kPreviewWidth / ratio + 0.5);
        } else {
            filterWidth = static_cast<int>(ratio * kPreviewHeight + 0.5);
            filterHeight = kPreviewHeight;
        }
        downscale = true;
    }
    // Stills are limited by the fixed box above and never by the preview box.
    if (!downscale && !picture) {
        downscale = fitPreviewBox(frame);
    }
    const bool deinterlace = file != nullptr && file->deinterlace;
    // Returning here leaves the graph null and the description empty, which convertVideo takes as
    // "pass the frame through".
    if (filterFormat == frame->format && !downscale && !deinterlace) {
        return;
    }
    char scale[128] = {};
    snprintf(scale, sizeof(scale), "scale=%d:%d", filterWidth, filterHeight);
    // Deinterlacing works on the original lines of the two fields, so it must precede the scaling,
    // which would blend them. At an unchanged size the scale step still serves to convert the
    // pixel format.
    std::string text = deinterlace ? "kerndeint=thresh=0:map=0:order=1:sharp=0:twoway=0," : "";
    text += scale;
    buildFilterGraph(text, frame->format, filterFormat);
}

// Negative sizes become 0 first, so going from 0 to -5 is no change and keeps the graph.
void FrameConverter::setPreviewBox(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != previewWidth || height != previewHeight) {
        previewWidth = width;
        previewHeight = height;
        resetFilter();
    }
}

// Writes the output size only when it returns true; otherwise the size set by configureFilter
// stands. An unknown pixel aspect (numerator 0) counts as square, and other shapes are left at
// full size.
bool FrameConverter::fitPreviewBox(const AVFrame* frame) {
    constexpr double kLargestReduction = 0.75;  // smaller savings are not worth a pass
    const bool square = frame->sample_aspect_ratio.num == 0 || frame->sample_aspect_ratio.num == frame->sample_aspect_ratio.den;
    if (mode != FORWARD || exporting || previewWidth <= 0 || previewHeight <= 0 || frame->width <= 1 ||
        frame->height <= 1 || !square) {
        return false;
    }
    // The smaller ratio fits the whole picture in the box: 1920x1080 in 1001x1000 gives about
    // 0.521. A 1600x900 box gives 0.833, above the limit, and the frame stays at full size.
    const double ratio = std::min(static_cast<double>(previewWidth) / frame->width,
                                  static_cast<double>(previewHeight) / frame->height);
    if (ratio > kLargestReduction) {
        return false;
    }
    // Rounded up to even sizes: the renderer never finds the picture smaller than it shows it, so it
    // adds no pass of its own, and 4:2:0 chroma keeps whole samples.
    const auto even = [](double size) { return std::max(2, 2 * static_cast<int>(std::ceil(size / 2.0 - 1e-9))); };
    // In the 1001x1000 box, 1920x1080 becomes 1002x564. The 1e-9 absorbs floating-point noise that
    // would lift an exact 960 to 962, and the minimum stops tiny frames from growing: a width of 3
    // at ratio 0.75 would round up to 4.
    filterWidth = std::min(frame->width, even(frame->width * ratio));
    filterHeight = std::min(frame->height, even(frame->height * ratio));
    return true;
}

// Overwrites filterGraph, so an earlier graph must have been dropped first, as configureFilter
// does. The description is stored before any step can fail, so a failed build is not mistaken for
// an unneeded one. What was built by then stays owned until dropGraph.
bool FrameConverter::buildFilterGraph(const std::string& text, int inputFormat, int outputFormat) {
    description = text;
    const AVFilter* source = avfilter_get_by_name("buffer");
    const AVFilter* sink = avfilter_get_by_name("buffersink");
    filterGraph = avfilter_graph_alloc();
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool ok = source != nullptr && sink != nullptr && filterGraph != nullptr && outputs != nullptr &&
              inputs != nullptr;
    if (ok) {
        const int width = codec != nullptr ? codec->width : filterWidth;
        const int height = codec != nullptr ? codec->height : filterHeight;
        const AVRational timeBase = stream != nullptr ? stream->time_base : AVRational{1, 1000000};
        AVRational aspect = stream != nullptr ? stream->codecpar->sample_aspect_ratio : AVRational{0, 1};
        // A zero denominator is no valid ratio for the source filter; 0/1 means unknown.
        if (aspect.den == 0) {
            aspect = AVRational{0, 1};
        }
        char args[512] = {};
        snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width,
                 height, inputFormat, timeBase.num, timeBase.den, aspect.num, aspect.den);
        if (avfilter_graph_create_filter(&bufferSource, source, "in", args, nullptr, filterGraph) < 0) {
            FW_LOG(LOG_WARN, "Cannot create buffer source");
            ok = false;
        } else if (avfilter_graph_create_filter(&bufferSink, sink, "out", nullptr, nullptr, filterGraph) < 0) {
            FW_LOG(LOG_WARN, "Cannot create buffer sink");
            ok = false;
        }
    }
    if (ok && outputFormat != inputFormat) {
        // The list must reach the sink before avfilter_graph_config, which negotiates formats
        // along the chain.
        const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(outputFormat), AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(bufferSink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) {
            FW_LOG(LOG_WARN, "Cannot set output pixel format");
            ok = false;
        }
    }
    if (ok) {
        // The names are seen from outside the parsed text: "in" is the source's open output,
        // feeding the first filter, and "out" is the sink's open input. The strings are duplicated
        // because avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = bufferSource;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = bufferSink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        ok = avfilter_graph_parse_ptr(filterGraph, text.c_str(), &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(filterGraph, nullptr) >= 0;
        if (!ok) {
            FW_LOG(LOG_WARN, "Cannot configure the filter graph \"%s\"", text.c_str());
        }
    }
    // Parsing may have consumed or replaced the lists, so whatever the pointers now hold is freed,
    // on every path.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    graphReady = ok;
    return ok;
}

// Expects one output for each input: if the sink has nothing to give yet, the result is null. The
// keep-reference flag leaves the caller's frame intact, which is what lets a const frame be
// passed.
AVFrame* FrameConverter::runFilter(const AVFrame* frame, int outputFormatIn, int outputWidthIn,
                                   int outputHeightIn) {
    // FFmpeg must never be fed through a graph that failed to configure: it would crash.
    const int fed = graphReady && bufferSource != nullptr
                        ? av_buffersrc_add_frame_flags(bufferSource, const_cast<AVFrame*>(frame),
                                                       AV_BUFFERSRC_FLAG_KEEP_REF)
                        : AVERROR(EINVAL);
    if (fed < 0) {
        FW_LOG(LOG_WARN, "error while feeding the filtergraph : %s", ErrorText(fed).c_str());
        return nullptr;
    }
    AVFrame* output = av_frame_alloc();
    if (output == nullptr) {
        return nullptr;
    }
    output->width = outputWidthIn;
    output->height = outputHeightIn;
    output->format = outputFormatIn;
    output->pts = frame->pts;
    output->best_effort_timestamp = frame->best_effort_timestamp;
    if (av_buffersink_get_frame(bufferSink, output) < 0) {
        av_frame_free(&output);
        return nullptr;
    }
    // Fetching from the sink overwrites the frame's fields, so the input's timestamps are put back
    // afterwards.
    output->pts = frame->pts;
    output->best_effort_timestamp = frame->best_effort_timestamp;
    return output;
}

AVFrame* FrameConverter::convertVideo(AVFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    if (!filterConfigured) {
        configureFilter(frame);
    }
    // Both conditions matter: a graph that could not even be allocated leaves a description behind
    // and must end in null, not in an unconverted frame.
    if (filterGraph == nullptr && description.empty()) {
        return frame;
    }
    AVFrame* converted = runFilter(frame, filterFormat, filterWidth, filterHeight);
    av_frame_free(&frame);
    return converted;
}

// On false, `*place` is still the original frame and the caller still has to free it; this also
// holds when an allocation or the copy fails.
bool FrameConverter::trimAudioStart(AVFrame** place, int64_t startPts, AVRational timeBase) {
    if (place == nullptr || *place == nullptr) {
        return false;
    }
    AVFrame* frame = *place;
    // A frame without a timestamp cannot be placed against the start and is kept whole.
    if (frame->pts == AV_NOPTS_VALUE || frame->pts >= startPts) {
        return true;
    }
    // With a time base of 1/1000, a frame at 100, a start of 110 and 44100 Hz, 441 samples are
    // skipped, leaving 583 of 1024. Rounding down keeps a sample that straddles the start.
    const int64_t skip = av_rescale_q_rnd(startPts - frame->pts, timeBase, AVRational{1, frame->sample_rate},
                                          AV_ROUND_DOWN);
    if (skip >= frame->nb_samples) {
        return false;
    }
    const int keep = frame->nb_samples - static_cast<int>(skip);
    AVFrame* trimmed = av_frame_alloc();
    if (trimmed == nullptr) {
        return false;
    }
    trimmed->format = frame->format;
    trimmed->sample_rate = frame->sample_rate;
    trimmed->nb_samples = keep;
    trimmed->pts = startPts;
    // The buffer size follows from format, sample count and channel layout, so all three must be
    // set before the allocation.
    if (av_channel_layout_copy(&trimmed->ch_layout, &frame->ch_layout) < 0 || av_frame_get_buffer(trimmed, 0) < 0) {
        av_frame_free(&trimmed);
        return false;
    }
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    // Offsets count samples per channel, not bytes, and extended_data also reaches planar channels
    // beyond the eight in data.
    if (av_samples_copy(trimmed->extended_data, frame->extended_data, 0, static_cast<int>(skip), keep, channels,
                        format) < 0) {
        av_frame_free(&trimmed);
        return false;
    }
    av_frame_free(place);
    *place = trimmed;
    return true;
}

AVFrame* FrameConverter::convertAudio(AVFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    // A layout without channel order (plain WAV files) is taken as the default layout of its
    // channel count, as the resampler itself does; otherwise it reports every frame as changed.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The count is read first because uninit clears it.
        const int channels = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, channels);
    }
    // Later frames must match the input format this one sets; a different one fails in
    // audioTransform until resetResampler.
    if (resampler == nullptr) {
        AVChannelLayout outLayout{};
        av_channel_layout_from_mask(&outLayout, channelLayout);
        // The input side is described by the frame itself: decoders may describe the channel layout
        // of their frames differently from their context, which the resampler refuses.
        AVChannelLayout* inLayout = &frame->ch_layout;
        const auto inFormat = static_cast<AVSampleFormat>(frame->format);
        const int inRate = frame->sample_rate;
        const int made = swr_alloc_set_opts2(&resampler, &outLayout, static_cast<AVSampleFormat>(sampleFormat),
                                             sampleRate, inLayout, inFormat, inRate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || resampler == nullptr || swr_init(resampler) < 0) {
            FW_LOG(LOG_ERROR, "Failed to initialize the resampling context");
            // Sets the pointer back to null, so the next frame tries again instead of using a
            // context that was never initialized.
            swr_free(&resampler);
            av_frame_free(&frame);
            return nullptr;
        }
    }
    AVFrame* converted = audioTransform(frame, resampler);
    av_frame_free(&frame);
    return converted;
}

// Leaves the input with the caller. The output gets a format but no buffer, so swr_convert_frame
// allocates one of fitting size.
AVFrame* FrameConverter::audioTransform(const AVFrame* frame, SwrContext* context) {
    AVFrame* output = av_frame_alloc();
    if (output == nullptr) {
        return nullptr;
    }
    av_channel_layout_from_mask(&output->ch_layout, channelLayout);
    output->sample_rate = sampleRate;
    output->format = sampleFormat;
    const int result = swr_convert_frame(context, output, frame);
    // Zero samples is no error: the resampler may hold back early input, so that case is not
    // logged.
    if (result < 0 || output->nb_samples <= 0) {
        if (result < 0) {
            FW_LOG(LOG_ERROR, "audio resampling failed: %s", ErrorText(result).c_str());
        }
        av_frame_free(&output);
        return nullptr;
    }
    output->pts = samplesOut;
    if (mode == FORWARD) {
        // With a budget of 44100 and 43500 already out, a frame of 1024 is cut to 600, and the
        // next is dropped.
        const int64_t remaining = expectedSamples - samplesOut;
        if (remaining <= 0) {
            av_frame_free(&output);
            return nullptr;
        }
        if (output->nb_samples > remaining) {
            output->nb_samples = static_cast<int>(remaining);
        }
    }
    // Adds the length after the cut, so timestamps stay gapless and the forward total never passes
    // the budget.
    samplesOut += output->nb_samples;
    return output;
}
