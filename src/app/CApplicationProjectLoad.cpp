// Opening a project: the open entry point, the load thread and the reading of the media lists.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "app/CApplication.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "model/GraphicItemEventType.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "resource/MediaFileResource.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"
#include "resource/SubtitleFileResource.h"

namespace {

using rapidjson::Value;

constexpr uint64_t kStatusSelected = 0x1;
constexpr uint64_t kStatusHidden = 0x2;
constexpr uint64_t kStatusNewlyAdded = 0x1000;

// The media kind of the entries of a library list; 0 for the subtitle list.
int32_t ListMediaKind(const char* name) {
    if (std::strcmp(name, "videolist") == 0) {
        return MediaFileResource::MEDIA_VIDEO;
    }
    if (std::strcmp(name, "audiolist") == 0) {
        return MediaFileResource::MEDIA_AUDIO;
    }
    if (std::strcmp(name, "imagelist") == 0) {
        return MediaFileResource::MEDIA_IMAGE;
    }
    return 0;
}

LoadSubProcess ListSubProcess(const char* name) {
    if (std::strcmp(name, "videolist") == 0) {
        return LSP_LOAD_VIDEO_FILE;
    }
    if (std::strcmp(name, "audiolist") == 0) {
        return LSP_LOAD_AUDIO_FILE;
    }
    if (std::strcmp(name, "imagelist") == 0) {
        return LSP_LOAD_IMAGE_FILE;
    }
    if (std::strcmp(name, "subtitlelist") == 0) {
        return LSP_LOAD_SUBTITLE_FILE;
    }
    return LSP_NONE;
}

bool HasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Why the media file at `path` cannot be read before it is probed, in words for the user; "" when
// it can be opened. Anything but a regular file (a folder, a pipe, a device) is never probed.
std::string WhyMediaFileIsUnreadable(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return std::strerror(path.empty() ? ENOENT : errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "it is not a regular file";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return std::string();
}

int64_t ModificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

// Where a media entry's file is: a relative path inside F (never above it), an absolute one as it
// stands; a file that is gone is looked for under F, where a moved project folder took it.
std::string ResolveProjectMediaPath(const std::string& stored, const std::string& folder,
                                    const std::string& storedFolder) {
    const std::string name = GetLastPathComponent(stored);
    std::string path;
    if (GetPathRoot(stored).empty()) {
        path = folder + "/" + (HasParentComponent(stored) ? name : stored);
    } else {
        path = stored;
    }
    if (FileExists(path)) {
        return path;
    }
    std::string moved;
    if (!GetPathRoot(stored).empty() && !storedFolder.empty() && storedFolder != "/" &&
        stored.compare(0, storedFolder.size() + 1, storedFolder + "/") == 0) {
        const std::string inside = stored.substr(storedFolder.size());
        if (!HasParentComponent(inside)) {
            moved = folder + inside;
        }
    }
    if (moved.empty() || !FileExists(moved)) {
        moved = folder + "/" + name;
    }
    if (!name.empty() && name != ".." && name != "." && FileExists(moved)) {
        FW_LOG(LOG_INFO, "media file %s found at %s", path.c_str(), moved.c_str());
        return moved;
    }
    return path;
}

namespace {

// Removes what writes of the project's own files (project file, autosave copy, backup, environment
// file, snapshot) left beside them when they were killed before their end; nothing else is touched.
void RemoveLeftTemporaryFiles(const ProjectInfo& project) {
    const std::vector<std::string> names =
        ProjectInfo::OwnFileNames(project.name, GetLastPathComponent(project.projectFile));
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(project.folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::error_code typeError;
        if (!ProjectInfo::IsLeftTemporaryFile(entry, names) || !it->is_regular_file(typeError) ||
            it->is_symlink(typeError)) {
            continue;
        }
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) {
            FW_LOG(LOG_INFO, "removed %s, left by a write that did not end", it->path().c_str());
        }
    }
}

}  // namespace

bool CApplication::OpenProject(const std::string& path) { return OpenProjectFile(path, false); }

bool CApplication::OpenProjectFromAutosave(const std::string& path) { return OpenProjectFile(path, true); }

bool CApplication::OpenProjectFile(const std::string& path, bool fromAutosave) {
    const std::string autosave = path + ".autosave";
    if (fromAutosave && !FileExists(autosave)) {
        FW_LOG(LOG_ERROR, "no autosave copy of %s to restore", path.c_str());
        return false;
    }
    if (IsLoading()) {
        return false;
    }
    if (project_) {
        if (project_->projectFile == path) {
            return true;
        }
        if (!CloseProject()) {
            FW_LOG(LOG_ERROR, "the open project cannot be closed; %s is not opened", path.c_str());
            return false;
        }
    }
    auto opened = std::make_unique<ProjectInfo>();
    opened->InitSettings(mainPlayer_);
    opened->SetProjectFile(path);
    project_ = std::move(opened);
    projectReady_.store(false);
    RemoveLeftTemporaryFiles(*project_);
    // What is read now is what a save later expects to find on disk.
    RecordProjectFileState(path);
    if (!openWithoutLock_) {
        projectLock_.Acquire(path);
    }
    openWithoutLock_ = false;

    const int64_t autosaveTime = ModificationTime(autosave);
    {
        std::lock_guard<std::mutex> guard(candidateMutex_);
        autosaveCandidate_.clear();
        if (!fromAutosave && autosaveTime >= 0 && autosaveTime > ModificationTime(path)) {
            FW_LOG(LOG_INFO, "a newer autosave copy of %s is left: %s", path.c_str(), autosave.c_str());
            autosaveCandidate_ = autosave;
        }
    }
    if (fromAutosave && autosaveTime <= ModificationTime(path)) {
        // Saved after the copy was taken: the project as saved stands and the copy is stale.
        FW_LOG(LOG_INFO, "the autosave copy of %s is not newer than the file; the file opens", path.c_str());
        ::unlink(autosave.c_str());
        fromAutosave = false;
    }
    // The load thread reads the file: a large one keeps no caller waiting.
    if (fromAutosave) {
        FW_LOG(LOG_INFO, "%s opens with the state of %s", path.c_str(), autosave.c_str());
        return StartLoad(std::string(), true, autosave);
    }
    return StartLoad(std::string(), false, path);
}

bool CApplication::LoadJson(const std::string& text) {
    if (!project_) {
        // The text is read into the current project: without one there is nothing to fill.
        FW_LOG(LOG_ERROR, "project load refused: no project is open");
        return false;
    }
    StartLoad(text, false);
    return true;
}

std::string CApplication::GetAutosaveCandidate() const {
    std::lock_guard<std::mutex> guard(candidateMutex_);
    return autosaveCandidate_;
}

bool CApplication::RestoreAutosave() {
    std::string candidate = GetAutosaveCandidate();
    if (candidate.empty() || !project_ || IsLoading()) {
        return false;
    }
    std::string text = ReadFileToString(candidate);
    // The model goes back to empty; the project keeps its file N.fwd and becomes modified.
    ClearModel();
    auto restored = std::make_unique<ProjectInfo>();
    restored->InitSettings(mainPlayer_);
    restored->SetProjectFile(project_->projectFile);
    project_ = std::move(restored);
    projectReady_.store(false);
    {
        std::lock_guard<std::mutex> guard(candidateMutex_);
        autosaveCandidate_.clear();
    }
    return StartLoad(std::move(text), true);
}

bool CApplication::StartLoad(std::string text, bool restored, std::string path) {
    if (projectLoadThread_.joinable()) {
        projectLoadThread_.join();
    }
    loadSucceeded_.store(false);
    timeline_->AddButtonListener(this, &OnTimelineButtonStatus, nullptr);
    ClearLoadCancel();
    {
        std::lock_guard<std::mutex> guard(loadMutex_);
        if (loading_) {
            return false;
        }
        loading_ = true;
        importEnding_ = false;
    }
    try {
        // The thread takes the text over: a project file is held once here, not copied again.
        projectLoadThread_ =
            std::thread(&CApplication::LoadThreadBody, this, std::move(text), restored, std::move(path));
    } catch (const std::system_error& error) {
        FW_LOG(LOG_ERROR, "cannot start the project load thread: %s", error.what());
        std::lock_guard<std::mutex> guard(loadMutex_);
        loading_ = false;
        return false;
    }
    return true;
}

void CApplication::OnTimelineChildAdded(GraphicItem* /*item*/, void* data, int /*event*/, void* user) {
    auto* child = static_cast<GraphicItem*>(data);
    // The sheet names the tracks as they are made; a timeline marker is no step of its own (a
    // project may hold tens of thousands, and each line waits for the window to show it).
    if (user == nullptr || child == nullptr || dynamic_cast<TMBookmark*>(child) != nullptr) {
        return;
    }
    static_cast<CApplication*>(user)->ReportProjectLoad(
        {LP_LOAD_PROJECT, LSP_LOAD_TRACK, 0, 0, child->GetTitle().c_str(), nullptr});
}

void CApplication::LoadThreadBody(std::string text, bool restored, std::string path) {
    ReportProjectLoad({LP_LOAD_PROJECT_BEGIN, LSP_NONE, 0, 0, nullptr, nullptr});
    rapidjson::MemoryPoolAllocator<> pool(size_t{1} << 20);
    rapidjson::Document doc(&pool);
    const JsonReadResult parsed = path.empty() ? ParseJson(text, doc) : ReadJsonFile(path, doc);
    text = std::string();
    bool ok = false;
    std::string reason;
    if (!parsed.ok || !doc.IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid project file");
        reason = !parsed.ok ? parsed.error : "the file holds no project";
        if (!path.empty() && reason.compare(0, path.size() + 2, path + ": ") == 0) {
            reason.erase(0, path.size() + 2);  // the file is named once, below
        }
    } else {
        ok = ReadProjectDocument(doc, restored, reason);
    }
    if (ok) {
        loadSucceeded_.store(true);
        projectReady_.store(true);
        UpdateRecentProjects();
        // Reading raised the modified flag through the lists; only a restored autosave stays modified.
        SetModifiedState(restored);
    } else {
        // The file the user opened and why it cannot be read, on one line.
        const std::string opened = project_ ? project_->projectFile : path;
        std::string message = GetLastPathComponent(opened.empty() ? path : opened) + ": " +
                              (reason.empty() ? std::string("it cannot be read") : reason);
        for (char& c : message) {
            c = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
        }
        ReportLoadFailed({LP_LOAD_PROJECT, LSP_LOAD_PROJECT_FILE, LPE_PROJECT_FILE_ERROR, message.c_str()});
    }
    ReportProjectLoad({LP_LOAD_PROJECT_END, LSP_NONE, 0, 0, nullptr, nullptr});
    std::lock_guard<std::mutex> guard(loadMutex_);
    loading_ = false;
}

bool CApplication::ReadProjectDocument(const rapidjson::Document& doc, bool /*restored*/, std::string& reason) {
    importQueue_.clear();
    const Value* info = FindJsonMember(doc, "projinfo");
    if (info == nullptr || !info->IsObject()) {
        reason = "the file holds no project information";
        return false;
    }
    if (project_->Deserialization(*info) != 0) {
        reason = "its project information is damaged";
        return false;
    }
    std::string storedFolder;
    if (const Value* stored = FindJsonMember(*info, "projectfile"); stored != nullptr && stored->IsString()) {
        storedFolder = GetParentPath(std::string(stored->GetString(), stored->GetStringLength()));
    }
    ReportProjectLoad({LP_LOAD_PROJECT, LSP_LOAD_FILE, 0, 0, nullptr, nullptr});
    std::set<std::string> listed;
    for (const char* name : {"videolist", "audiolist", "imagelist", "subtitlelist"}) {
        LoadResourceList(doc, name, storedFolder, listed);
    }
    std::vector<Resource*> pictures;
    ImportProjectMedia(pictures);

    ResourceLists* imageList = GetResourceLists(LIST_IMAGE);
    if (const Value* images = FindJsonMember(doc, "imagelist"); images != nullptr && images->IsObject()) {
        imageList->Deserialization(*images);
        TraverseResourceLists(imageList, nullptr, nullptr, [this](Resource* resource) {
            if (auto* link = dynamic_cast<MediaFileScapegoat*>(resource)) {
                mediaMap_[link->GetUuid()] = link;
            }
            return true;
        });
    }
    // A picture that no link of the image list took belongs to nobody: it goes.
    ScapegoatMap* links = imageList->GetScapegoatMap();
    for (Resource* picture : pictures) {
        auto* media = static_cast<MediaFileResource*>(picture);
        if (links != nullptr && links->Entries().count(media) != 0) {
            continue;
        }
        for (auto it = mediaMap_.begin(); it != mediaMap_.end();) {
            it = it->second == picture ? mediaMap_.erase(it) : std::next(it);
        }
        delete picture;
    }
    if (IsStopRequested()) {
        reason = "the load was stopped";
        return false;
    }

    ReportProjectLoad({LP_LOAD_PROJECT, LSP_LOAD_TIMELINE, 0, 0, nullptr, nullptr});
    const Value* timeline = FindJsonMember(doc, "timeline");
    if (timeline == nullptr || !timeline->IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid timeline data.");
        reason = "the file holds no timeline";
        return false;
    }
    timeline_->AddEventWatcher(&CApplication::OnTimelineChildAdded, GIET_CHILD_ADD, this);
    const int result = timeline_->Deserialization(*timeline);
    timeline_->RemoveEventWatchers(&CApplication::OnTimelineChildAdded, this);
    if (result < 0) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Parse timeline data.");
        reason = "its timeline is damaged";
        return false;
    }
    for (const std::string& title : timeline_->TakeItemsDroppedForTimes()) {
        // The project opens without them; the user hears which were left out.
        const std::string message =
            "item \"" + title + "\": its stored start or length lies outside any timeline, so it is left out";
        ReportLoadFailed({LP_LOAD_PROJECT, LSP_LOAD_TIMELINE, LPE_PROJECT_FILE_ERROR, message.c_str()});
    }
    return true;
}

