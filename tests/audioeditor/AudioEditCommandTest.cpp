/*
 * Drives the edit commands on small sequences and compares pieces, samples, region and marks
 * before the edit, after it and after undo. prepare checks its arguments and already performs the
 * edit; CommandManager::Call then takes the command into the history, from which Undo and Redo
 * replay it. Commands passed to the manager are created with new and left to it, while tests that
 * need just prepare keep theirs on the stack. Analysis commands are tied in through callbacks, so
 * an edit can hide the shown analysis and its undo can bring it back. A Piece lists position,
 * length, offset in the file, and file, with a null file meaning silence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditSupport.h"
#include "audioeditor/AudioCommand.h"
#include "audioeditor/AudioEditCommand.h"
#include "base/CommandManager.h"
#include "support/ScratchDir.h"

using namespace edittest;

namespace {

constexpr int64_t kTen = 441000;  // 10 s at 44100 Hz
constexpr int64_t kSec = 44100;

// An analysis whose callbacks record what the editor would see.
struct AnalysisView {
    // The analysis now on display, or null. make hands it to the next command as its predecessor,
    // and an edit gets it to hide.
    AnalysisCommand* current = nullptr;
    std::vector<float> shownOnsets;
    bool shown = false;

    // The command is linked to whatever is current at this moment, so call the earlier command
    // before making the next one. The callbacks capture this view, which must exist whenever they
    // run.
    AnalysisCommand* make(float onset) {
        auto* command = new AnalysisCommand;
        command->setPrevious(current);
        command->setResults({onset}, {}, {});
        // Hiding empties the shown list, so a stale onset cannot pass for a visible one. Beats and
        // quiet stretches are ignored.
        command->updateCallback = [this](bool show, std::vector<float> onsets, std::vector<float>, std::vector<float>) {
            shown = show;
            shownOnsets = show ? std::move(onsets) : std::vector<float>{};
        };
        // Undo hides one analysis and shows the one before it. The hide has to come first, since
        // in the other order its null would overwrite the pointer just set.
        command->visibilityCallback = [this, command](bool show) { current = show ? command : nullptr; };
        return command;
    }
};

TEST(AudioCommandFrame, AnalysesStackAndUndoShowsThePreviousOne) {
    CommandManager manager;
    AnalysisView view;
    AnalysisCommand* first = view.make(1.0f);
    ASSERT_TRUE(manager.Call(first));
    // Call has made first current by now, so second gets it as its predecessor and can show it
    // again on undo.
    AnalysisCommand* second = view.make(2.0f);
    ASSERT_TRUE(manager.Call(second));
    EXPECT_EQ(view.current, second);
    EXPECT_EQ(view.shownOnsets, std::vector<float>{2.0f});

    manager.Undo();
    EXPECT_EQ(view.current, first);
    EXPECT_EQ(view.shownOnsets, std::vector<float>{1.0f});
    // With no predecessor left, undoing the first analysis leaves nothing on display.
    manager.Undo();
    EXPECT_EQ(view.current, nullptr);
    EXPECT_FALSE(view.shown);
    manager.Redo();
    manager.Redo();
    EXPECT_EQ(view.current, second);
    EXPECT_EQ(view.shownOnsets, std::vector<float>{2.0f});
}

TEST(AudioCommandFrame, AnEditHidesTheCurrentAnalysisAndItsUndoShowsIt) {
    ScratchDir dir;
    EditSequence s(dir.path(), 1, kTen);
    CommandManager manager;
    AnalysisView view;
    AnalysisCommand* analysis = view.make(3.0f);
    ASSERT_TRUE(manager.Call(analysis));

    auto* cut = new CutCommand;
    // The cut is given the analysis itself, not its results, so undo makes the same command
    // current again.
    cut->setAnalysisCommand(view.current);
    ASSERT_TRUE(cut->prepare(&s.sequence, {}, {}, 1.0, 2.0));
    ASSERT_TRUE(manager.Call(cut));
    EXPECT_EQ(view.current, nullptr);
    EXPECT_FALSE(view.shown);
    manager.Undo();
    EXPECT_EQ(view.current, analysis);
    EXPECT_EQ(view.shownOnsets, std::vector<float>{3.0f});
}

TEST(AudioCommandFrame, MarkCommandsDriveTheOwnerList) {
    std::vector<AudioMark*> owner;
    // Counts just the marks that are given its address; moved is not among them.
    int alive = 0;
    OwnedMark moved(owner, 0.0);
    moved.addMark();
    moved.moveMark(1.5);  // the user dragged it
    CommandManager manager;
    // The constructor puts the dragged mark back to its time before the drag, so that Call
    // performs the move and Undo has a start to return to.
    auto* move = new MoveAudioMarkCommand(&moved, 1.5);
    EXPECT_DOUBLE_EQ(moved.getMarkTime(), 0.0);
    ASSERT_TRUE(manager.Call(move));
    EXPECT_DOUBLE_EQ(moved.getMarkTime(), 1.5);
    manager.Undo();
    EXPECT_DOUBLE_EQ(moved.getMarkTime(), 0.0);

    // These marks belong to the command and enter the owner list when Call runs.
    auto* add = new AddAudioMarksCommand({new OwnedMark(owner, 4.0, &alive), new OwnedMark(owner, 5.0, &alive)});
    ASSERT_TRUE(manager.Call(add));
    EXPECT_EQ(markTimes(owner), (std::vector<double>{0.0, 4.0, 5.0}));
    manager.Undo();
    EXPECT_EQ(markTimes(owner), std::vector<double>{0.0});
    // Undo takes both marks off the list but keeps them alive, because a redo would need them.
    EXPECT_EQ(alive, 2);
    auto* remove = new RemoveAudioMarksCommand({&moved});
    ASSERT_TRUE(manager.Call(remove));  // drops the undone add with its marks
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(owner.empty());
    // Removal merely unlinked the mark, so undo can put the same object back.
    manager.Undo();
    EXPECT_EQ(markTimes(owner), std::vector<double>{0.0});
}

TEST(AudioCommandFrame, TrackVolumeSetsAndRestoresAndIgnoresAnUnknownTrack) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, 16);
    CommandManager manager;
    auto* volume = new TrackVolumeCommand;
    // The arguments after the sequence are the track index, the old volume that undo restores, and
    // the new one.
    ASSERT_TRUE(volume->init(&s.sequence, 1, 1.0f, 0.25f));
    ASSERT_TRUE(manager.Call(volume));
    EXPECT_FLOAT_EQ(s.sequence.getTrackVolume(1), 0.25f);
    EXPECT_FLOAT_EQ(s.sequence.getTrackVolume(0), 1.0f);
    manager.Undo();
    EXPECT_FLOAT_EQ(s.sequence.getTrackVolume(1), 1.0f);

    // Index 9 does not exist among the two tracks. init, Call and Unexecute still report success,
    // and neither volume changes.
    auto* outside = new TrackVolumeCommand;
    ASSERT_TRUE(outside->init(&s.sequence, 9, 1.0f, 0.5f));
    EXPECT_TRUE(manager.Call(outside));
    // Called directly, not through the manager, so that its return value can be checked.
    EXPECT_TRUE(outside->Unexecute());
    EXPECT_FLOAT_EQ(s.sequence.getTrackVolume(0), 1.0f);
    EXPECT_FLOAT_EQ(s.sequence.getTrackVolume(1), 1.0f);
}

// Names are compared letter for letter, so the spelling of each string is part of what callers may
// depend on. The commands are built but not executed.
TEST(AudioCommandFrame, CommandNames) {
    AnalysisCommand analysis;
    AddAudioMarksCommand add({});
    RemoveAudioMarksCommand remove({});
    // Building the command with a null mark must work, as the constructor also touches the mark's
    // time when there is one.
    MoveAudioMarkCommand move(nullptr, 0.0);
    TrackVolumeCommand volume;
    CutCommand cut;
    DeleteCommand del;
    PasteInsertCommand insert;
    PasteRepalceCommand replace;
    AudioSilenceSelectCommand silence;
    AudioSilenceDeselectCommand outside;
    AudioTirmSelectCommand trim;
    const std::vector<std::pair<CBaseCommand*, std::string>> table = {
        {&analysis, "AnalysisCommand"}, {&add, "AddAudioMarksCommand"},
        {&remove, "RemoveAudioMarksCommand"}, {&move, "MoveAudioMarkCommand"},
        {&volume, "TrackVolumeCommand"}, {&cut, "CutCommand"}, {&del, "DeleteCommand"},
        {&insert, "PasteInsertCommand"}, {&replace, "PasteRepalceCommand"},
        {&silence, "AudioSilenceSelectCommand"}, {&outside, "AudioSilenceDeselectCommand"},
        {&trim, "AudioTirmSelectCommand"},
    };
    for (const auto& [command, name] : table) {
        EXPECT_EQ(command->GetName(), name);
    }
}

// ---- delete and cut ----

TEST(DeleteCommand, RemovesTheRangeOrSilencesItWhenATrackIsDisabled) {
    struct Case {
        const char* name;
        int tracks;
        bool track1Enabled;
        std::vector<std::vector<Piece>> after;  // file pointers filled below: 1 = the track's file
    };
    // One track: removing [1 s, 2 s) leaves a 1 s head and 8 s (352800 samples) read from offset
    // 88200, moved up to position 44100. With track 1 disabled, track 0 gets a silent second
    // instead, so it keeps its length and stays aligned with the untouched track.
    const std::vector<Case> cases = {
        {"one track", 1, true, {{{0, kSec, 0, nullptr}, {kSec, 352800, 88200, nullptr}}}},
        {"track 1 disabled", 2, false,
         {{{0, kSec, 0, nullptr}, {kSec, kSec, 0, nullptr}, {88200, 352800, 88200, nullptr}},
          {{0, kTen, 0, nullptr}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        EditSequence s(dir.path(), c.tracks, kTen);
        if (c.tracks > 1) {
            s.sequence.setTrackEnabled(1, c.track1Enabled);
        }
        s.sequence.setRegion(1.0, 2.0);
        std::vector<AudioMark*> owner;
        OwnedMark inRange(owner, 1.5);
        OwnedMark later(owner, 5.0);
        inRange.addMark();
        later.addMark();
        const Snapshot before = snapshot(s.sequence, owner);
        CommandManager manager;
        auto* del = new DeleteCommand;
        // The marks are passed in two groups: those inside the range, which vanish, and those
        // after it, which move by its length.
        ASSERT_TRUE(del->prepare(&s.sequence, {&inRange}, {&later}, 1.0, 2.0));
        const Snapshot after = runUndoRedo(manager, s.sequence, del, before, owner);

        for (size_t t = 0; t < c.after.size(); ++t) {
            std::vector<Piece> want = c.after[t];
            for (Piece& p : want) {
                // silent pieces are those at offset 0 after position 0 in this table
                p.file = (p.offset == 0 && p.position != 0) ? nullptr : s.files[t].get();
            }
            EXPECT_EQ(after.pieces[t], want) << "track " << t;
            EXPECT_EQ(s.sequence.getTrack(t)->getLength(), c.tracks == 1 ? kTen - kSec : kTen);
        }
        // Both cases expect the same region and marks: the region collapses to the range's start,
        // and the mark at 5.0 moves to 4.0.
        EXPECT_EQ(after.region, (std::pair<double, double>{1.0, 1.0}));
        EXPECT_EQ(after.marks, std::vector<double>{4.0});
        // The read-back is the old audio with the range taken out (or zeroed).
        const size_t n = static_cast<size_t>(c.tracks);
        // Serves as both the start and the length of the range, as it runs from 1 s to 2 s.
        const size_t cutFrame = static_cast<size_t>(kSec);
        // Probes the last frame before the range, the first one in it, and one a little further
        // on.
        for (size_t frame : {cutFrame - 1, cutFrame, cutFrame + 100}) {
            for (size_t t = 0; t < n; ++t) {
                const bool silenced = c.tracks > 1 && t == 0 && frame >= cutFrame && frame < 2 * cutFrame;
                const bool disabled = c.tracks > 1 && t == 1;
                // Maps a frame of the result to the old audio. On the single track, frame 44100
                // now holds what was at 88200; a disabled track still matches its own frame.
                const size_t source = (frame < cutFrame || silenced || disabled) ? frame : frame + cutFrame;
                // Samples are interleaved, so frame f of track t is at f * n + t.
                const float want = silenced ? 0.0f : before.samples[source * n + t];
                EXPECT_EQ(after.samples[frame * n + t], want) << "frame " << frame << " track " << t;
            }
        }
        // Clearing the history lets go of the commands and the pieces they hold; after that no
        // unused cache file may remain.
        manager.Clear();
        EXPECT_TRUE(unusedCacheFiles(s.sequence).empty());
    }
}

TEST(CutCommand, FillsEveryClipboardAndKeepsItThroughUndo) {
    // the owner list and counter outlive the sequence, whose clipboard clones refer to them
    std::vector<AudioMark*> owner;
    int alive = 0;
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kTen);
    // A disabled track keeps its audio, but the cut still fills its clipboard, as checked after
    // the undo.
    s.sequence.setTrackEnabled(1, false);
    OwnedMark inRange(owner, 1.25, &alive);
    OwnedMark later(owner, 3.0, &alive);
    inRange.addMark();
    later.addMark();
    s.sequence.setRegion(1.0, 2.0);
    const Snapshot before = snapshot(s.sequence, owner);
    CommandManager manager;
    auto* cut = new CutCommand;
    ASSERT_TRUE(cut->prepare(&s.sequence, {&inRange}, {&later}, 1.0, 2.0));
    const Snapshot after = runUndoRedo(manager, s.sequence, cut, before, owner);
    EXPECT_EQ(after.marks, std::vector<double>{2.0});
    EXPECT_EQ(after.pieces[1], before.pieces[1]);  // the disabled track keeps its pieces
    // The enabled track is silenced rather than shortened, because the other track does not take
    // part.
    EXPECT_EQ(after.pieces[0][1], (Piece{kSec, kSec, 0, nullptr}));

    manager.Undo();
    for (size_t t = 0; t < 2; ++t) {
        // The copied piece starts at position 0 but still reads from offset 44100 of the track's
        // own file.
        EXPECT_EQ(describe(s.sequence.getTrack(t)->getClipboard()),
                  (std::vector<Piece>{{0, kSec, kSec, s.files[t].get()}}))
            << "track " << t;
    }
    // Just the mark inside the range was copied. The clipboard start is the range's start, from
    // which a paste works out where the mark belongs.
    EXPECT_EQ(s.sequence.getClipboardMarkCount(), 1u);
    EXPECT_DOUBLE_EQ(s.sequence.getClipboardStart(), 1.0);
    EXPECT_EQ(markTimes(owner), (std::vector<double>{1.25, 3.0}));
}

TEST(CutCommand, APieceBoundaryGivesNoEmptyHead) {
    ScratchDir dir;
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    auto file = storetest::writeCacheFile(sequence.getTempFolder(), distinctSamples(3 * kSec, 0));
    WavTrack* track = sequence.addTrack();
    track->appendClip(storetest::piece(0, kSec, 0, file));
    // This piece begins exactly at the cut's start. Splitting there must not leave a piece of
    // length 0 in front of the cut.
    track->appendClip(storetest::piece(kSec, 2 * kSec, kSec, file));
    CutCommand cut;
    ASSERT_TRUE(cut.prepare(&sequence, {}, {}, 1.0, 2.0));
    // The first piece is untouched. The second loses its first second, so it stays at position
    // 44100 with half its length and reads from offset 88200.
    EXPECT_EQ(pieces(sequence, 0),
              (std::vector<Piece>{{0, kSec, 0, file.get()}, {kSec, kSec, 2 * kSec, file.get()}}));
    EXPECT_EQ(describe(track->getClipboard()), (std::vector<Piece>{{0, kSec, kSec, file.get()}}));
}

TEST(CutCommand, RangeChecks) {
    struct Case {
        double start;
        double end;
        bool accepted;
    };
    // Half a sample, about 11 microseconds: a range that is longer than zero but covers no whole
    // sample.
    const double samplePart = 0.5 / 44100.0;
    // An empty range, a negative start and a start beyond the end are refused. A start exactly at
    // the end is accepted, and the end may lie past the audio.
    const std::vector<Case> cases = {
        {1.0, 1.0, false},           {-0.5, 1.0, false}, {10.5, 11.0, false},
        {1.0, 1.0 + samplePart, false}, {10.0, 11.0, true}, {0.0, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        ScratchDir dir;
        EditSequence s(dir.path(), 1, kTen);
        s.sequence.setRegion(0.5, 0.75);
        const auto before = pieces(s.sequence, 0);
        CutCommand cut;
        EXPECT_EQ(cut.prepare(&s.sequence, {}, {}, c.start, c.end), c.accepted);
        if (!c.accepted) {
            // A refused prepare must change nothing: pieces, region and clipboard stay as they
            // were.
            EXPECT_EQ(pieces(s.sequence, 0), before);
            EXPECT_EQ(s.sequence.getRegion(), (std::pair<double, double>{0.5, 0.75}));
            EXPECT_FALSE(s.sequence.hasClipboard());
        } else if (c.start == 10.0) {
            EXPECT_EQ(pieces(s.sequence, 0), before);  // nothing lies past the end
        } else {
            EXPECT_TRUE(pieces(s.sequence, 0).empty());
        }
    }
}

TEST(DeleteCommand, RefusesMoreThanEightTracks) {
    ScratchDir dir;
    EditSequence s(dir.path(), 9, 64);
    DeleteCommand del;
    // 0.0005 s is about 22 of the 64 samples, so the range itself is valid and the ninth track is
    // the reason for the refusal.
    EXPECT_FALSE(del.prepare(&s.sequence, {}, {}, 0.0, 0.0005));
    EXPECT_EQ(pieces(s.sequence, 0).size(), 1u);
    EXPECT_EQ(s.sequence.getTrack(0)->getLength(), 64);
}

// ---- paste ----

// A sequence whose tracks carry a 1 s clipboard at offset 1000 of their own clipboard file.
struct ClipboardSequence : EditSequence {
    ClipboardSequence(const std::string& parent, int tracks, int64_t samples) : EditSequence(parent, tracks, samples) {
        for (int c = 0; c < tracks; ++c) {
            // The file holds 1000 samples ahead of the copied second, so a paste that dropped the
            // offset would read different audio. 1000 + 44100 is the whole file, which makes the
            // clipboard's last sample the file's last.
            clipFiles.push_back(storetest::writeCacheFile(sequence.getTempFolder(), distinctSamples(kSec + 1000, c + 4)));
            sequence.getTrack(static_cast<size_t>(c))->setClipboard({storetest::piece(0, kSec, 1000, clipFiles.back())});
        }
    }
    std::vector<std::shared_ptr<FileNameManage>> clipFiles;
};

TEST(PasteInsertCommand, InsertsTheClipboardInsideAndAtTheEnd) {
    // 1.0 splits the track's piece; 10.0 is the exact end, where there is nothing to split.
    for (const double time : {1.0, 10.0}) {
        SCOPED_TRACE(time);
        ScratchDir dir;
        ClipboardSequence s(dir.path(), 2, kTen);
        // Track 1 has a clipboard of its own but receives silence of the same length, which keeps
        // both tracks equally long.
        s.sequence.setTrackEnabled(1, false);
        s.sequence.setRegion(time, time);
        std::vector<AudioMark*> owner;
        OwnedMark later(owner, 9.5);
        later.addMark();
        const Snapshot before = snapshot(s.sequence, owner);
        CommandManager manager;
        auto* insert = new PasteInsertCommand;
        // The mark at 9.5 is after the paste at 1.0 but before the one at 10.0, so it is passed as
        // a later mark just in the first case.
        ASSERT_TRUE(insert->prepare(&s.sequence, time < 10.0 ? std::vector<AudioMark*>{&later} : std::vector<AudioMark*>{}, time));
        const Snapshot after = runUndoRedo(manager, s.sequence, insert, before, owner);
        const FileNameManage* f = s.files[0].get();
        const FileNameManage* clip = s.clipFiles[0].get();
        if (time == 1.0) {
            // The tail keeps its file offset of 44100 and moves to 88200; its length is 441000 -
            // 44100 = 396900.
            EXPECT_EQ(after.pieces[0], (std::vector<Piece>{{0, kSec, 0, f}, {kSec, kSec, 1000, clip}, {88200, 396900, kSec, f}}));
            EXPECT_EQ(after.pieces[1], (std::vector<Piece>{{0, kSec, 0, s.files[1].get()}, {kSec, kSec, 0, nullptr},
                                                           {88200, 396900, kSec, s.files[1].get()}}));
            EXPECT_EQ(after.marks, std::vector<double>{10.5});
        } else {
            EXPECT_EQ(after.pieces[0], (std::vector<Piece>{{0, kTen, 0, f}, {kTen, kSec, 1000, clip}}));
            // the last frame is the clipboard's last sample on track 0 and silence on track 1
            EXPECT_EQ(after.samples[after.samples.size() - 2], distinctSamples(kSec + 1000, 4).back());
            EXPECT_EQ(after.samples.back(), 0.0f);
        }
        // The region ends up around the pasted second, ready for a further edit.
        EXPECT_EQ(after.region, (std::pair<double, double>{time, time + 1.0}));
        EXPECT_EQ(before.region, (std::pair<double, double>{time, time}));
    }
}

TEST(PasteInsertCommand, IntoAnEmptySequenceEveryTrackGetsItsClipboard) {
    ScratchDir dir;
    ClipboardSequence s(dir.path(), 2, kTen);
    s.sequence.setTrackEnabled(1, false);
    // A clipboard of 2 s against 1 s on track 0 shows that each track is filled from its own,
    // without padding the shorter one.
    s.sequence.getTrack(1)->setClipboard({storetest::piece(0, 2 * kSec, 0, s.files[1])});
    // Emptying the tracks leaves their clipboards in place. With no audio to stay aligned with,
    // the disabled track gets its clipboard instead of silence.
    for (size_t t = 0; t < 2; ++t) {
        s.sequence.getTrack(t)->setClips({});
    }
    std::vector<AudioMark*> owner;
    const Snapshot before = snapshot(s.sequence, owner);
    CommandManager manager;
    auto* insert = new PasteInsertCommand;
    ASSERT_TRUE(insert->prepare(&s.sequence, {}, 0.0));
    const Snapshot after = runUndoRedo(manager, s.sequence, insert, before, owner);
    EXPECT_EQ(after.pieces[0], (std::vector<Piece>{{0, kSec, 1000, s.clipFiles[0].get()}}));
    EXPECT_EQ(after.pieces[1], (std::vector<Piece>{{0, 2 * kSec, 0, s.files[1].get()}}));
    // The region spans the longer clipboard, 2 s.
    EXPECT_EQ(after.region, (std::pair<double, double>{0.0, 2.0}));
}

TEST(PasteInsertCommand, ClipboardMarksLandRelativeToThePaste) {
    std::vector<AudioMark*> owner;
    int alive = 0;
    ScratchDir dir;
    ClipboardSequence s(dir.path(), 1, kTen);
    OwnedMark cutMark(owner, 5.0, &alive);
    // The mark at 5.0 lies 1 s after the clipboard's start of 4.0, so a paste at 1.0 puts its copy
    // at 2.0. cutMark itself is not added to the owner list.
    s.sequence.setClipboardMarks({&cutMark}, 4.0);
    CommandManager manager;
    auto* insert = new PasteInsertCommand;
    ASSERT_TRUE(insert->prepare(&s.sequence, {}, 1.0));
    ASSERT_TRUE(manager.Call(insert));
    EXPECT_EQ(markTimes(owner), std::vector<double>{2.0});
    manager.Undo();
    EXPECT_TRUE(owner.empty());
    // Deletes the undone paste together with the mark copy it kept for a redo.
    manager.Clear();
    EXPECT_EQ(alive, 2);  // the mark and the sequence's clipboard clone; the paste's clone is gone
}

TEST(PasteRepalceCommand, ReplacesTheRangeAndMovesLaterMarks) {
    std::vector<AudioMark*> owner;
    ScratchDir dir;
    ClipboardSequence s(dir.path(), 1, kTen);
    s.sequence.setRegion(1.0, 1.0);  // what undo gives back: the range's start
    OwnedMark inRange(owner, 2.0);
    OwnedMark later(owner, 6.0);
    OwnedMark cutMark(owner, 5.0);
    inRange.addMark();
    later.addMark();
    s.sequence.setClipboardMarks({&cutMark}, 4.0);
    const Snapshot before = snapshot(s.sequence, owner);
    CommandManager manager;
    auto* replace = new PasteRepalceCommand;
    ASSERT_TRUE(replace->prepare(&s.sequence, {&inRange}, {&later}, 1.0, 3.0));
    // A 1 s clipboard replaces a 2 s range, so what follows moves by 1 - 2 = -1 s.
    EXPECT_DOUBLE_EQ(replace->getDelta(), -1.0);
    const Snapshot after = runUndoRedo(manager, s.sequence, replace, before, owner);
    const FileNameManage* f = s.files[0].get();
    // The tail starts at 3 s in the file (offset 132300), has 441000 - 132300 = 308700 samples and
    // now sits at 2 s.
    EXPECT_EQ(after.pieces[0],
              (std::vector<Piece>{{0, kSec, 0, f}, {kSec, kSec, 1000, s.clipFiles[0].get()}, {88200, 308700, 132300, f}}));
    EXPECT_EQ(after.region, (std::pair<double, double>{1.0, 2.0}));
    // The 2.0 is the clipboard copy, 1.0 + (5.0 - 4.0), not the old mark that had the same time
    // and was removed. The later mark went from 6.0 to 5.0.
    EXPECT_EQ(after.marks, (std::vector<double>{2.0, 5.0}));
    manager.Undo();
    EXPECT_EQ(s.sequence.getRegion(), (std::pair<double, double>{1.0, 1.0}));
}

TEST(PasteRepalceCommand, AtTheEndAppends) {
    ScratchDir dir;
    ClipboardSequence s(dir.path(), 1, kTen);
    PasteRepalceCommand replace;
    // The range begins at the very end, so there is nothing to take out and the paste simply
    // appends.
    ASSERT_TRUE(replace.prepare(&s.sequence, {}, {}, 10.0, 11.0));
    EXPECT_EQ(pieces(s.sequence, 0),
              (std::vector<Piece>{{0, kTen, 0, s.files[0].get()}, {kTen, kSec, 1000, s.clipFiles[0].get()}}));
}

// ---- silence and trim ----

TEST(AudioSilenceSelectCommand, SilencesEnabledTracksWithOnePiece) {
    ScratchDir dir;
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    auto file = storetest::writeCacheFile(sequence.getTempFolder(), distinctSamples(kTen, 0));
    // track 0: four pieces, the range [22050, 55125) ends inside the third; track 1: disabled
    WavTrack* t0 = sequence.addTrack();
    t0->appendClip(storetest::piece(0, 20000, 0, file));
    t0->appendClip(storetest::piece(20000, 10000, 20000, file));
    t0->appendClip(storetest::piece(30000, 30000, 30000, file));
    t0->appendClip(storetest::piece(60000, kTen - 60000, 60000, file));
    // Both tracks read the same file, so the disabled one can be told apart by its unchanged
    // pieces alone.
    sequence.addTrack()->appendClip(storetest::piece(0, kTen, 0, file));
    sequence.setTrackEnabled(1, false);
    sequence.setRegion(0.5, 1.25);
    std::vector<AudioMark*> owner;
    const Snapshot before = snapshot(sequence, owner);
    CommandManager manager;
    auto* silence = new AudioSilenceSelectCommand;
    ASSERT_TRUE(silence->prepare(&sequence, 0.5, 1.25));
    const Snapshot after = runUndoRedo(manager, sequence, silence, before, owner);
    // The range is 33075 samples long and touches two pieces, yet one silent piece replaces it.
    // The second piece keeps its first 2050 samples (22050 - 20000), and the third keeps its last
    // 4875 (60000 - 55125), read from offset 55125.
    EXPECT_EQ(after.pieces[0], (std::vector<Piece>{{0, 20000, 0, file.get()},
                                                  {20000, 2050, 20000, file.get()},
                                                  {22050, 33075, 0, nullptr},
                                                  {55125, 4875, 55125, file.get()},
                                                  {60000, kTen - 60000, 60000, file.get()}}));
    EXPECT_EQ(after.pieces[1], before.pieces[1]);
    // Silencing moves no audio, so the region stays and prepare takes no marks.
    EXPECT_EQ(after.region, (std::pair<double, double>{0.5, 1.25}));
    manager.Undo();
    EXPECT_EQ(sequence.getRegion(), (std::pair<double, double>{0.5, 1.25}));
}

TEST(AudioSilenceDeselectCommand, KeepsTheRangeAndEveryTrackLength) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kTen);
    // track 1 ends before the range
    s.sequence.getTrack(1)->setClips({storetest::piece(0, 22050, 0, s.files[1])});
    s.sequence.setRegion(1.0, 2.0);
    std::vector<AudioMark*> owner;
    const Snapshot before = snapshot(s.sequence, owner);
    CommandManager manager;
    auto* outside = new AudioSilenceDeselectCommand;
    ASSERT_TRUE(outside->prepare(&s.sequence, 1.0, 2.0));
    const Snapshot after = runUndoRedo(manager, s.sequence, outside, before, owner);
    // What lies outside the range becomes one silent piece before it and one after it; the kept
    // second stays at its position.
    EXPECT_EQ(after.pieces[0], (std::vector<Piece>{{0, kSec, 0, nullptr}, {kSec, kSec, kSec, s.files[0].get()},
                                                  {88200, 352800, 0, nullptr}}));
    // The short track has nothing inside the range, so it turns silent as a whole and is not
    // lengthened to reach it.
    EXPECT_EQ(after.pieces[1], (std::vector<Piece>{{0, 22050, 0, nullptr}}));
}

TEST(AudioTirmSelectCommand, KeepsTheRangeOfEveryTrackAndRetimesMarks) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kTen);
    // Trimming ignores the enabled flag: the loop below expects the disabled track to be cut to
    // the same range.
    s.sequence.setTrackEnabled(1, false);
    s.sequence.setRegion(1.0, 2.0);
    std::vector<AudioMark*> owner;
    OwnedMark inside(owner, 1.5);
    OwnedMark outside(owner, 7.0);
    inside.addMark();
    outside.addMark();
    const Snapshot before = snapshot(s.sequence, owner);
    CommandManager manager;
    auto* trim = new AudioTirmSelectCommand;
    ASSERT_TRUE(trim->prepare(&s.sequence, {&inside}, {&outside}, 1.0, 2.0));
    const Snapshot after = runUndoRedo(manager, s.sequence, trim, before, owner);
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(after.pieces[t], (std::vector<Piece>{{0, kSec, kSec, s.files[t].get()}}));
    }
    // One second of two interleaved tracks is 88200 values.
    ASSERT_EQ(after.samples.size(), static_cast<size_t>(2 * kSec));
    // The new first value is frame 44100 of track 0, and the new last one is frame 88199 of track
    // 1, the final frame inside the range.
    EXPECT_EQ(after.samples[0], before.samples[2 * kSec]);
    EXPECT_EQ(after.samples.back(), before.samples[2 * 88200 - 1]);
    // The kept range now starts at 0, so the region becomes 0 to 1 and the mark at 1.5 moves to
    // 0.5. The mark at 7.0 lay outside and is gone.
    EXPECT_EQ(after.region, (std::pair<double, double>{0.0, 1.0}));
    EXPECT_EQ(after.marks, std::vector<double>{0.5});
}

}  // namespace
