/*
 * Keeps the whole decoded recording in memory and copies it to the output from a callback, at half
 * gain. The callback and the GUI side share position_ and endQueued_, both atomic, while the
 * samples are filled in by the constructor and just read afterwards. On reaching the last frame
 * the callback posts the end to the main thread, where the output and the meter timer stop before
 * the delegate is told.
 */
#include "audioeditor/ARAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audioout/AudioCapture.h"
#include "audioout/RtAudioWriter.h"
#include "base/CLog.h"
#include "util/MainThread.h"

namespace {
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr float kVolume = 0.5f;
}  // namespace

ARAudioPlayer::ARAudioPlayer(const QString& path) : output_(std::make_unique<RtAudioWriter>()), self_(this) {
    std::string reason;
    if (!DecodeAudioFile(path.toStdString(), kChannels, kRate, &audio_, &reason)) {
        FW_LOG(LOG_WARN, "recording player %s: %s", path.toUtf8().constData(), reason.c_str());
        // Empty audio makes isLoaded() false, which keeps startPlay from opening the output.
        audio_ = DecodedAudio{};
    }
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &ARAudioPlayer::refreshTimeCallback);
}

ARAudioPlayer::~ARAudioPlayer() {
    timer_.stop();
    output_->close();  // no output callback runs after this
}

double ARAudioPlayer::calculateDecibels(double db) {
    // For example, -30 dB gives (-30 + 60) / 60 = 0.5.
    return (std::max(db, -60.0) + 60.0) / 60.0;
}

double ARAudioPlayer::currentTime() const {
    return static_cast<double>(position_.load()) / kRate;
}

int ARAudioPlayer::outputCallback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus,
                                  void* user) {
    auto* self = static_cast<ARAudioPlayer*>(user);
    auto* out = static_cast<float*>(output);
    const long long total = self->audio_.frames();
    const long long at = self->position_.load();
    // With total 1000, at 900 and frames 256, n is 100 and the other 156 frames are filled with
    // silence below.
    const long long n = std::clamp<long long>(total - at, 0, frames);
    for (long long i = 0; i < n * kChannels; ++i) {
        out[i] = self->audio_.samples[static_cast<size_t>(at * kChannels + i)] * kVolume;
    }
    std::memset(out + n * kChannels, 0, static_cast<size_t>(frames - n) * kChannels * sizeof(float));
    self->position_.store(at + n);
    // The exchange lets one end report through per start, although the callback goes on delivering
    // silence until the main thread stops it.
    if (at + n >= total && total > 0 && !self->endQueued_.exchange(true)) {
        DispatchAsyncToMain([guard = self->self_] {
            if (guard != nullptr) {
                guard->audioPlayerDidFinishPlaying(true);
            }
        });
    }
    return 0;
}

void ARAudioPlayer::startPlay() {
    timer_.start();
    if (!isLoaded() || playing_) {
        return;
    }
    // After the end, playback begins again at frame 0; after a pause it resumes where it stopped.
    if (position_.load() >= audio_.frames()) {
        position_.store(0);
    }
    // Cleared before the output starts, or the end of this run would go unreported.
    endQueued_.store(false);
    if (!outputOpen_) {
        // Without a device the writer arms its silent sink, which plays in real time.
        output_->open(kChannels, kRate, -1, &ARAudioPlayer::outputCallback, nullptr, this);
        outputOpen_ = true;
    }
    playing_ = output_->start();
}

void ARAudioPlayer::stopOutput() {
    if (playing_) {
        output_->stop();
        playing_ = false;
    }
}

void ARAudioPlayer::pausePlay() {
    stopOutput();
    timer_.stop();
}

void ARAudioPlayer::refreshTimeCallback() {
    // Lies below the -60 dB floor, so with nothing to measure the level comes out as 0.
    double db = -200;
    if (isLoaded()) {
        // Channel 0 over the 0.1 s before the play position.
        const long long end = std::min(position_.load(), audio_.frames());
        // 0.1 s is 4800 frames; at position 1000 the window shrinks to frames 0 to 999.
        const long long start = std::max(0LL, end - kRate / 10);
        if (end > start) {
            std::vector<float> left(static_cast<size_t>(end - start));
            for (long long i = start; i < end; ++i) {
                left[static_cast<size_t>(i - start)] = audio_.samples[static_cast<size_t>(i * kChannels)];
            }
            db = ChannelLevelsDb(left.data(), static_cast<unsigned>(left.size()), 1)[0];
        }
    }
    if (delegate_ != nullptr) {
        delegate_->playingAudioMetersUpdate(calculateDecibels(db));
    }
}

void ARAudioPlayer::audioPlayerDidFinishPlaying(bool success) {
    stopOutput();
    timer_.stop();
    if (delegate_ != nullptr) {
        delegate_->audioPlayerDidFinishedPlay(success);
    }
}
