#pragma once
// A file of the project folder imported into the application as the program imports it.

#include <cstdio>
#include <string>

#include "app/CMacApplication.h"
#include "app/CreateMediaFileResource.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"

namespace fwbench {

// The resource, listed under `list` (CApplication::LIST_VIDEO, …) and in the media map; null, said
// on the error stream, when the file cannot be read.
inline MediaFileResource* ImportInto(CMacApplication& app, const std::string& path, int list) {
    MediaFileResource* resource = CreateMediaFileResource(&app, path.c_str(), nullptr);
    if (resource == nullptr) {
        std::fprintf(stderr, "cannot import %s\n", path.c_str());
        return nullptr;
    }
    resource->SetRelativePath(app.GetProjectFolder().c_str());
    app.GetMediaMap()[resource->GetUuid()] = resource;
    app.GetResourceLists(list)->AddChild(resource);
    return resource;
}

}  // namespace fwbench
