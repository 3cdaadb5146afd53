// The timeline wrapper's mirror of the engine timeline and the engine's events.
#include "bridge/TimelineWrapper.h"

#include <algorithm>
#include <mutex>

#include "base/LanguageBundle.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"
#include "model/GraphicItemEventType.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "model/TMResourceBookmark.h"
#include "model/TrackBase.h"

// The user data of the engine callbacks. Engine threads touch only this record, never the wrapper;
// the wrapper pointer is read on the GUI thread. A record outlives its wrapper (kept until the
// process ends), since a callback already running when the wrapper went may still hold it.
struct TimelineWrapper::Relay {
    // Callbacks and queued work reach the wrapper through this pointer and leave it alone when it
    // is null, which is how work that arrives after the destructor is dropped.
    QPointer<TimelineWrapper> wrapper;  // written and read on the GUI thread only
    // Atomic because `OnStatusEvent` writes it on whichever thread raised the status, while
    // `batchingClip` may read it on another.
    std::atomic<bool> batching{false};
};

// One structural event as the raising thread read it.
struct TimelineWrapper::StructuralEvent {
    int event = 0;
    const GraphicItem* item = nullptr;  // an identity: the item may be gone when this is applied
    // Set for additions only. A removal leaves it false, and `applyEvent` tells from the held
    // mirrors whether the item was a bookmark.
    bool tag = false;
    TrackMirrorInfo track;
    TagMirrorInfo bookmark;
    // The timeline's tracks in children order.
    std::vector<const GraphicItem*> order;
    double lengthMs = 0.0;
    bool visibleRangeGiven = false;  // the new track already has the timeline's visible range
    bool released = false;           // a removed track whose watchers were dropped where it fired
};

namespace {

bool IsBookmarkType(uint64_t typeId) {
    return typeId == TMResourceBookmark::kTypeId || typeId == TMBookmark::kTypeId;
}

// Retired relays, kept for the rest of the process.
std::mutex g_retiredLock;
// The vector is allocated once and not freed, so the records also survive the destruction of
// static objects at process exit. The caller must hold `g_retiredLock`.
std::vector<std::shared_ptr<void>>& Retired() {
    static auto* retired = new std::vector<std::shared_ptr<void>>();
    return *retired;
}

std::vector<const GraphicItem*> TrackOrder(const MainTimeline* timeline) {
    std::vector<const GraphicItem*> order;
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        order.push_back(timeline->GetChild(i));
    }
    return order;
}

// Compares addresses without touching the items, so it also works for items that are gone. The
// callers take -1 as a sign to leave a mirror where it is.
int PositionIn(const std::vector<const GraphicItem*>& order, const GraphicItem* item) {
    const auto it = std::find(order.begin(), order.end(), item);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

TrackMirrorInfo TrackInfo(const MainTimeline* timeline, GraphicItem* item) {
    TrackMirrorInfo info;
    info.track = dynamic_cast<TrackBase*>(item);
    info.typeId = item != nullptr ? item->GetTypeid() : 0;
    info.kind = TrackKindOfTypeId(info.typeId);
    info.index = info.track != nullptr ? timeline->IndexOfTrack(info.track) : -1;
    return info;
}

// `item` must not be null, unlike in `TrackInfo`. An item whose class is not `TMBookmark` gives a
// null `tag`, which `tagEvent` ignores.
TagMirrorInfo TagInfo(GraphicItem* item) {
    TagMirrorInfo info;
    info.tag = dynamic_cast<TMBookmark*>(item);
    info.typeId = item->GetTypeid();
    info.timeMs = info.tag != nullptr ? info.tag->GetStartTime() : 0.0;
    return info;
}

}  // namespace

TimelineWrapper::TimelineWrapper(MainTimeline* timeline, VideoEditorAppWrapper* app, QObject* parent)
    : QObject(parent), timeline_(timeline), app_(app), relay_(std::make_shared<Relay>()) {
    // Must be set before `setupTimeline` registers the relay, or the first callbacks would find no
    // wrapper.
    relay_->wrapper = this;
    setupTimeline();
}

