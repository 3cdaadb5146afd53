#pragma once
// A catalogue of the library, or a category or group list inside one.

#include "resource/ResourceListBase.h"

class ResourceLists : public ResourceListBase {
public:
    static constexpr uint64_t kTypeId = 0x53b49e5b8e2844d2ULL;

    ResourceLists();
    ~ResourceLists() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
};
