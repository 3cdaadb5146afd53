#include "gl/CVideoFilterMgr.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/AllocatorTuning.h"
#include "base/CConfigurations.h"
#include "base/CLog.h"
#include "base/CTranslator.h"
#include "base/FileUtil.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "effectapi/VideoEffectTypes.h"
#include "gl/CGLPainter.h"
#include "gl/FFmpegLog.h"
#include "gl/IVideoEffectHost.h"
#include "gl/ImageFrameLoader.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "platform/VideoEffectLibraryOpener.h"

namespace {

std::atomic<VideoEffectTranslateFunc> gTranslateFunc{nullptr};

constexpr const char* kPlayerTranslationContext = "Player_Translation";

// The catalogue folders of a logic path: split at every "/" (empty parts in the middle count, a
// final separator adds nothing), empty parts dropped from the front.
std::vector<std::string> logicPathParts(const std::string& logicPath) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin < logicPath.size()) {
        const size_t slash = logicPath.find('/', begin);
        if (slash == std::string::npos) {
            parts.push_back(logicPath.substr(begin));
            break;
        }
        parts.push_back(logicPath.substr(begin, slash - begin));
        begin = slash + 1;
    }
    size_t leading = 0;
    while (leading < parts.size() && parts[leading].empty()) {
        ++leading;
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(leading));
    return parts;
}

// Calls `visit` with every entry name of an open folder but "." and "..", then closes it. A null
// folder is reported as one that cannot be opened.
void forEachEntry(DIR* dir, const std::function<void(const std::string&)>& visit) {
    if (dir == nullptr) {
        FW_LOG(LOG_WARN, "Couldn't open the directory\n");
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            visit(name);
        }
    }
    closedir(dir);
}

bool hasLibraryExtension(const std::string& name) {
    return GetFileExtension(name) == CVideoFilterMgr::kLibraryExtension;
}

// A user plug-in file or folder: owned by the user and writable by nobody else.
bool isTrustedEntry(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The real path of an open descriptor ("" when it cannot be read).
std::string descriptorPath(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::unique_ptr<char, decltype(&std::free)> real(realpath(link.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool isInside(const std::string& path, const std::string& root) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// Walks a user plug-in folder through descriptors, never following a link, and hands every
// acceptable library to `perFile` as (real path, path as found).
class UserFolderWalk {
public:
    explicit UserFolderWalk(std::function<void(const std::string&, const std::string&)> perFile)
        : perFile_(std::move(perFile)) {}

    void run(const std::string& folder) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            FW_LOG(LOG_WARN, "Couldn't open the directory\n");
            return;
        }
        root_ = descriptorPath(fd);
        walk(fd, folder);
    }

private:
    // Takes `fd` over.
    void walk(int fd, const std::string& folder) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || !isTrustedEntry(info)) {
            FW_LOG(LOG_WARN, "user plug-in folder %s refused: not the user's own or writable by others",
                   folder.c_str());
            close(fd);
            return;
        }
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
        }
        forEachEntry(dir, [&](const std::string& name) { visit(dirfd(dir), name, folder + "/" + name); });
    }

    void visit(int parent, const std::string& name, const std::string& path) {
        struct stat info {};
        if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                walk(child, path);
            }
            return;
        }
        if (!hasLibraryExtension(path)) {
            return;
        }
        const int file = openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file < 0) {
            FW_LOG(LOG_WARN, "user plug-in %s refused: not a regular file", path.c_str());
            return;
        }
        // Every folder on the way is the user's own and closed to others, so the checked file is
        // what its real path names when the loader opens it.
        const std::string real = descriptorPath(file);
        if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && isTrustedEntry(info) && isInside(real, root_)) {
            perFile_(real, path);
        } else {
            FW_LOG(LOG_WARN, "user plug-in %s refused: not a regular file of the user inside the plug-in folder",
                   path.c_str());
        }
        close(file);
    }

    std::function<void(const std::string&, const std::string&)> perFile_;
    std::string root_;
};

}  // namespace

CVideoFilterMgr& CVideoFilterMgr::instance() {
    // Lives until the process ends: effect items and textures may still be in use at exit.
    static CVideoFilterMgr* manager = new CVideoFilterMgr();
    return *manager;
}

CVideoFilterMgr::~CVideoFilterMgr() {
    // Only managers of tests and tools end; their GL names go with their context.
    for (auto* textures : {&digitTextures_, &digitTextures2x_}) {
        for (auto& [digit, texture] : *textures) {
            delete texture;
        }
    }
    delete translator_;
}

