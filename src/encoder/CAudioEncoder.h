#pragma once
// The audio feed of an export: pulls mixed stereo float blocks at 44100 Hz from the audio merge on
// a thread of its own, wraps them in frames for the output media file and never runs more than
// one block ahead of the video.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "encoder/AVEncoder.h"

class AudioFrameMerge;
class AudioSampleBuffer;

class CAudioEncoder : public AVEncoder {
public:
    using Progress = std::function<void(double progress)>;
    using Finished = std::function<void(bool ok, const std::string& message)>;
    // The video time in seconds; sets *finished when the video has ended.
    using VideoState = std::function<double(bool* finished)>;

    CAudioEncoder(Progress onProgress, Finished onFinished, VideoState videoState);
    ~CAudioEncoder() override;

    void setOutput(OutputMediaFile* output) override { output_ = output; }
    double prepare(SourceMap* map, double start, double end, double runEnd) override;
    void start() override;
    void stop() override;
    void wait() override {}

    AudioFrameMerge& merge() { return *merge_; }
    int64_t totalSamples() const { return totalSamples_; }

private:
    void feed();

    Progress onProgress_;
    Finished onFinished_;
    VideoState videoState_;
    std::unique_ptr<AudioFrameMerge> merge_;
    OutputMediaFile* output_ = nullptr;
    std::thread worker_;
    std::atomic<bool> running_{false};
    int64_t totalSamples_ = 0;
};
