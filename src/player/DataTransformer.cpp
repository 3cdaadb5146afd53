/*
 * Turns a timeline, one of its clips or a single resource into a video map and an audio map of
 * player sources, and works out the frame rate and whether an export could pass its video through
 * uncomposited. The timeline path goes track by track, and clip previews reuse its track
 * conversion for transitions and effects. For playback, copies of converted clips are kept per
 * timeline item and reused while the clip's facts and the conversion context stay equal. Event
 * watchers only note which clips changed; the next timeline conversion drops those. One mutex
 * serialises conversions across all transformers, another guards the registry that static watchers
 * consult before touching a transformer.
 */
#include "player/DataTransformer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "base/CLog.h"
#include "base/UsableProcessors.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/color_util.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/AudioTrack.h"
#include "model/ImageFileBlock.h"
#include "model/MainTrackBase.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/StrFileBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "player/PreviewShape.h"
#include "player/SourceMap.h"
#include "player/TransitionLayout.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "resource/SubtitleResource.h"
#include "resource/VideoEffectResource.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoProperty.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr uint64_t kStatusHidden = 0x2;
constexpr uint64_t kStatusTicked = 0x80;
constexpr uint64_t kStatusExportAudio = 0x4000;
constexpr int kEventAttributeChanged = 12;
// The length given to the track opacity effect, so that it covers whatever the track holds.
constexpr double kWholeTimelineSec = 2147483647.0;
// The type of an effect property whose value is a picture path; loadPictureSources makes a source
// for each of them.
constexpr int kPictureProperty = 6;

// The registry of live transformers and its mutex; the transform mutex serialises conversions.
std::mutex& registryMutex() {
    // Created at first use, so a transformer constructed during static initialisation already
    // finds it.
    static std::mutex mutex;
    return mutex;
}
std::vector<DataTransformer*>& registry() {
    static std::vector<DataTransformer*> list;
    return list;
}
std::mutex& transformMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller holds the registry mutex. Only addresses are compared, so the pointer may belong to a
// transformer that has been destroyed meanwhile.
bool InRegistry(const DataTransformer* transformer) {
    const auto& list = registry();
    return std::find(list.begin(), list.end(), transformer) != list.end();
}

bool ValidRate(FrameRatePair rate) {
    // Both parts must be positive before the division. It is an integer division: 30000/1001 gives
    // 29 and 999999/1000 gives 999, which both pass, while 1000/1 is refused.
    return rate.first >= 1 && rate.second >= 1 && rate.first / rate.second <= 999;
}

double RateOf(FrameRatePair rate) {
    return static_cast<double>(rate.first) / rate.second;
}

// Looks for the track that carries this stream index and falls back to the track at that position
// when none does. A track that matches but is not a video track gives null without the fallback.
CVideoTrack* VideoStream(MediaFileResource* resource, int streamIndex) {
    if (resource == nullptr || streamIndex < 0) {
        return nullptr;
    }
    for (size_t i = 0; i < resource->GetTrackCount(); ++i) {
        CTrack* track = resource->GetTrack(i);
        if (track != nullptr && track->GetIndex() == streamIndex) {
            return dynamic_cast<CVideoTrack*>(track);
        }
    }
    return dynamic_cast<CVideoTrack*>(resource->GetTrack(static_cast<size_t>(streamIndex)));
}

// The copy belongs to the caller. A clone of another attribute type is deleted here, so the result
// is either a speed attribute or null.
CSpeedAttribute* CloneSpeed(ObjectAttribute* speed) {
    if (speed == nullptr) {
        return nullptr;
    }
    ObjectAttribute* copy = speed->Clone();
    auto* typed = dynamic_cast<CSpeedAttribute*>(copy);
    if (typed == nullptr) {
        delete copy;
    }
    return typed;
}

// Audio is left out of clips played faster than 16x or slower than 1/16.
bool OutOfAudioRange(ObjectAttribute* speed) {
    auto* model = dynamic_cast<CSpeedAttribute*>(speed);
    if (model == nullptr) {
        return false;
    }
    const double value = model->getConstantSpeed();  // negative while a curve varies
    // Exactly 16 and exactly 0.0625 stay in range, while 20 or 0.05 fall out. The negative value
    // of a varying curve counts as in range, as does a missing speed.
    return value > 0.0 && (value - 16.0 >= kTimeTolerance || 0.0625 - value >= kTimeTolerance);
}

double DisplayAspect(const CVideoTrack& stream) {
    const TrackRational aspect = stream.GetAspect();
    // Zero stands for an aspect that is not known; setUpVideo then leaves the height as it is.
    return aspect.den != 0 ? static_cast<double>(aspect.num) / aspect.den : 0.0;
}

// A picture source of `record` (a copy sharing the placeholder's opened input) over [0, length].
VideoSource* PictureSource(FileFmt* record, double lengthSec, bool auxiliary) {
    auto* speed = new CSpeedAttribute(nullptr, true, lengthSec, 25.0);
    auto* source = new VideoSource(nullptr, nullptr, record, speed, nullptr);
    if (auxiliary) {
        source->markAuxiliary();
    }
    source->setTimes(0.0, lengthSec, 0.0, lengthSec);
    return source;
}

// A copy of sources a conversion made and kept, as the conversion made it: the record keeps its
// file id and device (a copy for playing drops them).
template <typename Source>
Source* CopyAsMade(const Source& made) {
    auto* copy = static_cast<Source*>(made.clone());
    FileFmt* record = copy->getMediaFile();
    const FileFmt* original = made.getMediaFile();
    if (record != nullptr && original != nullptr) {
        record->fileId = original->fileId;
        record->hwDevice = original->hwDevice;
    }
    return copy;
}

// Events that change nothing a conversion keeps of a clip (its start is read anew each time).
bool LeavesSourcesAlone(int event) {
    return event == GIET_STATUS_CHANGE || event == GIET_TITLE_CHANGE || event == GIET_COLOR_CHANGE ||
           event == GIET_VISIBLE_CHANGE || event == GIET_MOVE;
}

// The record is returned even when its file could not be opened, so a non-null result does not
// prove a readable picture.
FileFmt* OpenPlaceholder(int64_t id, const std::string& path) {
    FileFmt* record = createFileFmt(id, FILE_KIND_PICTURE, path, 0, "", 0);
    if (record != nullptr) {
        ensureFileOpen(record);  // a failure is written by the opener
    }
    return record;
}

void ClosePlaceholder(FileFmt** record) {
    if (*record != nullptr) {
        // The input hangs on the record and is closed before the record goes. The pointer is then
        // cleared, which makes a second call do nothing.
        closeAVInput(&(*record)->formatContext);
        delete *record;
        *record = nullptr;
    }
}

}  // namespace

// Keeps the higher of two rates. With 25/1 so far, 30000/1001 (29.97) replaces it and a following
// 24/1 changes nothing. An unusable candidate such as 0/0 counts as 25/1, and an unusable pair is
// replaced without its rate being worked out, which could divide by zero.
void mergeFrameRate(FrameRatePair& pair, FrameRatePair candidate) {
    if (!ValidRate(candidate)) {
        candidate = {25, 1};
    }
    if (!ValidRate(pair) || RateOf(pair) < RateOf(candidate)) {
        pair = candidate;
    }
}

// Any other number gives an empty name, meaning that no device is asked for.
std::string hwDeviceName(int32_t device) {
    switch (device) {
    case 0:
        return "cuda";
    case 1:
        return "qsv";
    case 2:
        return "dxva2";
    case 3:
        return "d3d11va";
    case 4:
        return "vaapi";
    default:
        return "";
    }
}

// Only a transformer for playback keeps converted clips; one for the encoder converts each clip
// anew. The entry in the registry is what lets the static watchers accept this object.
DataTransformer::DataTransformer(bool forEncoderIn) : forEncoder(forEncoderIn), keepClips(!forEncoderIn) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back(this);
}

DataTransformer::~DataTransformer() {
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto& list = registry();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Cleared under the registry mutex because the track watcher reads this map while holding
        // it.
        trackOpacity.clear();
    }
    // Out of the registry first: a watcher called meanwhile finds no transformer and leaves.
    dropAllKeptClips();
    closePlaceholders();
}

