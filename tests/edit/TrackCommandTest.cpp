/*
 * Runs the commands that act on whole tracks or on the layer order within one: removing tracks,
 * setting opacity, mute and hide, and moving blocks up or down. RoundTrip takes an edit through
 * the history and leaves it applied, so checks can follow it directly and a later Undo tests the
 * way back. Effect links need special care, since they join blocks on different tracks and must
 * go, return or be disabled along with either side. Requests that would change nothing are
 * expected to fail without leaving a history entry.
 */
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "model/AudioTrack.h"
#include "model/VideoEffectConnectInfo.h"
#include "edit/ChangeMainTrackHideCmd.h"
#include "edit/ChangeMainTrackMuteCmd.h"
#include "edit/ChangeMainTrackOpacityCmd.h"
#include "edit/LayerOrderCmd.h"
#include "edit/MainRemoveTrackCmd.h"
#include "edit/RemoveEmptyTrackCmd.h"
#include "edit/VideoEffectConnectSwap.h"

namespace {

// Adds effect links to the tracks that CommandFixture sets up. Clips and effect blocks have to be
// placed before LinkEffects is called, because the links follow from their overlap at that moment.
class TrackCommandTest : public CommandFixture {
protected:
    // Links every effect block to the clips it overlaps, as the edits that placed them would have.
    void LinkEffects() {
        // The links of all effect blocks are first collected in one swap and then applied to the
        // timeline together.
        VideoEffectConnectSwap swap;
        for (int i = 0; i < Effects()->GetChildCount(); ++i) {
            CollectNewVideoEffectConnects(&timeline, static_cast<BlockBase*>(Effects()->GetChild(i)),
                                          swap.Added());
        }
        swap.Apply(&timeline);
    }
    bool Call(bool result) {
        EXPECT_EQ(timeline.GetCommandManager().CanUndo(), result);
        return result;
    }
};

// The effect covers 0-5 s and the three clips 0-4 s, which makes three links. Removing both
// overlay tracks leaves only the one to the main-track clip.
TEST_F(TrackCommandTest, RemovingAnOverlayTrackTakesItsLinksAlong) {
    Clip(MainTrack(), 0, 4.0);
    MediaFileBlock* onOverlay = Clip(Overlay(), 0, 4.0);
    auto* second = new OverlayTrack();
    timeline.AddChild(second);
    MediaFileBlock* onSecond = Clip(second, 0, 4.0);
    EffectBlock(0, 5.0);
    LinkEffects();
    ASSERT_EQ(ConnectCount(), 3u);
    VideoEffectTrack* effects = Effects();
    Overlay()->SetStatusFlag(GIS_SELECTED);
    second->SetStatusFlag(GIS_SELECTED);

    RoundTrip(new MainRemoveTrackCmd(&timeline));
    EXPECT_EQ(ConnectCount(), 1u);
    EXPECT_EQ(onOverlay->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
    timeline.Undo();
    EXPECT_EQ(ConnectCount(), 3u);
    EXPECT_NE(onSecond->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
    timeline.Redo();

    // Removing both the effect track and the picture track keeps no link to blocks off the timeline.
    timeline.UnselectAll();
    effects->SetStatusFlag(GIS_SELECTED);
    MainTrack()->SetStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(timeline.RemoveTrack());
    EXPECT_EQ(ConnectCount(), 0u);
    timeline.GetCommandManager().Clear();  // the removed tracks and links are deleted with the commands
    EXPECT_EQ(timeline.GetChildCount(), 2);
}

// With nothing selected there is nothing to remove, so the call fails and the history stays empty.
// An audio track has no effect links here, yet its removal with the clip on it must still undo and
// redo.
TEST_F(TrackCommandTest, RemovingNothingOrOnlyAudioTracks) {
    EXPECT_FALSE(timeline.RemoveTrack());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    auto* audio = static_cast<AudioTrack*>(timeline.GetChild(3));
    Clip(audio, 0, 2.0);
    audio->SetStatusFlag(GIS_SELECTED);
    RoundTrip(new MainRemoveTrackCmd(&timeline));
}

// Five tracks become three. The main track stays although it is empty, the overlay track because
// it holds a clip, and the audio track because it is locked.
TEST_F(TrackCommandTest, RemoveEmptyTracksSparesTheMainTrackAndLockedTracks) {
    timeline.AddChild(new OverlayTrack());  // index 2, empty
    Clip(Overlay(), 0, 1.0);
    timeline.GetChild(4)->SetStatusFlag(GIS_LOCKED);  // the audio track
    // The tracks are remembered by pointer, so the checks after Undo prove that the same objects
    // are back in the same order.
    std::vector<GraphicItem*> tracks;
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        tracks.push_back(timeline.GetChild(i));
        tracks.back()->SetStatusFlag(GIS_SELECTED);  // undo gives the tracks back selected
    }
    RoundTrip(new RemoveEmptyTrackCmd(&timeline));
    ASSERT_EQ(timeline.GetChildCount(), 3);
    EXPECT_EQ(timeline.GetChild(0), tracks[0]);
    EXPECT_EQ(timeline.GetChild(1), tracks[1]);
    EXPECT_EQ(timeline.GetChild(2), tracks[4]);
    timeline.Undo();
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        EXPECT_EQ(timeline.GetChild(i), tracks[static_cast<size_t>(i)]);
        // A track stores its own index, which has to be renumbered when tracks return between
        // others.
        EXPECT_EQ(static_cast<TrackBase*>(timeline.GetChild(i))->GetIndex(), i);
    }
    // The batch flags are raised only during the edit; one left behind would mark the timeline as
    // still in the middle of it.
    EXPECT_FALSE(timeline.HasStatusFlag(GIS_BATCH_INSERT | GIS_BATCH_REMOVE));

    MainTimeline bare(nullptr);
    bare.AddChild(new VideoTrack());
    EXPECT_FALSE(bare.RemoveEmptyTrack());  // the main video track alone never goes
}

TEST_F(TrackCommandTest, OpacityMuteAndHideRestoreTheExactState) {
    MainTrackBase* overlay = Overlay();
    EXPECT_FALSE(timeline.SetTrackOpacity(overlay, 100, 100));
    EXPECT_FALSE(timeline.MuteTrack(overlay, false));
    // The flag is the hidden state, so false asks to show a track that is already visible and
    // changes nothing.
    EXPECT_FALSE(timeline.EnableTrack(overlay, false));
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());

