#pragma once
// Node of the timeline model and media library tree: identity, title, type name, status word,
// colours, an owning ordered list of children (last = front-most) and event watchers.
//
// A parent owns its children; deleting an item deletes its subtree and detaches it from its parent.
// The tree carries no lock (it is edited on one thread). The watcher lists are locked; an event is
// delivered on the thread that raised it, to a snapshot of the watchers taken under those locks,
// with no lock of the item held while the callbacks run.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/CDataPersistence.h"
#include "model/GraphicColor.h"
#include "model/GraphicItemEventType.h"
#include "model/GraphicItemEventWatcher.h"
#include "model/GraphicItemStatus.h"

class BlockBase;
class ConnectInfoBase;

class GraphicItem : public CDataPersistence {
public:
    using ModifiedCallback = std::function<void(bool, void*)>;
    using ConnectList = std::vector<ConnectInfoBase*>;
    using ChildVisitor = std::function<bool(GraphicItem*)>;
    using ChildComparator = std::function<bool(const GraphicItem*, const GraphicItem*)>;

    GraphicItem();
    // Copies callback, application, title, colours and type name; new uuid, status 0, no tree links.
    GraphicItem(const GraphicItem& other);
    GraphicItem& operator=(const GraphicItem&) = delete;
    ~GraphicItem() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // 0; -1 bad title/shape/subitem; -2 missing type; -100 a "type" other than this item's type name.
    int Deserialization(const rapidjson::Value& value) override;
    virtual uint64_t GetTypeid() const = 0;
    virtual void Clear();
    virtual void MoveTo(GraphicItem* newParent, int index);
    virtual void UnselectAll();
    virtual void SelectAll();
    // True for an item whose (un)selection inside a Select All or Unselect All is its own one change:
    // a clip with nothing below it. Such an item hears one status event when its selection
    // changes and none when it does not (no batch flags of its own around it).
    virtual bool SelectsAsOneItem() const { return false; }
    // This item as a timeline block, or null: what a cast finds, without the cast's search of the
    // class tree (a row asks it of each of its clips). Null while the item is being destroyed past
    // its block part, as the cast's answer is.
    virtual BlockBase* AsBlock() { return nullptr; }
    virtual const BlockBase* AsBlock() const { return nullptr; }
    virtual bool IsValid() { return true; }
    virtual bool IsUnused() { return true; }
    virtual bool IsOffTimeline() { return true; }
    virtual bool AddChild(GraphicItem* item);
    // Detached children are handed back to the caller, who then owns them.
    virtual GraphicItem* RemoveChild(GraphicItem* item);
    virtual GraphicItem* RemoveChildAt(int index);
    virtual void InsertChild(int index, GraphicItem* item);
    virtual void SetStatusFlag(uint64_t bits);
    virtual void ClearStatusFlag(uint64_t bits);
    // Classes whose children are persisted make the child for one "subitems" element.
    virtual GraphicItem* CreateSubItem(const rapidjson::Value& element);
    // True when CreateSubItem made nothing for `element` and reading goes on without it (the
    // reason is logged by CreateSubItem); otherwise such an element fails the reading.
    virtual bool SkipsSubItem(const rapidjson::Value& element) const;
    virtual bool SkipSubItemOnSave(const GraphicItem* child);

