/*
 * Runs audio through one SoundTouch stretcher. The setters configure it, and filter and flush hand
 * it to the shared block helpers with the current channel count. The constructor sets 2 channels
 * at 44100 so that the stretcher is configured before any audio arrives. speed_ mirrors the
 * stretcher's tempo and is what the property list reports.
 */
#include "Sonatempo.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundTouchBlocks.h"
#include "SonatempoTranslator.h"
#include "SpeedViewController.h"

Sonatempo::Sonatempo() : stretcher_(std::make_unique<soundtouch::SoundTouch>()) {
    changesLength = true;
    // Both setters call into stretcher_, so it has to be created in the initialiser list.
    setAudioParameters(2, 44100);
    setSpeed(1.5);
}

Sonatempo::~Sonatempo() {
    stretcher_->clear();
}

bool Sonatempo::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    // sampleRate is an int, so a rate above INT32_MAX is refused instead of being narrowed.
    valid = channelCount != 0 && channelCount <= kMaxChannels && rate != 0 &&
            rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
        stretcher_->setChannels(channelCount);
        stretcher_->setSampleRate(rate);
    }
    // Runs after a refusal too: the old parameters stay, but audio still held in the stretcher is
    // dropped.
    clear();
    return valid;
}

void Sonatempo::setSpeed(double speed) {
    // std::clamp would pass a NaN on, since both of its comparisons are false.
    if (std::isnan(speed)) {
        return;
    }
    speed_ = std::clamp(speed, kMinSpeed, kMaxSpeed);
    stretcher_->setTempo(speed_);
}

void Sonatempo::clear() {
    stretcher_->clear();
}

void Sonatempo::filter(AudioSampleBuffer& buffer) {
    soundtouchblocks::filter(*stretcher_, channels, static_cast<unsigned>(chunk_), buffer);
}

void Sonatempo::flush(AudioSampleBuffer& buffer) {
    soundtouchblocks::flush(*stretcher_, channels, static_cast<unsigned>(chunk_), buffer);
}

void* Sonatempo::creatUI() {
    return makeSpeedViewController(this);
}

AudioEffectProperties* Sonatempo::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonatempoTranslator& t = SonatempoTranslator::GetInstance();
    // Has to stay the first property, because updateAudioEffectProperties reads index 0.
    list->addProperty(makeFloatProperty("speed", t.translate(SonatempoTranslator::tr("speed")),
                                        "speed change", static_cast<float>(kMinSpeed),
                                        static_cast<float>(kMaxSpeed), 0.01f, static_cast<float>(speed_)));
    return list;
}

void Sonatempo::updateAudioEffectProperties(AudioEffectProperties* properties) {
    if (properties == nullptr || properties->getPropertyType(0) != AudioEffectProperty::Float) {
        return;
    }
    setSpeed(static_cast<double>(properties->getPropertyFloatValue(0)));
}
