// The contract every filter shares: the JSON envelope, strict reading, and the pixel-filter pass.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VfilterTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CVideoTransformer.h"

namespace {

// Holds the filters to one contract by running the same checks over a table of factories, each
// paired with a function that puts its filter into a valid state. The JSON tests write a filter,
// read the result into another instance and compare the texts, then spoil single members and
// expect a refusal that leaves the target as it was. The GL tests render into a destination that
// already holds a marker picture, so a declined pass shows as unchanged bytes. A small inverting
// filter defined here exercises the shared pixel pass apart from any real filter.
struct FilterCase {
    const char* name;
    std::function<std::unique_ptr<CVideoProperty>()> make;
    // Puts the filter into a valid, non-default state.
    std::function<void(CVideoProperty&)> makeValid;
};

// The two functions of a row belong together: makeValid casts without a check to the class that
// make creates, so it must only be given a filter of its own row. The cast also reaches setters
// that the base class lacks.
std::vector<FilterCase> filterCases() {
    return {
        {"BaseTransform", [] { return std::make_unique<CBaseTransform>(); },
         [](CVideoProperty& p) { static_cast<CBaseTransform&>(p).setBaseInfo(1920, 1080, 270, true); }},
        {"Compositing", [] { return std::make_unique<CCompositing>(); },
         [](CVideoProperty& p) {
             auto& c = static_cast<CCompositing&>(p);
             c.setMode(7);
             c.setOpacity(0.25);
             c.setFadeEnabled(true, true);
         }},
        {"VideoTransformer", [] { return std::make_unique<CVideoTransformer>(); },
         [](CVideoProperty& p) {
             auto& t = static_cast<CVideoTransformer&>(p);
             t.setBaseInfo(true, 1280, 720, {1920, 1080}, true);
             t.setPos(0.3, 0.6);
             t.setAngle(30.0);
             t.setFadeDirection(true, 2);
         }},
    };
}

// The document only lends its allocator. The value is turned into a string before the document
// goes away, so the result stands on its own and can be compared later.
std::string written(const CVideoProperty& filter) {
    rapidjson::Document doc;
    return toJson(filter.writeJson(doc.GetAllocator()));
}

TEST(VideoPropertyJson, EveryFilterWritesTheEnvelopeAndReadsItselfBack) {
    for (const FilterCase& c : filterCases()) {
        SCOPED_TRACE(c.name);
        auto filter = c.make();
        // The first three arguments are the cut start, the cut duration and the total duration,
        // and the last is the block duration, as the getters below confirm. The two zeros are not
        // checked here.
        filter->setBaseInfo(1.5, 3.0, 12.0, 0.0, 0.0, 2.5);
        c.makeValid(*filter);
        ASSERT_TRUE(filter->isValid());

        // Declared before the object because the object's memory comes from this allocator, so the
        // document has to outlive it.
        rapidjson::Document doc;
        rapidjson::Value object = filter->writeJson(doc.GetAllocator());
        ASSERT_TRUE(object.IsObject());
        // Walks the members by position, not by name, so the order of the envelope is checked too:
        // version first, then baseData.
        auto it = object.MemberBegin();
        EXPECT_STREQ(it->name.GetString(), "version");
        EXPECT_TRUE(it->value.IsInt() && it->value.GetInt() == 0);
        ++it;
        ASSERT_STREQ(it->name.GetString(), "baseData");
        const char* baseKeys[] = {"version", "valid", "fileTotalDuration", "fileCuttedStart",
                                  "fileCuttedDuration", "blockDuration"};
        auto member = it->value.MemberBegin();
        for (const char* key : baseKeys) {
            // Stops the test before the iterator is read past the last member, should a key be
            // missing.
            ASSERT_NE(member, it->value.MemberEnd());
            EXPECT_STREQ(member->name.GetString(), key);
            ++member;
        }
        EXPECT_TRUE(it->value["version"].IsInt() && it->value["version"].GetInt() == 0);

        auto copy = c.make();
        ASSERT_EQ(copy->readJson(object), 0);
        EXPECT_TRUE(copy->isValid());
        EXPECT_DOUBLE_EQ(copy->getFileCuttedStart(), 1.5);
        EXPECT_DOUBLE_EQ(copy->getFileCuttedDuration(), 3.0);
        EXPECT_DOUBLE_EQ(copy->getFileTotalDuration(), 12.0);
        EXPECT_DOUBLE_EQ(copy->getBlockDuration(), 2.5);
        // Comparing the full text also covers each filter's own members, which the getters above
        // do not reach, without listing them per class.
        EXPECT_EQ(written(*copy), written(*filter));

        // An invalid filter reads back invalid.
        auto plain = c.make();
        auto plainCopy = c.make();
        plainCopy->setBaseInfo(1.0, 1.0, 1.0, 0.0, 0.0, 1.0);
        // The target is made valid first, so reading has to clear the flag; a reader that ignored
        // a false "valid" would leave it set.
        c.makeValid(*plainCopy);
        ASSERT_EQ(plainCopy->readJson(plain->writeJson(doc.GetAllocator())), 0);
        EXPECT_FALSE(plainCopy->isValid());
    }
}

TEST(VideoPropertyJson, IntegerDurationsReadAsDoubles) {
    CBaseTransform filter;
    rapidjson::Document doc = parseJson(
        R"({"version":0,"baseData":{"version":0,"valid":false,"fileTotalDuration":12,)"
        R"("fileCuttedStart":4294967295,"fileCuttedDuration":-3,"blockDuration":9007199254740993},)"
        R"("angle":0,"vFlip":false})");
    ASSERT_EQ(filter.readJson(doc), 0);
    // The JSON holds plain integers: 12, then 4294967295, which does not fit a signed 32-bit int,
    // and -3, which is taken as it is without clamping.
    EXPECT_EQ(filter.getFileTotalDuration(), 12.0);
    EXPECT_EQ(filter.getFileCuttedStart(), 4294967295.0);
    EXPECT_EQ(filter.getFileCuttedDuration(), -3.0);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the check allows for
    // rounding to a neighbour.
    EXPECT_NEAR(filter.getBlockDuration(), 9007199254740992.0, 2.0);
}

// Values that are not objects, and objects with a required member missing or of another type, are
// refused with -1 and change nothing.
TEST(VideoPropertyJson, MalformedObjectsAreRefusedAndChangeNothing) {
    // A filter name of "*" applies the row to each filter; otherwise it must equal the name in
    // filterCases().
    struct Mutation {
        const char* filter;
        const char* what;
        std::function<void(rapidjson::Document&)> apply;
    };
    // The C++ type of the argument picks the JSON type: 1 gives an integer, true a bool and 90.5 a
    // double. Key and value are captured by copy because the returned function outlives this call.
    auto setMember = [](const char* key, auto value) {
        return [key, value](rapidjson::Document& d) { d[key] = rapidjson::Value(value); };
    };
    // Reaches one level down. The key has to exist already, since rapidjson's operator[] on an
    // object expects the member to be there.
    auto setBase = [](const char* key, auto value) {
        return [key, value](rapidjson::Document& d) { d["baseData"][key] = rapidjson::Value(value); };
    };
    auto removeMember = [](const char* key) {
        return [key](rapidjson::Document& d) { d.RemoveMember(key); };
    };
    // Keys must be spelled just as the filters write them, "fadeInEnabeld" included. Removing a
    // key that is not there changes nothing, and the object would then be read without complaint.
    const std::vector<Mutation> mutations = {
        {"*", "an array", [](rapidjson::Document& d) { d.SetArray(); }},
        {"*", "a number", [](rapidjson::Document& d) { d.SetDouble(3.5); }},
        {"*", "a string", [](rapidjson::Document& d) { d.SetString("{}"); }},
        {"*", "valid as a number", setBase("valid", 1)},
        {"*", "a duration as a bool", setBase("blockDuration", true)},
        {"*", "a duration missing", [](rapidjson::Document& d) { d["baseData"].RemoveMember("fileCuttedStart"); }},
        {"BaseTransform", "angle as a double", setMember("angle", 90.5)},
        {"BaseTransform", "vFlip as a number", setMember("vFlip", 1)},
        {"Compositing", "mode as a double", setMember("mode", 1.5)},
        {"Compositing", "the fade-in switch missing", removeMember("fadeInEnabeld")},
        {"Compositing", "opacity missing", removeMember("opacity")},
        {"VideoTransformer", "rectData as an array",
         [](rapidjson::Document& d) { d["rectData"].SetArray(); }},
        {"VideoTransformer", "fadeInDirect missing", removeMember("fadeInDirect")},
        {"VideoTransformer", "overlay as a number", setMember("overlay", 0)},
        {"VideoTransformer", "baseInfoInited as a string",
         [](rapidjson::Document& d) { d["baseInfoInited"].SetString("yes"); }},
    };
    for (const FilterCase& c : filterCases()) {
        for (const Mutation& m : mutations) {
            if (std::string(m.filter) != "*" && std::string(m.filter) != c.name) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + ": " + m.what);
            // A file written by a different filter of the same class, then spoiled.
            auto source = c.make();
            // These times differ from the target's below, so even a partly applied read would show
            // in the comparison.
            source->setBaseInfo(2.0, 4.0, 8.0, 0.0, 0.0, 4.0);
            c.makeValid(*source);
            rapidjson::Document doc;
            // The cast selects the assignment of Value, which moves the tree into the document.
            // Its memory already comes from this document's allocator, and the mutations can then
            // work on the document directly.
            static_cast<rapidjson::Value&>(doc) = source->writeJson(doc.GetAllocator());
            m.apply(doc);

            auto target = c.make();
            target->setBaseInfo(0.5, 1.0, 3.0, 0.0, 0.0, 1.0);
            const std::string before = written(*target);
            EXPECT_EQ(target->readJson(doc), -1);
            // Catches a reader that stores fields before it has checked them all. With an angle of
            // 90.5 the base data is still good, yet the block duration must stay 1 and not become
            // 4.
            EXPECT_EQ(written(*target), before);
        }
    }
}

