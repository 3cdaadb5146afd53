#pragma once
// The root of the editing engine: one per process. It owns the eight library lists, the uuid maps
// of media and effect resources, the main timeline, the settings store, the open project's record,
// the worker-thread slots with their busy flags, and the six progress callback slots.
//
// Platform hooks (paths, language, plug-in families, pre-close and modified hooks) are virtual;
// CMacApplication fills them. Workers check IsStopRequested() between items: the destructor of the
// platform class raises it and joins every worker before it releases anything the workers use.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "app/EditorRegistry.h"
#include "app/LoadProgress.h"
#include "app/PlayerInfo.h"
#include "app/ProjectInfo.h"
#include "app/ProjectLock.h"

class CConfigurations;
class GraphicItem;
class ImportPlacer;
class ImportWorkerPool;
class MainBlockArray;
class MainTimeline;
class MediaFileResource;
class Resource;
class ResourceList;
class ResourceLists;

class CApplication {
public:
    // The library lists by index.
    enum ListIndex : int {
        LIST_VIDEO_EFFECTS = 0,
        LIST_VIDEO_TRANSITIONS = 1,
        LIST_AUDIO_EFFECTS = 2,
        LIST_TEXT_EFFECTS = 3,
        LIST_VIDEO = 4,
        LIST_AUDIO = 5,
        LIST_IMAGE = 6,
        LIST_SUBTITLE = 7,
        LIST_COUNT = 8,
    };
    static constexpr int kEditorCount = 11;

    using ResourceMap = std::map<std::string, Resource*>;
    using Completion = std::function<void()>;

    // Seeds the C library's random generator with the current time in seconds.
    explicit CApplication(std::string name);
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Sets up the environment, settings, lists, editor slots and timeline, then starts loading the
    // plug-ins in the background. False only when the environment cannot be set up; nothing else
    // is created then.
    bool Init(bool full);
    // Why the environment could not be set up: the folder that could not be made and the system's
    // error number ("" and 0 while nothing failed).
    struct EnvironmentFailure {
        std::string folder;
        int error = 0;
    };
    const EnvironmentFailure& GetEnvironmentFailure() const { return environmentFailure_; }
    // Creates the store on first use and loads "<app data>/config.json" into it.
    bool LoadConfigurations();
    // Saves the store when there is one; true when every attempted write succeeded.
    bool SaveSettings();

    CConfigurations* GetConfigurations() const { return configurations_.get(); }
    MainTimeline* GetMainTimeline() const { return timeline_; }
    // 0 to 7 after Init; null for another index or before Init.
    ResourceLists* GetResourceLists(int index) const;
    // The open project's folder, "" without a project.
    std::string GetProjectFolder() const;
    ProjectInfo* GetCurrentProject() const { return project_.get(); }
    // Makes `project` the open project (null closes the record); it counts as completely loaded.
    void SetCurrentProject(std::unique_ptr<ProjectInfo> project);
    // The inspector editor of an edit type (0 to 10); null when none is registered and for 11.
    void* GetEditor(int type) const;
    // Stores the editor of a type; 11 (no editor) is ignored.
    void RegisterEditor(int type, void* editor);
    // The main preview player whose settings new and opened projects take (may stay null).
    void SetMainPlayer(IMainPlayer* player) { mainPlayer_ = player; }

    // ---- recent projects ("<app data>/recent.json", at most 16, newest last) ----
    bool LoadRecentProjects();
    // Moves the current project to the end of the list and rewrites the file.
    void UpdateRecentProjects();
    bool SaveRecentProjects();
    // False (nothing written) for an index past the end.
    bool RemoveRecentProject(unsigned index);
    // A copy taken under the list's lock.
    std::vector<ProjectInfo> GetRecentProjects() const;

    // ---- project document ----
    // Fills the empty root object with "timeline", "projinfo" and the four media lists; false
    // (nothing added) while an edit holds the timeline. Requires a current project.
    bool SerializeProject(rapidjson::Value& root, rapidjson::Document& doc);
    // The whole document as text; empty when the timeline was busy or there is no project.
    std::string GetProjectJson();

