/*
 * Builds the tracks of a project, runs the undoable edits on them and turns the whole timeline
 * into JSON and back. An edit takes the lock, builds a command and hands it to the command
 * manager; when the lock is taken elsewhere the edit is refused, not queued. Tracks enter through
 * AddChild, which picks the position and title, and InsertChild, which registers their clips with
 * the resources they use. Reading goes through the creator registry filled in the constructor,
 * then resolves links with a uuid table that lives only for that read. After a batch of inserts or
 * removals ends, a status watcher recomputes the tracks whose length is marked dirty.
 */
#include "core/MainTimeline.h"

#include <cfloat>
#include <set>

#include "core/AudioTrack.h"
#include "core/BlockResource.h"
#include "core/CLog.h"
#include "core/GraphicItemHelper.h"
#include "core/ImageFileBlock.h"
#include "core/JsonMember.h"
#include "core/MediaFileBlock.h"
#include "core/OverlayTrack.h"
#include "core/StrFileBlock.h"
#include "core/SubtitleTrack.h"
#include "core/TMAudioEditorBookmark.h"
#include "core/TMResourceBookmark.h"
#include "core/TextEffectBlock.h"
#include "core/TimelineLockGuard.h"
#include "core/TitleBlock.h"
#include "core/TransitionBlock.h"
#include "core/VideoEffectBlock.h"
#include "core/VideoEffectConnectInfo.h"
#include "core/VideoEffectTrack.h"
#include "core/VideoTrack.h"
#include "timeline/AddTrackCmd.h"
#include "timeline/ChangeAttributeCmd.h"
#include "timeline/ChangeMainTrackHideCmd.h"
#include "timeline/ChangeMainTrackMuteCmd.h"
#include "timeline/ChangeMainTrackOpacityCmd.h"
#include "timeline/CutCmd.h"
#include "timeline/LayerOrderCmd.h"
#include "timeline/MainRemoveTrackCmd.h"
#include "timeline/MediaFileResource.h"
#include "timeline/PasteCmd.h"
#include "timeline/RemoveEmptyTrackCmd.h"

