/*
 * Builds and edits the main timeline: tracks in kind order, buttons that follow the selection and
 * play-head, JSON reading and writing, and drag gestures. An operation takes the timeline lock
 * through TimelineLockGuard, builds a command and hands it to the command manager. A gesture keeps
 * the lock from its opening call to its drop or leave, with its progress in drag_, drop_ or
 * trackDrag_. Reading fills a temporary uuid table through which links find their clips. Status
 * changes of the timeline itself set off postponed packing, length and button updates.
 */
#include "model/MainTimeline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "attr/MediaAttribute.h"
#include "model/AddResourceBlocks.h"
#include "model/AudioTrack.h"
#include "model/BlockResource.h"
#include "base/CLog.h"
#include "model/DragBlocks.h"
#include "model/GraphicItemHelper.h"
#include "model/ImageFileBlock.h"
#include "base/JsonMember.h"
#include "model/MainBlockArray.h"
#include "model/MediaFileBlock.h"
#include "edit/MoveTrackCmd.h"
#include "model/OverlayTrack.h"
#include "model/StrFileBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TMAudioEditorBookmark.h"
#include "model/TMResourceBookmark.h"
#include "model/TextEffectBlock.h"
#include "model/TimelineLockGuard.h"
#include "model/TitleBlock.h"
#include "model/TrackDragState.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "edit/AddResourceBlockCmd.h"
#include "edit/AddTrackCmd.h"
#include "edit/AddTransitionBlockCmd.h"
#include "edit/BatchTransitionCmd.h"
#include "edit/BlockClipCmd.h"
#include "edit/CommandSequenceCmd.h"
#include "edit/BlockRemoveCmd.h"
#include "edit/ChangeAttributeCmd.h"
#include "edit/ChangeMainTrackHideCmd.h"
#include "edit/ChangeMainTrackMuteCmd.h"
#include "edit/ChangeMainTrackOpacityCmd.h"
#include "edit/ChangeResourceCmd.h"
#include "edit/CutCmd.h"
#include "edit/DetachAudioCmd.h"
#include "edit/LayerOrderCmd.h"
#include "edit/MainBlockTrimeCmd.h"
#include "edit/MainRemoveTrackCmd.h"
#include "resource/MediaFileResource.h"
#include "edit/MoveBlockCmd.h"
#include "edit/PasteCmd.h"
#include "edit/RemoveEmptyTrackCmd.h"
#include "edit/ResetAudioCmd.h"
#include "edit/RippleDeleteCmd.h"
#include "edit/SetPlayDurationCmd.h"
#include "edit/TickVideoEffectCmd.h"

namespace {

// The constructor indexes this table with the ids from BUTTON_DELETE to BUTTON_BATCH_TRANSITION,
// so an entry's position is its button id and the two must change together.
constexpr const char* kButtonNames[] = {
    "delete",       "clip",         "clip all",    "copy",          "cut",
    "paste",        "video",        "audio",       "trans",         "veffect",
    "title",        "text",         "subtitle",    "overlay video", "disable_audio",
    "enable_audio", "detach_audio", "reset_audio", "adjust_speed",  "batch_transition",
};

// Rank of each track kind in the timeline's order; 0 for a class outside the table.
int KindRank(uint64_t typeId) {
    // InsertIndexFor sorts by these ranks. A track class without a case here gets 0: it is
    // appended at the end, and it stops the scan for tracks added later.
    switch (typeId) {
        case VideoTrack::kTypeId:
            return 1;
        case OverlayTrack::kTypeId:
            return 2;
        case VideoEffectTrack::kTypeId:
            return 3;
        case AudioTrack::kTypeId:
            return 4;
        case SubtitleTrack::kTypeId:
            return 5;
        default:
            return 0;
    }
}

// The owner parameter is unused but keeps the signature that the registry's ItemCreator requires.
template <typename T>
GraphicItem* MakeTrack(GraphicItem* /*owner*/) {
    return new T();
}

template <typename T>
GraphicItem* MakeBlock(GraphicItem* owner) {
    // A null owner, or one that is no Resource, fails the cast and gives null, since these blocks
    // cannot be built without a resource.
    auto* resource = dynamic_cast<Resource*>(owner);
    return resource != nullptr ? new T(resource) : nullptr;
}

GraphicItem* MakeMediaBlock(GraphicItem* owner) {
    auto* media = dynamic_cast<MediaFileResource*>(owner);
    if (media == nullptr) {
        return nullptr;
    }
    // Pictures and other media share one registered name, so the block class is chosen here from
    // the resource.
    if (media->IsImage()) {
        return new ImageFileBlock(media);
    }
    return new MediaFileBlock(media);
}

template <typename T>
TMBookmark* MakeBookmark() {
    return new T();
}

// Guards the pointer to the timeline constructed last, which the destructor compares with itself.
std::mutex g_currentTimelineMutex;
MainTimeline* g_currentTimeline = nullptr;

}  // namespace

MainTimeline::MainTimeline(void* application, TrackBase::ResourceResolver resolver)
    : application_(application), resolver_(resolver) {
    TimelineLockGuard guard(*this, "MainTimeline", TIMELINE_LOCK_AUTO);
    GraphicItem::SetTypeName("MainTimeline");
    SetTitle("MainTimeline");
    // Buttons start disabled. The Refresh methods enable them as selection and play-head allow;
    // Copy enables paste.
    for (int id = BUTTON_DELETE; id <= BUTTON_BATCH_TRANSITION; ++id) {
        AddButton(id, kButtonNames[id], BUTTON_DISABLED);
    }
    // Runs for each timeline constructed. The registry ignores a name it already has, so a second
    // timeline changes nothing there.
    RegisterCreators();
    std::lock_guard<std::mutex> current(g_currentTimelineMutex);
    // The newest timeline takes over both the current pointer and the uuid lookup of links, so
    // links read from now on are resolved against this one.
    g_currentTimeline = this;
    ConnectInfoBase::SetItemLookup(&MainTimeline::FindItemByUuid, this);
}

MainTimeline::~MainTimeline() {
    // A gesture still running puts its items back while the tracks exist.
    drag_.reset();
    drop_.reset();
    trackDrag_.reset();
    RemoveEventWatchers(nullptr, this);
    {
        std::lock_guard<std::mutex> current(g_currentTimelineMutex);
        // A newer timeline may have taken over the pointer and the link lookup; in that case both
        // stay as they are.
        if (g_currentTimeline == this) {
            g_currentTimeline = nullptr;
            ConnectInfoBase::SetItemLookup(nullptr, nullptr);
        }
    }
    // ClearContents is used in place of Clear because Clear would also refresh the buttons.
    ClearContents();
}

void MainTimeline::RegisterCreators() {
    // A block's key is its track's type name followed by its resource's type name, as in
    // "AudioTrack" + "MediaFileResource". GetDropTracks builds the same key to ask whether a track
    // can take an item, so a pair registered here also becomes a possible drop, subject to the
    // further tests there.
    GraphicItemHelper& helper = GraphicItemHelper::Instance();
    helper.RegisterCreator("MainVideoTrack", &MakeTrack<VideoTrack>);
    helper.RegisterCreator("OverlayTrack", &MakeTrack<OverlayTrack>);
    helper.RegisterCreator("VideoEffectTrack", &MakeTrack<VideoEffectTrack>);
    helper.RegisterCreator("AudioTrack", &MakeTrack<AudioTrack>);
    helper.RegisterCreator("SubtitleTrack", &MakeTrack<SubtitleTrack>);
    helper.RegisterCreator("MainVideoTrackMediaFileResource", &MakeMediaBlock);
    helper.RegisterCreator("MainVideoTrackVideoTransiResource", &MakeBlock<TransitionBlock>);
    helper.RegisterCreator("MainVideoTrackTitleResource", &MakeBlock<TitleBlock>);
    helper.RegisterCreator("OverlayTrackMediaFileResource", &MakeMediaBlock);
    helper.RegisterCreator("OverlayTrackTitleResource", &MakeBlock<TitleBlock>);
    helper.RegisterCreator("VideoEffectTrackVideoEffectResource", &MakeBlock<VideoEffectBlock>);
    helper.RegisterCreator("AudioTrackMediaFileResource", &MakeMediaBlock);
    helper.RegisterCreator("SubtitleTrackTextEffectResource", &MakeBlock<TextEffectBlock>);
    // Titles are not placed on a text track (no drop or move goes there), but a project that
    // already holds one there reads it back, so that it is shown and can be deleted.
    helper.RegisterCreator("SubtitleTrackTitleResource", &MakeBlock<TitleBlock>);
    helper.RegisterCreator("SubtitleTrackSubtitleFileResource", &MakeBlock<StrFileBlock>);
    helper.RegisterBookmarkCreator("Bookmark", &MakeBookmark<TMBookmark>);
    helper.RegisterBookmarkCreator("ResourceBookmark", &MakeBookmark<TMResourceBookmark>);
    // Project files refer to this kind by the exact spelling, so the key cannot change without
    // losing the bookmarks already stored.
    helper.RegisterBookmarkCreator("AudioEidotrMark", &MakeBookmark<TMAudioEditorBookmark>);
}

// ---- lock ----

