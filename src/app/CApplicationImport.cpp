// Media import of the application object: the import thread, the ordered walk over the probed
// files with their placement into the library lists and new picture folders, and the synchronous
// import of one file.

#include <chrono>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "app/CApplication.h"
#include "app/ImportWorkerPool.h"
#include "base/CLog.h"
#include "model/GraphicItemStatus.h"
#include "resource/MediaFileResource.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/SubtitleFileResource.h"

namespace {

constexpr uint64_t kNewlyAdded = 0x1000;  // cleared again by ClearNewlyAddedStatus
constexpr uint64_t kMarked = 0x200;       // a file made by the audio editor
constexpr uint64_t kImportedAtOnce = 0x800000000ULL;  // imported by ImportMediaFile
constexpr int32_t kPortraitFolder = 3;
constexpr int32_t kLandscapeFolder = 2;

}  // namespace

// Places the results of one import walk: lists, media map, picture folders, events and failures.
class ImportPlacer {
public:
    // Needs the library lists to exist, since images_ is used at once; LoadResourceFiles checks
    // that first. The target group and folder name are copied out of loadFileList_ here.
    ImportPlacer(CApplication& app, const LoadProgressSlot& slot, bool projectMode, int32_t total)
        : app_(app),
          slot_(slot),
          projectMode_(projectMode),
          perFile_(projectMode ? LP_LOAD_PROJECT : LP_LOAD_FILE),
          total_(total),
          projectFolder_(app.GetProjectFolder()),
          targetGroup_(app.loadFileList_.targetGroup),
          folderName_(app.loadFileList_.folderName),
          images_(app.GetResourceLists(CApplication::LIST_IMAGE)) {
        // Asked for once, before a folder is added, so the portrait and the landscape folder of
        // one import carry the same title.
        folderTitle_ = images_->MakeUniqueListName(folderName_);
    }

