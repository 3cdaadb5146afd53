#pragma once
// One media file range decoded forwards or backwards: the clip's speed attribute says which of the
// two decoders the range goes to.

#include <cstdint>

#include "player/ForwardDecoder.h"
#include "player/ReverseDecoder.h"

class CSpeedAttribute;

class ClipDecoder {
public:
    ClipDecoder(ItemWatcher* itemWatcher, bool exportMode) : forward(itemWatcher, exportMode), reverse(itemWatcher, exportMode) {}

    void setVideoParameters(int32_t pixelFormat, double frameRate) {
        forward.setVideoParameters(pixelFormat, frameRate);
        reverse.setVideoParameters(pixelFormat, frameRate);
    }
    // Only forward decoding reduces frames for the preview.
    void setPreviewBox(int width, int height) { forward.setPreviewBox(width, height); }
    void setAudioParameters(int64_t channelLayout, int32_t sampleRate, int32_t sampleFormat) {
        forward.setAudioParameters(channelLayout, sampleRate, sampleFormat);
        reverse.setAudioParameters(channelLayout, sampleRate, sampleFormat);
    }
    // True when decoding began; otherwise the queue is marked finished. An export's forward range
    // may decode on from the state of the range before it, parked in `handover`, and park its own
    // there with `parkAtEnd` (see ForwardDecoder::start); a reversed range lets go of what it holds.
    bool start(CSpeedAttribute* speed, FileFmt* file, FrameQueue* queue, double fileStart, double length,
               DecoderHandover* handover = nullptr, bool parkAtEnd = false);
    void waitIdle() { reverseUsed ? reverse.waitIdle() : forward.waitIdle(); }
    bool isIdle() { return reverseUsed ? reverse.isIdle() : forward.isIdle(); }
    void stop() {
        reverse.stop();
        forward.stop();
    }
    bool usedReverse() const { return reverseUsed; }
    bool lastStartDecodedOn() { return !reverseUsed && forward.lastStartDecodedOn(); }

private:
    ForwardDecoder forward;
    ReverseDecoder reverse;
    bool reverseUsed = false;
};
