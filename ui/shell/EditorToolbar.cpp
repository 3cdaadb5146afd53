/*
 * Builds the timeline and preview buttons and turns a click on them, or on buttons held by the
 * view, the guides or the library pane, into an operation. performOperation() finds the operation
 * by the widget's address, offers it to the optional interceptor and otherwise passes it to run(),
 * which calls the timeline, player, guides, pane or launchers. In the other direction,
 * updateTimelineButton() and syncTimelineButtons() enable buttons from the timeline's button
 * states. The build methods fill the lookup maps and button members, so they must run before the
 * ranking methods and setup().
 */
#include "shell/EditorToolbar.h"

#include <QFontMetrics>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "model/TimelineBase.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/CellSlider.h"
#include "controls/LSegmentControl.h"
#include "controls/MainProgressSilder.h"
#include "controls/MenuRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/SliderCell.h"
#include "controls/ToolbarOverflowRow.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorButtons.h"
#include "shell/EditorGuides.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryImport.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorObjectQueries.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorSelection.h"
#include "shell/VE2ViewController.h"
#include "util/Localize.h"

namespace {

// Stem of two image names: "On" or "Off" is appended, for example VETimelineToolbarMoveTimeOn
// while edge drags adjust the speed.
const QString kMoveTimeImages = QStringLiteral("VETimelineToolbarMoveTime");

}  // namespace

// Only the reference is kept here; the button members are filled by buildTimelineButtons() and
// buildPreviewButtons().
EditorToolbar::EditorToolbar(VE2ViewController& view) : view_(view) {}

EditorToolbar::~EditorToolbar() = default;

// One name serves as object name, accessible name and key in buttons_, so it has to be unique: a
// second button of the same name would replace the first in the map. The title is a localization
// key, not the text shown.
QToolButton* EditorToolbar::makeButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& title,
                                       Op op) {
    auto* button = new QToolButton(parent);
    const QString objectName = QString::fromLatin1(name);
    button->setObjectName(objectName);
    button->setAccessibleName(objectName);
    button->setText(LocalizedString(title));
    button->setAutoRaise(true);
    row->addWidget(button);
    ops_[button] = op;
    buttons_[objectName] = button;
    // The operation is not captured but looked up again on the click. That way these buttons take
    // the same path as the view's own ones, interceptor included.
    QObject::connect(button, &QToolButton::clicked, &view_, [this, button] { performOperation(button); });
    return button;
}

// The order of the calls is the order on screen: editing buttons first, then a stretch, then
// tracks, switches and zoom.
void EditorToolbar::buildTimelineButtons(QWidget* parent, QHBoxLayout* row) {
    makeButton(parent, row, "opDeleteButton", QStringLiteral("Delete"), Op::DeleteClips);
    makeButton(parent, row, "opSplitButton", QStringLiteral("Split"), Op::SplitSelected);
    makeButton(parent, row, "opSplitTimelineButton", QStringLiteral("Split All"), Op::SplitAll);
    makeButton(parent, row, "opCutButton", QStringLiteral("Cut"), Op::Cut);
    makeButton(parent, row, "opCopyButton", QStringLiteral("Copy"), Op::Copy);
    makeButton(parent, row, "opPasteButton", QStringLiteral("Paste"), Op::Paste);
    makeButton(parent, row, "detachAudioBtn", QStringLiteral("Detach Audio"), Op::DetachAudio);
    makeButton(parent, row, "changeSpeedBtn", QStringLiteral("Speed"), Op::SpeedEditor);
    makeButton(parent, row, "opCropVideoButton", QStringLiteral("Crop"), Op::CropEditor);
    makeButton(parent, row, "opAdvanceCropButton", QStringLiteral("Motion"), Op::MotionEditor);
    makeButton(parent, row, "opColorEditorButton", QStringLiteral("Color"), Op::ColorEditor);
    makeButton(parent, row, "opAddTextButton", QStringLiteral("Text"), Op::AddText);
    makeButton(parent, row, "opAudioEditorButton", QStringLiteral("Audio Editor"), Op::AudioEditor);
    makeButton(parent, row, "opAudioRecorderButton", QStringLiteral("Record"), Op::AudioRecorder);
    makeButton(parent, row, "opExportAudioButton", QStringLiteral("Speech"), Op::ExportAudio);
    // This one is an image button that makeButton() cannot make, so both map entries and the
    // connection are done by hand. Without the entry in ops_ the click would resolve to Op::None
    // and be dropped.
    opMoveTimeButton_ = EditorImageButton(parent, QStringLiteral("opMoveTimeButton"), QString(), QString());
    row->addWidget(opMoveTimeButton_);
    ops_[opMoveTimeButton_] = Op::EdgeDragMenu;
    buttons_[QStringLiteral("opMoveTimeButton")] = opMoveTimeButton_;
    QObject::connect(opMoveTimeButton_, &QAbstractButton::clicked, &view_,
                     [this] { performOperation(opMoveTimeButton_); });
    // The stretch takes up the free width and pushes what follows to the far end of the row.
    row->addStretch(1);
    makeButton(parent, row, "opNewTrackButton", QStringLiteral("Tracks"), Op::NewTrackMenu);
    // A checkable button changes its checked state before it emits clicked, so run() already reads
    // the new state for the lock and for the magnet.
    makeButton(parent, row, "opLockButton", QStringLiteral("Lock"), Op::LockTracks)->setCheckable(true);
    makeButton(parent, row, "opMagnetButton", QStringLiteral("Snap"), Op::Magnet)->setCheckable(true);
    makeButton(parent, row, "opDecreaseScaleButton", QStringLiteral("\u2212"), Op::DecreaseScale);
    // The slider is no button and gets no entry in buttons_, so button() returns null for its
    // name. Code that needs it uses the member.
    opScaleSlider_ = new CellSlider(parent);
    opScaleSlider_->setObjectName(QStringLiteral("opScaleSlider"));
    opScaleSlider_->setCell(std::make_unique<FullSliderCell>());
    opScaleSlider_->setSmallControlSize(true);
    opScaleSlider_->setMinValue(0);
    opScaleSlider_->setMaxValue(100);
    opScaleSlider_->setFixedSize(100, 20);
    // With this entry a slider movement goes through performOperation() like a click, so the
    // interceptor sees zoom changes as well.
    ops_[opScaleSlider_] = Op::RulerScale;
    opScaleSlider_->setAction([this](CellSlider* sender) { performOperation(sender); });
    row->addWidget(opScaleSlider_);
    makeButton(parent, row, "opIncreaseScaleButton", QStringLiteral("+"), Op::IncreaseScale);
    makeButton(parent, row, "opFitTableViewButton", QStringLiteral("Fit"), Op::FitTimeline);
}

