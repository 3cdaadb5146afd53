#pragma once
// A row of TempBlocks laid end to end: the library items being dragged onto the timeline.

#include <string>

#include "model/BlockBase.h"

class BlockArray : public BlockBase {
public:
    static constexpr uint64_t kTypeId = 0xd2f984f9d4328e1aULL;

    BlockArray();
    ~BlockArray() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    // Takes a TempBlock, or wraps a Resource in a new one, and appends it after the last block.
    bool AddChild(GraphicItem* item) override;
    void Clear() override;

    // The common resource type of the blocks; empty when mixed, empty array or a foreign child.
    std::string GetResourceTypeName() const;
    uint64_t GetResourceTypeId() const;
};
