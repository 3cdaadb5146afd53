/*
 * Pins down the binary form of a speed curve and how its reader treats good, old and damaged
 * input. Blobs come from serialising real curves and are then loaded into a second curve, or
 * edited at fixed byte offsets first. The header holds the version at 0, the point count at 4, the
 * duration at 8, the key range at 16 and 20 and the selection at 28; 112-byte point records follow
 * from offset 40. A refused blob must leave the receiving curve exactly as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "attr/CubicBezierUtil.h"
#include "attr/CurveTestUtil.h"
#include "base/BuildPlace.h"

namespace {

// Copies bytes, so the offset need not be aligned for T. Name T at the call, because it decides
// how many bytes are overwritten, and keep offset plus size inside the blob: nothing checks it.
template <typename T>
void Poke(std::vector<uint8_t>& blob, size_t offset, T value) {
    std::memcpy(blob.data() + offset, &value, sizeof(T));
}

int Load(CubicCurve* curve, const std::vector<uint8_t>& blob) {
    return DeserializeSpeedCurve(curve, blob.data(), static_cast<int32_t>(blob.size()));
}

TEST(SpeedCurveBlob, TwoPointCurveIs264Bytes) {
    CurveHandle curve = MakeCurve(200);
    ASSERT_EQ(curve->num_point, 2);
    // A 40-byte header plus two records of 112 bytes.
    EXPECT_EQ(BlobOf(curve.get()).size(), 264u);
}

TEST(SpeedCurveBlob, RoundTripRestoresEveryField) {
    CurveHandle curve = MakeCurve(10000, 30.0f);
    ASSERT_EQ(SetCurvePreset(curve.get(), 9), 0);
    MoveCurvePoint(curve.get(), 2, 3300, -1.5);
    MoveCurveControlLine(curve.get(), 3, MakeCurveLine(6800, 1.5, 7200, 2.5));
    SetCurveSelectedPoint(curve.get(), 3);
    const auto blob = BlobOf(curve.get());

    // Created with another duration, so a field that is not restored shows up. The frame rate
    // matches the source because loading keeps the receiver's own.
    CurveHandle loaded = MakeCurve(5000, 30.0f);
    ASSERT_EQ(Load(loaded.get(), blob), 0);
    EXPECT_EQ(BlobOf(loaded.get()), blob);
    // Preset 9 turned into 7 when its points were edited by hand, and that mark has to survive
    // storage.
    EXPECT_EQ(loaded->preset, 7);
    EXPECT_EQ(loaded->selected, curve->selected);
    EXPECT_DOUBLE_EQ(GetCurveSpeedAt(loaded.get(), 4000), GetCurveSpeedAt(curve.get(), 4000));
}

TEST(SpeedCurveBlob, FrameRateComesFromTheReceiverOrIsTwentyFiveForOldBlobs) {
    CurveHandle source = MakeCurve(10000, 50.0f);
    ASSERT_EQ(SetCurveConstantSpeed(source.get(), 2.0), 0);
    const auto blob = BlobOf(source.get());

    // The rates differ on purpose: 30 must remain after loading a curve made at 50.
    CurveHandle receiver = MakeCurve(10000, 30.0f);
    ASSERT_EQ(Load(receiver.get(), blob), 0);
    EXPECT_FLOAT_EQ(receiver->fps, 30.0f);

    // The first form: a 32-byte header without frame rate, points from offset 32.
    std::vector<uint8_t> old(blob.begin(), blob.begin() + 32);
    // Leaves out bytes 32 to 39, which the older header did not have, so the same records now
    // follow directly after 32 bytes.
    old.insert(old.end(), blob.begin() + 40, blob.end());
    // The version number selects the older layout; without it the reader would look for the points
    // 8 bytes too late.
    Poke<int32_t>(old, 0, 210420);
    // Starting at 30 proves that an old blob sets the rate to 25, where a current one would leave
    // it.
    CurveHandle oldReceiver = MakeCurve(10000, 30.0f);
    ASSERT_EQ(Load(oldReceiver.get(), old), 0);
    EXPECT_FLOAT_EQ(oldReceiver->fps, 25.0f);
    EXPECT_EQ(oldReceiver->version, kSpeedCurveVersion);
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(oldReceiver.get()), 2.0);
}

TEST(SpeedCurveBlob, MalformedBlobsAreRefusedAndLeaveTheCurve) {
    CurveHandle source = MakeCurve(10000);  // five points, keys (0, 5)
    const auto good = BlobOf(source.get());
    ASSERT_EQ(good.size(), 40u + 5 * 112);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"one byte long", good});
    cases.back().blob.push_back(0);
    // Starts from a fresh copy of the good blob each time, so a refusal can be traced to the one
    // edit named in the case.
    auto edited = [&](const char* name, auto edit) {
        Case c{name, good};
        edit(c.blob);
        cases.push_back(c);
    };
    edited("too many points", [](auto& b) { Poke<int32_t>(b, 4, 101); });
    edited("one point", [](auto& b) { Poke<int32_t>(b, 4, 1); });
    edited("negative point count", [](auto& b) { Poke<int32_t>(b, 4, -3); });
    edited("count not matching size", [](auto& b) { Poke<int32_t>(b, 4, 4); });
    edited("key start negative", [](auto& b) { Poke<int32_t>(b, 16, -1); });
    edited("key run past the points", [](auto& b) { Poke<int32_t>(b, 20, 6); });
    // The length is still 5, so records 1 to 5 would be used while the last one is 4.
    edited("key run shifted past the points", [](auto& b) { Poke<int32_t>(b, 16, 1); });
    edited("no key points", [](auto& b) { Poke<int32_t>(b, 20, 0); });
    // 3 plus 0x7fffffff does not fit in 32 signed bits. A wrapped sum would be negative and would
    // slip through a plain comparison with the point count.
    edited("key length overflowing", [](auto& b) {
        Poke<int32_t>(b, 16, 3);
        Poke<int32_t>(b, 20, 0x7fffffff);
    });
    edited("selection past the points", [](auto& b) { Poke<int32_t>(b, 28, 5); });
    edited("selection below -1", [](auto& b) { Poke<int32_t>(b, 28, -2); });
    edited("duration not a number", [nan](auto& b) { Poke<double>(b, 8, nan); });
    // Offset 272: the header, two whole records, then 8 bytes to the value of the third point.
    edited("point value not a number", [nan](auto& b) { Poke<double>(b, 40 + 112 * 2 + 8, nan); });

    for (const Case& c : cases) {
        // An 8000 ms curve differs from the 10000 ms blob, so a reader that copies fields before
        // it has finished checking would be caught by the comparison.
        CurveHandle curve = MakeCurve(8000);
        const auto before = BlobOf(curve.get());
        EXPECT_EQ(Load(curve.get(), c.blob), -1) << c.name;
        EXPECT_EQ(BlobOf(curve.get()), before) << c.name;
    }
    CurveHandle curve = MakeCurve(8000);
    EXPECT_EQ(DeserializeSpeedCurve(curve.get(), nullptr, 100), -1);
}

// Replays the fuzzing corpus through the reader so every build exercises it under the sanitizers.
TEST(SpeedCurveBlob, FuzzCorpusReplaysCleanly) {
    const std::filesystem::path dir(FW_FUZZ_CORPUS_DIR);
    // Stops here when the folder is missing, since iterating over it would throw.
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    int accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        ++files;
        CurveHandle curve = MakeCurve(10000);
        // A refusal is a valid outcome for a corpus file; what matters then is that reading it did
        // no harm.
        if (Load(curve.get(), blob) != 0) {
            continue;
        }
        ++accepted;
        // An accepted blob is a whole curve: it serialises to a blob that loads again.
        const auto again = BlobOf(curve.get());
        CurveHandle second = MakeCurve(10000);
        EXPECT_EQ(Load(second.get(), again), 0) << entry.path();
        EXPECT_EQ(BlobOf(second.get()), again) << entry.path();
        // The result is ignored; the call makes the evaluation run over points that came from
        // arbitrary bytes.
        GetCurveSpeedAt(curve.get(), curve->duration / 2);
    }
    // An empty folder, or a reader that refuses everything, would otherwise pass without testing
    // anything.
    EXPECT_GT(files, 0);
    EXPECT_GT(accepted, 0);
}

}  // namespace
