#include "attr/lut/LutMgr.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <OpenColorIO/OpenColorIO.h>

#include "attr/lut/LutFileCheck.h"
#include "attr/lut/LutShaderBuilder.h"
#include "base/CLog.h"
#include "gl/CGLDevice.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

thread_local bool tOffscreenRendering = false;

// How long an off-screen render waits for its LUT before it draws without.
constexpr std::chrono::seconds kOffscreenWait{60};

}  // namespace

// Used under ocioMutex_. A null config means that none is loaded, and adding a colour space or
// building then returns false.
struct LutMgr::Ocio {
    OCIO::ConfigRcPtr config;
    std::string display;
    std::string view;
    std::string looks;
    std::string inputColorSpace;
};

LutMgr& LutMgr::instance() {
    // The compile context must outlive the manager: the loader takes it until it ends.
    ShaderCompiler::instance();
    static LutMgr manager;
    return manager;
}

// builder_ is made from bin_, so the class must declare bin_ first: members are initialised in the
// order of declaration.
LutMgr::LutMgr()
    : bin_(std::make_shared<LutGLBin>()),
      builder_(std::make_unique<LutShaderBuilder>(bin_)),
      ocio_(std::make_unique<Ocio>()) {}

LutMgr::~LutMgr() {
    stop();
}

// ---- configuration ----

void LutMgr::loadConfig() {
    const std::string openColorPath = CVideoFilterMgr::instance().getOpenColorPath();
    const std::string configPath = openColorPath + "/config.ocio";
    // Collected under the lock and used after it: buildLutShader and addLutColorSpace lock
    // ocioMutex_ themselves, and it cannot be locked twice by one thread.
    std::vector<std::string> spaces;
    {
        std::lock_guard<std::mutex> lock(ocioMutex_);
        openColorPath_ = openColorPath;
        if (!std::ifstream(configPath)) {
            std::fputs("Config.ocio Missing", stderr);
            return;
        }
        try {
            ocio_->config = OCIO::Config::CreateFromFile(configPath.c_str())->createEditableCopy();
            ocio_->config->setSearchPath(openColorPath.c_str());
            // A LUT file may be replaced under the same path (a deleted LUT imported again).
            ocio_->config->setProcessorCacheFlags(OCIO::PROCESSOR_CACHE_OFF);
            // Each of the three depends on the one before: the view is the display's default, the
            // looks are that view's.
            ocio_->display = ocio_->config->getDefaultDisplay();
            ocio_->view = ocio_->config->getDefaultView(ocio_->display.c_str());
            ocio_->looks = ocio_->config->getDisplayViewLooks(ocio_->display.c_str(), ocio_->view.c_str());
            for (int i = 0; i < ocio_->config->getNumColorSpaces(); ++i) {
                spaces.emplace_back(ocio_->config->getColorSpaceNameByIndex(i));
            }
        } catch (const std::exception& error) {
            // An unreadable configuration counts as a missing one.
            ocio_->config.reset();
            std::fputs("Config.ocio Missing", stderr);
            FW_LOG(LOG_WARN, "config.ocio unreadable: %s", error.what());
            return;
        }
    }
    // Every colour space of the configuration is built once on a scratch entry and dropped again.
    // The result is not looked at, so a space that cannot be built does not end the load.
    for (size_t i = 0; i < spaces.size(); ++i) {
        LutInfo scratch;
        scratch.name = spaces[i];
        scratch.colorSpaceIndex = static_cast<int32_t>(i);
        buildLutShader(scratch);
        scratch.releaseGL();
    }
    // The scratch builds have retired their names by now. This needs the compile context current;
    // without a context the names stay in the bin.
    bin_->deleteRetired();
    loadCatalogue();
    for (auto& [name, entry] : getAllLutInfos()) {
        addLutColorSpace(entry);
    }
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    configLoaded_ = true;
}

bool LutMgr::isConfigLoaded() const {
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    return configLoaded_;
}