void DataTransformer::closePlaceholders() {
    ClosePlaceholder(&staticPicture);
    ClosePlaceholder(&fromPicture);
    ClosePlaceholder(&toPicture);
    ClosePlaceholder(&musicPicture);
}

void DataTransformer::setResourcePath(const std::string& folder) {
    // The same folder again leaves the opened pictures as they are; any other value closes them
    // before new ones are opened.
    if (folder == resourceFolder) {
        return;
    }
    closePlaceholders();
    resourceFolder = folder;
    if (folder.empty()) {
        // Not known yet (the effect library has not started): no pictures rather than files at the root.
        staticPicturePath.clear();
        fromPicturePath.clear();
        toPicturePath.clear();
        musicPicturePath.clear();
        return;
    }
    staticPicturePath = folder + "/static.png";
    fromPicturePath = folder + "/from.png";
    toPicturePath = folder + "/to.png";
    musicPicturePath = folder + "/music.png";
    staticPicture = OpenPlaceholder(0, staticPicturePath);
    fromPicture = OpenPlaceholder(1, fromPicturePath);
    toPicture = OpenPlaceholder(1, toPicturePath);
    musicPicture = OpenPlaceholder(1, musicPicturePath);
}

void DataTransformer::setHwDevice(int32_t device) {
    hwDevice = device;
    CLogLog1(LOG_DEBUG, __FILE__, __LINE__, "DataTransformer set HwDevice: %s", hwDeviceName(device).c_str());
}

// Only the link from tracks to their opacity properties is forgotten. The watchers stay on the
// tracks, and each takes itself off at its next attribute change, when it finds its track missing
// here.
void DataTransformer::releaseMaps() {
    std::lock_guard<std::mutex> lock(registryMutex());
    trackOpacity.clear();
}

// Chooses by its arguments: timeline and clip together make a preview of that clip, the timeline
// alone is converted whole, and `clip` alone is taken as a resource. Both maps and `frameRate` are
// required; without them, or with neither item, the call returns with the output values unwritten.
// The offset and the two durations may be null when the caller does not want them. `frameRate` is
// only ever raised from a usable value, so it carries the caller's starting rate.
void DataTransformer::transform(std::pair<int32_t, int32_t> canvas, GraphicItem* timeline, GraphicItem* clip,
                                SourceMap* videoMap, SourceMap* audioMap, double* videoDuration,
                                double* audioDuration, double* startOffset, FrameRatePair* frameRate,
                                bool keepSpeed, bool audioOnly) {
    std::lock_guard<std::mutex> transformLock(transformMutex());
    // State of the last conversion is reset before the arguments are checked, so even a call that
    // returns early leaves no old pass-through result or preview shapes behind.
    passThrough = PassThroughInfo{};
    passThrough.eligible = forEncoder;
    passThrough.canvasWidth = canvas.first;
    passThrough.canvasHeight = canvas.second;
    effectSources.clear();
    opacityWarned = false;
    clearPreviewShapes();
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // These are bare pointers to properties of the effects built last time; a track event must
        // not reach them once new maps are being made.
        trackOpacity.clear();
    }
    canvasWidth = canvas.first;
    canvasHeight = canvas.second;
    // Asked once per conversion, not once per clip (a system call each).
    processors = UsableProcessors();
    if (videoMap == nullptr || audioMap == nullptr || frameRate == nullptr) {
        return;
    }
    if (timeline == nullptr && clip == nullptr) {
        return;
    }
    double offset = 0.0;
    double videoLength = 0.0;
    if (timeline != nullptr && clip != nullptr) {
        convertClip(timeline, clip, videoMap, audioMap, *frameRate, keepSpeed);
        auto* block = dynamic_cast<BlockResource*>(clip);
        videoLength = videoMap->getFileDuration();
        // Titles, effects and transitions keep their place on the timeline. A title at 12 s
        // lasting 3 s gives an offset of 12 and a video duration of 15, whereas a media clip is
        // previewed from 0.
        if (block != nullptr && dynamic_cast<MediaFileResource*>(block->GetResource()) == nullptr) {
            offset = blockStartSeconds(clip);
            videoLength = offset + block->GetDurationSeconds();
        }
    } else if (timeline != nullptr) {
        offlineClips = 0;
        clipsConverted = 0;
        clipsReused = 0;
        // The running number of timeline conversions. A kept clip is stamped with it when met,
        // which is how dropUnmetClips later tells the clips that have gone.
        ++conversions;
        if (keepClips) {
            // These values go into the records and sources but are no facts of any clip, so a
            // change in one of them makes all the kept copies unusable at once.
            const KeptContext context{canvasWidth, canvasHeight, hwDevice, processors, resourceFolder};
            if (!(context == keptContext)) {
                dropAllKeptClips();
                keptContext = context;
            }
            // Has to come before the tracks are walked: a destroyed item's address may be in use
            // again by a new item, which would then find the old entry.
            dropChangedClips();
        }
        convertTimeline(timeline, videoMap, audioMap, *frameRate, audioOnly);
        if (keepClips) {
            dropUnmetClips();
        }
        videoLength = videoMap->getFileDuration();
        if (offlineClips > 0) {
            CLogLog1(LOG_WARN, __FILE__, __LINE__, "DataTransformer: %d offline clips (their files are missing) show black and silence",
                     offlineClips);
        }
    } else {
        // With no timeline the item is itself the resource to preview; an item of another type
        // leaves both maps as they came.
        auto* resource = dynamic_cast<Resource*>(clip);
        if (resource != nullptr) {
            convertResource(resource, videoMap, audioMap, *frameRate);
        }
        videoLength = videoMap->getFileDuration();
    }
    if (startOffset != nullptr) {
        *startOffset = offset;
    }
    if (videoDuration != nullptr) {
        *videoDuration = videoLength;
    }
    if (audioDuration != nullptr) {
        *audioDuration = audioMap->getFileDuration();
    }
}

void DataTransformer::convertTimeline(GraphicItem* timeline, SourceMap* videoMap, SourceMap* audioMap,
                                      FrameRatePair& frameRate, bool audioOnly) {
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        GraphicItem* track = timeline->GetChild(i);
        auto* mainTrack = dynamic_cast<MainTrackBase*>(track);
        // The hidden flag is tested only on tracks derived from MainTrackBase; other children of
        // the timeline are passed on to convertTrack, except null ones.
        if (track == nullptr || (mainTrack != nullptr && mainTrack->HasStatusFlag(kStatusHidden))) {
            continue;
        }
        convertTrack(track, videoMap, audioMap, frameRate, false, audioOnly);
    }
    // When layout is deferred the maps are only marked here; otherwise both are laid out from 0 at
    // once, which the durations read afterwards build on.
    if (deferredLayout) {
        videoMap->deferLayout();
        audioMap->deferLayout();
    } else {
        videoMap->layout(0.0);
        videoMap->clip(-1, -1);
        audioMap->layout(0.0);
        audioMap->clip(-1, -1);
    }
}

// ---- pass-through ----

void DataTransformer::passThroughTrack(bool visual, bool textual, bool effectual) {
    if (!passThrough.eligible) {
        return;
    }
    if (visual) {
        if (++passThrough.visualTrackCount >= 2) {
            passThrough.eligible = false;
        }
    } else if (textual || effectual) {
        passThrough.eligible = false;
    }
}

