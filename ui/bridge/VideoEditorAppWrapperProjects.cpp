// The project commands of the application wrapper: new, open, save, save as, archive, close, the
// question before a project is dropped, the autosave timer and quit.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/AlertService.h"
#include "app/CMacApplication.h"
#include "app/NewProjectSettings.h"
#include "app/ProjectJson.h"
#include "base/AtomicFile.h"
#include "base/FileUtil.h"
#include "model/MainTimeline.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "util/MainThread.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "util/DNLogger.h"
#include "util/Localize.h"

namespace {

constexpr const char* kRecentDocumentsKey = "RecentDocumentFolders";
constexpr int kRecentDocumentsLimit = 10;
// The default track kinds' total height: more room than this gets every default track.
constexpr double kDefaultTracksHeight = 380.0;

QString Dotted(const char* extension) { return QStringLiteral(".") + QString::fromLatin1(extension); }

// The canonical form of a path (symbolic links and "." / ".." resolved); the cleaned absolute
// path when it does not exist.
QString CanonicalPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// True when `inner` is `outer` or lies below it, compared by whole path components.
bool IsSameOrBelow(const QString& inner, const QString& outer) {
    if (inner == outer) {
        return true;
    }
    const QString prefix = outer.endsWith('/') ? outer : outer + '/';
    return inner.startsWith(prefix);
}

std::string SettingText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return value.toString().toStdString();
    }
    return QString::number(value.toDouble(), 'g', 17).toStdString();
}

QByteArray SettingsText(const QVariantMap& settings) {
    QStringList parts;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        parts.push_back(it.key() + "=" + it.value().toString());
    }
    return parts.join(QStringLiteral(", ")).toUtf8();
}

}  // namespace

// ---- new and open ----

bool VideoEditorAppWrapper::newProject(const QVariantMap& settings) {
    DNRoughLog("new project: %s", SettingsText(settings).constData());
    if (!alertChangeProject()) {
        return false;
    }
    int compact = 0;
    if (loadProjDelegate_ != nullptr) {
        if (const std::optional<double> height = loadProjDelegate_->heightOfTimelineArea(this)) {
            compact = *height > kDefaultTracksHeight ? 0 : 1;
        }
    }
    appHandle_->GetMainTimeline()->SetCompactTrackLayout(compact);

    NewProjectSettings engineSettings;
    if (settings.contains(QStringLiteral("name"))) {
        engineSettings.name = settings.value(QStringLiteral("name")).toString().toStdString();
    }
    if (settings.contains(QStringLiteral("resolution"))) {
        const QVariant resolution = settings.value(QStringLiteral("resolution"));
        if (resolution.typeId() == QMetaType::QSize) {
            const QSize size = resolution.toSize();
            engineSettings.resolution = QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()).toStdString();
        } else {
            engineSettings.resolution = resolution.toString().toStdString();
        }
    }
    if (settings.contains(QStringLiteral("color"))) {
        const QColor color = settings.value(QStringLiteral("color")).value<QColor>();
        engineSettings.color = NewProjectSettings::Color{color.redF(), color.greenF(), color.blueF()};
    }
    if (settings.contains(QStringLiteral("framerate"))) {
        engineSettings.framerate = SettingText(settings.value(QStringLiteral("framerate")));
    }
    if (settings.contains(QStringLiteral("path"))) {
        engineSettings.path = settings.value(QStringLiteral("path")).toString().toStdString();
    }
    // A failure's reason (the save-failed event of the first write) is left in saveError().
    setSaveError({});
    const bool result = appHandle_->NewProject(engineSettings);
    if (result) {
        makeProjectSettings();
        if (ProjectInfo* project = appHandle_->GetCurrentProject()) {
            addToRecentMenu(QString::fromStdString(project->folder));
        }
        mediaNodesList_.clear();
        finishProjectSetup();
    }
    DNRoughLog("did new project: %s", SettingsText(settings).constData());
    return result;
}

void VideoEditorAppWrapper::makeProjectSettings() {
    projSetting_ = ProjConfigWrapper::create(appHandle_->GetCurrentProject());
}

void VideoEditorAppWrapper::finishProjectSetup() {
    parseResourceData();
    setupTimelineWrapper();
    watchLists();
    if (IsGuiThread()) {
        startupTimerForAutoSave();
    } else {
        hopAsync([](VideoEditorAppWrapper* wrapper) { wrapper->startupTimerForAutoSave(); });
    }
}

