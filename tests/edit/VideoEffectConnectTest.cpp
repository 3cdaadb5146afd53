#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "model/VideoEffectConnectInfo.h"
#include "edit/VideoEffectConnectSwap.h"
#include "edit/VideoEffectConnectUtil.h"

namespace {

using ConnectTest = CommandFixture;

TEST_F(ConnectTest, TargetsArePictureClipsThatOverlapByAPositiveLength) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 4.0);          // [0, 4000)
    TitleBlock* t = Title(MainTrack(), 4000);               // [4000, 7000): titles never
    MediaFileBlock* touching = Clip(Overlay(), 5000, 2.0);  // starts where the effect ends
    MediaFileBlock* inside = Clip(Overlay(), 1000, 1.0);
    VideoEffectBlock* fx = EffectBlock(0, 5.0);  // [0, 5000)
    ASSERT_NE(t, nullptr);
    ASSERT_NE(touching, nullptr);

    EXPECT_EQ(FindVideoEffectConnectTargets(&timeline, fx), (std::vector<BlockBase*>{a, inside}));
    EXPECT_EQ(FindVideoEffectConnectTargets(&timeline, a), (std::vector<BlockBase*>{fx}));
    EXPECT_TRUE(FindVideoEffectConnectTargets(&timeline, t).empty());
    EXPECT_TRUE(FindVideoEffectConnectTargets(&timeline, touching).empty());
    const TrackSkipList skip{Overlay()};
    EXPECT_EQ(FindVideoEffectConnectTargets(&timeline, fx, &skip), (std::vector<BlockBase*>{a}));

    // A block off the picture and effect tracks has no targets, whatever it overlaps.
    auto* audio = static_cast<TrackBase*>(timeline.GetChild(3));
    MediaFileBlock* onAudio = Clip(audio, 0, 4.0);
    EXPECT_TRUE(FindVideoEffectConnectTargets(&timeline, onAudio).empty());
}

