/*
 * Places media, text and effects on the timeline: a source pairs a start with a file range and a
 * speed, and lasts fileDuration / speed there. Constructors fill these times from the block, the
 * speed attribute or the resource; clip() then cuts them to a window and rebases them on it, and
 * the conversions walk the owner maps between local and outer time. Media copies get their own
 * file record and speed attribute, while a video source's effects are either shared or private
 * copies that it deletes. The lists at the end own their sources, including those that clipping
 * rejected.
 */
#include "player/PlayerSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"
#include "model/BlockBase.h"
#include "model/BlockResource.h"
#include "player/ItemWatcher.h"
#include "player/PlayerEffects.h"
#include "player/SourceMap.h"
#include "resource/CTrack.h"
#include "resource/MediaFileResource.h"

namespace {

// Later by more than the tolerance; times that merely touch, or differ by rounding, do not count
// as after.
bool After(double x, double y) {
    return x > y + kTimeTolerance;
}

// A track that carries the stream index wins over the track at that position. With tracks indexed
// 0 and 2, stream 2 finds the second one; the position is used only when no track carries the
// index.
CTrack* StreamTrack(MediaFileResource* resource, int streamIndex) {
    if (streamIndex < 0) {
        return nullptr;
    }
    for (size_t i = 0; i < resource->GetTrackCount(); ++i) {
        CTrack* track = resource->GetTrack(i);
        if (track != nullptr && track->GetIndex() == streamIndex) {
            return track;
        }
    }
    return resource->GetTrack(static_cast<size_t>(streamIndex));
}

double BlockDurationSeconds(GraphicItem* item) {
    auto* block = dynamic_cast<BlockBase*>(item);
    return block != nullptr ? block->GetDurationSeconds() : 0.0;
}

}  // namespace

// ---- PlayerSource ----

void PlayerSource::setTimes(double startSec, double durationSec, double fileStartSec, double fileDurationSec) {
    start = startSec;
    duration = durationSec;
    fileStart = fileStartSec;
    fileDuration = fileDurationSec;
}

// Moves the head and the tail of the footage separately, leaving duration as it was. With start
// 10, fileStart 4 and fileDuration 6, head 1 and tail 0.5 give 11, 5 and 5.5, so the end in the
// file moves from 10 to 10.5.
void PlayerSource::adjustEnds(double head, double tail) {
    start += head;
    fileStart += head;
    fileDuration += tail - head;
}

void PlayerSource::copyTimes(const PlayerSource& other) {
    start = other.start;
    duration = other.duration;
    fileStart = other.fileStart;
    fileDuration = other.fileDuration;
    speed = other.speed;
}

// Cuts the source to the window a..b and makes start relative to a. With start 2, fileStart 0,
// fileDuration 8 and speed 2 (timeline 2 to 6), the window 3..5 first takes 2 file seconds off the
// head, then 2 off the tail: start 0, fileStart 2, fileDuration 4, which fills the 2 seconds. The
// speed must not be zero.
bool PlayerSource::clip(double a, double b) {
    const double length = fileDuration / speed;
    const double endTime = start + length;
    // Rejected before any field changes, so a source outside the window keeps its original times.
    if (After(a, endTime) || After(start, b)) {
        return false;
    }
    start -= a;
    if (start < -kTimeTolerance) {
        // A source that only touches the window start keeps no footage, never a negative length.
        const double cut = std::min(-start, fileDuration / speed);
        fileStart += cut * speed;
        fileDuration -= cut * speed;
        start = 0.0;
    }
    const double window = b - a;
    // The head cut has to come first, because the remaining overhang is measured from the rebased
    // start. Timeline seconds times speed gives the file seconds to drop.
    if (After(start + fileDuration / speed, window)) {
        fileDuration -= speed * (start + fileDuration / speed - window);
    }
    return true;
}

SourceMap* PlayerSource::getOwnerMap() const {
    return track != nullptr ? track->getOwner() : nullptr;
}

// Climbs one owner map per turn, undoing the source's speed around its own start and adding the
// map's start. A source with start 4 and speed 2 in an outermost map starting at 10 takes local 6
// to (6 - 4) / 2 + 4 + 10 = 15. Without an owner map x comes back unchanged.
double PlayerSource::localToTimeline(double x) const {
    const PlayerSource* s = this;
    for (SourceMap* m = s->getOwnerMap(); m != nullptr; m = s->getOwnerMap()) {
        x = (x - s->start) / s->speed + s->start + m->getStart();
        s = m;
    }
    return x;
}

