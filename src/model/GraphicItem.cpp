/*
 * Keeps a tree of items in which a parent owns its children and deletes them, and tells watchers
 * about changes to status, title, colours, order and parentage. Setters change the state first and
 * then call NotifyEvent, which merges newly added watchers, picks those of the event and calls
 * them without holding a lock. Selection tracking is built on the same path: a tracking parent
 * watches the status events of its children and keeps a list of the selected ones. Saving and
 * loading recurse through the children, with CreateSubItem making each child from its JSON
 * element.
 */
#include "model/GraphicItem.h"

#include <algorithm>
#include <array>

#include "base/CLog.h"
#include "model/ConnectInfoBase.h"
#include "base/JsonMember.h"
#include "platform/Uuid.h"

GraphicItem::GraphicItem() = default;

// The copy gets an id of its own, so two items never share one through copying. Parent, children,
// status, connections and watchers are not taken over.
GraphicItem::GraphicItem(const GraphicItem& other)
    : CDataPersistence(other),
      modifiedCallback_(other.modifiedCallback_),
      application_(other.application_),
      uuid_(GenerateUUIDString()),
      title_(other.title_),
      background_(other.background_),
      foreground_(other.foreground_),
      typeName_(other.typeName_) {}

GraphicItem::~GraphicItem() {
    // Sent first, while the parent, the children and the title are still there to be read. The
    // derived part is already destroyed by now, so a watcher may use the item only as a plain
    // GraphicItem.
    NotifyEvent(nullptr, GIET_DESTROY);
    if (parent_ != nullptr) {
        // Without this the parent would keep a dangling pointer in its list. The parent's watchers
        // also get GIET_CHILD_REMOVE here.
        parent_->RemoveChild(this);
    }
    GraphicItem::Clear();
    {
        std::lock_guard<std::mutex> activeGuard(activeLock_);
        activeWatchers_.clear();
        activeEvents_.clear();
    }
    std::lock_guard<std::mutex> pendingGuard(pendingLock_);
    pendingWatchers_.clear();
}

// ---- identity, title, status, colours ----

void GraphicItem::SetUuid(const std::string& uuid) {
    uuid_ = uuid.empty() ? GenerateUUIDString() : uuid;
}

// Null is tested apart from the empty string because building a std::string from a null pointer is
// undefined.
void GraphicItem::SetUuidFromCString(const char* uuid) {
    if (uuid == nullptr || uuid[0] == '\0') {
        uuid_ = GenerateUUIDString();
    } else {
        uuid_ = uuid;
    }
}

void GraphicItem::SetTitle(const std::string& title) {
    if (title == title_) {
        return;
    }
    title_ = title;
    NotifyEvent(nullptr, GIET_TITLE_CHANGE);
}

void GraphicItem::SetHighlighted(bool highlighted) {
    if (highlighted) {
        SetStatusFlag(GIS_HIGHLIGHT);
    } else {
        ClearStatusFlag(GIS_HIGHLIGHT);
    }
}

void GraphicItem::SetStatusFlag(uint64_t bits) {
    if ((status_ & bits) != 0) {
        return;
    }
    status_ |= bits;
    // Has to be set before the notification: OnChildStatusChanged reads it to learn which flag the
    // event is about.
    lastChangedStatus_ = bits;
    NotifyEvent(nullptr, GIET_STATUS_CHANGE);
}

void GraphicItem::ClearStatusFlag(uint64_t bits) {
    if ((status_ & bits) == 0) {
        return;
    }
    status_ &= ~bits;
    lastChangedStatus_ = bits;
    NotifyEvent(nullptr, GIET_STATUS_CHANGE);
}

void GraphicItem::SetBackgroundColor(const GraphicColor& color) {
    if (color != background_) {
        background_ = color;
        NotifyEvent(nullptr, GIET_COLOR_CHANGE);
    }
}

void GraphicItem::SetForegroundColor(const GraphicColor& color) {
    if (color != foreground_) {
        foreground_ = color;
        NotifyEvent(nullptr, GIET_COLOR_CHANGE);
    }
}

// Applies to this item alone. A child receives the pair in AttachChild, as it stands at that
// moment, so children added earlier keep what they had.
void GraphicItem::SetModifiedCallback(ModifiedCallback callback, void* application) {
    modifiedCallback_ = std::move(callback);
    application_ = application;
}

