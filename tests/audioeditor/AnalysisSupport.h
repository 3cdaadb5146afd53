#pragma once
// Fixtures of the analysis tests: audio made by FFmpeg's lavfi `aevalsrc`, as float samples, as a
// 32-bit float WAV file, or as a piece-store sequence over real cache files.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StoreSupport.h"
#include "audioeditor/WavSequence.h"
#include "support/MediaFixtures.h"

namespace analysistest {

// A click of 10 ms at 1 kHz every 60/bpm seconds, from 0 on.
inline std::string clickExpression(double bpm) {
    return "0.8*sin(2*PI*1000*t)*lt(mod(t\\," + std::to_string(60.0 / bpm) + ")\\,0.01)";
}

inline std::string lavfiSource(const std::string& expression, int rateHz, double seconds) {
    return "aevalsrc=" + expression + ":s=" + std::to_string(rateHz) + ":d=" + std::to_string(seconds);
}

// A mono 32-bit float WAV file of the expression.
inline bool makeWav(const std::string& path, const std::string& expression, int rateHz, double seconds) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", lavfiSource(expression, rateHz, seconds), "-c:a", "pcm_f32le", path});
}

// The mono samples of the expression (a scratch file `rawPath` carries them).
inline std::vector<float> makeSamples(const std::string& rawPath, const std::string& expression, int rateHz,
                                      double seconds) {
    std::vector<float> samples;
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", lavfiSource(expression, rateHz, seconds), "-f", "f32le", rawPath})) {
        return samples;
    }
    std::ifstream in(rawPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::remove(rawPath.c_str());
    return samples;
}

// A sequence in its own cache folder below `parent`, one track per sample list, each one piece over
// a real cache file.
struct SampleSequence {
    SampleSequence(const std::string& parent, const std::vector<std::vector<float>>& channels, int rateHz = 44100) {
        sequence.setTempFolder(parent);
        for (const auto& samples : channels) {
            auto files = storetest::writeCacheFile(sequence.getTempFolder(), samples);
            WavTrack* track = sequence.addTrack();
            track->sampleRate = rateHz;
            track->appendClip(storetest::piece(0, static_cast<int64_t>(samples.size()), 0, std::move(files)));
        }
        sequence.setChannels(static_cast<int32_t>(channels.size()));
        sequence.setSampleRate(rateHz);
    }
    WavSequence sequence;
};

}  // namespace analysistest