// The inverse of localToTimeline(), so it must undo the same steps from the outside in; the chain
// is collected first because owners can only be followed upwards. In the example there, 15 becomes
// 5 after the map's start, then (5 - 4) * 2 + 4 = 6.
double PlayerSource::timelineToLocal(double x) const {
    std::vector<const PlayerSource*> chain{this};
    for (SourceMap* m = getOwnerMap(); m != nullptr; m = m->getOwnerMap()) {
        chain.push_back(m);
    }
    // The outermost map's own speed is never applied on the way up, so it is not undone here.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        const PlayerSource* e = chain[i];
        x -= chain[i + 1]->start;
        x = (x - e->start) * e->speed + e->start;
    }
    return x;
}

// Stops one level short of timelineToLocal(): the owner's start is not yet subtracted. For a
// source directly in an outermost map the time is therefore returned as it is.
double PlayerSource::timelineToParent(double x) const {
    const SourceMap* owner = getOwnerMap();
    return owner != nullptr ? owner->timelineToLocal(x) : x;
}

void* PlayerSource::getAttachment(const std::string& name) const {
    const auto found = attachments.find(name);
    return found != attachments.end() ? found->second : nullptr;
}

// ---- BlockSource ----

BlockSource::BlockSource(GraphicItem* itemIn, Resource* resourceIn)
    : item(itemIn), block(dynamic_cast<BlockResource*>(itemIn)), resource(resourceIn) {
    // The block's own resource replaces the one passed in, even if the block's is null.
    if (block != nullptr) {
        resource = block->GetResource();
    }
}

void BlockSource::watch(ItemWatcher* watcher) {
    if (watcher != nullptr) {
        watcher->watch(this);
    }
}

double blockStartSeconds(GraphicItem* item) {
    auto* block = dynamic_cast<BlockBase*>(item);
    return block != nullptr ? block->GetStartSeconds() : 0.0;
}

// ---- MediaSource ----

MediaSource::MediaSource(GraphicItem* itemIn, Resource* resourceIn, FileFmt* mediaFileIn,
                         CSpeedAttribute* speedAttributeIn, ObjectAttribute* attributeIn)
    : BlockSource(itemIn, resourceIn), mediaFile(mediaFileIn), speedAttribute(speedAttributeIn), attribute(attributeIn) {
    // The times come from the most specific provider present: speed attribute, then block, then
    // stream or resource. With no resource at all, none are set here.
    auto* media = dynamic_cast<MediaFileResource*>(resource);
    if (media != nullptr && item != nullptr) {
        CSpeedAttribute* speedModel = speedAttribute;
        if (speedModel == nullptr) {
            // This speed attribute still belongs to the clip. It is read for the times but not
            // stored in the member, which the destructor deletes.
            auto* clip = block != nullptr ? dynamic_cast<CMediaAttribute*>(block->GetAttribute()) : nullptr;
            speedModel = clip != nullptr ? dynamic_cast<CSpeedAttribute*>(clip->getSpeedAttribute()) : nullptr;
        }
        if (speedModel != nullptr) {
            setTimes(block != nullptr ? block->GetStartSeconds() : blockStartSeconds(item),
                     speedModel->getHandledTotalDuration(),
                     speedModel->getHandledCuttedStart(), speedModel->getHandledCuttedDuration());
        } else {
            const double length = BlockDurationSeconds(item);
            setTimes(blockStartSeconds(item), length, 0.0, length);
        }
    } else if (media != nullptr) {
        double length = 0.0;
        // A picture takes the length of the whole resource; other media take that of their own
        // stream, or 0 when no track is found.
        if (mediaFile != nullptr && mediaFile->kind == FILE_KIND_PICTURE) {
            length = media->GetDuration();
        } else if (CTrack* stream = StreamTrack(media, mediaFile != nullptr ? mediaFile->streamIndex : -1)) {
            length = stream->GetDuration();
        }
        setTimes(0.0, length, 0.0, length);
    } else if (resource != nullptr && item != nullptr) {
        const double length = BlockDurationSeconds(item);
        setTimes(blockStartSeconds(item), length, 0.0, length);
    } else if (resource != nullptr) {
        const double length = resource->GetDuration();
        setTimes(0.0, length, 0.0, length);
    }
}

// Takes ownership of the file record and speed attribute handed in, which must therefore be fresh
// copies, while the attribute pointer is shared with the other source.
MediaSource::MediaSource(CopyOf, const MediaSource& other, FileFmt* mediaFileIn, CSpeedAttribute* speedAttributeIn)
    : BlockSource(CopyOf{}, other),
      mediaFile(mediaFileIn),
      speedAttribute(speedAttributeIn),
      attribute(other.attribute) {
    copyTimes(other);
    reverse = other.reverse;
}

