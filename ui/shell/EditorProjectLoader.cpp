/*
 * Carries a project from the request to a filled editor. Commands ask the app wrapper to open or
 * close a project; its start, progress and finish reports then drive a load sheet, and the code
 * with which that sheet ends decides what follows. A load ends in reloadTimelineDataAndUI, which
 * rebuilds the views in a fixed order from the project settings, and a failed one then offers the
 * new-project window. Archiving uses the same kind of sheet but ends in an alert. The panes are
 * reached through optional hooks, and callbacks that can outlast the loader or the view hold weak
 * pointers.
 */
#include "shell/EditorProjectLoader.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/RevealInFileManager.h"
#include "controls/CNAlert.h"
#include "controls/CellSlider.h"
#include "controls/ModalRunner.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorToolbar.h"
#include "shell/NewProjWndController.h"
#include "shell/ProjectFilePanels.h"
#include "shell/ProjectLoadSheet.h"
#include "shell/EditorGuides.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// Skips a hook that is not set, so panes_ may be filled only in part.
template <typename F, typename... Args>
void Call(const F& hook, Args&&... args) {
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

}  // namespace

EditorProjectLoader::EditorProjectLoader(VE2ViewController& view, VideoEditorAppWrapper* app)
    : view_(view), app_(app) {
    makeSheet_ = [] { return std::make_unique<SimpleLoadSheet>(); };
    terminate_ = [] { QCoreApplication::exit(0); };
    // The view is the timer's context object: Qt drops the task if the view is destroyed before
    // the time is up.
    schedule_ = [this](int ms, std::function<void()> task) { QTimer::singleShot(ms, &view_, std::move(task)); };
}

EditorProjectLoader::~EditorProjectLoader() = default;

void EditorProjectLoader::schedule(int ms, std::function<void()> task) {
    schedule_(ms, std::move(task));
}

QWidget* EditorProjectLoader::mainWindow() const {
    return view_.window();
}

void EditorProjectLoader::updateWindowTitle() {
    // In a window of another class the cast gives null and the title is left alone.
    if (auto* main = qobject_cast<VideoEditorWndController*>(mainWindow())) {
        main->updateWindowTitle();
    }
}

void EditorProjectLoader::startBackgroundCheck() {
    // The main window's answer to a project that became current: its title and the update check.
    if (view_.projectDidReload) {
        view_.projectDidReload();
    }
}

void EditorProjectLoader::installResolutionButton(QBoxLayout* layout) {
    // The button is made once; a later call changes nothing, even with another layout.
    if (resolutionButton_ != nullptr) {
        return;
    }
    resolutionButton_ = new QToolButton(&view_);
    resolutionButton_->setObjectName(QStringLiteral("veResolutionPickButton"));
    resolutionButton_->setAutoRaise(true);
    resolutionButton_->setToolTip(LocalizedString(QStringLiteral("Project Resolution")));
    connect(resolutionButton_, &QToolButton::clicked, this,
            [this] { displayResolutionPickWindowController(resolutionButton_); });
    // Without a layout the button still exists as a child of the view and has to be placed by the
    // caller.
    if (layout != nullptr) {
        layout->addWidget(resolutionButton_);
    }
}

// ---- commands ----

void EditorProjectLoader::newProject(bool open, const QUrl& url) {
    if (!open) {
        // Playback is paused at once, while the window follows 100 ms later, after this call has
        // returned to the event loop.
        view_.pausePlayback();
        schedule(100, [this] { showNewProjWnd(); });
        return;
    }
    // A given URL never falls through to the file chooser, not even when it is not a local file or
    // the open is refused.
    if (url.isValid() && !url.isEmpty()) {
        // Only an open that started closes a shown new-project window (the bridge reports a refusal).
        if (url.isLocalFile() && app_->openProject(url.toLocalFile())) {
            NotificationCenter::defaultCenter().post(QStringLiteral("AppWillOpenExistProject"));
        }
        return;
    }
    const QString path = CurrentProjectFilePanels().chooseProject(mainWindow());
    if (!path.isEmpty()) {
        app_->openProject(path);
    }
}

void EditorProjectLoader::closeProjectAndNew() {
    view_.pausePlayback();
    // A refusal here keeps the project open; only the pause has taken effect.
    if (app_->alertChangeProject()) {
        app_->closeProject();
        updateWindowTitle();  // no project's name over the empty timeline
        schedule(100, [this] { showNewProjWnd(); });
    }
}

