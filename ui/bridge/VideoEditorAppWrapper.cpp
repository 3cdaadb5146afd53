// Start-up, accessors and the engine's callbacks of the application wrapper.
#include "bridge/VideoEditorAppWrapper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "app/CMacApplication.h"
#include "app/ProjectInfo.h"
#include "bridge/AppConfWrapper.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"
#include "util/AppBundleName.h"
#include "util/DNLogger.h"
#include "util/Localize.h"

namespace {

// The localised format with its first `placeholder` replaced by `text` (user text never becomes
// part of a format).
QString FormatWith(const QString& key, const char* placeholder, const QString& text) {
    // If the translated format lacks the placeholder, it comes back unchanged and the text is
    // dropped. With the format "Loading %@" and the text "clip.mov" the result is "Loading
    // clip.mov"; a "%@" inside the text itself stays as typed, because the replacement is not
    // scanned again.
    QString format = LocalizedString(key);
    const qsizetype at = format.indexOf(QLatin1String(placeholder));
    if (at >= 0) {
        format.replace(at, static_cast<qsizetype>(std::strlen(placeholder)), text);
    }
    return format;
}

// A null path gives a null string, and "/a/b/clip.mov" gives "clip.mov". The bytes are read as
// UTF-8.
QString LastPathComponent(const char* path) {
    if (path == nullptr) {
        return QString();
    }
    return QFileInfo(QString::fromUtf8(path)).fileName();
}

// The cast comes before the division so the fraction survives: 3 of 4 is 0.75. A total below 1
// can't be divided by and yields `uncounted`, which is -1.0 for plug-in and project loading and
// 0.0 for file import and archiving.
double Progress(const LoadProcessMsg& msg, double uncounted) {
    return msg.total >= 1 ? static_cast<double>(msg.current) / msg.total : uncounted;
}

}  // namespace

// ---- start-up ----

namespace {

// Written and read on the GUI thread only.
VideoEditorAppWrapper::StartFailure& StartFailureOfTheProcess() {
    // A function-local static outlives the wrapper that create() throws away on failure, so the
    // reason can still be read when no wrapper exists.
    static VideoEditorAppWrapper::StartFailure failure;
    return failure;
}

}  // namespace

// Construction just stores the arguments; start() does the work that can fail. On failure the
// half-started wrapper is destroyed here and the caller gets null, with the reason left for
// lastStartFailure().
std::unique_ptr<VideoEditorAppWrapper> VideoEditorAppWrapper::create(AppWrapperDelegate* delegate, Options options) {
    // Reset first, so that a failure from an earlier attempt is not reported after this one.
    StartFailureOfTheProcess() = {};
    std::unique_ptr<VideoEditorAppWrapper> wrapper(new VideoEditorAppWrapper(delegate, std::move(options)));
    if (!wrapper->start()) {
        return nullptr;
    }
    return wrapper;
}

VideoEditorAppWrapper::StartFailure VideoEditorAppWrapper::lastStartFailure() {
    return StartFailureOfTheProcess();
}

VideoEditorAppWrapper::VideoEditorAppWrapper(AppWrapperDelegate* delegate, Options options)
    : delegate_(delegate), options_(std::move(options)) {}

