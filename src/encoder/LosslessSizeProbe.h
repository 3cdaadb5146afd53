#pragma once
// What the lossless (FLAC) sound of an export will weigh. A lossless stream's size follows the
// sound itself (silence packs to almost nothing, noise hardly at all), so no rate from the settings
// tells it. The probe converts a timeline's sound as an export does, then for each measurement
// mixes a few short stretches spread over it through the export's own audio path (the timeline
// decoder, the audio merge at 44100 Hz stereo float, a conversion to the export's rate, channels
// and sample format), encodes them with the FLAC encoder at the export's compression level in
// memory, and scales the compressed bytes per second to the whole sound. The container's own bytes
// (header, padding) come from writing an empty FLAC file in memory.
//
// Made on the thread that owns the editing model (the conversion reads it); `measure` may then run
// on any one thread at a time (it is serialised), and the probe is destroyed on the model's thread
// once no measurement runs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DataTransformer;
class GraphicItem;
class IExportDecoder;
class MediaList;
class SourceMap;

struct LosslessProbeSettings {
    int sampleRate = 44100;
    int channels = 2;  // 1 or 2
    int compressionLevel = 5;
    bool operator==(const LosslessProbeSettings&) const = default;
};

struct LosslessProbeResult {
    bool ok = false;             // false: cancelled, or the encoder could not run
    double bitsPerSecond = 0.0;  // of the compressed sound (0 without sound)
    int64_t containerBytes = 0;  // a FLAC file's bytes besides the sound's frames
    double seconds = 0.0;        // the sound's length the rate applies to
    // The FLAC file an export of the whole sound writes: the container and the rate over the length.
    int64_t fileBytes() const;
};

class LosslessSizeProbe {
public:
    // Converts `timeline`'s sound (null: no sound). `canvas` is the export's picture size, which the
    // conversion takes as an export does.
    explicit LosslessSizeProbe(GraphicItem* timeline, std::pair<int, int> canvas = {1920, 1080});
    ~LosslessSizeProbe();
    LosslessSizeProbe(const LosslessSizeProbe&) = delete;
    LosslessSizeProbe& operator=(const LosslessSizeProbe&) = delete;

    double duration() const { return duration_; }
    bool hasSound() const { return !lists_.empty() && duration_ > 0.0; }

    // Blocks for the stretches' decoding and encoding; `cancel` is looked at between blocks (a
    // cancelled measurement is not ok).
    LosslessProbeResult measure(const LosslessProbeSettings& settings, const std::atomic<bool>& cancel);

    // The stretches (start, length in seconds) measured over a sound of `duration` seconds: the
    // whole of a short sound; otherwise kStretchCount stretches of kStretchSeconds centred on equal
    // parts of it.
    static std::vector<std::pair<double, double>> stretchesFor(double duration);
    static constexpr int kStretchCount = 8;
    static constexpr double kStretchSeconds = 2.0;

private:
    std::unique_ptr<DataTransformer> transformer_;
    std::unique_ptr<SourceMap> videoMap_;
    std::unique_ptr<SourceMap> audioMap_;
    std::unique_ptr<IExportDecoder> decoder_;
    std::vector<MediaList*> lists_;
    double duration_ = 0.0;
    std::mutex measureLock_;
};
