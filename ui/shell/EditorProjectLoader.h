#pragma once
// The editor view's end of the project life cycle: it opens the new-project window when there is no
// project, asks for a project to open, closes a project, and turns the bridge's load, archive and
// clear reports into a progress sheet, alerts and a refresh of the editor's panes. It also owns the
// preview's project-resolution button. Owned by the editor view, which forwards the bridge's
// load-delegate calls here.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "bridge/TimelineMirror.h"

class ProjectLoadSheet;
class QBoxLayout;
class VE2ViewController;
class VideoEditorAppWrapper;

// The project-resolution picker (a window of its own; none is installed yet).
class ResolutionPicker {
public:
    struct Input {
        QSize size;
        QColor color;
        int fps = 30;
    };
    struct Choice {
        bool changedSomething = false;
        QString videoSizeTag;
        QSize videoSize;
        double videoFPS = 0;
        QColor backgroundColor;
    };
    virtual ~ResolutionPicker() = default;
    // Runs the picker modally for `sender`; answers the user's choice.
    virtual Choice pick(QWidget* sender, const Input& input) = 0;
};

// What a project change asks of the editor's other panes (toolbar states, library, inspector, ruler
// units, track table). Each call does nothing until the pane that answers it is connected.
struct EditorProjectPanes {
    // Toolbar and guide buttons from the project (lock, move-time, scale, ruler and guide states).
    std::function<void()> loadSavedProjectUIRelated;
    // The media library shows its top folder and the media pane is chosen.
    std::function<void()> resetLibrary;
    // The library panes forget their items (the project goes).
    std::function<void()> clearLibrary;
    // The inspector shows the clip's panel (null: no panel).
    std::function<void(TimelineClipMirror*)> showInspector;
    // The magnet button and the library's icon size from the project.
    std::function<void(bool autoSnap, int iconSize)> applyProjectTools;
    // The ruler counts frames at this rate; the ruler's default unit factor is restored.
    std::function<void(int fps)> changeRulerFramerate;
    std::function<void()> resetRulerUnits;
    // The track table reloads; its edge drags trim (not speed) and moves do not seek.
    std::function<void()> reloadTimelineTable;
    std::function<void(bool resizeAdjustSpeed, bool moveSeekVideo)> setTableModes;
};

class EditorProjectLoader : public QObject {
    Q_OBJECT
public:
    // The end code of a sheet after which the project is open and work continues.
    static constexpr int kContinueCode = -1002;

    // `view` owns the loader and outlives it; `app` is not owned and outlives it.
    EditorProjectLoader(VE2ViewController& view, VideoEditorAppWrapper* app);
    ~EditorProjectLoader() override;

    // ---- what the owner and tests set ----
    // Makes the progress sheet of each run (a SimpleLoadSheet by default).
    void setSheetFactory(std::function<std::unique_ptr<ProjectLoadSheet>()> factory) { makeSheet_ = std::move(factory); }
    void setResolutionPicker(ResolutionPicker* picker) { picker_ = picker; }  // not owned; null: none
    // Ends the application (cancelling the new-project window without a project).
    void setTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }
    // Runs `task` on the GUI thread after `ms` milliseconds (a timer on the view by default).
    void setScheduler(std::function<void(int ms, std::function<void()> task)> schedule) { schedule_ = std::move(schedule); }
    EditorProjectPanes& panes() { return panes_; }
    // Puts the project-resolution button into `layout` (the preview's toolbar row).
    void installResolutionButton(QBoxLayout* layout);
    QToolButton* veResolutionPickButton() const { return resolutionButton_; }
    // The resolution button shows the open project's size tag ("" without a project).
    void refreshResolutionButton();
    ProjectLoadSheet* loadingProjWC() const { return sheet_.get(); }

    // ---- commands ----
    // `open` NO: the new-project window (0.1 s later); YES: the project at `url`, or one chosen.
    void newProject(bool open, const QUrl& url);
    void closeProjectAndNew();
    void showNewProjWnd();
    void displayResolutionPickWindowController(QWidget* sender);

    // ---- the bridge's reports ----
    void appWrapperStartLoadProject();
    void appWrapperLoadProjectProgress(double progress, const QString& message);
    void appWrapperFinishedLoadProject(const QStringList& errors, bool result);
    void appWrapperStartArchiveProject();
    void appWrapperArchiveProgress(double progress, const QString& message);
    void appWrapperFinishedArchiveProject(const QString& filePath, bool result);
    void showArchiveFinishedAlert(const QVariantMap& info);
    void appWrapperWillClearProject();

    // ---- refresh ----
    void reloadTimelineDataAndUI();
    void loadSavedProjectUIRelated();
    // The open project keeps the timeline's zoom (the ruler's scale percent) when a zoom ends, and
    // gets it back when it opens: the ruler and the zoom slider show the saved value.
    void storeTimelineZoom();
    void restoreTimelineZoom(double percent);
    void updatePreviewWithResolution(QSize size);

    // The label of a resolution: the editor preset's tag, else the height.
    static QString videoSizeTagOfSize(QSize size);
    // The index of the first editor preset of exactly that size, or -1.
    static int findPresetResolution(QSize size);
    // A frame rate numerator / denominator rounded to whole frames; none without a positive denominator.
    static std::optional<int> RoundedFrameRate(int num, int den);
    // The frame rate the picker starts with: the rounded rate when it is at least 5, else 30.
    static int PickerFrameRate(int num, int den);
    // "40%" for 0.4.
    static QString PercentText(double value);

private:
    void schedule(int ms, std::function<void()> task);
    void showProgress(double progress);
    void startBackgroundCheck();
    void updateWindowTitle();
    QWidget* mainWindow() const;

    VE2ViewController& view_;
    VideoEditorAppWrapper* app_;  // not owned
    std::unique_ptr<ProjectLoadSheet> sheet_;
    std::function<std::unique_ptr<ProjectLoadSheet>()> makeSheet_;
    ResolutionPicker* picker_ = nullptr;
    std::function<void()> terminate_;
    std::function<void(int, std::function<void()>)> schedule_;
    EditorProjectPanes panes_;
    QPointer<QToolButton> resolutionButton_;  // a child of the view once installed
    bool showingNewProject_ = false;
};