// Eligibility can only be lost here, not regained, so each test leaves at the first reason against
// it. What remains eligible is a row of media or picture clips that do not overlap and whose
// picture already has the export's shape, size and colour, without transitions or active filters.
void DataTransformer::passThroughBlock(GraphicItem* item) {
    if (!passThrough.eligible) {
        return;
    }
    auto* media = dynamic_cast<MediaFileBlock*>(item);
    auto* picture = dynamic_cast<ImageFileBlock*>(item);
    if (media == nullptr && picture == nullptr) {
        passThrough.eligible = false;
        return;
    }
    auto* block = static_cast<BlockResource*>(media != nullptr ? static_cast<BlockResource*>(media) : picture);
    if (auto* resource = dynamic_cast<MediaFileResource*>(block->GetResource());
        resource != nullptr && resource->IsOffline()) {
        passThrough.eligible = false;  // black has to be drawn
        return;
    }
    // A clip shorter than the tolerance is ignored altogether: it takes no interval, and its
    // picture is not judged.
    if (block->GetDurationSeconds() < kTimeTolerance) {
        return;
    }
    const double s = block->GetStartSeconds();
    const double e = s + block->GetDurationSeconds();
    auto& intervals = passThrough.intervals;
    // The intervals of all tracks share one map from start to end, so only the two neighbours need
    // checking. With 5 to 8 taken, a clip from 3 to 6 runs one second into it and ends
    // eligibility.
    auto next = intervals.upper_bound(s + kTimeTolerance);
    while (next != intervals.end() && next->first - s < kTimeTolerance) {
        ++next;
    }
    if (next != intervals.end() && e - next->first >= kTimeTolerance) {
        passThrough.eligible = false;
        return;
    }
    if (next != intervals.begin()) {
        auto previous = std::prev(next);
        // With 0 to 5 taken, a clip starting at 4 overlaps by one second and fails, while one
        // starting at 5 touches and passes.
        if (previous->second - s >= kTimeTolerance) {
            passThrough.eligible = false;
            return;
        }
    }
    bool known = false;
    for (const auto& entry : intervals) {
        known = known || std::fabs(entry.first - s) < kTimeTolerance;
    }
    if (!known) {
        intervals[s] = e;
    }
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(item);
    if (able != nullptr && (able->GetInTransition() != nullptr || able->GetOutTransition() != nullptr)) {
        passThrough.eligible = false;
        return;
    }
    auto* attribute = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    auto* resource = dynamic_cast<MediaFileResource*>(block->GetResource());
    if (attribute == nullptr) {
        passThrough.eligible = false;
        return;
    }
    if (CVideoTrack* stream = VideoStream(resource, attribute->getVideoIndex())) {
        const TrackRational aspect = stream->GetAspect();
        const double display = aspect.den != 0 ? static_cast<double>(aspect.num) / aspect.den : 0.0;
        // The display aspect is compared with the stored shape to find non-square pixels:
        // 1440x1080 shown as 16:9 compares 1.7778 with 1.3333 and fails. An unknown aspect counts
        // as 0 and fails too.
        const double shape =
            stream->GetHeight() != 0 ? static_cast<double>(stream->GetWidth()) / stream->GetHeight() : -1.0;
        const CColorParameter* colour = stream->GetColorParameter();
        const bool hdr = colour != nullptr && (colour->transfer == 16 || colour->transfer == 18);
        // The export is written as BT.709 in limited range: other pictures need the compositor's conversion.
        const bool converted = colour != nullptr && !readsAsBt709Limited(*colour, -1);
        if (std::fabs(display - shape) >= kTimeTolerance || stream->GetRotate() != 0 ||
            stream->GetWidth() != passThrough.canvasWidth || stream->GetHeight() != passThrough.canvasHeight || hdr ||
            converted) {
            passThrough.eligible = false;
            return;
        }
    }
    auto* video = dynamic_cast<CVideoAttribute*>(attribute->getVideoAttribute());
    // Without video settings there are no filters to judge, and the clip stays eligible.
    if (video == nullptr) {
        return;
    }
    for (CVideoProperty* filter : video->getFilters()) {
        // The base transform and sharpen never alter a pass-through copy; the transformer is
        // judged by its own change test.
        if (filter == nullptr || filter == video->getBaseTransform() || filter == video->getSharpen() ||
            filter == video->getTransformer()) {
            continue;
        }
        if (filter->isValid()) {
            passThrough.eligible = false;
            return;
        }
    }
    if (video->getTransformer() != nullptr && video->getTransformer()->isChanged()) {
        passThrough.eligible = false;
    }
}

// Reads the clips' current shapes into the cells gathered by the last conversion. The sources hold
// the same cells, so a new crop or turn reaches maps already built without another conversion. The
// shared pointers keep a cell alive even after its source has gone.
void DataTransformer::refreshPreviewShapes() {
    std::lock_guard<std::mutex> shapes(shapeMutex);
    for (const std::shared_ptr<PreviewShapeCell>& cell : shapeCells) {
        cell->capture();
    }
}

void DataTransformer::clearPreviewShapes() {
    std::lock_guard<std::mutex> shapes(shapeMutex);
    shapeCells.clear();
}

// ---- the sources kept per clip ----

bool DataTransformer::ClipFacts::operator==(const ClipFacts& other) const {
    return track == other.track && visual == other.visual && audible == other.audible && main == other.main &&
           overlay == other.overlay && lengthSec == other.lengthSec &&
           resource == other.resource && attribute == other.attribute && speed == other.speed &&
           videoAttribute == other.videoAttribute && audioAttribute == other.audioAttribute &&
           videoEnabled == other.videoEnabled && audioEnabled == other.audioEnabled &&
           videoIndex == other.videoIndex && audioIndex == other.audioIndex && videoId == other.videoId &&
           audioId == other.audioId && deinterlace == other.deinterlace &&
           std::equal(std::begin(speedTimes), std::end(speedTimes), std::begin(other.speedTimes)) &&
           reverse == other.reverse && std::strcmp(path, other.path) == 0;
}

// Reads what the clip's sources depend on, straight from the live objects. `before` is the kept
// entry's facts or null, and serves only to save casts. The path in the result is borrowed from
// the resource, so it has to be replaced before the facts are stored for longer, which keepClip
// does.
DataTransformer::ClipFacts DataTransformer::FactsOf(const ClipFacts* before, BlockResource* block,
                                                    CMediaAttribute* attribute, MediaFileResource* resource,
                                                    GraphicItem* track, bool visual, bool audible, bool main,
                                                    bool overlay) {
    ClipFacts facts;
    facts.track = track;
    facts.visual = visual;
    facts.audible = audible;
    facts.main = main;
    facts.overlay = overlay;
    facts.lengthSec = block->GetDurationSeconds();
    facts.resource = resource;
    facts.path = resource->GetPath();  // no copy: compared as it stands
    facts.attribute = attribute;
    facts.speed = attribute->getSpeedAttribute();
    facts.videoAttribute = attribute->getVideoAttribute();
    facts.audioAttribute = attribute->getAudioAttribute();
    facts.videoEnabled = attribute->isVideoEnabled();
    facts.audioEnabled = attribute->isAudioEnabled();
    facts.videoIndex = attribute->getVideoIndex();
    facts.audioIndex = attribute->getAudioIndex();
    facts.videoId = attribute->getVideoSourceId();
    facts.audioId = attribute->getAudioSourceId();
    // The same objects as before are known by their type already.
    facts.typedVideo = before != nullptr && before->videoAttribute == facts.videoAttribute
                           ? before->typedVideo
                           : dynamic_cast<CVideoAttribute*>(facts.videoAttribute);
    facts.typedSpeed = before != nullptr && before->speed == facts.speed ? before->typedSpeed
                                                                        : dynamic_cast<CSpeedAttribute*>(facts.speed);
    if (CVideoAttribute* video = facts.typedVideo) {
        facts.deinterlace = video->isDeinterlace();
    }
    if (CSpeedAttribute* speed = facts.typedSpeed) {
        facts.speedTimes[0] = speed->getHandledTotalDuration();
        facts.speedTimes[1] = speed->getHandledCuttedStart();
        facts.speedTimes[2] = speed->getHandledCuttedDuration();
        facts.speedTimes[3] = speed->getExtraSpeed();
        facts.speedTimes[4] = speed->getConstantSpeed();
        facts.reverse = speed->isReversePlay();
    }
    return facts;
}

// Returns the kept entry if its facts still hold, and stamps it as met. If they differ, the entry
// is erased, after which the caller's iterator and any reference into the entry are dead;
// convertTrack goes on with its own freshly read facts.
DataTransformer::KeptClip* DataTransformer::keptClipFor(std::unordered_map<GraphicItem*, KeptClip>::iterator found,
                                                        const ClipFacts& facts) {
    if (found == keptClips.end()) {
        return nullptr;
    }
    if (!(found->second.facts == facts)) {
        dropKeptClip(found, false);
        return nullptr;
    }
    found->second.seenIn = conversions;
    return &found->second;
}

