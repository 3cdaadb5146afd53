#pragma once
// The plain block of a library resource, used while library items are dragged.

#include "model/BlockResource.h"

class TempBlock : public BlockResource {
public:
    static constexpr uint64_t kTypeId = 0x8f164cd76e809f4dULL;

    explicit TempBlock(Resource* resource);
    TempBlock(const TempBlock& other) = default;

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
};
