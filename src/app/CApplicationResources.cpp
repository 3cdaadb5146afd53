// The library-list operations of the application: walking, lookup, resolution of project
// references, removal and clean-up, and the default durations.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <atomic>
#include <string>

#include "app/CApplication.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "resource/MediaFileResource.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/Resource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"
#include "resource/SubtitleFileResource.h"

namespace {

constexpr uint64_t kApplicationResourcesNewlyAdded = 0x1000;
// In milliseconds: a new default that differs from the current one by no more than this counts as
// unchanged, and the setters below return without touching any resource.
constexpr double kDurationTolerance = 0.001;

std::atomic<double> gDefaultVideoEffectMs{5000.0};
std::atomic<double> gDefaultTransitionMs{5000.0};

// A pass of each clean-up: a project file was removed in it.
bool gUnusedPassRemovedFile = false;
// One flag for each kind of clean-up, kept between calls because a pass is spread over several
// CleanUp calls. With a shared flag, the first call of one kind would wipe what the other had
// recorded.
bool gSelectedPassRemovedFile = false;

// The canonical form of an existing folder, "" when it cannot be resolved.
std::string ResolveFolder(const std::string& folder) {
    if (folder.empty()) {
        return std::string();
    }
    // With a null buffer realpath allocates the result itself, so it is copied into a string and
    // then freed. Links and ".." are resolved, which lets folders be compared by where they really
    // are.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// `inner` is `outer` or lies below it, compared by whole components.
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    // An empty side means a folder that could not be resolved. Without this test an empty `outer`
    // would give the prefix "/" and every absolute path would count as inside it.
    if (inner.empty() || outer.empty()) {
        return false;
    }
    if (inner == outer) {
        return true;
    }
    // The closing slash keeps siblings apart: "/a/film" becomes "/a/film/", which matches
    // "/a/film/media" but not "/a/film2". The root already ends in a slash, and a second one would
    // match nothing.
    const std::string prefix = outer == "/" ? outer : outer + "/";
    return inner.compare(0, prefix.size(), prefix) == 0;
}

// The media file a removal judges, or null when the resource has no file that may go with it.
// A proxy's file goes only when its linked media resource is unused as well.
MediaFileResource* JudgedMediaFile(Resource* resource) {
    if (auto* proxy = dynamic_cast<MediaFileScapegoat*>(resource)) {
        MediaFileResource* linked = proxy->GetLinked();
        // While the linked media is still referenced the answer is null, so the proxy can be
        // removed and the file stays.
        return linked != nullptr && linked->IsUnreferenced() ? linked : nullptr;
    }
    if (auto* media = dynamic_cast<MediaFileResource*>(resource)) {
        // Its references are not tested here; RemoveResource has already turned away a resource
        // that is still referenced.
        return media;
    }
    if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource)) {
        return subtitle->GetMediaFile();
    }
    return nullptr;
}

}  // namespace

// ---- walking ----

void TraverseResourceLists(ResourceLists* lists, const ResourceListsVisitor& onLists,
                           const ResourceListVisitor& onList, const ResourceVisitor& onResource) {
    // Each container is shown to its visitor before its contents, and a false answer skips those
    // contents. Null visitors accept everything. A false given for a resource reaches only the
    // TraverseChildren call of the container that directly holds it: after a nested walk the
    // container itself is answered with true.
    if (lists == nullptr) {
        return;
    }
    lists->TraverseChildren([&](GraphicItem* child) {
        if (auto* nested = dynamic_cast<ResourceLists*>(child)) {
            if (onLists && !onLists(nested)) {
                return false;
            }
            TraverseResourceLists(nested, onLists, onList, onResource);
            return true;
        }
        if (auto* folder = dynamic_cast<ResourceList*>(child)) {
            if (onList && !onList(folder)) {
                return false;
            }
            folder->TraverseChildren([&](GraphicItem* item) {
                auto* resource = dynamic_cast<Resource*>(item);
                return resource == nullptr || !onResource || onResource(resource);
            });
            return true;
        }
        if (auto* resource = dynamic_cast<Resource*>(child)) {
            return !onResource || onResource(resource);
        }
        return true;
    });
}

// ---- lookup ----

Resource* CApplication::FindMediaResource(const std::string& uuid) const {
    const auto it = mediaMap_.find(uuid);
    return it != mediaMap_.end() ? it->second : nullptr;
}

Resource* CApplication::FindEffectResource(const std::string& uuid) const {
    const auto it = effectMap_.find(uuid);
    return it != effectMap_.end() ? it->second : nullptr;
}

