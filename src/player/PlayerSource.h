#pragma once
// The playable pieces of a timeline: media clips (video, audio, text), effect and transition blocks
// and whole nested source maps, with their time model, and the lane lists that own them.
//
// Times are seconds. A source occupies [start, start + fileDuration / speed] on its parent's axis;
// `fileStart` and `fileDuration` are the in-point and the used length on its content axis,
// `duration` the full length of the content. Two times closer than 1e-6 count as equal.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/BlockingQueue.h"
#include "frame/CColorParameter.h"
#include "player/FileFmt.h"
#include "player/PreviewShape.h"

class BlockResource;
class CSpeedAttribute;
class GraphicItem;
class ItemWatcher;
class ObjectAttribute;
class Resource;
class SourceMap;
class SourceTrack;
struct AVStream;

constexpr double kTimeTolerance = 1e-6;
constexpr int64_t kAudioSampleRate = 44100;

class PlayerSource {
public:
    PlayerSource() = default;
    virtual ~PlayerSource() = default;
    PlayerSource(const PlayerSource&) = delete;
    PlayerSource& operator=(const PlayerSource&) = delete;

    // A copy that renders like this source, owned by the caller.
    virtual PlayerSource* clone() const = 0;
    // Clips the source to the window [a, b] of its parent's axis; false (unchanged) when the source
    // lies outside it. Afterwards the window start is 0.
    virtual bool clip(double a, double b);
    virtual void watch(ItemWatcher* watcher) = 0;
    // The nested map this source is, or null (no cast per source added to a track).
    virtual SourceMap* asMap() { return nullptr; }

    void setTimes(double startSec, double durationSec, double fileStartSec, double fileDurationSec);
    void setStart(double t) { start = t; }
    double getStart() const { return start; }
    double moveBy(double delta) { return start += delta; }
    double getDuration() const { return duration; }
    double getFileStart() const { return fileStart; }
    double getFileDuration() const { return fileDuration; }
    void setSpeed(double s) { speed = s; }
    double getSpeed() const { return speed; }
    bool isReverse() const { return reverse; }
    double getEnd(bool scaled) const { return start + (scaled ? fileDuration / speed : fileDuration); }
    std::pair<double, double> getHeadRange() const { return {-fileStart, fileDuration}; }
    std::pair<double, double> getTailRange() const { return {-fileDuration, duration - (fileStart + fileDuration)}; }
    void adjustEnds(double head, double tail);
    void copyTimes(const PlayerSource& other);
    double toParentTime(double x) const { return (x - start) / speed + start; }
    double fromParentTime(double x) const { return (x - start) * speed + start; }
    SourceMap* getOwnerMap() const;
    double getTimelineStart() const { return localToTimeline(start); }
    double getTimelineEnd() const { return localToTimeline(start + fileDuration); }
    double localToTimeline(double x) const;
    double timelineToLocal(double x) const;
    double timelineToParent(double x) const;
    void setAttachment(const std::string& name, void* pointer) { attachments[name] = pointer; }
    void* getAttachment(const std::string& name) const;
    void setTrack(SourceTrack* value) { track = value; }
    SourceTrack* getTrack() const { return track; }

protected:
    double start = 0.0;
    double duration = 0.0;
    double fileStart = 0.0;
    double fileDuration = 0.0;
    double speed = 1.0;
    bool reverse = false;
    SourceTrack* track = nullptr;
    std::map<std::string, void*> attachments;
};

// A source that stands for a block of the timeline (or for a library resource without a block).
class BlockSource : public PlayerSource {
public:
    BlockSource(GraphicItem* item, Resource* resource);
    void watch(ItemWatcher* watcher) override;
    GraphicItem* getItem() const { return item; }
    // The item as a block with a resource and an attribute, or null (found once when made).
    BlockResource* getBlock() const { return block; }
    Resource* getResource() const { return resource; }

protected:
    // A copy's constructor: takes the item and the resource as they are and reads neither, so that
    // copies can be made on any thread, also after the block went.
    struct CopyOf {};
    BlockSource(CopyOf, const BlockSource& other) : item(other.item), block(other.block), resource(other.resource) {}

    GraphicItem* item = nullptr;
    BlockResource* block = nullptr;
    Resource* resource = nullptr;
};

// The block's start in seconds, 0 without a block.
double blockStartSeconds(GraphicItem* item);

class MediaSource : public BlockSource {
public:
    // Takes `mediaFile` and `speedAttribute`; never owns `attribute`.
    MediaSource(GraphicItem* item, Resource* resource, FileFmt* mediaFile, CSpeedAttribute* speedAttribute,
                ObjectAttribute* attribute);
    ~MediaSource() override;

    bool open(ItemWatcher* watcher);
    FileFmt* getMediaFile() const { return mediaFile; }
    CSpeedAttribute* getSpeedAttribute() const { return speedAttribute; }
    ObjectAttribute* getAttribute() const { return attribute; }
    AVStream* getStream() const;
    FileFmt* copyMediaFile() const;
    CSpeedAttribute* cloneSpeedAttribute() const;
    bool isPicture() const;

protected:
    // A copy's constructor (see BlockSource): the times come from the copied source.
    MediaSource(CopyOf, const MediaSource& other, FileFmt* mediaFile, CSpeedAttribute* speedAttribute);

    FileFmt* mediaFile = nullptr;
    CSpeedAttribute* speedAttribute = nullptr;
    ObjectAttribute* attribute = nullptr;
};

