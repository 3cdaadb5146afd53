#include "attr/audiospeed/AudioSpeedTempo.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"

namespace {

constexpr int kPadBlockFrames = 128;
constexpr int kMaxPadBlocks = 200;

// Gives `out` `frames` frames copied from `samples`; on a buffer failure the
// frame keeps none.
void fillFrame(AVFrame* out, const float* samples, int frames, int channels) {
    out->nb_samples = frames;
    if (av_frame_get_buffer(out, 0) < 0 || av_frame_make_writable(out) < 0) {
        out->nb_samples = 0;
        return;
    }
    std::memcpy(out->data[0], samples, static_cast<std::size_t>(frames) * channels * sizeof(float));
}

}  // namespace

AudioSpeedTempo::AudioSpeedTempo() : stretcher(AudioTDStretch::newInstance()) {}

AudioSpeedTempo::~AudioSpeedTempo() = default;

void AudioSpeedTempo::clear() {
    outputLength = 0.0;
    outputPosition = 0;
    stretcher->clear();
}

double AudioSpeedTempo::onsetShift(double t) const {
    if (!(t > 0.0)) {
        return 0.0;
    }
    const double overlap = stretcher->getOverlapLength();
    const double sequence = sequenceFrames(t);
    const double seek = stretcher->getSeekLength();
    if (t < 1.0) {
        // The first sequence that holds a sound starts on average (1 - t / 2) of a sequence's
        // advance before it; the seek offset and the cross-fade into it (about half the seek window
        // and a quarter overlap) count once in the input and once in the output.
        const double offset = seek / 2.0 + overlap / 4.0;
        return -((sequence - overlap) * (1.0 - t / 2.0) + offset) * (1.0 / t - 1.0) - offset;
    }
    // Above 1 a sequence plays `sequence` input frames of the `t x advance` it moves on. A sound
    // that starts inside them is late by its place times (1 - 1 / t), less the seek offset (half
    // the seek window on average); one that starts in the input between two sequences starts
    // with the next one, late by what is left of the advance in output frames.
    const double advance = sequence - overlap;
    const double span = t * advance;
    const double covered = std::min(sequence, span);
    const double inside = covered / 2.0 * (1.0 - 1.0 / t) - seek / 2.0;
    const double between = (advance - covered / t) / 2.0;
    return (covered * inside + (span - covered) * between) / span;
}

double AudioSpeedTempo::sequenceFrames(double t) const {
    if (!sequencePerTempo) {
        return stretcher->getSeekWindowLength();
    }
    return std::max(static_cast<double>(sampleRate) * sequenceMsForTempo(t) / 1000.0,
                    2.0 * stretcher->getOverlapLength());
}

int AudioSpeedTempo::sequenceMsForTempo(double t) {
    constexpr double kSequenceMs = 40.0;
    constexpr double kSlowSequenceMs = 28.0;
    constexpr double kSlowTempo = 0.4;
    constexpr double kFullTempo = 0.6;
    constexpr double kOverlapMs = 8.0;
    // The input a sequence skips is (t - 1) x its advance less an overlap; an advance of 36 ms /
    // (t - 1) keeps it near a third of a 50 ms sound at 4x (with the seek window's play).
    constexpr double kSkippedMs = 36.0;
    double ms = kSequenceMs;
    if (t < kFullTempo) {
        // Gradually, so that a curve that stays near one tempo keeps one length.
        const double share = std::clamp((t - kSlowTempo) / (kFullTempo - kSlowTempo), 0.0, 1.0);
        ms = kSlowSequenceMs + share * (kSequenceMs - kSlowSequenceMs);
    } else if (t > 2.0) {
        ms = std::clamp(kOverlapMs + kSkippedMs / (t - 1.0), 2.0 * kOverlapMs, kSequenceMs);
    }
    return static_cast<int>(std::lround(ms));
}

void AudioSpeedTempo::applySequenceFor(double t) {
    if (!sequencePerTempo || !(t > 0.0)) {
        return;
    }
    int rate = 0;
    int seq = 0;
    int seek = 0;
    int ovl = 0;
    stretcher->getParameters(&rate, &seq, &seek, &ovl);
    const int wanted = sequenceMsForTempo(t);
    if (seq != wanted) {
        stretcher->setParameters(rate, wanted, seek, ovl);
    }
}

void AudioSpeedTempo::alignOtherSoundStarts() {
    // The shift is in output frames; the reading moves by it times the tempo.
    stretcher->setInputLag(tempo > 0.0 ? -onsetShift(tempo) * tempo : 0.0);
}

void AudioSpeedTempo::setChannels(int n) {
    channels = n;
    stretcher->setChannels(n);
}

void AudioSpeedTempo::setSampleRate(int rateHz) {
    sampleRate = rateHz;
    stretcher->setParameters(rateHz, -1, -1, -1);
    sampleRateSet = true;
}