void EditorToolbar::buildPreviewButtons(QWidget* parent, QHBoxLayout* row) {
    // Three of the five buttons are kept as members too, because ranking, tooltips or popup
    // placement use them directly; snapshot and export are fetched by name.
    opFrameButton_ = makeButton(parent, row, "opFrameButton", QStringLiteral("Frame"), Op::FrameEditor);
    makeButton(parent, row, "snapshotButton", QStringLiteral("Snapshot"), Op::Snapshot);
    playerSoundButton_ = makeButton(parent, row, "playerSoundButton", QStringLiteral("Volume"), Op::VolumePopup);
    opFullScreenButton_ = makeButton(parent, row, "opFullScreenButton", QStringLiteral("Full Screen"), Op::FullScreen);
    makeButton(parent, row, "exportButton", QStringLiteral("Export"), Op::ExportVideo);
}

void EditorToolbar::rankTimelineButtons(ToolbarOverflowRow& row) const {
    // 0: kept; the higher ranks stay longer.
    const std::pair<const char*, int> ranks[] = {
        {"opDeleteButton", 0},         {"opSplitButton", 0},        {"opSplitTimelineButton", 7},
        {"opCutButton", 0},            {"opCopyButton", 0},         {"opPasteButton", 0},
        {"detachAudioBtn", 5},         {"changeSpeedBtn", 15},      {"opCropVideoButton", 14},
        {"opAdvanceCropButton", 12},   {"opColorEditorButton", 13}, {"opAddTextButton", 11},
        {"opAudioEditorButton", 6},    {"opAudioRecorderButton", 3}, {"opExportAudioButton", 2},
        {"opMoveTimeButton", 0},       {"opNewTrackButton", 0},     {"opLockButton", 8},
        {"opMagnetButton", 9},         {"opDecreaseScaleButton", 0}, {"opIncreaseScaleButton", 0},
        {"opFitTableViewButton", 0},
    };
    // Needs buildTimelineButtons() to have run, since button() gives null for a name that was not
    // made yet. By these ranks Speech (2) is the first to leave a narrowing row, Record (3) the
    // next and Speed (15) the last.
    for (const auto& [name, rank] : ranks) {
        row.addItem(button(QString::fromLatin1(name)), rank);
    }
    // The slider has no menu item: the zoom buttons beside it stay.
    row.addItem(opScaleSlider_, 10);
}

