#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "model/BlockArray.h"
#include "model/BlockCanClip.h"
#include "model/TMResourceBookmark.h"
#include "model/TempBlock.h"
#include "support/LogCapture.h"
#include "support/ModelDoubles.h"
#include "support/TestItems.h"

namespace {

class ClipBlock : public BlockCanClip {
public:
    explicit ClipBlock(Resource* resource) : BlockCanClip(resource) { SetTypeName("ClipBlock"); }
    uint64_t GetTypeid() const override { return 0xc11b; }
    BlockResource* Clone() const override { return new ClipBlock(*this); }
};

using Range = std::pair<double, double>;

}  // namespace

TEST(BlockBase, SetStartClampsAndIgnoresTinyChanges) {
    std::vector<EventRecord> events;
    TestBlock block(100, 1000);
    block.AddEventWatcher(RecordEvent, GIET_MOVE, &events);
    block.SetStart(-5);
    EXPECT_EQ(block.GetStart(), 0);
    block.SetStart(0.0005);
    EXPECT_EQ(block.GetStart(), 0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(block.GetEnd(), 1000);
    EXPECT_DOUBLE_EQ(block.GetDurationSeconds(), 1.0);
}

TEST(BlockBase, MoveByCases) {
    struct Case {
        double start;
        double delta;
        bool answer;
        double end;
        int moveEvents;
    };
    const Case cases[] = {
        {40, -100, true, 0, 1},
        {0, -1, false, 0, 0},
        {500, 0, true, 500, 1},
        {500, 250, true, 750, 1},
    };
    for (const Case& c : cases) {
        std::vector<EventRecord> events;
        TestBlock block(c.start, 100);
        block.AddEventWatcher(RecordEvent, GIET_MOVE, &events);
        EXPECT_EQ(block.MoveBy(c.delta), c.answer) << c.start << " " << c.delta;
        EXPECT_EQ(block.GetStart(), c.end);
        EXPECT_EQ(CountEvents(events, GIET_MOVE), c.moveEvents);
    }
}

TEST(BlockBase, NonPositiveDurationIsWarnedButApplied) {
    LogCapture log;
    TestBlock block(0, 100);
    block.SetDuration(0);
    EXPECT_EQ(block.GetDuration(), 0);
    EXPECT_TRUE(log.Has(LOG_WARN, "set block duration 0.00"));
}

TEST(BlockBase, VisibleRangeInsideTrackWindow) {
    struct Case {
        Range window;
        Range expected;
    };
    const Case cases[] = {
        {{0, 1500}, {0, 500}},
        {{2000, 2500}, {1000, 1500}},
        {{3500, 5000}, {-1, -1}},
        {{0, DBL_MAX}, {0, 2000}},
    };
    for (const Case& c : cases) {
        TestTrack track;
        auto* block = new TestBlock(1000, 2000);
        track.AddChild(block);
        track.UpdateVisibleRange(true, c.window.first, c.window.second);
        EXPECT_EQ(block->GetVisibleRange(), c.expected) << c.window.first << "-" << c.window.second;
    }
}

TEST(BlockBase, RemovedBlockHasNoVisibleRange) {
    TestTrack track;
    auto* block = new TestBlock(0, 1000);
    track.AddChild(block);
    track.UpdateVisibleRange(true, 0, 5000);
    EXPECT_EQ(block->GetVisibleRange(), Range(0, 1000));
    GraphicItem* removed = track.RemoveChild(block);
    EXPECT_EQ(block->GetVisibleRange(), Range(-1, -1));
    delete removed;
}

TEST(BlockBase, OverlapRules) {
    TestBlock a(0, 1000);
    TestBlock b(1000, 1000);
    TestBlock c(500, 1000);
    EXPECT_EQ(BlockBase::GetOverlap(&a, &b), Range(-1, -1));
    EXPECT_EQ(BlockBase::GetOverlap(&a, &c), Range(500, 1000));

    TestItem timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);
    auto* placed = new TestBlock(500, 1000);
    track->AddChild(placed);
    EXPECT_TRUE(a.OverlapsWith(placed));
    EXPECT_FALSE(a.OverlapsWith(&c));  // c is on no track
}