// ---- children ----

GraphicItem* GraphicItem::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int GraphicItem::IndexOfChild(const GraphicItem* item) const {
    const auto it = std::find(children_.begin(), children_.end(), item);
    if (it == children_.end()) {
        return -1;
    }
    return static_cast<int>(it - children_.begin());
}

// The answer has three values: 1 for yes, -1 for no, 0 for an item that is not a child. It must be
// compared with 1, since -1 also counts as true in a condition. IsLastChild answers in the same
// way.
int GraphicItem::IsFirstChild(const GraphicItem* child) const {
    const int index = IndexOfChild(child);
    if (index < 0) {
        FW_LOG(LOG_FATAL, "%s was not fond in %s", child != nullptr ? child->GetTitle().c_str() : "(null)",
               title_.c_str());
        return 0;
    }
    return index == 0 ? 1 : -1;
}

int GraphicItem::IsLastChild(const GraphicItem* child) const {
    const int index = IndexOfChild(child);
    if (index < 0) {
        FW_LOG(LOG_FATAL, "%s was not fond in %s", child != nullptr ? child->GetTitle().c_str() : "(null)",
               title_.c_str());
        return 0;
    }
    return index == GetChildCount() - 1 ? 1 : -1;
}

// Second half of adding: the caller has already put the item into children_. The selection watcher
// is registered with this parent as its user, which is how RemoveChildAt and MoveTo find it again.
void GraphicItem::AttachChild(GraphicItem* item) {
    item->parent_ = this;
    if (trackSelection_) {
        item->AddEventWatcher(&GraphicItem::OnChildStatusChanged, GIET_STATUS_CHANGE, this);
    }
    item->modifiedCallback_ = modifiedCallback_;
    item->application_ = application_;
}

// An item that is already a child stays at its place, sends no event and counts as success. One
// that belongs to another parent is removed there first, which unselects it and all below it.
bool GraphicItem::AddChild(GraphicItem* item) {
    if (item == nullptr) {
        return false;
    }
    if (IndexOfChild(item) >= 0) {
        return true;
    }
    if (item->parent_ != nullptr) {
        item->parent_->RemoveChild(item);
    }
    FW_LOG(LOG_DEBUG, "%p (%s:%s) add to %p (%s:%s)", static_cast<void*>(item), item->typeName_.c_str(),
           item->title_.c_str(), static_cast<void*>(this), typeName_.c_str(), title_.c_str());
    children_.push_back(item);
    NoteChildrenChanged();
    AttachChild(item);
    NotifyEvent(item, GIET_CHILD_ADD);
    return true;
}

void GraphicItem::InsertChild(int index, GraphicItem* item) {
    if (item == nullptr || IndexOfChild(item) >= 0) {
        return;
    }
    // An item never sits in two children lists: leave the old parent first.
    if (item->parent_ != nullptr) {
        item->parent_->RemoveChild(item);
    }
    // An index outside the list appends, so -1 means the end. With three children, index 1 puts
    // the item between the first and the second, and index 3 appends.
    if (index < 0 || index >= GetChildCount()) {
        children_.push_back(item);
    } else {
        children_.insert(children_.begin() + index, item);
    }
    NoteChildrenChanged();
    FW_LOG(LOG_DEBUG, "%p (%s:%s) insert into %p (%s:%s)", static_cast<void*>(item), item->typeName_.c_str(),
           item->title_.c_str(), static_cast<void*>(this), typeName_.c_str(), title_.c_str());
    AttachChild(item);
    NotifyEvent(item, GIET_CHILD_ADD);
}

