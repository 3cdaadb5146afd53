#pragma once
// A user folder of a library catalogue. Orientation 1 is an ordinary folder, 2 a folder of
// landscape or square pictures, 3 of portrait pictures.

#include "resource/ResourceListBase.h"

class ResourceList : public ResourceListBase {
public:
    static constexpr uint64_t kTypeId = 0x23fc77d809475482ULL;

    explicit ResourceList(int32_t orientation = 1);
    ~ResourceList() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    int32_t GetOrientation() const { return orientation_; }
    void SetOrientation(int32_t orientation) { orientation_ = orientation; }

private:
    int32_t orientation_ = 1;
};
