/*
 * Changes a clip's speed by stepping through its input at a fractional rate and blending
 * neighbouring frames, so the pitch moves with the speed. After initAudioSpeed, each
 * audioSpeedFilter call appends its block to a byte buffer, interpolates what it can and drops the
 * input used; the rest waits for the next call. At constant speed one step serves the whole run.
 * On a speed curve each segment has its own step and is processed only once all its input has
 * arrived.
 */
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"

namespace {
constexpr int kInitialCapacityBytes = 2048;
}

AudioSpeedRateInterpolate::AudioSpeedRateInterpolate()
    : inputBuffer(std::make_unique<unsigned char[]>(kInitialCapacityBytes)),
      inputCapacity(kInitialCapacityBytes) {}

AudioSpeedRateInterpolate::~AudioSpeedRateInterpolate() = default;

// inputSize is in bytes: with two channels of 4 bytes, 2048 bytes are 256 frames.
int AudioSpeedRateInterpolate::bufferedFrames() const {
    return inputSize / (channels * bytesPerSample);
}

void AudioSpeedRateInterpolate::appendInput(const void* bytes, int byteCount) {
    if (byteCount <= 0) {
        return;
    }
    // Both branches leave the waiting bytes at the front, which the append at inputSize relies on.
    // Moving them in place can overlap, hence memmove.
    if (inputSize + byteCount > inputCapacity) {
        inputCapacity = inputSize + byteCount;
        auto grown = std::make_unique<unsigned char[]>(static_cast<std::size_t>(inputCapacity));
        if (inputSize > 0) {
            std::memcpy(grown.get(), inputBuffer.get() + inputOffset, static_cast<std::size_t>(inputSize));
        }
        inputBuffer = std::move(grown);
        inputOffset = 0;
    } else if (inputOffset != 0) {
        std::memmove(inputBuffer.get(), inputBuffer.get() + inputOffset, static_cast<std::size_t>(inputSize));
        inputOffset = 0;
    }
    std::memcpy(inputBuffer.get() + inputSize, bytes, static_cast<std::size_t>(byteCount));
    inputSize += byteCount;
}

void AudioSpeedRateInterpolate::dropInput(long frames) {
    const long bytes = frames * channels * bytesPerSample;
    if (bytes >= inputSize) {
        inputOffset = 0;
        inputSize = 0;
        return;
    }
    if (bytes > 0) {
        inputOffset += static_cast<int>(bytes);
        inputSize -= static_cast<int>(bytes);
    }
}

// Loads the segment at curveStart and returns its length in seconds: negative if it ends before it
// starts, 0 if it is empty or its speed is not above 0.
double AudioSpeedRateInterpolate::nextSegment() {
    double end = 0.0;
    const double speed = speedAttribute->nextSpeedSegment(end, curveStart);
    if (end < 0.0) {
        end = speedAttribute->getFileTotalDuration();
    }
    const double d = end - curveStart;
    if (d < 0.0 || speed <= 0.0) {
        // A segment that ends before it starts is skipped: no frames, and the curve position
        // does not move backwards.
        segmentInput = 0;
        segmentOutput = 0;
        curveEnd = curveStart;
        return d < 0.0 ? d : 0.0;
    }
    if (d == 0.0) {
        curveEnd = curveStart;
        return d;
    }
    curveEnd = end;
    // The fraction of a frame cut off here goes into the next segment's input, so that many short
    // segments do not drift from the curve: 100.6 gives 100 frames and carries 0.6.
    const double x = d * kCurveRateHz + inputCarry;
    segmentInput = static_cast<long>(x);
    inputCarry = x - static_cast<double>(segmentInput);
    const double y = x / speed + outputCarry;
    segmentOutput = static_cast<long>(y);
    outputCarry = y - static_cast<double>(segmentOutput);
    return d;
}

void AudioSpeedRateInterpolate::initAudioSpeed(double startSec) {
    inputOffset = 0;
    inputSize = 0;
    phase = 0.0;
    inputCounter = 0;
    outputCounter = 0;
    outputPosition = static_cast<long>(sampleRate * startSec);
    if (speedAttribute->isVariableSpeed()) {
        // Taken from outputPosition rather than startSec, so the curve is entered at the whole
        // frame where the output begins.
        curveStart = speedAttribute->playTimeToFileTime(speedAttribute->getHandledCuttedStart() +
                                                        static_cast<double>(outputPosition) / kCurveRateHz);
        inputCarry = 0.0;
        outputCarry = 0.0;
        segmentInput = 0;
        segmentOutput = 0;
        if (nextSegment() < 0.0) {
            FW_LOG(LOG_ERROR, "audio-log:initAudioSpeed:speedDuration <= 0");
        }
        curveMode = 1;
    } else {
        step = speedAttribute->getConstantSpeed();
        curveMode = 0;
    }
    expectedLength = static_cast<long>(sampleRate * speedAttribute->GetDuration());
}