bool MainTimeline::TryLock() {
    // Does not wait and is not recursive: a second call fails while the flag is set, even on the
    // same thread. The acquire pairs with the release in Unlock, so that a new holder sees the
    // edits of the previous one.
    bool expected = false;
    return locked_.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void MainTimeline::Unlock() {
    locked_.store(false, std::memory_order_release);
}

void MainTimeline::AddOperationListener(OperationListener listener, void* user) {
    if (listener == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(operationListenersLock_);
    // A pair added twice is called twice; RemoveOperationListener erases both entries at once.
    operationListeners_.emplace_back(listener, user);
}

void MainTimeline::RemoveOperationListener(OperationListener listener, void* user) {
    std::lock_guard<std::mutex> guard(operationListenersLock_);
    std::erase(operationListeners_, std::make_pair(listener, user));
}

void MainTimeline::NotifyOperation(bool begins) {
    std::vector<std::pair<OperationListener, void*>> listeners;
    {
        std::lock_guard<std::mutex> guard(operationListenersLock_);
        // The list is copied under its lock and called without it, so a listener may add or remove
        // listeners without deadlock. One removed by another thread meanwhile can still get this
        // call.
        listeners = operationListeners_;
    }
    for (const auto& [listener, user] : listeners) {
        listener(user, begins);
    }
}

bool MainTimeline::IsLocked() {
    // Tests the flag by taking and releasing it. The answer may be out of date by the time the
    // caller reads it, so code that goes on to edit must take the lock itself.
    if (TryLock()) {
        Unlock();
        return false;
    }
    return true;
}

void MainTimeline::Undo() {
    TimelineLockGuard guard(*this, "Undo", TIMELINE_LOCK_AUTO);
    // A running drag keeps the lock, so undo is refused, not queued, until the gesture is dropped
    // or left.
    if (!guard.IsHeld()) {
        FW_LOG(LOG_WARN, "%p: the timeline is being edited, undo refused", static_cast<void*>(this));
        return;
    }
    TimelineBase::Undo();
}

void MainTimeline::Redo() {
    TimelineLockGuard guard(*this, "Redo", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        FW_LOG(LOG_WARN, "%p: the timeline is being edited, redo refused", static_cast<void*>(this));
        return;
    }
    TimelineBase::Redo();
}

bool MainTimeline::SerializeForSave(rapidjson::Document& doc, rapidjson::Value& out) {
    // On refusal `out` is left untouched, so the caller must look at the result before writing
    // anything.
    if (!TryLock()) {
        FW_LOG(LOG_WARN, "%p: the timeline is being edited, the project is not saved",
               static_cast<void*>(this));
        return false;
    }
    out = Serialization(doc);
    Unlock();
    return true;
}

// ---- lookups ----

GraphicItem* MainTimeline::FindItemByUuid(const std::string& uuid, GraphicItem* timeline) {
    // The table is filled during Deserialization and emptied at its end, so this finds items while
    // links are being read and gives null afterwards.
    auto* main = dynamic_cast<MainTimeline*>(timeline);
    if (main == nullptr) {
        return nullptr;
    }
    const auto it = main->uuidLookup_.find(uuid);
    return it != main->uuidLookup_.end() ? it->second : nullptr;
}

double MainTimeline::GetAllowedMinDuration(const BlockBase* block) {
    constexpr double kOneFrameMs = 33.333333333333336;
    constexpr double kTwoFramesMs = 66.66666666666667;
    // The floor is one frame at 30 frames per second (1000 / 30 = 33.33 ms). It doubles for a clip
    // with both an in- and an out-transition, and for a transition that joins two clips. A clip
    // with a single transition keeps the one-frame floor, and so does a null block, which fails
    // both casts.
    if (const auto* able = dynamic_cast<const AbleVideoTrackBlock*>(block)) {
        if (able->GetInTransition() != nullptr && able->GetOutTransition() != nullptr) {
            return kTwoFramesMs;
        }
    }
    if (const auto* transition = dynamic_cast<const TransitionBlock*>(block)) {
        if (transition->GetFromBlock() != nullptr && transition->GetToBlock() != nullptr) {
            return kTwoFramesMs;
        }
    }
    return kOneFrameMs;
}

// ---- tracks ----

bool MainTimeline::InitDefaultTracks() {
    // Without this watcher the end of a batch insert, layout pass or select-all would not reach
    // OnTimelineStatus. Deserialization registers the same one for a timeline read from a project.
    AddEventWatcher(&MainTimeline::OnTimelineStatus, GIET_STATUS_CHANGE, this);
    AddChild(new VideoTrack());
    AddChild(new OverlayTrack());
    // The compact layout stops at three tracks, leaving out the effect and subtitle tracks.
    if (compactLayout_ == 1) {
        return AddChild(new AudioTrack());
    }
    AddChild(new VideoEffectTrack());
    AddChild(new AudioTrack());
    return AddChild(new SubtitleTrack());
}

int MainTimeline::InsertIndexFor(const TrackBase* track) const {
    // The new track goes behind the tracks of its own and lower ranks. With children ranked 1, 2,
    // 4 and a new overlay track (2), the scan passes 1 and 2 and stops at 4, giving index 2.
    const int rank = KindRank(track->GetTypeid());
    if (rank == 0) {
        return GetChildCount();
    }
    int index = 0;
    while (index < GetChildCount()) {
        const int childRank = KindRank(GetChild(index)->GetTypeid());
        if (childRank == 0 || childRank > rank) {
            break;
        }
        ++index;
    }
    return index;
}

std::string MainTimeline::UniqueTitleFor(const TrackBase* track) const {
    // Only tracks of the same class compete for a title. The first free number is taken: with the
    // base title and base + "2" in use, the result is base + "1".
    std::set<std::string> taken;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->GetTypeid() == track->GetTypeid()) {
            taken.insert(GetChild(i)->GetTitle());
        }
    }
    const std::string base = TimelineBase::GetTypeName(track);
    if (taken.count(base) == 0) {
        return base;
    }
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (taken.count(candidate) == 0) {
            return candidate;
        }
    }
}

bool MainTimeline::AddChild(GraphicItem* item) {
    auto* track = dynamic_cast<TrackBase*>(item);
    // A refused item is neither inserted nor deleted; it stays with the caller.
    if (track == nullptr) {
        return false;
    }
    int index = 0;
    // There is one main video track at most and it goes to index 0. Drag and
    // BatchTransitionSettings rely on that place, so keep other tracks from being inserted before
    // it.
    if (track->GetTypeid() == VideoTrack::kTypeId) {
        for (int i = 0; i < GetChildCount(); ++i) {
            if (GetChild(i)->GetTypeid() == VideoTrack::kTypeId) {
                FW_LOG(LOG_ERROR, "Video track already exists");
                return false;
            }
        }
    } else {
        index = InsertIndexFor(track);
    }
    if (track->GetTitle().empty()) {
        track->SetTitle(UniqueTitleFor(track));
    }
    InsertChild(index, track);
    // The track was not there when the visible range was last set, so it receives the current one
    // now.
    const auto [visibleStart, visibleEnd] = GetVisibleRange();
    track->UpdateVisibleRange(false, visibleStart, visibleEnd);
    return true;
}

void MainTimeline::InsertChild(int index, GraphicItem* item) {
    // A track can arrive with clips on it. Their resources keep track of the blocks that use them,
    // so the clips are signed in here and signed out in RemoveChildAt; the two loops must stay
    // matched.
    for (int i = 0; i < item->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockResource*>(item->GetChild(i));
        if (block != nullptr && block->GetResource() != nullptr) {
            block->GetResource()->AddUsingBlock(block);
        }
    }
    TimelineBase::InsertChild(index, item);
}

GraphicItem* MainTimeline::RemoveChildAt(int index) {
    GraphicItem* track = GetChild(index);
    if (track == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < track->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockResource*>(track->GetChild(i));
        if (block != nullptr && block->GetResource() != nullptr) {
            block->GetResource()->RemoveUsingBlock(block);
        }
    }
    return BlockBase::RemoveChildAt(index);
}

GraphicItem* MainTimeline::RemoveChild(GraphicItem* item) {
    // Goes through RemoveChildAt so that the resources are told on this path too; a stranger gives
    // null.
    const int index = IndexOfChild(item);
    return index < 0 ? nullptr : RemoveChildAt(index);
}

bool MainTimeline::AddTrack(const std::string& trackTypeName) {
    return CallLocked("AddTrack", new AddTrackCmd(this, trackTypeName));
}

bool MainTimeline::CallLocked(const char* label, CBaseCommand* command) {
    // Takes ownership of the command and deletes it when the lock is refused. The caller has
    // already built it by then, so the constructor of a command passed here runs even for a
    // refused edit and must not change the timeline.
    TimelineLockGuard guard(*this, label, TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        delete command;
        return false;
    }
    return GetCommandManager().Call(command);
}

bool MainTimeline::RemoveTrack() {
    return CallLocked("RemoveTrack", new MainRemoveTrackCmd(this));
}

bool MainTimeline::RemoveEmptyTrack() {
    return CallLocked("RemoveEmptyTrack", new RemoveEmptyTrackCmd(this));
}

bool MainTimeline::SetTrackOpacity(MainTrackBase* track, int32_t previousPercent, int32_t newPercent) {
    if (track == nullptr) {
        return false;
    }
    return CallLocked("SetTrackOpacity", new ChangeMainTrackOpacityCmd(track, previousPercent, newPercent));
}

bool MainTimeline::MuteTrack(MainTrackBase* track, bool mute) {
    if (track == nullptr) {
        return false;
    }
    return CallLocked("MuteTrack", new ChangeMainTrackMuteCmd(track, mute));
}

bool MainTimeline::EnableTrack(TrackBase* track, bool hidden) {
    if (track == nullptr) {
        return false;
    }
    // The flag is passed on as the hide state, so true asks for a hidden track, in spite of the
    // method's name.
    return CallLocked("EnableTrack", new ChangeMainTrackHideCmd(track, hidden));
}

bool MainTimeline::BringToFront(BlockBase* block) {
    // The null test comes first, so that no command is built for a missing block.
    return block != nullptr && CallLocked("BringToFront", new BringToFrontCmd(block));
}

bool MainTimeline::BringForward(BlockBase* block) {
    return block != nullptr && CallLocked("BringForward", new BringForwardCmd(block));
}

bool MainTimeline::SendBackward(BlockBase* block) {
    return block != nullptr && CallLocked("SendBackward", new SendBackwardCmd(block));
}

bool MainTimeline::SendToBack(BlockBase* block) {
    return block != nullptr && CallLocked("SendToBack", new SendToBackCmd(block));
}

void MainTimeline::OnTimelineStatus(GraphicItem* item, void* /*data*/, int /*event*/, void* user) {
    auto* timeline = static_cast<MainTimeline*>(user);
    const uint64_t changed = item->GetLastChangedStatus();
    // Acts when a flag goes off, not when it comes on. Setting GIS_BATCH_INSERT leaves the bit in
    // the status and returns here; clearing it lets the work below run once, after the batch.
    if (item->HasStatusFlag(changed)) {
        return;
    }
    // A layout pass moves clips under a play-head that stands still, so whether they can be split
    // has to be worked out again.
    if ((changed & GIS_LAYOUT) != 0) {
        timeline->RefreshClipButton();
        timeline->RefreshClipAllButton();
    }
    // AddSelectedBlock and RemoveSelectedBlock skip their refresh while this flag is set; this one
    // pass replaces a refresh per clip.
    if ((changed & GIS_SELECT_ALL) != 0) {
        timeline->RefreshSelectionButtons();
        timeline->RefreshAudioButtons();
        timeline->RefreshClipButton();
        timeline->RefreshClipAllButton();
    }
    if ((changed & (GIS_BATCH_INSERT | GIS_BATCH_REMOVE)) == 0) {
        return;
    }
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
        if (track == nullptr || !track->IsLengthDirty()) {
            continue;
        }
        // Tracks touched by the batch are marked dirty and settled here once. The main video track
        // is packed before its length is worked out, because packing moves the clips that the
        // length depends on.
        track->SetLengthDirty(false);
        if (auto* videoTrack = dynamic_cast<VideoTrack*>(track)) {
            videoTrack->PackBlocks();
        }
        track->RecalcLength();
    }
}

