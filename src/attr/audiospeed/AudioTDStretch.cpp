/*
 * Changes the tempo of interleaved float audio without changing its pitch: it copies sequences of
 * input, cross-fades each into the tail of the one before, and moves the input on by about tempo
 * times what was put out. putSamples fills inputBuffer, the process methods run while it holds
 * enough frames, and pMidBuffer carries the tail between sequences and calls. One loop serves a
 * constant tempo, one a curve cut up by setCurveSegment, and one places detected onsets on their
 * due output frames. setParameters, setTempo and setChannels recompute the lengths these loops
 * share.
 */
#include "attr/audiospeed/AudioTDStretch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "attr/audiospeed/AudioTDStretchSSE.h"

namespace {

constexpr int kMaxSampleRate = 192000;
constexpr int kMaxChannels = 16;

// Automatic sequence and seek window lengths as functions of the tempo.
constexpr double kAutoSeqA = 106.66666666666667;
// Both lengths fall as the tempo rises and reach their limits at 0.5 and 2.0. At tempo 1 the
// sequence is 106.67 - 33.33 = 73.3, rounded to 73 ms, and the seek window 21.67 - 3.33 = 18.3,
// rounded to 18 ms.
constexpr double kAutoSeqB = -33.333333333333336;
constexpr double kAutoSeqMin = 40.0;
constexpr double kAutoSeqMax = 90.0;
constexpr double kAutoSeekA = 21.666666666666668;
constexpr double kAutoSeekB = -3.3333333333333335;
constexpr double kAutoSeekMin = 15.0;
constexpr double kAutoSeekMax = 20.0;

// A parabola over the seek window that favours offsets near its middle: the weight is 1 there and
// 0.75 at offset 0, where t is -1. A shift of 1 moves the peak by half a frame.
double quadraticWeight(int i, int seekLength, int shift) {
    const double t = static_cast<double>(2 * i - seekLength - shift) / seekLength;
    return 1.0 - 0.25 * t * t;
}

}  // namespace

// Picks the implementation at compile time. The tagged new is needed because the plain one of this
// class throws.
AudioTDStretch* AudioTDStretch::newInstance() {
#if defined(__SSE__) || defined(__x86_64__)
    return new (InstanceTag{}) AudioTDStretchSSE();
#else
    return new (InstanceTag{}) AudioTDStretch();
#endif
}

void* AudioTDStretch::operator new(std::size_t /*size*/) {
    throw std::runtime_error(
        "Error in AudioTDStretch::new: Don't use 'new AudioTDStretch' directly, use 'newInstance' member "
        "instead!");
}

// Defined here, not inline, so that the compiler pairs every delete with the class's own allocation
// functions rather than with the global ones they forward to.
void AudioTDStretch::operator delete(void* p) {
    ::operator delete(p);
}

void* AudioTDStretch::operator new(std::size_t size, InstanceTag) {
    return ::operator new(size);
}

// The counterpart of the tagged new: the language calls it when a constructor throws after that
// allocation, so the memory is released.
void AudioTDStretch::operator delete(void* p, InstanceTag) {
    ::operator delete(p);
}

AudioTDStretch::AudioTDStretch() : AudioFIFOProcessor(nullptr) {
    // The pipe is set here rather than passed to the base, because outputBuffer is not yet
    // constructed while the base constructor runs.
    setOutPipe(&outputBuffer);
    setParameters(44100, 0, 0, 8);
    setTempo(1.0);
    clear();
}

AudioTDStretch::~AudioTDStretch() = default;

// A positive value sets a parameter and a negative one keeps it. Zero switches the sequence or
// seek window to its automatic length, but keeps the rate or overlap. The rate check comes first,
// so a throw leaves the settings unchanged.
void AudioTDStretch::setParameters(int rate, int seqMs, int seekMs, int ovlMs) {
    if (rate > kMaxSampleRate) {
        throw std::runtime_error("Error: Excessive samplerate");
    }
    if (rate > 0) {
        sampleRate = rate;
    }
    if (ovlMs > 0) {
        overlapMs = ovlMs;
    }
    if (seqMs > 0) {
        sequenceMs = seqMs;
        bAutoSeqSetting = false;
    } else if (seqMs == 0) {
        bAutoSeqSetting = true;
    }
    if (seekMs > 0) {
        seekWindowMs = seekMs;
        bAutoSeekSetting = false;
    } else if (seekMs == 0) {
        bAutoSeekSetting = true;
    }
    calcSeqParameters();
    calculateOverlapLength(overlapMs);
    // Repeats the length calculation with the overlap just computed. The call above still used the
    // old overlap for its lower bound, and nominalSkip and sampleReq depend on the new one.
    setTempo(tempo);
}

