/*
 * Checks the speed attribute that maps between the time of a clip and the time of its file,
 * through cuts, constant and curved speed, an extra factor from the play duration, and reverse
 * play. The fixture makes attributes whose callbacks write into shared members, so each test
 * compares not only results but also which changes were announced. A change of speed or direction
 * is announced as 1 and a plain cut as 0. Later tests copy attributes and use the copies on other
 * threads, to show that a copy's curve is not touched by changes elsewhere.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "attr/AttrTestResource.h"
#include "attr/CSpeedAttribute.h"
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"
#include "attr/audiospeed/AudioSpeedTempoWrap.h"
#include "attr/CubicBezierUtil.h"

namespace {

// A speed attribute of a 10 s video (or a picture) that records its change announcements.
class SpeedAttributeTest : public ::testing::Test {
protected:
    // The callbacks hold the fixture's address, so an attribute must not outlive its test. All
    // attributes made here write to the same list and counter, which is why tests clear the list
    // after preparing a second one.
    std::unique_ptr<CSpeedAttribute> make(bool picture, double durationSec) {
        auto attribute = std::make_unique<CSpeedAttribute>(&resource, picture, durationSec, 25.0);
        attribute->setCallbacks([this](uint64_t flags) { changes.push_back(flags); },
                                [this] { return allowReverse; }, [this] { ++preparations; });
        return attribute;
    }

    // The text keeps the order in which members were added, so comparing two results checks the
    // order of keys as well as the values.
    static std::string toJson(CSpeedAttribute& attribute) {
        rapidjson::Document doc;
        rapidjson::Value value = attribute.Serialization(doc);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }

    AttrTestResource resource{10.0};
    std::vector<uint64_t> changes;
    // Asked through the callback when a reversal is requested, so a test can change the answer
    // after making the attribute.
    bool allowReverse = true;
    int preparations = 0;
};

TEST_F(SpeedAttributeTest, ConstantSpeedChangesTheDurationOnceAndReportsTooShortClips) {
    auto speed = make(false, 10.0);
    EXPECT_DOUBLE_EQ(speed->GetDuration(), 10.0);
    EXPECT_FALSE(speed->isSpeedChanged());

    EXPECT_TRUE(speed->setConstantSpeed(2.0));
    EXPECT_DOUBLE_EQ(speed->GetDuration(), 5.0);
    EXPECT_DOUBLE_EQ(speed->getConstantSpeed(), 2.0);
    EXPECT_TRUE(speed->isSpeedChanged());
    EXPECT_EQ(changes, std::vector<uint64_t>{1});

    EXPECT_FALSE(speed->setConstantSpeed(2.0));  // the same speed: nothing happens
    EXPECT_TRUE(speed->setConstantSpeed(-3.0));  // zero or below changes nothing; the clip lasts
    EXPECT_DOUBLE_EQ(speed->GetDuration(), 5.0);
    EXPECT_EQ(changes.size(), 1u);

    // 10 s at 400x lasts 0.025 s: applied, but the result tells the caller it is too short.
    EXPECT_FALSE(speed->setConstantSpeed(400.0));
    EXPECT_NEAR(speed->GetDuration(), 0.025, 1e-9);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SpeedAttributeTest, PlayDurationSetsTheFactorForVideoAndTheLengthForPictures) {
    auto video = make(false, 10.0);
    // Stretching 10 s to 20 s gives an extra factor of 10 / 20 = 0.5. It lies on top of the speed
    // model, whose own duration stays at 10 s.
    EXPECT_TRUE(video->SetPlayDuration(20.0));
    EXPECT_DOUBLE_EQ(video->getExtraSpeed(), 0.5);
    EXPECT_DOUBLE_EQ(video->speedRatio(false), 0.5);
    EXPECT_DOUBLE_EQ(video->speedRatio(true), 1.0);
    EXPECT_DOUBLE_EQ(video->GetDuration(), 20.0);
    EXPECT_DOUBLE_EQ(video->durationInSpeedModel(), 10.0);
    // The reported constant speed includes the extra factor, so it is 0.5 although
    // setConstantSpeed was never called.
    EXPECT_DOUBLE_EQ(video->getConstantSpeed(), 0.5);
    EXPECT_EQ(changes, std::vector<uint64_t>{1});

    // The cut limits are in clip time: the model's limits over the factor.
    double minSec = 0.0;
    double maxSec = 0.0;
    video->StartCutLimit(minSec, maxSec);
    EXPECT_DOUBLE_EQ(minSec, 0.0);
    // The start may move until one thirtieth of a second of the file is left. At half speed that
    // is about 9.967 / 0.5 = 19.93 s of clip time.
    EXPECT_DOUBLE_EQ(maxSec, (10.0 - 1.0 / 30.0) / 0.5);

    // The reset also removes the factor set by the play duration, which brings the clip back to
    // its full 10 s.
    video->resetSpeed();
    EXPECT_DOUBLE_EQ(video->GetDuration(), 10.0);
    EXPECT_EQ(changes.size(), 2u);
    video->resetSpeed();  // nothing changed: no announcement for a video
    EXPECT_EQ(changes.size(), 2u);

    auto picture = make(true, 4.0);
    // A picture has no material to stretch, so its length itself changes from 4 s to 20 s and the
    // factor stays at 1.
    EXPECT_TRUE(picture->SetPlayDuration(20.0));
    EXPECT_DOUBLE_EQ(picture->getExtraSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(picture->GetDuration(), 20.0);
    EXPECT_DOUBLE_EQ(picture->getFileTotalDuration(), 20.0);  // a picture's file follows its length
    EXPECT_DOUBLE_EQ(picture->getFileCuttedDuration(), 20.0);

    // A length of zero would mean dividing by zero for the factor, so it is refused and the
    // earlier length stays.
    EXPECT_FALSE(video->SetPlayDuration(0.0));  // no length, no speed: refused
    EXPECT_DOUBLE_EQ(video->GetDuration(), 10.0);
}

TEST_F(SpeedAttributeTest, CutsKeepTheFactorAndRefusedOrTooShortCutsChangeNothing) {
    struct Case {
        const char* what;
        double factorBefore;  // set with SetPlayDuration(10 / factor) first
        double startDelta;
        double endDelta;
        bool ok;
        double duration;
        double fileCuttedStart;
    };
    // Deltas are in clip time. At half speed the clip lasts 20 s, so moving the start by 4 s skips
    // 2 s of the file and leaves 8 s of it, or 16 s of clip. In the last case 20 s of clip is the
    // whole file.
    const Case cases[] = {
        {"plain cut", 1.0, 2.0, -3.0, true, 5.0, 2.0},
        {"cut at half speed", 0.5, 4.0, 0.0, true, 16.0, 2.0},
        {"start before the file", 1.0, -1.0, 0.0, false, 10.0, 0.0},
        {"end beyond the file", 1.0, 0.0, 1.0, false, 10.0, 0.0},
        {"shorter than 1/30 s", 1.0, 5.0, -4.99, false, 10.0, 0.0},
        {"nothing left", 1.0, 5.0, -5.0, false, 10.0, 0.0},
        {"negative length", 1.0, 6.0, -5.0, false, 10.0, 0.0},
        {"at half speed, nothing left", 0.5, 20.0, 0.0, false, 20.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto speed = make(false, 10.0);
        // The factor has to be set before the cut, because the cut's deltas are measured at the
        // speed then in force.
        if (c.factorBefore != 1.0) {
            speed->SetPlayDuration(10.0 / c.factorBefore);
        }
        // Removes the announcement made by the play duration above, so that only the cut's own is
        // compared.
        changes.clear();
        EXPECT_EQ(speed->Cut(c.startDelta, c.endDelta), c.ok);
        EXPECT_NEAR(speed->GetDuration(), c.duration, 1e-9);
        EXPECT_NEAR(speed->getExtraSpeed(), c.factorBefore, 1e-12);
        EXPECT_NEAR(speed->getFileCuttedStart(), c.fileCuttedStart, 1e-9);
        // An accepted cut is announced once with code 0. A refused one must stay silent, or
        // listeners would react to a change that did not happen.
        EXPECT_EQ(changes, c.ok ? std::vector<uint64_t>{0} : std::vector<uint64_t>{});
    }
}

TEST_F(SpeedAttributeTest, ReversePlayMirrorsTheCutAndMapsClipTimeBackwards) {
    auto speed = make(false, 10.0);
    ASSERT_TRUE(speed->Cut(2.0, -5.0));  // file (2, 3)
    changes.clear();
    ASSERT_TRUE(speed->setReversePlay(true, false));
    EXPECT_TRUE(speed->isReversePlay());
    EXPECT_EQ(changes, std::vector<uint64_t>{1});
    // The part from 2 to 5 of a 10 s file, seen from the other end, starts at 10 - 5 = 5 and keeps
    // its length of 3.
    EXPECT_NEAR(speed->getFileCuttedStart(), 5.0, 1e-9);  // mirrored in the model
    EXPECT_NEAR(speed->getFileCuttedDuration(), 3.0, 1e-9);

    // The reversed clip starts at the late end of the cut: clip time 0 is file time 5, and clip
    // time 3 is file time 2.
    EXPECT_NEAR(speed->clipTimeToFileTime(0.0, true), 5.0, 1e-9);
    EXPECT_NEAR(speed->clipTimeToFileTime(3.0, true), 2.0, 1e-9);
    EXPECT_NEAR(speed->fileTimeToClipTime(5.0, true), 0.0, 1e-9);
    EXPECT_NEAR(speed->fileTimeToClipTime(2.0, true), 3.0, 1e-9);
    EXPECT_NEAR(speed->mapReverseTime(4.0), 6.0, 1e-12);
    // Mirroring swaps the ends of a range, so the new start comes from the old end: 10 - 8 = 2.
    EXPECT_NEAR(speed->mapReverseRangeStart(5.0, 8.0), 2.0, 1e-12);

    EXPECT_TRUE(speed->setReversePlay(true, false));  // already reversed: nothing happens
    EXPECT_EQ(changes.size(), 1u);
    ASSERT_TRUE(speed->cancelReversePlay(false));
    // Cancelling mirrors the cut once more, 10 - (5 + 3) = 2, so reversing and cancelling bring
    // back the original range.
    EXPECT_NEAR(speed->getFileCuttedStart(), 2.0, 1e-9);
    EXPECT_NEAR(speed->clipTimeToFileTime(0.0, true), 2.0, 1e-9);
}

TEST_F(SpeedAttributeTest, RefusedReversalNeedsForceWhichPreparesAndReturnsToOneX) {
    auto speed = make(false, 10.0);
    // A speed other than 1 is needed here, since otherwise the return to 1 in the forced case
    // could not be seen.
    ASSERT_TRUE(speed->setConstantSpeed(2.0));
    changes.clear();
    allowReverse = false;

    // The refusal comes before any effect: direction, speed, announcements and preparation are all
    // as they were.
    EXPECT_FALSE(speed->setReversePlay(true, false));
    EXPECT_FALSE(speed->isReversePlay());
    EXPECT_DOUBLE_EQ(speed->getConstantSpeed(), 2.0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(preparations, 0);

    EXPECT_TRUE(speed->setReversePlay(true, true));
    EXPECT_TRUE(speed->isReversePlay());
    EXPECT_EQ(preparations, 1);
    EXPECT_NEAR(speed->getConstantSpeed(), 1.0, 1e-9);
    EXPECT_NEAR(speed->GetDuration(), 10.0, 1e-9);
    // Direction and speed both change in the forced call, yet listeners hear of it only once.
    EXPECT_EQ(changes, std::vector<uint64_t>{1});
}

TEST_F(SpeedAttributeTest, CopyFromAnnouncesOnlyRealChangesWithTheRightCode) {
    auto target = make(false, 10.0);
    auto same = make(false, 10.0);
    changes.clear();
    target->CopyFrom(same.get());
    // Copying equal settings announces nothing, so listeners need not rebuild for a copy that
    // changes nothing.
    EXPECT_TRUE(changes.empty());

    auto cutOnly = make(false, 10.0);
    ASSERT_TRUE(cutOnly->Cut(1.0, 0.0));
    changes.clear();
    target->CopyFrom(cutOnly.get());
    // Only the cut differs between the two, so the code is that of a cut and not of a speed
    // change.
    EXPECT_EQ(changes, std::vector<uint64_t>{0});
    EXPECT_NEAR(target->GetDuration(), 9.0, 1e-9);

    auto faster = make(false, 10.0);
    ASSERT_TRUE(faster->setConstantSpeed(4.0));
    faster->setAudioSpeedRate(true);
    changes.clear();
    target->CopyFrom(faster.get());
    // Both the cut and the speed differ here, and the single announcement is the one for speed.
    EXPECT_EQ(changes, std::vector<uint64_t>{1});
    // The source is uncut, so the length is 10 / 4 = 2.5. Had the target kept its own cut, it
    // would be 9 / 4 = 2.25.
    EXPECT_NEAR(target->GetDuration(), 2.5, 1e-9);
    EXPECT_TRUE(target->isAudioSpeedRate());

    // A clone has the settings but no callbacks of its own.
    std::unique_ptr<ObjectAttribute> clone(target->Clone());
    auto* cloned = dynamic_cast<CSpeedAttribute*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    changes.clear();
    EXPECT_TRUE(cloned->setConstantSpeed(1.0));
    EXPECT_TRUE(changes.empty());
    // Changing the clone must not reach back into the attribute it was made from.
    EXPECT_NEAR(target->GetDuration(), 2.5, 1e-9);
    EXPECT_NEAR(cloned->GetDuration(), 10.0, 1e-9);
}

TEST_F(SpeedAttributeTest, StoredFormRoundTripsAndAbsentKeysKeepDefaults) {
    auto speed = make(false, 10.0);
    const std::string fresh = toJson(*speed);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. It fixes the names and order of the first keys and leaves the contents of the
    // model's data open.
    EXPECT_EQ(fresh.rfind(R"({"version":0,"reversePlay":false,"Speed":{"version":0,"baseData":)", 0), 0u)
        << fresh;
    EXPECT_NE(fresh.find(R"(},"extraSpeed":1.0,"audioSpeedRate":false})"), std::string::npos) << fresh;

    // Speed, cut, play length and tone choice are all moved away from their defaults, so a value
    // lost in storing would show up below.
    ASSERT_TRUE(speed->setConstantSpeed(2.0));
    ASSERT_TRUE(speed->Cut(1.0, 0.0));
    ASSERT_TRUE(speed->SetPlayDuration(8.0));
    speed->setAudioSpeedRate(true);
    rapidjson::Document doc;
    rapidjson::Value stored = speed->Serialization(doc);

    auto loaded = make(false, 10.0);
    changes.clear();
    ASSERT_EQ(loaded->Deserialization(stored), 0);
    // Loading is silent, so a caller that needs to refresh after it cannot wait for an
    // announcement.
    EXPECT_TRUE(changes.empty());
    // Equal text after loading means that nothing is dropped or rounded on the way through the
    // stored form.
    EXPECT_EQ(toJson(*loaded), toJson(*speed));
    EXPECT_NEAR(loaded->GetDuration(), 8.0, 1e-9);
    EXPECT_NEAR(loaded->getHandledCuttedStart(), speed->getHandledCuttedStart(), 1e-12);

    // Only the model: the factor and the flags keep their values.
    rapidjson::Document partial;
    partial.Parse(R"({"version":0,"Speed":{"version":0,"baseData":{"version":0}}})");
    auto other = make(false, 10.0);
    ASSERT_EQ(other->Deserialization(partial), 0);
    EXPECT_DOUBLE_EQ(other->getExtraSpeed(), 1.0);
    EXPECT_FALSE(other->isReversePlay());

    rapidjson::Document notObject;
    notObject.Parse("[1]");
    EXPECT_EQ(other->Deserialization(notObject), -1);
}

TEST_F(SpeedAttributeTest, SpeedCurveMakesTheSpeedVariable) {
    auto speed = make(false, 10.0);
    CubicCurve* curve = CreateSpeedCurve(10000, 25.0f);
    ASSERT_EQ(SetCurvePreset(curve, 8), 0);
    changes.clear();
    EXPECT_TRUE(speed->setSpeedCurve(curve));
    // The caller owns the curve and may free it straight after the call. The checks below still
    // work, so the attribute does not depend on the caller's pointer.
    FreeSpeedCurve(curve);
    EXPECT_EQ(changes, std::vector<uint64_t>{1});
    EXPECT_TRUE(speed->isVariableSpeed());
    EXPECT_TRUE(speed->isSpeedChanged());
    // A negative value says that no single speed describes the clip, so callers must test the sign
    // before they divide by it.
    EXPECT_LT(speed->getConstantSpeed(), 0.0);

    CubicCurve* copy = speed->speedCurveCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(GetCurveConstantSpeed(copy), 0.0);
    // The copy belongs to the caller until it is given back to the attribute that handed it out.
    speed->releaseSpeedCurve(copy);

    // The step at file time 0 has the curve's speed there and ends 0.1 s later.
    double next = -1.0;
    EXPECT_GT(speed->nextSpeedSegment(next, 0.0), 0.0);
    EXPECT_NEAR(next, 0.1, 1e-9);
    // Going from clip time to file time and back must return the same 1.3 s, even where the speed
    // varies.
    EXPECT_NEAR(speed->fileTimeToClipTime(speed->clipTimeToFileTime(1.3, false), false), 1.3, 1e-6);

    auto picture = make(true, 4.0);
    // A picture has no speed curve, so callers have to be ready for null.
    EXPECT_EQ(picture->speedCurveCopy(), nullptr);
}

// Copies for the player share the curve they were copied with: every change on either side after
// the copy (a curve, a constant speed, a cut, reverse play, a reset, a stored form read) leaves the
// other side's mapping as it was.
TEST_F(SpeedAttributeTest, ACopyKeepsItsCurveWhateverEitherSideChangesAfterwards) {
    // A failed assertion in here leaves only this lambda and not the test, and it needs the lambda
    // to return void.
    const auto variable = [](CSpeedAttribute& speed, int preset) {
        CubicCurve* curve = CreateSpeedCurve(10000, 25.0f);
        ASSERT_EQ(SetCurvePreset(curve, preset), 0);
        ASSERT_TRUE(speed.setSpeedCurve(curve));
        FreeSpeedCurve(curve);
    };
    // The file times of a few clip times: how the copy maps.
    const auto mapping = [](CSpeedAttribute& speed) {
        // Holds six numbers: four file times, the constant speed and the duration. They are
        // compared exactly, since an unchanged curve must give the same numbers again.
        std::vector<double> times;
        for (double t : {0.5, 1.3, 2.9, 4.0}) {
            times.push_back(speed.clipTimeToFileTime(t, false));
        }
        times.push_back(speed.getConstantSpeed());
        times.push_back(speed.GetDuration());
        return times;
    };
    // Each entry is a different way to change the model, and so a different place where a shared
    // curve could be written by mistake.
    const struct {
        const char* name;
        std::function<void(CSpeedAttribute&)> change;
    } changesAfterCopy[] = {
        {"another curve", [&](CSpeedAttribute& s) { variable(s, 9); }},
        {"constant speed", [](CSpeedAttribute& s) { ASSERT_TRUE(s.setConstantSpeed(3.0)); }},
        {"cut", [](CSpeedAttribute& s) { ASSERT_TRUE(s.Cut(1.0, -1.0)); }},
        {"reverse play", [](CSpeedAttribute& s) { ASSERT_TRUE(s.setReversePlay(true, true)); }},
        {"reset", [](CSpeedAttribute& s) { s.resetSpeed(); }},
        {"stored form of a 2x clip",
         [this](CSpeedAttribute& s) {
             auto faster = make(false, 10.0);
             ASSERT_TRUE(faster->setConstantSpeed(2.0));
             rapidjson::Document doc;
             ASSERT_EQ(s.Deserialization(faster->Serialization(doc)), 0);
         }},
    };
    for (const auto& c : changesAfterCopy) {
        // Sharing goes both ways, so each change is tried on the original and on the copy while
        // the other side is watched.
        for (const bool changeTheOriginal : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (changeTheOriginal ? ", original changed" : ", copy changed"));
            auto original = make(false, 10.0);
            variable(*original, 8);
            const std::vector<double> before = mapping(*original);
            std::unique_ptr<ObjectAttribute> clone(original->Clone());
            auto* copy = dynamic_cast<CSpeedAttribute*>(clone.get());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(mapping(*copy), before);
            CSpeedAttribute& changed = changeTheOriginal ? *original : *copy;
            CSpeedAttribute& kept = changeTheOriginal ? *copy : *original;
            c.change(changed);
            EXPECT_EQ(mapping(kept), before);
            // Makes sure the change really took effect; without this the check on the kept side
            // would prove nothing.
            EXPECT_NE(mapping(changed), before);
            // A copy of the changed side follows it, and the kept side's curve is still its own.
            std::unique_ptr<ObjectAttribute> second(changed.Clone());
            EXPECT_EQ(mapping(*dynamic_cast<CSpeedAttribute*>(second.get())), mapping(changed));
            // Also reads the curve itself: it must still be a variable one, even when the other
            // side went to a constant speed.
            CubicCurve* keptCurve = kept.speedCurveCopy();
            ASSERT_NE(keptCurve, nullptr);
            EXPECT_LT(GetCurveConstantSpeed(keptCurve), 0.0);
            kept.releaseSpeedCurve(keptCurve);
        }
    }
}

// The player maps through its copies on its own threads while the editor changes the clip's
// curve: the copies read a curve nobody writes (run under ThreadSanitizer too).
TEST_F(SpeedAttributeTest, CopiesMapOnOtherThreadsWhileTheOriginalsCurveChanges) {
    auto original = make(false, 10.0);
    CubicCurve* curve = CreateSpeedCurve(10000, 25.0f);
    ASSERT_EQ(SetCurvePreset(curve, 8), 0);
    ASSERT_TRUE(original->setSpeedCurve(curve));
    std::vector<std::unique_ptr<ObjectAttribute>> copies;
    for (int i = 0; i < 4; ++i) {
        copies.emplace_back(original->Clone());
    }
    // Computed before any thread starts, and compared exactly later, because the copies must go on
    // using the curve they were made with.
    const double expected = dynamic_cast<CSpeedAttribute*>(copies[0].get())->clipTimeToFileTime(2.0, false);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (auto& copy : copies) {
        // The pointer is worked out when the lambda is made, so each reader has its own. It stays
        // valid because the list of copies is not changed while the threads run.
        readers.emplace_back([&, speed = dynamic_cast<CSpeedAttribute*>(copy.get())] {
            while (!stop.load()) {
                if (speed->clipTimeToFileTime(2.0, false) != expected) {
                    ++wrong;
                }
                // Cloning in the readers makes and drops further holders of the same curve while
                // the original is changing, so sharing and release are put under load too.
                std::unique_ptr<ObjectAttribute> again(speed->Clone());
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Runs through the presets 8 to 12 by changing the caller's own curve in place, which must
        // not disturb what was handed over earlier.
        ASSERT_EQ(SetCurvePreset(curve, 8 + i % 5), 0);
        original->setSpeedCurve(curve);
        // The steps are small, 200 times 0.01 s or 2 s in all, so that the clip can take every
        // cut.
        ASSERT_TRUE(original->Cut(0.01, 0.0));
        std::unique_ptr<ObjectAttribute> fresh(original->Clone());
    }
    // Must come before the joins, because the readers loop until they see it.
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    FreeSpeedCurve(curve);
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SpeedAttributeTest, AudioFilterFollowsTheToneChoiceAndIsKept) {
    auto speed = make(false, 10.0);
    AudioSpeedBasic* tempo = speed->getAudioSpeedFilter();
    EXPECT_NE(dynamic_cast<AudioSpeedTempoWrap*>(tempo), nullptr);
    // Asking again gives the same object, so the attribute keeps and owns its filter and callers
    // must not delete it.
    EXPECT_EQ(speed->getAudioSpeedFilter(), tempo);

    speed->setAudioSpeedRate(true);
    // The other tone choice needs another kind of filter, so a caller has to ask again after
    // changing the setting.
    AudioSpeedBasic* rate = speed->getAudioSpeedFilter();
    EXPECT_NE(dynamic_cast<AudioSpeedRateInterpolate*>(rate), nullptr);
    EXPECT_EQ(speed->getAudioSpeedFilter(), rate);

    // Pointers obtained before this call must no longer be used. The next request supplies a
    // filter again, so releasing is not final.
    speed->releaseAudioSpeedFilters();
    speed->setAudioSpeedRate(false);
    EXPECT_NE(speed->getAudioSpeedFilter(), nullptr);
}

}  // namespace
