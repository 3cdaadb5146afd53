#pragma once
// What every stream of a media file has. Readers fill a record through setters that refuse
// impossible values with a log line; the media attribute, the player and the UI read it.
// A record writes itself into a JSON object and reads itself back (no "version" key).

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTrack {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    CTrack() = default;
    virtual ~CTrack() = default;
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;

    // Writes a readable description to the engine log at info level (diagnostic only).
    virtual void Print() const;
    // A new JSON object with this record's keys.
    virtual rapidjson::Value Serialization(Allocator& allocator) const;
    // Reads the keys present in `value` (a missing or ill-typed key leaves its field alone).
    // Answers 0, or -1 when `value` is not an object.
    virtual int Deserialization(const rapidjson::Value& value);

    void SetIndex(int32_t index) { index_ = index; }
    void SetDuration(double seconds);
    void SetBitrate(int64_t bitsPerSecond) { bitrate_ = bitsPerSecond; }
    void SetCodec(const char* name);
    void SetCodecLongName(const char* name);
    void SetProfile(const char* name);
    void SetLanguage(const char* language);
    void SetBestTrack() { best_ = true; }
    void SetDecoderAvailable(bool available) { decoderAvailable_ = available; }

    int32_t GetIndex() const { return index_; }
    double GetDuration() const { return durationSec_; }
    int64_t GetBitrate() const { return bitrate_; }
    const std::string& GetCodec() const { return codec_; }
    const std::string& GetCodecLongName() const { return codecLongName_; }
    const std::string& GetProfile() const { return profile_; }
    const std::string& GetLanguage() const { return language_; }
    bool IsBest() const { return best_; }
    bool IsDecoderAvailable() const { return decoderAvailable_; }

    // The stream's metadata, tag name to value; readers fill it directly.
    std::map<std::string, std::string>& Metadata() { return metadata_; }
    const std::map<std::string, std::string>& Metadata() const { return metadata_; }
    // Empties `keys`, then appends every metadata key in key order.
    void GetMetadataKeys(std::vector<std::string>& keys) const;
    // The value for `key`, or null when absent.
    const char* GetMetadata(const char* key) const;

protected:
    void PrintCommon() const;
    void WriteCommon(rapidjson::Value& object, Allocator& allocator) const;
    void ReadCommon(const rapidjson::Value& object);

private:
    int32_t index_ = -1;
    double durationSec_ = 0.0;
    int64_t bitrate_ = 0;
    std::string codec_;
    std::string codecLongName_;
    std::string profile_;
    std::string language_;
    bool best_ = false;
    bool decoderAvailable_ = false;
    std::map<std::string, std::string> metadata_;
};