// Has the shape of a callback, so `application` must really point to a CApplication. A failed
// lookup is reported as a project file error and gives null, which the caller has to handle.
Resource* ResolveProjectResource(const std::string& typeName, const std::string& uuid, void* application) {
    auto* app = static_cast<CApplication*>(application);
    if (app == nullptr) {
        return nullptr;
    }
    // Just these two type names are looked up among the project's media; any other name goes to
    // the effect map.
    const bool media = typeName == "MediaFileResource" || typeName == "SubtitleFileResource";
    Resource* resource = media ? app->FindMediaResource(uuid) : app->FindEffectResource(uuid);
    if (resource != nullptr) {
        app->ReportProjectLoad({LP_LOAD_PROJECT, LSP_LOAD_RES, 0, 0, resource->GetTitle().c_str(), nullptr});
        return resource;
    }
    FW_LOG(LOG_ERROR, "Not find resource (%s:%s)", typeName.c_str(), uuid.c_str());
    app->ReportLoadFailed({LP_LOAD_PROJECT, LSP_LOAD_RES, LPE_PROJECT_FILE_ERROR, uuid.c_str()});
    return nullptr;
}

// Adds to the map without clearing it first. The map holds plain pointers into the lists, so an
// entry is usable only as long as its resource lives.
void CApplication::BuildEffectMap() {
    // Folders contribute their direct resources, catalogues are walked; later lists win.
    std::function<void(GraphicItem*)> collect = [&](GraphicItem* lists) {
        for (int i = 0; i < lists->GetChildCount(); ++i) {
            GraphicItem* child = lists->GetChild(i);
            if (dynamic_cast<ResourceLists*>(child) != nullptr) {
                collect(child);
            } else if (dynamic_cast<ResourceList*>(child) != nullptr) {
                for (int j = 0; j < child->GetChildCount(); ++j) {
                    if (auto* resource = dynamic_cast<Resource*>(child->GetChild(j))) {
                        effectMap_[resource->GetUuid()] = resource;
                    }
                }
            } else if (auto* resource = dynamic_cast<Resource*>(child)) {
                effectMap_[resource->GetUuid()] = resource;
            }
        }
    };
    // The order decides duplicates: a uuid found in both the video effects and the text effects
    // ends up pointing to the text effect.
    for (int index : {LIST_VIDEO_EFFECTS, LIST_VIDEO_TRANSITIONS, LIST_AUDIO_EFFECTS, LIST_TEXT_EFFECTS}) {
        if (ResourceLists* list = GetResourceLists(index)) {
            collect(list);
        }
    }
}

// ---- removal ----

bool CApplication::IsProjectFile(const std::string& relativePath, const std::string& path) const {
    // Media without a relative path, or with an absolute one in its place, is not treated as the
    // project's own, wherever its file lies.
    if (relativePath.empty() || relativePath[0] == '/') {
        return false;
    }
    const std::string projectFolder = ResolveFolder(GetProjectFolder());
    const std::string name = GetLastPathComponent(path);
    if (projectFolder.empty() || name.empty() || name == "." || name == ".." || name == "/") {
        return false;
    }
    // The parent folder is resolved, not the file, because unlink removes a link itself and not
    // its target. For a project in "/p/film", the path "/p/film/media/../../other/a.mp4" has the
    // parent "/p/other" and is refused.
    return IsSameOrInside(ResolveFolder(GetParentPath(path)), projectFolder);
}

// True means that the file belongs to the project and its deletion was attempted; a failed unlink
// is logged and still gives true. A resource that is not a MediaFileResource leaves both paths
// empty and is refused by IsProjectFile.
bool CApplication::DeleteProjectFile(Resource* judged) {
    std::string relativePath;
    std::string path;
    if (auto* media = dynamic_cast<MediaFileResource*>(judged)) {
        relativePath = media->GetRelativePath();
        path = media->GetPath();
    }
    if (!IsProjectFile(relativePath, path)) {
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        // Taken before logging, since later calls may overwrite errno.
        const int error = errno;
        FW_LOG(LOG_WARN, "cannot delete the project file %s (errno %d: %s)", path.c_str(), error,
               std::strerror(error));
    }
    return true;
}

