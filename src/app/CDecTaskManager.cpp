/*
 * Turns clip requests into background decode tasks and answers with the thumbnails that are ready.
 * Pictures are grouped by source, and one live video task serves all blocks of a group. Waveforms
 * have a record and at most one live task per block, and a real-time picture is a job of its own.
 * lock_ guards the groups, records, jobs and task lists and is taken before a task's own lock. A
 * finished task moves to endedTasks_ from its done callback and is released by a later PurgeEnded.
 */
#include "app/CDecTaskManager.h"

#include <cmath>
#include <exception>

#include "app/ClipThumbSampler.h"
#include "base/CLog.h"
#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

namespace {

// Real-time pictures have their own pool, so a seek does not queue behind thumbnails or a long
// waveform generation.
constexpr int kVideoThreads = 2;
constexpr int kAudioThreads = 1;
constexpr int kRealTimeThreads = 1;
// A smaller change of onePixtime than this keeps the groups and their cached frames.
constexpr double kZoomChange = 0.1;

}  // namespace

// ---- TaskDecAudioRecord ---------------------------------------------------------------------------

TaskDecAudioRecord::TaskDecAudioRecord(const TaskDecArg& from)
    : request(from), arg(TaskDecAudioArg::FromRequest(from)) {}

// Answers 2 when the record belongs to another block, 0 when the request asks for nothing new, and
// 1 when the record has taken over the request.
int TaskDecAudioRecord::Update(const TaskDecArg& from) {
    if (from.blockRes != request.blockRes) {
        return 2;
    }
    // On a match the stored request stays as it was, so small shifts add up: from a start of 10, a
    // request for 10.00005 changes nothing, but a later 10.00012 is measured against 10 and counts
    // as new.
    if (std::fabs(from.visibelStartTime - request.visibelStartTime) < 0.0001 &&
        std::fabs(from.visibelEndTime - request.visibelEndTime) < 0.0001 &&
        std::fabs(from.onePixtime - request.onePixtime) < 0.001 && from.videoIsRevplay == request.videoIsRevplay) {
        return 0;
    }
    request = from;
    arg = TaskDecAudioArg::FromRequest(from);
    return 1;
}

void TaskDecAudioRecord::Deliver(const AudioWaveData& wave) const {
    // Exact equality is enough, as the wave carries the times of its arguments unchanged. A wave
    // for a range that was replaced meanwhile is dropped.
    if (request.callbackFun != nullptr && request.visibelStartTime == wave.start &&
        request.visibelEndTime == wave.end) {
        // The wave is a local of the task's Run, so the receiver may use the pointer only during
        // the call.
        request.callbackFun(request.userdata, &wave, TaskDecArg::STATUS_WAVE);
    }
}

// ---- CDecTaskManager ------------------------------------------------------------------------------

CDecTaskManager::CDecTaskManager(ClipThumbSamplerFactory samplers, AudioThumbFunctions audio,
                                 VideoTaskFactory videoTasks)
    : videoPool_(std::make_unique<ThreadPool>(kVideoThreads)),
      audioPool_(std::make_unique<ThreadPool>(kAudioThreads)),
      realTimePool_(std::make_unique<ThreadPool>(kRealTimeThreads)),
      samplerFactory_(std::move(samplers)),
      audioFunctions_(audio),
      videoTaskFactory_(std::move(videoTasks)) {
    if (!videoTaskFactory_) {
        videoTaskFactory_ = [](const TaskDecVideoArg& arg) { return std::make_shared<CDecVideoTask>(arg); };
    }
}

CDecTaskManager::~CDecTaskManager() {
    // Set before anything is torn down, so that frame and wave callbacks arriving from now on turn
    // back early.
    stopping_ = true;
    PurgeEnded();
    {
        std::lock_guard<std::mutex> guard(lock_);
        CancelAllLocked();
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        groups_.clear();
        audioRecords_.clear();
    }
    // The pools are joined without lock_, because a task that is just finishing needs it in its
    // done callback. Those callbacks also edit tasks_, endedTasks_ and realTimeJobs_, so these are
    // cleared only afterwards.
    videoPool_.reset();
    audioPool_.reset();
    realTimePool_.reset();  // joined: no real-time callback runs after this
    std::lock_guard<std::mutex> guard(lock_);
    tasks_.clear();
    endedTasks_.clear();
    realTimeJobs_.clear();
}

