/*
 * Keeps a block's start and length, works out which part of it is visible, moves it between tracks
 * and manages its bookmarks. Time changes are reported to the parent, and the public setters also
 * raise events; visibility is then clipped to the parent's window and passed down to child blocks.
 * Bookmark edits go through the journaled methods, which change the list at once and record how to
 * reverse it. An edit ends either with the two undo methods or with TakeBookmarkJournal, which
 * passes the record to a command and empties it.
 */
#include "model/BlockBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "edit/AddBookmarkCmd.h"
#include "base/CLog.h"
#include "model/GraphicItemHelper.h"
#include "base/JsonMember.h"
#include "edit/RemoveBookmarkCmd.h"
#include "model/TMBookmark.h"
#include "model/TrackBase.h"

namespace {
// Times no more than a thousandth of a millisecond apart count as equal, so rounding noise raises
// no events.
constexpr double kBlockBaseTimeEpsilonMs = 0.001;

bool Differs(double a, double b) {
    return std::fabs(a - b) > kBlockBaseTimeEpsilonMs;
}
}  // namespace

BlockBase::BlockBase(double durationMs) : durationMs_(durationMs) {
    AddEventWatcher(&BlockBase::OnTitleChanged, GIET_TITLE_CHANGE, this);
}

BlockBase::BlockBase(const BlockBase& other)
    : GraphicItemRegion(other), startMs_(other.startMs_), durationMs_(other.durationMs_) {
    // The copy registers its own watcher with itself as user data, matching what its destructor
    // removes. The journal and the correction flags are not copied: they belong to the source's
    // current edit or reading.
    AddEventWatcher(&BlockBase::OnTitleChanged, GIET_TITLE_CHANGE, this);
    for (const TMBookmark* bookmark : other.bookmarks_) {
        AddBookmark(bookmark->Clone());
    }
}

BlockBase::~BlockBase() {
    BlockBase::Clear();
    RemoveEventWatcher(&BlockBase::OnTitleChanged, GIET_TITLE_CHANGE, this);
}

void BlockBase::OnTitleChanged(GraphicItem* item, void* /*data*/, int /*event*/, void* /*user*/) {
    if (item->GetModifiedCallback() && item->GetApplication() != nullptr) {
        item->GetModifiedCallback()(false, item->GetApplication());
    }
}

// ---- time ----

void BlockBase::AssignTimes(double startMs, double durationMs) {
    startMs_ = startMs;
    durationMs_ = durationMs;
    NoteTimesChanged();
}

void BlockBase::NoteTimesChanged() {
    // A block without a parent has nobody to tell.
    if (GraphicItem* parent = GetParent()) {
        parent->NoteChildrenChanged();
    }
}

void BlockBase::AssignStoredTimes(double startMs, double durationMs) {
    const auto valid = [](double value) { return std::isfinite(value) && value >= 0.0 && value <= kLongestTimelineMs; };
    // The largest double stands for an unbounded end (a track's length).
    const bool durationValid = valid(durationMs) || durationMs == DBL_MAX;
    // The flags are only ever switched on here and stay on until taken, so a later good value does
    // not hide an earlier correction. Start and length are judged separately: a start of -5 with a
    // length of 2000 becomes 0 and 2000 and sets both flags.
    timesCorrected_ = timesCorrected_ || !valid(startMs) || !durationValid;
    startImpossible_ = startImpossible_ || !valid(startMs);
    AssignTimes(valid(startMs) ? startMs : 0.0, durationValid ? durationMs : 0.0);
}

bool BlockBase::TakeStartImpossible() {
    const bool impossible = startImpossible_;
    startImpossible_ = false;
    return impossible;
}

void BlockBase::BoundStoredDuration(double longestMs) {
    // Without a usable limit the stored length stands as it is.
    if (!std::isfinite(longestMs) || longestMs <= 0.0) {
        return;
    }
    // The stored length is written from the same value, so only a real excess is a fault.
    constexpr double kToleranceMs = 0.5;
    // With a limit of 10000, a stored 10000.4 is kept, while 10000.6 and 0 both become 10000.
    if (durationMs_ <= 0.0 || durationMs_ > longestMs + kToleranceMs) {
        durationMs_ = longestMs;
        timesCorrected_ = true;
        NoteTimesChanged();
    }
}

