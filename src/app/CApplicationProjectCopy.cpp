// Copies of the open project: save-as (the folder cloned under a new name, the project continuing
// there) and archive (the project with all its media gathered into a folder).

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <system_error>
#include <utility>

#include "app/CApplication.h"
#include "app/ProjectJson.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "platform/Uuid.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/SubtitleFileResource.h"

namespace {

using rapidjson::Value;
using UuidMap = std::map<std::string, std::string>;

// weakly_canonical resolves links and dot parts for the part of the path that exists and keeps the
// rest, so a folder still to be made can be compared. An error gives an empty string, which
// callers must treat as no path.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

// Expects both paths in canonical form. The added slash keeps a neighbour with a longer name out:
// for the folder "/a/proj", "/a/proj/x" is inside, while "/a/proj2" is not.
bool IsInsideOrSame(const std::string& path, const std::string& folder) {
    return !folder.empty() && (path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0);
}

// Compares whole components: "a/../b" has one, a file named "a..b" has none.
bool HasDotDotComponent(const std::string& path) {
    for (const auto& part : std::filesystem::path(path)) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

// The two forms the library's uuids take: a random uuid and the MD5 of a media path, both in
// upper-case hexadecimal.
bool IsUpperCaseUuid(const std::string& text) {
    static const std::regex pattern("^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}|[0-9A-F]{32})$");
    return std::regex_match(text, pattern);
}

// The media file behind a library resource (a subtitle file wraps one), else null.
MediaFileResource* MediaOf(Resource* resource) {
    if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource)) {
        return subtitle->GetMediaFile();
    }
    return dynamic_cast<MediaFileResource*>(resource);
}

// The key and the text are copied into the document's allocator, so the caller's strings may go
// away afterwards. doc must be the document that object belongs to. An existing member is
// overwritten, so no second one with the same key arises.
void SetString(Value& object, const char* key, const std::string& text, rapidjson::Document& doc) {
    Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), doc.GetAllocator());
    if (Value* member = const_cast<Value*>(FindJsonMember(object, key))) {
        *member = value;
    } else {
        object.AddMember(Value(key, doc.GetAllocator()), value, doc.GetAllocator());
    }
}

// Leaves the member alone when it is absent, no string, or not in the map. A reference to media
// that was not archived therefore keeps its old id.
void RemapMember(Value& object, const char* key, const UuidMap& map, rapidjson::Document& doc) {
    const Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsString()) {
        return;
    }
    const auto found = map.find(member->GetString());
    if (found != map.end()) {
        SetString(object, key, found->second, doc);
    }
}

// Goes down through nested folders. A link refers to its media by "resid", other elements carry
// the id themselves as "uuid". An element without a type is passed over.
void RemapLinks(Value& array, const UuidMap& map, rapidjson::Document& doc) {
    for (Value& element : array.GetArray()) {
        const Value* type = FindJsonMember(element, "type");
        if (type == nullptr || !type->IsString()) {
            continue;
        }
        if (std::strcmp(type->GetString(), "ResourceList") == 0) {
            if (Value* children = const_cast<Value*>(FindJsonMember(element, "subitems"));
                children != nullptr && children->IsArray()) {
                RemapLinks(*children, map, doc);
            }
        } else if (std::strcmp(type->GetString(), "link") == 0) {
            RemapMember(element, "resid", map, doc);
        } else {
            RemapMember(element, "uuid", map, doc);
        }
    }
}

}  // namespace

// Goes on after a failed folder or file, so one call reports every failing file, and answers false
// if anything failed. Neither is what was copied removed then.
bool CloneProjectDirectory(const std::string& source, const std::string& target, const std::string& oldName,
                           const std::string& newName, const std::function<void(const std::string&, bool)>& report) {
    // Compared with the path relative to the project folder, so only files at its top are left
    // out: "Old.fwd" is skipped, "sub/Old.fwd" is copied. SaveAsThreadBody writes the project file
    // anew under the new name.
    const std::set<std::string> skipped = {oldName + ".userdata", oldName + ".fwd.autosave", oldName + ".fwd",
                                           oldName + ".fwd.bak"};
    const std::string snapshot = oldName + ".png";
    // What killed writes of the project's own files left is no part of the project.
    const std::vector<std::string> ownFiles = ProjectInfo::OwnFileNames(oldName, oldName + ".fwd");
    bool ok = true;
    EnumerateDirectory(
        source,
        [&](const std::string& full) {
            const std::string folder = target + "/" + GetRelativePath(full, source);
            if (EnsureDirectory(folder)) {
                FW_LOG(LOG_DEBUG, "create directory %s success", folder.c_str());
            } else {
                ok = false;
                FW_LOG(LOG_ERROR, "create directory %s failed", folder.c_str());
            }
        },
        [&](const std::string& full) {
            std::string relative = GetRelativePath(full, source);
            if (skipped.count(relative) != 0 || ProjectInfo::IsLeftTemporaryFile(relative, ownFiles)) {
                return;
            }
            // The snapshot follows the project's name: with Old saved as New, "Old.png" arrives as
            // "New.png". The new name is also the one reported.
            if (relative == snapshot) {
                relative = newName + ".png";
            }
            // Announced before the copy starts, so a file that fails is reported twice: first with
            // true, then with false.
            report(relative, true);
            const std::string destination = target + "/" + relative;
            if (CopyFileToPath(full, destination)) {
                FW_LOG(LOG_DEBUG, "Copy file %s success", destination.c_str());
            } else {
                ok = false;
                report(relative, false);
                FW_LOG(LOG_ERROR, "Copy file %s failed", destination.c_str());
            }
        });
    return ok;
}

