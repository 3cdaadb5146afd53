// The video attribute's render path over real GL (EGL surfaceless on llvmpipe, 64x36 frames): the
// conversion to RGBA, the rotation and flip pass, the effect layers and the filters' own choices,
// and a crop with a LUT drawn through the attribute's own operations.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoLUT.h"
#include "vfilter/VfilterTestSupport.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// 64 x 36 is 16:9 with even sides, so the chroma planes of a 4:2:0 frame are exactly 32 x 18, and
// a centred 32 x 18 crop leaves whole-pixel margins of 16 and 9.
constexpr int kW = 64;
constexpr int kH = 36;

// An effect item that records where it drew and from what, and paints itself one colour.
class RecordingEffect : public IItemVideoEffect {
public:
    // The type decides what the chain hands over: in the tests below a VE_TYPE_BLEND layer also
    // receives the background texture, a VE_TYPE_FILTER layer only the picture. The green level
    // lies in 0..1 and comes back as a byte, so 0.25 and 0.75 tell two layers apart in the final
    // picture.
    RecordingEffect(int32_t type, float green) : type_(type), green_(green) {}
    bool Init() override { return true; }
    double GetDuration() override { return 1.0; }
    bool Cut(double, double) override { return true; }
    void StartCutLimit(double&, double&) override {}
    void EndCutLimit(double&, double&) override {}
    ObjectAttribute* Clone() override { return nullptr; }
    void CopyFrom(const ObjectAttribute*) override {}
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }
    void registerTimelineRefreshEvent(void*, RefreshFunc) override {}
    std::string getEffectId() override { return "recording"; }
    int32_t getType() override { return type_; }
    std::string getEffectName() override { return "recording"; }
    std::string getEffectDescribe() override { return ""; }
    int getAttachedFrameCount() override { return 0; }
    void setDuration(double) override {}
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    void handleEffect(uint32_t framebuffer, uint32_t, std::vector<uint32_t> texs, double progress, double,
                      int width, int height) override {
        // The draw target is asked of GL itself. The framebuffer argument is only a name; the
        // texture attached to it is what shows which work texture the chain chose for this layer.
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        GLint attached = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        // The result is recorded, not asserted, so each test decides after the render which of
        // these facts it checks.
        boundMatches = static_cast<uint32_t>(bound) == framebuffer;
        target = static_cast<GLuint>(attached);
        // The list arrives by value and is emptied here, so a subclass that needs the input
        // textures must read them before it calls this method.
        inputs = std::move(texs);
        seenProgress = progress;
        seenSize = {width, height};
        // A clear covers the attached texture whatever the viewport is, with no shader or geometry
        // involved. A green of 0.75 is stored as 0.75 * 255 = 191.
        glClearColor(0.0f, green_, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void copy(const IItemVideoEffect*) override {}
    void RefreshTiemLine() override {}

    bool boundMatches = false;
    // Zero is no texture's name in GL, so it means that the effect has not drawn yet.
    GLuint target = 0;
    std::vector<uint32_t> inputs;
    // Stays negative until the effect is called; the layers in these tests use progress values
    // from 0 to 1.
    double seenProgress = -1.0;
    std::pair<int, int> seenSize;

private:
    int32_t type_;
    float green_;
};

// The RGBA bytes of a GL texture of width x height, rows as GL stores them.
std::vector<uint8_t> readTexture(GLuint texture, int width, int height) {
    // This runs in the middle of a render when CapturingEffect calls it. It therefore borrows only
    // the read binding and puts it back, and the draw framebuffer that the effect is about to fill
    // stays bound throughout.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Four bytes per pixel without padding: a 64 x 36 texture gives 9216 bytes. The caller must
    // pass the texture's real size, as nothing here asks GL for it.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // The previous binding returns before the temporary framebuffer is deleted. Deleting a
    // framebuffer that is still bound would leave the default one bound instead.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return bytes;
}

// An effect that keeps the picture it is given (the chain's picture just before the transformer).
class CapturingEffect : public RecordingEffect {
public:
    // As a filter layer it is given the picture without the background. The green of 0 makes the
    // base class paint opaque black, so the captured bytes are the only trace of the picture.
    CapturingEffect() : RecordingEffect(VE_TYPE_FILTER, 0.0f) {}
    void handleEffect(uint32_t framebuffer, uint32_t vao, std::vector<uint32_t> texs, double progress,
                      double time, int width, int height) override {
        // The input has to be read before the base class call below, which takes over the texture
        // list and clears the target. With no input, pixels keeps its earlier content.
        if (!texs.empty()) {
            pixels = readTexture(texs[0], width, height);
        }
        RecordingEffect::handleEffect(framebuffer, vao, std::move(texs), progress, time, width, height);
    }
    std::vector<uint8_t> pixels;
};

// A picture in which every pixel differs from its neighbours.
AVFrame* gradientFrame() {
    // The caller owns the frame; render() takes it over and frees it.
    AVFrame* frame = makeFrame(AV_PIX_FMT_RGBA, kW, kH);
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < kW; ++x) {
            // No channel wraps around at 64 x 36: red ends at 63 * 4 = 252, green at 35 * 7 = 245,
            // and blue runs from 250 down to 250 - 126 - 35 = 89. A step to the right changes red
            // by 4 and a step down changes green by 7, so a shift by one pixel shows.
            row[x * 4] = static_cast<uint8_t>(x * 4);
            row[x * 4 + 1] = static_cast<uint8_t>(y * 7);
            row[x * 4 + 2] = static_cast<uint8_t>(250 - x * 2 - y);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

// Top half red, bottom half blue (rows of the frame as decoded, first row on top).
AVFrame* halvesFrame(int format) {
    AVFrame* frame = makeFrame(format, kW, kH);
    if (format == AV_PIX_FMT_RGBA) {
        for (int y = 0; y < kH; ++y) {
            // Rows are reached through linesize, since FFmpeg may pad them beyond width * 4 bytes.
            uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
            for (int x = 0; x < kW; ++x) {
                // Rows 0 to 17 are red, rows 18 to 35 blue.
                const bool top = y < kH / 2;
                row[x * 4] = top ? 255 : 0;
                row[x * 4 + 1] = 0;
                row[x * 4 + 2] = top ? 0 : 255;
                row[x * 4 + 3] = 255;
            }
        }
        return frame;
    }
    // YUV420P: BT.601-ish red and blue halves.
    for (int y = 0; y < kH; ++y) {
        const bool top = y < kH / 2;
        for (int x = 0; x < kW; ++x) {
            frame->data[0][y * frame->linesize[0] + x] = top ? 81 : 41;
        }
        // A chroma row serves two luma rows, so it is written on the even ones only. The border at
        // row 18 is even too: chroma row 9 is wholly blue and no chroma sample mixes the halves.
        if (y % 2 == 0) {
            for (int x = 0; x < kW / 2; ++x) {
                frame->data[1][(y / 2) * frame->linesize[1] + x] = top ? 90 : 240;
                frame->data[2][(y / 2) * frame->linesize[2] + x] = top ? 240 : 110;
            }
        }
    }
    return frame;
}

// Holds the textures that one render needs and keeps them for the whole test, so a test can
// compare the chain's result with them by address or by GL name. Several renders in one test reuse
// the same textures.
class VideoAttributeRender : public FilterGlFixture {
protected:
    // The picture is a copy in memory and stays valid. The pointer refers to a texture of the
    // fixture, whose content the next render may replace.
    struct Result {
        Picture picture;
        int width = 0;
        int height = 0;
        VideoTexture* drawn = nullptr;  // the work texture that holds the picture
    };

    // Uploads a frame of `format` into the node's source texture and runs the attribute's chain.
    Result render(CVideoAttribute& attribute, int format, int ctrlMask = kCtrlMaskFull,
                  std::vector<EffectLayer> effects = {}, int canvasWidth = kW, int canvasHeight = kH,
                  AVFrame* frame = nullptr) {
        // Either way the node owns the frame from here on, and it is freed below. A frame passed
        // in must match the given format, because the check after the render relies on that
        // parameter.
        node_.frame = frame != nullptr ? frame : halvesFrame(format);
        node_.clipEffects = std::move(effects);
        // The upload has to come before the chain runs, which starts from this texture.
        source_.texture->upload(&node_);
        // Passed by reference: they go in as the size of the source and come back as the size of
        // the finished picture, which the tests expect to equal the canvas.
        int width = kW;
        int height = kH;
        VideoTexture* drawn = attribute.render(&painter(), ctrlMask, fbo.get(), quad(), a_.get(),
                                               scratch_.get(), b_.get(), source_.get(), background_.get(),
                                               &node_, canvasWidth, canvasHeight, width, height);
        // A work texture, or the source itself when no pass changed an RGBA source.
        EXPECT_TRUE(drawn == a_.get() || drawn == b_.get() || (drawn == source_.get() && format == AV_PIX_FMT_RGBA));
        // The download happens at once, before another render can draw over the texture.
        Result result{download(drawn), width, height, drawn};
        // av_frame_free also sets the pointer to null, so the node keeps no dangling frame between
        // renders.
        av_frame_free(&node_.frame);
        // The layers point at effects that live on the test's stack; dropping them here keeps them
        // out of the next render.
        node_.clipEffects.clear();
        return result;
    }
    void fillBackground() {
        // Opaque white. A test that skips this call renders with a background texture that holds
        // no picture, and then a blend layer receives one input instead of two.
        upload(background_.get(), makePicture(kW, kH, [](int, int) { return Rgba{255, 255, 255, 255}; }));
    }

    void TearDown() override {
        // The textures go while the context is still current.
        for (TextureHolder* holder : {&source_, &a_, &b_, &scratch_, &background_}) {
            // Only a context that is current can release textures, so the base class, which ends
            // the GL session, is torn down last.
            if (current_) {
                holder->texture->releaseGL();
            }
        }
        FilterGlFixture::TearDown();
    }

    FrameNode node_;
    TextureHolder source_;
    TextureHolder a_;
    TextureHolder b_;
    TextureHolder scratch_;
    TextureHolder background_;
};

// Wide limits, because a YUV picture does not convert to pure 255 and 0. Green is ignored, and a
// colour can be neither red nor blue: white fails on its blue and black on its red.
bool isRed(const Rgba& c) {
    return c.r > 200 && c.b < 60;
}
bool isBlue(const Rgba& c) {
    return c.b > 200 && c.r < 60;
}

// No pass draws an untouched RGBA frame, not even a copy: the chain hands the source on as it is.
TEST_F(VideoAttributeRender, AnUntouchedRgbaFrameIsHandedOnWithoutAPass) {
    CVideoAttribute attribute(nullptr, 0);
    const Result result = render(attribute, AV_PIX_FMT_RGBA);
    EXPECT_EQ(result.width, kW);
    EXPECT_EQ(result.height, kH);
    // The same object is expected, not an equal copy. That alone would not rule out a pass whose
    // result was dropped, hence the check of the work texture at the end.
    EXPECT_EQ(result.drawn, source_.get());
    ASSERT_EQ(result.picture.width, kW);
    const Picture source = download(source_.get());
    EXPECT_EQ(result.picture.rgba, source.rgba);
    EXPECT_TRUE(b_.get()->isEmpty()) << "the work texture was drawn into";
}

TEST_F(VideoAttributeRender, APlanarFrameIsConvertedExactlyAsFromItsThreePlanes) {
    // An untouched attribute hands the converted picture on unchanged; the conversion of a planar
    // frame must give the very bytes of the three-plane program.
    fwtest::TempFolder folder;
    AVFrame* frame = testsrc2Frame(AV_PIX_FMT_YUV420P, kW, kH, folder.Path());
    ASSERT_NE(frame, nullptr) << "ffmpeg could not make the picture";
    // The reference must be drawn before render() is called, since render() frees the frame.
    const std::vector<uint8_t> reference = drawThreePlanes(painter(), frame, CColorParameter());
    ASSERT_EQ(reference.size(), static_cast<size_t>(kW * kH * 4));
    CVideoAttribute attribute(nullptr, 0);
    const Result result = render(attribute, AV_PIX_FMT_YUV420P, kCtrlMaskFull, {}, kW, kH, frame);
    // The three planes of the YUV420P frame end up in the two-plane layout, so the picture passes
    // through different textures than the reference and must still match byte for byte.
    EXPECT_EQ(source_.texture->getLayout(), VTT_NV12);
    ASSERT_EQ(result.picture.width, kW);
    // Compared as one truth value, so a mismatch does not print two lists of 9216 bytes.
    EXPECT_TRUE(result.picture.rgba == reference);
}

TEST_F(VideoAttributeRender, AQuarterTurnSwapsTheSize) {
    CVideoAttribute attribute(nullptr, 0);
    // A 64 x 36 picture turned by 90 degrees is 36 x 64, which the probe below has to see.
    attribute.getBaseTransform()->setBaseInfo(kW, kH, 90, false);
    for (int format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA}) {
        SCOPED_TRACE(format);
        // The effects run just before the transformer and see the size the turn left (the canvas
        // needs no down-scaling); the transformer then places the picture on the canvas.
        RecordingEffect probe(VE_TYPE_FILTER, 0.0f);
        std::vector<EffectLayer> layers(1);
        layers[0].effect = &probe;
        render(attribute, format, kCtrlMaskPixelFilters, std::move(layers), 200, 200);
        EXPECT_EQ(probe.seenSize, std::make_pair(kH, kW));
        probe.target = 0;
        // A second render without the probe, because the probe paints over the picture whose
        // colours are checked next.
        const Result result = render(attribute, format, kCtrlMaskPixelFilters, {}, 200, 200);
        ASSERT_EQ(result.picture.width, 200);
        // The halves now lie side by side.
        EXPECT_NE(isRed(result.picture.at(70, 100)), isRed(result.picture.at(130, 100)));
        EXPECT_TRUE(isRed(result.picture.at(70, 100)) || isBlue(result.picture.at(70, 100)));
    }
}

// Renders each format once upright and once with the flip flag, and compares the same pixel near
// the edge. For the RGBA upload the colour there has to change halves, for the planar one it has
// to stay.
TEST_F(VideoAttributeRender, TheVerticalFlipTurnsOnlyRgbaUploads) {
    struct Case {
        int format;
        bool flips;
    };
    for (const Case c : {Case{AV_PIX_FMT_RGBA, true}, Case{AV_PIX_FMT_YUV420P, false}}) {
        SCOPED_TRACE(c.format);
        CVideoAttribute upright(nullptr, 0);
        const Result plain = render(upright, c.format);
        CVideoAttribute flipped(nullptr, 0);
        flipped.getBaseTransform()->setBaseInfo(kW, kH, 0, true);
        const Result turned = render(flipped, c.format);
        ASSERT_EQ(turned.picture.height, kH);
        const Rgba bottomBefore = plain.picture.at(5, 2);
        const Rgba bottomAfter = turned.picture.at(5, 2);
        // Without this check the comparison below could pass on a pixel that has neither colour.
        EXPECT_TRUE(isRed(bottomBefore) || isBlue(bottomBefore));
        EXPECT_EQ(isRed(bottomAfter) != isRed(bottomBefore), c.flips);
    }
}

// Follows two layers through the textures: the converted frame is in A, the first layer reads A
// and draws into B, the second reads B and draws into A. No layer draws into the texture it reads.
TEST_F(VideoAttributeRender, EffectsPingPongFromTheCurrentPictureAndBlendsGetTheBackground) {
    fillBackground();
    CVideoAttribute attribute(nullptr, 0);
    RecordingEffect first(VE_TYPE_FILTER, 0.25f);
    RecordingEffect second(VE_TYPE_BLEND, 0.75f);
    std::vector<EffectLayer> layers(2);
    layers[0].effect = &first;
    layers[0].progress = 0.25;
    layers[1].effect = &second;
    layers[1].progress = 0.5;
    // A YUV frame is converted into textureA first, so textureA is current when the effects run.
    const Result result = render(attribute, AV_PIX_FMT_YUV420P, kCtrlMaskFull, std::move(layers));
    EXPECT_TRUE(first.boundMatches);
    EXPECT_EQ(first.target, b_.texture->mainTexture());
    EXPECT_EQ(first.inputs, std::vector<uint32_t>({a_.texture->mainTexture()}));
    EXPECT_DOUBLE_EQ(first.seenProgress, 0.25);
    EXPECT_EQ(first.seenSize, std::make_pair(kW, kH));
    EXPECT_EQ(second.target, a_.texture->mainTexture());
    // The order counts: the picture comes first, the background second.
    EXPECT_EQ(second.inputs,
              std::vector<uint32_t>({b_.texture->mainTexture(), background_.texture->mainTexture()}));
    // The last effect's picture is the clip's: a canvas-sized picture needs no placing pass.
    EXPECT_NEAR(result.picture.at(10, 10).g, 191, 2);
}

TEST_F(VideoAttributeRender, OnlyAPictureThatMovesOrScalesIsDrawnAgainByThePlacement) {
    struct Case {
        const char* name;
        int canvasWidth;
        int canvasHeight;
        bool placed;  // drawn again by the transformer, from textureA into textureB
    };
    // 128 x 72 keeps the aspect and doubles the size. On 72 x 36 the picture keeps its 64 x 36 but
    // needs a margin of 4 pixels at each side, so it is drawn again although its scale is 1.
    for (const Case c : {Case{"canvas-sized", kW, kH, false}, Case{"scaled up", 2 * kW, 2 * kH, true},
                         Case{"other aspect", kW + 8, kH, true}}) {
        SCOPED_TRACE(c.name);
        CVideoAttribute attribute(nullptr, 0);
        const Result result =
            render(attribute, AV_PIX_FMT_YUV420P, kCtrlMaskPixelFilters, {}, c.canvasWidth, c.canvasHeight);
        EXPECT_EQ(result.drawn, c.placed ? b_.get() : a_.get());
        EXPECT_EQ(result.width, c.canvasWidth);
        EXPECT_EQ(result.height, c.canvasHeight);
        ASSERT_EQ(result.picture.width, c.canvasWidth);
        // Red above blue, as uploaded, whether placed or not.
        const int x = c.canvasWidth / 2;
        const Rgba upper = result.picture.at(x, c.canvasHeight / 4);
        const Rgba lower = result.picture.at(x, 3 * c.canvasHeight / 4);
        // Either order passes, so the check does not depend on which end of the picture row 0 is;
        // it only demands that the halves stay apart, one above the other.
        EXPECT_TRUE((isRed(upper) && isBlue(lower)) || (isBlue(upper) && isRed(lower)));
    }
}

// An RGBA source needs no conversion, so it is itself the current picture when the layer runs. The
// layer still draws into B, which leaves the uploaded frame intact.
TEST_F(VideoAttributeRender, OneEffectOnAnRgbaFrameReadsTheSourceItself) {
    CVideoAttribute attribute(nullptr, 0);
    RecordingEffect effect(VE_TYPE_BLEND, 1.0f);
    std::vector<EffectLayer> layers(1);
    layers[0].effect = &effect;
    // Without a background the blend effect gets none.
    const Result result = render(attribute, AV_PIX_FMT_RGBA, kCtrlMaskFull, std::move(layers));
    EXPECT_EQ(effect.inputs, std::vector<uint32_t>({source_.texture->mainTexture()}));
    EXPECT_EQ(effect.target, b_.texture->mainTexture());
    EXPECT_EQ(result.picture.at(3, 3).g, 255);
}

// Each row renders the same frame twice with the same mask, once untouched and once with one
// filter switched on. Any difference between the pictures therefore comes from that filter.
TEST_F(VideoAttributeRender, FiltersDrawForTheMasksTheyServe) {
    fillBackground();
    struct Case {
        const char* name;
        std::function<void(CVideoAttribute&)> enable;
        int mask;
        bool draws;
    };
    const auto colour = [](CVideoAttribute& a) { a.setColorValue(CColorEditor::kExposure, nullptr, 80.0); };
    const auto chroma = [](CVideoAttribute& a) {
        a.setChromaKeyEnable(true);
        // The key colour is the pure red of the frame's upper half, so a chroma key that draws
        // must change the picture.
        a.setChromaKeyColor(255, 0, 0, nullptr);
    };
    const auto blend = [](CVideoAttribute& a) { a.setBlendOpacity(nullptr, 0.5); };
    const Case cases[] = {
        {"colour editor, pixel filters", colour, 0x2, true},
        {"colour editor, crop only", colour, 0x4, false},
        {"chroma key, everything", chroma, kCtrlMaskFull, true},
        {"chroma key, placement only", chroma, 0x8, false},
        {"compositing, everything", blend, kCtrlMaskFull, true},
        {"compositing, all but one bit", blend, 0xfffe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoAttribute untouched(nullptr, 0);
        const Result plain = render(untouched, AV_PIX_FMT_RGBA, c.mask);
        CVideoAttribute attribute(nullptr, 0);
        c.enable(attribute);
        const Result result = render(attribute, AV_PIX_FMT_RGBA, c.mask);
        EXPECT_EQ(result.picture.rgba != plain.picture.rgba, c.draws);
    }
}

}  // namespace

namespace {

std::string jsonText(CVideoAttribute& attribute) {
    // The document only lends its allocator. The value lives in that memory, so the text is
    // written and copied out before the document goes away.
    rapidjson::Document doc;
    const rapidjson::Value value = attribute.Serialization(doc);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// One attribute goes through import, crop, render, saving and reading back. The render must show
// both the crop and the colour change, and the JSON must restore both choices in a second
// attribute.
TEST_F(VideoAttributeRender, ACropAndALutChosenThroughTheAttributeDrawAndSurviveItsJson) {
    ScratchDir dir;
    fwtest::LutEnvironment env(dir.path(), FW_TEST_STAGE_DIR);
    LutMgr& luts = LutMgr::instance();
    luts.loadConfig();
    CVideoAttribute attribute(nullptr, 0);
    attribute.getCropper()->createProgram();
    // A cube of size 2 holds just the 8 corner colours. Swapping red and blue is linear, so
    // interpolation between the corners gives the exact swap apart from rounding.
    fwtest::writeText(dir / "swap.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    // The import also chooses the LUT for this attribute, as the following checks show. The
    // returned name identifies it from then on.
    const std::string name = attribute.importLutFile(dir / "swap.cube", "");
    ASSERT_FALSE(name.empty());
    bool isEmpty = true;
    EXPECT_EQ(attribute.getLut(&isEmpty).name, name);
    EXPECT_FALSE(isEmpty);
    // An empty name deletes nothing.
    attribute.deleteLut("", "");
    EXPECT_TRUE(luts.hasLut(name));
    EXPECT_EQ(attribute.getVideoLUT()->getLutName(), name);

    // The centre 32 x 18 of the frame.
    attribute.initBaseInfo(false, kW, kH, {kW, kH}, 0);
    // The last argument selects the static crop, whose setters take -1.0 in place of a time.
    attribute.startCrop(nullptr, nullptr, nullptr, nullptr, true);
    attribute.setCropWidth(-1.0, 32.0);
    attribute.setCropHeight(-1.0, 18.0);
    // The position is the window's centre in pixels: 32 x 18 around (32, 18) covers columns 16 to
    // 47 and rows 9 to 26.
    attribute.setCropPos(-1.0, 32.0, 18.0);
    attribute.stopCrop();

    CapturingEffect capture;
    std::vector<EffectLayer> layers(1);
    layers[0].effect = &capture;
    // The captured size has to be 32 x 18 although the canvas is 64 x 36, because the effect runs
    // after the crop and before the placement.
    render(attribute, AV_PIX_FMT_RGBA, kCtrlMaskFull, std::move(layers), kW, kH, gradientFrame());
    ASSERT_EQ(capture.seenSize, std::make_pair(32, 18));
    ASSERT_EQ(capture.pixels.size(), 32u * 18u * 4u);
    // The source as GL holds it; the base transform turns RGBA uploads upside down when asked.
    const std::vector<uint8_t> source = readTexture(source_.texture->mainTexture(), kW, kH);
    const bool flipped = attribute.getBaseTransform()->isVFlip();
    int worst = 0;
    for (int y = 0; y < 18; ++y) {
        // Output row 0 comes from source row 9, or with a flip from 35 - 9 = 26. The window lies
        // in the middle, so both directions read the same rows 9 to 26 in opposite order.
        const int sy = flipped ? kH - 1 - (9 + y) : 9 + y;
        for (int x = 0; x < 32; ++x) {
            const uint8_t* in = &source[(static_cast<size_t>(sy) * kW + 16 + x) * 4];
            const uint8_t* out = &capture.pixels[(static_cast<size_t>(y) * 32 + x) * 4];
            // Red and blue trade places.
            worst = std::max({worst, std::abs(out[0] - in[2]), std::abs(out[1] - in[1]), std::abs(out[2] - in[0])});
        }
    }
    // One step of rounding is allowed. A window shifted by one pixel would be off by 4 in red or 7
    // in green and fail.
    EXPECT_LE(worst, 1);

    // Strength, static crop and key frames come back from the JSON; the LUT by its name.
    attribute.setLutStrength(nullptr, 0.6f);
    attribute.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
    attribute.startCrop(nullptr, nullptr, nullptr, nullptr, false);
    attribute.addCropNodeAt(1.0);
    attribute.setCropPos(1.0, 10.0, 6.0);
    attribute.addCropNodeAt(2.4);
    attribute.stopCrop();
    const std::string saved = jsonText(attribute);
    CVideoAttribute read(nullptr, 0);
    rapidjson::Document doc;
    // RapidJSON's default number parsing may miss the last digits of a double. Full precision is
    // needed for the exact text comparison below.
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(saved.c_str());
    ASSERT_EQ(read.Deserialization(doc), 0);
    EXPECT_EQ(jsonText(read), saved);
    EXPECT_EQ(read.getVideoLUT()->getLutName(), name);
    EXPECT_FLOAT_EQ(read.getLutStrength(nullptr), 0.6f);
    // The static size is stored as a share of the frame: 32 / 64 and 18 / 36. Both are exactly 0.5
    // in binary, so a plain comparison works.
    EXPECT_EQ(read.getCropper()->getStaticSize(), std::make_pair(0.5, 0.5));
    ASSERT_EQ(read.getCropNodes().size(), 2u);
    EXPECT_NEAR(read.getCropNodes()[1].time, 2.4, 1e-9);

    // Deleting the chosen LUT clears the choice.
    ShaderCompiler::instance().doneCurrent();
    read.deleteLut(name, "");
    ShaderCompiler::instance().makeCurrent();
    EXPECT_TRUE(read.getVideoLUT()->getLutName().empty());
    EXPECT_FALSE(read.getVideoLUT()->isValid());
    // The manager is a singleton that outlives this test, so it is stopped while the environment
    // and the scratch folder still exist.
    luts.stop();
}

}  // namespace
