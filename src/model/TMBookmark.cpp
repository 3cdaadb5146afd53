/*
 * Keeps a bookmark's time, announces its moves and stores it beside the region's own JSON.
 */
#include "model/TMBookmark.h"

#include <cmath>

#include "base/CLog.h"
#include "base/JsonMember.h"

TMBookmark::TMBookmark() {
    SetTypeName("Bookmark");
}

TMBookmark::TMBookmark(const TMBookmark& other)
    : GraphicItemRegion(other), startTimeMs_(other.startTimeMs_) {}

TMBookmark* TMBookmark::Clone() const {
    return new TMBookmark(*this);
}

void TMBookmark::SetStartTime(double timeMs) {
    // A smaller step is not stored either: from 10.0, a call with 10.0005 leaves 10.0.
    if (std::fabs(startTimeMs_ - timeMs) > 0.001) {
        startTimeMs_ = timeMs;
        NotifyEvent(nullptr, GIET_MOVE);
    }
}

rapidjson::Value TMBookmark::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = GraphicItemRegion::Serialization(doc);
    object.AddMember("starttime", rapidjson::Value(startTimeMs_), doc.GetAllocator());
    return object;
}

int TMBookmark::Deserialization(const rapidjson::Value& value) {
    const rapidjson::Value* start = FindJsonMember(value, "starttime");
    // Checked before the base reads, so a bookmark without a valid time is left as it was.
    if (start == nullptr || !start->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid bookmark data");
        return -1;
    }
    // Assigned directly, so this step fires no GIET_MOVE.
    startTimeMs_ = start->GetDouble();
    return GraphicItemRegion::Deserialization(value);
}
