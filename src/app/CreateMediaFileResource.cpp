/*
 * Turns a path into a media resource by choosing a reader from the lower-cased extension: HEIC
 * pictures, subtitles, and FFmpeg for the rest. A null result leaves its reason in a per-thread
 * string, which TakeMediaRefusalReason must collect on the same thread before the next call clears
 * it.
 */
#include "app/CreateMediaFileResource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "app/FFmpegMediaInfo.h"
#include "app/HeicMediaInfo.h"
#include "app/SubtitleMediaInfo.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "resource/SubtitleFileResource.h"

// A namespace-scope const is private to its file by default; extern lets other files link to this
// pointer.
extern const MediaFileResourceFactoryFunc MediaFileResourceFactory = &CreateMediaFileResource;

namespace {

thread_local std::string tRefusal;

// Logs the refusal and keeps its reason for the caller.
MediaFileResource* Refuse(const char* path, const std::string& reason) {
    FW_LOG(LOG_WARN, "media file refused, %s: %s", reason.c_str(), path);
    tRefusal = reason;
    return nullptr;
}

}  // namespace

std::string TakeMediaRefusalReason() {
    std::string reason;
    // The swap empties the stored text, so a second call returns an empty string.
    reason.swap(tRefusal);
    return reason;
}

const std::set<std::string>& ExcludedMediaExtensions() {
    // Entries need the leading dot and lower case, because the lookup uses the extension in that
    // form.
    static const std::set<std::string> extensions = {".txt", ".pdf", ".iso", ".ifo",
                                                     ".bup", ".smi", ".sub", ".lrcx"};
    return extensions;
}

MediaFileResource* CreateMediaFileResource(CApplication* application, const char* path, const char* uuid) {
    // Cleared first, so a success never leaves the reason of an earlier refusal behind.
    tRefusal.clear();
    if (path == nullptr || path[0] == '\0') {
        tRefusal = "no file was named";
        return nullptr;
    }
    std::string extension = GetFileExtension(path);
    // An extension is the text after the last dot of the file name, never of a folder.
    if (extension.empty() || extension.find('/') != std::string::npos) {
        FW_LOG(LOG_INFO, "not opened as media (no extension): %s", path);
        tRefusal = "its name has no extension";
        return nullptr;
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ExcludedMediaExtensions().count(extension) != 0) {
        FW_LOG(LOG_INFO, "not opened as media (%s): %s", extension.c_str(), path);
        tRefusal = "files named \"" + extension + "\" are not media";
        return nullptr;
    }
    if (extension == ".heic") {
        auto picture = std::make_unique<HeicMediaInfo>(application, uuid);
        if (!picture->GetInfo(path)) {
            return Refuse(path, "it cannot be read");
        }
        return picture.release();
    }

    // Without a cue reader, subtitle files go on to the FFmpeg reader below.
    if (HasSubtitleExtension(path) && SubtitleFileResource::GetCueReader() != nullptr) {
        MediaFileResource* subtitles = CreateSubtitleMediaResource(application, path, uuid);
        if (subtitles == nullptr) {
            tRefusal = "its subtitles cannot be read";
        }
        return subtitles;
    }

    auto resource = std::make_unique<FFmpegMediaInfo>(application, uuid);
    if (!resource->GetInfo(path)) {
        const std::string reason = resource->RefusalReason();
        return Refuse(path, reason.empty() ? "it cannot be read" : reason);
    }
    // The negated comparison also refuses a NaN duration; images are exempt because they need no
    // length.
    if (!resource->IsImage() && !(resource->GetDuration() >= kMinimumMediaDurationSec)) {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "it lasts %g s", resource->GetDuration());
        return Refuse(path, reason);
    }
    // Ownership passes to the caller here; on the refusals above the unique_ptr deletes the
    // object.
    return resource.release();
}
