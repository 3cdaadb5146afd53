/*
 * Renders a fade or a gain change over a time range into new cache files and swaps the resulting
 * pieces into the tracks. RangeRender::run() does the slow part for both commands: per enabled
 * track it cuts the range out of the piece list, streams the old pieces through a processor into
 * one new mono file, and builds its thumb. The lists before and after are kept in edit, so Execute
 * and Unexecute just install one or the other. prepare() has to succeed first, as it fills those
 * lists.
 */
#include "audioeditor/AudioRenderCommand.h"

#include <algorithm>
#include <cstring>

#include "audioeditor/AudioFade.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavReader.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"

namespace {

constexpr int kBlockSamples = 1024;  // 4096 bytes of mono float

}  // namespace

RangeRender::RangeRender()
    : blockWriter([](WavWriter& writer, const void* data, int32_t bytes) { return writer.write(data, bytes); }) {}

void RangeRender::report(double withinPhase) const {
    // A track counts as two phases, render and thumb. With 2 tracks there are 4, so halfway
    // through the second track's render the value is (0.5 + 2) / 4 = 0.625.
    if (progress && phases_ > 0) {
        progress((std::min(withinPhase, 1.0) + phasesDone_) / phases_);
    }
}

bool RangeRender::render(const WavClipList& sources, const WavClip& target, const Processor& process) {
    const std::string path = target.files->getWavPath();
    WavWriter writer;
    if (!writer.open(path, edit.sequence->getSampleRate(), 1, 32)) {
        return false;
    }
    std::vector<float> block(kBlockSamples);
    int64_t done = 0;
    bool ok = true;
    // Processes and writes `count` samples of `block`; the rest of a short read is silence.
    auto put = [&](int count) {
        // Silence goes through the processor too. A fade counts its position by the samples it is
        // given, so skipping a gap would shift the rest of the ramp.
        process(block.data(), count);
        if (blockWriter(writer, block.data(), count * 4) < 0) {
            FW_LOG(LOG_ERROR, "audio-log:render write fail: %s", path.c_str());
            ok = false;
            return;
        }
        done += count;
        report(static_cast<double>(done) / static_cast<double>(std::max<int64_t>(target.length, 1)));
    };
    for (const auto& source : sources) {
        if (cancelled || !ok) {
            break;
        }
        WavReader reader;
        bool readable = false;
        // A piece without a file or path stands for silence; readable stays false and the loop
        // below writes zeros for its length.
        if (source->files && !source->files->getWavPath().empty()) {
            readable = reader.open(source->files->getWavPath());
            if (!readable) {
                FW_LOG(LOG_ERROR, "audio-log:WavTrackReadThr reader open fail");
            } else {
                // fileOffset is in samples; the reader seeks in bytes, 4 per mono float.
                reader.seek(4 * source->fileOffset);
            }
        }
        // A piece of 2500 samples is handled as 1024, 1024 and 452.
        for (int64_t left = source->length; left > 0 && ok && !cancelled;) {
            const int count = static_cast<int>(std::min<int64_t>(kBlockSamples, left));
            int64_t got = readable ? reader.read(block.data(), 4 * static_cast<int64_t>(count)) / 4 : 0;
            if (readable && got < count) {
                readable = false;  // a short file: the rest of the piece is silence
            }
            std::fill(block.begin() + got, block.begin() + count, 0.0f);
            put(count);
            left -= count;
        }
    }
    // A range that runs past the track's end is completed with silence, so the new file holds
    // its piece's length.
    while (ok && !cancelled && done < target.length) {
        const int count = static_cast<int>(std::min<int64_t>(kBlockSamples, target.length - done));
        std::fill(block.begin(), block.begin() + count, 0.0f);
        put(count);
    }
    writer.close();
    // Checked after close(), once the writer is done with the file; a file that fails the test
    // makes the render fail although no write reported an error.
    if (ok && !cancelled && !cacheFileHolds(path, done)) {
        ok = false;
    }
    phasesDone_ += 1.0;
    if (ok && !cancelled) {
        report(0.0);
    }
    // A cancelled render can still return true. run() catches that with its own test of cancelled
    // after generateThumb().
    return ok;
}

bool RangeRender::generateThumb(const std::shared_ptr<WavClip>& piece) {
    thumbs.progressCallback = [this](double p) { report(p); };
    const std::string thumbPath = makeCacheFilePath(edit.sequence->getTempFolder(), THUMB_PREFIX);
    piece->files->setThumbPath(thumbPath);
    const bool ok = !thumbPath.empty() && thumbs.generate(*piece->files, &cancelled);
    phasesDone_ += 1.0;
    if (ok) {
        report(0.0);
    } else if (!cancelled) {
        FW_LOG(LOG_ERROR, "audio-log:thumb of %s fail", piece->files->getWavPath().c_str());
    }
    return ok;
}

