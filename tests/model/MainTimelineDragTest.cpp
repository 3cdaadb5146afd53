#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "model/AudioTrack.h"
#include "model/ImageFileBlock.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TempBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectResource.h"
#include "resource/VideoEffectResource.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"
#include "support/TimelineDoubles.h"

namespace {

// Full default tracks [main video, overlay, video effect, audio, subtitle], all visible.
class MainTimelineDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.InitDefaultTracks();
        timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
        mainTrack = timeline.GetMainVideoTrack();
        overlay = dynamic_cast<OverlayTrack*>(timeline.GetChild(1));
        audio = dynamic_cast<AudioTrack*>(timeline.GetChild(3));
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(audio, nullptr);
    }

    MediaFileBlock* Clip(MainTrackBase* track, TestMediaFile* file, double startMs, const char* title) {
        auto* block = new MediaFileBlock(file);
        block->InitAttribute();
        block->SetTitle(title);
        track->AddBlock(block, startMs);
        track->UpdateLength(nullptr);
        return block;
    }

    // Title and start of every clip of a track, in children order.
    static std::vector<std::pair<std::string, double>> Layout(const GraphicItem* track) {
        std::vector<std::pair<std::string, double>> layout;
        for (int i = 0; i < track->GetChildCount(); ++i) {
            const auto* block = dynamic_cast<const BlockBase*>(track->GetChild(i));
            layout.emplace_back(block->GetTitle(), block->GetStart());
        }
        return layout;
    }

    TestMediaFile second{"ONE", 1.0};
    TestMediaFile twoSeconds{"TWO", 2.0};
    TestMediaFile half{"HALF", 0.5};
    FakeResource wipe{"WIPE", 0.4, "VideoTransiResource", 0x7a};
    FakeResource titleLook{"TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL};
    FakeResource srt{"SRT", 9.0, "SubtitleFileResource", SubtitleFileResource::kTypeId};
    FakeResource ass{"ASS", 3.0, "SubtitleFileResource", SubtitleFileResource::kTypeId};
    FakeResource textEffect{"TEXT", 4.0, "TextEffectResource", TextEffectResource::kTypeId};
    FakeResource otherEffect{"TEXT2", 4.0, "TextEffectResource", TextEffectResource::kTypeId};
    MainTimeline timeline{nullptr};
    VideoTrack* mainTrack = nullptr;
    OverlayTrack* overlay = nullptr;
    AudioTrack* audio = nullptr;
};

