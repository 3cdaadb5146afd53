/*
 * Connects the video effect manager to the application. VideoEffectLoader owns the host object and
 * hands the manager a plain pointer to it in Setup(). Through that host the manager can ask for
 * paths and settings, have programs and colour tables prepared, and file each effect in the
 * resource catalogue. The loader must outlive the manager's use of the host, and its destructor
 * detaches the host before freeing it.
 */
#include "app/VideoEffectLoader.h"

#include "app/CApplication.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/CConfigurations.h"
#include "base/CLog.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CVideoFilterMgr.h"
#include "resource/ResourceLists.h"
#include "resource/VideoEffectResource.h"

ApplicationEffectHost::ApplicationEffectHost(CApplication* application, CVideoFilterMgr* manager)
    : application_(application), manager_(manager) {}

std::string ApplicationEffectHost::language() {
    CConfigurations* settings = application_->GetConfigurations();
    // Both missing settings and a stored empty string end up as "en".
    const std::string language = settings != nullptr ? settings->GetString("lang", "en") : std::string();
    return language.empty() ? std::string("en") : language;
}

std::string ApplicationEffectHost::pluginPath() { return application_->GetPluginPath(); }
std::string ApplicationEffectHost::userPluginPath() { return application_->GetUserPluginPath(); }

bool ApplicationEffectHost::userPluginsEnabled() {
    CConfigurations* settings = application_->GetConfigurations();
    // User plug-ins are on unless the setting is present and 0; with no settings object they count
    // as enabled.
    return settings == nullptr || settings->GetInt(CVideoFilterMgr::kUserPluginsSetting, 1) != 0;
}

std::string ApplicationEffectHost::bundlePath() { return application_->GetBundlePath(); }
std::string ApplicationEffectHost::resourcePath() { return application_->GetPluginDataPath(); }
std::string ApplicationEffectHost::picturesPath() { return application_->GetPicturesPath(); }
std::string ApplicationEffectHost::appDataPath() { return application_->GetAppDataPath(); }
std::string ApplicationEffectHost::projectFolder() { return application_->GetProjectFolder(); }
void* ApplicationEffectHost::universalEditor() { return application_->GetEditor(kUniversalEditorType); }

void ApplicationEffectHost::compileBuiltinPrograms() { CVideoAttribute::createBuiltinPrograms(); }

void ApplicationEffectHost::startLutManager() {
    // The compile context is current: the colour configuration builds its programs with it.
    LutMgr::instance().loadConfig();
}

// Walks down from root one title at a time, adding a folder where none matches. For the titles
// "A", "B" a first call creates both, and a later call with "A", "C" reuses "A" and adds "C"
// inside it. An empty list returns root itself.
ResourceLists* ApplicationEffectHost::FolderFor(ResourceLists* root, const std::vector<std::string>& folders) {
    ResourceLists* folder = root;
    for (const std::string& title : folders) {
        ResourceLists* next = nullptr;
        for (int i = 0; i < folder->GetChildCount() && next == nullptr; ++i) {
            GraphicItem* child = folder->GetChild(i);
            // The type id check is what makes the static_cast below valid, since other kinds of
            // item may sit in the same folder under the same title.
            if (child != nullptr && child->GetTypeid() == ResourceLists::kTypeId && child->GetTitle() == title) {
                next = static_cast<ResourceLists*>(child);
            }
        }
        if (next == nullptr) {
            next = new ResourceLists();
            next->SetTitle(title);
            folder->AddChild(next);
        }
        folder = next;
    }
    return folder;
}

void ApplicationEffectHost::addCatalogueEntry(IVideoEffectFilter* filter, const VideoEffectCatalogueEntry& entry) {
    ResourceLists* root = application_->GetResourceLists(entry.listIndex);
    // The effect is then left without a resource, and no progress is reported for it.
    if (root == nullptr) {
        FW_LOG(LOG_WARN, "no catalogue %d for the effect %s", entry.listIndex, entry.id.c_str());
        return;
    }
    auto* resource = new VideoEffectResource(entry.id, entry.name, entry.describe, entry.imagePath, entry.typeName,
                                             entry.defaultDurationSec);
    // A local copy lets the lambda capture the manager pointer rather than this host, so creating
    // an effect from the resource later does not need the host to exist.
    CVideoFilterMgr* manager = manager_;
    resource->SetAttributeMaker([manager](const std::string& effectId, double /*durationSec*/) -> ObjectAttribute* {
        return manager->createItemVideoEffect(effectId);
    });
    // The filter and the catalogue folder share this one object.
    filter->setEffectRes(resource);
    FolderFor(root, entry.folders)->AddChild(resource);
    application_->ReportPluginLoadProgress(entry.loaded, entry.total, resource->GetTitle().c_str());
}

void ApplicationEffectHost::libraryDone(int loaded, int total, const std::string& name) {
    application_->ReportPluginLoadProgress(loaded, total, name.c_str());
}

double ApplicationEffectHost::catalogueDuration(void* effectResource) {
    // The cast has no type check: the pointer must have come from a VideoEffectResource pointer,
    // such as the one given to setEffectRes() above.
    return static_cast<VideoEffectResource*>(effectResource)->GetDuration();
}

// With a null manager the loader works on the shared instance, so manager_ is never null
// afterwards.
VideoEffectLoader::VideoEffectLoader(CVideoFilterMgr* manager)
    : manager_(manager != nullptr ? manager : &CVideoFilterMgr::instance()) {}

VideoEffectLoader::~VideoEffectLoader() {
    if (host_) {
        // host_ is freed after this body ends, so the manager has to let go of the pointer here.
        // Without a successful Setup() there is nothing to detach.
        manager_->detachHost(host_.get());
    }
}

bool VideoEffectLoader::Setup(CApplication* application) {
    // A loader can be set up once; a second call returns false and leaves the first host in place.
    if (application == nullptr || host_) {
        return false;
    }
    host_ = std::make_unique<ApplicationEffectHost>(application, manager_);
    manager_->init(host_.get());
    return true;
}

void VideoEffectLoader::CheckOpenGL() {
    CVideoFilterMgr::checkOpenGL();
}