// Emits frames until at least `limit` input frames are passed, and keeps the fractional position
// in phase for the next call. It reads frame i + 1 too, so limit + 1 frames must be buffered, and
// stepFrames must be above 0 for the loop to end. From phase 0, step 1.5 and limit 3 give the
// positions 0 and 1.5, then stop at 3.
long AudioSpeedRateInterpolate::interpolate(double stepFrames, long limit, std::vector<float>& out) {
    const auto* in = reinterpret_cast<const float*>(inputBuffer.get() + inputOffset);
    long i = 0;
    long consumed = 0;
    double phi = phase;
    for (;;) {
        const float wNext = static_cast<float>(phi);
        const float wThis = static_cast<float>(1.0 - phi);
        const float* a = in + i * channels;
        const float* b = a + channels;
        for (int c = 0; c < channels; ++c) {
            out.push_back(a[c] * wThis + b[c] * wNext);
        }
        phi += stepFrames;
        const long advance = static_cast<long>(phi);
        phi -= static_cast<double>(advance);
        i += advance;
        consumed += advance;
        if (consumed >= limit) {
            break;
        }
    }
    phase = phi;
    return consumed;
}

int AudioSpeedRateInterpolate::interpolateLinearConstant(std::vector<float>& out) {
    const long frames = bufferedFrames();
    if (frames <= 1) {
        return 0;
    }
    const std::size_t before = out.size();
    const long consumed = interpolate(step, frames - 1, out);
    dropInput(consumed);
    return static_cast<int>((out.size() - before) / channels);
}

int AudioSpeedRateInterpolate::interpolateLinearCurve(std::vector<float>& out) {
    const std::size_t before = out.size();
    while (bufferedFrames() >= segmentInput) {
        const long in = segmentInput;
        const long outFrames = segmentOutput;
        if (in >= 2 && outFrames > 0) {
            // The limit in - 1 keeps the right-hand neighbour inside the segment. From phase 0,
            // 100 frames in and 50 out give step 2 and the positions 0 to 98.
            interpolate(static_cast<double>(in) / static_cast<double>(outFrames), in - 1, out);
            dropInput(in);
        } else if (outFrames == 0 || in == 1) {
            dropInput(in);
        } else {
            // Output is owed but there is no whole input frame: 0.5 frames at speed 0.25 make 0 in
            // and 2 out, filled with silence.
            out.insert(out.end(), static_cast<std::size_t>(outFrames) * channels, 0.0f);
        }
        curveStart = curveEnd;
        if (nextSegment() <= 0.0) {
            FW_LOG(LOG_WARN, "audio-log:interpolateLinearCurve speedDuration <= 0");
            break;
        }
    }
    return static_cast<int>((out.size() - before) / channels);
}

AVFrame* AudioSpeedRateInterpolate::audioSpeedFilter(const void* frames, int count, bool last) {
    AVFrame* frame = newOutputFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    // Once the clip's full length is out, further input is neither buffered nor counted and the
    // frame stays empty.
    if (outputPosition >= expectedLength) {
        if (last) {
            FW_LOG(LOG_DEBUG, "audio-log:AudioSpeedRateInterpolateaudioSpeedFilter:in=%ld,out=%ld",
                   inputCounter, outputCounter);
        }
        return frame;
    }
    appendInput(frames, std::max(0, count) * channels * bytesPerSample);
    inputCounter += std::max(0, count);
    std::vector<float> produced;
    const int n = curveMode != 0 ? interpolateLinearCurve(produced) : interpolateLinearConstant(produced);

    frame->pts = outputPosition;
    if (!last) {
        if (n > 0) {
            fillFrame(frame, produced.data(), n);
            outputPosition += n;
        }
    } else {
        const long owed = expectedLength - outputPosition;
        long emit = 0;
        if (curveMode != 0) {
            emit = std::min<long>(n, owed);
        } else {
            // Constant speed ends exactly on the clip's length: pad with silence when short.
            emit = owed;
            // Also cuts a surplus: with 1000 frames owed, 900 produced get 100 silent ones and
            // 1100 lose the last 100. A curve run is cut the same way but not padded.
            produced.resize(static_cast<std::size_t>(owed) * channels, 0.0f);
        }
        if (emit > 0) {
            fillFrame(frame, produced.data(), static_cast<int>(emit));
        }
        outputPosition += emit;
        FW_LOG(LOG_DEBUG, "audio-log:audioSpeedFilter:in=%ld,out=%ld", inputCounter, outputCounter);
    }
    outputCounter += frame->nb_samples;
    return frame;
}
