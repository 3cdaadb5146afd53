#pragma once
// The process-wide video-filter manager: for now the application's folders and the interface
// language that the built-in filters read (the camera table of the lens correction, translated names).
// The application hands its folders over once at start; until then every path is empty.
// Thread-safe: the getters return copies.

#include <mutex>
#include <string>

class CConfigurations;

class CVideoFilterMgr {
public:
    static CVideoFilterMgr& instance();

    // The install prefix (our "bundle"), the built-in plug-ins folder (share/framewick) and the
    // application-support folder. Empty strings clear them.
    void setApplicationPaths(const std::string& bundlePath, const std::string& pluginPath,
                             const std::string& appSupportPath);
    // The interface language: the settings string "lang", "en" when it is absent or empty.
    void readLanguage(CConfigurations& configurations);
    void setLanguage(const std::string& language);

    std::string getBundlePath() const;
    std::string getLanguage() const;
    // The built-in plug-ins folder + "/OpenColor"; empty while no application paths are set.
    std::string getOpenColorPath() const;
    std::string getAppSupportPath() const;

    CVideoFilterMgr(const CVideoFilterMgr&) = delete;
    CVideoFilterMgr& operator=(const CVideoFilterMgr&) = delete;

private:
    CVideoFilterMgr() = default;

    mutable std::mutex mutex_;
    std::string bundlePath_;
    std::string pluginPath_;
    std::string appSupportPath_;
    std::string language_ = "en";
};