// Drags and an open edit are ended first, while the callbacks are still registered and the mirrors
// exist, so the changes they cause can still be applied. Only then are the watchers removed, and
// the relay is cut off last.
TimelineWrapper::~TimelineWrapper() {
    if (timeline_ != nullptr) {
        if (mediaBlocks_ != nullptr || repositioning_) {
            timeline_->DragLeave();
        }
        if (repositionTrack_ != nullptr) {
            timeline_->TrackLeave();
        }
        attributeCmd_.reset();  // an open edit is cancelled and the lock released
        clearWatcher();
        timeline_->RemoveEventWatchers(&TimelineWrapper::OnStatusEvent, relay_.get());
        timeline_->RemoveButtonListener(relay_.get());
        timeline_->RemoveOperationListener(&TimelineWrapper::OnOperation, relay_.get());
    }
    relay_->wrapper = nullptr;
    std::lock_guard<std::mutex> guard(g_retiredLock);
    // The engine and queued lambdas hold the relay as a bare pointer. Moving it to the retired
    // list instead of freeing it keeps that pointer valid.
    Retired().push_back(std::move(relay_));
}

CApplication* TimelineWrapper::c_app() const {
    return timeline_ != nullptr ? static_cast<CApplication*>(timeline_->GetApplication()) : nullptr;
}

void TimelineWrapper::setupTimeline() {
    if (timeline_ == nullptr) {
        return;
    }
    for (int event : {GIET_CHILD_ADD, GIET_CHILD_REMOVE, GIET_ORDER_CHANGE, GIET_LENGTH_CHANGE}) {
        timeline_->AddEventWatcher(&TimelineWrapper::OnStructuralEvent, event, relay_.get());
    }
    timeline_->AddEventWatcher(&TimelineWrapper::OnStatusEvent, GIET_STATUS_CHANGE, relay_.get());
    for (const TrackClass& c : TrackClasses()) {
        timeline_->SetTypeName(c.typeId, LocalizedStringFromBundle(c.nameKey));
    }
    timeline_->AddButtonListener(relay_.get(), &TimelineWrapper::OnButtonStatus, &TimelineWrapper::OnButtonReset);
    timeline_->AddOperationListener(&TimelineWrapper::OnOperation, relay_.get());
    // Tracks and bookmarks that existed before the watchers were registered raise no event here,
    // so they are read once directly.
    parseTimelineData();
}

void TimelineWrapper::OnOperation(void* user, bool begins) {
    // Operations of other threads reach the views through queued events, one at a time.
    if (!IsGuiThread()) {
        return;
    }
    TimelineWrapper* self = static_cast<Relay*>(user)->wrapper.data();
    if (self == nullptr) {
        return;
    }
    if (begins) {
        // Operations may nest, and only the outermost end runs the waiting work: begin, begin,
        // end, end takes the depth through 1, 2, 1 and 0. An end without a matching begin is
        // ignored.
        ++self->operationDepth_;
    } else if (self->operationDepth_ > 0 && --self->operationDepth_ == 0) {
        self->operationEnded();
    }
}

// Runs `work` at once when no operation is under way, otherwise when the outermost one ends. Each
// owner has one place in the queue: a second request during the same operation is dropped and the
// first one's work is kept.
void TimelineWrapper::afterOperation(QObject* owner, std::function<void()> work) {
    if (owner == nullptr || !work) {
        return;
    }
    if (operationDepth_ == 0) {
        work();
        return;
    }
    // An owner that was destroyed reads as null here, so its leftover entry cannot be mistaken for
    // a new object at the same address.
    const auto asked = std::find_if(afterOperation_.begin(), afterOperation_.end(),
                                    [owner](const auto& entry) { return entry.first.data() == owner; });
    if (asked == afterOperation_.end()) {
        afterOperation_.emplace_back(owner, std::move(work));
    }
}

void TimelineWrapper::operationEnded() {
    // Work asked for while this runs (no operation under way) runs at once.
    const auto work = std::move(afterOperation_);
    afterOperation_.clear();
    // The work may delete this wrapper. The loop runs over a local list and checks this pointer
    // after each entry, so no member is touched afterwards.
    QPointer<TimelineWrapper> alive(this);
    for (const auto& entry : work) {
        // Work whose owner has been destroyed in the meantime is skipped.
        if (entry.first != nullptr) {
            entry.second();
        }
        if (alive == nullptr) {
            return;
        }
    }
}

// Stops the mirrors and the structural events only. The status, button and operation callbacks
// stay registered until the destructor removes them.
void TimelineWrapper::clearWatcher() {
    for (const auto& track : tracks_) {
        track->clearWatcher();
    }
    for (const auto& tag : tags_) {
        tag->clearWatcher();
    }
    if (timeline_ != nullptr) {
        timeline_->RemoveEventWatchers(&TimelineWrapper::OnStructuralEvent, relay_.get());
    }
}

