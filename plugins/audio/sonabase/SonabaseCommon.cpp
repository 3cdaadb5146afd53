#include "SonabaseCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SonabaseTranslator.h"

namespace sonabase {

namespace {

// r -> (((r * r mod 17011)^2 mod 1709)^2 mod 173)^2 mod 17, each square wrapped to unsigned 32 bits
// as in the residue's own steps.
constexpr std::array<std::uint8_t, kResidueFirstModulus> makeResidueStages() {
    std::array<std::uint8_t, kResidueFirstModulus> stages{};
    for (std::uint32_t first = 0; first < kResidueFirstModulus; ++first) {
        std::uint32_t r = (first * first) % 17011u;
        r = (r * r) % 1709u;
        r = (r * r) % 173u;
        r = (r * r) % 17u;
        stages[first] = static_cast<std::uint8_t>(r);
    }
    return stages;
}

}  // namespace

// Built by the compiler: the effects that take a residue on every sample save four divisions each.
constinit const std::array<std::uint8_t, kResidueFirstModulus> kResidueStages = makeResidueStages();

float ditherNoiseShaped(long double y, long double& state) {
    // The scaled draw lies between 6e-36 and 1.3e-26 (or is 0) and the exponent between -148 and 128,
    // so the product with the power of two is a normal double, exactly what ldexp gives.
    const long double d =
        static_cast<double>(std::rand()) / 1.6615349939574323e35 * powerOfTwo(floatExponent(static_cast<float>(y)) + 62);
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
