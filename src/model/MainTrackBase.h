#pragma once
// Base of every track of the main timeline: opacity, mute, a count of its media-file clips; it
// registers its clips as users of their library resources and re-creates them from JSON.

#include <cstdint>
#include <memory>

#include "model/TrackBase.h"

class MainTrackBase : public TrackBase {
public:
    MainTrackBase();
    ~MainTrackBase() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    GraphicItem* RemoveChildAt(int index) override;
    void InsertChild(int index, GraphicItem* item) override;
    // One clip of "subitems": found through the resource resolver, made through the creator registry.
    // A clip whose resource resolves to nothing (a damaged entry) is dropped, logged by
    // CreateSubItem; the rest of the track is read.
    GraphicItem* CreateSubItem(const rapidjson::Value& element) override;
    bool SkipsSubItem(const rapidjson::Value& element) const override;
    // The number of clips dropped by reading since the last call (the count is cleared).
    int TakeDroppedClips();
    bool AddBlock(BlockBase* block, double startMs) override;

    uint32_t GetOpacity() const { return opacityPercent_; }
    // Fires GIET_ATTRIBUTE_CHANGE; the shared factor follows.
    void SetOpacity(uint32_t percent);
    // opacity / 100, readable by the player without going through the track.
    std::shared_ptr<double> GetOpacityFactor() const { return opacityFactor_; }
    bool IsMute() const { return mute_; }
    void SetMute(bool mute);

    uint64_t GetMediaFileCount() const { return mediaFileCount_; }
    // A media clip moved straight to another track takes its count along.
    void HandOverMediaBlock(MainTrackBase* newTrack);

private:
    static void OnOwnEvent(GraphicItem* item, void* data, int event, void* user);
    void DecrementMediaCount();

    const rapidjson::Value* unresolvedElement_ = nullptr;  // the last element CreateSubItem dropped
    int droppedClips_ = 0;
    uint64_t mediaFileCount_ = 0;
    uint32_t opacityPercent_ = 100;
    bool mute_ = false;
    std::shared_ptr<double> opacityFactor_;
};