// Brings the engine up in a fixed order: name, hooks, callbacks, Init, then the values read back
// from the engine. On false, appHandle_ is null again.
bool VideoEditorAppWrapper::start() {
    QString name = options_.name;
    if (name.isEmpty()) {
        name = AppBundleName();
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Framewick");
    }
    CMacApplication::BridgeHooks hooks;
    // The QPointer turns null once the wrapper is gone, so a late notification is posted with a
    // null sender instead of a dangling one.
    QPointer<VideoEditorAppWrapper> self(this);
    hooks.postNotification = [self](const char* notification) {
        PostNotificationOnMainThread(QString::fromUtf8(notification), self.data());
    };
    // Once closing_ is set, a project cleared by the engine's own teardown no longer reaches
    // listeners of a wrapper that is being destroyed.
    hooks.willClearProject = [this] {
        if (!closing_.load()) {
            willClearProject();
        }
    };
    hooks.installPrefix = options_.installPrefix;
    hooks.alerts = options_.alerts;
    // The families are moved out of options_, so options_.families must not be relied on after
    // this line.
    appHandle_ = std::make_unique<CMacApplication>(name.toStdString(), std::move(hooks), std::move(options_.families));

    // Registered before Init, so that whatever Init reports already finds its handler. `this`
    // travels as the user pointer, and the static entry points cast it back.
    appHandle_->SetPluginLoadCallback(&PluginLoadCallback, this);
    appHandle_->SetProjectLoadCallback(&ProjectLoadCallback, this);
    appHandle_->SetLoadFailedCallback(&LoadFailedCallback, this);
    appHandle_->SetProjectSaveCallback(&ProjectSaveCallback, this);
    appHandle_->SetSaveFailedCallback(&SaveFailedCallback, this);
    appHandle_->SetLoadFileCallback(&LoadFileCallback, this);

    if (!appHandle_->Init(true)) {
        const CApplication::EnvironmentFailure& failure = appHandle_->GetEnvironmentFailure();
        // Without a folder there is nothing to describe, and lastStartFailure() keeps the blank
        // value set by create().
        if (!failure.folder.empty()) {
            StartFailureOfTheProcess() = {QString::fromStdString(failure.folder),
                                          QString::fromStdString(std::generic_category().message(failure.error)),
                                          failure.error};
        }
        // Set before the engine is destroyed, so callbacks arriving during its teardown are
        // dropped. The destructor runs afterwards with a null appHandle_, which is why it tests
        // the pointer.
        closing_.store(true);
        appHandle_.reset();
        return false;
    }
    tempDirectory_ = QString::fromStdString(appHandle_->GetTempPath());
    updateDefaultDuration();
    return true;
}

