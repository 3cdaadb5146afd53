#pragma once
// Decodes the whole audio of a local media file into interleaved 32-bit float samples, for the
// file-fed capture input and the recorder's player. The file is opened through OpenLocalMediaInput
// (plain local files only).

#include <string>
#include <vector>

struct DecodedAudio {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int sampleRate = 0;
    long long frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
};

// Decodes `path` converting to `outChannels` channels at `outRate` Hz (0: the stream's own count,
// capped at 2, and its own rate). False with `reason` when the file cannot be opened, holds no
// audio or decodes to nothing.
bool DecodeAudioFile(const std::string& path, int outChannels, int outRate, DecodedAudio* out,
                     std::string* reason);
