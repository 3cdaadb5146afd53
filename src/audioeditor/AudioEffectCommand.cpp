#include "audioeditor/AudioEffectCommand.h"

#include <algorithm>
#include <cmath>

#include "AudioEffect.h"
#include "AudioSampleBuffer.h"
#include "audioeditor/AudioMark.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavTrackReadThr.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"

namespace {

constexpr int kFrames = 1024;
// The ring-out of an effect that keeps the length: silence goes through it after the range until its
// sound has stayed below kTailFall of the loudest sound it gave (and below kSilentLevel at the
// least) for kQuietSeconds (longer than the longest echo delay), or until the track ends; never
// beyond kMaxTailSeconds, where the tail fades out over kCutFadeSeconds instead of stopping dead.
constexpr double kTailFall = 1e-3;
constexpr float kSilentLevel = 1e-5f;
constexpr double kQuietSeconds = 1.0;
constexpr double kMaxTailSeconds = 30.0;
constexpr double kCutFadeSeconds = 0.1;

float PeakOf(const float* data, size_t count) {
    float peak = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        peak = std::max(peak, std::fabs(data[k]));
    }
    return peak;
}

}  // namespace

void ApplyEffectCommand::report(double value) const {
    if (progress_) {
        progress_(value);
    }
}

bool ApplyEffectCommand::prepare(WavSequence* sequence, AudioEffect* effect,
                                 const std::vector<AudioMark*>& marksInRange,
                                 const std::vector<AudioMark*>& marksAfter, double start, double end) {
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    const SampleRange& r = edit_.range;
    const double duration = sequence->getDuration();
    FW_LOG(LOG_DEBUG, "audioApplyEffect:start=%f,end=%f,duration=%f.startSample=%ld,endSample=%ld,durationSample=%ld",
           start, end, duration, static_cast<long>(r.start), static_cast<long>(r.last),
           static_cast<long>(r.duration));
    if (effect == nullptr || r.last < r.start || start > duration || !edit_.acceptable(start, end)) {
        FW_LOG(LOG_WARN, "audioApplyEffect error!");
        return false;
    }
    const size_t channels = sequence->getTrackCount();
    for (size_t i = 0; i < channels; ++i) {
        auto created = std::make_shared<WavClip>();
        created->files = std::make_shared<FileNameManage>();
        created->files->setWavPath(makeCacheFilePath(sequence->getTempFolder(), WAV_PREFIX));
        if (created->files->getWavPath().empty()) {
            FW_LOG(LOG_ERROR, "audio-log:no cache file for the effect");
            return false;
        }
        edit_.before[i] = sequence->getTrack(i)->getClips();
        WavClipList out;
        WavClipList source;
        // the new piece is positioned once its length is known
        const bool placed = splitAtRange(edit_.before[i], r, out, &source,
                                         [&created](WavClipList& list, int64_t&) { list.push_back(created); });
        if (!placed) {  // the range starts at the track's end
            out.push_back(created);
        }
        FW_LOG(LOG_DEBUG, "Effect number1:%ld-%ld", static_cast<long>(r.duration), static_cast<long>(totalLength(source)));
        edit_.after[i] = std::move(out);
        newPieces_.push_back(created);
        sourceLists_.push_back(std::move(source));
    }

    phases_ = 1;
    phasesDone_ = 0.0;
    const bool processed = process(*effect);
    sourceLists_.clear();
    if (!processed || cancelled_) {
        return false;
    }
    phases_ = static_cast<int>(channels);
    phasesDone_ = 0.0;
    if (!generateEffectWavThumb() || cancelled_) {
        return false;
    }
    for (size_t i = 0; i < channels; ++i) {
        int64_t position = 0;
        for (const auto& piece : edit_.after[i]) {
            piece->position = position;
            position += piece->length;
        }
    }
    edit_.installAfter();
    const double rate = sequence->getSampleRate();
    // An effect that keeps the length leaves the range as long as it was; what its sound rang on
    // past the range lies over the audio after it and moves nothing.
    const int64_t rangeLength = effect->changesLength ? newPieces_.front()->length : rangeFrames_;
    const double newEnd = start + static_cast<double>(rangeLength) / rate;
    edit_.regionBefore = {start, end};
    edit_.regionAfter = {start, newEnd};
    sequence->setRegion(start, newEnd);
    newPieces_.clear();
    if (effect->changesLength) {
        for (AudioMark* mark : marksInRange) {
            const double t = mark->getMarkTime();
            retimed_.push_back({mark, t, start + (t - start) * (newEnd - start) / (end - start)});
        }
        marksAfter_ = marksAfter;
        delta_ = (end - start) - (newEnd - start);
    }
    return true;
}

