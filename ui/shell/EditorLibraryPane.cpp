/*
 * Runs the library area of the editor: it builds four grids in one stack, keeps `current_` and
 * `currentIndex_` on the chosen one, and sends search text, sort choices and icon sizes to that
 * grid. Clicks on items leave through callbacks the view sets, while a finished import comes back
 * as a notification and can end in a recording being dropped on the timeline. Removing media first
 * takes a playing item out of the player and saves the project afterwards. setupResourceView has
 * to run before grids can be switched, and buildButtons before the menus have a button to open at.
 */
#include "shell/EditorLibraryPane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QWidgetAction>

#include <cmath>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/LSegmentControl.h"
#include "controls/MenuRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "library/VEResourceViewController.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "resource/Resource.h"
#include "shell/EditorAlerts.h"
#include "shell/EditorButtons.h"
#include "shell/EditorLibraryImport.h"
#include "shell/VE2ViewController.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {
// The grid types by segment index: media, transitions, titles, video effects.
constexpr std::array<int, 4> kPaneTypes = {1, 3, 2, 4};
}  // namespace

EditorLibraryPane::EditorLibraryPane(VE2ViewController& view) : view_(view) {}

EditorLibraryPane::~EditorLibraryPane() = default;

// Null until setupResourceView has run, and again once the grid is destroyed, because `current_`
// is a QPointer.
VEResourceViewController* EditorLibraryPane::currentResourceVC() const {
    return current_;
}

void EditorLibraryPane::buildButtons(QWidget* parent, QHBoxLayout* row) {
    addSourceButton_ = EditorImageButton(parent, QStringLiteral("addSourceButton"), QStringLiteral("VEResourceAdd"),
                                         QStringLiteral("+"));
    addSourceButton_->setToolTip(LocalizedString(QStringLiteral("Add Medias...")));
    gridButton_ = EditorImageButton(parent, QStringLiteral("gridButton"), QStringLiteral("VEResourceGrid"),
                                    QStringLiteral("\u25a6"));
    sortButton_ = EditorImageButton(parent, QStringLiteral("sortButton"), QStringLiteral("VEResourceSort"),
                                    QStringLiteral("\u21c5"));
    removeButton_ = EditorImageButton(parent, QStringLiteral("removeButton"), QStringLiteral("VEResourceRemove"),
                                      QStringLiteral("\u2212"));
    // All four buttons share one handler: the view's performOperation gets the button itself and
    // has to tell them apart by pointer.
    for (MouseOverButton* button : {addSourceButton_, gridButton_, sortButton_, removeButton_}) {
        row->addWidget(button);
        QObject::connect(button, &QAbstractButton::clicked, &view_, [this, button] { view_.performOperation(button); });
    }
}

void EditorLibraryPane::setupResourceView(QWidget* container) {
    auto* stack = new QStackedLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    // Any click count other than 2 is handled as a single click. A callback the view has not set
    // is skipped.
    const auto select = [this](const std::shared_ptr<ILibraryNode>& node, int clicks) {
        if (clicks == 2) {
            if (onUserDoubleClickObject) {
                onUserDoubleClickObject(node);
            }
            if (onExportAvalibleChanged) {
                onExportAvalibleChanged();
            }
        } else if (onUserClickResourceObject) {
            onUserClickResourceObject(node);
        }
    };
    // The media grid first, then titles, transitions and effects (each holds the view weakly:
    // the grids are children of the view).
    for (size_t i : {size_t{0}, size_t{2}, size_t{1}, size_t{3}}) {
        // `i` is the segment index, used for both the type and the slot in `panes_`, but the pages
        // enter the stack in the order 0, 2, 1, 3. Stack positions therefore differ from segment
        // indexes (titles are segment 2 but page 1), so pages must be chosen by widget, never by
        // number.
        auto* pane = new VEResourceViewController(kPaneTypes[i], view_.app(), container);
        pane->setObjectName(QStringLiteral("resourcePane%1").arg(i));
        pane->setSelectBlock(select);
        stack->addWidget(pane);
        panes_[i] = pane;
    }
    // Only the media grid reports deletions here, so the player check and the save in
    // handleResourceObjectDelete cover media items alone.
    panes_[0]->setDeleteBlock([this](const LibraryNodeList& nodes) { handleResourceObjectDelete(nodes); });
    stack->setCurrentWidget(panes_[0]);
    current_ = panes_[0];
    currentIndex_ = 0;

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(QStringLiteral("ResourceFolderBack2GroupNotification"), &view_,
                   [this](QObject*, const QVariantMap&) { resetResourceFilterKeywords(); });
    center.observe(QStringLiteral("AddMediaResourceDidFinish"), &view_,
                   [this](QObject* sender, const QVariantMap& info) { notifiedWhenResourceAdded(sender, info); });
    view_.resourceSegment()->selectBlock = [this](int index, const QString&) { switchResourceContainerToIndex(index); };
    QObject::connect(view_.searchField(), &QLineEdit::textChanged, &view_, [this] { textFieldOperation(); });
}

