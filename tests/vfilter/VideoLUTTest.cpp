// The LUT filter over the real LUT manager: pixels against ffmpeg's lut3d, the strength mix, its
// settings and JSON, and a preview and an export drawing different LUTs at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "LutFilterFixture.h"
#include "VfilterTestSupport.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/VideoTexture.h"
#include "support/LutFixtures.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"
#include "vfilter/CVideoLUT.h"

namespace {

// Draws LUT files through the filter and compares the pixels with two references: ffmpeg's own
// result and the LUT's function computed on the CPU. The fixture makes one 32 x 18 test picture
// with ffmpeg, and each test imports cube text under a file name, selects the name it gets back
// and renders. Other tests cover the strength, the JSON form and the catalogue calls, and the last
// one renders on two threads with two contexts over one shared manager. A GL context must be
// current on the thread whenever pictures are uploaded, drawn or freed.
constexpr int kVideoLUTW = 32;
constexpr int kVideoLUTH = 18;

// Linear in each channel, so trilinear interpolation between grid points reproduces it whatever
// the cube size; that is what lets a small cube be compared with the exact formula.
std::array<double, 3> invert(double r, double g, double b) {
    return {1.0 - r, 1.0 - g, 1.0 - b};
}

Picture fromRaw(const std::string& bytes) {
    Picture picture{kVideoLUTW, kVideoLUTH, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    // Pads a short read with zeros and cuts a long one, so pixel loops stay in range even when the
    // tool wrote nothing; the comparison then fails on the colours.
    picture.rgba.resize(static_cast<size_t>(kVideoLUTW) * kVideoLUTH * 4);
    return picture;
}

// Largest distance, in 1/255 steps, between a picture and ffmpeg's result, which its 8-bit output
// truncates: an output byte f stands for a value in [f, f + 1).
int distanceToTruncated(const Picture& picture, const Picture& truncated) {
    int worst = 0;
    for (size_t i = 0; i < picture.rgba.size() && i < truncated.rgba.size(); ++i) {
        const int v = picture.rgba[i];
        const int f = truncated.rgba[i];
        // With f = 100, the values 100 and 101 give 0, while 99 and 102 give 1. The extra step
        // upwards is there because our output is rounded and ffmpeg's is cut down.
        worst = std::max(worst, v < f ? f - v : std::max(0, v - f - 1));
    }
    // Bytes differ by 255 at most, so 256 for pictures of unequal size fails whatever tolerance
    // the caller picks.
    return picture.rgba.size() == truncated.rgba.size() ? worst : 256;
}

// Largest channel difference between two pictures of one size, in 1/255 steps.
int maxDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    }
    return a.rgba.size() == b.rgba.size() ? worst : 256;
}

class VideoLUTGl : public LutFilterGlFixture {
protected:
    void SetUp() override {
        LutFilterGlFixture::SetUp();
        // Without a current context there is nothing to import or draw with, so the manager is not
        // started and the input stays empty.
        if (!current_) {
            return;
        }
        startManager();
        ASSERT_TRUE(fwtest::RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=s=32x18", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba",
                                     dir / "in.rgba"}));
        input = fromRaw(fwtest::readText(dir / "in.rgba"));
    }

    // Writes the LUT file and imports it (the compile context is current).
    std::string importLut(const std::string& file, const std::string& text) {
        // The file stays in the scratch directory after the import, because ffmpegLut() later
        // reads the same file by the same name.
        fwtest::writeText(dir / file, text);
        std::string path = dir / file;
        return mgr->importLutFile(path, "", false);
    }

    // ffmpeg's lut3d on the input picture.
    Picture ffmpegLut(const std::string& file) {
        EXPECT_TRUE(fwtest::RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba",
                                     "-s", "32x18", "-i", dir / "in.rgba", "-vf",
                                     "lut3d=file=" + dir / file + ":interp=trilinear", "-f", "rawvideo", "-pix_fmt",
                                     "rgba", dir / "ref.rgba"}));
        return fromRaw(fwtest::readText(dir / "ref.rgba"));
    }

    // The input with `f` applied exactly, rounded to bytes.
    Picture exactly(const fwtest::LutFunction& f) const {
        // Starts from a copy so that alpha keeps its input value; the loop rewrites only the three
        // colour bytes of each pixel.
        Picture out = input;
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            const auto c = f(input.rgba[i] / 255.0, input.rgba[i + 1] / 255.0, input.rgba[i + 2] / 255.0);
            for (size_t k = 0; k < 3; ++k) {
                out.rgba[i + k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0, 1.0) * 255.0));
            }
        }
        return out;
    }

    // One pass of the filter with this context's painter; nothing when it declined.
    std::optional<Picture> pass(CVideoLUT& filter, int mask = kCtrlMaskFull) {
        TextureHolder source;
        TextureHolder destination;
        TextureHolder scratch;
        // Uploads the input anew on each call, so a test may replace `input` between passes and
        // the next pass sees the new picture.
        upload(source.get(), input);
        int width = kVideoLUTW;
        int height = kVideoLUTH;
        painter().setViewport(kVideoLUTW, kVideoLUTH, 1.0);
        if (!filter.render(&painter(), mask, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                           scratch.get(), nullptr, kVideoLUTW, kVideoLUTH, width, height)) {
            return std::nullopt;
        }
        return download(destination.get());
    }

    Picture input;
};