bool ApplyEffectCommand::process(AudioEffect& effect) {
    const size_t channels = newPieces_.size();
    std::array<WavTrackReadThr, PieceListEdit::kMaxTracks> readers;
    std::array<TrackBlockCursor, PieceListEdit::kMaxTracks> cursors;
    std::array<WavWriter, PieceListEdit::kMaxTracks> writers;
    int64_t inputFrames = 0;  // the longest source: shorter ones are completed with silence
    for (size_t i = 0; i < channels; ++i) {
        readers[i].start(sourceLists_[i], 0);
        inputFrames = std::max(inputFrames, totalLength(sourceLists_[i]));
        if (!writers[i].open(newPieces_[i]->files->getWavPath(), edit_.sequence->getSampleRate(), 1, 32)) {
            return false;
        }
    }
    AudioSampleBuffer buffer;
    buffer.setChannels(static_cast<int>(channels));
    buffer.setFormatSize(4);
    std::vector<float> mono(kFrames);
    std::vector<float> column;
    int64_t consumed = 0;
    int64_t total = 0;
    bool ok = true;
    // An effect that keeps the length gives the range's length of sound (a late one with its first
    // frames held back, which its flush gives); what comes out beyond that is its tail, kept here
    // (interleaved) to lie over the audio that follows the range.
    const bool keepsLength = !effect.changesLength;
    std::vector<float> tail;
    auto writeColumns = [&](const float* data, size_t frames) {
        column.resize(frames);
        for (size_t i = 0; i < channels && ok; ++i) {
            for (size_t k = 0; k < frames; ++k) {
                column[k] = data[k * channels + i];
            }
            if (frames > 0 && writers[i].write(column.data(), static_cast<int32_t>(frames * 4)) < 0) {
                FW_LOG(LOG_ERROR, "audio-log:effect write fail: %s", newPieces_[i]->files->getWavPath().c_str());
                ok = false;
            }
        }
        total += static_cast<int64_t>(frames);
    };
    float loudest = 0.0f;
    // Writes the buffer's frames, one channel per writer; the peak of the frames written.
    auto writeOut = [&]() {
        const size_t frames = buffer.size() / channels / 4;
        const auto* data = reinterpret_cast<const float*>(buffer.data());
        const size_t kept =
            keepsLength ? std::min(frames, static_cast<size_t>(std::max<int64_t>(inputFrames - total, 0))) : frames;
        writeColumns(data, kept);
        tail.insert(tail.end(), data + kept * channels, data + frames * channels);
        const float peak = PeakOf(data, frames * channels);
        loudest = std::max(loudest, peak);
        return peak;
    };
    // What follows the range on the longest track: room for the tail.
    int64_t following = 0;
    for (size_t i = 0; i < channels; ++i) {
        following = std::max(following, totalLength(edit_.before[i]) - (edit_.range.start + inputFrames));
    }
    const double rate = edit_.sequence->getSampleRate();
    const auto tailLimit = std::min(following, static_cast<int64_t>(kMaxTailSeconds * rate));
    // Silence through an effect that keeps the length, after its input, until its sound has died
    // away (its tail then lies over what follows, as the sound of an effect that rings on in its
    // flush does).
    auto ringOut = [&]() {
        const auto quietNeeded = static_cast<int64_t>(kQuietSeconds * rate);
        int64_t quietRun = 0;
        int64_t fed = 0;
        auto tailFrames = [&] { return static_cast<int64_t>(tail.size() / channels); };
        // An effect that holds frames back gives them out of the silence first: fed is bounded too.
        while (ok && !cancelled_ && tailFrames() < tailLimit && fed < tailLimit + quietNeeded &&
               quietRun < quietNeeded) {
            buffer.resize(static_cast<size_t>(kFrames) * channels * 4);
            std::fill_n(reinterpret_cast<float*>(buffer.data()), static_cast<size_t>(kFrames) * channels, 0.0f);
            buffer.setIsEndFrame(true);
            effect.filter(buffer);
            fed += kFrames;
            const float peak = writeOut();
            const float quiet = std::max(kSilentLevel, static_cast<float>(loudest * kTailFall));
            quietRun = peak <= quiet ? quietRun + static_cast<int64_t>(buffer.size() / channels / 4) : 0;
        }
        return tailFrames() >= tailLimit && tailLimit < following && quietRun < quietNeeded;
    };
    // The tail's quiet end adds nothing over what follows; a tail cut at the longest fades out.
    auto finishTail = [&](bool cut) {
        const float quiet = std::max(kSilentLevel, static_cast<float>(loudest * kTailFall));
        size_t keep = tail.size() / channels;
        while (keep > 0 && PeakOf(&tail[(keep - 1) * channels], channels) <= quiet) {
            --keep;
        }
        tail.resize(keep * channels);
        if (cut && keep > 0) {
            const size_t fade = std::min(keep, static_cast<size_t>(kCutFadeSeconds * rate));
            float* from = &tail[(keep - fade) * channels];
            for (size_t f = 0; f < fade; ++f) {
                const auto gain = static_cast<float>(static_cast<double>(fade - f) / static_cast<double>(fade + 1));
                for (size_t c = 0; c < channels; ++c) {
                    from[f * channels + c] *= gain;
                }
            }
        }
    };
    const double rangeLength = static_cast<double>(std::max<int64_t>(edit_.range.duration, 1));
    while (ok && !cancelled_) {
        const int frames = static_cast<int>(std::min<int64_t>(kFrames, inputFrames - consumed));
        const bool ended = frames < kFrames;
        buffer.resize(static_cast<size_t>(frames) * channels * 4);
        buffer.setIsEndFrame(ended);
        auto* data = reinterpret_cast<float*>(buffer.data());
        for (size_t i = 0; i < channels; ++i) {
            bool trackEnded = false;
            const size_t got = interleaveTracks(&readers[i], &cursors[i], 1, mono.data(), static_cast<size_t>(frames),
                                                trackEnded);
            for (int k = 0; k < frames; ++k) {
                data[static_cast<size_t>(k) * channels + i] = static_cast<size_t>(k) < got ? mono[static_cast<size_t>(k)] : 0.0f;
            }
        }
        consumed += frames;
        effect.filter(buffer);
        writeOut();
        if (!ended) {
            report(0.9 * (std::min(static_cast<double>(total) / rangeLength, 1.0) + phasesDone_) / phases_);
            continue;
        }
        const bool cut = keepsLength && ringOut();
        buffer.resize(0);
        effect.flush(buffer);
        writeOut();
        if (keepsLength) {
            finishTail(cut);
        }
        for (const auto& piece : newPieces_) {
            piece->length = total;
        }
        FW_LOG(LOG_DEBUG, "audio apply effect:%ld", static_cast<long>(total));
        break;
    }
    FW_LOG(LOG_DEBUG, "Effect number2:%ld", static_cast<long>(total));
    rangeFrames_ = total;
    for (size_t i = 0; i < channels; ++i) {
        readers[i].stop();
    }
    if (ok && !cancelled_ && keepsLength && !tail.empty()) {
        ok = mixTail(tail, writers.data());
    }
    for (size_t i = 0; i < channels; ++i) {
        writers[i].close();
        if (ok && !cancelled_ && !cacheFileHolds(newPieces_[i]->files->getWavPath(), newPieces_[i]->length)) {
            ok = false;
        }
    }
    phasesDone_ += 1.0;
    if (ok && !cancelled_) {
        report(0.9 * phasesDone_ / phases_);
    }
    return ok;
}

