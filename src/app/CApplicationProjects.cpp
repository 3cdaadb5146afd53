// The project life cycle of the application object: recent list, document, new, save, autosave
// and close.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/CApplication.h"
#include "app/ProjectJson.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonReader.h"
#include "model/MainTimeline.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"

namespace {

constexpr size_t kRecentLimit = 16;
constexpr const char* kListMembers[] = {"videolist", "audiolist", "imagelist", "subtitlelist"};

bool WriteRecentFile(const std::vector<ProjectInfo>& list, const std::string& path) {
    rapidjson::Document doc;
    doc.SetArray();
    for (const ProjectInfo& entry : list) {
        doc.PushBack(entry.SerializeSummary(doc), doc.GetAllocator());
    }
    const std::string text = WriteJsonText(doc);
    if (text.empty()) {
        FW_LOG(LOG_WARN, "Serialization failed!! (Recent file list)");
        return false;
    }
    // Opening the project that is already the latest entry leaves the list as it is on disk: a
    // byte-identical file is not replaced (and flushed) again.
    return AtomicWriteFileIfChanged(path, text);
}

// Keeps the file at `path` as path + ".bak" (a hard link, else a copy) before it is replaced. The
// new backup is made under a temporary name and renamed over the old one, so that a kill at any
// instant leaves a backup beside the project file (a temporary name left by a kill is removed at the
// next open).
void KeepBackup(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    const std::string backup = path + ".bak";
    if (!LinkUnderTemporaryName(path, backup)) {
        if (!AtomicWriteFile(backup, ReadFileToString(path))) {
            FW_LOG(LOG_WARN, "cannot keep the previous project file as %s", backup.c_str());
        }
    }
}

enum class WriteOutcome { kWritten, kNoText, kFileError };

// Writes the document's text to `path` crash-safely, calling `beforeReplace` once the text is
// complete and flushed is about to replace the file. kNoText when the document has no text (a
// value the writer refuses), with the file as it was.
WriteOutcome WriteProjectText(const rapidjson::Document& doc, AtomicFile& file, const std::string& path,
                              const std::function<void()>& beforeReplace) {
    if (!file.Begin(path)) {
        return WriteOutcome::kFileError;
    }
    if (!WriteJsonText(doc, file)) {
        const bool refused = file.LastError() == 0;
        file.Abort();
        return refused ? WriteOutcome::kNoText : WriteOutcome::kFileError;
    }
    beforeReplace();
    return file.Commit() ? WriteOutcome::kWritten : WriteOutcome::kFileError;
}

}  // namespace

void OnTimelineButtonStatus(int buttonId, uint32_t status, void* user, const TimelineButtonListener* /*record*/) {
    if (buttonId == TIMELINE_BUTTON_SAVE && user != nullptr && (status & BUTTON_DISABLED) == 0) {
        static_cast<CApplication*>(user)->OnModelModified(true);
    }
}

void CApplication::JoinWorker(std::thread& thread) {
    if (thread.joinable()) {
        thread.join();
    }
}

bool CApplication::StartFlaggedWorker(std::mutex& mutex, bool& flag, std::thread& slot, std::function<void()> body,
                                      const char* what) {
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (flag) {
            return false;
        }
    }
    JoinWorker(slot);
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (flag) {
            return false;
        }
        flag = true;
    }
    try {
        slot = std::thread(std::move(body));
    } catch (const std::system_error& error) {
        FW_LOG(LOG_ERROR, "cannot start the %s thread: %s", what, error.what());
        std::lock_guard<std::mutex> guard(mutex);
        flag = false;
        return false;
    }
    return true;
}

// ---- recent projects ----

bool CApplication::LoadRecentProjects() {
    const std::string text = ReadFileToString(appDataPath_ + "/recent.json");
    if (text.empty()) {
        return false;
    }
    rapidjson::Document doc;
    if (!ParseJson(text, doc).ok || !doc.IsArray()) {
        FW_LOG(LOG_WARN, "Deserialization Error. Invalid recent file list");
        return false;
    }
    std::vector<ProjectInfo> list;
    for (const rapidjson::Value& element : doc.GetArray()) {
        ProjectInfo entry;
        if (entry.Deserialization(element) == 0 && !entry.projectFile.empty() && FileExists(entry.projectFile)) {
            list.push_back(entry);
        }
    }
    std::lock_guard<std::mutex> guard(recentMutex_);
    recent_ = std::move(list);
    return true;
}

void CApplication::UpdateRecentProjects() {
    if (project_) {
        UpdateRecentProjects(*project_);
    }
}

