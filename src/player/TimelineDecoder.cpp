/*
 * Decodes the lanes of a timeline side by side, one track thread for each lane, and fills the
 * lane's frame queue with frames stamped in the lane's time. The decode call starts the threads in
 * runTrack, where a TrackRun walks the sources: advanceBlock chooses one, openBlock starts a clip
 * decoder on a small queue in between, and run passes its frames on through pushVFrame or
 * pushAFrame. Each slot has two pairs of decoder and queue, so that the following source can open
 * while the current one plays. The consumer reports its position, which holds back sources after a
 * gap. To end a run early, stop comes before wait, since wait joins the threads.
 */
#include "player/TimelineDecoder.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "AudioSampleBuffer.h"
#include "attr/CSpeedAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "attr/audiospeed/AudioSpeedBasic.h"
#include "base/CLog.h"
#include "frame/FrameNode.h"
#include "frame/HeifDecHook.h"
#include "player/ClipDecoder.h"
#include "player/DecoderHandover.h"
#include "player/FileFmt.h"
#include "player/PlayerSource.h"
#include "player/PreviewShape.h"
#include "player/SourceMap.h"

namespace {

constexpr double kEpsilon = 1e-6;
// How far ahead of the reported video position a source after a gap may be opened; exports use a
// distance of their own.
constexpr double kLookAheadSec = 3.0;
// How long before the end of a source the next one is opened, in the preview and in an export.
constexpr double kPreopenSec = 5.0;
constexpr double kExportPreopenSec = 0.5;
// How near in its file a source must begin to where the one before it ends for the decoder to be
// handed on: a moment after it, or less than a frame before (the decoder checks the frames
// themselves, see DecoderHandover).
constexpr double kFollowOnSlackSec = 0.1;
constexpr double kFollowOnOverlapSec = 0.002;
constexpr size_t kIntermediateCapacity = 7;

bool IsDecodable(PlayerSource* source) {
    // A null source fails both casts, so it counts as not decodable.
    return dynamic_cast<VideoSource*>(source) != nullptr || dynamic_cast<AudioSource*>(source) != nullptr;
}

// An empty frame that only carries a time: no picture, no samples, a negative format.
bool PushMarker(FrameQueue* queue, int64_t pts) {
    AVFrame* marker = av_frame_alloc();
    if (marker == nullptr) {
        return false;
    }
    marker->pts = pts;
    return queue->push(marker);
}

}  // namespace

// Pulls a source's first frame into the last millisecond before the reference, so that it is there
// when the source begins. With a reference of 2 s, 2010000 becomes 2000000, 1960000 becomes
// 1999000, and 1999500 stays.
int64_t StampFirstFrame(int64_t ptsUs, double referenceSec) {
    const auto referenceUs = static_cast<int64_t>(referenceSec * 1e6);
    if (ptsUs > referenceUs) {
        return referenceUs;
    }
    return ptsUs < referenceUs - 1000 ? referenceUs - 1000 : ptsUs;
}

// What one lane keeps from run to run: frames are read from the current pair while openBlock fills
// the next one. The mutex guards the four pointers, because stop, wait and clipDecoderCount reach
// them from other threads.
struct TrackDecoderSlot {
    // First, so that it goes after the decoders that may park into it.
    DecoderHandover handover;
    std::unique_ptr<ClipDecoder> current;
    std::unique_ptr<ClipDecoder> next;
    std::unique_ptr<FrameQueue> currentQueue = std::make_unique<FrameQueue>(kIntermediateCapacity);
    std::unique_ptr<FrameQueue> nextQueue = std::make_unique<FrameQueue>(kIntermediateCapacity);
    std::thread thread;
    std::mutex mutex;

    // Decoder and queue change places together, so a running decoder keeps writing to the queue
    // that is read as its own.
    void swap() {
        std::lock_guard<std::mutex> guard(mutex);
        current.swap(next);
        currentQueue.swap(nextQueue);
    }
    // Only the slot's two queues are switched off here; the lane's own queue is left to whoever
    // controls the list.
    void deactivateQueues() {
        std::lock_guard<std::mutex> guard(mutex);
        currentQueue->setActive(false);
        nextQueue->setActive(false);
    }
    void waitDecodersIdle() {
        // The mutex is held while waiting, so the track thread must have ended or it would block
        // in swap.
        std::lock_guard<std::mutex> guard(mutex);
        for (ClipDecoder* decoder : {current.get(), next.get()}) {
            if (decoder != nullptr) {
                decoder->waitIdle();
            }
        }
    }
};

