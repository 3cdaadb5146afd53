// The editor view's toolbar dispatcher over a real application wrapper: which operation every
// sender stands for, the enabling from the timeline's button states, the trim / move-speed
// switch, the magnet and lock buttons, play/pause at the timeline's end, undo with its view
// follow-up and the volume pop-up.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "EditorOpsFixture.h"
#include "TimelineViewStandIns.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridgeviews/DragEmitorView.h"
#include "controls/CellSlider.h"
#include "controls/MouseOverButton.h"
#include "controls/SliderCell.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorGuides.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorLibraryPane.h"
#include "util/NotificationCenter.h"

namespace {

using Op = EditorToolbar::Op;
using shelltest::RecordingPointer;
using shelltest::RecordingRuler;
using shelltest::RecordingTable;
using shelltest::TableScrollView;

// An inspector panel that counts its reloads.
class ToolbarCountingPanel : public QWidget, public EditorPropertyPanel {
public:
    // Keeps the argument of each call, so the size counts the reloads and back() gives the latest
    // one.
    void reloadProperty(int which) override { reloads.push_back(which); }
    std::vector<int> reloads;
};

// A scroll view that shows the scripted rectangles one read after another (the last one stays).
class ScriptedScrollView : public EditorTimelineScrollView {
public:
    // Each read uses up one scripted rectangle, so an extra read by the code under test shifts
    // what later reads see. With nothing scripted yet, the answer is an empty rectangle.
    QRectF documentVisibleRect() const override {
        if (reads.empty()) {
            return last;
        }
        last = reads.front();
        reads.erase(reads.begin());
        return last;
    }
    double topContentInset() const override { return 0; }
    // Mutable because the interface's read is const, yet it has to advance the script.
    mutable std::vector<QRectF> reads;
    mutable QRectF last;
};

class ToolbarTest : public EditorOpsFixture {
protected:
    EditorToolbar* toolbar() { return view->toolbar(); }
    // Looks a button up by its object name; renaming a button in the toolbar breaks the tests that
    // use the old name.
    QAbstractButton* named(const char* name) { return toolbar()->button(QString::fromLatin1(name)); }
    // Stand-in timeline views: the ruler at 10 ms per point, a table showing 500 points.
    void AttachTimelineViews() {
        // Built here because it needs the table by reference. The fifth view is left null, so
        // these tests run without a header column.
        scrollView = std::make_unique<TableScrollView>(table);
        view->timelineArea()->setTimelineViews({scrollView.get(), &ruler, &pointer, &table, nullptr});
        toolbar()->setTableSwitches(&switches);
    }
    RecordingRuler ruler;
    RecordingPointer pointer;
    RecordingTable table;
    // Declared after table so that it is destroyed first, while the reference it holds is still
    // valid.
    std::unique_ptr<TableScrollView> scrollView;
    RecordingTableSwitches switches;
};

// Drives each sender the way a user would where possible and compares the operation that reaches
// the interceptor with the table.
TEST_F(ToolbarTest, EverySenderMakesItsOperation) {
    ASSERT_TRUE(Make());
    EditorGuides* guides = view->guides();
    EditorLibraryPane* pane = view->libraryPane();
    std::vector<Op> made;
    // Sees the operation chosen for a sender, which lets the test check the mapping by itself,
    // apart from what the operation would do to the project.
    toolbar()->interceptor = [&made](Op op, QWidget*) {
        made.push_back(op);
        return true;
    };
    // The only list of senders in this test: a new toolbar control is covered once it has a row
    // here.
    const std::vector<std::pair<QWidget*, Op>> table = {
        {view->opStartPlayButton(), Op::StartPlayTimeline},
        {view->opRestartButton(), Op::RestartPlayback},
        {view->opPauseButton(), Op::PausePlayback},
        {named("opCopyButton"), Op::Copy},
        {named("opCutButton"), Op::Cut},
        {named("opPasteButton"), Op::Paste},
        {named("opDeleteButton"), Op::DeleteClips},
        {named("opSplitButton"), Op::SplitSelected},
        {named("opSplitTimelineButton"), Op::SplitAll},
        {named("detachAudioBtn"), Op::DetachAudio},
        {named("changeSpeedBtn"), Op::SpeedEditor},
        {view->opUndoButton(), Op::Undo},
        {view->opRedoButton(), Op::Redo},
        {toolbar()->opScaleSlider(), Op::RulerScale},
        {named("opNewTrackButton"), Op::NewTrackMenu},
        {named("opMagnetButton"), Op::Magnet},
        {named("opLockButton"), Op::LockTracks},
        {toolbar()->opMoveTimeButton(), Op::EdgeDragMenu},
        {named("opDecreaseScaleButton"), Op::DecreaseScale},
        {named("opIncreaseScaleButton"), Op::IncreaseScale},
        {named("opFitTableViewButton"), Op::FitTimeline},
        {named("opCropVideoButton"), Op::CropEditor},
        {named("opAdvanceCropButton"), Op::MotionEditor},
        {named("opColorEditorButton"), Op::ColorEditor},
        {named("opAudioEditorButton"), Op::AudioEditor},
        {named("opAudioRecorderButton"), Op::AudioRecorder},
        {named("opAddTextButton"), Op::AddText},
        {named("opExportAudioButton"), Op::ExportAudio},
        {guides->displayLineButton(), Op::LineDisplay},
        {view->foldResourcePartButton(), Op::FoldLibrary},
        {view->expandResourcePartButton(), Op::UnfoldLibrary},
        {view->expandPropertyPartButton(), Op::UnfoldInspector},
        {view->foldPropertyPartButton(), Op::FoldInspector},
        {guides->displayRulerButton(), Op::RulerDisplay},
        {guides->addHLineButton(), Op::AddHorizontalGuide},
        {guides->addVLineButton(), Op::AddVerticalGuide},
        {guides->addCLineButton(), Op::AddCrossGuide},
        {guides->lineColorButton(0), Op::LineColor1},
        {guides->lineColorButton(1), Op::LineColor2},
        {guides->lineColorButton(2), Op::LineColor3},
        {guides->lineLockButton(), Op::LineLock},
        {pane->addSourceButton(), Op::AddResource},
        {pane->gridButton(), Op::IconSizeMenu},
        {pane->sortButton(), Op::SortMenu},
        {pane->removeButton(), Op::RemoveMenu},
        {guides->cleanLineButton(), Op::CleanLines},
        {view->opAddTimelineTagButton(), Op::AddTimelineTag},
        {toolbar()->opFullScreenButton(), Op::FullScreen},
        {toolbar()->playerSoundButton(), Op::VolumePopup},
        {named("snapshotButton"), Op::Snapshot},
        {view->searchField(), Op::Filter},
        {toolbar()->opFrameButton(), Op::FrameEditor},
        {named("exportButton"), Op::ExportVideo},
    };
    for (const auto& [sender, op] : table) {
        // A failed name lookup yields no object to name in the message, so the operation's number
        // identifies the row instead.
        ASSERT_NE(sender, nullptr) << static_cast<int>(op);
        made.clear();
        // QAbstractButton::click() does nothing on a disabled button, and several of these start
        // disabled when nothing is selected.
        sender->setEnabled(true);
        if (auto* button = qobject_cast<QAbstractButton*>(sender)) {
            // Through the button's own wiring.
            button->click();
        } else if (auto* slider = dynamic_cast<CellSlider*>(sender)) {
            // A slider has no click; sending its action takes the same path as a user moving it.
            slider->sendAction();
        } else {
            // What is neither a button nor a slider is handed over directly, which covers the
            // mapping but not the control's own signal.
            view->performOperation(sender);
        }
        // Exactly one: zero means the control is not wired up, two means it is wired twice.
        ASSERT_EQ(made.size(), 1u) << sender->objectName().toStdString();
        EXPECT_EQ(made[0], op) << sender->objectName().toStdString();
    }
    // Anything else does nothing.
    made.clear();
    // An unknown widget, no widget at all, and a button of the view that has no operation on this
    // path must all be ignored.
    QWidget stranger;
    view->performOperation(&stranger);
    view->performOperation(nullptr);
    view->performOperation(view->opPreFrameButton());
    EXPECT_TRUE(made.empty());
}

// Switches one state off at a time and lists which of the tracked buttons went dark, so a state
// that touches a wrong button fails as clearly as one that misses its own.
TEST_F(ToolbarTest, ButtonStatesEnableTheirButtons) {
    ASSERT_TRUE(Make());
    // The buttons watched for every state; one left out here could be disabled by mistake without
    // the test noticing.
    const std::vector<std::string> tracked = {
        "opRedoButton",  "opUndoButton",     "opDeleteButton",      "opSplitButton",       "opSplitTimelineButton",
        "opCopyButton",  "opCutButton",      "opPasteButton",       "opCropVideoButton",   "opFrameButton",
        "opAdvanceCropButton", "opColorEditorButton", "opAudioEditorButton", "detachAudioBtn", "changeSpeedBtn"};
    // Undo and redo are reached through the view's accessors, the others by object name on the
    // toolbar.
    const auto widget = [this](const std::string& name) -> QWidget* {
        if (name == "opRedoButton") return view->opRedoButton();
        if (name == "opUndoButton") return view->opUndoButton();
        return named(name.c_str());
    };
    struct Case {
        int type;
        std::vector<std::string> buttons;
    };
    // An empty list means that the state must leave every tracked button alone. The values -3 and
    // 19 lie just outside the range of the others and check that unknown states are ignored. State
    // 6 is the widest and turns off four buttons at once.
    const std::vector<Case> cases = {
        {-2, {"opRedoButton"}},
        {-1, {"opUndoButton"}},
        {0, {"opDeleteButton"}},
        {1, {"opSplitButton"}},
        {2, {"opSplitTimelineButton"}},
        {3, {"opCopyButton"}},
        {4, {"opCutButton"}},
        {5, {"opPasteButton"}},
        {6, {"opCropVideoButton", "opFrameButton", "opAdvanceCropButton", "opColorEditorButton"}},
        {7, {"opAudioEditorButton"}},
        {8, {}},
        {9, {}},
        {10, {}},
        {11, {"opFrameButton"}},
        {12, {}},
        {15, {}},
        {16, {"detachAudioBtn"}},
        {17, {}},
        {18, {"changeSpeedBtn"}},
        {-3, {}},
        {19, {}},
    };
    for (const Case& c : cases) {
        for (const std::string& name : tracked) {
            // Starting from all enabled means that whatever is found disabled afterwards comes
            // from this one call, not from an earlier case.
            widget(name)->setEnabled(true);
        }
        toolbar()->updateTimelineButton(c.type, false);
        std::vector<std::string> disabled;
        for (const std::string& name : tracked) {
            if (!widget(name)->isEnabled()) {
                disabled.push_back(name);
            }
        }
        // Both lists are sorted so that the comparison does not depend on the order of names in
        // tracked or in the case.
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        std::sort(disabled.begin(), disabled.end());
        EXPECT_EQ(disabled, expected) << c.type;
        toolbar()->updateTimelineButton(c.type, true);
        // State 11 is left out because enabling it also depends on the selected object, which the
        // loop further down covers.
        if (c.type != 11) {
            for (const std::string& name : c.buttons) {
                EXPECT_TRUE(widget(name)->isEnabled()) << c.type << " " << name;
            }
        }
    }
    // Type 11 enables the frame button only for an object that can be dragged.
    QObject draggable;
    draggable.setProperty("canDrag", true);
    QObject fixed;
    fixed.setProperty("canDrag", false);
    // Never given the property: reading it yields an invalid QVariant, which converts to false, so
    // the object counts as not draggable.
    QObject silent;
    for (const auto& [object, enabled] : {std::pair<QObject*, bool>{&draggable, true}, {&fixed, false},
                                          {&silent, false}, {nullptr, false}}) {
        view->setUserSelectedObject(object);
        toolbar()->updateTimelineButton(11, true);
        EXPECT_EQ(toolbar()->opFrameButton()->isEnabled(), enabled);
    }
    // The three objects live on this test's stack, so the view must hold none of them when it
    // ends, whichever row of the loop ran last.
    view->setUserSelectedObject(nullptr);
}

// The Audio Editor opens only for a clip of an audio row: the view starts with the button as the
// timeline has it (nothing selected: off), not on until the first selection.
TEST_F(ToolbarTest, TheAudioEditorButtonStartsAsTheSelectionAllows) {
    ASSERT_TRUE(Make());
    // The timeline's own answer is checked first, so the button's state below is shown to agree
    // with it and not to be off for some unrelated reason.
    ASSERT_NE(view->timelineController(), nullptr);
    EXPECT_FALSE(view->timelineController()->validateButton(MainTimeline::BUTTON_AUDIO));
    EXPECT_FALSE(named("opAudioEditorButton")->isEnabled());
}

// Picks from the pop-up menu three times, each pick starting from the state the last one left: off
// to on, on to off, and on again.
TEST_F(ToolbarTest, TheEdgeDragMenuSwitchesBetweenTrimAndMoveSpeed) {
    ASSERT_TRUE(Make());
    AttachTimelineViews();
    MouseOverButton* button = toolbar()->opMoveTimeButton();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->property("image").toString(), QStringLiteral("VETimelineToolbarMoveTimeOffNor"));
    ScriptedMenus menus;
    struct Case {
        int tag;
        bool speed;
        const char* set;
        const char* title;
    };
    for (const Case& c : {Case{EditorToolbar::kMoveSpeedTag, true, "On", "Move Speed"},
                          Case{EditorToolbar::kTrimTag, false, "Off", "Trim"},
                          Case{EditorToolbar::kMoveSpeedTag, true, "On", "Move Speed"}}) {
        // Filled while the menu is open, so they show the check marks as they were before the
        // choice is applied.
        std::vector<bool> checks;
        std::vector<QString> images;
        menus.answer = [&](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                checks.push_back(action->isChecked());
                images.push_back(action->property("image").toString());
            }
            ScriptedMenus::Choose(menu, c.tag);
        };
        // Must be read before the click, which changes it. In the first round it is false, so Trim
        // is the checked item and the expected marks are {true, false}.
        const bool before = switches.adjustSpeed;
        button->click();
        EXPECT_EQ(menus.shown.back(), (std::vector<std::string>{"Trim", "Move Speed"}));
        EXPECT_EQ(menus.points.back(), QPoint(0, button->height()));
        EXPECT_EQ(checks, (std::vector<bool>{!before, before}));
        // The items' images stay the same in both states; only the check marks move.
        EXPECT_EQ(images, (std::vector<QString>{QStringLiteral("VETimelineToolbarMoveTimeOff"),
                                                QStringLiteral("VETimelineToolbarMoveTimeOn")}));
        EXPECT_EQ(switches.adjustSpeed, c.speed);
        EXPECT_EQ(button->isChecked(), c.speed);
        // The state and the look are joined into one name: Move Speed gives "...MoveTimeOnNor" at
        // rest and "...MoveTimeOnOn" under the mouse, Trim gives "...MoveTimeOffNor" and
        // "...MoveTimeOffOn".
        const QString base = QStringLiteral("VETimelineToolbarMoveTime") + QString::fromLatin1(c.set);
        EXPECT_EQ(button->property("image").toString(), base + "Nor");
        EXPECT_EQ(button->property("alternateImage").toString(), base + "Down");
        EXPECT_EQ(button->property("mouseoverImage").toString(), base + "On");
        EXPECT_EQ(button->property("disabledImage").toString(), base + "Dis");
        EXPECT_EQ(button->text(), QString::fromLatin1(c.title));
    }
    // Another button loses its images.
    auto* other = qobject_cast<MouseOverButton*>(view->libraryPane()->gridButton());
    // Without an image to begin with, the null check after the call would prove nothing.
    ASSERT_FALSE(other->normalImage().isNull());
    toolbar()->configure2StateMouseOverButtons(other);
    EXPECT_TRUE(other->normalImage().isNull());
    EXPECT_TRUE(other->property("image").toString().isEmpty());
    // The seek-video switch.
    QAction item;
    // Off first and then on, so that the second call has to change the switch whatever state it
    // started in.
    item.setData(2001);
    toolbar()->opMoveVideoMenuItemAction(&item);
    EXPECT_FALSE(switches.moveSeekVideo);
    item.setData(2000);
    toolbar()->opMoveVideoMenuItemAction(&item);
    EXPECT_TRUE(switches.moveSeekVideo);
}