namespace {

// Indexed by ButtonId, so the order must follow the enum: entry 5, "paste", is BUTTON_PASTE. A new
// id needs its name at the same position, since the constructor loops over the whole id range.
constexpr const char* kButtonNames[] = {
    "delete",       "clip",         "clip all",    "copy",          "cut",
    "paste",        "video",        "audio",       "trans",         "veffect",
    "title",        "text",         "subtitle",    "overlay video", "disable_audio",
    "enable_audio", "detach_audio", "reset_audio", "adjust_speed",  "batch_transition",
};

// Rank of each track kind in the timeline's order; 0 for a class outside the table.
int KindRank(uint64_t typeId) {
    // The ranks drive InsertIndexFor: a lower rank stands nearer the front. A new track kind needs
    // its own rank here, otherwise it is treated as unknown and appended at the end.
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

// Tracks need no owner; the parameter is there only to fit the signature shared with the block
// creators. CreateSubItem accordingly passes null.
template <typename T>
GraphicItem* MakeTrack(GraphicItem* /*owner*/) {
    return new T();
}

// A block is built on its resource, so the owner must be a Resource. With a null owner or one of
// another class the cast fails and no block is made.
template <typename T>
GraphicItem* MakeBlock(GraphicItem* owner) {
    auto* resource = dynamic_cast<Resource*>(owner);
    return resource != nullptr ? new T(resource) : nullptr;
}

// One creator serves the main, overlay and audio tracks: the resource itself decides whether the
// clip becomes an image block or a media block.
GraphicItem* MakeMediaBlock(GraphicItem* owner) {
    auto* media = dynamic_cast<MediaFileResource*>(owner);
    if (media == nullptr) {
        return nullptr;
    }
    if (media->IsImage()) {
        return new ImageFileBlock(media);
    }
    return new MediaFileBlock(media);
}

template <typename T>
TMBookmark* MakeBookmark() {
    return new T();
}

// Guards the pointer below, which names the timeline constructed last, for as long as that one
// exists.
std::mutex g_currentTimelineMutex;
MainTimeline* g_currentTimeline = nullptr;

}  // namespace

// Leaves the operation buttons disabled and the creators registered, then makes this timeline the
// one used for uuid lookups. The lookup is global state, so constructing a second timeline
// redirects it to that one.
MainTimeline::MainTimeline(void* application, TrackBase::ResourceResolver resolver)
    : application_(application), resolver_(resolver) {
    TimelineLockGuard guard(*this, "MainTimeline", TIMELINE_LOCK_AUTO);
    GraphicItem::SetTypeName("MainTimeline");
    SetTitle("MainTimeline");
    // Relies on the ids running without gaps from BUTTON_DELETE (0) to BUTTON_BATCH_TRANSITION
    // (19), matching the 20 names.
    for (int id = BUTTON_DELETE; id <= BUTTON_BATCH_TRANSITION; ++id) {
        AddButton(id, kButtonNames[id], BUTTON_DISABLED);
    }
    RegisterCreators();
    std::lock_guard<std::mutex> current(g_currentTimelineMutex);
    g_currentTimeline = this;
    ConnectInfoBase::SetItemLookup(&MainTimeline::FindItemByUuid, this);
}

MainTimeline::~MainTimeline() {
    // The watchers go first, so that emptying the timeline below no longer calls back into an
    // object being destroyed.
    RemoveEventWatchers(nullptr, this);
    {
        std::lock_guard<std::mutex> current(g_currentTimelineMutex);
        // Only the current timeline may take the lookup down. If A is built, then B, destroying A
        // finds B registered here and leaves B's lookup working.
        if (g_currentTimeline == this) {
            g_currentTimeline = nullptr;
            ConnectInfoBase::SetItemLookup(nullptr, nullptr);
        }
    }
    MainTimeline::Clear();
}

// The keys are the type strings by which items are found again when a project is read; for tracks
// that is the "type" member CreateSubItem looks up. Renaming a key makes projects that carry the
// old string unreadable for that item.
void MainTimeline::RegisterCreators() {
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
    helper.RegisterCreator("SubtitleTrackSubtitleFileResource", &MakeBlock<StrFileBlock>);
    helper.RegisterBookmarkCreator("Bookmark", &MakeBookmark<TMBookmark>);
    helper.RegisterBookmarkCreator("ResourceBookmark", &MakeBookmark<TMResourceBookmark>);
    helper.RegisterBookmarkCreator("AudioEidotrMark", &MakeBookmark<TMAudioEditorBookmark>);
}

// ---- lock ----

bool MainTimeline::TryLock() {
    bool expected = false;
    // Acquire pairs with the release store in Unlock, so a new holder sees everything the previous
    // one wrote. The lock is not recursive: a second try fails even on the thread that holds it.
    return locked_.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void MainTimeline::Unlock() {
    // Nothing checks who holds the lock, so only the code whose TryLock succeeded may call this.
    locked_.store(false, std::memory_order_release);
}

bool MainTimeline::IsLocked() {
    // Finds out by briefly taking the lock itself. The answer describes that moment only; code
    // that wants to edit must use TryLock and keep the result, not ask here first.
    if (TryLock()) {
        Unlock();
        return false;
    }
    return true;
}

bool MainTimeline::SerializeForSave(rapidjson::Document& doc, rapidjson::Value& out) {
    if (!TryLock()) {
        FW_LOG(LOG_WARN, "%p: the timeline is being edited, the project is not saved",
               static_cast<void*>(this));
        return false;
    }
    // The value is allocated from doc's allocator, so doc must outlive out.
    out = Serialization(doc);
    Unlock();
    return true;
}

// ---- lookups ----

GraphicItem* MainTimeline::FindItemByUuid(const std::string& uuid, GraphicItem* timeline) {
    auto* main = dynamic_cast<MainTimeline*>(timeline);
    if (main == nullptr) {
        return nullptr;
    }
    // The table is filled and emptied within Deserialization, so outside the reading of links this
    // finds nothing and answers null.
    const auto it = main->uuidLookup_.find(uuid);
    return it != main->uuidLookup_.end() ? it->second : nullptr;
}

double MainTimeline::GetAllowedMinDuration(const BlockBase* block) {
    constexpr double kOneFrameMs = 33.333333333333336;
    constexpr double kTwoFramesMs = 66.66666666666667;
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
    // Registered before the tracks are added, so status changes are watched from the start.
    AddEventWatcher(&MainTimeline::OnTimelineStatus, GIET_STATUS_CHANGE, this);
    AddChild(new VideoTrack());
    AddChild(new OverlayTrack());
    // Only the value 1 selects the compact set of video, overlay and audio tracks; any other value
    // gives all five kinds.
    if (compactLayout_ == 1) {
        return AddChild(new AudioTrack());
    }
    AddChild(new VideoEffectTrack());
    AddChild(new AudioTrack());
    return AddChild(new SubtitleTrack());
}

// Finds the place behind the last track of the same or a lower rank, so a new track follows its
// own kind. With video (1), overlay (2) and audio (4) present, another overlay track gets index 2,
// a video-effect track also 2, and a subtitle track 3.
int MainTimeline::InsertIndexFor(const TrackBase* track) const {
    const int rank = KindRank(track->GetTypeid());
    if (rank == 0) {
        return GetChildCount();
    }
    int index = 0;
    while (index < GetChildCount()) {
        const int childRank = KindRank(GetChild(index)->GetTypeid());
        // Tracks of unknown kind count as standing behind all known ones, so the search stops at
        // the first of them.
        if (childRank == 0 || childRank > rank) {
            break;
        }
        ++index;
    }
    return index;
}

// Titles need to differ only among tracks of the same class. The bare type name is tried first,
// then the name with 1, 2 and so on; a number freed by a removed track is used again.
std::string MainTimeline::UniqueTitleFor(const TrackBase* track) const {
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

// When this returns false the item was not inserted and stays with the caller. That happens for
// null, for anything that is not a track and for a second main video track.
bool MainTimeline::AddChild(GraphicItem* item) {
    auto* track = dynamic_cast<TrackBase*>(item);
    if (track == nullptr) {
        return false;
    }
    // Index 0 is kept for the main video track, which goes in front of whatever is already there.
    int index = 0;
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
    // Titles read from a project or set by the caller are kept, even if another track has the same
    // one.
    if (track->GetTitle().empty()) {
        track->SetTitle(UniqueTitleFor(track));
    }
    InsertChild(index, track);
    // The new track has not seen earlier changes of the visible range, so it is given the current
    // one.
    const auto [visibleStart, visibleEnd] = GetVisibleRange();
    track->UpdateVisibleRange(false, visibleStart, visibleEnd);
    return true;
}

// Tells each resource which blocks use it, for the blocks the track already carries on entry.
// RemoveChildAt undoes exactly this, so a track that is removed and inserted again, as by undo and
// redo, keeps the record balanced.
void MainTimeline::InsertChild(int index, GraphicItem* item) {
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
    // Done while the track is still a child, before it is handed out, so no resource goes on
    // listing blocks that have left the timeline.
    for (int i = 0; i < track->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockResource*>(track->GetChild(i));
        if (block != nullptr && block->GetResource() != nullptr) {
            block->GetResource()->RemoveUsingBlock(block);
        }
    }
    return BlockBase::RemoveChildAt(index);
}

GraphicItem* MainTimeline::RemoveChild(GraphicItem* item) {
    const int index = IndexOfChild(item);
    // Goes through RemoveChildAt so that the resources are told here too; an item that is not a
    // child gives null.
    return index < 0 ? nullptr : RemoveChildAt(index);
}

bool MainTimeline::AddTrack(const std::string& trackTypeName) {
    return CallLocked("AddTrack", new AddTrackCmd(this, trackTypeName));
}

// Takes over the command in every case: it is deleted when the lock is refused, otherwise passed
// to the command manager. Callers build it before the lock is tried, so constructing a command
// must not yet change the timeline.
bool MainTimeline::CallLocked(const char* label, CBaseCommand* command) {
    TimelineLockGuard guard(*this, label, TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        delete command;
        return false;
    }
    // The guard lives until Call has returned, so the command runs entirely under the lock.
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
    return CallLocked("EnableTrack", new ChangeMainTrackHideCmd(track, hidden));
}

bool MainTimeline::BringToFront(BlockBase* block) {
    // The null test comes first and short-circuits, so no command is built for a missing block.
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
    // The event arrives both when a flag is set and when it is cleared. If the changed flag is
    // still present, the batch has just begun; work is done only once it is gone, so a batch of 50
    // inserts leads to one recalculation instead of 50.
    if ((changed & (GIS_BATCH_INSERT | GIS_BATCH_REMOVE)) == 0 || item->HasStatusFlag(changed)) {
        return;
    }
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
        if (track == nullptr || !track->IsLengthDirty()) {
            continue;
        }
        track->SetLengthDirty(false);
        // Packing moves the blocks of the video track, so it has to come before the length is
        // measured.
        if (auto* videoTrack = dynamic_cast<VideoTrack*>(track)) {
            videoTrack->PackBlocks();
        }
        track->RecalcLength();
    }
}

void MainTimeline::Clear() {
    // The button is disabled together with the copy buffer being emptied, as there is nothing left
    // to paste; Copy enables it again.
    SetButtonStatus(BUTTON_PASTE, BUTTON_DISABLED);
    clipboard_.Clear();
    playHeadMs_ = 0.0;
    TimelineBase::Clear();
}

// ---- JSON ----

GraphicItem* MainTimeline::CreateSubItem(const rapidjson::Value& element) {
    const rapidjson::Value* type = FindJsonMember(element, "type");
    if (type == nullptr || !type->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find track type");
        return nullptr;
    }
    // The registry also holds creators of other items, so the result is checked to be a track. A
    // null result ends in the same branch, where deleting null does nothing.
    GraphicItem* item = GraphicItemHelper::Instance().Create(type->GetString(), nullptr);
    auto* track = dynamic_cast<TrackBase*>(item);
    if (track == nullptr) {
        delete item;
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find track type %s", type->GetString());
        return nullptr;
    }
    // Set before the track is returned, so the resolver is in place when the caller goes on to
    // read the track's clips.
    track->SetResourceResolver(resolver_, application_);
    return track;
}

rapidjson::Value MainTimeline::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = TimelineBase::Serialization(doc);
    rapidjson::Value connect(rapidjson::kObjectType);
    for (const auto& [typeName, links] : connects_) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (ConnectInfoBase* link : links) {
            list.PushBack(link->Serialization(doc), allocator);
        }
        // The type name is copied into the document's allocator, while AddMember moves the list
        // and leaves the local value null. A type without links is written as an empty array,
        // which ReadConnects accepts even if it does not know the type.
        connect.AddMember(rapidjson::Value(typeName.c_str(), allocator), list, allocator);
    }
    object.AddMember("connect", connect, allocator);
    return object;
}

