#include "player/TimelineDecoder.h"

#include <thread>

struct TrackDecoderSlot {
    std::thread thread;
};

TimelineDecoder::TimelineDecoder(bool exportModeIn, ItemWatcher* watcher) : itemWatcher(watcher), exportMode(exportModeIn) {}

TimelineDecoder::~TimelineDecoder() { clear(); }

void TimelineDecoder::setVideoParameters(int32_t, int32_t, int32_t format, double rate) {
    if (rate > 1e-6) {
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

void TimelineDecoder::decode(const std::vector<MediaList*>*, const std::vector<MediaList*>*, double start, double) {
    std::lock_guard<std::mutex> lock(positionLock);
    stopped.store(false);
    videoPosition.store(start);
    audioPosition.store(start);
}

void TimelineDecoder::setVideoPosition(double seconds) {
    std::lock_guard<std::mutex> lock(positionLock);
    videoPosition.store(seconds);
    positionChanged.notify_all();
}

void TimelineDecoder::setAudioPosition(double seconds) {
    std::lock_guard<std::mutex> lock(positionLock);
    audioPosition.store(seconds);
    positionChanged.notify_all();
}

void TimelineDecoder::stop() {
    std::lock_guard<std::mutex> lock(positionLock);
    stopped.store(true);
    positionChanged.notify_all();
}

void TimelineDecoder::wait() {}

void TimelineDecoder::clear() {
    std::lock_guard<std::mutex> lock(slotLock);
    for (TrackDecoderSlot* slot : videoSlots) {
        destroySlot(slot);
    }
    for (TrackDecoderSlot* slot : audioSlots) {
        destroySlot(slot);
    }
    videoSlots.clear();
    audioSlots.clear();
}

size_t TimelineDecoder::clipDecoderCount() const { return 0; }

void TimelineDecoder::runTrack(TrackDecoderSlot*, MediaList*, bool, double, double) {}

void TimelineDecoder::destroySlot(TrackDecoderSlot* slot) {
    if (slot->thread.joinable()) {
        slot->thread.join();
    }
    delete slot;
}