TEST_F(ToolbarTest, MagnetAndLockActOnTheStateTheClickGaveThem) {
    StandInMirrors mirrors;
    ASSERT_TRUE(Make());
    AttachTimelineViews();
    TimelineWrapper* timeline = view->timelineController();
    ASSERT_FALSE(timeline->tracks().empty());
    // Cleared so that the later check sees only what the click did, not what setting up the
    // project left behind.
    wrapper->setNeedSaveProject(false);
    // Puts the button in a known state. click() flips a checkable button before its handler runs,
    // so the first click arrives as "on" and the second as "off".
    named("opMagnetButton")->setChecked(false);
    named("opMagnetButton")->click();
    EXPECT_TRUE(wrapper->projSetting()->autoSnap());
    EXPECT_TRUE(wrapper->needSaveProject());
    named("opMagnetButton")->click();
    EXPECT_FALSE(wrapper->projSetting()->autoSnap());
    EXPECT_EQ(switches.log, (std::vector<std::string>{"magnetic on", "magnetic off"}));

    switches.log.clear();
    switches.row = 2;
    named("opLockButton")->setChecked(false);
    named("opLockButton")->click();
    EXPECT_TRUE(timeline->locked());
    // The order counts: the row is deselected before the clips are.
    EXPECT_EQ(switches.log, (std::vector<std::string>{"deselect row 2", "deselect clips notify"}));
    named("opLockButton")->click();
    EXPECT_FALSE(timeline->locked());
}