// Stores copies, because the originals go into the maps. It has to be called before effects,
// transitions or a level factor are attached, so that the copy holds only what the clip's own
// facts determine. Null video or audio is kept as such, and the rate is what the clip contributed
// to the frame rate, if anything.
void DataTransformer::keepClip(BlockResource* block, bool picture, const ClipFacts& facts, const VideoSource* video,
                               const AudioSource* audio, std::optional<FrameRatePair> rate) {
    GraphicItem* item = block;
    KeptClip kept;
    kept.block = block;
    kept.picture = picture;
    kept.facts = facts;
    kept.path = facts.path;
    kept.video.reset(video != nullptr ? CopyAsMade(*video) : nullptr);
    kept.audio.reset(audio != nullptr ? CopyAsMade(*audio) : nullptr);
    kept.rate = rate;
    kept.seenIn = conversions;
    const auto placed = keptClips.insert_or_assign(item, std::move(kept));
    KeptClip& entry = placed.first->second;
    entry.facts.path = entry.path.c_str();  // the copy in the entry (a moved string may move its text)
    // One watcher per entry: an entry that was merely overwritten has its watcher already, and
    // dropKeptClip takes it back once.
    if (placed.second) {
        item->AddEventWatcher(&DataTransformer::onKeptClipEvent, 0, this);
    }
}

// Only notes the item; the entry itself is left to the next conversion, which may be running on
// another thread right now. The registry mutex is held throughout, so the transformer cannot
// finish its destructor in the meantime. The order is registry mutex first, then `changedMutex`.
void DataTransformer::onKeptClipEvent(GraphicItem* item, void* /*data*/, int event, void* user) {
    if (LeavesSourcesAlone(event)) {
        return;
    }
    auto* transformer = static_cast<DataTransformer*>(user);
    std::lock_guard<std::mutex> lock(registryMutex());
    if (!InRegistry(transformer)) {
        // The transformer has gone, so the watcher takes itself off, except from an item that is
        // just being destroyed.
        if (event != GIET_DESTROY) {
            item->RemoveEventWatchers(&DataTransformer::onKeptClipEvent, user);
        }
        return;
    }
    std::lock_guard<std::mutex> changed(transformer->changedMutex);
    transformer->changedClips.insert(item);
    // A destroyed item is put in both sets: the first gets its entry dropped, the second says that
    // the item must not be touched while doing so.
    if (event == GIET_DESTROY) {
        transformer->destroyedClips.insert(item);
    }
}

void DataTransformer::dropKeptClip(std::unordered_map<GraphicItem*, KeptClip>::iterator entry, bool destroyed) {
    // For a destroyed item the key is a mere address, and calling through it would reach freed
    // memory. In the other case the watcher is removed first, since erasing the entry ends the
    // iterator that names the item.
    if (!destroyed) {
        entry->first->RemoveEventWatchers(&DataTransformer::onKeptClipEvent, this);
    }
    keptClips.erase(entry);
}

void DataTransformer::dropChangedClips() {
    std::unordered_set<GraphicItem*> changed;
    std::unordered_set<GraphicItem*> destroyed;
    {
        std::lock_guard<std::mutex> lock(changedMutex);
        // The sets are swapped out under the lock and worked through without it, so events
        // arriving meanwhile land in the emptied sets and wait for the next round.
        changed.swap(changedClips);
        destroyed.swap(destroyedClips);
    }
    for (GraphicItem* item : changed) {
        const auto found = keptClips.find(item);
        if (found != keptClips.end()) {
            dropKeptClip(found, destroyed.count(item) != 0);
        }
    }
}

void DataTransformer::dropUnmetClips() {
    for (auto entry = keptClips.begin(); entry != keptClips.end();) {
        // Taken before the drop, because erasing from an unordered map invalidates the iterator to
        // the erased entry but not the others.
        const auto next = std::next(entry);
        // Not met means that the clip left the timeline, sits on a hidden track or has gone
        // offline, since none of these reaches the stamp in keptClipFor.
        if (entry->second.seenIn != conversions) {
            dropKeptClip(entry, false);
        }
        entry = next;
    }
}

void DataTransformer::dropAllKeptClips() {
    dropChangedClips();  // a clip destroyed meanwhile has no watcher to take back
    while (!keptClips.empty()) {
        dropKeptClip(keptClips.begin(), false);
    }
}

// ---- opacity ----

void DataTransformer::onTrackAttributeChanged(GraphicItem* item, void* /*data*/, int event, void* user) {
    auto* transformer = static_cast<DataTransformer*>(user);
    std::lock_guard<std::mutex> lock(registryMutex());
    if (!InRegistry(transformer)) {
        item->RemoveEventWatchers(&DataTransformer::onTrackAttributeChanged, user);
        return;
    }
    if (event != kEventAttributeChanged) {
        return;
    }
    auto* track = dynamic_cast<MainTrackBase*>(item);
    const auto found = transformer->trackOpacity.find(track);
    // A track that the latest conversion did not note has no property to set, so its watcher is no
    // longer needed.
    if (track == nullptr || found == transformer->trackOpacity.end()) {
        item->RemoveEventWatchers(&DataTransformer::onTrackAttributeChanged, user);
        return;
    }
    bool isDefault = false;
    // Opacity is counted from 0 to 100 on the track and as a fraction in the effect: 40 becomes
    // 0.4.
    found->second->setDbl(track->GetOpacity() / 100.0, &isDefault);
}

void DataTransformer::addOpacityEffect(MainTrackBase* track, SourceTrack* videoTrack) {
    IItemVideoEffect* effect = CVideoFilterMgr::instance().createItemVideoEffect(kTrackOpacityEffect);
    if (effect == nullptr) {
        // Warned about once per conversion rather than once per track; transform resets the flag.
        if (!opacityWarned) {
            CLogLog1(LOG_WARN, __FILE__, __LINE__, "DataTransformer: no opacity effect, the tracks are drawn opaque");
            opacityWarned = true;
        }
        return;
    }
    auto* source = new VEffectSource(effect, kWholeTimelineSec);
    const std::vector<IVEProperty*> properties = effect->getUniversalProperties();
    // The first universal property is taken as the opacity. Without a property, or without a
    // main-type track to read from, the effect is still added, but with its own value and no
    // watcher.
    if (properties.empty()) {
        CLogLog1(LOG_WARN, __FILE__, __LINE__, "None Video Effects!");
    } else if (track != nullptr) {
        bool isDefault = false;
        properties.front()->setDbl(track->GetOpacity() / 100.0, &isDefault);
        track->AddEventWatcher(&DataTransformer::onTrackAttributeChanged, kEventAttributeChanged, this);
        std::lock_guard<std::mutex> lock(registryMutex());
        trackOpacity[track] = properties.front();
    }
    videoTrack->addEffect(source);
}

// ---- effects and transitions ----

VEffectSource* DataTransformer::sharedEffectSource(VideoEffectBlock* block) {
    auto found = effectSources.find(block);
    if (found != effectSources.end()) {
        return found->second;
    }
    auto* source = new VEffectSource(nullptr, block);
    effectSources[block] = source;
    return source;
}

// Gathers the effects tied to a clip by checked links. Of each link the first related item that is
// an effect block counts, and it is skipped without an attribute or when its track is hidden.
// `fresh` makes new sources instead of the shared ones; it is needed when the caller moves them in
// time, as packageMap does, because a shared source would move for the other clips as well.
std::vector<VEffectSource*> DataTransformer::collectConnectedEffects(GraphicItem* block, bool fresh) {
    std::vector<VEffectSource*> result;
    const GraphicItem::ConnectList* links = block->GetConnects("VIDEO_EFFECT_CONNECT");
    if (links == nullptr) {
        return result;
    }
    for (ConnectInfoBase* base : *links) {
        auto* link = dynamic_cast<VideoEffectConnectInfo*>(base);
        if (link == nullptr || !link->IsChecked() || link->GetRelated().empty()) {
            continue;
        }
        VideoEffectBlock* effect = nullptr;
        for (GraphicItem* related : link->GetRelated()) {
            effect = dynamic_cast<VideoEffectBlock*>(related);
            if (effect != nullptr) {
                break;
            }
        }
        if (effect == nullptr || effect->GetAttribute() == nullptr) {
            continue;
        }
        auto* parent = dynamic_cast<MainTrackBase*>(effect->GetParent());
        if (parent == nullptr || parent->HasStatusFlag(kStatusHidden)) {
            continue;
        }
        result.push_back(fresh ? new VEffectSource(nullptr, effect) : sharedEffectSource(effect));
    }
    return result;
}