// Reports 0 for an automatic length, so passing the values back to setParameters keeps the
// automatic mode. A null pointer skips its value.
void AudioTDStretch::getParameters(int* rate, int* seqMs, int* seekMs, int* ovlMs) const {
    if (rate != nullptr) {
        *rate = sampleRate;
    }
    if (seqMs != nullptr) {
        *seqMs = bAutoSeqSetting ? 0 : sequenceMs;
    }
    if (seekMs != nullptr) {
        *seekMs = bAutoSeekSetting ? 0 : seekWindowMs;
    }
    if (ovlMs != nullptr) {
        *ovlMs = overlapMs;
    }
}

void AudioTDStretch::calcSeqParameters() {
    if (bAutoSeqSetting) {
        const double seq = std::clamp(kAutoSeqA + kAutoSeqB * tempo, kAutoSeqMin, kAutoSeqMax);
        sequenceMs = static_cast<int>(seq + 0.5);
    }
    if (bAutoSeekSetting) {
        const double seek = std::clamp(kAutoSeekA + kAutoSeekB * tempo, kAutoSeekMin, kAutoSeekMax);
        seekWindowMs = static_cast<int>(seek + 0.5);
    }
    // At least two overlaps, so the straight part between the two cross-fades is never negative.
    // At 44100 Hz, 40 ms gives 1764 frames; with an overlap of 352 the straight part is 1764 - 704
    // = 1060.
    seekWindowLength = std::max(sampleRate * sequenceMs / 1000, 2 * overlapLength);
    seekLength = sampleRate * seekWindowMs / 1000;
}

void AudioTDStretch::acceptNewOverlapLength(int newOverlapLength) {
    const int previous = overlapLength;
    overlapLength = newOverlapLength;
    // Only a longer overlap gets a new buffer, which starts zeroed and loses the saved tail. An
    // equal or shorter one keeps the tail, so the sequence length can change in mid-stream without
    // a break.
    if (overlapLength > previous) {
        const std::size_t floats = static_cast<std::size_t>(channels) * overlapLength;
        const std::size_t bytes = floats * sizeof(float) + 16;
        pMidBufferUnaligned = std::make_unique<unsigned char[]>(bytes);  // zeroed
        const auto address = reinterpret_cast<std::uintptr_t>(pMidBufferUnaligned.get());
        // Rounds up to a multiple of 16, which the 16 spare bytes leave room for: an address
        // ending in 0x04 moves to 0x10. pMidBufferSize includes those spare bytes.
        pMidBuffer = reinterpret_cast<float*>((address + 15) & ~static_cast<std::uintptr_t>(15));
        pMidBufferSize = static_cast<long>(bytes);
    }
}

// At least 16 frames and a multiple of 8: at 44100 Hz, 8 ms gives 352 as it is, while 5 ms gives
// 220, cut to 216.
void AudioTDStretch::calculateOverlapLength(int ms) {
    int length = sampleRate * ms / 1000;
    if (length < 16) {
        length = 16;
    }
    length -= length % 8;
    acceptNewOverlapLength(length);
}

void AudioTDStretch::setTempo(double newTempo) {
    tempo = newTempo;
    calcSeqParameters();
    // A sequence puts out its length less one overlap, so the input moves on by tempo times that.
    // With 1764 and 352 frames at 1.5x the skip is 1.5 * 1412 = 2118, and sampleReq is max(2118 +
    // 352, 1764) + 661 = 3131 for a 15 ms seek window.
    nominalSkip = tempo * (seekWindowLength - overlapLength);
    const int intSkip = static_cast<int>(nominalSkip + 0.5);
    sampleReq = std::max(intSkip + overlapLength, seekWindowLength) + seekLength;
}

void AudioTDStretch::setChannels(int n) {
    if (n < 1 || n > kMaxChannels || n == channels) {
        return;
    }
    channels = n;
    inputBuffer.setChannels(n);
    outputBuffer.setChannels(n);
    curveBuffer.setChannels(n);
    onsetDetector.reset(n);
    detectorBase = inputConsumed + static_cast<long>(inputBuffer.numSamples());
    // Zero makes the overlap count as grown in the setParameters call below, which forces a buffer
    // sized for the new channel count.
    overlapLength = 0;
    setParameters(sampleRate, -1, -1, -1);
}

