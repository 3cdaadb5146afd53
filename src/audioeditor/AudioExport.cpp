/*
 * Exports the edited sequence to a WAV file, or hands back the untouched media file when the
 * result would be the same. exportWav() ends an earlier task, tries the shortcut, copies the
 * equaliser settings and reserves a file name on the caller's thread, then starts a task. There
 * run() reads blocks, applies track gains and a private equaliser, and writes them until the full
 * length is reached. cancel_ is polled between blocks, and taskThread_ lets calls made from inside
 * a report be recognised so that they don't wait for themselves.
 */
#include "audioeditor/AudioExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "AudioSampleBuffer.h"
#include "attr/CSpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioSequenceRead.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

namespace {

constexpr const char* kExportInfix = "-export-";
constexpr int kMaxNameTries = 100000;

// a and b equal within a relative 1e-12 (two zeros are equal).
bool sameDuration(double a, double b) {
    // The difference is scaled up instead of dividing, so zeros need no special case. For 10.0 s,
    // a difference of 5e-12 scales to 5 and counts as equal; 1e-10 scales to 100 and doesn't.
    return std::min(std::fabs(a), std::fabs(b)) >= std::fabs(a - b) * 1e12;
}

}  // namespace

// The editor equaliser's state, taken on the caller's thread.
struct AudioExport::Settings {
    bool equalizerOn = false;
    std::vector<int> bands;
};

AudioExport::~AudioExport() {
    // The task uses this object's members, so it has to finish before they are destroyed.
    cancel();
}

void AudioExport::cancel() {
    cancel_ = true;
    // From a report of the task itself it only asks: waiting there would never end.
    if (taskThread_.load() != std::this_thread::get_id()) {
        waitTask();
    }
}

void AudioExport::waitTask() {
    if (task_.valid()) {
        task_.wait();
        // Dropping the future makes valid() false, so a repeated cancel() has nothing left to wait
        // for.
        task_ = {};
    }
}

std::string AudioExport::getOutputPath() const {
    std::lock_guard lock(pathMutex_);
    return outputPath_;
}

std::string AudioExport::exportBaseName(const std::string& sourcePath) {
    std::string base = GetFileBaseName(sourcePath);
    // Keeps names from growing when an export is exported again: "song-export-2" becomes "song".
    // One suffix is removed, so "a-export-1-export-2" gives "a-export-1", and "song-export-2b"
    // stays whole because of the letter.
    const size_t at = base.rfind(kExportInfix);
    if (at != std::string::npos) {
        const size_t digits = at + std::strlen(kExportInfix);
        if (std::all_of(base.begin() + static_cast<std::ptrdiff_t>(digits), base.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            base.erase(at);
        }
    }
    return base;
}

bool AudioExport::handBackSource(BlockBase* block, WavSequence* sequence, AudioEqualizer* equalizer) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock == nullptr) {
        return false;
    }
    auto* media = dynamic_cast<MediaFileResource*>(resourceBlock->GetResource());
    auto* attribute = dynamic_cast<MediaAttribute*>(resourceBlock->GetAttribute());
    if (media == nullptr || attribute == nullptr) {
        return false;
    }
    auto* speed = dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute());
    auto* audio = dynamic_cast<ItemAudioProperty*>(attribute->getAudioAttribute());
    if (speed == nullptr) {
        return false;
    }
    const double start = speed->getFileCuttedStart();
    const double total = speed->getFileTotalDuration();
    const double played = speed->getHandledCuttedDuration();
    FW_LOG(LOG_DEBUG, "audio-log:exportWav fileStart:%lf,duration:%lf-%lf", start, played, total);
    // The clip has to play its file from the start, at full length and forwards; otherwise the
    // file's content differs from what is heard.
    if (start > 0.0 || !sameDuration(played, total) || speed->isReversePlay()) {
        return false;
    }
    // The media file carries none of the editor's own changes of level or colour.
    if ((audio != nullptr && audio->getVolume() != 1.0f) || (equalizer != nullptr && equalizer->isEnabled())) {
        return false;
    }
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        if (!sequence->isTrackEnabled(i) || sequence->getTrackVolume(i) != 1.0f) {
            return false;
        }
    }
    const std::string path = media->GetPath();
    {
        // The lock ends with this scope, before the callbacks run. A callback may call
        // getOutputPath(), which takes the same non-recursive mutex and would deadlock.
        std::lock_guard lock(pathMutex_);
        outputPath_ = path;
    }
    if (progressCallback) {
        progressCallback(0.99);
    }
    if (resultCallback) {
        resultCallback(true, path);
    }
    return true;
}

std::string AudioExport::reserveOutput(const std::string& folder, const std::string& base) const {
    for (int n = 0; n < kMaxNameTries; ++n) {
        const std::string path = folder + base + kExportInfix + std::to_string(n) + ".wav";
        // O_EXCL makes testing for the name and taking it one step, so two exports can't pick the
        // same number. The file stays behind empty, which holds the name until the writer opens it
        // by path.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // A taken name just leads to the next number. Another error, such as a missing folder,
        // would most likely repeat for the following numbers, so the search ends.
        if (errno != EEXIST) {
            FW_LOG(LOG_WARN, "audio-log:exportWav cannot create %s: %s", path.c_str(), std::strerror(errno));
            return std::string();
        }
    }
    FW_LOG(LOG_WARN, "audio-log:exportWav no free name for %s in %s", base.c_str(), folder.c_str());
    return std::string();
}