void CApplication::LoadResourceList(const rapidjson::Value& root, const char* listName,
                                    const std::string& storedFolder, std::set<std::string>& listed) {
    const Value* list = FindJsonMember(root, listName);
    if (list == nullptr) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find resource list");
        return;
    }
    if (!list->IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid reslource list");
        return;
    }
    const Value* subitems = FindJsonMember(*list, "subitems");
    if (subitems == nullptr) {
        return;
    }
    const Value* entries = subitems;
    if (const Value* scapegoat = FindJsonMember(*list, "scapegoat")) {
        entries = scapegoat;
    }
    if (!subitems->IsArray() || !entries->IsArray()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Parsing the resource list");
        return;
    }
    const LoadSubProcess subProcess = ListSubProcess(listName);
    const int32_t kind = ListMediaKind(listName);
    // The kind of the offline entry that stands for a file that cannot be read now: the list's
    // media kind, or a subtitle file's.
    const int32_t placeholderKind = kind != 0 ? kind
                                    : subProcess == LSP_LOAD_SUBTITLE_FILE ? MediaFileResource::MEDIA_SUBTITLE
                                                                           : 0;
    for (const Value& entry : entries->GetArray()) {
        const Value* path = FindJsonMember(entry, "path");
        const Value* uuid = FindJsonMember(entry, "uuid");
        const Value* status = FindJsonMember(entry, "status");
        const Value* title = FindJsonMember(entry, "title");
        if (path == nullptr || uuid == nullptr || status == nullptr || title == nullptr || !path->IsString() ||
            !uuid->IsString() || !status->IsUint64() || !title->IsString()) {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid resource file.");
            return;
        }
        const uint64_t bits = status->GetUint64();
        if ((bits & kStatusHidden) != 0) {
            continue;
        }
        const std::string id(uuid->GetString(), uuid->GetStringLength());
        if (!listed.insert(id).second) {
            // Blocks and links find one resource per uuid: the first entry is it.
            FW_LOG(LOG_WARN, "the media entry %s is listed twice; the second one (%s) is left out", id.c_str(),
                   path->GetString());
            continue;
        }
        const std::string resolved =
            ResolveProjectMediaPath(path->GetString(), project_->folder, storedFolder);
        ImportEntry queued{title->GetString(), resolved, id, bits & ~(kStatusSelected | kStatusNewlyAdded)};
        double duration = 0.0;
        if (const Value* stored = FindJsonMember(entry, "duration"); stored != nullptr && stored->IsNumber()) {
            duration = stored->GetDouble();
        }
        // A file that is there but cannot be read now (a damaged disk, no permission, a file
        // replaced by something else) stays in the project as a missing one does.
        queued.placeholder = {placeholderKind, path->GetString(), duration};
        const std::string unreadable = WhyMediaFileIsUnreadable(resolved);
        if (!unreadable.empty()) {
            ReportLoadFailed({LP_LOAD_PROJECT, subProcess, LPE_LOAD_FILE_ERROR, resolved.c_str(), unreadable.c_str()});
            if (placeholderKind == 0) {
                continue;
            }
            // The entry stays as an offline resource: its clips keep their places, and the
            // project is written back as it was read. A later open finds the file again.
            FW_LOG(LOG_WARN, "media file %s is missing or cannot be read (%s): its clips stay offline", resolved.c_str(),
                   unreadable.c_str());
            queued.made = MediaFileResource::MakeOffline(this, id, queued.title, resolved, path->GetString(),
                                                         duration, placeholderKind);
        }
        importQueue_.push_back(std::move(queued));
    }
}

