#pragma once
// Waveform columns of the stored audio. Every WAV cache file gets a thumb file with one 4-byte point
// (min, max, -q, q of the 8-bit quantised samples) per 1024 samples; `getWavThumb` builds columns
// from those points (distant zoom), `getWavThumbFromWav` from the samples themselves (close zoom).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileNameManage;
class WavTrack;

struct WavThumb {
    int32_t samplesPerPoint = 1024;
    int32_t bytesPerPoint = 4;
    // Read the pieces' in-memory summaries where every piece has one; false reads the files only.
    bool useSummaries = true;
};

// The in-memory summary of one WAV cache file's quantised samples.
struct WavSummary {
    static constexpr int64_t kBlockSamples = 64;
    int64_t sampleCount = 0;     // whole samples of the file
    std::vector<int8_t> blocks;  // (min, max) of each 64 samples from sample 0; the last may be partial
    std::vector<int8_t> points;  // the thumb file's bytes: (min, max, -q, q) per 1024 samples
};

struct AudioThumbParam {
    int64_t startSample = 0;
    int64_t sampleCount = 0;
    int32_t visibleWidth = 1;
};

// One column: the lowest and highest quantised sample; the other bytes carry nothing.
struct AudioThumbRecord {
    int8_t minimum = 0;
    int8_t maximum = 0;
    int8_t reserved[6] = {};
};
static_assert(sizeof(AudioThumbRecord) == 8);

// A float sample as the thumbs keep it: x 127, rounded to nearest (ties to even), clamped to int8.
int8_t quantizeThumbSample(float sample);

class GenerateWavThumb {
public:
    // Writes the thumb file of a WAV cache file. True when it was written completely and `cancel`
    // is clear at the end; false, and no file written, when the WAV file cannot be read or the run
    // is cancelled before writing.
    bool generate(const std::string& wavPath, const std::string& thumbPath, const std::atomic<bool>* cancel);
    // The same for the files' WAV and thumb paths; on success also attaches the summary to `files`.
    bool generate(FileNameManage& files, const std::atomic<bool>* cancel);

    std::function<void(double)> progressCallback;

private:
    bool write(const std::string& wavPath, const std::string& thumbPath, const std::atomic<bool>* cancel,
               WavSummary* summary);
};

// Columns from the samples of the track's pieces; empty for a track without pieces.
std::vector<AudioThumbRecord>& getWavThumbFromWav(std::vector<AudioThumbRecord>& result,
                                                  const WavThumb& thumb, const WavTrack& track,
                                                  AudioThumbParam param);
// Columns from the thumb files of the track's pieces; empty for a track without pieces.
std::vector<AudioThumbRecord>& getWavThumb(std::vector<AudioThumbRecord>& result, const WavThumb& thumb,
                                           const WavTrack& track, AudioThumbParam param);