TEST_F(ToolbarTest, PlayPauseBeyondTheEndDoesNothingAndExactlyAtTheEndPlays) {
    ASSERT_TRUE(Make());
    ASSERT_NE(PutClip(1.0), nullptr);
    AttachTimelineViews();
    TimelineWrapper* timeline = view->timelineController();
    const double end = timeline->duration();
    // Makes sure the clip really gave the timeline a length of about a second, so that "the end"
    // is a meaningful place.
    ASSERT_GT(end, 900);
    // Ruler positions are 10 ms per point.
    view->setCursorLocation((end + 40) / RecordingRuler::kMsPerPoint);
    // With an end of 1000 ms the cursor goes to point 104, which is 1040 ms. Checking the time
    // here separates a cursor that was held back at the end from a play command that was wrongly
    // accepted.
    ASSERT_NEAR(timeline->pointerCurrentTime(), end + 40, 1e-6);
    view->handleAppMenuEvent(1);
    EXPECT_EQ(view->macState(), 0) << "beyond the end";
    view->setCursorLocation(end / RecordingRuler::kMsPerPoint);
    ASSERT_NEAR(timeline->pointerCurrentTime(), end, 1e-6);
    // The same event both starts and pauses: the state goes from 0 to 1 here and to 2 on the next
    // one.
    view->handleAppMenuEvent(1);
    EXPECT_EQ(view->macState(), 1) << "exactly at the end it plays";
    view->handleAppMenuEvent(1);
    EXPECT_EQ(view->macState(), 2);
}