    // ---- project life cycle ----
    // Builds a project from the new-project settings, closes the open one, writes the new one.
    bool CreateNewProject();
    // Takes the project's document on the calling thread (the one that edits the model) and starts
    // the save thread, which writes it to the current project file; false when refused (no ready
    // project, or a save runs).
    bool SaveProject();
    bool StartSaveThread(const std::string& path);
    // Writes the current project to `path` crash-safely (the previous file stays as path + ".bak")
    // with the save events; true only when the file is in place.
    bool WriteProject(const std::string& path);
    // Takes the project's document on the calling thread and writes it to the project file +
    // ".autosave" (and the environment file) on the autosave thread; no event. False when refused
    // (loading, a save or an autosave runs, no ready project) or when an edit holds the timeline;
    // a failed write is logged.
    bool AutoSave();
    // The memory kept for the next save's document (bytes), and how much of it holds pages now
    // (none between saves: the pages go back to the system once a save is done with them).
    size_t SaveArenaBytes();
    size_t SaveArenaResidentBytes();
    // Empties the model and drops the current project; false when nothing was closed (a load
    // runs or the close hook refused).
    bool CloseProject();
    // Opens a project file: false while loading or when the open project cannot be closed.
    bool OpenProject(const std::string& path);
    // Opens the project file `path` with the state its autosave copy (`path` + ".autosave", left by
    // a run that did not close the project) holds: one load, from the copy; the project keeps its
    // file, is modified, and the file itself stays as it is until the next save. False as
    // OpenProject, and when there is no copy.
    bool OpenProjectFromAutosave(const std::string& path);
    // Starts the load thread over a copy of the text; always true.
    bool LoadJson(const std::string& text);
    // Set by the load thread once the timeline was read.
    bool IsProjectLoadSucceeded() const { return loadSucceeded_.load(); }
    // The autosave copy that OpenProject found newer than the project file ("" when none).
    std::string GetAutosaveCandidate() const;
    // Loads the reported autosave copy into the current project (its file stays N.fwd) and marks
    // it modified. False without a candidate or while loading.
    bool RestoreAutosave();
    // True once the current project was created or loaded completely: until then nothing is
    // written or deleted in its folder.
    bool IsProjectReady() const { return projectReady_.load(); }
    // Clones the project folder to P/M.mfw on the save thread and continues there.
    bool SaveAsProject(const std::string& parentFolder, const std::string& newName);
    // Copies the project with all its media into the folder T on the archive thread.
    bool ArchiveProject(const std::string& targetFolder);

    // ---- one project, several programs ----
    // The lock of the project file `projectFile` and, unless free, who holds it.
    static ProjectLockState InspectProjectLock(const std::string& projectFile, ProjectLockHolder* holder);
    // The next open leaves the project's lock as it stands: the project is open in another program
    // too and is opened only to be saved as a copy. Cleared by that open.
    void OpenNextWithoutLock() { openWithoutLock_ = true; }
    // The project file whose lock this program holds ("" when none).
    std::string HeldProjectLock() const { return projectLock_.Held(); }
    // True when the open project's file on disk is no longer the one this program read or last
    // wrote (another program saved or edited it meanwhile); false when it is gone.
    bool ProjectFileChangedElsewhere() const;
    bool IsSaving();
    // True while the autosave thread writes its copy.
    bool IsAutoSaving();
    bool IsArchiving();
    // Waits for the save, save-as, autosave, load and archive threads (for callers off the event
    // path).
    void JoinProjectThreads();

    const std::string& GetName() const { return name_; }
    const std::string& GetBundlePath() const { return bundlePath_; }
    const std::string& GetApplicationPath() const { return applicationPath_; }
    const std::string& GetMoviesPath() const { return moviesPath_; }
    const std::string& GetMusicPath() const { return musicPath_; }
    const std::string& GetPicturesPath() const { return picturesPath_; }
    const std::string& GetTempPath() const { return tempPath_; }
    const std::string& GetUserPluginPath() const { return userPluginPath_; }
    const std::string& GetPluginPath() const { return pluginPath_; }
    // The read-only data that ships beside the plug-ins (fonts, LUT list, text effects, presets).
    const std::string& GetPluginDataPath() const { return pluginDataPath_; }
    const std::string& GetAppDataPath() const { return appDataPath_; }

