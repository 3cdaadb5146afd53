#pragma once
// A media resource of a fixed duration for attribute tests.

#include "resource/Resource.h"

class AttrTestResource : public Resource {
public:
    explicit AttrTestResource(double durationSec) : Resource(nullptr), durationSec_(durationSec) {}
    uint64_t GetTypeid() const override { return 0x6dec90319c5ac85a; }
    double GetDuration() override { return durationSec_; }
    ObjectAttribute* GetAttribute() override { return nullptr; }

private:
    double durationSec_ = 0.0;
};