int AudioExport::exportWav(BlockBase* block, bool unedited, WavSequence* sequence, AudioEqualizer* equalizer,
                           std::string folder) {
    if (taskThread_.load() == std::this_thread::get_id()) {
        FW_LOG(LOG_ERROR, "audio-log:exportWav called from its own report");
        return -1;
    }
    cancel();
    if (sequence == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:exportWav without a sequence");
        return -1;
    }
    if (unedited && handBackSource(block, sequence, equalizer)) {
        return 0;
    }
    // Tested after the shortcut, which writes nothing and therefore works without a folder.
    if (folder.empty()) {
        return -1;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    // cancel() above left the flag set. It may be cleared only now that the earlier task has
    // ended, or that task would carry on.
    cancel_ = false;
    Settings settings;
    if (equalizer != nullptr) {
        settings.equalizerOn = equalizer->isEnabled();
        for (int i = 0; i < equalizer->getBandCount(); ++i) {
            settings.bands.push_back(equalizer->getBandValue(i));
        }
    }
    // If no name could be taken, path is empty; the task still starts, exportWav() returns 0, and
    // the failure arrives through resultCallback.
    const std::string path = reserveOutput(folder, exportBaseName(sequence->getSourcePath()));
    {
        std::lock_guard lock(pathMutex_);
        outputPath_ = path;
    }
    task_ = std::async(std::launch::async, [this, sequence, settings, path] {
        taskThread_ = std::this_thread::get_id();
        const bool ok = !path.empty() && run(sequence, settings, path);
        // cancel_ is tested again because a cancel can come after run() has succeeded. The
        // reserved file exists from the start, so a failure at any stage has to remove it.
        if (!ok || cancel_) {
            if (!path.empty()) {
                RemoveFile(path);
            }
            if (resultCallback) {
                resultCallback(false, std::string());
            }
        } else if (resultCallback) {
            resultCallback(true, path);
        }
        // Reset after the report, since the system may reuse a finished thread's id and an
        // unrelated thread would then be taken for the task.
        taskThread_ = std::thread::id();
    });
    return 0;
}

bool AudioExport::run(WavSequence* sequence, const Settings& settings, const std::string& path) {
    const int channels = static_cast<int>(std::min<size_t>(sequence->getTrackCount(), AudioSequenceRead::kMaxTracks));
    const int rate = sequence->getSampleRate();
    if (channels <= 0) {
        FW_LOG(LOG_WARN, "audio-log:exportWav the sequence has no tracks");
        return false;
    }
    AudioEqualizer equalizer;
    equalizer.setAudioParameters(static_cast<uint8_t>(channels), rate);
    equalizer.setEnabled(settings.equalizerOn);
    for (size_t i = 0; i < settings.bands.size(); ++i) {
        equalizer.setBandValue(settings.bands[i], static_cast<int>(i));
    }
    std::vector<float> gains(static_cast<size_t>(channels));
    for (size_t i = 0; i < gains.size(); ++i) {
        // A switched-off track becomes a silent channel, so the file keeps its channel count.
        gains[i] = sequence->isTrackEnabled(i) ? sequence->getTrackVolume(i) : 0.0f;
    }
    const int64_t total = sequence->getMaxTrackLength();

    WavWriter writer;
    writer.open(path, rate, static_cast<int16_t>(channels), 32);
    AudioSequenceRead reader;
    reader.open(sequence);
    AudioSampleBuffer block;
    int64_t written = 0;
    bool failed = false;
    const auto writeBlock = [&](AudioSampleBuffer& data) {
        auto frames = static_cast<int64_t>(data.size() / 4 / static_cast<size_t>(channels));
        // Cuts off padding past the end: with 900 of 1000 frames written, a block of 256 adds just
        // 100. An empty block from a filter still filling its queue writes nothing.
        frames = std::min(frames, total - written);
        written += frames;
        if (progressCallback && total > 0) {
            progressCallback(static_cast<double>(written) / static_cast<double>(total));
        }
        const auto bytes = static_cast<int32_t>(frames * channels * 4);
        if (bytes > 0 && (blockWriter ? blockWriter(writer, data.data(), bytes) : writer.write(data.data(), bytes)) < 0) {
            FW_LOG(LOG_WARN, "audio-log:exportWav write error");
            failed = true;
        }
    };
    while (!cancel_ && !failed) {
        block.resize(static_cast<size_t>(kBlockFrames * channels * 4));
        const int frames = reader.readNextAudioFrame(block, kBlockFrames);
        if (frames <= 0) {
            break;
        }
        auto* samples = reinterpret_cast<float*>(block.data());
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                samples[f * channels + c] *= gains[static_cast<size_t>(c)];
            }
        }
        equalizer.filter(block);
        writeBlock(block);
    }
    // What the equaliser still holds, pushed out by silence, then silence up to the full length.
    for (int guard = 0; !cancel_ && !failed && written < total && guard < 1 << 20; ++guard) {
        // With the equaliser on, 512 frames of silence per turn push its queued tail out; switched
        // off, filter() returns the silence itself, which then pads the file. The guard ends the
        // loop even if written stops growing.
        block.fill(0, static_cast<size_t>(AudioEqualizer::kFrameSize * channels * 4));
        equalizer.filter(block);
        writeBlock(block);
    }
    FW_LOG(LOG_DEBUG, "exportWav numAllSamples = %ld,num = %ld.", static_cast<long>(total),
           static_cast<long>(written));
    writer.close();
    // A file shorter than the sequence counts as a failure, even without a write error.
    return !failed && !cancel_ && written == total;
}