void MainTimeline::Clear() {
    ClearContents();
    // Nothing is selected any more: the buttons that follow the selection say so (a closed
    // project's selection must not leave its buttons enabled over the next, empty timeline).
    RefreshSelectionButtons();
    RefreshAudioButtons();
    RefreshClipButton();
    RefreshClipAllButton();
}

void MainTimeline::ClearContents() {
    // The gesture states go first: their destruction puts dragged items back into tracks, which
    // the base Clear below is about to delete.
    drag_.reset();
    drop_.reset();
    trackDrag_.reset();
    clipboard_.Clear();
    SetButtonStatus(BUTTON_PASTE, BUTTON_DISABLED);
    // Set directly, since SetPointerPosition would refresh buttons while the old clips are still
    // in place.
    playHeadMs_ = 0.0;
    TimelineBase::Clear();
}

// ---- JSON ----

GraphicItem* MainTimeline::CreateSubItem(const rapidjson::Value& element) {
    // A null return gives the base class no track for this element, so the reasons are logged
    // here, where the type name is known.
    const rapidjson::Value* type = FindJsonMember(element, "type");
    if (type == nullptr || !type->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find track type");
        return nullptr;
    }
    GraphicItem* item = GraphicItemHelper::Instance().Create(type->GetString(), nullptr);
    auto* track = dynamic_cast<TrackBase*>(item);
    if (track == nullptr) {
        // The registry also holds creators of blocks, so the name may belong to something other
        // than a track. Deleting null does nothing.
        delete item;
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find track type %s", type->GetString());
        return nullptr;
    }
    // Set before the track is handed back, so that the resolver is in place for the clips it reads
    // afterwards.
    track->SetResourceResolver(resolver_, application_);
    return track;
}

rapidjson::Value MainTimeline::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = TimelineBase::Serialization(doc);
    // Links are stored as an object with one array per type name. Deserialization rejects data
    // without "connect", so the member is written even when there are no links.
    rapidjson::Value connect(rapidjson::kObjectType);
    for (const auto& [typeName, links] : connects_) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (ConnectInfoBase* link : links) {
            list.PushBack(link->Serialization(doc), allocator);
        }
        connect.AddMember(rapidjson::Value(typeName.c_str(), allocator), list, allocator);
    }
    object.AddMember("connect", connect, allocator);
    return object;
}

int MainTimeline::Deserialization(const rapidjson::Value& value) {
    AddEventWatcher(&MainTimeline::OnTimelineStatus, GIET_STATUS_CHANGE, this);
    // AddChild passes the timeline's range to a new track, so a track added from here on starts
    // with all times in range.
    UpdateVisibleRange(false, 0.0, DBL_MAX);
    const rapidjson::Value* title = FindJsonMember(value, "title");
    const rapidjson::Value* type = FindJsonMember(value, "type");
    const rapidjson::Value* connect = FindJsonMember(value, "connect");
    if (title == nullptr || type == nullptr || connect == nullptr) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find timeline data");
        return -1;
    }
    const char* titleText = title->IsString() ? title->GetString() : "";
    const char* typeText = type->IsString() ? type->GetString() : "";
    // Both texts must equal what the constructor sets; a value that is no string was read as empty
    // and fails here too. Changing the constructor's title or type name would make stored projects
    // unreadable.
    if (std::string(titleText) != "MainTimeline" || std::string(typeText) != "MainTimeline") {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find timeline data (%s:%s)", titleText, typeText);
        return -1;
    }
    // Emptied before reading, so that the list names the clips left out of this project and not
    // those of an earlier one.
    droppedForTimes_.clear();
    const int result = TimelineBase::Deserialization(value);
    // A failed base reading returns before the uuid table is filled and before any link is read.
    if (result < 0) {
        return result;
    }
    constexpr double kStoredTimeToleranceMs = 0.5;
    bool relayOut = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        GraphicItem* track = GetChild(i);
        track->SetModifiedCallback(GetModifiedCallback(), application_);
        auto* mainTrack = dynamic_cast<MainTrackBase*>(track);
        const bool dropped = mainTrack != nullptr && mainTrack->TakeDroppedClips() > 0;
        relayOut = relayOut || dropped;
        // The main track is stored packed: a clip elsewhere has a start that cannot stand (after
        // a dropped clip, the track is packed anyway).
        auto* videoTrack = dropped ? nullptr : dynamic_cast<VideoTrack*>(track);
        double packedMs = 0.0;
        const bool mainVideo = dynamic_cast<VideoTrack*>(track) != nullptr;
        for (int j = 0; j < track->GetChildCount(); ++j) {
            GraphicItem* block = track->GetChild(j);
            auto* timed = dynamic_cast<BlockBase*>(block);
            bool corrected = timed != nullptr && timed->TakeTimesCorrected();
            const bool startImpossible = timed != nullptr && timed->TakeStartImpossible();
            if (!mainVideo && corrected && (startImpossible || timed->GetDuration() <= 0.0)) {
                // Off the packed main track a start no timeline can hold gives the item no place,
                // and a length nothing bounds back gives it no extent: it is left out, by name.
                FW_LOG(LOG_WARN, "the stored times of %s (%s) lie outside any timeline: it is left out",
                       block->GetTitle().c_str(), block->GetUuid().c_str());
                // The title is copied first because it goes with the clip. Deleting the clip also
                // detaches it from the track, so its successor moves to index j; stepping back
                // makes the loop visit that one next.
                droppedForTimes_.push_back(block->GetTitle());
                delete block;
                --j;
                relayOut = true;
                continue;
            }
            if (videoTrack != nullptr && timed != nullptr) {
                // packedMs is the sum of the lengths so far, which is where a packed clip must
                // start. After clips of 2000 and 3000 ms the third belongs at 5000: a stored start
                // of 5000.4 passes the 0.5 ms tolerance, while 5001 marks the track for a new
                // layout.
                corrected = corrected || std::fabs(timed->GetStart() - packedMs) > kStoredTimeToleranceMs;
                packedMs += timed->GetDuration();
            }
            if (corrected) {
                FW_LOG(LOG_WARN, "the stored times of clip %s (%s) could not stand: they are corrected",
                       block->GetTitle().c_str(), block->GetUuid().c_str());
                relayOut = true;
            }
            block->SetModifiedCallback(GetModifiedCallback(), application_);
            // ReadConnects resolves links through this table. A clip without a uuid cannot be
            // found by a link, and of two clips with the same uuid the later one wins.
            if (!block->GetUuid().empty()) {
                uuidLookup_[block->GetUuid()] = block;
            }
        }
        // Transitions are held apart from the track's children, so the loop above has not reached
        // them.
        if (auto* main = dynamic_cast<VideoTrack*>(track)) {
            for (TransitionBlock* transition : main->GetTransitions()) {
                transition->SetModifiedCallback(GetModifiedCallback(), application_);
            }
        }
    }
    // Links may join clips of different tracks, so they are read after the table holds the clips
    // of all tracks. It is emptied at once, since its raw pointers would outlive clips deleted
    // later.
    ReadConnects(*connect);
    uuidLookup_.clear();
    if (relayOut) {
        // Corrected or dropped clips: the main track closes up as after an edit, and the stored
        // track and timeline lengths give way to what the clips now span.
        for (int i = 0; i < GetChildCount(); ++i) {
            if (auto* videoTrack = dynamic_cast<VideoTrack*>(GetChild(i))) {
                videoTrack->PackBlocks();
            }
            if (auto* track = dynamic_cast<TrackBase*>(GetChild(i))) {
                track->RecalcLength();
            }
        }
    }
    return 0;
}

void MainTimeline::ReadConnects(const rapidjson::Value& connects) {
    // Faults in the link data are logged and skipped. They cost the links concerned, while the
    // tracks and clips already read are kept.
    if (!connects.IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid connect data");
        return;
    }
    for (const auto& member : connects.GetObject()) {
        const VideoEffectConnectInfo::Factory factory =
            VideoEffectConnectInfo::FindFactory(member.name.GetString());
        if (!member.value.IsArray()) {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid connect data (%s)", member.name.GetString());
            continue;
        }
        if (factory == nullptr) {
            // An unknown type with an empty list loses nothing, so it passes without a warning.
            if (!member.value.Empty()) {
                FW_LOG(LOG_WARN, "Deserialization Error. Unknown connect type %s", member.name.GetString());
            }
            continue;
        }
        for (const rapidjson::Value& element : member.value.GetArray()) {
            ConnectInfoBase* link = factory();
            link->Deserialization(element);
            link->Connect();
            // The timeline keeps a link it registers. A refused one is disconnected before it is
            // deleted, so that its clips do not keep a pointer to it.
            if (!RegisterConnect(link)) {
                link->Disconnect();
                delete link;
            }
        }
    }
}

// ---- track queries ----

VideoTrack* MainTimeline::GetMainVideoTrack() const {
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<VideoTrack*>(GetChild(i))) {
            return track;
        }
    }
    return nullptr;
}

uint64_t MainTimeline::GetMediaFileCount() const {
    uint64_t count = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const auto* track = dynamic_cast<const MainTrackBase*>(GetChild(i))) {
            count += track->GetMediaFileCount();
        }
    }
    return count;
}