void TimelineWrapper::clearContents() {
    tracks_.clear();
    dropTags();
}

// Bookmarks are held in three containers that must change together: `tags_` owns the mirrors in
// order, `tagIndex_` finds one by its own address and `tagOfItem_` by its engine item. The move
// into `tags_` comes last because the lines before it still read `mirror`.
void TimelineWrapper::holdTag(std::shared_ptr<TimelineBookmarkMirror> mirror) {
    tagIndex_[mirror.get()] = mirror;
    tagOfItem_[mirror->c_tag()] = mirror.get();
    tags_.push_back(std::move(mirror));
}

void TimelineWrapper::dropTags() {
    tags_.clear();
    tagIndex_.clear();
    tagOfItem_.clear();
}

// The argument serves as a lookup key and is not dereferenced, so a caller may ask with a pointer
// whose mirror is already gone and gets null.
std::shared_ptr<TimelineBookmarkMirror> TimelineWrapper::heldTag(const TimelineBookmarkMirror* tag) const {
    const auto it = tagIndex_.find(tag);
    return it != tagIndex_.end() ? it->second.lock() : nullptr;
}

// Rebuilds all mirrors from the engine. Neither the agent nor the notification center is told, so
// a caller that needs the views to follow must see to that. Items for which the factory returns
// null are left out.
void TimelineWrapper::parseTimelineData() {
    tracks_.clear();
    dropTags();
    if (timeline_ == nullptr || GetTimelineMirrorFactory() == nullptr) {
        return;
    }
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        if (auto mirror = GetTimelineMirrorFactory()->trackWithCTrack(TrackInfo(timeline_, timeline_->GetChild(i)), this)) {
            mirror->setTimeline(this);
            tracks_.push_back(std::move(mirror));
        }
    }
    for (TMBookmark* bookmark : timeline_->GetBookmarks(std::string())) {
        if (auto mirror = GetTimelineMirrorFactory()->tagWithCTag(TagInfo(bookmark), this)) {
            holdTag(std::move(mirror));
        }
    }
}

bool TimelineWrapper::belongToTrack(const GraphicItem* item) const {
    // Only addresses are compared, since a removed item may already be freed when this is asked.
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [item](const auto& t) { return static_cast<const GraphicItem*>(t->c_track()) == item; });
}

bool TimelineWrapper::belongToTag(const GraphicItem* item) const {
    return item != nullptr && tagOfItem_.count(item) != 0;
}

// ---- engine callbacks ----

void TimelineWrapper::OnStructuralEvent(GraphicItem* item, void* data, int event, void* user) {
    auto* relay = static_cast<Relay*>(user);
    auto* timeline = dynamic_cast<MainTimeline*>(item);
    if (relay == nullptr || timeline == nullptr) {
        return;
    }
    auto* child = static_cast<GraphicItem*>(data);
    StructuralEvent e;
    e.event = event;
    e.item = child;
    if (event == GIET_CHILD_ADD && child != nullptr) {
        // The type is asked for additions only, when the child is known to be alive.
        e.tag = IsBookmarkType(child->GetTypeid());
        if (e.tag) {
            e.bookmark = TagInfo(child);
        } else {
            e.track = TrackInfo(timeline, child);
            e.order = TrackOrder(timeline);
        }
    } else if (event == GIET_ORDER_CHANGE) {
        e.order = TrackOrder(timeline);
    } else if (event == GIET_LENGTH_CHANGE) {
        e.lengthMs = timeline->GetLength();
    }
    if (IsGuiThread()) {
        // On the GUI thread the event is applied before the engine call that raised it returns, so
        // the mirrors are up to date for the caller's next line.
        if (TimelineWrapper* wrapper = relay->wrapper.data()) {
            wrapper->applyEvent(e);
        }
        return;
    }
    // A track removed off the GUI thread may be freed before the GUI thread hears of it: its
    // watchers go here, while it is alive. Nothing virtual is asked of it (a track deleted while
    // still on the timeline fires this from its own destructor); a bookmark has none of them.
    if (event == GIET_CHILD_REMOVE && child != nullptr) {
        if (TimelineMirrorFactory* factory = GetTimelineMirrorFactory()) {
            factory->releaseRemovedTrack(child);
            e.released = true;
        }
    }
    // Off the GUI thread the new track takes the visible range here, where the model may be read.
    if (event == GIET_CHILD_ADD && !e.tag && e.track.track != nullptr) {
        const auto [start, end] = timeline->GetVisibleRange();
        e.track.track->UpdateVisibleRange(true, start, end);
        e.visibleRangeGiven = true;
    }
    // The event is moved into the lambda with everything it needs, so nothing is read from the
    // engine item later. The bare `relay` pointer is valid here because relays are kept until the
    // process ends.
    DispatchAsyncToMain([relay, e = std::move(e)] {
        if (TimelineWrapper* wrapper = relay->wrapper.data()) {
            wrapper->applyEvent(e);
        }
        // Stands outside the wrapper check: the factory released the track earlier and hears that
        // the removal was handled even if the wrapper has gone since.
        if (e.released && GetTimelineMirrorFactory() != nullptr) {
            GetTimelineMirrorFactory()->removedTrackApplied(e.item);
        }
    });
}

