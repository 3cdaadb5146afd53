// The renderer's short way for a clip whose only changes are colour filters, over real GL (EGL
// surfaceless on llvmpipe), the clips' real attribute chain and real filter programs: the picture is
// converted once at the output's size and the filters run there, the last one straight into the
// output; the result matches the chain's full composite. Every tree that changes more goes through
// the chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CountingChain.h"
#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "gl/YuvToRgba.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CVignetteEditor.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kW = 64;
constexpr int kH = 36;

class ColourFilteredClipRender : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (current_) {
            CVideoAttribute::createBuiltinPrograms();
        }
    }
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderers_.clear();
        }
        for (FrameNode* node : roots_) {
            FrameNode::deleteNode(&node);
        }
        GlFixture::TearDown();
    }

    CFrameRenderer& renderer(bool shortWay, CountingChain** chainOut, bool readBack = false,
                             bool colourOnProcessor = true) {
        auto chain = std::make_unique<CountingChain>(ShortWays{shortWay, false, shortWay, false, colourOnProcessor});
        *chainOut = chain.get();
        renderers_.push_back(std::make_unique<CFrameRenderer>(readBack, std::move(chain)));
        renderers_.back()->setCanvasSize(kW, kH);
        return *renderers_.back();
    }
    // A clip attribute laid over the whole canvas as the player sets it up.
    CVideoAttribute& attribute(const std::function<void(CVideoAttribute&)>& change) {
        attributes_.push_back(std::make_unique<CVideoAttribute>(nullptr, 0));
        CVideoAttribute& a = *attributes_.back();
        a.initBaseInfo(false, kW, kH, {kW, kH}, 0);
        change(a);
        return a;
    }
    // A media node holding `frame`, uploaded into a texture of its own, shown through `a`.
    FrameNode* media(AVFrame* frame, CVideoAttribute* a) {
        auto* node = new FrameNode();
        node->frame = frame;
        node->videoAttribute = a;
        textures_.push_back(std::make_unique<VideoTexture>(false));
        node->setTexture(textures_.back().get());
        node->getTexture()->upload(node);
        return node;
    }
    FrameNode* group(std::vector<FrameNode*> children) {
        auto* node = new FrameNode();
        node->isGroup = true;
        node->children = std::move(children);
        textures_.push_back(std::make_unique<VideoTexture>(false));
        node->setTexture(textures_.back().get());
        return node;
    }
    FrameNode* root(FrameNode* node) {
        roots_.push_back(node);
        return node;
    }
    AVFrame* testsrc2(int width, int height) {
        AVFrame* frame = testsrc2Frame(AV_PIX_FMT_YUV420P, width, height, folder_.Path());
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // The picture a renderer drew for `tree` at (width, height). With read-back on, the tree is drawn
    // twice so that the output handed out holds the first drawing.
    std::vector<uint8_t> draw(CFrameRenderer& r, FrameNode* tree, int width, int height) {
        EXPECT_TRUE(r.render(tree, width, height, {}, 1.0));
        if (r.isReadBack()) {
            EXPECT_TRUE(r.render(tree, width, height, {}, 1.0));
        }
        EXPECT_EQ(r.getOutputTexture()->getWidth(), width);
        EXPECT_EQ(r.getOutputTexture()->getHeight(), height);
        return readTexture(r.getOutputTexture());
    }

    fwtest::TempFolder folder_;
    std::vector<std::unique_ptr<CFrameRenderer>> renderers_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<std::unique_ptr<CVideoAttribute>> attributes_;
    std::vector<FrameNode*> roots_;
};

// The pixels of two RGBA pictures whose red, green or blue differ by more than a level.
size_t pixelsBeyondALevel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 1) {
                ++count;
                break;
            }
        }
    }
    return count + (a.size() == b.size() ? 0 : a.size() + b.size());
}

const auto kBrightness = [](CVideoAttribute& a) { a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0); };
// Settings that take the colour editor's general program: white balance, tone ranges and one HSL range.
const auto kColourEditor = [](CVideoAttribute& a) {
    a.setColorValue(CColorEditor::kTemperature, nullptr, 30.0);
    a.setColorValue(CColorEditor::kContrast, nullptr, 25.0);
    a.setColorValue(CColorEditor::kSaturation, nullptr, -30.0);
    a.setColorValue(CColorEditor::kHighlights, nullptr, -40.0);
    a.setHSL(CColorEditor::kRed, CColorEditor::kSat, 50, nullptr);
};

