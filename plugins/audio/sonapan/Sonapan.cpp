/*
 * Pans stereo float blocks in place, frame by frame. filter turns the phase within the period into
 * an angle, the angle's sine into a pan position, and the position into a ramped balance. The
 * balance then sets the delay between the channels and, with the gain law, their volumes. Phase,
 * balance and delay line live in groupState, so consecutive blocks join without a break.
 */
#include "Sonapan.h"

#include <algorithm>
#include <cmath>

#include "AutoPanViewController.h"
#include "SonapanTranslator.h"

void RampedSample::setWithRampingApplied(float target) {
    if (!hasValue) {
        value = target;
        hasValue = true;
        return;
    }
    // With a threshold of 0.002, a value of 0.5 and a target of 0.6, the value becomes 0.502; a
    // target of 0.501 is reached at once.
    const float diff = target - value;
    if (std::fabs(diff) > rampingThreshold) {
        value += diff > 0 ? rampingThreshold : -rampingThreshold;
        ramping = true;
    } else {
        value = target;
        ramping = false;
    }
}

template <unsigned N>
void EngineFilterPanSingle<N>::process(const float* in, float* out, double d) {
    processFrame(in, out, d);
}

// Stores one frame in the ring and reads each channel back at its own distance behind it. The size
// of d must not exceed N - 1, or the read lands on or next to the newest frame instead of the
// oldest.
template <unsigned N>
void EngineFilterPanSingle<N>::processFrame(const float* in, float* out, double d) {
    const std::uint32_t p = writeIndex;
    double xL;
    double xR;
    // Adding N keeps the positions from going negative. For p = 0, d = -220.5 and N = 3300 the
    // right channel is read at 3079.5, halfway between slots 3079 and 3080.
    if (d > 0) {
        xL = p + N - d;
        xR = p + N;
    } else {
        xL = p + N;
        xR = p + N + d;
    }
    // The input is stored before any output is written, since both may be the same frame and a
    // delay of 0 reads this very slot.
    buffer[p * 2] = in[0];
    buffer[p * 2 + 1] = in[1];
    writeIndex = p + 1 < N ? p + 1 : 0;
    // The two taps around a read position x >= 0: floor(x) and ceil(x) in the ring, and x's fraction
    // (x - floor(x) is exact, as fmod(x, 1) is).
    auto taps = [](double x, std::size_t& below, std::size_t& above) {
        const double whole = std::floor(x);
        below = static_cast<std::size_t>(static_cast<std::uint64_t>(whole) % N);
        const double fraction = x - whole;
        // After the last slot the upper tap wraps to 0. A whole position uses one slot for both
        // taps.
        above = fraction > 0.0 ? (below + 1 < N ? below + 1 : 0) : below;
        return fraction;
    };
    std::size_t l0 = 0;
    std::size_t l1 = 0;
    std::size_t r0 = 0;
    std::size_t r1 = 0;
    const double fL = taps(xL, l0, l1);
    const double fR = taps(xR, r0, r1);
    out[0] = static_cast<float>(buffer[l0 * 2] * (1.0 - fL) + buffer[l1 * 2] * fL);
    out[1] = static_cast<float>(buffer[r0 * 2 + 1] * (1.0 - fR) + buffer[r1 * 2 + 1] * fR);
}

// The member definitions are in this unit only, so another ring length needs its own instantiation
// here.
template class EngineFilterPanSingle<3300>;

AutoPanGroupState::AutoPanGroupState() : delayLine(std::make_unique<EngineFilterPanSingle<3300>>()) {}

// Gives 2 in the centre, where a balance of 0.5 makes each channel's gain exactly 1. At either
// extreme it gives about 1.707 for the louder side.
double computeLawCoefficient(double position) {
    return 1.0 + 1.0 / std::sqrt(std::fabs(position) + 1.0);
}

double math_clamp(double x, double low, double high) {
    return std::max(low, std::min(high, x));
}

Sonapan::Sonapan() {
    setAudioParameters(2, 44100);
    // groupState is still empty during setAudioParameters, which calls clear. That works because
    // clear does nothing in this class; a clear that used the state would need this line first.
    groupState = std::make_unique<AutoPanGroupState>();
}

Sonapan::~Sonapan() = default;

bool Sonapan::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    // The rate must fit an int; rejected values leave the previous count and rate in place.
    valid = channelCount != 0 && rate != 0 && rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
    }
    clear();
    return valid;
}