    // Classifies the job's resource (null: probing failed) and places it.
    void Place(ImportJob& job, Resource* resource, bool existing, int32_t current) {
        current_ = current;
        // The wrapper type is tested before the media type: a resource that is already a subtitle
        // item goes straight to its list and is not wrapped again.
        if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource)) {
            PlaceInList(job, subtitle, resource, existing, CApplication::LIST_SUBTITLE);
            return;
        }
        auto* media = dynamic_cast<MediaFileResource*>(resource);
        if (media == nullptr) {
            // The failure is reported even when a placeholder follows, so an offline entry still
            // counts as left out.
            Fail(job, perFile_, job.refusal.empty() ? "it cannot be read" : job.refusal);
            if (MediaFileResource* placeholder = Placeholder(job)) {
                // The second pass cannot loop: the placeholder is not null, so it skips this
                // branch, and with existing true the last branch makes no further placeholder.
                Place(job, placeholder, true, current);
            }
            return;
        }
        const int32_t type = media->GetMediaType();
        // The type is a set of bits and the first match wins: a file with both the video and the
        // audio bit goes to the video list.
        if ((type & MediaFileResource::MEDIA_VIDEO) != 0) {
            PlaceInList(job, media, media, existing, CApplication::LIST_VIDEO);
        } else if ((type & MediaFileResource::MEDIA_AUDIO) != 0) {
            PlaceInList(job, media, media, existing, CApplication::LIST_AUDIO);
        } else if ((type & MediaFileResource::MEDIA_IMAGE) != 0) {
            PlacePicture(job, media, existing);
        } else if ((type & MediaFileResource::MEDIA_SUBTITLE) != 0) {
            // A subtitle file enters its list wrapped, also as the offline entry of one that cannot
            // be read now.
            if (!existing || media->IsOffline()) {
                // The wrapper is new even when the media is an offline entry passed as existing,
                // so it is placed with existing false. The progress event still carries the media
                // file, not the wrapper.
                auto* subtitle = new SubtitleFileResource(&app_, media, nullptr);
                PlaceInList(job, subtitle, media, false, CApplication::LIST_SUBTITLE);
            }
        } else {
            FW_LOG(LOG_WARN, "undefined file type %s", job.path.c_str());
            Fail(job, perFile_, "it holds nothing this program can use");
            // Only a resource this walk made is ours to delete: an existing one stays in the map.
            if (!existing) {
                delete media;
                if (MediaFileResource* placeholder = Placeholder(job)) {
                    Place(job, placeholder, true, current);
                }
            }
        }
    }

    // A project's entry whose file cannot be read now: an offline resource that keeps the entry's
    // uuid, title, stored path and length, so that its clips keep their places and the project is
    // written back as it was read. Null outside a project load and for entries of no media kind.
    MediaFileResource* Placeholder(const ImportJob& job) {
        // The kind is 0 outside a project load, as LoadResourceFiles sets it so when it makes the
        // job. Without a uuid no clip could be tied to the placeholder.
        if (!projectMode_ || job.placeholderKind == 0 || job.uuid.empty()) {
            return nullptr;
        }
        FW_LOG(LOG_WARN, "media file %s cannot be read: its clips stay offline", job.path.c_str());
        return MediaFileResource::MakeOffline(&app_, job.uuid, job.title, job.path, job.placeholderPath,
                                              job.placeholderDurationSec, job.placeholderKind);
    }

    // The files left out so far, each with why ("path (reason)").
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

    // Puts the folders this import made into the image list.
    void PlaceFolders() {
        // Set when exactly one of the two folders was made. With none or both it stays null and
        // the loop below adds whatever exists.
        ResourceList* only = (portrait_ == nullptr) != (landscape_ == nullptr)
                                 ? (portrait_ != nullptr ? portrait_ : landscape_)
                                 : nullptr;
        if (folderName_.empty() && only != nullptr && only->GetChildCount() == 1) {
            // A single picture without a wanted folder name goes into the list itself.
            auto* proxy = dynamic_cast<MediaFileScapegoat*>(only->GetChild(0));
            // The picture is fetched from its proxy before Clear empties the folder and the folder
            // is deleted; afterwards there would be no way to reach it.
            MediaFileResource* linked = proxy != nullptr ? proxy->GetLinked() : nullptr;
            only->Clear();
            delete only;
            if (linked != nullptr) {
                images_->AddChild(linked);
            }
        } else {
            for (ResourceList* folder : {portrait_, landscape_}) {
                if (folder != nullptr) {
                    images_->AddChild(folder);
                }
            }
        }
        // The folders now belong to the image list or are deleted, so the pointers must not be
        // used again. A second call would find both null and do nothing.
        portrait_ = nullptr;
        landscape_ = nullptr;
    }