bool VideoEditorAppWrapper::openProject(const QString& givenPath) {
    pauseMainPlayer();
    if (givenPath.isEmpty() || !QFileInfo::exists(givenPath)) {
        return false;
    }
    DNRoughLog("open Project: %s", givenPath.toUtf8().constData());
    QString path = CanonicalPath(givenPath);
    if (const ProjectInfo* open = appHandle_->GetCurrentProject()) {
        if (IsSameOrBelow(CanonicalPath(QString::fromStdString(open->projectFile)), path)) {
            return true;
        }
    }
    // A project file outside a project folder is opened where it is: the user's folder is never
    // moved or renamed.
    if (!alertChangeProject()) {
        return false;
    }
    if (path.endsWith(Dotted(GetProjectBundleExtension())) && QFileInfo(path).isDir()) {
        const QString expected = path + "/" + QFileInfo(path).completeBaseName() + Dotted(GetProjectFileExtension());
        QString found;
        if (QFileInfo(expected).isFile()) {
            found = expected;
        } else {
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(path.toStdString(), ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                const std::string name = it->path().filename().string();
                const std::string suffix = Dotted(GetProjectFileExtension()).toStdString();
                if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    found = QString::fromStdString(it->path().string());
                    break;
                }
            }
        }
        if (found.isEmpty()) {
            return false;
        }
        path = found;
    }
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    // A project another live program holds: two programs saving one file overwrite each other's
    // work, so the person chooses. Its backup copy is that program's own: no restore is offered.
    // Opened anyway, the project's lock is this program's from then on (the next program hears of
    // this one); opened for a copy, the lock stays with the other program.
    ProjectLockHolder holder;
    bool heldElsewhere = false;
    copyRequested_ = false;
    if (CApplication::InspectProjectLock(path.toStdString(), &holder) == ProjectLockState::kLive) {
        const int answer = askAboutProjectOpenElsewhere(path, holder);
        if (answer != 1000 && answer != 1001) {
            return false;
        }
        heldElsewhere = true;
        copyRequested_ = answer == 1000;
    }
    const bool restore = !heldElsewhere && restoreBackupIfAsked(path.toStdString());

    addToRecentMenu(path);
    clearWatcher();
    mediaNodesList_.clear();
    // A restore is the one load of the project, from its backup: nothing of an earlier load of the
    // file is left for the library or the timeline to show. The backup stays until the project is
    // saved or closed, so that a second crash before the next save loses nothing either.
    if (copyRequested_) {
        appHandle_->OpenNextWithoutLock();
    }
    const bool result = restore ? appHandle_->OpenProjectFromAutosave(path.toStdString())
                                : appHandle_->OpenProject(path.toStdString());
    makeProjectSettings();
    if (!result) {
        copyRequested_ = false;
    }
    return result;
}

int VideoEditorAppWrapper::askAboutProjectOpenElsewhere(const QString& projectFile, const ProjectLockHolder& holder) {
    QString bundle = QFileInfo(projectFile).absolutePath();
    bundle = QFileInfo(bundle).fileName();
    const QString who = LocalizedString(QStringLiteral("%1 on %2, process %3, since %4"))
                            .arg(QString::fromStdString(holder.user.empty() ? std::string("?") : holder.user),
                                 QString::fromStdString(holder.host), QString::number(holder.pid),
                                 QString::fromStdString(holder.time));
    QString text = LocalizedString(QStringLiteral("\"%1\" is open in another program (%2).")).arg(bundle, who) + "\n";
    if (holder.host != ProjectLock::Self().host) {
        // Nothing here tells whether that program still runs: after a crash there the lock stays.
        text += LocalizedString(QStringLiteral("It was opened on another computer; if it no longer runs there (after a "
                                               "crash), open the project anyway.")) +
                "\n";
    }
    text += LocalizedString(QStringLiteral("Two programs saving the same project overwrite each other's changes. Open a "
                                           "copy to go on under a new name, or open the project anyway: this program "
                                           "then holds it."));
    DNRoughLog("project open elsewhere: %s (%s)", projectFile.toUtf8().constData(), who.toUtf8().constData());
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Open a Copy...")).toStdString(),
                                              LocalizedString(QStringLiteral("Open Anyway")).toStdString(),
                                              LocalizedString(QStringLiteral("Cancel")).toStdString()};
    return options_.alerts != nullptr ? options_.alerts->RunModal(text.toStdString(), buttons) : 1002;
}

