/*
 * Turns a list of wanted times in one media file into small RGB pictures, on the thread that calls
 * Run. Run opens the file twice: one demuxer only searches for key frames while the other decodes,
 * so probing leaves the decoding position alone. DecodeSlots picks the first unfinished slot,
 * DecodeAt has Seek work out the target timestamp and reads frames until one stands for it, and
 * Deliver sends that frame through a filter graph. The held frame, the last decoded timestamp and
 * the decoder's position carry over from slot to slot, so rising times can be served by decoding
 * forward. Slots and callbacks are guarded by lock_, and the loops poll state_ so that Cancel ends
 * them early.
 */
#include "app/CDecVideoTask.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/FFmpegDecodeHelpers.h"
#include "base/CLog.h"
#include "platform/LocalMediaInput.h"

namespace {

constexpr double kMicroseconds = 1000000.0;
constexpr int kMaximumRetries = 4;      // a slot gets at most five attempts
constexpr int kMaximumEmptyReads = 8;   // reads without a frame before a slot gives up
constexpr double kDecVideoTaskSameMediaTimeSec = 0.00001;

// Also accepts an intra-coded picture that the decoder did not flag as a key frame.
bool IsKeyFrame(const AVFrame* frame) {
    return frame->key_frame != 0 || frame->pict_type == AV_PICTURE_TYPE_I;
}

// Entries may be null, for streams without a usable decoder; avcodec_free_context accepts those.
void FreeDecoders(std::vector<AVCodecContext*>& decoders) {
    for (AVCodecContext*& decoder : decoders) {
        avcodec_free_context(&decoder);
    }
    decoders.clear();
}

// Reads the next packet of `streamIndex`; false at the end or on a read error.
bool ReadStreamPacket(AVFormatContext* demuxer, AVPacket* packet, int streamIndex) {
    while (av_read_frame(demuxer, packet) >= 0) {
        if (packet->stream_index == streamIndex) {
            return true;
        }
        // Packets of other streams are released here because the same packet object is reused for
        // the next read. On success the caller has to release the packet.
        av_packet_unref(packet);
    }
    return false;
}

}  // namespace

CDecVideoTask::CDecVideoTask(const TaskDecVideoArg& arg)
    : CDecTask(arg.key, TYPE_VIDEO),
      held_(av_frame_alloc()),
      path_(arg.key.path),
      streamIndex_(arg.streamIndex),
      rotation_(arg.rotation),
      slots_(arg.slots),
      height_(arg.height),
      width_(arg.width),
      cpuThread_(arg.cpuThread) {}

// held_ is freed here and not in CloseAll, which also runs at the start of OpenInputs and needs
// the frame object to survive.
CDecVideoTask::~CDecVideoTask() {
    CloseAll();
    av_frame_free(&held_);
}

// Drops only the picture callback. The done callback stays, so Run still reports its end after a
// cancel.
void CDecVideoTask::Cancel() {
    std::lock_guard<std::mutex> guard(lock_);
    frameCallback_ = nullptr;
    state_ = STATE_ENDED;
}

// Can be called while Run works: NextSlot scans the list afresh for each attempt, so the new list
// counts from the next attempt on.
void CDecVideoTask::SetSlots(const ThumbSlotList& slots) {
    std::lock_guard<std::mutex> guard(lock_);
    slots_ = slots;
}

ThumbSlotList CDecVideoTask::GetSlots() const {
    std::lock_guard<std::mutex> guard(lock_);
    return slots_;
}

// Scaling comes before turning, so width and height are those of the unturned picture. With 160,
// 90 and rotation 90 the text is "scale=160:90,transpose=clock" and the result is 90 wide and 160
// high. Fractions are cut off, and a rotation other than 90, 180 or 270 adds nothing.
std::string CDecVideoTask::FilterDescription(double width, double height, int rotation) {
    const char* suffix = "";
    if (rotation == 90) {
        suffix = ",transpose=clock";
    } else if (rotation == 270) {
        suffix = ",transpose=cclock";
    } else if (rotation == 180) {
        suffix = ",hflip,vflip";
    }
    char text[128] = {};
    std::snprintf(text, sizeof(text), "scale=%d:%d%s", static_cast<int>(width), static_cast<int>(height), suffix);
    return text;
}