// Detaches the child without deleting it; the returned pointer is then the caller's to delete or
// to add elsewhere.
GraphicItem* GraphicItem::RemoveChildAt(int index) {
    GraphicItem* child = GetChild(index);
    if (child == nullptr) {
        return nullptr;
    }
    // Done while the parent still watches the child, so the tracked selection and other listeners
    // hear of the change.
    child->UnselectAll();
    if (trackSelection_) {
        std::erase(selectedChildren_, child);
    }
    // The child is still listed and still has its parent during this event, so a watcher can ask
    // for its index.
    NotifyEvent(child, GIET_CHILD_REMOVE);
    child->parent_ = nullptr;
    // A null callback matches every callback registered with this parent as user, which includes
    // the selection watcher. Otherwise the detached child would go on reporting to its former
    // parent.
    child->RemoveEventWatchers(nullptr, this);
    // The index may have shifted if a watcher reordered the list: erase by identity.
    std::erase(children_, child);
    NoteChildrenChanged();
    FW_LOG(LOG_DEBUG, "remove %p (%s:%s) from %p (%s:%s)", static_cast<void*>(child),
           child->typeName_.c_str(), child->title_.c_str(), static_cast<void*>(this), typeName_.c_str(),
           title_.c_str());
    return child;
}

// Null or an item that is not a child has index -1, for which RemoveChildAt changes nothing and
// returns null.
GraphicItem* GraphicItem::RemoveChild(GraphicItem* item) {
    return RemoveChildAt(IndexOfChild(item));
}

// Changes the parent in one step: the item keeps its status and watchers, and no remove or add
// event is sent. Watchers of the item get a single GIET_PARENT_CHANGE with the old parent as data,
// after both lists and parent_ are up to date. The index counts in the new parent's list.
void GraphicItem::MoveTo(GraphicItem* newParent, int index) {
    GraphicItem* oldParent = parent_;
    if (newParent == nullptr || newParent == oldParent || oldParent == nullptr ||
        oldParent->IndexOfChild(this) < 0) {
        return;
    }
    std::erase(oldParent->selectedChildren_, this);
    std::erase(oldParent->children_, this);
    if (index < 0 || index >= newParent->GetChildCount()) {
        newParent->children_.push_back(this);
    } else {
        newParent->children_.insert(newParent->children_.begin() + index, this);
    }
    oldParent->NoteChildrenChanged();
    newParent->NoteChildrenChanged();
    if (oldParent->trackSelection_) {
        // The user must be the old parent, as at registration; otherwise that parent would still
        // track the selection of an item it no longer holds.
        RemoveEventWatcher(&GraphicItem::OnChildStatusChanged, GIET_STATUS_CHANGE, oldParent);
    }
    parent_ = newParent;
    if (newParent->trackSelection_) {
        AddEventWatcher(&GraphicItem::OnChildStatusChanged, GIET_STATUS_CHANGE, newParent);
    }
    NotifyEvent(oldParent, GIET_PARENT_CHANGE);
}

// Only the list changes: parent_, the watchers and the callback stay, and no event is sent. If the
// child is deleted while it is out, its destructor still calls RemoveChild here, which finds
// nothing to remove.
bool GraphicItem::TakeChildOutQuietly(GraphicItem* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return false;
    }
    children_.erase(it);
    NoteChildrenChanged();
    return true;
}

// Counterpart of TakeChildOutQuietly. It does not call AttachChild, because a child taken out that
// way still has its selection watcher and callback.
void GraphicItem::PutChildBackQuietly(int index, GraphicItem* child) {
    if (child == nullptr || IndexOfChild(child) >= 0) {
        return;
    }
    if (index < 0 || index >= GetChildCount()) {
        children_.push_back(child);
    } else {
        children_.insert(children_.begin() + index, child);
    }
    NoteChildrenChanged();
    child->parent_ = this;
}

void GraphicItem::Clear() {
    // Each round reads the list anew, since deleting a child runs RemoveChild on this item and
    // shortens the list.
    while (!children_.empty()) {
        GraphicItem* child = children_.front();
        delete child;  // its destructor detaches it from this list
        // A child whose parent pointer was changed behind our back would stay listed: drop it.
        if (!children_.empty() && children_.front() == child) {
            children_.erase(children_.begin());
        }
        NoteChildrenChanged();
    }
    // Drops the pointers only; the links themselves are not deleted here.
    connects_.clear();
}

