/*
 * Smooths interleaved float audio in place, with a coefficient recomputed for each sample, and
 * outputs either the smoothed signal or what it removes. setAudioParameters has to succeed before
 * filter touches the buffer. The settings are read once per filter call, while the smoothing
 * states carry over from one buffer to the next until clear zeroes them. The two subclasses supply
 * only the mode, the parameter names, the starting values and the source of residues.
 */
#include "OnePoleFilter.h"

#include <cmath>
#include <type_traits>

#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

OnePoleFilter::OnePoleFilter(Kind kind, float a, float b) : kind_(kind), a_(a), b_(b) {
    clear();
}

bool OnePoleFilter::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    // The states are cleared even when the parameters are rejected.
    return setCommonParameters(*this, channelCount, rate, kMaxChannels);
}

double OnePoleFilter::tightness() const {
    // Maps 0..1 to -1..1, so b_ = 0.5 is neutral: the coefficient then ignores the sample's level.
    return 2.0 * b_ - 1.0;
}

double OnePoleFilter::amount() const {
    const double a = a_;
    // For a_ = 0.5 the high-pass base is 0.125 and the low-pass base 0.375. The scale is 1 at
    // 44100 Hz and 2 at 88200 Hz, which halves the amount.
    const double base = kind_.highpass ? a * a * a : (a * a + a) / 2.0;
    const double scale = sampleRate * 2.2675736961451248e-05;
    const double tight = tightness();
    return base / scale * (1.0 + tight * tight);
}

void OnePoleFilter::filter(AudioSampleBuffer& buffer) {
    // The per-channel arrays hold kMaxChannels entries, so this check also bounds every index
    // below.
    if (!valid || channels <= 0 || channels > kMaxChannels) {
        return;
    }
    const std::size_t frames = frameCount(buffer, channels);
    auto* samples = reinterpret_cast<float*>(buffer.data());
    double amountNow = amount();
    double tight = tightness();
    tight = tight > 0 ? tight / 1.5 : tight / 3.0;
    // Written as a negation so that NaN becomes 0 too.
    if (!(amountNow > 0)) {
        amountNow = 0;
    }
    amountNow = std::min(amountNow, 1.0);
    const double wet = c_;
    const double dry = 1.0 - c_;
    const bool mix = c_ < 1.0f;
    const auto stride = static_cast<std::size_t>(channels);
    // Both variants raise the coefficient with level. With b_ = 1, tight is 2/3 and offset runs
    // from 1/3 at silence to 1 at full scale; with b_ = 0, tight is -1/3 and it runs from 1/3 to
    // 2/3.
    const double looseness = 1.0 - std::fabs(tight);
    // One channel's frames; the branches that hold for the whole call are taken once, outside.
    auto run = [&](int c, auto highpass, auto positive) {
        // The state the next frame updates and the other one, in registers; they trade places per frame.
        bool useA = useA_[c];
        double next = useA ? stateA_[c] : stateB_[c];
        double other = useA ? stateB_[c] : stateA_[c];
        float* sample = samples + c;
        for (std::size_t f = 0; f < frames; ++f, sample += stride) {
            double x = *sample;
            if (x > -1.2e-38 && x < 1.2e-38) [[unlikely]] {
                // The replacement also feeds the dry part of the mix.
                x = residue(c);
            }
            double offset;
            if constexpr (decltype(positive)::value) {
                offset = looseness + tight * std::fabs(x);
            } else {
                offset = looseness + tight * (1.0 - std::fabs(x));
            }
            offset = std::min(std::max(offset, 0.0), 1.0);
            // Both factors lie in 0..1, so the new state stays between the old state and x.
            const double k = offset * amountNow;
            const double s = next * (1.0 - k) + x * k;
            // The swap makes each state smooth every second frame only.
            next = other;
            other = s;
            double y;
            if constexpr (decltype(highpass)::value) {
                y = x - s;
            } else {
                y = s;
            }
            if (mix) {
                y = y * wet + x * dry;
            }
            *sample = static_cast<float>(y);
        }
        // After an odd number of frames the roles have changed.
        if (frames % 2 != 0) {
            useA = !useA;
        }
        // Undoes the swapping: next belongs to whichever state useA now names, so a buffer of odd
        // length continues seamlessly in the following call.
        stateA_[c] = useA ? next : other;
        stateB_[c] = useA ? other : next;
        useA_[c] = useA;
    };
    for (int c = 0; c < channels; ++c) {
        if (kind_.highpass) {
            tight > 0 ? run(c, std::true_type{}, std::true_type{}) : run(c, std::true_type{}, std::false_type{});
        } else {
            tight > 0 ? run(c, std::false_type{}, std::true_type{}) : run(c, std::false_type{}, std::false_type{});
        }
    }
}

void OnePoleFilter::clear() {
    stateA_.fill(0.0);
    stateB_.fill(0.0);
    useA_.fill(true);
}

void OnePoleFilter::flush(AudioSampleBuffer& /*buffer*/) {}

void* OnePoleFilter::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* OnePoleFilter::getAudioEffectProperties() {
    // The order here must match the field order in updateAudioEffectProperties, which reads by
    // index.
    return unitFloatList({{kind_.amountKey, a_}, {kind_.tightKey, b_}, {"Dry/Wet", c_}});
}

void OnePoleFilter::updateAudioEffectProperties(AudioEffectProperties* properties) {
    readUnitFloats(properties, {&a_, &b_, &c_});
}

// With an amount of 0 and cleared states nothing is subtracted, so ordinary samples pass unchanged
// until the first parameter is raised.
Highpass::Highpass() : OnePoleFilter(Kind{true, "Highpass", "Loose/Tight"}, 0.0f, 0.5f) {}

double Highpass::residue(int channel) {
    // One counter per channel, shared by all instances; the channel check in filter keeps the
    // index below 8.
    static std::array<ResidueCounter, 8> noisesource{};
    return residueStep(noisesource[static_cast<std::size_t>(channel)]);
}

// At 44100 Hz these values give an amount of 2, which filter limits to 1.
Lowpass::Lowpass() : OnePoleFilter(Kind{false, "Lowpass", "Soft/Hard"}, 1.0f, 1.0f) {}

double Lowpass::residue(int /*channel*/) {
    // A single counter serves all channels, so they draw successive residues from one sequence.
    static ResidueCounter noisesource{0};
    return residueStep(noisesource);
}
