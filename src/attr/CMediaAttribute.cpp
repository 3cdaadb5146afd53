/*
 * Joins the picture, sound and speed settings of one media clip, and keeps them in step. The speed
 * attribute holds the timing: its changes, and those of the audio attribute, arrive through
 * callbacks at onSpeedChanged, which hands the new times to the video attribute and then informs
 * the listeners. The object is built in two steps, the constructor followed by Init, which create
 * combines; Clone instead copies the three sub-attributes and binds them to the copy. The
 * sub-attributes are owned here, and either stream's attribute may be null when the resource has
 * no such track.
 */
#include "attr/CMediaAttribute.h"

#include <algorithm>
#include <cmath>

#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "model/GraphicItem.h"
#include "model/OverlayTrack.h"
#include "resource/MediaFileResource.h"

namespace {

// Used when the clip has no video track or the track's frame rate cannot be used.
constexpr double kDefaultFrameRate = 25.0;
// Audio never plays faster than 16 times.
constexpr double kMaximumAudioSpeedup = 0.0625;
// One frame at 30 frames per second.
constexpr double kMinimumPlayDurationSec = 33.333333333333336 / 1000;

// Of the types 0 to 3, 0 and 1 enable the picture alone, 2 the sound alone and 3 both; another
// type enables neither.
bool EnablesVideo(int type) {
    return type == 0 || type == 1 || type == 3;
}
bool EnablesAudio(int type) {
    return type == 2 || type == 3;
}

}  // namespace

std::atomic<uint64_t> CMediaAttribute::nextSourceId_{1001};

uint64_t CMediaAttribute::TakeSourceIds() {
    // Each call reserves two numbers, the first for the video source and the next for the audio
    // source: 1001 and 1002, then 1003 and 1004. The atomic step keeps pairs distinct when clips
    // are made on several threads.
    return nextSourceId_.fetch_add(2);
}

CMediaAttribute::CMediaAttribute(Resource* resource, int type, CApplication* application)
    : MediaAttribute(resource), application_(application), type_(type) {
    videoSourceId_ = TakeSourceIds();
    audioSourceId_ = videoSourceId_ + 1;
}

CMediaAttribute::CMediaAttribute(const CMediaAttribute& other)
    : MediaAttribute(other),
      application_(other.application_),
      type_(other.type_),
      videoIndex_(other.videoIndex_),
      videoEnabled_(other.videoEnabled_),
      audioIndex_(other.audioIndex_),
      audioEnabled_(other.audioEnabled_) {
    if (other.videoAttribute_ != nullptr) {
        videoAttribute_ = static_cast<CVideoAttribute*>(other.videoAttribute_->Clone());
    }
    if (other.audioAttribute_ != nullptr) {
        audioAttribute_ = static_cast<ItemAudioProperty*>(other.audioAttribute_->Clone());
    }
    if (other.speedAttribute_ != nullptr) {
        speedAttribute_ = static_cast<CSpeedAttribute*>(other.speedAttribute_->Clone());
    }
    // A copy is a source of its own, so it takes fresh ids instead of sharing those of the
    // original.
    videoSourceId_ = TakeSourceIds();
    audioSourceId_ = videoSourceId_ + 1;
    // The callbacks capture the owner's this pointer, so the cloned sub-attributes have to be
    // bound to the copy; otherwise their changes would not reach it.
    bindSubAttributes();
}

CMediaAttribute::~CMediaAttribute() {
    delete speedAttribute_;
    delete videoAttribute_;
    delete audioAttribute_;
}

CMediaAttribute* CMediaAttribute::create(Resource* resource, int type, CApplication* application) {
    auto* attribute = new CMediaAttribute(resource, type, application);
    if (!attribute->Init()) {
        delete attribute;
        return nullptr;
    }
    return attribute;
}

void CMediaAttribute::destroy(CMediaAttribute* attribute, bool releaseFilters) {
    if (attribute == nullptr) {
        return;
    }
    // The filters and video resources are released while the sub-attributes still exist. Without
    // the flag the destructor alone runs.
    if (releaseFilters) {
        attribute->releaseAudioSpeedFilters();
        attribute->releaseVideoResources();
    }
    delete attribute;
}