private:
    // The common first steps; answers the media map key.
    std::string Prepare(const ImportJob& job, GraphicItem* item) {
        // The relative path is worked out against the project folder as it was when the placer was
        // built.
        if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(item)) {
            subtitle->SetRelativePath(projectFolder_.c_str());
        } else if (auto* media = dynamic_cast<MediaFileResource*>(item)) {
            media->SetRelativePath(projectFolder_.c_str());
        }
        // A uuid given by the job wins over the item's own, so a resource from a project is found
        // in the media map under the id the project uses for it.
        const std::string key = job.uuid.empty() ? item->GetUuid() : job.uuid;
        if (!job.title.empty()) {
            item->SetTitle(job.title);
        }
        return key;
    }

    // Video, audio and subtitle files.
    void PlaceInList(const ImportJob& job, Resource* placed, Resource* eventItem, bool existing, int listIndex) {
        // Prepare runs first because it yields the map key and sets the title which the log line
        // below may show.
        const std::string key = Prepare(job, placed);
        if (projectMode_) {
            // In a project load the status comes from the project's entry, and the newly added
            // flag is not set.
            placed->AssignStatus(job.status);
        } else {
            placed->SetStatusFlag(kNewlyAdded);
            // A file imported again is shown again and moved to the front of its parent. It
            // returns early, so it is neither added twice nor reported by an event. An existing
            // resource without a parent falls through and is added like a new one.
            if (existing) {
                placed->ClearStatusFlag(GIS_HIDDEN);
                if (GraphicItem* parent = placed->GetParent()) {
                    parent->BringChildToFront(placed);
                    auto* subtitle = dynamic_cast<SubtitleFileResource*>(placed);
                    const std::string shown = subtitle != nullptr ? subtitle->GetTitle() : job.path;
                    FW_LOG(LOG_INFO, "{%s} -> %s", key.c_str(), shown.c_str());
                    return;
                }
            }
        }
        // The list and the map are filled before the event goes out, so whoever receives it finds
        // the item in both.
        app_.GetResourceLists(listIndex)->AddChild(placed);
        app_.mediaMap_[key] = placed;
        Event(job, eventItem);
    }

    // Takes one of three ways: a project load only fills the map, a target group takes the picture
    // directly, and otherwise the picture goes to the portrait or landscape folder of this import.
    void PlacePicture(const ImportJob& job, MediaFileResource* picture, bool existing) {
        const std::string key = Prepare(job, picture);
        if (projectMode_) {
            // The project's image list rebuilds its folders and links from the project file.
            picture->AssignStatus(job.status);
            app_.mediaMap_[key] = picture;
            Event(job, picture);
            return;
        }
        picture->SetStatusFlag(kNewlyAdded);
        // With a target group neither folder is made, so PlaceFolders has nothing to do at the end
        // and the picture's shape does not matter.
        if (targetGroup_ != nullptr) {
            targetGroup_->AddChild(picture);
            app_.mediaMap_[key] = picture;
            Event(job, picture);
            return;
        }
        CVideoTrack* track = picture->GetBastVideoTrack();
        if (track == nullptr) {
            Fail(job, LP_LOAD_FILE, "it holds no picture");
            // A new picture is in no list or map yet, so it is deleted here. An existing one is
            // still held by the media map and must stay.
            if (!existing) {
                delete picture;
            }
            return;
        }
        int32_t width = track->GetWidth();
        int32_t height = track->GetHeight();
        // Brings any angle into 0 to 359, since % keeps the sign in C++: -90 becomes -90 + 360 =
        // 270, and 450 becomes 90 + 360 = 450, then 90.
        const int32_t rotation = ((track->GetRotate() % 360) + 360) % 360;
        if (rotation == 90 || rotation == 270) {
            std::swap(width, height);
        }
        // Compares the sides as displayed: 1920x1080 turned by 90 degrees counts as 1080x1920 and
        // is portrait. Equal sides count as landscape.
        const bool portrait = width < height;
        // A reference to the member pointer, so the folder made below is stored in portrait_ or
        // landscape_ and the next picture of that shape finds it.
        ResourceList*& folder = portrait ? portrait_ : landscape_;
        if (folder == nullptr) {
            folder = new ResourceList(portrait ? kPortraitFolder : kLandscapeFolder);
            folder->SetTitle(folderTitle_);
            // The folder gets the image list's own scapegoat map before its first picture is
            // added, as it is to become part of that list.
            folder->SetScapegoatMap(images_->GetScapegoatMap());
            folder->SetStatusFlag(kNewlyAdded);
        }
        folder->AddChild(picture);
        app_.mediaMap_[key] = picture;
        Event(job, picture);
    }

    // The message borrows the job's path as a plain pointer, valid while the job lives. The
    // position is the one Place stored in current_.
    void Event(const ImportJob& job, Resource* item) {
        ReportLoadProgress(slot_, {perFile_, LSP_LOAD_FILE, current_, total_, job.path.c_str(), item},
                           app_.IsStopRequested());
    }

    // Keeps the failure in three places: the application's list for GetFailedFiles, leftOut_ for
    // the closing log line, and a report sent at once. The job or the resource is not touched, so
    // deleting a new resource stays with the caller.
    void Fail(const ImportJob& job, LoadProcess process, const std::string& reason) {
        app_.RecordFailedFile(job.path);
        leftOut_.push_back(job.path + " (" + reason + ")");
        app_.ReportLoadFailed({process, LSP_LOAD_FILE, LPE_LOAD_FILE_ERROR, job.path.c_str(), reason.c_str()});
    }

    CApplication& app_;
    LoadProgressSlot slot_;
    bool projectMode_;
    LoadProcess perFile_;
    int32_t total_;
    int32_t current_ = 0;
    std::string projectFolder_;
    GraphicItem* targetGroup_;
    std::string folderName_;
    std::string folderTitle_;
    ResourceLists* images_;
    // Made on the first picture of each shape and held only by these pointers until PlaceFolders
    // puts them into the image list.
    ResourceList* portrait_ = nullptr;
    ResourceList* landscape_ = nullptr;
    std::vector<std::string> leftOut_;
};

