/*
 * Changes how long a clip plays by moving its start and end with SetPlayDurationCmd, and checks
 * what follows: neighbouring clips, transitions and effect links. The new length is the old one
 * minus the start delta plus the end delta. Main-track clips keep their start and push their
 * followers, while overlay clips move by the start delta. The geometry is read after RoundTrip and
 * Redo, and Undo has to bring back the old values.
 */
#include <gtest/gtest.h>

#include "EditBench.h"
#include "model/VideoEffectConnectInfo.h"
#include "edit/SetPlayDurationCmd.h"

namespace {

// Three 4 s clips with a transition at each junction.
struct PlayBench : EditBench {
    // The clips have to exist before Link, which takes the index of the clip on the left of the
    // junction.
    PlayBench(double abMs, double bcMs) {
        a = AddClip(4000);
        b = AddClip(4000);
        c = AddClip(4000);
        ab = Link(0, abMs);
        bc = Link(1, bcMs);
    }
    MediaFileBlock* a = nullptr;
    MediaFileBlock* b = nullptr;
    MediaFileBlock* c = nullptr;
    TransitionBlock* ab = nullptr;
    TransitionBlock* bc = nullptr;
};

TEST(PlayDurationCommand, LongerMainClipCarriesItsOutTransitionAndKeepsBothDurations) {
    PlayBench bench(1000, 1000);
    // 4000 - 500 + 1000 = 4500 ms, so b ends at 8500. The transition centred on that junction
    // moves along and starts at 8000.
    ASSERT_TRUE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, bench.b, 500, 1000)));
    bench.timeline.Redo();
    // On the main track the start stays; the clip plays 4500 ms and the track closes up behind it.
    EXPECT_DOUBLE_EQ(bench.b->GetStart(), 4000);
    EXPECT_DOUBLE_EQ(bench.b->GetDuration(), 4500);
    EXPECT_DOUBLE_EQ(bench.c->GetStart(), 8500);
    EXPECT_DOUBLE_EQ(bench.ab->GetStart(), 3500);
    EXPECT_DOUBLE_EQ(bench.ab->GetDuration(), 1000);
    EXPECT_DOUBLE_EQ(bench.bc->GetStart(), 8000);
    EXPECT_DOUBLE_EQ(bench.bc->GetDuration(), 1000);
    // The attribute keeps the length in seconds while the block reports milliseconds, and both
    // must agree after the edit.
    EXPECT_DOUBLE_EQ(EditBench::AttributeOf(bench.b)->durationSec, 4.5);
}

// A transition reaches half its duration into b. In the second case 500 + 30 exceeds 500, so the
// shares scale to about 472 and 28; raising the latter to 40 leaves 460 for the other, hence
// durations of 920 and 80.
TEST(PlayDurationCommand, ShortClipSharesItsLengthBetweenItsTransitions) {
    struct Case {
        double abMs, bcMs, endDeltaMs;
        double inStartMs, inDurationMs, outStartMs, outDurationMs;
    };
    // b ends up 500 ms long, too short for half of each transition.
    const Case cases[] = {
        // Equal shares of 500 ms each become 250 ms each, centred on b's junctions.
        {1000, 1000, -3500, 3750, 500, 4250, 500},
        // Shares 500 and 30 in proportion give 472 and 28: the out share is raised to 40.
        {1000, 60, -3500, 3540, 920, 4460, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bcMs);
        PlayBench bench(c.abMs, c.bcMs);
        ASSERT_TRUE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, bench.b, 0, c.endDeltaMs)));
        bench.timeline.Redo();
        EXPECT_DOUBLE_EQ(bench.b->GetDuration(), 500);
        EXPECT_DOUBLE_EQ(bench.ab->GetStart(), c.inStartMs);
        EXPECT_DOUBLE_EQ(bench.ab->GetDuration(), c.inDurationMs);
        EXPECT_DOUBLE_EQ(bench.bc->GetStart(), c.outStartMs);
        EXPECT_DOUBLE_EQ(bench.bc->GetDuration(), c.outDurationMs);
        bench.timeline.Undo();
        EXPECT_DOUBLE_EQ(bench.bc->GetDuration(), c.bcMs);
        // Undo puts the transition back around the old junction at 8000: it starts at 7500 for
        // 1000 ms and at 7970 for 60 ms.
        EXPECT_DOUBLE_EQ(bench.bc->GetStart(), 8000 - c.bcMs / 2);
    }
}

// The clip first ends at 5000, before the effect at 6000. It then covers 2000-7000 and overlaps
// the effect, so the edit has to create one link.
TEST(PlayDurationCommand, OverlayClipMovesByTheStartDeltaAndItsLinksFollow) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddOverlay(1000, 4000);
    VideoEffectBlock* effect = bench.AddEffect(6000, 1000);
    ASSERT_TRUE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, clip, 1000, 2000)));
    bench.timeline.Redo();
    EXPECT_DOUBLE_EQ(clip->GetStart(), 2000);
    EXPECT_DOUBLE_EQ(clip->GetDuration(), 5000);
    const auto* links = effect->GetConnects("VIDEO_EFFECT_CONNECT");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->size(), 1u);
    bench.timeline.Undo();
    // With its last link gone, the effect reports null and not an empty list.
    EXPECT_EQ(effect->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
    EXPECT_DOUBLE_EQ(clip->GetStart(), 1000);
}

TEST(PlayDurationCommand, RefusedLengthChangesNothingAndIsNotKept) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddOverlay(1000, 4000);
    // 4000 - 3000 - 1000 leaves a length of zero, which is refused.
    EXPECT_FALSE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, clip, 3000, -1000)));
    // From here on the media attribute turns down the new length, so a valid delta has to fail as
    // well.
    EditBench::AttributeOf(clip)->acceptPlayDuration = false;
    EXPECT_FALSE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, clip, 0, 1000)));
    EXPECT_FALSE(bench.RoundTrip(new SetPlayDurationCmd(&bench.timeline, nullptr, 0, 1000)));
    EXPECT_FALSE(bench.timeline.GetCommandManager().CanUndo());
}

}  // namespace
