/*
 * Draws small shaders through the effect classes and reads a pixel back to see what the drawing
 * code fed them: texture units, standard uniforms and property values. An effect is given its
 * shader, init builds the program, and the item it creates carries the property values into each
 * draw. The shaders write their inputs straight into the colour channels, so each expected number
 * can be traced to one input. init has to come before getProgram and draw; directRender works
 * without it, on a program handed in from outside.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "../support/LogCapture.h"
#include "CBlend.h"
#include "CCate1BaseFilter.h"
#include "CMask.h"
#include "CTransition.h"
#include "EffectGlTest.h"
#include "EffectTestDoubles.h"
#include "base/JsonReader.h"
#include "gl/ShaderCompiler.h"

namespace {

// Writes the first channel of the source, the second frame and a picture into r, g and b.
const char* const kUnitsTransition = R"(#version 330
uniform sampler2D from;
uniform sampler2D to;
uniform sampler2D pic;
in vec2 texuv;
out vec4 out_color;
void main() { out_color = vec4(texture(from, texuv).r, texture(to, texuv).r, texture(pic, texuv).r, 1.0); }
)";

// Green is the picture and blue the background here, whereas the transition shader has the second
// frame in green and the picture in blue.
const char* const kUnitsBlend = R"(#version 330
uniform sampler2D TexSrc;
uniform sampler2D pic;
uniform sampler2D TexBg;
in vec2 texuv;
out vec4 out_color;
void main() { out_color = vec4(texture(TexSrc, texuv).r, texture(pic, texuv).r, texture(TexBg, texuv).r, 1.0); }
)";

// Uniforms that are not fed keep their initial -1.
const char* const kStandardUniforms = R"(#version 330
uniform sampler2D TexSrc;
uniform float progress = -1.0;
uniform float BlockDuration = -1.0;
uniform float global_time = -1.0;
uniform vec2 iResolution = vec2(-1.0);
in vec2 texuv;
out vec4 out_color;
void main() {
    out_color = vec4(progress, BlockDuration, global_time, iResolution.x * 1000.0 + iResolution.y);
}
)";

// The start value of -1 tells a date that was not fed from one that is zero, as the month is in
// January.
const char* const kDate = R"(#version 330
uniform vec4 global_date = vec4(-1.0);
in vec2 texuv;
out vec4 out_color;
void main() { out_color = global_date; }
)";

// The properties of PropertyFilter, packed into four channels.
const char* const kProperties = R"(#version 330
uniform float uDeviation;
uniform bool uInvert;
uniform int uSize;
uniform vec2 uCentre;
uniform vec3 uColour;
in vec2 texuv;
out vec4 out_color;
void main() {
    out_color = vec4(uDeviation, float(uInvert) * 100.0 + float(uSize), uCentre.x + 10.0 * uCentre.y,
                     dot(uColour, vec3(1.0, 10.0, 100.0)));
}
)";

// Adds a picture property to the items of any effect class, so that the unit order can be checked
// with a picture between or after the frames. The last argument of addPic is the name of the
// sampler that the test shaders declare.
template <typename Base>
class PictureEffect : public Base {
public:
    using Base::Base;
    // The item is given the effect itself, so the tests declare the effect first and the item is
    // destroyed before it.
    IItemVideoEffect* createItemVideoEffect() override {
        auto* item = new CUniversalItemVideoEffect(this);
        // The same template also wraps CBlend, hence the check at run time. The kind goes in
        // before the picture, which makes it property 0. The base is a template parameter, so
        // getType is found only through this->.
        if (this->getType() == VE_TYPE_TRANSITION) {
            CTransition::addTransiProperty(item);
        }
        item->addPic("Picture", "", "", "pic");
        return item;
    }
};

// The effect returns a raw pointer; wrapping it at once makes the caller its owner even when an
// ASSERT leaves the test early.
std::unique_ptr<IItemVideoEffect> newItem(CVideoEffectFilter& filter) {
    return std::unique_ptr<IItemVideoEffect>(filter.createItemVideoEffect());
}

// Asks the program which unit the sampler was set to. For a name the program does not have, the
// location is -1, the query writes nothing and the result stays -1.
GLint samplerUnit(GLuint program, const char* name) {
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
    return unit;
}

std::chrono::system_clock::time_point fixedClock() {
    // 14:03:09 on 5 March 2024, UTC.
    return std::chrono::system_clock::from_time_t(1709647389);
}

}  // namespace

using FilterDrawTest = EffectGlTest;

// Units: source 0, a transition's second frame 1, pictures next, the background after them. A picture
// without its texture still takes its unit.
TEST_F(FilterDrawTest, InputsTakeTheirUnitsInOrder) {
    // Three different reds, with the rest of the colour zero: the value in an output channel tells
    // which texture was bound there.
    const GLuint a = solidTexture(0.1f, 0, 0);
    const GLuint b = solidTexture(0.2f, 0, 0);
    const GLuint c = solidTexture(0.3f, 0, 0);

    PictureEffect<CTransition> transition("units_transition", "", kUnitsTransition, nullptr);
    transition.init("basic", "");
    ASSERT_NE(transition.getProgram(), 0u);
    auto item = newItem(transition);
    // Order of the list for a transition: source, second frame, picture.
    draw(*item, {a, b, c});
    auto rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.1f);
    EXPECT_FLOAT_EQ(rgba[1], 0.2f);
    EXPECT_FLOAT_EQ(rgba[2], 0.3f);
    EXPECT_EQ(samplerUnit(transition.getProgram(), "to"), 1);
    EXPECT_EQ(samplerUnit(transition.getProgram(), "pic"), 2);

    draw(*item, {a, b});  // the picture has no texture: drawn anyway, its sampler still names unit 2
    rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.1f);
    EXPECT_FLOAT_EQ(rgba[1], 0.2f);
    EXPECT_EQ(samplerUnit(transition.getProgram(), "pic"), 2);

    PictureEffect<CBlend> blend("units_blend", "", kUnitsBlend, nullptr);
    blend.init("basic", "");
    auto blendItem = newItem(blend);
    // A blend has no second frame, so the picture moves up to unit 1 and the background comes
    // last. That is why c, the 0.3 texture, shows in green and b in blue.
    draw(*blendItem, {a, c, b});
    rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.1f);
    EXPECT_FLOAT_EQ(rgba[1], 0.3f);
    EXPECT_FLOAT_EQ(rgba[2], 0.2f);
    EXPECT_EQ(samplerUnit(blend.getProgram(), "pic"), 1);
    EXPECT_EQ(samplerUnit(blend.getProgram(), "TexBg"), 2);
}

// Fewer textures than the effect samples: nothing is drawn, nothing is read past the list, and the
// fault is logged once per effect, not once per frame.
TEST_F(FilterDrawTest, TooFewTexturesDrawNothingAndLogOnce) {
    const GLuint a = solidTexture(0.1f, 0, 0);
    const GLuint b = solidTexture(0.2f, 0, 0);
    PictureEffect<CTransition> transition("short_transition", "", kUnitsTransition, nullptr);
    PictureEffect<CBlend> blend("short_blend", "", kUnitsBlend, nullptr);
    PropertyFilter filter(VE_TYPE_FILTER, kProperties);
    struct Case {
        CVideoEffectFilter* filter;
        std::vector<uint32_t> texs;
    };
    // The transition lacks its second frame. The blend has a source and a texture for its picture
    // but none for the background at unit 2. The plain filter has not even a source.
    const Case cases[] = {{&transition, {a}}, {&blend, {a, b}}, {&filter, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter->getId());
        c.filter->init("basic", "");
        // Makes sure the effect is ready to draw, so that an untouched target can be put down to
        // the missing texture and not to a shader that failed to build.
        ASSERT_NE(c.filter->getProgram(), 0u);
        auto item = newItem(*c.filter);
        // Starts after init, so that the count covers the two draws alone.
        LogCapture log;
        draw(*item, c.texs);
        draw(*item, c.texs);
        // The target still holds what it held before the two draws.
        EXPECT_TRUE(untouched(pixel()));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Has(LOG_ERROR, c.filter->getId()));
    }
}

// Which standard uniforms each type receives.
TEST_F(FilterDrawTest, StandardUniformsFollowTheType) {
    const GLuint a = solidTexture(0.1f, 0, 0);
    const GLuint b = solidTexture(0.2f, 0, 0);
    struct Case {
        int32_t type;
        bool timed;
    };
    // Filters and transitions receive progress and duration; untimed filters, blends and masks do
    // not and show the -1 the shader starts with.
    const Case cases[] = {{VE_TYPE_UNTIMED_FILTER, false}, {VE_TYPE_FILTER, true}, {VE_TYPE_BLEND, false},
                          {VE_TYPE_MASK, false}, {VE_TYPE_TRANSITION, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PropertyFilter filter(c.type, kStandardUniforms);
        filter.init("basic", "");
        ASSERT_NE(filter.getProgram(), 0u);
        auto item = newItem(filter);
        // Both textures go to each type because a transition is refused when it gets just one.
        draw(*item, {a, b}, 0.25, 4.0);
        const auto rgba = pixel();
        EXPECT_FLOAT_EQ(rgba[0], c.timed ? 0.25f : -1.0f);
        EXPECT_FLOAT_EQ(rgba[1], c.timed ? 4.0f : -1.0f);
        // All five types receive this one, here 0.25 * 4.0 = 1.0, the two without progress and
        // duration of their own included.
        EXPECT_FLOAT_EQ(rgba[2], 1.0f);  // seconds into the effect: progress x duration
        // 64 * 1000 + 36: width and height in one channel, small enough for a float to hold
        // exactly.
        EXPECT_FLOAT_EQ(rgba[3], 64036.0f);
    }
}

TEST_F(FilterDrawTest, GlobalDateIsLocalCalendarTime) {
    const char* tz = std::getenv("TZ");
    // The date is converted to local time, so the expected hour is right only in this zone.
    // Stopping here gives a clear reason instead of a puzzling number.
    ASSERT_TRUE(tz != nullptr && std::string(tz) == "UTC") << "the suite runs with TZ=UTC";
    const GLuint a = solidTexture(0.1f, 0, 0);
    PropertyFilter filter(VE_TYPE_UNTIMED_FILTER, kDate);
    filter.init("basic", "");
    auto item = newItem(filter);
    // The clock is shared by all effects, so it is taken back straight after the one draw and
    // later tests do not inherit it.
    CVideoEffectFilter::setWallClock(&fixedClock);
    draw(*item, {a});
    CVideoEffectFilter::setWallClock(nullptr);
    const auto rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 2024.0f);
    // Months count from 0, so March is 2, while the day of the month counts from 1.
    EXPECT_FLOAT_EQ(rgba[1], 2.0f);
    EXPECT_FLOAT_EQ(rgba[2], 5.0f);
    // Seconds since midnight: 14 * 3600 + 3 * 60 + 9 = 50589.
    EXPECT_FLOAT_EQ(rgba[3], 50589.0f);
}

// bool as 0/1, int truncated, double, vec2 and colour / 255, each to its own uniform.
TEST_F(FilterDrawTest, PropertiesFeedTheirUniforms) {
    const GLuint a = solidTexture(0.1f, 0, 0);
    PropertyFilter filter(VE_TYPE_FILTER, kProperties);
    filter.init("basic", "");
    ASSERT_NE(filter.getProgram(), 0u);
    auto item = newItem(filter);
    draw(*item, {a});
    // These are the values the properties have when the item is created; nothing has been set yet.
    auto rgba = pixel();
    EXPECT_NEAR(rgba[0], 0.5f, 1e-6);
    EXPECT_NEAR(rgba[1], 3.0f, 1e-6);
    EXPECT_NEAR(rgba[2], 7.75f, 1e-5);
    EXPECT_NEAR(rgba[3], 84.2f, 1e-4);

    rapidjson::Document doc;
    ASSERT_TRUE(ParseJson(R"({"Deviation":{"value":0.9},"Invert":{"value":1.0},"Size":{"value":7.9},)"
                          R"("Centre":{"value":0.5,"value2":0.25},"Colour":{"r":255,"g":0,"b":51}})",
                          doc)
                    .ok);
    // The values go into the item alone. The next draw shows them without another init.
    ASSERT_EQ(item->Deserialization(doc), 0);
    draw(*item, {a});
    rgba = pixel();
    // Invert adds 100 and Size 7.9 is cut to 7, which makes 107. Centre gives 0.5 + 10 * 0.25 = 3,
    // and Colour gives 255 / 255 + 100 * 51 / 255 = 21.
    EXPECT_NEAR(rgba[0], 0.9f, 1e-6);
    EXPECT_NEAR(rgba[1], 107.0f, 1e-5);
    EXPECT_NEAR(rgba[2], 3.0f, 1e-5);
    EXPECT_NEAR(rgba[3], 21.0f, 1e-4);
}

// A body behind the common header compiles with the default vertex shader; the uniforms it does not
// declare ("BlockDuration") are skipped.
TEST_F(FilterDrawTest, Cate1BodyDrawsThroughTheCommonHeader) {
    const GLuint a = solidTexture(0.5f, 0.25f, 1.0f);
    // The body supplies only transition(); INPUT and the entry point come from the header put in
    // front of it.
    CCate1BaseFilter filter(VE_TYPE_FILTER, "half", "", "vec4 transition(vec2 uv) { return INPUT(uv) * 0.5; }");
    filter.init("basic", "");
    ASSERT_NE(filter.getProgram(), 0u);
    EXPECT_EQ(glGetUniformLocation(filter.getProgram(), "BlockDuration"), -1);
    auto item = newItem(filter);
    draw(*item, {a});
    const auto rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.25f);
    EXPECT_FLOAT_EQ(rgba[1], 0.125f);
    EXPECT_FLOAT_EQ(rgba[2], 0.5f);
    // The body scales the whole vec4, so the alpha of 1 is halved along with the colour.
    EXPECT_FLOAT_EQ(rgba[3], 0.5f);
}

// The mask's picture comes from the library folder; the source covers the background where the mask
// is clear, or where it is opaque with "Flip" on.
TEST_F(FilterDrawTest, MaskBlendsThroughThePicture) {
    CMask mask("mask_test", "", "masks/m.png");
    mask.init("basic", "/lib");
    ASSERT_NE(mask.getProgram(), 0u);
    auto item = newItem(mask);
    const auto properties = item->getUniversalProperties();
    ASSERT_EQ(properties.size(), 2u);
    std::string path;
    ASSERT_TRUE(properties[0]->getPic(&path, nullptr));
    // The path given to the constructor is relative; init joins it to the library folder, so it is
    // complete only after init.
    EXPECT_EQ(path, "/lib/masks/m.png");
    EXPECT_EQ(properties[0]->getTitle(), "Mask");
    // None of the expected values is -1, so an output that getInt did not write would show up.
    int flip = -1;
    int min = -1;
    int max = -1;
    ASSERT_TRUE(properties[1]->getInt(&flip, nullptr, &min, &max));
    EXPECT_EQ(properties[1]->getTitle(), "Flip");
    EXPECT_EQ(flip, 0);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 1);

    const GLuint source = solidTexture(0.1f, 0, 0, 1.0f);
    const GLuint picture = solidTexture(0, 0, 0, 0.25f);
    const GLuint background = solidTexture(0.9f, 0, 0, 1.0f);
    // The picture sits between source and background, and its alpha is what weighs the two: 0.9 *
    // 0.25 + 0.1 * 0.75 = 0.3.
    draw(*item, {source, picture, background});
    EXPECT_NEAR(pixel()[0], 0.3f, 1e-5);  // mix(0.9, 0.1, 1 - 0.25)
    // Changes the item the next draw uses. With the weight reversed the result is 0.9 * 0.75 + 0.1
    // * 0.25 = 0.7.
    ASSERT_TRUE(properties[1]->setInt(1, nullptr));
    draw(*item, {source, picture, background});
    EXPECT_NEAR(pixel()[0], 0.7f, 1e-5);  // mix(0.9, 0.1, 0.25)
}

// directRender copies a texture with the host's own program (the one the entry hands every effect).
TEST_F(FilterDrawTest, DirectRenderCopiesWithTheHostProgram) {
    const GLuint a = solidTexture(0.25f, 0.5f, 0.75f, 1.0f);
    PropertyFilter filter(VE_TYPE_FILTER, kProperties);
    // Has to be set before directRender. The filter's own program is not built here, as init is
    // not called.
    filter.setDirectRenderProgram(ShaderCompiler::instance().getDirectRenderProgram());
    // directRender is called without the draw helper, so the test binds the target and sets the
    // viewport itself, then unbinds before reading.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kWidth, kHeight);
    filter.directRender(a, vertexArray_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const auto rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.25f);
    EXPECT_FLOAT_EQ(rgba[1], 0.5f);
    EXPECT_FLOAT_EQ(rgba[2], 0.75f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}
