#pragma once
// The audio-effect plug-in host: scans its plug-in folder for "<Name>.component" bundles, opens each
// bundle's executable Contents/MacOS/<Name> and hands every effect factory to a callback, which
// takes ownership of it. The libraries stay open until the host is destroyed, so whoever owns the
// factories and the effects they made must destroy them first.
//
// Only an absolute folder is scanned. Bundles writable by group or others, or owned by neither root
// nor the running user, are skipped; every skipped or failing entry is logged.

#include <functional>
#include <string>
#include <vector>

class AudioEffectInfo;

class AudioEffectManage {
public:
    // (factory or null, 0, 0, the bundle's "Contents/MacOS" folder)
    using Callback = std::function<void(AudioEffectInfo* info, int, int, const char* folder)>;

    AudioEffectManage() = default;
    ~AudioEffectManage();
    AudioEffectManage(const AudioEffectManage&) = delete;
    AudioEffectManage& operator=(const AudioEffectManage&) = delete;

    void setPluginPath(const std::string& path) { pluginPath_ = path; }
    const std::string& pluginPath() const { return pluginPath_; }

    // Loads every bundle of the folder (the language is not used). True when the host holds at least
    // one library afterwards, counting those of earlier calls.
    bool moduleLoad(const Callback& callback, const std::string& language);

    size_t libraryCount() const { return handles_.size(); }

private:
    void loadBundle(const std::string& entryName, const std::string& baseName, const Callback& callback);

    std::string pluginPath_;
    std::vector<void*> handles_;
};
