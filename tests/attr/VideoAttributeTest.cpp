// The video attribute without GL: its chain, JSON, copies, base information and the operations that
// convert between what editors show and what the filters store.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "base/BuildPlace.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ProbedMediaFile.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CMotionPreset.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoLUT.h"
#include "vfilter/CVideoTransformer.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"

namespace {

using Tracks = std::vector<std::unique_ptr<CTrack>>;
using P = ProbedMediaFile;

// The order matters twice: it is the order of the filters in the chain and the order of their
// members in the JSON. The names also serve as keys to strip from a saved object, so a change to
// the chain has to be repeated here.
const std::vector<std::string> kChainNames = {
    "LensCorrection", "VideoCropper", "BaseTransform",  "ChromaKey",        "VideoLUT",   "ColorEditor",
    "Sharpen",        "Denoise",      "VignetteEditor", "VideoTransformer", "Compositing"};

// The whole saved state as one text. Most tests below compare attributes through it, so a value
// that is not written to the JSON does not take part in such a comparison.
std::string jsonOf(CVideoAttribute& attribute) {
    rapidjson::Document doc;
    const rapidjson::Value value = attribute.Serialization(doc);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Every filter away from its defaults.
void editEveryFilter(CVideoAttribute& a) {
    a.setFishEyeEnabled(true);
    a.setFishEyeAdjustValue(nullptr, 0.05);
    // This angle is set before initBaseInfo below passes an angle of 0. The order therefore
    // belongs to the state being built; ResetAllLeavesOnlySharpenAndDeinterlace expects an angle
    // of 0 in the end.
    a.getBaseTransform()->setBaseInfo(64, 36, 90, true);
    a.setChromaKeyEnable(true);
    a.setChromaKeyParam(CChromaKey::kSmoothness, 40, nullptr);
    a.setColorValue(CColorEditor::kExposure, nullptr, 12.5);
    a.setSharpenEnable(true);
    a.setSharpenValue(CSharpen::kRadius, 7, nullptr);
    a.setDenoiseEnabled(true);
    a.setVignetteParam(CVignetteEditor::kAmount, -40, nullptr);
    // Geometry is taken from the first such call only, so this one sets it for a new attribute.
    // The crop values below are in pixels of this 64 x 36 frame.
    a.initBaseInfo(false, 64, 36, {640, 360}, 0);
    a.setPos(nullptr, 0.3, 0.6);
    a.setBlendMode(3, nullptr);
    a.setBlendOpacity(nullptr, 0.4);
    a.setDeinterlace(true);
    // A clip slowed down: its timeline duration differs from the file's cut.
    a.setBaseInfo(0.0, 2.002, 2.002, 0.0, 0.0, 1.9245518056188063);
    // A static crop with a turn, and two key frames inside it.
    a.startCrop(nullptr, nullptr, nullptr, nullptr, true);
    a.setCropWidth(-1.0, 40.0);
    a.setCropPos(-1.0, 28.0, 17.0);
    a.setCropDegree(-1.0, 10.0);
    a.stopCrop();
    a.startCrop(nullptr, nullptr, nullptr, nullptr, false);
    // Without a media file the crop runs at 25 frames per second, so 0.4 s and 1.2 s are frames 10
    // and 30 and need no rounding.
    a.addCropNodeAt(0.4);
    a.setCropPos(0.4, 12.0, 9.0);
    a.addCropNodeAt(1.2);
    // The type comes first here and the time second, the reverse of setCropPos above.
    a.setCropSmoothType(3, 1.2);
    a.stopCrop();
    a.setLutStrength(nullptr, 0.25f);
}

// Both the live chain and the saved object are checked against the list, because readers of the
// JSON see only the member names.
TEST(VideoAttribute, WritesEveryFilterInChainOrderUnderItsName) {
    CVideoAttribute attribute(nullptr, 2);
    ASSERT_EQ(attribute.getFilters().size(), kChainNames.size());
    for (size_t i = 0; i < kChainNames.size(); ++i) {
        EXPECT_EQ(attribute.getFilters()[i]->getName(), kChainNames[i]);
    }
    rapidjson::Document doc;
    const rapidjson::Value value = attribute.Serialization(doc);
    std::vector<std::string> keys;
    // RapidJSON keeps members in the order they were added, so this loop sees the order of
    // writing.
    for (const auto& member : value.GetObject()) {
        keys.emplace_back(member.name.GetString());
    }
    // The attribute's own values come first, then one member for each filter.
    std::vector<std::string> expected = {"version", "streamIndex", "trackDuration", "deinterlace", "baseInfoInited"};
    expected.insert(expected.end(), kChainNames.begin(), kChainNames.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(value["streamIndex"].GetInt(), 2);
}

// After a plain round trip, each row damages or strips a copy of the saved object and reads it
// into an attribute that already holds the edited state. What is left afterwards shows which
// members were applied and which were skipped.
TEST(VideoAttribute, ReadsBackWhatItWroteAndToleratesOlderOrBrokenObjects) {
    CVideoAttribute edited(nullptr, 0);
    editEveryFilter(edited);
    const std::string saved = jsonOf(edited);

    CVideoAttribute read(nullptr, 0);
    rapidjson::Document doc;
    // Full precision is required, or the second text could differ from the first in the last
    // digits of a number.
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(saved.c_str());
    ASSERT_EQ(read.Deserialization(doc), 0);
    EXPECT_EQ(jsonOf(read), saved);
    EXPECT_TRUE(read.isBaseInfoInited());

    struct Case {
        const char* name;
        std::function<void(rapidjson::Document&)> change;
        int result;
        std::function<void(CVideoAttribute&)> check;
    };
    const Case cases[] = {
        {"without baseInfoInited the flag stays",
         [](rapidjson::Document& d) { d.RemoveMember("baseInfoInited"); }, 0,
         [](CVideoAttribute& a) { EXPECT_TRUE(a.isBaseInfoInited()); }},
        {"an older object without filters keeps the filters",
         [](rapidjson::Document& d) {
             for (const std::string& name : kChainNames) {
                 d.RemoveMember(name.c_str());
             }
             // A value that differs from the saved one, so the row also proves that the object was
             // read at all and not just skipped.
             d["deinterlace"].SetBool(false);
         },
         0,
         [](CVideoAttribute& a) {
             EXPECT_FALSE(a.isDeinterlace());
             EXPECT_TRUE(a.isSharpenEnabled());
             EXPECT_DOUBLE_EQ(a.getBlendOpacity(nullptr), 0.4);
         }},
        {"one broken filter fails, the others are read",
         [](rapidjson::Document& d) {
             // Compositing comes after Sharpen in the chain, so its new opacity of 0.7 is found
             // only if reading goes on past the filter that failed. The result still reports the
             // failure.
             d["Sharpen"].SetString("broken");
             d["Compositing"]["opacity"].SetDouble(0.7);
         },
         -1, [](CVideoAttribute& a) { EXPECT_DOUBLE_EQ(a.getBlendOpacity(nullptr), 0.7); }},
        {"a required member missing changes nothing",
         [](rapidjson::Document& d) {
             // Two changes at once: the flag is valid in itself, yet it must not be applied,
             // because a required member is missing from the same object.
             d.RemoveMember("trackDuration");
             d["deinterlace"].SetBool(false);
         },
         -1, [](CVideoAttribute& a) { EXPECT_TRUE(a.isDeinterlace()); }},
        {"a mistyped required member changes nothing",
         [](rapidjson::Document& d) { d["streamIndex"].SetString("0"); }, -1,
         [](CVideoAttribute& a) { EXPECT_EQ(a.getStreamIndex(), 0); }},
        {"not an object", [](rapidjson::Document& d) { d.SetArray(); }, -1,
         [](CVideoAttribute& a) { EXPECT_TRUE(a.isDeinterlace()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh attribute with the full saved state, so no row sees the
        // effects of an earlier one.
        CVideoAttribute target(nullptr, 0);
        rapidjson::Document base;
        base.Parse<rapidjson::kParseFullPrecisionFlag>(saved.c_str());
        ASSERT_EQ(target.Deserialization(base), 0);
        rapidjson::Document changed;
        // The text is parsed a second time, since the change edits the document in place and the
        // base has to stay as saved.
        changed.Parse<rapidjson::kParseFullPrecisionFlag>(saved.c_str());
        c.change(changed);
        EXPECT_EQ(target.Deserialization(changed), c.result);
        c.check(target);
    }
}

// Here the video attribute is saved as part of its owner. Both media attributes are made from the
// same file, so any difference in the result comes from the JSON.
TEST(VideoAttribute, AMediaAttributeKeepsEveryFilterThroughItsJson) {
    auto file = P::Make("/m/clip.mp4", 10.0, [](Tracks& t) { t.push_back(P::Video(0, 10.0, {25, 1})); });
    std::unique_ptr<CMediaAttribute> media(CMediaAttribute::create(file.get(), 1, nullptr));
    ASSERT_NE(media, nullptr);
    // The owner hands out a general attribute pointer; the cast also checks that it really is a
    // video attribute. It stays owned by the media attribute.
    auto* video = dynamic_cast<CVideoAttribute*>(media->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    editEveryFilter(*video);
    rapidjson::Document doc;
    // The saved value lives in the document's memory, so the document has to exist until the value
    // has been read back.
    rapidjson::Value saved = media->Serialization(doc);

    std::unique_ptr<CMediaAttribute> read(CMediaAttribute::create(file.get(), 1, nullptr));
    ASSERT_EQ(read->Deserialization(saved), 0);
    auto* readVideo = dynamic_cast<CVideoAttribute*>(read->getVideoAttribute());
    ASSERT_NE(readVideo, nullptr);
    EXPECT_EQ(jsonOf(*readVideo), jsonOf(*video));
}

TEST(VideoAttribute, AClipWithItsPictureOffKeepsItsVideoSettingsThroughItsJson) {
    auto file = P::Make("/m/clip.mp4", 10.0, [](Tracks& t) {
        t.push_back(P::Video(0, 10.0, {25, 1}));
        t.push_back(P::Audio(1, 10.0));
    });
    // The file has a video and an audio stream, and both are taken, so the clip still has sound
    // when its picture is switched off.
    std::unique_ptr<CMediaAttribute> media(CMediaAttribute::create(file.get(), 3, nullptr));
    auto* video = dynamic_cast<CVideoAttribute*>(media->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    // A block of 7.5 s differs from the file's 10 s. If reading fell back to the file's length,
    // the comparison below would show 10.
    video->setBaseInfo(0.0, 10.0, 10.0, 0.0, 0.0, 7.5);  // as after a speed change
    ASSERT_TRUE(media->setVideoEnabled(false));
    rapidjson::Document doc;
    rapidjson::Value saved = media->Serialization(doc);

    std::unique_ptr<CMediaAttribute> read(CMediaAttribute::create(file.get(), 3, nullptr));
    ASSERT_EQ(read->Deserialization(saved), 0);
    // The video attribute must be there although the picture is off; only then can its settings
    // return when it is switched on again.
    auto* readVideo = dynamic_cast<CVideoAttribute*>(read->getVideoAttribute());
    ASSERT_NE(readVideo, nullptr);
    EXPECT_DOUBLE_EQ(readVideo->getBlockDuration(), 7.5);
    EXPECT_EQ(jsonOf(*readVideo), jsonOf(*video));
}

// Callbacks point back at the editor of one attribute. A copy that kept them would report its
// changes to an editor that shows another clip.
TEST(VideoAttribute, CopiesTakeEveryValueButNoEditorsCallbacks) {
    CVideoAttribute source(nullptr, 1);
    editEveryFilter(source);
    int transformCalls = 0;
    int compositingCalls = 0;
    // One counter serves all three callbacks, as none of them may run for a copy.
    source.setTransformCallbacks(
        nullptr, [&](void*) { ++transformCalls; }, [&](void*) { ++transformCalls; },
        [&](void*, bool) { ++transformCalls; });
    source.setCompositingCallback(nullptr, [&](void*) { ++compositingCalls; });

    std::unique_ptr<ObjectAttribute> clone(source.Clone());
    // Built for stream 5 while the source has stream 1. The equal JSON below therefore proves that
    // the stream index is copied as well.
    CVideoAttribute assigned(nullptr, 5);
    assigned.CopyFrom(&source);
    for (auto* copy : {static_cast<CVideoAttribute*>(clone.get()), &assigned}) {
        EXPECT_EQ(jsonOf(*copy), jsonOf(source));
        // Begin, change and end would each set off one of the transformer's three callbacks if the
        // copy had them.
        copy->getTransformer()->beginEdit();
        copy->getTransformer()->notifyChanged();
        copy->getTransformer()->endEdit(true);
        copy->getCompositing()->notifyChanged();
    }
    EXPECT_EQ(transformCalls, 0);
    EXPECT_EQ(compositingCalls, 0);
    // The source keeps its own.
    source.getCompositing()->notifyChanged();
    // Exactly one call: the notifications sent by the two copies have not reached this counter
    // either.
    EXPECT_EQ(compositingCalls, 1);

    // Another kind of attribute (or none) changes nothing.
    CVideoAttribute untouched(nullptr, 3);
    const std::string before = jsonOf(untouched);
    // An attribute of another class stands in for the wrong kind; the copy has to notice the type
    // and leave everything as it was.
    std::unique_ptr<CMediaAttribute> media(CMediaAttribute::create(nullptr, 1, nullptr));
    untouched.CopyFrom(media.get());
    untouched.CopyFrom(nullptr);
    EXPECT_EQ(jsonOf(untouched), before);
}

TEST(VideoAttribute, BaseInformationSetsGeometryOnceAndFadesAlways) {
    CVideoAttribute attribute(nullptr, 0);
    attribute.initBaseInfo(true, 1920, 1080, {1280, 720}, 90);
    EXPECT_TRUE(attribute.isBaseInfoInited());
    EXPECT_EQ(attribute.getBaseTransform()->getAngle(), 90);
    EXPECT_TRUE(attribute.getBaseTransform()->isVFlip());
    // Rotated a quarter: 1080 wide, 1920 high, fitted into the canvas by height.
    const auto fit = attribute.getTransformer()->getFitSize();
    // The turned picture is 1080 x 1920. On 1280 x 720 it is limited by height and becomes 405 x
    // 720, a share of 405 / 1280 = 0.3164 of the width and 1.0 of the height.
    EXPECT_NEAR(fit.second, 1.0, 1e-9);
    EXPECT_NEAR(fit.first, (1080.0 / 1920.0) * (720.0 / 1280.0), 1e-9);
    const std::string afterFirst = jsonOf(attribute);

    // A later call with another size, canvas and angle. The flag in the first argument still
    // reaches the filters, while the geometry stays as the first call left it.
    attribute.initBaseInfo(false, 640, 480, {640, 480}, 0);
    for (CVideoProperty* filter : attribute.getFilters()) {
        EXPECT_FALSE(filter->isOverlay()) << filter->getName();
    }
    attribute.initBaseInfo(true, 640, 480, {640, 480}, 0);
    // The whole JSON has to equal the state after the first call, so no value of the 640 x 480
    // calls may have slipped in.
    EXPECT_EQ(jsonOf(attribute), afterFirst);

    // The transformer's entry and exit last as long as the compositing's fades.
    attribute.setBaseInfo(0.0, 1.5, 10.0, 0.0, 0.0, 1.5);
    EXPECT_DOUBLE_EQ(attribute.getTransformer()->getFadeDuration(true), attribute.getCompositing()->getFadeDuration(true));
    // Half of the 1.5 s block, so entry and exit just meet in the middle. A block of 3 s gives 1.0
    // instead, as the overlay animation test shows.
    EXPECT_DOUBLE_EQ(attribute.getTransformer()->getFadeDuration(false), 0.75);
    EXPECT_DOUBLE_EQ(attribute.getBlockDuration(), 1.5);
}

// Checks the static function and then an attribute built from the same file and stream, so the
// constructor cannot use other rules than the function.
TEST(VideoAttribute, CropperTimingFollowsTheStream) {
    struct Case {
        const char* name;
        std::unique_ptr<ProbedMediaFile> file;
        int stream;
        bool picture;
        // Whole frames per second, as the cropper takes them. The flag before it is true only in
        // the row that has no media file.
        int rate;
    };
    auto video = [](TrackRational rate) {
        return P::Make("/m/v.mp4", 10.0, [rate](Tracks& t) {
            t.push_back(P::Video(0, 10.0, rate));
            t.push_back(P::Audio(1, 10.0));
        });
    };
    Case cases[] = {
        {"NTSC rate rounds", video({30000, 1001}), 0, false, 30},
        {"an unknown rate falls back", video({0, 1}), 0, false, 25},
        {"a negative rate falls back", video({-5, 1}), 0, false, 25},
        {"no such stream", video({50, 1}), 3, false, 25},
        {"no media", nullptr, 0, true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVideoAttribute::cropperTiming(c.file.get(), c.stream), std::make_pair(c.picture, c.rate));
        // The attribute gets a bare pointer to the file, which stays alive in the table for as
        // long as the attribute exists.
        CVideoAttribute attribute(c.file.get(), c.stream);
        EXPECT_EQ(attribute.getCropFrameRate(), c.rate);
    }
}

// The start is moved into the cut and onto the nearest frame, and the duration is limited by what
// is left of the cut. A start at or behind the end gives no result at all.
TEST(VideoAttribute, MotionTimesAreClampedIntoTheCutAndOntoFrames) {
    struct Case {
        double start;
        double duration;
        bool empty;
        double clampedStart;
        double clampedDuration;
    };
    // The cut part [1, 5] at 25 fps.
    const Case cases[] = {
        {5.0, 1.0, true, 0, 0},          {7.0, 1.0, true, 0, 0},       {1.0317, 1.0, false, 1.04, 1.0},
        {1.0427, 1.0, false, 1.04, 1.0}, {0.2, 2.0, false, 1.0, 2.0},  {4.5, 2.0, false, 4.52, 0.5},
        {2.08, 1.0, false, 2.08, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto result = CVideoAttribute::clampMotionTime(1.0, 5.0, 25.0, c.start, c.duration);
        // Fatal on purpose: the values below may be read only if there is a result.
        ASSERT_EQ(result.has_value(), !c.empty);
        if (result) {
            EXPECT_NEAR(result->first, c.clampedStart, 1e-9);
            EXPECT_NEAR(result->second, c.clampedDuration, 1e-9);
        }
    }
}

TEST(VideoAttribute, TransformOperationsConvertBetweenEditorAndFilter) {
    CVideoAttribute a(nullptr, 0);
    a.initBaseInfo(false, 64, 36, {64, 36}, 0);  // fit size (1, 1)
    bool isDefault = true;
    a.setAngle(&isDefault, 90.0);
    EXPECT_FALSE(isDefault);
    // The editor's angle and the filter's run in opposite directions: 90 is stored as 360 - 90 =
    // 270. The qualified call reads the rectangle's own angle directly.
    EXPECT_NEAR(a.getTransformer()->NormalizedRect::getAngle(), 270.0, 1e-9);
    EXPECT_NEAR(a.getAngle(&isDefault), 90.0, 1e-9);
    EXPECT_FALSE(isDefault);
    a.setAngle(&isDefault, 0.0);
    EXPECT_TRUE(isDefault);
    // Zero stays 0 and does not become 360, which keeps the default recognisable.
    EXPECT_NEAR(a.getTransformer()->NormalizedRect::getAngle(), 0.0, 1e-9);
    EXPECT_NEAR(a.getAngle(&isDefault), 0.0, 1e-9);
    EXPECT_TRUE(isDefault);

    // The fit size of a 16:9 picture on a 16:9 canvas is (1, 1); scale is an area ratio.
    CVideoAttribute& overlay = a;
    const auto fit = overlay.getTransformer()->getFitSize();
    ASSERT_NEAR(fit.first, 1.0, 1e-9);
    ASSERT_NEAR(fit.second, 1.0, 1e-9);
    struct ScaleCase {
        bool hFlip;
        double scale;
        double sizeX;
        double sizeY;
        bool isDefault;
    };
    // An area of 4 means a factor of 2 on each side. A horizontal flip is kept as a negative
    // width, and the scale read back is still positive. A scale of 0 is held at 0.001 per side, so
    // it reads back as 0.001 * 0.001 = 1e-6.
    const ScaleCase scales[] = {
        {false, 4.0, 2.0, 2.0, false},
        {true, 4.0, -2.0, 2.0, false},
        {false, 1.0, 1.0, 1.0, true},
        {false, 0.0, 1e-3, 1e-3, false},
    };
    for (const ScaleCase& c : scales) {
        SCOPED_TRACE(c.scale);
        // All rows share one attribute, so the flip of the row before has to be removed first.
        overlay.resetFlip();
        overlay.setHFlip(c.hFlip, nullptr);
        // Scaling comes after the flip, so the negative width expected for the second row shows
        // that setting a scale keeps the sign.
        overlay.setScale(&isDefault, c.scale);
        EXPECT_EQ(isDefault, c.isDefault);
        EXPECT_NEAR(overlay.getTransformer()->getSize().first, c.sizeX, 1e-9);
        EXPECT_NEAR(overlay.getTransformer()->getSize().second, c.sizeY, 1e-9);
        EXPECT_NEAR(overlay.getScale(nullptr), c.scale == 0.0 ? 1e-6 : c.scale, 1e-9);
        EXPECT_EQ(overlay.isHFlip(nullptr), c.hFlip);
    }

    overlay.resetFlip();
    overlay.setScale(nullptr, 0.25);  // a centred 0.5 x 0.5 rectangle
    overlay.setPos(&isDefault, 0.5, 0.5);
    EXPECT_TRUE(isDefault);
    double x = 0;
    double y = 0;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    overlay.getPos(x, y, &xMin, &xMax, &yMin, &yMax, &isDefault);
    EXPECT_TRUE(isDefault);
    // The picture's centre may go half its size beyond the canvas: 0 - 0.5 / 2 = -0.25 and 1 + 0.5
    // / 2 = 1.25. At these limits the rectangle just touches the canvas from outside.
    EXPECT_NEAR(xMin, -0.25, 1e-9);
    EXPECT_NEAR(xMax, 1.25, 1e-9);
    EXPECT_NEAR(yMin, -0.25, 1e-9);
    EXPECT_NEAR(yMax, 1.25, 1e-9);
    // Each of the optional outputs may be null; only the position itself is required.
    overlay.getPos(x, y, nullptr, nullptr, nullptr, nullptr, nullptr);
    overlay.setPos(&isDefault, 0.2, 0.5);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(overlay.isTransformChanged());
    overlay.resetTransform();
    EXPECT_FALSE(overlay.isTransformChanged());
}

TEST(VideoAttribute, BlendAndOverlayAnimationFollowTheBlock) {
    CVideoAttribute a(nullptr, 0);
    bool isDefault = true;
    // A value one ten-millionth below full opacity. The setter does not count it as the default,
    // but the getter below does, so the two can give different answers for the same value.
    a.setBlendOpacity(&isDefault, 0.9999999);
    EXPECT_FALSE(isDefault);
    a.getBlendOpacity(&isDefault);
    EXPECT_TRUE(isDefault);
    a.setBlendMode(4, &isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(a.getBlendMode(nullptr), 4);
    a.resetBlend();
    EXPECT_EQ(a.getBlendMode(&isDefault), 0);
    EXPECT_TRUE(isDefault);

    struct Case {
        double blockSec;
        double expected;
    };
    // The default length is half the block up to a limit: 1.5 s gives 0.75 s, while 3 s gives 1.0
    // s and not 1.5 s.
    for (const Case c : {Case{1.5, 0.75}, Case{3.0, 1.0}}) {
        SCOPED_TRACE(c.blockSec);
        a.setBaseInfo(0.0, c.blockSec, 10.0, 0.0, 0.0, c.blockSec);
        // Both ends of the block go through the same steps, each with its own fade, direction and
        // duration.
        for (bool which : {true, false}) {
            a.setFadeInOutOverlay(which, true, nullptr);
            a.setOverlayAnimationDirection(which, 2, nullptr);
            // A third of the block, which for 1.5 s is 0.5 s and differs from the default of 0.75
            // s. The reset in the next line has to bring that default back.
            a.setOverlayAnimationDuration(which, nullptr, c.blockSec / 3.0);
            a.resetOverlayAnimation(which);
            double max = 0;
            EXPECT_NEAR(a.getOverlayAnimationDuration(which, &isDefault, &max), c.expected, 1e-9);
            EXPECT_TRUE(isDefault);
            // The longest animation that may be chosen is the whole block.
            EXPECT_NEAR(max, c.blockSec, 1e-9);
            EXPECT_NEAR(a.getTransformer()->getFadeDuration(which), c.expected, 1e-9);
            EXPECT_EQ(a.getOverlayAnimationDirection(which, nullptr), CVideoTransformer::kNoFade);
            EXPECT_FALSE(a.isFadeInOutOverlay(which, nullptr));
        }
    }
}

// One operation group per row: the edit through the attribute shows in the filter, its reset
// brings the default back.
TEST(VideoAttribute, OperationsReachTheirFilters) {
    struct Case {
        const char* name;
        std::function<void(CVideoAttribute&)> edit;
        // Reads the values through the attribute or the filter itself. The edit is trusted only if
        // it arrives there, not just because the setter was called.
        std::function<bool(CVideoAttribute&)> edited;
        std::function<void(CVideoAttribute&)> reset;
    };
    const Case cases[] = {
        {"colour value", [](CVideoAttribute& a) { a.setColorValue(CColorEditor::kContrast, nullptr, 20.0); },
         [](CVideoAttribute& a) {
             int min = 0;
             int max = 0;
             std::string uniform;
             // The getter also fills in the range and the name of the shader uniform, which an
             // editor needs for its controls. All of these outputs are optional.
             return a.getColorValue(CColorEditor::kContrast, nullptr, &min, &max, &uniform) == 20.0 && max > min &&
                    !uniform.empty() && a.getColorEditor()->isValid();
         },
         [](CVideoAttribute& a) { a.resetColorValues(); }},
        {"HSL", [](CVideoAttribute& a) { a.setHSL(CColorEditor::kBlue, CColorEditor::kLum, 30, nullptr); },
         [](CVideoAttribute& a) { return a.getHSL(CColorEditor::kBlue, CColorEditor::kLum, nullptr) == 30; },
         [](CVideoAttribute& a) { a.resetHSL(CColorEditor::kBlue); }},
        {"vignette", [](CVideoAttribute& a) { a.setVignetteParam(CVignetteEditor::kFeather, 60, nullptr); },
         [](CVideoAttribute& a) { return a.getVignette()->getParam(CVignetteEditor::kFeather, nullptr, nullptr, nullptr) == 60; },
         [](CVideoAttribute& a) { a.resetVignette(); }},
        {"fish-eye", [](CVideoAttribute& a) {
             a.setFishEyeEnabled(true);
             // Horizontal, vertical and diagonal angle go in; the returned value is the 120 given
             // as the diagonal.
             EXPECT_DOUBLE_EQ(a.setFishEyeDegrees(nullptr, 100.0, 60.0, 120.0), 120.0);
             EXPECT_DOUBLE_EQ(a.setFishEyeAdjustValue(nullptr, 0.04), 0.04);
         },
         [](CVideoAttribute& a) {
             double h = 0;
             double v = 0;
             double d = 0;
             a.getFishEyeDegrees(h, v, d, nullptr);
             // The adjust value is found again as K2 of the lens correction, so the attribute's
             // setter and the filter's getter speak of one stored value.
             return a.isFishEyeEnabled() && h == 100.0 && a.getLensCorrection()->getK2(nullptr) == 0.04;
         },
         [](CVideoAttribute& a) { a.resetFishEye(); }},
        {"chroma key", [](CVideoAttribute& a) {
             a.setChromaKeyEnable(true);
             a.setChromaKeyColor(10, 20, 30, nullptr);
         },
         [](CVideoAttribute& a) {
             int r = 0;
             int g = 0;
             int b = 0;
             a.getChromaKeyColor(r, g, b, nullptr);
             return a.chromaKeyEnable() && r == 10 && g == 20 && b == 30;
         },
         [](CVideoAttribute& a) { a.resetChromaKey(); }},
        {"denoise", [](CVideoAttribute& a) {
             EXPECT_TRUE(a.setDenoiseEnabled(true));
             EXPECT_FALSE(a.setDenoiseParam(Denoise::kDeviation, nullptr, 6.0));
         },
         [](CVideoAttribute& a) {
             std::pair<int, int> pair;
             return a.isDenoiseEnabled() && a.getDenoiseParam(Denoise::kDeviation, nullptr, nullptr, nullptr, &pair) == 6.0 &&
                    pair == std::make_pair(1, 10);
         },
         [](CVideoAttribute& a) { a.resetDenoise(); }},
        {"auto level", [](CVideoAttribute& a) {
             EXPECT_TRUE(a.setAutoLevelEnabled(true));
             bool isDefault = true;
             a.setAutoLevelValue(&isDefault, 0.7);
             EXPECT_FALSE(isDefault);
         },
         [](CVideoAttribute& a) { return a.isAutoLevelEnabled() && std::abs(a.getAutoLevelValue(nullptr) - 0.7f) < 1e-6; },
         [](CVideoAttribute& a) { EXPECT_FALSE(a.resetAutoLevel()); }},
        {"sharpen", [](CVideoAttribute& a) {
             a.setSharpenEnable(true);
             a.setSharpenValue(CSharpen::kAmount, 300, nullptr);
         },
         [](CVideoAttribute& a) {
             int min = 0;
             int max = 0;
             // The value of 300 lies within the range of 1 to 500, so it comes back unclamped.
             return a.isSharpenEnabled() && a.getSharpenValue(CSharpen::kAmount, nullptr, &min, &max) == 300 &&
                    min == 1 && max == 500;
         },
         [](CVideoAttribute& a) { a.resetSharpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoAttribute a(nullptr, 0);
        const std::string defaults = jsonOf(a);
        c.edit(a);
        EXPECT_TRUE(c.edited(a));
        // If the edit did not show in the JSON, the comparison after the reset would pass without
        // proving anything.
        EXPECT_NE(jsonOf(a), defaults);
        c.reset(a);
        // The entire saved state must match, so a reset has to switch the filter off again where
        // the edit enabled it, and must not touch any other filter.
        EXPECT_EQ(jsonOf(a), defaults);
    }
}

TEST(VideoAttribute, ResetAllLeavesOnlySharpenAndDeinterlace) {
    CVideoAttribute a(nullptr, 0);
    editEveryFilter(a);
    a.resetAll();
    // A second attribute with the same geometry and only the surviving settings. It supplies the
    // default vignette amount, so that number is not written into the test.
    CVideoAttribute fresh(nullptr, 0);
    fresh.initBaseInfo(false, 64, 36, {640, 360}, 0);
    fresh.setSharpenEnable(true);
    fresh.setSharpenValue(CSharpen::kRadius, 7, nullptr);
    fresh.setDeinterlace(true);
    // Geometry set by the first initBaseInfo stays; everything else is back to its default.
    EXPECT_TRUE(a.isSharpenEnabled());
    EXPECT_TRUE(a.isDeinterlace());
    EXPECT_FALSE(a.chromaKeyEnable());
    EXPECT_FALSE(a.isFishEyeEnabled());
    EXPECT_FALSE(a.isDenoiseEnabled());
    // The last angle given by editEveryFilter was the 0 passed to initBaseInfo.
    EXPECT_EQ(a.getBaseTransform()->getAngle(), 0);
    EXPECT_FALSE(a.isTransformChanged());
    EXPECT_EQ(a.getBlendMode(nullptr), 0);
    EXPECT_EQ(a.getVignetteParam(CVignetteEditor::kAmount, nullptr, nullptr, nullptr),
              fresh.getVignetteParam(CVignetteEditor::kAmount, nullptr, nullptr, nullptr));
    EXPECT_EQ(a.reserved2(), true);
    EXPECT_FALSE(a.isDynamicCropChanged());
    // The full frame as a share of its size. With no key frames either, the cropper has nothing to
    // do and reports itself as not valid, which is checked next.
    EXPECT_EQ(a.getCropper()->getStaticSize(), std::make_pair(1.0, 1.0));
    EXPECT_FALSE(a.getCropper()->isValid());
    EXPECT_FLOAT_EQ(a.getLutStrength(nullptr), 1.0f);
}

// The attribute of a 64x36 video stream at 25 fps on a 64x36 canvas, cut to [0, 4] s.
struct CropReady {
    // The members are built before this body runs, so the attribute already exists here. At 25
    // frames per second the 4 s clip has 100 frames of 0.04 s each.
    CropReady() {
        a->initBaseInfo(false, 64, 36, {64, 36}, 0);
        a->setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
    }
    // Makes the helper behave like a pointer to its attribute, so the tests write a->... and pass
    // *a where a reference is needed.
    CVideoAttribute* operator->() { return a.get(); }
    CVideoAttribute& operator*() { return *a; }

    // Declared before the attribute, which keeps a pointer to the file. Members are destroyed in
    // reverse order, so the file outlives the attribute; swapping the two lines would break that
    // and the construction too.
    std::unique_ptr<ProbedMediaFile> file =
        P::Make("/m/clip.mp4", 4.0, [](Tracks& t) { t.push_back(P::Video(0, 4.0, {25, 1})); });
    std::unique_ptr<CVideoAttribute> a = std::make_unique<CVideoAttribute>(file.get(), 0);
};

TEST(VideoAttribute, StaticCropOperationsWorkInPixelsAndCommitToTheTransformer) {
    CropReady a;
    int changed = 0;
    // The counter travels as the user pointer and the lambda captures nothing, so counter and
    // callback stay a matching pair. The counter has to outlive the editing session.
    a->startCrop(&changed, [](void* user) { ++*static_cast<int*>(user); }, nullptr, nullptr, true);
    struct Case {
        const char* name;
        std::function<void(CVideoAttribute&)> edit;
        std::function<void(CVideoAttribute&)> check;
    };
    // The rows run in order on the same window and build on each other: the position row moves a
    // window that is already 32 x 18, and the degree row turns one that has a ratio.
    const Case cases[] = {
        {"width", [](CVideoAttribute& v) { v.setCropWidth(-1.0, 32.0); },
         [](CVideoAttribute& v) {
             double w = 0, h = 0, wMin = -1, wMax = -1;
             v.getCropSize(&w, &h, &wMin, &wMax, nullptr, nullptr, -1.0);
             EXPECT_NEAR(w, 32.0, 1e-9);
             // Setting the width alone leaves the height at the full 36 pixels.
             EXPECT_NEAR(h, 36.0, 1e-9);
             EXPECT_GT(wMin, 0.0);
             EXPECT_NEAR(wMax, 64.0, 1e-9);
         }},
        {"height", [](CVideoAttribute& v) { v.setCropHeight(-1.0, 18.0); },
         [](CVideoAttribute& v) {
             double h = 0;
             v.getCropSize(nullptr, &h, nullptr, nullptr, nullptr, nullptr, -1.0);
             EXPECT_NEAR(h, 18.0, 1e-9);
         }},
        {"position", [](CVideoAttribute& v) { v.setCropPos(-1.0, 20.0, 12.0); },
         [](CVideoAttribute& v) {
             double x = 0, y = 0, xMin = -1, xMax = -1;
             v.getCropPos(&x, &y, &xMin, &xMax, nullptr, nullptr, -1.0);
             EXPECT_NEAR(x, 20.0, 1e-9);
             EXPECT_NEAR(y, 12.0, 1e-9);
             EXPECT_LE(xMin, 20.0);
             EXPECT_GE(xMax, 20.0);
         }},
        {"ratio", [](CVideoAttribute& v) { v.setCropRatio(3, -1.0); },
         [](CVideoAttribute& v) { EXPECT_EQ(v.getCropRatio(-1.0), 3); }},
        {"degree", [](CVideoAttribute& v) { v.setCropDegree(-1.0, 30.0); },
         [](CVideoAttribute& v) {
             double min = -1, max = -1;
             EXPECT_NEAR(v.getCropDegree(&min, &max, -1.0), 30.0, 1e-9);
             EXPECT_EQ(min, 0.0);
             EXPECT_EQ(max, 360.0);
             EXPECT_NEAR(v.getCropDegree(nullptr, nullptr, -1.0), 30.0, 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = changed;
        c.edit(*a);
        c.check(*a);
        // An edit may report more than once; what counts is that the editor hears of it at all.
        EXPECT_GT(changed, before);
    }
    // Turn and ratio from the last two rows are taken back first, so the following calls leave an
    // upright window of 32 x 36 pixels.
    a->setCropDegree(-1.0, 0.0);
    a->setCropRatio(10, -1.0);
    a->setCropWidth(-1.0, 32.0);
    a->setCropHeight(-1.0, 36.0);
    EXPECT_TRUE(a->getCropper()->isValid());
    // A static edit's cancel leaves the window current: no callback.
    const int before = changed;
    a->cancelChosenCropNode();
    EXPECT_EQ(changed, before);
    // -1.0 means that no key frame is chosen, which is the case throughout a static edit.
    EXPECT_EQ(a->getChosenCropNode(), -1.0);

    // The committed crop (32 x 36) becomes the transformer's source: half as wide on the canvas.
    EXPECT_NEAR(a->getTransformer()->getFitSize().first, 1.0, 1e-9);
    a->stopCrop();
    // 32 x 36 on the 64 x 36 canvas fits by height, which leaves 32 / 64 = 0.5 of the width.
    EXPECT_NEAR(a->getTransformer()->getFitSize().first, 0.5, 1e-9);
    EXPECT_NEAR(a->getTransformer()->getFitSize().second, 1.0, 1e-9);

    // A copy made during an edit ends its copy of the edit without resizing the source.
    a->startCrop(nullptr, nullptr, nullptr, nullptr, true);
    a->setCropWidth(-1.0, 16.0);
    {
        // The copy is made while the source's edit is open, and it is destroyed at the end of this
        // block while that edit still goes on.
        std::unique_ptr<ObjectAttribute> copy(a->Clone());
        auto* video = static_cast<CVideoAttribute*>(copy.get());
        EXPECT_FALSE(video->getCropper()->isCropping());
        // There is no open edit in the copy, so this call must not reach back to the source.
        video->stopCrop();
    }
    // The source's new width of 16 is not committed yet. A commit set off by the copy would show
    // here as 16 / 64 = 0.25.
    EXPECT_NEAR(a->getTransformer()->getFitSize().first, 0.5, 1e-9);
    a->resetStaticCrop();
    // The reset takes effect at once: the transformer is back to the full width without a call to
    // stopCrop.
    EXPECT_EQ(a->getCropper()->getStaticSize(), std::make_pair(1.0, 1.0));
    EXPECT_NEAR(a->getTransformer()->getFitSize().first, 1.0, 1e-9);
}

TEST(VideoAttribute, KeyFrameOperationsReachTheCropper) {
    CropReady a;
    int changed = 0;
    a->startCrop(&changed, [](void* user) { ++*static_cast<int*>(user); }, nullptr, nullptr, false);
    EXPECT_FALSE(a->isDynamicCropChanged());
    EXPECT_EQ(a->getChosenCropNode(), -1.0);
    // New key frames land on whole frames: 1.003 * 25 = 25.08 becomes frame 25, and the time
    // returned is 1.0. Later calls address the key frame by that time.
    EXPECT_NEAR(a->addCropNodeAt(1.003), 1.0, 1e-9);
    EXPECT_TRUE(a->isDynamicCropChanged());
    // Two key frames cannot share a time, so the place just taken is refused while 2.0 is still
    // free.
    EXPECT_FALSE(a->canAddCropNodeAt(1.0));
    EXPECT_TRUE(a->canAddCropNodeAt(2.0));
    // Adding a key frame also chooses it.
    EXPECT_NEAR(a->getChosenCropNode(), 1.0, 1e-9);

    a->setCropNodeDuration(1.0, 0.5);
    double max = 0;
    EXPECT_NEAR(a->getCropNodeDuration(&max, 1.0), 0.5, 1e-9);
    // The longest duration reaches to the end of the clip: 4.0 - 1.0 = 3.0.
    EXPECT_NEAR(max, 3.0, 1e-9);
    EXPECT_TRUE(a->isCropNodeSmooth(1.0));
    a->setCropNodeSmooth(false, 1.0);
    EXPECT_FALSE(a->isCropNodeSmooth(1.0));
    a->setCropSmoothType(4, 1.0);
    EXPECT_EQ(a->getCropSmoothType(1.0), 4);

    EXPECT_NEAR(a->addCropNodeAt(2.0), 2.0, 1e-9);
    // 2.6 s is frame 65, so the moved key frame keeps the exact time asked for.
    a->moveCropNode(2.0, 2.6);
    std::vector<double> times;
    for (const CropNode& node : a->getCropNodes()) {
        times.push_back(node.time);
    }
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 1.0, 1e-9);
    EXPECT_NEAR(times[1], 2.6, 1e-9);
    double low = 0, high = 0;
    a->queryCropNodeRange(low, high, 2.6);
    // The range in which the key frame may be moved ends short of its neighbour at 1.0, so moving
    // cannot change the order of the two.
    EXPECT_GT(low, 1.0);
    EXPECT_LE(high, 4.0 + 1e-9);

    // Cancelling the chosen key frame tells the crop editor.
    const int before = changed;
    a->cancelChosenCropNode();
    EXPECT_EQ(a->getChosenCropNode(), -1.0);
    // Exactly one call, in contrast to the static edit, where cancelling changes nothing that is
    // shown and stays silent.
    EXPECT_EQ(changed, before + 1);
    EXPECT_TRUE(a->chooseCropNode(2.6));
    // There is no key frame at 3.3. The failed attempt must leave the earlier choice of 2.6 in
    // place, as the next line checks.
    EXPECT_FALSE(a->chooseCropNode(3.3));
    EXPECT_NEAR(a->getChosenCropNode(), 2.6, 1e-9);

    a->deleteCropNode(1.0);
    EXPECT_EQ(a->getCropNodes().size(), 1u);
    a->resetDynamicCrop();
    EXPECT_FALSE(a->isDynamicCropChanged());
    EXPECT_TRUE(a->getCropNodes().empty());
}

// The shipped motion presets, found through the video-filter manager's install prefix.
class MotionThroughTheAttribute : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is a singleton, so these paths hold for the whole process until TearDown
        // clears them.
        CVideoFilterMgr::instance().setApplicationPaths(std::string(FW_TEST_STAGE_DIR) + "/",
                                                       std::string(FW_TEST_STAGE_DIR) + "/share/framewick", "");
        // Unloading after the paths are set makes the next request look for the presets in the new
        // place. TearDown keeps the same order, so later tests do not see the presets loaded here.
        CMotionPreset::unload();
    }
    void TearDown() override {
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CMotionPreset::unload();
    }
};

TEST_F(MotionThroughTheAttribute, PreviewAndAddClampTheTimeAndAddEndsTheChoice) {
    CropReady a;
    const std::vector<MotionPresetInfo> presets = a->getMotionPresets();
    ASSERT_FALSE(presets.empty());
    // Refers into the list above, which therefore has to stay alive for the whole test.
    const MotionPresetInfo& preset = presets.front();
    // A view of the attribute's own cropper, not a copy, so it shows the key frames that are added
    // further down.
    const CVideoCropper& cropper = *a->getCropper();

    struct Case {
        double start;
        double duration;
        double clampedStart;  // < 0: nothing
        double clampedDuration;
    };
    // The cut is [0, 4]. A start at 4.0 or later leaves no room. From 3.0 only 1 s of the
    // requested 5 s remains, and a start of -1.0 moves to 0.0 with its 2 s kept.
    const Case cases[] = {{4.0, 1.0, -1, 0},       {4.3, 1.0, -1, 0},     {1.0317, 1.0, 1.04, 1.0},
                          {1.0427, 1.0, 1.04, 1.0}, {3.0, 5.0, 3.0, 1.0}, {-1.0, 2.0, 0.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::vector<double> times = a->previewMotion(preset, c.start, c.duration);
        if (c.clampedStart < 0) {
            EXPECT_TRUE(times.empty());
            // The checks below read the first and last time, which an empty list does not have.
            continue;
        }
        ASSERT_FALSE(times.empty());
        // The cropper is asked with the clamped values, so equal lists prove that the attribute
        // clamped before it passed the request on.
        EXPECT_EQ(times, cropper.getMotionPresetTimes(preset.id, c.clampedStart, c.clampedDuration));
        EXPECT_NEAR(times.front(), c.clampedStart, 1e-9);
        EXPECT_LE(times.back(), 4.0 + 1e-9);
    }

    // Adding inserts exactly the previewed times and leaves no key frame chosen.
    int changed = 0;
    a->startCrop(&changed, [](void* user) { ++*static_cast<int*>(user); }, nullptr, nullptr, false);
    a->addCropNodeAt(0.2);
    // A key frame is chosen at this point; otherwise the check that adding a motion ends the
    // choice would show nothing.
    ASSERT_NEAR(a->getChosenCropNode(), 0.2, 1e-9);
    const int before = changed;
    EXPECT_TRUE(a->addMotion(preset, 4.0, 1.0).empty());
    // A motion that starts at the end of the cut adds nothing, and the one key frame from before
    // remains.
    EXPECT_EQ(a->getCropNodes().size(), 1u);
    // The preview is taken first, while the crop still has its single key frame. It must not
    // insert anything itself, which the count after the adding confirms.
    const std::vector<double> preview = a->previewMotion(preset, 1.0317, 2.0);
    const std::vector<double> added = a->addMotion(preset, 1.0317, 2.0);
    EXPECT_EQ(added, preview);
    EXPECT_EQ(a->getCropNodes().size(), 1u + added.size());
    EXPECT_EQ(a->getChosenCropNode(), -1.0);
    EXPECT_GT(changed, before);
    EXPECT_TRUE(a->isDynamicCropChanged());
    EXPECT_TRUE(cropper.isValid());
}

TEST(VideoAttribute, LutStrengthIsClampedAndEmptyNamesChangeNothing) {
    CVideoAttribute a(nullptr, 0);
    struct Case {
        float set;
        float stored;
        bool isDefault;
    };
    // Values outside 0..1 are moved to the nearest limit: 1.7 becomes 1.0 and counts as the
    // default. 0.9999999 is stored as it is, yet it is close enough to 1 to count as the default
    // too.
    for (const Case c : {Case{1.7f, 1.0f, true}, Case{-0.2f, 0.0f, false}, Case{0.5f, 0.5f, false},
                         Case{0.9999999f, 0.9999999f, true}}) {
        SCOPED_TRACE(c.set);
        // Starts as the opposite of the expected answer, so the check fails if the setter does not
        // write it.
        bool isDefault = !c.isDefault;
        a.setLutStrength(&isDefault, c.set);
        EXPECT_EQ(isDefault, c.isDefault);
        EXPECT_FLOAT_EQ(a.getLutStrength(nullptr), c.stored);
    }
    a.resetLutStrength();
    EXPECT_FLOAT_EQ(a.getLutStrength(nullptr), 1.0f);
    // No LUT known by that name: the choice stays empty.
    bool isEmpty = false;
    a.setLut("No such LUT", &isEmpty);
    EXPECT_TRUE(isEmpty);
    EXPECT_TRUE(a.getVideoLUT()->getLutName().empty());
    EXPECT_FALSE(a.getVideoLUT()->isValid());
    a.getLut(&isEmpty);
    EXPECT_TRUE(isEmpty);
}

}  // namespace