void VideoEditorAppWrapper::runRequestedCopy() {
    if (!copyRequested_) {
        return;
    }
    copyRequested_ = false;
    if (saveCopyHandler_ && hasProject()) {
        saveCopyHandler_();
    }
}

bool VideoEditorAppWrapper::askBeforeReplacingAChangedFile() {
    const ProjectInfo* project = appHandle_->GetCurrentProject();
    const QString name = project != nullptr ? QString::fromStdString(GetLastPathComponent(project->projectFile)) : QString();
    const QString text =
        LocalizedString(QStringLiteral("The project file \"%1\" was changed by another program after it was opened here."))
            .arg(name) +
        "\n" + LocalizedString(QStringLiteral("Saving replaces those changes with the project as it is here."));
    DNRoughLog("project file changed elsewhere: %s", name.toUtf8().constData());
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Cancel")).toStdString(),
                                              LocalizedString(QStringLiteral("Save Anyway")).toStdString()};
    return options_.alerts != nullptr && options_.alerts->RunModal(text.toStdString(), buttons) == 1001;
}

bool VideoEditorAppWrapper::restoreBackupIfAsked(const std::string& projectFile) {
    const QString backup = QString::fromStdString(projectFile + ".autosave");
    if (!QFileInfo::exists(backup)) {
        return false;
    }
    const std::string question = LocalizedString(
        QStringLiteral("The project didn't close correctly, do you want to restore the project from the backup "
                       "project file?")).toStdString();
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Restore")).toStdString(),
                                              LocalizedString(QStringLiteral("Cancel")).toStdString()};
    const int answer = options_.alerts != nullptr ? options_.alerts->RunModal(question, buttons) : 1000;
    if (answer == 1000) {
        return true;
    }
    QFile::remove(backup);
    return false;
}

bool VideoEditorAppWrapper::openLaunchedProject() {
    const QString path = projURLToOpen();
    const bool result = openProject(path);
    setProjURLToOpen(QString());
    return result;
}

void VideoEditorAppWrapper::openProjectDidFinished() { finishProjectSetup(); }

// ---- the question before a project is dropped ----

bool VideoEditorAppWrapper::alertChangeProject() {
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->endOpenGesture();  // a move still open counts among the changes asked about
    }
    if (!hasProject() || !needSaveProject()) {
        return true;
    }
    const std::string text =
        (LocalizedString(QStringLiteral("Do you want to save the changes you made to this project?")) + "\n" +
         LocalizedString(QStringLiteral("Your changes will be lost if you don't save them.")))
            .toStdString();
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Save")).toStdString(),
                                              LocalizedString(QStringLiteral("Cancel")).toStdString(),
                                              LocalizedString(QStringLiteral("Don't Save")).toStdString()};
    const int answer = options_.alerts != nullptr ? options_.alerts->RunModal(text, buttons) : 1000;
    switch (answer) {
    case 1000: {
        if (saveProject(true)) {
            return true;
        }
        // The changes are not on disk: the user hears why and the project stays (a save the user
        // called off was answered already).
        const std::error_code error = saveError();
        if (options_.alerts != nullptr && error != std::errc::operation_canceled) {
            const QString message = LocalizedString(QStringLiteral("The project could not be saved.")) + "\n" +
                                    QString::fromStdString(error.message());
            options_.alerts->RunModal(message.toStdString(), {LocalizedString(QStringLiteral("OK")).toStdString()});
        }
        return false;
    }
    case 1001:
        // The distributed "StopWatchMe" notice has no listener on this platform.
        return false;
    case 1002:
        setNeedSaveProject(false);
        return true;
    default:
        return true;
    }
}

// ---- recent documents ----

void VideoEditorAppWrapper::addToRecentMenu(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QString bundle = Dotted(GetProjectBundleExtension());
    QString folder;
    if (path.endsWith(bundle)) {
        folder = path;
    } else if (path.endsWith(Dotted(GetProjectFileExtension()))) {
        const qsizetype at = path.indexOf(bundle);
        if (at >= 0) {
            folder = path.left(at + bundle.size());
        }
    }
    if (folder.isEmpty()) {
        return;
    }
    QSettings settings;
    QStringList folders = settings.value(QLatin1String(kRecentDocumentsKey)).toStringList();
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > kRecentDocumentsLimit) {
        folders.removeLast();
    }
    settings.setValue(QLatin1String(kRecentDocumentsKey), folders);
}

