#include "gl/CVideoFilterMgr.h"

#include "base/CConfigurations.h"

CVideoFilterMgr& CVideoFilterMgr::instance() {
    static CVideoFilterMgr manager;
    return manager;
}

void CVideoFilterMgr::setApplicationPaths(const std::string& bundlePath, const std::string& pluginPath,
                                          const std::string& appSupportPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    bundlePath_ = bundlePath;
    pluginPath_ = pluginPath;
    appSupportPath_ = appSupportPath;
}

void CVideoFilterMgr::readLanguage(CConfigurations& configurations) {
    setLanguage(configurations.GetString("lang", "en"));
}

void CVideoFilterMgr::setLanguage(const std::string& language) {
    std::lock_guard<std::mutex> lock(mutex_);
    language_ = language.empty() ? std::string("en") : language;
}

std::string CVideoFilterMgr::getBundlePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bundlePath_;
}

std::string CVideoFilterMgr::getLanguage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return language_;
}

std::string CVideoFilterMgr::getOpenColorPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pluginPath_.empty() ? std::string() : pluginPath_ + "/OpenColor";
}

std::string CVideoFilterMgr::getAppSupportPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appSupportPath_;
}