void CVideoFilterMgr::setup(IVideoEffectHost* host) {
    instance().init(host);
}

bool CVideoFilterMgr::checkOpenGL() {
    setupFFmpegLog();
    const bool supported = ShaderCompiler::instance().checkGL();
    if (!supported) {
        FW_LOG(LOG_INFO, "OpenGL check failed!");
    }
    return supported;
}

void CVideoFilterMgr::setTranslateFunc(VideoEffectTranslateFunc func) {
    gTranslateFunc.store(func);
    FW_LOG(LOG_WARN, "[macos] set translate func: '%p'", reinterpret_cast<void*>(func));
}

void CVideoFilterMgr::init(IVideoEffectHost* host) {
    {
        std::lock_guard lock(mutex_);
        if (host == nullptr || initialized_) {
            return;
        }
        host_ = host;
        initialized_ = true;
    }
    setLanguage(host->language());
    setApplicationPaths(host->bundlePath(), host->resourcePath(), host->appDataPath());
    {
        // Known before the plug-ins load, so that players made meanwhile find their pictures.
        std::lock_guard lock(mutex_);
        if (playerResourcePath_.empty()) {
            playerResourcePath_ = host->resourcePath() + "/PlayerRC";
        }
    }

    ShaderCompiler& compiler = ShaderCompiler::instance();
    compiler.makeCurrent();
    compileBuiltinShaders(host);
    host->startLutManager();
    const std::string builtin = host->pluginPath();
    const std::string user = host->userPluginPath();
    // Both folders are walked once, before anything loads: the list's length is the count every
    // library's entries report their progress against, and each refused file is reported once.
    std::vector<FoundLibrary> found = findLibraries(builtin + "/VideoEffect", false);
    if (builtin != user) {
        if (host->userPluginsEnabled()) {
            std::vector<FoundLibrary> users = findLibraries(user + "/VideoEffect", true);
            found.insert(found.end(), std::make_move_iterator(users.begin()), std::make_move_iterator(users.end()));
        } else {
            FW_LOG(LOG_WARN, "user video effect plugins are turned off");
        }
    }
    libraryTotal_ = static_cast<int>(found.size());
    librariesDone_ = 0;
    for (const FoundLibrary& library : found) {
        loadLibrary(host, library.openPath, library.path, library.baseFolder);
    }
    libraryTotal_ = 0;
    loadDigitImages(host->resourcePath() + "/numbers");
    compiler.doneCurrent();
    // The programs checked above were released: their driver state goes back to the system, and
    // the driver's code that started it and built them leaves the resident set until it runs again.
    base::ReturnFreedPagesToTheSystem();
    ShaderCompiler::releaseDriverCode(true);
}

std::vector<CVideoFilterMgr::FoundLibrary> CVideoFilterMgr::findLibraries(const std::string& folder, bool userFolder) {
    FW_LOG(LOG_WARN, "Loading video effect plugin: %s", folder.c_str());
    std::vector<FoundLibrary> found;
    if (userFolder) {
        UserFolderWalk walk([&found, &folder](const std::string& openPath, const std::string& path) {
            found.push_back({openPath, path, folder});
        });
        walk.run(folder);
    } else {
        scanPluginDir(folder, [&found, &folder](const std::string& path) { found.push_back({path, path, folder}); });
    }
    return found;
}

void CVideoFilterMgr::detachHost(IVideoEffectHost* host) {
    std::lock_guard lock(mutex_);
    if (host_ == host) {
        host_ = nullptr;
    }
}

void CVideoFilterMgr::compileBuiltinShaders(IVideoEffectHost* host) {
    host->compileBuiltinPrograms();
    // The painters' programs are checked here too, so that no preview or export context has to.
    CGLPainter::checkPrograms();
}

void CVideoFilterMgr::loadPlugins(IVideoEffectHost* host, const std::string& folder, bool userFolder) {
    for (const FoundLibrary& library : findLibraries(folder, userFolder)) {
        loadLibrary(host, library.openPath, library.path, library.baseFolder);
    }
}

void CVideoFilterMgr::scanFolder(const std::string& folder, const std::function<void(const std::string&)>& perFile) {
    forEachEntry(opendir(folder.c_str()), [&](const std::string& name) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            scanFolder(path, perFile);
        } else if (hasLibraryExtension(path)) {
            perFile(path);
        }
    });
}