std::vector<MainTrackBase*> MainTimeline::GetUseableAudioTracks() const {
    std::vector<MainTrackBase*> tracks;
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* track = dynamic_cast<MainTrackBase*>(GetChild(i));
        // Only audio tracks and the main video track qualify; hidden, muted and empty ones are
        // passed over.
        if (track == nullptr || track->HasStatusFlag(GIS_HIDDEN) || track->IsMute() ||
            track->GetChildCount() == 0 ||
            (track->GetTypeid() != AudioTrack::kTypeId && track->GetTypeid() != VideoTrack::kTypeId)) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* block = dynamic_cast<MediaFileBlock*>(track->GetChild(j));
            auto* media = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
            // Types 2 and 3 are the ones RefreshAudioButtons also treats as switchable audio. One
            // such clip is enough for the track, hence the break.
            if (media != nullptr && (media->getType() == 2 || media->getType() == 3)) {
                tracks.push_back(track);
                break;
            }
        }
    }
    return tracks;
}

bool MainTimeline::HaveEmptyTrack() const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* track = GetChild(i);
        // The main video track does not count even when it has no clips. GIS_NO_SELECT_ALL shares
        // its bit with GIS_LOCKED, so locked tracks are passed over too.
        if (track->GetTypeid() != VideoTrack::kTypeId && !track->HasStatusFlag(GIS_NO_SELECT_ALL) &&
            track->GetChildCount() == 0) {
            return true;
        }
    }
    return false;
}

// ---- selection and buttons ----

void MainTimeline::AddSelectedBlock(BlockBase* block) {
    TimelineBase::AddSelectedBlock(block);
    // During select-all the refresh waits for the flag to clear in OnTimelineStatus. The clip-all
    // button is not refreshed here because it does not depend on the selection.
    if (!HasStatusFlag(GIS_SELECT_ALL)) {
        RefreshSelectionButtons();
        RefreshAudioButtons();
        RefreshClipButton();
    }
}

void MainTimeline::RemoveSelectedBlock(BlockBase* block) {
    TimelineBase::RemoveSelectedBlock(block);
    if (!HasStatusFlag(GIS_SELECT_ALL)) {
        RefreshSelectionButtons();
        RefreshAudioButtons();
        RefreshClipButton();
    }
}

void MainTimeline::EnableButton(int id, bool enabled) {
    if (enabled) {
        ClearButtonStatus(id, BUTTON_DISABLED);
    } else {
        SetButtonStatus(id, BUTTON_DISABLED);
    }
}