void EditorProjectLoader::showNewProjWnd() {
    if (showingNewProject_) {
        return;  // one new-project window at a time
    }
    showingNewProject_ = true;
    QWidget* main = mainWindow();
    NewProjWndController window(app_, main);
    window.setWindowFlag(Qt::Window, true);
    if (main != nullptr) {
        const QRect frame = main->geometry();
        // Centres the window over the main one: a main window at x = 100 and 1200 wide places a
        // window 600 wide at 100 + 300 = 400.
        window.move(frame.x() + (frame.width() - window.width()) / 2, frame.y() + (frame.height() - window.height()) / 2);
    }
    // Events are handled while the window is shown, and one of them may destroy this loader. No
    // member may be touched after showWindow until the guard has been tested.
    QPointer<EditorProjectLoader> guard(this);
    window.showWindow();
    if (!guard) {
        return;
    }
    showingNewProject_ = false;
    view_.previewContainer()->forceUpdateTrackingArea();
    // 1 means a new project is ready and the editor is rebuilt for it. 0 means nothing was chosen:
    // with no project to return to the application ends, otherwise the current one stays.
    switch (window.newProj()) {
        case 1:
            reloadTimelineDataAndUI();
            startBackgroundCheck();
            break;
        case 0:
            if (!app_->hasProject()) {
                terminate_();
            }
            break;
        default:
            break;  // an existing project is loading; its reports follow
    }
}

void EditorProjectLoader::displayResolutionPickWindowController(QWidget* sender) {
    ProjConfigWrapper* settings = app_->projSetting();
    if (picker_ == nullptr || settings == nullptr) {
        DNRoughLog("resolution picker: not available");
        return;
    }
    const VideoFPS rate = settings->frameRate();
    // The picker starts from the project's present values, with black for an invalid background
    // colour and a whole frame rate from PickerFrameRate.
    ResolutionPicker::Input input;
    input.size = settings->resolution();
    input.color = settings->backgroundColor().isValid() ? settings->backgroundColor() : QColor(Qt::black);
    input.fps = PickerFrameRate(rate.num, rate.den);
    const ResolutionPicker::Choice choice = picker_->pick(sender, input);
    if (!choice.changedSomething) {
        return;
    }
    if (resolutionButton_ != nullptr) {
        resolutionButton_->setText(choice.videoSizeTag);
    }
    TimelineWrapper* timeline = view_.timelineController();
    if (timeline != nullptr) {
        timeline->adjustMainTimelinePlayerSize(QSizeF(choice.videoSize), choice.videoFPS, choice.backgroundColor);
    }
    view_.playHead()->forceRefreshTimeLine();
    // The settings are fetched again because the timeline has just been adjusted. The ruler is
    // changed only if the rate moved by more than 1: from 30 to 60 it is, from 30 to 29.97 it is
    // not.
    if (ProjConfigWrapper* after = app_->projSetting(); after != nullptr && std::abs(after->quickFrameRate() - input.fps) > 1) {
        // The marker's time is read before the ruler changes its rate and put back afterwards, so
        // the marker keeps its time.
        const double time = view_.playHead()->getMarkerLoctionInMsec();
        Call(panes_.changeRulerFramerate, static_cast<int>(after->quickFrameRate()));
        view_.playHead()->setMarkTime(time);
    }
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->refreshFrame();
    }
}

// ---- load reports ----

QString EditorProjectLoader::PercentText(double value) {
    // Rounds to whole percent: 0.456 becomes "46%".
    return QString::number(value * 100.0, 'f', 0) + QStringLiteral("%");
}

void EditorProjectLoader::showProgress(double progress) {
    if (!sheet_) {
        return;
    }
    // The bar never goes back.
    const double value = std::max(progress, sheet_->progressValue());
    sheet_->setProgressValue(value);
    sheet_->setProgressText(PercentText(value));
}

