// The track wrapper: the clip list of a track, its event routing and the track's attributes.
#include "timeline/TimelineTrackWrapper.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/CLog.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "model/GraphicItemEventType.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MainTrackBase.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "player/IPlayer.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineMediaClips.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace {

constexpr uint64_t kTimelineTrackWrapperTimelineBatchBits = GIS_BATCH_INSERT | GIS_BATCH_REMOVE;

// Row heights by track type.
constexpr double kTrackHeights[] = {0.0, 118.0, 61.0, 61.0, 79.0, 61.0};

}  // namespace

// One model event as the firing thread read it.
struct TimelineTrackWrapper::Routed {
    int event = 0;
    GraphicItem* item = nullptr;       // the item that fired: a track, or a block (parent change)
    GraphicItem* data = nullptr;       // the added or removed block, or the old parent
    GraphicItem* newParent = nullptr;  // parent change: the block's parent after the move
    uint64_t dataTypeId = 0;
    bool timelineBatch = false;
    bool released = false;  // a removed block's watchers were dropped where it fired
};

// The events of the track wrappers of one timeline wrapper. Its relay is the user data of every
// track and block watcher they register; relays are kept for the rest of the process, since a
// watcher already under way when its wrapper went may still hold one.
struct TimelineTrackEvents {
    struct Relay {
        QPointer<TimelineWrapper> timeline;  // GUI thread only
        const MainTimeline* model = nullptr;
        std::atomic<int> queued{0};  // events on their way to the GUI thread
        std::mutex lock;
        std::map<const GraphicItem*, int> pendingRemovals;  // under `lock`
        // The class of every block on a watched track, read while it was alive: a block's removal
        // may fire from its own destructor, where its class can no longer be asked. Under `lock`.
        std::unordered_map<const GraphicItem*, uint64_t> blockTypes;
    };

    static void NoteBlockType(Relay* relay, const GraphicItem* block, uint64_t typeId) {
        std::lock_guard<std::mutex> guard(relay->lock);
        relay->blockTypes[block] = typeId;
    }
    // The class noted for the block, forgotten now; 0 when none was noted.
    static uint64_t TakeBlockType(Relay* relay, const GraphicItem* block) {
        std::lock_guard<std::mutex> guard(relay->lock);
        const auto it = relay->blockTypes.find(block);
        if (it == relay->blockTypes.end()) {
            return 0;
        }
        const uint64_t typeId = it->second;
        relay->blockTypes.erase(it);
        return typeId;
    }

    static Relay* RelayOf(TimelineWrapper* timeline) {
        static auto* relays = new std::map<TimelineWrapper*, Relay*>();
        // Relays of wrappers that went, kept (and reachable) for callbacks still holding them.
        static auto* former = new std::vector<Relay*>();
        Relay*& relay = (*relays)[timeline];
        if (relay == nullptr || (timeline != nullptr && relay->timeline.isNull())) {
            if (relay != nullptr) {
                former->push_back(relay);
            }
            relay = new Relay();
            relay->timeline = timeline;
            relay->model = timeline != nullptr ? timeline->c_timeline() : nullptr;
        }
        return relay;
    }

