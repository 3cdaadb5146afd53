/*
 * Runs VideoEffectRegistry on two catalogues, a three-entry one made here and the library's own,
 * inside the GL fixture, since preparing an effect builds its shader program. The first call to
 * getVideoEffectFilters fills the registry's map, prepares the entries and hands back an array in
 * map order. The checks therefore pair filters[i] with filterMap()[i]. LogCapture is created
 * before that call so that it sees the build messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/LogCapture.h"
#include "CCate1BaseFilter.h"
#include "EffectGlTest.h"
#include "VideoEffectRegistry.h"
#include "base/CTranslator.h"
#include "catalogue/Fade.h"
#include "catalogue/vcr_filter.h"

namespace {

// The fragment code returns an undeclared name, so it cannot compile.
class BrokenFilter : public CCate1BaseFilter {
public:
    BrokenFilter() : CCate1BaseFilter(VE_TYPE_FILTER, "broken", "", "vec4 transition(vec2 uv) { return nothing; }") {}
};

// The broken entry sits in the middle, so the checks on vcr_filter also show that a failed build
// does not stop the entries after it.
void testCatalogue(FilterMap& filterMap) {
    filterMap.emplace_back("Fade", new Fade());
    filterMap.emplace_back("broken", new BrokenFilter());
    filterMap.emplace_back("vcr_filter", new vcr_filter());
}

}  // namespace

using RegistryTest = EffectGlTest;

TEST_F(RegistryTest, FirstCallPreparesEveryEffectOnce) {
    VideoEffectRegistry registry(&testCatalogue);
    // Only the address matters: the effects must hand back this same pointer from GetUI.
    int panel = 0;
    IVideoEffectFilter** filters = nullptr;
    // Starting at -1 and nullptr shows that the call itself wrote both outputs.
    int64_t count = -1;
    LogCapture log;
    registry.getVideoEffectFilters(&panel, 42, &filters, &count, "/lib", "de");

    ASSERT_EQ(count, 3);
    ASSERT_NE(filters, nullptr);
    const char* const rawIds[] = {"Fade", "broken", "vcr_filter"};
    for (int64_t i = 0; i < count; ++i) {
        EXPECT_EQ(registry.filterMap()[i].first, rawIds[i]);
        EXPECT_EQ(filters[i], registry.filterMap()[i].second);
        // The map keeps the raw id while the effect carries the prefix: "Fade" becomes
        // "basic_Fade".
        EXPECT_EQ(filters[i]->getId(), std::string("basic_") + rawIds[i]);
        EXPECT_EQ(filters[i]->GetUI(), &panel);
        EXPECT_EQ(registry.filterMap()[i].second->getBasePath(), "/lib/");
    }

    // A program that does not build is logged under the raw id; the effect keeps program 0 and is
    // still listed.
    EXPECT_EQ(registry.filterMap()[1].second->getProgram(), 0u);
    EXPECT_NE(registry.filterMap()[0].second->getProgram(), 0u);
    EXPECT_NE(registry.filterMap()[2].second->getProgram(), 0u);
    EXPECT_TRUE(log.Has(LOG_WARN, "Error fragment shader module name: broken"));
    EXPECT_TRUE(log.Has(LOG_WARN, "Opengl program link error module name: broken"));
    EXPECT_FALSE(log.Has(LOG_WARN, "module name: Fade"));

    // The translations folder is joined to the library folder with a separator.
    const CTranslator* translator = CVideoEffectFilter::getTranslator();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->name(), "/lib/translations");
    EXPECT_EQ(translator->language(), "de");
    EXPECT_EQ(translator->context(), "VideoEffect_Translation");

    // The thumbnail name is built once from the prefixed id.
    const char* image = filters[2]->getImage();
    EXPECT_STREQ(image, "img/basic_vcr_filter.png");
    // EXPECT_EQ on two char pointers compares addresses, so this demands the same buffer, not just
    // equal text.
    EXPECT_EQ(filters[2]->getImage(), image);

    // A second call writes nothing; the caller may free the array and the effects live on.
    IVideoEffectFilter** again = nullptr;
    int64_t againCount = 0;
    registry.getVideoEffectFilters(&panel, 42, &again, &againCount, "/other/", "en");
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(againCount, 0);
    // The pointer is copied out first, because filters may not be read once it is freed.
    IVideoEffectFilter* fade = filters[0];
    std::free(filters);
    EXPECT_EQ(fade->getId(), "basic_Fade");
    EXPECT_EQ(fade->getLogicPath(), "Transitions");
    EXPECT_EQ(CVideoEffectFilter::getTranslator()->name(), "/lib/translations");
}

// The library's own catalogue: transitions first, and every shipped program builds.
TEST_F(RegistryTest, LibraryCatalogueBuilds) {
    VideoEffectRegistry registry(&installShaders);
    IVideoEffectFilter** filters = nullptr;
    int64_t count = 0;
    LogCapture log;
    registry.getVideoEffectFilters(nullptr, 0, &filters, &count, "/usr/lib/framewick/plugins/VideoEffect/", "en");
    // At least one transition and one filter are needed for the order check below to mean
    // anything.
    ASSERT_GE(count, 2);
    EXPECT_EQ(filters[0]->getId(), "basic_Fade");
    EXPECT_EQ(filters[0]->getType(), VE_TYPE_TRANSITION);
    bool seenFilter = false;
    for (int64_t i = 0; i < count; ++i) {
        SCOPED_TRACE(filters[i]->getId());
        EXPECT_NE(registry.filterMap()[i].second->getProgram(), 0u);
        const bool transition = filters[i]->getType() == VE_TYPE_TRANSITION;
        // Once a filter has been seen, a later transition makes both flags true and fails.
        EXPECT_FALSE(transition && seenFilter) << "transitions come first";
        seenFilter = seenFilter || !transition;
    }
    EXPECT_TRUE(seenFilter);
    EXPECT_EQ(log.Count(), 0u);
    std::free(filters);
}