// The walk of one lane in one run, on the lane's track thread.
struct TrackRun {
    TimelineDecoder* owner;
    TrackDecoderSlot* slot;
    MediaList* list;
    FrameQueue* frameQueue;
    bool isVideo;
    // The stretch asked for in decode, in seconds of the timeline.
    double windowStart;
    double windowEnd;
    int cursor = -1;  // index of the current source; -1 before the first
    // The source after the cursor is already open in the slot's next pair, but the cursor has not
    // moved on to it yet.
    bool pending = false;

    std::vector<PlayerSource*>& sources() { return list->sources; }
    int count() { return static_cast<int>(list->sources.size()); }
    bool stopped() const { return owner->stopped.load(); }

    void run();
    // Whether the source after the current one starts its file at a later point than the file's own
    // start.
    bool nextBeginsInsideItsFile() {
        const int next = cursor + 1;
        PlayerSource* source = next < count() ? sources()[next] : nullptr;
        return source != nullptr && IsDecodable(source) && source->getFileStart() > kEpsilon;
    }
    // Whether an export's next video source plays on, forwards, in the same file where source
    // `index` ends: its decoder then takes the one of `index` over (see DecoderHandover).
    bool nextFollowsInItsFile(int index);
    bool advanceBlock(bool peek);
    int findBlockAt(double t);
    bool openBlock(int index, ClipDecoder* clip, FrameQueue* queue, double rangeStart, double rangeLength, bool peek);
    void pushGapMarkers(int index, double t);
    bool pushVFrame(AVFrame* frame, bool first, bool last, int index, bool& nearEnd);
    bool pushAFrame(AVFrame* frame, bool first, bool last, int index);
    // Treats the source as empty: nothing to decode, its queue ends at once.
    static bool markEmpty(FrameQueue* queue) {
        queue->clear();
        queue->finish();
        return true;
    }
};

// One turn of the outer loop handles one source. The inner loop moves its frames to the lane's
// queue and, near the end, opens the next source ahead of time, which advanceBlock then only has
// to step to.
void TrackRun::run() {
    while (!stopped()) {
        if (!frameQueue->isActive() || !advanceBlock(false)) {
            break;
        }
        // advanceBlock has put the source into the next pair; after the swap it is the current one
        // and the other pair is free for opening ahead.
        slot->swap();
        ClipDecoder* clip = slot->current.get();
        FrameQueue* queue = slot->currentQueue.get();
        const int index = cursor;
        bool first = true;
        bool nearEnd = false;
        bool gotFrame = false;
        bool released = false;
        // An export's pictures are taken from the decoder only once the lane's queue has room: a
        // picture taken before would wait here, holding a buffer of the decoder's pool.
        const bool waitsForRoom = owner->exportMode && isVideo;
        const bool handsOver = nextFollowsInItsFile(index);
        AVFrame* frame = !waitsForRoom || frameQueue->waitForRoom() ? queue->pop(true) : nullptr;
        while (frame != nullptr) {
            // The following frame tells whether this one is the source's last; it stays queued.
            const bool last = !queue->waitFront();
            bool handed = false;
            if (isVideo) {
                handed = pushVFrame(frame, first, last, index, nearEnd);
            } else {
                handed = pushAFrame(frame, first, last, index);
                // Sound is copied by the filters in pushAFrame, so the decoded frame is freed
                // here. A video frame itself goes on to the queue and must not be touched after
                // pushVFrame.
                av_frame_free(&frame);
            }
            first = false;
            gotFrame = true;
            // The lane's queue took no frame, so this source is given up; the outer loop then
            // checks whether to go on.
            if (!handed) {
                break;
            }
            // An export lets a decoder and its frame pool go as soon as it has delivered its last
            // picture (the pictures still queued keep their own buffers).
            if (owner->exportMode && isVideo && !released && clip->isIdle()) {
                clip->stop();
                released = true;
            }
            if (!pending && !stopped()) {
                if (owner->exportMode && isVideo) {
                    // It opens the next source then, shortly before the consumer reaches it; one
                    // that begins inside its file a moment earlier (kExportPreopenSec before this
                    // one ends), not seconds ahead as the player does: its decoder seeks to a key
                    // frame before that point and decodes from there (the part of a clip under a
                    // transition, the held last picture of one), and the encoder would wait
                    // meanwhile. Two decoders of one lane hold their pools together for that
                    // moment only. A source that plays on where this one ends in the same file
                    // waits instead: it decodes on with this decoder, handed over once it is done.
                    if (released || (nearEnd && nextBeginsInsideItsFile() && !handsOver)) {
                        pending = advanceBlock(true);
                    }
                } else if (nearEnd || clip->isIdle()) {
                    // When the next source is still too far ahead, advanceBlock refuses and
                    // pending stays false, so the question comes up again after the next frame.
                    pending = advanceBlock(true);
                }
            }
            if (stopped() || last || (waitsForRoom && !frameQueue->waitForRoom())) {
                break;
            }
            frame = queue->pop(true);
        }
        PlayerSource* source = sources()[index];
        auto* media = dynamic_cast<MediaSource*>(source);
        // The audio filters hold the state of this pass through the source, so they are released
        // before another pass begins.
        if (media != nullptr && media->getSpeedAttribute() != nullptr) {
            media->getSpeedAttribute()->releaseAudioSpeedFilters();
        }
        // A source that gave no frame still takes up its time: two markers bound it, at 4000000
        // and 5999000 for a video source that starts at 4 s and lasts 2 s.
        if (!gotFrame && source != nullptr && source->getFileDuration() > kEpsilon && !stopped()) {
            PushMarker(frameQueue, std::llround(source->getStart() * 1e6));
            PushMarker(frameQueue, std::llround((source->getStart() + source->getFileDuration() - 0.001) * 1e6));
        }
    }
}