void EditorLibraryPane::clearForProjectChange() {
    // The slots are null until setupResourceView has filled them, so a call before that does
    // nothing.
    for (VEResourceViewController* grid : panes_) {
        if (grid != nullptr) {
            grid->resetData();
        }
    }
}

void EditorLibraryPane::showTopOfMedia() {
    for (VEResourceViewController* grid : panes_) {
        if (grid != nullptr) {
            grid->resetDisplayFolder();
            // Passes the grid's own sort type, keywords and direction back to it, so the user's
            // sorting survives the refill.
            grid->updateSortType(grid->sortType(), grid->keywords(), grid->ascend(), true);
        }
    }
    switchResourceContainerToIndex(0);
}

void EditorLibraryPane::switchResourceContainerToIndex(int index) {
    // An index outside 0 to 3, or a call before the grids exist, leaves the shown grid as it is.
    if (index < 0 || index >= static_cast<int>(panes_.size()) || panes_[0] == nullptr) {
        return;
    }
    VEResourceViewController* chosen = panes_[static_cast<size_t>(index)];
    if (current_ != nullptr) {
        // The icon size is carried from the old grid to the new one, so it stays the same across
        // segments. This must come before `current_` is replaced, or the new grid would be given
        // its own size.
        chosen->setIconSizeValue(current_->iconSizeValue());
    }
    current_ = chosen;
    currentIndex_ = index;
    // Removing applies to the media grid only; the button is off for transitions, titles and
    // effects.
    if (removeButton_ != nullptr) {
        removeButton_->setEnabled(index == 0);
    }
    if (auto* stack = qobject_cast<QStackedLayout*>(chosen->parentWidget()->layout())) {
        stack->setCurrentWidget(chosen);
    }
    {
        // Clearing the field would emit textChanged and run textFieldOperation on the new grid.
        // With the signal blocked, the grid is refilled once, by the explicit calls below, and
        // that happens even when the field was already empty.
        const QSignalBlocker quiet(view_.searchField());
        view_.searchField()->clear();
    }
    chosen->setKeywords(QString());
    chosen->updateSortType(chosen->sortType(), QString(), chosen->ascend(), true);
}

void EditorLibraryPane::resetResourceFilterKeywords() {
    // Signals are left on here on purpose of the filter: textChanged runs textFieldOperation,
    // which refills the shown grid without keywords. If the field is already empty, Qt emits
    // nothing and the grid is not refilled.
    view_.searchField()->setText(QString());
    view_.searchField()->clearFocus();
}

void EditorLibraryPane::handleResourceObjectDelete(const LibraryNodeList& nodes) {
    // The grid deletes the items once this returns; the project is saved after that.
    if (!nodes.isEmpty()) {
        // A zero timer fires only after control is back in the event loop, hence after the grid's
        // deletion. Saving directly would still write the items that are about to go.
        QTimer::singleShot(0, &view_, [this] { saveAfterRemoval(); });
    }
    MediaPlayerWrapper* player = view_.currPlayer();
    if (player == nullptr) {
        return;
    }
    const std::shared_ptr<PlayerMediaObject> playing = player->getMediaObject();
    if (!playing) {
        return;
    }
    const GraphicItem* playingItem = playing->c_resource();
    for (const auto& node : nodes) {
        // A node counts as playing if it is the player's own media object or wraps the same engine
        // item. The null test matters: without it, a playing object with no item would match any
        // node that has none either.
        if (node != nullptr && (dynamic_cast<PlayerMediaObject*>(node.get()) == playing.get() ||
                                (playingItem != nullptr && node->c_resource() == playingItem))) {
            if (stopRefreshPlaybackAction) {
                stopRefreshPlaybackAction();
            }
            // The player holds one media object, so the first match settles it and playback is
            // stopped once.
            return;
        }
    }
}

