#pragma once
// Turns the editing model into the two playable source maps (video and audio) that the decoders
// and the merges work from. Every player and every export owns one transformer. A conversion also
// yields the durations, the frame rate to run at, and for exports whether the timeline is a single
// layer of untouched clips (pass-through). The opacity effect of each converted track stays live:
// an opacity edit on the track reaches the effect without a new conversion.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "effectapi/VideoEffectTypes.h"

class AbleVideoTrackBlock;
class BlockResource;
class CMediaAttribute;
class CSpeedAttribute;
class GraphicItem;
class ObjectAttribute;
class IVEProperty;
class MainTrackBase;
class SourceMap;
class SourceTrack;
class PlayerSource;
class PreviewShapeCell;
class TransitionBlock;
class VEffectSource;
class VideoEffectBlock;
class VideoSource;
class AudioSource;
class CVideoAttribute;
class MediaFileResource;
class Resource;
struct FileFmt;

struct PassThroughInfo {
    bool eligible = false;
    int32_t visualTrackCount = 0;
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    std::map<double, double> intervals;  // start -> end, seconds
};

// The frame rate of a conversion (numerator, denominator).
using FrameRatePair = std::pair<int32_t, int32_t>;

// Raises `pair` to `candidate` when the candidate is faster (or the pair invalid); an invalid
// candidate counts as 25/1.
void mergeFrameRate(FrameRatePair& pair, FrameRatePair candidate);
// The FFmpeg hardware device type of a device number; empty for software decoding.
std::string hwDeviceName(int32_t device);

class DataTransformer {
public:
    static constexpr int kHwNone = 5;
    // The video effect that every converted video track carries for the track's opacity.
    static constexpr const char* kTrackOpacityEffect = kTrackOpacityEffectId;

    explicit DataTransformer(bool forEncoder);
    ~DataTransformer();
    DataTransformer(const DataTransformer&) = delete;
    DataTransformer& operator=(const DataTransformer&) = delete;

    void setResourcePath(const std::string& folder);
    void setHwDevice(int32_t device);
    int32_t getHwDevice() const { return hwDevice; }

    // Converts a timeline (timeline mode), one of its blocks (clip mode: timeline and clip) or a
    // library resource passed as `clip` without a timeline (resource mode). `videoMap` and
    // `audioMap` are new, empty maps the caller owns; `frameRate` may be raised. With neither a
    // timeline nor a clip nothing is written.
    void transform(std::pair<int32_t, int32_t> canvas, GraphicItem* timeline, GraphicItem* clip, SourceMap* videoMap,
                   SourceMap* audioMap, double* videoDuration, double* audioDuration, double* startOffset,
                   FrameRatePair* frameRate, bool keepSpeed, bool audioOnly);
    // With `deferred`, the maps of a timeline conversion come back with the video map's transitions
    // prepared but not laid out, and without lanes (SourceMap::deferLayout): the thread that plays
    // them lays them out (SourceMap::finishLayout), off the thread that edits the timeline. Their
    // durations are known at once.
    void setDeferredLayout(bool deferred) { deferredLayout = deferred; }
    bool isPassThrough() const { return passThrough.eligible; }
    // Clips of the last timeline conversion whose media files are missing.
    int getOfflineClipCount() const { return offlineClips; }
    // A player's transformer keeps, per media clip of its last timeline conversion, the sources it
    // made for the clip (before they were handed on, laid out or played), and the next conversion
    // copies them for every clip that has not changed since: a clip is made anew when the model
    // told of a change to it (any event but selection, title, colour, visible range and a move: the
    // copies are placed at the clip's start) or when anything the conversion read from the clip,
    // its attribute, its speed or its track differs. Clips the conversion did not meet are
    // forgotten; everything is when the canvas, the device, the processors or the picture folder
    // change. Exports convert once and keep nothing.
    // Media clips the last timeline conversion made anew, and those it copied.
    size_t getClipsConverted() const { return clipsConverted; }
    size_t getClipsReused() const { return clipsReused; }
    const PassThroughInfo& getPassThrough() const { return passThrough; }