    overlay->SetOpacity(40);  // the slider while it is dragged
    const std::string dragged = Json();
    // The opacity goes back to 100 so that the round trip starts from the old value. Its result
    // must then match the state captured at 40, and the factor is 40 / 100 = 0.4.
    overlay->SetOpacity(100);
    RoundTrip(new ChangeMainTrackOpacityCmd(overlay, 100, 40));
    EXPECT_EQ(after, dragged);
    EXPECT_DOUBLE_EQ(*overlay->GetOpacityFactor(), 0.4);

    // Both directions are run, because Undo has to restore the earlier state and not simply
    // unmute.
    for (bool startMuted : {false, true}) {
        overlay->SetMute(startMuted);
        RoundTrip(new ChangeMainTrackMuteCmd(overlay, !startMuted));
        EXPECT_EQ(overlay->IsMute(), !startMuted);
        timeline.Undo();
        EXPECT_EQ(overlay->IsMute(), startMuted);
    }
    EXPECT_TRUE(timeline.MuteTrack(overlay, false));  // the loop left it muted
    EXPECT_FALSE(overlay->IsMute());
    // The old value comes from the caller and is not read from the track, which still stands at 40
    // from the round trip above.
    EXPECT_TRUE(timeline.SetTrackOpacity(overlay, 100, 70));
    EXPECT_EQ(overlay->GetOpacity(), 70u);
}

// A link works only while the tracks on both of its sides are visible. Hiding the effect track
// therefore disables the link to the visible clip, and showing it again must not enable the link
// whose clip is on a hidden track.
TEST_F(TrackCommandTest, HidingAnEffectTrackDisablesLinksToVisibleClipsOnly) {
    MediaFileBlock* visible = Clip(MainTrack(), 0, 4.0);
    auto* hiddenTrack = new OverlayTrack();
    timeline.AddChild(hiddenTrack);
    MediaFileBlock* hidden = Clip(hiddenTrack, 0, 4.0);
    EffectBlock(0, 5.0);
    LinkEffects();
    hiddenTrack->SetStatusFlag(GIS_HIDDEN);
    ConnectInfoBase* toVisible = visible->GetConnects("VIDEO_EFFECT_CONNECT")->front();
    ConnectInfoBase* toHidden = hidden->GetConnects("VIDEO_EFFECT_CONNECT")->front();
    // The hidden flag was set directly and not by a command, so the link is disabled by hand to
    // match it.
    toHidden->Disable();

    RoundTrip(new ChangeMainTrackHideCmd(Effects(), true));
    EXPECT_TRUE(Effects()->HasStatusFlag(GIS_HIDDEN));
    EXPECT_TRUE(toVisible->IsDisabled());
    timeline.Undo();
    EXPECT_FALSE(toVisible->IsDisabled());
    EXPECT_TRUE(toHidden->IsDisabled());  // its partner's track is hidden itself
    // The effect track is visible again after Undo, so showing the clip's track is enough to bring
    // its link back.
    EXPECT_TRUE(timeline.EnableTrack(hiddenTrack, false));
    EXPECT_FALSE(toHidden->IsDisabled());
}

