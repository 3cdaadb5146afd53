// The denoise filter: its switches and parameters, the saved object, and the auto-level and noise
// reduction passes against the formulas.

#include <gtest/gtest.h>

#include <cmath>

#include "PixelReference.h"
#include "VfilterTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/VideoTexture.h"
#include "vfilter/Denoise.h"

namespace {

TEST(Denoise, ParametersAreStoredAsGivenWithTheirDefaultsAndRanges) {
    Denoise denoise;
    bool isDefault = false;
    // A value this close to the default of 2.0 still counts as the default, so the comparison has
    // a tolerance.
    denoise.setParam(Denoise::kCoefficient, 2.0000001, &isDefault);
    EXPECT_TRUE(isDefault);
    denoise.setParam(Denoise::kEdgeThreshold, 5.0, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(denoise.getParam(Denoise::kEdgeThreshold, nullptr, nullptr, nullptr), 5.0) << "no clamping";
    denoise.resetParam(Denoise::kEdgeThreshold);
    double min = 0, max = 0;
    EXPECT_EQ(denoise.getParam(Denoise::kEdgeThreshold, &isDefault, &min, &max), 0.3);
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(min, 0.01);
    EXPECT_EQ(max, 2.0);
    // The flag is set to true beforehand, so the false after the call must have been written by
    // setParam and cannot be left over from an earlier one.
    isDefault = true;
    denoise.setParam(3, 1.0, &isDefault);
    EXPECT_FALSE(isDefault);

    // The parameters were changed above, yet the filter is not valid: only the two switches decide
    // whether it has work to do.
    EXPECT_FALSE(denoise.isValid());
    denoise.setAutoLevelEnabled(true, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(denoise.isValid());
    denoise.setAutoLevelK1(0.8f, &isDefault);
    EXPECT_FALSE(isDefault);
    denoise.setDenoiseEnabled(true, nullptr);
    denoise.reset();
    EXPECT_FALSE(denoise.isValid());
    EXPECT_FALSE(denoise.isAutoLevelEnabled(nullptr));
    EXPECT_FALSE(denoise.isDenoiseEnabled(nullptr));
    EXPECT_FLOAT_EQ(denoise.getAutoLevelK1(nullptr), 0.8f) << "reset keeps the level strength";
    denoise.setDenoiseEnabled(true, nullptr);
    denoise.setAutoLevelEnabled(true, nullptr);
    // Unlike reset, this also puts the level strength back to 0.5, while it leaves the noise
    // reduction's switch alone.
    denoise.resetAutoLevel();
    EXPECT_FLOAT_EQ(denoise.getAutoLevelK1(&isDefault), 0.5f);
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(denoise.isValid()) << "the noise reduction is still on";
    denoise.resetDenoise();
    EXPECT_FALSE(denoise.isValid());
}

TEST(Denoise, SavedObjects) {
    Denoise denoise;
    rapidjson::Document doc;
    // The value's memory comes from doc's allocator, so doc must outlive it.
    const rapidjson::Value written = denoise.writeJson(doc.GetAllocator());
    // 0.5 has an exact float form, so it can be compared with EXPECT_EQ after being widened to
    // double; a strength such as 0.8f could not be compared with 0.8 this way.
    EXPECT_EQ(written["autoLevelK1"].GetDouble(), 0.5);
    EXPECT_EQ(written["deviation"].GetDouble(), 5.0);
    const char* order[] = {"version", "baseData", "enableDenoise", "deviation", "coefficient",
                           "edgeThreshold", "enableAutoLevel", "autoLevelK1"};
    // Walks the members in step with the list, so a missing member fails as well as one in the
    // wrong place.
    auto member = written.MemberBegin();
    for (const char* key : order) {
        ASSERT_NE(member, written.MemberEnd());
        EXPECT_STREQ(member->name.GetString(), key);
        ++member;
    }

    // The object leaves out the denoise members altogether and is still accepted.
    Denoise read;
    ASSERT_EQ(read.readJson(parseJson(R"({"baseData": {"version": 0, "valid": false, "fileTotalDuration": 0,)"
                                      R"("fileCuttedStart": 0, "fileCuttedDuration": 0, "blockDuration": 0},)"
                                      R"("enableAutoLevel": true, "autoLevelK1": 0.75})")),
              0);
    EXPECT_TRUE(read.isValid()) << "the switches decide, whatever baseData says";
    EXPECT_FLOAT_EQ(read.getAutoLevelK1(nullptr), 0.75f);
}

using DenoiseGl = FilterGlFixture;

// Runs the filter with textures the test can inspect afterwards.
struct PassTextures {
    TextureHolder source;
    TextureHolder destination;
    TextureHolder scratch;
    bool drawn = false;
};

// Renders with the output as large as the input, so results compare pixel by pixel. The scratch
// texture is handed in from outside because its state shows afterwards whether an intermediate
// pass was stored.
void runWithScratch(Denoise& denoise, FrameBufferObject& fbo, GLuint quad, const Picture& input, PassTextures& t) {
    upload(t.source.get(), input);
    FrameNode node;
    int width = input.width;
    int height = input.height;
    t.drawn = denoise.render(nullptr, 0, &fbo, quad, t.destination.get(), t.source.get(), nullptr, t.scratch.get(),
                             &node, width, height, width, height);
}

TEST_F(DenoiseGl, AutoLevelAloneIsOnePassIntoTheDestination) {
    Picture input = randomPicture(32, 24, 31, true);
    // Grey pixels of CIELAB lightness about 5 and 12 in the first row.
    const int greys[] = {18, 31};
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Index i * 4 + c is channel c of pixel i in the first row; the alpha byte is left as
            // it was.
            input.rgba[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>(greys[i]);
        }
    }
    // Makes sure the greys have the lightness the black check below relies on. They lie on either
    // side of 8, where CIELAB changes from a straight line to a cube root, so both branches are
    // met.
    ASSERT_NEAR(reference::lightness(toColor(input.at(0, 0))), 5.0, 1.0);
    ASSERT_NEAR(reference::lightness(toColor(input.at(1, 0))), 12.0, 1.0);
    for (float k1 : {0.5f, 0.8f, 0.1f}) {
        SCOPED_TRACE(k1);
        Denoise denoise;
        denoise.setAutoLevelEnabled(true, nullptr);
        denoise.setAutoLevelK1(k1, nullptr);
        // New textures for each strength, so an empty scratch texture speaks for this run and not
        // for an earlier one.
        PassTextures t;
        runWithScratch(denoise, *fbo, quad(), input, t);
        ASSERT_TRUE(t.drawn);
        EXPECT_TRUE(t.scratch.get()->isEmpty()) << "no second pass";
        const Picture out = download(t.destination.get());
        expectMatches(out, input, [&](int x, int y) { return reference::autoLevel(toColor(input.at(x, y)), k1); },
                      1.0);
        for (int i = 0; i < 2; ++i) {
            // Both greys must come out black at each of the three strengths, since their lightness
            // of about 5 and 12 is below the cut at 15.
            const Rgba black = out.at(i, 0);
            EXPECT_EQ(black.r + black.g + black.b, 0) << "lightness below 15 comes out black";
        }
    }
}

TEST_F(DenoiseGl, NoiseReductionFollowsTheFormulaAndChainsAfterAutoLevel) {
    const Picture input = randomPicture(32, 24, 37, true);
    struct Case {
        double sigma, kSigma, threshold;
    };
    for (const Case& c : {Case{5.0, 2.0, 0.3}, Case{1.5, 1.7, 0.1}, Case{3.5, 0.5, 2.0}}) {
        SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << " k " << c.kSigma << " threshold " << c.threshold);
        Denoise denoise;
        denoise.setDenoiseEnabled(true, nullptr);
        denoise.setParam(Denoise::kDeviation, c.sigma, nullptr);
        denoise.setParam(Denoise::kCoefficient, c.kSigma, nullptr);
        denoise.setParam(Denoise::kEdgeThreshold, c.threshold, nullptr);
        PassTextures t;
        runWithScratch(denoise, *fbo, quad(), input, t);
        ASSERT_TRUE(t.drawn);
        expectMatches(download(t.destination.get()), input, [&](int x, int y) {
            // The reference gets the whole picture and not one colour, because the result for a
            // pixel depends on its neighbours.
            return reference::denoise(input, x, y, c.sigma, c.kSigma, c.threshold);
        }, 1.0);

        // The same object now has both switches on: auto-level writes to the scratch texture, and
        // the noise reduction reads that and writes to the destination.
        denoise.setAutoLevelEnabled(true, nullptr);
        PassTextures both;
        runWithScratch(denoise, *fbo, quad(), input, both);
        ASSERT_TRUE(both.drawn);
        ASSERT_FALSE(both.scratch.get()->isEmpty());
        const Picture levelled = download(both.scratch.get());
        // The strength was not set on this object, so the default of 0.5 applies.
        expectMatches(levelled, input, [&](int x, int y) { return reference::autoLevel(toColor(input.at(x, y)), 0.5); },
                      1.0);
        // The second pass is checked against the scratch picture as downloaded, not against a
        // computed one, so the first pass's rounding does not use up the tolerance of the second.
        expectMatches(download(both.destination.get()), levelled, [&](int x, int y) {
            return reference::denoise(levelled, x, y, c.sigma, c.kSigma, c.threshold);
        }, 1.0);
    }
}

}  // namespace
