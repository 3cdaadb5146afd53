#pragma once
// A marker at a time inside its block (block time, ms). Its parent is the block, but it lives in
// the block's bookmark list, not among the block's children.

#include "model/GraphicItemRegion.h"

class TMBookmark : public GraphicItemRegion {
public:
    static constexpr uint64_t kTypeId = 0xb9cd66a7a9b7832cULL;

    TMBookmark();
    TMBookmark(const TMBookmark& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    // A new bookmark of the same class: new uuid, same title, colours and times.
    virtual TMBookmark* Clone() const;

    double GetStartTime() const { return startTimeMs_; }
    // Fires GIET_MOVE when the time changes by more than 0.001 ms.
    void SetStartTime(double timeMs);

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 without "starttime"; otherwise the item reading's result.
    int Deserialization(const rapidjson::Value& value) override;

private:
    double startTimeMs_ = -1.0;
};
