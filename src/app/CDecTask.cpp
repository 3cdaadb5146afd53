/*
 * Holds the callbacks of both task kinds and decides whether a queued task may still start.
 */
#include "app/CDecTask.h"

CDecTask::CDecTask(const TaskDecKey& key, int32_t type) : key_(key), type_(type) {}

void CDecTask::SetVideoCallbacks(void* user, FrameCallback frame, VideoDoneCallback done) {
    std::lock_guard<std::mutex> guard(lock_);
    user_ = user;
    frameCallback_ = frame;
    videoDoneCallback_ = done;
}

void CDecTask::SetAudioCallbacks(void* user, WaveCallback wave, AudioDoneCallback done) {
    std::lock_guard<std::mutex> guard(lock_);
    user_ = user;
    waveCallback_ = wave;
    audioDoneCallback_ = done;
}

bool CDecTask::EnterRunning() {
    std::lock_guard<std::mutex> guard(lock_);
    // Test and change share one hold of the lock, or STATE_RUNNING could overwrite the end set by
    // a Cancel in between.
    if (state_ == STATE_ENDED) {
        return false;
    }
    state_ = STATE_RUNNING;
    return true;
}
