#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "attr/CubicBezierUtil.h"
#include "attr/CubicSpeed.h"
#include "attr/PictureSpeed.h"
#include "support/LogCapture.h"

namespace {

// A 10 s model whose curve varies (1x, 7x, 1/3x, 1x).
void MakeVarying(CubicSpeed& model) {
    CubicCurve* curve = CreateSpeedCurve(10000, 25.0f);
    ASSERT_EQ(SetCurvePreset(curve, 8), 0);
    model.setConstantSpeed(-1.0, curve);
    FreeSpeedCurve(curve);
}

// A model answers 1x without making its default curve (every clip has a model, and its copies for
// the player share its curve): what it answers, and what a copy of it stores, are what the
// default curve gives, whatever the length and the rate.
TEST(SpeedModel, AModelThatNeverMadeItsCurveAnswersAsItsDefaultCurve) {
    const auto stored = [](const BaseSpeed& model) {
        rapidjson::Document doc;
        rapidjson::Value value = model.Serialization(doc);
        return std::string(value["curve"].GetString());
    };
    for (const double seconds : {0.0, 0.02, 0.2, 1.0, 7.2, 3600.0, 86400.0}) {
        for (const float rate : {0.0f, 25.0f, 60.0f}) {
            SCOPED_TRACE(std::to_string(seconds) + " s at " + std::to_string(rate));
            CubicSpeed lazy(seconds, rate);
            CubicSpeed made(seconds, rate);
            CubicCurve* curve = made.cloneCurve();  // makes the default curve
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(GetCurveConstantSpeed(curve), 1.0);
            FreeSpeedCurve(curve);
            EXPECT_EQ(lazy.constantSpeed(), made.constantSpeed());
            EXPECT_EQ(lazy.playTimeToFileTime(seconds / 2), made.playTimeToFileTime(seconds / 2));
            EXPECT_EQ(lazy.getHandledTotalDuration(), made.getHandledTotalDuration());
            EXPECT_FALSE(lazy.isCurveDifferent(made));
            // A copy at another rate makes the original's default curve when it needs one.
            CubicSpeed copy(seconds, 30.0f);
            copy.CopyFrom(lazy);
            EXPECT_EQ(stored(copy), stored(made));
        }
    }
}

TEST(SpeedModel, ConstantTwiceSpeedHalvesTheClip) {
    CubicSpeed model(10.0, 25.0f);
    model.setConstantSpeed(2.0, nullptr);
    EXPECT_DOUBLE_EQ(model.getHandledTotalDuration(), 5.0);
    EXPECT_DOUBLE_EQ(model.playTimeToFileTime(2.5), 5.0);
    EXPECT_DOUBLE_EQ(model.fileTimeToPlayTime(5.0, false), 2.5);
    EXPECT_DOUBLE_EQ(model.constantSpeed(), 2.0);
    EXPECT_TRUE(model.fileToPlayNodes().empty());
    EXPECT_TRUE(model.playToFileNodes().empty());
}

TEST(SpeedModel, CutAtTwiceSpeed) {
    CubicSpeed model(10.0, 25.0f);
    model.setConstantSpeed(2.0, nullptr);
    ASSERT_TRUE(model.Cut(1.0, -1.0));  // the file cut (2, 6)
    EXPECT_NEAR(model.getFileCuttedStart(), 2.0, 1e-9);
    EXPECT_NEAR(model.getFileCuttedDuration(), 6.0, 1e-9);
    EXPECT_NEAR(model.getHandledCuttedStart(), 1.0, 1e-6);
    EXPECT_NEAR(model.getHandledCuttedDuration(), 3.0, 1e-6);
    EXPECT_NEAR(model.constantSpeed(), 2.0, 1e-6);
}

TEST(SpeedModel, CutLimitsAndTolerance) {
    CubicSpeed model(10.0, 25.0f);
    double minSec = 0;
    double maxSec = 0;
    model.StartCutLimit(minSec, maxSec);
    EXPECT_DOUBLE_EQ(minSec, 0.0);
    EXPECT_DOUBLE_EQ(maxSec, 10.0 - 1.0 / 30.0);
    model.EndCutLimit(minSec, maxSec);
    EXPECT_DOUBLE_EQ(minSec, 1.0 / 30.0 - 10.0);
    EXPECT_DOUBLE_EQ(maxSec, 0.0);

    EXPECT_FALSE(model.Cut(-0.001, 0));
    EXPECT_FALSE(model.Cut(0, 0.001));
    EXPECT_FALSE(model.Cut(9.99, 0));
    EXPECT_DOUBLE_EQ(model.getHandledCuttedDuration(), 10.0);
    EXPECT_TRUE(model.Cut(-0.00005, 0));  // within 1e-4 of the limit
    EXPECT_NEAR(model.getFileCuttedStart(), 0.0, 1e-9);
}

TEST(SpeedModel, PictureCutSetsItsLength) {
    PictureSpeed picture(5.0);
    double minSec = 0;
    double maxSec = 0;
    picture.EndCutLimit(minSec, maxSec);
    EXPECT_DOUBLE_EQ(maxSec, 2147483647.0);
    ASSERT_TRUE(picture.Cut(1.0, 2.0));
    EXPECT_DOUBLE_EQ(picture.getHandledCuttedStart(), 0.0);
    EXPECT_DOUBLE_EQ(picture.getHandledCuttedDuration(), 6.0);
    EXPECT_DOUBLE_EQ(picture.getHandledTotalDuration(), 6.0);
    picture.syncFileDurations();
    EXPECT_DOUBLE_EQ(picture.getFileCuttedDuration(), 6.0);
    double next = 0;
    EXPECT_DOUBLE_EQ(picture.speedAtFileTime(1.0, &next), 1.0);
    EXPECT_DOUBLE_EQ(next, 6.0);
}

TEST(SpeedModel, VaryingCurveKeepsANodePerSecond) {
    CubicSpeed model(10.0, 25.0f);
    MakeVarying(model);
    EXPECT_LT(model.constantSpeed(), 0.0);
    const auto nodes = model.fileToPlayNodes();
    ASSERT_EQ(nodes.size(), 10u);
    int second = 0;
    for (const auto& [fileSec, playSec] : nodes) {
        EXPECT_NEAR(fileSec, second, 1e-9);
        ++second;
    }
    EXPECT_EQ(model.playToFileNodes().size(), 10u);
    // The first second runs at 1x, so play time equals file time there.
    EXPECT_NEAR(model.fileTimeToPlayTime(0.5, false), 0.5, 0.02);
    const double total = model.getHandledTotalDuration();
    EXPECT_GT(total, 0.0);
    EXPECT_NEAR(model.getHandledCuttedDuration(), total, 1e-9);
    // The two mappings are inverse to each other.
    for (double fileSec : {0.25, 3.3, 5.05, 6.5, 9.99}) {
        EXPECT_NEAR(model.playTimeToFileTime(model.fileTimeToPlayTime(fileSec, false)), fileSec, 1e-6)
            << fileSec;
    }
    double next = 0;
    const double speed = model.speedAtFileTime(5.05, &next);
    EXPECT_GT(speed, 1.0);
    EXPECT_NEAR(next, 5.1, 1e-6);
    model.setCachedNode(3.2);
    EXPECT_NEAR(model.fileTimeToPlayTime(3.7, true), model.fileTimeToPlayTime(3.7, false), 1e-9);
}

TEST(SpeedModel, TimesBeforeTheFirstNodeStillMap) {
    CubicSpeed model(10.0, 25.0f);
    MakeVarying(model);
    EXPECT_DOUBLE_EQ(model.fileTimeToPlayTime(-1.0, false), 0.0);
    EXPECT_DOUBLE_EQ(model.playTimeToFileTime(-0.5), 0.0);
    double next = 0;
    EXPECT_GT(model.speedAtFileTime(-0.2, &next), 0.0);
    // A start cut accepted within the tolerance below zero.
    EXPECT_TRUE(model.Cut(-0.00005, 0));
    EXPECT_NEAR(model.getFileCuttedStart(), 0.0, 1e-9);
}

TEST(SpeedModel, ReverseMirrorsTheCutAtNormalSpeed) {
    CubicSpeed model(10.0, 25.0f);
    model.setConstantSpeed(3.0, nullptr);
    model.setConstantSpeed(1.0, nullptr);
    ASSERT_TRUE(model.Cut(2.0, -5.0));  // the file cut (2, 3)
    model.setConstantSpeed(2.0, nullptr);
    model.reverse();
    EXPECT_NEAR(model.getFileCuttedStart(), 5.0, 1e-6);
    EXPECT_NEAR(model.getFileCuttedDuration(), 3.0, 1e-6);
    EXPECT_NEAR(model.getHandledCuttedStart(), 5.0, 1e-6);
    EXPECT_NEAR(model.getHandledCuttedDuration(), 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(model.constantSpeed(), 1.0);
}

TEST(SpeedModel, StoredFormRoundTrip) {
    CubicSpeed model(10.0, 30.0f);
    model.setConstantSpeed(2.0, nullptr);
    rapidjson::Document doc;
    rapidjson::Value stored = model.Serialization(doc);
    ASSERT_TRUE(stored["curve"].IsString());
    EXPECT_EQ(stored["version"].GetInt(), 0);
    EXPECT_DOUBLE_EQ(stored["baseData"]["handledTotalDuration"].GetDouble(), 5.0);

    CubicSpeed loaded(10.0, 30.0f);
    ASSERT_EQ(loaded.Deserialization(stored), 0);
    EXPECT_DOUBLE_EQ(loaded.constantSpeed(), 2.0);
    EXPECT_DOUBLE_EQ(loaded.getHandledTotalDuration(), 5.0);
    // The loaded curve keeps the model's own frame rate (its media's): the five-frame thresholds
    // and tolerances of the curve depend on it, so a reopened project edits as before.
    const auto frameRateOf = [](const CubicSpeed& speed) {
        CubicCurve* curve = speed.cloneCurve();
        const float fps = curve != nullptr ? curve->fps : 0.0f;
        FreeSpeedCurve(curve);
        return fps;
    };
    EXPECT_FLOAT_EQ(frameRateOf(loaded), 30.0f);
    EXPECT_FALSE(loaded.isDifferent(model));

    CubicSpeed varying(10.0, 25.0f);
    MakeVarying(varying);
    rapidjson::Value storedVarying = varying.Serialization(doc);
    ASSERT_EQ(loaded.Deserialization(storedVarying), 0);
    EXPECT_FALSE(loaded.isCurveDifferent(varying));
    EXPECT_TRUE(loaded.isCurveDifferent(model));
    EXPECT_NEAR(loaded.getHandledTotalDuration(), varying.getHandledTotalDuration(), 1e-9);
    EXPECT_FLOAT_EQ(frameRateOf(loaded), 30.0f) << "a curve of a 25 fps clip brings its points, not its rate";
    loaded.reverse();
    EXPECT_FLOAT_EQ(frameRateOf(loaded), 30.0f);
    loaded.reset();
    EXPECT_FLOAT_EQ(frameRateOf(loaded), 30.0f);

    PictureSpeed picture(4.0);
    rapidjson::Value storedPicture = picture.Serialization(doc);
    PictureSpeed loadedPicture(1.0);
    ASSERT_EQ(loadedPicture.Deserialization(storedPicture), 0);
    EXPECT_DOUBLE_EQ(loadedPicture.getHandledCuttedDuration(), 4.0);
}

TEST(SpeedModel, MalformedStoredFormsLeaveTheModel) {
    struct Case {
        const char* name;
        const char* json;
    };
    const Case cases[] = {
        {"not an object", "[1, 2]"},
        {"no baseData", R"({"version": 0})"},
        {"baseData not an object", R"({"version": 0, "baseData": "x"})"},
        {"duration not a number", R"({"version": 0, "baseData": {"fileTotalDuration": "10"}})"},
        {"curve not a string", R"({"version": 0, "baseData": {}, "curve": 7})"},
        {"curve not Base64", R"({"version": 0, "baseData": {}, "curve": "@@@@"})"},
        {"curve badly padded", R"({"version": 0, "baseData": {}, "curve": "AA=A"})"},
        {"curve too short", R"({"version": 0, "baseData": {}, "curve": "AAAA"})"},
        // Lengths a damaged or crafted project may hold: beyond the media (10 s), beyond a day,
        // negative; a varying curve over such a length would be walked in 0.1 s steps.
        {"file longer than the media", R"({"version": 0, "baseData": {"fileTotalDuration": 20}})"},
        {"file of 1e9 s", R"({"version": 0, "baseData": {"fileTotalDuration": 1e9}})"},
        {"cut beyond a day", R"({"version": 0, "baseData": {"fileCuttedDuration": 1e6}})"},
        {"negative cut start", R"({"version": 0, "baseData": {"fileCuttedStart": -5}})"},
        {"played length of 1e300 s", R"({"version": 0, "baseData": {"handledTotalDuration": 1e300}})"},
    };
    for (const Case& c : cases) {
        CubicSpeed model(10.0, 25.0f);
        model.setConstantSpeed(1.5, nullptr);
        CubicSpeed copy(1.0, 25.0f);
        copy.CopyFrom(model);
        rapidjson::Document value;
        value.Parse(c.json);
        ASSERT_FALSE(value.HasParseError()) << c.name;
        EXPECT_EQ(model.Deserialization(value), -1) << c.name;
        EXPECT_FALSE(model.isDifferent(copy)) << c.name;
    }
    // An empty curve keeps the curve and loads the durations.
    CubicSpeed model(10.0, 25.0f);
    rapidjson::Document value;
    value.Parse(R"({"version": 0, "baseData": {"fileCuttedStart": 1.5}, "curve": ""})");
    EXPECT_EQ(model.Deserialization(value), 0);
    EXPECT_DOUBLE_EQ(model.getFileCuttedStart(), 1.5);
    EXPECT_DOUBLE_EQ(model.constantSpeed(), 1.0);
}

// A cut clip played backwards: the curve fitted to the mirrored cut is written as it stands and
// reads back to the same curve (a moved key point once left stale segments in memory, so the clip
// played one way before saving and another after reopening).
TEST(SpeedModel, ReversedCutCurveReadsBackUnchanged) {
    struct Case {
        const char* name;
        double startDeltaSec;
        double endDeltaSec;
    };
    const Case cases[] = {
        {"second half", 1.0, 0.0},
        {"first half", 0.0, -1.0},
        {"middle", 0.5, -0.5},
    };
    for (const Case& c : cases) {
        CubicSpeed model(2.0, 30.0f);
        ASSERT_TRUE(model.Cut(c.startDeltaSec, c.endDeltaSec)) << c.name;
        model.reverse();
        rapidjson::Document doc;
        const rapidjson::Value written = model.Serialization(doc);
        CubicSpeed reopened(2.0, 30.0f);
        ASSERT_EQ(reopened.Deserialization(written), 0) << c.name;
        EXPECT_TRUE(reopened.Serialization(doc) == written) << c.name;
        for (double fileSec = 0.0; fileSec < 2.0; fileSec += 0.25) {
            EXPECT_DOUBLE_EQ(reopened.speedAtFileTime(fileSec, nullptr),
                             model.speedAtFileTime(fileSec, nullptr))
                << c.name << " at " << fileSec;
        }
    }
}

// The played lengths a project stores were worked out along the edits that made them (a cut, a
// split, an undo), which may round differently from working them out again from the file lengths:
// read back, they stand as stored, so the project written again is the same text to the last bit.
// A stored played length that is really not the curve's gives way to the recomputed one.
TEST(SpeedModel, StoredPlayedLengthsReadBackToTheLastBit) {
    const double fileSec = 2.0020000000000004;
    const struct {
        double speed;
        double startDelta;
        double endDelta;
    } cases[] = {{1.0, 1.8, 0.0}, {2.0, 0.4, -0.1}, {0.5, 0.7, -0.3}};
    for (const auto& c : cases) {
        CubicSpeed model(fileSec, 29.97f);
        model.setConstantSpeed(c.speed, nullptr);
        ASSERT_TRUE(model.Cut(c.startDelta, c.endDelta)) << c.speed;
        rapidjson::Document doc;
        rapidjson::Value written = model.Serialization(doc);
        // The lengths as another rounding leaves them: a few units of the last place away.
        for (const char* key : {"handledTotalDuration", "handledCuttedStart", "handledCuttedDuration"}) {
            rapidjson::Value& length = written["baseData"][key];
            length.SetDouble(std::nextafter(std::nextafter(length.GetDouble(), 10.0), 10.0));
        }
        CubicSpeed reopened(fileSec, 29.97f);
        ASSERT_EQ(reopened.Deserialization(written), 0) << c.speed;
        EXPECT_TRUE(reopened.Serialization(doc) == written) << "speed " << c.speed;
        EXPECT_EQ(reopened.getHandledCuttedDuration(), written["baseData"]["handledCuttedDuration"].GetDouble());
    }
    CubicSpeed model(fileSec, 29.97f);
    model.setConstantSpeed(2.0, nullptr);
    rapidjson::Document doc;
    rapidjson::Value written = model.Serialization(doc);
    written["baseData"]["handledCuttedDuration"].SetDouble(0.5);
    CubicSpeed reopened(fileSec, 29.97f);
    ASSERT_EQ(reopened.Deserialization(written), 0);
    EXPECT_NEAR(reopened.getHandledCuttedDuration(), fileSec / 2.0, 1e-9);
}

// A model read from a file takes the stored curve as its own; one whose curve was already in use
// copies it in. Both read back the same: the same text written again, the same curve records (all
// of them, as a copy or a comparison takes them), the same mappings. A refused curve leaves a model
// that had not used its curve with the default one.
TEST(SpeedModel, StoredCurveReadsTheSameIntoAFreshModelOrAUsedOne) {
    struct Case {
        const char* name;
        double speed;  // a constant speed, or 0 for the varying curve, or -1 for a reversed cut
    };
    const Case cases[] = {{"twice", 2.0}, {"a third", 1.0 / 3.0}, {"varying", 0.0}, {"reversed cut", -1.0}};
    const auto sameCurves = [](const CubicSpeed& a, const CubicSpeed& b) {
        CubicCurve* x = a.cloneCurve();
        CubicCurve* y = b.cloneCurve();
        bool same =
            x != nullptr && y != nullptr && x->capacity == y->capacity && x->num_point == y->num_point &&
            x->duration == y->duration && x->preset == y->preset && x->selected == y->selected &&
            x->fps == y->fps && x->valid_points.start == y->valid_points.start &&
            x->valid_points.len == y->valid_points.len &&
            std::memcmp(x->points, y->points, sizeof(SpeedCurvePoint) * static_cast<size_t>(x->capacity)) ==
                0;
        FreeSpeedCurve(x);
        FreeSpeedCurve(y);
        return same;
    };
    for (const Case& c : cases) {
        CubicSpeed source(10.0, 25.0f);
        if (c.speed > 0.0) {
            source.setConstantSpeed(c.speed, nullptr);
        } else if (c.speed == 0.0) {
            MakeVarying(source);
        } else {
            ASSERT_TRUE(source.Cut(2.0, -3.0)) << c.name;
            source.reverse();
        }
        rapidjson::Document doc;
        const rapidjson::Value written = source.Serialization(doc);

        CubicSpeed fresh(10.0, 30.0f);
        CubicSpeed used(10.0, 30.0f);
        EXPECT_DOUBLE_EQ(used.constantSpeed(), 1.0) << c.name;  // its curve is made and read
        ASSERT_EQ(fresh.Deserialization(written), 0) << c.name;
        ASSERT_EQ(used.Deserialization(written), 0) << c.name;
        EXPECT_TRUE(sameCurves(fresh, used)) << c.name;
        EXPECT_TRUE(fresh.Serialization(doc) == used.Serialization(doc)) << c.name;
        EXPECT_FALSE(fresh.isDifferent(used)) << c.name;
        EXPECT_FALSE(fresh.isCurveDifferent(source)) << c.name;
        for (double sec = 0.0; sec < 10.0; sec += 0.7) {
            EXPECT_DOUBLE_EQ(fresh.fileTimeToPlayTime(sec, false), used.fileTimeToPlayTime(sec, false))
                << c.name << " at " << sec;
            EXPECT_DOUBLE_EQ(fresh.speedAtFileTime(sec, nullptr), source.speedAtFileTime(sec, nullptr))
                << c.name << " at " << sec;
        }
    }

    // Refused: a blob shorter than a curve's header.
    CubicSpeed source(10.0, 25.0f);
    source.setConstantSpeed(2.0, nullptr);
    rapidjson::Document doc;
    rapidjson::Value written = source.Serialization(doc);
    written["curve"].SetString("AAAAAAIAAAAAAAAAAAAAAAAAAAAFAAAA", doc.GetAllocator());
    CubicSpeed fresh(10.0, 30.0f);
    CubicSpeed untouched(10.0, 30.0f);
    EXPECT_EQ(fresh.Deserialization(written), -1);
    EXPECT_TRUE(sameCurves(fresh, untouched));
    EXPECT_DOUBLE_EQ(fresh.constantSpeed(), 1.0);
}

// A crafted project once hung the program: a varying curve over a stored file of 1e9 s.
TEST(SpeedModel, HugeLengthsAreRefusedOrHeldToADay) {
    CubicSpeed varying(10.0, 25.0f);
    MakeVarying(varying);
    rapidjson::Document doc;
    rapidjson::Value stored = varying.Serialization(doc);
    stored["baseData"]["fileTotalDuration"].SetDouble(1e9);
    stored["baseData"]["fileCuttedDuration"].SetDouble(1e9);
    CubicSpeed unknownMedia(0.0, 25.0f);  // a model that knows no media length: a day is the bound
    LogCapture log;
    EXPECT_EQ(unknownMedia.Deserialization(stored), -1);
    EXPECT_DOUBLE_EQ(unknownMedia.getFileTotalDuration(), 0.0);
    EXPECT_TRUE(log.Has(LOG_ERROR, "stored \"fileTotalDuration\" of 1e+09 s lies outside 0 .. 86400 s"));

    // A probe that reports an absurd length gives a model of a day at most.
    CubicSpeed huge(1e9, 25.0f);
    EXPECT_DOUBLE_EQ(huge.getFileTotalDuration(), BaseSpeed::kMaxFileDurationSec);
    CubicSpeed notANumber(std::nan(""), 25.0f);
    EXPECT_DOUBLE_EQ(notANumber.getFileTotalDuration(), 0.0);
}

TEST(SpeedModel, CopyBetweenModelsInBothDirectionsAtOnce) {
    CubicSpeed a(10.0, 25.0f);
    CubicSpeed b(8.0, 25.0f);
    MakeVarying(a);
    b.setConstantSpeed(2.0, nullptr);
    a.CopyFrom(a);  // a self-copy returns at once
    std::thread forward([&] {
        for (int i = 0; i < 200; ++i) {
            a.CopyFrom(b);
        }
    });
    std::thread backward([&] {
        for (int i = 0; i < 200; ++i) {
            b.CopyFrom(a);
        }
    });
    forward.join();
    backward.join();
    EXPECT_FALSE(a.isDifferent(b));

    PictureSpeed picture(3.0);
    a.CopyFrom(picture);
    EXPECT_DOUBLE_EQ(a.getHandledTotalDuration(), 3.0);
}

}  // namespace
