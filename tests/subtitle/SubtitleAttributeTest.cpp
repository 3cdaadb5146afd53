/*
 * Checks how subtitle attributes report changes to listeners and blocks, and which kind of
 * attribute a package or a subtitle file turns into. SubtitleAttribute hands a trim to its
 * implementation and translates the integer result into a listener code; one test scripts that
 * result, while the others build attributes through the factories from packages or .srt files in
 * scratch directories. Listener logs and event lists are registered by address, so they have to
 * stay alive for as long as an attribute or block may still report to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "model/GraphicItemEventType.h"
#include "model/StrFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

using fwtest::ListenerLog;
using fwtest::MakePackage;
using fwtest::PackageSpec;
using fwtest::TitleSpec;

namespace {

// Two cues of 1.5 s and 1 s. Their texts are later expected joined with nothing between them, as
// "First lineSecond".
const char* const kSubtitleAttributeSrt =
    "1\n00:00:01,000 --> 00:00:02,500\nFirst line\n\n2\n00:00:03,000 --> 00:00:04,000\nSecond\n";

// An implementation whose trim result and rotation the test chooses.
class ScriptedImpl : public SubtitleAttributeBase {
public:
    explicit ScriptedImpl(int cutResult) : cutResult_(cutResult) {}
    bool Init() override { return true; }
    double GetDuration() override { return 4.0; }
    // Ignores both deltas and returns the chosen number, so the test sees only what the wrapper
    // makes of it.
    int Cut(double, double) override { return cutResult_; }
    void StartCutLimit(double* lower, double* upper) override { *lower = *upper = 0.0; }
    void EndCutLimit(double* lower, double* upper) override { *lower = *upper = 0.0; }
    // The copy keeps the chosen result and belongs to the caller.
    SubtitleAttributeBase* Clone() override { return new ScriptedImpl(*this); }
    void CopyFrom(SubtitleAttributeBase*) override {}
    void* GetUI() override { return nullptr; }
    rapidjson::Value Serialization(rapidjson::Document&) override {
        return rapidjson::Value(rapidjson::kObjectType);
    }
    int Deserialization(const rapidjson::Value&) override { return 0; }
    bool CanDrag() override { return false; }

private:
    int cutResult_;
};

ObjectAttribute* SubtitleAttributeFileAttribute(const ScratchDir& dir, Resource* resource) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and need a void
    // function. The attribute returned below belongs to the caller.
    EXPECT_TRUE(fwtest::WriteBytes(dir / "lines.srt", kSubtitleAttributeSrt));
    return CreateSubtitleFileAttribute(resource, dir / "lines.srt");
}

// A probed subtitle file resource over a file of the directory.
std::unique_ptr<SubtitleFileResource> ProbedSubtitleFile(const ScratchDir& dir) {
    EXPECT_TRUE(fwtest::WriteBytes(dir / "probed.srt", kSubtitleAttributeSrt));
    MediaFileResource* media = CreateMediaFileResource(nullptr, (dir / "probed.srt").c_str(), nullptr);
    EXPECT_NE(media, nullptr);
    return std::make_unique<SubtitleFileResource>(nullptr, media, nullptr);
}

}  // namespace

TEST(SubtitleAttribute, TrimNotifiesByTheImplementationsResult) {
    struct Case {
        int result;
        bool answer;
        std::vector<std::uint64_t> codes;
    };
    // Result 1 succeeds and sends code 1, result 2 succeeds and sends code 0. Results 0 and -1
    // answer false and send nothing.
    const Case cases[] = {{1, true, {1}}, {2, true, {0}}, {0, false, {}}, {-1, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SubtitleAttribute attribute(nullptr, std::make_unique<ScriptedImpl>(c.result));
        ListenerLog first;
        ListenerLog second;
        // Both listeners share one callback and differ only in the pointer passed along, yet each
        // is kept and told exactly once.
        attribute.AddListener(&ListenerLog::Callback, &first);
        attribute.AddListener(&ListenerLog::Callback, &second);
        EXPECT_EQ(attribute.Cut(0.5, -0.25), c.answer);
        EXPECT_EQ(first.codes, c.codes);
        EXPECT_EQ(second.codes, c.codes);
    }
}

TEST(SubtitleAttribute, OnlyATitlesRotationChangeNotifies) {
    ScratchDir dir;
    ScratchDir textDir;
    const auto titlePackage = MakePackage(dir, TitleSpec());
    const auto textPackage = MakePackage(textDir, PackageSpec{});
    std::unique_ptr<ObjectAttribute> title(
        CreateSubtitleAttribute(titlePackage.get(), titlePackage->GetConfig()));
    std::unique_ptr<ObjectAttribute> text(
        CreateSubtitleAttribute(textPackage.get(), textPackage->GetConfig()));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);

    // The angle is set to 10 before a listener exists, so the checks below start from a known
    // rotation and empty logs.
    SubtitleFrame frame = SubtitleGetFrame(title.get());
    frame.angle = 10.0f;
    SubtitleSetFrame(title.get(), &frame);
    ASSERT_FLOAT_EQ(SubtitleGetAngle(title.get()), 10.0f);

    ListenerLog first;
    ListenerLog second;
    title->AddListener(&ListenerLog::Callback, &first);
    title->AddListener(&ListenerLog::Callback, &second);
    // A difference of 0.0001 counts as no rotation, while 0.001 does notify; the tolerance lies
    // between the two. The frame is stored even without a notice, as the new x shows.
    frame.angle = 10.0001f;
    frame.x += 0.1f;  // a move alone does not notify either
    SubtitleSetFrame(title.get(), &frame);
    EXPECT_TRUE(first.codes.empty());
    EXPECT_NEAR(SubtitleGetFrame(title.get()).x, frame.x, 1e-5);
    frame.angle = 10.001f;
    SubtitleSetFrame(title.get(), &frame);
    // One code in total: neither the tiny turn nor the move before it left a record.
    EXPECT_EQ(first.codes, std::vector<std::uint64_t>{0});
    EXPECT_EQ(second.codes, std::vector<std::uint64_t>{0});

    ListenerLog assLog;
    text->AddListener(&ListenerLog::Callback, &assLog);
    // A text package never notifies here, not even for a turn from 0 to 45 degrees.
    for (float angle : {0.0f, 45.0f, 10.001f}) {
        SubtitleFrame assFrame{0.1f, 0.1f, 0.5f, 0.5f, angle};
        SubtitleSetFrame(text.get(), &assFrame);
    }
    EXPECT_TRUE(assLog.codes.empty());
}

TEST(SubtitleAttribute, CloneHasListenerRecordsOfItsOwn) {
    ScratchDir dir;
    ScratchDir fileDir;
    const auto titlePackage = MakePackage(dir, TitleSpec());
    auto fileResource = ProbedSubtitleFile(fileDir);
    std::unique_ptr<ObjectAttribute> title(
        CreateSubtitleAttribute(titlePackage.get(), titlePackage->GetConfig()));
    std::unique_ptr<ObjectAttribute> file(SubtitleAttributeFileAttribute(fileDir, fileResource.get()));
    // The same steps run for a title and for a subtitle file, since the two have different
    // implementations behind the wrapper.
    for (ObjectAttribute* source : {title.get(), file.get()}) {
        ASSERT_NE(source, nullptr);
        ListenerLog logs[3];
        for (ListenerLog& log : logs) {
            source->AddListener(&ListenerLog::Callback, &log);
        }
        std::unique_ptr<ObjectAttribute> clone(source->Clone());
        ASSERT_NE(dynamic_cast<SubtitleAttribute*>(clone.get()), nullptr);
        // The clone starts with copies of the three records, which point to the same logs as the
        // source's.
        EXPECT_EQ(clone->GetListenerCount(), 3u);
        EXPECT_EQ(SubtitleGetPropertyType(clone.get()), SubtitleGetPropertyType(source));
        EXPECT_EQ(SubtitleCurrentContent(clone.get()), SubtitleCurrentContent(source));
        // The refresh of the clone puts the first 0 into each log and the later one of the source
        // the second, hence {0, 0}. Destroying the clone in between must leave the source's
        // records alone.
        SubtitleSendRefresh(clone.get());
        clone.reset();
        EXPECT_EQ(source->GetListenerCount(), 3u);
        SubtitleSendRefresh(source);
        for (const ListenerLog& log : logs) {
            EXPECT_EQ(log.codes, (std::vector<std::uint64_t>{0, 0}));
        }
        // The logs end with this pass of the loop but the source lives on, so its records of them
        // are removed first.
        source->ClearListeners();
    }
}

TEST(SubtitleAttribute, NeverTakesASpeedOrAPlayDuration) {
    ScratchDir dir;
    ScratchDir textDir;
    const auto titlePackage = MakePackage(dir, TitleSpec(4000));
    const auto textPackage = MakePackage(textDir, PackageSpec{});
    for (SubtitleResource* resource : {titlePackage.get(), textPackage.get()}) {
        std::unique_ptr<ObjectAttribute> attribute(CreateSubtitleAttribute(resource, resource->GetConfig()));
        ASSERT_NE(attribute, nullptr);
        const double before = attribute->GetDuration();
        EXPECT_FALSE(attribute->CanAdjustSpeed());
        // Twice the length is a real change, so an attribute that accepted it would show in the
        // duration checked next.
        EXPECT_FALSE(attribute->SetPlayDuration(before * 2.0));
        EXPECT_DOUBLE_EQ(attribute->GetDuration(), before);
    }
}

TEST(SubtitleFactories, KindFollowsThePackageType) {
    struct Case {
        const char* type;
        int propertyType;
    };
    // Only "editor" makes a title, property type 2. Any other name tried here, even the unknown
    // "other", gives type 1.
    for (const Case& c : {Case{"editor", 2}, Case{"text", 1}, Case{"opener", 1}, Case{"other", 1}}) {
        SCOPED_TRACE(c.type);
        ScratchDir dir;
        // The contents have to suit the type: an editor package needs a title template. The type
        // is then overwritten, so that one default package serves the remaining names.
        PackageSpec spec = std::string(c.type) == "editor" ? TitleSpec() : PackageSpec{};
        spec.type = c.type;
        const auto package = MakePackage(dir, spec);
        std::unique_ptr<ObjectAttribute> attribute(
            CreateSubtitleAttribute(package.get(), package->GetConfig()));
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(SubtitleGetPropertyType(attribute.get()), c.propertyType);
        const bool title = c.propertyType == 2;
        EXPECT_EQ(SubtitleIsEditable(attribute.get()), title);
        // Both getters return an object that the caller owns, or null. Exactly one of the two is
        // expected: the mark property for a title, the document property for the rest.
        std::unique_ptr<IMarkProperty> mark(SubtitleGetMarkProperty(attribute.get()));
        std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
        EXPECT_EQ(mark != nullptr, title);
        EXPECT_EQ(document != nullptr, !title);
    }

    ScratchDir fileDir;
    auto fileResource = ProbedSubtitleFile(fileDir);
    std::unique_ptr<ObjectAttribute> file(SubtitleAttributeFileAttribute(fileDir, fileResource.get()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SubtitleGetPropertyType(file.get()), 1);
    EXPECT_FALSE(SubtitleIsEditable(file.get()));
    EXPECT_EQ(SubtitleCurrentContent(file.get()), u"First lineSecond");
}

TEST(SubtitleFactories, APackageWithoutItsInitScriptMakesNoBlockAttribute) {
    ScratchDir dir;
    PackageSpec spec;
    // The package is made without its init script, which the attribute needs to start.
    spec.writeInit = false;
    const auto package = MakePackage(dir, spec);
    // Has to exist before InitAttribute runs, so that the error written there is caught.
    LogCapture log;
    EXPECT_EQ(CreateSubtitleAttribute(package.get(), package->GetConfig()), nullptr);
    // The block goes through the same failure: InitAttribute answers false, the attribute stays
    // null, and the log names the block's type.
    TextEffectBlock block(package.get());
    EXPECT_FALSE(block.InitAttribute());
    EXPECT_EQ(block.GetAttribute(), nullptr);
    EXPECT_TRUE(log.Has(LOG_ERROR, "create " + block.GetTypeName() + " attribute error"));
}

TEST(SubtitleTimeline, BlocksGetAttributesAndTheirTrimCodes) {
    ScratchDir textDir;
    ScratchDir titleDir;
    ScratchDir fileDir;
    const auto text = MakePackage(textDir, PackageSpec{});
    const auto title = MakePackage(titleDir, TitleSpec(4000));
    auto file = ProbedSubtitleFile(fileDir);
    std::vector<EventRecord> events[3];  // outlive the blocks, which report their end too
    TextEffectBlock textBlock(text.get());
    TitleBlock titleBlock(title.get());
    StrFileBlock fileBlock(file.get());
    struct Case {
        BlockResource* block;
        double endDelta;
        int expectedEvent;
    };
    // The title's animations (1.2 s) no longer fit 1 s: its trim changes more than the timing.
    const Case cases[] = {{&textBlock, -1.0, GIET_TIMETABLE_CHANGE},
                          {&fileBlock, -1.0, GIET_TIMETABLE_CHANGE},
                          {&titleBlock, -3.0, GIET_ATTRIBUTE_CHANGE}};
    // Trimming the title from 4 s to 1 s leaves 1000 ms for 1200 ms of animations, so they are
    // shortened and the block reports an attribute change. The other two lose only time and report
    // a timetable change.
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.block->GetTypeName());
        ASSERT_TRUE(c.block->InitAttribute());
        ObjectAttribute* attribute = c.block->GetAttribute();
        ASSERT_NE(dynamic_cast<SubtitleAttribute*>(attribute), nullptr);
        EXPECT_EQ(attribute->GetOwner(), c.block);
        // The watcher is added after InitAttribute, so the count below covers only the events from
        // here on.
        c.block->AddEventWatcher(RecordEvent, 0, &events[i]);
        const double before = attribute->GetDuration();
        EXPECT_TRUE(attribute->Cut(0.0, c.endDelta));
        EXPECT_EQ(CountEvents(events[i], c.expectedEvent), 1);
        // The attribute counts in seconds and the block in milliseconds: the title gives (4 - 3) *
        // 1000 = 1000.
        EXPECT_NEAR(c.block->GetDuration(), (before + c.endDelta) * 1000.0, 1e-6);
    }
}
