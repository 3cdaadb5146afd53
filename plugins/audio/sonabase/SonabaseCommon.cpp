#include "SonabaseCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SonabaseTranslator.h"

namespace sonabase {

double residueStep(ResidueCounter& counter) {
    const std::uint32_t c = counter.load(std::memory_order_relaxed) % 1700021u + 1u;
    counter.store(c, std::memory_order_relaxed);
    std::uint32_t r = (c * c) % 170003u;
    r = (r * r) % 17011u;
    r = (r * r) % 1709u;
    r = (r * r) % 173u;
    r = (r * r) % 17u;
    return static_cast<double>(r) * 1e-8 * 1e-8;
}

float ditherNoiseShaped(long double y, long double& state) {
    int exponent = 0;
    std::frexp(static_cast<float>(y), &exponent);
    const long double d = std::ldexp(static_cast<double>(std::rand()) / 1.6615349939574323e35, exponent + 62);
    const auto out = static_cast<float>(y + d - state);
    state = d;
    return out;
}

bool setCommonParameters(AudioEffect& effect, std::uint8_t channels, std::uint32_t sampleRate, int maxChannels) {
    effect.valid = channels != 0 && channels <= maxChannels && sampleRate != 0 &&
                   sampleRate <= static_cast<std::uint32_t>(INT32_MAX);
    if (effect.valid) {
        effect.channels = channels;
        effect.sampleRate = static_cast<int>(sampleRate);
    }
    effect.clear();
    return effect.valid;
}

AudioEffectProperty* floatParameter(const std::string& identifier, const std::string& nameKey, float minimum,
                                    float maximum, float value) {
    return makeFloatProperty(identifier, SonabaseTranslator::GetInstance().translate(nameKey), "", minimum, maximum,
                             0.01f, value);
}

AudioEffectProperties* unitFloatList(std::initializer_list<std::pair<const char*, float>> parameters) {
    auto* list = new AudioEffectProperties();
    for (const auto& [key, value] : parameters) {
        list->addProperty(floatParameter(key, key, 0.0f, 1.0f, value));
    }
    return list;
}

void readUnitFloats(const AudioEffectProperties* list, std::initializer_list<float*> fields) {
    unsigned index = 0;
    for (float* field : fields) {
        *field = clampedFloatValue(list, index++, 0.0f, 1.0f, *field);
    }
}

}  // namespace sonabase