// Called for the clips of the main track in order, with `pending` carrying the transition that
// leaves the clip before. For clips A and B joined by T, the call for A makes T's source, sets A
// as its `from` and leaves it pending; the call for B picks it up and sets B as its `to`. Skipping
// a clip that is drawn would leave the next one with an outdated pending transition.
void DataTransformer::attachTransitions(SourceTrack* track, AbleVideoTrackBlock* able, PlayerSource* source,
                                        PendingTransition& pending) {
    if (able == nullptr) {
        pending = {};
        return;
    }
    TransitionBlock* in = able->GetInTransition();
    // A transition without a parent is on no track any more and is ignored, here and on the way
    // out.
    if (in != nullptr && in->GetParent() != nullptr) {
        VEffectSource* transition = pending.source;
        // No source is pending when nothing before this clip announced the transition; it then
        // gets a source that has a `to` but no `from`.
        if (transition == nullptr) {
            transition = new VEffectSource(nullptr, in);
            track->addEffect(transition);
        }
        transition->setTo(source);
    }
    TransitionBlock* out = able->GetOutTransition();
    if (out != nullptr && out->GetParent() != nullptr) {
        auto* transition = new VEffectSource(nullptr, out);
        track->addEffect(transition);
        pending = {out, transition};
        transition->setFrom(source);
    } else {
        pending = {};
    }
}

// Gives an effect its pictures: each picture property becomes an auxiliary still source with the
// effect's start and length, gathered on an inner track of the effect source. Without such a
// property setInnerTrack is not called, so an inner track set before, as for a transition preview,
// stays in place.
void DataTransformer::loadPictureSources(VEffectSource* source) {
    auto* effect = dynamic_cast<IItemVideoEffect*>(source->getEffect());
    if (effect == nullptr) {
        return;
    }
    SourceTrack* inner = nullptr;
    for (IVEProperty* property : effect->getUniversalProperties()) {
        if (property == nullptr || property->getPropertyType() != kPictureProperty) {
            continue;
        }
        std::string path;
        bool isDefault = false;
        property->getPic(&path, &isDefault);
        FileFmt* record = createFileFmt(-1, FILE_KIND_PICTURE, path, 0, "", -1);
        auto* speed = new CSpeedAttribute(nullptr, true, source->getFileDuration(), 25.0);
        auto* picture = new VideoSource(nullptr, nullptr, record, speed, nullptr);
        picture->markAuxiliary();
        picture->setTimes(source->getStart(), source->getFileDuration(), 0.0, source->getFileDuration());
        if (inner == nullptr) {
            inner = new SourceTrack();
        }
        inner->addSource(picture);
    }
    if (inner != nullptr) {
        // The track's lists are built before it is handed over, since it does not go through the
        // layout of a map here.
        inner->buildLists();
        source->setInnerTrack(inner, false);
    }
}

// ---- one track ----