TEST_F(MainTimelineDragTest, OverlayClipsLandOnTheMainTrackAsOneGroupAndLeaveRestores) {
    Clip(mainTrack, &second, 0, "M1");
    Clip(mainTrack, &twoSeconds, 0, "M2");
    std::vector<MediaFileBlock*> dragged{Clip(overlay, &half, 500, "O1"), Clip(overlay, &half, 2000, "O2"),
                                         Clip(overlay, &half, 4000, "O3")};
    for (MediaFileBlock* block : dragged) {
        block->SetStatusFlag(GIS_SELECTED);
    }
    const auto mainBefore = Layout(mainTrack);
    const auto overlayBefore = Layout(overlay);

    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    EXPECT_EQ(candidates, (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(dragged[1]->HasStatusFlag(GIS_ARRAY));

    // The middle clip is under the pointer, in the first half of M2: the group goes in before M2.
    ASSERT_TRUE(timeline.DragMove(dragged[1], 0.5, 1200));
    const std::vector<std::pair<std::string, double>> grouped{
        {"M1", 0}, {"O1", 1000}, {"O2", 1500}, {"O3", 2000}, {"M2", 2500}};
    EXPECT_EQ(Layout(mainTrack), grouped);
    EXPECT_EQ(overlay->GetChildCount(), 0);
    EXPECT_EQ(mainTrack->GetMediaFileCount(), 5u);

    ASSERT_TRUE(timeline.DragMove(dragged[1], 1.5, 2000));  // back over the overlay track
    EXPECT_EQ(Layout(overlay), overlayBefore);
    EXPECT_EQ(Layout(mainTrack), mainBefore);

    ASSERT_TRUE(timeline.DragMove(dragged[1], 0.2, 2100));  // second half of M2: after it
    EXPECT_EQ(Layout(mainTrack), (std::vector<std::pair<std::string, double>>{
                                     {"M1", 0}, {"M2", 1000}, {"O1", 3000}, {"O2", 3500}, {"O3", 4000}}));

    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_EQ(Layout(mainTrack), mainBefore);
    EXPECT_EQ(Layout(overlay), overlayBefore);
    for (MediaFileBlock* block : dragged) {
        EXPECT_TRUE(block->HasStatusFlag(GIS_SELECTED));
        EXPECT_FALSE(block->HasStatusFlag(GIS_ARRAY));
    }
    EXPECT_EQ(timeline.GetSelectedBlocks().size(), 3u);
    EXPECT_EQ(mainTrack->GetMediaFileCount(), 2u);
    EXPECT_EQ(overlay->GetMediaFileCount(), 3u);
    EXPECT_FALSE(timeline.IsLocked());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(MainTimelineDragTest, MainTrackClipReordersLiveAndLeaveRestoresTheOrder) {
    Clip(mainTrack, &second, 0, "A");
    Clip(mainTrack, &twoSeconds, 0, "B");
    MediaFileBlock* c = Clip(mainTrack, &half, 0, "C");
    const auto before = Layout(mainTrack);
    c->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(c, 0.5, 3000));
    ASSERT_TRUE(timeline.DragMove(c, 0.5, 1300));
    EXPECT_EQ(Layout(mainTrack),
              (std::vector<std::pair<std::string, double>>{{"A", 0}, {"C", 1000}, {"B", 1500}}));
    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_EQ(Layout(mainTrack), before);
}

TEST_F(MainTimelineDragTest, DragOfATransitionAloneAndMixedSelections) {
    MediaFileBlock* a = Clip(mainTrack, &second, 0, "A");
    MediaFileBlock* b = Clip(mainTrack, &second, 0, "B");
    auto* t = new TransitionBlock(&wipe);
    t->InitAttribute();
    t->SetStart(800);
    a->SetOutTransition(t);
    b->SetInTransition(t);
    mainTrack->AddTransition(t);

    t->SetStatusFlag(GIS_SELECTED);
    b->SetStatusFlag(GIS_SELECTED);  // t enters the selected B: it is not a transition drag
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    EXPECT_EQ(candidates, (std::vector<int>{0, 1, 3}));
    ASSERT_TRUE(timeline.DragLeave());

    b->ClearStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.Drag(candidates));
    EXPECT_EQ(candidates, std::vector<int>{0});
    EXPECT_FALSE(timeline.DragMove(t, 1.5, 0));  // not over the main video track
    ASSERT_TRUE(timeline.DragMove(t, 0.5, 0));   // to the start of the track
    EXPECT_DOUBLE_EQ(t->GetStart(), 0);
    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_DOUBLE_EQ(t->GetStart(), 800);
    EXPECT_TRUE(t->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(t->HasStatusFlag(GIS_ARRAY));

    // A transition with no selected neighbour and a clip elsewhere cannot be dragged together.
    auto* loose = Clip(overlay, &half, 0, "O");
    loose->SetStatusFlag(GIS_SELECTED);
    LogCapture log;
    EXPECT_FALSE(timeline.Drag(candidates));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "selectedTransition 1"));
    EXPECT_TRUE(log.Has(LOG_DEBUG, "blocks 1"));
    EXPECT_TRUE(timeline.IsLocked());
    EXPECT_FALSE(timeline.DragLeave());
    EXPECT_FALSE(timeline.IsLocked());
}

TEST_F(MainTimelineDragTest, DropsRespectTheMediaLimit) {
    for (int i = 0; i < 398; ++i) {
        auto* block = new MediaFileBlock(&half);
        audio->AddBlock(block, i * 500.0);
    }
    TestMediaFile picture("PICTURE", 0.0, true);
    struct Case {
        TestMediaFile* file;
        int count;
        bool accepted;
    };
    for (const Case c : {Case{&half, 3, false}, Case{&half, 2, true}, Case{&picture, 3, true}}) {
        MainBlockArray array;
        for (int i = 0; i < c.count; ++i) {
            array.AddChild(c.file);
        }
        std::vector<int> candidates;
        EXPECT_EQ(timeline.DragEnter(&array, candidates), c.accepted) << c.file->GetTitle() << c.count;
        EXPECT_EQ(timeline.DragLeave(), c.accepted);
        EXPECT_FALSE(timeline.IsLocked());
    }
}