void CVideoFilterMgr::loadLibrary(IVideoEffectHost* host, const std::string& openPath, const std::string& path,
                                  const std::string& baseFolder) {
    const int index = librariesDone_;
    const bool endReported = loadLibraryEntries(host, openPath, path, baseFolder, index);
    if (libraryTotal_ > 0 && index < libraryTotal_) {
        librariesDone_ = index + 1;
        if (!endReported) {
            // A library that did not open, or whose last filter made no entry, still counts.
            host->libraryDone(librariesDone_, libraryTotal_, path.substr(path.find_last_of('/') + 1));
        }
    }
}

bool CVideoFilterMgr::loadLibraryEntries(IVideoEffectHost* host, const std::string& openPath, const std::string& path,
                                        const std::string& baseFolder, int index) {
    VideoEffectLibrary library;
    std::string systemError;
    switch (OpenVideoEffectLibraryWith(openPath, RTLD_LAZY | RTLD_LOCAL, &library, &systemError)) {
        case VideoEffectOpenFailure::None:
            break;
        case VideoEffectOpenFailure::Open:
            FW_LOG(LOG_WARN, "[macos]Open Library failed: %s", systemError.c_str());
            FW_LOG(LOG_WARN, "LoadLibrary failed for '%s'", path.c_str());
            return false;
        case VideoEffectOpenFailure::MissingFilters:
            FW_LOG(LOG_WARN, "LoadLibrary GetVideoEffectModule failed: %s", path.c_str());
            return false;
        case VideoEffectOpenFailure::MissingTranslator:
            FW_LOG(LOG_WARN, "[macos]LoadLibrary SetTranslateFuncPtr failed: %s", path.c_str());
            return false;
    }
    FW_LOG(LOG_WARN, "video effect library loaded: %s", path.c_str());
    {
        // The host that catalogues the filters answers their entries' durations.
        std::lock_guard lock(mutex_);
        if (host_ == nullptr) {
            host_ = host;
        }
    }
    library.setTranslatorCallback(gTranslateFunc.load());

    IVideoEffectFilter** array = nullptr;
    int64_t count = 0;
    library.getVideoEffectFilters(host->universalEditor(), ShaderCompiler::instance().getDirectRenderProgram(),
                                  &array, &count, baseFolder + "/", getLanguage());
    if (count < 1 || array == nullptr) {
        std::free(array);
        return false;
    }
    std::vector<IVideoEffectFilter*> list(array, array + count);
    std::free(array);  // the library hands the array over; the filters stay its own
    // Filter j of this library's C, with `index` libraries of `libraryTotal_` before it: the
    // loading is (index + (j + 1) / C) / libraryTotal_ done, counted as (index * C + j + 1) of
    // (libraryTotal_ * C).
    const int filters = static_cast<int>(list.size());
    const bool counted = libraryTotal_ > 0 && index < libraryTotal_ && filters <= (1 << 20) / libraryTotal_;
    bool endReported = false;
    for (int j = 0; j < filters; ++j) {
        IVideoEffectFilter* filter = list[static_cast<size_t>(j)];
        if (filter == nullptr) {
            continue;
        }
        VideoEffectCatalogueEntry entry;
        entry.id = filter->getId();
        entry.name = filter->getName();
        entry.describe = filter->getDescribe();
        const char* image = filter->getImage();
        entry.imagePath = baseFolder + "/" + (image != nullptr ? image : "");
        entry.defaultDurationSec = filter->getDefaultDuration();
        const std::string logicPath = filter->getLogicPath();
        const int32_t type = filter->getType();
        {
            std::lock_guard lock(mutex_);
            filters_[entry.id] = filter;
        }
        entry.folders = logicPathParts(logicPath);
        if (entry.folders.empty()) {
            continue;
        }
        if (type == VE_TYPE_TRANSITION) {
            entry.listIndex = 1;
            entry.typeName = "VideoTransiResource";
        } else {
            entry.listIndex = 0;
            entry.typeName = "VideoEffectResource";
            entry.folders.erase(entry.folders.begin());
        }
        if (counted) {
            entry.loaded = index * filters + j + 1;
            entry.total = libraryTotal_ * filters;
            endReported = j + 1 == filters;
        }
        host->addCatalogueEntry(filter, entry);
    }
    return endReported;
}