void CApplication::UpdateRecentProjects(const ProjectInfo& record) {
    std::lock_guard<std::mutex> guard(recentMutex_);
    bool found = false;
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
        if (ComparePath(it->projectFile, record.projectFile) == 0) {
            recent_.erase(it);
            found = true;
            break;
        }
    }
    if (!found && recent_.size() >= kRecentLimit) {
        recent_.erase(recent_.begin());
    }
    recent_.push_back(record);
    WriteRecentFile(recent_, appDataPath_ + "/recent.json");
}

bool CApplication::SaveRecentProjects() {
    std::lock_guard<std::mutex> guard(recentMutex_);
    return WriteRecentFile(recent_, appDataPath_ + "/recent.json");
}

bool CApplication::RemoveRecentProject(unsigned index) {
    std::lock_guard<std::mutex> guard(recentMutex_);
    if (index >= recent_.size()) {
        return false;
    }
    recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(index));
    WriteRecentFile(recent_, appDataPath_ + "/recent.json");
    return true;
}

std::vector<ProjectInfo> CApplication::GetRecentProjects() const {
    std::lock_guard<std::mutex> guard(recentMutex_);
    return recent_;
}

// ---- document ----

bool CApplication::SerializeProject(rapidjson::Value& root, rapidjson::Document& doc) {
    return SerializeProjectDocument(root, doc, nullptr);
}

bool CApplication::SerializeProjectDocument(rapidjson::Value& root, rapidjson::Document& doc,
                                            ProjectInfo::EnvironmentFile* environment) {
    if (!project_ || timeline_ == nullptr) {
        return false;
    }
    rapidjson::Value timeline;
    if (!timeline_->SerializeForSave(doc, timeline)) {
        return false;
    }
    auto& alloc = doc.GetAllocator();
    root.AddMember("timeline", timeline, alloc);
    if (environment != nullptr) {
        root.AddMember("projinfo", project_->SerializeRecord(doc), alloc);
        *environment = project_->EnvironmentText();
    } else {
        root.AddMember("projinfo", project_->Serialization(doc), alloc);
    }
    for (int i = 0; i < 4; ++i) {
        root.AddMember(rapidjson::StringRef(kListMembers[i]), GetResourceLists(LIST_VIDEO + i)->Serialization(doc),
                       alloc);
    }
    return true;
}

// What one save writes. The document and every string in it live in the snapshot's own memory, so
// the writing thread reads nothing of the model.
struct CApplication::SaveSnapshot {
    std::string path;
    std::string projectFile;  // the current project's file when the snapshot was taken
    ProjectInfo before;       // the record's save time before the stamp
    ProjectInfo record;       // name, folder, file and the stamped time, for the recent list
    bool stamped = false;
    uint64_t changes = 0;     // the model's change count when the document was taken
    uint64_t arenaEpoch = 0;
    ProjectInfo::EnvironmentFile environment;
    std::vector<char> arena;
    std::unique_ptr<rapidjson::MemoryPoolAllocator<>> pool;
    std::unique_ptr<rapidjson::Document> doc;  // null when an edit held the timeline
};

std::unique_ptr<CApplication::SaveSnapshot> CApplication::TakeSaveSnapshot(const std::string& path, bool stamp) {
    constexpr size_t kLeastArena = 64 * 1024;
    auto snapshot = std::make_unique<SaveSnapshot>();
    snapshot->path = path;
    snapshot->projectFile = project_->projectFile;
    snapshot->changes = modelChanges_.load() + timeline_->GetEditCount();
    if (stamp) {
        snapshot->before = *project_;
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        project_->SetSaveTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
        snapshot->stamped = true;
    }
    snapshot->record = *project_;
    {
        // The arena of the previous save, unless another save still writes from it.
        std::lock_guard<std::mutex> guard(saveArenaMutex_);
        snapshot->arena.swap(saveArena_);
        snapshot->arenaEpoch = saveArenaEpoch_;
    }
    if (snapshot->arena.size() < kLeastArena) {
        snapshot->arena.resize(kLeastArena);
    }
    snapshot->pool = std::make_unique<rapidjson::MemoryPoolAllocator<>>(snapshot->arena.data(), snapshot->arena.size());
    snapshot->doc = std::make_unique<rapidjson::Document>(snapshot->pool.get());
    snapshot->doc->SetObject();
    if (!SerializeProjectDocument(*snapshot->doc, *snapshot->doc, &snapshot->environment)) {
        snapshot->doc.reset();
    }
    return snapshot;
}

