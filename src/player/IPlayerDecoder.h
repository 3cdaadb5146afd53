#pragma once
// What a player's task thread asks of the decoder that fills the frame queues of its source maps'
// media lanes. The timeline decoder is the real one; the task thread calls every operation.

#include <memory>
#include <vector>

class ItemWatcher;
class MediaList;

class IPlayerDecoder {
public:
    virtual ~IPlayerDecoder() = default;

    // A frame rate of 0 or less keeps the current one; negative sizes and formats are ignored.
    virtual void setVideoParameters(int width, int height, int pixelFormat, double frameRate) = 0;
    // Starts decoding every lane over [start, start + duration] (main-timeline seconds).
    virtual void decode(const std::vector<MediaList*>& videoLists, const std::vector<MediaList*>& audioLists,
                        double start, double duration) = 0;
    // The consumers' positions; the video position throttles how far ahead video lanes decode.
    virtual void setVideoPosition(double seconds) = 0;
    virtual void setAudioPosition(double seconds) = 0;
    // Brings every lane thread to rest; wait joins them.
    virtual void stop() = 0;
    virtual void wait() = 0;
    // Drops the lane decoders kept between runs (the lanes changed).
    virtual void clear() = 0;
};

// The timeline decoder in player mode over the player's item watcher, with stereo 44100 Hz float
// audio.
std::unique_ptr<IPlayerDecoder> makeTimelinePlayerDecoder(ItemWatcher* watcher);