void AudioTDStretch::enableQuickSeek(bool enable) {
    bQuickSeek = enable;
}

bool AudioTDStretch::isQuickSeekEnabled() const {
    return bQuickSeek;
}

void AudioTDStretch::putSamples(const float* samples, uint numFrames) {
    inputBuffer.putSamples(samples, numFrames);
    if (onsetAlignment) {
        // The detector gets the same frames as inputBuffer, so its onset positions plus
        // detectorBase are positions in the whole input.
        onsetDetector.putSamples(samples, numFrames);
    }
}

void AudioTDStretch::setOnsetAlignment(bool on) {
    if (on && !onsetAlignment) {
        // Searching starts with the next input frame.
        detectorBase = inputConsumed + static_cast<long>(inputBuffer.numSamples());
        onsetDetector.reset(channels);
    }
    onsetAlignment = on;
}

void AudioTDStretch::clear() {
    outputBuffer.clear();
    clearInput();
    curveFraction = 0.0;
    skipFract = 0.0;
    outputAllowance = 0;
    inputAllowance = 0;
    // The counters are zeroed after clearInput, which adds the dropped frames to inputConsumed and
    // copies the sum to detectorBase.
    inputConsumed = 0;
    outputEmitted = 0;
    onsetPlayedTo = 0;
    detectorBase = 0;
}

// Dropped frames count as consumed, so absolute input positions stay valid. Output already
// produced stays, and the next sequence starts without a cross-fade because the saved tail is
// gone.
void AudioTDStretch::clearInput() {
    inputConsumed += static_cast<long>(inputBuffer.numSamples());
    inputBuffer.clear();
    if (pMidBuffer != nullptr) {
        std::memset(pMidBuffer, 0, static_cast<std::size_t>(channels) * overlapLength * sizeof(float));
    }
    isBeginning = true;
    detectorBase = inputConsumed;
    onsetDetector.reset(channels);
}

void AudioTDStretch::consumeInput(long frames) {
    if (frames <= 0) {
        return;
    }
    inputConsumed += static_cast<long>(inputBuffer.receiveSamples(static_cast<uint>(frames)));
    // Onsets of input gone by are of no use (the curve loop never takes them).
    while (!onsetDetector.onsets().empty() && onsetDetector.onsets().front() + detectorBase < inputConsumed) {
        onsetDetector.popOnset();
    }
}

// Gives the curve loop a budget of input and output frames for one segment; the tempo must be
// above 0. The fraction is carried over so that rounding does not add up: 1000 frames at 1.5x give
// 666 and carry 0.67, and the next 1000 give 667.
void AudioTDStretch::setCurveSegment(int inputFrames, double newTempo) {
    setTempo(newTempo);
    const double x = inputFrames / newTempo + curveFraction;
    outputAllowance = static_cast<int>(x);
    curveFraction = x - outputAllowance;
    inputAllowance = inputFrames;
}

bool AudioTDStretch::isInputReady() const {
    return static_cast<int>(inputBuffer.numSamples()) >= sampleReq;
}

void AudioTDStretch::clearCrossCorrState() {}

// Correlates a candidate with the saved tail and divides by the candidate's own level, so that
// loud places do not win by loudness alone. The tail's energy is the same for every candidate and
// can be left out. Near silence the divisor is 1, which avoids dividing by zero.
double AudioTDStretch::calcCrossCorr(const float* mixingPos, const float* compare, double& norm) {
    double corr = 0.0;
    double energy = 0.0;
    const int count = channels * overlapLength;
    for (int i = 0; i < count; ++i) {
        corr += static_cast<double>(mixingPos[i]) * compare[i];
        energy += static_cast<double>(mixingPos[i]) * mixingPos[i];
    }
    norm = energy;
    return corr / std::sqrt(energy < 1e-9 ? 1.0 : energy);
}

double AudioTDStretch::calcCrossCorrAccumulate(const float* mixingPos, const float* compare, double& norm) {
    return calcCrossCorr(mixingPos, compare, norm);
}

int AudioTDStretch::seekBestOverlapPosition(const float* refPos) {
    return bQuickSeek ? seekBestOverlapPositionQuick(refPos) : seekBestOverlapPositionFull(refPos);
}