QStringList VideoEditorAppWrapper::recentDocumentFolders() const {
    return QSettings().value(QLatin1String(kRecentDocumentsKey)).toStringList();
}

// ---- save ----

void VideoEditorAppWrapper::writeSnapshot() {
    snapshotError_->store(0);
    const ProjectInfo* project = appHandle_->GetCurrentProject();
    if (!snapshotSource_ || project == nullptr || project->folder.empty()) {
        return;
    }
    // The picture is taken here, where the preview draws; its encoding and its flushed write take
    // many times longer and run on the snapshot thread, so that the window goes on at once.
    const QImage image = snapshotSource_();
    if (image.isNull()) {
        return;
    }
    const std::string path = project->folder + "/" + project->name + ".png";
    if (!snapshotWriter_) {
        snapshotWriter_ = std::make_unique<QThreadPool>();
        snapshotWriter_->setMaxThreadCount(1);
    }
    snapshotWriter_->start([image, path, failure = snapshotError_] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            return;
        }
        int error = 0;
        if (!AtomicWriteFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())), &error)) {
            DNRoughLog("snapshot not written: %s (errno %d)", path.c_str(), error);
            failure->store(error != 0 ? error : EIO);
        }
    });
}

std::error_code VideoEditorAppWrapper::snapshotError() {
    waitForSnapshots();
    const int error = snapshotError_->load();
    return error != 0 ? std::error_code(error, std::generic_category()) : std::error_code();
}

void VideoEditorAppWrapper::waitForSnapshots() {
    if (snapshotWriter_) {
        snapshotWriter_->waitForDone();
    }
}

bool VideoEditorAppWrapper::saveProject(bool wait) {
    if (!hasProject()) {
        return false;
    }
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->endOpenGesture();  // the project saved is the one the user sees
    }
    writeSnapshot();
    {
        // A save that has reported its end may still be finishing on its thread; this one starts
        // after it rather than being refused. A save that is not waited for gives a save still
        // writing only a moment: one that takes longer is refused as busy, as before.
        const auto deadline =
            std::chrono::steady_clock::now() + (wait ? std::chrono::seconds(30) : std::chrono::seconds(2));
        while (appHandle_->IsSaving() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (appHandle_->ProjectFileChangedElsewhere() && !askBeforeReplacingAChangedFile()) {
        setSaveError(std::make_error_code(std::errc::operation_canceled));
        return false;
    }
    std::shared_ptr<SaveWait> condition = wait ? std::make_shared<SaveWait>() : nullptr;
    {
        std::lock_guard<std::mutex> guard(atomicMutex_);
        saveCondition_ = condition;
        saveError_ = {};
    }
    auto dropCondition = [this] {
        std::lock_guard<std::mutex> guard(atomicMutex_);
        saveCondition_.reset();
    };
    if (!appHandle_->SaveProject()) {
        dropCondition();
        // Refused before any writing: the caller still hears why.
        setSaveError(std::make_error_code(appHandle_->IsSaving() ? std::errc::device_or_resource_busy
                                                                 : std::errc::operation_not_permitted));
        return false;
    }
    if (!condition) {
        // The end (modified flag cleared, backup deleted) comes with the save's own end event.
        return true;
    }
    {
        // Until the save's real end: its end event or its error. The save thread reports one of
        // them before it stops; one that stopped without either counts as failed.
        std::unique_lock<std::mutex> lock(condition->mutex);
        while (!condition->signalled) {
            if (condition->condition.wait_for(lock, std::chrono::milliseconds(50),
                                              [&condition] { return condition->signalled; })) {
                break;
            }
            if (!appHandle_->IsSaving()) {
                lock.unlock();
                appHandle_->JoinProjectThreads();
                lock.lock();
                if (!condition->signalled) {
                    setSaveError(std::make_error_code(std::errc::io_error));
                    condition->signalled = true;
                }
            }
        }
    }
    // Later saves report to the delegate again.
    dropCondition();
    if (!saveError()) {
        // The snapshot belongs to the save: one that could not be written fails it.
        if (const std::error_code snapshot = snapshotError()) {
            setSaveError(snapshot);
        }
    }
    if (saveError()) {
        return false;
    }
    appHandle_->SetProjectModified(false);
    if (const ProjectInfo* project = appHandle_->GetCurrentProject()) {
        QFile::remove(QString::fromStdString(project->projectFile + ".autosave"));
    }
    return true;
}

bool VideoEditorAppWrapper::saveProjectAs(const QString& path) {
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->endOpenGesture();
    }
    if (!appHandle_->SaveProjectAs(path.toStdString())) {
        return false;
    }
    appHandle_->SetProjectModified(false);
    return true;
}

