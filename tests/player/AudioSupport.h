#pragma once
// Audio source maps for the merge and player tests: tracks of one audio clip each whose frame
// queues the test fills by hand.

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MergeSupport.h"
#include "player/SourceMap.h"
#include "support/LogCapture.h"

struct AudioMap {
    AudioMap() = default;
    AudioMap(const AudioMap&) = delete;
    AudioMap& operator=(const AudioMap&) = delete;
    ~AudioMap() {
        for (FrameQueue* queue : queues) {
            queue->setActive(false);
        }
        for (std::thread& feeder : feeders) {
            feeder.join();
        }
    }

    // Feeds the queue from a thread of its own (queues hold 7 frames): frames of `perFrame`
    // samples of `value` covering [from, from + total) samples, then the end.
    void Feed(FrameQueue& queue, int64_t from, int64_t total, int perFrame, float value);

    SourceMap map;
    std::vector<AudioSource*> clips;
    std::vector<FrameQueue*> queues;

    // Adds a track with one clip over [start, start + length] seconds.
    FrameQueue& AddTrack(double start, double length, ObjectAttribute* attribute = nullptr) {
        auto* track = new SourceTrack();
        map.addTrack(track);
        auto* clip = new AudioSource(nullptr, nullptr, nullptr, nullptr, attribute);
        clip->setTimes(start, length, 0, length);
        clips.push_back(clip);
        auto* lane = new MediaList();
        lane->sources.push_back(clip);
        clip->setTrack(track);
        track->mediaLists().push_back(lane);
        queues.push_back(&lane->frameQueue());
        return lane->frameQueue();
    }

    std::vector<std::thread> feeders;
};

// Frames of `perFrame` samples of `value` covering [from, from + total) samples, queued and finished
// on the calling thread.
inline void FeedConstant(FrameQueue& queue, int64_t from, int64_t total, int perFrame, float value) {
    for (int64_t at = from; at < from + total; at += perFrame) {
        const int samples = static_cast<int>(std::min<int64_t>(perFrame, from + total - at));
        queue.push(AudioFrame(at, samples, value));
    }
    queue.finish();
}

inline const float* Samples(const AudioSampleBuffer& block) {
    return reinterpret_cast<const float*>(block.data());
}

inline size_t CountLines(const LogCapture& log, const std::string& text) {
    size_t count = 0;
    for (const LoggedLine& line : log.All()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

inline void AudioMap::Feed(FrameQueue& queue, int64_t from, int64_t total, int perFrame, float value) {
    feeders.emplace_back([&queue, from, total, perFrame, value] { FeedConstant(queue, from, total, perFrame, value); });
}
