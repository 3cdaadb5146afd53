/*
 * Adds the file time to the bookmark's JSON and requires it on reading.
 */
#include "model/TMResourceBookmark.h"

#include "base/JsonMember.h"

TMResourceBookmark::TMResourceBookmark() {
    SetTypeName("ResourceBookmark");
}

TMBookmark* TMResourceBookmark::Clone() const {
    return new TMResourceBookmark(*this);
}

rapidjson::Value TMResourceBookmark::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = TMBookmark::Serialization(doc);
    object.AddMember("filetime", rapidjson::Value(fileTimeMs_), doc.GetAllocator());
    return object;
}

int TMResourceBookmark::Deserialization(const rapidjson::Value& value) {
    // Any nonzero result of the base reading becomes -1.
    if (TMBookmark::Deserialization(value) != 0) {
        return -1;
    }
    const rapidjson::Value* fileTime = FindJsonMember(value, "filetime");
    // The base part is already read here, so a failure leaves the new start time beside the old
    // file time.
    if (fileTime == nullptr || !fileTime->IsNumber()) {
        return -1;
    }
    fileTimeMs_ = fileTime->GetDouble();
    return 0;
}
