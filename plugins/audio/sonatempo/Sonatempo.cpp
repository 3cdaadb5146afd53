#include "Sonatempo.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SonatempoTranslator.h"
#include "SpeedViewController.h"

Sonatempo::Sonatempo() : stretcher_(std::make_unique<soundtouch::SoundTouch>()) {
    changesLength = true;
    setAudioParameters(2, 44100);
    setSpeed(1.5);
}

Sonatempo::~Sonatempo() {
    stretcher_->clear();
}

bool Sonatempo::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    valid = channelCount != 0 && channelCount <= kMaxChannels && rate != 0 &&
            rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
        stretcher_->setChannels(channelCount);
        stretcher_->setSampleRate(rate);
    }
    clear();
    return valid;
}

void Sonatempo::setSpeed(double speed) {
    if (std::isnan(speed)) {
        return;
    }
    speed_ = std::clamp(speed, kMinSpeed, kMaxSpeed);
    stretcher_->setTempo(speed_);
}

void Sonatempo::clear() {
    stretcher_->clear();
}

void Sonatempo::drain(AudioSampleBuffer& buffer) {
    const auto c = static_cast<size_t>(channels);
    std::vector<float> scratch(static_cast<size_t>(chunk_) * c);
    for (;;) {
        const unsigned got = stretcher_->receiveSamples(scratch.data(), static_cast<unsigned>(chunk_));
        if (got == 0) {
            break;
        }
        buffer.append(reinterpret_cast<const std::uint8_t*>(scratch.data()), got * c * sizeof(float));
    }
}

void Sonatempo::filter(AudioSampleBuffer& buffer) {
    const size_t frameBytes = static_cast<size_t>(channels) * sizeof(float);
    const size_t frames = buffer.size() / frameBytes;
    if (frames > 0) {
        stretcher_->putSamples(reinterpret_cast<const float*>(buffer.data()), static_cast<unsigned>(frames));
    }
    buffer.clear();
    drain(buffer);
}

void Sonatempo::flush(AudioSampleBuffer& buffer) {
    stretcher_->flush();
    buffer.clear();
    drain(buffer);
}

void* Sonatempo::creatUI() {
    return makeSpeedViewController(this);
}

AudioEffectProperties* Sonatempo::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonatempoTranslator& t = SonatempoTranslator::GetInstance();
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