namespace {

// False for a block of a file read without a sound stream: its clip draws no waveform, and asking
// for one opened and probed the file again (and logged that it has no sound) at every scroll.
bool MayHaveSound(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    auto* media = resourceBlock != nullptr ? dynamic_cast<MediaFileResource*>(resourceBlock->GetResource()) : nullptr;
    // Answers false only when tracks are known and none has sound. Without a media file or with no
    // tracks listed, the waveform is still asked for.
    return media == nullptr || media->GetTrackCount() == 0 || media->GetBastAudioTrack() != nullptr;
}

}  // namespace

DecodedFrameList CDecTaskManager::AddTask(const TaskDecArg& request) {
    // Exactly -1 in either time turns the request away before its block or type is looked at.
    if (request.visibelEndTime == -1 || request.visibelStartTime == -1) {
        return {};
    }
    PurgeEnded();
    if (request.blockRes == nullptr) {
        return {};
    }
    switch (request.taskType) {
        case TaskDecArg::TASK_BOTH: {
            DecodedFrameList result = AddVideo(request);
            if (MayHaveSound(request.blockRes)) {
                AddWave(request);
            }
            return result;
        }
        case TaskDecArg::TASK_WAVE:
            AddWave(request);
            return {};
        case TaskDecArg::TASK_VIDEO:
            return AddVideo(request);
        case TaskDecArg::TASK_REALTIME:
            AddRealTime(request);
            return {};  // the picture follows with status 3
        default:
            return {};
    }
}

void CDecTaskManager::RemoveTask(const TaskDecArg& request) {
    PurgeEnded();
    if (!stopping_) {
        std::lock_guard<std::mutex> guard(lock_);
        // Done for every task type, so removing just a block's waveform also cancels its real-time
        // picture.
        CancelRealTimeLocked(request.blockRes);
    }
    switch (request.taskType) {
        case TaskDecArg::TASK_VIDEO:
        case TaskDecArg::TASK_REALTIME:
            RemoveVideo(request);
            break;
        case TaskDecArg::TASK_WAVE:
            RemoveWave(request);
            break;
        case TaskDecArg::TASK_BOTH:
            RemoveVideo(request);
            RemoveWave(request);
            break;
        default:
            break;
    }
}

void CDecTaskManager::ForgetBlock(const BlockBase* block) {
    if (stopping_ || block == nullptr) {
        return;
    }
    PurgeEnded();
    TaskDecArg byAddress;
    byAddress.blockRes = const_cast<BlockBase*>(block);  // compared, never read
    // Must stay ahead of the guard below: RemoveWave takes lock_ itself, and a std::mutex cannot
    // be locked twice by one thread.
    RemoveWave(byAddress);
    std::lock_guard<std::mutex> guard(lock_);
    CancelRealTimeLocked(block);
    // The source key would have to be read from the block, so all groups are searched by its
    // address instead.
    for (const auto& group : groups_) {
        if (!group->RemoveSampler(byAddress)) {
            continue;
        }
        const ThumbSlotList pending = group->PendingSlots();
        if (CDecVideoTask* task = FindLiveVideoTaskLocked(group->GetKey())) {
            // Other blocks may share the task, so it is cancelled only when none of them still
            // needs a slot.
            if (pending.empty()) {
                task->Cancel();
            } else {
                task->SetSlots(pending);
            }
        }
    }
}

void CDecTaskManager::AddRealTime(const TaskDecArg& request) {
    if (stopping_ || !samplerFactory_) {
        return;
    }
    TaskDecVideoArg arg;
    // Made with an empty cache and used just to fill the task's arguments; it is gone when this
    // method returns.
    const std::unique_ptr<ClipThumbSampler> sampler = samplerFactory_(request, {});
    if (sampler == nullptr || !sampler->realTimeTask(arg)) {
        return;
    }
    std::shared_ptr<CDecVideoTask> task = videoTaskFactory_(arg);
    if (task == nullptr) {
        return;
    }
    RealTimeJob* job = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        CancelRealTimeLocked(request.blockRes);  // a newer seek replaces the picture asked before
        // Allocated on its own because its address is the callbacks' user pointer, which must stay
        // valid when realTimeJobs_ grows.
        auto owned = std::make_unique<RealTimeJob>();
        owned->manager = this;
        owned->request = request;
        owned->task = task;
        job = owned.get();
        realTimeJobs_.push_back(std::move(owned));
        task->SetVideoCallbacks(job, &CDecTaskManager::OnRealTimeFrame, &CDecTaskManager::OnRealTimeDone);
    }
    try {
        realTimePool_->commit([task] { task->Run(); });
    } catch (const std::exception& error) {
        FW_LOG(LOG_ERROR, "real-time picture not started: %s", error.what());
        task->Cancel();
        std::lock_guard<std::mutex> guard(lock_);
        // Run will not be called, so no done callback would remove this job. The pointer serves
        // only to find it.
        std::erase_if(realTimeJobs_, [job](const auto& each) { return each.get() == job; });
    }
}