    // ---- progress callbacks; set them before Init ----
    void SetPluginLoadCallback(LoadProgressSlot::Function function, void* user);
    void SetLoadFileCallback(LoadProgressSlot::Function function, void* user);
    void SetProjectLoadCallback(LoadProgressSlot::Function function, void* user);
    void SetProjectSaveCallback(SaveProgressSlot::Function function, void* user);
    void SetLoadFailedCallback(LoadErrorSlot::Function function, void* user);
    void SetSaveFailedCallback(SaveErrorSlot::Function function, void* user);

    // {LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, current, total, name} to the plug-in load slot.
    void ReportPluginLoadProgress(int current, int total, const char* name);
    // Emitters' entry points to the six slots (logged; dropped once a stop is requested).
    void ReportPluginLoad(const LoadProcessMsg& msg);
    void ReportFileLoad(const LoadProcessMsg& msg);
    void ReportProjectLoad(const LoadProcessMsg& msg);
    void ReportProjectSave(const SaveProcessMsg& msg);
    void ReportLoadFailed(const LoadErrorMsg& msg);
    void ReportSaveFailed(const SaveErrorMsg& msg);

    // ---- plug-in loading ----
    // Starts the plug-in thread unless plug-ins, a project or media are loading.
    void StartLoadPluginThread();
    // The busy flag shared by plug-in loading, project loading and media import.
    bool IsLoading();
    bool IsStopRequested() const { return stopRequested_.load(); }

    // ---- library lists ----
    Resource* FindMediaResource(const std::string& uuid) const;
    Resource* FindEffectResource(const std::string& uuid) const;
    ResourceMap& GetMediaMap() { return mediaMap_; }
    ResourceMap& GetEffectMap() { return effectMap_; }
    // Releases a resource nothing refers to (its file too when it lies inside the project folder);
    // hides one that only the undo history still uses. False when it stays, and while loading.
    bool RemoveResource(Resource* resource, bool keepObject, const Completion& completion);
    // Releases a folder's unused resources; deletes the folder when it empties, hides it when what
    // stays is not on the timeline. False (nothing done) while loading.
    bool RemoveList(ResourceList* folder, const Completion& completion);
    // One call per list of a pass (index 0 to count - 1): releases unused (or selected unused)
    // resources; `completion` runs once, after the last list, when the pass removed a project
    // file. False (nothing done) while loading.
    bool CleanUpUnused(ResourceLists* lists, const Completion& completion, uint64_t index, uint64_t count);
    bool CleanUpSelected(ResourceLists* lists, const Completion& completion, uint64_t index, uint64_t count);
    void ClearNewlyAddedStatus(ResourceLists* lists);
    // Blocks for dragging library items (CApplicationDragBlocks.cpp); the caller owns the array.
    // The selected, not removed resources of list `index`, its sub-catalogues and folders (a
    // selected folder gives all its resources that are not removed); null for an unknown list.
    MainBlockArray* CreateSelectedBlockArray(int index) const;
    // Every resource of the "Text" sub-catalogue of the text-effects list; null without one.
    MainBlockArray* CreateTextBlockArray() const;
    std::vector<Resource*> GetTransitionList(bool selectedOnly);

    // ---- media import (CApplicationImport.cpp) ----
    // What a project's media entry keeps when its file cannot be read at load: it stays in the
    // project as an offline resource, as a missing file does, and reads again once the file does.
    struct ResourceFilePlaceholder {
        int32_t mediaKind = 0;  // MediaFileResource::MEDIA_*; 0: the entry is dropped instead
        std::string storedPath;
        double durationSec = 0.0;
    };
    // One file to import. An import from the UI fills only the path; the project loader all four.
    struct ResourceFileInfo {
        std::string title;  // empty keeps the probed title
        std::string path;
        std::string uuid;     // media map key; empty: the resource's own uuid
        uint64_t status = 0;  // restored in project-load mode
        // Project-load mode: a resource made already (an offline one), placed like a probed file.
        Resource* made = nullptr;
        // Project-load mode: what an offline resource keeps when the file cannot be read now (the
        // entry's media kind, 0 for none; its stored path and length).
        ResourceFilePlaceholder placeholder{};
    };
    // The pending import.
    class LoadFileList : public std::vector<ResourceFileInfo> {
    public:
        virtual ~LoadFileList() = default;
        GraphicItem* targetGroup = nullptr;  // where pictures go (not owned); null: new folders
        std::string folderName;              // wanted title of new folders
    };
    // The factory import probes with (same form as MediaFileResourceFactory).
    using ImportFactory = MediaFileResource* (*)(CApplication* application, const char* path, const char* uuid);

