/*
 * Probes a local media file: describes its streams as tracks, corrects doubtful lengths, picks a
 * thumbnail and decides whether anything in the file decodes. ProbeFormat runs these steps in a
 * fixed order between opening and closing the file. decoders_ and Tracks() run parallel to the
 * container's streams, with null standing for a stream that has no decoder or no track, so one
 * index serves for all three. The steps share one format context and therefore one read position,
 * which the measuring and decoding steps move. refusal_ holds the reason when a probe fails.
 */
#include "app/FFmpegMediaInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "app/ExifReader.h"
#include "app/FFmpegColorParameter.h"
#include "app/FFmpegDecodeHelpers.h"
#include "app/StreamThumbnailCache.h"
#include "base/CLog.h"
#include "platform/LocalMediaInput.h"
#include "resource/CSubtitleTrack.h"

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kDefaultVideoBitrate = 1000000;

// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and handing the previous entry back
// in moves on to the next. Where a key occurs twice, the later value replaces the earlier one.
void CopyMetadata(const AVDictionary* from, std::map<std::string, std::string>& to) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(from, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        to[entry->key] = entry->value != nullptr ? entry->value : "";
    }
}

// An empty value counts as missing, which lets ReadTracks fall back from an empty language to the
// title.
const char* MetadataValue(const AVDictionary* dictionary, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, AV_DICT_MATCH_CASE);
    return entry != nullptr && entry->value != nullptr && entry->value[0] != '\0' ? entry->value : nullptr;
}

// How varied a frame looks: the redmean colour distances of a 3x3 thumbnail's pixels to its first.
double FrameScore(const AVFrame* frame) {
    // A missing frame scores 0, the same as a plain one, so MakeStreamThumbnail can score its
    // three candidates without testing them first.
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0) {
        return 0.0;
    }
    const auto format = static_cast<AVPixelFormat>(frame->format);
    SwsContext* scaler = sws_isSupportedInput(format) > 0
                             ? sws_getContext(frame->width, frame->height, format, 3, 3, AV_PIX_FMT_RGB24,
                                              SWS_POINT, nullptr, nullptr, nullptr)
                             : nullptr;
    if (scaler == nullptr) {
        FW_LOG(LOG_WARN, "Impossible to create scale context for the conversion");
        return 0.0;
    }
    FramePtr small(av_frame_alloc());
    if (small != nullptr) {
        small->format = AV_PIX_FMT_RGB24;
        small->width = 3;
        small->height = 3;
    }
    if (small == nullptr || av_frame_get_buffer(small.get(), 1) < 0) {
        sws_freeContext(scaler);
        FW_LOG(LOG_WARN, "could not allocate video frame");
        return 0.0;
    }
    // Point sampling takes nine single pixels instead of averages, so the score depends on those
    // spots alone and costs little even for a large frame.
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, small->data, small->linesize);
    sws_freeContext(scaler);

    // The nine pixels are numbered row by row: k = 5 is row 1, column 2. Rows are stepped by
    // linesize, which may be wider than the 9 bytes of three RGB24 pixels.
    auto pixel = [&](int k) { return small->data[0] + (k / 3) * small->linesize[0] + (k % 3) * 3; };
    const uint8_t* first = pixel(0);
    double score = 0.0;
    for (int k = 1; k < 9; ++k) {
        const uint8_t* other = pixel(k);
        const double r = (first[0] + other[0]) / 2.0;
        const double dr = first[0] - other[0];
        const double dg = first[1] - other[1];
        const double db = first[2] - other[2];
        // The red and blue weights shift with the mean red of the two pixels. Black against white
        // gives r = 127.5 and a distance of about 765, so a frame with a black first pixel and
        // eight white ones scores about 6119, and a plain one 0.
        score += std::sqrt((2 + r / 256) * dr * dr + 4 * dg * dg + (2 + (255 - r) / 256) * db * db);
    }
    return score;
}

// The picture type decides where the decoder gives one, so an intra picture counts even without
// the key flag. The flag is consulted only when the type is unknown; a P or B picture is refused
// whatever its flag says.
bool FFmpegMediaInfoIsKeyFrame(const AVFrame* frame) {
    return frame->pict_type == AV_PICTURE_TYPE_I ||
           (frame->pict_type == AV_PICTURE_TYPE_NONE && frame->key_frame != 0);
}

// The rotation the frame's own orientation entry (pictures) or the stream's display matrix asks for.
int NewRotation(const AVFrame* frame, const AVStream* stream) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(frame->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        // Only the first 11 characters are compared, ignoring case, so a longer key that begins
        // with the word matches too. The first match decides and the display matrix is then not
        // looked at, even if the entry asks for no turn.
        if (strncasecmp(entry->key, "orientation", 11) == 0) {
            return RotationOfExifOrientation(entry->value != nullptr ? std::atoi(entry->value) : 0);
        }
    }
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) {
        return 0;
    }
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // The angle is not a number when the matrix cannot be inverted, and converting that to int
    // would be undefined.
    if (!std::isfinite(angle)) {
        return 0;
    }
    const int degrees = static_cast<int>(angle);
    // FFmpeg gives the angle counterclockwise between -180 and 180; the result is clockwise from 0
    // to 359. An angle of -90 becomes 450 % 360 = 90, and 90 becomes 270.
    return ((360 - degrees) % 360 + 360) % 360;
}