void CDecTaskManager::CancelRealTimeLocked(const BlockBase* block) {
    for (const auto& job : realTimeJobs_) {
        if (job->request.blockRes == block) {
            // The job stays listed until its done callback, since the task still holds its
            // address.
            job->task->Cancel();
        }
    }
}

void CDecTaskManager::OnRealTimeFrame(void* user, const TaskDecKey&, const DecodedFramePtr& frame) {
    auto* job = static_cast<RealTimeJob*>(user);
    CDecTaskManager* manager = job->manager;
    if (manager->stopping_ || frame == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(manager->lock_);
    // The manager cancels queued and running jobs under lock_, so no cancel can fall between this
    // test and the callback. The receiver runs with lock_ held and must not call back into the
    // manager.
    if (job->task->GetState() != CDecTask::STATE_ENDED && job->request.callbackFun != nullptr) {
        job->request.callbackFun(job->request.userdata, frame.get(), TaskDecArg::STATUS_REALTIME);
    }
}

void CDecTaskManager::OnRealTimeDone(void* user, const TaskDecKey&) {
    auto* job = static_cast<RealTimeJob*>(user);
    CDecTaskManager* manager = job->manager;
    std::lock_guard<std::mutex> guard(manager->lock_);
    auto& jobs = manager->realTimeJobs_;
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (it->get() == job) {
            manager->endedTasks_.push_back(job->task);  // its Run is returning: released later
            // Destroys *job, so nothing may use it after this line.
            jobs.erase(it);
            return;
        }
    }
}

CDecTaskGroup* CDecTaskManager::FindGroupLocked(const TaskDecKey& key) const {
    for (const auto& group : groups_) {
        if (group->GetKey().Equals(key)) {
            return group.get();
        }
    }
    return nullptr;
}

CDecVideoTask* CDecTaskManager::FindLiveVideoTaskLocked(const TaskDecKey& key) const {
    for (const auto& task : tasks_) {
        // A queued task counts as live too. The type is tested first because the cast below relies
        // on it, and the pointer is good only while lock_ is held.
        if (task->GetType() == CDecTask::TYPE_VIDEO && task->GetState() != CDecTask::STATE_ENDED &&
            task->GetKey().Equals(key)) {
            return static_cast<CDecVideoTask*>(task.get());
        }
    }
    return nullptr;
}

DecodedFrameList CDecTaskManager::AddVideo(const TaskDecArg& request) {
    const TaskDecKey key = MakeTaskDecKey(request);
    if (stopping_ || key.path.empty()) {
        return {};  // only media files have pictures
    }
    DecodedFrameList result;
    TaskDecVideoArg arg;
    ThumbSlotList pending;
    std::shared_ptr<CDecVideoTask> task;
    {
        std::lock_guard<std::mutex> guard(lock_);
        CDecTaskGroup* group = nullptr;
        // zoom_ moves only when the groups are dropped: with 10.0 stored, 10.05 keeps them and a
        // following 10.12 clears them, being 0.12 away from 10.0.
        if (std::fabs(request.onePixtime - zoom_) < kZoomChange) {
            group = FindGroupLocked(key);
            if (group != nullptr) {
                // Once OnVideoDone has cleared the samplers, a repeated request no longer matches
                // and gets a new sampler built from the cached frames.
                if (group->HasSameRequest(request)) {
                    return group->ReadyFrames(request);
                }
                result = group->UpdateSampler(request);
            }
        } else {
            zoom_ = request.onePixtime;
            CancelAllLocked();
            groups_.clear();
        }
        if (group == nullptr) {
            // A new group has no frames yet, so the answer stays empty and the pictures come from
            // the task.
            groups_.push_back(std::make_unique<CDecTaskGroup>(key, request, samplerFactory_));
            group = groups_.back().get();
        }
        arg = group->MakeVideoArg();
        pending = group->PendingSlots();
        if (CDecVideoTask* live = FindLiveVideoTaskLocked(key)) {
            // The live task takes over the merged list, so the source is not decoded by two tasks
            // at once.
            live->SetSlots(pending);
            return result;
        }
        if (pending.empty()) {
            return result;
        }
        task = videoTaskFactory_(arg);
        if (task == nullptr) {
            return result;
        }
        task->SetVideoCallbacks(this, &CDecTaskManager::OnVideoFrame, &CDecTaskManager::OnVideoDone);
        // Listed with its callbacks set before it is queued, because a fast task may finish at
        // once and OnVideoDone looks for it here.
        tasks_.push_back(task);
        ++videoTasksStarted_;
    }
    try {
        // The job has its own reference, which keeps the task alive until Run returns even if it
        // has left tasks_. Queued after lock_ is released.
        videoPool_->commit([task] { task->Run(); });
    } catch (const std::exception& error) {
        FW_LOG(LOG_ERROR, "thumbnail task not started: %s", error.what());
        task->Cancel();
    }
    return result;
}