TEST_F(MainTimelineDragTest, AudioDropWithEveryAudioTrackHiddenMakesATrackThatLeaveRemoves) {
    TestMediaFile song("SONG", 3.0);
    song.setMediaType(MediaFileResource::MEDIA_AUDIO);
    audio->SetStatusFlag(GIS_HIDDEN);
    const int tracksBefore = timeline.GetChildCount();
    MainBlockArray array;
    array.AddChild(&song);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    ASSERT_EQ(timeline.GetChildCount(), tracksBefore + 1);
    ASSERT_EQ(candidates.size(), 1u);
    GraphicItem* made = timeline.GetChild(candidates.front());
    EXPECT_EQ(made->GetTypeName(), "AudioTrack");
    EXPECT_TRUE(made->HasStatusFlag(GIS_ARRAY));
    ASSERT_TRUE(timeline.DragMove(&array, 0.5, 700));  // the new track takes it wherever the pointer is
    EXPECT_EQ(array.GetParent(), made);
    EXPECT_DOUBLE_EQ(array.GetStart(), 700);
    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_EQ(timeline.GetChildCount(), tracksBefore);
    EXPECT_EQ(array.GetParent(), nullptr);
    EXPECT_FALSE(timeline.IsLocked());
}

TEST_F(MainTimelineDragTest, LibraryItemsMovedOntoTheMainTrackSnapToJunctions) {
    Clip(mainTrack, &second, 0, "A");
    Clip(mainTrack, &twoSeconds, 0, "B");
    MainBlockArray array;
    array.AddChild(&half);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    EXPECT_EQ(candidates, (std::vector<int>{0, 1, 3}));
    ASSERT_TRUE(timeline.DragMove(&array, 1.4, 400));
    EXPECT_EQ(array.GetParent(), overlay);
    EXPECT_DOUBLE_EQ(array.GetStart(), 400);

    ASSERT_TRUE(timeline.DragMove(&array, 0.5, 9000));  // beyond the end: at the end
    EXPECT_EQ(array.GetParent(), mainTrack);
    EXPECT_DOUBLE_EQ(array.GetStart(), 3000);

    ASSERT_TRUE(timeline.DragMove(&array, 1.5, 100));
    ASSERT_TRUE(timeline.DragMove(&array, 0.5, 2500));  // second half of B: its end
    EXPECT_EQ(mainTrack->IndexOfChild(&array), 2);
    ASSERT_TRUE(timeline.DragMove(&array, 1.5, 100));
    ASSERT_TRUE(timeline.DragMove(&array, 0.5, 1400));  // first half of B: its start
    EXPECT_EQ(mainTrack->IndexOfChild(&array), 1);
    EXPECT_DOUBLE_EQ(array.GetStart(), 1000);
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(mainTrack->GetChild(2))->GetStart(), 1500);

    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_EQ(array.GetParent(), nullptr);
    EXPECT_EQ(Layout(mainTrack), (std::vector<std::pair<std::string, double>>{{"A", 0}, {"B", 1000}}));
}

}  // namespace

namespace {

TEST_F(MainTimelineDragTest, DroppedClipDragsAreOneUndoableStep) {
    MediaFileBlock* moved = Clip(overlay, &second, 1000, "O");
    moved->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(moved, 1.5, 2000));
    ASSERT_TRUE(timeline.DragMove(moved, 1.5, 3000));
    ASSERT_TRUE(timeline.DragDrop());
    EXPECT_FALSE(timeline.IsLocked());
    EXPECT_DOUBLE_EQ(moved->GetStart(), 3000);
    EXPECT_FALSE(moved->HasStatusFlag(GIS_ARRAY));
    timeline.Undo();
    EXPECT_DOUBLE_EQ(moved->GetStart(), 1000);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    timeline.Redo();
    EXPECT_DOUBLE_EQ(moved->GetStart(), 3000);

    // Onto the main video track as a group, recorded and undone as one step.
    timeline.Undo();
    Clip(mainTrack, &second, 0, "M1");
    Clip(mainTrack, &twoSeconds, 0, "M2");
    const auto mainBefore = Layout(mainTrack);
    timeline.UnselectAll();
    MediaFileBlock* other = Clip(overlay, &half, 5000, "P");
    moved->SetStatusFlag(GIS_SELECTED);
    other->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(moved, 0.5, 1100));
    ASSERT_TRUE(timeline.DragDrop());
    const std::vector<std::pair<std::string, double>> grouped{
        {"M1", 0}, {"O", 1000}, {"P", 2000}, {"M2", 2500}};
    EXPECT_EQ(Layout(mainTrack), grouped);
    timeline.Undo();
    EXPECT_EQ(Layout(mainTrack), mainBefore);
    EXPECT_EQ(overlay->GetChildCount(), 2);
    timeline.Redo();
    EXPECT_EQ(Layout(mainTrack), grouped);
}