bool BlockBase::TakeTimesCorrected() {
    const bool corrected = timesCorrected_;
    timesCorrected_ = false;
    return corrected;
}

void BlockBase::RestoreSavedTimes(double startMs, double durationMs) {
    // Both values must be within the epsilon, otherwise neither is touched. A start of 999.9995
    // with a saved 1000 goes back to exactly 1000, provided the length matches as well.
    if (!Differs(startMs_, startMs) && !Differs(durationMs_, durationMs)) {
        AssignTimes(startMs, durationMs);
    }
}

void BlockBase::SetStart(double startMs) {
    const double start = std::max(0.0, startMs);
    if (Differs(startMs_, start)) {
        startMs_ = start;
        NoteTimesChanged();
        NotifyEvent(nullptr, GIET_MOVE);
    }
    // Runs even when the start did not change, because the block may have a new parent or the
    // parent a new window. The parent's visible range is in the parent's own time, which is the
    // time startMs_ is measured in.
    if (const auto* parent = dynamic_cast<const BlockBase*>(GetParent())) {
        const auto [parentStart, parentEnd] = parent->GetVisibleRange();
        double visibleStart = std::max(parentStart, startMs_);
        double visibleEnd = std::min(parentEnd, GetEnd());
        if (visibleEnd <= visibleStart) {
            // An empty window of 0 to 0 makes UpdateVisibleRange store (-1, -1), the mark for an
            // invisible block.
            visibleStart = 0.0;
            visibleEnd = 0.0;
        }
        UpdateVisibleRange(false, visibleStart, visibleEnd);
    }
}

void BlockBase::SetDuration(double durationMs) {
    // Such a length is logged but still stored; BlockArray::Clear relies on that to set 0.
    if (durationMs <= 0.0) {
        FW_LOG(LOG_WARN, "set block duration %0.2f", durationMs);
    }
    if (!Differs(durationMs_, durationMs)) {
        return;
    }
    durationMs_ = durationMs;
    NoteTimesChanged();
    NotifyEvent(nullptr, GIET_RESIZE);
    if (const auto* parent = dynamic_cast<const BlockBase*>(GetParent())) {
        const auto [parentStart, parentEnd] = parent->GetVisibleRange();
        UpdateVisibleRange(false, parentStart, parentEnd);
    }
}

bool BlockBase::MoveBy(double deltaMs) {
    // Only a block already at 0 refuses a move to the left. One at 300 moved by -500 lands on 0
    // and reports success.
    if (deltaMs < 0.0 && startMs_ <= 0.0) {
        return false;
    }
    startMs_ = std::max(0.0, startMs_ + deltaMs);
    NoteTimesChanged();
    NotifyEvent(nullptr, GIET_MOVE);
    return true;
}

void BlockBase::UpdateVisibleRange(bool force, double visibleStartMs, double visibleEndMs) {
    const double end = GetEnd();
    // The largest double means the window has no end, so the block's own end limits it.
    if (visibleEndMs == DBL_MAX) {
        visibleEndMs = end;
    }
    const double from = std::max(visibleStartMs, startMs_);
    const double to = std::min(visibleEndMs, end);
    double newStart = -1.0;
    double newEnd = -1.0;
    // The window is converted to block time: a block from 1000 to 5000 in a window from 2000 to
    // 3000 shows 1000 to 2000 of itself. With nothing in common both values stay -1.
    if (to > from) {
        newStart = from - startMs_;
        newEnd = to - startMs_;
    }
    const bool changed = Differs(newStart, visibleStartMs_) || Differs(newEnd, visibleEndMs_);
    // Stopping here spares the whole subtree when nothing changed; force goes on regardless, so
    // the children are recomputed and the event is sent.
    if (!changed && !force) {
        return;
    }
    if (changed) {
        visibleStartMs_ = newStart;
        visibleEndMs_ = newEnd;
    }
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (auto* child = dynamic_cast<BlockBase*>(GetChild(i))) {
            // The range just stored is in this block's time, which is the parent time its children
            // expect. An invisible block passes (-1, -1), and as that ends before any start from 0
            // up, those children become invisible too.
            child->UpdateVisibleRange(force, visibleStartMs_, visibleEndMs_);
        }
    }
    NotifyEvent(nullptr, GIET_VISIBLE_CHANGE);
}

