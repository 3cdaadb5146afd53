#pragma once
// The application's video-effect family: the loader of the GL layer (CVideoFilterMgr) run over this
// application. ApplicationEffectHost answers the loader's questions from the application (folders,
// settings, the universal editor) and files each library filter as a VideoEffectResource in the
// effect or transition catalogue.

#include <memory>
#include <string>
#include <vector>

#include "app/PluginFamilies.h"
#include "gl/IVideoEffectHost.h"

class CVideoFilterMgr;
class ResourceLists;

class ApplicationEffectHost : public IVideoEffectHost {
public:
    // The edit type whose editor is the libraries' universal parameter panel.
    static constexpr int kUniversalEditorType = 6;

    ApplicationEffectHost(CApplication* application, CVideoFilterMgr* manager);

    std::string language() override;
    std::string pluginPath() override;
    std::string userPluginPath() override;
    bool userPluginsEnabled() override;
    std::string bundlePath() override;
    std::string resourcePath() override;
    std::string picturesPath() override;
    std::string appDataPath() override;
    std::string projectFolder() override;
    void* universalEditor() override;
    // Every filter of a video attribute's chain checks that its programs build.
    void compileBuiltinPrograms() override;
    void startLutManager() override;
    void addCatalogueEntry(IVideoEffectFilter* filter, const VideoEffectCatalogueEntry& entry) override;
    double catalogueDuration(void* effectResource) override;
    void libraryDone(int loaded, int total, const std::string& name) override;

    // The folder below `root` named by `folders` (titles, outermost first): at each level the first
    // child catalogue with that title, or a new one added as the last child.
    static ResourceLists* FolderFor(ResourceLists* root, const std::vector<std::string>& folders);

private:
    CApplication* application_;
    CVideoFilterMgr* manager_;
};

class VideoEffectLoader : public IVideoEffectLoader {
public:
    // `manager` null: the process-wide manager.
    explicit VideoEffectLoader(CVideoFilterMgr* manager = nullptr);
    ~VideoEffectLoader() override;
    bool Setup(CApplication* application) override;
    void CheckOpenGL() override;

private:
    CVideoFilterMgr* manager_;
    std::unique_ptr<ApplicationEffectHost> host_;
};
