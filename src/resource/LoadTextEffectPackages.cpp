/*
 * Walks a folder of text-effect packages and turns each readable one into a resource under a group
 * folder of the target list. The config reader is built and its groups loaded once, then it is
 * asked for one package per directory entry. The counting function applies the same name filter,
 * so its result can serve as the total for the progress calls, which pass -1 there.
 */
#include "resource/LoadTextEffectPackages.h"

#include <dirent.h>

#include <memory>

#include "base/CLog.h"
#include "resource/ResourceLists.h"
#include "resource/TextEffectConfigReader.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"

namespace {

bool IsPackageEntry(const std::string& name) { return name != "." && name != ".." && name != ".DS_Store"; }

// Finds the direct child list titled groupName, or creates and adds it, so packages of one group
// share a folder. A new "Text" group starts hidden; a group that already exists is returned with
// its flags untouched.
ResourceLists* GroupFolder(ResourceLists* target, const std::string& groupName) {
    for (int i = 0; i < target->GetChildCount(); ++i) {
        auto* group = dynamic_cast<ResourceLists*>(target->GetChild(i));
        if (group != nullptr && group->GetTitle() == groupName) {
            return group;
        }
    }
    auto* group = new ResourceLists();
    group->EnableSelectionTracking();
    group->SetTitle(groupName);
    if (groupName == "Text") {
        group->SetStatusFlag(GIS_HIDDEN);
    }
    target->AddChild(group);
    return group;
}

}  // namespace

int CountTextEffectEntries(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return 0;
    }
    int count = 0;
    while (const dirent* entry = readdir(directory)) {
        count += IsPackageEntry(entry->d_name) ? 1 : 0;
    }
    closedir(directory);
    return count;
}

int LoadTextEffectPackages(CApplication* application, ResourceLists* target, const std::string& folder,
                           const TextEffectProgress& progress, const std::string& language) {
    if (target == nullptr) {
        return 0;
    }
    TextEffectConfigReader reader(folder, language);
    reader.LoadGroups();
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        FW_LOG(LOG_WARN, "Couldn't open the directory (%s)", folder.c_str());
        return 0;
    }
    int visited = 0;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsPackageEntry(name)) {
            continue;
        }
        // Called before the increment, so three entries report 0, 1 and 2 while the function
        // returns 3. Entries that fail to load count too.
        if (progress) {
            progress(visited, -1, name.c_str());
        }
        ++visited;
        std::string sort;
        std::unique_ptr<TextEffectConfig> config = reader.ReadPackage(name, sort);
        if (config == nullptr) {
            continue;
        }
        SubtitleResource* resource = nullptr;
        // Copied now because release() below empties config, after which config->group can't be
        // reached.
        const std::string group = config->group;
        // A prefix test: any sort that starts with "video" makes a title, any that starts with
        // "text" a text effect. With another sort nothing is released, so the unique_ptr frees the
        // config on continue.
        if (sort.rfind("video", 0) == 0) {
            resource = new TitleResource(application, config.release());
        } else if (sort.rfind("text", 0) == 0) {
            resource = new TextEffectResource(application, config.release());
        } else {
            FW_LOG(LOG_ERROR, "unknown subtitle effect sort %s", sort.c_str());
            continue;
        }
        GroupFolder(target, group)->AddChild(resource);
    }
    closedir(directory);
    return visited;
}
