/*
 * Manages media file records, the demuxer inputs they hold and the decoders opened on their
 * streams. A record is created or copied without opening anything; ensureFileOpen opens its input
 * on first need, and openStreamDecoder then builds a decoder for one stream of such an input, on a
 * hardware device where that works and otherwise in software with threads. The sign and size of a
 * record's fileId decide what releaseFileFmt frees. Functions that hand out a context through a
 * pointer do so on success only, so a failed call leaves the caller nothing to free.
 */
#include "player/FileFmt.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/CLog.h"
#include "base/UsableProcessors.h"
#include "platform/LocalMediaInput.h"

namespace {

// Upper limit for a record's thread count, whether the caller named the count or it came from the
// processors.
constexpr int kMaxDecoderThreads = 6;

}  // namespace

FileFmt* createFileFmt(int64_t fileId, int32_t kind, const std::string& path, int32_t streamIndex,
                       const std::string& hwDevice, int32_t threadCount) {
    auto* record = new FileFmt();
    record->fileId = fileId;
    record->kind = kind;
    record->path = path;
    record->streamIndex = streamIndex;
    record->hwDevice = hwDevice;
    // A negative count means one thread per usable processor: -1 on a machine with 16 gives 16,
    // which the cap below turns into 6. A count of 0 stays 0, and SetThreads then leaves the
    // codec's own defaults.
    if (threadCount < 0 && kind == FILE_KIND_VIDEO) {
        threadCount = UsableProcessors();  // a system call: only where the count is used
    }
    record->threadCount = std::min(threadCount, kMaxDecoderThreads);
    if (kind != FILE_KIND_VIDEO) {
        record->hwDevice.clear();
        record->threadCount = 1;
    }
    return record;
}

// Closes nothing: an input still held by the record has to be closed or taken over first, because
// its pointer is overwritten.
void initFileFmt(FileFmt* record) {
    if (record != nullptr) {
        *record = FileFmt();
    }
}

FileFmt* copyFileFmt(const FileFmt* source) {
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = new FileFmt(*source);
    // The copy must not share the source's open input, or both records could close it. With fileId
    // -1 it owns whatever it opens later, and releaseFileFmt closes that input and deletes the
    // copy. The cleared device makes it decode in software.
    copy->formatContext = nullptr;
    copy->fileId = -1;
    copy->hwDevice.clear();
    return copy;
}

bool ensureFileOpen(FileFmt* record) {
    if (record == nullptr) {
        return false;
    }
    // Repeated calls keep the input already open. After a failure the pointer is null again, so
    // the next call tries anew.
    if (record->formatContext != nullptr) {
        return true;
    }
    return openInputFile(record->path, &record->formatContext);
}

bool openInputFile(const std::string& path, AVFormatContext** context) {
    if (context == nullptr) {
        return false;
    }
    *context = nullptr;
    // Opened into a local first, so the caller's pointer stays null until the stream details have
    // been read as well.
    AVFormatContext* opened = nullptr;
    const int result = OpenLocalMediaInput(path, &opened, nullptr);
    if (result < 0) {
        char text[255] = {};
        av_strerror(result, text, sizeof(text));
        fprintf(stderr, "file open failed: %s! [%s]\n", text, path.c_str());
        return false;
    }
    if (avformat_find_stream_info(opened, nullptr) < 0) {
        fprintf(stderr, "Stream check error: %s!\n", path.c_str());
        CloseLocalMediaInput(&opened);
        return false;
    }
    *context = opened;
    return true;
}

void closeAVInput(AVFormatContext** context) {
    if (context != nullptr) {
        CloseLocalMediaInput(context);
    }
}

void releaseFileFmt(FileFmt** record) {
    if (record == nullptr || *record == nullptr) {
        return;
    }
    // The caller's pointer is cleared in every case below, even when the record itself lives on.
    // Ids from 0 up to the floor are left to their owner, negative ids close their input and are
    // deleted, and ids above the floor are deleted with their input left open.
    FileFmt* held = *record;
    *record = nullptr;
    if (held->fileId >= 0 && held->fileId <= kSharedFileIdFloor) {
        return;  // the timeline converter owns placeholder records
    }
    if (held->fileId < 0) {
        closeAVInput(&held->formatContext);
    }
    delete held;
}