void CVideoFilterMgr::loadDigitImages(const std::string& folder) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string base = folder + "/" + std::to_string(digit);
        VideoTexture* normal = compiler.createTexture(ImageFrameLoader::instance().load(base + ".png"));
        VideoTexture* doubled = compiler.createTexture(ImageFrameLoader::instance().load(base + "_2x.png"));
        std::lock_guard lock(mutex_);
        delete digitTextures_[digit];
        delete digitTextures2x_[digit];
        digitTextures_[digit] = normal;
        digitTextures2x_[digit] = doubled;
    }
}

IVideoEffectFilter* CVideoFilterMgr::findFilter(const std::string& effectId) const {
    std::lock_guard lock(mutex_);
    const auto found = filters_.find(effectId);
    return found != filters_.end() ? found->second : nullptr;
}

size_t CVideoFilterMgr::filterCount() const {
    std::lock_guard lock(mutex_);
    return filters_.size();
}

// Items are clip attributes, whose type information lives above this library: the two calls on an
// item skip the sanitizer's dynamic type check, which would need it.
__attribute__((no_sanitize("vptr"))) IItemVideoEffect* CVideoFilterMgr::createItemVideoEffect(
    const std::string& effectId) {
    IVideoEffectFilter* filter = findFilter(effectId);
    if (filter == nullptr) {
        return nullptr;
    }
    IItemVideoEffect* item = filter->createItemVideoEffect();
    void* resource = filter->getEffectRes();
    IVideoEffectHost* host = nullptr;
    {
        std::lock_guard lock(mutex_);
        host = host_;
    }
    if (item != nullptr && resource != nullptr && host != nullptr) {
        item->setDuration(host->catalogueDuration(resource));
    }
    return item;
}

__attribute__((no_sanitize("vptr"))) void CVideoFilterMgr::releaseItemVideoEffect(IItemVideoEffect* item) {
    delete item;
}

VideoTexture* CVideoFilterMgr::getDigitTexture(int digit, bool doubleSize) const {
    std::lock_guard lock(mutex_);
    const auto& textures = doubleSize ? digitTextures2x_ : digitTextures_;
    const auto found = textures.find(digit);
    return found != textures.end() ? found->second : nullptr;
}

CTranslator* CVideoFilterMgr::getTranslator() {
    std::lock_guard lock(mutex_);
    if (translator_ == nullptr) {
        const std::string folder = pluginPath_.empty() ? std::string() : pluginPath_ + "/translations";
        translator_ = createTranslator(folder);
        if (translator_ != nullptr) {
            translator_->setEnv(language_, kPlayerTranslationContext);
        }
    }
    return translator_;
}

void CVideoFilterMgr::setApplicationPaths(const std::string& bundlePath, const std::string& pluginPath,
                                          const std::string& appSupportPath) {
    std::lock_guard lock(mutex_);
    bundlePath_ = bundlePath;
    pluginPath_ = pluginPath;
    appSupportPath_ = appSupportPath;
}

void CVideoFilterMgr::readLanguage(CConfigurations& configurations) {
    setLanguage(configurations.GetString("lang", "en"));
}

void CVideoFilterMgr::setLanguage(const std::string& language) {
    std::lock_guard lock(mutex_);
    language_ = language.empty() ? std::string("en") : language;
}

std::string CVideoFilterMgr::getBundlePath() const {
    std::lock_guard lock(mutex_);
    return bundlePath_;
}

std::string CVideoFilterMgr::getBundleAndPicturesPath(std::string& picturesPath) const {
    std::lock_guard lock(mutex_);
    if (host_ != nullptr) {
        picturesPath = host_->picturesPath();
    }
    return bundlePath_;
}

std::string CVideoFilterMgr::getProjectFolder() const {
    std::lock_guard lock(mutex_);
    return host_ != nullptr ? host_->projectFolder() : std::string();
}

std::string CVideoFilterMgr::getLanguage() const {
    std::lock_guard lock(mutex_);
    return language_;
}

std::string CVideoFilterMgr::getOpenColorPath() const {
    std::lock_guard lock(mutex_);
    return pluginPath_.empty() ? std::string() : pluginPath_ + "/OpenColor";
}

std::string CVideoFilterMgr::getAppSupportPath() const {
    std::lock_guard lock(mutex_);
    return appSupportPath_;
}

std::string CVideoFilterMgr::getPlayerResourcePath() const {
    std::lock_guard lock(mutex_);
    return playerResourcePath_;
}

bool CVideoFilterMgr::isInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}