std::string CDecVideoTask::GetFilterDescription() const {
    std::lock_guard<std::mutex> guard(lock_);
    return description_;
}

int CDecVideoTask::GetStreamIndex() const {
    std::lock_guard<std::mutex> guard(lock_);
    return streamIndex_;
}

// Every path, including a failed open or an earlier Cancel, falls through to CloseAll and the done
// callback, so the owner can rely on being told that the task is over.
void CDecVideoTask::Run() {
    lastDecodedTs_ = 0;
    if (state_ != STATE_ENDED && OpenInputs()) {
        OpenDecoders(decodeDemuxer_, decodeDecoders_);
        OpenDecoders(probeDemuxer_, probeDecoders_);
        if (ChooseStream() && EnterRunning()) {
            DecodeSlots();
        }
    }
    CloseAll();
    VideoDoneCallback done = nullptr;
    void* user = nullptr;
    {
        // The callback is copied under the lock and called after its release, because it may call
        // methods of this task that take the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(lock_);
        state_ = STATE_ENDED;
        done = videoDoneCallback_;
        user = user_;
    }
    if (done != nullptr) {
        done(user, key_);
    }
}

bool CDecVideoTask::OpenInputs() {
    if (path_.empty()) {
        return false;
    }
    CloseAll();
    std::string reason;
    const int rc = OpenLocalMediaInput(path_, &decodeDemuxer_, &reason);
    if (rc < 0 || OpenLocalMediaInput(path_, &probeDemuxer_, nullptr) < 0) {
        FW_LOG(LOG_WARN, "open %s failed. (%s)", path_.c_str(),
               rc < 0 ? FFmpegErrorText(rc).c_str() : "second open");
        return false;
    }
    // Both demuxers need the stream information: ChooseStream compares their stream counts, and
    // one stream index is used for both.
    if (avformat_find_stream_info(decodeDemuxer_, nullptr) < 0 ||
        avformat_find_stream_info(probeDemuxer_, nullptr) < 0) {
        FW_LOG(LOG_WARN, "find stream info failed.");
        return false;
    }
    return true;
}

// Pushes one entry per stream, null ones included, so that a decoder's position in the vector
// equals its stream index. Skipping a stream would shift the later ones and fail the size check in
// ChooseStream.
void CDecVideoTask::OpenDecoders(AVFormatContext* demuxer, std::vector<AVCodecContext*>& decoders) {
    FreeDecoders(decoders);
    const int threads = DecoderThreadCount(cpuThread_);
    for (unsigned i = 0; i < demuxer->nb_streams; ++i) {
        decoders.push_back(OpenStreamDecoder(demuxer->streams[i], threads, true));
    }
}