    // The owner gives up the maps of the last conversion: opacity edits stop reaching them.
    void releaseMaps();
    // Takes again the picture geometry of every clip of the last conversion from its attribute, for
    // the decoder threads (see PreviewShape.h). On the thread that edits the timeline.
    void refreshPreviewShapes();
    // Forgets the clips of the last conversion, before they go (the player is handed no clips).
    void clearPreviewShapes();

    // Model watcher of event 12 on a converted track; `user` is the transformer.
    static void onTrackAttributeChanged(GraphicItem* item, void* data, int event, void* user);
    // Model watcher of every event on a clip whose sources are kept; `user` is the transformer.
    static void onKeptClipEvent(GraphicItem* item, void* data, int event, void* user);

    // One timeline track into source tracks handed to the two maps.
    void convertTrack(GraphicItem* track, SourceMap* videoMap, SourceMap* audioMap, FrameRatePair& frameRate,
                      bool clipMode, bool audioOnly);

    FileFmt* getStaticPicture() const { return staticPicture; }
    FileFmt* getFromPicture() const { return fromPicture; }
    FileFmt* getToPicture() const { return toPicture; }
    FileFmt* getMusicPicture() const { return musicPicture; }
    std::pair<int32_t, int32_t> getCanvas() const { return {canvasWidth, canvasHeight}; }

private:
    // Threads of the video decoders this conversion sets up: a few for an export, one per processor for
    // a preview.
    int32_t videoDecoderThreads() const;
    struct PendingTransition {
        TransitionBlock* block = nullptr;
        VEffectSource* source = nullptr;
    };

    void convertTimeline(GraphicItem* timeline, SourceMap* videoMap, SourceMap* audioMap, FrameRatePair& frameRate,
                         bool audioOnly);
    void passThroughTrack(bool visual, bool textual, bool effectual);
    void passThroughBlock(GraphicItem* block);
    std::vector<VEffectSource*> collectConnectedEffects(GraphicItem* block, bool fresh);
    VEffectSource* sharedEffectSource(VideoEffectBlock* block);
    void attachTransitions(SourceTrack* track, AbleVideoTrackBlock* block, PlayerSource* source,
                           PendingTransition& pending);
    static void loadPictureSources(VEffectSource* source);
    void addOpacityEffect(MainTrackBase* track, SourceTrack* videoTrack);
    void closePlaceholders();

    struct VideoSetUp {
        bool overlay = false;
        bool picture = false;
        bool hwAllowed = true;     // large clips may decode on the hardware device
        bool writeAspect = false;  // a corrected display aspect goes into the record
        bool resourceMode = false;
        const char* trackKind = nullptr;  // "true"/"false" in the timeline log line
    };
    // The stream-dependent part of a clip's video: frame rate, display geometry, device, rotation
    // and colour description. Returns the rate the clip asks for (none without a stream).
    std::optional<FrameRatePair> setUpVideo(FileFmt* record, VideoSource* source, MediaFileResource* resource,
                                            CVideoAttribute* video, const VideoSetUp& setUp,
                                            FrameRatePair& frameRate);

