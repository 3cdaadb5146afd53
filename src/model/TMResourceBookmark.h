#pragma once
// A bookmark that also remembers its moment in the block's media file (ms), so that it can follow
// speed changes of the clip.

#include "model/TMBookmark.h"

class TMResourceBookmark : public TMBookmark {
public:
    static constexpr uint64_t kTypeId = 0x79f4842e4bf85f75ULL;

    TMResourceBookmark();
    TMResourceBookmark(const TMResourceBookmark& other) = default;

    uint64_t GetTypeid() const override { return kTypeId; }
    TMBookmark* Clone() const override;

    double GetFileTime() const { return fileTimeMs_; }
    void SetFileTime(double timeMs) { fileTimeMs_ = timeMs; }

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 when the bookmark reading fails or "filetime" is missing.
    int Deserialization(const rapidjson::Value& value) override;

private:
    double fileTimeMs_ = -1.0;
};