// The size a PNG's or a JPEG's header gives its picture, for one that the decoders refuse to open
// (FFmpeg takes no picture of more than about 268 million pixels); false when the header gives none.
bool PictureHeaderSize(const char* path, AVCodecID codec, int64_t* width, int64_t* height) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    // Only the first 64 KiB are searched, so a JPEG whose frame header comes after larger metadata
    // yields no size.
    unsigned char head[64 * 1024];
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    // Both formats store numbers with the high byte first. The values are built in 64 bits, so a
    // 32-bit PNG size with its top bit set stays positive and can be compared with INT_MAX.
    auto big16 = [&](size_t at) { return static_cast<int64_t>(head[at]) << 8 | head[at + 1]; };
    auto big32 = [&](size_t at) { return big16(at) << 16 | big16(at + 2); };
    // A PNG starts with 8 signature bytes, then the IHDR chunk's length at 8, its type at 12, the
    // width at 16 and the height at 20, which is why 24 bytes are needed.
    if (codec == AV_CODEC_ID_PNG && got >= 24 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        *width = big32(16);
        *height = big32(20);
        return true;
    }
    if (codec == AV_CODEC_ID_MJPEG) {
        // The frame header (SOF0 to SOF15, but DHT, JPG and DAC) after the segments before it.
        for (size_t at = 2; at + 9 < got && head[at] == 0xFF;) {
            // Behind the two marker bytes come the segment's length at +2, the sample precision at
            // +4, the height at +5 and the width at +7. The loop's bound keeps these reads inside
            // the bytes that were read.
            const unsigned char marker = head[at + 1];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *height = big16(at + 5);
                *width = big16(at + 7);
                return true;
            }
            // The length counts its own two bytes but not the marker's two. A first segment at 2
            // with length 16 puts the next marker at 20.
            at += 2 + static_cast<size_t>(big16(at + 2));
        }
    }
    return false;
}

// Back to the file's first packet. Transport and program streams are searched by their packets'
// decoding times, which begin before the first picture's presentation time that the file's start
// names, so a seek to that start lands past the first pictures (all of a short clip's): they go back
// to their first byte.
void SeekToFirstPacket(AVFormatContext* context) {
    const int flags = context->iformat != nullptr ? context->iformat->flags : 0;
    if ((flags & AVFMT_TS_DISCONT) != 0 && (flags & AVFMT_NO_BYTE_SEEK) == 0 &&
        av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
        return;
    }
    // With stream index -1 the times are in microseconds, the unit of the container's start_time.
    // The first call allows no landing point after the start; the older seek function is tried for
    // formats that refuse it.
    const int64_t start = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    if (avformat_seek_file(context, -1, INT64_MIN, start, start, 0) < 0) {
        av_seek_frame(context, -1, start, AVSEEK_FLAG_BACKWARD);
    }
}

}  // namespace

FFmpegMediaInfo::FFmpegMediaInfo(CApplication* application, const char* uuid)
    : MediaFileResource(application, uuid) {}

FFmpegMediaInfo::~FFmpegMediaInfo() {
    Close();
}

// Frees the decoders, the filter graph and the input, and may be called at any stage, also twice
// in a row. The source and sink belong to the graph, so they are only cleared. Tracks, thumbnail
// and refusal_ stay, which lets ProbeFormat close the file and still hand out its results.
void FFmpegMediaInfo::Close() {
    for (AVCodecContext*& decoder : decoders_) {
        avcodec_free_context(&decoder);
    }
    decoders_.clear();
    avfilter_graph_free(&filterGraph_);
    bufferSink_ = nullptr;
    bufferSource_ = nullptr;
    CloseLocalMediaInput(&formatContext_);
}

// The order of the steps matters. ReadTracks needs one decoder slot per stream, and the duration
// checks need the tracks. DoubtContainerDuration comes before MeasureFromPlayStart, which compares
// against the stored length the former may have replaced. DistributeBitrate works on the tracks
// alone and can run after the file is closed.
bool FFmpegMediaInfo::ProbeFormat() {
    refusal_.clear();
    framesDecoded_ = false;
    videoDecoded_ = false;
    if (!Open()) {
        Close();
        return false;
    }
    if (!OpenDecoders()) {
        Close();
        return false;
    }
    if (!ReadTracks()) {
        Close();
        refusal_ = "its streams cannot be read";
        return false;
    }
    DoubtContainerDuration();
    MeasureFromPlayStart();
    MeasureMissingDuration();
    // A file is kept only when something in it decodes: its pictures, its sound or its text. The
    // thumbnail search has decoded video already; other files decode a first frame here.
    bool text = false;
    // Streams without a track leave null entries here; dynamic_cast turns null into null, so they
    // need no test of their own.
    for (const std::unique_ptr<CTrack>& track : Tracks()) {
        text = text || dynamic_cast<CSubtitleTrack*>(track.get()) != nullptr;
    }
    // The cheap facts come first and the attempts to decode last. Sound is tried only when no
    // picture decoded, as a single decodable kind is enough.
    const bool usable =
        videoDecoded_ || text || DecodesFromStart(AVMEDIA_TYPE_VIDEO) || DecodesFromStart(AVMEDIA_TYPE_AUDIO);
    if (!usable) {
        // The reason is put together from the open context and the decoder slots, so it has to be
        // taken before Close.
        refusal_ = NothingDecodesReason();
        Close();
        return false;
    }
    Close();
    DistributeBitrate();
    return true;
}

// Lists each stream by kind and codec, with a note where no decoder was opened, as in "nothing in
// it can be decoded: video hevc (no decoder), audio aac". The opening words tell a file whose
// tracks fail to decode from one that yielded no track.
std::string FFmpegMediaInfo::NothingDecodesReason() {
    std::string streams;
    bool track = false;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        const AVCodecParameters* parameters = formatContext_->streams[i]->codecpar;
        const char* type = av_get_media_type_string(parameters->codec_type);
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
        std::string name = std::string(type != nullptr ? type : "data") + " " +
                           (descriptor != nullptr ? descriptor->name : "of an unknown codec");
        if (decoders_[i] == nullptr) {
            name += " (no decoder)";
        }
        streams += (streams.empty() ? "" : ", ") + name;
        track = track || (i < Tracks().size() && Tracks()[i] != nullptr);
    }
    // A picture too large for the decoders says so, instead of seeming no picture at all.
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        const AVCodecParameters* parameters = formatContext_->streams[i]->codecpar;
        int64_t width = 0;
        int64_t height = 0;
        // A size above INT_MAX is caught before the casts to unsigned, which could otherwise cut
        // it down to a harmless value. For the rest FFmpeg's own check decides: 20000 x 20000 is
        // 400 million pixels and is refused.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && PictureHeaderSize(GetPath(), parameters->codec_id, &width, &height) &&
            width > 0 && height > 0 &&
            (width > INT_MAX || height > INT_MAX ||
             av_image_check_size2(static_cast<unsigned>(width), static_cast<unsigned>(height), INT64_MAX, AV_PIX_FMT_NONE, 0, nullptr) < 0)) {
            return "its picture is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger than this program can use";
        }
    }
    return (track ? "nothing in it can be decoded: " : "it holds no stream this program can play: ") + streams;
}