// The three clips share the same time on the overlay track, so only their child index sets them
// apart. Index 2 is the front: bringing block 0 to the front gives 2, while one step forward gives
// 1.
TEST_F(TrackCommandTest, LayerOrderCommandsRestoreTheOrder) {
    std::vector<BlockBase*> blocks;
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(Clip(Overlay(), 0, 2.0));
    }
    using Make = CBaseCommand* (*)(BlockBase*);
    struct Case {
        const char* name;
        Make make;
        int moved;          // block that moves
        int refused;        // block for which the command would change nothing
        int expectedIndex;  // the moved block's index afterwards
    };
    const Case cases[] = {
        {"front", [](BlockBase* b) -> CBaseCommand* { return new BringToFrontCmd(b); }, 0, 2, 2},
        {"forward", [](BlockBase* b) -> CBaseCommand* { return new BringForwardCmd(b); }, 0, 2, 1},
        {"backward", [](BlockBase* b) -> CBaseCommand* { return new SendBackwardCmd(b); }, 2, 0, 1},
        {"back", [](BlockBase* b) -> CBaseCommand* { return new SendToBackCmd(b); }, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Block 2 is already in front and block 0 already at the back, so the command that would
        // push them further is refused.
        EXPECT_FALSE(timeline.GetCommandManager().Call(c.make(blocks[static_cast<size_t>(c.refused)])));
        BlockBase* moved = blocks[static_cast<size_t>(c.moved)];
        const int before = Overlay()->IndexOfChild(moved);
        RoundTrip(c.make(moved));
        EXPECT_EQ(Overlay()->IndexOfChild(moved), c.expectedIndex);
        timeline.Undo();
        EXPECT_EQ(Overlay()->IndexOfChild(moved), before);
        timeline.Redo();
        // Leaves the order as it began, since the table's indices assume blocks 0, 1 and 2 in
        // place for each case.
        timeline.Undo();
    }
    BlockBase* orphan = blocks[0];
    EXPECT_FALSE(timeline.GetCommandManager().Call(new BringToFrontCmd(nullptr)));
    EXPECT_TRUE(timeline.BringToFront(orphan));
    EXPECT_TRUE(timeline.SendToBack(orphan));
    EXPECT_TRUE(timeline.BringForward(orphan));
    EXPECT_TRUE(timeline.SendBackward(orphan));
    // The four moves take the block through 2, 0, 1 and back to 0.
    EXPECT_EQ(Overlay()->IndexOfChild(orphan), 0);
}

// The main track keeps its clips in time order: it has no layer order, so each layer command on
// one of its clips is refused and leaves the track, the transitions and the history as they were.
TEST_F(TrackCommandTest, TheMainTrackRefusesLayerCommands) {
    // The clips sit end to end at 0, 2000 and 4000 ms. The middle one has a neighbour on both
    // sides, so its refusal cannot come from being at an end of the list.
    std::vector<BlockBase*> clips;
    for (int i = 0; i < 3; ++i) {
        clips.push_back(Clip(MainTrack(), 2000.0 * i, 2.0));
    }
    for (BlockBase* clip : clips) {
        EXPECT_FALSE(clip->CanBringForward());
        EXPECT_FALSE(clip->CanSendBackward());
    }
    using Arrange = bool (MainTimeline::*)(BlockBase*);
    const struct {
        const char* name;
        Arrange arrange;
    } commands[] = {{"front", &MainTimeline::BringToFront},
                    {"forward", &MainTimeline::BringForward},
                    {"backward", &MainTimeline::SendBackward},
                    {"back", &MainTimeline::SendToBack}};
    for (const auto& command : commands) {
        for (BlockBase* clip : clips) {
            SCOPED_TRACE(std::string(command.name) + " of clip " + std::to_string(MainTrack()->IndexOfChild(clip)));
            EXPECT_FALSE((timeline.*command.arrange)(clip));
            // The whole order is compared after each of the twelve refusals, so a swap is caught
            // at the command that made it.
            for (size_t i = 0; i < clips.size(); ++i) {
                EXPECT_EQ(MainTrack()->GetChild(static_cast<int>(i)), clips[i]) << "the track stays in time order";
            }
            EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
        }
    }
    // The overlay row keeps its layer order.
    BlockBase* lower = Clip(Overlay(), 0, 2.0);
    Clip(Overlay(), 1000.0, 2.0);
    EXPECT_TRUE(lower->CanBringForward());
    EXPECT_TRUE(timeline.BringToFront(lower));
    EXPECT_EQ(Overlay()->IndexOfChild(lower), 1);
}

}  // namespace