TEST_F(MainTimelineDragTest, TransitionDroppedOnItsOwnJunctionRecordsNothing) {
    MediaFileBlock* a = Clip(mainTrack, &twoSeconds, 0, "A");
    MediaFileBlock* b = Clip(mainTrack, &twoSeconds, 0, "B");
    Clip(mainTrack, &twoSeconds, 0, "C");
    auto* t = new TransitionBlock(&wipe);
    t->InitAttribute();
    t->SetStart(1800);
    a->SetOutTransition(t);
    b->SetInTransition(t);
    mainTrack->AddTransition(t);
    t->SetStatusFlag(GIS_SELECTED);

    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(t, 0.5, 3000));  // over B's first half...
    ASSERT_TRUE(timeline.DragMove(t, 0.5, 1900));  // ...and back to its own junction
    EXPECT_FALSE(timeline.DragDrop());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_DOUBLE_EQ(t->GetStart(), 1800);
    EXPECT_FALSE(timeline.IsLocked());

    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(t, 0.5, 3900));  // the junction between B and C
    ASSERT_TRUE(timeline.DragDrop());
    EXPECT_EQ(t->GetFromBlock(), b);
    EXPECT_DOUBLE_EQ(t->GetStart(), 3800);
    timeline.Undo();
    EXPECT_EQ(t->GetFromBlock(), a);
    EXPECT_DOUBLE_EQ(t->GetStart(), 1800);
}

}  // namespace

namespace {

TEST_F(MainTimelineDragTest, DropTracksFollowTheKindOfTheItems) {
    TestMediaFile videoOnly("MUTE", 1.0);
    videoOnly.setMediaType(MediaFileResource::MEDIA_VIDEO);
    TestMediaFile song("SONG", 1.0);
    song.setMediaType(MediaFileResource::MEDIA_AUDIO);
    TestMediaFile picture("PICTURE", 0.0, true);
    FakeResource title("TITLE", 1.0, "TitleResource", 0xc48451e65746421fULL);
    FakeResource effect("BLUR", 1.0, "VideoEffectResource", 0x7b);
    FakeResource text("TEXT", 1.0, "TextEffectResource", 0x29c97826994a70c6ULL);
    struct Case {
        std::vector<Resource*> items;
        std::vector<int> tracks;  // [main video, overlay, video effect, audio, subtitle]
    };
    const Case cases[] = {
        {{&half}, {0, 1, 3}},   {{&videoOnly}, {0, 1}},
        {{&song}, {3}},         {{&picture, &half}, {0, 1}},
        {{&title}, {0, 1}},     {{&wipe}, {0}},
        {{&effect}, {2}},       {{&text}, {4}},
        {{&half, &effect}, {}}, {{&title, &picture}, {0, 1}},  // a title counts as a media file here
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TempBlock>> blocks;
        std::vector<BlockBase*> items;
        for (Resource* resource : c.items) {
            blocks.push_back(std::make_unique<TempBlock>(resource));
            items.push_back(blocks.back().get());
        }
        std::vector<int> tracks{99};
        timeline.GetDropTracks(items, tracks);
        EXPECT_EQ(tracks, c.tracks) << c.items.front()->GetTitle() << " x" << c.items.size();
    }

    // A hidden or locked track takes nothing.
    overlay->SetStatusFlag(GIS_HIDDEN);
    std::vector<BlockBase*> one;
    TempBlock block(&half);
    one.push_back(&block);
    std::vector<int> tracks;
    timeline.GetDropTracks(one, tracks);
    EXPECT_EQ(tracks, (std::vector<int>{0, 3}));
}

TEST_F(MainTimelineDragTest, EffectDropWithoutAnEffectTrackMakesOne) {
    MainTimeline compact(nullptr);
    compact.SetCompactTrackLayout(1);
    compact.InitDefaultTracks();
    FakeResource effect("BLUR", 1.0, "VideoEffectResource", 0x7b);
    MainBlockArray array;
    array.AddChild(&effect);
    std::vector<int> candidates;
    ASSERT_TRUE(compact.DragEnter(&array, candidates));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(compact.GetChild(candidates.front())->GetTypeName(), "VideoEffectTrack");
    EXPECT_EQ(candidates.front(), 2);  // placed by kind, before the audio track
    EXPECT_TRUE(compact.DragLeave());
    EXPECT_EQ(compact.GetChildCount(), 3);
}

}  // namespace