MediaSource::~MediaSource() {
    releaseFileFmt(&mediaFile);
    delete speedAttribute;
}

bool MediaSource::open(ItemWatcher* watcher) {
    // Nothing to open counts as success, so sources without a file do not look like failures.
    if (mediaFile == nullptr) {
        return true;
    }
    bool opened = false;
    if (watcher != nullptr) {
        opened = watcher->openShared(mediaFile, true);
    } else {
        // An id above the floor is reset before opening without a watcher, so ensureFileOpen()
        // starts from -1 instead of that id.
        if (mediaFile->fileId > kSharedFileIdFloor) {
            mediaFile->fileId = -1;
        }
        opened = ensureFileOpen(mediaFile);
    }
    if (!opened) {
        FW_LOG(LOG_WARN, "Media source open file failed: %s", mediaFile->path.c_str());
    }
    return opened;
}

AVStream* MediaSource::getStream() const {
    // Null until the file is open, and also when the stream index lies outside the opened file's
    // streams.
    if (mediaFile == nullptr || mediaFile->formatContext == nullptr || mediaFile->streamIndex < 0 ||
        mediaFile->streamIndex >= static_cast<int>(mediaFile->formatContext->nb_streams)) {
        return nullptr;
    }
    return mediaFile->formatContext->streams[mediaFile->streamIndex];
}

FileFmt* MediaSource::copyMediaFile() const {
    return copyFileFmt(mediaFile);
}

CSpeedAttribute* MediaSource::cloneSpeedAttribute() const {
    if (speedAttribute == nullptr) {
        return nullptr;
    }
    ObjectAttribute* copy = speedAttribute->Clone();
    // The exact type is the quick path. A derived class still passes the dynamic_cast below, and a
    // clone of any other type is deleted there instead of leaking.
    if (typeid(*copy) == typeid(CSpeedAttribute)) {
        return static_cast<CSpeedAttribute*>(copy);  // without walking the type tree per copy
    }
    auto* speedCopy = dynamic_cast<CSpeedAttribute*>(copy);
    if (speedCopy == nullptr) {
        delete copy;
    }
    return speedCopy;
}

bool MediaSource::isPicture() const {
    return mediaFile != nullptr && mediaFile->kind == FILE_KIND_PICTURE;
}

// ---- VideoSource ----

VideoSource::VideoSource(GraphicItem* itemIn, Resource* resourceIn, FileFmt* mediaFileIn,
                         CSpeedAttribute* speedAttributeIn, ObjectAttribute* videoAttribute)
    : MediaSource(itemIn, resourceIn, mediaFileIn, speedAttributeIn, videoAttribute),
      shape(PreviewShapeCell::Captured(videoAttribute)) {
    // Only a speed attribute passed in sets the direction; one that the base constructor read from
    // the clip does not.
    if (speedAttribute != nullptr) {
        reverse = speedAttribute->isReversePlay();
    }
}

// Leaves both effect lists out: copying privateEffects as pointers would make two sources delete
// the same objects. Use clone() to get a copy with its effects.
VideoSource::VideoSource(const VideoSource& other)
    : MediaSource(CopyOf{}, other, other.copyMediaFile(), other.cloneSpeedAttribute()),
      colour(other.colour),
      auxiliary(other.auxiliary),
      shape(other.shape) {}

VideoSource::~VideoSource() {
    dropPrivateEffects();
}

// The private copies are known without asking the entries: shared entries belong to the effect
// track and may be gone before this source.
bool VideoSource::ownsEffect(const VEffectSource* effect) const {
    return std::find(privateEffects.begin(), privateEffects.end(), effect) != privateEffects.end();
}

// Deletes the private copies but merely forgets the shared entries, which the effect track owns.
void VideoSource::dropPrivateEffects() {
    for (VEffectSource* effect : privateEffects) {
        delete effect;
    }
    privateEffects.clear();
    effects.clear();
}

PlayerSource* VideoSource::clone() const {
    auto* copy = new VideoSource(*this);
    // Private copies belong to the source that holds them: the copy gets its own.
    copy->effects.reserve(effects.size());
    // Order and null entries are kept. Effects [A shared, B private] become [A, B'] in the copy,
    // with only B' in its privateEffects.
    for (VEffectSource* effect : effects) {
        if (effect != nullptr && ownsEffect(effect)) {
            auto* own = static_cast<VEffectSource*>(effect->clone());
            own->markPrivateCopy();
            copy->privateEffects.push_back(own);
            copy->effects.push_back(own);
        } else {
            copy->effects.push_back(effect);
        }
    }
    return copy;
}

