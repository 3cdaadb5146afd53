/*
 * Lays dragged library items end to end and answers which resource type they share. AddChild wraps
 * a bare Resource in a TempBlock, starts it where the last block ends and lengthens the array by
 * the same amount, so the array's duration is kept as a running sum. The two type queries walk the
 * children and give up at the first mismatch.
 */
#include "model/BlockArray.h"

#include <typeinfo>

#include "base/CLog.h"
#include "model/TempBlock.h"
#include "resource/Resource.h"

BlockArray::BlockArray() : BlockBase(0.0) {
    SetTypeName("BlockArray");
    SetStatusFlag(GIS_ARRAY);
}

BlockArray::~BlockArray() {
    // The qualified call names the version that runs, since virtual dispatch no longer reaches a
    // derived class during destruction.
    BlockArray::Clear();
}

bool BlockArray::AddChild(GraphicItem* item) {
    TempBlock* block = dynamic_cast<TempBlock*>(item);
    if (block == nullptr) {
        if (auto* resource = dynamic_cast<Resource*>(item)) {
            block = new TempBlock(resource);
        }
    }
    if (block == nullptr) {
        FW_LOG(LOG_WARN, "Block array dose not support %s", typeid(GraphicItem*).name());
        return false;
    }
    if (IndexOfChild(block) >= 0) {
        return true;  // already laid out here; adding it again must not grow the array
    }
    double startMs = 0.0;
    if (const auto* last = dynamic_cast<const BlockResource*>(GetChild(GetChildCount() - 1))) {
        startMs = last->GetEnd();
    }
    // With blocks of 2000 and 3000 ms, the first starts at 0, the second at 2000, and the array
    // ends up 5000 long.
    block->SetStart(startMs);
    GraphicItem::AddChild(block);
    SetDuration(GetDuration() + block->GetDuration());
    return true;
}

void BlockArray::Clear() {
    BlockBase::Clear();
    // The sum has to return to 0 with the children gone, or the next AddChild would add to the old
    // length.
    SetDuration(0.0);
}

std::string BlockArray::GetResourceTypeName() const {
    std::string common;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* child = GetChild(i);
        const auto* block = dynamic_cast<const TempBlock*>(child);
        if (block == nullptr) {
            FW_LOG(LOG_ERROR, "DragEnter parameter error (%s)", child->GetTypeName().c_str());
            return "";
        }
        // A block without a resource has no say: it neither sets the common type nor makes the row
        // mixed.
        if (block->GetResource() == nullptr) {
            continue;
        }
        const std::string& name = block->GetResource()->GetTypeName();
        if (common.empty()) {
            common = name;
        } else if (name != common) {
            FW_LOG(LOG_WARN, "different resource type : %s - %s", common.c_str(), name.c_str());
            return "";
        }
    }
    return common;
}

uint64_t BlockArray::GetResourceTypeId() const {
    uint64_t common = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* child = GetChild(i);
        const auto* block = dynamic_cast<const TempBlock*>(child);
        if (block == nullptr) {
            FW_LOG(LOG_ERROR, "DragEnter parameter error (0x%llX)",
                   static_cast<unsigned long long>(child->GetTypeid()));
            return 0;
        }
        if (block->GetResource() == nullptr) {
            continue;
        }
        const uint64_t id = block->GetResource()->GetTypeid();
        // 0 stands for "no type seen yet" during the walk and for "no common type" in the result.
        if (common == 0) {
            common = id;
        } else if (id != common) {
            FW_LOG(LOG_WARN, "different resource type : 0x%llX - 0x%llX",
                   static_cast<unsigned long long>(common), static_cast<unsigned long long>(id));
            return 0;
        }
    }
    return common;
}