bool ApplyEffectCommand::mixTail(const std::vector<float>& tail, WavWriter* writers) {
    const size_t channels = newPieces_.size();
    const auto tailFrames = static_cast<int64_t>(tail.size() / channels);
    const int64_t rangeFrames = rangeFrames_;
    const int64_t after = edit_.range.start + rangeFrames;
    std::vector<float> mixed;
    for (size_t i = 0; i < channels; ++i) {
        // The tail lies over what follows the range on this track, up to the track's end.
        const int64_t following = std::max<int64_t>(totalLength(edit_.before[i]) - after, 0);
        const int64_t frames = std::min(tailFrames, following);
        if (frames <= 0) {
            continue;
        }
        // The new piece now stands for the range and the part of the track the tail covers.
        SampleRange covered = edit_.range;
        covered.duration = rangeFrames + frames;
        covered.last = covered.start + covered.duration - 1;
        covered.after = covered.start + covered.duration;
        WavClipList out;
        WavClipList inside;
        const std::shared_ptr<WavClip> piece = newPieces_[i];
        if (!splitAtRange(edit_.before[i], covered, out, &inside,
                          [&piece](WavClipList& list, int64_t&) { list.push_back(piece); })) {
            continue;
        }
        WavTrackReadThr reader;
        TrackBlockCursor cursor;
        reader.start(inside, rangeFrames);
        mixed.resize(static_cast<size_t>(frames));
        bool ended = false;
        const size_t got = interleaveTracks(&reader, &cursor, 1, mixed.data(), mixed.size(), ended);
        reader.stop();
        std::fill(mixed.begin() + static_cast<std::ptrdiff_t>(got), mixed.end(), 0.0f);
        for (size_t k = 0; k < mixed.size(); ++k) {
            mixed[k] += tail[k * channels + i];
        }
        if (writers[i].write(mixed.data(), static_cast<int32_t>(mixed.size() * 4)) < 0) {
            FW_LOG(LOG_ERROR, "audio-log:effect write fail: %s", piece->files->getWavPath().c_str());
            return false;
        }
        piece->length = rangeFrames + frames;
        edit_.after[i] = std::move(out);
    }
    return true;
}

