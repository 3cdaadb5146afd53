#pragma once
// The application's font family: the text engine's font set-up. At start the fontconfig
// configuration is prepared from the application's work and cache folders and the system font
// folders; on the plug-in thread the font folders handed to the subtitle renderers are set and the
// local font database is built over the folders given.

#include <string>
#include <vector>

#include "app/PluginFamilies.h"

class LocalFontConfiguration : public IFontConfiguration {
public:
    // The font folders fontconfig's own configuration names; the usual system and user font
    // folders when it names none.
    std::vector<std::string> SystemFontDirectories() override;
    bool SetupFontConfig(const std::string& workFolder, const std::string& cacheFolder,
                         const std::vector<std::string>& fontFolders) override;
    void AddFontDirectory(const std::string& folder, bool keep) override;
    bool ScanFontDirectories(const std::vector<std::string>& folders, const Progress& progress) override;
};