// The colour space takes the LUT's own name, which is how buildLutShader finds it later.
// OpenColorIO does not read the file here but when a processor is made, so a file it cannot read
// shows up as a failed build.
bool LutMgr::addLutColorSpace(LutInfo& entry) {
    const std::string source = entry.getLutFilePath();
    // A user's LUT file may have been changed since its import: look at it again before the reader.
    std::string refusal;
    if (entry.canBeDelete && !source.empty() && !lut_files::checkLutFile(source, refusal)) {
        FW_LOG(LOG_WARN, "Lut file refused: %s (%s)", source.c_str(), refusal.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(ocioMutex_);
    if (!ocio_->config || entry.name.empty()) {
        return false;
    }
    try {
        OCIO::ColorSpaceRcPtr space = OCIO::ColorSpace::Create();
        space->setName(entry.name.c_str());
        space->setBitDepth(OCIO::BIT_DEPTH_F32);
        space->setIsData(false);
        space->setAllocation(OCIO::ALLOCATION_UNIFORM);
        // For a uniform allocation these are the lowest and highest value covered: 0..1 widened by
        // an eighth on both sides.
        const float vars[2] = {-0.125f, 1.125f};
        space->setAllocationVars(2, vars);
        OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
        file->setSrc(source.c_str());
        file->setInterpolation(OCIO::INTERP_LINEAR);
        space->setTransform(file, OCIO::COLORSPACE_DIR_TO_REFERENCE);
        ocio_->config->addColorSpace(space);
        entry.colorSpaceIndex = ocio_->config->getNumColorSpaces() - 1;
        return true;
    } catch (const std::exception& error) {
        FW_LOG(LOG_WARN, "UpdateOCIOGLState:%s", error.what());
        return false;
    }
}

// Builds the program for the way from the LUT's colour space to the default display and view. The
// lock is held to the end, as builder_ and inputColorSpace serve one build at a time. builder_
// creates GL objects, so the caller makes the compile context current first, as loaderLoop does.
bool LutMgr::buildLutShader(LutInfo& entry, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    };
    std::lock_guard<std::mutex> lock(ocioMutex_);
    ++buildAttempts_;
    if (entry.name.empty()) {
        return fail("the LUT has no name");
    }
    if (!ocio_->config) {
        return fail("the colour configuration is not loaded");
    }
    ocio_->inputColorSpace = entry.name;
    OCIO::ConstProcessorRcPtr processor;
    try {
        OCIO::DisplayViewTransformRcPtr transform = OCIO::DisplayViewTransform::Create();
        transform->setSrc(ocio_->inputColorSpace.c_str());
        transform->setDisplay(ocio_->display.c_str());
        transform->setView(ocio_->view.c_str());
        processor = ocio_->config->getProcessor(transform);
    } catch (const OCIO::Exception& error) {
        FW_LOG(LOG_WARN, "UpdateOCIOGLState:%s", error.what());
        return fail(error.what());
    } catch (...) {
        return fail("the colour transform cannot be made");
    }
    try {
        builder_->build(processor, kLut3dEdgeLen, entry);
        return true;
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (...) {
        return fail("the LUT's program cannot be built");
    }
}

int LutMgr::buildAttempts() const {
    std::lock_guard<std::mutex> lock(ocioMutex_);
    return buildAttempts_;
}

std::string LutMgr::buildFailure(const std::string& name) const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    const auto it = failedBuilds_.find(name);
    return it != failedBuilds_.end() ? it->second : std::string();
}

bool LutMgr::buildFailed(const std::string& name) const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return failedBuilds_.count(name) != 0;
}

void LutMgr::forgetFailures(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (names.empty()) {
        failedBuilds_.clear();
    }
    for (const std::string& name : names) {
        failedBuilds_.erase(name);
    }
}

// ---- loading LUTs for drawing ----