void VideoEditorAppWrapper::archiveProject(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return;
    }
    archivePath_ = folder;
    // Read by the archive thread's failure report: written only while no archive runs.
    if (!appHandle_->IsArchiving()) {
        archiveTarget_ = folder.toStdString();
    }
    appHandle_->ArchiveProject(folder.toStdString());
}

// ---- close ----

void VideoEditorAppWrapper::closeProject() {
    stopAutoSaveTimer();
    // The picture of the project that closes is in its folder before anything replaces it.
    waitForSnapshots();
    appHandle_->CloseProject();
}

void VideoEditorAppWrapper::willClearProject() {
    projSetting_.reset();
    clearWatcher();
    clearTimelineWrapper();
    mediaNodesList_.clear();
    if (loadProjDelegate_ != nullptr) {
        loadProjDelegate_->appWrapperWillClearProject(this);
    }
}

// ---- autosave ----

void VideoEditorAppWrapper::startupTimerForAutoSave() {
    stopAutoSaveTimer();
    AppConfWrapper* settings = appSetting();
    if (settings == nullptr ||
        !settings->getConfigureValue(QStringLiteral("GeneralAutomaticallySaveProject"), AppConfWrapper::kBool).toBool()) {
        return;
    }
    const double minutes =
        settings->getConfigureValue(QStringLiteral("GeneralAutomaticallySaveProjectInterval"), AppConfWrapper::kNumber)
            .toDouble();
    double seconds = minutes * 60.0;
    if (!(seconds >= 1.0)) {
        seconds = 60.0;
    } else if (seconds > 3600.0) {
        seconds = 300.0;
    }
    DNRoughLog("Start auto save timer: %.f", seconds);
    autoSaveTimer_ = new QTimer(this);
    autoSaveTimer_->setInterval(static_cast<int>(seconds * 1000.0));
    connect(autoSaveTimer_, &QTimer::timeout, this, &VideoEditorAppWrapper::autoSave);
    autoSaveTimer_->start();
}

void VideoEditorAppWrapper::stopAutoSaveTimer() {
    delete autoSaveTimer_;
    autoSaveTimer_ = nullptr;
}

void VideoEditorAppWrapper::restartAutosaveTimer() {
    stopAutoSaveTimer();
    startupTimerForAutoSave();
}

int VideoEditorAppWrapper::autoSaveInterval() const { return autoSaveTimer_ != nullptr ? autoSaveTimer_->interval() : -1; }

void VideoEditorAppWrapper::autoSave() {
    const double current = now();
    if (lastAutoSave_ && current - *lastAutoSave_ <= 1.0) {
        return;
    }
    if (!appHandle_->IsProjectModified()) {
        return;
    }
    DNRoughLog("Save project temporary");
    appHandle_->AutoSave();
    lastAutoSave_ = current;
}

// ---- quit ----

void VideoEditorAppWrapper::terminate() {
    storePlayHead();
    QStringList favourites;
    for (const LibraryNodeList* list : {&titleEffectList_, &videoTransitionList_, &videoEffectList_}) {
        if (list->isEmpty()) {
            continue;
        }
        if (auto group = std::dynamic_pointer_cast<ILibraryGroup>(list->front())) {
            for (const auto& node : group->medias()) {
                favourites.push_back(node->UUID());
            }
        }
    }
    if (AppConfWrapper* settings = appSetting()) {
        settings->setConfigureValue(favourites, QStringLiteral("FavoriteResIDs"));
    }
    saveAppSetting();
    if (hasProject()) {
        DNRoughLog("close project");
        closeProject();
        DNRoughLog("close project done");
    }
}

void VideoEditorAppWrapper::saveAppSetting() { appHandle_->SaveSettings(); }

void VideoEditorAppWrapper::clearCacheFile() {
    const QString temp = QString::fromStdString(appHandle_->GetTempPath());
    if (!temp.isEmpty() && QFileInfo::exists(temp)) {
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
}