void DataTransformer::convertTrack(GraphicItem* timelineTrack, SourceMap* videoMap, SourceMap* audioMap,
                                   FrameRatePair& frameRate, bool clipMode, bool audioOnly) {
    auto* mainTrack = dynamic_cast<MainTrackBase*>(timelineTrack);
    const bool isMain = dynamic_cast<VideoTrack*>(timelineTrack) != nullptr;
    const bool isOverlay = dynamic_cast<OverlayTrack*>(timelineTrack) != nullptr;
    const bool isSubtitle = dynamic_cast<SubtitleTrack*>(timelineTrack) != nullptr;
    const bool isEffect = dynamic_cast<VideoEffectTrack*>(timelineTrack) != nullptr;
    const bool isAudio = dynamic_cast<AudioTrack*>(timelineTrack) != nullptr;
    const bool muted = mainTrack != nullptr && mainTrack->IsMute();
    const bool exportAudioOnly = forEncoder && audioOnly;
    // An audio-only export drops pictures and texts but not `effectual`. Overlay tracks show
    // pictures but are not audible, whatever their mute state.
    const bool visual = !exportAudioOnly && (isMain || isOverlay);
    const bool textual = !exportAudioOnly && (isMain || isOverlay || isSubtitle);
    const bool effectual = isMain || isOverlay || isEffect;
    bool audible = (isMain || isAudio) && !muted;
    if (exportAudioOnly) {
        // In an audio-only export a track is heard only if it is flagged for it, on top of not
        // being muted.
        audible = audible && timelineTrack->HasStatusFlag(kStatusExportAudio);
    }

    auto* videoTrack = new SourceTrack();
    auto* audioTrack = new SourceTrack();
    auto* effectTrack = new SourceTrack();
    PendingTransition pending;
    if (timelineTrack->GetChildCount() > 0) {
        // Empty tracks are not counted, so an unused second video track does not end pass-through.
        passThroughTrack(visual, textual, effectual);
        // A see-through track shows its clips blended over black: they must be composited.
        if (visual && mainTrack != nullptr && mainTrack->GetOpacity() < 100) {
            passThrough.eligible = false;
        }
    }
    const std::string device = hwDeviceName(hwDevice);

    for (int i = 0; i < timelineTrack->GetChildCount(); ++i) {
        GraphicItem* item = timelineTrack->GetChild(i);
        if (item == nullptr) {
            continue;
        }
        passThroughBlock(item);
        const bool keep = keepClips && !clipMode;
        // A clip met before is known without asking its type again.
        const auto known = keep ? keptClips.find(item) : keptClips.end();
        BlockResource* block = nullptr;
        bool isPicture = false;
        CMediaAttribute* attribute = nullptr;
        MediaFileResource* resource = nullptr;
        if (known != keptClips.end()) {
            block = known->second.block;
            isPicture = known->second.picture;
            const ClipFacts& facts = known->second.facts;
            // The kept facts save the cast while the block still has the same object. An attribute
            // or resource that was exchanged is cast anew, and the comparison of facts then drops
            // the entry.
            attribute = block->GetAttribute() == facts.attribute ? facts.attribute
                                                                 : dynamic_cast<CMediaAttribute*>(block->GetAttribute());
            resource = block->GetResource() == facts.resource ? facts.resource
                                                              : dynamic_cast<MediaFileResource*>(block->GetResource());
        } else if (auto* media = dynamic_cast<MediaFileBlock*>(item)) {
            block = media;
        } else if (auto* picture = dynamic_cast<ImageFileBlock*>(item)) {
            block = picture;
            isPicture = true;
        }
        if (block != nullptr && known == keptClips.end()) {
            attribute = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
            resource = dynamic_cast<MediaFileResource*>(block->GetResource());
        }
        if (block != nullptr) {
            if (resource != nullptr && resource->IsOffline()) {
                // Its file is missing: an empty piece over its time shows black, and it plays silence.
                ++offlineClips;
                if (visual) {
                    auto* empty = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
                    empty->setTimes(block->GetStartSeconds(), block->GetDurationSeconds(), 0.0,
                                    block->GetDurationSeconds());
                    videoTrack->addSource(empty);
                    if (isMain) {
                        // The empty piece takes part in transitions like any clip, so that the one
                        // pending from the clip before it is used or cleared.
                        attachTransitions(videoTrack, block->AsVideoTrackBlock(), empty, pending);
                    }
                }
                // Leaves before the clip is stamped as met, so sources kept from when the file was
                // there are dropped at the end of the conversion.
                continue;
            }
            if (attribute == nullptr || resource == nullptr) {
                CLogLog1(LOG_ERROR, __FILE__, __LINE__, "DataTransformer: a media clip without media settings is left out");
                continue;
            }
            ObjectAttribute* speed = attribute->getSpeedAttribute();
            const ClipFacts facts = FactsOf(known != keptClips.end() ? &known->second.facts : nullptr, block,
                                            attribute, resource, timelineTrack, visual, audible, isMain, isOverlay);
            // From here on `known` may be dead, because a mismatch erases the entry it points to;
            // only `facts` and `kept` are used below.
            KeptClip* kept = keep ? keptClipFor(known, facts) : nullptr;
            const bool outOfAudioRange = OutOfAudioRange(facts.typedSpeed);
            const bool wantsVideo = visual && attribute->isVideoEnabled() && attribute->getVideoIndex() >= 0;
            // The speed range silences a clip only if its picture is wanted too: at 20x a clip on
            // the main track loses its sound, while the same clip on an audio track keeps it.
            const bool wantsAudio = audible && attribute->isAudioEnabled() && !(wantsVideo && outOfAudioRange) &&
                                    attribute->getAudioIndex() >= 0 && !isPicture && !clipMode;
            VideoSource* video = nullptr;
            AudioSource* audio = nullptr;
            std::optional<FrameRatePair> rate;
            if (kept != nullptr) {
                ++clipsReused;
                // A clip moved along its row keeps its sources at its new start.
                const double startSec = block->GetStartSeconds();
                if (wantsVideo && kept->video != nullptr) {
                    // The map gets a copy of the kept copy, so the entry remains unused by
                    // playback and can serve the next conversion.
                    video = CopyAsMade(*kept->video);
                    video->setStart(startSec);
                    video->previewShapeCell()->capture();  // the clip's crop or turn may have changed
                    std::lock_guard<std::mutex> shapes(shapeMutex);
                    shapeCells.push_back(video->previewShapeCell());
                }
                if (wantsAudio && kept->audio != nullptr) {
                    audio = CopyAsMade(*kept->audio);
                    audio->setStart(startSec);
                }
                if (kept->rate) {
                    // The frame rate is worked out afresh in each conversion, so a reused clip has
                    // to put in its share again.
                    mergeFrameRate(frameRate, *kept->rate);
                }
            } else {
                ++clipsConverted;
                if (wantsVideo) {
                    FileFmt* record =
                        createFileFmt(static_cast<int64_t>(attribute->getVideoSourceId()),
                                      isPicture ? FILE_KIND_PICTURE : FILE_KIND_VIDEO, resource->GetPath(),
                                      attribute->getVideoIndex(), "", videoDecoderThreads());
                    video = new VideoSource(item, nullptr, record, CloneSpeed(speed), attribute->getVideoAttribute());
                    VideoSetUp setUp;
                    setUp.overlay = isOverlay;
                    setUp.picture = isPicture;
                    setUp.hwAllowed = isMain;
                    setUp.trackKind = isMain ? "true" : "false";
                    // The source has to exist by now, because the set-up also fills in its colour
                    // and preview shape besides the record. The returned rate is kept with the
                    // clip.
                    rate = setUpVideo(record, video, resource, facts.typedVideo, setUp, frameRate);
                }
                if (wantsAudio) {
                    FileFmt* record = createFileFmt(static_cast<int64_t>(attribute->getAudioSourceId()),
                                                    FILE_KIND_AUDIO, resource->GetPath(), attribute->getAudioIndex(),
                                                    "", -1);
                    audio = new AudioSource(item, nullptr, record, CloneSpeed(speed), attribute->getAudioAttribute());
                }
                if (keep) {
                    // Done before effects are attached below: those belong to a single conversion
                    // and must not get into the kept copy.
                    keepClip(block, isPicture, facts, video, audio, rate);
                }
            }
            if (video != nullptr) {
                // New and reused sources meet here, and both get their connected effects,
                // transitions and level factor anew.
                video->setEffects(collectConnectedEffects(item, false));
                videoTrack->addSource(video);
                if (isMain) {
                    attachTransitions(videoTrack, block->AsVideoTrackBlock(), video, pending);
                }
            }
            if (audio != nullptr) {
                if (mainTrack != nullptr) {
                    audio->setLevelFactor(mainTrack->GetOpacityFactor());
                }
                audioTrack->addSource(audio);
            }
            continue;
        }
        auto* title = dynamic_cast<TitleBlock*>(item);
        auto* textEffect = dynamic_cast<TextEffectBlock*>(item);
        auto* subtitleFile = dynamic_cast<StrFileBlock*>(item);
        if (title != nullptr || textEffect != nullptr || subtitleFile != nullptr) {
            block = dynamic_cast<BlockResource*>(item);
            if (!textual || block == nullptr || block->GetAttribute() == nullptr) {
                continue;
            }
            auto* text = new TextSource(item, nullptr, nullptr, nullptr, block->GetAttribute());
            // A subtitle file brings no package, so its text is always added directly.
            const std::vector<std::string> files =
                subtitleFile != nullptr ? std::vector<std::string>{} : packageFiles(block->GetResource());
            PlayerSource* source = text;
            if (!files.empty()) {
                // With media files the text is wrapped in a map of its own, which takes its place
                // on the track. The effects are fresh because packageMap shifts them to the map's
                // own time.
                source = packageMap(files, block->GetStartSeconds(), block->GetDurationSeconds(), text,
                                    collectConnectedEffects(item, true), false);
            }
            videoTrack->addSource(source);
            if (isMain && subtitleFile == nullptr) {
                attachTransitions(videoTrack, block->AsVideoTrackBlock(), source, pending);
            }
            continue;
        }
        if (auto* transition = dynamic_cast<TransitionBlock*>(item)) {
            if (effectual && transition->GetAttribute() != nullptr) {
                videoTrack->addEffect(new VEffectSource(nullptr, transition));
            }
            continue;
        }
        if (auto* effect = dynamic_cast<VideoEffectBlock*>(item)) {
            if (effectual && effect->GetAttribute() != nullptr) {
                // The source may already exist because a clip on an earlier track is connected to
                // the effect; it is then completed here rather than made twice.
                VEffectSource* source = sharedEffectSource(effect);
                source->setTicked(effect->HasStatusFlag(kStatusTicked));
                loadPictureSources(source);
                effectTrack->addEffect(source);
            }
        }
    }

    // Asked before the track is handed on and only when it holds something, so a track without
    // pictures or texts gets no opacity effect.
    if (!videoTrack->isEmpty() && textual) {
        addOpacityEffect(mainTrack, videoTrack);
    }
    // Ownership passes to the map with each track added, and an empty track is deleted here. The
    // pointer is cleared as well, since the transitions below test it.
    if (videoTrack->isEmpty()) {
        delete videoTrack;
        videoTrack = nullptr;
    } else if (isSubtitle) {
        videoMap->addSubtitleTrack(videoTrack);
    } else {
        videoMap->addTrack(videoTrack);
    }
    if (audioTrack->isEmpty()) {
        delete audioTrack;
    } else {
        audioMap->addTrack(audioTrack);
    }
    if (effectTrack->isEmpty()) {
        delete effectTrack;
    } else {
        videoMap->addEffectTrack(effectTrack);
    }
    if (isMain && videoTrack != nullptr) {
        // Transitions are dealt with after the whole track is filled, when both neighbours of each
        // are known.
        if (deferredLayout && !clipMode) {
            prepareTransitions(videoTrack);
        } else {
            layoutTransitions(videoTrack);
        }
    }
}

// ---- shared pieces ----

