/*
 * Mixes a delayed copy into the samples through a ring of interleaved floats that lasts from one
 * filter call to the next. setAudioParameters must accept a format first, since clear sizes the
 * ring from it and filter does nothing with an empty ring. The settings are read anew in each
 * filter call, so changing them needs no clear.
 */
#include "Echo.h"

#include "SonabaseCommon.h"
#include "SonabasePanel.h"
#include "SonabaseTranslator.h"

using namespace sonabase;

bool Echo::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    valid = channelCount != 0 && rate != 0 && rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
        history_.clear();
        position_ = 0;
    } else {
        history_.clear();
        history_.shrink_to_fit();
    }
    clear();
    return valid;
}

void Echo::clear() {
    position_ = 0;
    if (!valid) {
        history_.clear();
        return;
    }
    // One second of interleaved samples: 44100 Hz stereo gives 88200 floats, so even the longest
    // delay fits.
    history_.assign(static_cast<std::size_t>(sampleRate) * static_cast<std::size_t>(channels), 0.0f);
}

void Echo::filter(AudioSampleBuffer& buffer) {
    const std::size_t length = history_.size();
    if (length == 0) {
        return;
    }
    const std::size_t n = buffer.size() / sizeof(float);
    auto* samples = reinterpret_cast<float*>(buffer.data());
    // The default delay_ of 337 means 338 ms: 14905 whole frames, so d is 29810 in stereo, and
    // from position_ 0 the read starts at 88200 - 29810 = 58390. Rounding to whole frames before
    // multiplying by the channels keeps each echo on its own channel.
    const std::uint64_t frames =
        static_cast<std::uint64_t>(delay_ + 1) * static_cast<std::uint64_t>(sampleRate) / 1000u;
    const std::size_t d = std::min<std::size_t>(frames * static_cast<std::uint64_t>(channels), length);
    std::size_t read = position_ >= d ? position_ - d : position_ + length - d;
    std::size_t write = position_;
    const float feedback = static_cast<float>(repeat_ + 1) / 100.0f;
    const float level = static_cast<float>(volume_) / 100.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = samples[i];
        // Read before the write: at a full-second delay both indexes are equal and the slot still
        // holds the old sample.
        const float y = history_[read];
        history_[write] = y * feedback + x;
        samples[i] = x + y * level;
        if (++read == length) {
            read = 0;
        }
        if (++write == length) {
            write = 0;
        }
    }
    position_ = write;
}

void Echo::flush(AudioSampleBuffer& /*buffer*/) {}

void* Echo::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* Echo::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonabaseTranslator& t = SonabaseTranslator::GetInstance();
    list->addProperty(makeIntProperty("echo_delay", t.translate("delay"), "", 0, kMaxDelay, 1, delay_));
    list->addProperty(makeIntProperty("echo_volume", t.translate("volume"), "", 0, kMaxVolume, 1, volume_));
    list->addProperty(makeIntProperty("echo_repeat", t.translate("repeat"), "", 0, kMaxRepeat, 1, repeat_));
    return list;
}

void Echo::updateAudioEffectProperties(AudioEffectProperties* properties) {
    delay_ = clampedIntValue(properties, 0, 0, kMaxDelay, delay_);
    volume_ = clampedIntValue(properties, 1, 0, kMaxVolume, volume_);
    repeat_ = clampedIntValue(properties, 2, 0, kMaxRepeat, repeat_);
}