    // The watcher callback of tracks (every event) and of their blocks (parent changes).
    static void OnEvent(GraphicItem* item, void* data, int event, void* user) {
        auto* relay = static_cast<Relay*>(user);
        if (relay == nullptr || item == nullptr) {
            return;
        }
        TimelineTrackWrapper::Routed r;
        r.event = event;
        r.item = item;
        r.data = static_cast<GraphicItem*>(data);
        switch (event) {
        case GIET_PARENT_CHANGE:
            r.newParent = item->GetParent();
            r.dataTypeId = item->GetTypeid();  // read here, where the block is alive
            break;
        case GIET_CHILD_ADD:
            if (r.data == nullptr) {
                return;
            }
            r.dataTypeId = r.data->GetTypeid();
            NoteBlockType(relay, r.data, r.dataTypeId);
            break;
        case GIET_CHILD_REMOVE:
            if (r.data == nullptr) {
                return;
            }
            // Nothing virtual is asked of the block: this may run inside its destructor.
            r.dataTypeId = TakeBlockType(relay, r.data);
            break;
        case GIET_MOVE:
        case GIET_STATUS_CHANGE:
        case GIET_ATTRIBUTE_CHANGE:
        case GIET_VISIBLE_CHANGE:
            break;
        default:
            return;
        }
        r.timelineBatch = relay->model != nullptr && relay->model->HasStatusFlag(kTimelineTrackWrapperTimelineBatchBits);
        if (IsGuiThread() && relay->queued.load() == 0) {
            Apply(relay, r);
            return;
        }
        if (event == GIET_CHILD_REMOVE) {
            // The block may be freed before the GUI thread handles this: stop its watchers here.
            {
                std::lock_guard<std::mutex> guard(relay->lock);
                ++relay->pendingRemovals[r.data];
            }
            TimelineClipData::dropBlockWatchers(r.data);
            r.data->RemoveEventWatchers(&TimelineTrackEvents::OnEvent, relay);
            r.released = true;
        }
        ++relay->queued;
        DispatchAsyncToMain([relay, r] {
            if (r.event == GIET_CHILD_REMOVE) {
                std::lock_guard<std::mutex> guard(relay->lock);
                if (--relay->pendingRemovals[r.data] <= 0) {
                    relay->pendingRemovals.erase(r.data);
                }
            }
            Apply(relay, r);
            --relay->queued;
        });
    }

    static bool RemovalPending(Relay* relay, const GraphicItem* block) {
        std::lock_guard<std::mutex> guard(relay->lock);
        return relay->pendingRemovals.count(block) != 0;
    }

    // Tracks removed on another thread whose removal has not reached the GUI thread yet: they and
    // their blocks may be freed already.
    static std::mutex& ReleasedLock() {
        static auto* lock = new std::mutex();
        return *lock;
    }
    static std::map<const GraphicItem*, int>& ReleasedTracks() {
        static auto* tracks = new std::map<const GraphicItem*, int>();
        return *tracks;
    }
    static bool TrackReleased(const GraphicItem* track) {
        std::lock_guard<std::mutex> guard(ReleasedLock());
        return track != nullptr && ReleasedTracks().count(track) != 0;
    }
    static void ForgetReleased(const GraphicItem* track) {
        std::lock_guard<std::mutex> guard(ReleasedLock());
        auto it = ReleasedTracks().find(track);
        if (it != ReleasedTracks().end() && --it->second <= 0) {
            ReleasedTracks().erase(it);
        }
    }

    // On the thread that removed the track, while it is alive: no watcher of ours stays on it or
    // on anything below it.
    static void ReleaseTrack(GraphicItem* track) {
        {
            std::lock_guard<std::mutex> guard(ReleasedLock());
            ++ReleasedTracks()[track];
        }
        track->RemoveEventWatchers(&TimelineTrackEvents::OnEvent, nullptr);
        DropWatchersBelow(track);
        if (auto* video = dynamic_cast<VideoTrack*>(track)) {
            for (TransitionBlock* transition : video->GetTransitions()) {
                TimelineClipData::dropBlockWatchers(transition);
            }
        }
    }
    static void DropWatchersBelow(GraphicItem* item) {
        for (int i = 0; i < item->GetChildCount(); ++i) {
            GraphicItem* child = item->GetChild(i);
            if (child == nullptr) {
                continue;
            }
            child->RemoveEventWatchers(&TimelineTrackEvents::OnEvent, nullptr);
            TimelineClipData::dropBlockWatchers(child);
            DropWatchersBelow(child);
        }
    }