// The order matters: the timer and the snapshots stop first, then waiting engine threads are
// released, then the objects that use the engine go, and the engine itself goes last.
VideoEditorAppWrapper::~VideoEditorAppWrapper() {
    stopAutoSaveTimer();
    waitForSnapshots();
    // Engine threads waiting in a hop need the GUI thread once more; later events are dropped, so
    // the engine's workers can be joined while this thread waits.
    closing_.store(true);
    // Handling events lets the queued hops run; they see closing_, skip their handlers and return,
    // and the waiting threads then lower the count. Merely sleeping here would deadlock, since
    // those threads wait for this one.
    while (hopsInFlight_.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (appHandle_) {
        clearWatcher();
    }
    // The timeline wrapper lets go of the engine's timeline before the engine goes.
    destroyTimelineWrapper();
    appHandle_.reset();
}

// ---- accessors ----

AppConfWrapper* VideoEditorAppWrapper::appSetting() {
    // Built on first use, because the configuration belongs to the engine. Before the engine
    // exists the result is null, and callers must expect that.
    if (!appSettingWrapper_ && appHandle_) {
        appSettingWrapper_ = std::make_unique<AppConfWrapper>(appHandle_->GetConfigurations(), baseFolder());
    }
    return appSettingWrapper_.get();
}

QString VideoEditorAppWrapper::baseFolder() const {
    if (!appHandle_) {
        return QString();
    }
    return QString::fromStdString(appHandle_->GetMoviesPath() + "/" + appHandle_->GetName());
}

// Null stands for two cases: an index past the end, and a node that is not an ILibraryGroup.
std::shared_ptr<ILibraryGroup> VideoEditorAppWrapper::mediaGroup(size_t index) const {
    if (index >= static_cast<size_t>(mediaNodesList_.size())) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<ILibraryGroup>(mediaNodesList_[static_cast<qsizetype>(index)]);
}

QString VideoEditorAppWrapper::projURLToOpen() const {
    // atomicMutex_ guards projURLToOpen_, saveError_ and saveCondition_, which are reached from
    // more than one thread. The getters return copies, so nothing refers to the guarded members
    // once the lock is released.
    std::lock_guard<std::mutex> guard(atomicMutex_);
    return projURLToOpen_;
}

void VideoEditorAppWrapper::setProjURLToOpen(const QString& path) {
    std::lock_guard<std::mutex> guard(atomicMutex_);
    projURLToOpen_ = path;
}

std::error_code VideoEditorAppWrapper::saveError() const {
    std::lock_guard<std::mutex> guard(atomicMutex_);
    return saveError_;
}

void VideoEditorAppWrapper::setSaveError(std::error_code error) {
    std::lock_guard<std::mutex> guard(atomicMutex_);
    saveError_ = error;
}

// The caller receives its own shared_ptr, so the wait object stays alive while it is being
// signalled, even if the member is reset meanwhile.
std::shared_ptr<VideoEditorAppWrapper::SaveWait> VideoEditorAppWrapper::saveCondition() const {
    std::lock_guard<std::mutex> guard(atomicMutex_);
    return saveCondition_;
}

// Returns seconds. The steady clock never runs backwards but starts at an arbitrary point, so
// differences between two calls are meaningful and a single value is not a time of day.
double VideoEditorAppWrapper::now() const {
    if (options_.clock) {
        return options_.clock();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- project state ----

bool VideoEditorAppWrapper::hasProject() const { return appHandle_ && appHandle_->GetCurrentProject() != nullptr; }

bool VideoEditorAppWrapper::needSaveProject() const { return appHandle_ && appHandle_->IsProjectModified(); }

void VideoEditorAppWrapper::setNeedSaveProject(bool modified) {
    if (appHandle_) {
        appHandle_->SetProjectModified(modified);
    }
}

// A null string covers no engine, no project and a project without a name alike.
QString VideoEditorAppWrapper::projectName() const {
    const ProjectInfo* project = appHandle_ ? appHandle_->GetCurrentProject() : nullptr;
    if (project == nullptr || project->name.empty()) {
        return QString();
    }
    return QString::fromStdString(project->name);
}

QString VideoEditorAppWrapper::projectBundlePath() const {
    const ProjectInfo* project = appHandle_ ? appHandle_->GetCurrentProject() : nullptr;
    if (project == nullptr || project->projectFile.empty()) {
        return QString();
    }
    // The bundle is the folder that holds the project file: "/m/Trip/a.proj" gives "/m/Trip".
    const QString folder = QFileInfo(QString::fromStdString(project->projectFile)).path();
    return folder.isEmpty() ? QString() : folder;
}

QString VideoEditorAppWrapper::projectFilePath() const {
    const ProjectInfo* project = appHandle_ ? appHandle_->GetCurrentProject() : nullptr;
    return project != nullptr ? QString::fromStdString(project->projectFile) : QString();
}

// Settings hold seconds and the engine takes milliseconds, hence the factor 1000 on all three
// values.
void VideoEditorAppWrapper::updateDefaultDuration() {
    AppConfWrapper* settings = appSetting();
    if (settings == nullptr) {
        return;
    }
    double photo = settings->getConfigureValue(QStringLiteral("VideoEditorPhotoDuration"), AppConfWrapper::kNumber)
                       .toDouble();
    // A missing setting reads as 0.0 and so falls under the limit too. The default of 5.0 is
    // written back, so the settings and the engine agree, and the engine receives 5000.
    if (photo < 0.1) {
        photo = 5.0;
        settings->setConfigureValue(photo, QStringLiteral("VideoEditorPhotoDuration"));
    }
    appHandle_->SetDefaultImageDuration(photo * 1000.0);
    const double effect =
        settings->getConfigureValue(QStringLiteral("VideoEditorEffectDuration"), AppConfWrapper::kNumber).toDouble();
    appHandle_->SetDefaultVideoEffectDuration(effect * 1000.0);
    const double transition =
        settings->getConfigureValue(QStringLiteral("VideoEditorTransitionDuration"), AppConfWrapper::kNumber)
            .toDouble();
    appHandle_->SetDefaultVideoTransitionDuration(transition * 1000.0);
}

// ---- hops ----

bool VideoEditorAppWrapper::hopSync(const std::function<void()>& handler) {
    // Queuing to the GUI thread and waiting for it from that same thread would never end, so the
    // handler is called directly.
    if (IsGuiThread()) {
        if (!closing_.load()) {
            handler();
        }
        return true;
    }
    // Counted before the closing flag is read: the destructor waits for every counted hop.
    hopsInFlight_.fetch_add(1);
    // Stays false when closing has begun and nothing was dispatched.
    bool ran = false;
    if (!closing_.load()) {
        // The handler can be captured by reference because this call blocks until the GUI thread
        // is done with it. closing_ is tested again inside, since the destructor may have started
        // between queuing and running.
        ran = DispatchSyncToMain([this, &handler] {
            if (!closing_.load()) {
                handler();
            }
        });
    }
    // Must stay the last use of the object here: once the count reaches zero the destructor may
    // move on.
    hopsInFlight_.fetch_sub(1);
    return ran;
}

void VideoEditorAppWrapper::hopAsync(std::function<void(VideoEditorAppWrapper*)> handler) {
    // The caller does not wait, so the wrapper may be gone when the event runs. The check and the
    // wrapper's destruction both belong to the GUI thread, so the pointer can't die between the
    // test and the call. Handlers take the wrapper as a parameter instead of capturing `this`.
    QPointer<VideoEditorAppWrapper> guard(this);
    DispatchAsyncToMain([guard, handler = std::move(handler)] {
        if (guard && !guard->closing_.load()) {
            handler(guard.data());
        }
    });
}

// ---- callback entry points ----

void VideoEditorAppWrapper::PluginLoadCallback(const LoadProcessMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr) {
        return;
    }
    // The copy is shallow: its text pointers still belong to the engine. That holds because
    // hopSync keeps the engine thread waiting until the handler returns; an asynchronous hop would
    // need the strings copied.
    const LoadProcessMsg copy = *msg;
    self->hopSync([self, &copy] { self->pluginLoadProcess(copy); });
}

void VideoEditorAppWrapper::ProjectLoadCallback(const LoadProcessMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr) {
        return;
    }
    const LoadProcessMsg copy = *msg;
    self->hopSync([self, &copy] { self->projectLoadProcess(copy); });
}

void VideoEditorAppWrapper::LoadFailedCallback(const LoadErrorMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr) {
        return;
    }
    const LoadErrorMsg copy = *msg;
    self->hopSync([self, &copy] { self->loadFailedCallback(copy); });
}

