// The keyboard shortcuts of the program's shortcut list, pressed as a person presses them: key events
// to the main window's QWindow (Qt picks the receiver and runs the shortcut map), with the focus in
// each pane of the main window in turn (the timeline, the library grid, the inspector, the preview's
// seek bar, the track headers). Every listed editing command changes the real timeline as it says;
// a focused text field keeps its own editing keys.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QTextEdit>

#include "bridge/TimelineMirror.h"
#include "model/AudioTrack.h"
#include "model/TrackBase.h"
#include "shell/EditorTimelineWidgets.h"
#include "timeline/HeaderColumnView.h"
#include "ProgramRoad.h"

namespace {

// Drives editing commands by their listed keys and checks each by comparing snapshots of the
// timeline. MakeTimeline builds the same small project for both tests. The table-driven test then
// selects a clip, puts the focus in a pane, takes a snapshot with Now, sends the keys with Press
// and takes a second snapshot for the case's predicate to judge. Its cases run in order on one
// timeline, so undo history, clipboard and clip pointers carry over from one to the next. The
// other test sends the same keys while a text field has the focus and expects the timeline to stay
// as it was.
class ShortcutsTest : public ProgramRoadTest {
protected:
    // A new project with a 2 s test picture twice on the main track and a 2 s tone on an audio track.
    void MakeTimeline() {
        const std::string picture = *scratch / "picture.mp4";
        const std::string tone = *scratch / "tone.wav";
        // The picture file carries a sine sound of its own. The count of one clip on the audio
        // track, asserted at the end, therefore also shows that dropping the picture twice put
        // none of its sound on that track.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v",
                                       "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                       "-shortest", picture}));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=2", tone}));
        ASSERT_TRUE(StartWithNewProject(QStringLiteral("Keys")));
        ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
        ASSERT_TRUE(ImportThroughAddMedias(picture));
        ASSERT_TRUE(ImportThroughAddMedias(tone));
        // Fits 0 to 6 s into view, so the 4 s of main-track clips and both drop points, 0 and 2000
        // ms, are on screen for the drops and later clicks.
        View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
        QTest::qWait(100);
        VEResourceViewController* media = View()->libraryPane()->mResourceVC();
        std::unique_ptr<QMimeData> data;
        // The tile is polled for because it may not be offered right after the import. The
        // assignment inside the lambda keeps the drag data of the successful try, which then
        // serves both drops.
        ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::TileNamed(media, "picture")) != nullptr; }, 10000));
        ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
        ASSERT_TRUE(DropOnTable(*data, MainRowAt(2000.0)));
        ASSERT_EQ(MainTrack()->GetChildCount(), 2);
        std::unique_ptr<QMimeData> toneData = fwtest::TileNamed(media, "tone");
        ASSERT_NE(toneData, nullptr);
        // The tone is aimed at the main row on purpose: the asserts that follow expect it on an
        // audio track instead.
        ASSERT_TRUE(DropOnTable(*toneData, MainRowAt(0.0)));
        ASSERT_NE(AudioTrackOf(), nullptr) << "the tone made an audio track";
        ASSERT_EQ(AudioTrackOf()->GetChildCount(), 1);
        Idle();
        ActivateMain();
    }
    // QApplication::focusWidget() reports a widget only while its window is active, so without
    // this the focus waits in FocusOnPane would time out.
    void ActivateMain() {
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    }
    // Gives the first audio track in child order, or null when the timeline has none; callers rely
    // on the null to tell "no track" from "empty track".
    TrackBase* AudioTrackOf() const {
        MainTimeline* timeline = App()->c_app()->GetMainTimeline();
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
                track != nullptr && track->GetTypeid() == AudioTrack::kTypeId) {
                return track;
            }
        }
        return nullptr;
    }
    static BlockBase* ClipOf(TrackBase* track, int index) {
        return track != nullptr ? dynamic_cast<BlockBase*>(track->GetChild(index)) : nullptr;
    }
    // A click through the window at `fraction` of the clip's width: the clip is selected and the
    // play-head goes there.
    void ClickClip(BlockBase* block, double fraction) {
        ASSERT_NE(block, nullptr);
        QWidget* view = Table()->timelineClipViewForObj(block);
        ASSERT_NE(view, nullptr);
        // The fraction becomes a time through the view's width: 0.25 of the first clip, which runs
        // from 0 to 2000 ms, puts the play-head near 500 ms. The split cases need it strictly
        // inside a clip, not on an edge.
        const QPoint inClip(static_cast<int>(view->width() * fraction), view->height() / 2);
        const QPoint inWindow = view->mapTo(Window(), inClip);
        QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
        Idle();
        const auto& selected = App()->c_app()->GetMainTimeline()->GetSelectedBlocks();
        ASSERT_TRUE(std::find(selected.begin(), selected.end(), block) != selected.end()) << "the click selected it";
    }
    // Focus on the first widget of `pane` (itself included) that takes focus and takes no text.
    void FocusOnPane(QWidget* pane, const char* name) {
        // The pane's descendants are collected at the time of the call, so widgets that the
        // inspector shows for the clip just selected are found too. Text fields and spin boxes are
        // passed over because they keep editing keys for themselves, which would hide whether the
        // shortcut works from that pane.
        ASSERT_NE(pane, nullptr) << name;
        QList<QWidget*> candidates{pane};
        candidates += pane->findChildren<QWidget*>();
        for (QWidget* widget : candidates) {
            if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus &&
                qobject_cast<QLineEdit*>(widget) == nullptr && qobject_cast<QTextEdit*>(widget) == nullptr &&
                qobject_cast<QAbstractSpinBox*>(widget) == nullptr) {
                widget->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == widget; }, 2000))
                    << "focus in " << name;
                return;
            }
        }
        FAIL() << "nothing in " << name << " takes focus";
    }
    // The keys the shortcut list gives `command`, pressed on the main window.
    void Press(const QString& command) {
        QKeySequence keys;
        // Looks the command up by name in the program's own list, so a changed key is followed
        // without touching the test. An unknown name leaves the sequence empty, and its count of 0
        // fails the assertion below, as does a shortcut made of several chords.
        for (const QVariantMap& row : VideoEditorAppWrapper::shortCuts()) {
            if (row.value(QStringLiteral("name")).toString() == command) {
                keys = QKeySequence(row.value(QStringLiteral("shortcut")).toString(), QKeySequence::NativeText);
            }
        }
        if (command == QLatin1String("Select All")) {
            keys = QKeySequence(QKeySequence::SelectAll);  // the platform's key, not in the list
        }
        ASSERT_EQ(keys.count(), 1) << command.toStdString() << " has keys in the shortcut list";
        const QKeyCombination combination = keys[0];
        // Sent to the QWindow rather than to a widget, so that Qt's shortcut handling and focus
        // decide who gets the key.
        QTest::keyClick(Window()->windowHandle(), combination.key(), combination.keyboardModifiers());
        Idle();
    }

    // The project's text without the items' status (the selection changes with the clicks).
    static std::string WithoutStatus(const std::string& json) {
        // Works line by line and drops each line containing the status key, so it depends on the
        // project text having one field per line. The result is for comparing only, since removing
        // lines can leave invalid JSON.
        std::string out;
        size_t from = 0;
        while (from < json.size()) {
            size_t end = json.find('\n', from);
            // The newline stays with its line. The npos case must be handled apart: npos + 1 wraps
            // to 0, which would send the loop back to the start for ever when the text has no
            // final newline.
            end = end == std::string::npos ? json.size() : end + 1;
            const std::string line = json.substr(from, end - from);
            if (line.find("\"status\":") == std::string::npos) {
                out += line;
            }
            from = end;
        }
        return out;
    }
    struct State {
        int mainClips = 0;
        int audioClips = 0;
        int allClips = 0;  // on every track
        size_t selected = 0;
        size_t clipMarkers = 0;
        size_t timelineMarkers = 0;
        size_t clipboard = 0;
        // The whole project text, status lines included; comparisons that should ignore the
        // selection pass it through WithoutStatus.
        std::string json;
    };
    State Now() const {
        State state;
        MainTimeline* timeline = App()->c_app()->GetMainTimeline();
        state.mainClips = MainTrack()->GetChildCount();
        // A missing audio track counts as 0 clips, so deleting the only tone reads as 1 to 0
        // whether or not the emptied track remains.
        state.audioClips = AudioTrackOf() != nullptr ? AudioTrackOf()->GetChildCount() : 0;
        state.selected = timeline->GetSelectedBlocks().size();
        for (int t = 0; t < timeline->GetChildCount(); ++t) {
            // A child that is not a TrackBase gives null, and the inner loop's condition then
            // skips it.
            auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(t));
            for (int i = 0; track != nullptr && i < track->GetChildCount(); ++i) {
                if (BlockBase* block = ClipOf(track, i)) {
                    ++state.allClips;
                    state.clipMarkers += block->GetBookmarks("").size();
                }
            }
        }
        state.timelineMarkers = timeline->GetBookmarks("").size();
        state.clipboard = timeline->GetClipboard().Size();
        state.json = App()->c_app()->GetProjectJson();
        return state;
    }
};