// The order matters: check the header, read the tracks, index their blocks by uuid, then read the
// links that refer to those blocks. A negative result means the timeline was not read completely;
// faulty links alone do not make it fail.
int MainTimeline::Deserialization(const rapidjson::Value& value) {
    AddEventWatcher(&MainTimeline::OnTimelineStatus, GIET_STATUS_CHANGE, this);
    // Opens the visible range to everything from 0 on, before any track exists.
    UpdateVisibleRange(false, 0.0, DBL_MAX);
    const rapidjson::Value* title = FindJsonMember(value, "title");
    const rapidjson::Value* type = FindJsonMember(value, "type");
    const rapidjson::Value* connect = FindJsonMember(value, "connect");
    // "connect" is required even for a project without links, which is why Serialization writes it
    // in every case.
    if (title == nullptr || type == nullptr || connect == nullptr) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find timeline data");
        return -1;
    }
    const char* titleText = title->IsString() ? title->GetString() : "";
    const char* typeText = type->IsString() ? type->GetString() : "";
    if (std::string(titleText) != "MainTimeline" || std::string(typeText) != "MainTimeline") {
        FW_LOG(LOG_ERROR, "Deserialization Error. Not find timeline data (%s:%s)", titleText, typeText);
        return -1;
    }
    const int result = TimelineBase::Deserialization(value);
    if (result < 0) {
        return result;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        GraphicItem* track = GetChild(i);
        track->SetModifiedCallback(GetModifiedCallback(), application_);
        for (int j = 0; j < track->GetChildCount(); ++j) {
            GraphicItem* block = track->GetChild(j);
            block->SetModifiedCallback(GetModifiedCallback(), application_);
            // Blocks without a uuid cannot be the end of a link and are left out. Should two share
            // one, the later replaces the earlier.
            if (!block->GetUuid().empty()) {
                uuidLookup_[block->GetUuid()] = block;
            }
        }
        if (auto* videoTrack = dynamic_cast<VideoTrack*>(track)) {
            for (TransitionBlock* transition : videoTrack->GetTransitions()) {
                transition->SetModifiedCallback(GetModifiedCallback(), application_);
            }
        }
    }
    ReadConnects(*connect);
    // The table holds bare pointers that would dangle once a block is deleted, so it is dropped as
    // soon as the links are made.
    uuidLookup_.clear();
    return 0;
}