void VideoEditorAppWrapper::LoadFileCallback(const LoadProcessMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr) {
        return;
    }
    // On the GUI thread the hop runs inline instead of waiting for itself.
    const LoadProcessMsg copy = *msg;
    self->hopSync([self, &copy] { self->loadFileCallback(copy); });
}

void VideoEditorAppWrapper::ProjectSaveCallback(const SaveProcessMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr || self->closing_.load()) {
        return;
    }
    // The second field is set to null because this copy may outlive the engine's message in a
    // queued hop.
    const SaveProcessMsg copy{msg->process, nullptr};
    // While a wait object is set, the outcome goes to the waiter and the delegate is not told from
    // here. The begin message is swallowed, and SP_END wakes the waiter.
    if (std::shared_ptr<SaveWait> wait = self->saveCondition()) {
        if (copy.process == SP_END) {
            wait->signal();
        }
        return;
    }
    if (IsGuiThread()) {
        self->projectSaveProcess(copy);
        return;
    }
    // Queued without waiting, so the save thread isn't held up by the GUI.
    self->hopAsync([copy](VideoEditorAppWrapper* wrapper) { wrapper->projectSaveProcess(copy); });
}

void VideoEditorAppWrapper::SaveFailedCallback(const SaveErrorMsg* msg, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (msg == nullptr || self == nullptr || self->closing_.load()) {
        return;
    }
    // Only the kind and the error number travel; the path belongs to the save thread.
    const SaveErrorMsg copy{msg->error, nullptr, msg->errorNumber};
    // A failure counts as the archive's when the path equals the archive target and an archive is
    // running. The comparison has to happen here, because the path is not carried into the hop.
    if (msg->path != nullptr && !self->archiveTarget_.empty() && self->archiveTarget_ == msg->path &&
        self->appHandle_->IsArchiving()) {
        // The archive's own project file: the archive fails, the project's save is not concerned.
        self->hopAsync([copy](VideoEditorAppWrapper* wrapper) {
            wrapper->archiveErrors_.push_back(
                FormatWith(QStringLiteral("The archived project file cannot be written: %@"), "%@",
                           QString::fromStdString(SaveErrorFrom(copy).message())));
        });
        return;
    }
    if (std::shared_ptr<SaveWait> wait = self->saveCondition()) {
        // Stored before the signal, so that the woken thread finds the error already in place.
        self->setSaveError(SaveErrorFrom(copy));
        wait->signal();
        return;
    }
    if (IsGuiThread()) {
        self->projectSaveProcessFailed(copy);
        return;
    }
    self->hopAsync([copy](VideoEditorAppWrapper* wrapper) { wrapper->projectSaveProcessFailed(copy); });
}

