#pragma once
// The resource with this id anywhere below a folder of the application's resource lists (depth
// first), or null.

#include <string>

#include "model/GraphicItem.h"
#include "resource/Resource.h"

namespace fwbench {

inline Resource* FindResourceById(GraphicItem* folder, const std::string& id) {
    for (int i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
        GraphicItem* child = folder->GetChild(i);
        if (auto* resource = dynamic_cast<Resource*>(child); resource != nullptr && resource->GetUuid() == id) {
            return resource;
        }
        if (Resource* found = FindResourceById(child, id)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace fwbench