class VEffectSource;

class VideoSource : public MediaSource {
public:
    VideoSource(GraphicItem* item, Resource* resource, FileFmt* mediaFile, CSpeedAttribute* speedAttribute,
                ObjectAttribute* videoAttribute);
    ~VideoSource() override;

    PlayerSource* clone() const override;
    void markAuxiliary() { auxiliary = true; }
    bool isAuxiliary() const { return auxiliary; }
    void setEffects(const std::vector<VEffectSource*>& list);
    std::vector<VEffectSource*> getEffects() const { return effects; }
    // Replaces every effect by a private copy, so the pieces of a cut clip share no effect objects.
    void detachEffects(bool atEnd);
    bool isHeic() const;
    // The picture geometry the decoder reduces frames by, a copy of the attribute's (shared with
    // this source's copies). Taken when the source is made; refreshed on the editing thread.
    PreviewShape previewShape() const { return shape->get(); }
    const std::shared_ptr<PreviewShapeCell>& previewShapeCell() const { return shape; }

    CColorParameter colour;

private:
    // A copy's constructor: shares the picture geometry and reads no attribute and no block.
    explicit VideoSource(const VideoSource& other);
    void dropPrivateEffects();
    bool ownsEffect(const VEffectSource* effect) const;

    bool auxiliary = false;
    std::vector<VEffectSource*> effects;
    std::vector<VEffectSource*> privateEffects;  // the entries of `effects` this source deletes
    std::shared_ptr<PreviewShapeCell> shape;
};

class AudioSource : public MediaSource {
public:
    AudioSource(GraphicItem* item, Resource* resource, FileFmt* mediaFile, CSpeedAttribute* speedAttribute,
                ObjectAttribute* audioAttribute);
    PlayerSource* clone() const override;
    void setLevelFactor(std::shared_ptr<double> factor) { levelFactor = std::move(factor); }
    double getLevelFactor() const { return levelFactor ? *levelFactor : 1.0; }
    int64_t startSample() const;
    int64_t endSample() const;

private:
    explicit AudioSource(const AudioSource& other);

    std::shared_ptr<double> levelFactor;
};

class TextSource : public MediaSource {
public:
    TextSource(GraphicItem* item, Resource* resource, FileFmt* mediaFile, CSpeedAttribute* speedAttribute,
               ObjectAttribute* attribute);
    ~TextSource() override;
    PlayerSource* clone() const override;
    void setOwnsAttribute(bool owns) { ownsAttribute = owns; }

private:
    explicit TextSource(const TextSource& other);

    bool ownsAttribute = false;
};

class VEffectSource : public BlockSource {
public:
    // With a block: its times and its attribute (not owned). Without: a private copy of the
    // resource's effect for its default duration, owned.
    VEffectSource(Resource* resource, GraphicItem* item);
    // A lone effect over [0, length], owned (the track opacity effect).
    VEffectSource(ObjectAttribute* effect, double lengthSec);
    ~VEffectSource() override;

    PlayerSource* clone() const override;
    bool clip(double a, double b) override;
    void watch(ItemWatcher* watcher) override;

    void setInnerTrack(SourceTrack* inner, bool borrowed);
    SourceTrack* getInnerTrack() const { return innerTrack; }
    bool isInnerTrackBorrowed() const { return innerTrackBorrowed; }
    ObjectAttribute* getEffect() const { return effect; }
    void setOwnsEffect(bool owns) { ownsEffect = owns; }
    void setFrom(PlayerSource* source) { from = source; }
    void setTo(PlayerSource* source) { to = source; }
    PlayerSource* getFrom() const { return from; }
    PlayerSource* getTo() const { return to; }
    bool isPrivateCopy() const { return privateCopy; }
    void markPrivateCopy() { privateCopy = true; }
    bool isTicked() const { return ticked; }
    void setTicked(bool value) { ticked = value; }
    // How the transition layout treats this transition (see TransitionLayout.h), read from the
    // model when the track's transitions are prepared.
    static constexpr int kLayoutUnprepared = -2;
    static constexpr int kLayoutSkipped = -1;
    int layoutKind() const { return layout; }
    void setLayoutKind(int kind) { layout = kind; }

private:
    VEffectSource() : BlockSource(nullptr, nullptr) {}

    bool ticked = true;
    ObjectAttribute* effect = nullptr;
    bool ownsEffect = false;
    SourceTrack* innerTrack = nullptr;
    bool innerTrackBorrowed = false;
    PlayerSource* from = nullptr;
    PlayerSource* to = nullptr;
    bool privateCopy = false;
    int layout = kLayoutUnprepared;
};

// One lane: sources in start order that never overlap. Owns them, and those clipping removed.
class SourceList {
public:
    SourceList() = default;
    virtual ~SourceList();
    SourceList(const SourceList&) = delete;
    SourceList& operator=(const SourceList&) = delete;

    void clip(double a, double b);
    std::vector<PlayerSource*> sources;
    std::vector<PlayerSource*> removed;
};

struct AVFrameDeleter {
    void operator()(AVFrame* frame) const;
};
using FrameQueue = BlockingQueue<AVFrame, AVFrameDeleter>;

class MediaList : public SourceList {
public:
    static constexpr size_t kQueueCapacity = 7;
    MediaList() : queue(kQueueCapacity) {}
    ~MediaList() override;
    FrameQueue& frameQueue() { return queue; }

private:
    FrameQueue queue;
};

class VEffectList : public SourceList {};