namespace {

const AVCodec* FindDecoder(const AVStream* stream) {
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder != nullptr) {
        return decoder;
    }
    // Fallback for streams whose codec id has no decoder: the container's four-character tag, in
    // lower case, is tried as a decoder name, so a tag of FFV1 looks up "ffv1".
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(tag, parameters->codec_tag);
    std::string name(tag);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!name.empty()) {
        decoder = avcodec_find_decoder_by_name(name.c_str());
    }
    if (decoder == nullptr) {
        FW_LOG(LOG_WARN, "decoder for track %d (%s) not found.", stream->id, name.c_str());
    }
    return decoder;
}

// The hardware pixel format for the device, or AV_PIX_FMT_NONE (with its warning) for software.
// FFmpeg names every device type it has ever had; only the ones this build carries can be made.
bool IsAvailableDeviceType(AVHWDeviceType type) {
    for (AVHWDeviceType t = av_hwdevice_iterate_types(AV_HWDEVICE_TYPE_NONE); t != AV_HWDEVICE_TYPE_NONE;
         t = av_hwdevice_iterate_types(t)) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

AVPixelFormat FindHardwareFormat(const AVCodec* decoder, const std::string& hwDevice, AVHWDeviceType* type) {
    *type = av_hwdevice_find_type_by_name(hwDevice.c_str());
    if (*type == AV_HWDEVICE_TYPE_NONE || !IsAvailableDeviceType(*type)) {
        *type = AV_HWDEVICE_TYPE_NONE;
        FW_LOG(LOG_WARN, "device type %s is not supported", hwDevice.c_str());
        FW_LOG(LOG_WARN, "available device type:");
        for (AVHWDeviceType t = av_hwdevice_iterate_types(AV_HWDEVICE_TYPE_NONE); t != AV_HWDEVICE_TYPE_NONE;
             t = av_hwdevice_iterate_types(t)) {
            FW_LOG(LOG_WARN, "%s", av_hwdevice_get_type_name(t));
        }
        return AV_PIX_FMT_NONE;
    }
    // The decoder lists its hardware set-ups by index and answers null past the last one. Only a
    // set-up that works through hw_device_ctx counts, since that is the field openStreamDecoder
    // fills. When none fits, `type` still names the device, so callers must judge by the returned
    // format.
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
        if (config == nullptr) {
            break;
        }
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) != 0 && config->device_type == *type) {
            return config->pix_fmt;
        }
    }
    FW_LOG(LOG_WARN, "decoder %s does not support device type %s", decoder->name, av_hwdevice_get_type_name(*type));
    return AV_PIX_FMT_NONE;
}

// Has to run before avcodec_open2, which starts the threads. Counts below 2 and streams other than
// video keep the codec's defaults.
void SetThreads(AVCodecContext* codec, const AVCodec* decoder, const AVStream* stream, int threadCount) {
    const bool canFrame = (decoder->capabilities & AV_CODEC_CAP_FRAME_THREADS) != 0;
    const bool canSlice = (decoder->capabilities & AV_CODEC_CAP_SLICE_THREADS) != 0;
    if (threadCount < 2 || (!canFrame && !canSlice) || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return;
    }
    codec->thread_count = threadCount;
    codec->thread_type = 0;
    if (canSlice) {
        codec->thread_type |= FF_THREAD_SLICE;
    }
    // Frame threads work on several pictures at once and gain nothing on a single one. A container
    // that does not state its frame count reports 0, so it gets no frame threads either: with 4
    // threads and nb_frames 0, a decoder able to do both uses slices only.
    if (canFrame && stream->nb_frames >= 2) {
        codec->thread_type |= FF_THREAD_FRAME;
    }
}

}  // namespace