namespace {

// The whole pages inside a buffer.
std::pair<uintptr_t, uintptr_t> WholePages(const std::vector<char>& buffer) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t from = (start + page - 1) & ~(page - 1);
    const uintptr_t to = (start + buffer.size()) & ~(page - 1);
    return {from, std::max(from, to)};
}

}  // namespace

void CApplication::ReleaseSaveSnapshot(SaveSnapshot& snapshot) {
    snapshot.doc.reset();
    const size_t took = snapshot.pool ? snapshot.pool->Capacity() : 0;
    snapshot.pool.reset();
    // Grown once the document and its pool are gone: the next document fits in place.
    if (took > snapshot.arena.size()) {
        std::vector<char>().swap(snapshot.arena);
        snapshot.arena.resize(took);
    }
    // Until the next save its pages are the system's again (the range stays ours; a page reads as
    // zeros when it is touched next, and the next save's pool writes before it reads).
    if (const auto [from, to] = WholePages(snapshot.arena); to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
    std::lock_guard<std::mutex> guard(saveArenaMutex_);
    // Not kept for a project that closed meanwhile.
    if (snapshot.arenaEpoch == saveArenaEpoch_ && snapshot.arena.size() > saveArena_.size()) {
        saveArena_.swap(snapshot.arena);
    }
    std::vector<char>().swap(snapshot.arena);
}

size_t CApplication::SaveArenaBytes() {
    std::lock_guard<std::mutex> guard(saveArenaMutex_);
    return saveArena_.size();
}

size_t CApplication::SaveArenaResidentBytes() {
    std::lock_guard<std::mutex> guard(saveArenaMutex_);
    const auto [from, to] = WholePages(saveArena_);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((to - from) / page);
    if (resident.empty() || mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0) {
        return 0;
    }
    return page * static_cast<size_t>(std::count_if(resident.begin(), resident.end(),
                                                    [](unsigned char flags) { return (flags & 1) != 0; }));
}

std::string CApplication::GetProjectJson() {
    rapidjson::Document doc;
    doc.SetObject();
    if (!SerializeProject(doc, doc)) {
        return std::string();
    }
    return WriteJsonText(doc);
}

// ---- state ----

bool CApplication::IsSaving() {
    std::lock_guard<std::mutex> guard(saveMutex_);
    return saving_;
}

bool CApplication::IsAutoSaving() {
    std::lock_guard<std::mutex> guard(saveMutex_);
    return autosaving_;
}

void CApplication::WaitForAutosave() {
    std::unique_lock<std::mutex> lock(saveMutex_);
    autosaveEnded_.wait(lock, [this] { return !autosaving_; });
}

bool CApplication::IsArchiving() {
    std::lock_guard<std::mutex> guard(archiveMutex_);
    return archiving_;
}

void CApplication::SetSaving(bool saving) {
    std::lock_guard<std::mutex> guard(saveMutex_);
    saving_ = saving;
}

void CApplication::JoinProjectThreads() {
    JoinWorker(saveThread_);
    JoinWorker(autosaveThread_);
    JoinWorker(projectLoadThread_);
    JoinWorker(archiveThread_);
}

void CApplication::ClearModel() {
    if (timeline_ != nullptr) {
        timeline_->Clear();
        timeline_->ResetUndoHistory();
    }
    for (int index : {LIST_VIDEO, LIST_AUDIO, LIST_IMAGE, LIST_SUBTITLE}) {
        ResourceLists* list = GetResourceLists(index);
        if (list == nullptr) {
            continue;
        }
        list->Clear();
        // The image list owns its linked media through its proxy map.
        if (list->OwnsScapegoatMap() && list->GetScapegoatMap() != nullptr) {
            list->GetScapegoatMap()->Clear();
        }
    }
    mediaMap_.clear();
}

// ---- new project ----

bool CApplication::CreateNewProject() {
    auto created = std::make_unique<ProjectInfo>();
    if (!ApplyNewProjectSettings(*created)) {
        return false;
    }
    if (project_ && !CloseProject()) {
        FW_LOG(LOG_ERROR, "the open project cannot be closed; no new project is made");
        return false;
    }
    // An existing folder that the user chose to replace is moved aside and only deleted once the
    // new project is on disk; a failed write puts it back.
    const std::string folder = created->folder;
    std::string aside;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) {
        aside = GetParentPath(folder) + "/." + GetLastPathComponent(folder) + ".replaced";
        std::error_code ec;
        std::filesystem::remove_all(aside, ec);
        if (::rename(folder.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            FW_LOG(LOG_ERROR, "cannot move %s aside (errno %d)", folder.c_str(), error);
            ReportSaveFailed({SPE_CREATE_DIRECTORY_ERROR, folder.c_str(), error});
            return false;
        }
    }
    created->InitSettings(mainPlayer_);
    project_ = std::move(created);
    projectReady_.store(true);
    timeline_->InitDefaultTracks();
    timeline_->AddButtonListener(this, &OnTimelineButtonStatus, nullptr);
    const bool written = WriteProject(project_->projectFile);
    std::error_code ec;
    if (written) {
        if (!aside.empty()) {
            std::filesystem::remove_all(aside, ec);
        }
        openWithoutLock_ = false;
        projectLock_.Acquire(project_->projectFile);
        return true;
    }
    if (!aside.empty()) {
        // The old project stays where it was; the new one, never written, goes.
        std::filesystem::remove_all(folder, ec);
        ::rename(aside.c_str(), folder.c_str());
    }
    // A project that is not on disk is no project: nothing stays open (the failure was reported).
    ClearModel();
    project_.reset();
    projectReady_.store(false);
    return false;
}

// ---- save ----

bool CApplication::SaveProject() {
    if (!project_ || project_->folder.empty() || !IsProjectReady() || IsSaving()) {
        return false;
    }
    return StartSaveThread(project_->projectFile);
}

bool CApplication::StartSaveThread(const std::string& path) {
    if (!project_ || !IsProjectReady()) {
        return StartFlaggedWorker(saveMutex_, saving_, saveThread_, [this, path] { SaveThreadBody(path); }, "save");
    }
    // The document is taken here, on the thread that edits the model: the save thread writes what
    // the model held when the save was asked for, and edits go on meanwhile.
    std::shared_ptr<SaveSnapshot> snapshot = TakeSaveSnapshot(path, true);
    const bool started = StartFlaggedWorker(
        saveMutex_, saving_, saveThread_,
        [this, snapshot] {
            WaitForAutosave();
            WriteSaveSnapshot(*snapshot);
            SetSaving(false);
        },
        "save");
    if (!started) {
        ReleaseSaveSnapshot(*snapshot);
        if (snapshot->stamped) {
            project_->SetSaveTime(snapshot->before.saveYear, snapshot->before.saveMonth, snapshot->before.saveDay,
                                  snapshot->before.saveHour, snapshot->before.saveMinute, snapshot->before.saveSecond);
        }
    }
    return started;
}

void CApplication::SaveThreadBody(std::string path) {
    WaitForAutosave();
    WriteProject(path);
    SetSaving(false);
}

bool CApplication::WriteProject(const std::string& path) {
    if (!project_ || !IsProjectReady()) {
        // A project that did not load completely must not overwrite what is on disk.
        FW_LOG(LOG_ERROR, "the project is not loaded completely; %s is not written", path.c_str());
        ReportSaveFailed({SPE_SAVE_PROJECT_ERROR, path.c_str(), 0});
        return false;
    }
    const std::unique_ptr<SaveSnapshot> snapshot = TakeSaveSnapshot(path, true);
    return WriteSaveSnapshot(*snapshot);
}

bool CApplication::WriteSaveSnapshot(SaveSnapshot& snapshot) {
    ReportProjectSave({SP_BEGIN, nullptr});
    const std::string& path = snapshot.path;
    auto fail = [this, &snapshot](const SaveErrorMsg& error) {
        ReleaseSaveSnapshot(snapshot);
        if (snapshot.stamped) {
            const ProjectInfo& before = snapshot.before;
            project_->SetSaveTime(before.saveYear, before.saveMonth, before.saveDay, before.saveHour,
                                  before.saveMinute, before.saveSecond);
        }
        ReportSaveFailed(error);
        return false;
    };
    if (!EnsureDirectory(GetParentPath(path))) {
        return fail({SPE_CREATE_DIRECTORY_ERROR, path.c_str(), errno});
    }
    if (snapshot.doc == nullptr) {
        return fail({SPE_CLONE_PROJECT_ERROR, path.c_str(), 0});
    }
    int environmentError = 0;
    const bool environmentWritten =
        snapshot.environment.path.empty() || ProjectInfo::WriteEnvironment(snapshot.environment, &environmentError);
    // The text goes to the file as it is written; the previous file is kept just before the new
    // one replaces it.
    AtomicFile file;
    const WriteOutcome written = WriteProjectText(*snapshot.doc, file, path, [&path] { KeepBackup(path); });
    if (written == WriteOutcome::kNoText) {
        return fail({SPE_CLONE_PROJECT_ERROR, path.c_str(), 0});
    }
    if (written != WriteOutcome::kWritten) {
        FW_LOG(LOG_ERROR, "write file !!");
        return fail({SPE_SAVE_PROJECT_ERROR, path.c_str(), file.LastError()});
    }
    if (!environmentWritten) {
        // The edits are in the project file, the editing environment (play-head, zoom, snap) is
        // not: the save did not keep everything, and says so.
        FW_LOG(LOG_ERROR, "the environment file %s is not written", snapshot.environment.path.c_str());
        return fail({SPE_SAVE_PROJECT_ERROR, snapshot.environment.path.c_str(),
                     environmentError != 0 ? environmentError : EIO});
    }
    ReleaseSaveSnapshot(snapshot);
    if (path == snapshot.projectFile) {
        RecordProjectFileState(path);
        // A program that opened the project anyway took the lock and has closed since: this one,
        // which still has the project open, holds it again.
        if (projectLock_.Held() == path) {
            projectLock_.Reassert();
        }
    }
    UpdateRecentProjects(snapshot.record);
    // An edit made after the document was taken is not in the file: the project stays modified.
    const bool unchanged = snapshot.changes == modelChanges_.load() + timeline_->GetEditCount();
    if (unchanged) {
        timeline_->MarkSaved();
    }
    if (path == snapshot.projectFile) {
        // The left-over autosave copy is older than what was just saved.
        ::unlink((path + ".autosave").c_str());
    }
    if (unchanged) {
        SetModifiedState(false);
    }
    ReportProjectSave({SP_END, nullptr});
    return true;
}

bool CApplication::AutoSave() {
    if (IsLoading() || IsSaving() || IsAutoSaving() || !project_ || !IsProjectReady()) {
        return false;
    }
    // The document is taken on this thread; the copy is written on the autosave thread.
    std::shared_ptr<SaveSnapshot> snapshot = TakeSaveSnapshot(project_->projectFile + ".autosave", false);
    if (snapshot->doc == nullptr) {
        ReleaseSaveSnapshot(*snapshot);
        return false;
    }
    auto body = [this, snapshot] {
        ProjectInfo::WriteEnvironment(snapshot->environment);
        AtomicFile file;
        const WriteOutcome outcome = WriteProjectText(*snapshot->doc, file, snapshot->path, [] {});
        if (outcome == WriteOutcome::kFileError) {
            FW_LOG(LOG_ERROR, "write file error %d !!", file.LastError());
        }
        ReleaseSaveSnapshot(*snapshot);
        {
            std::lock_guard<std::mutex> guard(saveMutex_);
            autosaving_ = false;
        }
        autosaveEnded_.notify_all();
    };
    if (!StartFlaggedWorker(saveMutex_, autosaving_, autosaveThread_, std::move(body), "autosave")) {
        ReleaseSaveSnapshot(*snapshot);
        return false;
    }
    return true;
}

// ---- close ----

bool CApplication::CloseProject() {
    if (IsLoading()) {
        return false;
    }
    if (!project_) {
        return true;
    }
    // The autosave copy is put in place before the close deletes it.
    WaitForAutosave();
    if (!WillCloseProject()) {
        return false;
    }
    ReportProjectSave({SP_CLOSE, nullptr});
    ClearModel();
    {
        std::lock_guard<std::mutex> guard(saveArenaMutex_);
        std::vector<char>().swap(saveArena_);
        ++saveArenaEpoch_;
    }
    project_.reset();
    projectReady_.store(false);
    projectLock_.Release();
    RecordProjectFileState(std::string());
    std::lock_guard<std::mutex> guard(candidateMutex_);
    autosaveCandidate_.clear();
    return true;
}

// ---- one project, several programs ----

ProjectLockState CApplication::InspectProjectLock(const std::string& projectFile, ProjectLockHolder* holder) {
    return ProjectLock::Inspect(projectFile, holder);
}

void CApplication::RecordProjectFileState(const std::string& path) {
    const ProjectFileState state = path.empty() ? ProjectFileState() : ProjectFileState::Of(path);
    std::lock_guard<std::mutex> guard(fileStateMutex_);
    fileStatePath_ = path;
    fileState_ = state;
}

bool CApplication::ProjectFileChangedElsewhere() const {
    std::string path;
    ProjectFileState recorded;
    {
        std::lock_guard<std::mutex> guard(fileStateMutex_);
        path = fileStatePath_;
        recorded = fileState_;
    }
    if (!project_ || path.empty() || path != project_->projectFile) {
        return false;
    }
    // A file that is gone holds nobody's changes: the save writes it again without a question.
    const ProjectFileState now = ProjectFileState::Of(path);
    return now.exists && now != recorded;
}