void GraphicItem::UnselectAll() {
    // Stays set until the end of the method, so a watcher called in between can tell a bulk change
    // from a single one. SelectAll does the same.
    SetStatusFlag(GIS_SELECT_ALL);
    ClearStatusFlag(GIS_SELECTED);
    // The loop runs over a copy because each flag change calls watchers, and one that reorders
    // children_ would invalidate the iteration.
    const std::vector<GraphicItem*> children = children_;
    for (GraphicItem* child : children) {
        if (child->SelectsAsOneItem()) {
            // Heard only where it was selected: most clips of a long row are not, and every edit
            // starts by unselecting.
            child->ClearStatusFlag(GIS_SELECTED);
        } else {
            child->UnselectAll();
        }
    }
    ClearStatusFlag(GIS_SELECT_ALL);
}

void GraphicItem::SelectAll() {
    SetStatusFlag(GIS_SELECT_ALL);
    SetStatusFlag(GIS_SELECTED);
    const std::vector<GraphicItem*> children = children_;
    for (GraphicItem* child : children) {
        if (child->HasStatusFlag(GIS_HIDDEN | GIS_NO_SELECT_ALL)) {
            // A skipped child is left as it is together with its whole subtree, so it keeps a
            // selection it already had.
            continue;
        }
        if (child->SelectsAsOneItem()) {
            child->SetStatusFlag(GIS_SELECTED);
        } else {
            child->SelectAll();
        }
    }
    ClearStatusFlag(GIS_SELECT_ALL);
}

// With this default an element of "subitems" makes Deserialization fail, unless SkipsSubItem
// accepts leaving it out.
GraphicItem* GraphicItem::CreateSubItem(const rapidjson::Value& /*element*/) {
    return nullptr;
}

bool GraphicItem::SkipsSubItem(const rapidjson::Value& /*element*/) const {
    return false;
}

bool GraphicItem::SkipSubItemOnSave(const GraphicItem* /*child*/) {
    return false;
}

// ---- z-order ----

void GraphicItem::MoveChildFromTo(int from, int to) {
    // Both indexes must be valid, which the callers check. The target counts in the list after the
    // removal: moving 0 to 2 in A B C D gives B C A D.
    GraphicItem* child = children_[static_cast<size_t>(from)];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + to, child);
    NoteChildrenChanged();
    NotifyEvent(child, GIET_ORDER_CHANGE);
}

// The end of the list is the front of the z-order. A child already there, or an item that is not a
// child, causes no change and no event.
void GraphicItem::BringChildToFront(GraphicItem* child) {
    const int index = IndexOfChild(child);
    if (index >= 0 && index != GetChildCount() - 1) {
        MoveChildFromTo(index, GetChildCount() - 1);
    }
}

void GraphicItem::BringChildForward(GraphicItem* child) {
    const int index = IndexOfChild(child);
    if (index >= 0 && index != GetChildCount() - 1) {
        MoveChildFromTo(index, index + 1);
    }
}

void GraphicItem::SendChildBackward(GraphicItem* child) {
    const int index = IndexOfChild(child);
    if (index > 0) {
        MoveChildFromTo(index, index - 1);
    }
}

void GraphicItem::SendChildToBack(GraphicItem* child) {
    const int index = IndexOfChild(child);
    if (index > 0) {
        MoveChildFromTo(index, 0);
    }
}

void GraphicItem::MoveChildToIndex(GraphicItem* child, int index) {
    const int from = IndexOfChild(child);
    if (from < 0) {
        return;
    }
    const int last = GetChildCount() - 1;
    // With four children, 9 becomes 3 and -2 becomes 0. The range is valid because a child was
    // found, so last is at least 0.
    const int to = std::clamp(index, 0, last);
    if (to != from) {
        MoveChildFromTo(from, to);
    }
}

// Children that compare equal keep their relative order. The event carries null, as no single
// child moved, and is sent even if the order came out the same.
void GraphicItem::SortChildren(const ChildComparator& less) {
    std::stable_sort(children_.begin(), children_.end(), less);
    NoteChildrenChanged();
    NotifyEvent(nullptr, GIET_ORDER_CHANGE);
}

// ---- selection tracking, traversal, connections ----

