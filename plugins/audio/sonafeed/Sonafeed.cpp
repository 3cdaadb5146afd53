/*
 * Runs stereo float blocks in place through one libbs2b processor owned by the effect. The
 * settings are kept in members, and alloc is the one place that copies them to the processor; the
 * constructor and each parameter update call it. Without a processor, filter leaves the audio as
 * it is.
 */
#include "Sonafeed.h"

#include <bs2b/bs2b.h>

#include <algorithm>
#include <cmath>

#include "BS2BViewController.h"
#include "SonafeedTranslator.h"

Sonafeed::Sonafeed() {
    // Must come before alloc, which passes the stored rate on.
    setAudioParameters(2, 44100);
    alloc();
}

Sonafeed::~Sonafeed() {
    if (processor_ != nullptr) {
        bs2b_close(processor_);
    }
}

bool Sonafeed::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    // The upper limit is there because the rate is kept as an int. Rejected values leave the
    // previous count and rate in place.
    valid = channelCount != 0 && rate != 0 && rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
    }
    clear();
    return valid;
}

void Sonafeed::alloc() {
    if (processor_ == nullptr) {
        processor_ = bs2b_open();
    }
    // Opening can fail; the next parameter update then tries again.
    if (processor_ == nullptr) {
        return;
    }
    bs2b_set_srate(processor_, static_cast<uint32_t>(sampleRate));
    bs2b_set_level_fcut(processor_, cutFrequency_);
    bs2b_set_level_feed(processor_, feedLevel_);
}

void Sonafeed::filter(AudioSampleBuffer& buffer) {
    if (channels != 2 || processor_ == nullptr) {
        return;
    }
    // Counts whole stereo pairs of 8 bytes: 4100 bytes hold 512 pairs, and the last 4 bytes stay
    // untouched.
    const size_t pairs = buffer.size() / (2 * sizeof(float));
    if (pairs > 0) {
        bs2b_cross_feed_f(processor_, reinterpret_cast<float*>(buffer.data()), static_cast<int>(pairs));
    }
}

// filter returns as many samples as it is given, so no queued audio is left to hand out.
void Sonafeed::flush(AudioSampleBuffer& /*buffer*/) {}

void* Sonafeed::creatUI() {
    return makeBS2BViewController(this);
}

AudioEffectProperties* Sonafeed::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonafeedTranslator& t = SonafeedTranslator::GetInstance();
    list->addProperty(makeIntProperty("cut frequency", t.translate(SonafeedTranslator::tr("cut frequency")),
                                      "", kMinCut, kMaxCut, 1, cutFrequency_));
    // The level is held in tenths of a dB, so a stored 10 is shown as 1.0.
    list->addProperty(makeFloatProperty("Bs2b", t.translate(SonafeedTranslator::tr("feed level")), "",
                                        kMinFeed / 10.0f, kMaxFeed / 10.0f, 0.1f,
                                        static_cast<float>(feedLevel_ / 10.0)));
    return list;
}

void Sonafeed::updateAudioEffectProperties(AudioEffectProperties* properties) {
    if (properties == nullptr) {
        return;
    }
    if (properties->getPropertyType(0) == AudioEffectProperty::Int) {
        cutFrequency_ = std::clamp(properties->getPropertyIntValue(0), kMinCut, kMaxCut);
    }
    if (properties->getPropertyType(1) == AudioEffectProperty::Float) {
        const double feed = static_cast<double>(properties->getPropertyFloatValue(1)) * 10.0;
        // A NaN would pass through the clamp, and converting it to int is undefined, so the old
        // level is kept.
        if (!std::isnan(feed)) {
            // Clamping before the conversion keeps even an infinite value within int: 4.55 dB
            // arrives as 45.5 and is stored as 45.
            feedLevel_ = static_cast<int>(std::trunc(std::clamp(feed, double{kMinFeed}, double{kMaxFeed})));
        }
    }
    alloc();
}

// This and the two getters below ask the library rather than the members, so they show what the
// last alloc applied, or 0 without a processor.
int Sonafeed::processorCutFrequency() const {
    return processor_ != nullptr ? bs2b_get_level_fcut(processor_) : 0;
}

int Sonafeed::processorFeedLevel() const {
    return processor_ != nullptr ? bs2b_get_level_feed(processor_) : 0;
}

int Sonafeed::processorSampleRate() const {
    return processor_ != nullptr ? static_cast<int>(bs2b_get_srate(processor_)) : 0;
}