void CDecTaskManager::AddWave(const TaskDecArg& request) {
    const TaskDecKey key = MakeTaskDecKey(request);
    if (stopping_) {
        return;
    }
    std::shared_ptr<CDecAudioTask> task;
    {
        std::lock_guard<std::mutex> guard(lock_);
        TaskDecAudioArg arg;
        bool found = false;
        for (const auto& record : audioRecords_) {
            // Update both tests and changes the record, so on answer 1 the record already holds
            // the new arguments.
            const int answer = record->Update(request);
            if (answer == 2) {
                continue;
            }
            if (answer == 0) {
                return;
            }
            arg = record->arg;
            found = true;
            break;
        }
        if (!found) {
            audioRecords_.push_back(std::make_unique<TaskDecAudioRecord>(request));
            arg = audioRecords_.back()->arg;
        }
        // Read here, on the thread that owns the model, and only for a request that changed: the task
        // never reads the block.
        arg.TakeSource();
        // An empty or reversed range counts as not visible: it cancels the block's live task and
        // starts none.
        const bool visible = arg.visibelEndTime - arg.visibelStartTime > 0;
        for (const auto& live : tasks_) {
            if (live->GetType() != CDecTask::TYPE_AUDIO || live->GetState() == CDecTask::STATE_ENDED) {
                continue;
            }
            auto* audio = static_cast<CDecAudioTask*>(live.get());
            if (audio->IsForBlock(arg)) {
                if (visible) {
                    // The task may be waiting in the pool or still generating; either way it reads
                    // the new range without a second task.
                    audio->SetArg(arg);
                } else {
                    audio->Cancel();
                }
                return;
            }
        }
        if (!visible) {
            return;
        }
        task = std::make_shared<CDecAudioTask>(key, arg, audioFunctions_);
        task->SetAudioCallbacks(this, &CDecTaskManager::OnAudioWave, &CDecTaskManager::OnAudioDone);
        tasks_.push_back(task);
    }
    try {
        audioPool_->commit([task] { task->Run(); });
    } catch (const std::exception& error) {
        FW_LOG(LOG_ERROR, "waveform task not started: %s", error.what());
        // Ends the task, so that a later request for this block does not hand its arguments to a
        // task that will never run.
        task->Cancel();
    }
}

void CDecTaskManager::RemoveVideo(const TaskDecArg& request) {
    if (stopping_) {
        return;
    }
    const TaskDecKey key = MakeTaskDecKey(request);
    std::lock_guard<std::mutex> guard(lock_);
    CDecTaskGroup* group = FindGroupLocked(key);
    if (group == nullptr) {
        return;
    }
    // Only the sampler goes. The group and its frames stay, so a block scrolled back into view can
    // be served from the cache.
    group->RemoveSampler(request);
    const ThumbSlotList pending = group->PendingSlots();
    if (CDecVideoTask* task = FindLiveVideoTaskLocked(key)) {
        if (pending.empty()) {
            task->Cancel();
        } else {
            task->SetSlots(pending);
        }
    }
}

void CDecTaskManager::RemoveWave(const TaskDecArg& request) {
    if (stopping_) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    for (auto record = audioRecords_.begin(); record != audioRecords_.end(); ++record) {
        // Matched by block address alone, which is why ForgetBlock can pass a request with nothing
        // else filled in.
        if ((*record)->arg.blockRes != request.blockRes) {
            continue;
        }
        for (const auto& task : tasks_) {
            if (task->GetType() == CDecTask::TYPE_AUDIO && task->GetState() != CDecTask::STATE_ENDED &&
                static_cast<CDecAudioTask*>(task.get())->GetArg().Equals((*record)->arg)) {
                task->Cancel();
                break;
            }
        }
        // With the record gone, OnAudioWave finds no receiver for a wave that is already on its
        // way.
        audioRecords_.erase(record);
        return;
    }
}

// Takes lock_ itself, so it must be called without it.
void CDecTaskManager::PurgeEnded() {
    std::vector<std::shared_ptr<CDecTask>> ended;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ended.swap(endedTasks_);
    }
    // Released outside the lock; a task whose Run has not returned yet lives on in its pool job.
}

