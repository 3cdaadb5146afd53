#pragma once
// An audio track: its clips play audio and show no picture.

#include <cstdint>

#include "model/MainTrackBase.h"

class AudioTrack : public MainTrackBase {
public:
    static constexpr uint64_t kTypeId = 0xb7a173fec47613d9ULL;

    AudioTrack();

    uint64_t GetTypeid() const override { return kTypeId; }
    // Media clips placed here get audio enabled and video disabled.
    bool AddBlock(BlockBase* block, double startMs) override;
    void InsertChild(int index, GraphicItem* item) override;
};