void EditorLibraryPane::saveAfterRemoval() {
    VideoEditorAppWrapper* app = view_.app();
    // Without an open project, or with one that has no bundle path yet, there is nowhere to save,
    // and no alert is shown.
    if (!app->hasProject() || app->projectBundlePath().isEmpty()) {
        return;
    }
    if (!app->saveProject(true) || app->saveError()) {
        ShowEditorAlert(&view_, LocalizedString(QStringLiteral("Save failed")),
                        QString::fromStdString(app->saveError().message()));
    }
}

namespace {

// The row of the first audio track that takes drops and has no clip over [startMs, startMs +
// lengthMs) (a zero length: any audio track that takes drops); -1 when there is none.
int FreeAudioRow(const MainTimeline& timeline, double startMs, double lengthMs) {
    // The result is the child index among all of the timeline's tracks, not a count of audio
    // tracks, so it can be used directly as a row. The lowest matching index wins.
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        const auto* track = dynamic_cast<const TrackBase*>(timeline.GetChild(i));
        if (track == nullptr || track->GetTypeid() != AudioTrack::kTypeId ||
            track->HasStatusFlag(GIS_NO_SELECT_ALL | GIS_HIDDEN)) {
            continue;
        }
        bool free = true;
        for (int j = 0; j < track->GetChildCount() && free && lengthMs > 0.0; ++j) {
            const auto* block = dynamic_cast<const BlockBase*>(track->GetChild(j));
            // Touching is not overlapping. For a take at 2000 ms lasting 1500 ms, a clip ending at
            // 2000 or starting at 3500 leaves the track free, while one starting at 3400 blocks
            // it. Children that are not blocks are ignored, and the loop stops at the first
            // overlap.
            free = block == nullptr || block->GetEnd() <= startMs || block->GetStart() >= startMs + lengthMs;
        }
        if (free) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void EditorLibraryPane::notifiedWhenResourceAdded(QObject* sender, const QVariantMap& info) {
    // The files the import left out, and why, then those it took with a note of how it read them,
    // in one alert once the announcement has gone round.
    const QStringList leftOut = VEResourceViewController::LeftOutFilesOf(info);
    const QStringList notes = VEResourceViewController::ImportNotesOf(info);
    if (!leftOut.isEmpty() || !notes.isEmpty()) {
        QString title;
        if (!leftOut.isEmpty()) {
            title = leftOut.size() == 1 ? LocalizedString(QStringLiteral("A file was not imported."))
                                        : LocalizedString(QStringLiteral("Some files were not imported."));
        } else {
            title = notes.size() == 1 ? LocalizedString(QStringLiteral("A file was imported with a note."))
                                      : LocalizedString(QStringLiteral("Some files were imported with notes."));
        }
        const QString text = (leftOut + notes).join(QLatin1Char('\n'));
        // The alert runs later from the event loop, when the window may already be gone; the
        // QPointer is then null and the alert is dropped.
        QPointer<QWidget> window(view_.window());
        QTimer::singleShot(0, &view_, [window, title, text] {
            if (window) {
                ShowEditorAlert(window, title, text);
            }
        });
    }
    // A leftover search text could hide the items just imported, so the filter is cleared for
    // every import, not only for recordings.
    resetResourceFilterKeywords();
    if (currentIndex_ != 0) {
        view_.resourceSegment()->setSelectedIndexSilently(0);
    }
    if (!autoAddRecordFile_) {
        return;
    }
    // The request is good for one import. It is cleared before the checks below, so a recording
    // that brought in no items does not cause the next ordinary import to be dropped on the
    // timeline.
    autoAddRecordFile_ = false;
    const LibraryNodeList added = libraryimport::AddedMedias(sender, info);
    TimelineWrapper* timeline = view_.timelineController();
    if (added.isEmpty() || timeline == nullptr) {
        return;
    }
    const LibraryNodeList item{added.front()};
    // The recorded start wins over the present play start, which may have moved while the file was
    // being imported. Negative times are raised to 0.
    const double start = std::max(0.0, recordStartMs_.value_or(view_.playStartPos()));
    recordStartMs_.reset();
    auto* resource = dynamic_cast<Resource*>(item.front() != nullptr ? item.front()->c_resource() : nullptr);
    const double length = resource != nullptr ? std::max(0.0, resource->GetDuration()) : 0.0;
    // Never over a clip already there: the first audio row free from the start to the take's end,
    // else a new audio row. (Without any audio row the drop makes one.)
    MainTimeline* engine = timeline->c_timeline();
    int row = engine != nullptr ? FreeAudioRow(*engine, start, length) : -1;
    // The call with zero length only asks whether some audio track takes drops at all. If so,
    // every such track was occupied over the take, and one is added. The search is then repeated,
    // since the place of the new track among the timeline's children is not assumed.
    if (row < 0 && engine != nullptr && FreeAudioRow(*engine, 0.0, 0.0) >= 0) {
        timeline->addTrack(TRACK_KIND_AUDIO);
        row = FreeAudioRow(*engine, start, length);
    }
    timeline->dragResourceBegin(item);
    // The vertical position is in rows, and the half puts it in the middle of the row rather than
    // on its edge: row 2 gives 2.5. The drop follows the sequence of a drag by hand: begin,
    // position, end, with the same item list.
    timeline->dragUpdatePoistion(row >= 0 ? row + 0.5 : 0.0, start);
    timeline->dragEnd(item);
}

void EditorLibraryPane::textFieldOperation() {
    // Only the shown grid is filtered, with its sort type and direction kept. Switching grids
    // clears the text, so a filter does not follow the user to another grid.
    if (current_ != nullptr) {
        current_->updateSortType(current_->sortType(), view_.searchField()->text(), current_->ascend(), true);
    }
}

// ---- sort menu ----

std::unique_ptr<QMenu> EditorLibraryPane::sortSelectionMenu() {
    auto menu = std::make_unique<QMenu>();
    // With no grid the menu can still be built: it then shows Name and Descending ticked, and
    // choosing an item has no effect.
    const int sortType = current_ != nullptr ? current_->sortType() : 0;
    const bool ascend = current_ != nullptr && current_->ascend();
    const auto item = [this, &menu](const QString& title, int tag, bool on) {
        QAction* action = menu->addAction(LocalizedString(title));
        // The tag stored here is all that sortSelectionMenuItemAction reads; the visible title
        // plays no part.
        action->setData(tag);
        action->setCheckable(true);
        action->setChecked(on);
        QObject::connect(action, &QAction::triggered, &view_, [this, action] { sortSelectionMenuItemAction(action); });
        return action;
    };
    item(QStringLiteral("Name"), kSortName, sortType == kSortName);
    item(QStringLiteral("Duration"), kSortDuration, sortType == kSortDuration);
    QAction* date = item(QStringLiteral("Date Created"), kSortDateCreated, sortType == kSortDateCreated);
    // Grids other than media (type 1) show another title for the third entry, but its tag stays
    // kSortDateCreated, so it still selects sort type 2.
    if (current_ != nullptr && current_->type() != 1) {
        date->setText(LocalizedString(QStringLiteral("Sort Type")));
    }
    menu->addSeparator();
    item(QStringLiteral("Ascending"), kAscending, ascend);
    item(QStringLiteral("Descending"), kDescending, !ascend);
    return menu;
}

void EditorLibraryPane::sortButtonClicked() {
    std::unique_ptr<QMenu> menu = sortSelectionMenu();
    // The menu is destroyed when this function returns, so popUp has to be done with it by then.
    // The same holds for the other pop-up menus here.
    CurrentMenuRunner().popUp(*menu, sortButton_, QPoint(-50, 22));
}

void EditorLibraryPane::sortSelectionMenuItemAction(const QAction* item) {
    if (current_ == nullptr) {
        return;
    }
    const int tag = item->data().toInt();
    // The menu mixes two choices, and each click changes one and keeps the other. Tag 1 sets
    // sorting by duration in the present direction; tag 1002 keeps the sort type and turns the
    // direction to descending.
    const int sortType = tag >= kSortName && tag <= kSortDateCreated ? tag : current_->sortType();
    bool ascend = current_->ascend();
    if (tag == kAscending) {
        ascend = true;
    } else if (tag == kDescending) {
        ascend = false;
    }
    current_->updateSortType(sortType, current_->keywords(), ascend, true);
}

// ---- icon-size menu ----

std::unique_ptr<QMenu> EditorLibraryPane::gridSelectionMenu() {
    auto menu = std::make_unique<QMenu>();
    auto* holder = new QWidget;
    // The width is the sum of its parts: a 26 wide button, the 200 wide slider and another 26 wide
    // button at x = 226.
    holder->setFixedSize(252, 26);
    auto* slider = new StepSlider(holder);
    slider->setObjectName(QStringLiteral("iconSizeSlider"));
    slider->setGeometry(26, 0, 200, 26);
    slider->setShowCenterDistance(false);
    slider->setTickMarkPosition(BasicSliderCell::kTicksBelow);
    // Five ticks over 0 to 4 put one on each whole step. Values between ticks stay allowed, so a
    // drag can leave the grid at 1.3, which storeIconSize rounds for the project.
    slider->setNumberOfTickMarks(5);
    slider->setMinValue(0);
    slider->setMaxValue(4);
    slider->setDoubleValue(current_ != nullptr ? current_->iconSizeValue() : 1.0);
    slider->setAllowsTickMarkValuesOnly(false);
    slider->setTag(kIconSlider);
    // Connected after the starting value is set, so building the menu cannot run
    // iconSizeSliderAction and store a size.
    slider->setAction([this](CellSlider* sender) { iconSizeSliderAction(static_cast<StepSlider*>(sender)); });
    const auto zoom = [this, holder](const QString& name, const QString& base, const QString& glyph, int tag, int x) {
        MouseOverButton* button = EditorImageButton(holder, name, base, glyph);
        button->setGeometry(x, 0, 26, 26);
        button->setProperty("tag", tag);
        QObject::connect(button, &QAbstractButton::clicked, &view_, [this, button] { iconSizeButtonAction(button); });
    };
    zoom(QStringLiteral("iconSmallerButton"), QStringLiteral("VETimelineToolbarZoomOut"), QStringLiteral("\u2212"),
         kIconSmaller, 0);
    zoom(QStringLiteral("iconLargerButton"), QStringLiteral("VETimelineToolbarZoomIn"), QStringLiteral("+"),
         kIconLarger, 226);
    auto* action = new QWidgetAction(menu.get());
    // The action takes ownership of `holder`, which was made without a parent, and the menu owns
    // the action. The slider and both buttons therefore go when the menu goes.
    action->setDefaultWidget(holder);
    menu->addAction(action);
    return menu;
}

void EditorLibraryPane::gridButtonClicked() {
    std::unique_ptr<QMenu> menu = gridSelectionMenu();
    CurrentMenuRunner().popUp(*menu, gridButton_, QPoint(-100, 22));
}

void EditorLibraryPane::iconSizeSliderAction(const StepSlider* slider) {
    if (current_ != nullptr) {
        current_->setIconSizeValue(slider->doubleValue());
        storeIconSize();
    }
}

void EditorLibraryPane::storeIconSize() {
    // The project keeps a whole step ("mediaIconSize" is an integer): the nearest one to the size
    // shown. A change of that step is a change of the project, as the magnet's is.
    ProjConfigWrapper* settings = view_.app() != nullptr ? view_.app()->projSetting() : nullptr;
    // Without project settings the new size still applies to the grid but is not kept.
    if (settings == nullptr || current_ == nullptr) {
        return;
    }
    // Dragging from 1.1 to 1.4 stays on step 1 and leaves the project unmodified; reaching 1.5
    // rounds to 2, stores it and marks the project as needing a save.
    const int step = static_cast<int>(std::lround(current_->iconSizeValue()));
    if (step != settings->iconSize()) {
        settings->setIconSize(step);
        view_.app()->setNeedSaveProject(true);
    }
}

void EditorLibraryPane::iconSizeButtonAction(const MouseOverButton* button) {
    if (current_ == nullptr) {
        return;
    }
    // A click goes to the next whole step in its direction (from 1.3, to 2 or to 1): the project
    // keeps whole steps, so the size a click shows is the size the project keeps.
    const double now = current_->iconSizeValue();
    // The 1e-6 makes a size that is whole but for rounding error count as whole. At 1.9999999, the
    // larger button goes to 3; without the margin it would go to 2, and the click would show no
    // change. From exactly 2 the buttons give 1 and 3.
    const double value = button->property("tag").toInt() == kIconSmaller ? std::ceil(now - 1e-6) - 1.0
                                                                          : std::floor(now + 1e-6) + 1.0;
    current_->setIconSizeValue(value);
    storeIconSize();
    // The slider beside the button follows.
    for (auto* slider : button->parentWidget()->findChildren<StepSlider*>()) {
        if (slider->tag() == kIconSlider) {
            // Takes the size read back from the grid rather than `value`, which can lie outside
            // the slider's 0 to 4 (stepping down from 0 computes -1).
            slider->setDoubleValue(current_->iconSizeValue());
        }
    }
}

// ---- remove menu ----

std::unique_ptr<QMenu> EditorLibraryPane::removeButtonMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* unused = menu->addAction(LocalizedString(QStringLiteral("Remove Unused Resource")));
    QObject::connect(unused, &QAction::triggered, &view_, [this] { removeMenuItemAction(); });
    QAction* selected = menu->addAction(LocalizedString(QStringLiteral("Remove Selected Resource")));
    // The grid is fixed when the menu is built, so the deletion applies to the grid the menu was
    // opened for. The weak pointer turns the action into a no-op if that grid is gone.
    QPointer<VEResourceViewController> pane = current_;
    QObject::connect(selected, &QAction::triggered, &view_, [pane] {
        if (pane != nullptr) {
            pane->deleteSelection();
        }
    });
    return menu;
}

void EditorLibraryPane::removeButtonClicked() {
    std::unique_ptr<QMenu> menu = removeButtonMenu();
    CurrentMenuRunner().popUp(*menu, removeButton_, QPoint(0, removeButton_ != nullptr ? removeButton_->height() : 0));
}

void EditorLibraryPane::removeMenuItemAction() {
    MediaPlayerWrapper* player = view_.currPlayer();
    TimelineWrapper* timeline = view_.timelineController();
    // If the player is showing a library item, that item may be among the unused ones about to be
    // removed. So playback is paused, the timeline is put back into the player and sought to the
    // play-head first, and only then are resources removed.
    if (player != nullptr && player->isResourcePlayer() && timeline != nullptr) {
        view_.pausePlayback();
        player->setTimelineMedia(static_cast<GraphicItem*>(timeline->c_timeline()), nullptr);
        player->seek(view_.playHead()->getMarkerLoctionInMsec());
        player->stateRecovery();
    }
    view_.app()->removeUnusedResource();
    // Saved at once, without the timer handleResourceObjectDelete needs: here the removal call has
    // already returned.
    saveAfterRemoval();
}

// ---- add menu ----

void EditorLibraryPane::displayAddResourceOptions(QWidget* sender) {
    QMenu menu;
    const auto item = [this, &menu](const QString& title, int tag) {
        QAction* action = menu.addAction(LocalizedString(title));
        action->setData(tag);
        QObject::connect(action, &QAction::triggered, &view_, [this, action] { addResourceMenuItemAction(action); });
    };
    item(QStringLiteral("Add Medias..."), kAddMedias);
    item(QStringLiteral("Add Folder..."), kAddFolder);
    CurrentMenuRunner().popUp(menu, sender, QPoint(0, sender != nullptr ? sender->height() : 0));
}

void EditorLibraryPane::addResourceMenuItemAction(const QAction* item) {
    if (current_ == nullptr) {
        return;
    }
    // kAddFolder has the same value as kAscending (1001). They do not clash because each menu
    // sends its items to its own handler; a handler shared by both menus would need distinct tags.
    libraryimport::AddNewMedias(current_, item->data().toInt() == kAddFolder);
}
