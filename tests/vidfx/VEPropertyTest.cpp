/*
 * Checks VEProperty, a single effect parameter whose kind, default and range are fixed at
 * construction. The tests go through its typed setters and getters, its change event and its JSON
 * form. Setters and getters answer with a bool for success and report through an optional pointer
 * whether the current value is the default. Setters enforce the range while loading from JSON does
 * not, so the two paths are tested separately.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "VEProperty.h"
#include "base/JsonReader.h"

namespace {

// The tests use 4.0 in a range of 3.5 to 6.5, so the default is neither bound and a clamped value
// cannot be mistaken for it.
VEProperty makeDouble(double value, double min, double max) {
    return VEProperty(VE_PROPERTY_DOUBLE, "Deviation:", "", value, 0.0, min, max, 0.1, "uSigma");
}

VEProperty makeInt(int value, int min, int max) {
    return VEProperty(VE_PROPERTY_INT, "Size:", "", value, 0.0, min, max, 1.0, "uSize");
}

}  // namespace

// Range rules: a double is clamped unless it lies within 0.000001 of the bound; an int outside the
// range is refused and the value kept.
TEST(VEPropertyTest, SettersKeepTheRange) {
    struct Case {
        double input;
        double stored;
    };
    // 7.0 and 1.0 are clamped to the bounds. 6.5000001 and 3.4999995 lie outside by 0.0000001 and
    // 0.0000005, less than the tolerance, and are stored unchanged rather than snapped to the
    // bound.
    const Case doubles[] = {{7.0, 6.5}, {6.5000001, 6.5000001}, {1.0, 3.5}, {3.4999995, 3.4999995}, {5.0, 5.0}};
    for (const Case& c : doubles) {
        VEProperty property = makeDouble(4.0, 3.5, 6.5);
        // Starts as the opposite of the expected answer, so the setter has to write it.
        bool isDefault = true;
        // A clamped double still counts as accepted, unlike an int outside its range.
        EXPECT_TRUE(property.setDbl(c.input, &isDefault)) << c.input;
        double value = 0.0;
        ASSERT_TRUE(property.getDbl(&value, nullptr, nullptr, nullptr, nullptr));
        EXPECT_DOUBLE_EQ(value, c.stored) << c.input;
        EXPECT_FALSE(isDefault) << c.input;
    }

    VEProperty vec2(VE_PROPERTY_VEC2, "Centre:", "", 0.5, 0.5, 0.0, 1.0, 0.1, "uCentre");
    // Each component is clamped on its own: -3 goes to the lower bound and 2 to the upper one.
    EXPECT_TRUE(vec2.setVec2(-3.0, 2.0, nullptr));
    double x = -1.0;
    double y = -1.0;
    ASSERT_TRUE(vec2.getVec2(&x, &y, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 1.0);

    VEProperty size = makeInt(50, 1, 100);
    int value = 0;
    bool isDefault = false;
    EXPECT_FALSE(size.setInt(0, &isDefault));
    EXPECT_FALSE(size.setInt(101, nullptr));
    // After two refused values the property must still hold 50 and still count as default.
    ASSERT_TRUE(size.getInt(&value, &isDefault, nullptr, nullptr));
    EXPECT_EQ(value, 50);
    EXPECT_TRUE(isDefault);
    // The bounds themselves are allowed.
    EXPECT_TRUE(size.setInt(100, &isDefault));
    EXPECT_FALSE(isDefault);
    int min = 0;
    int max = 0;
    ASSERT_TRUE(size.getInt(&value, nullptr, &min, &max));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 100);
}

// Each accessor answers only for its own kind, and a getter needs its main output.
TEST(VEPropertyTest, KindMismatchAndMissingOutputAnswerFalse) {
    VEProperty number = makeDouble(4.0, 3.5, 6.5);
    VEProperty flag(VE_PROPERTY_BOOL, "On", "", 0.0, 0.0, 0.0, 1.0, 1.0, "uOn");
    VEProperty colour(VE_PROPERTY_COLOR, "Colour:", "", 10, 20, 30, "uColour");
    VEProperty picture(VE_PROPERTY_PICTURE, "Mask", "", std::string("a.png"), "TexMask");
    bool b = false;
    // The sevens are markers: a getter that answers false must leave its output untouched, which
    // is checked after the calls.
    int i = 7;
    double d = 7.0;
    TRANSI_TYPE t = TRANSI_TYPE_DEFAULT;
    std::string s;

    EXPECT_FALSE(number.getInt(&i, nullptr, nullptr, nullptr));
    EXPECT_FALSE(number.setInt(4, nullptr));
    EXPECT_FALSE(number.getBool(&b, nullptr));
    EXPECT_FALSE(number.setColor(1, 2, 3, nullptr));
    EXPECT_FALSE(number.getTransiType(&t, nullptr));
    EXPECT_FALSE(number.setPic("x", nullptr));
    EXPECT_FALSE(flag.setDbl(1.0, nullptr));
    EXPECT_FALSE(colour.getVec2(&d, &d, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(picture.setTranType(static_cast<TRANSI_TYPE>(2), nullptr));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 7.0);

    EXPECT_FALSE(number.getDbl(nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(flag.getBool(nullptr, nullptr));
    // Only green is missing here, yet the whole call fails: a colour needs all three outputs,
    // while the default flag may be null.
    EXPECT_FALSE(colour.getColor(&i, nullptr, &i, nullptr));
    EXPECT_FALSE(picture.getPic(nullptr, nullptr));

    bool isDefault = true;
    EXPECT_TRUE(flag.setBool(true, &isDefault));
    EXPECT_FALSE(isDefault);
    ASSERT_TRUE(flag.getBool(&b, &isDefault));
    EXPECT_TRUE(b);
    EXPECT_FALSE(isDefault);
}

// A new transition kind tells the timeline once; the same kind again, and reset, tell nobody.
TEST(VEPropertyTest, TransitionKindChangeRefreshesOnce) {
    VEProperty kind(VE_PROPERTY_TRANSI_TYPE, "Transition type", "", TRANSI_TYPE_DEFAULT, "");
    int refreshes = 0;
    // The callback holds a reference to refreshes, so the counter has to be declared before the
    // call and outlive every setter used on kind.
    kind.registerTimelineRefreshEvent([&] { ++refreshes; });

    EXPECT_TRUE(kind.setTranType(static_cast<TRANSI_TYPE>(2), nullptr));
    EXPECT_EQ(refreshes, 1);
    bool isDefault = true;
    // Setting the same kind again still succeeds and still reports a non-default value; only the
    // event is left out.
    EXPECT_TRUE(kind.setTranType(static_cast<TRANSI_TYPE>(2), &isDefault));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(refreshes, 1);
    // Reset restores the default kind, a real change of value, yet raises no event.
    kind.reset();
    EXPECT_EQ(refreshes, 1);
    TRANSI_TYPE current = static_cast<TRANSI_TYPE>(0);
    ASSERT_TRUE(kind.getTransiType(&current, &isDefault));
    EXPECT_EQ(current, TRANSI_TYPE_DEFAULT);
    EXPECT_TRUE(isDefault);
}

// The JSON form carries every current value; reading stores values as they are (no clamping), and
// project files with members of the wrong type keep the current values instead of failing.
TEST(VEPropertyTest, JsonRoundTripAndHostileMembers) {
    VEProperty written(VE_PROPERTY_COLOR, "Colour:", "", 10, 20, 30, "uColour");
    written.setColor(200, 100, 50, nullptr);
    rapidjson::Document doc;
    rapidjson::Value json = written.Serialization(doc);
    ASSERT_TRUE(json.IsObject());
    // The order is checked as well as the names. All eight members are written whatever the kind,
    // so a colour also carries a picture path and a transition type.
    const char* const keys[] = {"version", "value", "value2", "r", "g", "b", "transi_type", "pic_path"};
    // Must be fatal, because the loop below indexes keys by member position and would run past the
    // end if there were more.
    ASSERT_EQ(json.MemberCount(), std::size(keys));
    size_t at = 0;
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it, ++at) {
        EXPECT_STREQ(it->name.GetString(), keys[at]);
    }

    // Built with the original colour, so 200, 100 and 50 can only come from the JSON. The default
    // stays 10, 20, 30, which is why the loaded value is reported as not default.
    VEProperty read(VE_PROPERTY_COLOR, "Colour:", "", 10, 20, 30, "uColour");
    EXPECT_EQ(read.Deserialization(json), 0);
    int r = 0;
    int g = 0;
    int b = 0;
    bool isDefault = true;
    ASSERT_TRUE(read.getColor(&r, &g, &b, &isDefault));
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 50);
    EXPECT_FALSE(isDefault);

    struct Case {
        const char* json;
        double value;
    };
    // The property starts at 4.0 with an upper bound of 6.5. The first case therefore shows a
    // value above the range being kept, while the other two must leave 4.0 in place.
    const Case cases[] = {
        {R"({"value": 9.25})", 9.25},  // out of range stays out of range
        {R"({"value": "9", "value2": [], "r": 1.5, "transi_type": "x", "pic_path": 3})", 4.0},
        {R"({})", 4.0},
    };
    for (const Case& c : cases) {
        VEProperty property = makeDouble(4.0, 3.5, 6.5);
        rapidjson::Document parsed;
        ASSERT_TRUE(ParseJson(c.json, parsed).ok) << c.json;
        // Members that are missing or of the wrong type still give 0, the answer for success.
        EXPECT_EQ(property.Deserialization(parsed), 0) << c.json;
        double value = 0.0;
        ASSERT_TRUE(property.getDbl(&value, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(value, c.value) << c.json;
    }
    VEProperty picture(VE_PROPERTY_PICTURE, "Mask", "", std::string("a.png"), "TexMask");
    rapidjson::Document parsed;
    // A wrong type in one member does not spoil the others: the fractional "r" is passed over and
    // the path is still read.
    ASSERT_TRUE(ParseJson(R"({"pic_path": "b.png", "r": 1.5})", parsed).ok);
    EXPECT_EQ(picture.Deserialization(parsed), 0);
    std::string path;
    ASSERT_TRUE(picture.getPic(&path, &isDefault));
    EXPECT_EQ(path, "b.png");

    VEProperty untouched = makeDouble(4.0, 3.5, 6.5);
    // Only a root that is not an object, here a number and an array, is refused with -1.
    EXPECT_EQ(untouched.Deserialization(rapidjson::Value(5)), -1);
    EXPECT_EQ(untouched.Deserialization(rapidjson::Value(rapidjson::kArrayType)), -1);
}