// The short way draws what the chain draws: within a level where both convert texel for pixel, and
// within a few levels of one linear resampling on smooth pictures where the chain filters at the
// picture's size and reduces or magnifies afterwards, the short way the other way round.
TEST_F(ColourFilteredClipRender, AColourChangedClipIsConvertedOnceAndMatchesTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        std::function<FrameNode*()> tree;
        int viewWidth;
        int viewHeight;
        bool readBack;
        int largest;  // the largest channel difference allowed
        double mean;  // the mean channel difference allowed
    };
    auto clip = [&](AVFrame* frame, const std::function<void(CVideoAttribute&)>& change) {
        return media(frame, &attribute(change));
    };
    const Case cases[] = {
        {"brightness, a real testsrc2 picture in a view of the canvas size",
         [&] { return clip(testsrc2(kW, kH), kBrightness); }, kW, kH, false, 1, 0.05},
        {"the colour editor's general program, testsrc2 in a view of the canvas size",
         [&] { return clip(testsrc2(kW, kH), kColourEditor); }, kW, kH, false, 1, 0.05},
        {"brightness, a smooth picture in a view of half the canvas",
         [&] { return clip(gradientFrame(AV_PIX_FMT_YUV420P, kW, kH), kBrightness); }, kW / 2, kH / 2, false, 4, 1.0},
        // Its contrast steepens the levels by about a fifth, and with them the resampling's differences.
        {"the colour editor, a smooth picture in a view of half the canvas",
         [&] { return clip(gradientFrame(AV_PIX_FMT_YUV420P, kW, kH), kColourEditor); }, kW / 2, kH / 2, false, 5, 1.0},
        {"brightness, a smooth picture magnified to the canvas",
         [&] { return clip(gradientFrame(AV_PIX_FMT_YUV420P, kW / 2, kH / 2), kBrightness); }, kW, kH, false, 4, 1.0},
        {"brightness on a track of one clip",
         [&] { return group({clip(testsrc2(kW, kH), kBrightness)}); }, kW, kH, false, 1, 0.05},
        {"brightness, a flat NV12 picture",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_NV12, kW, kH);
             fillYuv8(frame, 81, 90, 240);
             return clip(frame, kBrightness);
         },
         kW, kH, false, 1, 0.05},
        {"the colour editor, a flat 10-bit picture",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kW, kH);
             fillYuv10(frame, 500, 300, 700);
             return clip(frame, kColourEditor);
         },
         kW, kH, false, 1, 0.05},
        {"the colour editor for an export's read-back",
         [&] { return clip(testsrc2(kW, kH), kColourEditor); }, kW, kH, true, 1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(c.tree());
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast, c.readBack);
        const std::vector<uint8_t> shortWay = draw(direct, tree, c.viewWidth, c.viewHeight);
        EXPECT_EQ(fast->renders, 0) << "the short way ran the full chain";
        EXPECT_GE(fast->colourRuns + fast->processorChanges, 1);
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full, c.readBack);
        const std::vector<uint8_t> chain = draw(composited, tree, c.viewWidth, c.viewHeight);
        EXPECT_GE(full->renders, 1);
        const PictureDifference d = comparePictures(shortWay, chain);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
        for (size_t i = 3; i < shortWay.size(); i += 4) {
            ASSERT_EQ(shortWay[i], 255) << "pixel " << i / 4;
        }
        // The filters changed the picture: the same clip drawn untouched differs.
        CountingChain* plain = nullptr;
        CFrameRenderer& untouched = renderer(true, &plain);
        CVideoAttribute* own = nullptr;
        FrameNode* clipNode = tree->isGroup ? tree->children.front() : tree;
        std::swap(own, clipNode->videoAttribute);
        const std::vector<uint8_t> before = draw(untouched, tree, c.viewWidth, c.viewHeight);
        std::swap(own, clipNode->videoAttribute);
        EXPECT_GT(comparePictures(before, shortWay).largest, 8);
    }
}