// Tries the streams of one media type from the file's beginning and stops at the first frame any
// of them gives. Streams without a track or a decoder do not take part, nor does cover art, so a
// file is not accepted for its cover alone.
bool FFmpegMediaInfo::DecodesFromStart(int type) {
    std::vector<AVCodecContext*> decoders(formatContext_->nb_streams, nullptr);
    bool any = false;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        const AVStream* stream = formatContext_->streams[i];
        const bool picture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        if (static_cast<int>(stream->codecpar->codec_type) == type && !picture && decoders_[i] != nullptr && i < Tracks().size() &&
            Tracks()[i] != nullptr) {
            decoders[i] = decoders_[i];
            // The decoders may still hold packets from the thumbnail search or from reading an
            // audio frame; flushing makes them ready for data from another place in the file.
            avcodec_flush_buffers(decoders_[i]);
            any = true;
        }
    }
    if (!any) {
        return false;
    }
    SeekToFirstPacket(formatContext_);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (packet == nullptr || frame == nullptr) {
        return false;
    }
    // Whether a frame came out is all that counts here, so its data is released at once. A decoder
    // that wants more input answers with an error code and counts as not yet decoded.
    auto received = [&](AVCodecContext* decoder) {
        const bool got = avcodec_receive_frame(decoder, frame.get()) >= 0;
        av_frame_unref(frame.get());
        return got;
    };
    // A damaged stream is given up after some hundreds of its packets.
    constexpr int kPacketLimit = 400;
    bool decoded = false;
    for (int sent = 0; !decoded && sent < kPacketLimit && av_read_frame(formatContext_, packet.get()) >= 0;) {
        const int index = packet->stream_index;
        AVCodecContext* decoder =
            index >= 0 && static_cast<size_t>(index) < decoders.size() ? decoders[static_cast<size_t>(index)] : nullptr;
        if (decoder != nullptr) {
            // Only packets of the streams under test use up the limit. Sound interleaved with
            // hundreds of picture packets still gets its full number of tries.
            ++sent;
            decoded = avcodec_send_packet(decoder, packet.get()) >= 0 && received(decoder);
        }
        av_packet_unref(packet.get());
    }
    // Decoders that hold frames back give them at the end of input.
    for (AVCodecContext* decoder : decoders) {
        if (decoder != nullptr) {
            // A null packet switches the decoder to draining. The flush after it ends that state,
            // in which the decoder would take no further packets. Once something has decoded, the
            // remaining decoders are only flushed.
            decoded = decoded || (avcodec_send_packet(decoder, nullptr) >= 0 && received(decoder));
            avcodec_flush_buffers(decoder);
        }
    }
    return decoded;
}

// Answers the stream's length in seconds, counted from its own start time, or -1 when no packet
// gives a usable time. The search moves the shared read position, normally to the end of the file,
// so whoever reads next has to seek.
double FFmpegMediaInfo::MeasureStreamEnd(AVStream* stream) {
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
        return -1.0;
    }
    auto lastEnd = [&]() {
        int64_t end = AV_NOPTS_VALUE;
        while (av_read_frame(formatContext_, packet.get()) >= 0) {
            if (packet->stream_index == stream->index && packet->pts != AV_NOPTS_VALUE && packet->duration >= 0) {
                // The latest end is kept instead of the last one read, because packets come in
                // decoding order. With durations of 1 and times 0, 3, 1, 2 the last packet ends at
                // 3 but the stream at 4.
                end = end == AV_NOPTS_VALUE ? packet->pts + packet->duration
                                            : std::max(end, packet->pts + packet->duration);
            }
            av_packet_unref(packet.get());
        }
        return end;
    };
    int64_t end = AV_NOPTS_VALUE;
    // The packets near the end of the file carry the stream's last times; when a jump there gives
    // none, every packet is read.
    constexpr int64_t kTailBytes = 1 << 20;
    // The size is negative when the input has no I/O context or cannot tell it. That, a file of 1
    // MiB or less and a format that refuses byte seeks all lead to the full read below.
    const int64_t size = formatContext_->pb != nullptr ? avio_size(formatContext_->pb) : -1;
    if (size > kTailBytes && av_seek_frame(formatContext_, -1, size - kTailBytes, AVSEEK_FLAG_BYTE) >= 0) {
        end = lastEnd();
    }
    if (end == AV_NOPTS_VALUE) {
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        if (avformat_seek_file(formatContext_, stream->index, INT64_MIN, start, start, 0) >= 0 ||
            av_seek_frame(formatContext_, stream->index, start, AVSEEK_FLAG_BACKWARD) >= 0) {
            end = lastEnd();
        }
    }
    if (end == AV_NOPTS_VALUE) {
        return -1.0;
    }
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // With a time base of 1/90000, a start of 126000 and an end of 1026000 this gives 900000 /
    // 90000 = 10 seconds.
    return static_cast<double>(end - start) * av_q2d(stream->time_base);
}