void GraphicItem::OnChildStatusChanged(GraphicItem* child, void* /*data*/, int /*event*/, void* user) {
    auto* parent = static_cast<GraphicItem*>(user);
    // Status events come for every flag, such as highlight; only a change of the selected flag may
    // touch the list.
    if ((child->GetLastChangedStatus() & GIS_SELECTED) == 0) {
        return;
    }
    if (child->HasStatusFlag(GIS_SELECTED)) {
        // Keeps a child from being listed twice. New entries go to the end, so the list follows
        // the order of selecting, not the order of the children.
        if (std::find(parent->selectedChildren_.begin(), parent->selectedChildren_.end(), child) ==
            parent->selectedChildren_.end()) {
            parent->selectedChildren_.push_back(child);
        }
    } else {
        std::erase(parent->selectedChildren_, child);
    }
}

void GraphicItem::EnableSelectionTracking() {
    trackSelection_ = true;
    selectedChildren_.clear();
    // Children selected before tracking began sent their event earlier, so they are collected here
    // by their flag.
    for (GraphicItem* child : children_) {
        if (child->HasStatusFlag(GIS_SELECTED)) {
            selectedChildren_.push_back(child);
        }
        child->AddEventWatcher(&GraphicItem::OnChildStatusChanged, GIET_STATUS_CHANGE, this);
    }
}

// A visitor that returns false has the child removed and deleted. The loop works on a copy of the
// list, so the visitor must not itself delete a child that is still to be visited.
void GraphicItem::TraverseChildren(const ChildVisitor& visitor) {
    const std::vector<GraphicItem*> children = children_;
    for (GraphicItem* child : children) {
        if (!visitor(child)) {
            child->ClearStatusFlag(GIS_SELECTED);
            RemoveChild(child);
            delete child;
        }
    }
}

// Null means no link of this type. The pointer leads into the map and becomes invalid when
// DetachConnect removes the last link of that type.
const GraphicItem::ConnectList* GraphicItem::GetConnects(const std::string& typeName) const {
    const auto it = connects_.find(typeName);
    if (it == connects_.end()) {
        return nullptr;
    }
    return &it->second;
}

void GraphicItem::AttachConnect(ConnectInfoBase* link) {
    if (link == nullptr) {
        return;
    }
    // Links are grouped by type, and DetachConnect looks under the type again, so it must be the
    // same at both calls.
    ConnectList& list = connects_[link->GetType()];
    if (std::find(list.begin(), list.end(), link) == list.end()) {
        list.push_back(link);
    }
}

void GraphicItem::DetachConnect(ConnectInfoBase* link) {
    if (link == nullptr) {
        return;
    }
    const auto it = connects_.find(link->GetType());
    if (it == connects_.end()) {
        return;
    }
    std::erase(it->second, link);
    // An emptied list is dropped so that GetConnects answers null instead of an empty list.
    if (it->second.empty()) {
        connects_.erase(it);
    }
}

// ---- watchers ----

void GraphicItem::AddEventWatcher(GraphicItemEventCallback callback, int eventId, void* user) {
    // The watcher waits in the pending list until the next NotifyEvent merges it, before that call
    // picks its receivers, so it already hears that event. One added from within a callback is not
    // called by the delivery under way.
    auto watcher = std::make_shared<GraphicItemEventWatcher>(callback, eventId, user);
    std::lock_guard<std::mutex> guard(pendingLock_);
    pendingWatchers_.push_back(std::move(watcher));
}

void GraphicItem::RemoveEventWatcher(GraphicItemEventCallback callback, int eventId, void* user) {
    {
        // Pending is searched before active because watchers move only in that direction: one
        // merged in between is found by the second search. The first lock is released before the
        // second is taken, since NotifyEvent takes them nested as active, then pending, and
        // nesting them the other way round could deadlock.
        std::lock_guard<std::mutex> guard(pendingLock_);
        std::erase_if(pendingWatchers_,
                      [&](const auto& watcher) { return watcher->Matches(callback, eventId, user); });
    }
    std::lock_guard<std::mutex> guard(activeLock_);
    for (auto& watcher : activeWatchers_) {
        if (!watcher->IsRemoved() && watcher->Matches(callback, eventId, user)) {
            // Marked instead of erased; the next NotifyEvent drops it from both parallel lists.
            watcher->MarkRemoved();
            sweepDue_ = true;
            break;
        }
    }
}