void TimelineWrapper::OnStatusEvent(GraphicItem* item, void*, int, void* user) {
    auto* relay = static_cast<Relay*>(user);
    if (relay == nullptr || item == nullptr) {
        return;
    }
    const uint64_t changed = item->GetLastChangedStatus();
    // The comparison is for equality, so a change that touches several status bits at once is not
    // taken for a batch.
    if (changed != kBatchRemoveBit && changed != kBatchInsertBit) {
        return;
    }
    const bool set = item->HasStatusFlag(changed);
    // Stored on the raising thread without waiting for the GUI thread, so `batchingClip` is right
    // while the batch is still running.
    relay->batching.store(set);
    // The start of a batch is not announced. Its end posts one notification for the whole batch.
    if (set) {
        return;
    }
    const bool removal = changed == kBatchRemoveBit;
    auto post = [relay, removal] {
        TimelineWrapper* wrapper = relay->wrapper.data();
        if (wrapper == nullptr) {
            return;
        }
        if (removal) {
            // Reason 2 marks a finished batch removal and carries no sender; reason 1 below marks
            // a finished batch insertion with `recentAddData()` as sender. After an insertion the
            // clip selection is announced as well.
            wrapper->postDataChanged(nullptr, 2);
            return;
        }
        wrapper->postDataChanged(wrapper->recentAddData(), 1);
        PostNotificationOnMainThread(kClipSelectStateDidChanged, wrapper->recentAddData());
    };
    RunOnGuiThread(std::move(post));
}

void TimelineWrapper::OnButtonStatus(int buttonId, uint32_t status, void* user, const TimelineButtonListener*) {
    // Any status other than `BUTTON_DISABLED` is passed on as enabled.
    RelayButton(static_cast<Relay*>(user), buttonId, status != BUTTON_DISABLED);
}

void TimelineWrapper::OnButtonReset(void*) {}

// The observer current when the state arrives on the GUI thread hears it; nothing once the wrapper
// or its observer is gone.
void TimelineWrapper::RelayButton(Relay* relay, int buttonId, bool enabled) {
    // The lambda holds the relay and not the wrapper, so it can wait in the queue while the
    // wrapper is destroyed.
    auto relayState = [relay, buttonId, enabled] {
        TimelineWrapper* wrapper = relay->wrapper.data();
        if (wrapper != nullptr && wrapper->buttonStateWatcher_) {
            wrapper->buttonStateWatcher_(buttonId, enabled);
        }
    };
    RunOnGuiThread(std::move(relayState));
}

void TimelineWrapper::buttonEventChanged(int buttonId, uint64_t status) {
    RelayButton(relay_.get(), buttonId, status != BUTTON_DISABLED);
}

void TimelineWrapper::observeButtonState(std::function<void(int, bool)> watcher) {
    // There is one observer at a time: a new one replaces the last, and an empty function stops
    // the reports. States sent earlier are not repeated to it.
    buttonStateWatcher_ = std::move(watcher);
}

// ---- applying events on the GUI thread ----

void TimelineWrapper::applyEvent(const StructuralEvent& event) {
    // A removed item can no longer be asked for its type, so the held mirrors decide. An item that
    // no mirror stands for is ignored.
    if (event.event == GIET_CHILD_REMOVE) {
        if (belongToTag(event.item)) {
            tagEvent(event);
        } else if (belongToTrack(event.item)) {
            trackEvent(event);
        }
        return;
    }
    if (event.tag) {
        tagEvent(event);
    } else {
        trackEvent(event);
    }
}

