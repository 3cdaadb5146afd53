#pragma once
// A small stand-in library entry for the engine demo: a named clip of fixed length.

#include <string>

#include "resource/Resource.h"

class DemoResource : public Resource {
public:
    static constexpr uint64_t kTypeId = 0xde30de30de30de30ULL;

    DemoResource(const char* uuid, const std::string& title, double durationSec);

    uint64_t GetTypeid() const override { return kTypeId; }
    double GetDuration() override { return durationSec_; }
    ObjectAttribute* GetAttribute() override;

private:
    double durationSec_ = 0.0;
};