    // What a timeline conversion reads from a media clip and its track; equal facts and no change
    // told by the model since give equal sources (at the clip's start).
    struct ClipFacts {
        GraphicItem* track = nullptr;
        bool visual = false;
        bool audible = false;
        bool main = false;
        bool overlay = false;
        double lengthSec = 0.0;  // the start is read anew: a moved clip keeps its sources
        MediaFileResource* resource = nullptr;
        const char* path = "";  // the resource's, or the kept copy's
        CMediaAttribute* attribute = nullptr;
        ObjectAttribute* speed = nullptr;
        CSpeedAttribute* typedSpeed = nullptr;
        CVideoAttribute* typedVideo = nullptr;
        ObjectAttribute* videoAttribute = nullptr;
        ObjectAttribute* audioAttribute = nullptr;
        bool videoEnabled = false;
        bool audioEnabled = false;
        int videoIndex = -1;
        int audioIndex = -1;
        uint64_t videoId = 0;
        uint64_t audioId = 0;
        bool deinterlace = false;
        double speedTimes[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // handled total, cut start, cut length, factor, constant
        bool reverse = false;
        bool operator==(const ClipFacts& other) const;
    };
    // The sources a conversion made for one clip, as made (no effects, not laid out, never played).
    struct KeptClip {
        BlockResource* block = nullptr;
        bool picture = false;
        ClipFacts facts;
        std::string path;  // what facts.path points to
        std::unique_ptr<VideoSource> video;
        std::unique_ptr<AudioSource> audio;
        std::optional<FrameRatePair> rate;  // none without a video stream
        uint64_t seenIn = 0;  // the conversion that last used it
    };
    // What the kept sources were made for.
    struct KeptContext {
        int32_t canvasWidth = 0;
        int32_t canvasHeight = 0;
        int32_t hwDevice = 0;
        int32_t processors = 0;
        std::string folder;
        bool operator==(const KeptContext& other) const = default;
    };
    // The facts as they are now; `before` (the kept facts, or null) saves asking the type of the
    // same attribute objects again.
    static ClipFacts FactsOf(const ClipFacts* before, BlockResource* block, CMediaAttribute* attribute,
                             MediaFileResource* resource, GraphicItem* track, bool visual, bool audible, bool main,
                             bool overlay);
    // The kept sources of `found` when its facts are still `facts`; null (and dropped) after a change.
    KeptClip* keptClipFor(std::unordered_map<GraphicItem*, KeptClip>::iterator found, const ClipFacts& facts);
    void keepClip(BlockResource* block, bool picture, const ClipFacts& facts, const VideoSource* video,
                  const AudioSource* audio, std::optional<FrameRatePair> rate);
    // Before a timeline conversion: drops what the model told changed, and everything when the
    // context differs. After it: drops the clips it did not meet.
    void dropChangedClips();
    void dropUnmetClips();
    void dropAllKeptClips();
    void dropKeptClip(std::unordered_map<GraphicItem*, KeptClip>::iterator entry, bool destroyed);
    // A nested map at `startSec` holding the package's media files over [0, length], its text source
    // and its effects, all moved to start at 0 inside the map.
    SourceMap* packageMap(const std::vector<std::string>& files, double startSec, double lengthSec, PlayerSource* text,
                          const std::vector<VEffectSource*>& effects, bool probeFiles);
    static std::vector<std::string> packageFiles(Resource* resource);
    static void handOver(SourceTrack* videoTrack, SourceTrack* audioTrack, SourceMap* videoMap, SourceMap* audioMap);
    void convertClip(GraphicItem* timeline, GraphicItem* clip, SourceMap* videoMap, SourceMap* audioMap,
                     FrameRatePair& frameRate, bool keepSpeed);
    void convertResource(Resource* resource, SourceMap* videoMap, SourceMap* audioMap, FrameRatePair& frameRate);
    static FileFmt* placeholderCopy(FileFmt* record, const std::string& path);
    VideoSource* musicSource(double lengthSec);

    bool forEncoder = false;
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    int32_t hwDevice = kHwNone;
    int32_t processors = 1;  // usable processors, read once per conversion
    bool deferredLayout = false;
    std::string resourceFolder;
    std::string staticPicturePath;
    FileFmt* staticPicture = nullptr;
    std::string fromPicturePath;
    FileFmt* fromPicture = nullptr;
    std::string toPicturePath;
    FileFmt* toPicture = nullptr;
    std::string musicPicturePath;
    FileFmt* musicPicture = nullptr;
    std::map<MainTrackBase*, IVEProperty*> trackOpacity;  // guarded by the registry mutex
    std::map<VideoEffectBlock*, VEffectSource*> effectSources;
    PassThroughInfo passThrough;
    bool opacityWarned = false;  // one warning per conversion when the opacity effect is missing
    int offlineClips = 0;        // offline media clips met by the last timeline conversion
    std::mutex shapeMutex;
    std::vector<std::shared_ptr<PreviewShapeCell>> shapeCells;  // of the last conversion's clips

    bool keepClips = false;  // a player's transformer
    KeptContext keptContext;
    uint64_t conversions = 0;
    std::unordered_map<GraphicItem*, KeptClip> keptClips;  // on the converting thread
    std::mutex changedMutex;                                // guards the two sets the watchers fill
    std::unordered_set<GraphicItem*> changedClips;
    std::unordered_set<GraphicItem*> destroyedClips;
    size_t clipsConverted = 0;
    size_t clipsReused = 0;
};