std::error_code VideoEditorAppWrapper::SaveErrorFrom(const SaveErrorMsg& msg) {
    // A failure without a system error still fails: it reads as an input/output error.
    const int number = msg.errorNumber != 0 ? msg.errorNumber : EIO;
    return std::error_code(number, std::generic_category());
}

// ---- handlers ----

void VideoEditorAppWrapper::pluginLoadProcess(const LoadProcessMsg& msg) {
    switch (msg.process) {
    case LP_LOAD_PLUGIN_BEGIN:
        if (delegate_ != nullptr) {
            delegate_->appWrapperStartLoadPlugin(this);
        }
        break;
    case LP_LOAD_PLUGIN: {
        QString message;
        // A null message leaves the string null, an empty one gives an empty string that is not
        // null, and "Blur" gives "Loading Blur..." in the untranslated format.
        if (msg.message != nullptr) {
            message = msg.message[0] == '\0'
                          ? QStringLiteral("")
                          : FormatWith(QStringLiteral("Loading %s..."), "%s", QString::fromUtf8(msg.message));
        }
        if (delegate_ != nullptr) {
            delegate_->appWrapperLoadPluginProgress(this, Progress(msg, -1.0), message);
        }
        break;
    }
    case LP_LOAD_PLUGIN_END:
        // The effect data is parsed before the delegate hears of the end, so the delegate can use
        // it in its callback.
        parseEffectData();
        if (delegate_ != nullptr) {
            delegate_->appWrapperFinishedLoadPlugin(this);
        }
        break;
    default:
        break;
    }
}