// The colour editor's settings are made by the processor as it converts the picture, straight into
// the output, those its plain program draws (no white balance, tone range or HSL shift) and those of
// its general program alike: no filter pass runs, and the picture is the chain's within a level.
// Over every colour a noise picture holds, each setting alone at both ends of its range (each tone
// control's two curves, each HSL range's three shifts) and together; the plain loops and the AVX2
// ones write the same bytes. A 10-bit picture and the export's read-back keep the filters' programs.
TEST_F(ColourFilteredClipRender, ColourEditorSettingsAreMadeAsThePictureIsConverted) {
    FW_GL_CONTEXT_OR_SKIP();
    using Change = std::function<void(CVideoAttribute&)>;
    auto value = [](int type, double v) -> Change {
        return [type, v](CVideoAttribute& a) { a.setColorValue(type, nullptr, v); };
    };
    const Change together = [](CVideoAttribute& a) {
        a.setColorValue(CColorEditor::kBrightness, nullptr, 15.0);
        a.setColorValue(CColorEditor::kContrast, nullptr, 30.0);
        a.setColorValue(CColorEditor::kExposure, nullptr, -20.0);
        a.setColorValue(CColorEditor::kSaturation, nullptr, 40.0);
        a.setColorValue(CColorEditor::kVibrance, nullptr, 25.0);
        a.setColorValue(CColorEditor::kTint, nullptr, 12.25);
    };
    // Beyond the offered ranges: bounded as the program receives them.
    const Change outOfRange = [](CVideoAttribute& a) {
        a.setColorValue(CColorEditor::kBrightness, nullptr, 400.0);
        a.setColorValue(CColorEditor::kContrast, nullptr, -1000.0);
    };
    auto hsl = [](int range, int component, int v) -> Change {
        return [range, component, v](CVideoAttribute& a) { a.setHSL(range, component, v, nullptr); };
    };
    const Change everything = [&together](CVideoAttribute& a) {
        together(a);
        a.setColorValue(CColorEditor::kTemperature, nullptr, -45.5);
        a.setColorValue(CColorEditor::kHighlights, nullptr, 35.0);
        a.setColorValue(CColorEditor::kShadows, nullptr, -25.0);
        a.setColorValue(CColorEditor::kWhites, nullptr, 20.0);
        a.setColorValue(CColorEditor::kBlacks, nullptr, -30.0);
        for (int range = CColorEditor::kRed; range <= CColorEditor::kPurple; ++range) {
            a.setHSL(range, CColorEditor::kHue, 10 * range - 30, nullptr);
            a.setHSL(range, CColorEditor::kSat, 40 - 15 * range, nullptr);
            a.setHSL(range, CColorEditor::kLum, range % 2 == 0 ? 25 : -20, nullptr);
        }
    };
    const Change darkLifted = [](CVideoAttribute& a) {
        a.setColorValue(CColorEditor::kBrightness, nullptr, -60.0);
        a.setColorValue(CColorEditor::kContrast, nullptr, 40.0);
        for (int range = CColorEditor::kRed; range <= CColorEditor::kPurple; ++range) {
            a.setHSL(range, CColorEditor::kLum, 100, nullptr);
            a.setHSL(range, CColorEditor::kSat, 60, nullptr);
        }
    };
    struct Case {
        const char* name;
        Change change;
        bool general = false;  // the general program's settings
    };
    const Case cases[] = {
        {"brightness +20", kBrightness},
        {"brightness -100", value(CColorEditor::kBrightness, -100.0)},
        {"contrast +100", value(CColorEditor::kContrast, 100.0)},
        {"contrast -60", value(CColorEditor::kContrast, -60.0)},
        {"exposure +50", value(CColorEditor::kExposure, 50.0)},
        {"exposure -100", value(CColorEditor::kExposure, -100.0)},
        {"saturation -100", value(CColorEditor::kSaturation, -100.0)},
        {"saturation +80", value(CColorEditor::kSaturation, 80.0)},
        {"vibrance +100", value(CColorEditor::kVibrance, 100.0)},
        {"vibrance -50", value(CColorEditor::kVibrance, -50.0)},
        {"tint +30.5", value(CColorEditor::kTint, 30.5)},
        {"tint -100", value(CColorEditor::kTint, -100.0)},
        {"all six together", together},
        {"values beyond their ranges", outOfRange},
        {"temperature +30", value(CColorEditor::kTemperature, 30.0), true},
        {"temperature -100", value(CColorEditor::kTemperature, -100.0), true},
        {"temperature +100", value(CColorEditor::kTemperature, 100.0), true},
        {"temperature -12.5", value(CColorEditor::kTemperature, -12.5), true},
        {"highlights +60", value(CColorEditor::kHighlights, 60.0), true},
        {"highlights -40", value(CColorEditor::kHighlights, -40.0), true},
        {"shadows +100", value(CColorEditor::kShadows, 100.0), true},
        {"shadows -70", value(CColorEditor::kShadows, -70.0), true},
        {"whites +80", value(CColorEditor::kWhites, 80.0), true},
        {"whites -100", value(CColorEditor::kWhites, -100.0), true},
        {"blacks +40", value(CColorEditor::kBlacks, 40.0), true},
        {"blacks -100", value(CColorEditor::kBlacks, -100.0), true},
        {"red saturation +50", hsl(CColorEditor::kRed, CColorEditor::kSat, 50), true},
        {"orange hue -30", hsl(CColorEditor::kOrange, CColorEditor::kHue, -30), true},
        {"yellow lightness +40", hsl(CColorEditor::kYellow, CColorEditor::kLum, 40), true},
        {"green hue +30", hsl(CColorEditor::kGreen, CColorEditor::kHue, 30), true},
        {"cyan saturation -100", hsl(CColorEditor::kCyan, CColorEditor::kSat, -100), true},
        {"blue lightness -60", hsl(CColorEditor::kBlue, CColorEditor::kLum, -60), true},
        {"purple hue +100", hsl(CColorEditor::kPurple, CColorEditor::kHue, 100), true},
        {"the general program's settings together", kColourEditor, true},
        {"every stage at once", everything, true},
        // Channels below zero after the brightness reach the HSL ranges unclamped.
        {"dark channels lifted by a range", darkLifted, true},
    };
    const std::function<AVFrame*()> pictures[] = {
        [&] { return testsrc2(kW, kH); },
        [] { return noiseFrame(AV_PIX_FMT_YUV420P, kW, kH, 7); },
        [] { return noiseFrame(AV_PIX_FMT_NV12, kW, kH, 11); },
        [] { return gradientFrame(AV_PIX_FMT_YUV420P, kW, kH); },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoAttribute& settings = attribute(c.change);
        for (const auto& picture : pictures) {
            FrameNode* tree = root(media(picture(), &settings));
            std::vector<uint8_t> processor[2];
            for (const bool avx2 : {true, false}) {
                yuvrgba::setAvx2Allowed(avx2);
                CountingChain* fast = nullptr;
                CFrameRenderer& direct = renderer(true, &fast);
                processor[avx2 ? 0 : 1] = draw(direct, tree, kW, kH);
                EXPECT_EQ(fast->renders, 0);
                EXPECT_EQ(fast->colourRuns, 0) << "a filter pass ran";
                EXPECT_GE(fast->processorChanges, 1);
            }
            yuvrgba::setAvx2Allowed(true);
            EXPECT_EQ(processor[0], processor[1]) << "the AVX2 loop and the plain one differ";
            CountingChain* full = nullptr;
            CFrameRenderer& composited = renderer(false, &full);
            const std::vector<uint8_t> chain = draw(composited, tree, kW, kH);
            EXPECT_GE(full->renders, 1);
            // The filters' programs after the same conversion: the arithmetic alone.
            CountingChain* programs = nullptr;
            CFrameRenderer& onGl = renderer(true, &programs, false, false);
            const std::vector<uint8_t> afterConversion = draw(onGl, tree, kW, kH);
            EXPECT_GE(programs->colourRuns, 1);
            for (const std::vector<uint8_t>* reference : {&chain, &afterConversion}) {
                const PictureDifference d = comparePictures(processor[0], *reference);
                EXPECT_LE(d.mean, 0.05);
                if (!c.general) {
                    EXPECT_LE(d.largest, 1);
                }
                // The general program's HSL ranges jump where the red one wraps (hue 0.06) and
                // where the orange one ends (0.24): at such a pixel a last-place difference picks
                // the side, in the program as here. Its tone curves and HSL shifts also steepen the
                // chain's conversion's differences of a level.
                EXPECT_LE(pixelsBeyondALevel(processor[0], *reference), processor[0].size() / 4 / 1000);
            }
            for (size_t i = 3; i < processor[0].size(); i += 4) {
                ASSERT_EQ(processor[0][i], 255) << "pixel " << i / 4;
            }
        }
    }

    // Settings and pictures that keep the filters' programs, each drawn as the chain draws it.
    struct Kept {
        const char* name;
        Change change;
        std::function<AVFrame*()> picture;
        bool readBack;
    };
    const Kept kept[] = {
        {"the general program on a 10-bit picture", kColourEditor,
         [] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kW, kH);
             fillYuv10(frame, 500, 300, 700);
             return frame;
         },
         false},
        {"the general program for an export's read-back", kColourEditor, [&] { return testsrc2(kW, kH); }, true},
        {"brightness on a 10-bit picture", kBrightness,
         [] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kW, kH);
             fillYuv10(frame, 500, 300, 700);
             return frame;
         },
         false},
        {"brightness for an export's read-back", kBrightness, [&] { return testsrc2(kW, kH); }, true},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(media(c.picture(), &attribute(c.change)));
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast, c.readBack);
        const std::vector<uint8_t> shortWay = draw(direct, tree, kW, kH);
        EXPECT_EQ(fast->renders, 0);
        EXPECT_GE(fast->colourRuns, 1) << "the filters' programs did not run";
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full, c.readBack);
        const PictureDifference d = comparePictures(shortWay, draw(composited, tree, kW, kH));
        EXPECT_LE(d.largest, 1);
        EXPECT_LE(d.mean, 0.05);
    }
}