void GraphicItem::RemoveEventWatchers(GraphicItemEventCallback callback, void* user) {
    // Two nulls would match every watcher, so they are refused; RemoveAllEventWatchers is the call
    // for that.
    if (callback == nullptr && user == nullptr) {
        return;
    }
    const auto matches = [&](const std::shared_ptr<GraphicItemEventWatcher>& watcher) {
        return (callback == nullptr || watcher->GetCallback() == callback) &&
               (user == nullptr || watcher->GetUser() == user);
    };
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        std::erase_if(pendingWatchers_, matches);
    }
    std::lock_guard<std::mutex> guard(activeLock_);
    for (auto& watcher : activeWatchers_) {
        if (matches(watcher)) {
            watcher->MarkRemoved();
            sweepDue_ = true;
        }
    }
}

void GraphicItem::RemoveAllEventWatchers() {
    {
        std::lock_guard<std::mutex> guard(activeLock_);
        for (auto& watcher : activeWatchers_) {
            watcher->MarkRemoved();
        }
        // Every active watcher is marked by now, so a sweep is due exactly when there is one.
        sweepDue_ = !activeWatchers_.empty();
    }
    std::lock_guard<std::mutex> guard(pendingLock_);
    pendingWatchers_.clear();
}

void GraphicItem::NotifyEvent(void* data, int event) {
    // Delivery holds no lock of the item: a callback may notify other items (a clip's parent change
    // packs its track), and another thread may notify those items towards this one at the same
    // time. The snapshot owns its watchers, so a sweep by a nested or concurrent notification never
    // frees one that this delivery has still to visit.
    // Only the watchers of this event are held, the first few of them without a heap block: most
    // notifications (a large project's load makes a dozen per clip) reach none or a few.
    constexpr size_t kHeld = 8;
    std::array<std::shared_ptr<GraphicItemEventWatcher>, kHeld> held;
    std::vector<std::shared_ptr<GraphicItemEventWatcher>> more;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> activeGuard(activeLock_);
        // Removed watchers are swept only when a removal marked one: the event ids beside the list
        // pick the watchers of this event without reading every watcher (a clip has a dozen, each a
        // heap block of its own, and a Select All notifies every clip).
        if (sweepDue_) {
            // The sweep must precede the merge below. A removed watcher still listed would count
            // as a duplicate, and the same watcher added again would be lost.
            size_t kept = 0;
            for (size_t i = 0; i < activeWatchers_.size(); ++i) {
                if (!activeWatchers_[i]->IsRemoved()) {
                    // Closes the gaps in both lists alike, so that entry i of activeEvents_ stays
                    // the id of watcher i. With the middle one of three removed, the third moves
                    // to index 1 and kept ends at 2.
                    activeWatchers_[kept] = std::move(activeWatchers_[i]);
                    activeEvents_[kept] = activeEvents_[i];
                    ++kept;
                }
            }
            activeWatchers_.resize(kept);
            activeEvents_.resize(kept);
            sweepDue_ = false;
        }
        std::lock_guard<std::mutex> pendingGuard(pendingLock_);
        for (auto& pending : pendingWatchers_) {
            // Watchers merged earlier in this loop are already in the active list, so two equal
            // pending ones also end up as one.
            const bool duplicate = std::any_of(activeWatchers_.begin(), activeWatchers_.end(),
                                               [&](const auto& active) { return *active == *pending; });
            if (!duplicate) {
                // The id is read before the pointer is moved away on the next line.
                activeEvents_.push_back(pending->GetEventId());
                activeWatchers_.push_back(std::move(pending));
            }
        }
        pendingWatchers_.clear();
        for (size_t i = 0; i < activeEvents_.size(); ++i) {
            // A watcher registered with event id 0 hears every event.
            if (activeEvents_[i] != 0 && activeEvents_[i] != event) {
                continue;
            }
            if (count < kHeld) {
                held[count] = activeWatchers_[i];
            } else {
                more.push_back(activeWatchers_[i]);
            }
            ++count;
        }
    }
    // Both loops keep the order of activeWatchers_. With ten receivers, eight come from held and
    // two from more. A callback must not delete this item while others are still to be called, as
    // they are passed its pointer.
    for (size_t i = 0; i < std::min(count, kHeld); ++i) {
        held[i]->Deliver(this, data, event);
    }
    for (const auto& watcher : more) {
        watcher->Deliver(this, data, event);
    }
}