void EditorToolbar::rankPreviewButtons(ToolbarOverflowRow& row) {
    row.addItem(button(QStringLiteral("snapshotButton")), 1);
    row.addItem(opFrameButton_, 2);
    row.addItem(opFullScreenButton_, 3);
    row.addItem(playerSoundButton_, 0);
    row.addItem(button(QStringLiteral("exportButton")), 0);
    // Without guides the row ends with the five preview buttons above.
    EditorGuides* guides = view_.guides();
    if (guides == nullptr) {
        return;
    }
    row.addItem(guides->cleanLineButton(), 4);
    row.addItem(guides->lineLockButton(), 5);
    // Counts down so that the ranks rise from the lock's 5: button 2 gets 6, button 1 gets 7 and
    // button 0 gets 8. The first colour therefore stays longest.
    for (int i = 2; i >= 0; --i) {
        row.addItem(guides->lineColorButton(i), 8 - i);
    }
    // A click of an add-guide button adds its line (a drag places it).
    int rank = 9;
    for (QWidget* add : std::initializer_list<QWidget*>{guides->addCLineButton(), guides->addVLineButton(),
                                                        guides->addHLineButton()}) {
        // The cross, vertical and horizontal buttons get 9, 10 and 11, which leaves 12 and 13 for
        // the two display buttons. The button is captured by value because the loop variable is
        // gone when the action runs.
        row.addItem(add, rank++, [this, add] { performOperation(add); });
    }
    row.addItem(guides->displayLineButton(), 12);
    row.addItem(guides->displayRulerButton(), 13);
}

// Needs both build methods to have run, as opMoveTimeButton_ is used without a test.
void EditorToolbar::setup() {
    // Nothing is chosen yet: the preview's editing frame starts hidden (the window's arrow keys
    // step frames only while it is).
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->disableEditor();
    }
    opMoveTimeButton_->setChecked(false);
    // setChecked() has no effect on a button that is not checkable, so the mode that
    // opMoveTimeMenuItemAction() stores in the checked state depends on this line.
    opMoveTimeButton_->setCheckable(true);
    configure2StateMouseOverButtons(opMoveTimeButton_);
    localize();
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->toggleToolbarStatusRefresh();
    }
}

// An unknown name gives null; setButtonsEnabled() and the tooltip helper in localize() test for
// that.
QAbstractButton* EditorToolbar::button(const QString& name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() ? it->second : nullptr;
}

// Searches in four stages: the toolbar's own widgets, then the view's, the guides' and the library
// pane's. The first match wins, and a widget found nowhere gives Op::None.
EditorToolbar::Op EditorToolbar::operationFor(const QWidget* sender) const {
    if (sender == nullptr) {
        // Needed for more than the map lookup: a null sender would otherwise match the first
        // outlet below that is itself null.
        return Op::None;
    }
    if (const auto it = ops_.find(sender); it != ops_.end()) {
        return it->second;
    }
    // The pointers are read from the view on each call instead of being stored, so a button that
    // the view makes or replaces later is still found.
    const std::pair<const QWidget*, Op> viewOutlets[] = {
        {view_.opStartPlayButton(), Op::StartPlayTimeline},
        {view_.opRestartButton(), Op::RestartPlayback},
        {view_.opPauseButton(), Op::PausePlayback},
        {view_.opUndoButton(), Op::Undo},
        {view_.opRedoButton(), Op::Redo},
        {view_.opAddTimelineTagButton(), Op::AddTimelineTag},
        {view_.foldResourcePartButton(), Op::FoldLibrary},
        {view_.expandResourcePartButton(), Op::UnfoldLibrary},
        {view_.expandPropertyPartButton(), Op::UnfoldInspector},
        {view_.foldPropertyPartButton(), Op::FoldInspector},
        {view_.searchField(), Op::Filter},
    };
    for (const auto& [outlet, op] : viewOutlets) {
        if (outlet == sender) {
            return op;
        }
    }
    // Guides and library pane are optional; while one is absent its buttons cannot be matched.
    if (const EditorGuides* guides = view_.guides()) {
        const std::pair<const QWidget*, Op> guideOutlets[] = {
            {guides->displayLineButton(), Op::LineDisplay},
            {guides->displayRulerButton(), Op::RulerDisplay},
            {guides->addHLineButton(), Op::AddHorizontalGuide},
            {guides->addVLineButton(), Op::AddVerticalGuide},
            {guides->addCLineButton(), Op::AddCrossGuide},
            {guides->lineColorButton(0), Op::LineColor1},
            {guides->lineColorButton(1), Op::LineColor2},
            {guides->lineColorButton(2), Op::LineColor3},
            {guides->lineLockButton(), Op::LineLock},
            {guides->cleanLineButton(), Op::CleanLines},
        };
        for (const auto& [outlet, op] : guideOutlets) {
            if (outlet == sender) {
                return op;
            }
        }
    }
    if (const EditorLibraryPane* pane = view_.libraryPane()) {
        const std::pair<const QWidget*, Op> paneOutlets[] = {
            {pane->addSourceButton(), Op::AddResource},
            {pane->gridButton(), Op::IconSizeMenu},
            {pane->sortButton(), Op::SortMenu},
            {pane->removeButton(), Op::RemoveMenu},
        };
        for (const auto& [outlet, op] : paneOutlets) {
            if (outlet == sender) {
                return op;
            }
        }
    }
    return Op::None;
}

void EditorToolbar::performOperation(QWidget* sender) {
    const Op op = operationFor(sender);
    if (op == Op::None) {
        return;
    }
    // An interceptor that returns true has dealt with the operation, and run() is skipped. On
    // false the normal handling follows.
    if (interceptor && interceptor(op, sender)) {
        return;
    }
    run(op, sender);
}