TEST_F(ToolbarTest, UndoMovesTheVisibleRegionOnlyWhenItMovedAndAlwaysRefreshesTheViews) {
    ASSERT_TRUE(Make());
    AttachTimelineViews();
    // The scroll view shows the region scripted for each read: before the undo, then after it.
    ScriptedScrollView scripted;
    // Replaces the scroll view set by AttachTimelineViews(), since an undo in this test must see
    // two different regions without any real scrolling.
    view->timelineArea()->setTimelineViews({&scripted, &ruler, &pointer, &table, nullptr});
    TimelineWrapper* timeline = view->timelineController();
    ToolbarCountingPanel panel;
    view->setCurPropertyVC(&panel);
    int resolutionRefreshes = 0;
    toolbar()->refreshResolutionButton = [&resolutionRefreshes] { ++resolutionRefreshes; };
    struct Case {
        // The forced flag only words the failure message; the checks are the same for every case.
        double before, after;  // points, 10 ms each
        bool forced;
    };
    // A shift from 40 to 40.05 points is 0.5 ms and is marked as not moved; 40.2 and 39.8 are 2 ms
    // away, one in each direction, and are marked as moved.
    for (const Case& c : {Case{0, 0, false}, Case{0, 300, true}, Case{40, 40.05, false}, Case{40, 40.2, true},
                          Case{40, 39.8, true}}) {
        // Gives the undo below something to take back; the idle step lets that edit's own updates
        // finish first.
        timeline->insertTagAtTime(1000);
        Idle();
        // A region no case produces, so the check after the undo passes only if the region was
        // written again: 300 points must turn it into 3000 ms.
        timeline->setVisibleRegion({77777, 100}, false);
        // Set right before the click, because any read made earlier would use up an entry meant
        // for the undo.
        scripted.reads = {QRectF(c.before, 0, 500, 200), QRectF(c.after, 0, 500, 200)};
        pointer.location = -1;
        // The counters run on through all the cases, so each round compares with its own starting
        // values.
        const int refreshes = resolutionRefreshes;
        const size_t reloads = panel.reloads.size();
        // Enabled by hand so that the click goes through whatever state the button was last given.
        view->opUndoButton()->setEnabled(true);
        view->opUndoButton()->click();
        Idle();
        EXPECT_TRUE(scripted.reads.empty()) << "read before and after";
        // The undo's data change records the shown region as any edit does (without forcing every
        // clip to hear of it); a moved region is then forced on every clip.
        EXPECT_DOUBLE_EQ(timeline->visibleRegion().location, c.after * 10) << c.before << " -> " << c.after
                                                                          << (c.forced ? " (moved)" : "");
        EXPECT_EQ(resolutionRefreshes, refreshes + 1);
        EXPECT_EQ(pointer.location, view->cursorLocation()) << "the pointer is drawn again";
        ASSERT_EQ(panel.reloads.size(), reloads + 1);
        EXPECT_EQ(panel.reloads.back(), -1);
    }
    // The panel is local to this test, so the view must let go of it before it is destroyed.
    view->setCurPropertyVC(nullptr);
}