bool TrackRun::nextFollowsInItsFile(int index) {
    if (!owner->exportMode || !isVideo || index < 0 || index + 1 >= count()) {
        return false;
    }
    auto* from = dynamic_cast<VideoSource*>(sources()[index]);
    auto* to = dynamic_cast<VideoSource*>(sources()[index + 1]);
    // These sources are loaded whole in openBlock without a clip decoder, so there is no decoder
    // to pass on.
    if (from == nullptr || to == nullptr || from->isHeic() || to->isHeic()) {
        return false;
    }
    const FileFmt* fromFile = from->getMediaFile();
    const FileFmt* toFile = to->getMediaFile();
    CSpeedAttribute* fromSpeed = from->getSpeedAttribute();
    CSpeedAttribute* toSpeed = to->getSpeedAttribute();
    if (fromFile == nullptr || toFile == nullptr || fromSpeed == nullptr || toSpeed == nullptr ||
        fromSpeed->isReversePlay() || toSpeed->isReversePlay() || fromFile->kind != FILE_KIND_VIDEO ||
        toFile->kind != FILE_KIND_VIDEO || fromFile->path != toFile->path ||
        fromFile->streamIndex != toFile->streamIndex || !fromFile->hwDevice.empty() || !toFile->hwDevice.empty()) {
        return false;
    }
    // Each position goes through its own source's speed, so sources of different speeds are
    // compared in file time. If one ends at 10 s, the next may begin after 9.998 s and before 10.1
    // s.
    const double ends = fromSpeed->playTimeToFileTime(from->getFileDuration() + from->getFileStart());
    const double begins = toSpeed->playTimeToFileTime(to->getFileStart());
    return begins > ends - kFollowOnOverlapSec && begins < ends + kFollowOnSlackSec;
}

// Returns the source that covers t or the first one after it, count() when there is none, or the
// index of a null entry that stops the search.
int TrackRun::findBlockAt(double t) {
    int index = 0;
    // Nested maps and texts are skipped only at the head of the lane; further on openBlock treats
    // them as empty.
    while (index < count() && (dynamic_cast<SourceMap*>(sources()[index]) != nullptr ||
                               dynamic_cast<TextSource*>(sources()[index]) != nullptr)) {
        ++index;
    }
    while (index < count() && sources()[index] != nullptr && t > sources()[index]->getTimelineEnd() + kEpsilon) {
        ++index;
    }
    if (index >= count() || sources()[index] == nullptr) {
        return index;
    }
    // On a border the later source wins: with sources from 0 to 2 and 2 to 5, t = 2 gives the
    // second. If the second began at 3, the first would be returned.
    if (std::fabs(t - sources()[index]->getTimelineEnd()) < kEpsilon && index + 1 < count() &&
        sources()[index + 1] != nullptr && sources()[index + 1]->getTimelineStart() <= t + kEpsilon) {
        return index + 1;
    }
    return index;
}