// ---- placement ----

bool BlockBase::MoveToTrackAt(TrackBase* track, int index, bool updateLengths, double startMs) {
    if (track == nullptr) {
        return false;
    }
    // The start is set before the parent is checked, so a detached block takes the new start even
    // though the call returns false.
    SetStart(startMs);
    if (GetParent() == track) {
        return true;
    }
    // MoveTo needs a current parent: a detached block is not moved.
    auto* oldTrack = dynamic_cast<TrackBase*>(GetParent());
    if (GetParent() == nullptr) {
        return false;
    }
    if (index == -1) {
        // Asked after SetStart, so the track sees the block with its new start.
        index = track->GetInsertIndex(this);
    }
    MoveTo(track, index);
    // Both tracks are told, since the old one may have become shorter and the new one longer.
    if (updateLengths) {
        if (oldTrack != nullptr) {
            oldTrack->UpdateLength(nullptr);
        }
        track->UpdateLength(this);
    }
    return true;
}

// Unlike MoveToTrackAt, this passes -1 straight to MoveTo and updates no track length, which is
// left to the caller.
bool BlockBase::MoveToTrack(TrackBase* track, double startMs) {
    if (track == nullptr) {
        return false;
    }
    SetStart(startMs);
    if (GetParent() == track) {
        return true;
    }
    if (GetParent() == nullptr) {
        return false;
    }
    MoveTo(track, -1);
    return true;
}

namespace {

// Whether the block's place among its parent's children is a layer order it may change.
bool InLayerOrder(const BlockBase& block) {
    // A parent that is not a track counts as ordered; a track decides through HasLayerOrder.
    const auto* track = dynamic_cast<const TrackBase*>(block.GetParent());
    return block.GetParent() != nullptr && (track == nullptr || track->HasLayerOrder());
}

}  // namespace

bool BlockBase::CanBringForward() const {
    // InLayerOrder is false without a parent, so it must be tested before GetParent() is used.
    return InLayerOrder(*this) && GetParent()->IsLastChild(this) != 1;
}

bool BlockBase::CanSendBackward() const {
    return InLayerOrder(*this) && GetParent()->IsFirstChild(this) != 1;
}

std::pair<double, double> BlockBase::GetOverlap(const BlockBase* a, const BlockBase* b) {
    if (a == nullptr || b == nullptr) {
        return {-1.0, -1.0};
    }
    // Strict comparisons keep neighbours apart: 0 to 2000 and 1500 to 4000 give (1500, 2000),
    // while 0 to 2000 and 2000 to 3000 give (-1, -1).
    if (b->GetStart() < a->GetEnd() && a->GetStart() < b->GetEnd()) {
        return {std::max(a->GetStart(), b->GetStart()), std::min(a->GetEnd(), b->GetEnd())};
    }
    return {-1.0, -1.0};
}

bool BlockBase::OverlapsWith(const BlockBase* other) const {
    if (other == nullptr) {
        return false;
    }
    const auto* track = dynamic_cast<const TrackBase*>(other->GetParent());
    // The other block counts only while it stands on a track that itself has a parent; this
    // block's own placement is not asked.
    if (track == nullptr || track->GetParent() == nullptr) {
        return false;
    }
    // Tells a real overlap from the (-1, -1) answer by its end.
    return GetOverlap(this, other).second > 0.0;
}