// Acts only when neither the container nor a single stream states a length; one stated stream is
// enough to leave everything as it is. The first audio stream that has a track is then measured.
void FFmpegMediaInfo::MeasureMissingDuration() {
    if (formatContext_->duration != AV_NOPTS_VALUE) {
        return;
    }
    AVStream* audio = nullptr;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        AVStream* stream = formatContext_->streams[i];
        if (stream->duration != AV_NOPTS_VALUE) {
            return;
        }
        if (audio == nullptr && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && i < Tracks().size() &&
            Tracks()[i] != nullptr) {
            audio = stream;
        }
    }
    if (audio == nullptr) {
        return;
    }
    // A stream that states no length (FLAC without its sample count, say) is measured by its packets.
    const double seconds = MeasureStreamEnd(audio);
    // Written as a negated comparison so that it also catches a NaN, besides the -1 of a failed
    // measurement.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        return;
    }
    FW_LOG(LOG_INFO, "%s states no duration; its packets last %.3f s", GetPath(), seconds);
    SetDuration(seconds);
    for (const std::unique_ptr<CTrack>& track : Tracks()) {
        // Lengths already set are kept. Subtitle tracks are left out, since the length of the
        // sound says nothing about where the text ends.
        if (track != nullptr && track->GetDuration() <= 0.0 && dynamic_cast<CSubtitleTrack*>(track.get()) == nullptr) {
            track->SetDuration(seconds);
        }
    }
}

// Replaces a container length that the streams plainly contradict, such as 7200 s stated over
// streams of 30 s. One sound or picture stream without a stated length ends the check, because it
// could be the one that fills the container's time.
void FFmpegMediaInfo::DoubtContainerDuration() {
    if (formatContext_->duration == AV_NOPTS_VALUE) {
        return;
    }
    const double stated = static_cast<double>(formatContext_->duration) / kMicrosecondsPerSecond;
    // The sound's and pictures' own lengths (cover art and text left out: a text stream may rightly
    // run on past them, and its times decide nothing here).
    double longest = -1.0;
    AVStream* measured = nullptr;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        AVStream* stream = formatContext_->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
            continue;
        }
        if (stream->duration == AV_NOPTS_VALUE || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
            return;  // a stream of unknown length may well run as long as the container says
        }
        const double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        if (!std::isfinite(seconds)) {
            return;
        }
        if (seconds > longest) {
            longest = seconds;
            measured = stream;
        }
    }
    // Far beyond: more than twice as long and more than a minute longer. Streams that start late or
    // end early against each other stay well inside that.
    constexpr double kSlackSeconds = 60.0;
    // Both limits must be passed. With streams of 100 s a stated 170 s stands, being under twice
    // as long; with 30 s a stated 80 s stands, being only 50 s longer.
    if (measured == nullptr || !(longest > 0.0) || stated <= 2.0 * longest || stated - longest <= kSlackSeconds) {
        return;
    }
    // The stream's packets tell where it ends; what the stream states stands when they cannot.
    const double packets = MeasureStreamEnd(measured);
    // The measured end may lengthen the streams' own statement but not shorten it, and only within
    // the same slack. For 30 s stated, packets up to 120 s are believed; a later end is taken as
    // another bad time and the 30 s stay.
    const double seconds = packets > 0.0 && std::isfinite(packets) && packets <= 2.0 * longest + kSlackSeconds
                               ? std::max(packets, longest)
                               : longest;
    FW_LOG(LOG_WARN, "%s states a length of %.3f s, its streams last %.3f s: their length is taken", GetPath(),
           stated, seconds);
    SetDuration(seconds);
    // Tracks without a length of their own were given the container's in ReadTracks, so the excess
    // has to be cut there as well.
    for (const std::unique_ptr<CTrack>& track : Tracks()) {
        if (track != nullptr && track->GetDuration() > seconds) {
            track->SetDuration(seconds);
        }
    }
}

// Shortens a stored length that runs on past what can be played. A picture from 1.4 s lasting 10 s
// and sound from 1.3 s lasting 10.05 s end at 11.4 s; counted from the picture's start that is 10
// s, even where the header says 11.4.
void FFmpegMediaInfo::MeasureFromPlayStart() {
    if (formatContext_->duration == AV_NOPTS_VALUE) {
        return;
    }
    // The sound and pictures that have a track (cover art and text left out, as above).
    std::vector<AVStream*> streams;
    AVStream* origin = nullptr;
    AVStream* sound = nullptr;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        AVStream* stream = formatContext_->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 || i >= Tracks().size() ||
            Tracks()[i] == nullptr) {
            continue;
        }
        // One stream without a start time makes the common end unknowable, so the stated length is
        // left alone.
        if (stream->start_time == AV_NOPTS_VALUE || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
            return;
        }
        streams.push_back(stream);
        if (type == AVMEDIA_TYPE_VIDEO && origin == nullptr) {
            origin = stream;
        }
        if (type == AVMEDIA_TYPE_AUDIO && sound == nullptr) {
            sound = stream;
        }
    }
    // Playing counts a movie's times from its picture's start, a sound's from its own.
    origin = origin != nullptr ? origin : sound;
    // A start at or before zero needs no correction: the length then already covers the time from
    // zero.
    if (origin == nullptr || origin->start_time <= 0) {
        return;
    }
    const double from = static_cast<double>(origin->start_time) * av_q2d(origin->time_base);
    double end = -1.0;
    for (AVStream* stream : streams) {
        // A stream that states no length is measured by its packets, which can mean reading the
        // whole file. If that fails too, nothing is changed, as this stream could be the one
        // ending last.
        const double length = stream->duration != AV_NOPTS_VALUE
                                  ? static_cast<double>(stream->duration) * av_q2d(stream->time_base)
                                  : MeasureStreamEnd(stream);
        if (!(length > 0.0) || !std::isfinite(length)) {
            return;
        }
        end = std::max(end, static_cast<double>(stream->start_time) * av_q2d(stream->time_base) + length);
    }
    const double seconds = end - from;
    // The stored length is used, not the header's, because DoubtContainerDuration may have set
    // another one just before.
    const double stated = GetStoredDuration();
    // Only a header length that runs on past the streams gives way, never one that is shorter.
    if (!(seconds > 0.0) || !std::isfinite(seconds) || seconds >= stated) {
        return;
    }
    FW_LOG(LOG_INFO, "%s starts at %.3f s and states %.3f s: it plays %.3f s", GetPath(), from, stated, seconds);
    SetDuration(seconds);
    for (const std::unique_ptr<CTrack>& track : Tracks()) {
        if (track != nullptr && track->GetDuration() > seconds) {
            track->SetDuration(seconds);
        }
    }
}