bool CApplication::LoadMediaFilesToGroup(const std::vector<std::string>& paths, GraphicItem* group) {
    return StartLoadFileThread(paths, group, std::string());
}

bool CApplication::LoadMediaFilesToNewFolder(const std::vector<std::string>& paths, const std::string& folderName) {
    return StartLoadFileThread(paths, nullptr, folderName);
}

// True means only that the thread was started; results and failures arrive through the load
// reports. It is false while another load runs, when a stop is requested, or when no thread can be
// made.
bool CApplication::StartLoadFileThread(const std::vector<std::string>& paths, GraphicItem* group,
                                       const std::string& folderName) {
    {
        std::lock_guard<std::mutex> guard(loadMutex_);
        // loading_ stays up until the thread is nearly done. importEnding_ marks the stretch after
        // the last file, in which a new import may already be started.
        if ((loading_ && !importEnding_) || IsStopRequested()) {
            return false;
        }
    }
    // An import whose thread has not raised the flag yet, or one that has reported its end: wait
    // for it to end.
    if (importThread_.joinable()) {
        // Joined with loadMutex_ released, because the old thread locks it to lower its flags and
        // both would otherwise wait forever. The join is also required before the assignment
        // below: assigning to a std::thread that is still joinable ends the program.
        importThread_.join();
    }
    // Lowered after the old thread has ended, so that a cancel meant for it neither gets lost nor
    // stops the new import. The file list is refilled from here on for the same reason: the old
    // thread no longer reads it.
    loadCancelled_.store(false);
    loadFileList_.clear();
    loadFileList_.targetGroup = group;
    loadFileList_.folderName = folderName;
    for (const std::string& path : paths) {
        ResourceFileInfo info;
        info.path = path;
        loadFileList_.push_back(std::move(info));
    }
    try {
        importThread_ = std::thread(&CApplication::LoadFileThread, this);
    } catch (const std::system_error& error) {
        // The flag is raised by the thread, so there is nothing to lower here.
        FW_LOG(LOG_ERROR, "cannot start the import thread: %s", error.what());
        loadFileList_.clear();
        return false;
    }
    return true;
}