TEST(VideoPropertyJson, BaseDataThatIsNotAnObjectKeepsTheBaseFieldsAndReadsTheRest) {
    CCompositing filter;
    // Sets the base fields beforehand, so the checks can tell kept values from defaults: total 3
    // and block 2 must survive the read.
    filter.setBaseInfo(1.0, 2.0, 3.0, 0.0, 0.0, 2.0);
    rapidjson::Document doc = parseJson(
        R"({"version":0,"baseData":[1,2],"mode":4,"opacity":0.5,"fadeInDuration":0.5,)"
        R"("fadeOutDuration":0.25,"fadeInEnabeld":true,"fadeOutEnabled":false})");
    ASSERT_EQ(filter.readJson(doc), 0);
    EXPECT_DOUBLE_EQ(filter.getBlockDuration(), 2.0);
    EXPECT_DOUBLE_EQ(filter.getFileTotalDuration(), 3.0);
    EXPECT_EQ(filter.getMode(), 4);
    // The two fade durations differ in the JSON, 0.5 in and 0.25 out, so this also shows that
    // false asks for the fade-out.
    EXPECT_DOUBLE_EQ(filter.getFadeDuration(false), 0.25);
}

// ---- the GL pass ----------------------------------------------------------------------------------

// A pixel filter of the tests: inverts the colour, through the shared render pattern.
class InvertFilter : public CVideoProperty {
public:
    const char* getName() const override { return "Invert"; }
    void createProgram() override {
        // The static builds the program on the first call only, and later instances take over the
        // same name. The first call therefore needs a context in which the program can be created.
        static GLuint shared = ShaderCompiler::instance().createProgram(nullptr, R"(#version 330
uniform sampler2D TexSrc;
uniform float amount = 0.0;
in vec2 texuv;
out vec4 out_color;
void main() {
    vec4 c = texture(TexSrc, texuv);
    out_color = vec4(mix(c.rgb, 1.0 - c.rgb, amount), c.a);
})", "Invert");
        program_ = shared;
    }
    GLuint getProgram() const override { return program_; }
    bool render(CGLPainter*, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture*, VideoTexture*, FrameNode*, int, int, int& width,
                int& height) override {
        // The shader's own default for amount is 0, which draws the picture unchanged, so an
        // inverted result proves that the callback ran. glUniform1f writes to the program in use,
        // so renderPixelPass() has to bind it first.
        return renderPixelPass(ctrlMask, fbo, quadVao, destination, source, width, height, [](GLuint program) {
            glUniform1f(glGetUniformLocation(program, "amount"), 1.0f);
        });
    }
    void reset() override { valid = false; }
    void setValid(bool v) { valid = v; }

private:
    // Stays 0 until createProgram() has run on this instance, even if another instance has already
    // built the shared program; the test uses that for its case without a program.
    GLuint program_ = 0;
};