void CApplication::ImportProjectMedia(std::vector<Resource*>& pictures) {
    // The queued entries go through the media import in its project-load mode: the same probing
    // and placing as a user's import, keeping each entry's uuid, title and status.
    LoadFileList& files = GetLoadFileList();
    files.clear();
    files.targetGroup = nullptr;
    files.folderName.clear();
    std::vector<Resource*> made;
    for (ImportEntry& entry : importQueue_) {
        files.push_back({std::move(entry.title), std::move(entry.path), std::move(entry.uuid), entry.status, entry.made,
                         std::move(entry.placeholder)});
        if (entry.made != nullptr) {
            made.push_back(entry.made);
        }
    }
    importQueue_.clear();
    LoadResourceFiles(projectLoadSlot_.function, projectLoadSlot_.user, true);
    // An offline resource the walk did not place (it was cancelled) belongs to nobody.
    std::set<Resource*> placed;
    for (const auto& [key, resource] : mediaMap_) {
        placed.insert(resource);
        // A subtitle file's entry is the wrapper that owns its media file.
        if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource)) {
            placed.insert(subtitle->GetMediaFile());
        }
    }
    for (Resource* resource : made) {
        if (placed.count(resource) == 0) {
            delete resource;
        }
    }

    // Pictures enter no list in that mode; the image list's links take them afterwards.
    for (const auto& [key, resource] : mediaMap_) {
        auto* media = dynamic_cast<MediaFileResource*>(resource);
        if (media != nullptr && media->GetParent() == nullptr && (media->GetMediaType() & MediaFileResource::MEDIA_IMAGE) != 0 &&
            (media->GetMediaType() & (MediaFileResource::MEDIA_VIDEO | MediaFileResource::MEDIA_AUDIO)) == 0 &&
            std::find(pictures.begin(), pictures.end(), resource) == pictures.end()) {
            pictures.push_back(resource);
        }
    }
}