void BlockBase::BringToFront() {
    if (GetParent() != nullptr) {
        GetParent()->BringChildToFront(this);
    }
}

void BlockBase::BringForward() {
    if (GetParent() != nullptr) {
        GetParent()->BringChildForward(this);
    }
}

void BlockBase::SendBackward() {
    if (GetParent() != nullptr) {
        GetParent()->SendChildBackward(this);
    }
}

void BlockBase::SendToBack() {
    if (GetParent() != nullptr) {
        GetParent()->SendChildToBack(this);
    }
}

// ---- children ----

void BlockBase::Clear() {
    std::vector<TMBookmark*> bookmarks;
    // The list is emptied before anything is deleted, so the member never holds a dangling
    // pointer.
    bookmarks.swap(bookmarks_);
    for (TMBookmark* bookmark : bookmarks) {
        bookmark->SetParent(nullptr);
        // Deleted bookmarks leave the journal too, or a later undo would use freed memory.
        // removedBookmarks_ is left alone because this block does not own what is in it.
        std::erase(addedBookmarks_, bookmark);
        movedBookmarks_.erase(bookmark);
        delete bookmark;
    }
    GraphicItem::Clear();
}

GraphicItem* BlockBase::RemoveChild(GraphicItem* item) {
    // The qualified call stays with this class's RemoveChildAt even when a derived class overrides
    // it.
    return BlockBase::RemoveChildAt(IndexOfChild(item));
}

GraphicItem* BlockBase::RemoveChildAt(int index) {
    if (auto* block = dynamic_cast<BlockBase*>(GetChild(index))) {
        // An empty window makes the leaving block and its child blocks invisible while it still
        // has its parent, so a change of visibility is announced before the removal.
        block->UpdateVisibleRange(false, 0.0, 0.0);
    }
    return GraphicItem::RemoveChildAt(index);
}

// ---- bookmarks ----

void BlockBase::AddBookmark(TMBookmark* bookmark) {
    // A listed bookmark has this block as its parent: only such a one can be a second add, so a
    // project's thousands of markers are read without searching the list for each.
    if (bookmark == nullptr || (bookmark->GetParent() == this &&
                                std::find(bookmarks_.begin(), bookmarks_.end(), bookmark) != bookmarks_.end())) {
        return;
    }
    bookmarks_.push_back(bookmark);
    bookmark->SetParent(this);
    // Sent last, so watchers find the bookmark already listed and with its parent set.
    NotifyEvent(bookmark, GIET_CHILD_ADD);
}

bool BlockBase::RemoveBookmark(TMBookmark* bookmark) {
    // Searched from the back: a command that removes many removes the list's last one first, so
    // each removal finds its bookmark at once and moves nothing.
    if (bookmark == nullptr || std::find(bookmarks_.rbegin(), bookmarks_.rend(), bookmark) == bookmarks_.rend()) {
        return false;
    }
    NotifyEvent(bookmark, GIET_CHILD_REMOVE);
    // Found again: a watcher may have changed the list.
    const auto listed = std::find(bookmarks_.rbegin(), bookmarks_.rend(), bookmark);
    if (listed != bookmarks_.rend()) {
        // A reverse iterator's base() points one element further on, so it is advanced once first
        // to erase the bookmark that was found.
        bookmarks_.erase(std::next(listed).base());
    }
    bookmark->SetParent(nullptr);
    return true;
}

bool BlockBase::HoldsBookmark(const void* item) const {
    // Only addresses are compared and the item is never dereferenced, so a pointer to something
    // else simply gives false.
    return item != nullptr && std::find_if(bookmarks_.rbegin(), bookmarks_.rend(), [item](const TMBookmark* bookmark) {
                                  return static_cast<const void*>(bookmark) == item;
                              }) != bookmarks_.rend();
}

std::vector<TMBookmark*> BlockBase::GetBookmarks(const std::string& typeName) const {
    std::vector<TMBookmark*> result;
    for (TMBookmark* bookmark : bookmarks_) {
        if (typeName.empty() || bookmark->GetTypeName() == typeName) {
            result.push_back(bookmark);
        }
    }
    return result;
}