std::optional<FrameRatePair> DataTransformer::setUpVideo(FileFmt* record, VideoSource* source,
                                                        MediaFileResource* resource, CVideoAttribute* video,
                                                        const VideoSetUp& setUp, FrameRatePair& frameRate) {
    CVideoTrack* stream = VideoStream(resource, record->streamIndex);
    if (stream == nullptr) {
        return std::nullopt;
    }
    const TrackRational rate = stream->GetFrameRate();
    // A still on the timeline counts as 25 fps; in a resource preview it goes by the stream's own
    // rate, which mergeFrameRate replaces by 25/1 if unusable.
    const FrameRatePair asked =
        setUp.picture && !setUp.resourceMode ? FrameRatePair{25, 1} : FrameRatePair{rate.num, rate.den};
    mergeFrameRate(frameRate, asked);
    const std::string device = hwDeviceName(hwDevice);
    const int width = stream->GetWidth();
    int height = stream->GetHeight();
    if (!setUp.picture && height > 0) {
        const double display = DisplayAspect(*stream);
        // Non-square pixels are evened out through the height: 1440x1080 shown as 16:9 differs
        // (1.3333 against 1.7778), so the height becomes 1440 / 1.7778 + 0.5, cut to 810. The clip
        // is then placed as 1440x810.
        const bool differs = std::fabs(static_cast<double>(width) / height - display) >= kTimeTolerance;
        if (display != 0.0 && differs) {
            height = static_cast<int>(width / display + 0.5);
            if (setUp.writeAspect) {
                record->displayAspect = display;
            }
        }
        if (setUp.resourceMode && differs) {
            record->displayAspect = display;
        }
    }
    if (video != nullptr && !setUp.resourceMode) {
        video->initBaseInfo(setUp.overlay, width, height, {canvasWidth, canvasHeight}, stream->GetRotate());
        record->deinterlace = video->isDeinterlace();
    }
    if (video != nullptr) {
        source->previewShapeCell()->capture();  // the base info just set places the clip
        std::lock_guard<std::mutex> shapes(shapeMutex);
        shapeCells.push_back(source->previewShapeCell());
    }
    if (!setUp.resourceMode) {
        if (setUp.trackKind != nullptr) {
            CLogLog1(LOG_DEBUG, __FILE__, __LINE__,
                     "DataTransformer try to set hw device, width: %d, height %d, VideoTrack: %s, hwdevice: %s",
                     stream->GetWidth(), stream->GetHeight(), setUp.trackKind, device.c_str());
        } else {
            CLogLog1(LOG_DEBUG, __FILE__, __LINE__, "DataTransformer try to set hw device, width: %d, height %d, hwdevice: %s",
                     stream->GetWidth(), stream->GetHeight(), device.c_str());
        }
    }
    // Both sides must exceed their limit, so 1920x1080 gets the device, while 1280x720 and an
    // upright 1080x1920 do not. The stored size is tested, not the height corrected above.
    if (stream->GetWidth() > 1280 && stream->GetHeight() > 720 && setUp.hwAllowed) {
        record->hwDevice = device;
    }
    // Whole turns are taken off: 450 becomes 90. A negative angle keeps its sign.
    record->rotation = stream->GetRotate() % 360;
    if (const CColorParameter* colour = stream->GetColorParameter()) {
        source->colour = *colour;
    }
    return asked;
}

// Packs a text with its media files into a map that runs on its own time from 0. For a title at 12
// s lasting 3 s, the files cover 0 to 3, the text and its effects move from 12 to 0, and the final
// layout at 12 puts the whole back in place. The text and effects become part of the returned map,
// so they must not be shared with other tracks.
SourceMap* DataTransformer::packageMap(const std::vector<std::string>& files, double startSec, double lengthSec,
                                       PlayerSource* text, const std::vector<VEffectSource*>& effects,
                                       bool probeFiles) {
    auto* inner = new SourceTrack();
    for (const std::string& path : files) {
        int32_t kind = FILE_KIND_VIDEO;
        int32_t stream = 0;
        bool isPicture = false;
        // Probing opens each file as a resource to learn whether it is a picture and which stream
        // to use. Without it each file is taken as a video with stream 0. Without a resource
        // factory, probing finds nothing and leaves all files out.
        if (probeFiles) {
            MediaFileResource* probe =
                MediaFileResourceFactory != nullptr ? MediaFileResourceFactory(nullptr, path.c_str(), nullptr) : nullptr;
            CVideoTrack* best = probe != nullptr ? probe->GetBastVideoTrack() : nullptr;
            if (best != nullptr) {
                isPicture = probe->IsImage();
                kind = isPicture ? FILE_KIND_PICTURE : FILE_KIND_VIDEO;
                // Read while the probe is alive, because the track belongs to it and goes with the
                // delete below.
                stream = best->GetIndex();
            }
            delete probe;
            if (best == nullptr) {
                continue;  // not a playable picture: left out of the package
            }
        }
        FileFmt* record = createFileFmt(-1, kind, path, stream, "", -1);
        auto* speed = new CSpeedAttribute(nullptr, isPicture, lengthSec, 25.0);
        auto* source = new VideoSource(nullptr, nullptr, record, speed, nullptr);
        source->markAuxiliary();
        source->setTimes(0.0, lengthSec, 0.0, lengthSec);
        inner->addSource(source);
    }
    text->moveBy(-startSec);
    inner->addSource(text);
    for (VEffectSource* effect : effects) {
        effect->moveBy(-startSec);
        inner->addEffect(effect);
    }
    auto* map = new SourceMap();
    map->addTrack(inner);
    map->layout(startSec);
    return map;
}

// The media files a title or text-effect package plays with its text.
std::vector<std::string> DataTransformer::packageFiles(Resource* resource) {
    auto* package = dynamic_cast<SubtitleResource*>(resource);
    // Another kind of resource or a package without configuration yields an empty list, which
    // callers take to mean that the text stands alone.
    const TextEffectConfig* config = package != nullptr ? package->GetConfig() : nullptr;
    return config != nullptr ? config->files : std::vector<std::string>{};
}

// Each track goes either to its map, which then owns it, or is deleted for being empty. The caller
// must not use the two pointers afterwards.
void DataTransformer::handOver(SourceTrack* videoTrack, SourceTrack* audioTrack, SourceMap* videoMap,
                               SourceMap* audioMap) {
    if (videoTrack->isEmpty()) {
        delete videoTrack;
    } else {
        videoMap->addTrack(videoTrack);
    }
    if (audioTrack->isEmpty()) {
        delete audioTrack;
    } else {
        audioMap->addTrack(audioTrack);
    }
}

// ---- clip previews ----

