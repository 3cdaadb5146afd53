/*
 * Builds library resources for subtitle files from two sources: the installed cue reader and the
 * FFmpeg probe. CreateSubtitleMediaResource asks the cue reader first and passes its summary on to
 * SubtitleMediaInfo if the FFmpeg result is not usable. ProbeFormat then turns that summary into a
 * single track.
 */
#include "app/SubtitleMediaInfo.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/CreateMediaFileResource.h"
#include "app/FFmpegMediaInfo.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "resource/CSubtitleTrack.h"
#include "resource/SubtitleFileResource.h"

bool SubtitleMediaInfo::ProbeFormat() {
    const SubtitleFileResource::CueReader reader = SubtitleFileResource::GetCueReader();
    if (reader == nullptr) {
        return false;
    }
    // The summary handed to the constructor serves one probe only; after the reset a further probe
    // reads the file again.
    const SubtitleFileResource::CueSummary summary = read_ ? *read_ : reader(GetPath());
    read_.reset();
    if (summary.cues <= 0) {
        return false;
    }
    auto track = std::make_unique<CSubtitleTrack>();
    track->SetIndex(0);
    // The track lasts to the latest cue end, so silence before the first cue is part of its
    // length.
    track->SetDuration(summary.endSec);
    Tracks().push_back(std::move(track));
    return true;
}

bool HasSubtitleExtension(const std::string& path) {
    std::string extension = GetFileExtension(path);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes of a
    // non-ASCII name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".srt" || extension == ".ass" || extension == ".ssa" || extension == ".lrc";
}

MediaFileResource* CreateSubtitleMediaResource(CApplication* application, const char* path, const char* uuid) {
    const SubtitleFileResource::CueReader reader = SubtitleFileResource::GetCueReader();
    if (reader == nullptr) {
        return nullptr;
    }
    const SubtitleFileResource::CueSummary summary = reader(path);
    if (summary.cues <= 0) {
        FW_LOG(LOG_WARN, "subtitle file refused, no cue in it can be read: %s", path);
        return nullptr;
    }
    // Text whose character set the detector could not name is read in the set that reads it best;
    // the import says which.
    const std::string note = summary.assumedCharset.empty()
                                 ? std::string()
                                 : "its text was read as " + summary.assumedCharset +
                                       ", assumed because its character set could not be recognised";
    if (!note.empty()) {
        FW_LOG(LOG_INFO, "subtitle file %s: %s", path, note.c_str());
    }
    // The FFmpeg result is kept only if it opened the file, calls it a subtitle and reaches the
    // minimum duration.
    auto probed = std::make_unique<FFmpegMediaInfo>(application, uuid);
    if (probed->GetInfo(path) && probed->GetMediaType() == MediaFileResource::MEDIA_SUBTITLE &&
        probed->GetDuration() >= kMinimumMediaDurationSec) {
        // The probe takes the end of the file's last packet, which need not be its latest cue.
        if (probed->GetDuration() < summary.endSec) {
            // Only ever lengthened: a probed 40 s with a latest cue ending at 55 s becomes 55 s,
            // while a probed 60 s stays.
            probed->SetDuration(summary.endSec);
        }
        probed->SetImportNote(note);
        return probed.release();
    }
    // The rejected resource is destroyed before another is made with the same uuid.
    probed.reset();
    auto read = std::make_unique<SubtitleMediaInfo>(application, uuid, summary);
    // Written as a negated >= so that a duration that is not a number is refused as well.
    if (!read->GetInfo(path) || !(read->GetDuration() >= kMinimumMediaDurationSec)) {
        FW_LOG(LOG_WARN, "subtitle file refused, its cues last %f s: %s", summary.endSec, path);
        return nullptr;
    }
    FW_LOG(LOG_INFO, "subtitle file read by the subtitle reader (%d cues): %s", summary.cues, path);
    // Set on both paths, so an assumed character set is reported whichever resource is returned.
    read->SetImportNote(note);
    return read.release();
}