void EditorProjectLoader::appWrapperStartLoadProject() {
    sheet_ = makeSheet_();
    QPointer<EditorProjectLoader> guard(this);
    // Runs when the sheet ends, with the code chosen in appWrapperFinishedLoadProject. The editor
    // is rebuilt for either outcome, so after a failed load it shows what the app holds then.
    sheet_->begin(mainWindow(), [guard](int code) {
        if (!guard) {
            return;
        }
        EditorProjectLoader* self = guard.data();
        self->reloadTimelineDataAndUI();
        if (code == kContinueCode) {
            self->startBackgroundCheck();
            self->schedule(100, [guard] {
                // The two steps are tested separately: the requested copy has to run even if there
                // is no timeline to refresh.
                if (guard && guard->view_.timelineController() != nullptr) {
                    guard->view_.timelineController()->toggleToolbarStatusRefresh();
                }
                if (guard) {
                    guard->app_->runRequestedCopy();  // a copy of a project open elsewhere
                }
            });
        } else {
            // The load failed, so the user is offered the new-project window once the sheet has
            // had 250 ms to go away.
            self->schedule(250, [guard] {
                if (guard) {
                    guard->showNewProjWnd();
                }
            });
        }
    });
}

void EditorProjectLoader::appWrapperLoadProjectProgress(double progress, const QString& message) {
    showProgress(progress);
    if (sheet_) {
        sheet_->setFileName(message.isNull() ? QString(QStringLiteral("")) : message);
    }
}

void EditorProjectLoader::appWrapperFinishedLoadProject(const QStringList& errors, bool result) {
    if (!sheet_) {
        return;
    }
    // A failed load shows its errors and ends with 0. A load that succeeded with errors shows them
    // too, but ends with kContinueCode. Without errors the sheet ends at once and waits for
    // nobody.
    if (!result) {
        sheet_->showMessageAndWait(errors, 0);
    } else if (!errors.isEmpty()) {
        sheet_->showMessageAndWait(errors, kContinueCode);
    } else {
        sheet_->end(kContinueCode);
    }
}

// ---- archive reports ----

void EditorProjectLoader::appWrapperStartArchiveProject() {
    sheet_ = makeSheet_();
    // No end callback: what follows an archive is started by appWrapperFinishedArchiveProject.
    sheet_->begin(mainWindow(), {});
}

void EditorProjectLoader::appWrapperArchiveProgress(double progress, const QString& message) {
    if (sheet_) {
        sheet_->setFileName(message.isNull() ? QString(QStringLiteral("")) : message);
    }
    showProgress(progress);
}

void EditorProjectLoader::appWrapperFinishedArchiveProject(const QString& filePath, bool result) {
    if (sheet_) {
        sheet_->end(0);
    }
    // Result and path are copied into the map, since the references passed in are not valid when
    // the delayed alert runs.
    const QVariantMap info{{QStringLiteral("result"), result}, {QStringLiteral("path"), filePath}};
    QPointer<EditorProjectLoader> guard(this);
    schedule(100, [guard, info] {
        if (guard) {
            guard->showArchiveFinishedAlert(info);
        }
    });
}

void EditorProjectLoader::showArchiveFinishedAlert(const QVariantMap& info) {
    const QString path = info.value(QStringLiteral("path")).toString();
    if (info.value(QStringLiteral("result")).toBool()) {
        // Created on the heap because the sheet is answered later, after this method has returned;
        // the failure alert below runs to its end here and can live on the stack.
        auto* alert = new CNAlert;
        alert->setObjectName(QStringLiteral("archiveFinishedAlert"));
        alert->setMessageText(LocalizedString(QStringLiteral("Archive Project Completed.")));
        QString informative = LocalizedString(QStringLiteral(
            "The project has been archived to your folder, you can compress the folder and send it to any partner "
            "to continue editing."));
        // The archive was made without these: its project points at them where they are.
        const QList<VideoEditorAppWrapper::ArchiveLeftOut>& leftOut = app_->archiveLeftOut();
        if (!leftOut.isEmpty()) {
            informative += QStringLiteral("\n\n") +
                           LocalizedString(QStringLiteral("These clips could not be copied into the archive; the archived "
                                                          "project still uses them where they are:"));
            for (const VideoEditorAppWrapper::ArchiveLeftOut& clip : leftOut) {
                // The arg call with three strings replaces all markers in one pass, so a "%2"
                // inside a clip's title is kept as text.
                informative += QStringLiteral("\n") +
                               LocalizedString(QStringLiteral("\"%1\" (%2): %3")).arg(clip.title, clip.path, clip.reason);
            }
        }
        alert->setInformativeText(informative);
        alert->addButtonWithTitle(LocalizedString(QStringLiteral("Done")));
        alert->addButtonWithTitle(LocalizedString(QStringLiteral("Show in Folder")));
        // The main window may be closed before the answer comes, so the callback holds it weakly.
        // It captures the path by value for the same delay.
        const QPointer<QWidget> main(mainWindow());
        alert->beginSheetModalForWindow(mainWindow(), [path, main](int answer) {
            if (answer == 1001) {
                RevealInFileManager(main.data(), {path});
            }
        });
        return;
    }
    // What made the archive fail is said.
    CNAlert alert(mainWindow());
    alert.setObjectName(QStringLiteral("archiveFailedAlert"));
    alert.setMessageText(QStringLiteral("Archive Project Failed."));
    const QStringList failed = app_->archiveErrors();
    if (!failed.isEmpty()) {
        alert.setInformativeText(failed.join(QLatin1Char('\n')));
    }
    alert.setupContentIfNeeded();
    alert.setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(alert);
}