namespace {

uint64_t TrackKindOf(const BlockBase* block) {
    const GraphicItem* parent = block != nullptr ? block->GetParent() : nullptr;
    // 0 stands for a block without a parent and matches none of the track kinds compared with it.
    return parent != nullptr ? parent->GetTypeid() : 0;
}

// The play-head lies strictly inside the clip's in- or out-transition.
bool InsideTransition(const BlockBase* block, double playHeadMs, bool endsIncluded) {
    const auto* able = dynamic_cast<const AbleVideoTrackBlock*>(block);
    if (able == nullptr) {
        return false;
    }
    for (const TransitionBlock* transition : {able->GetInTransition(), able->GetOutTransition()}) {
        if (transition == nullptr) {
            continue;
        }
        // For a transition from 1000 to 2000 and a play-head at 2000, the strict form answers
        // false and the inclusive one true. The button refreshes use the strict form, ClipAll the
        // inclusive one.
        const bool inside = endsIncluded
                                ? transition->GetStart() <= playHeadMs && playHeadMs <= transition->GetEnd()
                                : transition->GetStart() < playHeadMs && playHeadMs < transition->GetEnd();
        if (inside) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MainTimeline::RefreshSelectionButtons() {
    const std::vector<BlockBase*>& selected = GetSelectedBlocks();
    constexpr int kKindButtons[] = {BUTTON_VIDEO,   BUTTON_OVERLAY_VIDEO, BUTTON_AUDIO,
                                    BUTTON_VEFFECT, BUTTON_TRANS,         BUTTON_TITLE,
                                    BUTTON_TEXT,    BUTTON_SUBTITLE,      BUTTON_ADJUST_SPEED};
    if (selected.empty()) {
        for (int id : {BUTTON_DELETE, BUTTON_COPY, BUTTON_CUT, BUTTON_BATCH_TRANSITION}) {
            EnableButton(id, false);
        }
        for (int id : kKindButtons) {
            EnableButton(id, false);
        }
        return;
    }
    for (int id : {BUTTON_DELETE, BUTTON_COPY, BUTTON_CUT}) {
        EnableButton(id, true);
    }
    // One selected clip on the main track that lacks a transition on either side is enough to
    // offer the batch, even when the other selected clips have both.
    bool lacksTransition = false;
    for (BlockBase* block : selected) {
        const AbleVideoTrackBlock* able = block->AsVideoTrackBlock();
        if (able != nullptr && TrackKindOf(block) == VideoTrack::kTypeId &&
            (able->GetInTransition() == nullptr || able->GetOutTransition() == nullptr)) {
            lacksTransition = true;
            break;
        }
    }
    EnableButton(BUTTON_BATCH_TRANSITION, GetMainVideoTrack() != nullptr && lacksTransition);

    // The kind buttons describe one clip, so a multiple selection turns them off and skips the
    // tests below.
    if (selected.size() > 1) {
        for (int id : kKindButtons) {
            EnableButton(id, false);
        }
        return;
    }
    const BlockBase* block = selected.front();
    const uint64_t kind = TrackKindOf(block);
    const bool media = dynamic_cast<const MediaFileBlock*>(block) != nullptr;
    const bool image = dynamic_cast<const ImageFileBlock*>(block) != nullptr;
    // A picture gets the video button like a moving clip, but not the speed button. On an overlay
    // track the overlay button comes on in addition to the video one.
    if ((media || image) && (kind == VideoTrack::kTypeId || kind == OverlayTrack::kTypeId)) {
        EnableButton(BUTTON_VIDEO, true);
        if (kind == OverlayTrack::kTypeId) {
            EnableButton(BUTTON_OVERLAY_VIDEO, true);
        }
        EnableButton(BUTTON_ADJUST_SPEED, media);
    } else if (media && kind == AudioTrack::kTypeId) {
        EnableButton(BUTTON_AUDIO, true);
        EnableButton(BUTTON_ADJUST_SPEED, true);
    } else if (dynamic_cast<const VideoEffectBlock*>(block) != nullptr) {
        EnableButton(BUTTON_VEFFECT, true);
    } else if (dynamic_cast<const TransitionBlock*>(block) != nullptr) {
        EnableButton(BUTTON_TRANS, true);
    } else if (dynamic_cast<const TitleBlock*>(block) != nullptr) {
        EnableButton(BUTTON_TITLE, true);
    } else if (dynamic_cast<const TextEffectBlock*>(block) != nullptr) {
        EnableButton(BUTTON_TEXT, true);
    } else if (dynamic_cast<const StrFileBlock*>(block) != nullptr) {
        EnableButton(BUTTON_SUBTITLE, true);
    }
}

void MainTimeline::RefreshAudioButtons() {
    bool disableMark = false;
    bool enableMark = false;
    bool detachMark = false;
    bool resetMark = false;
    // With debug logging on, the loop runs to its end so that the owner of each selected block is
    // logged; otherwise it may stop early.
    const bool logged = CLogLevel() <= LOG_DEBUG;
    for (BlockBase* block : GetSelectedBlocks()) {
        const GraphicItem* track = block->GetParent();
        if (logged) {
            FW_LOG(LOG_DEBUG, "Owner type :%s", track != nullptr ? track->GetTypeName().c_str() : "");
        } else if (disableMark && enableMark && detachMark && resetMark) {
            break;  // every button on already: the rest cannot change them
        }
        if (TrackKindOf(block) != VideoTrack::kTypeId) {
            continue;
        }
        auto* media = dynamic_cast<MediaFileBlock*>(block);
        if (media == nullptr) {
            continue;
        }
        const auto* resource = dynamic_cast<const MediaFileResource*>(media->GetResource());
        auto* attribute = dynamic_cast<MediaAttribute*>(media->GetAttribute());
        // A main-track clip whose resource has no audio, or which has no media attribute, has no
        // say in the four buttons.
        if (resource == nullptr || (resource->GetMediaType() & MediaFileResource::MEDIA_AUDIO) == 0 ||
            attribute == nullptr) {
            continue;
        }
        const int type = attribute->getType();
        // The marks add up over the selection. One clip with its audio on and another with it off
        // turn on disable, detach and enable together; a clip of type 1 adds reset.
        if (type == 1) {
            resetMark = true;
        } else if (type == 2 || type == 3) {
            if (attribute->isAudioEnabled()) {
                disableMark = true;
                detachMark = true;
            } else {
                enableMark = true;
            }
        }
    }
    EnableButton(BUTTON_DISABLE_AUDIO, disableMark);
    EnableButton(BUTTON_ENABLE_AUDIO, enableMark);
    EnableButton(BUTTON_DETACH_AUDIO, detachMark);
    EnableButton(BUTTON_RESET_AUDIO, resetMark);
}

void MainTimeline::RefreshClipButton() {
    bool enabled = false;
    for (BlockBase* block : GetSelectedBlocks()) {
        auto* clip = dynamic_cast<BlockCanClip*>(block);
        // Within 0.001 ms of either end a split would leave a piece of practically no length, so
        // the clip does not count. One splittable clip is enough to enable the button.
        if (clip != nullptr && std::fabs(clip->GetStart() - playHeadMs_) > 0.001 &&
            std::fabs(clip->GetEnd() - playHeadMs_) > 0.001 && !InsideTransition(clip, playHeadMs_, false) &&
            clip->CanClipAt(playHeadMs_)) {
            enabled = true;
            break;
        }
    }
    EnableButton(BUTTON_CLIP, enabled);
}

void MainTimeline::RefreshClipAllButton() {
    bool enabled = false;
    // Unlike RefreshClipButton this looks at clips whether selected or not. A track searches its
    // own blocks around the play-head and asks this test about them, which spares a walk over all
    // its clips.
    const auto splits = [this](BlockBase* block) {
        auto* clip = dynamic_cast<BlockCanClip*>(block);
        return clip != nullptr && !InsideTransition(clip, playHeadMs_, false) && clip->CanClipAt(playHeadMs_);
    };
    for (int i = 0; i < GetChildCount() && !enabled; ++i) {
        GraphicItem* child = GetChild(i);
        if (const auto* track = dynamic_cast<const TrackBase*>(child)) {
            enabled = track->AnyBlockAround(playHeadMs_, splits);
            continue;
        }
        for (int j = 0; j < child->GetChildCount() && !enabled; ++j) {
            auto* block = dynamic_cast<BlockBase*>(child->GetChild(j));
            enabled = block != nullptr && block->GetStart() < playHeadMs_ && playHeadMs_ < block->GetEnd() && splits(block);
        }
    }
    EnableButton(BUTTON_CLIP_ALL, enabled);
}

void MainTimeline::SetPointerPosition(double timeMs) {
    const double clampedMs = std::max(0.0, timeMs);
    // Moves of up to 0.001 ms are dropped altogether: playHeadMs_ keeps its old value and the
    // buttons are not worked out again.
    if (std::fabs(clampedMs - playHeadMs_) > 0.001) {
        playHeadMs_ = clampedMs;
        RefreshClipButton();
        RefreshClipAllButton();
    }
}

// ---- editing operations ----

namespace {
constexpr double kTimeToleranceMs = 0.001;
}  // namespace

bool MainTimeline::TrimeStart(BlockBase* block, double deltaMs) {
    auto* trimmable = dynamic_cast<BlockCanTrime*>(block);
    if (trimmable == nullptr) {
        return false;
    }
    // A start cannot go below zero: for a clip at 300 ms a delta of -500 becomes -300. This comes
    // before the tolerance test, so pulling a clip that already starts at 0 further left ends as a
    // success with no command recorded.
    if (trimmable->GetStart() + deltaMs < 0.0) {
        deltaMs = -trimmable->GetStart();
    }
    if (std::fabs(deltaMs) <= kTimeToleranceMs) {
        return true;
    }
    TimelineLockGuard guard(*this, "TrimeStart", TIMELINE_LOCK_AUTO);
    return guard.IsHeld() && GetCommandManager().Call(new MainBlockTrimeCmd(this, trimmable, deltaMs, 0.0));
}

bool MainTimeline::TrimeEnd(BlockBase* block, double deltaMs) {
    // A change too small to matter succeeds before the class of the block is looked at, and
    // nothing is recorded.
    if (std::fabs(deltaMs) <= kTimeToleranceMs) {
        return true;
    }
    auto* trimmable = dynamic_cast<BlockCanTrime*>(block);
    if (trimmable == nullptr) {
        return false;
    }
    TimelineLockGuard guard(*this, "TrimeEnd", TIMELINE_LOCK_AUTO);
    return guard.IsHeld() && GetCommandManager().Call(new MainBlockTrimeCmd(this, trimmable, 0.0, deltaMs));
}

bool MainTimeline::Trime(BlockBase* block, double startDeltaMs, double endDeltaMs) {
    if (block == nullptr) {
        return false;
    }
    if (std::fabs(startDeltaMs) <= kTimeToleranceMs && std::fabs(endDeltaMs) <= kTimeToleranceMs) {
        return true;
    }
    TimelineLockGuard guard(*this, "Trime", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    if (auto* trimmable = dynamic_cast<BlockCanTrime*>(block)) {
        return GetCommandManager().Call(new MainBlockTrimeCmd(this, trimmable, startDeltaMs, endDeltaMs));
    }
    // A block that cannot be trimmed is moved instead. Only the start delta counts: a block at
    // 1000 ms with a delta of 200 goes to 1200, and the end delta is not used.
    auto* command = new MoveBlockCmd(this, true);
    command->AddBlockMove(dynamic_cast<TrackBase*>(block->GetParent()), block,
                          block->GetStart() + startDeltaMs);
    return GetCommandManager().Call(command);
}

void MainTimeline::Clip() {
    TimelineLockGuard guard(*this, "Clip", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return;
    }
    // The button's state serves as the permission to split, so it has to be current; play-head,
    // selection and layout changes refresh it.
    if (TestButtonStatus(BUTTON_CLIP, BUTTON_DISABLED)) {
        FW_LOG(LOG_WARN, "not editable");
        return;
    }
    std::vector<BlockCanClip*> blocks;
    for (BlockBase* block : GetSelectedBlocks()) {
        auto* clip = dynamic_cast<BlockCanClip*>(block);
        if (clip != nullptr && clip->CanClipAt(playHeadMs_)) {
            blocks.push_back(clip);
        }
    }
    CallClipCommand(blocks);
}

void MainTimeline::CallClipCommand(const std::vector<BlockCanClip*>& blocks) {
    // Without a splittable clip no command is issued, so the undo history gets no empty entry.
    if (blocks.empty()) {
        return;
    }
    auto* command = new BlockClipCmd(this, playHeadMs_);
    for (BlockCanClip* clip : blocks) {
        command->AddBlock(clip);
    }
    GetCommandManager().Call(command);
}

void MainTimeline::ClipAll() {
    TimelineLockGuard guard(*this, "ClipAll", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return;
    }
    if (TestButtonStatus(BUTTON_CLIP_ALL, BUTTON_DISABLED)) {
        FW_LOG(LOG_WARN, "not editable");
        return;
    }
    std::vector<BlockCanClip*> blocks;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* track = GetChild(i);
        // HasStatusFlag is true when either bit is set, so locked and hidden tracks are both left
        // whole.
        if (track->HasStatusFlag(GIS_NO_SELECT_ALL | GIS_HIDDEN)) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* clip = dynamic_cast<BlockCanClip*>(track->GetChild(j));
            // The play-head may not even touch the edge of a transition here, so a clip can be
            // left whole although the others are split.
            if (clip != nullptr && clip->CanClipAt(playHeadMs_) &&
                !InsideTransition(clip, playHeadMs_, true)) {
                blocks.push_back(clip);
            }
        }
    }
    CallClipCommand(blocks);
}

void MainTimeline::DetachAudio() {
    TimelineLockGuard guard(*this, "DetachAudio", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld() || TestButtonStatus(BUTTON_DETACH_AUDIO, BUTTON_DISABLED)) {
        return;
    }
    // The command is held by a unique_ptr because it may turn out to have nothing to do. It is
    // released to the manager once it has accepted a clip, and otherwise deleted on return.
    auto command = std::make_unique<DetachAudioCmd>(this);
    bool accepted = false;
    for (BlockBase* block : GetSelectedBlocks()) {
        auto* media = dynamic_cast<MediaFileBlock*>(block);
        auto* attribute = media != nullptr ? dynamic_cast<MediaAttribute*>(media->GetAttribute()) : nullptr;
        // AddBlock comes last in the test, so clips without audio switched on are not offered to
        // the command.
        if (attribute != nullptr && attribute->isAudioEnabled() && command->AddBlock(media)) {
            accepted = true;
        }
    }
    if (accepted) {
        GetCommandManager().Call(command.release());
    }
}

void MainTimeline::ResetAudio() {
    TimelineLockGuard guard(*this, "ResetAudio", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld() || TestButtonStatus(BUTTON_RESET_AUDIO, BUTTON_DISABLED)) {
        return;
    }
    auto command = std::make_unique<ResetAudioCmd>(this);
    bool accepted = false;
    for (BlockBase* block : GetSelectedBlocks()) {
        // Other than in DetachAudio, the attribute is not looked at here: the command itself
        // decides which media clips it takes.
        if (dynamic_cast<MediaFileBlock*>(block) != nullptr && command->AddBlock(block)) {
            accepted = true;
        }
    }
    if (accepted) {
        GetCommandManager().Call(command.release());
    }
}

void MainTimeline::RippleDelete(TrackBase* track, double timeMs) {
    TimelineLockGuard guard(*this, "RippleDelete", TIMELINE_LOCK_AUTO);
    // The main video track is excluded because it is kept packed and has no gaps to close. A track
    // that is not a child of this timeline is refused as well.
    if (!guard.IsHeld() || track == nullptr || IndexOfTrack(track) < 0 ||
        track->GetTypeid() == VideoTrack::kTypeId) {
        return;
    }
    GetCommandManager().Call(new RippleDeleteCmd(this, track, timeMs));
}

void MainTimeline::RippleDelete(int trackIndex, double timeMs) {
    // A child that is no track turns into null in the cast and is refused by the overload called.
    RippleDelete(dynamic_cast<TrackBase*>(GetChild(trackIndex)), timeMs);
}

void MainTimeline::RippleDelete(BlockBase* block) {
    if (block == nullptr) {
        return;
    }
    TimelineLockGuard guard(*this, "RippleDelete", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return;
    }
    // On the main video track a plain removal is used, as packing closes the gap; on other tracks
    // RippleDeleteCmd does the work.
    if (block->GetParent() != nullptr && block->GetParent()->GetTypeid() == VideoTrack::kTypeId) {
        auto* command = new BlockRemoveCmd(this);
        command->AddBlock(block);
        GetCommandManager().Call(command);
        return;
    }
    GetCommandManager().Call(new RippleDeleteCmd(this, block));
}

bool MainTimeline::CallCommond(CBaseCommand* command) {
    if (command == nullptr) {
        return false;
    }
    TimelineLockGuard guard(*this, "CallCommond", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        // The command belongs to this method from the call on, whatever the result, so the caller
        // must not use or delete it afterwards.
        delete command;
        return false;
    }
    return GetCommandManager().Call(command);
}

bool MainTimeline::ChangeRsource(BlockBase* block, Resource* resource) {
    auto* media = dynamic_cast<MediaFileBlock*>(block);
    auto* file = dynamic_cast<MediaFileResource*>(resource);
    if (media == nullptr || file == nullptr) {
        return false;
    }
    TimelineLockGuard guard(*this, "ChangeRsource", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    GetCommandManager().Call(new ChangeResourceCmd(this, media, file));
    return true;
}

bool MainTimeline::TickVideoEffect(VideoEffectConnectInfo* link, bool checked) {
    if (link == nullptr) {
        return false;
    }
    TimelineLockGuard guard(*this, "TickVideoEffect", TIMELINE_LOCK_AUTO);
    // The command is created after the lock test succeeds, so a refusal leaves nothing to delete.
    return guard.IsHeld() && GetCommandManager().Call(new TickVideoEffectCmd(link, checked));
}

bool MainTimeline::TickVideoEffect(VideoEffectBlock* block, bool ticked) {
    if (block == nullptr) {
        return false;
    }
    TimelineLockGuard guard(*this, "TickVideoEffect", TIMELINE_LOCK_AUTO);
    return guard.IsHeld() && GetCommandManager().Call(new TickVideoEffectBlockCmd(block, ticked));
}

void MainTimeline::SetPlayDuration(BlockBase* block, double startDeltaMs, double endDeltaMs) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock == nullptr) {
        if (block != nullptr) {
            FW_LOG(LOG_ERROR, "%s(%s) has no speed property", block->GetTitle().c_str(),
                   block->GetTypeName().c_str());
        }
        return;
    }
    TimelineLockGuard guard(*this, "SetPlayDuration", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return;
    }
    // Being a resource block is not enough: the block itself decides whether its speed can change,
    // and a refusal is logged by title.
    if (!resourceBlock->CanAdjustSpeed()) {
        FW_LOG(LOG_ERROR, "%s has no speed property", resourceBlock->GetTitle().c_str());
        return;
    }
    GetCommandManager().Call(new SetPlayDurationCmd(this, resourceBlock, startDeltaMs, endDeltaMs));
}

void MainTimeline::BatchTransition(const std::vector<Resource*>& transitions,
                                   const std::vector<Resource*>& favourites, int mode,
                                   GraphicItem* reference) {
    TimelineLockGuard guard(*this, "BatchTransition", TIMELINE_LOCK_AUTO);
    if (guard.IsHeld()) {
        GetCommandManager().Call(new BatchTransitionCmd(this, transitions, favourites, mode, reference));
    }
}

bool MainTimeline::BatchTransitionSettings(const std::vector<Resource*>& transitions,
                                           const std::vector<Resource*>& favourites, GraphicItem* reference,
                                           double transitionMs, double pictureMs, bool removeTransitions) {
    TimelineLockGuard guard(*this, "BatchTransition", TIMELINE_LOCK_AUTO);
    // AddChild keeps the main video track at index 0, so the first child is taken directly.
    // Without clips on it there is nothing to join, and the call fails.
    auto* main = dynamic_cast<VideoTrack*>(GetChild(0));
    if (!guard.IsHeld() || main == nullptr || main->GetChildCount() == 0) {
        return false;
    }
    // The manager receives the whole change as one command. Its steps are functions that make
    // their commands when called, so a step can measure what the earlier ones left behind.
    auto* sequence = new CommandSequenceCmd("batch transition settings");
    // The old transitions go first (all of them, or all but the reference that stays): they no
    // longer hold the pictures' lengths, and the new ones are fitted to the new lengths.
    sequence->AddStep([this, reference, removeTransitions]() -> CBaseCommand* {
        return new BatchTransitionCmd(this, {}, {}, BatchTransitionCmd::kModeRemove,
                                      removeTransitions ? nullptr : reference);
    });
    if (pictureMs > 0.0) {
        for (int i = 0; i < main->GetChildCount(); ++i) {
            auto* picture = dynamic_cast<ImageFileBlock*>(main->GetChild(i));
            if (picture == nullptr) {
                continue;
            }
            // Limits and current length are read inside the step. The picture is captured as a
            // plain pointer and must still exist when the step is called.
            sequence->AddStep([this, picture, pictureMs]() -> CBaseCommand* {
                double minMs = 0.0;
                double maxMs = 0.0;
                picture->GetEndTrimLimits(minMs, maxMs);
                // The wanted length becomes a change of the end, held within the trim limits. For
                // a picture of 5000 ms, a wanted 3000 and a lower limit of -1500, the change is
                // -1500 and the picture ends up 3500 ms long.
                const double delta = std::clamp(pictureMs - picture->GetDuration(), minMs, maxMs);
                if (std::fabs(delta) <= kTimeToleranceMs) {
                    // Null means that this picture needs no command, as its length is already
                    // right or cannot change.
                    return nullptr;
                }
                return new MainBlockTrimeCmd(this, picture, 0.0, delta);
            });
        }
    }
    if (!removeTransitions) {
        sequence->AddStep([this, transitions, favourites, reference, transitionMs]() -> CBaseCommand* {
            auto* batch = new BatchTransitionCmd(this, transitions, favourites, 1, reference);
            batch->SetTransitionDuration(transitionMs);
            return batch;
        });
    }
    return GetCommandManager().Call(sequence);
}

void MainTimeline::Delete() {
    TimelineLockGuard guard(*this, "Delete", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return;
    }
    auto* command = new BlockRemoveCmd(this);
    // The loop runs over a copy, so it stays valid should the selection change while blocks are
    // being added.
    for (BlockBase* block : std::vector<BlockBase*>(GetSelectedBlocks())) {
        command->AddBlock(block);
    }
    GetCommandManager().Call(command);
}

// ---- track reordering by drag ----

bool MainTimeline::TrackDrag(std::vector<int>& tracks) {
    // TIMELINE_LOCK_KEEP carries the lock beyond this call. TrackdragDrop or TrackLeave gives it
    // up under the same gesture id, so one of them has to follow.
    TimelineLockGuard guard(*this, "TrackDrag", TIMELINE_LOCK_KEEP, TIMELINE_GESTURE_TRACK_DRAG);
    tracks.clear();
    if (!guard.IsHeld()) {
        return false;
    }
    std::string kind;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* track = GetChild(i);
        if (!track->HasStatusFlag(GIS_SELECTED)) {
            continue;
        }
        // Tracks can be reordered only among their own kind, so a selection that mixes kinds is
        // refused.
        if (kind.empty()) {
            kind = track->GetTypeName();
        } else if (kind != track->GetTypeName()) {
            return false;
        }
    }
    if (kind.empty()) {
        return false;
    }
    if (trackDrag_ == nullptr) {
        trackDrag_ = std::make_unique<TrackDragState>(this);
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(GetChild(i));
        if (track == nullptr || track->GetTypeName() != kind) {
            continue;
        }
        // Unselected tracks of the kind are candidates as well, since theirs are the places a
        // dragged track can take. GIS_ARRAY marks the ones being dragged.
        const bool dragged = track->HasStatusFlag(GIS_SELECTED);
        if (dragged) {
            track->SetStatusFlag(GIS_ARRAY);
        }
        trackDrag_->AddCandidate(i, track, dragged);
    }
    tracks = trackDrag_->GetCandidates();
    return true;
}