int AudioTDStretch::seekBestOverlapPositionFull(const float* refPos) {
    double norm = 0.0;
    int bestOffs = 0;
    // 0.75 is the weight of offset 0. The added 0.1 lets the weight decide when nothing
    // correlates: with silent input and a seekLength of 661, offset 330 wins.
    double bestCorr = (calcCrossCorr(refPos, pMidBuffer, norm) + 0.1) * 0.75;
    for (int i = 1; i < seekLength; ++i) {
        double corr = calcCrossCorrAccumulate(refPos + channels * i, pMidBuffer, norm);
        corr = (corr + 0.1) * quadraticWeight(i, seekLength, 0);
        if (corr > bestCorr) {
            bestCorr = corr;
            bestOffs = i;
        }
    }
    clearCrossCorrState();
    return bestOffs;
}

// Scores far fewer offsets than the full search: for a seekLength of 661, 40 coarse ones and up to
// 32 fine ones. It can settle on a lesser peak if the best one falls between coarse steps.
int AudioTDStretch::seekBestOverlapPositionQuick(const float* refPos) {
    double norm = 0.0;
    double bestCorr = -FLT_MAX;
    double bestCorr2 = -FLT_MAX;
    // The default centre of 8 serves windows too short for the coarse pass and keeps centre - 8
    // from going below 0.
    int bestOffs = 8;
    int bestOffs2 = 8;
    auto score = [&](int i) {
        const double corr = calcCrossCorr(refPos + channels * i, pMidBuffer, norm);
        return (corr + 0.1) * quadraticWeight(i, seekLength, 1);
    };

    // Coarse pass over every 16th offset, keeping the two best.
    for (int i = 16; i < seekLength - 9; i += 16) {
        const double corr = score(i);
        if (corr > bestCorr) {
            bestCorr2 = bestCorr;
            bestOffs2 = bestOffs;
            bestCorr = corr;
            bestOffs = i;
        } else if (corr > bestCorr2) {
            bestCorr2 = corr;
            bestOffs2 = i;
        }
    }

    // Fine passes around the best and the second best.
    const int coarseBest = bestOffs;
    // Both centres are copied before the loop, so a better offset found in the first pass does not
    // move the second.
    for (const int centre : {coarseBest, bestOffs2}) {
        const int end = std::min(centre + 9, seekLength);
        for (int i = centre - 8; i < end; ++i) {
            if (i == centre) {
                continue;
            }
            const double corr = score(i);
            if (corr > bestCorr) {
                bestCorr = corr;
                bestOffs = i;
            }
        }
    }
    clearCrossCorrState();
    return bestOffs;
}

void AudioTDStretch::overlapStereo(float* output, const float* input) const {
    const float scale = 1.0f / static_cast<float>(overlapLength);
    for (int k = 0; k < overlapLength; ++k) {
        // Starts at 0, so the first frame is purely the saved tail and joins the previous output
        // without a step.
        const float fIn = static_cast<float>(k) * scale;
        const float fMid = 1.0f - fIn;
        output[2 * k] = input[2 * k] * fIn + pMidBuffer[2 * k] * fMid;
        output[2 * k + 1] = input[2 * k + 1] * fIn + pMidBuffer[2 * k + 1] * fMid;
    }
}

void AudioTDStretch::overlapMono(float* output, const float* input) const {
    const float scale = 1.0f / static_cast<float>(overlapLength);
    for (int k = 0; k < overlapLength; ++k) {
        const float fIn = static_cast<float>(k) * scale;
        output[k] = input[k] * fIn + pMidBuffer[k] * (1.0f - fIn);
    }
}

void AudioTDStretch::overlapMulti(float* output, const float* input) const {
    const float scale = 1.0f / static_cast<float>(overlapLength);
    for (int k = 0; k < overlapLength; ++k) {
        const float fIn = static_cast<float>(k) * scale;
        const float fMid = 1.0f - fIn;
        for (int c = 0; c < channels; ++c) {
            const int s = k * channels + c;
            output[s] = input[s] * fIn + pMidBuffer[s] * fMid;
        }
    }
}

void AudioTDStretch::overlap(float* output, const float* input) const {
    if (channels == 1) {
        overlapMono(output, input);
    } else if (channels == 2) {
        overlapStereo(output, input);
    } else {
        overlapMulti(output, input);
    }
}

