#pragma once
// The one GUI-side owner of the engine. It makes the platform application, registers the six
// progress callbacks, starts the engine and turns every engine event into a call on one of two
// delegates, on the GUI thread. Every other bridge object reaches the engine through it.
//
// Engine threads only ever run the callback entry points, which hop to the GUI thread: load and
// import events wait for the GUI thread (their text stays valid), save events never do. While a
// save is waited for, the save events wake the waiting GUI thread instead.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/LoadProgress.h"
#include "app/PluginFamilies.h"
#include "app/ProjectLock.h"
#include "bridge/LibraryNode.h"
#include "bridge/ProjConfigWrapper.h"

class AlertService;
class AppConfWrapper;
class CMacApplication;
class GraphicItem;
class RCTProject;
class TimelineWrapper;
class VideoEditorAppWrapper;

// The application delegate: plug-in loading and saves.
class AppWrapperDelegate {
public:
    virtual ~AppWrapperDelegate() = default;
    virtual void appWrapperStartLoadPlugin(VideoEditorAppWrapper* wrapper) = 0;
    // progress -1 when not counted; message null when the engine gave none.
    virtual void appWrapperLoadPluginProgress(VideoEditorAppWrapper* wrapper, double progress,
                                              const QString& message) = 0;
    virtual void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) = 0;
    virtual void appWrapperStartSaveProject(VideoEditorAppWrapper* wrapper) = 0;
    virtual void appWrapperFinishedSaveProject(VideoEditorAppWrapper* wrapper, bool success,
                                               std::error_code error) = 0;
};

// The main editor: project loads, archives and clears. The optional calls do nothing by default.
class AppWrapperLoadProjDelegate {
public:
    virtual ~AppWrapperLoadProjDelegate() = default;
    virtual void appWrapperStartLoadProject(VideoEditorAppWrapper* wrapper) = 0;
    virtual void appWrapperLoadProjectProgress(VideoEditorAppWrapper* wrapper, double progress,
                                               const QString& message) = 0;
    // errors: the texts gathered during the load, empty when none.
    virtual void appWrapperFinishedLoadProject(VideoEditorAppWrapper* wrapper, const QStringList& errors,
                                               bool result) = 0;
    virtual void appWrapperStartArchiveProject(VideoEditorAppWrapper* /*wrapper*/) {}
    virtual void appWrapperArchiveProgress(VideoEditorAppWrapper* /*wrapper*/, double /*progress*/,
                                           const QString& /*message*/) {}
    virtual void appWrapperFinishedArchiveProject(VideoEditorAppWrapper* /*wrapper*/, const QString& /*filePath*/,
                                                  bool /*result*/) {}
    virtual void appWrapperWillClearProject(VideoEditorAppWrapper* /*wrapper*/) {}
    // The height of the timeline area; none when the editor does not tell.
    virtual std::optional<double> heightOfTimelineArea(VideoEditorAppWrapper* /*wrapper*/) { return std::nullopt; }
};

class VideoEditorAppWrapper : public QObject {
    Q_OBJECT
public:
    // What the wrapper is built with besides its delegate.
    struct Options {
        QString name;                // the application name; empty: AppBundleName(), else "Framewick"
        std::string installPrefix;   // empty: the install tree of the running program
        AlertService* alerts = nullptr;  // the questions of the engine and the wrapper; not owned
        PluginFamilies families;
        // Seconds on a steady clock (autosave spacing); empty: the system's steady clock.
        std::function<double()> clock;
        // Milliseconds before the end of an import or archive is told (the file window's pause).
        int endPauseMs = 500;
    };

    // Null when the engine cannot start (the engine object is deleted again). `delegate` is not
    // owned and must outlive the wrapper.
    static std::unique_ptr<VideoEditorAppWrapper> create(AppWrapperDelegate* delegate, Options options);
    // Why the last create() of this process gave null: the folder the engine could not make and the
    // system's reason ("" for both when it could not tell, or when the last create() succeeded).
    struct StartFailure {
        QString folder;
        QString reason;
        int error = 0;  // errno
    };
    static StartFailure lastStartFailure();
    ~VideoEditorAppWrapper() override;

