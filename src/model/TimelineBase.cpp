/*
 * Holds together the edit history, the tracks, the selection, the bookmarks and the registered
 * links of one timeline. Edits run as commands through commandManager_, whose status reports
 * return to OnCommandStatus and become bits on the undo, redo and save buttons; the saved state is
 * read back from such a bit. The selection is a list with a map of positions, and both must change
 * together. Reading takes the children first, then numbers the tracks, and last takes the stored
 * length.
 */
#include "model/TimelineBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/CLog.h"
#include "model/ConnectInfoBase.h"
#include "edit/ElevateBookmarkCmd.h"
#include "base/JsonMember.h"
#include "edit/RemoveTrackCmd.h"
#include "model/TrackBase.h"

TimelineBase::TimelineBase() : BlockBase(DBL_MAX) {
    // The buttons must exist before the command listener is added, because a status change for an
    // unknown button id is ignored.
    AddButton(TIMELINE_BUTTON_REDO, "redo", BUTTON_DISABLED);
    AddButton(TIMELINE_BUTTON_UNDO, "undo", BUTTON_DISABLED);
    AddButton(TIMELINE_BUTTON_SAVE, "save", BUTTON_DISABLED);
    CommandManagerListener* listener = NewCommandManagerListener();
    listener->callback = &TimelineBase::OnCommandStatus;
    listener->user = this;
    commandManager_.AddListener(listener);
}

TimelineBase::~TimelineBase() {
    // The button listeners are dropped only afterwards, so a status raised while clearing still
    // finds them.
    TimelineBase::Clear();
    buttonListeners_.clear();
}

// ---- undo history and buttons ----

void TimelineBase::OnCommandStatus(void* user, int status) {
    auto* timeline = static_cast<TimelineBase*>(user);
    switch (status) {
        case CMS_REDO_AVAILABLE:
            timeline->ClearButtonStatus(TIMELINE_BUTTON_REDO, BUTTON_DISABLED);
            break;
        case CMS_REDO_EMPTY:
            timeline->SetButtonStatus(TIMELINE_BUTTON_REDO, BUTTON_DISABLED);
            break;
        case CMS_REDO_PUSHED:
        case CMS_UNDO_PUSHED:
            // A push on either stack counts as an edit and makes saving available. The relaxed add
            // keeps the count exact across threads but orders no other memory, so a reader cannot
            // conclude from it that the edited data is visible.
            timeline->editCount_.fetch_add(1, std::memory_order_relaxed);
            timeline->ClearButtonStatus(TIMELINE_BUTTON_SAVE, BUTTON_DISABLED);
            break;
        case CMS_UNDO_AVAILABLE:
            timeline->ClearButtonStatus(TIMELINE_BUTTON_UNDO, BUTTON_DISABLED);
            break;
        case CMS_UNDO_EMPTY:
            timeline->SetButtonStatus(TIMELINE_BUTTON_UNDO, BUTTON_DISABLED);
            break;
        case CMS_RESET: {
            // Walks a copy, so a callback may add or remove listeners without breaking the loop.
            // One removed midway is still called in this round.
            const std::vector<TimelineButtonListener> listeners = timeline->buttonListeners_;
            for (const TimelineButtonListener& listener : listeners) {
                if (listener.resetCallback != nullptr) {
                    listener.resetCallback(listener.user);
                }
            }
            break;
        }
        default:
            break;
    }
}

void TimelineBase::Undo() {
    if (commandManager_.CanUndo()) {
        commandManager_.Undo();
    }
}

void TimelineBase::Redo() {
    if (commandManager_.CanRedo()) {
        commandManager_.Redo();
    }
}

void TimelineBase::ResetUndoHistory() {
    commandManager_.Clear();
    // Comes after the clear, so that no status raised by clearing can leave the save button
    // enabled.
    SetButtonStatus(TIMELINE_BUTTON_SAVE, BUTTON_DISABLED);
}

