#include <gtest/gtest.h>

#include <string>

#include "VideoEffectRegistry.h"
#include "effectapi/IVideoEffectFilter.h"

namespace {

void noEffects(FilterMap& /*filterMap*/) {}

}  // namespace

// A null output is a usage error in every build type; it stops before anything is installed.
TEST(EntryDeathTest, NullOutputStopsWithTheCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    IVideoEffectFilter** filters = nullptr;
    int64_t count = 0;
    EXPECT_DEATH(
        {
            VideoEffectRegistry registry(&noEffects);
            registry.getVideoEffectFilters(nullptr, 0, nullptr, &count, "/lib/", "en");
        },
        "filters && count");
    EXPECT_DEATH(
        {
            VideoEffectRegistry registry(&noEffects);
            registry.getVideoEffectFilters(nullptr, 0, &filters, nullptr, "/lib/", "en");
        },
        "filters && count");
}
