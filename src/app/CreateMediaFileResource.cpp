#include "app/CreateMediaFileResource.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/FFmpegMediaInfo.h"
#include "app/HeicMediaInfo.h"
#include "app/SubtitleMediaInfo.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "resource/SubtitleFileResource.h"

extern const MediaFileResourceFactoryFunc MediaFileResourceFactory = &CreateMediaFileResource;

const std::set<std::string>& ExcludedMediaExtensions() {
    static const std::set<std::string> extensions = {".txt", ".pdf", ".iso", ".ifo",
                                                     ".bup", ".smi", ".sub", ".lrcx"};
    return extensions;
}

MediaFileResource* CreateMediaFileResource(CApplication* application, const char* path, const char* uuid) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    std::string extension = GetFileExtension(path);
    // An extension is the text after the last dot of the file name, never of a folder.
    if (extension.empty() || extension.find('/') != std::string::npos) {
        FW_LOG(LOG_INFO, "not opened as media (no extension): %s", path);
        return nullptr;
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ExcludedMediaExtensions().count(extension) != 0) {
        FW_LOG(LOG_INFO, "not opened as media (%s): %s", extension.c_str(), path);
        return nullptr;
    }
    if (extension == ".heic") {
        auto picture = std::make_unique<HeicMediaInfo>(application, uuid);
        if (!picture->GetInfo(path)) {
            FW_LOG(LOG_WARN, "media file refused, it cannot be read: %s", path);
            return nullptr;
        }
        return picture.release();
    }

    if (HasSubtitleExtension(path) && SubtitleFileResource::GetCueReader() != nullptr) {
        return CreateSubtitleMediaResource(application, path, uuid);
    }

    auto resource = std::make_unique<FFmpegMediaInfo>(application, uuid);
    if (!resource->GetInfo(path)) {
        FW_LOG(LOG_WARN, "media file refused, it cannot be read: %s", path);
        return nullptr;
    }
    if (!resource->IsImage() && !(resource->GetDuration() >= kMinimumMediaDurationSec)) {
        FW_LOG(LOG_WARN, "media file refused, it lasts %f s: %s", resource->GetDuration(), path);
        return nullptr;
    }
    return resource.release();
}
