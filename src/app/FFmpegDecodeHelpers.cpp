/*
 * Opens decoders for media streams and builds the filter graphs that turn their frames into RGB24.
 * OpenStreamDecoder picks a codec, optionally attaches a VAAPI device, settles the thread count
 * and only then opens the context, since these settings have to be in place before avcodec_open2.
 * DecoderFilterInput reads an open decoder into a FilterInput, which BuildRgbFilterGraph writes
 * into its buffer source. The caller owns the results: the decoder is released with
 * avcodec_free_context, the graph with avfilter_graph_free, which also frees its source and sink.
 */
#include "app/FFmpegDecodeHelpers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "base/CLog.h"

namespace {

// Both sides have to exceed the limit, not the area: H.264 of 1920 x 1080 stays in software, and
// so does a portrait 1080 x 1920, while 3840 x 2160 qualifies.
bool WantsHardware(const AVCodecParameters* parameters) {
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) {
        return false;
    }
    if (parameters->codec_id == AV_CODEC_ID_HEVC) {
        return parameters->width > 1280 && parameters->height > 720;
    }
    if (parameters->codec_id == AV_CODEC_ID_H264) {
        return parameters->width > 1920 && parameters->height > 1080;
    }
    return false;
}

// Attaches a VAAPI device when the machine has a render node that opens; quiet otherwise.
void AttachHardwareDevice(AVCodecContext* decoder) {
    if (access("/dev/dri", F_OK) != 0) {
        return;
    }
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0 || device == nullptr) {
        return;
    }
    // The decoder gets a reference of its own, so dropping the local one below does not destroy
    // the device. If no reference can be made, hw_device_ctx stays null and OpenStreamDecoder
    // treats the decoder as a software one.
    decoder->hw_device_ctx = av_buffer_ref(device);
    av_buffer_unref(&device);
}

// Decoder threads for a video stream decoded in software: one up to 1280 x 720 pixels, above that
// half the machine's processors, two to four.
int SoftwareThreadsFor(const AVCodecParameters* parameters) {
    // Widened to 64 bits before multiplying, so that a huge stated size cannot overflow an int.
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO ||
        static_cast<int64_t>(parameters->width) * parameters->height <= int64_t{1280} * 720) {
        return 1;
    }
    const auto processors = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into 2
    // threads. 6 processors give 3, 16 give 4.
    return std::clamp(processors / 2, 2, 4);
}

}  // namespace

std::string FFmpegErrorText(int code) {
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

AVCodecContext* OpenStreamDecoder(const AVStream* stream, int threadCount, bool allowHardware) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, stream->codecpar->codec_tag);
        // FFmpeg's decoder names are lower case, so a tag such as OPUS is looked up as opus.
        for (char& c : tag) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        codec = avcodec_find_decoder_by_name(tag);
        if (codec == nullptr) {
            FW_LOG(LOG_WARN, "decoder for track %d (%s) not found.", stream->id, tag);
            return nullptr;
        }
    }
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr) {
        FW_LOG(LOG_WARN, "create decoder for track %d failed.", stream->id);
        return nullptr;
    }
    if (allowHardware && WantsHardware(stream->codecpar)) {
        AttachHardwareDevice(decoder);
    }
    int rc = avcodec_parameters_to_context(decoder, stream->codecpar);
    if (rc < 0) {
        FW_LOG(LOG_WARN, "copy codec parameters for track %d failed. (%s)", stream->id, FFmpegErrorText(rc).c_str());
        avcodec_free_context(&decoder);
        return nullptr;
    }
    // The maximum only raises the count: a caller asking for 1 gets 4 for a 4K stream on 8
    // processors, and one asking for 6 keeps its 6.
    if (allowHardware && decoder->hw_device_ctx == nullptr) {
        // Without a hardware decoder a large picture (a phone's 4K or 10-bit HEVC) decodes in
        // software: a single thread takes seconds per thumbnail there.
        threadCount = std::max(threadCount, SoftwareThreadsFor(stream->codecpar));
    }
    if (threadCount > 0) {
        decoder->thread_count = threadCount;
    }
    rc = avcodec_open2(decoder, codec, nullptr);
    if (rc < 0) {
        FW_LOG(LOG_WARN, "open codec for track %d failed. (%s)", stream->id, FFmpegErrorText(rc).c_str());
        avcodec_free_context(&decoder);
        return nullptr;
    }
    // A filter graph needs a pixel format before the first frame is decoded, so an unknown one is
    // taken as planar YUV 4:2:0.
    if (decoder->codec_type == AVMEDIA_TYPE_VIDEO && decoder->pix_fmt == AV_PIX_FMT_NONE) {
        decoder->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    return decoder;
}

FilterInput DecoderFilterInput(const AVCodecContext* decoder, const AVStream* stream) {
    FilterInput input;
    input.width = decoder->width;
    input.height = decoder->height;
    input.pixelFormat = decoder->pix_fmt;
    if (decoder->hw_device_ctx != nullptr && decoder->sw_pix_fmt != AV_PIX_FMT_NONE) {
        input.pixelFormat = decoder->sw_pix_fmt;
    }
    input.timeBaseNum = stream->time_base.num;
    input.timeBaseDen = stream->time_base.den;
    input.aspectNum = decoder->sample_aspect_ratio.num;
    input.aspectDen = decoder->sample_aspect_ratio.den;
    return input;
}

bool BuildRgbFilterGraph(const FilterInput& input, const char* description, AVFilterGraph** graph,
                         AVFilterContext** source, AVFilterContext** sink) {
    // Freeing a graph also frees the filters in it, so the two pointers into it are cleared along
    // with it.
    avfilter_graph_free(graph);
    *source = nullptr;
    *sink = nullptr;
    if (description == nullptr) {
        return false;
    }
    *graph = avfilter_graph_alloc();
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool ok = *graph != nullptr && outputs != nullptr && inputs != nullptr;

    if (ok) {
        char arguments[512] = {};
        std::snprintf(arguments, sizeof(arguments), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                      input.width, input.height, input.pixelFormat, input.timeBaseNum, input.timeBaseDen,
                      input.aspectNum, input.aspectDen);
        ok = avfilter_graph_create_filter(source, avfilter_get_by_name("buffer"), "in", arguments, nullptr,
                                          *graph) >= 0;
        if (!ok) {
            FW_LOG(LOG_WARN, "Cannot create buffer source");
        }
    }
    if (ok) {
        ok = avfilter_graph_create_filter(sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                          *graph) >= 0;
        if (!ok) {
            FW_LOG(LOG_INFO, "Cannot create buffer sink");
        }
    }
    if (ok) {
        const AVPixelFormat formats[] = {AV_PIX_FMT_RGB24, AV_PIX_FMT_NONE};
        ok = av_opt_set_int_list(*sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0;
        if (!ok) {
            FW_LOG(LOG_INFO, "Cannot set output pixel format");
        }
    }
    if (ok) {
        // The names are seen from the description: the source's output feeds its pad labelled
        // "in", and the sink's input takes from "out". They are copied with av_strdup because
        // avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = *source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = *sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        ok = avfilter_graph_parse_ptr(*graph, description, &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(*graph, nullptr) >= 0;
    }
    // Parsing updates both lists to what is still unlinked; whatever is left is freed here, on
    // success as on failure.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!ok) {
        avfilter_graph_free(graph);
        *source = nullptr;
        *sink = nullptr;
    }
    return ok;
}
