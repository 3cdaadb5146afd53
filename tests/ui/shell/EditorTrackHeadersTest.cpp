// The track headers' actions over the real engine and track wrappers: what a header shows, which
// actions it gets, inserting and removing tracks (with the alert), lock, hide and mute, opacity and
// volume as undo steps, and the property pane following a locked or hidden track.
#include <gtest/gtest.h>

#include "EditorCoordinationFixture.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorSelection.h"
#include "shell/EditorTrackHeaders.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Counts how often a pane is given a property manager, which is how the tests tell a rebuilt panel
// from one left alone. Plain reloads are ignored and don't count.
class CountingPanel : public EditorPropertyPane {
public:
    void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper>) override { ++managers; }
    void reloadProperty(int) override {}
    int managers = 0;
};

class EditorTrackHeadersTest : public EditorCoordinationFixture {
protected:
    // The registry is given the address of a fixture member, so the panel is registered once the
    // base fixture is up and taken out again before that fixture goes down.
    void SetUp() override {
        EditorCoordinationFixture::SetUp();
        RegisterPropertyPanel(CLIP_KIND_VIDEO, &panel);
    }
    // Registering null clears the entry for video clips, so no later test is handed the address of
    // a destroyed panel.
    void TearDown() override {
        RegisterPropertyPanel(CLIP_KIND_VIDEO, nullptr);
        EditorCoordinationFixture::TearDown();
    }
    EditorTrackHeaders* Headers() const { return view->trackHeaders(); }
    // The row of a new track of `type`.
    int AddTrack(int type) {
        // Success is judged by the track count, which must have grown by exactly one after the
        // engine is idle. Otherwise, or if the timeline refuses the track, the result is -1.
        const size_t before = Timeline()->tracks().size();
        if (!Timeline()->addTrack(type)) {
            return -1;
        }
        Idle();
        QCoreApplication::processEvents();
        if (Timeline()->tracks().size() != before + 1) {
            return -1;
        }
        const auto tracks = Timeline()->tracks();
        // The scan starts at row 0 and stops at the first track of the type, so with several of
        // them the lowest row is returned.
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == type) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    int CountOfType(int type) const {
        int n = 0;
        for (const auto& track : Timeline()->tracks()) {
            n += track->type() == type ? 1 : 0;
        }
        return n;
    }
    CountingPanel panel;
};