// Writes the cross-fade into the target and returns the input frame where the straight part
// begins.
int AudioTDStretch::beginSequence(soundtouch::FIFOSampleBuffer& target) {
    if (isBeginning) {
        // The first sequence starts at the very first input frame, without a cross-fade.
        isBeginning = false;
        // Without a cross-fade the first sequence is one overlap shorter, so the input must move
        // on by less. At 1.5x with an overlap of 352, skipFract becomes -528 and the first skip is
        // 2118 - 528 = 1590, which is 1.5 * 1060.
        int skip = static_cast<int>(tempo * overlapLength + 0.5);
        if (channels == 2) {
            skip &= ~1;
        } else if (channels == 1) {
            skip &= ~3;
        }
        skipFract -= skip;
        return 0;
    }
    const int offset = seekBestOverlapPosition(inputBuffer.ptrBegin());
    overlap(target.ptrEnd(static_cast<uint>(overlapLength)), inputBuffer.ptrBegin() + channels * offset);
    // ptrEnd only provides the space; this call counts the frames written there as part of the
    // buffer.
    target.putSamples(static_cast<uint>(overlapLength));
    return offset + overlapLength;
}

// Saves one overlap of input from the offset on as the tail for the next cross-fade. Where the
// input ends early the rest is zeroed, so the sound fades to silence instead of mixing with stale
// samples.
void AudioTDStretch::takeMidBuffer(int offset) {
    const long available = static_cast<long>(inputBuffer.numSamples()) - offset;
    long floats = static_cast<long>(channels) * overlapLength;
    floats = std::min(floats, (pMidBufferSize - 16) / static_cast<long>(sizeof(float)));
    floats = std::min(floats, std::max(0L, available) * channels);
    const float* source = inputBuffer.ptrBegin() + static_cast<long>(channels) * offset;
    std::memcpy(pMidBuffer, source, static_cast<std::size_t>(floats) * sizeof(float));
    const long total = static_cast<long>(channels) * overlapLength;
    if (floats < total) {
        std::memset(pMidBuffer + floats, 0, static_cast<std::size_t>(total - floats) * sizeof(float));
    }
}

void AudioTDStretch::processSamplesConstant() {
    if (onsetAlignment && tempo > 0.0) {
        processSamplesAligned();
        return;
    }
    while (static_cast<int>(inputBuffer.numSamples()) >= sampleReq) {
        const int offset = beginSequence(outputBuffer);
        // Cannot happen while sampleReq covers the seek window; stop rather than spin.
        if (static_cast<int>(inputBuffer.numSamples()) < offset + seekWindowLength - overlapLength) {
            break;
        }
        const int temp = seekWindowLength - 2 * overlapLength;
        outputBuffer.putSamples(inputBuffer.ptrBegin() + channels * offset, static_cast<uint>(temp));
        takeMidBuffer(offset + temp);

        // The fraction stays for the next sequence, so the average skip matches the tempo: at
        // 1.1x, 1553.2 frames become 1553 with 0.2 kept.
        skipFract += nominalSkip;
        const int ovlSkip = static_cast<int>(skipFract);
        skipFract -= ovlSkip;
        consumeInput(ovlSkip);
    }
}

// Builds each sequence in curveBuffer first, so it can be cut to the output the segment may still
// give. It stops at the segment's end, and the caller sets the next segment before calling again.
void AudioTDStretch::processSamplesCurve() {
    while (static_cast<int>(inputBuffer.numSamples()) >= sampleReq) {
        const int offset = beginSequence(curveBuffer);
        if (static_cast<int>(inputBuffer.numSamples()) < offset + seekWindowLength - overlapLength) {
            break;
        }
        const int temp = seekWindowLength - 2 * overlapLength;
        curveBuffer.putSamples(inputBuffer.ptrBegin() + channels * offset, static_cast<uint>(temp));

        skipFract += nominalSkip;
        const int ovlSkip = static_cast<int>(skipFract);
        skipFract -= ovlSkip;

        const int n = static_cast<int>(curveBuffer.numSamples());
        const int previous = inputAllowance;
        inputAllowance = previous - ovlSkip;
        int midOffset = 0;
        int drop = 0;
        if (inputAllowance > 0) {
            const int moved = std::max(0, std::min(n, outputAllowance));
            outputBuffer.putSamples(curveBuffer.ptrBegin(), static_cast<uint>(moved));
            outputAllowance -= moved;
            midOffset = offset + temp;
            drop = ovlSkip;
        } else {
            // This sequence ends the segment: it takes exactly the input the segment has left.
            const int m = std::max(0, std::min(n, outputAllowance));
            outputBuffer.putSamples(curveBuffer.ptrBegin(), static_cast<uint>(m));
            // The tail starts where the output was cut. After a cross-fade, offset already
            // includes the overlap: with offset 452, m 900 and overlap 352, the last frame used is
            // just before input frame 1000.
            midOffset = std::max(0, offset + m - overlapLength);
            drop = previous;
        }
        takeMidBuffer(midOffset);
        curveBuffer.clear();
        if (drop > 0) {
            consumeInput(drop);
        } else if (drop < 0) {
            // The allowance was already negative, so no segment was set since the last one ended.
            // Dropping all input also makes isInputReady false, which ends a caller's loop on it.
            consumeInput(static_cast<long>(inputBuffer.numSamples()));
        }
        if (inputAllowance <= 0) {
            break;
        }
    }
}