    const std::string& GetUuid() const { return uuid_; }
    void SetUuid(const std::string& uuid);
    void SetUuidFromCString(const char* uuid);
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);
    const std::string& GetTypeName() const { return typeName_; }

    uint64_t GetStatus() const { return status_; }
    uint64_t GetLastChangedStatus() const { return lastChangedStatus_; }
    bool HasStatusFlag(uint64_t bits) const { return (status_ & bits) != 0; }
    void AssignStatus(uint64_t status) { status_ = status; }
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return HasStatusFlag(GIS_HIGHLIGHT); }

    const GraphicColor& GetBackgroundColor() const { return background_; }
    const GraphicColor& GetForegroundColor() const { return foreground_; }
    void SetBackgroundColor(const GraphicColor& color);
    void SetForegroundColor(const GraphicColor& color);

    void SetModifiedCallback(ModifiedCallback callback, void* application);
    const ModifiedCallback& GetModifiedCallback() const { return modifiedCallback_; }
    void* GetApplication() const { return application_; }

    GraphicItem* GetParent() const { return parent_; }
    void SetParent(GraphicItem* parent) { parent_ = parent; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    GraphicItem* GetChild(int index) const;
    int IndexOfChild(const GraphicItem* item) const;
    // 1 first (last) child, -1 another child, 0 not a child (logged).
    int IsFirstChild(const GraphicItem* child) const;
    int IsLastChild(const GraphicItem* child) const;

    void BringChildToFront(GraphicItem* child);
    void BringChildForward(GraphicItem* child);
    void SendChildBackward(GraphicItem* child);
    void SendChildToBack(GraphicItem* child);
    void MoveChildToIndex(GraphicItem* child, int index);
    void SortChildren(const ChildComparator& less);
    // Counts the changes of the children list and of the children's times (a child block reports
    // its own): what is worked out from the children holds while it stands still.
    uint64_t ChildrenVersion() const { return childrenVersion_; }
    void NoteChildrenChanged() { ++childrenVersion_; }

    void EnableSelectionTracking();
    bool IsSelectionTracked() const { return trackSelection_; }
    std::vector<GraphicItem*> GetSelectedChildren() const { return selectedChildren_; }
    // Children for which the visitor answers false are deselected, removed and deleted.
    void TraverseChildren(const ChildVisitor& visitor);

    // Null when the item has no link of that type.
    const ConnectList* GetConnects(const std::string& typeName) const;
    // Appends the link to the list of its type unless it is there already.
    void AttachConnect(ConnectInfoBase* link);
    // Removes the link; the type's entry goes when its list becomes empty.
    void DetachConnect(ConnectInfoBase* link);
    // The link being attached or detached while its event is delivered.
    ConnectInfoBase* GetCurrentConnect() const { return currentConnect_; }
    void SetCurrentConnect(ConnectInfoBase* link) { currentConnect_ = link; }

    void AddEventWatcher(GraphicItemEventCallback callback, int eventId, void* user);
    void RemoveEventWatcher(GraphicItemEventCallback callback, int eventId, void* user);
    void RemoveEventWatchers(GraphicItemEventCallback callback, void* user);
    void RemoveAllEventWatchers();
    void NotifyEvent(void* data, int event);

protected:
    void SetTypeName(const std::string& typeName) { typeName_ = typeName; }
    // Reordering without child events: the item keeps its parent while it is out of the list.
    bool TakeChildOutQuietly(GraphicItem* child);
    // An index out of range appends.
    void PutChildBackQuietly(int index, GraphicItem* child);

    std::map<std::string, ConnectList> connects_;
    ConnectInfoBase* currentConnect_ = nullptr;

private:
    static void OnChildStatusChanged(GraphicItem* child, void* data, int event, void* user);
    void AttachChild(GraphicItem* item);
    void MoveChildFromTo(int from, int to);

    ModifiedCallback modifiedCallback_;
    void* application_ = nullptr;
    std::string uuid_;
    std::string title_;
    uint64_t status_ = 0;
    uint64_t lastChangedStatus_ = 0;
    GraphicColor background_;
    GraphicColor foreground_;

    // Shared with the snapshots of deliveries under way, which keep a removed watcher alive until
    // they are done with it.
    std::vector<std::shared_ptr<GraphicItemEventWatcher>> activeWatchers_;
    // The event each active watcher wants (0: every event), in the same order.
    std::vector<int> activeEvents_;
    // A watcher of the active list was marked removed since the last sweep.
    bool sweepDue_ = false;
    std::vector<std::shared_ptr<GraphicItemEventWatcher>> pendingWatchers_;
    std::mutex activeLock_;
    std::mutex pendingLock_;

    GraphicItem* parent_ = nullptr;
    std::vector<GraphicItem*> selectedChildren_;
    bool trackSelection_ = false;
    std::string typeName_;
    std::vector<GraphicItem*> children_;
    uint64_t childrenVersion_ = 0;
};