bool MainTimeline::TrackDragUpdate(TrackBase* anchor, double y) {
    // Takes no lock, because the gesture opened by TrackDrag already holds it. Without such a
    // gesture there is no state and the update is refused.
    if (trackDrag_ == nullptr) {
        return false;
    }
    return trackDrag_->Update(anchor, y);
}

bool MainTimeline::TrackdragDrop() {
    TimelineLockGuard guard(*this, "TrackdragDrop", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_TRACK_DRAG);
    if (!guard.IsHeld()) {
        return false;  // another gesture holds the lock: its state is not ours to end
    }
    if (trackDrag_ == nullptr) {
        return false;
    }
    // Moving the state out empties trackDrag_ before the command runs, so the next drag starts
    // afresh whichever way this method returns.
    std::unique_ptr<TrackDragState> state = std::move(trackDrag_);
    if (!state->IsMoved()) {
        // A drop after a refused update records nothing: the initial order comes back, so that
        // the model never keeps a reorder that cannot be undone.
        state->Restore();
        return false;
    }
    // The records are copied before the state drops its own, and the copy goes to the command.
    const std::vector<TrackDragState::Record> records = state->GetRecords();
    state->ClearRecords();
    return GetCommandManager().Call(new MoveTrackCmd(this, records));
}

bool MainTimeline::TrackLeave() {
    TimelineLockGuard guard(*this, "TrackLeave", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_TRACK_DRAG);
    if (!guard.IsHeld()) {
        return false;  // another gesture holds the lock: its state is not ours to end
    }
    if (trackDrag_ == nullptr) {
        return false;
    }
    std::unique_ptr<TrackDragState> state = std::move(trackDrag_);
    // Leaving puts back the order the tracks had when the drag began, and no command is recorded.
    state->Restore();
    return true;
}

// ---- dragging clips and dropping library items ----

namespace {

constexpr uint64_t kTitleResourceTypeId = 0xc48451e65746421fULL;
constexpr uint64_t kTextEffectResourceTypeId = 0x29c97826994a70c6ULL;
constexpr uint64_t kSubtitleFileResourceTypeId = 0x751e18a73704f863ULL;

Resource* ResourceOfItem(const BlockBase* item) {
    const auto* block = dynamic_cast<const BlockResource*>(item);
    return block != nullptr ? block->GetResource() : nullptr;
}

std::string DropTypeName(const Resource* resource) {
    const std::string& name = resource->GetTypeName();
    // Titles count as media files here, so a title and a video can be dragged together and look
    // for the same creator key.
    return name == "TitleResource" ? std::string("MediaFileResource") : name;
}

// The kind of track a dropped array gets when no present track can take it; empty for none.
std::string NewTrackTypeFor(const MainBlockArray& array, const std::string& resourceTypeName) {
    if (resourceTypeName == "VideoEffectResource") {
        return "VideoEffectTrack";
    }
    if (resourceTypeName == "TextEffectResource" || resourceTypeName == "SubtitleFileResource") {
        return "SubtitleTrack";
    }
    if (resourceTypeName == "TitleResource") {
        return "OverlayTrack";
    }
    if (resourceTypeName != "MediaFileResource") {
        // The name is passed on as it stands. No track is registered under a resource's name, so
        // DragEnter gets null from the registry and refuses; a transition without a main track
        // ends this way.
        return resourceTypeName;
    }
    for (int i = 0; i < array.GetChildCount(); ++i) {
        const auto* media = dynamic_cast<const MediaFileResource*>(
            ResourceOfItem(dynamic_cast<const BlockBase*>(array.GetChild(i))));
        if (media == nullptr) {
            continue;
        }
        const int32_t flags = media->GetMediaType();
        // One item with a picture decides for an overlay track. A file with both image and audio
        // flags but no video does not count as a picture and goes on to the audio test.
        if ((flags & MediaFileResource::MEDIA_VIDEO) != 0 ||
            ((flags & MediaFileResource::MEDIA_IMAGE) != 0 &&
             (flags & MediaFileResource::MEDIA_AUDIO) == 0)) {
            return "OverlayTrack";
        }
        // Passes a file whose only flag of these two is audio. Audio with subtitles, or neither of
        // them, gives no track kind, and the drop is refused.
        if ((flags & (MediaFileResource::MEDIA_AUDIO | MediaFileResource::MEDIA_SUBTITLE)) !=
            MediaFileResource::MEDIA_AUDIO) {
            return "";
        }
    }
    return "AudioTrack";
}

}  // namespace

