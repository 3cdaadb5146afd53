// The catalogue: every effect of the library in the order the host lists them, transitions first.

#include <memory>

#include "VideoEffectRegistry.h"
#include "catalogue/Fade.h"
#include "catalogue/vcr_filter.h"

namespace {

template <typename Effect>
void install(FilterMap& filterMap) {
    auto effect = std::make_unique<Effect>();
    const std::string id = effect->getId();
    filterMap.emplace_back(id, effect.release());
}

}  // namespace

void installShaders(FilterMap& filterMap) {
    install<Fade>(filterMap);
    install<vcr_filter>(filterMap);
}
