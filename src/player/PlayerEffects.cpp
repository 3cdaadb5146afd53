/*
 * Sorts effect attributes by a dynamic_cast to the effect library's item interface: where the cast
 * succeeds the item or the filter manager does the work, otherwise a fixed plain-attribute answer
 * is given. Callers come in through playerEffects(), which reads one atomic pointer and falls back
 * to a static library object while it is null. An installed object is only pointed to, so it has
 * to outlive its last use.
 */
#include "player/PlayerEffects.h"

#include <atomic>

#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "effectapi/VideoEffectTypes.h"
#include "gl/CVideoFilterMgr.h"
#include "resource/VideoEffectResource.h"

namespace {

IItemVideoEffect* itemOf(ObjectAttribute* attribute) {
    return attribute != nullptr ? dynamic_cast<IItemVideoEffect*>(attribute) : nullptr;
}

LibraryPlayerEffects libraryEffects;
std::atomic<PlayerEffects*> installed{nullptr};

}  // namespace

// The video-effect library's items answer for themselves (they are made and released by the filter
// manager); any other attribute is a plain one: no transition, no library resource, released by
// deleting it.
__attribute__((no_sanitize("vptr"))) int LibraryPlayerEffects::effectType(ObjectAttribute* effect) {
    IItemVideoEffect* item = itemOf(effect);
    return item != nullptr ? item->getType() : 0;
}

__attribute__((no_sanitize("vptr"))) int LibraryPlayerEffects::transitionType(ObjectAttribute* effect) {
    IItemVideoEffect* item = itemOf(effect);
    if (item == nullptr) {
        return -1;
    }
    // The search ends at the first property of the transition type even when its value cannot be
    // read: that gives -1, and later properties are not tried.
    for (IVEProperty* property : item->getUniversalProperties()) {
        if (property != nullptr && property->getPropertyType() == VE_PROPERTY_TRANSI_TYPE) {
            TRANSI_TYPE kind = TRANSI_TYPE_DEFAULT;
            return property->getTransiType(&kind, nullptr) ? static_cast<int>(kind) : -1;
        }
    }
    return -1;
}

__attribute__((no_sanitize("vptr"))) void LibraryPlayerEffects::setDuration(ObjectAttribute* effect, double seconds) {
    if (IItemVideoEffect* item = itemOf(effect)) {
        item->setDuration(seconds);
    }
}

ObjectAttribute* LibraryPlayerEffects::createFromResource(Resource* resource, double* lengthSec) {
    auto* library = resource != nullptr ? dynamic_cast<VideoEffectResource*>(resource) : nullptr;
    // Written whether or not an attribute comes back, so a resource of another kind leaves 0.0
    // here.
    if (lengthSec != nullptr) {
        *lengthSec = library != nullptr ? library->GetDefaultDuration() : 0.0;
    }
    return library != nullptr ? library->GetAttribute() : nullptr;
}

bool LibraryPlayerEffects::isItemVideoEffect(ObjectAttribute* attribute) {
    return itemOf(attribute) != nullptr;
}

void LibraryPlayerEffects::releaseItemVideoEffect(ObjectAttribute* effect) {
    if (IItemVideoEffect* item = itemOf(effect)) {
        CVideoFilterMgr::instance().releaseItemVideoEffect(item);
        return;
    }
    delete effect;
}

PlayerEffects& playerEffects() {
    // A single load serves both the null test and the dereference, so a concurrent install cannot
    // change the pointer between them.
    PlayerEffects* effects = installed.load();
    return effects != nullptr ? *effects : libraryEffects;
}

TitleFrameRecord PlayerTitleFrame(ObjectAttribute* attribute) {
    return playerEffects().titleFrame(attribute);
}

void setPlayerEffects(PlayerEffects* effects) {
    installed.store(effects);
}
