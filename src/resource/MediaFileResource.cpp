/*
 * Keeps what a reader subclass found in a media file and derives the media kind, the duration and
 * the tracks to use from it. GetInfo drives the probe: it sets the id, path and title, lets
 * ProbeFormat fill the tracks, then classifies them. GetAttribute and the track getters work on
 * that result. An offline resource skips the probe and carries the stored values instead, without
 * tracks. The default picture duration is shared by the whole process and is atomic, so threads
 * can read and change it.
 */
#include "resource/MediaFileResource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "attr/CMediaAttribute.h"
#include "base/FileUtil.h"
#include "base/Md5.h"
#include "resource/CSubtitleTrack.h"

std::atomic<int64_t> MediaFileResource::defaultImageDurationMs_{5000};

namespace {

// A video stream that holds fewer frames than this over its duration counts as a picture.
constexpr double kStillFrameCount = 1.1;

// The cast makes 30000/1001 come out as about 29.97 instead of 29. Callers check den for zero
// first.
double RateOf(const TrackRational& rate) {
    return static_cast<double>(rate.num) / rate.den;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

MediaFileResource::MediaFileResource(CApplication* application, const char* uuid)
    : Resource(uuid), application_(application) {
    SetTypeName("MediaFileResource");
}

MediaFileResource::~MediaFileResource() = default;

void MediaFileResource::SetDefaultImageDurationMs(int64_t durationMs) {
    if (durationMs > 0) {
        defaultImageDurationMs_.store(durationMs);
    }
}

int64_t MediaFileResource::GetDefaultImageDurationMs() {
    return defaultImageDurationMs_.load();
}

std::string MediaFileResource::MakeResourceId(const char* path) {
    return MD5HexOfNSString(path != nullptr ? path : "");
}

MediaFileResource* MediaFileResource::MakeOffline(CApplication* application, const std::string& uuid,
                                                  const std::string& title, const std::string& path,
                                                  const std::string& storedPath, double durationSec,
                                                  int32_t mediaType) {
    auto* media = new MediaFileResource(application, uuid.c_str());
    media->offline_ = true;
    media->path_ = path;
    media->relativePath_ = storedPath;
    media->SetTitle(title);
    media->mediaType_ = mediaType;
    // Only a picture without video or audio counts as an image: MEDIA_IMAGE alone does,
    // MEDIA_IMAGE with MEDIA_AUDIO (a song with a cover) doesn't.
    media->isImage_ = (mediaType & (MEDIA_VIDEO | MEDIA_AUDIO)) == 0 && (mediaType & MEDIA_IMAGE) != 0;
    // A NaN, infinite or negative duration leaves the default of 0.
    if (std::isfinite(durationSec) && durationSec >= 0.0) {
        media->durationSec_ = durationSec;
    }
    return media;
}

rapidjson::Value MediaFileResource::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = Resource::Serialization(doc);
    // Writes the stored relative path, not path_, so SetRelativePath has to run before saving.
    // Passing the allocator copies the text into the document.
    object.AddMember("path", rapidjson::Value(GetRelativePath(), doc.GetAllocator()), doc.GetAllocator());
    // The field itself is written, not GetDuration(), so the process-wide picture duration doesn't
    // get into the project file.
    object.AddMember("duration", durationSec_, doc.GetAllocator());
    return object;
}

void MediaFileResource::Clear() {
    tracks_.clear();
}

double MediaFileResource::GetDuration() {
    if (IsImage()) {
        // Read anew on each call, so changing the default affects existing pictures at once; 5000
        // ms gives 5.0 s.
        return static_cast<double>(GetDefaultImageDurationMs()) / 1000.0;
    }
    return durationSec_;
}

ObjectAttribute* MediaFileResource::GetAttribute() {
    if (offline_) {
        return nullptr;
    }
    // The type handed to the attribute: 0 picture, 1 video only, 2 audio only, 3 both.
    int type = 0;
    CVideoTrack* video = nullptr;
    CAudioTrack* audio = nullptr;
    if (!IsImage()) {
        video = GetBastVideoTrack();
        audio = GetBastAudioTrack();
        if (video != nullptr && audio != nullptr) {
            type = 3;
        } else if (video != nullptr) {
            type = 1;
        } else if (audio != nullptr) {
            type = 2;
        } else {
            return nullptr;
        }
    }
    ObjectAttribute* created = CMediaAttribute::create(this, type, GetApplication());
    // If the factory's object is of another class it is deleted here, since no one else holds it.
    auto* attribute = dynamic_cast<MediaAttribute*>(created);
    if (attribute == nullptr) {
        delete created;
        return nullptr;
    }
    // A picture is shown through the video side with index 0; no track was looked up for it, so
    // video is null here.
    if (IsImage()) {
        attribute->setVideoEnabled(true);
        attribute->setVideoIndex(0);
        return attribute;
    }
    if (video != nullptr) {
        attribute->setVideoEnabled(true);
        attribute->setVideoIndex(video->GetIndex());
    }
    if (audio != nullptr) {
        attribute->setAudioEnabled(true);
        attribute->setAudioIndex(audio->GetIndex());
    }
    return attribute;
}

bool MediaFileResource::GetInfo(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    // Id, path and title are set before the probe, because ProbeFormat takes no argument and works
    // from the stored path. They stay as set when the probe fails; only the tracks are dropped.
    SetUuid(MakeResourceId(path));
    Clear();
    path_ = path;
    SetTitle(GetFileBaseName(path_));
    if (!ProbeFormat()) {
        Clear();
        return false;
    }

    mediaType_ = 0;
    // Starts from the duration the reader set and grows to the longest track, so audio that
    // outlasts the video counts in full.
    double durationSec = GetDuration();
    double frames = 0.0;
    for (const std::unique_ptr<CTrack>& track : tracks_) {
        if (track == nullptr) {
            continue;
        }
        durationSec = std::max(durationSec, track->GetDuration());
        if (auto* video = dynamic_cast<CVideoTrack*>(track.get())) {
            const TrackRational average = video->GetAvgFrameRate();
            const TrackRational nominal = video->GetFrameRate();
            double rate = 0.0;
            // The average rate wins when it is usable; otherwise the plain rate steps in, and with
            // neither the rate stays 0, which makes the frame count 0.
            if (average.den != 0 && RateOf(average) > 0) {
                rate = RateOf(average);
            } else if (nominal.den != 0) {
                rate = RateOf(nominal);
            }
            // Estimated frames: 25 fps over 10 s gives 250, a film; 25 fps over 0.04 s gives 1,
            // below 1.1, a picture.
            frames = std::max(frames, rate * video->GetDuration());
            mediaType_ |= (video->IsCoverArt() || frames < kStillFrameCount) ? MEDIA_IMAGE : MEDIA_VIDEO;
        } else if (dynamic_cast<CAudioTrack*>(track.get()) != nullptr) {
            mediaType_ |= MEDIA_AUDIO;
        } else if (dynamic_cast<CSubtitleTrack*>(track.get()) != nullptr) {
            mediaType_ |= MEDIA_SUBTITLE;
        }
    }

    // The file is a still picture only if its one track is a picture. A song with cover art has
    // two tracks and the audio bit, so it stays time-based. The return leaves durationSec_ alone,
    // as GetDuration answers with the default for pictures.
    if (frames < kStillFrameCount && mediaType_ == MEDIA_IMAGE && tracks_.size() == 1) {
        isImage_ = true;
        return true;
    }
    // Lyric files get one extra second: 3.5 s is stored as 4.5 s. Lower-casing lets ".LRC" match
    // too.
    if (LowerCase(GetFileExtension(path_)) == ".lrc") {
        durationSec += 1.0;
    }
    if (durationSec >= 0) {
        durationSec_ = durationSec;
    }
    return true;
}

void MediaFileResource::ResetPaht(const char* path) {
    path_ = path != nullptr ? path : "";
}

void MediaFileResource::SetRelativePath(const char* projectFolder) {
    if (offline_) {
        return;  // the stored path is written back as it was read
    }
    const std::string folder = projectFolder != nullptr ? projectFolder : "";
    // Only the immediate parent counts: with folder /p, /p/a.mp4 becomes relative, while
    // /p/sub/a.mp4 keeps its full path. The comparison is on text, so the folder must be spelled
    // as GetParentPath spells it.
    if (!folder.empty() && GetParentPath(path_) == folder) {
        // The leading :: picks the free function; the member of the same name would hide it.
        relativePath_ = ::GetRelativePath(path_, folder);
    } else {
        relativePath_ = path_;
    }
}

void MediaFileResource::GetMetadataKey(std::vector<std::string>& keys) {
    keys.clear();
    for (const auto& entry : metadata_) {
        keys.push_back(entry.first);
    }
}

const char* MediaFileResource::GetMetadata(const char* key) {
    if (key == nullptr) {
        return nullptr;
    }
    const auto it = metadata_.find(key);
    // The pointer refers to text inside the map and is valid only until that entry is changed or
    // removed.
    return it == metadata_.end() ? nullptr : it->second.c_str();
}

size_t MediaFileResource::GetTrackCount() {
    return tracks_.size();
}

CTrack* MediaFileResource::GetTrack(size_t index) {
    return index < tracks_.size() ? tracks_[index].get() : nullptr;
}

CVideoTrack* MediaFileResource::GetBastVideoTrack() {
    // A lone video track is used even if it isn't marked best; with several tracks the mark is
    // required. Cover art is refused in both cases.
    if (tracks_.size() == 1) {
        auto* video = dynamic_cast<CVideoTrack*>(tracks_.front().get());
        return video != nullptr && !video->IsCoverArt() ? video : nullptr;
    }
    for (const std::unique_ptr<CTrack>& track : tracks_) {
        auto* video = dynamic_cast<CVideoTrack*>(track.get());
        if (video != nullptr && !video->IsCoverArt() && video->IsBest()) {
            return video;
        }
    }
    return nullptr;
}

CAudioTrack* MediaFileResource::GetBastAudioTrack() {
    for (const std::unique_ptr<CTrack>& track : tracks_) {
        auto* audio = dynamic_cast<CAudioTrack*>(track.get());
        if (audio != nullptr && audio->IsBest()) {
            return audio;
        }
    }
    return nullptr;
}

bool MediaFileResource::IsProjectResource() {
    return GetPathRoot(GetRelativePath()).empty();
}

void MediaFileResource::SetDuration(double seconds) {
    if (seconds >= 0) {
        durationSec_ = seconds;
    }
}

void MediaFileResource::SetBitrate(int64_t bitsPerSecond) {
    if (bitsPerSecond > 0) {
        bitrate_ = bitsPerSecond;
    }
}