// Audio changes take the same route as speed changes, so they refresh the video timing too. The
// speed attribute also gets a test and a preparation step for reverse play. Call this again
// whenever a sub-attribute is replaced.
void CMediaAttribute::bindSubAttributes() {
    if (audioAttribute_ != nullptr) {
        audioAttribute_->setChangeCallback([this](uint64_t flags) { onSpeedChanged(flags); });
    }
    if (speedAttribute_ != nullptr) {
        speedAttribute_->setCallbacks([this](uint64_t flags) { onSpeedChanged(flags); },
                                      [this] { return canChangeReversePlay(); },
                                      [this] { prepareReversePlay(); });
    }
}

bool CMediaAttribute::Init() {
    double frameRate = kDefaultFrameRate;
    // Null for a missing resource as well as for one that is not a media file; then no stream is
    // opened, but the speed attribute below is still created.
    auto* media = dynamic_cast<MediaFileResource*>(GetResource());
    if (EnablesVideo(type_) && media != nullptr) {
        if (CVideoTrack* video = media->GetBastVideoTrack()) {
            videoIndex_ = video->GetIndex();
            videoEnabled_ = true;
            videoAttribute_ = new CVideoAttribute(media, videoIndex_);
            videoAttribute_->Init();
            const TrackRational rate = video->GetFrameRate();
            // A rate of 30000/1001 gives about 29.97. A zero denominator gives 0, which the next
            // line replaces with the default, as it does an infinite or vanishing value.
            const double value = rate.den != 0 ? static_cast<double>(rate.num) / rate.den : 0.0;
            frameRate = std::isfinite(value) && std::fabs(value) >= 1e-6 ? value : kDefaultFrameRate;
        }
    }
    if (EnablesAudio(type_) && media != nullptr) {
        if (CAudioTrack* audio = media->GetBastAudioTrack()) {
            audioIndex_ = audio->GetIndex();
            audioEnabled_ = true;
            audioAttribute_ = new ItemAudioProperty(media, audioIndex_);
            audioAttribute_->Init();
        }
    }
    const double durationSec = GetResource() != nullptr ? GetResource()->GetDuration() : 0.0;
    speedAttribute_ = new CSpeedAttribute(GetResource(), type_ == TYPE_PICTURE, durationSec, frameRate);
    // Bound before the speed attribute's Init, so that a change announced during it already finds
    // its way here.
    bindSubAttributes();
    speedAttribute_->Init();
    if (videoAttribute_ != nullptr) {
        // Read after Init so that the video attribute starts from the times the speed attribute
        // has settled on. Later updates pass the handled cut duration last instead of the handled
        // total.
        videoAttribute_->setBaseInfo(
            speedAttribute_->getFileCuttedStart(), speedAttribute_->getFileCuttedDuration(),
            speedAttribute_->getFileTotalDuration(), 0, 0, speedAttribute_->getHandledTotalDuration());
    }
    return true;
}

// More than a getter: it also passes the current play length to the audio attribute, whose fades
// depend on it. Reading the duration can therefore alter audio state.
double CMediaAttribute::GetDuration() {
    const double durationSec = speedAttribute_ != nullptr ? speedAttribute_->GetDuration() : 0.0;
    if (audioAttribute_ != nullptr) {
        audioAttribute_->setDuration(durationSec);
    }
    return durationSec;
}

void CMediaAttribute::onSpeedChanged(uint64_t flags) {
    if (videoAttribute_ != nullptr && speedAttribute_ != nullptr) {
        // The video attribute is updated before the listeners are called, so that a listener
        // reading it sees the new timing. The two zeros are the cut deltas, since nothing is
        // trimmed here.
        videoAttribute_->setBaseInfo(
            speedAttribute_->getFileCuttedStart(), speedAttribute_->getFileCuttedDuration(),
            speedAttribute_->getFileTotalDuration(), 0, 0, speedAttribute_->getHandledCuttedDuration());
    }
    NotifyListeners(flags);
}

