#pragma once
// Test effects built on the library's bases, and a listener that records what it hears.

#include <cstdint>
#include <vector>

#include "CUniversalItemVideoEffect.h"
#include "CVideoEffectFilter.h"

// A filter whose items carry one property of each numeric kind plus a colour and a picture.
class PropertyFilter : public CVideoEffectFilter {
public:
    explicit PropertyFilter(int32_t type = VE_TYPE_FILTER, const char* fragment = "void main() {}")
        : CVideoEffectFilter(type, "property_filter", "", fragment, nullptr) {}

    IItemVideoEffect* createItemVideoEffect() override {
        auto* item = new CUniversalItemVideoEffect(this);
        item->addValue(VE_PROPERTY_DOUBLE, "Deviation:", "", 0.5, 0.0, 0.0, 1.0, 0.1, "uDeviation");
        item->addBool("Invert", "", false, "uInvert");
        item->addValue(VE_PROPERTY_INT, "Size:", "", 3, 0, 1, 9, 1, "uSize");
        item->addValue(VE_PROPERTY_VEC2, "Centre:", "", 0.25, 0.75, 0.0, 1.0, 0.1, "uCentre");
        item->addColor("Colour:", "", 51, 102, 204, "uColour");
        return item;
    }
};

struct ListenerLog {
    std::vector<uint64_t> flags;

    static void Callback(void* user, uint64_t flag) { static_cast<ListenerLog*>(user)->flags.push_back(flag); }
};