bool openStreamDecoder(AVFormatContext* context, int streamIndex, const std::string& hwDevice, int threadCount,
                       AVCodecContext** codecContext, AVBufferRef** deviceRef) {
    if (context == nullptr || codecContext == nullptr || streamIndex < 0 ||
        streamIndex >= static_cast<int>(context->nb_streams)) {
        return false;
    }
    const AVStream* stream = context->streams[streamIndex];
    const AVCodecParameters* parameters = stream->codecpar;
    FW_LOG(LOG_DEBUG, "Ready to open decoder, codec_id: %d(%s), hwDevice: %s, width: %d, height: %d",
           static_cast<int>(parameters->codec_id), avcodec_get_name(parameters->codec_id), hwDevice.c_str(),
           parameters->width, parameters->height);
    const AVCodec* decoder = FindDecoder(stream);
    if (decoder == nullptr) {
        return false;
    }
    AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
    AVPixelFormat hwFormat = AV_PIX_FMT_NONE;
    // Hardware is tried only for H.264 and HEVC, and only when the caller can take the device
    // reference.
    if (deviceRef != nullptr && !hwDevice.empty() &&
        (parameters->codec_id == AV_CODEC_ID_H264 || parameters->codec_id == AV_CODEC_ID_HEVC)) {
        hwFormat = FindHardwareFormat(decoder, hwDevice, &type);
    }
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr) {
        fprintf(stderr, "CodecCtx alloc failed!\n");
        return false;
    }
    AVBufferRef* device = nullptr;
    if (hwFormat != AV_PIX_FMT_NONE) {
        const int result = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
        if (result >= 0) {
            // The codec gets a reference of its own; `device` remains a second one, for the caller
            // or for the error paths, so each is released separately.
            codec->hw_device_ctx = av_buffer_ref(device);
            FW_LOG(LOG_DEBUG, "create specified hw device(%s) success", hwDevice.c_str());
        } else {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(result, text, sizeof(text));
            FW_LOG(LOG_WARN, "failed to create specified hw device(%s): %s", hwDevice.c_str(), text);
            av_buffer_unref(&device);
        }
    }
    // Covers software decoding by choice as well as a device that could not be created, so a
    // hardware failure falls back to threads instead of failing the call.
    if (device == nullptr) {
        SetThreads(codec, decoder, stream, threadCount);
    }
    int result = avcodec_parameters_to_context(codec, parameters);
    if (result < 0) {
        char text[256] = {};
        av_strerror(result, text, sizeof(text));
        fprintf(stderr, "Copy codec parameters failed: %s\n", text);
        avcodec_free_context(&codec);
        av_buffer_unref(&device);
        return false;
    }
    result = avcodec_open2(codec, decoder, nullptr);
    if (result < 0) {
        char text[256] = {};
        av_strerror(result, text, sizeof(text));
        fprintf(stderr, "Open decoder failed: %s\n", text);
        avcodec_free_context(&codec);
        av_buffer_unref(&device);
        return false;
    }
    // Gives later code a definite pixel format when the stream's parameters and the opened decoder
    // name none.
    if (codec->pix_fmt == AV_PIX_FMT_NONE) {
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    *codecContext = codec;
    // A null device tells the caller that the decoder runs in software. Otherwise the caller owns
    // this reference and has to unref it besides freeing the codec.
    if (deviceRef != nullptr) {
        *deviceRef = device;
    } else {
        av_buffer_unref(&device);
    }
    return true;
}

AVFrame* allocAVFrame() {
    return av_frame_alloc();
}

// Accepts a null address as well as a pointer that is already null, and FFmpeg sets the caller's
// pointer to null, so a second call does nothing.
void freeAVFrame(AVFrame** frame) {
    if (frame != nullptr) {
        av_frame_free(frame);
    }
}

AVPacket* allocAVPacket() {
    return av_packet_alloc();
}

void freeAVPacket(AVPacket** packet) {
    if (packet != nullptr) {
        av_packet_free(packet);
    }
}