// Reverse play may be switched directly only while the dynamic crop and the speed are both
// unchanged. prepareReversePlay resets these same two settings.
bool CMediaAttribute::canChangeReversePlay() {
    if (videoAttribute_ != nullptr && videoAttribute_->isDynamicCropChanged()) {
        return false;
    }
    return speedAttribute_ == nullptr || !speedAttribute_->isSpeedChanged();
}

void CMediaAttribute::prepareReversePlay() {
    if (videoAttribute_ != nullptr) {
        videoAttribute_->resetDynamicCrop();
    }
    if (speedAttribute_ != nullptr) {
        speedAttribute_->resetSpeed();
    }
}

bool CMediaAttribute::Cut(double startDeltaSec, double endDeltaSec) {
    // The speed attribute is the one that may refuse a cut; only once it has taken the cut do the
    // video and audio attributes follow, so a refused trim leaves the whole clip as it was.
    if (speedAttribute_ == nullptr || !speedAttribute_->Cut(startDeltaSec, endDeltaSec)) {
        return false;
    }
    if (videoAttribute_ != nullptr) {
        videoAttribute_->Cut(startDeltaSec, endDeltaSec);
    }
    if (audioAttribute_ != nullptr) {
        audioAttribute_->Cut(startDeltaSec, endDeltaSec);
    }
    if (videoAttribute_ != nullptr) {
        // Read after the speed attribute has taken the cut, so this is the new length on the
        // timeline.
        const double blockSec = speedAttribute_->getHandledCuttedDuration();
        if (type_ == TYPE_PICTURE) {
            // A still picture has no position in a file, so the block stands for the whole file:
            // one that now lasts 3 s gets start 0 and 3 s for the cut, total and handled
            // durations.
            videoAttribute_->setBaseInfo(0, blockSec, blockSec, startDeltaSec, endDeltaSec, blockSec);
        } else {
            videoAttribute_->setBaseInfo(
                speedAttribute_->getFileCuttedStart(), speedAttribute_->getFileCuttedDuration(),
                speedAttribute_->getFileTotalDuration(), startDeltaSec, endDeltaSec, blockSec);
        }
    }
    return true;
}

void CMediaAttribute::StartCutLimit(double& minimumSec, double& maximumSec) {
    // Without a speed attribute the limits are left as the caller set them, so initialise them
    // before calling; EndCutLimit works the same way.
    if (speedAttribute_ != nullptr) {
        speedAttribute_->StartCutLimit(minimumSec, maximumSec);
    }
}

void CMediaAttribute::EndCutLimit(double& minimumSec, double& maximumSec) {
    if (speedAttribute_ != nullptr) {
        speedAttribute_->EndCutLimit(minimumSec, maximumSec);
    }
}

bool CMediaAttribute::SetPlayDuration(double seconds) {
    if (speedAttribute_ == nullptr) {
        return false;
    }
    double durationSec = seconds;
    // The speed-up bound applies to clips with sound and no picture: 160 s of cut file cannot go
    // below 160 * 0.0625 = 10 s, so a request for 4 s becomes 10 s.
    if (getVideoIndex() < 0 && getAudioIndex() >= 0) {
        durationSec = std::max(durationSec, speedAttribute_->getFileCuttedDuration() * kMaximumAudioSpeedup);
    }
    // Applied after the audio bound, so even an empty audio cut asks for at least one frame's
    // length.
    durationSec = std::max(durationSec, kMinimumPlayDurationSec);
    return speedAttribute_->SetPlayDuration(durationSec);
}

ObjectAttribute* CMediaAttribute::Clone() {
    return new CMediaAttribute(*this);
}

// Unlike Clone, this writes into the sub-attributes that already exist: none is created or
// deleted, and this clip keeps its source ids. A null source or one of another class changes
// nothing.
void CMediaAttribute::CopyFrom(const ObjectAttribute* other) {
    const auto* source = dynamic_cast<const CMediaAttribute*>(other);
    if (source == nullptr) {
        return;
    }
    application_ = source->application_;
    type_ = source->type_;
    if (videoAttribute_ != nullptr) {
        videoAttribute_->CopyFrom(source->videoAttribute_);
    }
    if (audioAttribute_ != nullptr) {
        audioAttribute_->CopyFrom(source->audioAttribute_);
    }
    if (speedAttribute_ != nullptr) {
        speedAttribute_->CopyFrom(source->speedAttribute_);
    }
    videoIndex_ = source->videoIndex_;
    videoEnabled_ = source->videoEnabled_;
    audioIndex_ = source->audioIndex_;
    audioEnabled_ = source->audioEnabled_;
}