// True means that the next pair holds the following source, possibly as an empty one. With peek
// the cursor stays and the gap markers wait; without it the walk moves on. False means the lane is
// at its end, the window is passed, the run was stopped or, with peek, it is too early.
bool TrackRun::advanceBlock(bool peek) {
    if (pending) {
        if (peek) {
            return true;
        }
        pending = false;
        // The end of the old source is read before the cursor moves. The markers that were held
        // back at the peek follow now, after that source's last frame, so the lane's times keep
        // rising.
        const double previousEnd = sources()[cursor]->getTimelineEnd();
        ++cursor;
        pushGapMarkers(cursor, previousEnd);
        return true;
    }
    int candidate = 0;
    double rangeStart = windowStart;
    if (cursor < 0) {
        candidate = findBlockAt(windowStart);
        // The decoder that was current when the last run ended moves to the next pair, where
        // openBlock starts it; it can then go on with a file it still has open.
        slot->swap();
        if (candidate < count() && sources()[candidate] != nullptr &&
            sources()[candidate]->getTimelineStart() > windowStart + kEpsilon) {
            // A source that starts later is opened afresh.
            slot->next->waitIdle();
            slot->next->stop();
        }
    } else {
        candidate = cursor + 1;
        // The range starts where the previous source ends, so it includes a gap before the
        // candidate, for which openBlock pushes markers.
        rangeStart = sources()[cursor]->getTimelineEnd();
    }
    if (candidate >= count()) {
        return false;
    }
    PlayerSource* source = sources()[candidate];
    if (source != nullptr && source->getTimelineStart() > windowEnd + kEpsilon) {
        return false;
    }
    if (!peek) {
        cursor = candidate;
    }
    return openBlock(candidate, slot->next.get(), slot->nextQueue.get(), rangeStart, windowEnd - rangeStart, peek);
}

// A source that is empty or fails to open still returns true with a finished queue, so that the
// walk goes on to the one after it. False is kept for a source that must not be opened now.
bool TrackRun::openBlock(int index, ClipDecoder* clip, FrameQueue* queue, double rangeStart, double rangeLength,
                         bool peek) {
    PlayerSource* source = sources()[index];
    if (!peek) {
        pushGapMarkers(index, rangeStart);
    }
    // Sources that adjoin the one before, or need no decoder, are opened without regard to the
    // position; only video after a gap waits.
    bool followsOn = source == nullptr || !IsDecodable(source);
    if (!followsOn && index > 0 && sources()[index - 1] != nullptr) {
        followsOn = sources()[index - 1]->getTimelineEnd() + kEpsilon > source->getTimelineStart();
    }
    if (isVideo && !followsOn) {
        const double begins = source->getTimelineStart();
        std::unique_lock<std::mutex> guard(owner->positionLock);
        if (peek) {
            // A peek must not wait here, because the same thread still has frames of the current
            // source to pass on.
            if (begins > owner->videoPosition.load() + owner->lookAheadSeconds() + kEpsilon) {
                return false;
            }
        } else {
            // In the preview a source that begins at 20 s is held until the position reaches about
            // 17 s. The stopped flag is part of the condition so that stop can end the wait.
            owner->positionChanged.wait(guard, [&] {
                return owner->videoPosition.load() + owner->lookAheadSeconds() > begins - kEpsilon ||
                       owner->stopped.load();
            });
        }
    }
    if (stopped()) {
        return false;
    }
    auto* media = dynamic_cast<MediaSource*>(source);
    CSpeedAttribute* speed = media != nullptr ? media->getSpeedAttribute() : nullptr;
    if (media == nullptr || !IsDecodable(source) || speed == nullptr || source->getFileDuration() <= kEpsilon) {
        return markEmpty(queue);
    }
    const double start = source->getStart();
    // A source that the range enters in the middle starts there and not at its beginning, and the
    // end is cut in the same way where the range stops first.
    const double localStart = source->getTimelineStart() > rangeStart ? start : source->timelineToLocal(rangeStart);
    const double rangeEnd = rangeStart + rangeLength;
    const double localEnd =
        rangeEnd > source->getTimelineEnd() ? start + source->getFileDuration() : source->timelineToLocal(rangeEnd);
    // The place within the source is first moved to play time, then mapped to file time: with
    // start 10, file start 5 and local time 12 the speed attribute is asked about 12 - 10 + 5 = 7.
    const double fileStart = speed->playTimeToFileTime(localStart - start + source->getFileStart());
    const double fileEnd = speed->playTimeToFileTime(localEnd - start + source->getFileStart());
    speed->setCachedNode(fileStart);
    const double decodeStart = speed->mapReverseRangeStart(fileStart, fileEnd);
    // The queue may still hold frames and the finish mark of the source that used it before; with
    // the mark left on, this source would seem to be over at once.
    queue->clear();
    queue->clearFinish();
    FileFmt* file = media->getMediaFile();
    auto* video = dynamic_cast<VideoSource*>(source);
    if (video != nullptr && video->isHeic()) {
        AVFrame* picture = file != nullptr ? LoadHeifFrame(file->path) : nullptr;
        if (picture == nullptr) {
            return markEmpty(queue);
        }
        // The single picture is stamped 0 in microseconds, and pushVFrame reads its time through
        // this time base.
        file->timeBase = AVRational{1, 1000000};
        picture->pts = 0;
        queue->push(picture);
        queue->finish();
        return true;
    }
    double length = fileEnd - fileStart;
    // A range that maps to almost no file time is stretched to a millisecond, so that the decoder
    // is not asked for an empty one.
    if (length < kEpsilon) {
        length = 0.001;
    }
    // Read before the wait below, so that the recorded opening shows the position at which the
    // source's turn came.
    const double position = owner->videoPosition.load();
    // This decoder may still be busy with an earlier source, and the preview box set next is meant
    // for the new range only.
    clip->waitIdle();
    // The shape copied on the editing thread: the attribute itself may be under edit right now.
    const PreviewShape shape = video != nullptr ? video->previewShape() : PreviewShape{};
    const auto [boxWidth, boxHeight] = PreviewBoxOf(shape, owner->previewWidth.load(), owner->previewHeight.load());
    clip->setPreviewBox(boxWidth, boxHeight);
    // Only an export's video can pass its decoder on. The last argument of start tells whether the
    // source after this one continues in the same file.
    DecoderHandover* handover = owner->exportMode && isVideo ? &slot->handover : nullptr;
    if (!clip->start(speed, file, queue, decodeStart, length, handover, nextFollowsInItsFile(index))) {
        markEmpty(queue);
    }
    if (video != nullptr) {
        std::lock_guard<std::mutex> guard(owner->openingLock);
        owner->openings.push_back({source->getTimelineStart(), position, clip->lastStartDecodedOn()});
    }
    return true;
}