void MainTimeline::GetDropTracks(const std::vector<BlockBase*>& items, std::vector<int>& tracks) const {
    tracks.clear();
    std::string common;
    for (const BlockBase* item : items) {
        const Resource* resource = ResourceOfItem(item);
        if (resource == nullptr) {
            continue;
        }
        const std::string name = DropTypeName(resource);
        // The items must share one type name, because the name is half of the creator key. With
        // two different names the list stays empty.
        if (common.empty()) {
            common = name;
        } else if (name != common) {
            FW_LOG(LOG_WARN, "type1: %s    type2: %s", common.c_str(), name.c_str());
            return;
        }
    }
    // The flags start true and the items can only strike them out, so what is left suits the whole
    // group: one video clip and one sound-only file together leave neither the picture nor the
    // audio tracks.
    bool video = true;
    bool audio = true;
    bool subtitle = true;
    bool effect = true;
    for (BlockBase* item : items) {
        Resource* resource = ResourceOfItem(item);
        if (resource == nullptr) {
            // An item without a resource fits nowhere and so blocks the whole group.
            video = audio = subtitle = effect = false;
            continue;
        }
        const uint64_t typeId = resource->GetTypeid();
        const std::string& typeName = resource->GetTypeName();
        if (typeName == "VideoTransiResource" || typeId == kTitleResourceTypeId) {
            // A title is drawn over the picture: it goes to the main or an overlay track only.
            effect = subtitle = audio = false;
        } else if (typeName == "VideoEffectResource") {
            subtitle = audio = video = false;
        } else if (typeId == kTextEffectResourceTypeId || typeId == kSubtitleFileResourceTypeId) {
            video = audio = effect = false;
        } else if (const auto* media = dynamic_cast<const MediaFileResource*>(resource)) {
            const int32_t flags = media->GetMediaType();
            if ((flags & MediaFileResource::MEDIA_VIDEO) == 0 && !media->IsImage()) {
                video = false;
            }
            if ((flags & MediaFileResource::MEDIA_AUDIO) != 0) {
                // This cast cannot fail: ResourceOfItem found a resource, which it does only for a
                // BlockResource.
                auto* block = dynamic_cast<BlockResource*>(item);
                auto* attribute = dynamic_cast<MediaAttribute*>(block->GetAttribute());
                const int type = attribute != nullptr ? attribute->getType() : -1;
                // The attribute narrows what the file could do: type 1 rules out audio tracks and
                // type 2 rules out picture tracks. Without an attribute the value -1 matches
                // neither, and the file's flags decide alone.
                if (type == 1) {
                    audio = false;
                } else if (type == 2) {
                    video = false;
                }
            } else {
                audio = false;
            }
            if ((flags & MediaFileResource::MEDIA_SUBTITLE) == 0) {
                subtitle = false;
            }
        } else {
            FW_LOG(LOG_WARN, "unknown resource type : %s", typeName.c_str());
        }
    }
    const GraphicItemHelper& helper = GraphicItemHelper::Instance();
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* track = GetChild(i);
        // A track must pass two tests: a creator for its own name plus the shared resource type,
        // and the flag of its kind below. Transitions leave `video` on, yet overlay tracks drop
        // out here because no creator is registered for that pair.
        if (!helper.HasCreator(track->GetTypeName() + common) ||
            track->HasStatusFlag(GIS_NO_SELECT_ALL | GIS_HIDDEN)) {
            continue;
        }
        bool allowed = false;
        switch (track->GetTypeid()) {
            case VideoTrack::kTypeId:
            case OverlayTrack::kTypeId:
                allowed = video;
                break;
            case AudioTrack::kTypeId:
                allowed = audio;
                break;
            case SubtitleTrack::kTypeId:
                allowed = subtitle;
                break;
            case VideoEffectTrack::kTypeId:
                allowed = effect;
                break;
            default:
                break;
        }
        if (allowed) {
            tracks.push_back(i);
        }
    }
}

bool MainTimeline::Drag(std::vector<int>& tracks) {
    // The lock outlives this call and is given up by DragDrop or DragLeave.
    TimelineLockGuard guard(*this, "Drag", TIMELINE_LOCK_KEEP, TIMELINE_GESTURE_DRAG);
    tracks.clear();
    if (!guard.IsHeld()) {
        return false;
    }
    VideoTrack* mainTrack = GetMainVideoTrack();
    const auto isSelected = [](const AbleVideoTrackBlock* block) {
        return block != nullptr && block->GetOwner()->HasStatusFlag(GIS_SELECTED);
    };
    std::vector<TransitionBlock*> selectedTransitions;
    int enteringCount = 0;
    if (mainTrack != nullptr) {
        for (TransitionBlock* transition : mainTrack->GetTransitions()) {
            // A selected transition whose from-clip is also selected is passed over here. If only
            // its to-clip is selected it counts as entering the group, and with neither selected
            // it is being dragged by itself.
            if (!transition->HasStatusFlag(GIS_SELECTED) || isSelected(transition->GetFromBlock())) {
                continue;
            }
            if (isSelected(transition->GetToBlock())) {
                ++enteringCount;
            } else {
                selectedTransitions.push_back(transition);
            }
            transition->SaveRange();
        }
    }
    std::vector<BlockBase*> blocks;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* track = GetChild(i);
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* block = dynamic_cast<BlockBase*>(track->GetChild(j));
            if (block != nullptr && block->HasStatusFlag(GIS_SELECTED)) {
                blocks.push_back(block);
            }
        }
    }
    // Two drags are possible: clips with at most one transition entering them and none selected by
    // itself, or exactly one transition and no clips. Other mixtures are refused.
    if (selectedTransitions.empty() && !blocks.empty() && enteringCount <= 1) {
        GetDropTracks(blocks, tracks);
    } else if (selectedTransitions.size() == 1 && blocks.empty()) {
        // A transition can go only to the main video track, which stands at index 0.
        tracks.assign(1, 0);
    } else {
        FW_LOG(LOG_DEBUG, "selectedTransition %d", static_cast<int>(selectedTransitions.size()));
        FW_LOG(LOG_DEBUG, "blocks %d", static_cast<int>(blocks.size()));
        FW_LOG(LOG_DEBUG, "selectEnterTrans %d", enteringCount);
        return false;
    }
    if (drag_ == nullptr) {
        drag_ = std::make_unique<DragBlocks>(this);
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(GetChild(i));
        if (track == nullptr) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* block = dynamic_cast<BlockBase*>(track->GetChild(j));
            if (block == nullptr) {
                continue;
            }
            if (block->HasStatusFlag(GIS_SELECTED)) {
                block->SetStatusFlag(GIS_ARRAY);
                // Dragged clips are recorded with their track. The clips that stay on the main
                // track are noted too, because that track is packed and they shift as the dragged
                // ones leave and return; DropBlocks passes their noted starts to the command.
                drag_->AddRecord(track, block);
            } else if (track == mainTrack) {
                drag_->AddKeptBlock(block);
            }
        }
    }
    drag_->SortRecordsByStart();
    drag_->GetCandidates() = tracks;
    if (selectedTransitions.size() == 1) {
        selectedTransitions.front()->SetStatusFlag(GIS_ARRAY);
        drag_->SetTransition(selectedTransitions.front());
    }
    return true;
}

bool MainTimeline::DragEnter(MainBlockArray* array, std::vector<int>& tracks) {
    TimelineLockGuard guard(*this, "DragEnter", TIMELINE_LOCK_KEEP, TIMELINE_GESTURE_DRAG);
    tracks.clear();
    if (!guard.IsHeld() || array == nullptr || array->GetChildCount() == 0) {
        return false;
    }
    const std::string resourceTypeName = array->GetResourceTypeName();
    // The limit applies when the group holds more than pictures, and then the pictures in it count
    // as well. Reaching the limit exactly is still allowed.
    if (resourceTypeName == "MediaFileResource" && !array->IsAllImages() &&
        GetMediaFileCount() + static_cast<uint64_t>(array->GetChildCount()) > kMaxMediaFileBlocks) {
        return false;
    }
    UnselectAll();
    if (drop_ == nullptr) {
        drop_ = std::make_unique<AddResourceBlocks>(this, array);
    }
    std::vector<BlockBase*> items;
    for (int i = 0; i < array->GetChildCount(); ++i) {
        if (auto* item = dynamic_cast<BlockBase*>(array->GetChild(i))) {
            items.push_back(item);
        }
    }
    GetDropTracks(items, tracks);
    drop_->GetCandidates() = tracks;
    if (!tracks.empty()) {
        return true;
    }
    // No present track can take the items, so a track of a fitting kind is made for them.
    const std::string trackTypeName = NewTrackTypeFor(*array, resourceTypeName);
    GraphicItem* item =
        trackTypeName.empty() ? nullptr : GraphicItemHelper::Instance().Create(trackTypeName, nullptr);
    auto* track = dynamic_cast<MainTrackBase*>(item);
    // Not a track of the main kind: what was made is deleted and the state is dropped, so that no
    // half-begun drop is left behind.
    if (track == nullptr) {
        delete item;
        drop_.reset();
        return false;
    }
    // The new track joins the timeline while the drag is still running. An accepted drop keeps it;
    // DragLeave and a refused drop take it out again through GetNewTrack, so the state must know
    // of it.
    drop_->SetNewTrack(track);
    track->SetStatusFlag(GIS_ARRAY);
    AddChild(track);
    RenumberTracks();
    // The index is asked for after insertion, since AddChild places the track by kind and not at
    // the end.
    tracks.assign(1, IndexOfTrack(track));
    drop_->GetCandidates() = tracks;
    return true;
}

bool MainTimeline::DragMove(BlockBase* item, double y, double t) {
    // Positions left of the timeline's beginning count as 0.
    t = std::max(0.0, t);
    // Takes no lock, as the gesture holds it. A library drop comes first; within a drag, a
    // transition and clips are moved by different methods.
    if (drop_ != nullptr) {
        return drop_->Move(y, t);
    }
    if (drag_ == nullptr) {
        return false;
    }
    if (drag_->GetTransition() != nullptr) {
        return drag_->MoveTransition(y, t);
    }
    return drag_->MoveBlocks(item, y, t);
}

