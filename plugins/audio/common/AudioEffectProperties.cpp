/*
 * Keeps effect parameters as heap records in a vector and reads or changes them by position. The
 * value and range accessors pass through one lookup that checks index, null entry and type tag
 * before the union is touched. The builders at the end make records that a list can take over, and
 * the clamping helpers read values back for an effect. Since the setters store whatever they get,
 * limits take effect only in those helpers.
 */
#include "AudioEffectProperties.h"

#include <algorithm>
#include <cmath>

AudioEffectProperties::~AudioEffectProperties() {
    for (AudioEffectProperty* property : properties_) {
        delete property;
    }
    properties_.clear();
}

// A record must be added once only and to one list only, since the destructor deletes each stored
// pointer.
void AudioEffectProperties::addProperty(AudioEffectProperty* property) {
    properties_.push_back(property);
}

unsigned AudioEffectProperties::getPropertySize() const {
    return static_cast<unsigned>(properties_.size());
}

// The type tag says which union member is in use, so comparing it here keeps a float from being
// read as an int. The method is const yet returns a changeable record, which lets getters and
// setters share it.
AudioEffectProperty* AudioEffectProperties::typed(unsigned index, int type) const {
    if (index >= properties_.size() || properties_[index] == nullptr) {
        return nullptr;
    }
    AudioEffectProperty* property = properties_[index];
    return property->type == type ? property : nullptr;
}

// None covers both a bad index and a null entry. Callers can use it to tell a missing entry from a
// stored 0 or false.
int AudioEffectProperties::getPropertyType(unsigned index) const {
    if (index >= properties_.size() || properties_[index] == nullptr) {
        return AudioEffectProperty::None;
    }
    return properties_[index]->type;
}

// Works for entries of every type, so it checks index and null itself instead of asking for one
// type.
std::string AudioEffectProperties::getPropertyID(unsigned index) const {
    if (index >= properties_.size() || properties_[index] == nullptr) {
        return {};
    }
    return properties_[index]->identifier;
}

std::string AudioEffectProperties::getPropertyName(unsigned index) const {
    if (index >= properties_.size() || properties_[index] == nullptr) {
        return {};
    }
    return properties_[index]->name;
}

bool AudioEffectProperties::getPropertyBoolValue(unsigned index) const {
    const AudioEffectProperty* p = typed(index, AudioEffectProperty::Bool);
    return p != nullptr && p->payload.boolValue;
}

bool AudioEffectProperties::setPropertyBoolValue(unsigned index, bool value) {
    AudioEffectProperty* p = typed(index, AudioEffectProperty::Bool);
    if (p == nullptr) {
        return false;
    }
    p->payload.boolValue = value;
    return true;
}

// The member pointer picks the field, so the four int getters share one check. For a range with
// maximum 100 and value 30, passing &IntRange::maximum gives 100.
int AudioEffectProperties::intField(unsigned index,
                                    std::int32_t AudioEffectProperty::IntRange::*field) const {
    const AudioEffectProperty* p = typed(index, AudioEffectProperty::Int);
    return p != nullptr ? p->payload.intRange.*field : 0;
}

float AudioEffectProperties::floatField(unsigned index, float AudioEffectProperty::FloatRange::*field) const {
    const AudioEffectProperty* p = typed(index, AudioEffectProperty::Float);
    return p != nullptr ? p->payload.floatRange.*field : 0.0f;
}

int AudioEffectProperties::getPropertyIntMin(unsigned index) const {
    return intField(index, &AudioEffectProperty::IntRange::minimum);
}

int AudioEffectProperties::getPropertyIntMax(unsigned index) const {
    return intField(index, &AudioEffectProperty::IntRange::maximum);
}

int AudioEffectProperties::getPropertyIntStep(unsigned index) const {
    return intField(index, &AudioEffectProperty::IntRange::step);
}

int AudioEffectProperties::getPropertyIntValue(unsigned index) const {
    return intField(index, &AudioEffectProperty::IntRange::value);
}

// The range is not consulted: 500 is stored even when the maximum is 100, and clampedIntValue cuts
// it back on reading.
bool AudioEffectProperties::setPropertyIntValue(unsigned index, int value) {
    AudioEffectProperty* p = typed(index, AudioEffectProperty::Int);
    if (p == nullptr) {
        return false;
    }
    p->payload.intRange.value = value;
    return true;
}

float AudioEffectProperties::getPropertyFloatMin(unsigned index) const {
    return floatField(index, &AudioEffectProperty::FloatRange::minimum);
}

float AudioEffectProperties::getPropertyFloatMax(unsigned index) const {
    return floatField(index, &AudioEffectProperty::FloatRange::maximum);
}

float AudioEffectProperties::getPropertyFloatStep(unsigned index) const {
    return floatField(index, &AudioEffectProperty::FloatRange::step);
}

float AudioEffectProperties::getPropertyFloatValue(unsigned index) const {
    return floatField(index, &AudioEffectProperty::FloatRange::value);
}

// NaN is stored too; clampedFloatValue then answers with the caller's current value.
bool AudioEffectProperties::setPropertyFloatValue(unsigned index, float value) {
    AudioEffectProperty* p = typed(index, AudioEffectProperty::Float);
    if (p == nullptr) {
        return false;
    }
    p->payload.floatRange.value = value;
    return true;
}

// The caller owns the new record until it is passed to addProperty.
AudioEffectProperty* makeIntProperty(const std::string& identifier, const std::string& name,
                                     const std::string& description, int minimum, int maximum, int step,
                                     int value) {
    auto* p = new AudioEffectIntProperty();
    p->identifier = identifier;
    p->name = name;
    p->description = description;
    // The struct lists maximum before minimum, the reverse of the parameters. Swapping the first
    // two here would still compile but turn the range around.
    p->payload.intRange = {maximum, minimum, step, value};
    return p;
}

AudioEffectProperty* makeFloatProperty(const std::string& identifier, const std::string& name,
                                       const std::string& description, float minimum, float maximum,
                                       float step, float value) {
    auto* p = new AudioEffectFloatProperty();
    p->identifier = identifier;
    p->name = name;
    p->description = description;
    // Maximum comes first here as well, following the field order of FloatRange.
    p->payload.floatRange = {maximum, minimum, step, value};
    return p;
}

float clampedFloatValue(const AudioEffectProperties* list, unsigned index, float minimum, float maximum,
                        float current) {
    // The type is checked first because the getter answers 0 for a missing entry, which would
    // otherwise pass for a real setting.
    if (list == nullptr || list->getPropertyType(index) != AudioEffectProperty::Float) {
        return current;
    }
    const float v = list->getPropertyFloatValue(index);
    // std::clamp would let NaN through, as every comparison with it is false. It also needs
    // minimum <= maximum. With limits -12 and 12, a stored 30 becomes 12.
    return std::isnan(v) ? current : std::clamp(v, minimum, maximum);
}

int clampedIntValue(const AudioEffectProperties* list, unsigned index, int minimum, int maximum, int current) {
    if (list == nullptr || list->getPropertyType(index) != AudioEffectProperty::Int) {
        return current;
    }
    return std::clamp(list->getPropertyIntValue(index), minimum, maximum);
}