void TrackRun::pushGapMarkers(int index, double t) {
    PlayerSource* source = sources()[index];
    if (source == nullptr) {
        return;
    }
    const double local = std::max(0.0, source->timelineToLocal(t));
    // No gap, or one too small to matter, needs no markers.
    if (source->getStart() - local < kEpsilon) {
        return;
    }
    const double scale = isVideo ? 1e6 : static_cast<double>(kAudioSampleRate);
    // Rounded: a marker time is exact, unlike a decoded frame's.
    PushMarker(frameQueue, std::llround(source->timelineToParent(t + 0.001) * scale));
    PushMarker(frameQueue, std::llround((source->getStart() - 0.001) * scale));
}

// Turns the frame's time from file ticks into microseconds of the lane and queues the frame. The
// caller gives the frame away: it is either pushed or freed here.
bool TrackRun::pushVFrame(AVFrame* frame, bool first, bool last, int index, bool& nearEnd) {
    PlayerSource* source = sources()[index];
    auto* media = dynamic_cast<MediaSource*>(source);
    // The source travels with the frame, so that the consumer can tell which one it belongs to.
    frame->opaque = source;
    FileFmt* file = media != nullptr ? media->getMediaFile() : nullptr;
    const AVRational timeBase = file != nullptr && file->timeBase.num > 0 && file->timeBase.den > 0
                                    ? file->timeBase
                                    : AVRational{1, 1000000};
    const double fileTime = static_cast<double>(frame->pts) * av_q2d(timeBase);
    CSpeedAttribute* speed = media != nullptr ? media->getSpeedAttribute() : nullptr;
    const bool picture = file != nullptr && file->kind == FILE_KIND_PICTURE;
    // The time of a still picture is taken as it is; the speed only bends the time of moving
    // files.
    const double playTime = picture || speed == nullptr ? fileTime : speed->fileTimeToPlayTime(fileTime, false);
    const double start = source->getStart();
    // The way back from the mapping in openBlock: with start 10 and file start 5, a play time of 7
    // gives the local time 12.
    const double local = start + playTime - source->getFileStart();
    if (local > start + source->getFileDuration() - (owner->exportMode ? kExportPreopenSec : kPreopenSec)) {
        nearEnd = true;
    }
    frame->pts = static_cast<int64_t>(local * 1e6);
    if (first) {
        // A run that begins inside the source stamps the first frame at the window's start,
        // otherwise at the source's own, so there is no hole before it.
        const double later = std::max(source->getTimelineStart(), windowStart);
        const double reference = later - start >= kEpsilon ? source->timelineToLocal(later) : start;
        frame->pts = StampFirstFrame(frame->pts, reference);
    }
    if (last && index + 1 < count() && sources()[index + 1] != nullptr) {
        const double successorStart = sources()[index + 1]->getStart();
        const double scaledEnd = source->getEnd(true);
        // The last frame is dropped if it falls on or after the successor's start, where it would
        // get in the way of that source's first frame. It is dropped too when it sits exactly on
        // the scaled end with a gap behind it. Both count as handled, so true is returned.
        if (local > successorStart - kEpsilon ||
            (successorStart - scaledEnd >= kEpsilon && std::fabs(local - scaledEnd) < kEpsilon)) {
            av_frame_free(&frame);
            return true;
        }
    }
    return frameQueue->push(frame);
}

