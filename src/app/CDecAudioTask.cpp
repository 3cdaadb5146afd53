/*
 * Produces a clip's waveform in two stages: first the waveform file of its media file is
 * generated, then the visible range is read from it and passed on. SetArg may swap the arguments
 * while the first stage runs. Run then takes its final copy and sets STATE_ENDED under one hold of
 * lock_, so a request that finds the task ended gets a new task.
 */
#include "app/CDecAudioTask.h"

#include "audioeditor/AudioThumb.h"

AudioThumbFunctions AudioThumbFunctions::Engine() {
    AudioThumbFunctions functions;
    functions.generate = &generateAudioThumbOf;
    functions.get = &getAudioThumbOf;
    return functions;
}

CDecAudioTask::CDecAudioTask(const TaskDecKey& key, const TaskDecAudioArg& arg, AudioThumbFunctions functions)
    : CDecTask(key, TYPE_AUDIO), arg_(arg), functions_(functions) {}

TaskDecAudioArg CDecAudioTask::GetArg() const {
    std::lock_guard<std::mutex> guard(lock_);
    return arg_;
}

void CDecAudioTask::SetArg(const TaskDecAudioArg& arg) {
    std::lock_guard<std::mutex> guard(lock_);
    arg_ = arg;
}

bool CDecAudioTask::IsForBlock(const TaskDecAudioArg& arg) const {
    std::lock_guard<std::mutex> guard(lock_);
    return arg.blockRes == arg_.blockRes;
}

void CDecAudioTask::Cancel() {
    std::lock_guard<std::mutex> guard(lock_);
    // audioDoneCallback_ stays set: a cancelled task must still report its end, or the manager
    // would keep it listed.
    waveCallback_ = nullptr;
    state_ = STATE_ENDED;
    cancelled_ = true;
}

void CDecAudioTask::Run() {
    if (EnterRunning() && functions_.generate != nullptr && functions_.get != nullptr) {
        std::shared_ptr<const AudioThumbSource> source = GetArg().source;
        TaskDecAudioArg taken;
        bool generated = false;
        // A media file replaced meanwhile (SetArg with another source) has its own waveform file made
        // before its range is read; a few rounds at most, as each replacement is a user's edit.
        for (int round = 0; round < 4 && source != nullptr && !cancelled_; ++round) {
            // Runs without lock_, so SetArg and Cancel can get in during a long generation.
            generated = functions_.generate(*source, GetArg().tempFilePath, &cancelled_) && !cancelled_;
            if (!generated) {
                break;
            }
            std::lock_guard<std::mutex> guard(lock_);
            taken = arg_;
            // Compared by path and uuid, not by pointer, so a new source object for the same file
            // does not cost another round.
            const bool sameFile = taken.source != nullptr && taken.source->mediaPath == source->mediaPath &&
                                  taken.source->mediaUuid == source->mediaUuid;
            source = taken.source;  // the latest copy: the clip's speed may have changed too
            if (sameFile) {
                state_ = STATE_ENDED;
                break;
            }
            generated = false;
        }
        if (generated) {
            double startMs = taken.visibelStartTime;
            double endMs = taken.visibelEndTime;
            if (!taken.useSpeedAttr) {
                // A visible range of 200 to 700 in a block starting at 1000 is read as 1200 to
                // 1700.
                startMs += taken.blockStartTime;
                endMs += taken.blockStartTime;
            }
            AudioWaveData wave;
            // Keeps the request's own times, without the block start, because
            // TaskDecAudioRecord::Deliver compares them for equality.
            wave.start = taken.visibelStartTime;
            wave.end = taken.visibelEndTime;
            const bool read = functions_.get(wave.samples, *source, taken.tempFilePath, taken.useSpeedAttr, startMs,
                                             endMs, taken.onePixtime);
            WaveCallback callback = nullptr;
            void* user = nullptr;
            {
                // Copied out first: the callback takes the manager's lock, and the manager calls
                // SetArg and Cancel while holding that lock, so calling it under lock_ could
                // deadlock.
                std::lock_guard<std::mutex> guard(lock_);
                callback = waveCallback_;
                user = user_;
            }
            if (read && callback != nullptr && !cancelled_) {
                callback(user, taken, wave);
            }
        }
    }
    AudioDoneCallback done = nullptr;
    void* user = nullptr;
    TaskDecAudioArg arg;
    {
        std::lock_guard<std::mutex> guard(lock_);
        state_ = STATE_ENDED;
        done = audioDoneCallback_;
        user = user_;
        arg = arg_;
    }
    if (done != nullptr) {
        done(user, arg);
    }
}
