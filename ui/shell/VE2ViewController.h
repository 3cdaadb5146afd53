#pragma once
// The editor view that fills the main window: the library pane on the left, the preview in the
// centre with its seek bar and time labels, the inspector pane on the right and the timeline below.
// It owns the main preview player, folds and unfolds the side panes, keeps the centre toolbar
// centred for the window's width and decides what opens first after launch. The library panes,
// the inspector panels and the timeline views come from their own pieces; until they exist their
// areas hold empty placeholders.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/LoseFocusView.h"
#include "shell/EditorPaneLayout.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineArea.h"
#include "shell/ShellServices.h"

class EditorGuides;
class ExportEditorWindows;
class SubEditorWindows;
class EditorLaunchers;
class EditorLibraryPane;
class EditorPlayback;
class EditorSelection;
class EditorTimelineCoordinator;
class EditorTimelineWidgets;
class EditorTrackHeaders;
class EditorToolbar;
class LSegmentControl;
class MainPlayerViewContianer;
class MainProgressSilder;
class MouseOverButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class TimelineClipMirror;

class VE2ViewController : public LoseFocusView,
                          public EditorViewHost,
                          public AppWrapperLoadProjDelegate,
                          public MediaPlayerDelegate,
                          public TimelineWrapperAgent {
    Q_OBJECT
    Q_PROPERTY(double cursorLocation READ cursorLocation WRITE setCursorLocation NOTIFY cursorLocationChanged)

public:
    // What the view reaches besides the bridge; none is owned, all outlive the view.
    struct Services {
        UpdateService* updates = nullptr;  // the forced-update record; null: none pending
        ShellWindows* windows = nullptr;   // the new-project and forced-update windows; null: none
    };

    // Builds the view and runs its set-up. `app` is not owned and outlives the view.
    VE2ViewController(VideoEditorAppWrapper* app, Services services, QWidget* parent = nullptr);
    ~VE2ViewController() override;

    // Ends the player before the window goes: the timeline forgets its agent, the player stops,
    // detaches and is let go, and the timeline area hides.
    void teardown();

    // Folds (0) or unfolds (1) the library and the inspector pane.
    void displayResourcePart(int flag);
    void displayPropertyPart(int flag);
    // The width of the gap beside each pane's fold button.
    void updateDisplayResourceButtonConstraints(double width);
    void updateDisplayPropertyButtonConstraints(double width);
    void collapsePropertyPartNotification();
    // Re-centres the centre toolbar for the view's width.
    void notifyWindowSizeChanged();
    // The view itself takes the keyboard focus (no text field keeps it after a toolbar click).
    void letWindowLoseFirstResponse() override;
    // Initial divider positions of the split views: the window size's preset, else computed from
    // the view's size.
    void setupSplitView();
    // Applies the preset for the window's size; false when there is none (or no window).
    bool usingScreenPreset();
    // The preset file (the shipped one unless set).
    void setScreenPresetPath(std::string path) { screenPresetPath_ = std::move(path); }
    // The side panes' largest widths and the fold strips beside collapsed side panes.
    void updateSplitLimits();
    // A divider dragged beyond its limits goes back to the nearest one; a side pane dragged below
    // half its minimum collapses.
    void enforceDragLimits(QSplitter* split, int handleIndex);
    // The track area's height: the timeline pane's minus its toolbar and ruler.
    double heightOfTimelineArea() const;
    // After full screen the seek bar sits under the preview again.
    void restorePreviewLayout();
    // The editor's menu events (3 previous frame, 4 next frame; others are not handled here).
    void handleAppMenuEvent(unsigned event);
    // The action of every toolbar button, slider and the search field (the toolbar's dispatcher).
    void performOperation(QWidget* button);

    // ---- state ----
    VideoEditorAppWrapper* app() const { return app_; }
    TimelineWrapper* timelineController() override { return timelineController_; }
    MediaPlayerWrapper* currPlayer() override { return currPlayer_.get(); }
    const MediaPlayerWrapper* currentPlayer() const { return currPlayer_.get(); }
    std::shared_ptr<MediaPlayerWrapper> currPlayerShared() const { return currPlayer_; }
    void setCurrPlayer(std::shared_ptr<MediaPlayerWrapper> player) { currPlayer_ = std::move(player); }
    double cursorLocation() const override { return cursorLocation_; }
    void setCursorLocation(double location) override;
    double playStartPos() const override { return playStartPos_; }
    void setPlayStartPos(double ms) override { playStartPos_ = ms; }
    int macState() const override { return macState_; }
    void setMacState(int state) override { macState_ = state; }
    bool isPlaying() const { return macState_ == 1; }
    // Playback, selection, track headers and the timeline's delegate roles.
    EditorPlayback* playback() const { return playback_.get(); }
    EditorSelection* selection() const { return selection_.get(); }
    EditorTrackHeaders* trackHeaders() const { return trackHeaders_.get(); }
    EditorTimelineCoordinator* coordinator() const { return coordinator_.get(); }
    // The timeline pane's widgets: the track table with its ruler and pointer, the header column.
    EditorTimelineWidgets* timelineWidgets() const { return timelineWidgets_.get(); }
    double lastResourcePartWidth() const { return lastResourcePartWidth_; }
    double lastPropertyPartWidth() const { return lastPropertyPartWidth_; }
    // The inspector panel now shown (none until the inspector pieces exist); not owned.
    QWidget* curPropertyVC() const { return curPropertyVC_; }
    void setCurPropertyVC(QWidget* panel) { curPropertyVC_ = panel; }
    // The preview's editing layer (text, transform) is visible.
    bool isPreviewEditorVisible() const;
    // The offset of the centre toolbar now applied.
    int centerToolbarOffset() const { return centerOffset_; }
    // Called when a project was created or finished loading (title, background check).
    std::function<void()> projectDidReload;

    // ---- outlets (children of this view) ----
    QSplitter* mainSplitView() const { return mainSplitView_; }
    QSplitter* topSplitView() const { return topSplitView_; }
    QWidget* resourceContainerView() const { return resourceContainerView_; }
    QWidget* settingContainer() const { return settingContainer_; }
    QWidget* centerControlPartContainerView() const { return centerControlPartContainerView_; }
    // The preview container (the play-head reaches its full-screen controls through previewView).
    MainPlayerViewContianer* previewContainer() const { return previewView_; }
    QScrollArea* timelineTableScrollView() const { return timelineTableScrollView_; }
    LSegmentControl* resourceSegment() const { return resourceSegment_; }
    QLineEdit* searchField() const { return searchField_; }
    QWidget* resourceFoldGapView() const { return resourceFoldGapView_; }
    QWidget* propertyFoldGapView() const { return propertyFoldGapView_; }
    MouseOverButton* foldResourcePartButton() const { return foldResourcePartButton_; }
    MouseOverButton* expandResourcePartButton() const { return expandResourcePartButton_; }
    MouseOverButton* foldPropertyPartButton() const { return foldPropertyPartButton_; }
    MouseOverButton* expandPropertyPartButton() const { return expandPropertyPartButton_; }
    QToolButton* opAddTimelineTagButton() const { return opAddTimelineTagButton_; }
    QToolButton* opRestartButton() const { return opRestartButton_; }
    QToolButton* opPreFrameButton() const { return opPreFrameButton_; }
    QToolButton* opNextFrameButton() const { return opNextFrameButton_; }
    QToolButton* opUndoButton() const { return opUndoButton_; }
    QToolButton* opRedoButton() const { return opRedoButton_; }
    QToolButton* opStartPlayButton() const { return opStartPlayButton_; }
    QToolButton* opPauseButton() const { return opPauseButton_; }
    QWidget* progressSliderArea() const { return progressSliderArea_; }
    EditorPlayHead* playHead() const { return playHead_.get(); }
    EditorTimelineArea* timelineArea() const { return timelineArea_.get(); }
    // The library pane, the guides, the toolbar and the window launchers.
    EditorLibraryPane* libraryPane() const { return libraryPane_.get(); }
    EditorGuides* guides() const { return guides_.get(); }
    EditorToolbar* toolbar() const { return toolbar_.get(); }
    EditorLaunchers* launchers() const { return launchers_.get(); }
    // The clip or library item last clicked, and the selected timeline clip when it is an audio or
    // video clip (not owned).
    QObject* userSelectedObject() const { return userSelectedObject_; }
    void setUserSelectedObject(QObject* object) { userSelectedObject_ = object; }
    TimelineClipMirror* userSelectedMedia() const;
    void setUserSelectedMedia(TimelineClipMirror* clip);

    // ---- EditorViewHost ----
    EditorFullScreenDisplay* previewView() override;
    MainProgressSilder* progressSlider() override { return progressSlider_; }
    QLabel* playerTimeLabel() override { return playerTimeLabel_; }
    QLabel* playerDurLabel() override { return playerDurLabel_; }
    QLabel* timelineDurationLabel() override { return timelineDurationLabel_; }
    double quickFrameRate() const override;
    // Plays from `ms`; `isTimelinePlayer`: the timeline (the preview goes back to it first).
    void startPlayTimelineHelper(double ms, bool isTimelinePlayer) override;
    void pausePlayback() override;
    void callPlayCellEnd() override;
    // The zoom slider's knob goes to the ruler's scale (no zoom follows from it).
    void setScaleSliderValue(double percent) override;
    double scaleSliderValue() const { return scaleSliderValue_; }

    // ---- AppWrapperLoadProjDelegate ----
    void appWrapperStartLoadProject(VideoEditorAppWrapper* wrapper) override;
    void appWrapperLoadProjectProgress(VideoEditorAppWrapper* wrapper, double progress,
                                       const QString& message) override;
    void appWrapperFinishedLoadProject(VideoEditorAppWrapper* wrapper, const QStringList& errors,
                                       bool result) override;
    void appWrapperStartArchiveProject(VideoEditorAppWrapper* wrapper) override;
    void appWrapperArchiveProgress(VideoEditorAppWrapper* wrapper, double progress, const QString& message) override;
    void appWrapperFinishedArchiveProject(VideoEditorAppWrapper* wrapper, const QString& filePath,
                                          bool result) override;
    void appWrapperWillClearProject(VideoEditorAppWrapper* wrapper) override;
    // A new project's default track heights are compared with it.
    std::optional<double> heightOfTimelineArea(VideoEditorAppWrapper* wrapper) override;

    // ---- MediaPlayerDelegate ----
    void onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper* player, int state) override;
    void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) override;
    void onFileChoosed(MediaPlayerWrapper* player, BlockResource* block, bool menu) override;
    void onExportAvalibleChanged(MediaPlayerWrapper* player) override;
    void onLongRunningMsg(MediaPlayerWrapper* player, double progress, bool finish) override;
    void onHistogramPaint(MediaPlayerWrapper* player, const QPainterPath& red, const QPainterPath& green,
                          const QPainterPath& blue) override;
    void onFullScreenExited(MediaPlayerWrapper* player) override;
    void showGeomotryEditor() override;
    void hiddenGeomotryEditor() override;
    void showRefLines() override;
    // Playback rebuilt from the timeline (a player setting changed).
    void resetTimeline() override;
    // An edit whose timeline still waits for the next pass reaches the player now: every way of
    // starting a play calls it first.
    void handOverPendingEdit();
    bool fsStartState() override;
    void fsPlayStateChange(int state) override;
    void fsProgressChange(double progress, bool more) override;
    void fsPlayItemChange(int item) override;

    // ---- TimelineWrapperAgent ----
    void timelineDurationDidChange(TimelineWrapper* timeline, double duration) override;
    void timelineAddTag(TimelineWrapper* timeline, TimelineBookmarkMirror* tag) override;
    void timelineRemoveTag(TimelineWrapper* timeline, TimelineBookmarkMirror* tag) override;
    void timelineAddTrack(TimelineWrapper* timeline, TimelineTrackMirror* track) override;
    void timelineRemoveTrack(TimelineWrapper* timeline, TimelineTrackMirror* track) override;
    void timelineStartOrderTrack(TimelineWrapper* timeline) override;
    void timelineMoveTrack(TimelineWrapper* timeline, TimelineTrackMirror* track, int64_t from, int64_t to) override;
    void timelineEndOrderTrack(TimelineWrapper* timeline) override;
    std::optional<double> timelineTimeForPosition(TimelineWrapper* timeline, double position) override;
    void timelineEndOpenGesture(TimelineWrapper* timeline) override;

    // The last time report of the current player, ms (-1 before any).
    double lastReportedTime() const { return lastReportedTime_; }

    // ---- project opening, loading and archiving ----
    EditorProjectLoader* projectLoader() const { return projectLoader_.get(); }