TEST(BlockBase, MoveToTrackAtMovesAndUpdatesLengths) {
    TestTrack from;
    TestTrack to;
    auto* block = new TestBlock(0, 1000);
    from.AddChild(block);
    from.UpdateLength(block);
    EXPECT_EQ(from.GetLength(), 1000);

    EXPECT_TRUE(block->MoveToTrackAt(&to, -1, true, 4000));
    EXPECT_EQ(block->GetParent(), &to);
    EXPECT_EQ(block->GetStart(), 4000);
    EXPECT_EQ(from.GetLength(), 0);
    EXPECT_EQ(to.GetLength(), 5000);

    TestBlock detached(0, 10);
    EXPECT_FALSE(detached.MoveToTrack(&to, 10));
    EXPECT_EQ(detached.GetParent(), nullptr);
}

TEST(BlockBase, TitleChangeCallsModifiedCallback) {
    TestBlock block(0, 10);
    int calls = 0;
    int application = 0;
    block.SetModifiedCallback([&calls](bool flag, void*) { calls += flag ? 100 : 1; }, &application);
    block.SetTitle("new title");
    EXPECT_EQ(calls, 1);
}

TEST(BlockResource, TakesDurationTitleAndRegistersAsUser) {
    FakeResource resource(nullptr, 2.5);
    resource.SetTitle("clip.mp4");
    {
        TempBlock block(&resource);
        EXPECT_EQ(block.GetDuration(), 2500);
        EXPECT_EQ(block.GetTitle(), "clip.mp4");
        EXPECT_EQ(block.GetTypeName(), "TempBlock");
        EXPECT_FALSE(resource.IsUnreferenced());
        EXPECT_EQ(block.GetAttribute(), nullptr);
    }
    EXPECT_TRUE(resource.IsUnreferenced());
}

TEST(BlockResource, InitAttributeFailureIsLogged) {
    LogCapture log;
    FakeResource resource(nullptr, 1);
    resource.canMakeAttribute = false;
    TempBlock block(&resource);
    EXPECT_FALSE(block.InitAttribute());
    EXPECT_TRUE(log.Has(LOG_ERROR, "create TempBlock attribute error"));
}

TEST(BlockResource, AttributeChangesBecomeBlockEvents) {
    std::vector<EventRecord> events;
    FakeResource resource(nullptr, 2);
    TempBlock block(&resource);
    ASSERT_TRUE(block.InitAttribute());
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());
    EXPECT_EQ(attribute->GetOwner(), &block);
    EXPECT_EQ(attribute->GetListenerCount(), 1u);
    block.AddEventWatcher(RecordEvent, 0, &events);

    attribute->SetDurationSec(3);
    attribute->Announce(ATTRIBUTE_CHANGE_TIMING);
    attribute->Announce(ATTRIBUTE_CHANGE_STREAMS);
    attribute->Announce(ATTRIBUTE_CHANGE_OTHER);
    EXPECT_EQ(block.GetDuration(), 3000);
    EXPECT_EQ(CountEvents(events, GIET_RESIZE), 1);
    EXPECT_EQ(CountEvents(events, GIET_TIMETABLE_CHANGE), 1);
    EXPECT_EQ(CountEvents(events, GIET_STREAM_CHANGE), 1);
    EXPECT_EQ(CountEvents(events, GIET_ATTRIBUTE_CHANGE), 1);

    block.SyncAttributeDuration(3000);
    EXPECT_EQ(attribute->lastPlayDurationSec, -1);
    block.SyncAttributeDuration(1500);
    EXPECT_EQ(attribute->lastPlayDurationSec, 1.5);
    EXPECT_EQ(block.GetDuration(), 1500);
    block.RemoveAllEventWatchers();
}

namespace {
double HalfSpeedMapping(BlockResource* /*block*/, double fileTimeSec) {
    return fileTimeSec * 2.0;
}
double NoMapping(BlockResource* /*block*/, double /*fileTimeSec*/) {
    return -1.0;
}
}  // namespace