// On a real picture with sharp colour edges in a smaller view, the short way converts at the view's
// size, as the untouched clip's short way does, where the chain converts at the picture's size and
// reduces afterwards: the two differ at the edges by the conversion's resampling. The filters add
// nothing to that difference but what their own slope makes of it.
TEST_F(ColourFilteredClipRender, OnARealPictureInASmallerViewTheFiltersAddNothingToTheResampling) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        std::function<void(CVideoAttribute&)> change;
        int viewWidth;
        int viewHeight;
        double slope;  // how much the filters steepen differences between levels, at most
    };
    const Case cases[] = {
        {"brightness, half the canvas", kBrightness, kW / 2, kH / 2, 1.0},
        {"the colour editor, half the canvas", kColourEditor, kW / 2, kH / 2, 1.25},
        {"brightness, 40 x 24", kBrightness, 40, 24, 1.0},
    };
    auto shortAndChain = [&](FrameNode* tree, int width, int height, int* chainRuns) {
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast);
        const std::vector<uint8_t> shortWay = draw(direct, tree, width, height);
        EXPECT_EQ(fast->renders, 0);
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full);
        const std::vector<uint8_t> chain = draw(composited, tree, width, height);
        *chainRuns = full->renders;
        return comparePictures(shortWay, chain);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVFrame* frame = testsrc2(kW, kH);
        ASSERT_NE(frame, nullptr);
        FrameNode* untouched = root(media(av_frame_clone(frame), nullptr));
        FrameNode* filtered = root(media(frame, &attribute(c.change)));
        int runs = 0;
        const PictureDifference conversion = shortAndChain(untouched, c.viewWidth, c.viewHeight, &runs);
        const PictureDifference d = shortAndChain(filtered, c.viewWidth, c.viewHeight, &runs);
        EXPECT_GE(runs, 1);
        EXPECT_LE(d.mean, conversion.mean * c.slope + 0.5);
        EXPECT_LE(d.largest, static_cast<int>(conversion.largest * c.slope) + 4);
    }
}