void TimelineBase::MarkSaved() {
    SetButtonStatus(TIMELINE_BUTTON_SAVE, BUTTON_DISABLED);
}

bool TimelineBase::IsSaved() const {
    // There is no separate saved flag: disabling the save button for any other reason would also
    // read as saved.
    return TestButtonStatus(TIMELINE_BUTTON_SAVE, BUTTON_DISABLED);
}

void TimelineBase::AddButton(int id, const std::string& name, uint32_t status) {
    const auto it = buttons_.find(id);
    // The first registration of an id wins; a second one is logged and changes neither name nor
    // status.
    if (it != buttons_.end()) {
        FW_LOG(LOG_ERROR, "%s(%d) button already exists - new %s:%d", it->second.name.c_str(), it->first,
               name.c_str(), id);
        return;
    }
    buttons_[id] = Button{status, name};
    FW_LOG(LOG_DEBUG, "add %s button status: 0x%08X", name.c_str(), status);
}

void TimelineBase::NotifyButton(int id, uint32_t status) {
    const std::vector<TimelineButtonListener> listeners = buttonListeners_;
    for (const TimelineButtonListener& listener : listeners) {
        if (listener.statusCallback != nullptr) {
            // The last argument points into the local copy, so a callback must not keep it after
            // returning.
            listener.statusCallback(id, status, listener.user, &listener);
        }
    }
}

void TimelineBase::SetButtonStatus(int id, uint32_t bits) {
    const auto it = buttons_.find(id);
    // A bit that is already set ends the call, so repeated reports from the command manager do not
    // notify the listeners again.
    if (it == buttons_.end() || (it->second.status & bits) != 0) {
        return;
    }
    it->second.status |= bits;
    NotifyButton(id, it->second.status);
}

void TimelineBase::ClearButtonStatus(int id, uint32_t bits) {
    const auto it = buttons_.find(id);
    if (it == buttons_.end() || (it->second.status & bits) == 0) {
        return;
    }
    it->second.status &= ~bits;
    NotifyButton(id, it->second.status);
}

uint32_t TimelineBase::GetButtonStatus(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? 0xFFFFFFFFu : it->second.status;
}

bool TimelineBase::TestButtonStatus(int id, uint64_t bits) const {
    const auto it = buttons_.find(id);
    if (it == buttons_.end()) {
        // An unknown button answers as if all 32 status bits were set, in line with
        // GetButtonStatus. Bits above the lower 32 never match.
        return (bits & 0xFFFFFFFFULL) != 0;
    }
    return (it->second.status & bits) != 0;
}

void TimelineBase::AddButtonListener(void* user, ButtonStatusCallback statusCallback,
                                     ButtonResetCallback resetCallback) {
    // The user and both callbacks together identify a listener, so one user may register several
    // pairs. RemoveButtonListener drops all of them at once.
    const bool present =
        std::any_of(buttonListeners_.begin(), buttonListeners_.end(), [&](const TimelineButtonListener& l) {
            return l.user == user && l.statusCallback == statusCallback && l.resetCallback == resetCallback;
        });
    if (!present) {
        buttonListeners_.push_back({statusCallback, resetCallback, user});
    }
}

void TimelineBase::RemoveButtonListener(void* user) {
    std::erase_if(buttonListeners_, [user](const TimelineButtonListener& l) { return l.user == user; });
}

void TimelineBase::SetTypeName(uint64_t typeId, const std::string& name) {
    displayNames_[typeId] = name;
}

// A display name set for the type id takes precedence over the item's own type name.
std::string TimelineBase::GetTypeName(const GraphicItem* item) const {
    if (item == nullptr) {
        return "";
    }
    const auto it = displayNames_.find(item->GetTypeid());
    return it != displayNames_.end() ? it->second : item->GetTypeName();
}

// ---- tracks, selection, length ----

bool TimelineBase::RemoveTrack() {
    return commandManager_.Call(new RemoveTrackCmd(this));
}