    static TimelineTrackWrapper* WrapperOf(TimelineWrapper* timeline, const GraphicItem* track) {
        if (track == nullptr) {
            return nullptr;
        }
        for (const auto& mirror : timeline->tracks()) {
            if (static_cast<const GraphicItem*>(mirror->c_track()) == track) {
                return dynamic_cast<TimelineTrackWrapper*>(mirror.get());
            }
        }
        return nullptr;
    }

    // On the GUI thread.
    static void Apply(Relay* relay, const TimelineTrackWrapper::Routed& r) {
        TimelineWrapper* timeline = relay->timeline.data();
        if (timeline == nullptr) {
            return;
        }
        if (r.event != GIET_PARENT_CHANGE) {
            // An event that was on its way when its track was removed elsewhere: the track and
            // the blocks it names may be gone.
            if (TrackReleased(r.item)) {
                return;
            }
            if (TimelineTrackWrapper* wrapper = WrapperOf(timeline, r.item)) {
                std::shared_ptr<TimelineTrackWrapper> hold = wrapper->shared_from_this();
                wrapper->handle(r);
            }
            return;
        }
        auto* block = r.item;
        // A block removed (or whose new track was removed) since it moved may be freed: its clip
        // leaves the old track without touching it, and no clip is made on the new one.
        const bool gone = RemovalPending(relay, block) || TrackReleased(r.newParent);
        TimelineTrackWrapper* from = WrapperOf(timeline, r.data);
        TimelineTrackWrapper* to = gone ? nullptr : WrapperOf(timeline, r.newParent);
        TimelineTrackWrapper::Routed moved;
        moved.data = block;
        moved.dataTypeId = r.dataTypeId;
        moved.timelineBatch = r.timelineBatch;
        if (from == nullptr) {
            FW_LOG(LOG_WARN, "block %p moved from track %p, which has no wrapper", static_cast<void*>(block),
                   static_cast<void*>(r.data));
        } else {
            moved.event = GIET_CHILD_REMOVE;
            moved.item = from->track_;
            moved.released = gone;
            from->handle(moved);
        }
        if (to == nullptr) {
            return;
        }
        moved.event = GIET_CHILD_ADD;
        moved.item = to->track_;
        moved.released = false;
        to->handle(moved);  // the new clip asks for its pictures as it is made
    }
};

// ---- track types ----

const char* TrackTypeName(int type) {
    const char* name = TrackClassNameOfKind(type);
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

int CocoaTypeFromTrackID(uint64_t typeId) {
    const int kind = TrackKindOfTypeId(typeId);
    if (kind == TRACK_KIND_NONE) {
        FW_LOG(LOG_ERROR, "no track type for the model class %016llx", static_cast<unsigned long long>(typeId));
    }
    return kind;
}

double TimelineTrackWrapper::heightOfTrack(int type) {
    return type >= 1 && type <= 5 ? kTrackHeights[type] : 0.0;
}

// ---- creation ----

std::shared_ptr<TimelineTrackWrapper> TimelineTrackWrapper::trackWithCTrack(TrackBase* track, TimelineWrapper* timeline) {
    if (track == nullptr) {
        return nullptr;
    }
    const int type = CocoaTypeFromTrackID(track->GetTypeid());
    if (type == TRACK_KIND_NONE) {
        return nullptr;
    }
    std::shared_ptr<TimelineTrackWrapper> wrapper(new TimelineTrackWrapper());
    wrapper->track_ = track;
    wrapper->mainTrack_ = dynamic_cast<MainTrackBase*>(track);
    wrapper->timeline_ = timeline;
    auto* relay = TimelineTrackEvents::RelayOf(timeline);
    wrapper->relay_ = relay;
    wrapper->type_ = type;
    MainTimeline* model = timeline != nullptr ? timeline->c_timeline() : nullptr;
    wrapper->index_ = model != nullptr ? model->IndexOfTrack(track) : track->GetIndex();
    wrapper->name_ = QString::fromStdString(track->GetTitle());
    wrapper->height_ = heightOfTrack(type);
    wrapper->parseTrackData();
    track->AddEventWatcher(&TimelineTrackEvents::OnEvent, 0, relay);
    return wrapper;
}

TimelineTrackWrapper::~TimelineTrackWrapper() = default;

void TimelineTrackWrapper::parseTrackData() {
    for (int i = 0; i < track_->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track_->GetChild(i));
        std::shared_ptr<TimelineClipData> clip = TimelineClipData::clipDataWithCPointer(block, this);
        if (clip == nullptr) {
            continue;
        }
        watchBlock(block);
        clip->setAgent(agent_.get());
        resClips_.push_back(std::move(clip));
    }
    if (auto* video = dynamic_cast<VideoTrack*>(track_)) {
        for (TransitionBlock* transition : video->GetTransitions()) {
            if (auto clip = TimelineClipData::clipDataWithCPointer(transition, this)) {
                clip->setAgent(agent_.get());
                resClips_.push_back(std::move(clip));
            }
        }
    }
}