// Tolerant by design of its returns: a malformed or unknown type is logged and skipped, and the
// remaining types are still read.
void MainTimeline::ReadConnects(const rapidjson::Value& connects) {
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
            // An empty list of an unknown type loses nothing, so it passes without a warning.
            if (!member.value.Empty()) {
                FW_LOG(LOG_WARN, "Deserialization Error. Unknown connect type %s", member.name.GetString());
            }
            continue;
        }
        for (const rapidjson::Value& element : member.value.GetArray()) {
            ConnectInfoBase* link = factory();
            link->Deserialization(element);
            // Connect needs the data just read, and registration follows it. A link that is
            // refused must be disconnected before it is deleted, or its blocks would still refer
            // to it.
            link->Connect();
            if (!RegisterConnect(link)) {
                link->Disconnect();
                delete link;
            }
        }
    }
}

// ---- edits of clips ----

AttributeEditGuard MainTimeline::BeginChangeAttribute(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock == nullptr || resourceBlock->GetAttribute() == nullptr) {
        return AttributeEditGuard();
    }
    // KEEP lets the lock outlive this scope when it was obtained. From here on, EndChangeAttribute
    // has to be reached for the timeline to become editable again.
    TimelineLockGuard lock(*this, "BeginChangeAttribute", TIMELINE_LOCK_KEEP);
    if (!lock.IsHeld()) {
        return AttributeEditGuard();
    }
    return AttributeEditGuard(this, resourceBlock, new ChangeAttributeCmd(this, resourceBlock));
}