namespace {

TEST_F(MainTimelineDragTest, MainTrackClipDraggedAwayAndCancelledComesBackWithItsTransition) {
    MediaFileBlock* a = Clip(mainTrack, &second, 0, "A");
    MediaFileBlock* b = Clip(mainTrack, &twoSeconds, 0, "B");
    Clip(mainTrack, &second, 0, "C");
    auto* t = new TransitionBlock(&wipe);
    t->InitAttribute();
    t->SetStart(800);
    a->SetOutTransition(t);
    b->SetInTransition(t);
    mainTrack->AddTransition(t);
    const auto before = Layout(mainTrack);

    a->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(a, 1.5, 500));  // onto the overlay track: the rest closes up
    EXPECT_EQ(a->GetParent(), overlay);
    EXPECT_EQ(Layout(mainTrack), (std::vector<std::pair<std::string, double>>{{"B", 0}, {"C", 2000}}));
    EXPECT_TRUE(mainTrack->GetTransitions().empty());
    EXPECT_TRUE(t->HasStatusFlag(GIS_HIDDEN));

    ASSERT_TRUE(timeline.DragLeave());
    EXPECT_EQ(Layout(mainTrack), before);
    EXPECT_EQ(overlay->GetChildCount(), 0);
    ASSERT_EQ(mainTrack->GetTransitions().size(), 1u);
    EXPECT_FALSE(t->HasStatusFlag(GIS_HIDDEN));
    EXPECT_EQ(t->GetFromBlock(), a);
    EXPECT_EQ(t->GetToBlock(), b);
    EXPECT_DOUBLE_EQ(t->GetStart(), 800);
    EXPECT_EQ(mainTrack->GetMediaFileCount(), 3u);
}

}  // namespace

namespace {

// Each gesture's end releases only what its own begin took: while an attribute edit or a track
// drag holds the edit lock, a refused begin of another gesture followed by that gesture's end
// (as the view's protocol always sends it) leaves the lock and the holder's state alone.
TEST_F(MainTimelineDragTest, AnEndReleasesOnlyItsOwnGesture) {
    MediaFileBlock* clip = Clip(overlay, &second, 0, "O");
    std::vector<int> candidates;

    AttributeEditGuard edit = timeline.BeginChangeAttribute(clip);
    ASSERT_TRUE(edit.IsOpen());
    clip->SetStatusFlag(GIS_SELECTED);
    EXPECT_FALSE(timeline.Drag(candidates));
    EXPECT_FALSE(timeline.DragLeave());
    EXPECT_TRUE(timeline.IsLocked()) << "the attribute edit still holds the lock";
    EXPECT_FALSE(timeline.DragDrop());
    EXPECT_FALSE(timeline.TrackDrag(candidates));
    EXPECT_FALSE(timeline.TrackLeave());
    EXPECT_FALSE(timeline.TrackdragDrop());
    EXPECT_TRUE(timeline.IsLocked());
    EXPECT_TRUE(edit.Cancel());
    EXPECT_FALSE(timeline.IsLocked());

    // A track drag holds the lock: a refused clip drag's drop and leave end nothing of it.
    overlay->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.TrackDrag(candidates));
    EXPECT_FALSE(timeline.Drag(candidates));
    EXPECT_FALSE(timeline.DragDrop());
    EXPECT_FALSE(timeline.DragLeave());
    EXPECT_TRUE(timeline.IsLocked());
    EXPECT_TRUE(timeline.TrackLeave());
    EXPECT_FALSE(timeline.IsLocked());

    // A library drop holds it: a refused track drag's leave keeps the drop going.
    MainBlockArray array;
    array.AddChild(&half);
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    EXPECT_FALSE(timeline.TrackDrag(candidates));
    EXPECT_FALSE(timeline.TrackLeave());
    EXPECT_TRUE(timeline.IsLocked());
    ASSERT_TRUE(timeline.DragMove(&array, 1.5, 5000));
    EXPECT_TRUE(timeline.DragDrop());
    EXPECT_FALSE(timeline.IsLocked());
    EXPECT_EQ(overlay->GetChildCount(), 2);
}