void TimelineWrapper::trackEvent(const StructuralEvent& event) {
    switch (event.event) {
    case GIET_CHILD_ADD: {
        if (GetTimelineMirrorFactory() == nullptr || event.track.track == nullptr) {
            return;
        }
        std::shared_ptr<TimelineTrackMirror> mirror = GetTimelineMirrorFactory()->trackWithCTrack(event.track, this);
        if (mirror == nullptr) {
            return;
        }
        mirror->setTimeline(this);
        // The index was read when the event was raised and may not fit the mirrors held now. With
        // 2 mirrors, index 5 becomes 2, which appends, and -1 becomes 0.
        const auto at = static_cast<size_t>(std::clamp<int>(event.track.index, 0, static_cast<int>(tracks_.size())));
        tracks_.insert(tracks_.begin() + static_cast<std::ptrdiff_t>(at), mirror);
        // The tracks behind the new one have shifted, so all mirrors are numbered again: when N
        // comes between A and B, B goes from 1 to 2. A mirror missing from the order keeps its
        // number.
        for (const auto& track : tracks_) {
            const int position = PositionIn(event.order, track->c_track());
            if (position >= 0) {
                track->setIndex(position);
            }
        }
        if (agent_ != nullptr) {
            agent_->timelineAddTrack(this, mirror.get());
        }
        postDataChanged(mirror.get(), 0);
        // A track added on the GUI thread has not received the visible range yet, so the current
        // region is set again. One added on another thread got it before the event was queued.
        if (!event.visibleRangeGiven) {
            setVisibleRegion(visibleRegion(), true);
        }
        return;
    }
    case GIET_CHILD_REMOVE: {
        const auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const auto& t) {
            return static_cast<const GraphicItem*>(t->c_track()) == event.item;
        });
        if (it == tracks_.end()) {
            return;
        }
        // This copy keeps the mirror alive after it leaves `tracks_`, for the notification and the
        // last `setRemoving`.
        std::shared_ptr<TimelineTrackMirror> mirror = *it;
        mirror->setRemoving(true);
        if (event.released) {
            // Must come before `clearWatcher`: it tells the mirror that the engine track may be
            // freed, so that the next call does not touch it.
            mirror->releaseTrack();
        }
        mirror->clearWatcher();
        if (agent_ != nullptr) {
            agent_->timelineRemoveTrack(this, mirror.get());
        }
        // Erased by value and not through `it`, because the agent's callback above could have
        // changed `tracks_` and made the iterator invalid. The agent still sees the mirror in the
        // list, while observers of the notification do not.
        std::erase(tracks_, mirror);
        postDataChanged(mirror.get(), 0);
        mirror->setRemoving(false);
        return;
    }
    case GIET_ORDER_CHANGE:
        orderTrack(event.order);
        postDataChanged(nullptr, 0);
        return;
    case GIET_LENGTH_CHANGE:
        if (subEditorOpened()) {
            // Only the fact of a change is kept, not the length, so several changes become one
            // report. `setSubEditorOpened` reads the final length on closing.
            lengthChangeHeld_.store(true);
        } else if (agent_ != nullptr) {
            agent_->timelineDurationDidChange(this, event.lengthMs);
        }
        return;
    default:
        return;
    }
}

void TimelineWrapper::tagEvent(const StructuralEvent& event) {
    if (event.event == GIET_CHILD_ADD) {
        if (GetTimelineMirrorFactory() == nullptr || event.bookmark.tag == nullptr) {
            return;
        }
        std::shared_ptr<TimelineBookmarkMirror> mirror = GetTimelineMirrorFactory()->tagWithCTag(event.bookmark, this);
        if (mirror == nullptr) {
            return;
        }
        holdTag(mirror);
        if (agent_ != nullptr) {
            agent_->timelineAddTag(this, mirror.get());
        }
    } else if (event.event == GIET_CHILD_REMOVE) {
        const auto held = tagOfItem_.find(event.item);
        if (held == tagOfItem_.end()) {
            return;
        }
        // Read before the map entry is erased. The mirror behind it stays alive because `tags_`
        // still owns it until further down.
        const TimelineBookmarkMirror* removed = held->second;
        tagOfItem_.erase(held);
        tagIndex_.erase(removed);
        // From the back, where a removal of many takes them.
        const auto it = std::find_if(tags_.rbegin(), tags_.rend(), [removed](const auto& t) { return t.get() == removed; });
        if (it == tags_.rend()) {
            return;
        }
        std::shared_ptr<TimelineBookmarkMirror> mirror = *it;
        // A reverse iterator's `base()` points one element past the one it names, so it is
        // advanced first. For the last of 3 bookmarks this gives the forward position 2.
        tags_.erase(std::next(it).base());
        if (agent_ != nullptr) {
            agent_->timelineRemoveTag(this, mirror.get());
        }
    }
}