// A LUT chosen for the clip, at full strength and mixed with the picture, runs at the output's size
// and comes out as the chain draws it; after it, a frame for the chain starts from a cleared output.
TEST_F(ColourFilteredClipRender, ALutRunsAtTheOutputsSizeAndMatchesTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    ScratchDir dir;
    fwtest::LutEnvironment env(dir.path(), FW_TEST_STAGE_DIR);
    LutMgr& luts = LutMgr::instance();
    luts.loadConfig();
    fwtest::writeText(dir / "swap.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    std::string name;
    CVideoAttribute& lut = attribute([&](CVideoAttribute& a) { name = a.importLutFile(dir / "swap.cube", ""); });
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(lut.getVideoLUT()->isValid());
    CVideoAttribute& mixed = attribute([&](CVideoAttribute& a) {
        a.setLut(name, nullptr);
        a.setLutStrength(nullptr, 0.6f);
        kBrightness(a);
    });
    struct Case {
        const char* name;
        CVideoAttribute* attribute;
        std::function<AVFrame*()> frame;
        int viewWidth;
        int viewHeight;
        int largest;
        double mean;
    };
    const Case cases[] = {
        {"full strength, testsrc2 at the canvas size", &lut,
         [&] { return testsrc2(kW, kH); }, kW, kH, 1, 0.05},
        {"60 % with brightness, testsrc2 at the canvas size", &mixed,
         [&] { return testsrc2(kW, kH); }, kW, kH, 1, 0.05},
        {"full strength, a smooth picture in a smaller view", &lut,
         [] { return gradientFrame(AV_PIX_FMT_YUV420P, kW, kH); }, kW / 2, kH / 2, 4, 1.0},
        {"60 % with brightness, a smooth picture in a smaller view", &mixed,
         [] { return gradientFrame(AV_PIX_FMT_YUV420P, kW, kH); }, kW / 2, kH / 2, 4, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(media(c.frame(), c.attribute));
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast);
        const std::vector<uint8_t> shortWay = draw(direct, tree, c.viewWidth, c.viewHeight);
        EXPECT_EQ(fast->renders, 0);
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full);
        const std::vector<uint8_t> chain = draw(composited, tree, c.viewWidth, c.viewHeight);
        const PictureDifference d = comparePictures(shortWay, chain);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
    }
    // Red and blue trade places through the short way.
    {
        AVFrame* red = makeFrame(AV_PIX_FMT_YUV420P, kW, kH);
        fillYuv8(red, 81, 90, 240);
        CountingChain* chain = nullptr;
        CFrameRenderer& r = renderer(true, &chain);
        r.setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        const Rgba swapped = pixelAt(draw(r, root(media(red, &lut)), kW, kH), kW, kW / 2, kH / 2);
        EXPECT_EQ(chain->renders, 0);
        EXPECT_LT(swapped.r, 40);
        EXPECT_GT(swapped.b, 200);
        // A clear RGBA picture next: the chain's way, blended over an output cleared again.
        AVFrame* clear = makeFrame(AV_PIX_FMT_RGBA, kW, kH);
        for (int y = 0; y < kH; ++y) {
            std::fill_n(clear->data[0] + static_cast<ptrdiff_t>(y) * clear->linesize[0], kW * 4, uint8_t{0});
        }
        const Rgba after = pixelAt(draw(r, root(media(clear, nullptr)), kW, kH), kW, kW / 2, kH / 2);
        EXPECT_EQ(chain->renders, 1);
        EXPECT_LT(after.b, 16) << "the earlier picture shows through";
        EXPECT_EQ(after.a, 255);
    }
    ShaderCompiler::instance().doneCurrent();
    lut.deleteLut(name, "");
    ShaderCompiler::instance().makeCurrent();
    luts.stop();
}