TEST_F(EditorTrackHeadersTest, WhatAHeaderShowsAndWhichActionsItGets) {
    // The height is what is left of the first argument after both others: 400 - 49 - 3 = 348.
    EXPECT_EQ(EditorTrackHeaders::ColumnHeight(400, 49, 3), 348);
    EXPECT_EQ(EditorTrackHeaders::RebuildHeaderHeight(60), 60);
    struct Case {
        int type, count;
        bool transparency, drag, deleteAction, deleteHidden, dragEnabled;
    };
    // The two overlay rows differ only in their count: going from 1 to 2 tracks shows the delete
    // action and enables dragging. The single effect track follows the same rule but has no
    // transparency control.
    const Case cases[] = {
        {TRACK_KIND_VIDEO, 1, false, false, false, false, false},  // the main track never removes
        {TRACK_KIND_OVERLAY, 1, true, true, true, true, false},    // one overlay track: no delete
        {TRACK_KIND_OVERLAY, 2, true, true, true, false, true},
        {TRACK_KIND_AUDIO, 3, true, true, true, false, true},
        {TRACK_KIND_VIDEO_EFFECT, 1, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        const TrackHeaderWiring w = EditorTrackHeaders::WiringOf(c.type, c.count);
        EXPECT_EQ(w.transparency, c.transparency) << c.type << "/" << c.count;
        EXPECT_EQ(w.drag, c.drag) << c.type << "/" << c.count;
        EXPECT_EQ(w.deleteAction, c.deleteAction) << c.type << "/" << c.count;
        EXPECT_EQ(w.deleteHidden, c.deleteHidden) << c.type << "/" << c.count;
        EXPECT_EQ(w.dragEnabled, c.dragEnabled) << c.type << "/" << c.count;
    }
    // A second main track is not possible from a header: inserting from the video header gives an
    // overlay track, while audio gives its own kind.
    EXPECT_EQ(EditorTrackHeaders::InsertedTrackKind(TRACK_KIND_VIDEO), TRACK_KIND_OVERLAY);
    EXPECT_EQ(EditorTrackHeaders::InsertedTrackKind(TRACK_KIND_AUDIO), TRACK_KIND_AUDIO);

    ASSERT_TRUE(MakeView());
    // An audio track already in the project is used; one is added only when there is none.
    const int audio = RowOfType(TRACK_KIND_AUDIO) >= 0 ? RowOfType(TRACK_KIND_AUDIO) : AddTrack(TRACK_KIND_AUDIO);
    ASSERT_GE(audio, 0);
    TimelineTrackWrapper* track = Track(audio);
    // The lock is set before StateOf, which returns a finished state by value. It is also what
    // makes deleteEnabled false below.
    track->setLocked(true);
    const TrackHeaderState state = EditorTrackHeaders::StateOf(*track, TRACK_KIND_AUDIO);
    // The volume in an audio header's title is read from the track's opacity, the same value that
    // the other kinds use for transparency.
    EXPECT_EQ(state.transparencyTitle, QStringLiteral("Volume: %1%").arg(track->opacity()));
    EXPECT_TRUE(state.locked);
    EXPECT_FALSE(state.deleteEnabled);
    EXPECT_FALSE(state.hasMuteOrLink);
    EXPECT_FALSE(state.transparencyHidden);
    EXPECT_EQ(state.visibleState, track->mute()) << "an audio header's visible button is its mute";
    const TrackHeaderState main = EditorTrackHeaders::StateOf(*Track(RowOfType(TRACK_KIND_VIDEO)), TRACK_KIND_VIDEO);
    EXPECT_TRUE(main.hasMuteOrLink);
    EXPECT_TRUE(main.transparencyHidden);
}

TEST_F(EditorTrackHeadersTest, InsertingAndRemovingTracks) {
    ASSERT_TRUE(MakeView());
    // Counts are compared with what the project had before, so the test doesn't depend on which
    // tracks a new project starts with.
    const int overlays = CountOfType(TRACK_KIND_OVERLAY);
    Headers()->insertNewTrack(TRACK_KIND_VIDEO);
    Idle();
    EXPECT_EQ(CountOfType(TRACK_KIND_OVERLAY), overlays + 1) << "the main header adds an overlay track";
    const int audios = CountOfType(TRACK_KIND_AUDIO);
    Headers()->insertNewTrack(TRACK_KIND_AUDIO);
    Idle();
    EXPECT_EQ(CountOfType(TRACK_KIND_AUDIO), audios + 1);

    const int row = RowOfType(TRACK_KIND_OVERLAY);
    const size_t tracks = Timeline()->tracks().size();
    // The dialog is answered by code: 1001 must leave the tracks alone, and 1000 lets the same
    // call remove the row.
    modals.answer = [](QDialog&) { return 1001; };  // Cancel
    EXPECT_FALSE(Headers()->removeTrack(row, view.get()));
    ASSERT_EQ(modals.messages, std::vector<std::string>{"Are you sure that you want to remove the track?"});
    EXPECT_EQ(Timeline()->tracks().size(), tracks);
    modals.answer = [](QDialog&) { return 1000; };  // OK
    // The row found earlier is still right because the cancelled call changed nothing.
    EXPECT_TRUE(Headers()->removeTrack(row, view.get()));
    Idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(Timeline()->tracks().size(), tracks - 1);
    // A header whose row has no track does nothing, not even ask.
    EXPECT_FALSE(Headers()->removeTrack(99, view.get()));
    // Two messages in all, one for the cancelled and one for the confirmed removal. Row 99 must
    // not add a third.
    EXPECT_EQ(modals.messages.size(), 2u);
    // These calls have no result to check. They only have to return without touching a track, for
    // a row past the end and for a negative one.
    Headers()->lockTrack(99);
    Headers()->transparencyTrack(-1, {{"current", 10}, {"confirm", true}});
}

TEST_F(EditorTrackHeadersTest, MuteHideAndLock) {
    ASSERT_TRUE(MakeView());
    const int audio = RowOfType(TRACK_KIND_AUDIO) >= 0 ? RowOfType(TRACK_KIND_AUDIO) : AddTrack(TRACK_KIND_AUDIO);
    const int overlay = AddTrack(TRACK_KIND_OVERLAY);
    ASSERT_GE(audio, 0);
    ASSERT_GE(overlay, 0);
    // An audio header mutes through its visible button.
    const bool muted = Track(audio)->mute();
    // Visibility is saved too, as hiddenTrack on an audio header must change the mute and leave
    // the track visible as it was.
    const bool shown = Track(audio)->visibled();
    Headers()->hiddenTrack(audio, TRACK_KIND_AUDIO);
    EXPECT_EQ(Track(audio)->mute(), !muted);
    EXPECT_EQ(Track(audio)->visibled(), shown);
    // Mute-or-link of a track other than the main one does nothing; the main one mutes.
    const bool overlayMuted = Track(overlay)->mute();
    Headers()->muteOrLinkTrack(overlay);
    EXPECT_EQ(Track(overlay)->mute(), overlayMuted);
    int reloads = 0;
    // The counter is attached after the overlay call, so the single reload expected below belongs
    // to the main track's mute.
    Headers()->reloadHeaders = [&reloads] { ++reloads; };
    // The main row is looked up after the tracks have been added, since an insertion can shift
    // rows.
    const int main = RowOfType(TRACK_KIND_VIDEO);
    const bool mainMuted = Track(main)->mute();
    Headers()->muteOrLinkTrack(main);
    EXPECT_EQ(Track(main)->mute(), !mainMuted);
    EXPECT_EQ(reloads, 1);
    // Hiding and locking invert the track's state.
    Headers()->hiddenTrack(overlay, TRACK_KIND_OVERLAY);
    // This expects plain false and not the inverse of a saved value, so it relies on a new overlay
    // track starting out visible and, for the lock below, unlocked.
    EXPECT_FALSE(Track(overlay)->visibled());
    Headers()->lockTrack(overlay);
    EXPECT_TRUE(Track(overlay)->locked());
    Headers()->lockTrack(overlay);
    EXPECT_FALSE(Track(overlay)->locked());
}

TEST_F(EditorTrackHeadersTest, OpacityStepsAndSliderGesturesAreOneUndoStepEach) {
    ASSERT_TRUE(MakeView());
    const int overlay = AddTrack(TRACK_KIND_OVERLAY);
    ASSERT_GE(overlay, 0);
    TimelineTrackWrapper* track = Track(overlay);
    // Saved before any change, as both undo checks and the slider's begin value refer to it.
    const int start = track->opacity();
    // The stepper: one step at once.
    Headers()->transparencyTrack(overlay, {{"current", 90}, {"confirm", true}});
    // Without a begin value the step's undo goes back to the track's opacity from before the call.
    EXPECT_EQ(track->opacity(), 90);
    Timeline()->undo();
    Idle();
    EXPECT_EQ(track->opacity(), start);
    // A slider gesture: live values, then one step back to where it began.
    Headers()->transparencyTrack(overlay, {{"begin", start}, {"current", 70}, {"confirm", false}});
    // With confirm false the value takes effect at once, but no undo step of its own may remain.
    EXPECT_EQ(track->opacity(), 70);
    Headers()->transparencyTrack(overlay, {{"begin", start}, {"current", 40}, {"confirm", false}});
    // The confirmed 40 is already the track's value from the last live call, so the step has to
    // take its old value from begin. Taking it from the track would give an undo from 40 to 40.
    Headers()->transparencyTrack(overlay, {{"begin", start}, {"current", 40}, {"confirm", true}});
    EXPECT_EQ(track->opacity(), 40);
    Timeline()->undo();
    Idle();
    // One undo skips 70 and 40 and lands on the value from before the gesture.
    EXPECT_EQ(track->opacity(), start);
    // Values outside 0..100 are clamped.
    Headers()->transparencyTrack(overlay, {{"begin", 250}, {"current", 180}, {"confirm", true}});
    // 180 is limited to 100 and, in the next call, -20 to 0. The begin value of 250 is out of
    // range as well and must not disturb the result.
    EXPECT_EQ(track->opacity(), 100);
    Headers()->transparencyTrack(overlay, {{"current", -20}, {"confirm", true}});
    EXPECT_EQ(track->opacity(), 0);
}

TEST_F(EditorTrackHeadersTest, LockingOrHidingRebuildsThePanelOfAClipOnTheTrack) {
    ASSERT_TRUE(MakeView());
    BlockBase* block = PutClip(1.0);
    ASSERT_NE(block, nullptr);
    TimelineClipData* clip = ClipOf(block);
    ASSERT_NE(clip, nullptr);
    // A user's click is played in two parts: the clip's selected state, then the announcement
    // through the selection that fills the pane.
    clip->setSelectedState(true);
    view->selection()->onUserClickObject(clip);
    ASSERT_EQ(panel.managers, 1);
    const int main = RowOfType(TRACK_KIND_VIDEO);
    const int other = RowOfType(TRACK_KIND_AUDIO) >= 0 ? RowOfType(TRACK_KIND_AUDIO) : AddTrack(TRACK_KIND_AUDIO);
    ASSERT_GE(other, 0);
    // Locking another track announces the selection again: the clip's panel is built anew.
    Headers()->lockTrack(other);
    // The pane is checked only after the engine is idle, so that a rebuild that arrives late is
    // counted.
    Idle();
    EXPECT_EQ(panel.managers, 2);
    EXPECT_EQ(view->userSelectedObject(), clip);
    Headers()->lockTrack(other);
    // Hiding or locking the clip's own track deselects it: the pane empties.
    Headers()->hiddenTrack(main, TRACK_KIND_VIDEO);
    Idle();
    EXPECT_FALSE(clip->selectedState());
    EXPECT_EQ(view->curPropertyVC(), nullptr);
    // hiddenTrack inverts the state, so this second call shows the track again. The clip is then
    // selected anew, because the first call took its selection away.
    Headers()->hiddenTrack(main, TRACK_KIND_VIDEO);
    clip->setSelectedState(true);
    view->selection()->onUserClickObject(clip);
    ASSERT_EQ(view->curPropertyVC(), &panel);
    Headers()->lockTrack(main);
    Idle();
    EXPECT_FALSE(clip->selectedState());
    EXPECT_EQ(view->curPropertyVC(), nullptr);
    // Locking must also clear the editor's selected object, so that nothing goes on editing a clip
    // on a locked track.
    EXPECT_EQ(view->userSelectedObject(), nullptr);
    Headers()->lockTrack(main);
}

}  // namespace
