#pragma once
// The common base of the timeline's decode tasks (pictures: CDecVideoTask, waveforms: CDecAudioTask).
// The thumbnail task manager creates a task, installs its callbacks, queues its Run on a pool
// thread and may cancel it at any time. Callbacks are always called without the task's lock held.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/ThumbTaskTypes.h"

class CDecTask {
public:
    enum Type : int32_t { TYPE_VIDEO = 1, TYPE_AUDIO = 2 };
    enum State : int32_t { STATE_CREATED = 0, STATE_RUNNING = 2, STATE_ENDED = 3 };

    // A decoded picture; the receiver copies or shares what it keeps.
    using FrameCallback = void (*)(void* user, const TaskDecKey& key, const DecodedFramePtr& frame);
    // Called exactly once at the end of a video task's Run.
    using VideoDoneCallback = void (*)(void* user, const TaskDecKey& key);
    // A waveform, at most once per audio task.
    using WaveCallback = void (*)(void* user, const TaskDecAudioArg& arg, const AudioWaveData& wave);
    // Called exactly once at the end of an audio task's Run.
    using AudioDoneCallback = void (*)(void* user, const TaskDecAudioArg& arg);

    CDecTask(const TaskDecKey& key, int32_t type);
    virtual ~CDecTask() = default;
    CDecTask(const CDecTask&) = delete;
    CDecTask& operator=(const CDecTask&) = delete;

    // Installed by the manager before the task is queued.
    void SetVideoCallbacks(void* user, FrameCallback frame, VideoDoneCallback done);
    void SetAudioCallbacks(void* user, WaveCallback wave, AudioDoneCallback done);

    TaskDecKey GetKey() const { return key_; }
    int32_t GetType() const { return type_; }
    int32_t GetState() const { return state_.load(); }

    // Stops the task: one that has not run does no work, a running one stops at its next check.
    virtual void Cancel() {}
    // The task's work, on a pool thread; called once.
    virtual void Run() = 0;

protected:
    // Moves a task that was not cancelled to state 2 (under the task lock); false when it was.
    bool EnterRunning();

    mutable std::mutex lock_;  // callbacks, slots or arguments, state changes
    void* user_ = nullptr;
    FrameCallback frameCallback_ = nullptr;
    VideoDoneCallback videoDoneCallback_ = nullptr;
    WaveCallback waveCallback_ = nullptr;
    AudioDoneCallback audioDoneCallback_ = nullptr;
    const TaskDecKey key_;
    const int32_t type_;
    std::atomic<int32_t> state_{STATE_CREATED};
};
