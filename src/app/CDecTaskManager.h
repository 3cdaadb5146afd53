#pragma once
// Serves the timeline's thumbnail strips. The timeline sends one request per clip whenever a clip
// becomes visible, scrolls, changes zoom or goes away; the manager answers an add request at once
// with the pictures it already has and makes sure the missing pictures (one CDecVideoTask per source
// on a pool of two threads) and the waveform (one CDecAudioTask per clip on a pool of one thread;
// none for a file read without sound) get decoded. Clips of one source share a CDecTaskGroup. New
// pictures and waveforms reach the timeline through the request's callback, on a pool thread with
// the manager's lock held.
// A real-time request (type 4, a seek inside a clip) gets the one picture at its time decoded on a
// pool of its own and answered with status 3; a newer one for the same clip replaces it.
//
// AddTask and RemoveTask come from the main thread. Tasks are shared with their pool job, so a task
// is freed only after its Run has returned.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/CDecAudioTask.h"
#include "app/CDecTaskGroup.h"
#include "app/CDecVideoTask.h"
#include "app/ThreadPool.h"

// One clip's waveform request and the task arguments derived from it.
struct TaskDecAudioRecord {
    explicit TaskDecAudioRecord(const TaskDecArg& request);

    // 2: another block; 0: nothing changed (visible range within 0.0001, zoom within 0.001, same
    // reverse flag); 1: the record took the request over and derived its arguments anew.
    int Update(const TaskDecArg& request);
    // Reports the wave (status 2) when it is for the record's exact visible range.
    void Deliver(const AudioWaveData& wave) const;

    TaskDecArg request;
    TaskDecAudioArg arg;
};

class CDecTaskManager {
public:
    using VideoTaskFactory = std::function<std::shared_ptr<CDecVideoTask>(const TaskDecVideoArg& arg)>;

    // `samplers` makes the timeline's clip samplers; `audio` are the waveform functions the audio
    // tasks use (the audio editor engine's by default); `videoTasks` makes the picture tasks (plain
    // CDecVideoTask when empty).
    explicit CDecTaskManager(ClipThumbSamplerFactory samplers,
                             AudioThumbFunctions audio = AudioThumbFunctions::Engine(),
                             VideoTaskFactory videoTasks = {});
    ~CDecTaskManager();
    CDecTaskManager(const CDecTaskManager&) = delete;
    CDecTaskManager& operator=(const CDecTaskManager&) = delete;

    // The pictures ready for the clip now; more arrive through the request's callback.
    DecodedFrameList AddTask(const TaskDecArg& request);
    // The clip no longer needs pictures or a waveform.
    void RemoveTask(const TaskDecArg& request);
    // The block went away and may be freed already: its samplers, waveform request and real-time
    // pictures are dropped, matched by its address only (the block is never read).
    void ForgetBlock(const BlockBase* block);

    // For inspection (tests, diagnostics); each takes the manager's lock.
    size_t LiveTaskCount(int32_t type) const;
    size_t GroupCount() const;
    size_t AudioRecordCount() const;
    // How many picture tasks (decodes of a source's missing pictures) were started so far.
    size_t VideoTasksStarted() const { return videoTasksStarted_.load(); }
    // Runs `visit` on each group under the manager's lock.
    void VisitGroups(const std::function<void(const CDecTaskGroup&)>& visit) const;
    std::vector<std::shared_ptr<CDecTask>> LiveTasks() const;

    // The callbacks the manager installs in its tasks (user = the manager).
    static void OnVideoFrame(void* user, const TaskDecKey& key, const DecodedFramePtr& frame);
    static void OnVideoDone(void* user, const TaskDecKey& key);
    static void OnAudioWave(void* user, const TaskDecAudioArg& arg, const AudioWaveData& wave);
    static void OnAudioDone(void* user, const TaskDecAudioArg& arg);
    static void OnRealTimeFrame(void* user, const TaskDecKey& key, const DecodedFramePtr& frame);
    static void OnRealTimeDone(void* user, const TaskDecKey& key);

private:
    // One real-time picture being decoded: the request it answers and its task.
    struct RealTimeJob {
        CDecTaskManager* manager = nullptr;
        TaskDecArg request;
        std::shared_ptr<CDecVideoTask> task;
    };

    void AddRealTime(const TaskDecArg& request);
    // Cancels the real-time pictures of the request's block (matched by address only).
    void CancelRealTimeLocked(const BlockBase* block);
    DecodedFrameList AddVideo(const TaskDecArg& request);
    void AddWave(const TaskDecArg& request);
    void RemoveVideo(const TaskDecArg& request);
    void RemoveWave(const TaskDecArg& request);
    void PurgeEnded();
    void CancelAllLocked();
    CDecTaskGroup* FindGroupLocked(const TaskDecKey& key) const;
    CDecVideoTask* FindLiveVideoTaskLocked(const TaskDecKey& key) const;

    std::unique_ptr<ThreadPool> videoPool_;
    std::unique_ptr<ThreadPool> audioPool_;
    std::unique_ptr<ThreadPool> realTimePool_;
    std::vector<std::unique_ptr<RealTimeJob>> realTimeJobs_;  // until their task's done callback
    std::vector<std::shared_ptr<CDecTask>> tasks_;
    std::vector<std::shared_ptr<CDecTask>> endedTasks_;
    mutable std::mutex lock_;
    double zoom_ = 0.0;
    std::vector<std::unique_ptr<CDecTaskGroup>> groups_;
    std::vector<std::unique_ptr<TaskDecAudioRecord>> audioRecords_;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> videoTasksStarted_{0};
    ClipThumbSamplerFactory samplerFactory_;
    AudioThumbFunctions audioFunctions_;
    VideoTaskFactory videoTaskFactory_;
};