// Each listed editing command through its listed keys, with the focus in another pane each time.
TEST_F(ShortcutsTest, EveryListedEditingCommandWorksFromEveryPane) {
    MakeTimeline();
    // A failed ASSERT inside MakeTimeline returns from that helper only, so the test has to stop
    // itself before it uses clips that may not exist.
    if (HasFatalFailure()) {
        return;
    }
    EditorTimelineWidgets* widgets = View()->timelineWidgets();
    // The inspector's panel of the selected clip.
    const std::map<std::string, QWidget*> panes = {
        {"timeline", Table()},
        {"library", View()->libraryPane()->mResourceVC()->collectionView()},
        {"inspector", View()->settingContainer()},
        {"preview", View()->previewContainer()},
        {"headers", widgets->headerColumn()},
    };
    // These pointers are taken once and used throughout. The second clip is deleted, brought back
    // by undo and clicked again, so the test relies on undo restoring the same object, not a copy.
    BlockBase* first = ClipOf(MainTrack(), 0);
    BlockBase* second = ClipOf(MainTrack(), 1);
    BlockBase* tone = ClipOf(AudioTrackOf(), 0);
    struct Case {
        const char* command;
        const char* pane;
        // Null where the case must continue from the state the previous one left, as Redo does
        // straight after Undo.
        std::function<void()> prepare;  // the selection and the play-head
        std::function<bool(const State& before, const State& after)> took;
        bool undoAfter;  // the test takes the change back (through the timeline) for the next case
    };
    // Captures block and fraction by value, because the returned function runs later, when the
    // parameters of this call are gone.
    const auto select = [this](BlockBase* block, double fraction) { return [=, this] { ClickClip(block, fraction); }; };
    // The order matters. The first six cases move the main track between two clips and one: 2, 1,
    // 2, 1, 2, 1, 2. The first Undo follows a click on another clip and must still bring the
    // deleted one back, so selecting may not count as an undo step. Paste needs the tone that Copy
    // put on the clipboard.
    const std::vector<Case> cases = {
        {"Delete", "library", select(second, 0.5),
         [](const State& b, const State& a) { return a.mainClips == b.mainClips - 1; }, false},
        {"Undo", "inspector", select(first, 0.5),
         [](const State& b, const State& a) { return a.mainClips == b.mainClips + 1; }, false},
        {"Redo", "preview", nullptr, [](const State& b, const State& a) { return a.mainClips == b.mainClips - 1; },
         false},
        {"Undo", "headers", nullptr, [](const State& b, const State& a) { return a.mainClips == b.mainClips + 1; },
         false},
        {"Delete", "timeline", select(second, 0.5),
         [](const State& b, const State& a) { return a.mainClips == b.mainClips - 1; }, false},
        {"Undo", "timeline", nullptr, [](const State& b, const State& a) { return a.mainClips == b.mainClips + 1; },
         false},
        {"Copy", "library", select(tone, 0.5),
         [](const State& b, const State& a) {
             // Copy has to fill the clipboard and leave the project alone; status is ignored in
             // the comparison.
             return a.clipboard == 1 && WithoutStatus(a.json) == WithoutStatus(b.json);
         },
         false},
        {"Paste", "inspector", select(first, 0.5),
         [](const State& b, const State& a) { return a.allClips == b.allClips + 1; },
         true},
        {"Cut", "preview", select(tone, 0.5),
         [](const State& b, const State& a) { return a.audioClips == b.audioClips - 1 && a.clipboard == 1; }, true},
        {"Select All", "headers", select(first, 0.5),
         [](const State&, const State& a) { return a.selected == static_cast<size_t>(a.allClips); },
         false},
        {"Ripple Delete", "library", select(tone, 0.5),
         [](const State& b, const State& a) { return a.audioClips == b.audioClips - 1; }, true},
        {"Split", "inspector", select(first, 0.25),
         [](const State& b, const State& a) { return a.mainClips == b.mainClips + 1; }, true},
        {"Split All", "preview", select(first, 0.25),
         [](const State& b, const State& a) {
             // With the play-head near 500 ms both the first clip and the tone lie under it, so
             // main clips go from 2 to 3 and audio clips from 1 to 2. The second clip starts at
             // 2000 ms and stays whole.
             return a.mainClips == b.mainClips + 1 && a.audioClips == b.audioClips + 1;
         },
         true},
        {"Add Marker in Clip", "library", select(first, 0.5),
         [](const State& b, const State& a) { return a.clipMarkers == b.clipMarkers + 1; }, true},
        {"Add Marker in Timeline", "headers", select(second, 0.5),
         [](const State& b, const State& a) { return a.timelineMarkers == b.timelineMarkers + 1; }, true},
        {"Add Marker in Clip", "timeline", select(second, 0.75),
         [](const State& b, const State& a) { return a.clipMarkers == b.clipMarkers + 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with the focus in the " + c.pane);
        if (c.prepare) {
            c.prepare();
        }
        ASSERT_NO_FATAL_FAILURE(FocusOnPane(panes.at(c.pane), c.pane));
        // Taken after the click and the focus change, so that the predicate sees only what the
        // keys did.
        const State before = Now();
        Press(QString::fromLatin1(c.command));
        const State after = Now();
        EXPECT_TRUE(c.took(before, after))
            << "main clips " << before.mainClips << " -> " << after.mainClips << ", audio clips " << before.audioClips
            << " -> " << after.audioClips << ", all clips " << before.allClips << " -> " << after.allClips
            << ", selected " << before.selected << " -> " << after.selected
            << ", clip markers " << before.clipMarkers << " -> " << after.clipMarkers << ", timeline markers "
            << before.timelineMarkers << " -> " << after.timelineMarkers << ", clipboard " << before.clipboard << " -> "
            << after.clipboard;
        if (c.undoAfter) {
            // A single undo has to restore the whole project text, which also checks that each
            // command is one undo step, even Split All with its changes on two tracks.
            Timeline()->undo();
            Idle();
            EXPECT_EQ(WithoutStatus(Now().json), WithoutStatus(before.json)) << "taken back";
        }
    }
    Shot("after-the-keys");
}

// A focused text field keeps the keys it edits with: typing M, Backspace and Ctrl+A in the library's
// search field edits the field and leaves the timeline as it was.
TEST_F(ShortcutsTest, AFocusedTextFieldKeepsItsEditingKeys) {
    MakeTimeline();
    if (HasFatalFailure()) {
        return;
    }
    // Selects a clip first, so that the marker and delete keys would have something to act on if
    // they got past the text field.
    ClickClip(ClipOf(MainTrack(), 0), 0.5);
    QLineEdit* search = View()->searchField();
    ASSERT_NE(search, nullptr);
    search->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(SpinUntil([search] { return QApplication::focusWidget() == search; }, 2000));
    const State before = Now();
    Press(QStringLiteral("Add Marker in Clip"));
    EXPECT_EQ(search->text().toStdString(), "m");
    Press(QStringLiteral("Add Marker in Timeline"));
    // Compared in lower case because this shortcut's modifier may make the typed letter a capital.
    EXPECT_EQ(search->text().toLower().toStdString(), "mm");
    // The cursor stands after the second letter, so "mm" becomes "m" only if the key deletes
    // backwards.
    Press(QStringLiteral("Delete"));
    EXPECT_EQ(search->text().toStdString(), "m");
    Press(QStringLiteral("Select All"));
    EXPECT_EQ(search->selectedText().toStdString(), "m");
    const State after = Now();
    // Compared with the status lines left in, unlike in the other test: no clip is clicked between
    // the snapshots, so a Select All that reached the timeline should show up here as well.
    EXPECT_EQ(after.json, before.json) << "the timeline is untouched";
    EXPECT_EQ(after.clipMarkers, before.clipMarkers);
    EXPECT_EQ(after.timelineMarkers, before.timelineMarkers);
    search->clear();
}

}  // namespace