bool MainTimeline::DragDrop() {
    // The guard lives until this method returns, so the command of the drop still runs under the
    // gesture's lock.
    TimelineLockGuard guard(*this, "DragDrop", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_DRAG);
    if (!guard.IsHeld()) {
        return false;  // another gesture holds the lock: its state is not ours to end
    }
    if (drag_ != nullptr) {
        return DropBlocks();
    }
    if (drop_ != nullptr) {
        return DropLibraryItems();
    }
    return false;
}

namespace {

bool IsSubtitleFile(const GraphicItem* item) {
    if (dynamic_cast<const StrFileBlock*>(item) != nullptr) {
        return true;
    }
    // The class test covers a clip already placed; the resource's name covers a library item that
    // is still wrapped in the dragged array.
    const auto* block = dynamic_cast<const BlockResource*>(item);
    return block != nullptr && block->GetResource() != nullptr &&
           block->GetResource()->GetTypeName() == "SubtitleFileResource";
}

// On the text track a subtitle file shows its cues at the times the file gives them and its clip
// cannot be trimmed: a drop there that lays a subtitle file over another clip, or a clip over a
// subtitle file, would hold two texts at once that the row cannot show apart. Such a drop is refused.
bool DropOverlapsSubtitleFile(const MainBlockArray& array, const TrackBase* track) {
    if (dynamic_cast<const SubtitleTrack*>(track) == nullptr) {
        return false;
    }
    constexpr double kTouch = 0.5;  // ms: clips that meet do not overlap
    for (int i = 0; i < array.GetChildCount(); ++i) {
        const auto* dropped = dynamic_cast<const BlockBase*>(array.GetChild(i));
        if (dropped == nullptr) {
            continue;
        }
        // Times of the dropped items are relative to the array, so its start is added to get
        // timeline times.
        const double start = array.GetStart() + dropped->GetStart();
        const double end = start + dropped->GetDuration();
        for (int k = 0; k < track->GetChildCount(); ++k) {
            const auto* other = dynamic_cast<const BlockBase*>(track->GetChild(k));
            // The array may itself stand on the track during the drag and must not collide with
            // itself. Pairs without a subtitle file may overlap.
            if (other == nullptr || other == &array || (!IsSubtitleFile(dropped) && !IsSubtitleFile(other))) {
                continue;
            }
            // The common stretch is the earlier end minus the later start. For 1000 to 3000
            // against 2800 to 5000 it is 3000 - 2800 = 200 ms, and the drop is refused; against a
            // clip starting at 3000 it is 0 and the drop passes.
            if (std::min(end, other->GetEnd()) - std::max(start, other->GetStart()) > kTouch) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool MainTimeline::DropLibraryItems() {
    // Moving the state out ends the gesture on all paths; on a refusal its destructor does the
    // tidying up.
    std::unique_ptr<AddResourceBlocks> state = std::move(drop_);
    MainBlockArray* array = state->GetArray();
    if (DropOverlapsSubtitleFile(*array, state->GetTargetTrack())) {
        FW_LOG(LOG_INFO, "drop refused: a subtitle file would overlap another clip of the text track");
        if (MainTrackBase* newTrack = state->GetNewTrack()) {
            RemoveChild(newTrack);
            RenumberTracks();
        }
        return false;  // the state's destruction takes the array off, as a refused command's does
    }
    CBaseCommand* command = nullptr;
    // Only an array with a single transition takes the transition command. Its last alternative
    // tells AddResourceBlockCmd whether the target track was made for this drop.
    const auto* first =
        array->GetChildCount() == 1 ? dynamic_cast<const BlockResource*>(array->GetChild(0)) : nullptr;
    if (first != nullptr && first->GetResource() != nullptr &&
        first->GetResource()->GetTypeName() == "VideoTransiResource") {
        command = new AddTransitionBlockCmd(this, array);
    } else {
        command =
            new AddResourceBlockCmd(this, array, state->GetTargetTrack(), state->GetNewTrack() != nullptr);
    }
    MainTrackBase* newTrack = state->GetNewTrack();
    if (newTrack != nullptr) {
        // The drag mark comes off before the command runs, so that an accepted track does not stay
        // marked as being dragged.
        newTrack->ClearStatusFlag(GIS_ARRAY);
    }
    const bool result = GetCommandManager().Call(command);
    if (!result) {
        // A refused drop is put back as a leave would: the array leaves its track (and its gap on
        // the main video track), a track made for the drop goes, and nothing is recorded.
        if (newTrack != nullptr) {
            RemoveChild(newTrack);
            RenumberTracks();
        }
        return false;  // the state's destruction takes the array off and deletes the new track
    }
    // From here on the array is no longer the state's to take off, so destroying the state leaves
    // the accepted drop in place.
    state->DetachArray();
    state.reset();
    // A transition preview stands on the main video track without being one of its clips.
    if (auto* track = dynamic_cast<TrackBase*>(array->GetParent());
        track != nullptr && track->IndexOfChild(array) < 0) {
        track->RemoveChild(array);
    }
    return result;
}

bool MainTimeline::DropBlocks() {
    std::unique_ptr<DragBlocks> state = std::move(drag_);
    auto command = std::make_unique<MoveBlockCmd>(this, false);
    bool recordable = true;
    if (TransitionBlock* transition = state->GetTransition()) {
        // Dropped back on its own junction, the transition displaces itself: nothing to record.
        recordable = command->SetMainTrackMove(transition->GetOccupant(), transition);
    }
    if (recordable) {
        bool anyMoved = false;
        for (const auto& record : state->GetRecords()) {
            // AddBlockMove stands first in the test so that it runs for each record. With anyMoved
            // in front, the short circuit would skip the remaining clips after the first one that
            // moved.
            anyMoved =
                command->AddBlockMove(record->sourceTrack, record->block, record->initialStartMs) || anyMoved;
        }
        for (const auto& [block, startMs] : state->GetKeptBlocks()) {
            command->AddShiftedBlock(block, startMs);
        }
        // A drag of a transition alone has no clip records and stays recordable; a drag of clips
        // must have moved at least one.
        recordable = state->GetRecords().empty() || anyMoved;
    }
    if (!recordable) {
        // The clips become visible again before the state puts them back.
        for (const auto& record : state->GetRecords()) {
            record->block->ClearStatusFlag(GIS_HIDDEN);
        }
        return false;  // the state's destruction puts the clips back
    }
    for (const auto& record : state->GetRecords()) {
        record->block->ClearStatusFlag(GIS_ARRAY);
    }
    // Release keeps the state's destructor from putting the clips back. The state is gone before
    // the command runs, so the two do not both move the clips.
    state->Release();
    state.reset();
    return GetCommandManager().Call(command.release());
}

bool MainTimeline::DragLeave() {
    TimelineLockGuard guard(*this, "DragLeave", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_DRAG);
    if (!guard.IsHeld()) {
        return false;  // another gesture holds the lock: its state is not ours to end
    }
    if (drag_ != nullptr) {
        // Destroying the state puts the dragged clips back, so no command is needed.
        drag_.reset();
        return true;
    }
    if (drop_ != nullptr) {
        // The track made for the drop is taken out of the timeline first, because the state
        // deletes it when it is destroyed.
        if (MainTrackBase* track = drop_->GetNewTrack()) {
            RemoveChild(track);
            RenumberTracks();
        }
        drop_.reset();
        return true;
    }
    return false;
}

// ---- edits of clips ----

AttributeEditGuard MainTimeline::BeginChangeAttribute(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    // An empty guard tells the caller that no edit was opened; passing it on to EndChangeAttribute
    // is harmless and returns false.
    if (resourceBlock == nullptr || resourceBlock->GetAttribute() == nullptr) {
        return AttributeEditGuard();
    }
    TimelineLockGuard lock(*this, "BeginChangeAttribute", TIMELINE_LOCK_KEEP, TIMELINE_GESTURE_ATTRIBUTE);
    if (!lock.IsHeld()) {
        return AttributeEditGuard();
    }
    // The command is created as the edit opens and stays in the guard until EndChangeAttribute
    // either reverts it or hands it to the manager. The lock is kept for the same time.
    return AttributeEditGuard(this, resourceBlock, new ChangeAttributeCmd(this, resourceBlock));
}

bool MainTimeline::EndChangeAttribute(AttributeEditGuard& edit, bool cancel) {
    BlockResource* block = edit.GetBlock();
    ChangeAttributeCmd* command = edit.Release();
    // Without a command no edit was open, so the lock is not touched: it may belong to another
    // gesture.
    if (command == nullptr) {
        return false;
    }
    TimelineLockGuard release(*this, "EndChangeAttribute", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_ATTRIBUTE);
    // With no block left there is nothing to change or revert. The command is dropped, but the
    // guard above has already been set to give up the gesture's lock.
    if (block == nullptr) {
        delete command;
        return false;
    }
    if (cancel) {
        // Cancelling undoes the bookmark additions and removals, then the bookmark moves, and at
        // last the attribute. Nothing reaches the manager, so the undo history does not show the
        // edit.
        block->UndoBookmarkAddRemove();
        block->UndoBookmarkMoves();
        command->Revert();
        delete command;
        return true;
    }
    return GetCommandManager().Call(command);
}

void MainTimeline::Copy() {
    // Takes no lock of its own, which lets Cut call it while holding the lock; the lock is not
    // recursive.
    clipboard_.Clear();
    clipboard_.CopyFrom(this);
    ClearButtonStatus(BUTTON_PASTE, BUTTON_DISABLED);
}

bool MainTimeline::Cut() {
    TimelineLockGuard guard(*this, "Cut", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    // The clips are copied while they are still on the timeline, before the command takes them
    // off.
    Copy();
    auto* command = new CutCmd(this);
    for (BlockBase* block : GetSelectedBlocks()) {
        command->AddBlock(block);
    }
    return GetCommandManager().Call(command);
}

bool MainTimeline::PasteWouldExceedMediaLimit() const {
    // Compares the total after the paste, so a paste that just reaches the limit is allowed.
    return GetMediaFileCount() + clipboard_.GetMediaFileCount() > kMaxMediaFileBlocks;
}

bool MainTimeline::Paste(GraphicItem* target, double timeMs) {
    if (PasteWouldExceedMediaLimit()) {
        return false;
    }
    TimelineLockGuard guard(*this, "Paste", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    return GetCommandManager().Call(new PasteCmd(this, target, timeMs));
}