// ---- save-as ----

bool CApplication::SaveAsProject(const std::string& parentFolder, const std::string& newName) {
    if (IsSaving() || !project_ || !IsProjectReady()) {
        return false;
    }
    // The name becomes one component of the target path, so it must not be empty, be a dot entry,
    // or contain a slash or a zero character.
    if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
        newName.find('\0') != std::string::npos) {
        FW_LOG(LOG_ERROR, "save-as refused: the name is not a file name");
        return false;
    }
    const std::string target = Canonical(parentFolder + "/" + newName + "." + GetProjectBundleExtension());
    // Both sides are compared in canonical form, so a link or a dot part cannot hide that they are
    // the same place. A copy into the project folder itself would put its output among the files
    // being copied. An unresolvable target is refused too.
    if (target.empty() || IsInsideOrSame(target, Canonical(project_->folder))) {
        FW_LOG(LOG_ERROR, "save-as refused: %s is the project folder or lies inside it", target.c_str());
        return false;
    }
    // The strings are captured by value, because the worker outlives this call and the caller's
    // arguments.
    return StartFlaggedWorker(
        saveMutex_, saving_, saveThread_,
        [this, parentFolder, newName] { SaveAsThreadBody(parentFolder, newName); }, "save-as");
}

void CApplication::SaveAsThreadBody(std::string parentFolder, std::string newName) {
    // Lets a running autosave finish before the folder is read for the copy.
    WaitForAutosave();
    ReportFileLoad({LP_CLONE_BEGIN, LSP_CLONE_FILE, 0, 0, nullptr, nullptr});
    // Taken before SetProjectFile changes them; the old file and folder are needed for the clone
    // and for going back.
    const std::string oldFile = project_->projectFile;
    const std::string oldFolder = GetParentPath(oldFile);
    const std::string oldName = GetFileStem(oldFile);
    const std::string target = parentFolder + "/" + newName + "." + GetProjectBundleExtension();
    // Success becomes a progress message, failure a save error. The target folder itself is
    // reported under newName, which is how its failure gets the directory code.
    auto report = [this, &newName](const std::string& path, bool ok) {
        if (ok) {
            ReportFileLoad({LP_CLONE_FILE, LSP_CLONE_FILE, 0, 0, path.c_str(), nullptr});
        } else {
            ReportSaveFailed({path == newName ? SPE_CREATE_DIRECTORY_ERROR : SPE_COPY_FILE_ERROR, path.c_str(), 0});
        }
    };
    if (!EnsureDirectory(target)) {
        FW_LOG(LOG_ERROR, "create directory %s failed", target.c_str());
        report(newName, false);
        SetSaving(false);
        return;
    }
    // A failed clone returns before anything in the project is switched, so the work goes on in
    // the old folder.
    if (!CloneProjectDirectory(oldFolder, target, oldName, newName, report)) {
        SetSaving(false);
        return;
    }

    // Switch to the copy; media inside the old folder now point into the new one.
    std::vector<std::pair<MediaFileResource*, std::string>> moved;
    project_->SetProjectFile(target + "/" + newName + "." + GetProjectFileExtension());
    for (int index : {LIST_VIDEO, LIST_AUDIO, LIST_IMAGE, LIST_SUBTITLE}) {
        TraverseResourceLists(GetResourceLists(index), nullptr, nullptr, [&](Resource* resource) {
            MediaFileResource* media = MediaOf(resource);
            if (media == nullptr) {
                return true;
            }
            const std::string relative = media->GetRelativePath();
            // An empty or rooted path means that the media does not lie in the project folder. It
            // was not cloned, so it keeps its path.
            if (relative.empty() || !GetPathRoot(relative).empty()) {
                return true;
            }
            // The old path is noted before it is replaced, as the way back if the project file
            // cannot be written.
            moved.emplace_back(media, media->GetPath());
            media->ResetPaht((target + "/" + relative).c_str());
            media->SetRelativePath(target.c_str());
            return true;
        });
    }
    // The paths must point into the copy before this write, so that the new project file is
    // written from the switched state.
    if (!WriteProject(project_->projectFile)) {
        // The copy could not be written: the project goes on in its old folder.
        project_->SetProjectFile(oldFile);
        for (auto& [media, path] : moved) {
            media->ResetPaht(path.c_str());
            media->SetRelativePath(oldFolder.c_str());
        }
    } else {
        // The copy is this program's own now; the original is left to whoever has it open.
        projectLock_.Acquire(project_->projectFile);
    }
    ReportFileLoad({LP_CLONE_END, LSP_CLONE_FILE, 0, 0, nullptr, nullptr});
    SetSaving(false);
}