void CDecTaskManager::CancelAllLocked() {
    // Cancelled tasks stay in tasks_; their done callbacks take them out.
    for (const auto& task : tasks_) {
        task->Cancel();
    }
    for (const auto& job : realTimeJobs_) {
        job->task->Cancel();
    }
}

void CDecTaskManager::OnVideoFrame(void* user, const TaskDecKey& key, const DecodedFramePtr& frame) {
    auto* manager = static_cast<CDecTaskManager*>(user);
    if (manager->stopping_ || frame == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(manager->lock_);
    // Looked up by key because a zoom change may have destroyed the group the task was made for.
    // Without a group the frame is dropped.
    if (CDecTaskGroup* group = manager->FindGroupLocked(key)) {
        group->AddFrame(*frame);
    }
}

void CDecTaskManager::OnVideoDone(void* user, const TaskDecKey& key) {
    auto* manager = static_cast<CDecTaskManager*>(user);
    manager->PurgeEnded();
    if (manager->stopping_) {
        return;
    }
    std::lock_guard<std::mutex> guard(manager->lock_);
    auto& tasks = manager->tasks_;
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        // If two tasks of one source have ended, this may pick the other one. That does no harm to
        // the count, as each done call removes one and the pool job keeps a running one alive.
        if ((*it)->GetType() == CDecTask::TYPE_VIDEO && (*it)->GetState() == CDecTask::STATE_ENDED &&
            (*it)->GetKey().Equals(key)) {
            manager->endedTasks_.push_back(*it);
            tasks.erase(it);
            break;
        }
    }
    // A newer task for the same source still needs the samplers. Otherwise they are cleared and
    // only the frame cache remains.
    if (manager->FindLiveVideoTaskLocked(key) != nullptr) {
        return;
    }
    if (CDecTaskGroup* group = manager->FindGroupLocked(key)) {
        group->ClearSamplers();
    }
}

void CDecTaskManager::OnAudioWave(void* user, const TaskDecAudioArg& arg, const AudioWaveData& wave) {
    auto* manager = static_cast<CDecTaskManager*>(user);
    if (manager->stopping_) {
        return;
    }
    std::lock_guard<std::mutex> guard(manager->lock_);
    for (const auto& record : manager->audioRecords_) {
        // A record updated since the task took its arguments no longer matches, so the outdated
        // wave goes nowhere.
        if (record->arg.Equals(arg)) {
            record->Deliver(wave);
            return;
        }
    }
}

void CDecTaskManager::OnAudioDone(void* user, const TaskDecAudioArg& arg) {
    auto* manager = static_cast<CDecTaskManager*>(user);
    std::lock_guard<std::mutex> guard(manager->lock_);
    auto& tasks = manager->tasks_;
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        if ((*it)->GetType() == CDecTask::TYPE_AUDIO && (*it)->GetState() == CDecTask::STATE_ENDED &&
            static_cast<CDecAudioTask*>(it->get())->GetArg().Equals(arg)) {
            manager->endedTasks_.push_back(*it);
            tasks.erase(it);
            break;
        }
    }
    auto& records = manager->audioRecords_;
    for (auto it = records.begin(); it != records.end(); ++it) {
        // A finished request gives up its record, so asking for the same range again starts a new
        // read. A record changed meanwhile does not match and stays for the task that serves it.
        if ((*it)->arg.Equals(arg)) {
            records.erase(it);
            break;
        }
    }
}

size_t CDecTaskManager::LiveTaskCount(int32_t type) const {
    std::lock_guard<std::mutex> guard(lock_);
    size_t count = 0;
    for (const auto& task : tasks_) {
        if (task->GetType() == type && task->GetState() != CDecTask::STATE_ENDED) {
            ++count;
        }
    }
    if (type == CDecTask::TYPE_VIDEO) {
        count += realTimeJobs_.size();  // until their done callback
    }
    return count;
}

size_t CDecTaskManager::GroupCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return groups_.size();
}

size_t CDecTaskManager::AudioRecordCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return audioRecords_.size();
}

void CDecTaskManager::VisitGroups(const std::function<void(const CDecTaskGroup&)>& visit) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& group : groups_) {
        // Runs with lock_ held, so visit must not call the manager and must not keep the
        // reference.
        visit(*group);
    }
}

std::vector<std::shared_ptr<CDecTask>> CDecTaskManager::LiveTasks() const {
    std::lock_guard<std::mutex> guard(lock_);
    // A copy that shares ownership, so the tasks stay valid for the caller. It can include ended
    // tasks whose done callback has not come yet.
    return tasks_;
}