bool LutMgr::requestLut(const std::string& name) {
    // With nothing to build, the changed callback runs at once on the calling thread; otherwise it
    // comes from the loader thread after the build.
    if (name.empty() || !hasLut(name)) {
        notifyChanged(name);
        return false;
    }
    // A failed build is not tried again for every frame that asks.
    if (getLutInfo(name).isReady() || buildFailed(name)) {
        notifyChanged(name);
        return true;
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    requestQueue_.push_back(name);
    queueCondition_.notify_all();
    // Not joinable before the first request and after stop, which moves the thread out; the next
    // request then starts a new loader.
    if (!loaderThread_.joinable()) {
        loaderThread_ = std::jthread([this](std::stop_token token) { loaderLoop(token); });
    }
    return true;
}

size_t LutMgr::pendingRequests() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return requestQueue_.size();
}

bool LutMgr::loaderRunning() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return loaderThread_.joinable();
}

void LutMgr::loaderLoop(std::stop_token stopToken) {
    for (;;) {
        std::string name;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueCondition_.wait(lock, stopToken, [this] { return !requestQueue_.empty(); });
            if (stopToken.stop_requested()) {
                break;
            }
            // Only the newest request counts; older ones still waiting are dropped.
            name = requestQueue_.back();
            // With A, B and C waiting, C is built and A and B are forgotten until useLut or
            // waitForReady asks for them again.
            requestQueue_.clear();
        }
        // A copy is built, so the catalogue is not locked during a long build; the entry may have
        // been removed since it was queued.
        LutInfo entry = getLutInfo(name);
        std::string failure;
        if (!entry.isEmpty() && !entry.isReady() && !buildFailed(name)) {
            ShaderCompiler& compiler = ShaderCompiler::instance();
            compiler.makeCurrent();
            if (!buildLutShader(entry, &failure) && failure.empty()) {
                failure = "the LUT cannot be built";
            }
            bin_->deleteRetired();
            compiler.doneCurrent();
        }
        // Stored before handled_ is raised, so a waiter that sees the new count also finds the
        // ready entry.
        storeBuilt(entry);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            // Raised even when nothing was built, or a waiter would sleep on until its deadline.
            ++handled_[name];
            if (!failure.empty()) {
                failedBuilds_[name] = failure;
            }
        }
        if (!failure.empty()) {
            // Said once: the LUT is not built again, and every clip that uses it is drawn without it.
            FW_LOG(LOG_WARN, "LUT %s cannot be drawn (clips keep their own colours): %s", name.c_str(),
                   failure.c_str());
        }
        handledCondition_.notify_all();
        notifyChanged(entry.name);
    }
    if (!bin_->empty()) {
        releaseRetiredWithContext();
    }
}

void LutMgr::storeBuilt(const LutInfo& built) {
    if (!built.isReady()) {
        return;
    }
    // Only the GL part: the entry may have changed (or gone) while it was built.
    std::lock_guard<std::mutex> lock(catalogueMutex_);
    const auto it = catalogue_.find(built.name);
    if (it == catalogue_.end() || it->second.isReady()) {
        return;
    }
    it->second.adoptBuild(built);
}

void LutMgr::releaseRetiredWithContext() {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (compiler.device() == nullptr || !compiler.device()->isReady()) {
        return;
    }
    compiler.makeCurrent();
    bin_->deleteRetired();
    compiler.doneCurrent();
}

LutInfo LutMgr::useLut(const std::string& name, bool& ok) {
    return useLut(name, ok, isOffscreenRendering());
}

LutInfo LutMgr::useLut(const std::string& name, bool& ok, bool waitForLut) {
    ok = true;
    LutInfo entry = getLutInfo(name);
    if (entry.isEmpty()) {
        ok = false;
        return entry;
    }
    if (!entry.isReady()) {
        if (buildFailed(entry.name)) {
            // No stand-in: the clip is drawn without the LUT it asked for.
            ok = false;
            return entry;
        }
        if (waitForLut) {
            entry = waitForReady(name);
        } else {
            // Asked again while it is not built: a request that a newer one replaced in the
            // loader's queue (two clips' LUTs chosen at once, as a project opens) is never built
            // otherwise, and the clip would keep the stand-in.
            requestLut(name);
            std::string last;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                last = lastUsedLut_;
            }
            LutInfo previous = getLutInfo(last);
            if (previous.isReady()) {
                entry = previous;
            }
        }
        if (!entry.isReady()) {
            ok = false;
            return entry;
        }
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    lastUsedLut_ = entry.name;
    return entry;
}