// Opens the input and takes length and bitrate from the container where it states them. After a
// failure the context may be left half open; ProbeFormat closes it. An empty path fails without a
// reason in refusal_.
bool FFmpegMediaInfo::Open() {
    const char* path = GetPath();
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    Close();
    std::string reason;
    const int rc = OpenLocalMediaInput(path, &formatContext_, &reason);
    if (rc < 0) {
        FW_LOG(LOG_WARN, "open %s failed. (%s)", path, reason.c_str());
        refusal_ = "it cannot be opened as media (" + reason + ")";
        return false;
    }
    if (avformat_find_stream_info(formatContext_, nullptr) < 0) {
        FW_LOG(LOG_WARN, "find stream info failed.");
        refusal_ = "its streams cannot be read";
        return false;
    }
    if (formatContext_->nb_streams == 0) {
        FW_LOG(LOG_WARN, "open %s failed. (%s)", path, "no streams");
        refusal_ = "it holds no streams";
        return false;
    }
    if (formatContext_->duration != AV_NOPTS_VALUE) {
        // The container counts in microseconds: 12500000 becomes 12.5 s.
        SetDuration(static_cast<double>(formatContext_->duration) / kMicrosecondsPerSecond);
    }
    if (formatContext_->bit_rate > 0) {
        SetBitrate(formatContext_->bit_rate);
    }
    return true;
}

bool FFmpegMediaInfo::OpenDecoders() {
    if (formatContext_ == nullptr) {
        return false;
    }
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        // A null result is stored as well, to keep the slots in step with the streams. A thread
        // count of 0 leaves the decoder's default, and without hardware allowed OpenStreamDecoder
        // does not raise it for large pictures.
        decoders_.push_back(OpenStreamDecoder(formatContext_->streams[i], 0, false));
    }
    return true;
}

// Makes the tracks, completes them with what the kinds have in common, and ends with the
// thumbnail. The size test at the top guards the access to decoders_ by stream number in the loop.
bool FFmpegMediaInfo::ReadTracks() {
    if (formatContext_ == nullptr || decoders_.size() != formatContext_->nb_streams) {
        return false;
    }
    const int bestVideo = av_find_best_stream(formatContext_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int bestAudio = av_find_best_stream(formatContext_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const bool containerDurationKnown = formatContext_->duration != AV_NOPTS_VALUE;
    CVideoTrack* lastCoverArt = nullptr;

    for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
        AVStream* stream = formatContext_->streams[i];
        AVCodecContext* decoder = decoders_[i];
        const int index = static_cast<int>(i);
        std::unique_ptr<CTrack> track;
        switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                track = MakeVideoTrack(stream, decoder);
                if (auto* video = dynamic_cast<CVideoTrack*>(track.get())) {
                    if (video->IsCoverArt()) {
                        // Cover art is remembered only as a source for the thumbnail and is not
                        // marked as best, even if FFmpeg chose it. The plain pointer stays good
                        // after the track is moved into the list, as only its owner changes, not
                        // its address.
                        lastCoverArt = video;
                    } else if (index == bestVideo) {
                        video->SetBestTrack();
                    }
                }
                break;
            case AVMEDIA_TYPE_AUDIO:
                track = MakeAudioTrack(stream, decoder);
                if (bestAudio < 0) {
                    bestAudio = index;  // the first audio stream counts as the best one
                }
                if (track != nullptr && index == bestAudio) {
                    track->SetBestTrack();
                }
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                track = MakeSubtitleTrack(stream);
                break;
            default:
                FW_LOG(LOG_WARN, "track %d is ignore. type:%d", index,
                       static_cast<int>(stream->codecpar->codec_type));
                break;
        }

        if (track != nullptr) {
            track->SetIndex(index);
            if (decoder != nullptr) {
                track->SetBitrate(decoder->bit_rate);
            }
            const AVRational timeBase = stream->time_base;
            if (stream->duration != AV_NOPTS_VALUE && timeBase.den != 0) {
                const double seconds = static_cast<double>(stream->duration) * av_q2d(timeBase);
                const AVRational average = stream->avg_frame_rate;
                const double averageRate = average.den != 0 ? av_q2d(average) : 0.0;
                const bool video = dynamic_cast<CVideoTrack*>(track.get()) != nullptr;
                if (std::isfinite(seconds)) {
                    // A picture stream shorter than 0.1 s without a real frame rate is a still and
                    // gets length 0. A clip of one frame at 25 per second keeps its 0.04 s, since
                    // its average rate is above the limit.
                    track->SetDuration(video && seconds < 0.1 && averageRate < 0.1 ? 0.0 : seconds);
                }
            } else if (containerDurationKnown) {
                // The container's length stands in for a stream that states none. It also replaces
                // a length MakeSubtitleTrack measured, so that one lasts only where neither states
                // any.
                track->SetDuration(GetStoredDuration());
            }

            const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
            if (descriptor != nullptr) {
                track->SetCodec(descriptor->name);
                track->SetCodecLongName(descriptor->long_name);
                // The stream's own profile: the first profile the codec lists says nothing of the file.
                const char* profile =
                    avcodec_profile_name(stream->codecpar->codec_id, stream->codecpar->profile);
                if (profile != nullptr) {
                    track->SetProfile(profile);
                }
            } else {
                FW_LOG(LOG_WARN, "track %d : unknow codec id", index);
            }
            CopyMetadata(stream->metadata, track->Metadata());
            const char* language = MetadataValue(stream->metadata, "language");
            if (language == nullptr) {
                language = MetadataValue(stream->metadata, "title");
            }
            if (language != nullptr) {
                track->SetLanguage(language);
            }
            track->SetDecoderAvailable(decoder != nullptr);
        }
        // Streams without a track add a null entry, because the duration and decoding steps look
        // tracks up by stream number.
        Tracks().push_back(std::move(track));
    }
    CopyMetadata(formatContext_->metadata, MetadataMap());

    CVideoTrack* source = GetBastVideoTrack();
    if (source == nullptr) {
        source = lastCoverArt;
    }
    if (source != nullptr && source->GetIndex() >= 0 &&
        static_cast<unsigned>(source->GetIndex()) < formatContext_->nb_streams) {
        MakeStreamThumbnail(formatContext_->streams[source->GetIndex()], source);
    }
    return true;
}