void CApplication::LoadFileThread() {
    // The flag may have been taken by a loader that started after the check in the start call:
    // wait for it rather than run beside it.
    for (;;) {
        {
            // The test and the raising of the flag happen under one lock, so two loaders cannot
            // both see it lowered. The lock is released before the sleep, or the other loader
            // could never lower it.
            std::lock_guard<std::mutex> guard(loadMutex_);
            if (!loading_) {
                loading_ = true;
                importEnding_ = false;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    LoadResourceFiles(fileLoadSlot_.function, fileLoadSlot_.user, false);
    OnModelModified(false);
    std::lock_guard<std::mutex> guard(loadMutex_);
    // Lowered after OnModelModified, so a load counts as running until the model has been told of
    // the change.
    loading_ = false;
    importEnding_ = false;
}

void CApplication::LoadResourceFiles(LoadProgressSlot::Function callback, void* user, bool projectMode) {
    const LoadProgressSlot slot{callback, user};
    if (!projectMode) {
        // One entry per file and import: a file given twice is taken once (a project's entries
        // are told apart by their uuids, checked when its lists are read).
        std::set<std::string> given;
        // insert answers false in second for an id already seen, and that entry is dropped; the
        // first one stays in its place. The id is the one used for the media map lookup below. The
        // set is captured by reference so that copies of the predicate share it.
        std::erase_if(loadFileList_, [&given](const ResourceFileInfo& entry) {
            if (given.insert(MediaFileResource::MakeResourceId(entry.path.c_str())).second) {
                return false;
            }
            FW_LOG(LOG_INFO, "%s is given twice; it is imported once", entry.path.c_str());
            return true;
        });
    }
    const auto total = static_cast<int32_t>(loadFileList_.size());
    // With nothing to import neither a begin nor an end report is sent.
    if (total == 0) {
        return;
    }
    // All four lists are checked up front because the placer uses them without a null check. This
    // return also comes before the begin report.
    for (int index : {LIST_VIDEO, LIST_AUDIO, LIST_IMAGE, LIST_SUBTITLE}) {
        if (GetResourceLists(index) == nullptr) {
            FW_LOG(LOG_ERROR, "media import before the library lists exist");
            loadFileList_.clear();
            return;
        }
    }
    ReportLoadProgress(slot, {projectMode ? LP_LOAD_PROJECT : LP_LOAD_FILE_BEGIN, LSP_LOAD_FILE, 0, total, nullptr, nullptr},
                       IsStopRequested());
    {
        std::lock_guard<std::mutex> guard(failedFilesMutex_);
        // Cleared for each walk, so GetFailedFiles tells of the latest one, plus any single
        // imports that failed after it.
        failedFiles_.clear();
    }
    ImportPlacer placer(*this, slot, projectMode, total);

    ImportWorkerPool* pool = nullptr;
    {
        // The pool is made, filled and started under one lock. A cancel that came earlier is seen
        // in loadCancelled_ below; one that comes later waits for the lock, finds the pool and
        // stops it.
        std::lock_guard<std::mutex> guard(importPoolMutex_);
        importPool_ = std::make_unique<ImportWorkerPool>(importFactory_);
        pool = importPool_.get();
        for (const ResourceFileInfo& entry : loadFileList_) {
            // An entry that already carries its resource skips the lookup by path.
            if (entry.made != nullptr) {
                pool->AddJob(std::make_unique<ImportJob>(this, entry.made, entry.status));
                continue;
            }
            const auto found = mediaMap_.find(MediaFileResource::MakeResourceId(entry.path.c_str()));
            // A path not yet in the media map gets a job to probe it, a known one a job around the
            // existing resource. A map entry holding null gets no job, so there can be fewer jobs
            // than total.
            if (found == mediaMap_.end()) {
                auto job = std::make_unique<ImportJob>(this, entry.title, entry.path, entry.uuid, entry.status);
                job->placeholderKind = projectMode ? entry.placeholder.mediaKind : 0;
                job->placeholderPath = entry.placeholder.storedPath;
                job->placeholderDurationSec = entry.placeholder.durationSec;
                pool->AddJob(std::move(job));
            } else if (found->second != nullptr) {
                pool->AddJob(std::make_unique<ImportJob>(this, found->second, entry.status));
            }
        }
        if (loadCancelled_.load() || !pool->Start()) {
            pool->Stop();
        }
    }

    int32_t current = 0;
    // Jobs are taken in the order of the list, not in the order the workers finish, so the library
    // order follows the given files. A slow first file holds back the placing of the second, not
    // its probing.
    for (const auto& job : pool->Jobs()) {
        ++current;
        const bool done = pool->WaitForJob(*job);
        // current already counts the job that was waited for: a cancel at the third job ends the
        // walk with 3, though two were placed. The end report carries that number.
        if (loadCancelled_.load() || !done) {
            break;
        }
        // Tells the placer whether the resource was in the library before, which decides if it may
        // delete it.
        const bool existing = job->state.load() == ImportJob::EXISTING;
        placer.Place(*job, pool->TakeResult(*job), existing, current);
    }

    {
        // The pool is destroyed under the lock CancelLoadFiles takes, so a cancel finds either a
        // live pool or null. The pointer pool and its jobs must not be used after this.
        std::lock_guard<std::mutex> guard(importPoolMutex_);
        importPool_->Stop();
        importPool_.reset();
    }
    // Also runs after a cancel, so pictures placed before it are kept in the image list.
    placer.PlaceFolders();
    if (!placer.LeftOut().empty()) {
        std::string list;
        for (const std::string& entry : placer.LeftOut()) {
            list += (list.empty() ? "" : "; ") + entry;
        }
        FW_LOG(LOG_WARN, "the import left out %zu of %d files: %s", placer.LeftOut().size(), total, list.c_str());
    }
    if (!projectMode) {
        std::lock_guard<std::mutex> guard(loadMutex_);
        // Raised before the end report, so a start call answering that report is not refused
        // although loading_ is still up.
        importEnding_ = true;
    }
    ReportLoadProgress(slot, {projectMode ? LP_LOAD_PROJECT : LP_LOAD_FILE_END, LSP_LOAD_FILE, current, total, nullptr, nullptr},
                       IsStopRequested());
    loadFileList_.clear();
    // The group and the folder name belong to this import alone; left in place, they would steer
    // the pictures of a later walk.
    loadFileList_.targetGroup = nullptr;
    loadFileList_.folderName.clear();
}

void CApplication::CancelLoadFiles() {
    // The flag is raised before the lock is taken. If the pool is just being filled, the walk sees
    // the flag before starting it; if there is no pool yet, the flag alone stops the walk.
    loadCancelled_.store(true);
    std::lock_guard<std::mutex> guard(importPoolMutex_);
    if (importPool_ != nullptr) {
        importPool_->Stop();
    }
}

void CApplication::RecordFailedFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(failedFilesMutex_);
    failedFiles_.push_back(path);
}

void CApplication::GetFailedFiles(std::vector<std::string>& files) {
    std::lock_guard<std::mutex> guard(failedFilesMutex_);
    // Gives the caller a copy made under the lock, so a running import can go on adding to its own
    // list.
    files = failedFiles_;
}

// First is true only for a resource made here, which is in no list or map yet: the caller must
// place or delete it. A known path gives false with the map's resource, a failure false with null.
std::pair<bool, Resource*> CApplication::FindOrCreateMediaResource(const std::string& path, const std::string& uuid) {
    const auto found = mediaMap_.find(MediaFileResource::MakeResourceId(path.c_str()));
    if (found != mediaMap_.end()) {
        return {false, found->second};
    }
    MediaFileResource* resource =
        importFactory_ != nullptr ? importFactory_(this, path.c_str(), uuid.empty() ? nullptr : uuid.c_str()) : nullptr;
    if (resource == nullptr) {
        RecordFailedFile(path);
        return {false, nullptr};
    }
    resource->SetRelativePath(GetProjectFolder().c_str());
    return {true, resource};
}

// Works on the calling thread, without the pool or progress reports. A file already in the library
// is returned as it is: not marked, not moved and not reported as a change.
Resource* CApplication::ImportMediaFile(const std::string& path, const std::string& uuid, bool mark) {
    const auto [created, resource] = FindOrCreateMediaResource(path, uuid);
    if (resource == nullptr || !created) {
        return resource;
    }
    auto* media = dynamic_cast<MediaFileResource*>(resource);
    if (media == nullptr) {
        delete resource;
        return nullptr;
    }
    const int32_t type = media->GetMediaType();
    int listIndex = -1;
    // Same order of tests as in ImportPlacer::Place, so a file lands in the same list either way.
    if ((type & MediaFileResource::MEDIA_VIDEO) != 0) {
        listIndex = LIST_VIDEO;
    } else if ((type & MediaFileResource::MEDIA_AUDIO) != 0) {
        listIndex = LIST_AUDIO;
    } else if ((type & MediaFileResource::MEDIA_IMAGE) != 0) {
        listIndex = LIST_IMAGE;
    }
    Resource* placed = nullptr;
    if (listIndex >= 0) {
        placed = media;
    } else if ((type & MediaFileResource::MEDIA_SUBTITLE) != 0) {
        // The wrapper becomes the library item: from here on the flags, the map key and the
        // returned pointer are those of the wrapper, not of the media file.
        placed = new SubtitleFileResource(this, media, nullptr);
        listIndex = LIST_SUBTITLE;
    } else {
        delete media;
        return nullptr;
    }
    ResourceLists* list = GetResourceLists(listIndex);
    if (list == nullptr) {
        FW_LOG(LOG_ERROR, "media import before the library lists exist");
        delete placed;
        return nullptr;
    }
    if (mark) {
        placed->SetStatusFlag(kMarked);
    }
    // Set whether or not the file is marked, and before the item enters the list, so it is already
    // there when the item is added.
    placed->SetStatusFlag(kImportedAtOnce);
    mediaMap_[placed->GetUuid()] = placed;
    list->AddChild(placed);
    OnModelModified(true);
    return placed;
}
