/*
 * Runs up to three detectors over a sequence on one worker thread, in the fixed order onsets,
 * beats, quiet stretches. `startAnalysis` ends the previous run before it launches
 * `runAnalysisThread`, which opens a new `GainedReader` for each stage. The onset and quiet
 * detectors are fed blocks straight from memory, while the beat tracker reads a temporary WAV file
 * written first. `abortFlag_` is shared between the threads: it is polled between blocks and
 * passed on to the tracker. What the stages gathered goes to `updateCallback` at the end of the
 * run.
 */
#include "audioeditor/AudioAnalysis.h"

#include <stdlib.h>
#include <unistd.h>

#include "AudioSampleBuffer.h"
#include "audioeditor/AubioOnset.h"
#include "audioeditor/AubioQuiet.h"
#include "audioeditor/AudioBeatTrack.h"
#include "audioeditor/AudioSequenceRead.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"
#include "base/FileUtil.h"

namespace {

constexpr int kBlockFrames = 1024;

// Reads the sequence block by block with each track's enabled flag and volume applied.
class GainedReader {
public:
    // A disabled track gets gain 0 but keeps its channel, so the interleaved layout and the
    // channel count stay the same whichever tracks are on. The buffer holds a full block: two
    // tracks need 2 * 1024 * 4 = 8192 bytes.
    explicit GainedReader(WavSequence* sequence) {
        reader_.open(sequence);
        channels_ = std::max(1, reader_.getTrackCount());
        for (int i = 0; i < channels_; ++i) {
            const auto index = static_cast<size_t>(i);
            gains_.push_back(sequence->isTrackEnabled(index) ? sequence->getTrackVolume(index) : 0.0f);
        }
        buffer_.resize(static_cast<size_t>(channels_) * kBlockFrames * sizeof(float));
    }
    // Frames of the next block (0 at the end), gains applied.
    int next() {
        const int frames = reader_.readNextAudioFrame(buffer_, kBlockFrames);
        if (frames <= 0) {
            return 0;
        }
        float* samples = data();
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < channels_; ++c) {
                samples[f * channels_ + c] *= gains_[static_cast<size_t>(c)];
            }
        }
        return frames;
    }
    float* data() { return reinterpret_cast<float*>(buffer_.data()); }
    AudioSampleBuffer& buffer() { return buffer_; }
    int channels() const { return channels_; }

private:
    AudioSequenceRead reader_;
    AudioSampleBuffer buffer_;
    std::vector<float> gains_;
    int channels_ = 1;
};

// A fresh file "fnXXXXXX.wav" made exclusively (mode 0600) in `folder`; empty when none can be made.
std::string makeBeatFilePath(const std::string& folder) {
    if (folder.empty()) {
        return std::string();
    }
    std::string name = folder + "/fnXXXXXX.wav";
    // The 4 is the length of the ".wav" suffix, which tells `mkstemps` to replace the six X's in
    // front of it, writing the result into `name` itself. The descriptor is closed because the
    // writer opens the file by its path.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) {
        return std::string();
    }
    ::close(fd);
    return name;
}

}  // namespace

AudioAnalysis::~AudioAnalysis() {
    abortAnalysis();
}

void AudioAnalysis::startAnalysis(WavSequence* sequence, AudioAnalysisParameter parameter) {
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
        FW_LOG(LOG_ERROR, "audio-log:analysis started from its own worker; refused");
        return;
    }
    // The flag must be set before the join, so that the old run stops early, and cleared only
    // after it, or the old worker could miss the abort. Assigning to `thread_` while it is still
    // joinable would end the program.
    abortFlag_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    abortFlag_.store(false);
    thread_ = std::thread(&AudioAnalysis::runAnalysisThread, this, sequence, std::move(parameter));
}

