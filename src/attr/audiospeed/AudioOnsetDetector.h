#pragma once
// Finds sharp onsets in a stream of interleaved float audio as it arrives: places where the level
// rises by 10 dB or more within a few milliseconds over what came just before (a beep, a click, a
// drum hit, a plosive). Gradual rises and steady sounds give none.
//
// Frames count from the last reset. An onset is the first frame of the rise that reaches 1/100 of
// the rise's peak; it is known once kLatencyFrames frames after it have arrived. One thread at a
// time.

#include <cstddef>
#include <deque>
#include <vector>

class AudioOnsetDetector {
public:
    static constexpr int kBlockFrames = 64;
    // Blocks of the level after a candidate and before it.
    static constexpr int kAfterBlocks = 4;
    static constexpr int kBeforeBlocks = 8;
    // Frames after an onset that must have arrived before it is reported.
    static constexpr int kLatencyFrames = (kAfterBlocks + 1) * kBlockFrames;

    explicit AudioOnsetDetector(int channels = 2) { reset(channels); }

    // Forgets everything; the next frame is frame 0.
    void reset(int channels);
    void putSamples(const float* samples, std::size_t frames);
    // Frames taken since the reset.
    long framesSeen() const { return seen; }
    // Onsets found so far and not yet taken, in order.
    const std::deque<long>& onsets() const { return found; }
    void popOnset() { found.pop_front(); }

private:
    void closeBlock();

    int channels = 2;
    long seen = 0;
    // The block being filled: its sum of squares.
    double blockEnergy = 0.0;
    int blockFill = 0;
    // Mean square per sample of the recent whole blocks, oldest first, with the index of the first.
    std::deque<double> blocks;
    long firstBlock = 0;
    // Largest magnitude over the channels of the recent frames, oldest first, with the first's index.
    std::deque<float> peaks;
    long firstPeak = 0;
    // No onset is looked for in blocks before this one (the one just found and its rise: about
    // 13 ms after its start).
    long quietUntilBlock = 0;
    std::deque<long> found;
};