// The private copies held so far are deleted first, so the new list must not contain any of them,
// nor be this source's own effects vector.
void VideoSource::setEffects(const std::vector<VEffectSource*>& list) {
    dropPrivateEffects();
    effects = list;
    for (VEffectSource* effect : effects) {
        if (effect != nullptr && effect->isPrivateCopy()) {
            privateEffects.push_back(effect);  // handed over with the list
        }
    }
}

// Gives every non-null entry a private clone, so the source no longer points at the effect track's
// objects. [A shared, B private] becomes [A', B']: B is deleted, A stays with its track, and
// privateEffects ends as [A', B'].
void VideoSource::detachEffects(bool /*atEnd*/) {
    std::vector<VEffectSource*> replaced;
    for (VEffectSource*& effect : effects) {
        if (effect == nullptr) {
            continue;
        }
        auto* own = static_cast<VEffectSource*>(effect->clone());
        own->markPrivateCopy();
        if (ownsEffect(effect)) {
            replaced.push_back(effect);
        }
        effect = own;
    }
    for (VEffectSource* old : replaced) {
        privateEffects.erase(std::find(privateEffects.begin(), privateEffects.end(), old));
        delete old;
    }
    // The clones are registered only now, so that until this point privateEffects names just the
    // old copies and ownsEffect() can tell which ones to delete.
    for (VEffectSource* effect : effects) {
        if (effect != nullptr && effect->isPrivateCopy() && !ownsEffect(effect)) {
            privateEffects.push_back(effect);
        }
    }
}

bool VideoSource::isHeic() const {
    auto* media = dynamic_cast<MediaFileResource*>(resource);
    // If the source's own resource is not a media file, the one its block holds is tried instead.
    if (media == nullptr) {
        if (auto* block = dynamic_cast<BlockResource*>(item)) {
            media = dynamic_cast<MediaFileResource*>(block->GetResource());
        }
    }
    return media != nullptr && media->OpenWith() == "HEIC";
}

// ---- AudioSource ----

AudioSource::AudioSource(GraphicItem* itemIn, Resource* resourceIn, FileFmt* mediaFileIn,
                         CSpeedAttribute* speedAttributeIn, ObjectAttribute* audioAttribute)
    : MediaSource(itemIn, resourceIn, mediaFileIn, speedAttributeIn, audioAttribute) {
    if (speedAttribute != nullptr) {
        reverse = speedAttribute->isReversePlay();
    }
}

AudioSource::AudioSource(const AudioSource& other)
    : MediaSource(CopyOf{}, other, other.copyMediaFile(), other.cloneSpeedAttribute()),
      levelFactor(other.levelFactor) {}

PlayerSource* AudioSource::clone() const {
    return new AudioSource(*this);
}

int64_t AudioSource::startSample() const {
    // The cast truncates, so a start between two samples gives the earlier one for non-negative
    // times.
    return static_cast<int64_t>(start * static_cast<double>(kAudioSampleRate));
}

int64_t AudioSource::endSample() const {
    return static_cast<int64_t>((start + fileDuration) * static_cast<double>(kAudioSampleRate));
}

// ---- TextSource ----

TextSource::TextSource(GraphicItem* itemIn, Resource* resourceIn, FileFmt* mediaFileIn,
                       CSpeedAttribute* speedAttributeIn, ObjectAttribute* attributeIn)
    : MediaSource(itemIn, resourceIn, mediaFileIn, speedAttributeIn, attributeIn) {}

TextSource::~TextSource() {
    // The base destructor leaves the attribute alone, so an owned one has to be deleted here.
    if (ownsAttribute) {
        delete attribute;
    }
}

// The attribute pointer is shared but ownsAttribute is not copied: carrying the flag over would
// let both destructors delete the same attribute.
TextSource::TextSource(const TextSource& other)
    : MediaSource(CopyOf{}, other, other.copyMediaFile(), other.cloneSpeedAttribute()) {}

PlayerSource* TextSource::clone() const {
    return new TextSource(*this);
}

// ---- VEffectSource ----