std::vector<TMBookmark*> BlockBase::GetBookmarksByTypeId(uint64_t typeId) const {
    std::vector<TMBookmark*> result;
    for (TMBookmark* bookmark : bookmarks_) {
        if (bookmark->GetTypeid() == typeId) {
            result.push_back(bookmark);
        }
    }
    return result;
}

void BlockBase::DeleteBookmarksInRange(double fromMs, double toMs) {
    // Matches are gathered first, because erasing from bookmarks_ inside a loop over it would
    // invalidate the loop.
    std::vector<TMBookmark*> doomed;
    for (TMBookmark* bookmark : bookmarks_) {
        const double t = bookmark->GetStartTime();
        // The end is left out: a range from 1000 to 2000 takes a bookmark at 1000 but not one at
        // 2000, so adjoining ranges do not share a bookmark.
        if (fromMs <= t && t < toMs) {
            doomed.push_back(bookmark);
        }
    }
    for (TMBookmark* bookmark : doomed) {
        std::erase(bookmarks_, bookmark);
        // The journal must not keep pointers to deleted bookmarks.
        std::erase(addedBookmarks_, bookmark);
        movedBookmarks_.erase(bookmark);
        bookmark->SetParent(nullptr);
        delete bookmark;
    }
}

CBaseCommand* BlockBase::CreateAddBookmarkCmd(double timelineMs) {
    const double blockTimeMs = timelineMs - startMs_;
    // Both edges are allowed. For a block from 1000 to 5000, timeline time 3500 becomes block time
    // 2500 and 5000 becomes 4000, while 5001 gives null.
    if (blockTimeMs < 0.0 || blockTimeMs > durationMs_) {
        return nullptr;
    }
    return new AddBookmarkCmd(this, blockTimeMs);
}

CBaseCommand* BlockBase::CreateRemoveBookmarkCmd(TMBookmark* bookmark) {
    if (bookmark == nullptr) {
        return new RemoveBookmarkCmd(this);
    }
    return new RemoveBookmarkCmd(this, std::vector<TMBookmark*>{bookmark});
}

TMBookmark* BlockBase::AddBookmarkJournaled(TMBookmark* bookmark, double timeMs) {
    if (bookmark == nullptr) {
        bookmark = GraphicItemHelper::Instance().CreateBookmark("Bookmark");
        if (bookmark == nullptr) {
            return nullptr;
        }
    }
    // Set before the bookmark is added, so watchers of the add event see its final time.
    bookmark->SetStartTime(timeMs);
    AddBookmark(bookmark);
    addedBookmarks_.push_back(bookmark);
    return bookmark;
}

void BlockBase::RemoveBookmarkJournaled(TMBookmark* bookmark) {
    if (bookmark == nullptr) {
        return;
    }
    const auto added = std::find(addedBookmarks_.begin(), addedBookmarks_.end(), bookmark);
    // Adding and removing a bookmark within one edit cancel out, so undo has neither to delete it
    // nor to put it back.
    if (added != addedBookmarks_.end()) {
        addedBookmarks_.erase(added);
    } else {
        removedBookmarks_.push_back(bookmark);
    }
    RemoveBookmark(bookmark);
}

// Dragging from 1000 to 1500 and then to 1800 calls this twice, but the entry stays at 1000, so
// one undo returns to the time before the edit.
void BlockBase::MoveBookmarkJournaled(TMBookmark* bookmark, double earlierMs, double newMs) {
    if (bookmark == nullptr) {
        return;
    }
    bookmark->SetStartTime(newMs);
    movedBookmarks_.emplace(bookmark, earlierMs);  // keeps the first recorded time
}

