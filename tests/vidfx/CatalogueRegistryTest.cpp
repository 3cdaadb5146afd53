/*
 * Compares the installed effect catalogue with two tables of expected values, one for transitions
 * and one for filters. The registry test walks the map by position: transitions come first and
 * filters follow, so a filter's row number is its map index minus the length of the transition
 * table. The second test looks each transition up by identifier instead and checks the items
 * created from it. Adding, removing or moving an effect therefore means changing the matching
 * table, and the fixed indices in the registry test as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "CUniversalItemVideoEffect.h"
#include "CVideoEffectFilter.h"
#include "CatalogueSupport.h"
#include "effectapi/IItemVideoEffect.h"

namespace {

// The transitions in catalogue order with their default durations in seconds.
struct TransitionRow {
    // Serves as map key, display name and, behind the prefix "basic_", as the effect's own
    // identifier.
    const char* id;
    // Compared with exact equality, which works because whole and half seconds have exact binary
    // representations.
    double seconds;
};
// Row order is part of the check, since row i is compared with map entry i. Inserting a row shifts
// each later transition and all the filters.
const TransitionRow kTransitions[] = {
    {"Fade", 2.0},
    {"FadeColor", 3.0},
    {"FadeColorWhite", 3.0},
    {"Fadegrayscale", 3.0},
    {"ColourDistance", 2.0},
    {"Luma", 3.0},
    {"Dreamy", 3.0},
    {"Ripple", 2.0},
    {"LinearBlur", 2.0},
    {"Colorphase", 3.0},
    {"Multiply_blend", 3.0},
    {"burn", 2.0},
    {"Morph", 2.0},
    {"Displacement", 3.0},
    {"GlitchDisplace", 3.0},
    {"GlitchMemories", 2.0},
    {"SimpleZoom", 5.0},
    {"CrossZoom", 2.5},
    {"Rotate_scale_fade", 1.5},
    {"Swap", 2.0},
    {"WipeUp", 2.0},
    {"WipeDown", 2.0},
    {"WipeLeft", 2.0},
    {"WipeRight", 2.0},
    {"Angular", 2.0},
    {"RAngular", 2.0},
    {"BowTieHorizontal", 2.0},
    {"BowTieVertical", 2.0},
    {"Directionalwarp", 2.5},
    {"Directionalwipe", 2.0},
    {"Crosswarp", 2.5},
    {"Pinwheel", 1.0},
    {"Bounce", 4.0},
    {"Directional", 2.0},
    {"Doorway", 2.0},
    {"Perlin", 3.0},
    {"Polar_function", 1.0},
    {"Heart", 1.0},
    {"Circle", 2.0},
    {"Circleopen", 2.0},
    {"PolkaDotsCurtain", 1.5},
    {"Squareswire", 2.0},
    {"DoomScreenTransition", 2.0},
    {"UndulatingBurnOut", 3.0},
    {"Mosaic", 2.0},
    {"GridFlip", 2.0},
    {"Flyeye", 2.0},
    {"Pixelize", 2.5},
    {"CrazyParametricFun", 2.0},
    {"Swirl", 2.0},
    {"ButterflyWaveScrawler", 3.0},
    {"WaterWave", 2.0},
    {"Kaleidoscope", 2.0},
    {"Shrinkage", 2.0},
    {"Windowblinds", 2.0},
    {"InvertedPageCurl", 2.0},
    {"Cube", 1.5},
    {"Squeeze", 2.0},
    {"Crosshatch", 2.0},
    {"Luminance_melt", 2.0},
};

// The filters in catalogue order: identifier, display-name key, type.
struct FilterRow {
    // Unique across both tables and used as the map key. It may differ from the name:
    // "heart_filter" is shown under the key "Heart".
    const char* id;
    // Not unique: "Heart" and "Kaleidoscope" are also the names of transitions, so a lookup by
    // name could be ambiguous.
    const char* nameKey;
    // Must equal what getType returns. Most rows have 2; the two colour filters have 1 and
    // VideoOpacity has 8.
    int32_t type;
};
const FilterRow kFilters[] = {
    {"vcr_filter", "vcr_filter", 2},
    {"radial_flare_filter", "radial_flare_filter", 2},
    {"denoise", "denoise", 2},
    {"gradient", "Gradient", 2},
    {"mask", "Mask", 2},
    {"time", "Time", 2},
    {"hand_drawing", "Hand Drawing", 2},
    {"matrix_3", "Matrix 3", 2},
    {"oled", "OLED", 2},
    {"douyin_illusion", "Illusion", 2},
    {"rainbow1", "Rainbow 1", 2},
    {"rainbow2", "Rainbow 2", 2},
    {"aibao", "Aibao", 2},
    {"line1", "Line 1", 2},
    {"line2", "Line 2", 2},
    {"wave", "Wave", 2},
    {"split_pic", "Split Picture", 2},
    {"quake", "Quake", 2},
    {"cartoon", "Cartoon", 2},
    {"pixel_filter", "pixel_filter", 2},
    {"rain_storm", "Rain Storm", 2},
    {"smoke", "Smoke", 2},
    {"color_noise", "color_noise", 2},
    {"off_signal", "Off Signal", 2},
    {"disturb", "disturb", 2},
    {"old_tv_1", "Old TV 1", 2},
    {"old_tv_2", "Old TV 2", 2},
    {"fire", "Fire", 2},
    {"rock_roll", "Rock Roll", 2},
    {"matrix_2", "Matrix 2", 2},
    {"matrix_1", "Matrix 1", 2},
    {"fireworks_2", "Fireworks 2", 2},
    {"fireworks_1", "Fireworks 1", 2},
    {"douyin_rag", "Rag", 2},
    {"douyin_ghost", "Ghost", 2},
    {"douyin_shake", "Shake", 2},
    {"bw_noise", "Noise", 2},
    {"negative_blue", "Negative Blue", 2},
    {"rain_screen", "Rain Screen", 2},
    {"color_bubble", "color_bubble", 2},
    {"color_gray", "Gray Color", 2},
    {"snow_2", "Snow 2", 2},
    {"snow_1", "Snow 1", 2},
    {"TapeWave", "TapeWave", 2},
    {"chromatic_aberration_filter", "chromatic_aberration_filter", 2},
    {"old_photo_filter", "old_photo_filter", 2},
    {"VideoOpacity", "VideoOpacity", 8},
    {"hor_color_filter", "3 Horizontal Color", 1},
    {"ver_color_filter", "3 Vertical Color", 1},
    {"heart_filter", "Heart", 2},
    {"kaleidoscope_filter", "Kaleidoscope", 2},
    {"magnifier", "Magnifier", 2},
    {"wb3", "White Black 3", 2},
    {"2_2", "2 x 2", 2},
    {"2_3", "2 x 3", 2},
    {"meteor", "Meteor", 2},
    {"meteorite", "Meteorite", 2},
    {"glowworm", "Glowworm", 2},
    {"digitime", "Digital Times", 2},
    {"digigrid", "Digital Grid", 2},
    {"spherize", "Spherize", 2},
    {"border", "Border", 2},
};

}  // namespace

// The installed map holds the tables' identifiers in order, each effect with its name key and type.
TEST_F(CatalogueTest, RegistryListsTheTablesInOrder) {
    const FilterMap& map = catalogue();
    // Fatal, because the checks after it index the map up to 121 and the loop uses the map's size
    // to index the tables: 60 transitions and 62 filters make 122.
    ASSERT_EQ(map.size(), std::size(kTransitions) + std::size(kFilters));
    EXPECT_EQ(map[0].first, "Fade");
    // These literals pin the seams independently of the tables: 59 is the last transition, 60 the
    // first filter and 121 the last entry. A row added to both catalogue and table still fails
    // here until the numbers are updated.
    EXPECT_EQ(map[59].first, "Luminance_melt");
    EXPECT_EQ(map[60].first, "vcr_filter");
    EXPECT_EQ(map[103].first, "TapeWave");
    EXPECT_EQ(map[121].first, "border");

    std::set<std::string> ids;
    // A multiset, so that repeated names can be counted; the identifiers go into a plain set,
    // where a repeat would make it smaller than the map.
    std::multiset<std::string> names;
    for (size_t i = 0; i < map.size(); ++i) {
        const bool transition = i < std::size(kTransitions);
        // Past the transitions the index is rebased: map entry 103 is filter row 103 - 60 = 43,
        // "TapeWave".
        const std::string id = transition ? kTransitions[i].id : kFilters[i - std::size(kTransitions)].id;
        SCOPED_TRACE(id);
        CVideoEffectFilter* filter = map[i].second;
        EXPECT_EQ(map[i].first, id);
        EXPECT_EQ(filter->getId(), "basic_" + id);
        // OpenGL never gives a program the name 0, so a non-zero value shows that the effect holds
        // a program by the time it is listed.
        EXPECT_NE(filter->getProgram(), 0u);
        ids.insert(id);
        names.insert(filter->getName());
        if (transition) {
            EXPECT_EQ(filter->getType(), VE_TYPE_TRANSITION);
            EXPECT_EQ(filter->getName(), id);
            EXPECT_EQ(filter->getLogicPath(), "Transitions");
        } else {
            const FilterRow& row = kFilters[i - std::size(kTransitions)];
            EXPECT_EQ(filter->getType(), row.type);
            EXPECT_EQ(filter->getName(), row.nameKey);
            // VideoOpacity sits in no category; the host decides where to show it.
            EXPECT_EQ(filter->getLogicPath(), id == "VideoOpacity" ? "" : "effect/Filters");
            // The caller owns the created item; the smart pointer frees it at the end of each
            // round. Filter items share one default of 5 seconds, whereas transitions have their
            // own.
            std::unique_ptr<IItemVideoEffect> item(filter->createItemVideoEffect());
            EXPECT_EQ(item->GetDuration(), 5.0);
        }
    }
    // Equal sizes mean that no identifier occurs twice.
    EXPECT_EQ(ids.size(), map.size());
    EXPECT_EQ(names.count("Heart"), 2u);
    EXPECT_EQ(names.count("Kaleidoscope"), 2u);
}

// A transition item lasts its class's default and carries the transition type only.
TEST_F(CatalogueTest, TransitionItemsTakeTheirDefaultDuration) {
    for (const TransitionRow& row : kTransitions) {
        SCOPED_TRACE(row.id);
        CVideoEffectFilter* transition = effect(row.id);
        // Stops before the pointer is used if the identifier is not in the catalogue.
        ASSERT_NE(transition, nullptr);
        // The duration is checked twice, on the effect and on the item made from it, so a default
        // that is not passed on to new items shows up.
        EXPECT_EQ(transition->getDefaultDuration(), row.seconds);
        std::unique_ptr<IItemVideoEffect> item(transition->createItemVideoEffect());
        EXPECT_EQ(item->GetDuration(), row.seconds);
        const auto properties = item->getUniversalProperties();
        // Has to be fatal because entry 0 is read next. The exact count also fails if an item
        // gains a second property.
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_EQ(properties[0]->getPropertyType(), VE_PROPERTY_TRANSI_TYPE);
        EXPECT_EQ(properties[0]->getTitle(), "Transition type");
    }
}
