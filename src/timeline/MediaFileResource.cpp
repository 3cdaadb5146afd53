/*
 * Holds a media file's paths and length, answers a shared default length for still pictures, and
 * writes the entry to JSON.
 */
#include "timeline/MediaFileResource.h"

namespace {
// Atomic because the static setter and every picture's GetDuration share it without a lock.
std::atomic<double> g_defaultPictureDurationMs{5000.0};
}  // namespace

MediaFileResource::MediaFileResource(void* application, const char* uuid)
    : Resource(uuid), application_(application) {
    SetTypeName("MediaFileResource");
}

double MediaFileResource::GetDuration() {
    if (isImage_) {
        return g_defaultPictureDurationMs.load() / 1000.0;
    }
    return durationSec_;
}

void MediaFileResource::SetDuration(double seconds) {
    // A NaN fails this comparison too, so the old duration stays.
    if (seconds >= 0.0) {
        durationSec_ = seconds;
    }
}

void MediaFileResource::SetPaths(const std::string& path, const std::string& relativePath) {
    path_ = path;
    relativePath_ = relativePath;
}

rapidjson::Value MediaFileResource::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = Resource::Serialization(doc);
    object.AddMember("path", rapidjson::Value(relativePath_.c_str(), allocator), allocator);
    // Writes the stored field, not GetDuration, so a picture's entry does not take the default
    // length.
    object.AddMember("duration", rapidjson::Value(durationSec_), allocator);
    return object;
}

void MediaFileResource::SetDefaultPictureDurationMs(double durationMs) {
    if (durationMs > 0.0) {
        g_defaultPictureDurationMs.store(durationMs);
    }
}

double MediaFileResource::GetDefaultPictureDurationMs() {
    return g_defaultPictureDurationMs.load();
}