VEffectSource::VEffectSource(Resource* resourceIn, GraphicItem* itemIn) : BlockSource(itemIn, resourceIn) {
    // The block keeps ownership of its attribute; ownsEffect is not set here, and the block has to
    // outlive this source's use of the effect.
    if (block != nullptr) {
        const double length = block->GetDurationSeconds();
        setTimes(block->GetStartSeconds(), length, 0.0, length);
        effect = block->GetAttribute();
        return;
    }
    if (item != nullptr) {
        const double length = BlockDurationSeconds(item);
        setTimes(blockStartSeconds(item), length, 0.0, length);
        return;
    }
    if (resource != nullptr) {
        double length = 0.0;
        // The call fills in the length, so it must precede setTimes(). The new effect gets that
        // same length as its duration and belongs to this source.
        effect = playerEffects().createFromResource(resource, &length);
        setTimes(0.0, length, 0.0, length);
        if (effect != nullptr) {
            playerEffects().setDuration(effect, length);
            ownsEffect = true;
        }
    }
}

// Takes ownership of the effect passed in.
VEffectSource::VEffectSource(ObjectAttribute* effectIn, double lengthSec)
    : BlockSource(nullptr, nullptr), effect(effectIn), ownsEffect(true) {
    setTimes(0.0, lengthSec, 0.0, lengthSec);
}

VEffectSource::~VEffectSource() {
    if (!innerTrackBorrowed) {
        delete innerTrack;
    }
    if (ownsEffect) {
        delete effect;
    }
}

// Does not carry over the inner track or the private mark; VideoSource sets the mark itself on the
// clones it keeps.
PlayerSource* VEffectSource::clone() const {
    auto* copy = new VEffectSource();
    copy->item = item;
    copy->block = block;
    copy->resource = resource;
    copy->copyTimes(*this);
    copy->ticked = ticked;
    copy->layout = layout;
    // An owned effect is copied so that each source deletes its own.
    if (ownsEffect && effect != nullptr) {
        copy->effect = effect->Clone();
        // If the effect cannot be cloned, the copy holds null and owns nothing. A borrowed effect
        // is shared by pointer, so its owner must outlive both sources.
        copy->ownsEffect = copy->effect != nullptr;
    } else {
        copy->effect = effect;
    }
    return copy;
}

bool VEffectSource::clip(double a, double b) {
    // On rejection the inner track is left unclipped too, in step with this source's unchanged
    // times.
    if (!PlayerSource::clip(a, b)) {
        return false;
    }
    // A borrowed inner track (the main track's sub-track, lent to every transition on it) is clipped
    // once by the track that owns it, not once per transition.
    if (innerTrack != nullptr && !innerTrackBorrowed) {
        innerTrack->clipLists(a, b);
    }
    return true;
}

void VEffectSource::watch(ItemWatcher* watcher) {
    BlockSource::watch(watcher);
    if (innerTrack != nullptr && !innerTrackBorrowed) {
        innerTrack->watch(watcher);
    }
}

// Replaces the inner track, deleting the old one only if it was owned and is a different object.
// Passing the same track again just changes the borrowed flag.
void VEffectSource::setInnerTrack(SourceTrack* inner, bool borrowed) {
    if (innerTrack != nullptr && innerTrack != inner && !innerTrackBorrowed) {
        delete innerTrack;
    }
    innerTrack = inner;
    innerTrackBorrowed = borrowed;
    if (innerTrack != nullptr) {
        // Hands on the map this source has at this moment, which is null while the source has no
        // track, and does so for a borrowed track as well.
        innerTrack->setOwner(getOwnerMap());
    }
}

// ---- lists ----

SourceList::~SourceList() {
    // A source sits in either sources or removed, since clip() moves it between them, so deleting
    // both lists frees it once.
    for (PlayerSource* source : sources) {
        delete source;
    }
    for (PlayerSource* source : removed) {
        delete source;
    }
}

// Rejected sources are set aside, not deleted, so pointers to them stay valid until the list is
// destroyed. After an erase the index stays put: if B of [A, B, C] is rejected, C slides into its
// place and is tested next.
void SourceList::clip(double a, double b) {
    for (size_t i = 0; i < sources.size();) {
        if (sources[i]->clip(a, b)) {
            ++i;
        } else {
            removed.push_back(sources[i]);
            sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AVFrameDeleter::operator()(AVFrame* frame) const {
    // av_frame_free() nulls the pointer it is given, here just the local parameter, and accepts a
    // null frame.
    av_frame_free(&frame);
}

MediaList::~MediaList() {
    // Runs in the destructor body, before the members are destroyed, so the queue still exists
    // when it is made inactive.
    queue.setActive(false);
}
