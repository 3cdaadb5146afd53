#pragma once
// An effect's adjustable parameters as an owning, ordered list of typed records. An effect builds a
// new list with its current values; its panel changes values by index and hands the list back.
// Bad indices and mismatched types never fail loudly: getters give 0, false or "", setters false.
// Setters store values as given (no clamping, no snapping to the step).

#include <cstdint>
#include <string>
#include <vector>

struct AudioEffectProperty {
    enum Type : int { None = 0, Bool = 1, Int = 2, Float = 3 };

    struct IntRange {
        std::int32_t maximum;
        std::int32_t minimum;
        std::int32_t step;
        std::int32_t value;
    };
    struct FloatRange {
        float maximum;
        float minimum;
        float step;
        float value;
    };

    AudioEffectProperty() { payload.intRange = {0, 0, 0, 0}; }

    std::string identifier;
    std::string name;
    std::string description;
    int type = None;
    union {
        bool boolValue;
        IntRange intRange;
        FloatRange floatRange;
    } payload;
};

struct AudioEffectBoolProperty : AudioEffectProperty {
    AudioEffectBoolProperty() {
        type = Bool;
        payload.boolValue = false;
    }
};

struct AudioEffectIntProperty : AudioEffectProperty {
    AudioEffectIntProperty() {
        type = Int;
        payload.intRange = {0, 0, 0, 0};
    }
};

struct AudioEffectFloatProperty : AudioEffectProperty {
    AudioEffectFloatProperty() {
        type = Float;
        payload.floatRange = {0.0f, 0.0f, 0.0f, 0.0f};
    }
};

class AudioEffectProperties {
public:
    AudioEffectProperties() = default;
    ~AudioEffectProperties();
    AudioEffectProperties(const AudioEffectProperties&) = delete;
    AudioEffectProperties& operator=(const AudioEffectProperties&) = delete;

    // Appends and takes ownership; null is accepted (counted, skipped on destruction).
    void addProperty(AudioEffectProperty* property);
    unsigned getPropertySize() const;

    int getPropertyType(unsigned index) const;
    std::string getPropertyID(unsigned index) const;
    std::string getPropertyName(unsigned index) const;

    bool getPropertyBoolValue(unsigned index) const;
    bool setPropertyBoolValue(unsigned index, bool value);

    int getPropertyIntMin(unsigned index) const;
    int getPropertyIntMax(unsigned index) const;
    int getPropertyIntStep(unsigned index) const;
    int getPropertyIntValue(unsigned index) const;
    bool setPropertyIntValue(unsigned index, int value);

    float getPropertyFloatMin(unsigned index) const;
    float getPropertyFloatMax(unsigned index) const;
    float getPropertyFloatStep(unsigned index) const;
    float getPropertyFloatValue(unsigned index) const;
    bool setPropertyFloatValue(unsigned index, float value);

private:
    // The entry at `index` when it exists and has `type`, else null.
    AudioEffectProperty* typed(unsigned index, int type) const;
    // One field of an int or float entry, 0 when the index or the type does not fit.
    int intField(unsigned index, std::int32_t AudioEffectProperty::IntRange::*field) const;
    float floatField(unsigned index, float AudioEffectProperty::FloatRange::*field) const;

    std::vector<AudioEffectProperty*> properties_;
};

// Builders the effects share: a new int or float record with its range and value.
AudioEffectProperty* makeIntProperty(const std::string& identifier, const std::string& name,
                                     const std::string& description, int minimum, int maximum, int step,
                                     int value);
AudioEffectProperty* makeFloatProperty(const std::string& identifier, const std::string& name,
                                       const std::string& description, float minimum, float maximum,
                                       float step, float value);

// Entry `index` of `list` clamped to [minimum, maximum]; `current` when the list is null, the entry is
// missing or of another type, or the value is NaN.
float clampedFloatValue(const AudioEffectProperties* list, unsigned index, float minimum, float maximum,
                        float current);
int clampedIntValue(const AudioEffectProperties* list, unsigned index, int minimum, int maximum, int current);