// ---- clearing and refreshing ----

void EditorProjectLoader::appWrapperWillClearProject() {
    // The player is reset before the panes and timeline views are emptied; keep this order when
    // adding steps.
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->reset();
    }
    Call(panes_.clearLibrary);
    Call(panes_.showInspector, nullptr);
    Call(panes_.reloadTimelineTable);
    Call(panes_.resetRulerUnits);
    // Each of these views may be absent and is tested on its own.
    const EditorTimelineViews& views = view_.timelineArea()->timelineViews();
    if (views.ruler != nullptr) {
        views.ruler->clearFlagMarker();
        views.ruler->clearAllColor();
    }
    if (views.pointer != nullptr) {
        views.pointer->clearAllTimelineMarker();
    }
    if (views.headerColumn != nullptr) {
        views.headerColumn->removeAllTrackHeaders();
    }
    // The time labels and the slider count nothing until another timeline comes: they would go on
    // showing the closed project's length behind the new-project window.
    view_.playHead()->lazySeekOperation(0.0, 0.0);
}

// The cast to double comes before the division: 30000/1001 gives 29.97 and rounds to 30, where
// integer division would give 29. A denominator of 0 or less yields no rate.
std::optional<int> EditorProjectLoader::RoundedFrameRate(int num, int den) {
    if (den <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(static_cast<double>(num) / den));
}

// A missing rate or one below 5 becomes 30: 5/1 stays 5, 4/1 gives 30.
int EditorProjectLoader::PickerFrameRate(int num, int den) {
    const std::optional<int> rate = RoundedFrameRate(num, den);
    return rate && *rate >= 5 ? *rate : 30;
}

void EditorProjectLoader::loadSavedProjectUIRelated() {
    Call(panes_.loadSavedProjectUIRelated);
}

// Writes the ruler's present scale into the project settings; without a project or a ruler nothing
// is stored.
void EditorProjectLoader::storeTimelineZoom() {
    ProjConfigWrapper* settings = app_->projSetting();
    EditorTimelineRuler* ruler = view_.timelineArea() != nullptr ? view_.timelineArea()->ruler() : nullptr;
    if (settings != nullptr && ruler != nullptr) {
        settings->setDisplayPercent(ruler->scalePercent());
    }
}

void EditorProjectLoader::restoreTimelineZoom(double percent) {
    if (view_.timelineArea() == nullptr || view_.timelineArea()->ruler() == nullptr) {
        return;
    }
    // A damaged project may hold any number: the ruler keeps its own limits; a value that is no
    // number leaves the zoom as it is, and the project takes that instead.
    if (!std::isfinite(percent)) {
        storeTimelineZoom();
        return;
    }
    view_.timelineArea()->updateRulerScaleAction(percent, false);
    // Read back because the ruler may have limited the requested percent; both the view's slider
    // value and the toolbar's slider must agree with what it shows.
    const double shown = view_.timelineArea()->ruler()->scalePercent();
    view_.setScaleSliderValue(shown);
    if (view_.toolbar() != nullptr && view_.toolbar()->opScaleSlider() != nullptr) {
        view_.toolbar()->opScaleSlider()->setDoubleValue(shown);
    }
}