    // ---- accessors ----
    CMacApplication* c_app() const { return appHandle_.get(); }
    AppWrapperDelegate* delegate() const { return delegate_; }
    // Not owned; the editor unsets itself before it goes.
    AppWrapperLoadProjDelegate* loadProjDelegate() const { return loadProjDelegate_; }
    void setLoadProjDelegate(AppWrapperLoadProjDelegate* delegate) { loadProjDelegate_ = delegate; }
    // Made on first use over the main timeline; owned by this wrapper.
    TimelineWrapper* timeline();
    // Made on first use over the engine's settings store.
    AppConfWrapper* appSetting();
    // The settings of the open project; null without one.
    ProjConfigWrapper* projSetting() const { return projSetting_.get(); }
    const QString& tempDirectory() const { return tempDirectory_; }
    // The user's working folder: the movies folder joined with the application name.
    QString baseFolder() const;
    QString projURLToOpen() const;
    void setProjURLToOpen(const QString& path);
    std::error_code saveError() const;
    void setSaveError(std::error_code error);
    // The texts gathered during the current project load (and media errors after it).
    const QStringList& errorMessages() const { return errorMessages_; }
    // A file a media import left out, and why (the engine's words).
    struct LeftOutFile {
        QString path;
        QString reason;
    };
    // A clip the last archive run could not copy into the archive (its title, its file where it
    // is, and why): the archive was made, and points at the file where it was.
    struct ArchiveLeftOut {
        QString title;
        QString path;
        QString reason;
    };
    const QList<ArchiveLeftOut>& archiveLeftOut() const { return archiveLeftOut_; }
    // What made the last archive run fail (its project file unwritten, or no document to write).
    const QStringList& archiveErrors() const { return archiveErrors_; }
    // The files the last finished media import left out, in import order.
    const QList<LeftOutFile>& lastImportLeftOut() const { return lastImportLeftOut_; }
    // The files the last finished import took with a note of how it read them (the reason is the
    // note): subtitles whose character set was assumed.
    const QList<LeftOutFile>& lastImportNotes() const { return lastImportNotes_; }

    // ---- library nodes and catalogues ----
    const LibraryNodeList& mediaNodes() const { return mediaNodesList_; }
    std::shared_ptr<ILibraryGroup> videoGroup() const { return mediaGroup(0); }
    std::shared_ptr<ILibraryGroup> pictureGroup() const { return mediaGroup(1); }
    std::shared_ptr<ILibraryGroup> audioGroup() const { return mediaGroup(2); }
    std::shared_ptr<ILibraryGroup> localSubtitleGroup() const { return mediaGroup(3); }
    const LibraryNodeList& titleEffect() const { return titleEffectList_; }
    const LibraryNodeList& videoTransition() const { return videoTransitionList_; }
    const LibraryNodeList& videoEffect() const { return videoEffectList_; }
    const LibraryNodeList& audioEffect() const { return audioEffectList_; }
    const LibraryNodeList& glTitleEffect() const { return glTitleEffect_; }

    // ---- project state ----
    bool hasProject() const;
    bool needSaveProject() const;
    void setNeedSaveProject(bool modified);
    // Null strings without a project or when empty.
    QString projectName() const;
    QString projectBundlePath() const;
    // The open project's file (".fwd"), "" without one.
    QString projectFilePath() const;
    // Pushes the photo, effect and transition default durations into the engine.
    void updateDefaultDuration();

    // ---- recent projects and catalogues ----
    std::vector<std::shared_ptr<RCTProject>> recentProjs() const;
    bool canDeleteProject(const RCTProject& project) const;
    void deleteRCTProject(const RCTProject& project);
    static QString projectBundleExtension();
    static QString projectFileExtension();
    // {"name", "shortcut"} rows of the keyboard shortcut window.
    static QList<QVariantMap> shortCuts();
    // {"width", "height", "ratio_w", "ratio_h", "tag", "icon", "separator"} rows.
    static QList<QVariantMap> buildinResolutions(int variant);
    QString subStyleSavePath() const;

