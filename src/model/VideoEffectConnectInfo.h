#pragma once
// The link between a video-effect block and the item the effect applies to.

#include <string>

#include "model/ConnectInfoBase.h"

class VideoEffectConnectInfo : public ConnectInfoBase {
public:
    using Factory = ConnectInfoBase* (*)();

    VideoEffectConnectInfo();

    // The base members, then "check".
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 without "check" or with one that is not a boolean; otherwise the base result.
    int Deserialization(const rapidjson::Value& value) override;
    // Same two items, in either order.
    bool IsSame(const ConnectInfoBase* other) const override;

    // The partner of the item in a two-item link; null for any other count.
    GraphicItem* GetRelatedItem(const GraphicItem* item) const;
    bool IsChecked() const { return check_; }
    void SetCheck(bool check) { check_ = check; }

    static ConnectInfoBase* Create();
    // The factory for a connect type name; null for a name this timeline does not know.
    static Factory FindFactory(const std::string& typeName);

private:
    bool check_ = false;
};