bool MainTimeline::EndChangeAttribute(AttributeEditGuard& edit, bool cancel) {
    // Read before Release takes the command out of the guard.
    BlockResource* block = edit.GetBlock();
    ChangeAttributeCmd* command = edit.Release();
    // A closed guard holds no lock, so this returns before the releasing guard below is created;
    // otherwise it could free a lock taken by another edit.
    if (command == nullptr) {
        return false;
    }
    // Releases at the end of the scope, on each of the paths below, hence only after the command
    // has run or been reverted.
    TimelineLockGuard release(*this, "EndChangeAttribute", TIMELINE_LOCK_RELEASE);
    // Without a block there is nothing to commit or restore; the command is discarded and the lock
    // is still given back.
    if (block == nullptr) {
        delete command;
        return false;
    }
    if (cancel) {
        // The live changes are undone in steps: added and removed bookmarks first, then moved
        // ones, then the attribute. The command never reaches the command manager, so a cancelled
        // edit leaves no undo step.
        block->UndoBookmarkAddRemove();
        block->UndoBookmarkMoves();
        command->Revert();
        delete command;
        return true;
    }
    return GetCommandManager().Call(command);
}

void MainTimeline::Copy() {
    // A copy replaces the former content of the buffer instead of adding to it.
    clipboard_.Clear();
    clipboard_.CopyFrom(this);
    ClearButtonStatus(BUTTON_PASTE, BUTTON_DISABLED);
}

bool MainTimeline::Cut() {
    TimelineLockGuard guard(*this, "Cut", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    // The clips must be in the buffer before the command takes them off their tracks. Copy takes
    // no lock itself, so it can be called while this one is held.
    Copy();
    auto* command = new CutCmd(this);
    for (BlockBase* block : GetSelectedBlocks()) {
        command->AddBlock(block);
    }
    return GetCommandManager().Call(command);
}

bool MainTimeline::Paste(GraphicItem* target, double timeMs) {
    // The limit itself is allowed: 398 media clips on the tracks plus 2 in the buffer make 400 and
    // pass, while 3 in the buffer make 401 and are refused.
    uint64_t mediaFiles = clipboard_.GetMediaFileCount();
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const auto* track = dynamic_cast<const MainTrackBase*>(GetChild(i))) {
            mediaFiles += track->GetMediaFileCount();
        }
    }
    if (mediaFiles > kMaxMediaFileBlocks) {
        return false;
    }
    TimelineLockGuard guard(*this, "Paste", TIMELINE_LOCK_AUTO);
    if (!guard.IsHeld()) {
        return false;
    }
    // A null target and the DBL_MAX default are handed on as they are; choosing the track and the
    // time is left to the command.
    return GetCommandManager().Call(new PasteCmd(this, target, timeMs));
}