    // ---- project commands ----
    // `settings`: "name", "resolution" ("{w, h}"), "color" (QColor), "framerate", "path".
    bool newProject(const QVariantMap& settings);
    bool openProject(const QString& path);
    bool openLaunchedProject();
    void openProjectDidFinished();
    bool alertChangeProject();
    void addToRecentMenu(const QString& path);
    // The folders noted for the recent-documents menu, newest first (kept in QSettings).
    QStringList recentDocumentFolders() const;
    // Saves the project; when its file on disk was changed by another program since it was read or
    // saved here, asks first (a refusal fails the save with operation_canceled).
    bool saveProject(bool wait);
    // The open that the person asked to make a copy of a project open in another program: the copy
    // is to be saved under a new name once the project is loaded. Runs the handler once.
    void setSaveCopyHandler(std::function<void()> handler) { saveCopyHandler_ = std::move(handler); }
    void runRequestedCopy();
    bool saveProjectAs(const QString& path);
    void archiveProject(const QString& folder);
    void closeProject();
    void willClearProject();
    void startupTimerForAutoSave();
    void stopAutoSaveTimer();
    void restartAutosaveTimer();
    void autoSave();
    // The autosave timer's interval in milliseconds; -1 without a timer.
    int autoSaveInterval() const;
    void terminate();
    void saveAppSetting();
    void clearCacheFile();
    // Takes the snapshot picture of the open project when saving (the main player's frame); a null
    // image is no snapshot.
    void setSnapshotSource(std::function<QImage()> source) { snapshotSource_ = std::move(source); }
    // Until the snapshot pictures asked for so far are written (they are encoded and written on a
    // thread of their own).
    void waitForSnapshots();
    // Once the snapshots asked for are written: why the last one could not be (none: written, or
    // no picture to take).
    std::error_code snapshotError();
    // True while a snapshot picture is being encoded or written.
    bool isWritingSnapshots() const { return snapshotWriter_ && snapshotWriter_->activeThreadCount() > 0; }

    // ---- media commands ----
    using StartBlock = std::function<void()>;
    using UpdateBlock = std::function<void(const QString& message, double progress)>;
    using EndBlock = std::function<void()>;
    void loadMediaFiles(const QStringList& paths, ILibraryNode* destGroup, bool recordAudio, StartBlock start,
                        UpdateBlock update, EndBlock end);
    void deleteMedias(const LibraryNodeList& nodes);
    void removeUnusedResource();
    std::shared_ptr<ILibraryNode> searchMediaNode(const QString& path) const;
    LibraryNodeList filterMediaSource(const LibraryNodeList& source, const QString& keywords, int sortType,
                                      bool ascend) const;

    // ---- node model (also driven by the engine's watchers) ----
    void parseResourceData();
    void parseEffectData();
    std::shared_ptr<ILibraryNode> parseItem(GraphicItem* item, std::optional<LibraryNodeClass> nodeClass);
    void watchLists();
    void clearWatcher();
    void mediaListItemChanged(GraphicItem* list, GraphicItem* item, int event);
    // `hidden` as the engine thread read it when the status changed.
    void itemVisibleStatusChanged(GraphicItem* parent, GraphicItem* item, bool hidden);
    void itemUsedStatusChanged(GraphicItem* item, bool inUse);

    // ---- handlers of the engine events (GUI thread) ----
    void pluginLoadProcess(const LoadProcessMsg& msg);
    void projectLoadProcess(const LoadProcessMsg& msg);
    void loadFailedCallback(const LoadErrorMsg& msg);
    void projectSaveProcess(const SaveProcessMsg& msg);
    void projectSaveProcessFailed(const SaveErrorMsg& msg);
    void loadFileCallback(const LoadProcessMsg& msg);

    // The engine's six callback entry points (user = the wrapper); public for the engine and tests.
    static void PluginLoadCallback(const LoadProcessMsg* msg, void* user);
    static void ProjectLoadCallback(const LoadProcessMsg* msg, void* user);
    static void LoadFailedCallback(const LoadErrorMsg* msg, void* user);
    static void ProjectSaveCallback(const SaveProcessMsg* msg, void* user);
    static void SaveFailedCallback(const SaveErrorMsg* msg, void* user);
    static void LoadFileCallback(const LoadProcessMsg* msg, void* user);

    // The error a failed save reports: the system error number in the generic category.
    static std::error_code SaveErrorFrom(const SaveErrorMsg& msg);

private:
    // What a waited save waits on; the save callbacks signal it from the save thread.
    struct SaveWait {
        std::mutex mutex;
        std::condition_variable condition;
        bool signalled = false;
        // Ends the wait: the save thread reported its end.
        void signal() {
            std::lock_guard<std::mutex> guard(mutex);
            signalled = true;
            condition.notify_all();
        }
    };

