/*
 * Builds and compares the values that identify thumbnail and waveform work. A timeline request
 * becomes either a source key, read from the block's media file and speed curve, or a set of
 * waveform arguments. The waveform arguments are complete after two steps: FromRequest() copies
 * the plain fields, then TakeSource() fills in the media copy.
 */
#include "app/ThumbTaskTypes.h"

#include <cmath>

#include "attr/CubicBezierUtil.h"
#include "attr/ISpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "audioeditor/AudioThumb.h"
#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

// The tolerances make this a pairwise test, not a grouping: zooms 10.00 and 10.06 match, 10.06 and
// 10.12 match, yet 10.00 and 10.12 do not. It cannot back a hash or a sorted container.
bool TaskDecKey::Equals(const TaskDecKey& other) const {
    return !path.empty() && !other.path.empty() && path == other.path &&
           std::fabs(onePixtime - other.onePixtime) < 0.1 && std::fabs(blockH - other.blockH) < 0.01 &&
           std::fabs(constantSpeed - other.constantSpeed) < 0.01 && useSpeedAttr == other.useSpeedAttr &&
           speedCurveDigest == other.speedCurveDigest && videoIsRevplay == other.videoIsRevplay;
}

bool TaskDecAudioArg::Equals(const TaskDecAudioArg& other) const {
    return !tempFilePath.empty() && !other.tempFilePath.empty() && tempFilePath == other.tempFilePath &&
           onePixtime == other.onePixtime && visibelStartTime == other.visibelStartTime &&
           visibelEndTime == other.visibelEndTime && blockRes == other.blockRes &&
           useSpeedAttr == other.useSpeedAttr;
}

void TaskDecAudioArg::TakeSource() {
    std::optional<AudioThumbSource> taken = AudioThumbSource::OfBlock(blockRes);
    source = taken ? std::make_shared<const AudioThumbSource>(std::move(*taken)) : nullptr;
}

// source stays null in the result until TakeSource() is called on it.
TaskDecAudioArg TaskDecAudioArg::FromRequest(const TaskDecArg& request) {
    TaskDecAudioArg arg;
    arg.blockRes = request.blockRes;
    arg.visibelStartTime = request.visibelStartTime;
    arg.visibelEndTime = request.visibelEndTime;
    arg.blockStartTime = request.blockStartTime;
    arg.blockEndTime = request.blockEndTime;
    arg.onePixtime = request.onePixtime;
    arg.tempFilePath = request.tempFilePath;
    arg.useSpeedAttr = request.useSpeedAttr;
    return arg;
}

int DecoderThreadCount(int32_t cpuThread) {
    if (cpuThread < 6) {
        return 1;
    }
    if (cpuThread < 16) {
        // A budget of 8 gives 3 threads, and 15 gives 6 by integer division, which meets the fixed
        // 6 from 16 on.
        return (cpuThread - 2) / 2;
    }
    return 6;
}

TaskDecKey MakeTaskDecKey(const TaskDecArg& request) {
    TaskDecKey key;
    // For a block that is not backed by a media file the path stays empty, and such a key equals
    // nothing.
    auto* block = dynamic_cast<BlockResource*>(request.blockRes);
    if (block != nullptr) {
        if (auto* media = dynamic_cast<MediaFileResource*>(block->GetResource())) {
            key.path = media->GetPath();
        }
    }
    key.onePixtime = request.onePixtime;
    key.blockH = request.blockH;
    key.useSpeedAttr = request.useSpeedAttr;
    key.videoIsRevplay = request.videoIsRevplay;
    auto* attribute = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
    auto* speed = attribute != nullptr ? dynamic_cast<ISpeedAttribute*>(attribute->getSpeedAttribute()) : nullptr;
    if (speed != nullptr) {
        if (CubicCurve* curve = speed->speedCurveCopy()) {
            key.constantSpeed = GetCurveConstantSpeed(curve);
            // A negative result marks a varying curve. Its speed is stored as 0 and the digest
            // tells such curves apart.
            if (key.constantSpeed < 0) {
                key.constantSpeed = 0.0;
                GetSpeedCurveHash(curve, key.speedCurveDigest.data());
            }
            speed->releaseSpeedCurve(curve);
        }
    }
    return key;
}