// A paste the media limit refuses makes nothing and says why (Paste stays offered however full the
// timeline is); pastes under the limit say nothing.
TEST_F(ToolbarTest, APasteTheMediaLimitRefusesMakesNothingAndSaysWhy) {
    ASSERT_TRUE(Make());
    ScriptedModals modals;
    ASSERT_NE(PutClip(1.0), nullptr);
    MainTimeline* model = wrapper->c_app()->GetMainTimeline();
    VideoTrack* row = model->GetMainVideoTrack();
    // Selects by setting the flag on the model's clips and clears the selection after copying, so
    // each paste starts with nothing selected.
    const auto copyEveryClip = [&] {
        for (int i = 0; i < row->GetChildCount(); ++i) {
            static_cast<GraphicItem*>(row->GetChild(i))->SetStatusFlag(GIS_SELECTED);
        }
        model->Copy();
        model->UnselectAll();
        Idle();
    };
    // Doubling the row by copy and paste: 2, 4, ... 256 clips, each paste allowed.
    while (model->GetMediaFileCount() * 2 <= MainTimeline::kMaxMediaFileBlocks) {
        // From one clip the count doubles up to 256; the loop stops there because 512 would pass
        // the limit of 400.
        const uint64_t before = model->GetMediaFileCount();
        copyEveryClip();
        named("opPasteButton")->click();
        Idle();
        // Also keeps the loop from running forever: a paste that added nothing would leave the
        // count, and so the loop condition, unchanged.
        ASSERT_EQ(model->GetMediaFileCount(), 2 * before);
    }
    EXPECT_TRUE(modals.names.empty()) << "a paste under the limit says nothing";
    const uint64_t full = model->GetMediaFileCount();
    copyEveryClip();
    // Confirms that the next paste is over the limit, so the refusal below has that cause and no
    // other.
    ASSERT_TRUE(model->PasteWouldExceedMediaLimit());
    EXPECT_TRUE(named("opPasteButton")->isEnabled());
    named("opPasteButton")->click();
    Idle();
    EXPECT_EQ(model->GetMediaFileCount(), full) << "nothing was pasted";
    // The list covers the whole test so far, so one entry means one alert for the single refused
    // paste.
    ASSERT_EQ(modals.names, std::vector<std::string>{"EditorAlert"});
    EXPECT_EQ(modals.messages.back(), "Nothing was pasted: a project holds at most 400 media clips.");
    // The paste at a place on a row (the row's menu) is refused the same way.
    view->coordinator()->pasteAt(MirrorOf(row), 100.0);
    Idle();
    EXPECT_EQ(model->GetMediaFileCount(), full);
    // The second refusal adds one more alert to the first.
    EXPECT_EQ(modals.names.size(), 2u);
}