// Sends the samples through the speed filter and, where the property asks for it, the pitch
// filter, and queues the result with a time in samples. True also covers a frame that yields
// nothing; false comes only from the lane's queue.
bool TrackRun::pushAFrame(AVFrame* frame, bool first, bool last, int index) {
    auto* source = dynamic_cast<MediaSource*>(sources()[index]);
    CSpeedAttribute* speed = source != nullptr ? source->getSpeedAttribute() : nullptr;
    AudioSpeedBasic* filter = speed != nullptr ? speed->getAudioSpeedFilter() : nullptr;
    if (filter == nullptr) {
        return true;
    }
    auto* property = dynamic_cast<ItemAudioProperty*>(source->getAttribute());
    const double start = source->getStart();
    const int32_t rate = owner->sampleRate.load();
    if (first) {
        // A run that begins 3 s into a source starts both filters at 3 s, so their positions agree
        // with the samples that arrive first.
        const double position = std::max(start, windowStart);
        filter->initAudioSpeed(position - start);
        if (property != nullptr) {
            property->resetPitchShift(position - start);
        }
    }
    if (frame->nb_samples <= 0) {
        return true;
    }
    AVFrame* filtered = filter->audioSpeedFilter(frame->data[0], frame->nb_samples, last);
    if (filtered == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:audioSpeed->audioSpeedFilter:frameFilter is null");
        return true;
    }
    // The filters count from the start of the source; this moves them to the lane's time. A source
    // at 2 s adds 88200 samples at 44100 Hz.
    const auto offset = static_cast<int64_t>(start * rate);
    if (property == nullptr || property->getPitchType() == 1) {
        if (filtered->nb_samples <= 0) {
            av_frame_free(&filtered);
            return true;
        }
        filtered->pts += offset;
        return frameQueue->push(filtered);
    }
    // An empty block is passed over, except on the last frame: the pitch filter must still get its
    // call with last set.
    if (filtered->nb_samples <= 0 && !last) {
        av_frame_free(&filtered);
        return true;
    }
    // Read before the filter runs, since it is the time of this block's first sample.
    const long position = property->getPitchShiftPosition();
    AudioSampleBuffer shifted;
    property->pitchShiftFilter(reinterpret_cast<const float*>(filtered->data[0]), filtered->nb_samples, shifted, last);
    av_frame_free(&filtered);
    constexpr int kStereoBytes = 2 * static_cast<int>(sizeof(float));
    // A stereo frame of floats takes 8 bytes, so 8192 bytes make 1024 frames.
    const int frames = static_cast<int>(shifted.size() / kStereoBytes);
    if (frames < 1) {
        return true;
    }
    AVFrame* output = av_frame_alloc();
    if (output == nullptr) {
        return true;
    }
    // Format, sample count and layout must be set before av_frame_get_buffer, which works out the
    // buffer's size from them.
    output->format = AV_SAMPLE_FMT_FLT;
    output->sample_rate = 44100;
    output->nb_samples = frames;
    av_channel_layout_default(&output->ch_layout, 2);
    if (av_frame_get_buffer(output, 0) < 0) {
        FW_LOG(LOG_ERROR, "av_frame_get_buffer");
        av_frame_free(&output);
        return true;
    }
    if (av_frame_make_writable(output) < 0) {
        FW_LOG(LOG_ERROR, "av_frame_make_writable");
        av_frame_free(&output);
        return true;
    }
    memcpy(output->data[0], shifted.data(), static_cast<size_t>(frames) * kStereoBytes);
    output->pts = position + offset;
    return frameQueue->push(output);
}

