#include "player/PlayerEffects.h"

#include <atomic>

namespace {

// Without the effect library nothing is a transition and nothing has a library resource; what the
// watcher releases is deleted through its virtual destructor.
class PlainEffects final : public PlayerEffects {
public:
    int effectType(ObjectAttribute* /*effect*/) override { return 0; }
    int transitionType(ObjectAttribute* /*effect*/) override { return -1; }
    void setDuration(ObjectAttribute* /*effect*/, double /*seconds*/) override {}
    ObjectAttribute* createFromResource(Resource* /*resource*/, double* lengthSec) override {
        if (lengthSec != nullptr) {
            *lengthSec = 0.0;
        }
        return nullptr;
    }
    bool isItemVideoEffect(ObjectAttribute* /*attribute*/) override { return false; }
    void releaseItemVideoEffect(ObjectAttribute* effect) override { delete effect; }
    void releaseSubtitle(ObjectAttribute* attribute) override { delete attribute; }
};

PlainEffects plainEffects;
std::atomic<PlayerEffects*> installed{nullptr};

}  // namespace

PlayerEffects& playerEffects() {
    PlayerEffects* effects = installed.load();
    return effects != nullptr ? *effects : plainEffects;
}

TitleFrameRecord PlayerTitleFrame(ObjectAttribute* attribute) {
    return playerEffects().titleFrame(attribute);
}

void setPlayerEffects(PlayerEffects* effects) {
    installed.store(effects);
}