int AudioTDStretch::seekBestOverlapPositionWithin(const float* refPos, int limit) {
    if (limit >= seekLength) {
        return seekBestOverlapPosition(refPos);
    }
    const int kept = seekLength;
    // Shortens the window for this one search, which also moves the peak of the weighting. The old
    // value must come back, since sampleReq was derived from it.
    seekLength = std::max(1, limit);
    const int offset = seekBestOverlapPositionFull(refPos);
    seekLength = kept;
    return std::clamp(offset, 0, std::max(0, limit - 1));
}

// Puts out one sequence that reads no further than readLimit frames into the buffer and emits at
// most maxEmit. It consumes no input; on -1 nothing has changed, so the caller can try another
// way.
long AudioTDStretch::boundedSequence(long readLimit, long maxEmit) {
    const long temp = seekWindowLength - 2 * overlapLength;
    const float* input = inputBuffer.ptrBegin();
    if (isBeginning) {
        // The first sequence starts at the first input frame, without a cross-fade.
        const long body = std::min({temp, readLimit - overlapLength, maxEmit});
        if (body <= 0) {
            return -1;
        }
        isBeginning = false;
        outputBuffer.putSamples(input, static_cast<uint>(body));
        takeMidBuffer(static_cast<int>(body));
        return body;
    }
    long offset = 0;
    long body = temp;
    if (readLimit >= seekWindowLength) {
        // Limits the offset so that the whole sequence ends by readLimit: with 2000 readable
        // frames and a length of 1764, the offset is at most 236.
        const long limit = std::min<long>(seekLength, readLimit - seekWindowLength + 1);
        offset = seekBestOverlapPositionWithin(input, static_cast<int>(limit));
    } else {
        // Too little input for a full sequence: it starts at offset 0 and is shortened. With 1500
        // frames and an overlap of 352 the straight part is 796, and both overlaps still fit.
        body = readLimit - 2 * overlapLength;
    }
    body = std::min(body, maxEmit - overlapLength);
    if (body < 0) {
        return -1;
    }
    overlap(outputBuffer.ptrEnd(static_cast<uint>(overlapLength)), input + channels * offset);
    outputBuffer.putSamples(static_cast<uint>(overlapLength));
    outputBuffer.putSamples(input + channels * (offset + overlapLength), static_cast<uint>(body));
    takeMidBuffer(static_cast<int>(offset + overlapLength + body));
    return overlapLength + body;
}

// Plays from lead frames before the onset straight through to temp frames after it, so the attack
// is copied in one piece. Both arguments count from the buffer's start. It returns -1, with
// nothing changed, until the buffer also holds the tail behind that stretch.
long AudioTDStretch::onsetSequence(long onset, long lead) {
    const long temp = seekWindowLength - 2 * overlapLength;
    if (onset + temp + overlapLength > static_cast<long>(inputBuffer.numSamples())) {
        return -1;
    }
    const long start = std::max(0L, onset - lead);
    const float* input = inputBuffer.ptrBegin();
    long emitted = 0;
    if (isBeginning) {
        isBeginning = false;
    } else {
        // The cross-fade lies before the onset whenever the lead allows it.
        overlap(outputBuffer.ptrEnd(static_cast<uint>(overlapLength)), input + channels * start);
        outputBuffer.putSamples(static_cast<uint>(overlapLength));
        emitted = overlapLength;
    }
    const long straight = std::max(0L, onset + temp - start - emitted);
    outputBuffer.putSamples(input + channels * (start + emitted), static_cast<uint>(straight));
    takeMidBuffer(static_cast<int>(onset + temp));
    return emitted + straight;
}