TEST(BlockResource, ResourceBookmarksFollowTheInstalledTimeMapping) {
    FakeResource resource(nullptr, 10);
    TempBlock block(&resource);
    ASSERT_TRUE(block.InitAttribute());
    auto* marker = new TMResourceBookmark();
    marker->SetStartTime(1000);
    marker->SetFileTime(1000);
    block.AddBookmark(marker);
    auto* plain = new TMBookmark();
    plain->SetStartTime(700);
    block.AddBookmark(plain);
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());

    attribute->Announce(ATTRIBUTE_CHANGE_TIMING);  // no mapping installed: times stay
    EXPECT_EQ(marker->GetStartTime(), 1000);

    BlockResource::SetFileTimeMapping(NoMapping);
    attribute->Announce(ATTRIBUTE_CHANGE_TIMING);  // the block has no mapping: times stay
    EXPECT_EQ(marker->GetStartTime(), 1000);

    BlockResource::SetFileTimeMapping(HalfSpeedMapping);
    attribute->Announce(ATTRIBUTE_CHANGE_TIMING);
    EXPECT_EQ(marker->GetStartTime(), 2000);
    EXPECT_EQ(plain->GetStartTime(), 700);
    BlockResource::SetFileTimeMapping(nullptr);
}

TEST(BlockResource, CloneKeepsResourceAndClonesAttributeWithoutListeners) {
    FakeResource resource(nullptr, 4);
    TempBlock block(&resource);
    ASSERT_TRUE(block.InitAttribute());
    auto* marker = new TMBookmark();
    marker->SetStartTime(10);
    block.AddBookmark(marker);

    BlockResource* clone = block.Clone();
    ASSERT_NE(clone->GetAttribute(), nullptr);
    EXPECT_NE(clone->GetAttribute(), block.GetAttribute());
    EXPECT_EQ(clone->GetAttribute()->GetListenerCount(), 0u);
    EXPECT_EQ(clone->GetResource(), &resource);
    EXPECT_NE(clone->GetUuid(), block.GetUuid());
    ASSERT_EQ(clone->GetBookmarks("").size(), 1u);
    EXPECT_NE(clone->GetBookmarks("")[0], marker);
    EXPECT_EQ(clone->GetBookmarks("")[0]->GetParent(), clone);
    delete clone;
    EXPECT_FALSE(resource.IsUnreferenced());
}

TEST(BlockResource, KeptAttributeIsNotDeleted) {
    FakeResource resource(nullptr, 1);
    FakeMediaAttribute attribute(&resource, 1);
    attribute.SetKept(true);
    {
        TempBlock block(&resource);
        block.SetAttribute(&attribute);
        block.Clear();
        EXPECT_EQ(block.GetAttribute(), nullptr);
    }
    EXPECT_EQ(attribute.GetDuration(), 1);  // still alive (ASan would report otherwise)
}

TEST(BlockResource, ChangeResourceMovesRegistrations) {
    std::vector<EventRecord> events;
    FakeResource first(nullptr, 1);
    FakeResource second(nullptr, 3);
    TempBlock block(&first);
    ASSERT_TRUE(block.InitAttribute());
    first.AddUsingBlock(&block);
    ObjectAttribute* oldAttribute = block.GetAttribute();
    block.AddEventWatcher(RecordEvent, 0, &events);

    block.ChangeResource(&second, second.GetAttribute());
    EXPECT_EQ(block.GetResource(), &second);
    EXPECT_TRUE(first.IsUnreferenced());
    EXPECT_FALSE(first.IsInUse());
    EXPECT_TRUE(second.IsInUse());
    EXPECT_EQ(block.GetDuration(), 3000);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().event, GIET_RESOURCE_CHANGE);
    EXPECT_EQ(events.front().data, &second);
    EXPECT_EQ(events.back().event, GIET_ATTRIBUTE_CHANGE);
    delete oldAttribute;  // the caller keeps the old attribute
    second.RemoveUsingBlock(&block);
    block.RemoveAllEventWatchers();
}