TEST_F(ConnectTest, NewLinksStartFromTheCanvasTickAndTheTracksVisibility) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 4.0);
    MediaFileBlock* hiddenClip = Clip(Overlay(), 0, 4.0);
    Overlay()->SetStatusFlag(GIS_HIDDEN);
    VideoEffectBlock* canvas = EffectBlock(0, 5.0);  // a new effect applies to the canvas
    ASSERT_TRUE(canvas->HasStatusFlag(GIS_TICKED));

    VideoEffectConnectSet made;
    CollectNewVideoEffectConnects(&timeline, canvas, made);
    ASSERT_EQ(made.size(), 2u);
    for (VideoEffectConnectInfo* link : made) {
        ASSERT_EQ(link->GetRelated().size(), 2u);
        EXPECT_EQ(link->GetRelated()[1], canvas);  // the target first, then the examined block
        EXPECT_EQ(link->GetType(), "VIDEO_EFFECT_CONNECT");
        EXPECT_FALSE(link->IsChecked());
        EXPECT_EQ(link->IsDisabled(), link->GetRelated()[0] == hiddenClip);
        EXPECT_TRUE(link->GetRelated()[0] == a || link->GetRelated()[0] == hiddenClip);
    }
    VideoEffectConnectSwap swap;
    swap.Added() = made;
    swap.Apply(&timeline);
    EXPECT_EQ(ConnectCount(), 2u);
    EXPECT_NE(FindVideoEffectConnect(a->GetConnects("VIDEO_EFFECT_CONNECT"), a, canvas), nullptr);

    // From the clip's side the pair is linked already; a clipped effect starts checked.
    VideoEffectConnectSet again;
    CollectNewVideoEffectConnects(&timeline, a, again);
    EXPECT_TRUE(again.empty());
    VideoEffectBlock* clipped = EffectBlock(1000, 1.0);
    clipped->SetTick(false);
    CollectNewVideoEffectConnects(&timeline, a, again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE((*again.begin())->IsChecked());
    EXPECT_FALSE((*again.begin())->IsDisabled());
    delete *again.begin();
    swap.Revert(&timeline);  // the swap deletes the added links it holds in its undone state
    EXPECT_EQ(ConnectCount(), 0u);
    EXPECT_EQ(a->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
}

TEST_F(ConnectTest, StaleLinksAndTheSearchThatStopsAtAMalformedLink) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 4.0);
    VideoEffectBlock* fx = EffectBlock(0, 5.0);
    VideoEffectConnectSwap swap;
    CollectNewVideoEffectConnects(&timeline, fx, swap.Added());
    swap.Apply(&timeline);
    VideoEffectConnectInfo* link = *swap.Added().begin();

    VideoEffectConnectSet stale;
    CollectStaleVideoEffectConnects(fx, stale);
    EXPECT_TRUE(stale.empty());
    fx->SetStart(4000);  // now it only touches the clip
    CollectStaleVideoEffectConnects(fx, stale);
    CollectStaleVideoEffectConnects(a, stale);
    EXPECT_EQ(stale, VideoEffectConnectSet{link});

    GraphicItem::ConnectList list{link};
    EXPECT_EQ(FindVideoEffectConnect(&list, fx), link);
    EXPECT_EQ(FindVideoEffectConnect(&list, a, fx), link);
    EXPECT_EQ(FindVideoEffectConnect(&list, fx, a), link);
    EXPECT_EQ(FindVideoEffectConnect(&list, fx, fx), nullptr);
    EXPECT_EQ(FindVideoEffectConnect(nullptr, fx), nullptr);
    VideoEffectConnectInfo lonely;
    lonely.AddRelated(fx);
    list.insert(list.begin(), &lonely);
    EXPECT_EQ(FindVideoEffectConnect(&list, fx, a), nullptr);

    // Back over the clip with a malformed link first in the list: a new link is made, the registry
    // refuses it as equal to the registered one, and the swap lets it go.
    fx->SetStart(0);
    fx->AttachConnect(&lonely);
    fx->DetachConnect(link);
    fx->AttachConnect(link);
    VideoEffectConnectSwap second;
    CollectNewVideoEffectConnects(&timeline, fx, second.Added());
    EXPECT_EQ(second.Added().size(), 1u);
    second.Apply(&timeline);
    EXPECT_TRUE(second.Added().empty());
    EXPECT_EQ(ConnectCount(), 1u);
    fx->DetachConnect(&lonely);
}

TEST_F(ConnectTest, SwapPutsRemovedLinksBackInTheirRegistryPlaces) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 4.0);
    MediaFileBlock* b = Clip(MainTrack(), 4000, 4.0);
    EffectBlock(0, 9.0);
    VideoEffectConnectSwap made;
    CollectNewVideoEffectConnects(&timeline, a, made.Added());
    made.Apply(&timeline);
    VideoEffectConnectSwap later;
    CollectNewVideoEffectConnects(&timeline, b, later.Added());  // appended after the first
    later.Apply(&timeline);
    ASSERT_EQ(ConnectCount(), 2u);
    const std::string before = Json();

    auto* first = static_cast<VideoEffectConnectInfo*>(timeline.GetConnects("VIDEO_EFFECT_CONNECT")->front());
    {
        VideoEffectConnectSwap removal;
        removal.Removed().insert(first);
        removal.Apply(&timeline);
        EXPECT_EQ(ConnectCount(), 1u);
        EXPECT_EQ(a->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
        removal.Revert(&timeline);
        EXPECT_EQ(Json(), before);
        EXPECT_EQ(timeline.IndexOfConnect(first), 0);
    }  // undone: the removed link is the timeline's again and survives the swap
    EXPECT_EQ(timeline.IndexOfConnect(first), 0);
    EXPECT_FALSE(timeline.HasStatusFlag(GIS_BATCH_CONNECT));
}

}  // namespace