// A clip dragged from the main video track onto another track takes its out-transition off the
// track; the executed move is then the transition's only owner and frees it when it goes. Undone
// and dropped from the redo history, the move leaves the transition to the track.
TEST_F(MainTimelineDragTest, OutTransitionOfAClipMovedOffTheMainTrackIsFreed) {
    struct Watch {
        static void OnDestroy(GraphicItem*, void*, int, void* user) { *static_cast<bool*>(user) = true; }
    };
    for (const bool undone : {false, true}) {
        bool freed = false;
        {
            MainTimeline local(nullptr);
            local.InitDefaultTracks();
            local.UpdateVisibleRange(false, 0.0, DBL_MAX);
            VideoTrack* main = local.GetMainVideoTrack();
            MediaFileBlock* a = Clip(main, &second, 0, "A");
            MediaFileBlock* b = Clip(main, &twoSeconds, 0, "B");
            auto* t = new TransitionBlock(&wipe);
            t->InitAttribute();
            t->SetStart(800);
            a->SetOutTransition(t);
            b->SetInTransition(t);
            main->AddTransition(t);
            t->AddEventWatcher(&Watch::OnDestroy, GIET_DESTROY, &freed);

            a->SetStatusFlag(GIS_SELECTED);
            std::vector<int> candidates;
            ASSERT_TRUE(local.Drag(candidates));
            ASSERT_TRUE(local.DragMove(a, 1.5, 500));
            ASSERT_TRUE(local.DragDrop());
            EXPECT_TRUE(main->GetTransitions().empty());
            EXPECT_EQ(a->GetOutTransition(), nullptr);
            local.Undo();
            ASSERT_EQ(main->GetTransitions().size(), 1u);
            EXPECT_EQ(a->GetOutTransition(), t);
            if (undone) {
                local.ResetUndoHistory();  // the undone move goes; the transition is the track's
                EXPECT_FALSE(freed);
                EXPECT_EQ(t->GetFromBlock(), a);
                EXPECT_EQ(t->GetToBlock(), b);
            } else {
                local.Redo();
                EXPECT_TRUE(main->GetTransitions().empty());
                EXPECT_FALSE(freed) << "undo still needs it";
            }
        }
        EXPECT_TRUE(freed) << (undone ? "the track frees its own transition"
                                      : "the executed move left the transition to nobody");
    }
}

// A drop the add command refuses is put back: the array leaves the main video track and closes
// its gap, a track made for the drop goes, nothing is recorded and the timeline is as before.
TEST_F(MainTimelineDragTest, RefusedLibraryDropLeavesTheTimelineAsBefore) {
    Clip(mainTrack, &second, 0, "A");
    Clip(mainTrack, &twoSeconds, 0, "B");
    const std::string before = JsonText(timeline);
    // A media file whose clips can no longer be made once the drop has begun.
    struct FailingMediaFile : TestMediaFile {
        using TestMediaFile::TestMediaFile;
        ObjectAttribute* GetAttribute() override { return fail ? nullptr : TestMediaFile::GetAttribute(); }
        bool fail = false;
    };
    FailingMediaFile broken("BROKEN", 1.0);
    {
        MainBlockArray array;
        array.AddChild(&broken);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.DragEnter(&array, candidates));
        ASSERT_TRUE(timeline.DragMove(&array, 0.5, 900));  // opens a gap at the junction
        broken.fail = true;                                // the command cannot make its block
        EXPECT_FALSE(timeline.DragDrop());
        EXPECT_EQ(array.GetParent(), nullptr);
    }
    EXPECT_FALSE(timeline.IsLocked());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(JsonText(timeline), before);

    // An audio drop with every audio track hidden makes a track; a drop without a move adds
    // nothing, so the track must not stay outside the undo history.
    audio->SetStatusFlag(GIS_HIDDEN);
    const std::string hidden = JsonText(timeline);
    const int tracks = timeline.GetChildCount();
    TestMediaFile song("SONG", 1.0);
    song.setMediaType(MediaFileResource::MEDIA_AUDIO);
    MainBlockArray array;
    array.AddChild(&song);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    EXPECT_EQ(timeline.GetChildCount(), tracks + 1);
    EXPECT_FALSE(timeline.DragDrop());
    EXPECT_EQ(timeline.GetChildCount(), tracks);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(JsonText(timeline), hidden);
}