void VideoEditorAppWrapper::projectLoadProcess(const LoadProcessMsg& msg) {
    switch (msg.process) {
    case LP_LOAD_PROJECT_BEGIN:
        // Both are cleared together: missingResources_ stores positions in errorMessages_, and
        // these would point at the wrong lines if one list outlived the other.
        errorMessages_.clear();
        missingResources_.clear();
        if (loadProjDelegate_ != nullptr) {
            loadProjDelegate_->appWrapperStartLoadProject(this);
        }
        break;
    case LP_LOAD_PROJECT: {
        QString label;
        // The range test relies on the order of the enum values: a step added between these two is
        // labelled as media loading.
        if (msg.subProcess >= LSP_LOAD_FILE && msg.subProcess <= LSP_LOAD_PROJECT_FILE) {
            label = LocalizedString(QStringLiteral("Loading media files"));
        } else if (msg.subProcess == LSP_LOAD_TIMELINE) {
            label = LocalizedString(QStringLiteral("Create timeline"));
        } else if (msg.subProcess == LSP_LOAD_TRACK) {
            label = LocalizedString(QStringLiteral("Create track"));
        } else if (msg.subProcess == LSP_LOAD_RES) {
            label = LocalizedString(QStringLiteral("Add resource"));
        }
        // A named file replaces the label of the step: "/a/clip.mov" shows as "Loading clip.mov".
        if (msg.message != nullptr && msg.message[0] != '\0') {
            label = FormatWith(QStringLiteral("Loading %@"), "%@", LastPathComponent(msg.message));
        }
        if (loadProjDelegate_ != nullptr) {
            loadProjDelegate_->appWrapperLoadProjectProgress(this, Progress(msg, -1.0), label);
        }
        break;
    }
    case LP_LOAD_PROJECT_END: {
        const bool succeeded = appHandle_->IsProjectLoadSucceeded();
        if (succeeded) {
            // The load thread waits for this report: the player takes the project's settings here,
            // on its own thread.
            if (ProjectInfo* project = appHandle_->GetCurrentProject()) {
                project->ApplyLoadedPlayerSettings();
            }
            openProjectDidFinished();
            if (loadProjDelegate_ != nullptr) {
                loadProjDelegate_->appWrapperFinishedLoadProject(this, errorMessages_, true);
            }
            break;
        }
        // The load thread still holds the loading flag while it reports the end, and a project
        // cannot close while loading: the failed project is closed once the thread has let go,
        // and only then is the editor told.
        hopAsync([](VideoEditorAppWrapper* wrapper) {
            // The loop handles no events, so the load thread must not need another synchronous hop
            // between reporting the end and dropping the loading flag.
            while (wrapper->appHandle_->IsLoading()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            wrapper->openProjectDidFinished();
            wrapper->closeProject();
            if (wrapper->loadProjDelegate_ != nullptr) {
                wrapper->loadProjDelegate_->appWrapperFinishedLoadProject(wrapper, wrapper->errorMessages_, false);
            }
        });
        break;
    }
    default:
        break;
    }
}

void VideoEditorAppWrapper::loadFailedCallback(const LoadErrorMsg& msg) {
    const QString message = msg.message != nullptr ? QString::fromUtf8(msg.message) : QString("");
    switch (msg.process) {
    case LP_LOAD_FILE:
        DNRoughLog("load file failed: %d:%d %s", static_cast<int>(msg.process), static_cast<int>(msg.subProcess),
                   msg.message != nullptr ? msg.message : "");
        // A failed file adds two lines, first the short name and then the message in full.
        errorMessages_.push_back(
            FormatWith(QStringLiteral("Failed loading %@"), "%@", LastPathComponent(msg.message)));
        errorMessages_.push_back(message);
        // Collected per import; loadFileCallback publishes the list when the import ends.
        importLeftOut_.push_back({message, msg.reason != nullptr ? QString::fromUtf8(msg.reason) : QString()});
        break;
    case LP_LOAD_PROJECT: {
        DNRoughLog("Load project Error: %d:%d %s", static_cast<int>(msg.process), static_cast<int>(msg.subProcess),
                   msg.message != nullptr ? msg.message : "");
        QString text = QStringLiteral("");
        if (msg.subProcess == LSP_LOAD_TIMELINE) {
            text = FormatWith(QStringLiteral("Failed loading timeline %@"), "%@", message);
        } else if (msg.subProcess == LSP_LOAD_TRACK) {
            text = FormatWith(QStringLiteral("Failed loading track %@"), "%@", message);
        } else if (msg.subProcess == LSP_LOAD_RES) {
            text = FormatWith(QStringLiteral("Failed loading resource %@"), "%@", message);
        } else if (msg.subProcess >= LSP_LOAD_FILE && msg.subProcess <= LSP_LOAD_PROJECT_FILE) {
            text = FormatWith(QStringLiteral("Failed loading %@"), "%@", message);
        }
        // Why, when the engine says (a file it cannot read: permission denied, not a regular file,
        // no stream).
        if (msg.reason != nullptr && msg.reason[0] != '\0' && !text.isEmpty()) {
            text += QStringLiteral(": ") + QString::fromUtf8(msg.reason);
        }
        if (msg.subProcess == LSP_LOAD_RES) {
            // Each use of a missing resource reports it: the resource is named once, with the
            // number of its uses once there are several.
            MissingResource& missing = missingResources_[text];
            // The first use makes the count 1 and falls through to add the line. The third makes
            // it 3 and rewrites that line with " (3 uses)" at its end, without adding another.
            if (++missing.uses > 1) {
                if (missing.line < errorMessages_.size()) {
                    errorMessages_[missing.line] =
                        text + LocalizedString(QStringLiteral(" (%1 uses)")).arg(missing.uses);
                }
                break;
            }
            // Taken before the push below, so it is the index the new line will get: with two
            // lines present it is 2.
            missing.line = errorMessages_.size();
        }
        errorMessages_.push_back(text);
        break;
    }
    case LP_ARCHIVE_FIEL:
        // Kept so that the end of the archive reports the run's real result: a clip left out is
        // named in a completed archive, a document that could not be made fails it.
        if (msg.source != nullptr) {
            archiveLeftOut_.push_back({msg.title != nullptr ? QString::fromUtf8(msg.title) : QString(),
                                       QString::fromUtf8(msg.source),
                                       msg.reason != nullptr ? QString::fromUtf8(msg.reason) : QString()});
        } else {
            archiveErrors_.push_back(FormatWith(QStringLiteral("The project holds no %@ to archive."), "%@", message));
        }
        break;
    default:
        break;
    }
}

namespace {

// The note the import made on the media file a resource stands for.
QString ImportNoteOf(GraphicItem* item) {
    // dynamic_cast accepts null, so a message without an item simply has no note. A subtitle
    // resource is not a media file itself and is asked for the one it refers to.
    const MediaFileResource* media = dynamic_cast<MediaFileResource*>(item);
    if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(item)) {
        media = subtitle->GetMediaFile();
    }
    return media != nullptr ? QString::fromStdString(media->GetImportNote()) : QString();
}

}  // namespace

