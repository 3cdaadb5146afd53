#pragma once
// The editor view's library pane: the four library grids (media, transitions, titles, video
// effects) shown one at a time in the library area, the segment control that switches them, the
// search field that filters the shown grid, and the pop-up menus of the add, icon-size, sort and
// remove buttons. Owned by the editor view; its widgets are children of the view's library area.

#include <QPointer>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "bridge/LibraryNode.h"

class MouseOverButton;
class QAction;
class QHBoxLayout;
class QMenu;
class QWidget;
class StepSlider;
class VE2ViewController;
class VEResourceViewController;

class EditorLibraryPane {
public:
    // Menu tags.
    enum : int {
        kSortName = 0,
        kSortDuration = 1,
        kSortDateCreated = 2,
        kAscending = 1001,
        kDescending = 1002,
        kIconSmaller = 2200,
        kIconLarger = 2201,
        kIconSlider = 2202,
        kAddMedias = 1000,
        kAddFolder = 1001,
    };

    explicit EditorLibraryPane(VE2ViewController& view);
    ~EditorLibraryPane();
    EditorLibraryPane(const EditorLibraryPane&) = delete;
    EditorLibraryPane& operator=(const EditorLibraryPane&) = delete;

    // Makes the add, grid, sort and remove buttons in `row` (children of `parent`).
    void buildButtons(QWidget* parent, QHBoxLayout* row);
    // Makes the four grids in `container` (the media grid shown) and wires the segment control.
    void setupResourceView(QWidget* container);

    // What the view does with a library item the user clicked (1) or double-clicked (2), and
    // after a double click; set by the view.
    std::function<void(const std::shared_ptr<ILibraryNode>& node)> onUserClickResourceObject;
    std::function<void(const std::shared_ptr<ILibraryNode>& node)> onUserDoubleClickObject;
    std::function<void()> onExportAvalibleChanged;
    // Stops the playback of a library item and puts the timeline back into the player.
    std::function<void()> stopRefreshPlaybackAction;

    void switchResourceContainerToIndex(int index);
    // The project goes: every grid forgets its items (their engine resources go with the project).
    void clearForProjectChange();
    // A project was loaded: every grid shows its top level again, filled from the new project, and
    // the media grid is chosen.
    void showTopOfMedia();
    void resetResourceFilterKeywords();
    // Items of the media grid are about to be deleted: their playback stops, and the project is
    // saved (waiting) once they are gone; a failed save is shown.
    void handleResourceObjectDelete(const LibraryNodeList& nodes);
    // The end of an import ("AddMediaResourceDidFinish"): `sender` the grid (or the item), `info`
    // the grid's user information with the imported items.
    void notifiedWhenResourceAdded(QObject* sender, const QVariantMap& info);
    void textFieldOperation();

    void sortButtonClicked();
    std::unique_ptr<QMenu> sortSelectionMenu();
    void sortSelectionMenuItemAction(const QAction* item);
    void gridButtonClicked();
    std::unique_ptr<QMenu> gridSelectionMenu();
    void iconSizeSliderAction(const StepSlider* slider);
    void iconSizeButtonAction(const MouseOverButton* button);
    void removeButtonClicked();
    std::unique_ptr<QMenu> removeButtonMenu();
    void removeMenuItemAction();
    void displayAddResourceOptions(QWidget* sender);
    void addResourceMenuItemAction(const QAction* item);

    // A finished import drops its item on the timeline where the recording started (a voice-over
    // recording), on the first audio row free over its whole length (a new audio row when none is).
    // Without a start of its own, at the play start.
    bool autoAddRecordFile() const { return autoAddRecordFile_; }
    void setAutoAddRecordFile(bool on) { autoAddRecordFile_ = on; }
    void setRecordStart(std::optional<double> ms) { recordStartMs_ = ms; }

    VEResourceViewController* mResourceVC() const { return panes_[0]; }
    VEResourceViewController* ttResourceVC() const { return panes_[1]; }
    VEResourceViewController* teResourceVC() const { return panes_[2]; }
    VEResourceViewController* veResourceVC() const { return panes_[3]; }
    VEResourceViewController* currentResourceVC() const;
    int currentResourceViewIndex() const { return currentIndex_; }
    MouseOverButton* addSourceButton() const { return addSourceButton_; }
    MouseOverButton* gridButton() const { return gridButton_; }
    MouseOverButton* sortButton() const { return sortButton_; }
    MouseOverButton* removeButton() const { return removeButton_; }

private:
    // The shown grid's icon size into the open project's settings (marked modified when it changed).
    void storeIconSize();
    // Saves the project and waits; a failure is shown.
    void saveAfterRemoval();

    VE2ViewController& view_;
    // Children of the library area, by segment index: media, transitions, titles, video effects.
    std::array<VEResourceViewController*, 4> panes_{};
    QPointer<VEResourceViewController> current_;
    int currentIndex_ = 0;
    bool autoAddRecordFile_ = false;
    std::optional<double> recordStartMs_;
    // Children of the view's library pane.
    MouseOverButton* addSourceButton_ = nullptr;
    MouseOverButton* gridButton_ = nullptr;
    MouseOverButton* sortButton_ = nullptr;
    MouseOverButton* removeButton_ = nullptr;
};