void AudioSpeedTempo::setTempo(double newTempo) {
    applySequenceFor(newTempo);
    if (std::fabs(newTempo - tempo) >= 1e-10) {
        stretcher->setTempo(newTempo);
    }
    tempo = newTempo;
}

void AudioSpeedTempo::setTempoChange(double percent) {
    setTempo(1.0 + 0.01 * percent);
}

bool AudioSpeedTempo::setSetting(int id, int value) {
    int rate = 0;
    int seq = 0;
    int seek = 0;
    int ovl = 0;
    stretcher->getParameters(&rate, &seq, &seek, &ovl);
    switch (id) {
        case 0:
        case 1:
            return true;
        case 2:
            stretcher->enableQuickSeek(value != 0);
            return true;
        case 3:
            stretcher->setParameters(rate, value, seek, ovl);
            return true;
        case 4:
            stretcher->setParameters(rate, seq, value, ovl);
            return true;
        case 5:
            stretcher->setParameters(rate, seq, seek, value);
            return true;
        default:
            return false;
    }
}

int AudioSpeedTempo::getSetting(int id) const {
    int seq = 0;
    int seek = 0;
    int ovl = 0;
    stretcher->getParameters(nullptr, &seq, &seek, &ovl);
    switch (id) {
        case 0:
        case 1:
        case 2:
            return stretcher->isQuickSeekEnabled() ? 1 : 0;
        case 3:
            return seq;
        case 4:
            return seek;
        case 5:
            return ovl;
        case 6:
            return static_cast<int>(stretcher->getNominalSkip() + 0.5);
        case 7:
            return stretcher->getSeekWindowLength() - stretcher->getOverlapLength();
        default:
            return 0;
    }
}

void AudioSpeedTempo::putSamples(const float* samples, uint numFrames) {
    if (!sampleRateSet) {
        throw std::runtime_error("AudioSpeedTempo : Sample rate not defined");
    }
    if (channels == 0) {
        throw std::runtime_error("AudioSpeedTempo : Number of channels not defined");
    }
    stretcher->putSamples(samples, numFrames);
}

uint AudioSpeedTempo::receiveSamples(float* output, uint maxFrames) {
    return stretcher->receiveSamples(output, maxFrames);
}

uint AudioSpeedTempo::receiveSamples(uint maxFrames) {
    const uint removed = stretcher->receiveSamples(maxFrames);
    outputPosition += removed;
    return removed;
}

uint AudioSpeedTempo::numUnprocessedSamples() const {
    return stretcher ? stretcher->getInput()->numSamples() : 0;
}

uint AudioSpeedTempo::numSamples() const {
    return stretcher->numSamples();
}

void AudioSpeedTempo::processSamples() {
    if (curveMode != 0) {
        stretcher->processSamplesCurve();
    } else {
        stretcher->processSamplesConstant();
    }
}

int AudioSpeedTempo::getRemainingInput() const {
    return stretcher->getRemainingInput();
}

void AudioSpeedTempo::setCurveSegment(int inputFrames, double segmentTempo) {
    stretcher->setCurveSegment(inputFrames, segmentTempo);
}

void AudioSpeedTempo::feed(const float* frames, int count, CSpeedAttribute* attribute) {
    putSamples(frames, static_cast<uint>(std::max(0, count)));
    if (curveMode == 0) {
        processSamples();
        return;
    }
    do {
        if (getRemainingInput() <= 0) {
            const double t0 = curvePosition;
            const double speed = attribute->nextSpeedSegment(curvePosition, t0);
            if (curvePosition < 0.0) {
                curvePosition = attribute->getFileTotalDuration();
            }
            const double d = curvePosition - t0;
            if (d > 0.0) {
                const double x = d * kCurveRateHz + inputCarry;
                const int n = static_cast<int>(x);
                inputCarry = x - n;
                double tempoOut = speed;
                applySequenceFor(speed);
                if (anchored && n > 0 && speed > 0.0) {
                    tempoOut = anchoredTempo(n, speed, attribute);
                }
                setCurveSegment(n, tempoOut);
            }
        }
        processSamples();
    } while (stretcher->isInputReady());
}

