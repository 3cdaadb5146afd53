/*
 * Checks how the subtitle entry points treat input they cannot serve: a null attribute, attributes
 * of other kinds, and mouse phases outside the known ones. The first two tests run tables of named
 * lambdas over such attributes, one checking the neutral answers and the other the error log. The
 * third sends known and unknown phases to a title and looks at what its mouse callback received.
 * No GL fixture is involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attr/CMediaAttribute.h"
#include "effectapi/IItemVideoEffect.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"
#include "support/LogCapture.h"

using fwtest::ListenerLog;

namespace {

// An effect item of the video-effect library's interface, as a block of an effect track holds one.
class EffectItem : public IItemVideoEffect {
public:
    // These overrides do just enough to make the class concrete. AddListener is not among them, so
    // the listener test below exercises the inherited one. The override keyword turns any drift
    // from the interface's signatures into a compile error.
    bool Init() override { return true; }
    double GetDuration() override { return 1.0; }
    bool Cut(double, double) override { return false; }
    void StartCutLimit(double&, double&) override {}
    void EndCutLimit(double&, double&) override {}
    // Returns a new object that the caller has to delete. There is no state to carry over.
    ObjectAttribute* Clone() override { return new EffectItem(); }
    void CopyFrom(const ObjectAttribute*) override {}
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }
    void registerTimelineRefreshEvent(void*, RefreshFunc) override {}
    std::string getEffectId() override { return "item"; }
    int32_t getType() override { return 1; }
    std::string getEffectName() override { return "item"; }
    std::string getEffectDescribe() override { return {}; }
    int getAttachedFrameCount() override { return 0; }
    void setDuration(double) override {}
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    void handleEffect(uint32_t, uint32_t, std::vector<uint32_t>, double, double, int, int) override {}
    void copy(const IItemVideoEffect*) override {}
    void RefreshTiemLine() override {}
};

// Exact comparison is right here, because a neutral frame holds plain zeros and not computed
// values. The angle counts too, so a frame that is merely rotated is not zero.
bool IsZero(const SubtitleFrame& f) {
    return f.x == 0.0f && f.y == 0.0f && f.width == 0.0f && f.height == 0.0f && f.angle == 0.0f;
}

}  // namespace

TEST(SubtitleEntryPoints, NullAndForeignAttributesGetNeutralAnswers) {
    std::unique_ptr<CMediaAttribute> media(CMediaAttribute::create(nullptr, 1, nullptr));
    ASSERT_NE(media, nullptr);
    EffectItem effect;
    ListenerLog mediaLog;
    ListenerLog effectLog;
    // Each attribute gets its own log, so that a change notification sent by a setter in the table
    // can be traced to the attribute that received it.
    media->AddListener(&ListenerLog::Callback, &mediaLog);
    effect.AddListener(&ListenerLog::Callback, &effectLog);

    const float point[2] = {0.5f, 0.5f};
    const float rect[4] = {0.1f, 0.1f, 0.5f, 0.5f};
    const SubtitleRenderSize size{64, 36, 1920, 1080};
    // Pairs an entry point's name, used in the failure message, with a check that returns true
    // when the answer was neutral.
    struct Entry {
        const char* name;
        std::function<bool(ObjectAttribute*)> neutral;
    };
    const std::vector<Entry> entries = {
        {"SubtitleRendering",
         [&](ObjectAttribute* a) {
             // Both slots start out null and must still be null afterwards: the call has to return
             // 0 without creating a renderer for an attribute it does not draw.
             RendererPriv* ass = nullptr;
             RendererPriv* title = nullptr;
             return SubtitleRendering(&ass, &title, a, 0, 1000, &size) == 0 && ass == nullptr &&
                    title == nullptr;
         }},
        {"SubtitleIsEditable", [](ObjectAttribute* a) { return !SubtitleIsEditable(a); }},
        {"SubtitleGetFrame", [](ObjectAttribute* a) { return IsZero(SubtitleGetFrame(a)); }},
        {"SubtitleSetZoomFrame",
         [&](ObjectAttribute* a) {
             // A pair of ones is the neutral zoom, a factor of 1 on both axes. It is expected from
             // phase 0 as well as from phase 1.
             return SubtitleSetZoomFrame(a, rect, 0) == std::make_pair(1.0f, 1.0f) &&
                    SubtitleSetZoomFrame(a, rect, 1) == std::make_pair(1.0f, 1.0f);
         }},
        {"SubtitleGetPropertyType", [](ObjectAttribute* a) { return SubtitleGetPropertyType(a) == 0; }},
        {"SubtitleGetDocumentProperty",
         [](ObjectAttribute* a) { return SubtitleGetDocumentProperty(a) == nullptr; }},
        {"SubtitleGetMarkProperty", [](ObjectAttribute* a) { return SubtitleGetMarkProperty(a) == nullptr; }},
        {"SubtitleCurrentContent", [](ObjectAttribute* a) { return SubtitleCurrentContent(a).empty(); }},
        {"SubtitleHitTestFrame",
         [&](ObjectAttribute* a) {
             // The frame is filled with recognisable values beforehand. A miss has to return false
             // and also leave the caller's frame alone, which the check on x stands for.
             SubtitleFrame frame{1, 2, 3, 4, 5};
             return !SubtitleHitTestFrame(a, point, &frame) && frame.x == 1.0f;
         }},
        {"SubtitleGetAngle", [](ObjectAttribute* a) { return SubtitleGetAngle(a) == 0.0f; }},
        {"SubtitleIsResizable", [](ObjectAttribute* a) { return !SubtitleIsResizable(a); }},
        {"void entries",
         [&](ObjectAttribute* a) {
             // These functions return nothing to compare, so the entry reports true once all of
             // them have come back. What they might have changed shows in the listener logs
             // checked at the end.
             const SubtitleFrame frame{0.1f, 0.1f, 0.2f, 0.2f, 30.0f};
             SubtitleReleaseGLResources(a);
             SubtitleBeginEditing(a);
             SubtitleInsertText(a, "x");
             SubtitleDeleteText(a, true);
             SubtitleMoveCursor(a, 1);
             for (int phase : {0, 1, 2}) {
                 SubtitleMouseEvent(a, phase, point, true, true);
             }
             SubtitleEndEditing(a);
             SubtitleSetFrame(a, &frame);
             SubtitleMarkContentsDirty(a);
             SubtitleSendRefresh(a);
             SubtitleResetDialogue(a, 0);
             SubtitleClearRenderer(a);
             SubtitleSetAngle(a, 45.0f);
             return true;
         }},
    };
    // The casts give the three pointers one common type, which the braced list needs for its
    // element type to be deduced.
    for (ObjectAttribute* attribute :
         {static_cast<ObjectAttribute*>(nullptr), static_cast<ObjectAttribute*>(media.get()),
          static_cast<ObjectAttribute*>(&effect)}) {
        for (const Entry& entry : entries) {
            // EXPECT lets the loops go on after a failure, so one run reports all entries that
            // misbehave. The message says "foreign" for the media attribute and the effect item
            // alike.
            EXPECT_TRUE(entry.neutral(attribute))
                << entry.name << " on " << (attribute == nullptr ? "null" : "foreign");
        }
    }
    // Nothing reached the foreign attributes' listeners.
    EXPECT_TRUE(mediaLog.codes.empty());
    EXPECT_TRUE(effectLog.codes.empty());
}

TEST(SubtitleEntryPoints, PropertyEntriesLogAStaleOrForeignAttribute) {
    EffectItem effect;
    struct Entry {
        const char* name;
        std::function<void(ObjectAttribute*)> call;
    };
    const Entry entries[] = {
        {"SubtitleGetPropertyType", [](ObjectAttribute* a) { (void)SubtitleGetPropertyType(a); }},
        {"SubtitleGetDocumentProperty", [](ObjectAttribute* a) { (void)SubtitleGetDocumentProperty(a); }},
        {"SubtitleGetMarkProperty", [](ObjectAttribute* a) { (void)SubtitleGetMarkProperty(a); }},
    };
    for (const Entry& entry : entries) {
        for (ObjectAttribute* attribute :
             {static_cast<ObjectAttribute*>(nullptr), static_cast<ObjectAttribute*>(&effect)}) {
            // A new capture for each call keeps a message logged by an earlier one from satisfying
            // the check. The name in the table is also the text looked for, so it has to match
            // what the function logs.
            LogCapture log;
            entry.call(attribute);
            EXPECT_TRUE(log.Has(LOG_ERROR, entry.name)) << entry.name;
        }
    }
    // Entries that answer neutral values for a foreign attribute stay quiet.
    LogCapture quiet;
    (void)SubtitleIsEditable(&effect);
    (void)SubtitleGetFrame(nullptr);
    // Covers a foreign attribute in the first call and a null one in the second.
    EXPECT_EQ(quiet.Count(), 0u);
}

TEST(SubtitleEntryPoints, MouseEventsOfUnknownPhasesDoNothing) {
    // Declared first so that the directory outlives the package and the title made from its files.
    ScratchDir dir;
    const auto package = fwtest::MakePackage(dir, fwtest::TitleSpec());
    std::unique_ptr<ObjectAttribute> title(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(title, nullptr);
    std::unique_ptr<IMarkProperty> mark(SubtitleGetMarkProperty(title.get()));
    ASSERT_NE(mark, nullptr);
    std::vector<int> phases;
    // Set through the property object but triggered by SubtitleMouseEvent on the title, so the two
    // must act on the same text box. The flag passed along is ignored.
    mark->setMouseEventCallback([&](int phase, bool) { phases.push_back(phase); });
    // Outside text editing every known phase reaches the text box's mouse callback.
    const float inside[2] = {0.5f, 0.5f};
    // Unknown values come before and after the known ones, so the check would also notice a stray
    // phase that upsets the handling of those that follow.
    for (int phase : {3, -1, 0, 1, 2, 7}) {
        SubtitleMouseEvent(title.get(), phase, inside, false, true);
    }
    // Comparing whole vectors also catches a wrong order or a phase reported twice. The extra
    // parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2}));
}