    bool LoadMediaFilesToGroup(const std::vector<std::string>& paths, GraphicItem* group);
    bool LoadMediaFilesToNewFolder(const std::vector<std::string>& paths, const std::string& folderName);
    // False, with nothing changed, while plug-ins, a project or media load (or the thread cannot be
    // made); otherwise starts the import thread, which raises the loading flag itself.
    bool StartLoadFileThread(const std::vector<std::string>& paths, GraphicItem* group, const std::string& folderName);
    // The import of the pending list proper, on the calling thread.
    void LoadResourceFiles(LoadProgressSlot::Function callback, void* user, bool projectMode);
    LoadFileList& GetLoadFileList() { return loadFileList_; }
    // Any thread: the walk stops at its next file; a running worker pool is stopped and joined.
    void CancelLoadFiles();
    void ClearLoadCancel() { loadCancelled_.store(false); }
    void GetFailedFiles(std::vector<std::string>& files);
    // Imports one file at once (no folder, no event); the existing resource of an imported path.
    Resource* ImportMediaFile(const std::string& path, const std::string& uuid, bool mark);
    // (created, resource): the media map's resource of the path, or a new probed one (null, with
    // the path recorded as failed, when the file cannot be read).
    std::pair<bool, Resource*> FindOrCreateMediaResource(const std::string& path, const std::string& uuid);
    void SetImportFactory(ImportFactory factory) { importFactory_ = factory; }

    // ---- default durations (process-wide, milliseconds, 5000 at start) ----
    void SetDefaultImageDuration(double durationMs);
    void SetDefaultVideoEffectDuration(double durationMs);
    void SetDefaultVideoTransitionDuration(double durationMs);
    static double GetDefaultVideoEffectDuration();
    static double GetDefaultVideoTransitionDuration();

    // Counts a change of the model (any thread). A save whose document was taken before the latest
    // change leaves the project modified and the timeline unsaved.
    void CountModelChange() { modelChanges_.fetch_add(1, std::memory_order_relaxed); }

    // Modified callback of the lists and the timeline (user pointer = the application).
    static void OnItemModified(bool modified, void* application);

    // ---- platform hooks ----
    // Called while the open project closes: false when the close must not go on.
    virtual bool WillCloseProject() = 0;
    // The model changed (called on any thread).
    virtual void OnModelModified(bool modified) = 0;
    // Fills a new project's record from the new-project settings; false when there are none.
    virtual bool ApplyNewProjectSettings(ProjectInfo& project) = 0;
    // A save or a load finished: the project's modified state is now `modified`.
    virtual void SetModifiedState(bool /*modified*/) {}

protected:
    EnvironmentFailure environmentFailure_;  // filled by InitEnvironment when it fails
    // The plug-in families, run in this order on the plug-in thread; results are ignored.
    virtual bool InitPluginHost() = 0;
    virtual bool InitVideoEffectPlugin() = 0;
    virtual bool InitAudioEffectPlugin() = 0;
    virtual bool InitFontConfigure() = 0;
    virtual bool InitTextEffecPlugin() = 0;
    virtual bool InitEnvironment() = 0;
    virtual bool InitLanguage() = 0;
    virtual bool OnConfigLoaded() { return true; }
    virtual bool InitEditors() = 0;

    // Raises the stop request and joins every worker. Idempotent; the platform destructor calls it
    // first so that no worker outlives what it uses.
    void StopWorkers();

    std::string bundlePath_;
    std::string applicationPath_;
    std::string moviesPath_;
    std::string musicPath_;
    std::string picturesPath_;
    std::string tempPath_;
    std::string userPluginPath_;
    std::string pluginPath_;
    std::string pluginDataPath_;
    std::string appDataPath_;

private:
    friend class ImportPlacer;