TEST_F(ToolbarTest, TheVolumePopUpShowsAndSetsThePlayerVolume) {
    ASSERT_TRUE(Make());
    MediaPlayerWrapper* player = view->currPlayer();
    // An unusual value, so that a slider opening at some default cannot pass for one that reads
    // the player.
    player->setVolume(37);
    wrapper->setNeedSaveProject(false);
    ScriptedMenus menus;
    menus.answer = [](QMenu& menu) {
        auto* slider = menu.findChild<CellSlider*>(QStringLiteral("volumeSlider"));
        // A failed assertion leaves only this callback, not the test; the player then stays at 37
        // and the volume check after the click fails too.
        ASSERT_NE(slider, nullptr);
        EXPECT_NEAR(slider->doubleValue(), 37, 0.5);
        EXPECT_EQ(slider->size(), QSize(20, 100));
        EXPECT_TRUE(slider->isVertical());
        EXPECT_NE(dynamic_cast<SliderCell*>(slider->cell()), nullptr);
        EXPECT_EQ(slider->minValue(), 0);
        EXPECT_EQ(slider->maxValue(), 100);
        slider->setDoubleValue(80);
        // Setting the value is only half of a drag; the action is what carries the 80 on to the
        // player.
        slider->sendAction();
    };
    toolbar()->playerSoundButton()->click();
    // The slider checks run inside the menu callback, so without this a menu that never opened
    // would skip them silently.
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.points[0], QPoint(0, toolbar()->playerSoundButton()->height()));
    EXPECT_NEAR(player->volume(), 80, 0.5);
    EXPECT_TRUE(wrapper->needSaveProject());
}

