#pragma once
// The effect item that every effect of the library makes: an effect item with a list of typed
// properties, saved as {"version":0, "duration":seconds, <title less one trailing ":">: {...}, ...}.

#include <memory>
#include <string>
#include <vector>

#include "CItemVideoEffect.h"
#include "VEProperty.h"

class CUniversalItemVideoEffect : public CItemVideoEffect {
public:
    explicit CUniversalItemVideoEffect(CVideoEffectFilter* filter);
    ~CUniversalItemVideoEffect() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 for a non-object. "duration" (a number) sets the duration without notifying; a property
    // reads the object member under its key. Members of another type are skipped.
    int Deserialization(const rapidjson::Value& value) override;
    // A new item of the same effect with this duration and these values; no listeners.
    ObjectAttribute* Clone() override;
    std::vector<IVEProperty*> getUniversalProperties() const override;
    void handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs, double progress,
                      double durationSec, int width, int height) override;
    // Index by index over the shorter list; properties of another kind are left alone. A changed
    // transition kind refreshes the timeline once.
    void copy(const IItemVideoEffect* other) override;

    // Property builders; title, describe and uniform name must be static text.
    VEProperty* addBool(const char* title, const char* describe, bool value, const char* locName);
    VEProperty* addValue(VE_PROPERTY_TYPE kind, const char* title, const char* describe, double value, double value2,
                         double min, double max, double step, const char* locName);
    VEProperty* addColor(const char* title, const char* describe, int red, int green, int blue, const char* locName);
    // Transition type 1 with no uniform; a new kind refreshes this item's timeline.
    VEProperty* addTransi(const char* title, const char* describe);
    VEProperty* addPic(const char* title, const char* describe, const std::string& path, const char* locName);

    // The key of a property in the item JSON: its untranslated title less one trailing colon.
    static std::string jsonKey(const VEProperty& property);

private:
    VEProperty* append(std::unique_ptr<VEProperty> property);

    std::vector<std::unique_ptr<VEProperty>> properties;
};