bool CMediaAttribute::isOnOverlayTrack() const {
    const GraphicItem* owner = GetOwner();
    const GraphicItem* track = owner != nullptr ? owner->GetParent() : nullptr;
    return track != nullptr && track->GetTypeid() == OverlayTrack::kTypeId;
}

// The number selects the clip's editor: 0 is video with sound, 1 video alone and 2 the same on an
// overlay track, 3 sound alone, 4 a picture and 5 a picture on an overlay track; -1 means none.
// The order matters: a picture is recognised before the sound is looked at, and video with sound
// gives 0 on an overlay track too. Enabled video without a stream index falls back to the sound.
int CMediaAttribute::GetEditType() {
    const bool overlay = isOnOverlayTrack();
    if (videoEnabled_) {
        if (videoIndex_ < 0) {
            return audioEnabled_ && audioIndex_ >= 0 ? 3 : -1;
        }
        if (type_ == TYPE_PICTURE) {
            return overlay ? 5 : 4;
        }
        if (audioEnabled_ && audioIndex_ >= 0) {
            return 0;
        }
        return overlay ? 2 : 1;
    }
    if (audioEnabled_) {
        return audioIndex_ >= 0 ? 3 : -1;
    }
    return -1;
}

void* CMediaAttribute::GetUI() {
    // The editors are registered with the application core, which looks them up by GetEditType();
    // an attribute without an application has none.
    return nullptr;
}

bool CMediaAttribute::CanDrag() {
    return type_ == TYPE_AUDIO ? false : videoEnabled_;
}

bool CMediaAttribute::setType(int type) {
    if (type == type_) {
        return true;
    }
    type_ = type;
    // A type outside 0 to 3 is stored but leaves the enabled flags alone. The stream indices and
    // sub-attributes stay as they are for any type, so changing to 2 merely disables the picture
    // and its settings remain.
    if (type >= 0 && type <= 3) {
        videoEnabled_ = EnablesVideo(type);
        audioEnabled_ = EnablesAudio(type);
    }
    // Goes through onSpeedChanged so that the video timing is refreshed before listeners hear of
    // the stream change. Setting the current type again returns earlier and announces nothing.
    onSpeedChanged(ATTRIBUTE_CHANGE_STREAMS);
    return true;
}

bool CMediaAttribute::setVideoIndex(int index) {
    if (type_ == TYPE_AUDIO) {
        return false;
    }
    videoIndex_ = index;
    return true;
}

bool CMediaAttribute::setVideoEnabled(bool enabled) {
    // Only enabling can be refused; switching the stream off is accepted for every type. The same
    // holds for setAudioEnabled, and these setters, unlike setType, do not notify the listeners.
    if (enabled && type_ == TYPE_AUDIO) {
        return false;
    }
    videoEnabled_ = enabled;
    return true;
}

bool CMediaAttribute::setAudioIndex(int index) {
    if (!EnablesAudio(type_)) {
        return false;
    }
    audioIndex_ = index;
    return true;
}

bool CMediaAttribute::setAudioEnabled(bool enabled) {
    if (enabled && !EnablesAudio(type_)) {
        return false;
    }
    audioEnabled_ = enabled;
    return true;
}

ObjectAttribute* CMediaAttribute::getVideoAttribute() {
    return videoAttribute_;
}
ObjectAttribute* CMediaAttribute::getAudioAttribute() {
    return audioAttribute_;
}
ObjectAttribute* CMediaAttribute::getSpeedAttribute() {
    return speedAttribute_;
}

void CMediaAttribute::releaseAudioSpeedFilters() {
    if (speedAttribute_ != nullptr) {
        speedAttribute_->releaseAudioSpeedFilters();
    }
}

