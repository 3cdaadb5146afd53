#pragma once
// A node of a library catalogue: holds resources, proxies of media files and further lists.
// A list that keeps a proxy map wraps every media resource added to it in a proxy, writes the
// linked media under "scapegoat" when it owns the map, and resolves "link" entries through the
// application's media index when it reads a project.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "model/GraphicItem.h"

class Resource;
class ScapegoatMap;

class ResourceListBase : public GraphicItem {
public:
    using MediaIndex = std::map<std::string, Resource*>;

    static constexpr const char* kDefaultListName = "New list";

    ~ResourceListBase() override;
    ResourceListBase(const ResourceListBase&) = delete;
    ResourceListBase& operator=(const ResourceListBase&) = delete;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    // Clears and deletes sub-lists, removes and deletes every other child.
    void Clear() override;
    bool IsUnused() override;
    bool IsOffTimeline() override;
    bool AddChild(GraphicItem* item) override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    GraphicItem* RemoveChildAt(int index) override;
    GraphicItem* CreateSubItem(const rapidjson::Value& element) override;
    bool SkipSubItemOnSave(const GraphicItem* child) override;

    // With a map the list uses it (not owned); without one it makes and owns an empty map.
    void SetScapegoatMap(ScapegoatMap* map);
    ScapegoatMap* GetScapegoatMap() const { return map_; }
    bool OwnsScapegoatMap() const { return ownsMap_; }
    void SetMediaIndex(MediaIndex* index) { mediaIndex_ = index; }
    MediaIndex* GetMediaIndex() const { return mediaIndex_; }

    // With an owned map the number of linked media, else the number of visible children.
    int64_t GetItemCount();
    // Moves proxies (also those of dragged blocks and of given folders) into `target`, or into a
    // new folder when there is no usable target.
    void GroupItems(const std::set<GraphicItem*>& items, GraphicItem* target);
    // `wanted` (or "New list"), or with " 1" ... " 998" appended when a folder already has it.
    std::string MakeUniqueListName(const std::string& wanted);

    // The title watch a list keeps on each child: a change reports the catalogue as modified.
    void WatchChildTitle(GraphicItem* child);
    void UnwatchChildTitle(GraphicItem* child);

protected:
    ResourceListBase() = default;

    // Writes the owned map's media; for the subclasses' Serialization.
    void WriteScapegoat(rapidjson::Value& object, rapidjson::Document& doc);
    int ReadCommon(const rapidjson::Value& value);
    void ReportModified();

private:
    bool AddChildToList(GraphicItem* item);
    static void OnChildTitleChanged(GraphicItem* item, void* data, int event, void* user);
    // Makes this list (and its sub-lists) use `map`, moving the entries of an owned map into it.
    void AdoptScapegoatMap(ScapegoatMap* map);

    ScapegoatMap* map_ = nullptr;
    bool ownsMap_ = false;
    MediaIndex* mediaIndex_ = nullptr;
};
