/*
 * Reads the folder's entry names, then takes each name with the bundle suffix through path checks,
 * dlopen and two symbol lookups before its factories reach the callback. A bundle that fails a
 * step is logged and left out, and the scan goes on with the next name. The handle list ties the
 * calls together: it grows with each library kept, decides the result of a scan and is what the
 * destructor closes.
 */
#include "audioeditor/AudioEffectManage.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "AudioEffectInfo.h"
#include "base/CLog.h"

namespace {

const std::string kBundleSuffix = ".component";

// Why a path must not be loaded, or null when it may.
const char* untrustedReason(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so the mode and owner tested below are those of the link's
    // target.
    if (stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "is missing" : "cannot be read";
    }
    // Mode 0775 has the group write bit and is refused; 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "is writable by group or others";
    }
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return "is owned by another user";
    }
    return nullptr;
}

bool audioEffectManageEndsWith(const std::string& text, const std::string& suffix) {
    // The strict comparison refuses a name that is only the suffix, so the base name is never
    // empty, and it keeps the subtraction below from wrapping on shorter names.
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

AudioEffectManage::~AudioEffectManage() {
    for (void* handle : handles_) {
        dlclose(handle);
    }
}

bool AudioEffectManage::moduleLoad(const Callback& callback, const std::string& /*language*/) {
    const std::string folder = pluginPath_;
    if (folder.empty() || folder.front() != '/') {
        FW_LOG(LOG_ERROR, "audio-log:plug-in folder is not an absolute path, nothing loaded: '%s'",
               folder.c_str());
        return !handles_.empty();
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:Couldn't open the plug-in folder %s", folder.c_str());
        return !handles_.empty();
    }
    // Names are copied because a later readdir may overwrite the entry.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        if (name == "." || name == "..") {
            continue;
        }
        if (!audioEffectManageEndsWith(name, kBundleSuffix)) {
            FW_LOG(LOG_INFO, "audio-log:not a plug-in bundle, skipped: %s/%s", folder.c_str(), name.c_str());
            continue;
        }
        // "Reverb.component" has 16 characters; dropping the suffix's 10 leaves "Reverb", which is
        // also the executable's name.
        loadBundle(name, name.substr(0, name.size() - kBundleSuffix.size()), callback);
    }
    return !handles_.empty();
}

void AudioEffectManage::loadBundle(const std::string& entryName, const std::string& baseName,
                                   const Callback& callback) {
    const std::string bundle = pluginPath_ + "/" + entryName;
    const std::string macos = bundle + "/Contents/MacOS";
    const std::string executable = macos + "/" + baseName;
    for (const std::string& path : {bundle, bundle + "/Contents", macos, executable}) {
        if (const char* reason = untrustedReason(path)) {
            FW_LOG(LOG_ERROR, "audio-log:plug-in skipped: %s %s", path.c_str(), reason);
            return;
        }
    }
    // Clears any earlier error, so the text logged below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps one
    // plug-in's symbols from resolving another's, as they export the same names.
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        FW_LOG(LOG_ERROR, "audio-log:open dylib failed: %s: %s", executable.c_str(),
               error != nullptr ? error : "unknown error");
        return;
    }
    auto instance =
        reinterpret_cast<GetAudioEffectInfoInstaceFunc>(dlsym(handle, "GetAudioEffectInfoInstace"));
    auto count = reinterpret_cast<GetAudioEffectInfoCountFunc>(dlsym(handle, "GetAudioEffectInfoCount"));
    if (instance == nullptr || count == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:plug-in %s lacks %s, closed", executable.c_str(),
               instance == nullptr ? "GetAudioEffectInfoInstace" : "GetAudioEffectInfoCount");
        dlclose(handle);
        return;
    }
    // Kept before the count is checked, so a library without effects stays open and still counts
    // as loaded.
    handles_.push_back(handle);
    if (count() <= 0) {
        FW_LOG(LOG_WARN, "audio-log:plug-in %s offers no effects", executable.c_str());
        return;
    }
    for (int i = 0; i < count(); ++i) {
        AudioEffectInfo* info = instance(i);
        if (callback) {
            callback(info, 0, 0, macos.c_str());
        } else {
            // Without a callback nobody takes the factory over.
            delete info;
        }
    }
}