// ---- JSON ----

rapidjson::Value GraphicItem::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    // Passing the allocator makes rapidjson copy the text, so the document does not depend on this
    // item's strings afterwards.
    object.AddMember("title", rapidjson::Value(title_.c_str(), allocator), allocator);
    object.AddMember("type", rapidjson::Value(typeName_.c_str(), allocator), allocator);
    // A colour of 0 is left out, and loading then keeps the colour the item already has.
    if (background_.GetValue() != 0) {
        object.AddMember("background", background_.Serialization(doc), allocator);
    }
    if (foreground_.GetValue() != 0) {
        object.AddMember("foreground", foreground_.Serialization(doc), allocator);
    }
    object.AddMember("status", rapidjson::Value(status_), allocator);
    rapidjson::Value subitems(rapidjson::kArrayType);
    // Children are written in list order, which restores the z-order on loading.
    for (GraphicItem* child : children_) {
        if (!SkipSubItemOnSave(child)) {
            subitems.PushBack(child->Serialization(doc), allocator);
        }
    }
    if (!subitems.Empty()) {
        object.AddMember("subitems", subitems, allocator);
    }
    if (!uuid_.empty()) {
        object.AddMember("uuid", rapidjson::Value(uuid_.c_str(), allocator), allocator);
    }
    return object;
}

// Title and type are checked before a field is written, so an item rejected for them is unchanged.
// Wrong colours, uuid or status are only logged and leave the old value. A failing subitem returns
// -1 but leaves the fields and the children loaded before it in place.
int GraphicItem::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. %s data is not an object", typeName_.c_str());
        return -1;
    }
    const rapidjson::Value* title = FindJsonMember(value, "title");
    if (title == nullptr || !title->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization title Error");
        return -1;
    }
    const rapidjson::Value* type = FindJsonMember(value, "type");
    if (type == nullptr || !type->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization type Error");
        return -2;
    }
    if (typeName_ != type->GetString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error Expecte: %s Actual: %s", typeName_.c_str(),
               type->GetString());
        return -100;
    }
    title_ = title->GetString();
    if (const rapidjson::Value* color = FindJsonMember(value, "background")) {
        background_.Deserialization(*color);
    }
    if (const rapidjson::Value* color = FindJsonMember(value, "foreground")) {
        foreground_.Deserialization(*color);
    }
    if (const rapidjson::Value* uuid = FindJsonMember(value, "uuid")) {
        if (uuid->IsString()) {
            uuid_ = uuid->GetString();
        } else {
            FW_LOG(LOG_ERROR, "Deserialization uuid Error");
        }
    }
    if (const rapidjson::Value* status = FindJsonMember(value, "status")) {
        if (status->IsUint64()) {
            // Assigned directly, so loading sends no GIET_STATUS_CHANGE and leaves
            // lastChangedStatus_ alone.
            status_ = status->GetUint64();
        } else {
            FW_LOG(LOG_ERROR, "Deserialization status Error");
        }
    }
    const rapidjson::Value* subitems = FindJsonMember(value, "subitems");
    if (subitems == nullptr) {
        return 0;
    }
    if (!subitems->IsArray()) {
        FW_LOG(LOG_ERROR, "Deserialization subitems Error");
        return -1;
    }
    for (const rapidjson::Value& element : subitems->GetArray()) {
        GraphicItem* child = CreateSubItem(element);
        // Null alone is an error; it is passed over only when SkipsSubItem says the element may be
        // left out.
        if (child == nullptr && SkipsSubItem(element)) {
            continue;
        }
        if (child == nullptr) {
            FW_LOG(LOG_ERROR, "Deserialization Error Expecte: Create subitem error");
            return -1;
        }
        // The child is loaded completely before it is added, so watchers of GIET_CHILD_ADD see its
        // title and its own children.
        if (child->Deserialization(element) < 0 || !AddChild(child)) {
            FW_LOG(LOG_ERROR, "Deserialization Subitem Error Expecte: %s(%s)", child->typeName_.c_str(),
                   child->title_.c_str());
            // The child was not attached, so nobody else would free it; its destructor also
            // deletes the children it had loaded.
            delete child;
            return -1;
        }
    }
    return 0;
}
