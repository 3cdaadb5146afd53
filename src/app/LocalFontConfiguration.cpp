/*
 * Adapts the application's font interface to the text engine's free functions; the leading :: in
 * the calls picks those functions, since the plain names would find the members again.
 */
#include "app/LocalFontConfiguration.h"

#include "app/UserFolders.h"
#include "text/FontConfig.h"

std::vector<std::string> LocalFontConfiguration::SystemFontDirectories() {
    std::vector<std::string> listed = FontconfigFontFolders();
    return listed.empty() ? SystemFontFolders() : listed;
}

bool LocalFontConfiguration::SetupFontConfig(const std::string& workFolder, const std::string& cacheFolder,
                                             const std::vector<std::string>& fontFolders) {
    ::SetupFontConfig(workFolder, cacheFolder, fontFolders);
    return true;
}

void LocalFontConfiguration::AddFontDirectory(const std::string& folder, bool keep) {
    ::AddFontDirectory(folder, keep);
}

bool LocalFontConfiguration::ScanFontDirectories(const std::vector<std::string>& folders, const Progress& progress) {
    // The wrapper lets callers pass an empty Progress, which would throw std::bad_function_call if
    // it were invoked.
    return ::ScanFontDirectories(folders, [&progress](const char* text) {
        if (progress) {
            progress(text);
        }
    });
}