TEST(BlockResource, JsonRoundTripWithAttribute) {
    FakeResource resource("RES-1", 2);
    TempBlock block(&resource);
    ASSERT_TRUE(block.InitAttribute());
    static_cast<FakeMediaAttribute*>(block.GetAttribute())->label = "graded";
    block.SetStart(750);
    rapidjson::Document doc;
    rapidjson::Value value = block.Serialization(doc);
    EXPECT_STREQ(value["restype"].GetString(), "FakeMediaResource");
    EXPECT_STREQ(value["resid"].GetString(), "RES-1");

    TempBlock copy(&resource);
    ASSERT_EQ(copy.Deserialization(value), 0);
    EXPECT_EQ(copy.GetStart(), 750);
    EXPECT_EQ(copy.GetDuration(), 2000);
    ASSERT_NE(copy.GetAttribute(), nullptr);
    EXPECT_EQ(static_cast<FakeMediaAttribute*>(copy.GetAttribute())->label, "graded");

    LogCapture log;
    value["attribute"].SetInt(3);
    TempBlock broken(&resource);
    EXPECT_EQ(broken.Deserialization(value), -1);
    EXPECT_TRUE(log.Has(LOG_ERROR, "Deserialization Error. load TempBlock"));
}

TEST(BlockBaseJson, MissingOrMistypedTimesAreRefused) {
    struct Case {
        const char* json;
        int result;
        const char* logText;
    };
    const Case cases[] = {
        {R"({"title":"b","type":"TestBlock","status":0,"tduration":5})", -2, "Deserialization tstart Error"},
        {R"({"title":"b","type":"TestBlock","tstart":"0","tduration":5})", -2,
         "Deserialization tstart Error"},
        {R"({"title":"b","type":"TestBlock","tstart":0})", -3, "Deserialization tduration Error"},
        {R"({"title":"b","type":"TestBlock","tstart":0,"tduration":5,"bookmarks":{}})", -4,
         "Invalid bookmark data"},
        {R"({"title":"b","type":"Block","tstart":0,"tduration":5})", -100, "Deserialization Error Expecte"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        TestBlock block(0, 1);
        rapidjson::Document doc;
        doc.Parse(c.json);
        EXPECT_EQ(block.Deserialization(doc), c.result) << c.json;
        EXPECT_TRUE(log.Has(LOG_ERROR, c.logText)) << c.json;
    }
}

TEST(BlockCanTrime, TrimThroughAttribute) {
    std::vector<EventRecord> events;
    FakeResource resource(nullptr, 5);
    ClipBlock block(&resource);
    EXPECT_FALSE(block.Trim(200, 0));  // no attribute yet
    ASSERT_TRUE(block.InitAttribute());
    block.SetStart(1000);
    block.AddEventWatcher(RecordEvent, 0, &events);

    EXPECT_TRUE(block.Trim(200, 0));
    EXPECT_EQ(block.GetStart(), 1200);
    EXPECT_EQ(block.GetDuration(), 4800);
    EXPECT_EQ(CountEvents(events, GIET_MOVE), 1);

    events.clear();
    EXPECT_TRUE(block.Trim(0, 300));
    EXPECT_EQ(CountEvents(events, GIET_MOVE), 0);
    EXPECT_EQ(block.GetDuration(), 5100);

    static_cast<FakeMediaAttribute*>(block.GetAttribute())->acceptCut = false;
    EXPECT_FALSE(block.Trim(100, 0));
    EXPECT_EQ(block.GetStart(), 1200);
    block.RemoveAllEventWatchers();
}

TEST(BlockCanTrime, LimitsComeFromAttributeThenHooks) {
    FakeResource resource(nullptr, 5);
    ClipBlock block(&resource);
    double minMs = 1;
    double maxMs = 1;
    block.GetStartTrimLimits(minMs, maxMs);
    EXPECT_EQ(minMs, 0);
    EXPECT_EQ(maxMs, 0);

    ASSERT_TRUE(block.InitAttribute());
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());
    attribute->startMinSec = -2;
    attribute->startMaxSec = 4;
    attribute->endMinSec = -4;
    attribute->endMaxSec = 1;
    block.SetEndTrimHook([](BlockBase*, double& min, double& max) {
        min = std::max(min, -1000.0);
        max = std::min(max, 500.0);
    });
    block.GetStartTrimLimits(minMs, maxMs);
    EXPECT_EQ(minMs, -2000);
    EXPECT_EQ(maxMs, 4000);
    block.GetEndTrimLimits(minMs, maxMs);
    EXPECT_EQ(minMs, -1000);
    EXPECT_EQ(maxMs, 500);
}

