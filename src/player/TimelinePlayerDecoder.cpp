// The timeline decoder as a player's task thread drives it.

#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "player/IPlayerDecoder.h"
#include "player/TimelineDecoder.h"

namespace {

// Forwards each call unchanged to one TimelineDecoder built in player mode, so the same rules hold
// for users of the interface: one caller thread, and a run has to be waited for before the next
// `decode`.
class TimelinePlayerDecoder final : public IPlayerDecoder {
public:
    // The audio format is fixed here, before any `decode` can run, because the decoder's own
    // layout and sample format start at -1.
    explicit TimelinePlayerDecoder(ItemWatcher* watcher) : decoder(false, watcher) {
        // Stereo in FFmpeg's default layout, 44100 Hz, packed 32-bit float.
        decoder.setAudioParameters(static_cast<int64_t>(AV_CH_LAYOUT_STEREO), 44100, AV_SAMPLE_FMT_FLT);
    }

    void setVideoParameters(int width, int height, int pixelFormat, double frameRate) override {
        decoder.setVideoParameters(width, height, pixelFormat, frameRate);
    }
    void decode(const std::vector<MediaList*>& videoLists, const std::vector<MediaList*>& audioLists, double start,
                double duration) override {
        // The decoder accepts null lists, but references always give it real vectors; a lane kind
        // that isn't wanted comes as an empty vector.
        decoder.decode(&videoLists, &audioLists, start, duration);
    }
    void setVideoPosition(double seconds) override { decoder.setVideoPosition(seconds); }
    void setAudioPosition(double seconds) override { decoder.setAudioPosition(seconds); }
    void stop() override { decoder.stop(); }
    void wait() override { decoder.wait(); }
    void clear() override { decoder.clear(); }

private:
    TimelineDecoder decoder;
};

}  // namespace

std::unique_ptr<IPlayerDecoder> makeTimelinePlayerDecoder(ItemWatcher* watcher) {
    return std::make_unique<TimelinePlayerDecoder>(watcher);
}