// Serves two runs, file import and archiving, which share the engine's callback but keep separate
// lists.
void VideoEditorAppWrapper::loadFileCallback(const LoadProcessMsg& msg) {
    switch (msg.process) {
    case LP_LOAD_FILE_BEGIN:
        importLeftOut_.clear();
        importNotes_.clear();
        if (startLoadFileProgressHandler_) {
            startLoadFileProgressHandler_();
        }
        break;
    case LP_LOAD_FILE:
        // Files without a note are skipped, so importNotes_ names just those the import had
        // something to say about.
        if (const QString note = ImportNoteOf(msg.item); !note.isEmpty()) {
            importNotes_.push_back({msg.message != nullptr ? QString::fromUtf8(msg.message) : QString(), note});
        }
        if (updateLoadFileProgressHandler_) {
            updateLoadFileProgressHandler_(msg.message != nullptr ? QString::fromUtf8(msg.message) : QString(),
                                           Progress(msg, 0.0));
        }
        break;
    case LP_LOAD_FILE_END:
        // The results are moved to the "last" lists before the end handler is scheduled, so they
        // are complete when it runs and stay put while a following import fills the working lists.
        lastImportLeftOut_ = importLeftOut_;
        importLeftOut_.clear();
        lastImportNotes_ = importNotes_;
        importNotes_.clear();
        if (endLoadFileProgressHandler_) {
            // The file window stays up a moment after the last file; the GUI thread goes on.
            QTimer::singleShot(options_.endPauseMs, this, [end = endLoadFileProgressHandler_] { end(); });
        }
        break;
    case LP_ARCHIVE_BEGIN:
        archiveLeftOut_.clear();
        archiveErrors_.clear();
        if (loadProjDelegate_ != nullptr) {
            loadProjDelegate_->appWrapperStartArchiveProject(this);
        }
        break;
    case LP_ARCHIVE_FIEL:
        if (loadProjDelegate_ != nullptr) {
            const QString message = msg.message != nullptr
                                        ? FormatWith(QStringLiteral("Archive %s"), "%s", QString::fromUtf8(msg.message))
                                        : QString();
            loadProjDelegate_->appWrapperArchiveProgress(this, Progress(msg, 0.0), message);
        }
        break;
    case LP_ARCHIVE_END:
        // Here the delegate, the path and the errors are read when the timer fires, not now. An
        // archive write failure still queued from the save thread can therefore be counted if it
        // arrives during the pause.
        QTimer::singleShot(options_.endPauseMs, this, [this] {
            if (loadProjDelegate_ != nullptr) {
                loadProjDelegate_->appWrapperFinishedArchiveProject(this, archivePath_, archiveErrors_.isEmpty());
            }
        });
        break;
    default:
        break;
    }
}

void VideoEditorAppWrapper::projectSaveProcess(const SaveProcessMsg& msg) {
    switch (msg.process) {
    case SP_BEGIN:
        // Clears the previous result, so an old failure isn't taken for this save's.
        setSaveError({});
        if (delegate_ != nullptr) {
            delegate_->appWrapperStartSaveProject(this);
        }
        break;
    case SP_END:
        // An error_code converts to true when its value is not zero, so the branch is taken only
        // when the snapshot failed.
        if (const std::error_code snapshot = snapshotError()) {
            // The project file is written but its snapshot is not: the save did not do all of it.
            projectSaveProcessFailed({SPE_SAVE_PROJECT_ERROR, nullptr, snapshot.value()});
            break;
        }
        if (delegate_ != nullptr) {
            delegate_->appWrapperFinishedSaveProject(this, true, {});
        }
        break;
    default:
        break;
    }
}

void VideoEditorAppWrapper::projectSaveProcessFailed(const SaveErrorMsg& msg) {
    // Every kind fails the save: a folder that cannot be made or a file that cannot be copied
    // loses the project as surely as a failed write.
    const std::error_code error = SaveErrorFrom(msg);
    // Stored before the delegate is called, so saveError() already agrees with the error passed to
    // it.
    setSaveError(error);
    if (delegate_ != nullptr) {
        delegate_->appWrapperFinishedSaveProject(this, false, error);
    }
}