void TimelineTrackWrapper::watchBlock(GraphicItem* block) {
    TimelineTrackEvents::NoteBlockType(static_cast<TimelineTrackEvents::Relay*>(relay_), block, block->GetTypeid());
    block->AddEventWatcher(&TimelineTrackEvents::OnEvent, GIET_PARENT_CHANGE, relay_);
}

void TimelineTrackWrapper::unwatchBlock(GraphicItem* block) {
    block->RemoveEventWatchers(&TimelineTrackEvents::OnEvent, relay_);
}

// ---- properties ----

TimelineWrapper* TimelineTrackWrapper::timeline() const {
    return timeline_.data();
}

std::vector<TimelineClipMirror*> TimelineTrackWrapper::contents() const {
    std::vector<TimelineClipMirror*> out;
    out.reserve(resClips_.size());
    for (const auto& clip : resClips_) {
        out.push_back(clip.get());
    }
    return out;
}

void TimelineTrackWrapper::setAgent(TimelineTrackAgent* agent) {
    agent_ = TimelineAgentRef(agent);
    for (const auto& clip : resClips_) {
        clip->setAgent(agent);
    }
}

TimelineClipData* TimelineTrackWrapper::clipOfBlock(const GraphicItem* block) const {
    const auto it = std::find_if(resClips_.begin(), resClips_.end(),
                                 [block](const auto& clip) { return clip->c_pointer() == block; });
    return it != resClips_.end() ? it->get() : nullptr;
}

double TimelineTrackWrapper::duration() const {
    double end = 0.0;
    for (const auto& clip : resClips_) {
        end = std::max(end, clip->start() + clip->duration());
    }
    return end;
}

// ---- model events ----

void TimelineTrackWrapper::trackElementStateChanged(GraphicItem* item, int event) {
    Routed r;
    r.event = event;
    r.item = track_;
    r.data = item;
    r.dataTypeId = item != nullptr ? item->GetTypeid() : 0;
    const MainTimeline* model = timeline_ != nullptr ? timeline_->c_timeline() : nullptr;
    r.timelineBatch = model != nullptr && model->HasStatusFlag(kTimelineTrackWrapperTimelineBatchBits);
    handle(r);
}

void TimelineTrackWrapper::handle(const Routed& r) {
    switch (r.event) {
    case GIET_MOVE:
    case GIET_STATUS_CHANGE:
    case GIET_ATTRIBUTE_CHANGE:
    case GIET_VISIBLE_CHANGE:
        if (TimelineTrackAgent* agent = agent_.get()) {
            agent->statusDidChange(this);
        }
        return;
    case GIET_CHILD_ADD:
        addBlock(r.data, r.dataTypeId, r.timelineBatch);
        return;
    case GIET_CHILD_REMOVE:
        removeBlock(r.data, r.dataTypeId, r.released);
        return;
    default:
        return;
    }
}