// A LUT's own program (a trilinear 3D lattice, after the file's domain when it has one) is run by the
// processor as the picture is converted, without its pass: for every shape of table the picture is
// the chain's within a level, and the processor's colours are the file's own lattice read in double
// (an independent trilinear reading of the values written) within a level. Tables whose program
// does more (a shaper curve before the lattice) keep their pass.
TEST_F(ColourFilteredClipRender, ALutsLatticeIsMadeOnTheProcessorAsItsProgramDrawsIt) {
    FW_GL_CONTEXT_OR_SKIP();
    ScratchDir dir;
    fwtest::LutEnvironment env(dir.path(), FW_TEST_STAGE_DIR);
    LutMgr& luts = LutMgr::instance();
    luts.loadConfig();
    using Colour = std::array<double, 3>;
    const fwtest::LutFunction warm = fwtest::warmLook;
    // Steep, crossing and beyond 0..1: neighbouring cells differ a lot.
    const fwtest::LutFunction strong = [](double r, double g, double b) -> Colour {
        return {1.2 * g * g - 0.1, 1.0 - std::sqrt(b), 0.5 + 0.6 * std::sin(6.0 * r)};
    };
    struct Shape {
        const char* name;
        int size;
        fwtest::LutFunction f;
        std::optional<std::pair<Colour, Colour>> domain;  // DOMAIN_MIN, DOMAIN_MAX
        float strength;
    };
    const Shape shapes[] = {
        {"17 points, identity", 17, fwtest::identityColour, std::nullopt, 1.0f},
        {"17 points, warm", 17, warm, std::nullopt, 1.0f},
        {"33 points, strong", 33, strong, std::nullopt, 1.0f},
        {"65 points, strong", 65, strong, std::nullopt, 1.0f},
        {"2 points, red and blue swapped", 2, fwtest::swapRedBlue, std::nullopt, 1.0f},
        {"17 points, strong over a domain", 17, strong, std::make_pair(Colour{-0.1, 0.0, 0.05}, Colour{1.2, 1.0, 0.9}),
         1.0f},
        {"33 points, warm at 35 %", 33, warm, std::nullopt, 0.35f},
    };
    // The file's lattice read trilinearly in double at a colour of 0..1.
    auto independent = [](const Shape& shape, Colour c) {
        const int n = shape.size;
        std::array<double, 3> out{};
        std::array<int, 3> cell{};
        std::array<double, 3> weight{};
        for (size_t k = 0; k < 3; ++k) {
            double x = c[k];
            if (shape.domain) {
                x = (x - shape.domain->first[k]) / (shape.domain->second[k] - shape.domain->first[k]);
            }
            const double u = std::clamp(x, 0.0, 1.0) * (n - 1);
            cell[k] = std::min(static_cast<int>(u), n - 2);
            weight[k] = u - cell[k];
        }
        for (int corner = 0; corner < 8; ++corner) {
            double w = 1.0;
            std::array<int, 3> at{};
            for (size_t k = 0; k < 3; ++k) {
                const int up = (corner >> k) & 1;
                at[k] = cell[k] + up;
                w *= up ? weight[k] : 1.0 - weight[k];
            }
            // The lattice point as the file holds it: six decimals.
            Colour p{at[0] / double(n - 1), at[1] / double(n - 1), at[2] / double(n - 1)};
            if (shape.domain) {
                for (size_t k = 0; k < 3; ++k) {
                    p[k] = shape.domain->first[k] + p[k] * (shape.domain->second[k] - shape.domain->first[k]);
                }
            }
            const Colour v = shape.f(p[0], p[1], p[2]);
            for (size_t k = 0; k < 3; ++k) {
                out[k] += w * std::round(v[k] * 1e6) / 1e6;
            }
        }
        return out;
    };
    const std::function<AVFrame*()> pictures[] = {
        [&] { return testsrc2(kW, kH); },
        [] { return noiseFrame(AV_PIX_FMT_YUV420P, kW, kH, 5); },
        [] { return noiseFrame(AV_PIX_FMT_NV12, kW, kH, 9); },
    };
    int index = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::string text = fwtest::cubeText(shape.size, shape.f);
        if (shape.domain) {
            char line[160];
            const auto& [low, high] = *shape.domain;
            std::snprintf(line, sizeof line, "DOMAIN_MIN %g %g %g\nDOMAIN_MAX %g %g %g\n", low[0], low[1], low[2],
                          high[0], high[1], high[2]);
            // The lattice's points are the function at the domain's colours.
            const fwtest::LutFunction over = [f = shape.f, low, high](double r, double g, double b) {
                return f(low[0] + r * (high[0] - low[0]), low[1] + g * (high[1] - low[1]), low[2] + b * (high[2] - low[2]));
            };
            text = fwtest::cubeText(shape.size, over);
            text.insert(text.find('\n') + 1, line);
        }
        const std::string file = dir / ("shape" + std::to_string(index++) + ".cube");
        fwtest::writeText(file, text);
        std::string name;
        CVideoAttribute& a = attribute([&](CVideoAttribute& v) {
            name = v.importLutFile(file, "");
            v.setLutStrength(nullptr, shape.strength);
        });
        ASSERT_FALSE(name.empty());
        const std::function<void(uint8_t*, int)> change = a.getVideoLUT()->processorChange();
        ASSERT_TRUE(change) << "no processor form";
        // Against the independent reading, over a lattice of levels 0, 5, .., 255 per channel.
        std::vector<uint8_t> levels;
        for (int r = 0; r <= 255; r += 5) {
            for (int g = 0; g <= 255; g += 5) {
                for (int b = 0; b <= 255; b += 5) {
                    levels.insert(levels.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 255});
                }
            }
        }
        std::vector<uint8_t> changed = levels;
        change(changed.data(), static_cast<int>(changed.size() / 4));
        int worst = 0;
        for (size_t i = 0; i < levels.size(); i += 4) {
            const Colour c{levels[i] / 255.0, levels[i + 1] / 255.0, levels[i + 2] / 255.0};
            const Colour lut = independent(shape, c);
            for (size_t k = 0; k < 3; ++k) {
                const double own = c[k] + shape.strength * (std::round(std::clamp(lut[k], 0.0, 1.0) * 255.0) / 255.0 - c[k]);
                worst = std::max(worst, std::abs(int(changed[i + k]) - int(std::lround(own * 255.0))));
            }
            ASSERT_EQ(changed[i + 3], 255);
        }
        EXPECT_LE(worst, 1) << "the processor's colours are not the file's";
        // Against the chain's pass, on real and noise pictures.
        for (const auto& picture : pictures) {
            FrameNode* tree = root(media(picture(), &a));
            CountingChain* fast = nullptr;
            CFrameRenderer& direct = renderer(true, &fast);
            const std::vector<uint8_t> processor = draw(direct, tree, kW, kH);
            EXPECT_EQ(fast->renders, 0);
            EXPECT_EQ(fast->colourRuns, 0) << "the LUT's pass ran";
            EXPECT_GE(fast->processorChanges, 1);
            CountingChain* full = nullptr;
            CFrameRenderer& composited = renderer(false, &full);
            const PictureDifference d = comparePictures(processor, draw(composited, tree, kW, kH));
            EXPECT_GE(full->renders, 1);
            EXPECT_LE(d.largest, 1);
            EXPECT_LE(d.mean, 0.05);
        }
    }
    // A shaper curve before the lattice: the program does more than the processor's form.
    {
        std::string text = "LUT_1D_SIZE 5\nLUT_3D_SIZE 2\n";
        for (int i = 0; i < 5; ++i) {
            const double v = std::sqrt(i / 4.0);
            text += std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v) + "\n";
        }
        text += fwtest::cubeText(2, fwtest::swapRedBlue).substr(std::string("LUT_3D_SIZE 2\n").size());
        fwtest::writeText(dir / "shaper.cube", text);
        std::string name;
        CVideoAttribute& a = attribute([&](CVideoAttribute& v) { name = v.importLutFile(dir / "shaper.cube", ""); });
        ASSERT_FALSE(name.empty());
        EXPECT_FALSE(a.getVideoLUT()->processorChange());
        FrameNode* tree = root(media(testsrc2(kW, kH), &a));
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast);
        const std::vector<uint8_t> shortWay = draw(direct, tree, kW, kH);
        EXPECT_GE(fast->colourRuns, 1) << "the LUT's pass did not run";
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full);
        EXPECT_LE(comparePictures(shortWay, draw(composited, tree, kW, kH)).largest, 1);
    }
    ShaderCompiler::instance().doneCurrent();
    luts.stop();
    ShaderCompiler::instance().makeCurrent();
}