    VideoEditorAppWrapper(AppWrapperDelegate* delegate, Options options);
    bool start();
    std::shared_ptr<ILibraryGroup> mediaGroup(size_t index) const;
    std::shared_ptr<SaveWait> saveCondition() const;
    double now() const;
    // Runs `handler` on the GUI thread and waits for it; false when the wrapper is going.
    bool hopSync(const std::function<void()>& handler);
    void hopAsync(std::function<void(VideoEditorAppWrapper*)> handler);
    void makeProjectSettings();
    void finishProjectSetup();
    bool restoreBackupIfAsked(const std::string& projectFile);
    // The question about a project that another live program holds: 1000 open a copy, 1001 open
    // anyway, 1002 do not open.
    int askAboutProjectOpenElsewhere(const QString& projectFile, const ProjectLockHolder& holder);
    // The question before a save replaces a project file another program changed; true to save.
    bool askBeforeReplacingAChangedFile();
    void writeSnapshot();
    // The timeline wrapper's part (made only on demand: these do nothing without it).
    void setupTimelineWrapper();
    void clearTimelineWrapper();
    void clearTimelineWatcher();
    void destroyTimelineWrapper();
    void pauseMainPlayer();
    void storePlayHead();
    // The library watchers (engine threads) and their GUI-thread continuations.
    static void OnListEvent(GraphicItem* item, void* data, int event, void* user);
    static void OnItemEvent(GraphicItem* item, void* data, int event, void* user);
    void watchItem(GraphicItem* item);
    void unwatchItem(GraphicItem* item);
    void watchFolder(GraphicItem* folder);
    void unwatchFolder(GraphicItem* folder);
    // The node container of a list and its node class; none for lists below the first folder level.
    struct Container {
        std::shared_ptr<ILibraryGroup> group;
        std::optional<LibraryNodeClass> nodeClass;
    };
    Container containerOf(GraphicItem* list) const;
    void addNodeFor(GraphicItem* list, GraphicItem* item, bool voiceMemoStep);
    void removeNodeFor(GraphicItem* list, GraphicItem* item);
    bool isLiveLibraryItem(GraphicItem* item) const;

    std::unique_ptr<CMacApplication> appHandle_;
    AppWrapperDelegate* delegate_;                           // not owned
    AppWrapperLoadProjDelegate* loadProjDelegate_ = nullptr;  // not owned
    Options options_;
    TimelineWrapper* timelineWrapper_ = nullptr;  // child QObject of this wrapper
    std::unique_ptr<AppConfWrapper> appSettingWrapper_;
    std::unique_ptr<ProjConfigWrapper> projSetting_;
    LibraryNodeList mediaNodesList_;
    LibraryNodeList titleEffectList_;
    LibraryNodeList videoTransitionList_;
    LibraryNodeList videoEffectList_;
    LibraryNodeList audioEffectList_;
    LibraryNodeList glTitleEffect_;
    QTimer* autoSaveTimer_ = nullptr;  // child of this wrapper
    std::optional<double> lastAutoSave_;
    StartBlock startLoadFileProgressHandler_;
    UpdateBlock updateLoadFileProgressHandler_;
    EndBlock endLoadFileProgressHandler_;
    QStringList recordAudioWillLoad_;
    QStringList errorMessages_;
    // The resources the loading project lacks: where each is named among the errors and how many
    // of its uses failed (a transition at every joint is one resource, named once).
    struct MissingResource {
        qsizetype line = 0;
        int uses = 0;
    };
    QHash<QString, MissingResource> missingResources_;
    QList<ArchiveLeftOut> archiveLeftOut_;
    QStringList archiveErrors_;
    std::string archiveTarget_;  // the folder of the archive under way, written before it starts
    QList<LeftOutFile> importLeftOut_;      // of the import under way
    QList<LeftOutFile> lastImportLeftOut_;  // of the last one that ended
    QList<LeftOutFile> importNotes_;
    QList<LeftOutFile> lastImportNotes_;
    QString archivePath_;
    QString tempDirectory_;
    std::function<void()> saveCopyHandler_;
    bool copyRequested_ = false;
    std::function<QImage()> snapshotSource_;
    std::unique_ptr<QThreadPool> snapshotWriter_;  // one thread: the snapshots in the order asked
    // The error number of the last snapshot's failed write (0: written or none asked); set on the
    // snapshot thread, read once its writes are done.
    std::shared_ptr<std::atomic<int>> snapshotError_ = std::make_shared<std::atomic<int>>(0);

    mutable std::mutex atomicMutex_;  // guards the three fields below
    QString projURLToOpen_;
    std::error_code saveError_;
    std::shared_ptr<SaveWait> saveCondition_;

    // Callbacks inside a hop; the destructor turns the hops off and lets these finish first.
    std::atomic<int> hopsInFlight_{0};
    std::atomic<bool> closing_{false};
};