// Answers null for ANSI text art, which FFmpeg reports as video, and for a stream without a size.
// A missing decoder does not prevent the track; only its B-frame flag is then left unset.
std::unique_ptr<CTrack> FFmpegMediaInfo::MakeVideoTrack(AVStream* stream, AVCodecContext* decoder) {
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_id == AV_CODEC_ID_ANSI || parameters->width <= 0 || parameters->height <= 0) {
        return nullptr;
    }
    auto track = std::make_unique<CVideoTrack>();
    track->SetWidth(parameters->width);
    track->SetHeight(parameters->height);
    track->SetCoverArt((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0);
    if (decoder != nullptr) {
        track->SetBFrame(decoder->has_b_frames != 0);
    }
    const AVRational guessed = av_guess_frame_rate(formatContext_, stream, nullptr);
    track->SetFrameRate(guessed.num, guessed.den);
    track->SetAvgFrameRate(stream->avg_frame_rate.num, stream->avg_frame_rate.den);
    track->SetRealFrameRate(stream->r_frame_rate.num, stream->r_frame_rate.den);

    const AVRational sampleAspect = av_guess_sample_aspect_ratio(formatContext_, stream, nullptr);
    int aspectNum = 0;
    int aspectDen = 0;
    if (sampleAspect.den != 0) {
        // The display aspect is the picture's size times the shape of its pixels: 720 x 576 with
        // pixels of 16:15 gives 11520:8640, reduced to 4:3. The products are made in 64 bits, and
        // av_reduce keeps both terms within 1048576.
        av_reduce(&aspectNum, &aspectDen, static_cast<int64_t>(parameters->width) * sampleAspect.num,
                  static_cast<int64_t>(parameters->height) * sampleAspect.den, 1048576);
    }
    // An unknown pixel shape is often given as 0/1, which passes the test above but reduces to 0.
    // Pixels then count as square: 1920 x 1080 has the common divisor 120 and becomes 16:9. The
    // divisor is at least 1, as both sides are above zero here.
    if (sampleAspect.den == 0 || aspectNum == 0 || aspectDen == 0) {
        const int64_t divisor =
            std::gcd(static_cast<int64_t>(parameters->width), static_cast<int64_t>(parameters->height));
        aspectNum = static_cast<int>(parameters->width / divisor);
        aspectDen = static_cast<int>(parameters->height / divisor);
    }
    if (aspectNum != 0 && aspectDen != 0) {
        track->SetAspect(aspectNum, aspectDen);
    }
    const AVDictionaryEntry* rotate = av_dict_get(stream->metadata, "rotate", nullptr, AV_DICT_MATCH_CASE);
    if (rotate != nullptr && rotate->value != nullptr) {
        track->SetRotate(std::atoi(rotate->value));
    }
    return track;
}

// Reads on from the current position until this stream's decoder gives a frame, passing over the
// packets of other streams. The caller owns the frame. Null means that the input ended first or
// memory ran out.
AVFrame* FFmpegMediaInfo::DecodeFirstAudioFrame(AVStream* stream) {
    AVCodecContext* decoder = decoders_[stream->index];
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (packet == nullptr || frame == nullptr) {
        return nullptr;
    }
    while (av_read_frame(formatContext_, packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        // Packets of other streams count as not sent, so the packet can be released in one place
        // before the result is looked at.
        const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : -1;
        av_packet_unref(packet.get());
        if (sent >= 0 && avcodec_receive_frame(decoder, frame.get()) >= 0) {
            return frame.release();
        }
    }
    return nullptr;
}

std::unique_ptr<CTrack> FFmpegMediaInfo::MakeAudioTrack(AVStream* stream, AVCodecContext* decoder) {
    const AVCodecParameters* parameters = stream->codecpar;
    auto track = std::make_unique<CAudioTrack>();
    track->SetSamplerate(parameters->sample_rate);

    // The channel layout comes from the first source that has one: the header's full layout, the
    // usual layout for the header's channel count (2 channels become FL and FR), or a decoded
    // frame. If none helps, the layout stays empty and the track lists no channels.
    AVChannelLayout layout = {};
    if (parameters->ch_layout.nb_channels > 0 && parameters->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_copy(&layout, &parameters->ch_layout);
    } else if (parameters->ch_layout.nb_channels > 0) {
        av_channel_layout_default(&layout, parameters->ch_layout.nb_channels);
    } else if (decoder != nullptr) {
        FramePtr frame(DecodeFirstAudioFrame(stream));
        if (frame != nullptr) {
            // With no channel count in the header its sample rate is not relied on either; the
            // decoded frame's rate replaces it.
            track->SetSamplerate(frame->sample_rate);
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            } else {
                av_channel_layout_copy(&layout, &frame->ch_layout);
            }
        }
    }
    for (int i = 0; i < layout.nb_channels; ++i) {
        char name[64] = {};
        const AVChannel channel = av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i));
        if (av_channel_name(name, sizeof(name), channel) < 0) {
            name[0] = '\0';
        }
        track->Channels().emplace_back(name);
    }
    // A copied layout may own a channel map on the heap, which is released here; for an empty
    // layout this does nothing.
    av_channel_layout_uninit(&layout);
    return track;
}