double AudioTDStretch::alignedInputFor(long outputFrame) const {
    // A positive lag reads earlier input, which makes sounds come out later: output frame 10000 at
    // 1.5x with a lag of 100 reads input frame 14900.
    return tempo * static_cast<double>(outputFrame) - inputLag;
}

// Compares absolute positions: inputConsumed plus a buffer index for input, outputEmitted for
// output. Each pass plays up to the next onset or through it, then moves the input to where the
// tempo wants it.
void AudioTDStretch::processSamplesAligned() {
    const long temp = seekWindowLength - 2 * overlapLength;
    while (static_cast<int>(inputBuffer.numSamples()) >= sampleReq + AudioOnsetDetector::kLatencyFrames) {
        const long available = static_cast<long>(inputBuffer.numSamples());
        // Onsets already played, or too near the input's start to be kept apart, are ordinary sound.
        while (!onsetDetector.onsets().empty()) {
            const long at = onsetDetector.onsets().front() + detectorBase;
            if (at >= onsetPlayedTo && at >= inputConsumed + overlapLength) {
                break;
            }
            onsetDetector.popOnset();
        }
        long room = -1;  // input frames before the next onset, when one is in the input
        if (!onsetDetector.onsets().empty()) {
            const long at = onsetDetector.onsets().front() + detectorBase;
            room = at < inputConsumed + available ? at - inputConsumed : -1;
        }

        long emitted = -1;
        if (room < 0) {
            emitted = boundedSequence(available, seekWindowLength);
        } else {
            const long onset = inputConsumed + room;
            // An onset at input frame 30000 is due at output frame 20000 at 1.5x. With 19000
            // frames emitted the gap is 1000, so a lead of 1000 puts it exactly there.
            const long due = std::lround(static_cast<double>(onset) / tempo);
            const long gap = due - outputEmitted;
            long lead = -1;
            if (gap < seekWindowLength && gap <= room) {
                // A gap shorter than an overlap, or a negative one, is raised to an overlap where
                // the input allows. The onset then comes late, but its attack stays out of the
                // cross-fade.
                lead = std::max(gap, std::min<long>(overlapLength, room));
            } else if (gap < seekWindowLength) {
                // Not enough input before the onset yet to reach it on time: a shorter sequence of
                // what lies before it, leaving at least a cross-fade before its due frame.
                emitted = boundedSequence(room, gap - overlapLength);
                lead = emitted < 0 ? room : -1;
            } else {
                // Emits at most the sequence length less an overlap, so at least one overlap of
                // output remains before the onset is due.
                emitted = boundedSequence(room, seekWindowLength);
                lead = emitted < 0 ? room : -1;
            }
            if (lead >= 0) {
                emitted = onsetSequence(room, lead);
                if (emitted < 0) {
                    break;  // wait for the input past the onset
                }
                onsetDetector.popOnset();
                // Further onsets inside this stretch have been heard, and the check at the top of
                // the loop discards them.
                onsetPlayedTo = onset + temp;
                outputEmitted += emitted;
                // The next sequence starts past the onset, where the tempo has the input by then,
                // or further on where the map does.
                const long next = std::max(onset + std::lround(tempo * static_cast<double>(temp)),
                                           static_cast<long>(std::floor(alignedInputFor(outputEmitted))));
                consumeInput(std::min(next - inputConsumed, available));
                continue;
            }
        }
        if (emitted < 0) {
            break;
        }
        outputEmitted += emitted;
        // The input follows the tempo; before an onset it stays far enough from it that the next
        // sequences can be read and searched without touching it.
        long target = static_cast<long>(std::floor(alignedInputFor(outputEmitted)));
        if (target < inputConsumed) {
            // Ahead of the map (after an onset, or at the start with a lag): on at half the tempo
            // until the map catches up, rather than playing one place over and over.
            target = inputConsumed + static_cast<long>(0.5 * tempo * static_cast<double>(emitted));
        }
        // Near an onset the target can fall behind the present position. consumeInput then does
        // nothing, and the same input is read again while the output approaches the onset's due
        // frame.
        if (room >= 0) {
            target = std::min(target, inputConsumed + room - seekWindowLength - seekLength);
        }
        consumeInput(std::min(target - inputConsumed, available));
    }
}