double AudioSpeedTempo::anchoredTempo(int inputFrames, double speed, CSpeedAttribute* attribute) {
    // A sound comes out of the stretcher `onsetShift` frames after the output that holds its input,
    // so a segment's output starts that much before the map puts its start: the segment before it
    // ends that much early or late. The run's first segment starts with its first input, whose
    // sound keeps its time. A sequence reads a sequence's length of input from where it starts, so
    // sounds at the start of the next segment can be heard first in this one's sequences: below 1x
    // always (every input is read by several), above it by the segment's last sequence about half
    // the time. The shift this end takes is that of this segment's tempo for that share of the
    // next segment's input, and that of the next segment's tempo for the rest.
    double nextSpeed = speed;
    double nextSeconds = 0.0;
    if (curvePosition < attribute->getFileTotalDuration() - 1e-6) {
        double after = curvePosition;
        nextSpeed = attribute->nextSpeedSegment(after, curvePosition);
        nextSeconds = std::max(0.0, after - curvePosition);
    }
    double shift = onsetShift(nextSpeed);
    if (nextSeconds > 0.0) {
        const double readAhead = sequenceFrames(speed) / (nextSeconds * kCurveRateHz);
        const double share = std::min(1.0, readAhead) * (speed < 1.0 ? 1.0 : 0.5);
        shift = share * onsetShift(speed) + (1.0 - share) * shift;
    }
    const double end =
        (attribute->fileTimeToPlayTime(curvePosition, false) - attribute->getHandledCuttedStart()) *
            kCurveRateHz -
        shift;
    const double produced =
        static_cast<double>(outputPosition) + static_cast<double>(stretcher->numSamples());
    const double nominal = inputFrames / speed;
    // The segment's own length, corrected towards the map: shorter by at most half of it, so that
    // the stretcher's tempo stays within twice the curve's, longer by half of it or a tenth of a
    // second (a run's short first segment takes the shift of its tempo at once).
    const double frames =
        std::clamp(end - produced, 0.5 * nominal, nominal + std::max(0.5 * nominal, 0.1 * kCurveRateHz));
    return inputFrames / std::max(1.0, frames);
}

long AudioSpeedTempo::framesOwed() const {
    if (curveMode != 0) {
        return static_cast<long>(outputLength - static_cast<double>(outputPosition));
    }
    return static_cast<long>(outputLength + 0.5) - outputPosition;
}

int AudioSpeedTempo::process(const float* frames, int count, CSpeedAttribute* attribute, AVFrame* out) {
    feed(frames, count, attribute);
    const uint ready = numSamples();
    std::vector<float> scratch(static_cast<std::size_t>(ready) * stretcher->getChannels(), 0.0f);
    const uint got = receiveSamples(scratch.data(), ready);
    outputPosition += got;
    if (got > 0) {
        fillFrame(out, scratch.data(), static_cast<int>(got), stretcher->getChannels());
    }
    return out->nb_samples;
}

int AudioSpeedTempo::processLast(const float* frames, int count, CSpeedAttribute* attribute, AVFrame* out) {
    feed(frames, count, attribute);
    const uint ready = numSamples();
    std::vector<float> scratch(static_cast<std::size_t>(ready) * stretcher->getChannels(), 0.0f);
    const uint got = receiveSamples(scratch.data(), ready);
    outputPosition += got;

    const long owed = framesOwed();
    padToLength(owed);
    uint more = 0;
    if (owed > 0) {
        scratch.resize(static_cast<std::size_t>(got + owed) * stretcher->getChannels(), 0.0f);
        more = receiveSamples(scratch.data() + static_cast<std::size_t>(got) * stretcher->getChannels(),
                              static_cast<uint>(owed));
        outputPosition += more;
    }
    const uint total = got + more;
    if (total > 0) {
        fillFrame(out, scratch.data(), static_cast<int>(total), stretcher->getChannels());
    }
    return out->nb_samples;
}

int AudioSpeedTempo::flush(AVFrame* out) {
    long owed = framesOwed();
    if (owed < 0) {
        if (curveMode != 0) {
            FW_LOG(LOG_WARN, "AudioSpeedTempo::flush <0 :%d", static_cast<int>(owed));
        } else {
            FW_LOG(LOG_WARN, "AudioSpeedTempo::flush Constant<0 :%d", static_cast<int>(owed));
        }
        owed = 0;
    }
    padToLength(owed);
    std::vector<float> scratch(static_cast<std::size_t>(owed) * stretcher->getChannels(), 0.0f);
    const uint got = owed > 0 ? receiveSamples(scratch.data(), static_cast<uint>(owed)) : 0;
    outputPosition += got;
    if (got > 0) {
        fillFrame(out, scratch.data(), static_cast<int>(got), stretcher->getChannels());
    }
    return out->nb_samples;
}

void AudioSpeedTempo::padToLength(long frames) {
    if (frames <= 0) {
        return;
    }
    // Silence behind the clip's last input pushes that input through the
    // stretcher, at the tempo of the last segment in curve mode, until the output
    // holds what the clip still owes.
    std::vector<float> silence(static_cast<std::size_t>(kPadBlockFrames) * stretcher->getChannels(), 0.0f);
    for (int block = 0; block < kMaxPadBlocks && static_cast<long>(stretcher->numSamples()) < frames;
         ++block) {
        stretcher->putSamples(silence.data(), kPadBlockFrames);
        stretcher->processSamplesConstant();
    }
    stretcher->adjustAmountOfSamples(static_cast<uint>(std::min<long>(frames, 0xffffffffL)));
    stretcher->clearInput();
}
