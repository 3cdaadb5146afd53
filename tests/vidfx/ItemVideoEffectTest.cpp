/*
 * Checks the items that effects create, with no drawing: their defaults, JSON form, trimming,
 * copying, cloning and the notifications these raise. Effects are not initialised here, since
 * items can be created and edited without a program. Properties are reached by their position,
 * which each effect fixes when it builds the item. Comparing the JSON of two items stands for
 * comparing their whole state, while ListenerLog and countRefresh record who was told about a
 * change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "CBlend.h"
#include "CCate1BaseFilter.h"
#include "CMask.h"
#include "EffectTestDoubles.h"
#include "base/JsonReader.h"
#include "catalogue/Transitions.h"

namespace {

// The tests need members that the returned interface lacks. The result is null when the item is of
// another class.
std::unique_ptr<CUniversalItemVideoEffect> itemVideoEffectNewItem(CVideoEffectFilter& filter) {
    return std::unique_ptr<CUniversalItemVideoEffect>(
        dynamic_cast<CUniversalItemVideoEffect*>(filter.createItemVideoEffect()));
}

// The value takes its memory from doc, so doc has to live until the writer is done. The text is
// copied into the returned string before the buffer goes.
std::string toJson(ObjectAttribute& item) {
    rapidjson::Document doc;
    rapidjson::Value value = item.Serialization(doc);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// For a property that holds no double the expectation fails and -1 comes back, yet the calling
// test goes on. The null arguments are outputs that are not wanted.
double doubleOf(IVEProperty* property) {
    double value = -1.0;
    EXPECT_TRUE(property->getDbl(&value, nullptr, nullptr, nullptr, nullptr));
    return value;
}

// Expects the kind to be property 0, and at() throws if the item has no properties. The start
// value 0 differs from the default kind, which is written as 1, so an unwritten output is noticed.
TRANSI_TYPE kindOf(IItemVideoEffect& item) {
    TRANSI_TYPE kind = static_cast<TRANSI_TYPE>(0);
    EXPECT_TRUE(item.getUniversalProperties().at(0)->getTransiType(&kind, nullptr));
    return kind;
}

// The user pointer is the counter that was passed along at registration; it has to outlive the
// item's use of it.
void countRefresh(void* user) { ++*static_cast<int*>(user); }

}  // namespace

TEST(ItemVideoEffectTest, FadeItemIsATwoSecondTransitionWithItsKind) {
    Fade fade;
    auto item = itemVideoEffectNewItem(fade);
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->GetDuration(), 2.0);
    const auto properties = item->getUniversalProperties();
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0]->getPropertyType(), VE_PROPERTY_TRANSI_TYPE);
    EXPECT_EQ(properties[0]->getTitle(), "Transition type");
    EXPECT_STREQ(properties[0]->getLocName(), "");
    EXPECT_EQ(kindOf(*item), TRANSI_TYPE_DEFAULT);
    // The text is compared as a whole, so the order of members counts. A property writes all its
    // slots, including those its type does not use, such as the colour and the path here.
    EXPECT_EQ(toJson(*item),
              R"({"version":0,"duration":2.0,"Transition type":{"version":0,"value":0.0,"value2":0.0,)"
              R"("r":0,"g":0,"b":0,"transi_type":1,"pic_path":""}})");

    // The kind's change reaches the host's timeline refresh through the item.
    int refreshes = 0;
    item->registerTimelineRefreshEvent(&refreshes, &countRefresh);
    // 2 differs from the default of 1, so this counts as a change.
    EXPECT_TRUE(properties[0]->setTranType(static_cast<TRANSI_TYPE>(2), nullptr));
    EXPECT_EQ(refreshes, 1);
}

TEST(ItemVideoEffectTest, TrimmingChangesTheDurationAndNotifiesEachListenerOnce) {
    PropertyFilter filter;
    auto item = itemVideoEffectNewItem(filter);
    EXPECT_DOUBLE_EQ(item->GetDuration(), 5.0);
    double min = 0.0;
    double max = 0.0;
    item->StartCutLimit(min, max);
    EXPECT_EQ(min, -2147483648.0);
    // Of the 5 seconds 0.04 must remain: the start can move forward by 4.96 and the end back by as
    // much. The opposite limits are the ends of the 32-bit integer range and bound nothing in
    // practice.
    EXPECT_DOUBLE_EQ(max, 4.96);
    item->EndCutLimit(min, max);
    EXPECT_DOUBLE_EQ(min, -4.96);
    EXPECT_EQ(max, 2147483647.0);

    ListenerLog first;
    ListenerLog second;
    item->AddListener(&ListenerLog::Callback, &first);
    item->AddListener(&ListenerLog::Callback, &second);
    // Takes 1.0 off at the start and adds 0.5 at the end: 5.0 - 1.0 + 0.5 = 4.5. Both moves
    // together raise one notification.
    EXPECT_TRUE(item->Cut(1.0, 0.5));
    EXPECT_DOUBLE_EQ(item->GetDuration(), 4.5);
    EXPECT_EQ(first.flags, std::vector<uint64_t>{1});
    EXPECT_EQ(second.flags, std::vector<uint64_t>{1});

    EXPECT_TRUE(item->SetPlayDuration(3.0));
    EXPECT_DOUBLE_EQ(item->GetDuration(), 3.0);
    // The log keeps growing: the first entry comes from Cut, the second from SetPlayDuration.
    EXPECT_EQ(first.flags, (std::vector<uint64_t>{1, 1}));
}

// Project files may be hand-edited or damaged: a member of the wrong type is skipped and the current
// value kept; a property member is found under its title less the colon.
TEST(ItemVideoEffectTest, ReadingItemJson) {
    struct Case {
        const char* json;
        int result;
        double duration;
        double deviation;
    };
    // In the second row the whole number 3 is accepted as a duration, but the key with the colon
    // is not the property's, so 0.5 stays. The next two rows have the wrong types and still return
    // 0. Only a root that is no object gives -1.
    const Case cases[] = {
        {R"({"version":0,"Deviation":{"value":0.75}})", 0, 5.0, 0.75},
        {R"({"duration":3,"Deviation:":{"value":0.75},"Other":{"value":0.1}})", 0, 3.0, 0.5},
        {R"({"duration":"3","Deviation":5})", 0, 5.0, 0.5},
        {R"({"duration":null,"Deviation":[{"value":0.75}]})", 0, 5.0, 0.5},
        {R"([1,2])", -1, 5.0, 0.5},
    };
    PropertyFilter filter;
    for (const Case& c : cases) {
        // A new item for each case, so each starts from 5.0 and 0.5.
        auto item = itemVideoEffectNewItem(filter);
        ListenerLog heard;
        item->AddListener(&ListenerLog::Callback, &heard);
        rapidjson::Document doc;
        // All the texts are valid JSON; what is wrong with them is their shape, and that is for
        // Deserialization to handle.
        ASSERT_TRUE(ParseJson(c.json, doc).ok) << c.json;
        EXPECT_EQ(item->Deserialization(doc), c.result) << c.json;
        EXPECT_DOUBLE_EQ(item->GetDuration(), c.duration) << c.json;
        EXPECT_DOUBLE_EQ(doubleOf(item->getUniversalProperties()[0]), c.deviation) << c.json;
        // Reading is silent, even in the second row, where the duration changes from 5 to 3.
        EXPECT_TRUE(heard.flags.empty()) << c.json;
    }

    // What one item writes, another of the same effect reads back whole.
    auto written = itemVideoEffectNewItem(filter);
    const auto props = written->getUniversalProperties();
    props[0]->setDbl(0.9, nullptr);
    props[1]->setBool(true, nullptr);
    props[3]->setVec2(0.1, 0.2, nullptr);
    written->setDuration(7.5);
    auto read = itemVideoEffectNewItem(filter);
    rapidjson::Document doc;
    ASSERT_TRUE(ParseJson(toJson(*written), doc).ok);
    EXPECT_EQ(read->Deserialization(doc), 0);
    // Covers the untouched properties as well as the three that were set.
    EXPECT_EQ(toJson(*read), toJson(*written));
}

TEST(ItemVideoEffectTest, CopyFromTakesValuesAndNotifiesOnlyForANewDuration) {
    PropertyFilter filter;
    auto source = itemVideoEffectNewItem(filter);
    const auto theirs = source->getUniversalProperties();
    // One property of each type gets a new value, so a type that the copy forgot would differ in
    // the JSON.
    theirs[0]->setDbl(0.9, nullptr);
    theirs[1]->setBool(true, nullptr);
    theirs[2]->setInt(7, nullptr);
    theirs[3]->setVec2(0.1, 0.2, nullptr);
    theirs[4]->setColor(1, 2, 3, nullptr);

    auto target = itemVideoEffectNewItem(filter);
    ListenerLog heard;
    target->AddListener(&ListenerLog::Callback, &heard);
    target->CopyFrom(source.get());
    // Both items still last 5 seconds, so five new property values alone notify nobody.
    EXPECT_TRUE(heard.flags.empty());
    EXPECT_EQ(toJson(*target), toJson(*source));

    source->setDuration(8.0);
    target->CopyFrom(source.get());
    EXPECT_DOUBLE_EQ(target->GetDuration(), 8.0);
    // One entry after two copies: the second changed the duration from 5 to 8, the first did not.
    EXPECT_EQ(heard.flags, std::vector<uint64_t>{1});

    // Not an effect item, or nothing at all: ignored.
    Fade fade;
    auto transition = itemVideoEffectNewItem(fade);
    target->CopyFrom(nullptr);
    EXPECT_EQ(toJson(*target), toJson(*source));
    transition->CopyFrom(target.get());  // another effect: the kinds differ, nothing is taken
    EXPECT_EQ(kindOf(*transition), TRANSI_TYPE_DEFAULT);
}

TEST(ItemVideoEffectTest, CloneKeepsKindAndDurationButNotListeners) {
    Fade fade;
    auto item = itemVideoEffectNewItem(fade);
    int refreshes = 0;
    item->registerTimelineRefreshEvent(&refreshes, &countRefresh);
    ListenerLog heard;
    item->AddListener(&ListenerLog::Callback, &heard);
    // A kind other than the default, so that the clone cannot match by chance.
    item->getUniversalProperties()[0]->setTranType(static_cast<TRANSI_TYPE>(3), nullptr);
    item->setDuration(3.5);
    // The two setters above may already have reported to the listeners, so both records start
    // again from nothing before the clone is changed.
    refreshes = 0;
    heard.flags.clear();

    // Clone hands over a new object under its base type; this pointer owns it, and the cast below
    // is just another view of it.
    std::unique_ptr<ObjectAttribute> clone(item->Clone());
    auto* cloned = dynamic_cast<CUniversalItemVideoEffect*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_DOUBLE_EQ(cloned->GetDuration(), 3.5);
    EXPECT_EQ(kindOf(*cloned), static_cast<TRANSI_TYPE>(3));
    EXPECT_EQ(cloned->GetListenerCount(), 0u);
    // Had the clone taken over the listener or the timeline callback, these changes would show up
    // in the original's records.
    cloned->setDuration(1.0);
    cloned->getUniversalProperties()[0]->setTranType(static_cast<TRANSI_TYPE>(4), nullptr);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(heard.flags.empty());

    // A copy that changes the kind refreshes the target's timeline once.
    auto other = itemVideoEffectNewItem(fade);
    int otherRefreshes = 0;
    other->registerTimelineRefreshEvent(&otherRefreshes, &countRefresh);
    // The kind goes from the default to 4, hence one refresh. The repeated copy finds the same
    // kind and stays quiet.
    other->copy(cloned);
    EXPECT_EQ(kindOf(*other), static_cast<TRANSI_TYPE>(4));
    EXPECT_EQ(otherRefreshes, 1);
    other->copy(cloned);
    EXPECT_EQ(otherRefreshes, 1);
}

// What each base fixes: attached frames, catalogue path and default duration.
TEST(ItemVideoEffectTest, BasesFixFramesPathsAndDurations) {
    Fade transition;
    CBlend blend("blend", "", "void main() {}", nullptr);
    CCate1BaseFilter cate1(VE_TYPE_FILTER, "cate1", "", "vec4 transition(vec2 uv) { return INPUT(uv); }");
    CMask mask("mask_test", "", "masks/m.png");
    struct Case {
        CVideoEffectFilter* filter;
        int32_t type;
        int attachedFrames;
        const char* logicPath;
        double durationSec;
        size_t properties;
    };
    // Attached frames come on top of the source: the second frame of a transition, the background
    // of a blend, the picture and the background of a mask. The types are plain numbers, so
    // renumbering a constant fails here.
    const Case cases[] = {
        {&transition, 65542, 1, "Transitions", 2.0, 1},
        {&blend, 8, 1, "effect/Filters", 5.0, 0},
        {&cate1, 2, 0, "effect/Filters", 5.0, 0},
        {&mask, 12, 2, "effect/Filters", 5.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter->getId());
        EXPECT_EQ(c.filter->getType(), c.type);
        EXPECT_EQ(c.filter->getAttachedFrameCount(), c.attachedFrames);
        EXPECT_EQ(c.filter->getLogicPath(), c.logicPath);
        EXPECT_EQ(c.filter->getDefaultDuration(), c.durationSec);
        auto item = itemVideoEffectNewItem(*c.filter);
        ASSERT_NE(item, nullptr);
        // The item has to report the same type, frame count and duration as the effect that made
        // it.
        EXPECT_EQ(item->getAttachedFrameCount(), c.attachedFrames);
        EXPECT_EQ(item->getType(), c.type);
        EXPECT_DOUBLE_EQ(item->GetDuration(), c.durationSec);
        EXPECT_EQ(item->getUniversalProperties().size(), c.properties);
    }
    // The name is separate from the id, which is "mask_test" here.
    EXPECT_EQ(mask.getName(), "mask");
    EXPECT_EQ(transition.getName(), "Fade");
}
