#include "app/CDecAudioTask.h"

#include "audioeditor/AudioThumb.h"
#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

AudioThumbFunctions AudioThumbFunctions::Engine() {
    AudioThumbFunctions functions;
    functions.generate = &generateAudioThumb;
    functions.get = &getAudioThumb;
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
    waveCallback_ = nullptr;
    state_ = STATE_ENDED;
    cancelled_ = true;
}

void CDecAudioTask::Run() {
    if (EnterRunning()) {
        BlockBase* block = GetArg().blockRes;
        auto* resourceBlock = dynamic_cast<BlockResource*>(block);
        auto* media = resourceBlock != nullptr ? dynamic_cast<MediaFileResource*>(resourceBlock->GetResource())
                                               : nullptr;
        const std::string folder = GetArg().tempFilePath;
        if (media != nullptr && functions_.generate != nullptr && functions_.get != nullptr &&
            functions_.generate(media, folder, &cancelled_) && !cancelled_) {
            TaskDecAudioArg taken;
            double startMs = 0.0;
            double endMs = 0.0;
            {
                std::lock_guard<std::mutex> guard(lock_);
                taken = arg_;
                startMs = taken.visibelStartTime;
                endMs = taken.visibelEndTime;
                if (!taken.useSpeedAttr) {
                    startMs += taken.blockStartTime;
                    endMs += taken.blockStartTime;
                }
                state_ = STATE_ENDED;
            }
            AudioWaveData wave;
            wave.start = taken.visibelStartTime;
            wave.end = taken.visibelEndTime;
            const bool read = functions_.get(wave.samples, taken.blockRes, taken.tempFilePath, taken.useSpeedAttr,
                                             startMs, endMs, taken.onePixtime);
            WaveCallback callback = nullptr;
            void* user = nullptr;
            {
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