std::unique_ptr<CTrack> FFmpegMediaInfo::MakeSubtitleTrack(AVStream* stream) {
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_id != AV_CODEC_ID_TEXT && parameters->codec_id != AV_CODEC_ID_SUBRIP &&
        parameters->codec_id != AV_CODEC_ID_ASS) {
        return nullptr;
    }
    auto track = std::make_unique<CSubtitleTrack>();
    track->SetWidth(parameters->width);
    track->SetHeight(parameters->height);
    // The length is found by reading to the end of the file, which is done only when the subtitle
    // is the sole stream, since it would use up the packets of others. Packets without a time or a
    // duration are passed over.
    if (formatContext_->nb_streams == 1 && stream->time_base.den != 0) {
        PacketPtr packet(av_packet_alloc());
        int64_t lastEnd = -1;
        while (packet != nullptr && av_read_frame(formatContext_, packet.get()) >= 0) {
            if (packet->pts != AV_NOPTS_VALUE && packet->duration != 0) {
                lastEnd = packet->pts + packet->duration;
            }
            av_packet_unref(packet.get());
        }
        if (lastEnd >= 0) {
            track->SetDuration(static_cast<double>(lastEnd) * av_q2d(stream->time_base));
        }
    }
    return track;
}

// Decodes from `position`, in the stream's time base and counted from its start, to the next key
// frame, which the caller then owns. Position 0 does not seek but reads on from where the file
// stands. Null means that none came before the end or that the decoder failed.
AVFrame* FFmpegMediaInfo::KeyFrameAt(AVStream* stream, FFmpegColorParameter* colour, int64_t position) {
    AVCodecContext* decoder = decoders_[stream->index];
    if (position > 0) {
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // A stream starting at 9000 and asked for position 45000 is sought at 54000, landing on a
        // key frame at or before it. The flush must follow, or frames and references from the old
        // place would mix with the new packets.
        av_seek_frame(formatContext_, stream->index, position + start, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder);
    }
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (frame == nullptr || packet == nullptr) {
        FW_LOG(LOG_WARN, "Could not allocate frame");
        return nullptr;
    }
    // Returns 1 with a key frame in `frame`, 0 to read on, -1 on a decoder error.
    auto receive = [&]() {
        // One packet can release several frames, so the decoder is emptied until it asks for more.
        // Frames that are not key frames are dropped, yet each one notes in framesDecoded_ that
        // the stream can be decoded.
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return 0;
            }
            if (rc < 0) {
                return -1;
            }
            framesDecoded_ = true;
            if (FFmpegMediaInfoIsKeyFrame(frame.get())) {
                frame->pts = frame->best_effort_timestamp;
                // The packets' metadata has been taken by now, so the frame only fills the gaps it
                // left.
                colour->FillMissingFromFrame(frame.get());
                return 1;
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(formatContext_, packet.get()) >= 0) {
        if (packet->stream_index != stream->index) {
            av_packet_unref(packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(decoder, packet.get());
        // Sending leaves the packet with the caller, so its side data can still be read here, but
        // only before the unref. It is read even when the decoder refuses the packet.
        colour->UpdateFromPacket(packet.get());
        av_packet_unref(packet.get());
        // A refused packet is skipped instead of ending the search, so damage in one place does
        // not cost the thumbnail.
        if (sent < 0) {
            continue;
        }
        const int got = receive();
        if (got != 0) {
            return got > 0 ? frame.release() : nullptr;
        }
    }
    // End of input: a decoder that holds frames back (threads, reordering) still owes them.
    if (avcodec_send_packet(decoder, nullptr) >= 0 && receive() > 0) {
        avcodec_flush_buffers(decoder);
        return frame.release();
    }
    // Draining leaves the decoder closed to new packets. The flush reopens it for the next
    // position, or for DecodesFromStart.
    avcodec_flush_buffers(decoder);
    return nullptr;
}

// Takes the result from the cache or searches for a key frame, and stores either outcome, so that
// a fruitless search is not repeated for the same file. Without a decoder the track gets neither
// colour data nor a thumbnail.
void FFmpegMediaInfo::MakeStreamThumbnail(AVStream* stream, CVideoTrack* track) {
    if (decoders_[stream->index] == nullptr) {
        return;
    }
    auto* colour = new FFmpegColorParameter();
    track->SetColorParameter(colour);
    colour->SetFromStream(stream);
    int rotation = track->GetRotate();
    const int boxWidth = static_cast<int>(GetThumbnailWidth());
    const int boxHeight = static_cast<int>(GetThumbnailHeight());

    // A file probed before in this process (a project opened again) takes what its key frames gave.
    StreamThumbnailKey key;
    const bool cacheable = GetPath() != nullptr && StreamThumbnailFileIdentity(GetPath(), key);
    if (cacheable) {
        key.stream = stream->index;
        key.codec = static_cast<int>(stream->codecpar->codec_id);
        key.width = stream->codecpar->width;
        key.height = stream->codecpar->height;
        key.duration = stream->duration;
        key.frames = stream->nb_frames;
        key.boxWidth = boxWidth;
        key.boxHeight = boxHeight;
        // The key holds the rotation known before decoding, while the stored outcome holds the
        // final one, which may come from the frame or the display matrix. A hit therefore has to
        // set the track's rotation itself.
        key.rotation = rotation;
        key.coverArt = track->IsCoverArt();
        StreamThumbnailOutcome cached;
        if (StreamThumbnailCache::Instance().Find(key, cached)) {
            static_cast<CColorParameter&>(*colour) = cached.colour;
            // On a hit nothing is decoded, so the earlier finding is carried over; without it
            // ProbeFormat would have to decode a frame again. Cover art is kept out, as it does
            // not make a file playable.
            videoDecoded_ = videoDecoded_ || (cached.decoded && !track->IsCoverArt());
            if (cached.framed) {
                if (cached.rotation != rotation) {
                    track->SetRotate(cached.rotation);
                }
                thumbnail_ = std::make_unique<AVFrameThumbnail>(cached.picture);
            }
            av_frame_free(&cached.picture);
            return;
        }
    }
    // Kept only when the file is still the one whose identity the key holds.
    auto remember = [&](bool framed) {
        StreamThumbnailKey now;
        if (!cacheable || !StreamThumbnailFileIdentity(key.path, now) || !now.SameFileAs(key)) {
            return;
        }
        StreamThumbnailOutcome outcome;
        outcome.colour = *colour;
        outcome.framed = framed;
        outcome.decoded = framesDecoded_;
        outcome.rotation = rotation;
        StreamThumbnailCache::Instance().Store(key, outcome,
                                               framed && thumbnail_ != nullptr ? thumbnail_->GetFrame() : nullptr);
    };

    framesDecoded_ = false;
    FramePtr chosen;
    if (track->IsCoverArt()) {
        chosen.reset(KeyFrameAt(stream, colour, 0));
    } else {
        int64_t total = stream->duration;
        const AVRational timeBase = stream->time_base;
        if (total == AV_NOPTS_VALUE && formatContext_->duration != AV_NOPTS_VALUE && timeBase.num > 0) {
            // Converts the container's microseconds to the stream's ticks: 10 s at a time base of
            // 1/90000 become 900000. The search positions are then 225000, 450000 and 675000.
            total = av_rescale(formatContext_->duration, timeBase.den, timeBase.num * kMicrosecondsPerSecond);
        }
        // Up to 9 ticks there is no point in three positions, as for a still picture; the first
        // key frame is taken.
        if (total != AV_NOPTS_VALUE && total > 9) {
            FramePtr quarter(KeyFrameAt(stream, colour, total / 4));
            FramePtr half(KeyFrameAt(stream, colour, total / 2));
            FramePtr threeQuarters(KeyFrameAt(stream, colour, 3 * (total / 4)));
            const double quarterScore = FrameScore(quarter.get());
            const double halfScore = FrameScore(half.get());
            const double threeQuartersScore = FrameScore(threeQuarters.get());
            // The middle frame is preferred and gives way only to a strictly higher score. Scores
            // of 300, 100 and 200 for quarter, half and three quarters choose the quarter, while
            // equal scores keep the half.
            const AVFrame* best = half.get();
            double bestScore = halfScore;
            if (quarterScore > bestScore) {
                best = quarter.get();
                bestScore = quarterScore;
            }
            if (threeQuartersScore > halfScore && threeQuartersScore > quarterScore) {
                best = threeQuarters.get();
            }
            // Reached when the middle gave no frame and the others scored 0, so that a plain
            // picture is still shown rather than none.
            if (best == nullptr) {
                best = quarter != nullptr ? quarter.get() : threeQuarters.get();
            }
            if (best != nullptr) {
                // The three candidates are freed at the end of this block, so the chosen one needs
                // a reference of its own.
                chosen.reset(av_frame_clone(best));
            }
        } else {
            chosen.reset(KeyFrameAt(stream, colour, 0));
        }
    }
    // Any frame the search decoded, key frame or not, shows that the stream's pictures decode.
    videoDecoded_ = videoDecoded_ || (framesDecoded_ && !track->IsCoverArt());
    if (chosen == nullptr) {
        remember(false);
        return;
    }

    const int turned = NewRotation(chosen.get(), stream);
    // A rotation from the stream's metadata wins; the frame or the matrix is asked only when that
    // is 0. It must be settled before the thumbnail is made, as MakeFromFrame is given it.
    if (rotation == 0 && turned != 0) {
        track->SetRotate(turned);
        rotation = turned;
    }
    thumbnail_ = std::make_unique<AVFrameThumbnail>();
    thumbnail_->MakeFromFrame(chosen.get(), boxWidth, boxHeight, rotation);
    remember(true);
}

// Subtracts the known rates from the file's total and shares the rest among the sound tracks
// without one. Of 5000000 with a video of 4000000, two such tracks get 500000 each. A total of
// zero or below changes nothing.
void FFmpegMediaInfo::DistributeBitrate() {
    int64_t remaining = GetBitrate();
    if (remaining <= 0) {
        return;
    }
    int withoutRate = 0;
    for (const std::unique_ptr<CTrack>& track : Tracks()) {
        auto* video = dynamic_cast<CVideoTrack*>(track.get());
        auto* audio = dynamic_cast<CAudioTrack*>(track.get());
        if (video == nullptr && audio == nullptr) {
            continue;
        }
        if (track->GetBitrate() > 0) {
            remaining -= track->GetBitrate();
        } else if (video != nullptr && !video->IsCoverArt()) {
            // A video without a stated rate is assumed to take this much, so that the sound is not
            // given the whole remainder.
            video->SetBitrate(kDefaultVideoBitrate);
            remaining -= kDefaultVideoBitrate;
        } else if (audio != nullptr) {
            ++withoutRate;
        }
    }
    // When the known and assumed rates use up the total there is nothing to share, and the missing
    // rates stay 0.
    if (withoutRate > 0 && remaining > 0) {
        for (const std::unique_ptr<CTrack>& track : Tracks()) {
            const bool media = dynamic_cast<CVideoTrack*>(track.get()) != nullptr ||
                               dynamic_cast<CAudioTrack*>(track.get()) != nullptr;
            if (media && track->GetBitrate() == 0) {
                track->SetBitrate(remaining / withoutRate);
            }
        }
    }
}

// Needs the open file and this stream's decoder, whose size and format describe the graph's input.
// A graph built earlier is replaced, and Close frees the current one. When the checks refuse the
// call, the earlier graph is left untouched; when building fails, it is already gone.
bool FFmpegMediaInfo::InitFilterGraph(AVStream* stream, const char* description) {
    if (formatContext_ == nullptr || stream == nullptr || stream->index < 0 ||
        static_cast<size_t>(stream->index) >= decoders_.size() || decoders_[stream->index] == nullptr ||
        description == nullptr) {
        return false;
    }
    return BuildRgbFilterGraph(DecoderFilterInput(decoders_[stream->index], stream), description, &filterGraph_,
                               &bufferSource_, &bufferSink_);
}