using VideoPropertyGl = FilterGlFixture;

Picture gradient(int width, int height) {
    // Meant for small sizes: at 16 pixels the largest value is 15 * 15 = 225, but from 19 pixels
    // on it would pass 255 and wrap when stored as a byte.
    return makePicture(width, height, [](int x, int y) { return Rgba{x * 15, y * 15, 100, 255}; });
}

TEST_F(VideoPropertyGl, PixelFiltersDrawWithTheirMaskBitOnlyAndWhenValid) {
    const Picture input = gradient(16, 16);
    struct Case {
        int mask;
        bool valid;
        bool program;
        bool draws;
    };
    // The first two rows draw. Each of the others takes away one condition: the mask bit (0 and 1
    // both lack it), the validity or the program.
    const Case cases[] = {
        {kCtrlMaskFull, true, true, true}, {kCtrlMaskPixelFilters, true, true, true},
        {0, true, true, false},            {1, true, true, false},
        {kCtrlMaskFull, false, true, false}, {kCtrlMaskFull, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " valid " << c.valid << " program " << c.program);
        TextureHolder source;
        TextureHolder destination;
        upload(source.get(), input);
        // Differs from the 16 x 16 input in size as well as colour, so a destination that was
        // resized but not drawn would be noticed too.
        const Picture marker = makePicture(4, 4, [](int, int) { return Rgba{1, 2, 3, 4}; });
        upload(destination.get(), marker);
        InvertFilter filter;
        if (c.program) {
            filter.createProgram();
        }
        filter.setValid(c.valid);
        int width = 16;
        int height = 16;
        // The canvas is 64 x 36 while the picture is 16 x 16; the checks below expect the output
        // to keep the picture's size.
        const bool drew = filter.render(&painter(), c.mask, fbo.get(), quad(), destination.get(), source.get(),
                                        nullptr, nullptr, nullptr, 64, 36, width, height);
        EXPECT_EQ(drew, c.draws);
        EXPECT_EQ(width, 16);
        const Picture out = download(destination.get());
        if (c.draws) {
            ASSERT_EQ(out.width, 16);
            // Samples 0, 5, 10 and 15 on both axes, which takes in the corners. At x = 5 the input
            // red is 75 and the output must be 180.
            for (int y = 0; y < 16; y += 5) {
                for (int x = 0; x < 16; x += 5) {
                    const Rgba in = input.at(x, y);
                    const Rgba got = out.at(x, y);
                    EXPECT_EQ(got.r, 255 - in.r);
                    EXPECT_EQ(got.g, 255 - in.g);
                    EXPECT_EQ(got.a, 255);
                }
            }
        } else {
            EXPECT_EQ(out.rgba, marker.rgba);  // untouched
        }
    }
}