TimelineDecoder::TimelineDecoder(bool exportModeIn, ItemWatcher* watcher)
    : itemWatcher(watcher), exportMode(exportModeIn) {}

TimelineDecoder::~TimelineDecoder() {
    // The order matters: stop wakes the threads, wait joins them, and only then are the slots
    // deleted.
    stop();
    wait();
    clear();
}

void TimelineDecoder::setVideoParameters(int32_t width, int32_t height, int32_t format, double rate) {
    // Values out of range leave the earlier setting in place, so a caller can change one parameter
    // by itself. An export ignores the size.
    if (!exportMode && width >= 0 && height >= 0) {
        previewWidth.store(width);
        previewHeight.store(height);
    }
    if (rate > kEpsilon) {
        frameRate.store(rate);
    }
    if (format >= 0) {
        pixelFormat.store(format);
    }
}

void TimelineDecoder::setAudioParameters(int64_t layout, int32_t rate, int32_t format) {
    channelLayout.store(layout);
    sampleRate.store(rate);
    sampleFormat.store(format);
}

void TimelineDecoder::decode(const std::vector<MediaList*>* videoLists, const std::vector<MediaList*>* audioLists,
                             double start, double duration) {
    std::lock_guard<std::mutex> slots(slotLock);
    const size_t videoCount = videoLists != nullptr ? videoLists->size() : 0;
    const size_t audioCount = audioLists != nullptr ? audioLists->size() : 0;
    // Slots are added but not removed here, so lane i finds the decoders it had in the last run,
    // if they were kept.
    while (videoSlots.size() < videoCount) {
        videoSlots.push_back(new TrackDecoderSlot());
    }
    while (audioSlots.size() < audioCount) {
        audioSlots.push_back(new TrackDecoderSlot());
    }
    {
        std::lock_guard<std::mutex> guard(openingLock);
        openings.clear();
    }
    {
        std::lock_guard<std::mutex> guard(positionLock);
        stopped.store(false);
        // Starting the position at the window's start lets the sources near it open before the
        // consumer has reported anything.
        videoPosition.store(start);
        audioPosition.store(start);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool video = pass == 0;
        const std::vector<MediaList*>* lists = video ? videoLists : audioLists;
        std::vector<TrackDecoderSlot*>& slotList = video ? videoSlots : audioSlots;
        for (size_t i = 0; lists != nullptr && i < lists->size(); ++i) {
            MediaList* list = (*lists)[i];
            if (list == nullptr) {
                FW_LOG(LOG_ERROR, "timeline decoder: lane %zu has no list", i);
                continue;
            }
            TrackDecoderSlot* slot = slotList[i];
            if (slot->thread.joinable()) {
                slot->thread.join();  // the caller should have waited; never leave a thread unowned
            }
            {
                std::lock_guard<std::mutex> guard(slot->mutex);
                // The end of the last run switched these queues off, so they are switched on
                // before the thread starts. The lane's own queue is not: if it is inactive, the
                // run ends at once.
                slot->currentQueue->setActive(true);
                slot->nextQueue->setActive(true);
                if (video && exportMode) {
                    // Every decoded picture waiting in a queue keeps a buffer of its decoder's pool.
                    for (FrameQueue* queue : {slot->currentQueue.get(), slot->nextQueue.get(), &list->frameQueue()}) {
                        queue->setByteBudget(kExportVideoQueueBytes, &FrameBufferBytes);
                    }
                }
            }
            slot->thread = std::thread(&TimelineDecoder::runTrack, this, slot, list, video, start, duration);
        }
    }
}

