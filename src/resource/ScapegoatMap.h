#pragma once
// The map of one media catalogue from each linked media resource to the proxies that list it.
// The map owns the linked resources (deleted only by Clear); the lists own the proxies. An entry
// stays when its last proxy goes.

#include <map>
#include <set>

class MediaFileResource;
class MediaFileScapegoat;
class ResourceListBase;

class ScapegoatMap {
public:
    using ProxySet = std::set<MediaFileScapegoat*>;

    explicit ScapegoatMap(ResourceListBase* creator) : creator_(creator) {}
    ScapegoatMap(const ScapegoatMap&) = delete;
    ScapegoatMap& operator=(const ScapegoatMap&) = delete;

    // Deletes every linked resource and empties the map. Callers clear the lists first: an entry
    // that still has proxies is a programming error; it is reported and its resource kept alive.
    void Clear();

    std::map<MediaFileResource*, ProxySet>& Entries() { return entries_; }
    ResourceListBase* GetCreator() const { return creator_; }

private:
    ResourceListBase* creator_ = nullptr;
    std::map<MediaFileResource*, ProxySet> entries_;
};