bool CDecVideoTask::ChooseStream() {
    if (decodeDemuxer_ == nullptr || probeDemuxer_ == nullptr || state_ == STATE_ENDED) {
        return false;
    }
    const unsigned count = decodeDemuxer_->nb_streams;
    if (decodeDecoders_.size() != count || probeDecoders_.size() != probeDemuxer_->nb_streams ||
        probeDemuxer_->nb_streams != count) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The cast turns a negative index into a huge number, so -1 fails this test and leads to the
    // search for the first video stream below. An index in range is taken as it is, whatever the
    // stream's type.
    if (static_cast<unsigned>(streamIndex_) < count) {
        stream_ = decodeDemuxer_->streams[streamIndex_];
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (decodeDemuxer_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream_ = decodeDemuxer_->streams[i];
            // Stored so that GetStreamIndex reports the stream really used.
            streamIndex_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Can be called repeatedly, and on a task that opened nothing. The source and sink belong to the
// graph and stream_ to the decoding demuxer, so these pointers are only cleared, not freed.
void CDecVideoTask::CloseAll() {
    FreeDecoders(decodeDecoders_);
    FreeDecoders(probeDecoders_);
    avfilter_graph_free(&graph_);
    bufferSink_ = nullptr;
    bufferSource_ = nullptr;
    stream_ = nullptr;
    CloseLocalMediaInput(&decodeDemuxer_);
    CloseLocalMediaInput(&probeDemuxer_);
    decodeDraining_ = false;
}

// Returns shared ownership, so the slot stays valid even if SetSlots replaces the list while it is
// being decoded.
std::shared_ptr<ThumbSlot> CDecVideoTask::NextSlot() {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& slot : slots_) {
        if (slot != nullptr && !slot->done) {
            return slot;
        }
    }
    return nullptr;
}

// Finds the slot by time, not by pointer, because SetSlots may have swapped the list during
// decoding; a slot of the new list within 0.00001 s then counts as served. Only the first match is
// marked. Once the task is cancelled nothing is marked.
void CDecVideoTask::MarkDone(double mediaTime) {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ != STATE_RUNNING) {
        return;
    }
    for (const auto& slot : slots_) {
        if (slot != nullptr && std::fabs(slot->mediaTime - mediaTime) < kDecVideoTaskSameMediaTimeSec) {
            slot->done = true;
            return;
        }
    }
}

void CDecVideoTask::DecodeSlots() {
    if (state_ == STATE_ENDED || stream_ == nullptr) {
        return;
    }
    AVCodecContext* decoder = decodeDecoders_[static_cast<size_t>(stream_->index)];
    // NaN passes the comparisons with 1, so the finite checks are needed as well. Together with
    // the upper limit they keep the later conversions to int in range.
    if (decoder == nullptr || width_ < 1 || height_ < 1 || !std::isfinite(width_) || !std::isfinite(height_) ||
        width_ > 16384 || height_ > 16384) {
        return;
    }
    const std::string description = FilterDescription(width_, height_, rotation_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        description_ = description;
    }
    const FilterInput input = DecoderFilterInput(decoder, stream_);
    if (!BuildRgbFilterGraph(input, description.c_str(), &graph_, &bufferSource_, &bufferSink_) ||
        state_ == STATE_ENDED) {
        return;
    }
    // Remembers what the graph was built for; DecodeAt compares each frame it is about to deliver
    // with these values and rebuilds the graph on a difference.
    graphWidth_ = input.width;
    graphHeight_ = input.height;
    graphFormat_ = input.pixelFormat;

    const bool quarterTurn = rotation_ == 90 || rotation_ == 270;
    int retries = 0;
    for (;;) {
        const std::shared_ptr<ThumbSlot> slot = NextSlot();
        if (slot == nullptr) {
            break;
        }
        const double mediaTime = slot->mediaTime;
        // Each retry starts one second earlier while the wanted time stays the same. A slot at 10
        // s is tried from 10, 9, 8, 7 and 6 s; one at 2.5 s from 2.5, 1.5, 0.5, 0 and 0 s.
        const double seekTime = retries == 0 ? mediaTime : std::max(0.0, mediaTime - retries);
        auto frame = std::make_shared<DecodedFrame>();
        frame->position = slot->position;
        frame->mediaTime = mediaTime;
        // A quarter turn swaps the sides. Deliver overwrites both values with the size the graph
        // really produced.
        frame->width = static_cast<int32_t>(quarterTurn ? height_ : width_);
        frame->height = static_cast<int32_t>(quarterTurn ? width_ : height_);
        DecodeAt(seekTime, mediaTime, *frame);
        if (!frame->HasPixels()) {
            // The slot is not marked done yet, so NextSlot returns it again for the next attempt.
            // After the last one it is marked done without a picture; otherwise the loop would
            // stay on it forever.
            if (retries < kMaximumRetries) {
                ++retries;
            } else {
                MarkDone(mediaTime);
                retries = 0;
            }
        } else if (state_ == STATE_RUNNING) {
            FrameCallback callback = nullptr;
            void* user = nullptr;
            {
                // Copied under the lock, so a Cancel that came before this point suppresses the
                // picture. The call itself is made unlocked, which lets the callback use GetSlots
                // or SetSlots.
                std::lock_guard<std::mutex> guard(lock_);
                if (state_ != STATE_ENDED) {
                    callback = frameCallback_;
                    user = user_;
                }
            }
            if (callback != nullptr) {
                callback(user, key_, frame);
            }
            MarkDone(mediaTime);
            retries = 0;
        }
        if (state_ == STATE_ENDED) {
            break;
        }
    }
}

// Decodes from seekTime towards mediaTime and fills out only on success; on every other return out
// has no pixels, which DecodeSlots treats as a failed attempt.
void CDecVideoTask::DecodeAt(double seekTime, double mediaTime, DecodedFrame& out) {
    AVCodecContext* decoder = decodeDecoders_[static_cast<size_t>(stream_->index)];
    if (decoder == nullptr) {
        return;
    }
    FramePtr decoded(av_frame_alloc());
    FramePtr filtered(av_frame_alloc());
    if (decoded == nullptr || filtered == nullptr) {
        FW_LOG(LOG_WARN, "Could not allocate frame");
        return;
    }
    const int64_t target = Seek(seekTime, mediaTime);
    if (state_ == STATE_ENDED) {
        return;
    }
    // A slot at the very start takes the first frame. A retry that seeks back to 0 for a later slot
    // decodes forward to its time instead: the first frame would show the wrong time.
    const bool takeFirst = (seekTime == 0 && mediaTime == 0) || target == 0;
    int emptyReads = 0;
    for (;;) {
        if (state_ == STATE_ENDED) {
            return;
        }
        const int result = ReadAndDecode(decodeDemuxer_, decoder, decoded.get(), &decodeDraining_);
        // Hardware frames are copied to system memory for the filter graph. The transfer moves
        // only picture data, so the properties are copied too: the comparisons below need the
        // timestamp.
        if (result == 0 && decoded->hw_frames_ctx != nullptr) {
            FramePtr software(av_frame_alloc());
            if (software != nullptr && av_hwframe_transfer_data(software.get(), decoded.get(), 0) >= 0) {
                av_frame_copy_props(software.get(), decoded.get());
                av_frame_unref(decoded.get());
                av_frame_move_ref(decoded.get(), software.get());
            }
        }
        const bool heldValid = held_->data[0] != nullptr;
        bool deliver = false;
        if (result < 0) {
            // After a failed read, decoded is blank and its timestamp is AV_NOPTS_VALUE, so this
            // matches only a held frame without a timestamp of its own.
            if (heldValid && held_->best_effort_timestamp == decoded->best_effort_timestamp) {
                endOfStream_ = true;
                deliver = true;
            } else if (heldValid && endOfStream_) {
                deliver = true;
            } else if (++emptyReads >= kMaximumEmptyReads) {
                return;
            }
        } else if (result == 1) {
            // At the end of the stream the held frame is the last one there is, so it becomes the
            // candidate for this slot, subject to HeldStandsFor below.
            endOfStream_ = true;
            deliver = heldValid;
            if (!heldValid) {
                return;
            }
        } else {
            endOfStream_ = false;
            const int64_t decodedTs = decoded->best_effort_timestamp;
            if (takeFirst) {
                av_frame_unref(held_);
                av_frame_move_ref(held_, decoded.get());
                // With frames at 0, 40, 80 and 120 and a target of 50, frame 40 is held when 80
                // arrives, so 40 is delivered and 80 is held next. A following target of 100 then
                // needs no seek: 120 arrives and 80 is delivered.
                deliver = true;
            } else if (heldValid && held_->best_effort_timestamp < target && target <= decodedTs) {
                // The held frame is the last one before the target. Deliver it below, then keep the
                // newer frame: the next slot may want exactly it.
                deliver = true;
            } else if (heldValid && held_->best_effort_timestamp > target && target < decodedTs) {
                av_frame_unref(held_);  // left over from before a seek back
            } else {
                av_frame_unref(held_);
                av_frame_move_ref(held_, decoded.get());
            }
            lastDecodedTs_ = decodedTs;
        }
        // Needed only when no newer frame was read. With a newer frame at or after the target, the
        // held one is known to be on screen at that time.
        if (deliver && result != 0 && !takeFirst && !HeldStandsFor(target)) {
            // The frames ended before the slot's time although the stream goes on (a file cut
            // short): the last frame shows an earlier time, so the slot gets no picture.
            return;
        }
        if (!deliver) {
            continue;
        }
        // The graph's source is set up for one size and pixel format, so a frame that differs
        // needs a new graph before it can be fed in.
        if (held_->width != graphWidth_ || held_->height != graphHeight_ || held_->format != graphFormat_) {
            // A stream that changes size or format mid-way (or hardware frames in another layout).
            FilterInput input = DecoderFilterInput(decoder, stream_);
            input.width = held_->width;
            input.height = held_->height;
            input.pixelFormat = held_->format;
            if (!BuildRgbFilterGraph(input, FilterDescription(width_, height_, rotation_).c_str(), &graph_,
                                     &bufferSource_, &bufferSink_)) {
                return;
            }
            graphWidth_ = input.width;
            graphHeight_ = input.height;
            graphFormat_ = input.pixelFormat;
        }
        const int delivered = Deliver(filtered.get(), out);
        // Done only after Deliver, which still needs the old held frame. When the first frame was
        // taken, decoded has already been moved away and is empty, so held_ stays as it is.
        if (result == 0 && decoded->data[0] != nullptr) {
            av_frame_unref(held_);
            av_frame_move_ref(held_, decoded.get());
        }
        // Both a picture and an error end the attempt; 0 means the graph wants more input, so
        // reading goes on.
        if (delivered != 0) {
            return;
        }
        if (result != 0 && ++emptyReads >= kMaximumEmptyReads) {
            return;  // the end of the stream and a graph that gives nothing
        }
    }
}

// Decides whether the last frame read may serve a target after it. With that frame at 1000, a
// duration of 512 and a stream declared from 0 to 5000, targets up to 1512 are accepted, 1513 to
// 4999 refused, and 5000 onwards accepted again.
bool CDecVideoTask::HeldStandsFor(int64_t target) const {
    const int64_t shown = held_->best_effort_timestamp;
    if (shown == AV_NOPTS_VALUE || stream_ == nullptr) {
        return true;  // cannot tell
    }
    int64_t duration = held_->pkt_duration;
    // When the frame has no duration of its own, the average frame rate is used, then the other
    // rate. At 25 frames per second and a time base of 1/12800 one frame lasts 512 ticks.
    for (const AVRational rate : {stream_->avg_frame_rate, stream_->r_frame_rate}) {
        if (duration <= 0 && rate.num > 0 && rate.den > 0) {
            duration = av_rescale_q(1, av_inv_q(rate), stream_->time_base);
        }
    }
    if (target <= shown + std::max<int64_t>(duration, 1)) {
        return true;  // within the last frame's time
    }
    if (stream_->duration == AV_NOPTS_VALUE || stream_->duration <= 0) {
        return true;  // no declared length to tell a cut from
    }
    const int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    return target >= start + stream_->duration;  // past the video's own end: its last frame stays
}

// Returns 1 with a picture in out, 0 when the graph gave none, and -1 on an error. The
// keep-reference flag leaves held_ intact, so the same frame can serve several slots.
int CDecVideoTask::Deliver(AVFrame* filtered, DecodedFrame& out) {
    if (av_buffersrc_add_frame_flags(bufferSource_, held_, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        FW_LOG(LOG_WARN, "Error while feeding the filtergraph");
        return -1;
    }
    const int rc = av_buffersink_get_frame(bufferSink_, filtered);
    if (rc < 0) {
        return 0;  // no picture yet (or none at all): decode on
    }
    const int width = filtered->width;
    const int height = filtered->height;
    // Alignment 1 packs the rows without padding: 160 by 90 pixels give 480 bytes per row and
    // 43200 bytes in all. The line size and the copy below have to agree with it.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGB24, width, height, 1);
    if (size <= 0) {
        av_frame_unref(filtered);
        return -1;
    }
    out.width = width;
    out.height = height;
    out.bytesPerRow = av_image_get_linesize(AV_PIX_FMT_RGB24, width, 0);
    out.bufferSize = size;
    out.pixels.resize(static_cast<size_t>(size));
    av_image_copy_to_buffer(out.pixels.data(), size, filtered->data, filtered->linesize, AV_PIX_FMT_RGB24, width,
                            height, 1);
    av_frame_unref(filtered);
    return 1;
}

// Returns the slot's time in stream ticks and moves the decoding demuxer only when that is needed.
// With a time base of 1/1000 and a stream start of 100, a mediaTime of 2.5 s gives 2600.
int64_t CDecVideoTask::Seek(double seekTime, double mediaTime) {
    const double timeBase = av_q2d(stream_->time_base);
    const int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    if (!(timeBase > 0)) {
        return start;
    }
    const double ticks = mediaTime / timeBase;
    // The limit lies just below the largest 64-bit integer, which keeps the cast defined; a value
    // beyond it counts as the stream's start.
    const int64_t target = start + (std::isfinite(ticks) && std::fabs(ticks) < 9.0e18 ? static_cast<int64_t>(ticks) : 0);
    double seekPos = static_cast<double>(start) * timeBase + seekTime;
    double micro = seekPos * kMicroseconds;
    // Position 0 skips the probing below, and a rewind is needed only if frames have been decoded
    // since the start.
    bool needSeek = seekPos == 0 && lastDecodedTs_ != 0;
    AVCodecContext* probeDecoder = probeDecoders_[static_cast<size_t>(stream_->index)];

    if (seekPos != 0 && probeDecoder != nullptr) {
        int attempt = 1;
        while (state_ != STATE_ENDED) {
            if (av_seek_frame(probeDemuxer_, -1, static_cast<int64_t>(micro), AVSEEK_FLAG_BACKWARD) < 0) {
                if (seekPos - (attempt + 1) > 1.0) {
                    micro = (seekPos - (attempt + 1)) * kMicroseconds;
                }
                if (attempt < 7) {
                    ++attempt;
                    continue;
                }
                needSeek = needSeek || target < lastDecodedTs_;
                break;
            }
            avcodec_flush_buffers(probeDecoder);
            const int64_t key = ProbeKeyFrame();
            // 0 means that no frame came out, or that the key frame is stamped 0. Either way
            // decoding goes on forward unless the target lies behind the last decoded frame.
            if (key == 0) {
                needSeek = needSeek || target < lastDecodedTs_;
                break;
            }
            // The probe landed too late or on frames that are not key frames, so it starts
            // earlier. From 10 s the tries go to 10, 8, 7, 6, 5, 4 and 3 s. When one second or
            // less would remain, the try goes to 0 instead, and a miss there ends the search.
            if (key > target || key == -1) {
                if (attempt > 6 || !(seekPos > 0)) {
                    break;
                }
                if (seekPos - attempt <= 1.0) {
                    seekPos = 0;
                    micro = 0;
                } else {
                    ++attempt;
                    micro = (seekPos - attempt) * kMicroseconds;
                }
                continue;
            }
            // A key frame at or before the target.
            if (key_.videoIsRevplay || lastDecodedTs_ <= key) {
                needSeek = true;
            } else if (lastDecodedTs_ < target) {
                // Decoding forward from where the decoder stands reaches the target.
            } else {
                needSeek = true;
            }
            break;
        }
    }
    if (!needSeek) {
        return target;
    }
    // A repeat of the last seek position is skipped and decoding continues from where it stands. A
    // seekTime of 0 is exempt, so a needed rewind is carried out each time.
    if (seekTime != 0 && micro == lastSeekPos_) {
        return target;
    }
    lastSeekPos_ = micro;
    av_seek_frame(decodeDemuxer_, -1, static_cast<int64_t>(micro), AVSEEK_FLAG_BACKWARD);
    // The flush drops frames from the old position and lets a drained decoder take packets again.
    // The draining flag has to be cleared with it, or ReadAndDecode would go on asking for
    // leftover frames without reading. held_ is kept; DecodeAt replaces it.
    avcodec_flush_buffers(decodeDecoders_[static_cast<size_t>(stream_->index)]);
    decodeDraining_ = false;
    return target;
}

// Returns the timestamp of the first key frame decoded from the probe's position, -1 when only
// other frames came out, and 0 when there was no frame. Seek flushes the probe decoder beforehand,
// so no frame from an earlier position can answer.
int64_t CDecVideoTask::ProbeKeyFrame() {
    AVCodecContext* decoder = probeDecoders_[static_cast<size_t>(stream_->index)];
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (decoder == nullptr || frame == nullptr || packet == nullptr ||
        !ReadStreamPacket(probeDemuxer_, packet.get(), stream_->index)) {
        return 0;
    }
    int64_t result = 0;
    int sendFailures = 0;
    int otherFrames = 0;
    while (state_ != STATE_ENDED) {
        const int sent = avcodec_send_packet(decoder, packet.get());
        av_packet_unref(packet.get());
        if (sent < 0) {
            if (++sendFailures > 7) {
                return result;
            }
        } else {
            sendFailures = 0;
            for (;;) {
                const int rc = avcodec_receive_frame(decoder, frame.get());
                if (rc == AVERROR_EOF) {
                    return result;
                }
                if (rc < 0) {
                    break;  // needs more input, or an error: read on
                }
                if (IsKeyFrame(frame.get())) {
                    return frame->best_effort_timestamp;
                }
                result = -1;
                av_frame_unref(frame.get());
                // The seventh frame that is not a key frame ends the probe, which bounds the work
                // done for one seek position.
                if (++otherFrames > 6) {
                    return -1;
                }
            }
        }
        if (!ReadStreamPacket(probeDemuxer_, packet.get(), stream_->index)) {
            return result;
        }
    }
    return result;
}

// Passes on the 0, 1 and -1 of the helper below; its 2 stays inside. A cancel also gives -1. The
// frame is emptied first, so after a failure it holds no old picture.
int CDecVideoTask::ReadAndDecode(AVFormatContext* demuxer, AVCodecContext* decoder, AVFrame* frame,
                                 bool* draining) {
    if (demuxer == nullptr || decoder == nullptr || stream_ == nullptr) {
        return -1;
    }
    av_frame_unref(frame);
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr) {
        return -1;
    }
    // Returns 0 with a frame, 1 at the end, -1 on an error, 2 when the decoder wants more input.
    auto receive = [&]() {
        const int rc = avcodec_receive_frame(decoder, frame);
        if (rc == AVERROR(EAGAIN)) {
            return 2;
        }
        if (rc == AVERROR_EOF) {
            return 1;
        }
        return rc < 0 ? -1 : 0;
    };
    // A decoder in draining mode takes no more packets, so each further call only fetches one of
    // its remaining frames, until it reports the end.
    if (*draining) {
        const int got = receive();
        return got == 2 ? -1 : got;
    }
    int failures = 0;
    while (state_ != STATE_ENDED) {
        if (!ReadStreamPacket(demuxer, packet.get(), stream_->index)) {
            // No packet left: the decoder still owes the frames it holds back.
            *draining = true;
            if (avcodec_send_packet(decoder, nullptr) < 0) {
                return -1;
            }
            const int got = receive();
            return got == 2 ? -1 : got;
        }
        const int sent = avcodec_send_packet(decoder, packet.get());
        av_packet_unref(packet.get());
        if (sent < 0) {
            FW_LOG(LOG_WARN, "continue read (%d)", sent);
            // The count starts anew with each call and whenever the decoder accepts a packet and
            // asks for more, so a few damaged packets are skipped and the eighth failure gives up.
            if (++failures > 7) {
                return -1;
            }
            continue;
        }
        const int got = receive();
        if (got == 2) {
            failures = 0;
            continue;
        }
        return got;
    }
    return -1;
}