void TimelineTrackWrapper::addBlock(GraphicItem* item, uint64_t typeId, bool timelineBatch) {
    auto* relay = static_cast<TimelineTrackEvents::Relay*>(relay_);
    // A block whose removal is already on its way may be gone: it is not read.
    if (item == nullptr || TimelineTrackEvents::RemovalPending(relay, item)) {
        return;
    }
    auto* block = dynamic_cast<BlockBase*>(item);
    std::shared_ptr<TimelineClipData> clip = TimelineClipData::clipDataWithCPointer(block, this);
    if (clip == nullptr) {
        return;
    }
    clip->setAgent(agent_.get());
    resClips_.push_back(clip);
    if (TimelineTrackAgent* agent = agent_.get()) {
        agent->addResClip(clip.get());
    }
    watchBlock(block);
    // A block put back (an undone delete, a paste) may already hold its visible range, so that no
    // visibility change reaches the new clip: it asks for its pictures itself. Out of view the
    // request is dropped at once, and a range given later still arrives as a visibility change.
    if (auto* media = dynamic_cast<TimelineAVClip*>(clip.get())) {
        media->requestWhenLaidOut();
    }
    const unsigned reason = typeId == MainBlockArray::kTypeId ? kReasonGroupAdded : kReasonClipAdded;
    TimelineWrapper* timeline = timeline_.data();
    if (timeline == nullptr) {
        return;
    }
    timeline->setRecentAddData(clip.get());
    if (!timelineBatch && !timeline->batchingClip()) {
        QVariantMap info;
        info.insert(TimelineWrapper::kReasonCodeKey, QVariant::fromValue(static_cast<uint32_t>(reason)));
        NotificationCenter::defaultCenter().post(TimelineWrapper::kTimelineDataDidChanged, clip.get(), info);
    }
}

void TimelineTrackWrapper::removeBlock(GraphicItem* block, uint64_t typeId, bool released) {
    const auto it = std::find_if(resClips_.begin(), resClips_.end(),
                                 [block](const auto& clip) { return clip->c_pointer() == block; });
    std::shared_ptr<TimelineClipData> clip = it != resClips_.end() ? *it : nullptr;
    TimelineWrapper* timeline = timeline_.data();
    if (clip != nullptr && timeline != nullptr && timeline->recentAddData() == clip.get()) {
        timeline->setRecentAddData(nullptr);
    }
    if (clip != nullptr) {
        if (TimelineTrackAgent* agent = agent_.get()) {
            agent->removeResClip(clip.get());
        }
        std::erase(resClips_, clip);
        if (released) {
            clip->releaseBlock();
        }
        clip->clearWatcher();
        if (!released) {
            unwatchBlock(block);
        }
    }
    if (typeId != MainBlockArray::kTypeId) {
        QVariantMap info;
        info.insert(TimelineWrapper::kReasonCodeKey, QVariant::fromValue(static_cast<uint32_t>(kReasonClipRemoved)));
        NotificationCenter::defaultCenter().post(TimelineWrapper::kTimelineDataDidChanged, clip.get(), info);
    }
}

void TimelineTrackWrapper::ReleaseRemovedTrack(GraphicItem* track) {
    if (track != nullptr) {
        TimelineTrackEvents::ReleaseTrack(track);
    }
}

void TimelineTrackWrapper::releaseTrack() {
    if (trackReleased_) {
        return;
    }
    trackReleased_ = true;
    for (const auto& clip : resClips_) {
        clip->releaseBlock();
    }
}

void TimelineTrackWrapper::RemovedTrackApplied(const GraphicItem* track) {
    TimelineTrackEvents::ForgetReleased(track);
}