void TimelineBase::AddSelectedBlock(BlockBase* block) {
    // The map gives each block its slot in the list. The size is taken before the push and counts
    // the gaps, so it is the very slot the block will get. A block already selected keeps its
    // place.
    if (block != nullptr && selectedAt_.emplace(block, selectedBlocks_.size()).second) {
        selectedBlocks_.push_back(block);
    }
}

void TimelineBase::RemoveSelectedBlock(BlockBase* block) {
    const auto listed = block != nullptr ? selectedAt_.find(block) : selectedAt_.end();
    if (listed == selectedAt_.end()) {
        return;
    }
    // A null is left in the slot so that the positions of later blocks stay right without shifting
    // them. The list is closed once gaps outnumber blocks: of 4 selected, removing the third
    // leaves 3 gaps against 1 block and closes it.
    selectedBlocks_[listed->second] = nullptr;
    selectedAt_.erase(listed);
    ++selectionGaps_;
    if (selectionGaps_ > selectedAt_.size()) {
        CloseSelectionGaps();
    }
}

// Closes the gaps first, so callers find no nulls. The reference is to the live list: a later
// removal can put a null in it, so a caller that changes the selection while looping needs a copy.
const std::vector<BlockBase*>& TimelineBase::GetSelectedBlocks() const {
    CloseSelectionGaps();
    return selectedBlocks_;
}

void TimelineBase::CloseSelectionGaps() const {
    if (selectionGaps_ == 0) {
        return;
    }
    // The write position never passes the read position, so working in place overwrites only
    // entries already read. For A, null, B the list becomes A, B and the slot of B goes from 2 to
    // 1.
    size_t kept = 0;
    for (BlockBase* block : selectedBlocks_) {
        if (block != nullptr) {
            selectedAt_[block] = kept;
            selectedBlocks_[kept++] = block;
        }
    }
    selectedBlocks_.resize(kept);
    selectionGaps_ = 0;
}

void TimelineBase::UpdateLength(double trackLengthMs) {
    // A track longer than the timeline settles the length at once. Otherwise the longest track may
    // have shrunk, so all are measured: with tracks of 5000 and 3000, cutting the first to 2000
    // gives 3000. Without tracks the length is 0.
    if (trackLengthMs > lengthMs_) {
        lengthMs_ = trackLengthMs;
        NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
        return;
    }
    double longest = 0.0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const auto* track = dynamic_cast<const TrackBase*>(GetChild(i))) {
            longest = std::max(longest, track->GetLength());
        }
    }
    if (std::fabs(longest - lengthMs_) <= 0.001) {
        lengthMs_ = longest;  // within rounding: taken silently, so the length is the longest track's
        return;
    }
    lengthMs_ = longest;
    NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
}

int TimelineBase::IndexOfTrack(const TrackBase* track) const {
    return IndexOfChild(track);
}

bool TimelineBase::TakeTrackOut(TrackBase* track) {
    return TakeChildOutQuietly(track);
}

void TimelineBase::PutTrackAt(int index, TrackBase* track) {
    PutChildBackQuietly(index, track);
}

void TimelineBase::RenumberTracks() {
    // One event follows the whole loop, so listeners see finished numbers, and none is sent when
    // all were right. The number is the position among all children, so a child that is not a
    // track would leave a gap.
    bool changed = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<TrackBase*>(GetChild(i))) {
            if (track->GetIndex() != i) {
                track->SetIndex(i);
                changed = true;
            }
        }
    }
    if (changed) {
        NotifyEvent(nullptr, GIET_ORDER_CHANGE);
    }
}

// ---- bookmarks ----

bool TimelineBase::AddBookmark(BlockBase* block, double timelineMs) {
    if (block == nullptr) {
        return false;
    }
    CBaseCommand* command = block->CreateAddBookmarkCmd(timelineMs);
    // The block decides whether it can take the bookmark: a null command is its refusal and never
    // reaches the history.
    return command != nullptr && commandManager_.Call(command);
}