void BlockBase::UndoBookmarkAddRemove() {
    std::vector<TMBookmark*> added;
    // The journal list is swapped out first, so it is already empty while bookmarks are being
    // deleted.
    added.swap(addedBookmarks_);
    for (TMBookmark* bookmark : added) {
        RemoveBookmark(bookmark);
        // A bookmark both added and moved must also leave the moves, or UndoBookmarkMoves would
        // set the time of a deleted object.
        movedBookmarks_.erase(bookmark);
        delete bookmark;
    }
    std::vector<TMBookmark*> removed;
    removed.swap(removedBookmarks_);
    for (TMBookmark* bookmark : removed) {
        // Returned bookmarks are appended to the list and belong to the block again.
        AddBookmark(bookmark);
    }
}

void BlockBase::UndoBookmarkMoves() {
    std::map<TMBookmark*, double> moved;
    // Emptying the map this way makes a second call do nothing.
    moved.swap(movedBookmarks_);
    for (const auto& [bookmark, timeMs] : moved) {
        bookmark->SetStartTime(timeMs);
    }
}

BlockBase::BookmarkJournal BlockBase::TakeBookmarkJournal() {
    BookmarkJournal journal;
    journal.added = addedBookmarks_;
    journal.removed = removedBookmarks_;
    journal.moved = movedBookmarks_;
    // A bookmark that was moved and then removed is handed over as removed only. One that was
    // added and moved stays in both parts.
    for (TMBookmark* bookmark : journal.removed) {
        journal.moved.erase(bookmark);
    }
    ClearBookmarkJournal();
    return journal;
}

void BlockBase::ClearBookmarkJournal() {
    // Only the records go; no bookmark is deleted, so those in the lists stay with their present
    // owners.
    addedBookmarks_.clear();
    removedBookmarks_.clear();
    movedBookmarks_.clear();
}

// ---- JSON ----

rapidjson::Value BlockBase::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = GraphicItemRegion::Serialization(doc);
    object.AddMember("tstart", rapidjson::Value(startMs_), allocator);
    object.AddMember("tduration", rapidjson::Value(durationMs_), allocator);
    // The member is left out when there are no bookmarks, and Deserialization reads its absence as
    // an empty list.
    if (!bookmarks_.empty()) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (TMBookmark* bookmark : bookmarks_) {
            list.PushBack(bookmark->Serialization(doc), allocator);
        }
        object.AddMember("bookmarks", list, allocator);
    }
    return object;
}

int BlockBase::Deserialization(const rapidjson::Value& value) {
    const int result = GraphicItemRegion::Deserialization(value);
    // Checked before anything of this class is read, so a base failure leaves times and bookmarks
    // as they were.
    if (result < 0) {
        return result;
    }
    const rapidjson::Value* start = FindJsonMember(value, "tstart");
    if (start == nullptr || !start->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization tstart Error");
        return -2;
    }
    const rapidjson::Value* duration = FindJsonMember(value, "tduration");
    if (duration == nullptr || !duration->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization tduration Error");
        return -3;
    }
    // Both members are known to be numbers by now, so a missing or mistyped one leaves the old
    // times in place instead of setting half a pair.
    AssignStoredTimes(start->GetDouble(), duration->GetDouble());
    const rapidjson::Value* list = FindJsonMember(value, "bookmarks");
    if (list == nullptr) {
        return 0;
    }
    if (!list->IsArray()) {
        FW_LOG(LOG_ERROR, "Deserialization project file error. Invalid bookmark data");
        return -4;
    }
    for (const rapidjson::Value& element : list->GetArray()) {
        // An element without a type string is read as a plain bookmark.
        std::string kind = "Bookmark";
        if (const rapidjson::Value* type = FindJsonMember(element, "type");
            type != nullptr && type->IsString()) {
            kind = type->GetString();
        }
        TMBookmark* bookmark = GraphicItemHelper::Instance().CreateBookmark(kind);
        if (bookmark == nullptr) {
            // A kind that yields no bookmark is skipped, and the rest of the list is still read.
            continue;
        }
        bookmark->Deserialization(element);
        // Added without the journal: what is read from a project is not part of an edit and must
        // not be undone with one.
        AddBookmark(bookmark);
    }
    return 0;
}
