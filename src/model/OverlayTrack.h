#pragma once
// A picture-in-picture track above the main video track: its clips show video without audio.

#include <cstdint>

#include "model/MainTrackBase.h"

class OverlayTrack : public MainTrackBase {
public:
    static constexpr uint64_t kTypeId = 0xf7a70bf6d6b6d369ULL;

    OverlayTrack();

    uint64_t GetTypeid() const override { return kTypeId; }
    // Media clips placed here get audio disabled and video enabled.
    bool AddBlock(BlockBase* block, double startMs) override;
    void InsertChild(int index, GraphicItem* item) override;
};