bool RangeRender::run(WavSequence* sequence, double start, double end, const ProcessorFactory& factory, bool gain) {
    if (!edit.measure(sequence, start, end)) {
        return false;
    }
    phases_ = 2 * static_cast<int>(sequence->getTrackCount());
    phasesDone_ = 0.0;
    FW_LOG_RANGE(edit, "CMD FadeIn fail: mTrackStart = %ld,mTrackEnd = %ld,mTrackDuration = %ld ,duration = %ld.");
    FW_LOG_RANGE(edit, "CMD FadeIn: mTrackStart = %ld,mTrackEnd = %ld,mTrackDuration = %ld ,duration = %ld.");
    if (!edit.acceptable(start, end)) {
        return false;
    }
    const SampleRange& r = edit.range;
    const char* who = gain ? "GainCommand" : "FadeCommand";
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        edit.before[i] = track->getClips();
        FW_LOG(LOG_DEBUG, "%s  channel %d start:SampleNum=%ld", who, static_cast<int>(i),
               static_cast<long>(totalLength(edit.before[i])));
        if (!track->isEnabled()) {  // nothing to render: its two phases pass at once
            edit.after[i] = edit.before[i];
            phasesDone_ += 2.0;
            report(0.0);
            continue;
        }
        auto files = std::make_shared<FileNameManage>();
        files->setWavPath(makeCacheFilePath(sequence->getTempFolder(), WAV_PREFIX));
        if (files->getWavPath().empty()) {
            FW_LOG(LOG_ERROR, "audio-log:no cache file for the render");
            return false;
        }
        WavClipPtr created;
        WavClipList out;
        WavClipList sources;
        // out receives the track's new list and sources the old pieces inside the range. The
        // callback puts a single piece of the range's duration, backed by the new file, in their
        // place; if it isn't called, created stays null and the track is left as it was.
        splitAtRange(edit.before[i], r, out, &sources, [&](WavClipList& list, int64_t& f) {
            placePiece(list, f, 0, r.duration, files);
            created = list.back();
        });
        if (created == nullptr) {  // S = L: the track has nothing at the range
            edit.after[i] = edit.before[i];
            phasesDone_ += 2.0;
            report(0.0);
            continue;
        }
        // The factory runs once per track, so each gets a fresh processor and a fade starts at
        // position 0 on every channel.
        if (!render(sources, *created, factory(*created))) {
            return false;
        }
        if (!generateThumb(created) || cancelled) {
            return false;
        }
        edit.after[i] = std::move(out);
        FW_LOG(LOG_DEBUG, "%s  channel %d end:SampleNum=%ld", who, static_cast<int>(i),
               static_cast<long>(totalLength(edit.after[i])));
    }
    if (cancelled) {
        return false;
    }
    // Reached only when no track failed and nothing was cancelled. Installing earlier could leave
    // some tracks edited and others not.
    edit.installAfter();
    sequence->setRegion(start, end);
    edit.regionAfter = {start, end};
    edit.regionBefore = {start, end};
    return true;
}

bool FadeCommand::prepare(WavSequence* sequence, double start, double end) {
    // Copied so that the factory doesn't refer to this command. 0 selects the fade-in, any other
    // value the fade-out.
    const int type = fadeType_;
    return render_.run(
        sequence, start, end,
        [type](const WavClip& piece) -> RangeRender::Processor {
            std::shared_ptr<AudioFade> fade;
            if (type != 0) {
                fade = std::make_shared<AudioFadeOut>();
            } else {
                fade = std::make_shared<AudioFadeIn>();
            }
            fade->setLength(piece);
            // The shared pointer keeps the fade and its position alive across the blocks of one
            // track. The files are mono, hence 1 run of samples.
            return [fade](float* samples, int count) { fade->process(samples, count, 1); };
        },
        false);
}

// run() has already installed these lists, so the first call repeats that with the same result;
// after an undo it brings the edit back.
bool FadeCommand::Execute(bool /*first*/) {
    render_.edit.installAfter();
    render_.edit.sequence->setRegion(render_.edit.regionAfter.first, render_.edit.regionAfter.second);
    render_.edit.hideAnalysis(true);
    return true;
}

bool FadeCommand::Unexecute() {
    // Mirrors Execute step by step, including the analysis switch, which the gain command doesn't
    // touch.
    render_.edit.installBefore();
    render_.edit.sequence->setRegion(render_.edit.regionBefore.first, render_.edit.regionBefore.second);
    render_.edit.hideAnalysis(false);
    return true;
}

bool GainCommand::prepare(WavSequence* sequence, double start, double end) {
    const float db = gainDb_;
    return render_.run(
        sequence, start, end,
        [db](const WavClip&) -> RangeRender::Processor {
            auto stage = std::make_shared<AudioGainStage>();
            // setDb() drops the fraction, so a request of -6.9 dB is rendered as -6 dB.
            stage->setDb(db);
            return [stage](float* samples, int count) { stage->process(samples, count, 1); };
        },
        true);
}

bool GainCommand::Execute(bool /*first*/) {
    render_.edit.installAfter();
    render_.edit.sequence->setRegion(render_.edit.regionAfter.first, render_.edit.regionAfter.second);
    return true;
}

bool GainCommand::Unexecute() {
    // The old pieces still refer to their own files, since the render wrote to new ones; undo
    // therefore needs no rendering.
    render_.edit.installBefore();
    render_.edit.sequence->setRegion(render_.edit.regionBefore.first, render_.edit.regionBefore.second);
    return true;
}