// Rebuilds the editor around the app's current project, after a load as well as after a new
// project. It also runs with no project: the steps that need settings or a timeline are then
// skipped, while the tables, title and play-head are still reset.
void EditorProjectLoader::reloadTimelineDataAndUI() {
    // Read before anything below ends a zoom (which would store the ruler's old scale).
    ProjConfigWrapper* opened = app_->projSetting();
    const bool hasZoom = opened != nullptr;
    const double zoom = hasZoom ? opened->displayPercent() : 0.0;
    loadSavedProjectUIRelated();
    if (hasZoom) {
        restoreTimelineZoom(zoom);
    }
    view_.timelineArea()->setupTimelineTable();
    updateWindowTitle();
    Call(panes_.reloadTimelineTable);
    Call(panes_.resetLibrary);
    view_.playHead()->datasourceChangeReset();
    // Fetched anew, apart from the pointer read at the top, after the panes have been reloaded.
    ProjConfigWrapper* settings = app_->projSetting();
    const QSize resolution = settings != nullptr ? settings->resolution() : QSize();
    updatePreviewWithResolution(resolution);
    if (settings != nullptr) {
        const VideoFPS rate = settings->frameRate();
        // A project without a usable rate leaves the ruler's rate unchanged.
        if (const std::optional<int> fps = RoundedFrameRate(rate.num, rate.den)) {
            Call(panes_.changeRulerFramerate, *fps);
            // A ruler that changed its rate keeps the same stretch of time in view; the project's
            // own zoom stands over that.
            if (hasZoom) {
                restoreTimelineZoom(zoom);
            }
        }
    }
    refreshResolutionButton();
    TimelineWrapper* timeline = view_.timelineController();
    if (timeline != nullptr) {
        // Comes after the zoom has been restored, so the region handed over belongs to the final
        // scale.
        timeline->setVisibleRegion(view_.timelineArea()->timelineVisibleRegion(), true);
        if (EditorToolbar* toolbar = view_.toolbar()) {
            toolbar->syncTimelineButtons(*timeline);  // the opened project's states, not the last one's
        }
    }
    Call(panes_.setTableModes, false, false);
    if (settings != nullptr) {
        const double position = settings->timelinePlayPos();
        // Has to follow datasourceChangeReset above, which resets the play-head.
        view_.playHead()->markerSeek(position, false);
        QPointer<VE2ViewController> view(&view_);
        // The marker is set once more after 300 ms. The task holds only the view and the position,
        // so it does not depend on the loader.
        schedule(300, [view, position] {
            if (view) {
                view->playHead()->setMarkTime(position);
            }
        });
    }
    if (timeline != nullptr) {
        const std::vector<TimelineClipMirror*> selected = timeline->selectedClipData();
        // The inspector is filled for exactly one selected clip; with none or several it is not
        // called.
        if (selected.size() == 1) {
            Call(panes_.showInspector, selected.front());
        }
    }
    if (settings != nullptr) {
        Call(panes_.applyProjectTools, settings->autoSnap(), settings->iconSize());
    }
}

void EditorProjectLoader::updatePreviewWithResolution(QSize size) {
    // Without a project the size is -1 by -1, and the rulers keep their last pixel size.
    if (size.width() > 0 && size.height() > 0) {
        // Through the guides, which keep the rulers' pixel size.
        view_.guides()->setPreviewRulerPixels(size.width(), size.height());
    }
}

void EditorProjectLoader::refreshResolutionButton() {
    if (resolutionButton_ != nullptr) {
        const ProjConfigWrapper* settings = app_->projSetting();
        resolutionButton_->setText(settings != nullptr ? videoSizeTagOfSize(settings->resolution()) : QString());
    }
}

// Needs an exact match of width and height, so 1080 by 1920 does not find 1920 by 1080. The first
// match wins, and -1 means none.
int EditorProjectLoader::findPresetResolution(QSize size) {
    const QList<QVariantMap> presets = VideoEditorAppWrapper::buildinResolutions(1);
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].value(QStringLiteral("width")).toInt() == size.width() &&
            presets[i].value(QStringLiteral("height")).toInt() == size.height()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString EditorProjectLoader::videoSizeTagOfSize(QSize size) {
    const int index = findPresetResolution(size);
    if (index >= 0) {
        // The index is valid only for the list built with the same argument, 1, as in
        // findPresetResolution; change both together.
        const QString tag = VideoEditorAppWrapper::buildinResolutions(1)[index].value(QStringLiteral("tag")).toString();
        if (!tag.isEmpty()) {
            return tag;
        }
    }
    // No preset, or one without a tag: a size of 1000 by 700 that matches no preset is shown as
    // "700".
    return QString::number(size.height());
}