bool ApplyEffectCommand::generateEffectWavThumb() {
    for (const auto& piece : newPieces_) {
        thumbs_.progressCallback = [this](double p) {
            report(0.9 + 0.1 * (std::min(p, 1.0) + phasesDone_) / phases_);
        };
        const std::string thumbPath = makeCacheFilePath(edit_.sequence->getTempFolder(), THUMB_PREFIX);
        piece->files->setThumbPath(thumbPath);
        const bool ok = !thumbPath.empty() && thumbs_.generate(*piece->files, &cancelled_);
        phasesDone_ += 1.0;
        if (!ok) {
            if (!cancelled_) {
                FW_LOG(LOG_ERROR, "audio-log:thumb of %s fail", piece->files->getWavPath().c_str());
            }
            return false;
        }
    }
    report(1.0);
    return true;
}

bool ApplyEffectCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    for (const Retimed& r : retimed_) {
        r.mark->setMarkTime(r.newTime);
    }
    for (AudioMark* mark : marksAfter_) {
        mark->moveMark(-delta_);
    }
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    return true;
}

bool ApplyEffectCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    for (const Retimed& r : retimed_) {
        r.mark->setMarkTime(r.oldTime);
    }
    for (AudioMark* mark : marksAfter_) {
        mark->moveMark(delta_);
    }
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    return true;
}
