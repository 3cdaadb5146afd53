/*
 * Follows one resource through the blocks that refer to it and checks three separate measures:
 * whether a block refers to it at all, whether such a block sits in a track of a timeline, and
 * whether it has blocks in its using set. A TempBlock counts as a reference from construction on,
 * while placing it in a track and adding it to the using set are steps of their own. Changes of
 * the using set reach a ResourceEvents counter through CountResourceEvents.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "model/TempBlock.h"
#include "support/ModelDoubles.h"
#include "support/TestItems.h"
#include "resource/Resource.h"

namespace {

struct ResourceEvents {
    int used = 0;
    int unused = 0;
};

// The pointer given to AddEventWatcher comes back as user, so it must be a ResourceEvents that
// stays alive while the watcher is registered.
void CountResourceEvents(GraphicItem*, void*, int event, void* user) {
    auto* counts = static_cast<ResourceEvents*>(user);
    if (event == GIET_RESOURCE_USED) {
        ++counts->used;
    } else if (event == GIET_RESOURCE_UNUSED) {
        ++counts->unused;
    }
}

}  // namespace

TEST(Resource, NewResourceIsFreeAndKeepsOrMakesItsUuid) {
    FakeResource fresh(nullptr, 1);
    EXPECT_TRUE(fresh.IsUnreferenced());
    EXPECT_TRUE(fresh.IsUnusedOnTimeline());
    EXPECT_FALSE(fresh.IsInUse());
    EXPECT_TRUE(fresh.IsUnused());
    EXPECT_TRUE(fresh.IsOffTimeline());
    EXPECT_TRUE(fresh.IsTimeBased());
    EXPECT_EQ(fresh.GetUuid().size(), 36u);
    for (const char ch : fresh.GetUuid()) {
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch)));
    }
    FakeResource empty("", 1);
    EXPECT_EQ(empty.GetUuid().size(), 36u);
    FakeResource named("ABC-123", 1);
    EXPECT_EQ(named.GetUuid(), "ABC-123");
}

TEST(Resource, OnlyBlocksInATrackOfATimelineCount) {
    FakeResource resource(nullptr, 1);
    FakeResource other(nullptr, 1);
    TestItem timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);

    auto* loose = new TempBlock(&resource);
    EXPECT_FALSE(resource.IsUnreferenced());
    EXPECT_FALSE(resource.IsUnused());
    EXPECT_TRUE(resource.IsUnusedOnTimeline());  // referred to, but on no track

    TestTrack orphanTrack;  // a track without a timeline
    orphanTrack.AddChild(loose);
    EXPECT_TRUE(resource.IsUnusedOnTimeline());

    track->AddChild(loose);
    EXPECT_FALSE(resource.IsUnusedOnTimeline());
    EXPECT_FALSE(resource.IsOffTimeline());

    loose->SetResource(&other);  // shows another resource now: no longer counts here
    EXPECT_TRUE(resource.IsUnusedOnTimeline());
    loose->SetResource(&resource);
}

TEST(Resource, UsedAndUnusedEventsMarkTransitions) {
    ResourceEvents counts;
    FakeResource resource(nullptr, 1);
    resource.AddEventWatcher(CountResourceEvents, 0, &counts);
    // Declared after the resource, so both blocks are destroyed before the resource they refer to.
    TempBlock first(&resource);
    TempBlock second(&resource);

    resource.AddUsingBlock(&first);
    resource.AddUsingBlock(&second);
    // The set goes from none to one, then two, and stays at two, so only the first call raises the
    // used event.
    resource.AddUsingBlock(&first);  // already in the set
    EXPECT_EQ(counts.used, 1);
    EXPECT_TRUE(resource.IsInUse());

    resource.RemoveUsingBlock(&first);
    EXPECT_EQ(counts.unused, 0);
    resource.RemoveUsingBlock(&second);
    EXPECT_EQ(counts.unused, 1);
    EXPECT_FALSE(resource.IsInUse());

    resource.RemoveUsingBlock(&second);  // already empty: raised again
    EXPECT_EQ(counts.unused, 2);
    // Detaches the counter, so nothing raised while the locals are torn down reaches it.
    resource.RemoveAllEventWatchers();
}

TEST(Resource, EffectResourceIsNeverUnreferenced) {
    FakeEffectResource effect(nullptr);
    // No block refers to it here, yet it answers as if one did, unlike a new FakeResource.
    EXPECT_FALSE(effect.IsUnreferenced());
    EXPECT_FALSE(effect.IsUnused());
    effect.SetImage("thumb.png");
    effect.SetDescribe("a glow");
    EXPECT_EQ(effect.GetImage(), "thumb.png");
    EXPECT_EQ(effect.GetDescribe(), "a glow");
}

TEST(Resource, TakeOverBlocksRetargetsUsersAndInUse) {
    ResourceEvents counts;
    FakeResource target(nullptr, 1);
    FakeResource merged(nullptr, 1);
    target.AddEventWatcher(CountResourceEvents, 0, &counts);
    TestItem timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);
    auto* placed = new TempBlock(&merged);
    track->AddChild(placed);
    // Only this block is in the using set of merged; loose merely refers to it. The takeover has
    // to carry both kinds over.
    merged.AddUsingBlock(placed);
    TempBlock loose(&merged);

    target.TakeOverBlocks(&merged);
    EXPECT_EQ(placed->GetResource(), &target);
    EXPECT_EQ(loose.GetResource(), &target);
    EXPECT_FALSE(target.IsUnreferenced());
    EXPECT_TRUE(target.IsInUse());
    EXPECT_FALSE(target.IsUnusedOnTimeline());
    EXPECT_EQ(counts.used, 1);

    // The merged entry is deleted right after; the blocks unregister from their new resource.
    merged.RemoveReference(placed);
    merged.RemoveReference(&loose);
    // The takeover also entered the block in target's using set, so it is taken out before the
    // timeline that holds it goes away.
    target.RemoveUsingBlock(placed);
    target.RemoveAllEventWatchers();
}