LutInfo LutMgr::waitForReady(const std::string& name) {
    uint64_t seen = 0;
    {
        // The count is read before the request. With seen at 3, the loader raises it to 4 and the
        // loop ends; read after the request it could already be 4, and the wait would run to its
        // deadline.
        std::lock_guard<std::mutex> lock(queueMutex_);
        seen = handled_[name];
    }
    requestLut(name);
    const auto deadline = std::chrono::steady_clock::now() + kOffscreenWait;
    std::unique_lock<std::mutex> lock(queueMutex_);
    while (handled_[name] == seen && failedBuilds_.count(name) == 0) {
        // The condition wakes for every LUT handled, so the count of this one is compared; one
        // deadline covers all the waits.
        if (handledCondition_.wait_until(lock, deadline) == std::cv_status::timeout && handled_[name] == seen) {
            FW_LOG(LOG_WARN, "LUT not built in time: %s", name.c_str());
            break;
        }
        // A newer request may have replaced this one in the loader's queue: ask again.
        if (handled_[name] == seen &&
            std::find(requestQueue_.begin(), requestQueue_.end(), name) == requestQueue_.end()) {
            requestQueue_.push_back(name);
            queueCondition_.notify_all();
        }
    }
    lock.unlock();
    return getLutInfo(name);
}

void LutMgr::setOffscreenRendering(bool offscreen) {
    tOffscreenRendering = offscreen;
}

bool LutMgr::isOffscreenRendering() {
    return tOffscreenRendering;
}

// ---- callbacks and shutdown ----

void LutMgr::setLutProgressCallback(void* user, ProgressCallback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.progress = callback;
    callbacks_.progressUser = user;
}

void LutMgr::setLutDoneCallback(void* user, DoneCallback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.done = callback;
    callbacks_.doneUser = user;
}

void LutMgr::setLutChangedCallback(void* user, ChangedCallback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.changed = callback;
    callbacks_.changedUser = user;
}

// Returns a copy, so the notify methods call out with no lock held and a callback may set a new
// one without blocking itself.
LutMgr::Callbacks LutMgr::callbacks() const {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    return callbacks_;
}

void LutMgr::notifyChanged(const std::string& name) {
    const Callbacks c = callbacks();
    if (c.changed != nullptr) {
        c.changed(c.changedUser, name);
    }
}

void LutMgr::notifyImportProgress(const std::string& name, bool ok, double fraction) {
    const Callbacks c = callbacks();
    if (c.progress != nullptr) {
        c.progress(c.progressUser, name, ok, fraction);
    }
}

void LutMgr::notifyImportDone(const std::vector<std::string>& imported, const std::vector<std::string>& failed) {
    const Callbacks c = callbacks();
    if (c.done != nullptr) {
        c.done(c.doneUser, imported, failed);
    }
}

void LutMgr::stop() {
    {
        // Cleared first: the threads still to be joined then find no callback for later notices.
        std::lock_guard<std::mutex> lock(callbackMutex_);
        callbacks_ = {};
    }
    // Joined outside queueMutex_, which the loader needs to finish its round. stop must not run in
    // a callback on the loader or an import thread, as a thread cannot join itself.
    std::jthread loader;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        requestQueue_.clear();
        loader = std::move(loaderThread_);
        // Under the lock, so that the old loader never takes a request meant for a new one.
        loader.request_stop();
    }
    if (loader.joinable()) {
        loader.join();
    }
    std::vector<std::jthread> imports;
    {
        std::lock_guard<std::mutex> lock(importMutex_);
        imports.swap(importThreads_);
    }
    for (std::jthread& thread : imports) {
        thread.request_stop();
        thread.join();
    }
}
