/*
 * Presents a wrapped media file as an effect-like resource: duration, paths and offline state come
 * from the media file, while the attribute comes from a factory installed at run time. Without a
 * media file the forwarding calls fall back to 0, an empty string or false, or do nothing.
 */
#include "resource/SubtitleFileResource.h"

#include "base/FileUtil.h"
#include "resource/MediaFileResource.h"

#include <atomic>

namespace {
// Atomic, so that a function can be installed on one thread while another reads it.
std::atomic<SubtitleFileResource::AttributeFactory> g_attributeFactory{nullptr};
std::atomic<SubtitleFileResource::CueReader> g_cueReader{nullptr};
}  // namespace

void SubtitleFileResource::SetCueReader(CueReader reader) {
    g_cueReader.store(reader);
}

SubtitleFileResource::CueReader SubtitleFileResource::GetCueReader() {
    return g_cueReader.load();
}

void SubtitleFileResource::SetAttributeFactory(AttributeFactory factory) {
    g_attributeFactory.store(factory);
}

SubtitleFileResource::AttributeFactory SubtitleFileResource::GetAttributeFactory() {
    return g_attributeFactory.load();
}

SubtitleFileResource::SubtitleFileResource(CApplication* application, MediaFileResource* mediaFile,
                                           const char* uuid)
    : EffectResource(uuid), application_(application), mediaFile_(mediaFile) {
    SetTypeName("SubtitleFileResource");
    if (mediaFile_ != nullptr) {
        SetTitle(GetFileBaseName(mediaFile_->GetPath()));
        if (uuid == nullptr || uuid[0] == '\0') {
            SetUuid(mediaFile_->GetUuid());
        }
    }
}

// Defined here, where MediaFileResource is a complete type, because unique_ptr needs that to
// delete it.
SubtitleFileResource::~SubtitleFileResource() = default;

rapidjson::Value SubtitleFileResource::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = EffectResource::Serialization(doc);
    // The path is a temporary string, so its text is copied into the document's allocator.
    object.AddMember("path", rapidjson::Value(GetRelativePath().c_str(), doc.GetAllocator()),
                     doc.GetAllocator());
    return object;
}

double SubtitleFileResource::GetDuration() {
    return mediaFile_ != nullptr ? mediaFile_->GetDuration() : 0.0;
}

ObjectAttribute* SubtitleFileResource::GetAttribute() {
    // A file that cannot be read now gives its clips nothing to draw, as an offline media file does.
    if (mediaFile_ != nullptr && mediaFile_->IsOffline()) {
        return nullptr;
    }
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes it in between.
    const AttributeFactory factory = g_attributeFactory.load();
    return factory != nullptr ? factory(this, GetPath()) : nullptr;
}

std::string SubtitleFileResource::GetPath() const {
    return mediaFile_ != nullptr ? mediaFile_->GetPath() : "";
}

std::string SubtitleFileResource::GetRelativePath() const {
    return mediaFile_ != nullptr ? mediaFile_->GetRelativePath() : "";
}

void SubtitleFileResource::ResetPaht(const char* path) {
    if (mediaFile_ != nullptr) {
        mediaFile_->ResetPaht(path);
    }
}

bool SubtitleFileResource::GetInfo(const char* path) {
    // Without a media file this is false and the path is not looked at.
    return mediaFile_ != nullptr && mediaFile_->GetInfo(path);
}

void SubtitleFileResource::SetRelativePath(const char* projectFolder) {
    if (mediaFile_ != nullptr) {
        mediaFile_->SetRelativePath(projectFolder);
    }
}

bool SubtitleFileResource::IsProjectResource() const {
    return mediaFile_ != nullptr && mediaFile_->IsProjectResource();
}