    void PluginThreadBody();
    void LoadFileThread();
    void RecordFailedFile(const std::string& path);
    struct ImportEntry {
        std::string title;
        std::string path;
        std::string uuid;
        uint64_t status = 0;
        Resource* made = nullptr;  // an offline resource for a missing file; owned by the queue
        ResourceFilePlaceholder placeholder{};
    };
    static void JoinWorker(std::thread& thread);
    // Joins the slot's previous thread, raises the flag (false when it was up) and starts `body`
    // in the slot; the body lowers the flag when it ends.
    static bool StartFlaggedWorker(std::mutex& mutex, bool& flag, std::thread& slot, std::function<void()> body,
                                   const char* what);
    void SaveThreadBody(std::string path);
    // Remembers the project file's state on disk as this program read or wrote it.
    void RecordProjectFileState(const std::string& path);
    // What a save writes, taken on the thread that edits the model so that nothing changes under
    // the thread that writes it (CApplicationProjects.cpp).
    struct SaveSnapshot;
    // Stamps the save time (when `stamp`) and builds the document in memory of the snapshot's own
    // (the arena kept from the previous save when it is free). The document is null when an edit
    // holds the timeline. Requires a current project.
    std::unique_ptr<SaveSnapshot> TakeSaveSnapshot(const std::string& path, bool stamp);
    // The save's writing part, on any thread; touches the model only to mark it saved when it did
    // not change since the snapshot. True only when the file is in place.
    bool WriteSaveSnapshot(SaveSnapshot& snapshot);
    // SerializeProject; with `environment`, the environment file's text goes there instead of to
    // its file.
    bool SerializeProjectDocument(rapidjson::Value& root, rapidjson::Document& doc,
                                  ProjectInfo::EnvironmentFile* environment);
    // Lets the snapshot's document go and keeps its arena for the next save.
    void ReleaseSaveSnapshot(SaveSnapshot& snapshot);
    // Until no autosave thread writes (the save and save-as threads, before they write).
    void WaitForAutosave();
    // The recent-list update of a save, from the record taken with its snapshot.
    void UpdateRecentProjects(const ProjectInfo& record);
    void SaveAsThreadBody(std::string parentFolder, std::string newName);
    // Reads the project from `path`, or from `text` when no path is given.
    void LoadThreadBody(std::string text, bool restored, std::string path);
    void ArchiveThreadBody(std::string targetFolder);
    bool StartLoad(std::string text, bool restored, std::string path = std::string());
    bool OpenProjectFile(const std::string& path, bool fromAutosave);
    // False with `reason` (one line, for the user) when the document is no project that can be read.
    bool ReadProjectDocument(const rapidjson::Document& doc, bool restored, std::string& reason);
    // Queues the entries of one list; `listed` holds the uuids queued so far (a repeated one is
    // logged and left out).
    void LoadResourceList(const rapidjson::Value& root, const char* listName, const std::string& storedFolder,
                          std::set<std::string>& listed);
    // Makes the queued media; pictures, which no list holds yet, are handed back.
    void ImportProjectMedia(std::vector<Resource*>& pictures);
    void ClearModel();
    void SetSaving(bool saving);
    static void OnTimelineChildAdded(GraphicItem* item, void* data, int event, void* user);
    void BuildEffectMap();
    void ApplyDefaultDurations(int listIndex, double durationMs);
    bool CleanUp(ResourceLists* lists, const Completion& completion, uint64_t index, uint64_t count,
                 bool selectedOnly, bool& passFlag);
    // A stored relative path that is not absolute and a file whose resolved folder lies inside the
    // open project's folder: the file belongs to the project and may be deleted.
    bool IsProjectFile(const std::string& relativePath, const std::string& path) const;
    // Deletes a project file; false (logged) when it stays or is not a project file.
    bool DeleteProjectFile(Resource* judged);

    std::mutex loadMutex_;
    bool loading_ = false;
    // Under loadMutex_: the running import has reported its end and only tidies up before it lowers
    // `loading_`. The end reaches the window first, so a file dropped straight after an import is
    // imported once that import is over rather than refused.
    bool importEnding_ = false;
    std::mutex archiveMutex_;
    bool archiving_ = false;
    std::mutex saveMutex_;
    bool saving_ = false;
    bool autosaving_ = false;  // under saveMutex_; autosaveEnded_ is told when it drops
    std::condition_variable autosaveEnded_;
    std::atomic<uint64_t> modelChanges_{0};
    // The memory saves build their document in, kept from one save to the next at the size the
    // last document took, so that the next document is built in one block without growing. Its
    // pages go back to the system between saves (a 1000-clip project's 27 MB stayed resident from
    // the first autosave on). Let go when the project closes.
    std::mutex saveArenaMutex_;
    std::vector<char> saveArena_;
    uint64_t saveArenaEpoch_ = 0;  // counts the closes: an arena taken before one is not kept
    std::atomic<bool> stopRequested_{false};