TEST_F(VideoPropertyGl, InvalidBuiltInFiltersLeaveTheDestinationUntouched) {
    const Picture marker = makePicture(8, 8, [](int x, int y) { return Rgba{x, y, 7, 9}; });
    std::vector<std::unique_ptr<CVideoProperty>> filters;
    filters.push_back(std::make_unique<CBaseTransform>());
    filters.push_back(std::make_unique<CCompositing>());
    for (auto& filter : filters) {
        SCOPED_TRACE(filter->getName());
        // A newly made filter is invalid until it is given its settings, and this state is what
        // the test depends on.
        ASSERT_FALSE(filter->isValid());
        TextureHolder source;
        TextureHolder background;
        TextureHolder destination;
        upload(source.get(), gradient(16, 16));
        upload(background.get(), gradient(16, 16));
        upload(destination.get(), marker);
        int width = 16;
        int height = 16;
        // The full mask, a source and a background are all supplied, so none of these can be the
        // reason for declining.
        EXPECT_FALSE(filter->render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(),
                                    background.get(), nullptr, nullptr, 16, 16, width, height));
        // Width and height are passed by reference and may be changed by a pass that draws; a
        // declined one must leave them alone, as the next filter in a chain would take them as its
        // input size.
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 16);
        EXPECT_EQ(download(destination.get()).rgba, marker.rgba);
    }
}

}  // namespace
