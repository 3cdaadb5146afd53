#pragma once
// Doubles and fixtures of the timeline thumbnail tests: a clip sampler that lays out one slot per
// 40 pixels of the visible range, a receiver of the request callback, a video task whose decoding
// step is scripted, and clips whose frames tell their index by their grey level.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CDecVideoTask.h"
#include "app/ClipThumbSampler.h"
#include "support/MediaFixtures.h"

namespace thumbtest {

// Lays out a slot every 40 pixels (40 x onePixtime ms) from the visible start; media times count from
// the block start, or from blockStartTime when the speed attribute is not followed.
class FakeSampler : public ClipThumbSampler {
public:
    static constexpr double kThumbPixels = 40.0;

    FakeSampler(const TaskDecArg& request, const DecodedFrameList& frames) { update(request, frames); }

    void update(const TaskDecArg& request, const DecodedFrameList& frames) override {
        request_ = request;
        slots_.clear();
        ready_.clear();
        const double step = request.onePixtime * kThumbPixels;
        if (!(step > 0)) {
            return;
        }
        for (double p = std::floor(request.visibelStartTime / step) * step; p < request.visibelEndTime; p += step) {
            const double media = (request.useSpeedAttr ? p : request.blockStartTime + p) / 1000.0;
            auto slot = std::make_shared<ThumbSlot>(static_cast<int64_t>(p), media);
            DecodedFramePtr match;
            for (const auto& frame : frames) {
                if (std::fabs(frame->mediaTime - media) < 0.005) {
                    match = frame;
                    break;
                }
            }
            if (match != nullptr) {
                ready_.push_back(At(match, slot->position));
            } else {
                slots_.push_back(slot);
            }
        }
    }
    bool isForRequest(const TaskDecArg& request) const override { return request.blockRes == request_.blockRes; }
    const TaskDecArg& request() const override { return request_; }
    DecodedFrameList readyThumbs() const override { return ready_; }
    ThumbSlotList pendingSlots() const override { return slots_; }
    bool acceptThumb(const DecodedFramePtr& frame) override {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (std::fabs((*it)->mediaTime - frame->mediaTime) < 0.005) {
                DecodedFramePtr ready = At(frame, (*it)->position);
                slots_.erase(it);
                ready_.push_back(ready);
                if (active_ && request_.callbackFun != nullptr) {
                    request_.callbackFun(request_.userdata, ready.get(), TaskDecArg::STATUS_FRAME);
                }
                return true;
            }
        }
        return false;
    }
    void deactivate() override { active_ = false; }

    static ClipThumbSamplerFactory Factory() {
        return [](const TaskDecArg& request, const DecodedFrameList& frames) {
            return std::make_unique<FakeSampler>(request, frames);
        };
    }

private:
    static DecodedFramePtr At(const DecodedFramePtr& frame, int64_t position) {
        if (frame->position == position) {
            return frame;
        }
        auto copy = std::make_shared<DecodedFrame>(*frame);
        copy->position = position;
        return copy;
    }

    TaskDecArg request_;
    ThumbSlotList slots_;
    DecodedFrameList ready_;
    bool active_ = true;
};

// Copies what the request callback hands over.
struct Receiver {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DecodedFrame> frames;
    std::vector<DecodedFrame> realTimeFrames;  // status 3
    std::vector<AudioWaveData> waves;

    static void Callback(void* user, const void* data, int32_t status) {
        auto* receiver = static_cast<Receiver*>(user);
        std::lock_guard<std::mutex> guard(receiver->mutex);
        if (status == TaskDecArg::STATUS_FRAME) {
            receiver->frames.push_back(*static_cast<const DecodedFrame*>(data));
        } else if (status == TaskDecArg::STATUS_REALTIME) {
            receiver->realTimeFrames.push_back(*static_cast<const DecodedFrame*>(data));
        } else if (status == TaskDecArg::STATUS_WAVE) {
            receiver->waves.push_back(*static_cast<const AudioWaveData*>(data));
        }
        receiver->changed.notify_all();
    }
    size_t FrameCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return frames.size();
    }
    size_t RealTimeCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return realTimeFrames.size();
    }
    size_t WaveCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return waves.size();
    }
};

// Polls `done` until it holds or 60 s passed.
inline bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A video task whose decoding step is scripted: it records (seek time, media time) and answers with
// `script` (nothing by default: no picture).
class ScriptedVideoTask : public CDecVideoTask {
public:
    using Script = std::function<void(ScriptedVideoTask& task, double seekTime, double mediaTime, DecodedFrame& out)>;

    ScriptedVideoTask(const TaskDecVideoArg& arg, Script script) : CDecVideoTask(arg), script_(std::move(script)) {}

    std::vector<std::pair<double, double>> Calls() {
        std::lock_guard<std::mutex> guard(callsMutex_);
        return calls_;
    }

    static void GivePicture(DecodedFrame& out) {
        out.pixels.assign(static_cast<size_t>(3 * std::max(1, out.width) * std::max(1, out.height)), 7);
    }

protected:
    void DecodeAt(double seekTime, double mediaTime, DecodedFrame& out) override {
        {
            std::lock_guard<std::mutex> guard(callsMutex_);
            calls_.emplace_back(seekTime, mediaTime);
        }
        if (script_) {
            script_(*this, seekTime, mediaTime, out);
        }
    }

private:
    Script script_;
    std::mutex callsMutex_;
    std::vector<std::pair<double, double>> calls_;
};

// 2 s at 25 fps, 64x36, H.264 without B-frames, a key frame every 12 frames, lossless: frame n is a
// flat grey of luma 20 + 4n.
inline bool MakeLevelsClip(const std::string& path, const std::string& extra = "") {
    std::vector<std::string> args = {"-f", "lavfi", "-i", "color=black:s=64x36:r=25:d=2,format=yuv420p,geq=lum=20+4*N:cb=128:cr=128"};
    if (!extra.empty()) {
        args.insert(args.end(), {"-f", "lavfi", "-i", extra, "-map", "1:a", "-map", "0:v", "-c:a", "pcm_s16le"});
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0", "-g", "12", "-bf", "0",
                             "-shortest", path});
    return fwtest::RunFfmpeg(args);
}

// The index of the levels clip's frame that a thumbnail shows: its grey level mapped back.
inline int FrameIndexOf(const DecodedFrame& frame) {
    if (frame.pixels.empty()) {
        return -1;
    }
    const size_t centre = static_cast<size_t>((frame.height / 2) * frame.bytesPerRow + (frame.width / 2) * 3);
    const double luma = frame.pixels[centre] * 219.0 / 255.0 + 16.0;
    return static_cast<int>(std::lround((luma - 20.0) / 4.0));
}

}  // namespace thumbtest
