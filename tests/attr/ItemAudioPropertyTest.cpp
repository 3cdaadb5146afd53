/*
 * Checks the audio settings of a clip: their JSON form, how pitch, fades and duration constrain
 * each other, and what they do to samples. Gains are checked by passing interleaved stereo blocks
 * at a frame position through the property, with 44100 frames to the second. Pitch shifting is a
 * separate path with its own play position and a shifter that is created late. The last test runs
 * both paths on one thread while another changes the settings.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "attr/AttrTestResource.h"
#include "attr/AudioTestSignals.h"
#include "attr/audioproperty/ItemAudioProperty.h"

namespace {

// The resource is declared before the property that points to it, so it is destroyed after it. Its
// ten seconds make the clip 441000 frames long, a number many tests rely on.
class ItemAudioPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        property = std::make_unique<ItemAudioProperty>(&resource, 1);
        ASSERT_TRUE(property->Init());
    }

    // A block of ones, so every output sample is the gain applied to it.
    static std::vector<float> ones(int frames) {
        // Two floats per frame, since the channels are interleaved.
        return std::vector<float>(static_cast<std::size_t>(frames) * 2, 1.0f);
    }

    AttrTestResource resource{10.0};
    std::unique_ptr<ItemAudioProperty> property;
};

// The value takes its memory from the document's allocator, so the document must stay alive until
// the writing is done. The returned string is a copy of the buffer.
std::string toJson(ItemAudioProperty& p) {
    rapidjson::Document doc;
    rapidjson::Value v = p.Serialization(doc);
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}

// The comparison is on text, so the order of the members and the way numbers are printed are part
// of what is fixed here.
TEST_F(ItemAudioPropertyTest, FreshPropertyWritesItsDocumentedForm) {
    EXPECT_DOUBLE_EQ(property->GetDuration(), 10.0);
    EXPECT_EQ(
        toJson(*property),
        R"({"version":0,"mute":false,"fadeInDuration":0.0,"fadeOutDuration":0.0,"multiple":1.0,"pitch":1.0,)"
        R"("pitchType":1})");
    EXPECT_FALSE(property->CanAdjustSpeed());
    EXPECT_FALSE(property->CanDrag());
    EXPECT_FALSE(property->SetPlayDuration(3.0));
}

TEST_F(ItemAudioPropertyTest, ReadingKeepsAbsentAndMistypedMembersAndLetsPresetsWin) {
    struct Case {
        const char* json;
        double pitch;
        int type;
        float volume;
        bool mute;
    };
    // In the second row type 3 brings its preset 1.5, which replaces the 1.25 given beside it;
    // type 0 in the first row has no preset, so 1.25 stays. In the last row each member has the
    // wrong JSON type, even the number 1 for mute, and the defaults survive without an error.
    const Case cases[] = {
        {R"({"pitch": 1.25, "pitchType": 0})", 1.25, 0, 1.0f, false},
        {R"({"pitch": 1.25, "pitchType": 3})", 1.5, 3, 1.0f, false},
        {R"({"multiple": 2, "mute": true})", 1.0, 1, 2.0f, true},
        {R"({"multiple": "loud", "mute": 1, "pitch": [2], "pitchType": "x", "fadeInDuration": null})", 1.0, 1,
         1.0f, false},
    };
    for (const Case& c : cases) {
        ItemAudioProperty p(&resource, 1);
        p.Init();
        rapidjson::Document doc;
        doc.Parse(c.json);
        ASSERT_FALSE(doc.HasParseError()) << c.json;
        EXPECT_EQ(p.Deserialization(doc), 0) << c.json;
        EXPECT_DOUBLE_EQ(p.getPitch(), c.pitch) << c.json;
        EXPECT_EQ(p.getPitchType(), c.type) << c.json;
        EXPECT_FLOAT_EQ(p.getVolume(), c.volume) << c.json;
        EXPECT_EQ(p.isMute(), c.mute) << c.json;
        EXPECT_DOUBLE_EQ(p.getFadeIn(), 0.0) << c.json;
    }
    rapidjson::Document notObject;
    notObject.Parse("[1,2]");
    // A volume other than the default shows that a refused document leaves the settings alone and
    // does not reset them.
    property->setVolume(0.5f);
    EXPECT_EQ(property->Deserialization(notObject), -1);
    EXPECT_FLOAT_EQ(property->getVolume(), 0.5f);
}

TEST_F(ItemAudioPropertyTest, RoundTripKeepsEverySetting) {
    property->setMute(true);
    property->setVolume(0.25f);
    property->setFadeIn(1.5);
    property->setFadeOut(2.5);
    property->setPitch(1.25);
    rapidjson::Document doc;
    rapidjson::Value v = property->Serialization(doc);
    ItemAudioProperty loaded(&resource, 1);
    loaded.Init();
    ASSERT_EQ(loaded.Deserialization(v), 0);
    EXPECT_EQ(toJson(loaded), toJson(*property));
}

TEST_F(ItemAudioPropertyTest, PitchTypesSetPresetsAndCustomFactorsClearTheType) {
    // Indexed by type minus one, so type 4 reads 1.6.
    const double presets[] = {1.0, 0.7, 1.5, 1.6, 0.5, 2.0};
    for (int type = 1; type <= 6; ++type) {
        EXPECT_DOUBLE_EQ(property->setPitchType(type), presets[type - 1]) << type;
        EXPECT_EQ(property->getPitchType(), type);
    }
    property->setPitchType(4);
    EXPECT_DOUBLE_EQ(property->getPitch(), 1.6);
    property->setPitch(1.25);
    EXPECT_EQ(property->getPitchType(), 0);
    // Type 9 has no preset: the factor stays at the custom 1.25, yet the type itself is stored as
    // given.
    EXPECT_DOUBLE_EQ(property->setPitchType(9), 1.25);
    EXPECT_EQ(property->getPitchType(), 9);
}

TEST_F(ItemAudioPropertyTest, FadesStayWithinTheClipAndFollowCuts) {
    ItemAudioProperty p(new AttrTestResource(5.0), 0);
    std::unique_ptr<Resource> owned(p.GetResource());
    p.Init();
    // The fade set last wins and the other gives way, so that both fit in 5 seconds. Fade-in 3
    // cuts the fade-out from 4 to 2; setting the fade-out to 4 again then cuts the fade-in to 1.
    p.setFadeOut(4.0);
    p.setFadeIn(3.0);
    EXPECT_DOUBLE_EQ(p.getFadeIn(), 3.0);
    EXPECT_DOUBLE_EQ(p.getFadeOut(), 2.0);
    p.setFadeOut(4.0);
    EXPECT_DOUBLE_EQ(p.getFadeIn(), 1.0);

    // Cutting at the front removes the fade-in and keeps the fade-out; the second cut, at the
    // back, does the reverse. A fade belongs to the edge that was cut away.
    EXPECT_TRUE(p.Cut(0.5, 0.0));
    EXPECT_DOUBLE_EQ(p.getFadeIn(), 0.0);
    EXPECT_DOUBLE_EQ(p.getFadeOut(), 4.0);
    p.setFadeIn(1.0);
    EXPECT_TRUE(p.Cut(0.0, 0.5));
    EXPECT_DOUBLE_EQ(p.getFadeOut(), 0.0);
    EXPECT_DOUBLE_EQ(p.getFadeIn(), 1.0);
}

TEST_F(ItemAudioPropertyTest, DurationChangesScaleFadesAndAZeroDurationAssigns) {
    property->setFadeIn(1.0);
    property->setFadeOut(2.0);
    // Going from 10 to 20 seconds doubles both fades, from 1 to 2 and from 2 to 4.
    property->setDuration(20.0);
    EXPECT_DOUBLE_EQ(property->getFadeIn(), 2.0);
    EXPECT_DOUBLE_EQ(property->getFadeOut(), 4.0);

    // With a duration of zero there is no ratio to scale by, and dividing by it would give
    // infinity or NaN. The next change keeps the fades and limits each one to the new 3 seconds: 2
    // stays, 4 becomes 3.
    property->assignDuration(0.0);
    EXPECT_DOUBLE_EQ(property->getFadeIn(), 2.0);
    property->setDuration(3.0);
    EXPECT_DOUBLE_EQ(property->GetDuration(), 3.0);
    EXPECT_DOUBLE_EQ(property->getFadeIn(), 2.0);
    EXPECT_DOUBLE_EQ(property->getFadeOut(), 3.0);
    EXPECT_FALSE(std::isnan(property->getFadeIn()));
}

TEST_F(ItemAudioPropertyTest, MuteSilencesAndUnitVolumeIsBitIdentical) {
    const auto in = audiotest::sine(1024, 440.0);
    auto block = in;
    // Close enough to 1 to count as unit volume. Multiplying by it would change low bits, and the
    // exact comparison below would notice.
    property->setVolume(1.000001f);
    property->applyVolumeAndFade(block.data(), 1024, 44100);
    EXPECT_EQ(block, in);

    property->setVolume(0.5f);
    property->applyVolumeAndFade(block.data(), 1024, 44100);
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Exact equality is fair because halving a float of this size loses no bits. The block
        // still equals the input here, as the pass before left it unchanged.
        ASSERT_EQ(block[i], in[i] * 0.5f);
    }

    // Mute must win over a raised volume, a fade in progress and a pitch preset, so all of them
    // are set at once.
    property->setMute(true);
    property->setVolume(3.0f);
    property->setFadeIn(5.0);
    property->setPitchType(6);
    block = in;
    property->applyVolumeAndFade(block.data(), 1024, 0);
    EXPECT_EQ(block, std::vector<float>(in.size(), 0.0f));
}

TEST_F(ItemAudioPropertyTest, FadeInFollowsTheShapeUntilItsEnd) {
    property->setFadeIn(2.0);
    auto block = ones(1024);
    property->applyVolumeAndFade(block.data(), 1024, 0);
    for (int j = 0; j < 1024; ++j) {
        // Two seconds are 88200 frames. The expected gain is rounded to float before comparing, so
        // the equality can be exact.
        const float expected = static_cast<float>(ItemAudioProperty::fadeGain(0, j, 88200));
        ASSERT_EQ(block[2 * j], expected) << j;
        ASSERT_EQ(block[2 * j + 1], expected) << j;
    }
    block = ones(1024);
    property->applyVolumeAndFade(block.data(), 1024, 88200);
    EXPECT_EQ(block, ones(1024));
    // A block across the fade end reaches full gain at the end.
    block = ones(10);
    // Frame 88195 plus 5 is 88200, the first frame after the fade, so index 2 * 5 is the left
    // sample that must already be at full gain.
    property->applyVolumeAndFade(block.data(), 10, 88195);
    EXPECT_LT(block[0], 1.0f);
    EXPECT_EQ(block[2 * 5], 1.0f);
}

TEST_F(ItemAudioPropertyTest, FadeOutStartsExactlyAtItsStartFrameEvenMidBlock) {
    property->setFadeOut(1.0);  // 10 s clip: fade from frame 396900 to 441000
    const long start = 396900;
    const long length = 44100;
    // The blocks start one frame before the fade, a hundred before it and well inside it. The
    // first two catch an implementation that applies a fade per block and not per frame.
    for (long position : {start - 1, start - 100, start + 500}) {
        auto block = ones(1024);
        property->applyVolumeAndFade(block.data(), 1024, position);
        for (int j = 0; j < 1024; ++j) {
            const long p = position + j;
            // A fade-out is the same shape run backwards: the gain is looked up by the frames
            // still left, so the start frame itself gets full gain.
            const float expected =
                p < start ? 1.0f
                          : static_cast<float>(ItemAudioProperty::fadeGain(0, start + length - p, length));
            ASSERT_EQ(block[2 * j], expected) << position << " " << j;
        }
    }
    // Consecutive blocks form one continuous fade: no step at block borders.
    std::vector<float> stream;
    // Blocks of 1000 frames from 2048 before the fade put borders at 48 before and 952 after its
    // start, so the fade begins in the middle of a block.
    for (long position = start - 2048; position < start + 4096; position += 1000) {
        auto block = ones(1000);
        property->applyVolumeAndFade(block.data(), 1000, position);
        stream.insert(stream.end(), block.begin(), block.end());
    }
    // A fade over 44100 frames may move by 1/44100 per frame on this shape; the small extra allows
    // for float rounding.
    EXPECT_LE(audiotest::maxStep(stream, 2, 0, stream.size() / 2), 1.0f / length + 1e-6f);
}

TEST_F(ItemAudioPropertyTest, WithoutFadeOutAudioPastTheEndIsSilent) {
    // The clip ends at frame 441000. A block from 441001 lies wholly past it, while the second
    // one, frames 440900 to 440999, lies wholly inside and stays untouched.
    auto block = ones(100);
    property->applyVolumeAndFade(block.data(), 100, 441001);
    EXPECT_EQ(block, std::vector<float>(200, 0.0f));
    block = ones(100);
    property->applyVolumeAndFade(block.data(), 100, 440900);
    EXPECT_EQ(block, ones(100));
}

TEST(ItemAudioPropertyFade, ShapesHitTheirEndsAndKnownMidpoints) {
    for (int shape = 0; shape <= 17; ++shape) {
        const double atStart = ItemAudioProperty::fadeGain(shape, 0, 100);
        const double atEnd = ItemAudioProperty::fadeGain(shape, 100, 100);
        // Shape 16 is at full gain from the start, and shape 11 starts at 1e-5, which is -100 dB,
        // because a curve in decibels cannot reach zero.
        if (shape == 16) {
            EXPECT_DOUBLE_EQ(atStart, 1.0);
        } else if (shape == 11) {
            EXPECT_NEAR(atStart, 1e-5, 1e-12);
        } else {
            EXPECT_NEAR(atStart, 0.0, 1e-12) << shape;
        }
        EXPECT_NEAR(atEnd, 1.0, 1e-12) << shape;
        // Positions outside the fade take the gain of the nearer end. A fade of length zero is
        // tried too, since dividing 0 by 0 would give NaN.
        EXPECT_DOUBLE_EQ(ItemAudioProperty::fadeGain(shape, -5, 100), atStart) << shape;
        EXPECT_DOUBLE_EQ(ItemAudioProperty::fadeGain(shape, 500, 100), atEnd) << shape;
        EXPECT_FALSE(std::isnan(ItemAudioProperty::fadeGain(shape, 0, 0))) << shape;
    }
    // Values inside the fade tell the shapes apart, which the end points cannot. Halfway, shape 1
    // gives about 0.707 and shape 6 gives 0.25.
    EXPECT_NEAR(ItemAudioProperty::fadeGain(1, 50, 100), std::sin(M_PI / 4), 1e-12);
    EXPECT_NEAR(ItemAudioProperty::fadeGain(6, 50, 100), 0.25, 1e-12);
    EXPECT_NEAR(ItemAudioProperty::fadeGain(14, 50, 100), 0.5, 1e-12);
    EXPECT_NEAR(ItemAudioProperty::fadeGain(4, 10, 100), 0.8, 1e-12);
}

TEST(ItemAudioPropertyDb, ConversionsHandleSilenceAndNonFiniteValues) {
    EXPECT_TRUE(std::isinf(ItemAudioProperty::linearToDb(0.0f)));
    // The infinity test accepts either sign, so this line pins it to minus infinity.
    EXPECT_LT(ItemAudioProperty::linearToDb(0.0f), 0.0f);
    EXPECT_NEAR(ItemAudioProperty::linearToDb(10.0f), 20.0f, 1e-5f);
    // NaN has to become silence, since one such gain would turn the samples multiplied by it into
    // NaN as well.
    EXPECT_EQ(ItemAudioProperty::dbToLinear(NAN), 0.0f);
    EXPECT_EQ(ItemAudioProperty::dbToLinear(-INFINITY), 0.0f);
    EXPECT_NEAR(ItemAudioProperty::dbToLinear(-20.0f), 0.1f, 1e-6f);
}

TEST_F(ItemAudioPropertyTest, CloneHasItsOwnShifterAndTheSameSettings) {
    property->setVolume(0.3f);
    property->setFadeIn(1.0);
    property->setPitchType(5);
    std::unique_ptr<ObjectAttribute> clone(property->Clone());
    auto* copy = dynamic_cast<ItemAudioProperty*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(toJson(*copy), toJson(*property));
    EXPECT_EQ(copy->getStreamIndex(), 1);

    const auto in = audiotest::sine(4096, 300.0);
    AudioSampleBuffer out;
    property->resetPitchShift(2.0);
    // Two seconds at 44100 frames per second.
    EXPECT_EQ(property->getPitchShiftPosition(), 88200);
    property->pitchShiftFilter(in.data(), 4096, out, true);
    EXPECT_GT(out.size(), 0u);
    // The position advances by the frames that came out, not by the 4096 that went in. The output
    // size is in bytes, and a stereo float frame takes 8.
    EXPECT_EQ(property->getPitchShiftPosition(), 88200 + static_cast<long>(out.size() / 8));
    // The original was moved and played after cloning, so a shared position would show up here.
    EXPECT_EQ(copy->getPitchShiftPosition(), 0);
}

// The shifter's buffers are made when audio first goes through it: a set-up property and its copies
// (what an undo record keeps) hold none, and a shifter made late plays the pitch set before it as
// one made early.
TEST_F(ItemAudioPropertyTest, ShifterIsMadeAtTheFirstPlayWithThePitchSetBefore) {
    EXPECT_FALSE(property->hasPitchShifter());
    std::unique_ptr<ObjectAttribute> clone(property->Clone());
    auto* copy = dynamic_cast<ItemAudioProperty*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->hasPitchShifter());

    // Starting to play at the clip's own pitch (the player empties the shifter first) makes none.
    property->resetPitchShift(1.0);
    EXPECT_FALSE(property->hasPitchShifter());
    // The position is kept outside the shifter: one second gives 44100 although no shifter exists
    // yet.
    EXPECT_EQ(property->getPitchShiftPosition(), 44100);

    const auto in = audiotest::sine(8192, 300.0);
    ItemAudioProperty early(&resource, 1);
    ASSERT_TRUE(early.Init());
    AudioSampleBuffer warmUp;
    early.resetPitchShift(0.0);
    // This block forces the shifter into being while the pitch is still the default, so the type
    // set afterwards has to reach an existing shifter. In the copy the same type has to wait for
    // one.
    early.pitchShiftFilter(in.data(), 1024, warmUp, true);
    ASSERT_TRUE(early.hasPitchShifter());
    early.setPitchType(5);
    copy->setPitchType(5);
    EXPECT_FALSE(copy->hasPitchShifter());

    AudioSampleBuffer fromEarly;
    AudioSampleBuffer fromLate;
    // The reset must clear what the warm-up block left behind, or the two outputs could not match.
    early.resetPitchShift(0.0);
    early.pitchShiftFilter(in.data(), 8192, fromEarly, true);
    copy->resetPitchShift(0.0);
    copy->pitchShiftFilter(in.data(), 8192, fromLate, true);
    EXPECT_TRUE(copy->hasPitchShifter());
    ASSERT_GT(fromLate.size(), 0u);
    ASSERT_EQ(fromLate.size(), fromEarly.size());
    // Compared byte by byte, so even a difference in rounding fails. The sizes are asserted first.
    EXPECT_EQ(std::vector<std::uint8_t>(fromLate.data(), fromLate.data() + fromLate.size()),
              std::vector<std::uint8_t>(fromEarly.data(), fromEarly.data() + fromEarly.size()));
    // A copy made after playing drops the played shifter's state with the shifter.
    copy->CopyFrom(&early);
    EXPECT_FALSE(copy->hasPitchShifter());
}

// The interface thread changes settings while an audio thread applies them.
TEST_F(ItemAudioPropertyTest, SettingsChangeSafelyWhileAudioIsProcessed) {
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        auto block = audiotest::sine(512, 440.0);
        long position = 0;
        while (!stop.load()) {
            property->applyVolumeAndFade(block.data(), 512, position);
            AudioSampleBuffer out;
            property->pitchShiftFilter(block.data(), 512, out, false);
            (void)property->getPitchShiftPosition();
            // Wraps at the ten-second mark so the blocks keep passing through the fade regions.
            position = (position + 512) % 441000;
        }
    });
    for (int i = 0; i < 300; ++i) {
        property->setVolume(0.5f + (i % 3) * 0.25f);
        property->setMute(i % 7 == 0);
        property->setFadeIn((i % 5) * 0.5);
        property->setFadeOut((i % 4) * 0.5);
        property->setPitch(1.0 + (i % 3) * 0.1);
        // Runs through 0 and the six presets, straight after a custom factor was set, so both ways
        // of choosing the pitch keep alternating.
        property->setPitchType(i % 7);
        property->setDuration(8.0 + (i % 3));
        // Copying drops the shifter, so the audio thread may lose it between two blocks and must
        // get a new one.
        if (i % 50 == 0) {
            std::unique_ptr<ObjectAttribute> snapshot(property->Clone());
            property->CopyFrom(snapshot.get());
        }
    }
    stop.store(true);
    // The thread uses the property and the flag by reference, so it has to end before they go out
    // of scope; destroying a joinable thread would also terminate the program. No values are
    // checked here: the test passes by getting this far.
    audio.join();
    SUCCEED();
}

}  // namespace