// With `keepObject` the file and the map entry go, but unlinking the object, deleting it and
// reporting the change are left to the caller, as RemoveList and CleanUp need for their batches.
bool CApplication::RemoveResource(Resource* resource, bool keepObject, const Completion& completion) {
    if (resource == nullptr || IsLoading()) {
        return false;
    }
    if (!resource->IsUnreferenced()) {
        // Something still refers to the resource although the timeline does not use it: it is
        // hidden instead of deleted, and the result is still false.
        if (resource->IsUnusedOnTimeline()) {
            resource->SetStatusFlag(GIS_HIDDEN);
        }
        return false;
    }
    bool removedFile = false;
    if (MediaFileResource* judged = JudgedMediaFile(resource)) {
        removedFile = DeleteProjectFile(judged);
    }
    // Done while the resource is alive, as its uuid is the key; a later FindMediaResource then
    // cannot return a deleted object.
    mediaMap_.erase(resource->GetUuid());
    if (!keepObject) {
        if (GraphicItem* parent = resource->GetParent()) {
            parent->RemoveChild(resource);
        }
        delete resource;
        OnModelModified(true);
    }
    if (removedFile && completion) {
        completion();
    }
    return true;
}

// Releases what it can and reports one change and at most one completion for the whole folder. A
// folder without a parent is left as it is, and the result is still true.
bool CApplication::RemoveList(ResourceList* folder, const Completion& completion) {
    if (folder == nullptr || IsLoading()) {
        return false;
    }
    GraphicItem* parent = folder->GetParent();
    bool removedFile = false;
    bool changed = false;
    bool staysOnTimeline = false;
    bool allReleased = true;
    folder->SetStatusFlag(GIS_BATCH_REMOVE);
    if (parent != nullptr) {
        // A copy of the child list, because RemoveChild below changes the folder's indexes during
        // the loop.
        std::vector<GraphicItem*> children;
        for (int i = 0; i < folder->GetChildCount(); ++i) {
            children.push_back(folder->GetChild(i));
        }
        for (GraphicItem* child : children) {
            auto* resource = dynamic_cast<Resource*>(child);
            if (resource == nullptr) {
                allReleased = false;
                continue;
            }
            if (resource->IsUnreferenced()) {
                folder->RemoveChild(resource);
                // The inner completion only records that a file was involved; the caller's own
                // runs once, at the end.
                RemoveResource(resource, true, [&removedFile] { removedFile = true; });
                delete resource;
                changed = true;
                continue;
            }
            allReleased = false;
            if (resource->IsUnusedOnTimeline()) {
                resource->SetStatusFlag(GIS_HIDDEN);
                changed = true;
            } else {
                staysOnTimeline = true;
            }
        }
    }
    // Cleared before the folder may be deleted just below.
    folder->ClearStatusFlag(GIS_BATCH_REMOVE);
    if (parent != nullptr) {
        // Three outcomes: if every child was released, or there were none, the folder is deleted;
        // if the remaining ones are all off the timeline, it is hidden; if one is still on the
        // timeline, it stays visible.
        if (allReleased) {
            parent->RemoveChild(folder);
            delete folder;
            changed = true;
        } else if (!staysOnTimeline) {
            folder->SetStatusFlag(GIS_HIDDEN);
            changed = true;
        }
    }
    if (changed) {
        OnModelModified(true);
    }
    if (removedFile && completion) {
        completion();
    }
    return true;
}

bool CApplication::CleanUpUnused(ResourceLists* lists, const Completion& completion, uint64_t index,
                                 uint64_t count) {
    return CleanUp(lists, completion, index, count, false, gUnusedPassRemovedFile);
}

bool CApplication::CleanUpSelected(ResourceLists* lists, const Completion& completion, uint64_t index,
                                   uint64_t count) {
    return CleanUp(lists, completion, index, count, true, gSelectedPassRemovedFile);
}