// Effects and transitions dragged from the library last the application's default durations.
TEST_F(MainTimelineDragTest, DroppedEffectsAndTransitionsTakeTheDefaultDurations) {
    const auto attribute = [](const std::string& id, double durationSec) -> ObjectAttribute* {
        return id.empty() ? nullptr : new FakeMediaAttribute(nullptr, durationSec);
    };
    VideoEffectResource blur("BLUR", "Blur", "", "blur.png", VideoEffectResource::kEffectTypeName, 5.0);
    VideoEffectResource fade("FADE", "Fade", "", "fade.png", VideoEffectResource::kTransitionTypeName, 2.0);
    blur.SetAttributeMaker(attribute);
    fade.SetAttributeMaker(attribute);
    MainBlockArray::SetDefaultDurationsMs(3000, 1200);
    // The resources outlive the timeline whose blocks refer to them.
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    VideoTrack* mainTrack = timeline.GetMainVideoTrack();
    Clip(mainTrack, &twoSeconds, 0, "A");
    Clip(mainTrack, &twoSeconds, 0, "B");

    for (VideoEffectResource* resource : {&blur, &fade}) {
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.DragEnter(&array, candidates)) << resource->GetTitle();
        const bool transition = resource == &fade;
        ASSERT_TRUE(timeline.DragMove(&array, transition ? 0.5 : 2.5, transition ? 1500 : 100));
        ASSERT_TRUE(timeline.DragDrop()) << resource->GetTitle();
    }
    GraphicItem* effectTrack = timeline.GetChild(2);
    ASSERT_EQ(effectTrack->GetChildCount(), 1);
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(effectTrack->GetChild(0))->GetDuration(), 3000);
    ASSERT_EQ(mainTrack->GetTransitions().size(), 1u);
    EXPECT_DOUBLE_EQ(mainTrack->GetTransitions().front()->GetDuration(), 1200);

    // Zero restores each entry's own default.
    blur.SetDefaultDuration(0.0);
    EXPECT_DOUBLE_EQ(blur.GetDuration(), 5.0);
    EXPECT_EQ(blur.GetTypeid(), VideoEffectResource::kEffectTypeId);
    EXPECT_EQ(fade.GetTypeid(), VideoEffectResource::kTransitionTypeId);
    MainBlockArray::SetDefaultDurationsMs(5000, 5000);
}

// With the preferences' "Default" (zero) every drop of a transition lasts the transition's own
// default, the first as the later ones (the first once took the entry's 2 s and the rest 5 s).
TEST_F(MainTimelineDragTest, WithTheDefaultSettingEveryDroppedTransitionTakesItsOwnDuration) {
    const auto attribute = [](const std::string& id, double durationSec) -> ObjectAttribute* {
        return id.empty() ? nullptr : new FakeMediaAttribute(nullptr, durationSec);
    };
    VideoEffectResource fade("FADE", "Fade", "", "fade.png", VideoEffectResource::kTransitionTypeName, 2.0);
    fade.SetAttributeMaker(attribute);
    fade.SetDefaultDuration(0.0);  // as the application hands "Default" to its library's entries
    MainBlockArray::SetDefaultDurationsMs(0, 0);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    VideoTrack* mainTrack = timeline.GetMainVideoTrack();
    for (const char* name : {"A", "B", "C"}) {
        Clip(mainTrack, &twoSeconds, 0, name);
    }
    for (const double at : {1500.0, 3500.0}) {
        MainBlockArray array;
        array.AddChild(&fade);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.DragEnter(&array, candidates));
        ASSERT_TRUE(timeline.DragMove(&array, 0.5, at));
        ASSERT_TRUE(timeline.DragDrop()) << at;
    }
    ASSERT_EQ(mainTrack->GetTransitions().size(), 2u);
    for (const auto* transition : mainTrack->GetTransitions()) {
        EXPECT_DOUBLE_EQ(transition->GetDuration(), 2000);
    }
    MainBlockArray::SetDefaultDurationsMs(5000, 5000);
}

}  // namespace

// While a move across tracks is open (the edit lock held, its clip standing on the other track),
// undo and redo are refused: the history's commands never run against the half-moved clip. The
// history works again once the move ends, and steps over the move as one command.
TEST_F(MainTimelineDragTest, UndoAndRedoWaitForTheOpenMove) {
    Clip(mainTrack, &second, 0, "A");
    MediaFileBlock* b = Clip(mainTrack, &second, 0, "B");
    MediaFileBlock* lower = Clip(overlay, &half, 3000, "O");
    Clip(overlay, &half, 3600, "P");
    ASSERT_TRUE(timeline.BringToFront(lower));  // a command to undo
    const auto mainBefore = Layout(mainTrack);
    const auto overlayBefore = Layout(overlay);
    b->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.Drag(candidates));
    ASSERT_TRUE(timeline.DragMove(b, 1.5, 500));
    ASSERT_EQ(overlay->GetChildCount(), 3);
    const auto mainMoving = Layout(mainTrack);
    const auto overlayMoving = Layout(overlay);
    for (const bool undo : {true, false}) {
        LogCapture log;
        undo ? timeline.Undo() : timeline.Redo();
        EXPECT_EQ(Layout(mainTrack), mainMoving);
        EXPECT_EQ(Layout(overlay), overlayMoving);
        EXPECT_TRUE(timeline.IsLocked());
    }
    ASSERT_TRUE(timeline.DragDrop());
    EXPECT_FALSE(timeline.IsLocked());
    timeline.Undo();
    EXPECT_EQ(Layout(mainTrack), mainBefore);
    EXPECT_EQ(Layout(overlay), overlayBefore);
    timeline.Redo();
    EXPECT_EQ(Layout(mainTrack), mainMoving);
    EXPECT_EQ(Layout(overlay), overlayMoving);
}