void AudioAnalysis::abortAnalysis() {
    abortFlag_.store(true);
    // A callback runs on the worker, and a thread cannot join itself, so there the flag alone ends
    // the run.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void AudioAnalysis::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

int64_t AudioAnalysis::writeBeatFile(WavWriter& writer, const std::string& /*path*/, const void* data,
                                     int32_t bytes) {
    return writer.write(data, bytes);
}

void AudioAnalysis::runAnalysisThread(WavSequence* sequence, AudioAnalysisParameter parameter) {
    const int stageCount = static_cast<int>(parameter.detectBeats) + static_cast<int>(parameter.detectQuiet) +
                           static_cast<int>(parameter.detectOnsets);
    // Each stage owns an equal share of the progress: with onsets and quiet enabled, the first
    // covers 0 to 0.5 and the second 0.5 to 1. With no stage enabled this is 0, but the divisions
    // by it sit inside the stages and are not reached.
    const double stages = stageCount;
    double offset = 0.0;
    std::vector<float> onsets;
    std::vector<float> beats;
    std::vector<float> quiets;
    if (sequence == nullptr && stageCount > 0) {
        FW_LOG(LOG_WARN, "audio-log:analysis without a sequence");
        if (updateCallback) {
            updateCallback(false, {}, {}, {});
        }
        return;
    }
    // At least 1, since `feed` divides by it.
    const double total = sequence != nullptr ? static_cast<double>(std::max<int64_t>(1, sequence->getMaxTrackLength())) : 1.0;

    // Feeds every block of the sequence to `detector`, reporting progress within the stage.
    auto feed = [&](AubioBlock& detector, GainedReader& reader) {
        int64_t counter = 0;
        while (!abortFlag_.load()) {
            const int frames = reader.next();
            if (frames == 0) {
                break;
            }
            detector.process(reader.data(), static_cast<unsigned>(frames), static_cast<unsigned>(reader.channels()));
            // Counted in frames read, so that a stage's share never passes its end and the
            // overall progress never falls at the next stage.
            counter += frames;
            if (progressCallback) {
                progressCallback(static_cast<double>(counter) / total / stages + offset);
            }
        }
    };

    if (parameter.detectOnsets && !abortFlag_.load()) {
        GainedReader reader(sequence);
        AubioOnset detector;
        detector.init(1024, 256, "default", static_cast<unsigned>(std::max(0, sequence->getSampleRate())),
                      parameter.onsetSilenceDb, parameter.onsetThreshold);
        feed(detector, reader);
        // An abort during the stage still leaves the onsets found so far here; they are delivered
        // with completed = false.
        onsets = detector.onsets;
        offset = 1.0 / stages;
    }

    if (parameter.detectBeats && !abortFlag_.load()) {
        const std::string path = makeBeatFilePath(sequence->getTempFolder());
        if (path.empty()) {
            FW_LOG(LOG_WARN, "audio-log:runBeatTrackThread cannot create a file in %s",
                   sequence->getTempFolder().c_str());
        } else {
            GainedReader reader(sequence);
            WavWriter writer;
            writer.open(path, sequence->getSampleRate(), static_cast<int16_t>(reader.channels()), 32);
            while (!abortFlag_.load()) {
                if (reader.next() == 0) {
                    break;
                }
                const auto bytes = static_cast<int32_t>(reader.buffer().size());
                if (writeBeatFile(writer, path, reader.data(), bytes) < 0) {
                    // The run ends here with one failed delivery; no result of it is recorded.
                    FW_LOG(LOG_WARN, "audio-log:runBeatTrackThread write error");
                    writer.close();
                    if (!RemoveFile(path)) {
                        FW_LOG(LOG_WARN, "audio-log:AnalysisCommand remove file fail:%s.", path.c_str());
                    }
                    if (updateCallback) {
                        updateCallback(false, {}, {}, {});
                    }
                    FW_LOG(LOG_WARN, "audio-log:AnalysisCommand error.");
                    return;
                }
            }
            writer.close();
            AudioBeatTrack tracker;
            const double base = offset;
            tracker.progressCallback = [&](double p) {
                if (progressCallback) {
                    progressCallback(p / stages + base);
                }
            };
            tracker.resultCallback = [&beats](bool /*completed*/, std::vector<float> times) { beats = std::move(times); };
            const double duration = sequence->getDuration();
            // Below two seconds the tracker is not run, `beats` stays empty and the run goes on to
            // the next stage.
            if (duration < 2.0) {
                FW_LOG(LOG_WARN, "audio-log:runBeatTrackThread SequenceDuration is short %f.", duration);
            } else {
                tracker.run(path, {parameter.nonCausal, parameter.inductionMode, parameter.scoreFunc}, &abortFlag_);
            }
            if (!RemoveFile(path)) {
                FW_LOG(LOG_WARN, "audio-log:AnalysisCommand remove file fail:%s.", path.c_str());
            }
        }
        // Advanced also when no file could be made or the tracker did not run, so the quiet stage
        // starts at its own share.
        offset += 1.0 / stages;
    }

    if (parameter.detectQuiet && !abortFlag_.load()) {
        GainedReader reader(sequence);
        AubioQuiet detector;
        detector.init(sequence->getSampleRate(), parameter.quietMinSeconds, parameter.quietThresholdDb);
        feed(detector, reader);
        detector.finish();
        for (size_t i = 0; i + 1 < detector.ranges.size(); i += 2) {
            quiets.push_back(detector.ranges[i]);
            // Turns a length into an end: the pair (1.5, 0.25) becomes the bounds 1.5 and 1.75.
            quiets.push_back(detector.ranges[i] + detector.ranges[i + 1]);
        }
    }

    // Read after the last stage, so an abort that arrives late still marks the run as not
    // completed even though the lists may be full.
    const bool completed = !abortFlag_.load();
    if (updateCallback) {
        updateCallback(completed, onsets, beats, quiets);
    }
}