bool TimelineBase::RemoveBookmark(BlockBase* block, TMBookmark* bookmark) {
    // A null block stands for the timeline, which is itself a block and can hold bookmarks.
    BlockBase* holder = block != nullptr ? block : this;
    return commandManager_.Call(holder->CreateRemoveBookmarkCmd(bookmark));
}

bool TimelineBase::ElevateBookmark(TMBookmark* bookmark, BlockBase* fromBlock, BlockBase* toBlock) {
    if (bookmark == nullptr || fromBlock == nullptr || toBlock == nullptr) {
        return false;
    }
    return commandManager_.Call(new ElevateBookmarkCmd(bookmark, fromBlock, toBlock));
}

// ---- links ----

bool TimelineBase::RegisterConnect(ConnectInfoBase* link) {
    if (link == nullptr) {
        return false;
    }
    // Only links of the same type are compared, by address and by IsSame. A refused link is not
    // registered, so DeleteRegisteredConnects will not delete it.
    if (const ConnectList* list = GetConnects(link->GetType())) {
        for (const ConnectInfoBase* registered : *list) {
            if (registered == link || registered->IsSame(link)) {
                return false;
            }
        }
    }
    AttachConnect(link);
    return true;
}

void TimelineBase::UnregisterConnect(ConnectInfoBase* link) {
    DetachConnect(link);
}

int TimelineBase::IndexOfConnect(const ConnectInfoBase* link) const {
    if (link == nullptr) {
        return -1;
    }
    const ConnectList* list = GetConnects(link->GetType());
    if (list == nullptr) {
        return -1;
    }
    const auto it = std::find(list->begin(), list->end(), link);
    return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

bool TimelineBase::RegisterConnectAt(ConnectInfoBase* link, int index) {
    if (!RegisterConnect(link)) {
        return false;
    }
    ConnectList& list = connects_[link->GetType()];
    // Relies on the new link standing last after registration. With A, B registered and index 0,
    // the list goes from A, B, L to L, A, B. A negative index, or one at or past the last place,
    // leaves the link at the end.
    if (index >= 0 && index < static_cast<int>(list.size()) - 1) {
        list.pop_back();
        list.insert(list.begin() + index, link);
    }
    return true;
}

void TimelineBase::DeleteRegisteredConnects() {
    // The registry owns its links. It is swapped out first, so a link whose destructor turns to
    // the timeline finds an empty registry and not a list being walked.
    std::map<std::string, ConnectList> registry;
    registry.swap(connects_);
    for (auto& [type, list] : registry) {
        for (ConnectInfoBase* link : list) {
            delete link;
        }
    }
}

// ---- lifecycle and JSON ----

void TimelineBase::Clear() {
    // The selection holds plain block pointers, so it is emptied before the base clears its
    // content. List, map and gap count are reset together, as each is meaningless without the
    // others.
    selectedBlocks_.clear();
    selectedAt_.clear();
    selectionGaps_ = 0;
    commandManager_.Clear();
    lengthMs_ = 0.0;
    DeleteRegisteredConnects();
    BlockBase::Clear();
}

rapidjson::Value TimelineBase::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = BlockBase::Serialization(doc);
    object.AddMember("context", rapidjson::Value(lengthMs_), doc.GetAllocator());
    return object;
}

int TimelineBase::Deserialization(const rapidjson::Value& value) {
    const int result = BlockBase::Deserialization(value);
    if (result != 0) {
        return result;
    }
    // Needs the children in place, so it runs only after the base reading has succeeded.
    RenumberTracks();
    const rapidjson::Value* context = FindJsonMember(value, "context");
    if (context == nullptr || !context->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid context data");
        return -1;
    }
    // Replaces any length worked out while the children were read, without sending a length event.
    // If the value is missing, the result is -1 although the children are already read.
    lengthMs_ = context->GetDouble();
    return 0;
}
