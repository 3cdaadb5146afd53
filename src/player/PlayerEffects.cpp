#include "player/PlayerEffects.h"

#include <atomic>

#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "gl/CVideoFilterMgr.h"
#include "resource/VideoEffectResource.h"

namespace {

IItemVideoEffect* itemOf(ObjectAttribute* attribute) {
    return attribute != nullptr ? dynamic_cast<IItemVideoEffect*>(attribute) : nullptr;
}

// The video-effect library's items answer for themselves (their type, their transition-type
// property, their duration); items are released through the filter manager that made them. Title
// and subtitle attributes hold no GL resources of their own: releasing one deletes it.
class LibraryEffects final : public PlayerEffects {
public:
    int effectType(ObjectAttribute* effect) override {
        IItemVideoEffect* item = itemOf(effect);
        return item != nullptr ? item->getType() : 0;
    }
    int transitionType(ObjectAttribute* effect) override {
        IItemVideoEffect* item = itemOf(effect);
        if (item == nullptr) {
            return -1;
        }
        for (IVEProperty* property : item->getUniversalProperties()) {
            if (property != nullptr && property->getPropertyType() == VE_PROPERTY_TRANSI_TYPE) {
                TRANSI_TYPE kind = TRANSI_TYPE_DEFAULT;
                return property->getTransiType(&kind, nullptr) ? static_cast<int>(kind) : -1;
            }
        }
        return -1;
    }
    void setDuration(ObjectAttribute* effect, double seconds) override {
        if (IItemVideoEffect* item = itemOf(effect)) {
            item->setDuration(seconds);
        }
    }
    ObjectAttribute* createFromResource(Resource* resource, double* lengthSec) override {
        auto* entry = resource != nullptr ? dynamic_cast<VideoEffectResource*>(resource) : nullptr;
        if (lengthSec != nullptr) {
            *lengthSec = entry != nullptr ? entry->GetDuration() : 0.0;
        }
        return entry != nullptr ? entry->GetAttribute() : nullptr;
    }
    bool isItemVideoEffect(ObjectAttribute* attribute) override { return itemOf(attribute) != nullptr; }
    void releaseItemVideoEffect(ObjectAttribute* effect) override {
        if (IItemVideoEffect* item = itemOf(effect)) {
            CVideoFilterMgr::instance().releaseItemVideoEffect(item);
        } else {
            delete effect;
        }
    }
    void releaseSubtitle(ObjectAttribute* attribute) override { delete attribute; }
};

LibraryEffects libraryEffects;
std::atomic<PlayerEffects*> installed{nullptr};

}  // namespace

PlayerEffects& playerEffects() {
    PlayerEffects* effects = installed.load();
    return effects != nullptr ? *effects : libraryEffects;
}

TitleFrameRecord PlayerTitleFrame(ObjectAttribute* attribute) {
    return playerEffects().titleFrame(attribute);
}

void setPlayerEffects(PlayerEffects* effects) {
    installed.store(effects);
}
