#pragma once
// The per-project editing environment saved beside the project file as N + ".userdata": snapping,
// timeline zoom and play-head, media icon size, the ruler and the export profile chosen.

#include <cstdint>
#include <string>

#include "base/CDataPersistence.h"

class EnvironmentInfo : public CDataPersistence {
public:
    EnvironmentInfo() = default;
    // The eight base members, in file order.
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // The number of base members missing or of the wrong type (each logged); they keep their values.
    int Deserialization(const rapidjson::Value& value) override;

    bool snapOn = true;
    bool blocksMovable = true;
    double timelinePercent = 40.0;
    double timelinePlayPos = 0.0;
    double timelineVisibleStart = 0.0;
    double timelineVisibleDuration = 0.0;
    int32_t mediaIconSize = 1;
    int32_t mediaSortType = 0;
};

class MyEnvironmentInfo : public EnvironmentInfo {
public:
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // The base result; "rulerState" and "export_profile" never count as missing.
    int Deserialization(const rapidjson::Value& value) override;

    bool rulerShown = false;
    std::string exportProfile;  // Base64 text; empty: none chosen
};

// A new environment with the defaults; the caller owns it.
MyEnvironmentInfo* CreateEnvironmentInfo();