TEST_F(ToolbarTest, ThePreviewsEditingFrameStartsHiddenSoTheArrowKeysStepFrames) {
    ASSERT_TRUE(Make());
    // The window ignores Left and Right while the editing frame is visible; nothing is chosen at
    // start, so it is hidden.
    EXPECT_FALSE(view->isPreviewEditorVisible());
    // The frame button shows it only over a selected clip (EditorSelectionTest), and hides it.
    QAbstractButton* frame = toolbar()->opFrameButton();
    // Enabled by hand, since a click on a disabled button would do nothing and the check would
    // pass for the wrong reason.
    frame->setEnabled(true);
    frame->click();
    EXPECT_FALSE(view->isPreviewEditorVisible()) << "nothing is selected";
    // Turned on through the player and not the button, so the next click exercises the hiding side
    // even though nothing is selected.
    view->currPlayer()->enableTransEditor();
    frame->click();
    EXPECT_FALSE(view->isPreviewEditorVisible());
}

TEST_F(ToolbarTest, TooltipsAreTheLocalisedKeys) {
    ASSERT_TRUE(Make());
    EditorGuides* guides = view->guides();
    // A sample, not the full set. Some tips differ from what the object's name suggests, such as
    // the one on opExportAudioButton, so take the expected text from here and not from the name.
    const std::vector<std::pair<QWidget*, const char*>> tips = {
        {guides->displayRulerButton(), "Show/Hide Rulers"}, {guides->lineColorButton(2), "Guide Color (Purple)"},
        {guides->addCLineButton(), "Add Crisscross Guide"}, {view->opRestartButton(), "Play Timeline"},
        {toolbar()->opFrameButton(), "Show/Hide Layout Rectangle"},
        {view->opAddTimelineTagButton(), "Add Marker to Timeline"},
        {toolbar()->opFullScreenButton(), "Enter Full Screen"},
        {named("opExportAudioButton"), "Automatic Speech Recognition"}};
    for (const auto& [widget, key] : tips) {
        // Compared with the key itself, so the test holds as long as the lookup returns the
        // English key text.
        EXPECT_EQ(widget->toolTip(), QString::fromLatin1(key)) << key;
    }
}

}  // namespace