void TimelineWrapper::orderTrack() {
    if (timeline_ != nullptr) {
        orderTrack(TrackOrder(timeline_));
    }
}

// A track's engine index is its position among the timeline's children (the index the engine stores
// equals it once the engine renumbered its tracks; the position holds also before that).
void TimelineWrapper::orderTrack(const std::vector<const GraphicItem*>& engineOrder) {
    struct Move {
        uint64_t from;
        uint64_t to;
        TimelineTrackMirror* src;
    };
    std::vector<Move> moves;
    // Each pass moves at most one wrapper; a consistent order settles within n * n passes.
    const size_t limit = tracks_.size() * tracks_.size() + 1;
    bool moved = true;
    for (size_t pass = 0; moved && pass < limit; ++pass) {
        moved = false;
        // `mirror` refers into this copy, so it stays valid while `tracks_` is changed below.
        const auto copy = tracks_;
        for (size_t current = 0; current < copy.size(); ++current) {
            const auto& mirror = copy[current];
            const int engineIndex = PositionIn(engineOrder, mirror->c_track());
            if (engineIndex < 0) {
                continue;
            }
            mirror->setIndex(engineIndex);
            const auto target = static_cast<size_t>(std::clamp<int>(engineIndex, 0, static_cast<int>(copy.size()) - 1));
            if (target != current) {
                tracks_.erase(tracks_.begin() + static_cast<std::ptrdiff_t>(current));
                tracks_.insert(tracks_.begin() + static_cast<std::ptrdiff_t>(target), mirror);
                moves.push_back({current, target, mirror.get()});
                // With mirrors A, B, C and the engine order C, A, B, the passes give B A C, then A
                // C B, then C A B, and the fourth finds nothing to move. The recorded moves are 0
                // to 1, 0 to 2 and 0 to 1.
                moved = true;
                // After a move the positions in the copy are out of date, so the next pass starts
                // from a fresh one.
                break;
            }
        }
    }
    // The indexes have been updated by now in any case. The agent hears of an order change only if
    // a mirror really moved.
    if (moves.empty() || agent_ == nullptr) {
        return;
    }
    agent_->timelineStartOrderTrack(this);
    for (const Move& move : moves) {
        // Each pair of positions refers to the list as the moves before it left it, so the
        // receiver must apply them in this order.
        agent_->timelineMoveTrack(this, move.src, static_cast<int64_t>(move.from), static_cast<int64_t>(move.to));
    }
    agent_->timelineEndOrderTrack(this);
}

void TimelineWrapper::postDataChanged(QObject* sender, int reason) {
    QVariantMap info;
    // Reason 0 means that no reason is given, and the key is then left out. Receivers must expect
    // its absence and read the value as an unsigned 32-bit number.
    if (reason != 0) {
        info.insert(kReasonCodeKey, QVariant::fromValue(static_cast<uint32_t>(reason)));
    }
    NotificationCenter::defaultCenter().post(kTimelineDataDidChanged, sender, info);
}

// ---- state ----

bool TimelineWrapper::locked() const {
    // With no tracks this is true, since the test over an empty list finds nothing unlocked.
    return std::all_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t->locked(); });
}

double TimelineWrapper::duration() const {
    return timeline_ != nullptr ? timeline_->GetLength() : 0.0;
}

bool TimelineWrapper::batchingClip() const {
    return relay_->batching.load();
}

void TimelineWrapper::setBatchingClip(bool batching) {
    // This is the same flag the engine's batch status sets and clears, so the next batch event
    // overwrites a value given here.
    relay_->batching.store(batching);
}

void TimelineWrapper::setSubEditorOpened(bool opened) {
    // The new state is stored before the held flag is read, so a length change that arrives after
    // closing is reported directly. The exchange clears the flag in the same step, which keeps one
    // held change from being reported twice.
    subEditorOpened_.store(opened);
    // The length the sub-editor's changes left (a speed change lengthens the clip) reaches the
    // duration display once the sub-editor is closed.
    if (!opened && lengthChangeHeld_.exchange(false) && agent_ != nullptr) {
        agent_->timelineDurationDidChange(this, duration());
    }
}