void TimelineTrackWrapper::clearWatcher() {
    if (trackReleased_) {
        // Its watchers were dropped where it was removed; the track may be freed.
        for (const auto& clip : resClips_) {
            clip->clearWatcher();
        }
        return;
    }
    for (const auto& clip : resClips_) {
        if (clip->blockAlive()) {
            unwatchBlock(clip->c_pointer());
        }
    }
    track_->RemoveEventWatchers(&TimelineTrackEvents::OnEvent, relay_);
    for (const auto& clip : resClips_) {
        clip->clearWatcher();
    }
}

// ---- attributes ----

void TimelineTrackWrapper::markProjectModified() const {
    if (timeline_ != nullptr && timeline_->app() != nullptr) {
        timeline_->app()->setNeedSaveProject(true);
    }
}

void TimelineTrackWrapper::deselectAll() {
    for (const auto& clip : resClips_) {
        clip->setSelectedState(false);
    }
}

bool TimelineTrackWrapper::locked() const {
    return mainTrack_ != nullptr && track_->HasStatusFlag(kLockedBit);
}

void TimelineTrackWrapper::setLocked(bool locked) {
    if (locked) {
        track_->SetStatusFlag(kLockedBit);
        deselectAll();
    } else {
        track_->ClearStatusFlag(kLockedBit);
    }
    markProjectModified();
}

bool TimelineTrackWrapper::visibled() const {
    return mainTrack_ != nullptr && !track_->HasStatusFlag(kHiddenBit);
}

void TimelineTrackWrapper::setVisibled(bool visible) {
    if (!visible) {
        deselectAll();
    }
    if (timeline_ != nullptr && timeline_->c_timeline() != nullptr) {
        timeline_->c_timeline()->EnableTrack(track_, !visible);
        timeline_->reloadPlayerData();
    }
    NotificationCenter::defaultCenter().post(kTrackVisibleAttributeChanged, this);
}

bool TimelineTrackWrapper::mute() const {
    return mainTrack_ != nullptr && mainTrack_->IsMute();
}

void TimelineTrackWrapper::setMute(bool mute) {
    auto* main = dynamic_cast<MainTrackBase*>(track_);
    if (main == nullptr || timeline_ == nullptr || timeline_->c_timeline() == nullptr) {
        return;
    }
    timeline_->c_timeline()->MuteTrack(main, mute);
    timeline_->reloadPlayerData();
}

int TimelineTrackWrapper::opacity() const {
    return mainTrack_ != nullptr ? static_cast<int>(mainTrack_->GetOpacity()) : 0;
}

void TimelineTrackWrapper::setOpacity(int percent, int previous, bool confirm) {
    auto* main = dynamic_cast<MainTrackBase*>(track_);
    if (main != nullptr) {
        if (confirm) {
            if (timeline_ != nullptr && timeline_->c_timeline() != nullptr) {
                timeline_->c_timeline()->SetTrackOpacity(main, static_cast<int32_t>(previous), static_cast<int32_t>(percent));
            }
        } else {
            main->SetOpacity(static_cast<uint32_t>(std::max(percent, 0)));
        }
    }
    if (timeline_ != nullptr && timeline_->mainTimelinePlayer() != nullptr) {
        timeline_->mainTimelinePlayer()->refreshFrame();
    }
}

bool TimelineTrackWrapper::isExportAudio() const {
    return track_->HasStatusFlag(kExportAudioBit);
}

void TimelineTrackWrapper::setExportAudio(bool exportAudio) {
    if (exportAudio) {
        track_->SetStatusFlag(kExportAudioBit);
    } else {
        track_->ClearStatusFlag(kExportAudioBit);
    }
    markProjectModified();
}

void TimelineTrackWrapper::rippleDeleteRegion(TLWRange region) {
    TimelineWrapper::markAnimationMoment();
    if (timeline_ != nullptr && timeline_->c_timeline() != nullptr) {
        timeline_->c_timeline()->RippleDelete(track_, region.location + region.length * 0.5);
    }
    NotificationCenter::defaultCenter().post(TimelineWrapper::kTimelineDataDidChanged);
}