TEST_F(VideoLUTGl, DrawsLikeFfmpegsLut3d) {
    struct Case {
        const char* file;
        fwtest::LutFunction f;
        std::string text;
        bool identity;
    };
    // Covers different grid sizes and both file formats. The functions are an identity, a channel
    // swap and an inversion, and interpolation adds no error of its own to them, which keeps the
    // tolerance at one step.
    const Case cases[] = {
        {"identity2.cube", fwtest::identityColour, fwtest::cubeText(2, fwtest::identityColour), true},
        {"identity17.cube", fwtest::identityColour, fwtest::cubeText(17, fwtest::identityColour), true},
        {"identity.3dl", fwtest::identityColour, fwtest::threeDlText(fwtest::identityColour), true},
        {"swap.cube", fwtest::swapRedBlue, fwtest::cubeText(9, fwtest::swapRedBlue), false},
        {"invert.cube", invert, fwtest::cubeText(5, invert), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = importLut(c.file, c.text);
        ASSERT_FALSE(name.empty());
        CVideoLUT filter(mgr.get());
        bool isEmpty = true;
        filter.setLut(name, &isEmpty);
        EXPECT_FALSE(isEmpty);
        const auto out = pass(filter);
        ASSERT_TRUE(out.has_value());
        EXPECT_LE(distanceToTruncated(*out, ffmpegLut(c.file)), 1);
        EXPECT_LE(maxDifference(*out, exactly(c.f)), 1);
        // Checks both directions: an identity LUT must leave the picture within one step, and the
        // others must visibly change it. A filter that merely copied its source would fail here.
        EXPECT_EQ(maxDifference(*out, input) <= 1, c.identity);
    }
    // The swap really swaps: a pure red pixel of the input comes out blue.
    CVideoLUT swap(mgr.get());
    // Relies on the loop above having imported swap.cube into the same manager; this test adds no
    // other LUT that swaps channels.
    swap.setLut("Z-swap", nullptr);
    // The left half is pure red and the right half has blue 200, so after the swap the left pixel
    // has blue 255 and the right one red 200.
    input = makePicture(kVideoLUTW, kVideoLUTH, [](int x, int) { return x < kVideoLUTW / 2 ? Rgba{255, 0, 0, 255} : Rgba{10, 20, 200, 255}; });
    const auto out = pass(swap);
    ASSERT_TRUE(out.has_value());
    // (The LUT is baked over -0.125..1.125, so full scale may land one step short.)
    EXPECT_NEAR(out->at(0, 0).b, 255, 1);
    EXPECT_NEAR(out->at(0, 0).r, 0, 1);
    EXPECT_NEAR(out->at(kVideoLUTW - 1, 0).r, 200, 1);
}

TEST_F(VideoLUTGl, StrengthMixesUngradedAndGradedAndMaskZeroDrawsNothing) {
    const std::string name = importLut("swap.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    CVideoLUT filter(mgr.get());
    filter.setLut(name, nullptr);
    // No strength has been set yet, so this is the fully graded picture that the half-strength
    // result is measured against.
    const auto graded = pass(filter);
    ASSERT_TRUE(graded.has_value());
    filter.setStrength(0.5f, nullptr);
    const auto half = pass(filter);
    ASSERT_TRUE(half.has_value());
    for (size_t i = 0; i < input.rgba.size(); ++i) {
        // A red of 200 graded to 10 should come out near 105 at strength 0.5. One step of slack
        // covers the rounding of the graded bytes and of the mix itself.
        const double mean = (input.rgba[i] + graded->rgba[i]) / 2.0;
        ASSERT_NEAR(half->rgba[i], mean, 1.0) << "byte " << i;
    }
    // Must run before reset(): the LUT is still selected here, so only the empty mask can make the
    // filter decline. After the reset the full mask is used, and only the cleared choice can.
    EXPECT_FALSE(pass(filter, 0).has_value());
    filter.reset();
    EXPECT_FALSE(pass(filter).has_value());
}

TEST_F(VideoLUTGl, SettingsAndJsonKeepTheChoiceAndTheStrength) {
    CVideoLUT filter(mgr.get());
    bool flag = false;
    filter.setLut("Unknown", &flag);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(filter.isValid());
    EXPECT_EQ(filter.getLutName(), "");

    struct StrengthCase {
        float set;
        float stored;
        bool isDefault;
    };
    // 1.7 is clamped to 1 and reported as the default, and -0.2 is clamped to 0. The last value is
    // just below 1 without being equal to it and still counts as default, so the flag allows a
    // small tolerance.
    for (const StrengthCase& c : {StrengthCase{1.7f, 1.0f, true}, StrengthCase{-0.2f, 0.0f, false},
                                  StrengthCase{0.25f, 0.25f, false}, StrengthCase{1.0f - 1e-7f, 1.0f - 1e-7f, true}}) {
        filter.setStrength(c.set, &flag);
        EXPECT_FLOAT_EQ(filter.getStrength(nullptr), c.stored) << c.set;
        EXPECT_EQ(flag, c.isDefault) << c.set;
    }

    filter.setLut("Warm", &flag);
    // The last strength case left the flag true, so this also shows that setLut() writes false for
    // a known name instead of leaving the flag alone.
    EXPECT_FALSE(flag);
    EXPECT_TRUE(filter.isValid());
    filter.setStrength(0.4f, nullptr);
    rapidjson::Document doc;
    const std::string text = toJson(filter.writeJson(doc.GetAllocator()));
    CVideoLUT reopened(mgr.get());
    ASSERT_EQ(reopened.readJson(parseJson(text)), 0);
    EXPECT_EQ(reopened.getLutName(), "Warm");
    EXPECT_TRUE(reopened.isValid());
    EXPECT_FLOAT_EQ(reopened.getStrength(nullptr), 0.4f);
    CVideoLUT copy = reopened;
    EXPECT_FLOAT_EQ(copy.getStrength(nullptr), 0.4f);

    // Older files have no strength; a name the catalogue lost is dropped; other shapes are refused.
    ASSERT_EQ(reopened.readJson(parseJson(R"({"LutName":"Gone"})")), 0);
    EXPECT_EQ(reopened.getLutName(), "");
    EXPECT_FALSE(reopened.isValid());
    // The filter held 0.4 from the previous read, so a missing strength has to set the default of
    // 1 and not keep the old value.
    EXPECT_FLOAT_EQ(reopened.getStrength(nullptr), 1.0f);
    // In turn: not an object, the name missing, the name of the wrong type, and a strength of the
    // wrong type beside a good name. Only the strength may be absent.
    for (const char* bad : {R"([])", R"({"strength":0.5})", R"({"LutName":3})", R"({"LutName":"Warm","strength":"x"})"}) {
        EXPECT_EQ(reopened.readJson(parseJson(bad)), -1) << bad;
    }
}

TEST_F(VideoLUTGl, CatalogueDoorListsAndDeletesAroundTheSelection) {
    // The language belongs to a process-wide singleton, so it is set to "en" again once the
    // localized names have been checked.
    CVideoFilterMgr::instance().setLanguage("de");
    CVideoLUT filter(mgr.get());
    const std::vector<LutDescriptor> all = filter.getAllLuts();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].name, "Warm");
    EXPECT_EQ(all[0].localizedName, "Kühl");
    EXPECT_EQ(all[2].thumbnail, env->openColor + "/luts/Warm.png");
    EXPECT_FALSE(all[2].canBeDelete);
    CVideoFilterMgr::instance().setLanguage("en");

    const std::string kept = importLut("one.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    const std::string other = importLut("two.cube", fwtest::cubeText(2, invert));
    filter.setLut(kept, nullptr);
    filter.setFavorite(kept, true);
    EXPECT_TRUE(filter.isFavorite(kept));
    EXPECT_FALSE(filter.isFavorite(""));
    // Both deletions run with no context current on this thread. It is made current again before
    // the remaining checks and the teardown, which frees GL objects.
    ShaderCompiler::instance().doneCurrent();
    filter.deleteLut(other, "");
    // Deleting another LUT leaves the selection alone; deleting the selected one, just below,
    // clears both the name and the validity.
    EXPECT_EQ(filter.getLutName(), kept);
    filter.deleteLuts({kept}, "");
    ShaderCompiler::instance().makeCurrent();
    EXPECT_EQ(filter.getLutName(), "");
    EXPECT_FALSE(filter.isValid());
    EXPECT_FALSE(mgr->hasLut(kept));
}

// The GL objects of one drawing context.
struct LutRenderer {
    explicit LutRenderer(const Picture& input) : fbo(&painter) {
        painter.setViewport(kVideoLUTW, kVideoLUTH, 1.0);
        upload(source.get(), input);
    }
    // Draws into the same textures each time, so the source is uploaded once for the whole run.
    // The caller must be on the thread whose context was current at construction.
    std::optional<Picture> frame(CVideoLUT& filter) {
        int width = kVideoLUTW;
        int height = kVideoLUTH;
        if (!filter.render(&painter, kCtrlMaskFull, &fbo, painter.quadVertexArray(), destination.get(), source.get(),
                           nullptr, scratch.get(), nullptr, kVideoLUTW, kVideoLUTH, width, height)) {
            return std::nullopt;
        }
        return download(destination.get());
    }
    // Declared before the frame buffer, whose constructor takes its address; members are built in
    // this order and destroyed in reverse.
    CGLPainter painter;
    FrameBufferObject fbo;
    TextureHolder source;
    TextureHolder destination;
    TextureHolder scratch;
};

TEST_F(VideoLUTGl, PreviewAndExportDrawTheirOwnLutsAtOnce) {
    const std::string swapName = importLut("swap.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    const std::string invertName = importLut("invert.cube", fwtest::cubeText(2, invert));
    Picture swapped = input;
    Picture inverted = input;
    for (size_t i = 0; i < input.rgba.size(); i += 4) {
        // Builds the expected pictures on the CPU, alpha untouched: swapping the first and third
        // bytes matches the swap LUT, and 255 - v matches 1 - v/255 exactly.
        std::swap(swapped.rgba[i], swapped.rgba[i + 2]);
        for (size_t c = 0; c < 3; ++c) {
            inverted.rgba[i + c] = static_cast<uint8_t>(255 - input.rgba[i + c]);
        }
    }
    constexpr int kFrames = 20;
    void* share = ShaderCompiler::instance().getShareContext();
    std::atomic<bool> go{false};
    std::atomic<int> exportBad{0};
    std::thread exporter([&] {
        LutMgr::setOffscreenRendering(true);
        // Created and made current on the exporting thread itself, with the compile context as its
        // share context, so both threads can use the same textures and programs.
        std::unique_ptr<CGLDevice> device(genGLDevice(share, true, false));
        device->makeCurrent();
        {
            // The inner block destroys the renderer while this thread's context is still current;
            // doneCurrent() may only follow after it, since the texture holders free their GL
            // names on destruction.
            LutRenderer renderer(input);
            CVideoLUT filter(mgr.get());
            filter.setLut(invertName, nullptr);
            // At 0.999 the ungraded part adds at most 0.001 * 255, about a quarter of a step, so
            // the fully inverted reference still holds within one.
            filter.setStrength(0.999f, nullptr);  // the two-pass mix
            // Holds the export frames back until the preview has its renderer and LUT ready, so
            // that the two loops can overlap.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kFrames; ++i) {
                const auto out = renderer.frame(filter);
                if (!out || maxDifference(*out, inverted) > 1) {
                    ++exportBad;
                }
            }
        }
        device->doneCurrent();
    });
    int previewBad = 0;
    {
        LutRenderer renderer(input);
        CVideoLUT filter(mgr.get());
        filter.setLut(swapName, nullptr);
        go.store(true);
        for (int i = 0; i < kFrames; ++i) {
            const auto out = renderer.frame(filter);
            // A declined frame counts as bad, and testing it first keeps the empty result from
            // being dereferenced.
            previewBad += !out || maxDifference(*out, swapped) > 1 ? 1 : 0;
        }
    }
    // The thread uses locals of this test by reference, so it has to end before they go away and
    // before its count is read.
    exporter.join();
    EXPECT_EQ(previewBad, 0);
    EXPECT_EQ(exportBad.load(), 0);
}

}  // namespace