Q_SIGNALS:
    void cursorLocationChanged(double location);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The first show of the view (its window on screen) takes the first action after launch.
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();
    void buildViews();
    QWidget* buildLibraryPane();
    QWidget* buildCentre();
    QWidget* buildTimelineArea();
    void setupTimelinePlayer();
    void setupResourceView();
    void firstActionAfterLaunch();
    void placeCenterToolbar();
    void moveTopDivider(int index, int position);
    void applyPanePositions(const PanePositions& positions);
    void updateFoldButtons();
    void onTimelineDataDidChanged(const QVariantMap& info);

    VideoEditorAppWrapper* app_;           // not owned
    TimelineWrapper* timelineController_;  // owned by the application wrapper
    Services services_;
    std::shared_ptr<MediaPlayerWrapper> currPlayer_;
    std::shared_ptr<MediaPlayerWrapper> mainPlayer_;
    double cursorLocation_ = 0.0;
    double playStartPos_ = 0.0;
    int macState_ = 0;
    double lastResourcePartWidth_ = 0.0;
    double lastPropertyPartWidth_ = 0.0;
    int centerOffset_ = 0;
    double scaleSliderValue_ = 0.0;
    // The full-screen controls of the preview as the play-head sees them.
    struct FullScreenDisplay : EditorFullScreenDisplay {
        MainPlayerViewContianer* container = nullptr;  // not owned
        void setFullScreenMax(double max, double min, double value, double frameRate) override;
    } fullScreenDisplay_;
    // Made after the views; the play-head seeks through the timeline area.
    std::unique_ptr<EditorTimelineArea> timelineArea_;
    std::unique_ptr<EditorPlayHead> playHead_;
    std::unique_ptr<EditorLibraryPane> libraryPane_;
    std::unique_ptr<EditorGuides> guides_;
    std::unique_ptr<EditorToolbar> toolbar_;
    std::unique_ptr<EditorLaunchers> launchers_;
    std::unique_ptr<SubEditorWindows> subEditorWindows_;
    std::unique_ptr<ExportEditorWindows> exportWindows_;
    std::unique_ptr<EditorPlayback> playback_;
    std::unique_ptr<EditorSelection> selection_;
    std::unique_ptr<EditorTrackHeaders> trackHeaders_;
    std::unique_ptr<EditorTimelineCoordinator> coordinator_;
    std::unique_ptr<EditorTimelineWidgets> timelineWidgets_;
    std::string screenPresetPath_ = EditorPaneLayout::DefaultPresetPath();
    QPointer<QObject> userSelectedObject_;
    QPointer<QObject> userSelectedMedia_;
    bool splitViewReady_ = false;
    bool firstActionTaken_ = false;
    QList<int> lastTopSizes_;  // the upper panes' widths after the last drag or layout  // the panes were sized for a shown view
    double lastReportedTime_ = -1.0;
    QPointer<QWidget> curPropertyVC_;

    // Children of this view (owned through the widget tree).
    QSplitter* mainSplitView_ = nullptr;
    QSplitter* topSplitView_ = nullptr;
    QWidget* resourceContainerView_ = nullptr;
    QWidget* settingContainer_ = nullptr;
    QWidget* libraryArea_ = nullptr;  // where the library grids go
    QWidget* centerControlBar_ = nullptr;
    QWidget* centerControlPartContainerView_ = nullptr;
    MainPlayerViewContianer* previewView_ = nullptr;
    QScrollArea* timelineTableScrollView_ = nullptr;
    LSegmentControl* resourceSegment_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QWidget* resourceFoldGapView_ = nullptr;
    QWidget* propertyFoldGapView_ = nullptr;
    MouseOverButton* foldResourcePartButton_ = nullptr;
    MouseOverButton* expandResourcePartButton_ = nullptr;
    MouseOverButton* foldPropertyPartButton_ = nullptr;
    MouseOverButton* expandPropertyPartButton_ = nullptr;
    QToolButton* opRestartButton_ = nullptr;
    QToolButton* opStartPlayButton_ = nullptr;
    QToolButton* opPauseButton_ = nullptr;
    QToolButton* opPreFrameButton_ = nullptr;
    QToolButton* opNextFrameButton_ = nullptr;
    QToolButton* opAddTimelineTagButton_ = nullptr;
    QToolButton* opUndoButton_ = nullptr;
    QToolButton* opRedoButton_ = nullptr;
    QWidget* progressSliderArea_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QLabel* playerTimeLabel_ = nullptr;
    QLabel* playerDurLabel_ = nullptr;
    QLabel* timelineDurationLabel_ = nullptr;

    // Project opening, loading and archiving; made after the views, let go first.
    std::unique_ptr<EditorProjectLoader> projectLoader_;
};