    std::thread importThread_;
    std::thread pluginThread_;
    std::thread projectLoadThread_;
    std::thread archiveThread_;
    std::thread saveThread_;
    std::thread autosaveThread_;

    std::string name_;
    std::vector<ResourceLists*> lists_;
    ResourceMap mediaMap_;
    ResourceMap effectMap_;
    std::unique_ptr<CConfigurations> configurations_;
    std::vector<void*> editors_;
    MainTimeline* timeline_ = nullptr;

    LoadProgressSlot pluginLoadSlot_;
    LoadProgressSlot fileLoadSlot_;
    LoadProgressSlot projectLoadSlot_;
    SaveProgressSlot projectSaveSlot_;
    LoadErrorSlot loadFailedSlot_;
    SaveErrorSlot saveFailedSlot_;

    std::unique_ptr<ProjectInfo> project_;
    // The lock beside the open project's file, and that file's state as last read or written.
    ProjectLock projectLock_;
    bool openWithoutLock_ = false;
    mutable std::mutex fileStateMutex_;
    std::string fileStatePath_;
    ProjectFileState fileState_;

    LoadFileList loadFileList_;
    std::atomic<bool> loadCancelled_{false};
    std::mutex importPoolMutex_;  // held while the pool is made, started, stopped and deleted
    std::unique_ptr<ImportWorkerPool> importPool_;
    std::mutex failedFilesMutex_;
    std::vector<std::string> failedFiles_;
    ImportFactory importFactory_;
    IMainPlayer* mainPlayer_ = nullptr;

    mutable std::mutex recentMutex_;
    std::vector<ProjectInfo> recent_;
    std::vector<ImportEntry> importQueue_;
    std::atomic<bool> loadSucceeded_{false};
    std::atomic<bool> projectReady_{false};
    mutable std::mutex candidateMutex_;
    std::string autosaveCandidate_;
};

// Walks the children of `lists`: nested catalogues recursively (unless onLists answers false),
// folders' resources (unless onList answers false), resources directly. A child whose predicate
// answers false is deselected, removed and deleted. Empty predicates answer true.
using ResourceListsVisitor = std::function<bool(ResourceLists*)>;
using ResourceListVisitor = std::function<bool(ResourceList*)>;
using ResourceVisitor = std::function<bool(Resource*)>;
void TraverseResourceLists(ResourceLists* lists, const ResourceListsVisitor& onLists,
                           const ResourceListVisitor& onList, const ResourceVisitor& onResource);

// The modified listener of the main timeline: its save button becoming enabled (an undoable edit)
// marks the project modified. `user` is the application.
struct TimelineButtonListener;
void OnTimelineButtonStatus(int buttonId, uint32_t status, void* user, const TimelineButtonListener* record);

// Copies the tree of the project folder `source` (named `oldName`) into `target`: hidden entries,
// the project file, its autosave copy and backup and the environment file stay behind; the snapshot
// takes the new name. `report` hears (relative path, true) before each copy and (path, false) after
// a failed one. False when any folder or file failed; every entry is tried.
bool CloneProjectDirectory(const std::string& source, const std::string& target, const std::string& oldName,
                           const std::string& newName, const std::function<void(const std::string&, bool)>& report);

// Where a stored media path of a project in `folder` is: relative paths stay inside the folder;
// a missing file is looked for where a moved project folder took it (`storedFolder` is the
// folder the project was saved in).
std::string ResolveProjectMediaPath(const std::string& stored, const std::string& folder,
                                    const std::string& storedFolder);

// The resource a block read from a project names: media and subtitle files from the media map,
// everything else from the effect map. A miss is logged and reported as a load failure.
Resource* ResolveProjectResource(const std::string& typeName, const std::string& uuid, void* application);