void CMediaAttribute::releaseVideoResources() {
    if (videoAttribute_ != nullptr) {
        videoAttribute_->releaseResources();
    }
}

rapidjson::Value CMediaAttribute::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    object.AddMember("type", type_, allocator);
    object.AddMember("videoIndex", videoIndex_, allocator);
    object.AddMember("audioIndex", audioIndex_, allocator);
    object.AddMember("videoEnabled", videoEnabled_, allocator);
    object.AddMember("audioEnabled", audioEnabled_, allocator);
    // A sub-attribute that does not exist is written as JSON null, the same value that
    // Deserialization substitutes for a missing member.
    object.AddMember("VideoAttribute",
                     videoAttribute_ != nullptr ? videoAttribute_->Serialization(doc) : rapidjson::Value(),
                     allocator);
    object.AddMember("AudioAttribute",
                     audioAttribute_ != nullptr ? audioAttribute_->Serialization(doc) : rapidjson::Value(),
                     allocator);
    object.AddMember("SpeedAttribute",
                     speedAttribute_ != nullptr ? speedAttribute_->Serialization(doc) : rapidjson::Value(),
                     allocator);
    return object;
}

int CMediaAttribute::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // The stream choice is required; a missing or ill-typed member refuses the object unchanged.
    const auto videoIndex = value.FindMember("videoIndex");
    const auto audioIndex = value.FindMember("audioIndex");
    const auto videoEnabled = value.FindMember("videoEnabled");
    const auto audioEnabled = value.FindMember("audioEnabled");
    const auto end = value.MemberEnd();
    // Each iterator is compared with the end before it is dereferenced, and nothing has been
    // assigned yet when this returns.
    if (videoIndex == end || !videoIndex->value.IsInt() || audioIndex == end || !audioIndex->value.IsInt() ||
        videoEnabled == end || !videoEnabled->value.IsBool() || audioEnabled == end ||
        !audioEnabled->value.IsBool()) {
        return -1;
    }
    const auto type = value.FindMember("type");
    // The type is optional and keeps its current value when absent. The enabled flags are not
    // derived from it here, because the stored ones follow.
    if (type != end && type->value.IsInt()) {
        type_ = type->value.GetInt();
    }
    videoIndex_ = videoIndex->value.GetInt();
    audioIndex_ = audioIndex->value.GetInt();
    videoEnabled_ = videoEnabled->value.GetBool();
    audioEnabled_ = audioEnabled->value.GetBool();

    // Static, so that the reference returned by the lambda stays valid.
    static const rapidjson::Value kMissing;
    auto member = [&](const char* key) -> const rapidjson::Value& {
        const auto it = value.FindMember(key);
        return it != end ? it->value : kMissing;
    };
    // From here a failure is recorded but loading goes on, so a result of -1 can come with the
    // stream choice and the other sub-attributes already replaced.
    int result = 0;
    // The video settings are written whether the picture is enabled or not (a detached audio clip
    // keeps them, with the base information of its speed): read them back whenever they are there.
    if (videoAttribute_ != nullptr && videoIndex_ >= 0) {
        const rapidjson::Value& video = member("VideoAttribute");
        // When the picture is disabled, missing settings are passed over; when it is enabled, the
        // video attribute is asked to read even a missing member and decides whether that is an
        // error.
        if ((videoEnabled_ || video.IsObject()) && videoAttribute_->Deserialization(video) != 0) {
            result = -1;
        }
    }
    // Comes before the audio, because the fades below are tied to the play length that the
    // restored speed gives.
    if (speedAttribute_ != nullptr && speedAttribute_->Deserialization(member("SpeedAttribute")) != 0) {
        result = -1;
    }
    if (audioAttribute_ != nullptr && audioIndex_ >= 0 && audioEnabled_) {
        if (audioAttribute_->Deserialization(member("AudioAttribute")) != 0) {
            result = -1;
        } else if (speedAttribute_ != nullptr) {
            // The stored fades belong to the clip as it plays (trimmed, at its speed): the next
            // duration asked for must find nothing to rescale them by.
            audioAttribute_->assignDuration(speedAttribute_->GetDuration());
        }
    }
    return result;
}
