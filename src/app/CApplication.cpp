/*
 * Brings the engine up, runs the plug-in loading thread and takes everything down again. Init
 * fills the paths and settings, creates the eight lists, the editor slots and the timeline, and
 * starts the plug-in thread last, because that thread works on the lists. Lists and timeline
 * report changes through OnItemModified, and workers report progress through callback slots; both
 * look at the stop flag. `loading_`, guarded by loadMutex_, keeps loads from overlapping.
 * Destruction raises the stop flag and joins the workers before any of the model is released.
 */
#include "app/CApplication.h"

#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#include "app/HeicLoader.h"
#include "app/ImportWorkerPool.h"
#include "attr/AttributeRenderChain.h"
#include "base/AllocatorTuning.h"
#include "base/CConfigurations.h"
#include "base/CJsonConfigurations.h"
#include "base/CLog.h"
#include "frame/HeifDecHook.h"
#include "gl/CFrameRenderer.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"

namespace {

// The library lists in the order they are configured, with their titles.
struct ListSetup {
    int index;
    const char* title;
    bool tracksSelection;
    // True for the four media lists only, so filling the effect and transition lists from the
    // plug-in thread does not reach OnItemModified through them.
    bool reportsChanges;
};

// Each row names its list by `index`, so the row order sets only the order of configuration, not
// the place in lists_. A list without a row would stay without title and callbacks.
constexpr ListSetup kListSetups[] = {
    {CApplication::LIST_VIDEO, "video", true, true},
    {CApplication::LIST_AUDIO, "audio", true, true},
    {CApplication::LIST_IMAGE, "image", true, true},
    {CApplication::LIST_SUBTITLE, "subtitle", true, true},
    {CApplication::LIST_VIDEO_EFFECTS, "video effects", false, false},
    {CApplication::LIST_VIDEO_TRANSITIONS, "video transitions", true, false},
    {CApplication::LIST_AUDIO_EFFECTS, "audio effects", false, false},
    {CApplication::LIST_TEXT_EFFECTS, "text effects", true, false},
};

// A thread that was never started or is already joined is skipped, since join() would throw on it.
// This is what lets StopWorkers run twice.
void JoinIfJoinable(std::thread& thread) {
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace

CApplication::CApplication(std::string name) : name_(std::move(name)), importFactory_(MediaFileResourceFactory) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Playback decodes HEIC pictures through this loader; its exceptions stay here.
    SetHeifDecLoader([](const std::string& path) -> AVFrame* {
        // A MyException ends here as a log line and a null frame.
        try {
            HeicLoader loader;
            loader.Open(path);
            return loader.GetFrame();
        } catch (const MyException& failure) {
            FW_LOG(LOG_ERROR, "HEIC picture not loaded: %s (%s)", failure.Message().c_str(),
                   failure.Function().c_str());
            return nullptr;
        }
    });
}

CApplication::~CApplication() {
    SetHeifDecLoader(nullptr);
    // Finds nothing left to join when the platform destructor has already called it. The raised
    // flag still matters below: OnModelModified is pure virtual here, and OnItemModified must not
    // call it while the timeline and lists are cleared.
    StopWorkers();
    if (timeline_ != nullptr) {
        // The timeline and its undo history go before the lists, because both can still use
        // resources that the lists hold.
        timeline_->Clear();
        timeline_->ResetUndoHistory();
    }
    for (int index : {LIST_VIDEO, LIST_AUDIO, LIST_IMAGE, LIST_SUBTITLE}) {
        if (ResourceLists* list = GetResourceLists(index)) {
            list->Clear();
        }
    }
    // The image list owns its linked media through its proxy map.
    if (ResourceLists* images = GetResourceLists(LIST_IMAGE);
        images != nullptr && images->OwnsScapegoatMap() && images->GetScapegoatMap() != nullptr) {
        images->GetScapegoatMap()->Clear();
    }
    // The maps hold plain pointers, so clearing them frees no resource.
    mediaMap_.clear();
    effectMap_.clear();
    project_.reset();
    for (ResourceLists* list : lists_) {
        delete list;
    }
    lists_.clear();
    delete timeline_;
    timeline_ = nullptr;
}

void CApplication::StopWorkers() {
    // The flag must be up before the first join: workers test it between items, and a join without
    // it would wait for their whole work.
    stopRequested_.store(true);
    CancelLoadFiles();
    JoinIfJoinable(importThread_);
    JoinIfJoinable(pluginThread_);
    JoinIfJoinable(projectLoadThread_);
    JoinIfJoinable(archiveThread_);
    JoinIfJoinable(saveThread_);
    JoinIfJoinable(autosaveThread_);
}

bool CApplication::Init(bool /*full*/) {
    base::ReturnLargeBlocksToTheSystem();
    if (!InitEnvironment()) {
        return false;
    }
    // Every frame renderer runs the clips' attributes.
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    // The results of these four calls are ignored, so missing settings do not stop the start.
    // LoadConfigurations builds its path from appDataPath_, which must be set by now.
    LoadConfigurations();
    LoadRecentProjects();
    OnConfigLoaded();
    InitLanguage();

    // The position in lists_ is the ListIndex value, so all eight must exist before the table
    // below is applied.
    for (int i = 0; i < LIST_COUNT; ++i) {
        lists_.push_back(new ResourceLists());
    }
    for (const ListSetup& setup : kListSetups) {
        ResourceLists* list = lists_[static_cast<size_t>(setup.index)];
        if (setup.tracksSelection) {
            list->EnableSelectionTracking();
        }
        if (setup.reportsChanges) {
            list->SetModifiedCallback(&CApplication::OnItemModified, this);
        }
        if (setup.index == LIST_IMAGE) {
            list->SetScapegoatMap(nullptr);
            // The list gets the address of the application's own map, which outlives it: the
            // destructor body deletes the lists before the members go.
            list->SetMediaIndex(&mediaMap_);
        }
        list->SetTitle(setup.title);
    }
    // Must precede InitEditors: RegisterEditor ignores any type beyond the size of editors_, which
    // is empty until here.
    editors_.assign(kEditorCount, nullptr);

    timeline_ = new MainTimeline(this, &ResolveProjectResource);
    timeline_->SetModifiedCallback(&CApplication::OnItemModified, this);
    InitEditors();

    // The process-wide durations that effects and transitions dragged onto the timeline take.
    MainBlockArray::SetDefaultDurationsMs(GetDefaultVideoEffectDuration(), GetDefaultVideoTransitionDuration());
    StartLoadPluginThread();
    return true;
}

bool CApplication::LoadConfigurations() {
    // A later call keeps the same store and loads the file into it again, so pointers from
    // GetConfigurations() stay valid.
    if (!configurations_) {
        configurations_.reset(createConfigurations());
        if (!configurations_) {
            return false;
        }
    }
    return configurations_->Load(appDataPath_ + "/config.json");
}

bool CApplication::SaveSettings() {
    bool ok = true;
    if (configurations_) {
        // Save() stands left of `&&` so that it runs whatever `ok` holds. If it fails,
        // SaveEnvironment() below is still tried and the result stays false.
        ok = configurations_->Save() && ok;
    }
    if (project_ && IsProjectReady()) {
        ok = project_->SaveEnvironment() && ok;
    }
    return ok;
}

ResourceLists* CApplication::GetResourceLists(int index) const {
    // Before Init lists_ is empty and every index gives null; afterwards 7 is the last valid one
    // and 8 gives null.
    if (index < 0 || static_cast<size_t>(index) >= lists_.size()) {
        return nullptr;
    }
    return lists_[static_cast<size_t>(index)];
}

std::string CApplication::GetProjectFolder() const {
    return project_ ? project_->folder : std::string();
}

// Tested before the move below, which leaves `project` null.
void CApplication::SetCurrentProject(std::unique_ptr<ProjectInfo> project) {
    // A record installed whole counts as a complete project.
    projectReady_.store(project != nullptr);
    // Destroys the previous record, so pointers to it from GetCurrentProject() become invalid.
    project_ = std::move(project);
}

void* CApplication::GetEditor(int type) const {
    if (type < 0 || static_cast<size_t>(type) >= editors_.size()) {
        return nullptr;
    }
    return editors_[static_cast<size_t>(type)];
}

void CApplication::RegisterEditor(int type, void* editor) {
    if (type == kEditTypeNone || type < 0 || static_cast<size_t>(type) >= editors_.size()) {
        return;
    }
    // A second registration replaces the first, and null empties the slot. The editors are not
    // owned: the destructor does not delete them.
    editors_[static_cast<size_t>(type)] = editor;
}

// ---- progress ----

void CApplication::SetPluginLoadCallback(LoadProgressSlot::Function function, void* user) {
    // The slots are written and read without a lock, so changing one while a worker reports would
    // be a data race.
    pluginLoadSlot_ = {function, user};
}
void CApplication::SetLoadFileCallback(LoadProgressSlot::Function function, void* user) {
    fileLoadSlot_ = {function, user};
}
void CApplication::SetProjectLoadCallback(LoadProgressSlot::Function function, void* user) {
    projectLoadSlot_ = {function, user};
}
void CApplication::SetProjectSaveCallback(SaveProgressSlot::Function function, void* user) {
    projectSaveSlot_ = {function, user};
}
void CApplication::SetLoadFailedCallback(LoadErrorSlot::Function function, void* user) {
    loadFailedSlot_ = {function, user};
}
void CApplication::SetSaveFailedCallback(SaveErrorSlot::Function function, void* user) {
    saveFailedSlot_ = {function, user};
}

void CApplication::ReportPluginLoadProgress(int current, int total, const char* name) {
    ReportPluginLoad({LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, current, total, name, nullptr});
}

void CApplication::ReportPluginLoad(const LoadProcessMsg& msg) {
    ReportLoadProgress(pluginLoadSlot_, msg, IsStopRequested());
}
void CApplication::ReportFileLoad(const LoadProcessMsg& msg) {
    ReportLoadProgress(fileLoadSlot_, msg, IsStopRequested());
}
void CApplication::ReportProjectLoad(const LoadProcessMsg& msg) {
    ReportLoadProgress(projectLoadSlot_, msg, IsStopRequested());
}
void CApplication::ReportProjectSave(const SaveProcessMsg& msg) {
    ReportSaveProgress(projectSaveSlot_, msg, IsStopRequested());
}
void CApplication::ReportLoadFailed(const LoadErrorMsg& msg) {
    ReportLoadError(loadFailedSlot_, msg, IsStopRequested());
}
void CApplication::ReportSaveFailed(const SaveErrorMsg& msg) {
    ReportSaveError(saveFailedSlot_, msg, IsStopRequested());
}

void CApplication::OnItemModified(bool modified, void* application) {
    // Once the application shuts down, the changes its own destructor makes are not reported.
    if (application != nullptr && !static_cast<CApplication*>(application)->IsStopRequested()) {
        static_cast<CApplication*>(application)->OnModelModified(modified);
    }
}

// ---- plug-in thread ----

bool CApplication::IsLoading() {
    std::lock_guard<std::mutex> guard(loadMutex_);
    return loading_;
}

void CApplication::StartLoadPluginThread() {
    {
        // The flag goes up here, not in the thread, so that a second start right after this one
        // is refused instead of waiting for the first to finish.
        std::lock_guard<std::mutex> guard(loadMutex_);
        if (loading_ || IsStopRequested()) {
            return;
        }
        loading_ = true;
        importEnding_ = false;
    }
    // The previous thread has lowered the flag but may still be joinable, and assigning to a
    // joinable std::thread ends the process.
    JoinIfJoinable(pluginThread_);
    try {
        pluginThread_ = std::thread(&CApplication::PluginThreadBody, this);
    } catch (const std::system_error& error) {
        FW_LOG(LOG_ERROR, "cannot start the plug-in thread: %s", error.what());
        std::lock_guard<std::mutex> guard(loadMutex_);
        // No thread body will run to lower the flag, and leaving it up would refuse every later
        // load.
        loading_ = false;
    }
}

void CApplication::PluginThreadBody() {
    ReportPluginLoad({LP_LOAD_PLUGIN_BEGIN, LSP_NONE, 0, 0, nullptr, nullptr});
    // Calls through these pointers are virtual, so the platform class's overrides run.
    bool (CApplication::*const families[])() = {
        &CApplication::InitPluginHost,     &CApplication::InitVideoEffectPlugin,
        &CApplication::InitAudioEffectPlugin, &CApplication::InitFontConfigure,
        &CApplication::InitTextEffecPlugin,
    };
    for (auto family : families) {
        // A family that has begun runs to its end; a stop only skips the ones after it. The steps
        // after the loop run in either case.
        if (IsStopRequested()) {
            break;
        }
        (this->*family)();
    }
    // Comes after the families, which supply the effects that the map and the default durations
    // cover.
    BuildEffectMap();
    ApplyDefaultDurations(LIST_VIDEO_EFFECTS, GetDefaultVideoEffectDuration());
    ApplyDefaultDurations(LIST_VIDEO_TRANSITIONS, GetDefaultVideoTransitionDuration());
    ReportPluginLoad({LP_LOAD_PLUGIN_END, LSP_NONE, 0, 0, nullptr, nullptr});
    std::lock_guard<std::mutex> guard(loadMutex_);
    // Lowered after the end event, so a new load asked for during that report can still be
    // refused.
    loading_ = false;
}