// One step of a pass over `count` lists, to be called with `index` rising from 0. The first step
// resets the flag and the last runs the completion: with three lists and a file removed at index
// 1, it runs at index 2.
bool CApplication::CleanUp(ResourceLists* lists, const Completion& completion, uint64_t index, uint64_t count,
                           bool selectedOnly, bool& passFlag) {
    // `index >= count` also rejects a count of 0, so `count - 1` further down cannot wrap around.
    if (lists == nullptr || index >= count || IsLoading()) {
        return false;
    }
    if (index == 0) {
        passFlag = false;
    }
    bool changed = false;
    bool removedFile = false;
    lists->SetStatusFlag(GIS_BATCH_REMOVE);
    TraverseResourceLists(lists, nullptr, nullptr, [&](Resource* resource) {
        if (selectedOnly && !resource->HasStatusFlag(GIS_SELECTED)) {
            return true;
        }
        if (RemoveResource(resource, true, [&removedFile] { removedFile = true; })) {
            changed = true;
            // RemoveResource was told to keep the object, so it is neither unlinked nor deleted
            // here; this false is the walk's only sign that the resource is finished with.
            return false;
        }
        return true;
    });
    lists->ClearStatusFlag(GIS_BATCH_REMOVE);
    if (changed) {
        TraverseResourceLists(lists, nullptr,
                              [](ResourceList* folder) {
                                  // Runs after the resources have been handled, so folders emptied
                                  // by the first walk are seen as empty. They are answered with
                                  // false, while one that has children but an item count of 0 is
                                  // hidden.
                                  if (folder->GetChildCount() == 0) {
                                      return false;
                                  }
                                  if (folder->GetItemCount() == 0) {
                                      folder->SetStatusFlag(GIS_HIDDEN);
                                  }
                                  return true;
                              },
                              nullptr);
    }
    // Only the list that owns the map prunes it, and it does so whatever is selected.
    if (ScapegoatMap* map = lists->GetScapegoatMap(); map != nullptr && lists->OwnsScapegoatMap()) {
        auto& entries = map->Entries();
        for (auto it = entries.begin(); it != entries.end();) {
            // A media resource that a block still refers to stays, proxies or not.
            if (!it->second.empty() || !it->first->IsUnreferenced()) {
                ++it;
                continue;
            }
            // The uuid is read before the object is deleted, and erase supplies the next iterator
            // because the current one becomes invalid.
            mediaMap_.erase(it->first->GetUuid());
            delete it->first;
            it = entries.erase(it);
            changed = true;
        }
    }
    if (changed) {
        OnModelModified(true);
    }
    if (removedFile) {
        passFlag = true;
    }
    // The flag may come from an earlier step, so the completion can run even if this list lost no
    // file.
    if (passFlag && index == count - 1 && completion) {
        completion();
    }
    return true;
}

// Covers folders and resources at every depth; nested ResourceLists are walked, but their own flag
// is not cleared.
void CApplication::ClearNewlyAddedStatus(ResourceLists* lists) {
    TraverseResourceLists(
        lists, nullptr,
        [](ResourceList* folder) {
            folder->ClearStatusFlag(kApplicationResourcesNewlyAdded);
            return true;
        },
        [](Resource* resource) {
            resource->ClearStatusFlag(kApplicationResourcesNewlyAdded);
            return true;
        });
}

// The pointers still belong to the list. A missing list gives an empty result.
std::vector<Resource*> CApplication::GetTransitionList(bool selectedOnly) {
    std::vector<Resource*> found;
    TraverseResourceLists(GetResourceLists(LIST_VIDEO_TRANSITIONS), nullptr, nullptr, [&](Resource* resource) {
        if (!selectedOnly || resource->HasStatusFlag(GIS_SELECTED)) {
            found.push_back(resource);
        }
        return true;
    });
    return found;
}

// ---- default durations ----

double CApplication::GetDefaultVideoEffectDuration() { return gDefaultVideoEffectMs.load(); }
double CApplication::GetDefaultVideoTransitionDuration() { return gDefaultTransitionMs.load(); }

void CApplication::SetDefaultImageDuration(double durationMs) {
    if (durationMs > 0) {
        // Rounded to whole milliseconds but never to zero: 2500.6 becomes 2501, and 0.4 becomes 1.
        MediaFileResource::SetDefaultImageDurationMs(std::max<int64_t>(1, std::llround(durationMs)));
    }
}

void CApplication::SetDefaultVideoEffectDuration(double durationMs) {
    // Written as a negation so that NaN, for which each comparison is false, also returns here.
    if (!(std::fabs(durationMs - gDefaultVideoEffectMs.load()) > kDurationTolerance)) {
        return;
    }
    gDefaultVideoEffectMs.store(durationMs);
    // Both defaults are passed together, so the unchanged transition value goes along.
    MainBlockArray::SetDefaultDurationsMs(durationMs, gDefaultTransitionMs.load());
    ApplyDefaultDurations(LIST_VIDEO_EFFECTS, durationMs);
}

void CApplication::SetDefaultVideoTransitionDuration(double durationMs) {
    if (!(std::fabs(durationMs - gDefaultTransitionMs.load()) > kDurationTolerance)) {
        return;
    }
    gDefaultTransitionMs.store(durationMs);
    MainBlockArray::SetDefaultDurationsMs(gDefaultVideoEffectMs.load(), durationMs);
    ApplyDefaultDurations(LIST_VIDEO_TRANSITIONS, durationMs);
}

// Updates the resources already in the list, converting milliseconds to the seconds they are
// given: 5000 becomes 5.0.
void CApplication::ApplyDefaultDurations(int listIndex, double durationMs) {
    TraverseResourceLists(GetResourceLists(listIndex), nullptr, nullptr, [durationMs](Resource* resource) {
        resource->SetDefaultDuration(durationMs / 1000.0);
        return true;
    });
}
