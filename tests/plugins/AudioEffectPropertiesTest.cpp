/*
 * Checks a list of typed effect properties that is read and written by index. A shared builder
 * makes one list with a bool, an int, a float and an untyped entry, and the tests read it back,
 * ask it with wrong indices or types, and store values beyond the declared range. The rule behind
 * them is that a mismatch is answered with false, zero or an empty string and changes nothing. The
 * last test covers an empty list and a null entry. The list owns the properties added to it, so
 * the tests delete just the list.
 */
#include <gtest/gtest.h>

#include "AudioEffectProperties.h"

namespace {

// index 0 bool, 1 int 0..10 step 1 value 4, 2 float 0.2..5.0 step 0.01 value 1.5, 3 bare record
AudioEffectProperties* makeList() {
    // Returns a raw pointer that the caller must own; the tests put it straight into a unique_ptr.
    // The order of the additions fixes the indices that the tests use.
    auto* list = new AudioEffectProperties();
    auto* flag = new AudioEffectBoolProperty();
    flag->identifier = "on";
    flag->name = "On";
    flag->payload.boolValue = true;
    list->addProperty(flag);
    list->addProperty(makeIntProperty("count", "Count", "", 0, 10, 1, 4));
    list->addProperty(makeFloatProperty("speed", "Speed", "speed change", 0.2f, 5.0f, 0.01f, 1.5f));
    // A plain base record has no value type, so it reports type 0, the same answer as an index
    // past the end.
    list->addProperty(new AudioEffectProperty());
    return list;
}

TEST(AudioEffectProperties, ReadsBackWhatWasBuilt) {
    std::unique_ptr<AudioEffectProperties> list(makeList());
    ASSERT_EQ(list->getPropertySize(), 4u);
    // The type codes are 1 for bool, 2 for int, 3 for float and 0 for none.
    EXPECT_EQ(list->getPropertyType(0), 1);
    EXPECT_EQ(list->getPropertyType(1), 2);
    EXPECT_EQ(list->getPropertyType(2), 3);
    EXPECT_EQ(list->getPropertyType(3), 0);
    EXPECT_EQ(list->getPropertyID(2), "speed");
    EXPECT_EQ(list->getPropertyName(1), "Count");
    EXPECT_TRUE(list->getPropertyBoolValue(0));
    EXPECT_EQ(list->getPropertyIntMin(1), 0);
    EXPECT_EQ(list->getPropertyIntMax(1), 10);
    EXPECT_EQ(list->getPropertyIntStep(1), 1);
    EXPECT_EQ(list->getPropertyIntValue(1), 4);
    // Exactly the single-precision values given (maximum and minimum are not swapped).
    EXPECT_EQ(list->getPropertyFloatMax(2), 5.0f);
    EXPECT_EQ(list->getPropertyFloatMin(2), 0.2f);
    EXPECT_EQ(list->getPropertyFloatStep(2), 0.01f);
    EXPECT_EQ(list->getPropertyFloatValue(2), 1.5f);
}

TEST(AudioEffectProperties, BadIndexOrWrongTypeGivesNeutralValuesAndRefusesToStore) {
    std::unique_ptr<AudioEffectProperties> list(makeList());
    // Indices 0 to 3 exist, 4 is the first one past the end and 1000 lies far beyond it.
    for (unsigned index : {0u, 1u, 2u, 3u, 4u, 1000u}) {
        SCOPED_TRACE(index);
        // The reported type decides which accessors count as wrong. Index 1 is an int, so its bool
        // and float calls must fail; indices 3, 4 and 1000 report 0 and go through all three
        // blocks.
        const int type = list->getPropertyType(index);
        if (type != 1) {
            EXPECT_FALSE(list->getPropertyBoolValue(index));
            EXPECT_FALSE(list->setPropertyBoolValue(index, true));
        }
        if (type != 2) {
            EXPECT_EQ(list->getPropertyIntValue(index), 0);
            EXPECT_EQ(list->getPropertyIntMax(index), 0);
            EXPECT_EQ(list->getPropertyIntMin(index), 0);
            EXPECT_EQ(list->getPropertyIntStep(index), 0);
            EXPECT_FALSE(list->setPropertyIntValue(index, 3));
        }
        if (type != 3) {
            EXPECT_EQ(list->getPropertyFloatValue(index), 0.0f);
            EXPECT_EQ(list->getPropertyFloatMax(index), 0.0f);
            EXPECT_FALSE(list->setPropertyFloatValue(index, 2.0f));
        }
    }
    EXPECT_EQ(list->getPropertyType(4), 0);
    EXPECT_EQ(list->getPropertyID(4), "");
    EXPECT_EQ(list->getPropertyName(4), "");
    // Refused writes left the stored values alone.
    EXPECT_TRUE(list->getPropertyBoolValue(0));
    EXPECT_EQ(list->getPropertyIntValue(1), 4);
    EXPECT_EQ(list->getPropertyFloatValue(2), 1.5f);
}

TEST(AudioEffectProperties, SettersStoreValuesOutsideTheRangeUnchanged) {
    std::unique_ptr<AudioEffectProperties> list(makeList());
    // The maximum is 11 - 1 = 10, yet 11 is stored and the setter returns true. The range is
    // information for the caller, who has to clamp if a limit matters.
    EXPECT_TRUE(list->setPropertyIntValue(1, 11));
    EXPECT_EQ(list->getPropertyIntValue(1), 11);
    // This lies below the minimum 0.2, and -3.25 has an exact binary form, so the comparison can
    // be exact.
    EXPECT_TRUE(list->setPropertyFloatValue(2, -3.25f));
    EXPECT_EQ(list->getPropertyFloatValue(2), -3.25f);
    EXPECT_TRUE(list->setPropertyBoolValue(0, false));
    EXPECT_FALSE(list->getPropertyBoolValue(0));
}

TEST(AudioEffectProperties, EmptyListAndNullEntries) {
    AudioEffectProperties empty;
    EXPECT_EQ(empty.getPropertySize(), 0u);
    EXPECT_EQ(empty.getPropertyType(0), 0);
    EXPECT_EQ(empty.getPropertyName(0), "");

    // A null entry is counted, answers neutrally and is skipped when the list goes (ASan checks it).
    AudioEffectProperties list;
    list.addProperty(nullptr);
    list.addProperty(makeIntProperty("a", "A", "", 0, 1, 1, 1));
    EXPECT_EQ(list.getPropertySize(), 2u);
    EXPECT_EQ(list.getPropertyType(0), 0);
    EXPECT_FALSE(list.setPropertyIntValue(0, 1));
    // The null entry keeps index 0, so the int property answers at index 1; entries are not moved
    // up to close the gap.
    EXPECT_EQ(list.getPropertyIntValue(1), 1);
}

}  // namespace
