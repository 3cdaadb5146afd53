#pragma once
// Reads the text-effect packages of one "subtitle_effects" folder: the group names of
// "group.json" and each package's "configure.json". Every path a package names must stay inside
// its own folder; a package that points elsewhere is refused.

#include <map>
#include <memory>
#include <string>

#include "resource/TextEffectConfig.h"

class TextEffectConfigReader {
public:
    // `folder` is the "subtitle_effects" folder; `language` the program's language code.
    TextEffectConfigReader(std::string folder, std::string language);

    // Reads "group.json" of the folder; a missing or malformed file leaves no group names.
    void LoadGroups();

    // Reads the package in sub-folder `entry`. Answers null (with the log line of the failed
    // check, if any) for a package that cannot be used; otherwise the configuration and, in
    // `sort`, the package's "sort" value.
    std::unique_ptr<TextEffectConfig> ReadPackage(const std::string& entry, std::string& sort) const;

private:
    std::string GroupNameFor(const std::string& groupKey) const;

    std::string folder_;
    std::string language_;
    // group key -> (language code -> group name)
    std::map<std::string, std::map<std::string, std::string>> groups_;
};
