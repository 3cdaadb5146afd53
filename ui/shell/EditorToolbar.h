#pragma once
// The editor view's toolbar dispatcher: every button, slider and the search field of the editor
// view sends performOperation with itself, and the operation for that sender runs (a sender that
// matches none does nothing). Also the enabling of the timeline toolbar from the timeline's button
// states, the trim / move-speed switch, the menu commands the main window forwards and the
// toolbar's tooltips. Owned by the editor view; its buttons are children of the view.

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class CellSlider;
class MouseOverButton;
class QAbstractButton;
class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;
class TimelineWrapper;
class ToolbarOverflowRow;
class VE2ViewController;

// The timeline table's editing switches as the toolbar uses them (the table view comes with the
// timeline's own views).
class EditorTableSwitches {
public:
    virtual ~EditorTableSwitches() = default;
    virtual void setEnableMagnetic(bool on) = 0;
    // The selected row, -1 for none.
    virtual int selectedRow() const = 0;
    virtual void deselectRow(int row) = 0;
    virtual void deselectClipsExcept(QObject* except, bool notify) = 0;
    virtual bool resizeAdjustSpeed() const = 0;
    virtual void setResizeAdjustSpeed(bool on) = 0;
    virtual void setMoveSeekVideo(bool on) = 0;
};

// An inspector panel as the toolbar reaches it after an undo or redo.
class EditorPropertyPanel {
public:
    virtual ~EditorPropertyPanel() = default;
    // Reloads the shown properties; -1 all of them.
    virtual void reloadProperty(int which) = 0;
};

class EditorToolbar {
public:
    // What a sender makes the editor do.
    enum class Op {
        None,
        StartPlayTimeline,
        RestartPlayback,
        PausePlayback,
        Copy,
        Cut,
        Paste,
        DeleteClips,
        SplitSelected,
        SplitAll,
        DetachAudio,
        SpeedEditor,
        Undo,
        Redo,
        RulerScale,
        NewTrackMenu,
        Magnet,
        LockTracks,
        EdgeDragMenu,
        DecreaseScale,
        IncreaseScale,
        FitTimeline,
        CropEditor,
        MotionEditor,
        ColorEditor,
        AudioEditor,
        AudioRecorder,
        AddText,
        ExportAudio,
        LineDisplay,
        FoldLibrary,
        UnfoldLibrary,
        UnfoldInspector,
        FoldInspector,
        RulerDisplay,
        AddHorizontalGuide,
        AddVerticalGuide,
        AddCrossGuide,
        LineColor1,
        LineColor2,
        LineColor3,
        LineLock,
        AddResource,
        IconSizeMenu,
        SortMenu,
        RemoveMenu,
        CleanLines,
        AddTimelineTag,
        FullScreen,
        VolumePopup,
        Snapshot,
        Filter,
        FrameEditor,
        ExportVideo,
    };
    // Button types of the timeline's button states.
    static constexpr int kMoveSpeedTag = 3000;
    static constexpr int kTrimTag = 3001;
    static constexpr int kMoveSeekVideoOffTag = 2001;

    explicit EditorToolbar(VE2ViewController& view);
    ~EditorToolbar();
    EditorToolbar(const EditorToolbar&) = delete;
    EditorToolbar& operator=(const EditorToolbar&) = delete;

    // Makes the timeline toolbar's buttons in `row` and the preview's own in `previewRow`.
    void buildTimelineButtons(QWidget* parent, QHBoxLayout* row);
    void buildPreviewButtons(QWidget* parent, QHBoxLayout* row);
    // Which of those buttons a narrow row gives up to its "more" menu, and in which order (the
    // buttons that pop up a menu of their own, the editing basics and the zoom buttons stay).
    void rankTimelineButtons(ToolbarOverflowRow& row) const;
    void rankPreviewButtons(ToolbarOverflowRow& row);
    // The move-time button's state and look, the tooltips and the first button states.
    void setup();

    // The operation `sender` stands for (Op::None for a sender that is no outlet).
    Op operationFor(const QWidget* sender) const;
    void performOperation(QWidget* sender);
    void run(Op op, QWidget* sender);
    // Sees every operation before it runs; answering true stops it (tests record with it).
    std::function<bool(Op op, QWidget* sender)> interceptor;

    void updateTimelineButton(int type, bool state);
    // Every button that follows the timeline's button states set from them as they stand.
    void syncTimelineButtons(const TimelineWrapper& timeline);
    void configure2StateMouseOverButtons(QAbstractButton* button);
    void opMoveTimeMenuItemAction(const QAction* item);
    void opMoveVideoMenuItemAction(const QAction* item);
    void handleAppMenuEvent(unsigned event);
    void localize();
    // The edge-drag and volume menus (built when they pop up).
    std::unique_ptr<QMenu> edgeDragMenu();
    std::unique_ptr<QMenu> volumeMenu();
    void playerVolumeChanged(const CellSlider* slider);
    void undoOrRedo(bool redo);

    // The timeline table's switches (not owned; null until the table exists).
    void setTableSwitches(EditorTableSwitches* table) { table_ = table; }
    // Sets the resolution button's title from the project resolution (project loading's).
    std::function<void()> refreshResolutionButton;
    // Takes a picture of the preview (the playback controls').
    std::function<void()> playerSnapshotClicked;

    QAbstractButton* button(const QString& name) const;
    MouseOverButton* opMoveTimeButton() const { return opMoveTimeButton_; }
    CellSlider* opScaleSlider() const { return opScaleSlider_; }
    QToolButton* playerSoundButton() const { return playerSoundButton_; }
    QToolButton* opFullScreenButton() const { return opFullScreenButton_; }
    QToolButton* opFrameButton() const { return opFrameButton_; }

private:
    QToolButton* makeButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& title, Op op);
    void setButtonsEnabled(std::initializer_list<const char*> names, bool enabled);

    VE2ViewController& view_;
    EditorTableSwitches* table_ = nullptr;
    // The toolbar's own outlets (children of the view) and their operations.
    std::map<const QWidget*, Op> ops_;
    std::map<QString, QAbstractButton*> buttons_;
    MouseOverButton* opMoveTimeButton_ = nullptr;
    CellSlider* opScaleSlider_ = nullptr;
    QToolButton* playerSoundButton_ = nullptr;
    QToolButton* opFullScreenButton_ = nullptr;
    QToolButton* opFrameButton_ = nullptr;
};