void Sonapan::filter(AudioSampleBuffer& buffer) {
    if (channels != 2) {
        return;
    }
    AutoPanGroupState& g = *groupState;
    const std::size_t frames = buffer.size() / static_cast<std::size_t>(channels) / sizeof(float);
    // Shorter settings, 0 included, run as 0.25 s, which keeps the divisions by the period valid.
    // At 44100 Hz that is 11025 frames.
    const double periodFrames = std::max(period.load(), 0.25f) * static_cast<double>(sampleRate);
    // Share of the period spent in each hold: smoothing 0.5 gives 0, a plain sine, and 0.25 gives
    // 0.25.
    const double s = 0.5 - smoothing.load();
    const float w = width.load();
    // Keeps the same place in the wave when the period changes: frame 5000 of 22050 becomes 10000
    // of 44100. The value -1 marks the first block, which has nothing to rescale.
    if (g.lastPeriodFrames != -1.0) {
        g.phaseFrames = static_cast<std::uint32_t>(std::trunc(g.phaseFrames * (periodFrames / g.lastPeriodFrames)));
    }
    g.lastPeriodFrames = periodFrames;
    if (g.phaseFrames >= periodFrames) {
        g.phaseFrames = 0;
    }
    // The moving parts are sped up to make room for the holds: with s = 0.25 they run twice as
    // fast.
    const float stepFactor = s != 0.5 ? static_cast<float>(1.0 / (1.0 - 2.0 * s)) : 1.0f;
    const auto holdStart = static_cast<float>((0.5 - s) / 2.0);
    const auto sf = static_cast<float>(s);
    g.balance.setRampingThreshold(rampingThreshold);
    auto* samples = reinterpret_cast<float*>(buffer.data());
    for (std::size_t i = 0; i + 1 < 2 * frames; i += 2) {
        const auto f = static_cast<float>(g.phaseFrames / periodFrames);
        const float q = std::floor(4.0f * f);
        // Takes off the hold time already passed, by quarter of the wave: none, one, one, then two
        // holds.
        const float offset = std::floor((q + 1.0f) / 2.0f) * sf;
        // fmod(f, 0.5), exactly, for f in [0, 1] (the quotient may round up to 1).
        const float r = f >= 1.0f ? f - 1.0f : (f >= 0.5f ? f - 0.5f : f);
        float angle;
        // With s = 0.25, r between 0.125 and 0.375 stays at the peak (0.25) or the trough (0.75).
        // Beyond it the wave resumes without a jump: f = 0.375 gives (0.375 - 0.25) * 2 = 0.25.
        // With s = 0 the condition is never true.
        if (r > holdStart && holdStart + sf > r) {
            angle = q < 2.0f ? 0.25f : 0.75f;
        } else {
            angle = (f - offset) * stepFactor;
        }
        // Single precision is ample for a pan position (and twice as fast as double here).
        const double position = static_cast<double>(std::sin(2.0f * static_cast<float>(M_PI) * angle) * w);
        // Maps -1..1 to 0..1, where 1 is fully left. The ramp spreads a sudden jump, such as a new
        // width, over up to 500 frames.
        g.balance.setWithRampingApplied(static_cast<float>((1.0 + position) / 2.0));
        const float balance = g.balance;
        // A balance of 1 at 44100 Hz gives -220.5, which delays the right channel; a balance of 0
        // delays the left by as much.
        const double d = -0.005 * math_clamp(2.0 * balance - 1.0, -1.0, 1.0) * sampleRate;
        g.delayLine->processFrame(samples + i, samples + i, d);
        const double law = computeLawCoefficient(position);
        // Applied after the delay, so the ring holds the input without any gain.
        samples[i] = static_cast<float>(samples[i] * (balance * law));
        samples[i + 1] = static_cast<float>(samples[i + 1] * ((1.0 - balance) * law));
        g.phaseFrames += 1;
        // Brings the phase back below the period, so that f starts again near 0.
        while (g.phaseFrames >= periodFrames) {
            g.phaseFrames = static_cast<std::uint32_t>(std::trunc(g.phaseFrames - periodFrames));
        }
    }
}

void Sonapan::flush(AudioSampleBuffer& /*buffer*/) {}

void* Sonapan::creatUI() {
    return makeAutoPanViewController(this);
}

AudioEffectProperties* Sonapan::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonapanTranslator& t = SonapanTranslator::GetInstance();
    list->addProperty(makeFloatProperty("period", t.translate(SonapanTranslator::tr("period")), "period change",
                                        kMinPeriod, kMaxPeriod, 0.01f, period.load()));
    list->addProperty(makeFloatProperty("smoothing", t.translate(SonapanTranslator::tr("smoothing")),
                                        "smoothing change", kMinSmoothing, kMaxSmoothing, 0.01f, smoothing.load()));
    list->addProperty(makeFloatProperty("width", t.translate(SonapanTranslator::tr("width")), "width change", 0.0f,
                                        1.0f, 0.01f, width.load()));
    return list;
}

void Sonapan::updateAudioEffectProperties(AudioEffectProperties* properties) {
    // The current value is handed in as the fallback for an entry that cannot be read.
    period = clampedFloatValue(properties, 0, kMinPeriod, kMaxPeriod, period.load());
    smoothing = clampedFloatValue(properties, 1, kMinSmoothing, kMaxSmoothing, smoothing.load());
    width = clampedFloatValue(properties, 2, 0.0f, 1.0f, width.load());
}