void TimelineDecoder::runTrack(TrackDecoderSlot* slot, MediaList* list, bool isVideo, double start, double duration) {
    // Nothing parked in an earlier run may be picked up in this one.
    slot->handover.release();
    {
        std::lock_guard<std::mutex> guard(slot->mutex);
        for (std::unique_ptr<ClipDecoder>* decoder : {&slot->current, &slot->next}) {
            // Decoders are created on the first run of a slot, or after a lane that played to its
            // end let them go; otherwise they are reused with fresh parameters.
            if (!*decoder) {
                *decoder = std::make_unique<ClipDecoder>(itemWatcher, exportMode);
                decodersCreated.fetch_add(1);
            }
            if (isVideo) {
                (*decoder)->setVideoParameters(pixelFormat.load(), frameRate.load());
            } else {
                (*decoder)->setAudioParameters(channelLayout.load(), sampleRate.load(), sampleFormat.load());
            }
        }
    }
    TrackRun track{this, slot, list, &list->frameQueue(), isVideo, start, start + duration};
    track.run();
    // An active queue means that the consumer still listens, so it gets the finish mark; one
    // switched off from outside is left alone.
    const bool active = track.frameQueue->isActive();
    slot->deactivateQueues();
    // A decoder parks only while its queue is active: nothing is parked after this.
    slot->handover.release();
    if (active) {
        track.frameQueue->finish();
    }
    // After a stop the decoders stay in the slot for the next decode call.
    if (active && !stopped.load()) {
        // The lane ran out of sources: its decoders are not needed again.
        std::lock_guard<std::mutex> guard(slot->mutex);
        slot->current.reset();
        slot->next.reset();
    }
}

double TimelineDecoder::lookAheadSeconds() const { return exportMode ? kExportLookAheadSec : kLookAheadSec; }

void TimelineDecoder::setVideoPosition(double seconds) {
    // The change is made under the lock so that it cannot slip in between a waiter's test and its
    // sleep, which would lose the wake-up.
    std::lock_guard<std::mutex> guard(positionLock);
    videoPosition.store(seconds);
    positionChanged.notify_all();
}

void TimelineDecoder::setAudioPosition(double seconds) {
    std::lock_guard<std::mutex> guard(positionLock);
    audioPosition.store(seconds);
    positionChanged.notify_all();
}

// Returns without waiting for the threads. The flag ends a wait for the position, and switching
// the queues off releases a thread that waits for a decoded frame.
void TimelineDecoder::stop() {
    {
        std::lock_guard<std::mutex> guard(positionLock);
        stopped.store(true);
        positionChanged.notify_all();
    }
    std::lock_guard<std::mutex> slots(slotLock);
    for (const auto* slotList : {&videoSlots, &audioSlots}) {
        for (TrackDecoderSlot* slot : *slotList) {
            slot->deactivateQueues();
        }
    }
}

void TimelineDecoder::wait() {
    std::lock_guard<std::mutex> slots(slotLock);
    for (const auto* slotList : {&videoSlots, &audioSlots}) {
        for (TrackDecoderSlot* slot : *slotList) {
            // The track thread first: it deactivates the clip decoders' queues when it ends, after
            // which they come to rest.
            if (slot->thread.joinable()) {
                slot->thread.join();
            }
            slot->waitDecodersIdle();
        }
    }
}

void TimelineDecoder::clear() {
    std::lock_guard<std::mutex> slots(slotLock);
    for (auto* slotList : {&videoSlots, &audioSlots}) {
        for (TrackDecoderSlot* slot : *slotList) {
            destroySlot(slot);
        }
        slotList->clear();
    }
}

std::vector<TimelineDecoder::Opening> TimelineDecoder::videoOpenings() const {
    std::lock_guard<std::mutex> guard(openingLock);
    return openings;
}

size_t TimelineDecoder::clipDecoderCount() const {
    // The slot lock is taken before a slot's mutex, as everywhere here; the opposite order could
    // deadlock.
    std::lock_guard<std::mutex> slots(slotLock);
    size_t total = 0;
    for (const auto* slotList : {&videoSlots, &audioSlots}) {
        for (TrackDecoderSlot* slot : *slotList) {
            std::lock_guard<std::mutex> guard(slot->mutex);
            total += (slot->current ? 1 : 0) + (slot->next ? 1 : 0);
        }
    }
    return total;
}

void TimelineDecoder::destroySlot(TrackDecoderSlot* slot) {
    slot->deactivateQueues();
    if (slot->thread.joinable()) {
        slot->thread.join();
    }
    {
        std::lock_guard<std::mutex> guard(slot->mutex);
        // The decoders go before the slot is deleted, because the slot's members are destroyed in
        // reverse order: the queues would go first, while a decoder could still refer to one.
        slot->current.reset();
        slot->next.reset();
    }
    delete slot;
}