namespace {
// Gives 1 for a checked button and 0 for an unchecked one, for a null sender and for a widget that
// is not a button.
int StateOf(const QWidget* sender) {
    const auto* button = qobject_cast<const QAbstractButton*>(sender);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

// The button loses its hover look (the pointer may still be over it).
void LeaveHover(QWidget* sender) {
    // The event can live on the stack because sendEvent() delivers it before returning; a posted
    // event would have to be on the heap.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(sender, &leave);
}
}  // namespace

// Carries out an operation that performOperation() has resolved. The guide cases use guides
// without a test because their operations come from buttons found through view_.guides(), and the
// pane's four button cases rely on the pane in the same way.
void EditorToolbar::run(Op op, QWidget* sender) {
    TimelineWrapper* timeline = view_.timelineController();
    MediaPlayerWrapper* player = view_.currPlayer();
    EditorGuides* guides = view_.guides();
    EditorLibraryPane* pane = view_.libraryPane();
    EditorLaunchers* launchers = view_.launchers();
    VideoEditorAppWrapper* app = view_.app();
    switch (op) {
        case Op::None:
            return;
        case Op::StartPlayTimeline:
            view_.playback()->startPlayTimeline();
            view_.letWindowLoseFirstResponse();
            return;
        case Op::RestartPlayback:
            // The start position goes back to 0 first, so that it is already in place when the
            // restart is called.
            view_.setPlayStartPos(0);
            view_.playback()->restartPlayback();
            view_.letWindowLoseFirstResponse();
            return;
        case Op::PausePlayback:
            view_.pausePlayback();
            view_.letWindowLoseFirstResponse();
            return;
        case Op::Copy:
        case Op::Cut:
        case Op::Paste:
        case Op::DeleteClips:
        case Op::SplitSelected:
        case Op::SplitAll:
        case Op::DetachAudio:
        case Op::AddText:
            // One test covers the eight timeline operations, which do nothing without a timeline.
            // The inner switch then picks the call.
            if (timeline == nullptr) {
                return;
            }
            switch (op) {
                case Op::Copy: timeline->doCopy(); break;
                case Op::Cut: timeline->doCut(); break;
                case Op::Paste: timeline->doPaste(); break;
                case Op::DeleteClips: timeline->deleteClips(); break;
                case Op::SplitSelected: timeline->splitRes(false); break;
                case Op::SplitAll: timeline->splitRes(true); break;
                case Op::DetachAudio: timeline->detatchAudio(); break;
                // Of the eight labels above only AddText is left here, so the default case stands
                // for it.
                default: timeline->addText(); break;
            }
            return;
        case Op::SpeedEditor:
            launchers->startupVideoSpeedEditor(nullptr);
            return;
        case Op::Undo:
        case Op::Redo:
            undoOrRedo(op == Op::Redo);
            return;
        case Op::RulerScale:
            // The value comes from the slider member and not from the sender, on the slider's
            // scale of 0 to 100.
            view_.timelineArea()->updateRulerScaleAction(opScaleSlider_->doubleValue(), false);
            return;
        case Op::NewTrackMenu:
            view_.timelineArea()->rowManagerAction(sender);
            return;
        case Op::Magnet: {
            // The click has already toggled the button, so this is the state the user has just
            // chosen.
            const bool on = StateOf(sender) == 1;
            if (table_ != nullptr) {
                table_->setEnableMagnetic(on);
            }
            // The setting is stored even when no table is set, so the choice is kept with the
            // project. The flag below marks the project as needing a save.
            if (ProjConfigWrapper* settings = app->projSetting()) {
                settings->setAutoSnap(on);
            }
            app->setNeedSaveProject(true);
            return;
        }
        case Op::LockTracks:
            // selectedRow() is -1 when nothing is selected, hence the test for 0 or more. The row
            // is deselected before the lock changes and the clips after it.
            if (table_ != nullptr && table_->selectedRow() >= 0) {
                table_->deselectRow(table_->selectedRow());
            }
            if (timeline != nullptr) {
                timeline->setAllTrackLock(StateOf(sender) == 1);
            }
            if (table_ != nullptr) {
                // Null exempts no clip, so the whole clip selection is dropped, with notification.
                table_->deselectClipsExcept(nullptr, true);
            }
            return;
        case Op::EdgeDragMenu: {
            // The menu belongs to this block and is destroyed on return, so the runner has to be
            // finished with it by the time popUp() returns. The point (0, height) is the button's
            // lower left corner, which places the menu under the button.
            std::unique_ptr<QMenu> menu = edgeDragMenu();
            CurrentMenuRunner().popUp(*menu, opMoveTimeButton_, QPoint(0, opMoveTimeButton_->height()));
            return;
        }
        case Op::DecreaseScale:
        case Op::IncreaseScale:
            view_.timelineArea()->increaseOrDecreaseScaleValue(op == Op::IncreaseScale);
            return;
        case Op::FitTimeline:
            view_.timelineArea()->fitTimelineToView();
            return;
        case Op::CropEditor:
            launchers->startupSubEditor(EditorLaunchers::kCrop);
            return;
        case Op::MotionEditor:
            launchers->startupSubEditor(EditorLaunchers::kMotion);
            return;
        case Op::ColorEditor:
            launchers->startupSubEditor(EditorLaunchers::kColor);
            return;
        case Op::AudioEditor: {
            TimelineClipMirror* media = view_.userSelectedMedia();
            // Without a selected clip, or with one that is not audio, the click has no effect.
            if (media != nullptr && media->clipKind() == CLIP_KIND_AUDIO) {
                launchers->displayAudioEditor(media, TLWMakeRange(0, 0));
            }
            return;
        }
        case Op::AudioRecorder:
            launchers->displayAudioRecorder();
            return;
        case Op::ExportAudio:
            launchers->exportAudio();
            return;
        case Op::LineDisplay:
            guides->setLineDisplayState(StateOf(sender));
            app->setNeedSaveProject(true);
            return;
        case Op::FoldLibrary:
        case Op::UnfoldLibrary:
            view_.displayResourcePart(op == Op::UnfoldLibrary ? 1 : 0);
            // Folding or unfolding can move the button from under the pointer, so its hover look
            // is ended here explicitly.
            LeaveHover(sender);
            return;
        case Op::UnfoldInspector:
        case Op::FoldInspector:
            view_.displayPropertyPart(op == Op::UnfoldInspector ? 1 : 0);
            LeaveHover(sender);
            return;
        case Op::RulerDisplay:
            guides->setRulerDisplayState(StateOf(sender));
            app->setNeedSaveProject(true);
            return;
        case Op::AddHorizontalGuide:
        case Op::AddVerticalGuide:
        case Op::AddCrossGuide:
            // The guides are made visible first, so that a line added while they were hidden can
            // be seen.
            guides->showRefLines();
            // The cast is not checked; it rests on operationFor() giving these three operations
            // for the guides' add buttons and for no other widget.
            guides->doAddLineAction(static_cast<const DragEmitorView*>(sender)->dragLineType());
            return;
        case Op::LineColor1:
        case Op::LineColor2:
        case Op::LineColor3:
            // The operation becomes the index that lineColorButton() also uses, so LineColor2
            // selects colour 1.
            guides->setLineColor(op == Op::LineColor1 ? 0 : op == Op::LineColor2 ? 1 : 2);
            return;
        case Op::LineLock:
            guides->setLineLockState(StateOf(sender));
            app->setNeedSaveProject(true);
            return;
        case Op::AddResource:
            pane->displayAddResourceOptions(sender);
            return;
        case Op::IconSizeMenu:
            pane->gridButtonClicked();
            return;
        case Op::SortMenu:
            pane->sortButtonClicked();
            return;
        case Op::RemoveMenu:
            pane->removeButtonClicked();
            return;
        case Op::CleanLines:
            guides->cleanLines();
            return;
        case Op::AddTimelineTag:
            if (timeline != nullptr) {
                timeline->insertTagAtTime(view_.playHead()->getMarkerLoctionInMsec());
            }
            return;
        case Op::FullScreen: {
            if (player == nullptr) {
                return;
            }
            // The editing frame is hidden before the picture goes full screen, by the same call
            // that setup() makes.
            player->disableEditor();
            MainPlayerViewContianer* preview = view_.previewContainer();
            // Play state, range, position and frame rate are handed over before the switch, so the
            // full screen controls start from the current values. Note that the maximum is passed
            // before the minimum.
            preview->setFullScreenState(view_.isPlaying());
            const MainProgressSilder* slider = view_.progressSlider();
            preview->setFullScreenMax(slider->maxValue(), slider->minValue(), slider->currValue(), view_.quickFrameRate());
            preview->autoFullScreenState();
            player->refreshFrame();
            return;
        }
        case Op::VolumePopup: {
            std::unique_ptr<QMenu> menu = volumeMenu();
            CurrentMenuRunner().popUp(*menu, playerSoundButton_, QPoint(0, playerSoundButton_->height()));
            return;
        }
        case Op::Snapshot:
            // If this hook is set it replaces the playback object's snapshot and does not run in
            // addition to it.
            if (playerSnapshotClicked) {
                playerSnapshotClicked();
            } else {
                view_.playback()->playerSnapshotClicked();
            }
            return;
        case Op::Filter:
            if (VEResourceViewController* grid = pane->currentResourceVC()) {
                // Sort type and direction are read back from the grid and passed in again, so
                // typing in the search field changes the filter text and leaves the order as it
                // was.
                grid->updateSortType(grid->sortType(), view_.searchField()->text(), grid->ascend(), true);
            }
            return;
        case Op::FrameEditor:
            // Shows or hides the layout rectangle of the selected clip.
            view_.selection()->showFrameEditor();
            return;
        case Op::ExportVideo:
            launchers->exportVideo();
            return;
    }
}

// Runs one undo or redo step and then brings the visible region, pointer and inspector in line
// with the result.
void EditorToolbar::undoOrRedo(bool redo) {
    TimelineWrapper* timeline = view_.timelineController();
    if (timeline == nullptr || !timeline->validateButton(redo ? TIMELINE_BUTTON_REDO : TIMELINE_BUTTON_UNDO)) {
        return;  // nothing to undo or redo: nothing moves
    }
    // Taken before the step, because the comparison below needs to know where the timeline stood.
    const TLWRange before = view_.timelineArea()->timelineVisibleRegion();
    if (redo) {
        timeline->redo();
    } else {
        timeline->undo();
    }
    const TLWRange after = view_.timelineArea()->timelineVisibleRegion();
    // Only the start of the region is compared, and a shift of up to 1 is ignored. Going from 500
    // to 500.6 does nothing, while going from 500 to 620 sets the new region on the timeline. A
    // change of length alone does not count.
    if (std::abs(before.location - after.location) > 1.0) {
        timeline->setVisibleRegion(after, true);
    }
    if (refreshResolutionButton) {
        refreshResolutionButton();
    }
    // The pointer is drawn again where it is, and the shown inspector panel reloads everything.
    view_.timelineArea()->applyCursorLocation(view_.cursorLocation());
    // The cast gives null when no inspector is shown and also when the shown one is of another
    // kind; there is nothing to reload in either case.
    if (auto* panel = dynamic_cast<EditorPropertyPanel*>(view_.curPropertyVC())) {
        panel->reloadProperty(-1);
    }
}

// Names without a button are skipped, so this may be called before the buttons are built.
void EditorToolbar::setButtonsEnabled(std::initializer_list<const char*> names, bool enabled) {
    for (const char* name : names) {
        if (QAbstractButton* b = button(QString::fromLatin1(name))) {
            b->setEnabled(enabled);
        }
    }
}

// Applies one of the timeline's button states, given by number, to the buttons that follow it.
// Numbers not listed are ignored, so a caller need not filter them.
void EditorToolbar::updateTimelineButton(int type, bool state) {
    switch (type) {
        // Undo and redo belong to the view and are not in buttons_, so they are set directly and
        // have to exist by then.
        case -2:
            view_.opRedoButton()->setEnabled(state);
            break;
        case -1:
            view_.opUndoButton()->setEnabled(state);
            break;
        case 0: setButtonsEnabled({"opDeleteButton"}, state); break;
        case 1: setButtonsEnabled({"opSplitButton"}, state); break;
        case 2: setButtonsEnabled({"opSplitTimelineButton"}, state); break;
        case 3: setButtonsEnabled({"opCopyButton"}, state); break;
        case 4: setButtonsEnabled({"opCutButton"}, state); break;
        case 5: setButtonsEnabled({"opPasteButton"}, state); break;
        case 6:
            // This state covers four buttons. opFrameButton is among them and is also written by
            // state 11, so whichever of the two is applied last decides it.
            setButtonsEnabled({"opCropVideoButton", "opFrameButton", "opAdvanceCropButton", "opColorEditorButton"}, state);
            break;
        case 7: setButtonsEnabled({"opAudioEditorButton"}, state); break;
        case 11:
            // The selected object is asked only when the state is true, and an object without the
            // flag counts as one that cannot be dragged.
            setButtonsEnabled({"opFrameButton"}, state && ObjectFlag(view_.userSelectedObject(), "canDrag").value_or(false));
            break;
        case 16: setButtonsEnabled({"detachAudioBtn"}, state); break;
        case 18: setButtonsEnabled({"changeSpeedBtn"}, state); break;
        default:
            break;
    }
}

void EditorToolbar::syncTimelineButtons(const TimelineWrapper& timeline) {
    // Every button that follows one of the timeline's button states takes that state now: the
    // states' changes come through the observer, but a button made (enabled) before its state
    // changed for the first time would otherwise stay enabled with nothing to act on.
    constexpr int kFollowed[] = {-2, -1, 0, 1, 2, 3, 4, 5, 7, 16, 18};
    // States 6 and 11 are missing from the list because both write the frame button and their
    // order matters; they are handled below.
    for (const int type : kFollowed) {
        updateTimelineButton(type, timeline.validateButton(type));
    }
    // The frame button follows a picture clip (6) or a text that can be dragged (11).
    const bool text = timeline.validateButton(11);
    updateTimelineButton(6, timeline.validateButton(6));
    // For a selected text with 6 false and 11 true, the line above disables four buttons and this
    // enables the frame button again if the text can be dragged. When 6 is true, 11 is skipped, so
    // it cannot disable the button that 6 has just enabled.
    if (text && !timeline.validateButton(6)) {
        updateTimelineButton(11, true);
    }
}

// Gives the edge drag button the picture, title and width for its checked state. Change the
// checked state first and then call this, since nothing here listens for the change.
void EditorToolbar::configure2StateMouseOverButtons(QAbstractButton* button) {
    auto* imageButton = qobject_cast<MouseOverButton*>(button);
    if (imageButton == nullptr) {
        return;
    }
    // Other image buttons have their image set emptied and get no title or width from here.
    if (button != opMoveTimeButton_) {
        SetButtonImageSet(imageButton, QString(), QString());
        return;
    }
    const bool on = button->isChecked();
    SetButtonImageSet(imageButton, kMoveTimeImages + (on ? QStringLiteral("On") : QStringLiteral("Off")),
                      on ? QStringLiteral("\u21d4") : QStringLiteral("\u2194"));
    button->setText(LocalizedString(on ? QStringLiteral("Move Speed") : QStringLiteral("Trim")));
    button->setToolTip(button->text());
    // The picture and the title side by side, as wide as the longer of the two titles needs.
    SetButtonFlag(button, MouseOverButton::kImageBesideTitle, true);
    const QFontMetrics metrics(button->font());
    // Both titles are measured, not just the current one, so the button keeps its width and its
    // neighbours stay put when the mode changes.
    const int title = std::max(metrics.horizontalAdvance(LocalizedString(QStringLiteral("Trim"))),
                               metrics.horizontalAdvance(LocalizedString(QStringLiteral("Move Speed"))));
    // Has to follow the choice of the image set, because it measures the current picture. The size
    // is in device-independent pixels: an image 32 pixels wide counts as 16 on a display with
    // scale 2.
    const int picture = imageButton->currentImage().deviceIndependentSize().toSize().width();
    // Margins of 2 and 6 enclose picture, gap and title. A picture of 16 and a title of 70 give 94
    // plus the gap.
    button->setFixedWidth(2 + picture + MouseOverButton::kImageTitleGap + title + 6);
}

// Builds the menu anew for each opening, so its check marks come from the table's present mode.
// Without a table Trim is the checked item.
std::unique_ptr<QMenu> EditorToolbar::edgeDragMenu() {
    auto menu = std::make_unique<QMenu>();
    const bool speed = table_ != nullptr && table_->resizeAdjustSpeed();
    const auto item = [this, &menu](const QString& title, int tag, const QString& image, bool on) {
        QAction* action = menu->addAction(LocalizedString(title));
        // The tag travels with the action and is what opMoveTimeMenuItemAction() reads; the
        // translated title plays no part in the choice.
        action->setData(tag);
        action->setIcon(QIcon(NamedImage(image)));
        action->setProperty("image", image);
        action->setCheckable(true);
        action->setChecked(on);
        QObject::connect(action, &QAction::triggered, &view_, [this, action] { opMoveTimeMenuItemAction(action); });
    };
    item(QStringLiteral("Trim"), kTrimTag, kMoveTimeImages + QStringLiteral("Off"), !speed);
    item(QStringLiteral("Move Speed"), kMoveSpeedTag, kMoveTimeImages + QStringLiteral("On"), speed);
    return menu;
}

// Any tag other than kTrimTag counts as Move Speed.
void EditorToolbar::opMoveTimeMenuItemAction(const QAction* item) {
    const bool speed = item->data().toInt() != kTrimTag;
    if (table_ != nullptr) {
        table_->setResizeAdjustSpeed(speed);
    }
    // The checked state is set before the look is refreshed, because
    // configure2StateMouseOverButtons() reads it to choose picture and title. In the reverse order
    // the button would show the previous mode.
    opMoveTimeButton_->setChecked(speed);
    configure2StateMouseOverButtons(opMoveTimeButton_);
}

void EditorToolbar::opMoveVideoMenuItemAction(const QAction* item) {
    if (table_ != nullptr) {
        // Any tag other than kMoveSeekVideoOffTag switches the mode on.
        table_->setMoveSeekVideo(item->data().toInt() != kMoveSeekVideoOffTag);
    }
}

// Wraps a vertical slider in a menu. The widget action takes over the slider and the menu owns the
// action, so destroying the returned menu frees the three together.
std::unique_ptr<QMenu> EditorToolbar::volumeMenu() {
    auto menu = std::make_unique<QMenu>();
    auto* slider = new CellSlider;
    slider->setObjectName(QStringLiteral("volumeSlider"));
    auto cell = std::make_unique<SliderCell>();
    cell->setVertical(true);
    slider->setCell(std::move(cell));
    slider->setGeometry(0, 0, 20, 100);
    slider->setFixedSize(20, 100);
    // The slider stays out of the focus order, so keyboard focus is not drawn to it while the menu
    // is open.
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    MediaPlayerWrapper* player = view_.currPlayer();
    // The range is set before the value, and without a player the slider starts at 0.
    slider->setDoubleValue(player != nullptr ? player->volume() : 0.0);
    slider->setSmallControlSize(true);
    // Connected after the starting value is set, so that opening the menu cannot itself send a
    // volume change.
    slider->setAction([this](CellSlider* sender) { playerVolumeChanged(sender); });
    auto* action = new QWidgetAction(menu.get());
    action->setDefaultWidget(slider);
    menu->addAction(action);
    return menu;
}

void EditorToolbar::playerVolumeChanged(const CellSlider* slider) {
    // The value goes on unscaled, on the same scale of 0 to 100 on which volumeMenu() shows the
    // player's volume.
    view_.playback()->playerVolumeChanged(slider->doubleValue());
}

// Maps the application menu's event numbers to actions: 0 adds media, 1 toggles playback, 2 pauses
// and 5 to 7 export. Other numbers are ignored.
void EditorToolbar::handleAppMenuEvent(unsigned event) {
    MediaPlayerWrapper* player = view_.currPlayer();
    switch (event) {
        case 0:
            if (EditorLibraryPane* pane = view_.libraryPane(); pane != nullptr && pane->mResourceVC() != nullptr) {
                libraryimport::AddNewMedias(pane->mResourceVC(), false);
            }
            return;
        case 1: {
            if (player == nullptr) {
                return;
            }
            const auto* clip = qobject_cast<const TimelineClipMirror*>(view_.userSelectedObject());
            // Playback is not toggled while a text clip is selected and the preview editor is
            // visible. Either condition alone does not block it.
            if (view_.isPreviewEditorVisible() && clip != nullptr && clip->clipKind() == CLIP_KIND_TEXT) {
                return;
            }
            // Pausing returns early, so the pending edit and the play-head position matter only
            // when playback is about to start.
            if (view_.isPlaying()) {
                player->pause();
                view_.setMacState(2);
                return;
            }
            // The pending edit is handed over before the position is checked and playback starts,
            // so both happen with the edit already passed on.
            view_.handOverPendingEdit();
            TimelineWrapper* timeline = view_.timelineController();
            // The comparison is strict. With a duration of 10000, a play-head at 10000 still
            // starts and one at 10001 does not.
            if (timeline != nullptr && view_.playHead()->getMarkerLoctionInMsec() > timeline->duration()) {
                return;
            }
            // The state changes to playing only if the player reports that it started; otherwise
            // it stays as it was.
            if (player->play()) {
                view_.setMacState(1);
            }
            return;
        }
        case 2:
            // Goes through performOperation() instead of pausing directly, so the interceptor sees
            // this pause like a click on the button.
            performOperation(view_.opPauseButton());
            return;
        case 5:
        case 6:
        case 7:
            // Events 5, 6 and 7 become the export helper's 1, 2 and 3.
            view_.launchers()->exportHelper(static_cast<int>(event) - 4);
            return;
        default:
            return;
    }
}

// Sets tooltips from their localization keys and can be called again to replace them. The edge
// drag button is left out because configure2StateMouseOverButtons() sets its tooltip along with
// the title.
void EditorToolbar::localize() {
    const auto tip = [](QWidget* widget, const char* key) {
        // Widgets that do not exist are passed over, so a missing button does not stop the rest.
        if (widget != nullptr) {
            widget->setToolTip(LocalizedString(QString::fromLatin1(key)));
        }
    };
    if (EditorGuides* guides = view_.guides()) {
        tip(guides->displayRulerButton(), "Show/Hide Rulers");
        tip(guides->lineColorButton(0), "Guide Color (Cyan)");
        tip(guides->lineColorButton(1), "Guide Color (Blue)");
        tip(guides->lineColorButton(2), "Guide Color (Purple)");
        tip(guides->addHLineButton(), "Add Horizontal Guide");
        tip(guides->addVLineButton(), "Add Vertical Guide");
        tip(guides->addCLineButton(), "Add Crisscross Guide");
        tip(guides->lineLockButton(), "Lock Guide");
        tip(guides->cleanLineButton(), "Clear Guide");
        tip(guides->displayLineButton(), "Show/Hide Guide");
    }
    // Fetched by name because no member holds this button; the speech button at the end is reached
    // the same way.
    tip(button(QStringLiteral("snapshotButton")), "Snapshot");
    tip(playerSoundButton_, "Volume");
    tip(view_.opPauseButton(), "Pause");
    tip(view_.opStartPlayButton(), "Play");
    tip(view_.opRestartButton(), "Play Timeline");
    tip(view_.opPreFrameButton(), "Previous Frame");
    tip(view_.opNextFrameButton(), "Next Frame");
    tip(opFrameButton_, "Show/Hide Layout Rectangle");
    tip(view_.opAddTimelineTagButton(), "Add Marker to Timeline");
    tip(opFullScreenButton_, "Enter Full Screen");
    tip(button(QStringLiteral("opExportAudioButton")), "Automatic Speech Recognition");
}
