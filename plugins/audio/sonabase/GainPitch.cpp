/*
 * Gain scales samples in place, while Pitch hands its buffers to SoundTouch, which holds audio
 * back between calls. The shifter has its own format and pitch settings, so setAudioParameters and
 * set pass accepted changes on to it, and clear drops the audio it holds.
 */
#include "GainPitch.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "SonabaseCommon.h"
#include "SonabasePanel.h"
#include "SoundTouchBlocks.h"

using namespace sonabase;

void Gain::filter(AudioSampleBuffer& buffer) {
    const float g = factor_;
    // A factor within about 0.00001 of 1 leaves the buffer untouched: 1.000005 compares 1 with 0.5
    // and returns, 1.0001 compares 1 with 10 and goes on to multiply.
    if (std::min(std::fabs(g), 1.0f) >= std::fabs(g - 1.0f) * 100000.0f) {
        return;
    }
    auto* samples = reinterpret_cast<float*>(buffer.data());
    const std::size_t n = buffer.size() / sizeof(float);
    for (std::size_t i = 0; i < n; ++i) {
        samples[i] *= g;
    }
}

void Gain::flush(AudioSampleBuffer& /*buffer*/) {}

void* Gain::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* Gain::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    list->addProperty(floatParameter("gain", "Gain", 0.0f, 5.0f, factor_));
    return list;
}

void Gain::updateAudioEffectProperties(AudioEffectProperties* properties) {
    factor_ = clampedFloatValue(properties, 0, 0.0f, 5.0f, factor_);
}

float Gain::mul_to_db(float factor) {
    if (factor == 0.0f) {
        return -std::numeric_limits<float>::infinity();
    }
    return 20.0f * std::log10(factor);
}

// The minus infinity that mul_to_db gives for 0 comes back as 0, so silence survives the round
// trip; -6 dB gives about 0.5.
float Gain::db_to_mul(float decibels) {
    if (!std::isfinite(decibels)) {
        return 0.0f;
    }
    return std::pow(10.0f, decibels / 20.0f);
}

Pitch::Pitch() : shifter_(std::make_unique<soundtouch::SoundTouch>()) {
    changesLength = true;
    setAudioParameters(2, 44100);
    shifter_->setPitch(factor_);
}

// Has to be defined here: the header only forward-declares SoundTouch, and unique_ptr needs the
// complete type to delete it.
Pitch::~Pitch() {
    shifter_->clear();
}

bool Pitch::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    configured_ = channelCount != 0 && channelCount <= kMaxChannels && rate != 0 &&
                  rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (configured_) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
        shifter_->setChannels(channelCount);
        shifter_->setSampleRate(rate);
    }
    // Runs for a refused format too, so audio held from before is dropped either way.
    clear();
    return configured_;
}

bool Pitch::set(double factor) {
    // Checked first because std::clamp would let NaN through. An out-of-range factor still
    // succeeds: 3.0 is stored as 2.0.
    if (std::isnan(factor)) {
        return false;
    }
    factor_ = std::clamp(factor, kMinPitch, kMaxPitch);
    shifter_->setPitch(factor_);
    return true;
}

void Pitch::clear() {
    shifter_->clear();
}

void Pitch::filter(AudioSampleBuffer& buffer) {
    soundtouchblocks::filter(*shifter_, channels, blockFrames_, buffer);
}

void Pitch::flush(AudioSampleBuffer& buffer) {
    soundtouchblocks::flush(*shifter_, channels, blockFrames_, buffer);
}

void* Pitch::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* Pitch::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    list->addProperty(floatParameter("pitch", "Pitch", static_cast<float>(kMinPitch), static_cast<float>(kMaxPitch),
                                     static_cast<float>(factor_)));
    return list;
}

void Pitch::updateAudioEffectProperties(AudioEffectProperties* properties) {
    set(clampedFloatValue(properties, 0, static_cast<float>(kMinPitch), static_cast<float>(kMaxPitch),
                  static_cast<float>(factor_)));
}