// ---- archive ----

bool CApplication::ArchiveProject(const std::string& targetFolder) {
    // An archive needs an open project, and one runs at a time.
    if (IsArchiving() || !project_) {
        return false;
    }
    return StartFlaggedWorker(archiveMutex_, archiving_, archiveThread_,
                              [this, targetFolder] { ArchiveThreadBody(targetFolder); }, "archive");
}

void CApplication::ArchiveThreadBody(std::string targetFolder) {
    int64_t total = 0;
    for (int index : {LIST_VIDEO, LIST_AUDIO, LIST_IMAGE, LIST_SUBTITLE}) {
        // Sets the total for the progress messages from the item counts of the four lists.
        total += GetResourceLists(index)->GetItemCount();
    }
    LoadProcessMsg progress{LP_ARCHIVE_BEGIN, LSP_ARCHIVE_FILE, 0, static_cast<int32_t>(total), nullptr, nullptr};
    ReportFileLoad(progress);
    progress.process = LP_ARCHIVE_FIEL;

    rapidjson::Document doc;
    doc.SetObject();
    // All changes below are made to this serialized document. The open project keeps its own ids
    // and paths.
    SerializeProject(doc, doc);
    const std::string folder = project_->folder;
    const std::string canonicalTarget = Canonical(targetFolder);
    // Old id to new id, filled while the media are copied and read when links and timeline blocks
    // are rewritten.
    UuidMap uuids;

    auto fail = [this](const std::string& message) {
        ReportLoadFailed({LP_ARCHIVE_FIEL, LSP_ARCHIVE_FILE, LPE_ARCHIVE_FILE_ERROR, message.c_str()});
    };
    // Copies the file of each entry and rewrites its id and path. Entries without both as strings
    // are passed over and not counted.
    auto archiveEntries = [&](Value& array) {
        for (Value& element : array.GetArray()) {
            const Value* path = FindJsonMember(element, "path");
            const Value* uuid = FindJsonMember(element, "uuid");
            if (path == nullptr || uuid == nullptr || !path->IsString() || !uuid->IsString()) {
                continue;
            }
            const std::string stored = path->GetString();
            const std::string oldUuid = uuid->GetString();
            // A stored path without a root is relative to the project folder: "media/a.mp4"
            // becomes folder + "/media/a.mp4".
            const std::string source = GetPathRoot(stored).empty() ? folder + "/" + stored : stored;
            ++progress.current;
            // The file is named after the entry's old id, or after a random one when the id is not
            // in a known form. It keeps the text from the last dot on: "intro.mp4" becomes base +
            // ".mp4", "a.tar.gz" base + ".gz", and a name without a dot just base.
            const std::string base = IsUpperCaseUuid(oldUuid) ? oldUuid : GenerateUUIDString();
            const std::string leaf = GetLastPathComponent(source);
            const size_t dot = leaf.rfind('.');
            const std::string name = base + (dot == std::string::npos ? std::string() : leaf.substr(dot));
            const std::string destination = targetFolder + "/" + name;
            std::error_code why;
            // A stored path with a ".." part, or a destination that would not lie directly in the
            // target folder, is turned into an error code, so it is handled below like a copy that
            // failed.
            if (HasDotDotComponent(stored) || name.find('/') != std::string::npos ||
                Canonical(GetParentPath(destination)) != canonicalTarget) {
                why = std::make_error_code(std::errc::invalid_argument);
            } else {
                CopyFileToPath(source, destination, &why);
            }
            if (why) {
                // The archive goes on without it: its entry keeps pointing at the file where it was.
                const Value* title = FindJsonMember(element, "title");
                const std::string titleText = title != nullptr && title->IsString() ? title->GetString() : std::string();
                const std::string reason = why.message();
                ReportLoadFailed({LP_ARCHIVE_FIEL, LSP_ARCHIVE_FILE, LPE_ARCHIVE_FILE_ERROR, name.c_str(),
                                  reason.c_str(), source.c_str(), titleText.c_str()});
                // No pair enters the map, so links and clips keep the old id and still match this
                // unchanged entry.
                continue;
            }
            // The entry gets a new id while the copied file keeps the name built above, so the two
            // differ. The map records the change for the links and clips.
            const std::string fresh = GenerateUUIDString();
            uuids[oldUuid] = fresh;
            SetString(element, "uuid", fresh, doc);
            SetString(element, "path", name, doc);
            progress.message = name.c_str();
            ReportFileLoad(progress);
            // The message points into name, which ends with this round of the loop, so it is
            // cleared before that.
            progress.message = nullptr;
        }
    };
    for (const char* listName : {"videolist", "audiolist", "imagelist", "subtitlelist"}) {
        Value* list = const_cast<Value*>(FindJsonMember(doc, listName));
        if (list == nullptr || !list->IsObject()) {
            continue;
        }
        Value* subitems = const_cast<Value*>(FindJsonMember(*list, "subitems"));
        Value* scapegoat = const_cast<Value*>(FindJsonMember(*list, "scapegoat"));
        // When the list has a "scapegoat" array, the media entries are there and "subitems" holds
        // folders and links to them. The entries go first, since they fill the map RemapLinks
        // needs. Without that array "subitems" holds the media entries themselves.
        if (scapegoat != nullptr && scapegoat->IsArray()) {
            archiveEntries(*scapegoat);
            if (subitems != nullptr && subitems->IsArray()) {
                RemapLinks(*subitems, uuids, doc);
            }
        } else if (subitems != nullptr && subitems->IsArray()) {
            archiveEntries(*subitems);
        }
    }

    // Comes after all four lists, as a block can refer to media from any of them. A missing
    // timeline is reported, but the archive is still written.
    if (Value* timeline = const_cast<Value*>(FindJsonMember(doc, "timeline")); timeline == nullptr) {
        fail("timeline");
    } else if (Value* tracks = const_cast<Value*>(FindJsonMember(*timeline, "subitems"));
               tracks != nullptr && tracks->IsArray()) {
        for (Value& track : tracks->GetArray()) {
            Value* blocks = const_cast<Value*>(FindJsonMember(track, "subitems"));
            if (blocks == nullptr || !blocks->IsArray()) {
                continue;
            }
            for (Value& block : blocks->GetArray()) {
                // A block whose id is not in the map stays as it is.
                RemapMember(block, "resid", uuids, doc);
            }
        }
    }
    const std::string stem = GetFileStem(targetFolder);
    if (Value* info = const_cast<Value*>(FindJsonMember(doc, "projinfo")); info == nullptr) {
        fail("projinfo");
    } else if (FindJsonMember(*info, "name") != nullptr) {
        // The archived project takes its name from the target folder. The name is replaced where
        // there is one and not added otherwise.
        SetString(*info, "name", stem, doc);
    }

    const std::string text = WriteJsonText(doc);
    int error = 0;
    // Empty text is reported without writing a file.
    if (text.empty()) {
        ReportSaveFailed({SPE_SAVE_PROJECT_ERROR, targetFolder.c_str(), 0});
    } else if (!AtomicWriteFile(targetFolder + "/" + stem + "." + GetProjectFileExtension(), text, &error)) {
        FW_LOG(LOG_ERROR, "write file !!");
        ReportSaveFailed({SPE_SAVE_PROJECT_ERROR, targetFolder.c_str(), error});
    }
    const std::string snapshot = folder + "/" + project_->name + ".png";
    // The snapshot takes the archive's name to match the project file beside it. It and the
    // encoder profile are copied only when they exist, and a failed copy is not reported.
    if (project_->HasLocalName() && FileExists(snapshot)) {
        CopyFileToPath(snapshot, targetFolder + "/" + stem + ".png");
    }
    if (FileExists(folder + "/EncoderProfile.json")) {
        CopyFileToPath(folder + "/EncoderProfile.json", targetFolder + "/EncoderProfile.json");
    }
    // Sent whether or not files failed; the failures were reported one by one before.
    progress.process = LP_ARCHIVE_END;
    ReportFileLoad(progress);
    // Lowered last, after the files and the end report, so a second archive cannot start while
    // this one still writes.
    std::lock_guard<std::mutex> guard(archiveMutex_);
    archiving_ = false;
}