void DataTransformer::convertClip(GraphicItem* timeline, GraphicItem* clip, SourceMap* videoMap, SourceMap* audioMap,
                                  FrameRatePair& frameRate, bool keepSpeed) {
    auto* videoTrack = new SourceTrack();
    auto* audioTrack = new SourceTrack();
    auto* media = dynamic_cast<MediaFileBlock*>(clip);
    auto* picture = dynamic_cast<ImageFileBlock*>(clip);
    auto* block = dynamic_cast<BlockResource*>(clip);
    auto endEmpty = [&] {
        delete videoTrack;
        delete audioTrack;
    };
    if (media != nullptr || picture != nullptr) {
        auto* attribute = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        auto* parent = dynamic_cast<MainTrackBase*>(clip->GetParent());
        auto* resource = dynamic_cast<MediaFileResource*>(block->GetResource());
        if (attribute == nullptr || parent == nullptr || resource == nullptr) {
            endEmpty();
            return;
        }
        const bool onMain = dynamic_cast<VideoTrack*>(parent) != nullptr;
        const bool onOverlay = dynamic_cast<OverlayTrack*>(parent) != nullptr;
        const bool onAudio = dynamic_cast<AudioTrack*>(parent) != nullptr;
        const bool videoAllowed = onMain || onOverlay;
        const bool audioAllowed = (onMain || onAudio) && !parent->IsMute();
        // Each source gets its own clone, so resetting the speed for a preview does not touch the
        // clip on the timeline.
        auto speedClone = [&] {
            CSpeedAttribute* speed = CloneSpeed(attribute->getSpeedAttribute());
            if (speed != nullptr && !keepSpeed) {
                speed->resetSpeed();
            }
            return speed;
        };
        bool outOfAudioRange = false;
        bool madeVideo = false;
        if (videoAllowed && attribute->isVideoEnabled() && attribute->getVideoIndex() >= 0) {
            FileFmt* record = createFileFmt(-1, picture != nullptr ? FILE_KIND_PICTURE : FILE_KIND_VIDEO,
                                            resource->GetPath(), attribute->getVideoIndex(), "",
                                            videoDecoderThreads());
            CSpeedAttribute* speed = speedClone();
            auto* source = new VideoSource(clip, nullptr, record, speed, attribute->getVideoAttribute());
            source->setStart(0.0);
            videoTrack->addSource(source);
            VideoSetUp setUp;
            setUp.overlay = onOverlay;
            setUp.picture = picture != nullptr;
            setUp.writeAspect = true;
            setUpVideo(record, source, resource, dynamic_cast<CVideoAttribute*>(attribute->getVideoAttribute()), setUp,
                       frameRate);
            // Judged on the clone, so after a reset it is the reset speed that decides whether the
            // audio is included.
            outOfAudioRange = OutOfAudioRange(speed);
            madeVideo = true;
        }
        if (audioAllowed && attribute->isAudioEnabled() && attribute->getAudioIndex() >= 0 && !outOfAudioRange) {
            FileFmt* record = createFileFmt(-1, FILE_KIND_AUDIO, resource->GetPath(), attribute->getAudioIndex(), "", -1);
            auto* source = new AudioSource(clip, nullptr, record, speedClone(), attribute->getAudioAttribute());
            // With no picture of its own, the clip is shown with the music placeholder for as long
            // as its audio lasts.
            if (!madeVideo) {
                videoTrack->addSource(musicSource(source->getFileDuration()));
            }
            source->setStart(0.0);
            audioTrack->addSource(source);
        }
    } else if (dynamic_cast<TitleBlock*>(clip) != nullptr || dynamic_cast<TextEffectBlock*>(clip) != nullptr) {
        if (block == nullptr || block->GetAttribute() == nullptr) {
            endEmpty();
            return;
        }
        auto* text = new TextSource(clip, nullptr, nullptr, nullptr, block->GetAttribute());
        const std::vector<std::string> files = packageFiles(block->GetResource());
        if (files.empty()) {
            videoTrack->addSource(text);
        } else {
            videoTrack->addSource(packageMap(files, block->GetStartSeconds(), block->GetDurationSeconds(), text, {}, true));
        }
    } else if (dynamic_cast<StrFileBlock*>(clip) != nullptr) {
        if (block == nullptr || block->GetAttribute() == nullptr) {
            endEmpty();
            return;
        }
        videoTrack->addSource(new TextSource(clip, nullptr, nullptr, nullptr, block->GetAttribute()));
    } else if (auto* transition = dynamic_cast<TransitionBlock*>(clip)) {
        if (transition->GetAttribute() == nullptr) {
            endEmpty();
            return;
        }
        // A transition needs its two neighbours, so the first visible main track is converted
        // whole in clip mode. The two tracks made above stay empty and are deleted in handOver.
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            GraphicItem* track = timeline->GetChild(i);
            if (dynamic_cast<VideoTrack*>(track) != nullptr && !track->HasStatusFlag(kStatusHidden)) {
                convertTrack(track, videoMap, audioMap, frameRate, true, false);
                break;
            }
        }
    } else if (auto* effect = dynamic_cast<VideoEffectBlock*>(clip)) {
        if (effect->GetAttribute() == nullptr) {
            endEmpty();
            return;
        }
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            GraphicItem* track = timeline->GetChild(i);
            // The walk ends at the first child that is neither a main nor an overlay track; later
            // tracks are not converted. Hidden ones before that are passed over.
            if (dynamic_cast<VideoTrack*>(track) == nullptr && dynamic_cast<OverlayTrack*>(track) == nullptr) {
                break;
            }
            if (!track->HasStatusFlag(kStatusHidden)) {
                convertTrack(track, videoMap, audioMap, frameRate, true, false);
            }
        }
        // A source of its own, made after the tracks, so it is separate from any shared source
        // their clips created for the same effect.
        auto* source = new VEffectSource(nullptr, effect);
        source->setTicked(effect->HasStatusFlag(kStatusTicked));
        loadPictureSources(source);
        auto* effectTrack = new SourceTrack();
        effectTrack->addEffect(source);
        videoMap->addEffectTrack(effectTrack);
    }
    handOver(videoTrack, audioTrack, videoMap, audioMap);
    videoMap->layout(0.0);
    videoMap->clip(-1, -1);
    audioMap->layout(0.0);
    audioMap->clip(-1, -1);
}

// The placeholder record itself (its id keeps sources from releasing it), or a private unopened
// record of its path while the placeholders are not set up.
int32_t DataTransformer::videoDecoderThreads() const { return forEncoder ? kExportDecoderThreads : processors; }

FileFmt* DataTransformer::placeholderCopy(FileFmt* record, const std::string& path) {
    return record != nullptr ? record : createFileFmt(-1, FILE_KIND_PICTURE, path, 0, "", 0);
}

VideoSource* DataTransformer::musicSource(double lengthSec) {
    return PictureSource(placeholderCopy(musicPicture, musicPicturePath), lengthSec, false);
}

// ---- resource previews ----

void DataTransformer::convertResource(Resource* resource, SourceMap* videoMap, SourceMap* audioMap,
                                      FrameRatePair& frameRate) {
    auto* videoTrack = new SourceTrack();
    auto* audioTrack = new SourceTrack();
    if (auto* media = dynamic_cast<MediaFileResource*>(resource)) {
        // The attribute is made for this call and freed at the end of the branch. The sources
        // therefore get clones of its speed and null for their video or audio settings.
        std::unique_ptr<ObjectAttribute> fresh(media->GetAttribute());
        auto* attribute = dynamic_cast<CMediaAttribute*>(fresh.get());
        if (attribute == nullptr) {
            delete videoTrack;
            delete audioTrack;
            return;
        }
        const bool hasVideo = attribute->isVideoEnabled() && attribute->getVideoIndex() >= 0;
        if (hasVideo) {
            FileFmt* record = createFileFmt(-1, media->IsImage() ? FILE_KIND_PICTURE : FILE_KIND_VIDEO, media->GetPath(),
                                            attribute->getVideoIndex(), "", videoDecoderThreads());
            auto* source = new VideoSource(nullptr, media, record, CloneSpeed(attribute->getSpeedAttribute()), nullptr);
            videoTrack->addSource(source);
            VideoSetUp setUp;
            setUp.picture = media->IsImage();
            setUp.resourceMode = true;
            setUpVideo(record, source, media, nullptr, setUp, frameRate);
        }
        if (attribute->isAudioEnabled() && attribute->getAudioIndex() >= 0) {
            FileFmt* record = createFileFmt(-1, FILE_KIND_AUDIO, media->GetPath(), attribute->getAudioIndex(), "", -1);
            auto* source = new AudioSource(nullptr, media, record, CloneSpeed(attribute->getSpeedAttribute()), nullptr);
            if (!hasVideo) {
                videoTrack->addSource(musicSource(source->getFileDuration()));
            }
            audioTrack->addSource(source);
        }
    } else if (auto* effectResource = dynamic_cast<VideoEffectResource*>(resource)) {
        auto* source = new VEffectSource(effectResource, nullptr);
        source->setOwnsEffect(true);
        const double length = source->getFileDuration();
        const bool isTransition = effectResource->GetTypeid() == VideoEffectResource::kTransitionTypeId;
        // An effect is shown on the static picture. A transition has the from picture on the track
        // and the to picture on an inner track of its source, both as long as the effect itself.
        videoTrack->addSource(PictureSource(placeholderCopy(isTransition ? fromPicture : staticPicture,
                                                            isTransition ? fromPicturePath : staticPicturePath),
                                            length, false));
        if (isTransition) {
            auto* inner = new SourceTrack();
            inner->addSource(PictureSource(placeholderCopy(toPicture, toPicturePath), length, false));
            inner->buildLists();
            source->setInnerTrack(inner, false);
        }
        loadPictureSources(source);
        videoTrack->addEffect(source);
    } else if (auto* package = dynamic_cast<SubtitleResource*>(resource)) {
        ObjectAttribute* attribute = package->GetAttribute();
        auto* text = new TextSource(nullptr, package, nullptr, nullptr, attribute);
        // Nothing else holds on to the attribute fetched for the preview, so the source is made
        // its owner.
        text->setOwnsAttribute(true);
        const std::vector<std::string> files = packageFiles(package);
        if (files.empty()) {
            videoTrack->addSource(text);
        } else {
            CLogLog1(LOG_DEBUG, __FILE__, __LINE__, "%f", package->GetDuration());
            // The package begins at 0 here, so text and files already share one time and the shift
            // in packageMap moves nothing.
            videoTrack->addSource(packageMap(files, 0.0, package->GetDuration(), text, {}, true));
        }
    } else if (auto* subtitles = dynamic_cast<SubtitleFileResource*>(resource)) {
        auto* text = new TextSource(nullptr, subtitles, nullptr, nullptr, subtitles->GetAttribute());
        text->setOwnsAttribute(true);
        videoTrack->addSource(text);
    }
    handOver(videoTrack, audioTrack, videoMap, audioMap);
    videoMap->layout(0.0);
    audioMap->layout(0.0);
}
