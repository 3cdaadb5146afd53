// Blocks standing for library items while they are dragged over the timeline.
#include <memory>

#include "app/CApplication.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/TempBlock.h"
#include "resource/Resource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"

namespace {

// Ownership hangs on the answer of AddChild: when it is false the array has not taken the new
// block, so it is deleted here.
void Append(MainBlockArray& array, Resource* resource) {
    auto* block = new TempBlock(resource);
    if (!array.AddChild(block)) {
        delete block;
    }
}

// The selected resources directly in `holder` that are not removed: from its selection list when
// it keeps one, otherwise from all its children.
void TakeSelected(const GraphicItem& holder, MainBlockArray& array) {
    std::vector<GraphicItem*> items;
    // Both ways end in the same filter below, so a child from the selection list must still carry
    // GIS_SELECTED and not be hidden.
    if (holder.IsSelectionTracked()) {
        items = holder.GetSelectedChildren();
    } else {
        for (int i = 0; i < holder.GetChildCount(); ++i) {
            items.push_back(holder.GetChild(i));
        }
    }
    for (GraphicItem* item : items) {
        // A holder's children can also be folders or sublists. The cast gives null for what is no
        // Resource, and Collect goes down into those itself.
        auto* resource = dynamic_cast<Resource*>(item);
        if (resource != nullptr && resource->HasStatusFlag(GIS_SELECTED) && !resource->HasStatusFlag(GIS_HIDDEN)) {
            Append(array, resource);
        }
    }
}

// Walks depth first: the resources directly in a list come before those of its sublists and
// folders, which follow in child order.
void Collect(const ResourceLists& catalogue, MainBlockArray& array) {
    TakeSelected(catalogue, array);
    for (int i = 0; i < catalogue.GetChildCount(); ++i) {
        GraphicItem* child = catalogue.GetChild(i);
        if (const auto* sub = dynamic_cast<const ResourceLists*>(child)) {
            Collect(*sub, array);
        } else if (const auto* folder = dynamic_cast<const ResourceList*>(child)) {
            // A selected folder that keeps no selection list stands for its whole content: with
            // three pictures, one of them hidden, it gives two blocks, whether or not the pictures
            // are selected themselves.
            if (!folder->IsSelectionTracked() && folder->HasStatusFlag(GIS_SELECTED)) {
                for (int j = 0; j < folder->GetChildCount(); ++j) {
                    auto* resource = dynamic_cast<Resource*>(folder->GetChild(j));
                    if (resource != nullptr && !resource->HasStatusFlag(GIS_HIDDEN)) {
                        Append(array, resource);
                    }
                }
            } else {
                TakeSelected(*folder, array);
            }
        }
    }
}

}  // namespace

// Null means that the list does not exist; with nothing selected the answer is an empty array. The
// caller owns the array.
MainBlockArray* CApplication::CreateSelectedBlockArray(int index) const {
    const ResourceLists* lists = GetResourceLists(index);
    if (lists == nullptr) {
        return nullptr;
    }
    auto array = std::make_unique<MainBlockArray>();
    Collect(*lists, *array);
    return array.release();
}

MainBlockArray* CApplication::CreateTextBlockArray() const {
    const ResourceLists* texts = GetResourceLists(LIST_TEXT_EFFECTS);
    if (texts == nullptr) {
        return nullptr;
    }
    const ResourceLists* source = nullptr;
    for (int i = 0; i < texts->GetChildCount(); ++i) {
        // The first child with this title decides. If it is not a ResourceLists, the cast leaves
        // source null and the method answers null.
        if (texts->GetChild(i)->GetTitle() == "Text") {
            source = dynamic_cast<const ResourceLists*>(texts->GetChild(i));
            break;
        }
    }
    if (source == nullptr) {
        return nullptr;
    }
    auto array = std::make_unique<MainBlockArray>();
    // Takes the direct children whatever their selected or hidden status, unlike Collect.
    for (int i = 0; i < source->GetChildCount(); ++i) {
        if (auto* resource = dynamic_cast<Resource*>(source->GetChild(i))) {
            Append(*array, resource);
        }
    }
    return array.release();
}