TEST(BlockCanClip, SplitNeedsMediaAttributeAndRoomOnBothSides) {
    FakeResource resource(nullptr, 5);
    ClipBlock block(&resource);
    block.SetStart(1000);
    EXPECT_FALSE(block.CanClipAt(3000));
    ASSERT_TRUE(block.InitAttribute());
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());
    attribute->startMaxSec = 4.9;  // start may move up to 100 ms before the end
    attribute->endMinSec = -4.9;
    struct Case {
        double timeMs;
        bool answer;
    };
    for (const Case c :
         {Case{1099, false}, Case{1100, true}, Case{3000, true}, Case{5900, true}, Case{5901, false}}) {
        EXPECT_EQ(block.CanClipAt(c.timeMs), c.answer) << c.timeMs;
    }
}

TEST(BlockArray, LaysTempBlocksEndToEnd) {
    FakeResource shortClip(nullptr, 1.0);
    FakeResource longClip(nullptr, 2.0);
    FakeResource tinyClip(nullptr, 0.5);
    BlockArray array;
    EXPECT_TRUE(array.HasStatusFlag(GIS_ARRAY));
    EXPECT_TRUE(array.AddChild(&shortClip));  // a resource is wrapped in a TempBlock
    auto* second = new TempBlock(&longClip);
    EXPECT_TRUE(array.AddChild(second));
    EXPECT_TRUE(array.AddChild(new TempBlock(&tinyClip)));
    EXPECT_TRUE(array.AddChild(second));  // already placed: no change

    ASSERT_EQ(array.GetChildCount(), 3);
    std::vector<double> starts;
    for (int i = 0; i < array.GetChildCount(); ++i) {
        starts.push_back(static_cast<BlockBase*>(array.GetChild(i))->GetStart());
    }
    EXPECT_EQ(starts, (std::vector<double>{0, 1000, 3000}));
    EXPECT_EQ(array.GetDuration(), 3500);
    EXPECT_EQ(array.GetResourceTypeName(), "FakeMediaResource");
    EXPECT_EQ(array.GetResourceTypeId(), 0x1234u);

    LogCapture log;
    TestBlock foreign(0, 10);
    EXPECT_FALSE(array.AddChild(&foreign));
    EXPECT_FALSE(array.AddChild(nullptr));
    EXPECT_TRUE(log.Has(LOG_WARN, "Block array dose not support P11GraphicItem"));

    array.Clear();
    EXPECT_EQ(array.GetChildCount(), 0);
    EXPECT_EQ(array.GetDuration(), 0);
    EXPECT_TRUE(shortClip.IsUnreferenced());
}

TEST(BlockArray, MixedResourceTypesGiveNoCommonType) {
    LogCapture log;
    FakeResource video(nullptr, 1, "VideoKind", 0x1);
    FakeResource audio(nullptr, 1, "AudioKind", 0x2);
    BlockArray array;
    EXPECT_EQ(array.GetResourceTypeName(), "");
    EXPECT_EQ(array.GetResourceTypeId(), 0u);
    array.AddChild(&video);
    array.AddChild(&audio);
    EXPECT_EQ(array.GetResourceTypeName(), "");
    EXPECT_EQ(array.GetResourceTypeId(), 0u);
    EXPECT_TRUE(log.Has(LOG_WARN, "different resource type : VideoKind - AudioKind"));
    EXPECT_TRUE(log.Has(LOG_WARN, "different resource type : 0x1 - 0x2"));
}