// A title (a package drawn over the picture) goes to the main or an overlay track only: dragged
// over the text track it stands on the nearest track that shows titles and is dropped there; a
// title already on the text track, moved, goes to a track that shows titles as well.
TEST_F(MainTimelineDragTest, ATitleNeverLandsOnTheTextTrack) {
    GraphicItem* text = timeline.GetChild(4);
    ASSERT_EQ(text->GetTypeName(), "SubtitleTrack");
    MainBlockArray array;
    array.AddChild(&titleLook);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    EXPECT_EQ(candidates, (std::vector<int>{0, 1}));
    ASSERT_TRUE(timeline.DragMove(&array, 4.5, 1000));
    EXPECT_NE(array.GetParent(), text);
    ASSERT_TRUE(timeline.DragMove(&array, 1.5, 1000));
    EXPECT_EQ(array.GetParent(), overlay);
    ASSERT_TRUE(timeline.DragMove(&array, 4.3, 1200));
    ASSERT_TRUE(timeline.DragDrop());
    EXPECT_EQ(text->GetChildCount(), 0);
    ASSERT_EQ(overlay->GetChildCount(), 1);
    EXPECT_NE(dynamic_cast<const TitleBlock*>(overlay->GetChild(0)), nullptr);
    EXPECT_FALSE(timeline.IsLocked());

    // A title a project holds on the text track: its drag offers the main and overlay tracks.
    auto* held = new TitleBlock(&titleLook);
    held->InitAttribute();
    ASSERT_TRUE(dynamic_cast<TrackBase*>(text)->AddBlock(held, 6000));
    std::vector<int> tracks;
    timeline.GetDropTracks({held}, tracks);
    EXPECT_EQ(tracks, (std::vector<int>{0, 1}));
}

// Library drops onto the text track: a subtitle file may not lie over another clip there, nor a clip
// over a subtitle file (neither can be trimmed to make room): such a drop is refused and leaves the
// track as it was, with nothing to undo. Clips that only meet are taken, and text effects may lie
// over each other as before.
TEST_F(MainTimelineDragTest, ADropOnTheTextTrackNeverLaysASubtitleFileOverAnotherClip) {
    auto* text = dynamic_cast<TrackBase*>(timeline.GetChild(4));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetTypeName(), "SubtitleTrack");
    // Drops `resource` on the text track at `ms`; whether it was taken.
    const auto drop = [&](FakeResource& resource, double ms) {
        MainBlockArray array;
        array.AddChild(&resource);
        std::vector<int> candidates;
        EXPECT_TRUE(timeline.DragEnter(&array, candidates));
        EXPECT_TRUE(timeline.DragMove(&array, 4.5, ms));
        EXPECT_EQ(array.GetParent(), text);
        const bool taken = timeline.DragDrop();
        EXPECT_FALSE(timeline.IsLocked());
        if (!taken) {
            EXPECT_EQ(array.GetParent(), nullptr);
        }
        return taken;
    };
    ASSERT_TRUE(drop(srt, 0.0));
    const struct {
        const char* name;
        FakeResource* resource;
        double ms;
        bool taken;
    } cases[] = {
        {"a subtitle file over the end of another", &ass, 6000.0, false},
        {"a subtitle file over its start", &ass, 0.0, false},
        {"a text effect over a subtitle file", &textEffect, 8000.0, false},
        {"a subtitle file meeting its end", &ass, 9000.0, true},
        {"a text effect after both", &textEffect, 12000.0, true},
        {"a text effect over another text effect", &otherEffect, 13000.0, true},
        {"a subtitle file over a text effect", &ass, 14000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = text->GetChildCount();
        const auto layout = Layout(text);
        const bool couldUndo = timeline.GetCommandManager().CanUndo();
        EXPECT_EQ(drop(*c.resource, c.ms), c.taken);
        EXPECT_EQ(text->GetChildCount(), before + (c.taken ? 1 : 0));
        if (!c.taken) {
            EXPECT_EQ(Layout(text), layout) << "a refused drop moves nothing";
            EXPECT_EQ(timeline.GetCommandManager().CanUndo(), couldUndo);
        }
    }
    EXPECT_DOUBLE_EQ(dynamic_cast<const BlockBase*>(text->GetChild(0))->GetDuration(), 9000.0);
}