// Trees the short way leaves to the chain: each places the picture elsewhere, changes its alpha,
// draws from neighbouring pixels or composites more than one clip.
TEST_F(ColourFilteredClipRender, EveryTreeThatChangesMoreGoesThroughTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    auto with = [&](const std::function<void(CVideoAttribute&)>& more) {
        return &attribute([&](CVideoAttribute& a) {
            kBrightness(a);
            more(a);
        });
    };
    CVideoAttribute* moved = with([](CVideoAttribute& a) { a.setPos(nullptr, 0.3, 0.5); });
    CVideoAttribute* scaled = with([](CVideoAttribute& a) { a.setScale(nullptr, 0.5); });
    CVideoAttribute* halfOpaque = with([](CVideoAttribute& a) { a.setBlendOpacity(nullptr, 0.5); });
    CVideoAttribute* cropped = with([](CVideoAttribute& a) {
        a.startCrop(nullptr, nullptr, nullptr, nullptr, true);
        a.setCropWidth(-1.0, 32.0);
        a.setCropHeight(-1.0, 18.0);
        a.stopCrop();
    });
    CVideoAttribute* sharpened = with([](CVideoAttribute& a) { a.setSharpenEnable(true); });
    CVideoAttribute* vignette = with([](CVideoAttribute& a) { a.setVignetteParam(CVignetteEditor::kAmount, -40, nullptr); });
    CVideoAttribute* keyed = with([](CVideoAttribute& a) {
        a.setChromaKeyEnable(true);
        a.setChromaKeyColor(0, 255, 0, nullptr);
    });
    CVideoAttribute* brightness = with([](CVideoAttribute&) {});
    struct Case {
        const char* name;
        std::function<FrameNode*()> tree;
        int ctrlMask;
    };
    auto clip = [&](CVideoAttribute* a) { return media(testsrc2(kW, kH), a); };
    const Case cases[] = {
        {"moved", [&] { return clip(moved); }, 0xffff},
        {"scaled", [&] { return clip(scaled); }, 0xffff},
        {"half opaque", [&] { return clip(halfOpaque); }, 0xffff},
        {"cropped", [&] { return clip(cropped); }, 0xffff},
        {"sharpened (reads neighbouring pixels)", [&] { return clip(sharpened); }, 0xffff},
        {"vignetted (depends on the pixel's place)", [&] { return clip(vignette); }, 0xffff},
        {"chroma keyed (changes alpha)", [&] { return clip(keyed); }, 0xffff},
        {"rotated by its stream",
         [&] {
             FrameNode* node = clip(brightness);
             node->rotation = 90;
             return node;
         },
         0xffff},
        {"an RGBA picture", [&] { return media(makeFrame(AV_PIX_FMT_RGBA, kW, kH), brightness); }, 0xffff},
        {"larger than the canvas", [&] { return media(testsrc2(kW * 2, kH * 2), brightness); }, 0xffff},
        {"under a control mask", [&] { return clip(brightness); }, 0x1},
        {"two clips on one track", [&] { return group({clip(brightness), clip(brightness)}); }, 0xffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(c.tree());
        CountingChain* chain = nullptr;
        CFrameRenderer& r = renderer(true, &chain);
        r.setCtrlMask(c.ctrlMask);
        EXPECT_TRUE(r.render(tree, kW, kH, {}, 1.0));
        EXPECT_GE(chain->renders, 1);
    }
}

}  // namespace
